/*
 * Checks the deinterlacer behind the VN_ calls against a slow model that works sample by sample.
 * The main test paints noisy fields, hands the same field to the model and to the library, and
 * compares whole buffers, padding included, so a stray write shows up as well as a wrong sample.
 * Both sides carry history from field to field, so a model and a handle have to start together and
 * see the same fields in the same order. The other tests cover a size change between fields,
 * argument checks, failing allocations and the version text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <random>

#include "base/cpu_level.h"
#include "base/handle.h"
#include "support/allocation_probe.h"
#include "support/test_files.h"
#include "ztplayer/deinterlace.h"

namespace zt::test
{
namespace
{

constexpr uint8_t kUnwritten = 0xA5;

struct Plane
{
    Plane(int columns, int lines, int padding, uint8_t fill)
        : width(columns), rows(lines), stride(columns + padding), bytes(lines * stride, fill)
    {
    }

    uint8_t& At(int row, int x) { return bytes[row * stride + x]; }
    // Compares the stride and the padding bytes too, which is how a write beyond the width is
    // noticed.
    bool operator==(const Plane&) const = default;

    // The stride has to stay declared before bytes, because the constructor sizes bytes from it
    // and members are initialised in declaration order.
    int width, rows, stride;
    Bytes bytes;
};

struct Image
{
    Image(int width, int lines, int padding, uint8_t fill)
        : y(width, lines, padding, fill), u(width / 2, lines / 2, padding, fill), v(u)
    {
    }

    bool operator==(const Image&) const = default;

    Plane y, u, v;
};

using Deinterlacer = Handle<DeintHandle, VN_ReleaseDeinterlace>;

Deinterlacer MakeDeinterlacer()
{
    DeintHandle* handle = nullptr;
    EXPECT_EQ(VN_InitDeinterlace(&handle), 0);
    return Deinterlacer(handle);
}

int32_t Feed(DeintHandle* handle, const Image& field, Image& frame, int mode)
{
    return VN_Deinterlace(handle, frame.y.bytes.data(), frame.u.bytes.data(), frame.v.bytes.data(),
                          field.y.bytes.data(), field.u.bytes.data(), field.v.bytes.data(), field.y.width, field.y.rows,
                          field.y.stride, field.u.stride, frame.y.stride, frame.u.stride, mode);
}

/// The method, one sample at a time.
class CModel
{
public:
    explicit CModel(const Image& grey) : m_history(4, grey.y), m_first(grey), m_counts(grey.y.width, grey.y.rows, 0, 0)
    {
    }

    void Feed(const Image& field, Image& frame, int mode)
    {
        // Newest first: index 0 is the field just fed and index 1 the one before it, which a merge
        // rebuilds. The history advances in both modes.
        m_history.push_front(field.y);
        m_history.pop_back();
        if (mode == DEINT_MODE_STORE)
        {
            m_first = field;
            return;
        }
        for (int row = 0; row < frame.y.rows; ++row)
        {
            for (int x = 0; x < frame.y.width; ++x)
            {
                // With 4 lines the frame has 8 rows and rows 3 and 5 are interpolated; row 7 would
                // need a fifth line. The other rows and two columns on each side repeat the field.
                const bool inner = row > 1 && row < frame.y.rows - 1 && x > 1 && x < frame.y.width - 2;
                frame.y.At(row, x) = inner && row % 2 ? Interpolate(row / 2, x) : m_history[1].At(row / 2, x);
                if (row < frame.u.rows && x < frame.u.width)
                {
                    // Chroma comes from the last stored field. The clamp matters for odd line
                    // counts: 7 lines give 3 chroma lines, and frame row 6 would ask for a fourth.
                    frame.u.At(row, x) = m_first.u.At(std::min(row / 2, m_first.u.rows - 1), x);
                    frame.v.At(row, x) = m_first.v.At(std::min(row / 2, m_first.v.rows - 1), x);
                }
            }
        }
    }

    int temporalSamples = 0;

private:
    uint8_t Interpolate(int k, int x)
    {
        // Samples are judged in pairs of columns, so x = 6 and x = 7 share the same sums.
        const int left = x & ~1;
        int sum[4], texture = 0;
        for (int f = 0; f < 4; ++f)
        {
            Plane& h = m_history[f];
            sum[f] = h.At(k, left) + h.At(k, left + 1) + h.At(k + 1, left) + h.At(k + 1, left + 1);
            texture =
                std::max(texture, abs(h.At(k, left) - h.At(k + 1, left)) + abs(h.At(k, left) - h.At(k, left + 1)));
        }
        // Compares fields two apart. A sum has four samples, so a limit of 40 means an average
        // change below 10; areas with a texture of 45 or more may change further.
        const bool still = std::max(abs(sum[1] - sum[3]), abs(sum[0] - sum[2])) < (texture < 45 ? 40 : 130);
        uint8_t& stillFrames = m_counts.At(k, x);
        stillFrames = still ? stillFrames + 1 : 0;
        // It takes four still merges in a row, and one moving merge starts the count again. The
        // missing sample is then the mean of the fields before and after the one being rebuilt.
        if (stillFrames >= 4)
        {
            ++temporalSamples;
            return (m_history[0].At(k, x) + m_history[2].At(k, x) + 1) / 2;
        }

        Plane& h = m_history[1];
        const std::array<std::array<int, 2>, 3> pairs = {
            {{h.At(k, x), h.At(k + 1, x)}, {h.At(k, x + 1), h.At(k + 1, x - 1)}, {h.At(k, x - 1), h.At(k + 1, x + 1)}}};
        // On a tie the first pair wins, which is the vertical one. With 100 above 110 and a
        // diagonal of 90 and 91, the diagonal is closer and gives 91.
        const auto closest = std::ranges::min(pairs, {}, [](const auto& pair) { return abs(pair[0] - pair[1]); });
        return (closest[0] + closest[1] + 1) / 2;
    }

    std::deque<Plane> m_history;
    Image m_first;
    Plane m_counts;
};

/// Noise that grows from none at the left to the full range at the right: still, flat, textured and moving areas, and
/// plenty of samples right at the thresholds.
void Paint(Image& field, std::minstd_rand& random)
{
    for (Plane* plane : {&field.y, &field.u, &field.v})
    {
        for (size_t i = 0; i < plane->bytes.size(); ++i)
        {
            const int x = std::min<int>(i % plane->stride, plane->width - 1);
            // The range is 1 at x = 0, which gives a constant 128, and reaches 256 at column 719
            // of 720.
            const int range = 1 + 256 * x * x / (plane->width * plane->width);
            plane->bytes[i] = uint8_t(128 - range / 2 + random() % range);
        }
    }
}

TEST(Deinterlacer, EqualsTheModelAndWritesOnlyThePicture)
{
    const struct
    {
        int width, lines, padding;
    } sizes[] = {{128, 4, 0}, {352, 24, 16}, {131, 7, 3}, {142, 9, 0}, {720, 6, 32}, {128, 288, 0}};

    for (const CpuLevel level : {CPU_LEVEL_SSE, CPU_LEVEL_SSE2})
    {
        const CCpuLevelCap cap(level);
        for (const auto [width, lines, padding] : sizes)
        {
            const Deinterlacer deinterlacer = MakeDeinterlacer();
            Image field(width, lines, padding, 0x80);
            CModel model(field);
            std::minstd_rand random;

            // It begins with a second field, which is merged with grey.
            for (int index = 0; index < 15; ++index)
            {
                const int mode = index % 2 ? DEINT_MODE_STORE : DEINT_MODE_MERGE;
                Paint(field, random);
                Image frame(width, 2 * lines, 5, kUnwritten);
                // In store mode the model leaves this copy as it is, so the library must not write
                // to the frame either.
                Image expected = frame;
                model.Feed(field, expected, mode);
                ASSERT_EQ(Feed(deinterlacer.get(), field, frame, mode), 0);
                ASSERT_TRUE(frame == expected) << width << " x " << lines << ", level " << level << ", field " << index;
            }
            // Guards the test itself: the temporal branch has to be reached often enough for the
            // comparison to mean something.
            EXPECT_GT(model.temporalSamples, width);
        }
    }
}

TEST(Deinterlacer, AStoredFieldIsReadWithTheSizeOfTheNext)
{
    const Deinterlacer deinterlacer = MakeDeinterlacer();
    Image frame(144, 8, 0, kUnwritten);
    // The luma stride is 144 and the padding holds 10 as well, so reading 144 columns still finds
    // 10.
    ASSERT_EQ(Feed(deinterlacer.get(), Image(128, 4, 16, 10), frame, DEINT_MODE_STORE), 0);
    ASSERT_EQ(Feed(deinterlacer.get(), Image(144, 4, 0, 200), frame, DEINT_MODE_MERGE), 0);
    EXPECT_TRUE(frame == Image(144, 8, 0, 10));
}

TEST(Deinterlacer, RefusesBadArgumentsInTheirOrder)
{
    const Deinterlacer deinterlacer = MakeDeinterlacer();
    Bytes memory(1 << 20);
    uint8_t* const some = memory.data();
    // Cases with two faults fix the order: a null output with width 127 reports the null, and
    // width 127 with mode 3 reports the size. Many of the others lie one step outside a limit,
    // such as 128 to 720 columns or 4 to 288 lines.
    const struct
    {
        uint8_t *outU, *inU;
        int width, lines, inY, inUV, outY, outUV, mode, result;
    } cases[] = {
        {some, some, 720, 288, 784, 392, 720, 360, 1, 0},
        {some, nullptr, 720, 288, 784, 392, 720, 360, 2, 0},
        {some, nullptr, 128, 4, 128, 64, 128, 64, 1, DEINT_ERR_NULL},
        {nullptr, some, 127, 4, 128, 64, 128, 64, 1, DEINT_ERR_NULL},
        {some, some, 127, 4, 128, 64, 128, 64, 3, DEINT_ERR_SIZE},
        {some, some, 721, 4, 784, 392, 784, 392, 1, DEINT_ERR_SIZE},
        {some, some, 128, 3, 128, 64, 128, 64, 1, DEINT_ERR_SIZE},
        {some, some, 128, 289, 128, 64, 128, 64, 1, DEINT_ERR_SIZE},
        {some, some, 128, 4, 127, 64, 128, 64, 1, DEINT_ERR_SIZE},
        {some, some, 128, 4, 785, 64, 128, 64, 1, DEINT_ERR_SIZE},
        {some, some, 128, 4, 128, 63, 128, 64, 1, DEINT_ERR_SIZE},
        {some, some, 128, 4, 128, 393, 128, 64, 1, DEINT_ERR_SIZE},
        {some, some, 128, 4, 128, 64, -128, 64, 1, DEINT_ERR_SIZE},
        {some, some, 128, 4, 128, 64, 128, 63, 1, DEINT_ERR_SIZE},
        {some, nullptr, 128, 4, 128, 64, 128, 64, 0, DEINT_ERR_MODE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(VN_Deinterlace(deinterlacer.get(), some, c.outU, some, some, c.inU, some, c.width, c.lines, c.inY,
                                 c.inUV, c.outY, c.outUV, c.mode),
                  c.result)
            << "case " << &c - cases;
    }
    EXPECT_EQ(VN_InitDeinterlace(nullptr), DEINT_ERR_NULL);
    EXPECT_EQ(VN_ReleaseDeinterlace(nullptr), DEINT_ERR_NULL);
}

TEST(Deinterlacer, CreationFailsCleanly)
{
    DeintHandle* handle = nullptr;
    size_t allowed = 0;
    // Each round lets one more allocation through until creation no longer fails.
    for (;; ++allowed)
    {
        CAllocationProbe probe;
        probe.FailAfter(allowed);
        if (VN_InitDeinterlace(&handle) != DEINT_ERR_INIT)
            break;
    }
    EXPECT_GT(allowed, 1u);
    EXPECT_EQ(VN_ReleaseDeinterlace(handle), 0);

    const CCpuLevelCap cap(CPU_LEVEL_CMOV);
    // The handle still holds the released pointer, so the null check below proves that a failed
    // creation clears it.
    EXPECT_EQ(VN_InitDeinterlace(&handle), DEINT_ERR_INIT);
    EXPECT_EQ(handle, nullptr);
}

TEST(Deinterlacer, WritesItsVersionIntoTheCallersBuffer)
{
    std::string text(DEINT_VERSION_SIZE + 1, 'x');
    char* buffer = nullptr;
    EXPECT_EQ(VN_GetVersion(&buffer), DEINT_ERR_NULL);
    buffer = text.data();
    EXPECT_EQ(VN_GetVersion(&buffer), 0);
    // The explicit length of 9 is needed because the literal contains a zero. The final x lies
    // just past the version buffer and must survive.
    EXPECT_EQ(text, std::string("1.1.0.6\0x", 9));
}

} // namespace
} // namespace zt::test
