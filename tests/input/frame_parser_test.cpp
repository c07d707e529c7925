/*
 * Feeds coded video in pieces to an H.264 and a JPEG parser and compares what they cut with lists
 * of expected pictures. The H.264 parser is shown all bytes it has not stepped past yet, so
 * CutH264 keeps the position and moves it by each unit's advance. The JPEG parser gathers the
 * pieces itself and consumes each push whole. An H.264 unit ends where the next one shows, so the
 * last unit of each H.264 stream is missing from the expected cuts.
 */
#include "base/stream_formats.h"
#include "input/coded_units.h"
#include "input/h264_frame_parser.h"
#include "input/jpeg_frame_parser.h"

namespace zt::test
{
namespace
{

// One unit as the parser gave it. decoderLead counts the bytes at the front of frame that are
// meant for the decoder alone; it is 0 for a key frame, even though parameter sets precede the
// picture there too.
struct Cut
{
    Bytes frame;
    bool key = false;
    size_t decoderLead = 0;

    bool operator==(const Cut&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Cut& cut)
    {
        return out << testing::PrintToString(cut.frame) << (cut.key ? " key" : "") << " lead " << cut.decoderLead;
    }
};
using Cuts = std::vector<Cut>;

/// An I picture behind parameter sets, which go before it for the decoder.
Cut BehindSets(const Bytes& sets, const Bytes& picture)
{
    return {Join({sets, picture}), false, sets.size()};
}

/// Shows the parser step more bytes at a time, each time in a block of their exact size.
Cuts CutH264(const Bytes& stream, size_t step, uint32_t width = 352)
{
    // New for each run, since the parser carries parameter sets from one picture to the next and
    // they would leak into another case.
    CH264FrameParser parser;
    EXPECT_EQ(parser.Init(width), 0u);
    Cuts cuts;
    for (size_t start = 0, end = 0; end < stream.size();)
    {
        end = std::min(end + step, stream.size());
        // One step may complete several units, so parsing repeats until the parser gives nothing,
        // which asks for more bytes.
        for (;;)
        {
            // An allocation of its own puts the end of the block where a memory checker can notice
            // a read past it.
            const Bytes held(stream.data() + start, stream.data() + end);
            const std::optional<ParsedUnit> unit = parser.Parse(held);
            if (!unit)
                break;
            // An empty frame gives no picture, just bytes to step past. The others are copied, as
            // frame may point into held, which dies at the end of this round.
            if (!unit->frame.empty())
                cuts.push_back({Bytes(unit->frame.begin(), unit->frame.end()), unit->key, unit->decoderLead});
            start += unit->advance;
        }
    }
    return cuts;
}

// A non-IDR slice (header 0x41, type 1) that starts at the given macroblock, by which the parser
// tells whether it continues the picture.
Bytes SliceAt(uint32_t firstMb)
{
    // The slice header opens with firstMb in Exp-Golomb code: firstMb + 1, behind one zero bit
    // fewer than it has binary digits. For 99, the value 100 has 7 digits, so the code takes 13
    // bits and moves left by 32 - 13 = 19.
    const uint32_t code = (firstMb + 1) << (32 - (2 * std::bit_width(firstMb + 1) - 1));
    // The swap makes the little-endian Le write the highest byte first: 99 gives 03 20 08 08.
    // Through 0x0808 the last two bytes are never zero, so no zeros run into the next start code.
    return Join({{0, 0, 1, 0x41}, Le(__builtin_bswap32(code | 0x0808), 4)});
}

TEST(H264FrameParser, CutsAccessUnitsHoweverTheBytesArrive)
{
    const Bytes p = PSlice();
    const Bytes delimiter = Nal(0x09, 1);
    // The first macroblocks rise, so the four slices make one picture; the fall from 297 back to 0
    // is what splits two of these in a row.
    const Bytes sliced = Join({SliceAt(0), SliceAt(99), SliceAt(198), SliceAt(297)});
    const struct
    {
        const char* name;
        Bytes stream;
        Cuts expected;
    } cases[] = {
        {"the last picture waits",
         Join({Sps(), Pps(), Sei(9), Idr(), p, p}),
         {{Join({Sps(), Pps(), Sei(9), Idr()}), true}, {p, false}}},
        {"every IDR picture gets the parameter sets",
         Join({Sps(), Pps(), Idr(), Idr(30), p}),
         {{Join({Sps(), Pps(), Idr()}), true}, {Join({Sps(), Pps(), Idr(30)}), true}}},
        {"a long SEI does not cost its parameter set",
         Join({Sps(), Pps(), Sei(634), Idr(), p}),
         {{Join({Sps(), Pps(), Idr()}), true}}},
        {"nor do scaling lists", Join({Sps(300), Pps(), Idr(), p}), {{Join({Sps(300), Pps(), Idr()}), true}}},
        {"the newest picture parameter set comes last",
         Join({Sps(), Pps(1), Pps(2), Pps(3), Idr(), p}),
         {{Join({Sps(), Pps(2), Pps(3), Idr()}), true}}},
        {"an SEI before the parameter sets is cached",
         Join({Sei(5), Sps(), Pps(), Idr(), p}),
         {{Join({Sps(), Pps(), Sei(5), Idr()}), true}}},
        {"and before a delimiter",
         Join({Sei(5), delimiter, Sps(), Pps(), Idr(), p}),
         {{delimiter, false}, {Join({Sps(), Pps(), Sei(5), Idr()}), true}}},
        {"other units before the parameter sets go on alone",
         Join({Nal(0x0C, 3), Sps(), Pps(), Idr(), p}),
         {{Nal(0x0C, 3), false}, {Join({Sps(), Pps(), Idr()}), true}}},
        {"an end of sequence too",
         Join({Nal(0x0A, 0), Sps(), Pps(), Idr(), p}),
         {{Nal(0x0A, 0), false}, {Join({Sps(), Pps(), Idr()}), true}}},
        {"and so does an SEI too long to cache",
         Join({Sps(), Pps(), Idr(), Sei(150), Sps(), Pps(), Idr(30), p}),
         {{Join({Sps(), Pps(), Idr()}), true}, {Sei(150), false}, {Join({Sps(), Pps(), Pps(), Idr(30)}), true}}},
        {"at the head of the stream too",
         Join({Sei(150), Sps(), Pps(), Idr(), p}),
         {{Sei(150), false}, {Join({Sps(), Pps(), Idr()}), true}}},
        {"but in front of a picture, it goes with the picture",
         Join({Sps(), Pps(), Idr(), Sei(150), p, p}),
         {{Join({Sps(), Pps(), Idr()}), true}, {Join({Sei(150), p}), false}}},
        {"a parameter set is kept though the slices behind it have lost the start of their picture",
         Join({Sps(), Pps(), Idr(), p, Pps(1), SliceAt(50), Filler(100), Idr(30), p}),
         {{Join({Sps(), Pps(), Idr()}), true}, {p, false}, {Join({Sps(), Pps(), Pps(1), Idr(30)}), true}}},
        {"nor is a unit cut inside its first NAL unit's header",
         Join({{0, 0, 0, 1}, Sps(), Pps(), Idr(), p}),
         {{Join({{0, 0, 0, 1}, Sps()}), false}, {Idr(), false}}},
        {"no key frame without parameter sets", Join({Idr(), Sps(), Idr(), p}), {{Idr(), false}, {Idr(), false}}},
        {"slices make one picture", Join({sliced, sliced, p}), {{sliced, false}, {sliced, false}}},
        {"a slice that does not advance begins the next",
         Join({SliceAt(40), SliceAt(40), p}),
         {{SliceAt(40), false}, {SliceAt(40), false}}},
        {"a delimiter is a unit", Join({delimiter, p, delimiter}), {{delimiter, false}, {p, false}}},
        {"an SEI behind a picture goes with the next",
         Join({Sps(), Pps(), Idr(), Sei(5), sliced, Sei(6), Idr(30), p}),
         {{Join({Sps(), Pps(), Idr()}), true},
          {Join({Sei(5), sliced}), false},
          {Join({Sps(), Pps(), Sei(6), Idr(30)}), true}}},
        {"an SEI behind a delimiter stays with it",
         Join({delimiter, Sei(5), p, p}),
         {{Join({delimiter, Sei(5)}), false}, {p, false}}},
        {"long start codes",
         Join({{0}, Sps(), {0}, Pps(), {0}, Idr(), {0}, p}),
         {{Join({{0}, Sps(), {0}, Pps(), {0}, Idr(), {0}}), true}}},
        {"bytes before the first start code",
         Join({Filler(6), Sps(), Pps(), Idr(), p}),
         {{Join({Sps(), Pps(), Idr()}), true}}},
        {"zero bytes before it, of which one is the start code's",
         Join({Bytes(3), Sps(), Pps(), Idr(), p}),
         {{Join({{0}, Sps(), Pps(), Idr()}), true}}},
        {"an I picture behind parameter sets gets them, though no key flag",
         Join({Sps(), Pps(), ISlice(), p, Sei(5), ISlice(), p}),
         {BehindSets(Join({Sps(), Pps()}), ISlice()), {p}, {Join({Sei(5), ISlice()})}}},
        {"a P picture does not, nor an I picture behind it", Join({Sps(), Pps(), p, ISlice(), p}), {{p}, {ISlice()}}},
        {"before the first key frame, any sets go",
         Join({Sps(), Pps(), ISlice(), p, Sps(13), Pps(1), ISlice(), p}),
         {BehindSets(Join({Sps(), Pps()}), ISlice()), {p}, BehindSets(Join({Sps(13), Pps(), Pps(1)}), ISlice())}},
        {"after it, those that repeat the cached ones, whatever zero bytes or SEI surround them",
         Join({Sps(), Pps(), Idr(), p, Sps(), {0}, Pps(), Sei(5), ISlice(), p}),
         {{Join({Sps(), Pps(), Idr()}), true}, {p}, BehindSets(Join({Sps(), {0}, Pps(), Pps(), Sei(5)}), ISlice())}},
        {"but not those that differ, as a damaged repetition does",
         Join({Sps(), Pps(), Idr(), p, Sps(13), Pps(), ISlice(), p, Sps(13), Pps(1), ISlice(), p}),
         {{Join({Sps(), Pps(), Idr()}), true}, {p}, {ISlice()}, {p}, {ISlice()}}},
    };
    for (const auto& [name, stream, expected] : cases)
    {
        // The cuts must not depend on the step. A step of 1 ends blocks inside each start code,
        // where a decision taken too early would show as a wrong cut.
        for (const size_t step : {1, 2, 3, 7, 10'000})
            EXPECT_EQ(CutH264(stream, step), expected) << name << ", in steps of " << step;
    }
}

TEST(H264FrameParser, CutsALongPictureWholeAtTheStartOfTheNextAtEveryWidth)
{
    for (const uint32_t width : {352u, 704u, 1280u, 1920u})
    {
        Bytes picture = PSlice(1'100'000);
        // The patch ends at offset 524'287, the last byte before 512 KiB. 0x67 is the header byte
        // of a sequence parameter set, but the 9s in front of it make no start code.
        Patch(picture, 524'284, {9, 9, 9, 0x67}); // not to be taken for a sequence parameter set
        EXPECT_EQ(CutH264(Join({picture, PSlice(), PSlice()}), 100'000, width),
                  (Cuts{{picture, false}, {PSlice(), false}}))
            << width;

        const Bytes key = Join({Sps(), Pps(), Idr(1'100'000)});
        EXPECT_EQ(CutH264(Join({key, PSlice()}), 100'000, width), (Cuts{{key, true}})) << width;
    }
}

TEST(JpegFrameParser, CollectsFromStartMarkerToEndMarker)
{
    const Bytes open = {0xFF, 0xD8, 1};
    const Bytes close = {2, 0xFF, 0xD9};
    // Each element of pushes goes to the parser in one call. In the overflow case the 3 bytes of
    // open and kMaxFrameBytes more exceed the limit by 3; the next start marker then begins
    // afresh, without an end marker for the lost picture.
    const struct
    {
        const char* name;
        std::vector<Bytes> pushes;
        std::vector<Bytes> expected;
    } cases[] = {
        {"whole pictures", {Jpeg(5), Jpeg(9)}, {Jpeg(5), Jpeg(9)}},
        {"pieces", {open, {7}, close, open, close}, {Join({open, {7}, close}), Join({open, close})}},
        {"an end marker in two pushes", {open, {0xFF}, {0xD9}}, {Join({open, {0xFF, 0xD9}})}},
        {"bytes outside a picture", {{0xFF}, close, {0xD9}, Jpeg(5), close}, {Jpeg(5)}},
        {"an overflow costs one picture", {open, Bytes(kMaxFrameBytes), open, close}, {Join({open, close})}},
    };
    for (const auto& [name, pushes, expected] : cases)
    {
        CJpegFrameParser parser;
        ASSERT_EQ(parser.Init(352), 0u);
        std::vector<Bytes> pictures;
        for (const Bytes& push : pushes)
        {
            // The parser answers each push, also one that completes no picture; value() throws if
            // it ever gives nothing.
            const ParsedUnit unit = parser.Parse(push).value();
            EXPECT_EQ(unit.advance, push.size()) << name;
            EXPECT_EQ(unit.key, !unit.frame.empty()) << name;
            if (unit.key)
                pictures.emplace_back(unit.frame.begin(), unit.frame.end());
        }
        EXPECT_EQ(pictures, expected) << name;
    }
}

} // namespace
} // namespace zt::test
