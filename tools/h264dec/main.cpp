// zt-h264dec: decodes an H.264 elementary stream with the library's decoder.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/cpu_level.h"
#include "h264/parameter_sets.h"
#include "h264dec/feed.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file.h"

namespace zt
{
namespace
{

constexpr const char* kUsage =
    R"(usage: zt-h264dec [--size WxH] [--refs N] [--threads] [--portable] [--whole-frame] [--watermark KEY] IN [OUT]

Decodes the Annex B stream IN. Writes its pictures to OUT ("-" is the standard output) as uncropped planar 4:2:0, in
picture order count order.

  --size WxH       the largest picture to accept, up to 5632x4096 (default 1920x1088)
  --refs N         the most reference frames to accept, up to 16 (default 16); 0 means 4
  --threads        decode slices on four threads; edges between slices are then not filtered
  --portable       use the portable kernels, not the SSE2 ones
  --whole-frame    hand the decoder one frame per call, as live play does
  --watermark KEY  check the watermark with the 8-character KEY, and write each picture's results, of its top field
                   (or frame) and its bottom field, in hex to the standard error
)";

// Tells a wrong command line apart from a failed run, which exits with EXIT_FAILURE.
constexpr int kExitUsage = 2;
constexpr size_t kPieceBytes = size_t{64} << 10;

// Thrown for mistakes on the command line; main answers it with the usage text as well as the
// message.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Options
{
    // The reference count is preset because 0 would mean 4, not the maximum.
    DecConfig config = {.u32RefFrames = kMaxRefFrames};
    bool portable = false;
    bool wholeFrame = false;
    // Empty when no watermark is to be checked.
    std::string watermarkKey;
    std::vector<std::string> paths;
};

// The whole text must be digits: from_chars takes no leading space or sign for an unsigned value,
// and the check of where it stopped rejects "16x". Empty text and values too large for 32 bits
// come back as errors.
uint32_t ParseNumber(std::string_view text, uint32_t least, uint32_t most)
{
    uint32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < least || value > most)
    {
        throw UsageError("\"" + std::string(text) + "\" is not a number from " + std::to_string(least) + " to " +
                         std::to_string(most));
    }
    return value;
}

void ParseSize(std::string_view text, DecConfig& config)
{
    const auto parseMbs = [](std::string_view samples, uint32_t least, uint32_t most) {
        // Samples are rounded up to whole macroblocks, so 1080 lines become (1080 + 15) / 16 = 68.
        // A size below the least that the decoder takes is raised to it rather than refused.
        return std::max((ParseNumber(samples, 1, most * kLumaMbSize) + kLumaMbSize - 1) / kLumaMbSize, least);
    };
    // The first x divides the text; a second one would be left in the height and fail there as no
    // number.
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        throw UsageError("a size is written as in 704x576");
    config.u32WidthMbs = parseMbs(text.substr(0, cross), kLeastWidthMbs, kMostWidthMbs);
    config.u32HeightMbs = parseMbs(text.substr(cross + 1), kLeastHeightMbs, kMostHeightMbs);
}

// Sets only the flag in the configuration. Run adds the pointer to the key, from the string
// returned here, so the flag and the string must be set together.
std::string ParseKey(std::string_view text, DecConfig& config)
{
    if (text.size() != kWatermarkKeyBytes)
        throw UsageError("a watermark key has " + std::to_string(kWatermarkKeyBytes) + " characters");
    config.u32Flags |= H264D_CFG_WATERMARK;
    return std::string(text);
}

Options ParseOptions(std::span<char* const> arguments)
{
    Options options;
    // When an option is repeated, the later value wins. A lone "-" does not start with two dashes
    // and so counts as a path.
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string argument = arguments[i];
        // An option that lacks its value matches none of the branches that need one and ends up as
        // unknown or incomplete. A value is taken as it stands, even if it begins with two dashes.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--size" && hasValue)
            ParseSize(arguments[++i], options.config);
        else if (argument == "--refs" && hasValue)
            options.config.u32RefFrames = ParseNumber(arguments[++i], 0, kMaxRefFrames);
        else if (argument == "--threads")
            options.config.u32Flags |= H264D_CFG_THREADS;
        else if (argument == "--portable")
            options.portable = true;
        else if (argument == "--whole-frame")
            options.wholeFrame = true;
        else if (argument == "--watermark" && hasValue)
            options.watermarkKey = ParseKey(arguments[++i], options.config);
        else if (argument.starts_with("--"))
            throw UsageError("unknown or incomplete option " + argument);
        else
            options.paths.push_back(argument);
    }
    if (options.paths.empty() || options.paths.size() > 2)
        throw UsageError("name one input and at most one output");
    // Decided after the loop, since --whole-frame may stand anywhere among the arguments. Without
    // it the decoder itself must put the pictures in order; with it, FeedFramesInOrder does so.
    if (!options.wholeFrame)
        options.config.u32Flags |= H264D_CFG_POC_ORDER;
    return options;
}

/// A file, read piece by piece. Every failure throws.
class CInput
{
public:
    explicit CInput(const std::string& path) : m_path(path), m_file(SystemFiles().Open(path, FileMode::Read))
    {
        if (!m_file)
            throw std::runtime_error("cannot open " + path);
    }

    /// Empty at the end of the file; valid until the next call.
    ByteSpan NextPiece()
    {
        // A failed read gives no value, while the end of the file gives a count of 0, which
        // becomes the empty piece that ends the loops of the callers.
        const std::optional<size_t> count = m_file->ReadAt(m_offset, m_piece);
        if (!count)
            throw std::runtime_error("cannot read " + m_path);
        m_offset += *count;
        return ByteSpan(m_piece).first(*count);
    }

private:
    std::string m_path;
    std::unique_ptr<IFile> m_file;
    uint64_t m_offset = 0;
    std::vector<uint8_t> m_piece = std::vector<uint8_t>(kPieceBytes);
};

/// A file or the standard output. Every failure throws.
class COutput
{
public:
    // An existing file is emptied as soon as it is opened.
    explicit COutput(const std::string& path)
        : m_path(path), m_file(path == "-" ? BinaryStandardOutput() : std::fopen(path.c_str(), "wb"))
    {
        Check(m_file != nullptr);
    }

    // The bytes may only reach the C library's buffer here, so a full disk can first show in
    // Close.
    void Write(ByteSpan bytes) { Check(std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) == bytes.size()); }
    // Closing writes out what is buffered, so its result counts as well. The pointer is released
    // first, or the destructor would close the file a second time. Nothing may be written
    // afterwards.
    void Close() { Check(std::fclose(m_file.release()) == 0); }

private:
    // Closes the file when an exception skips Close; the result is then dropped, as a destructor
    // has no one to report it to.
    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void Check(bool succeeded) const
    {
        if (!succeeded)
            throw std::runtime_error("cannot write " + m_path);
    }

    std::string m_path;
    std::unique_ptr<std::FILE, Closer> m_file;
};

// Prints one line per picture, with a space before each entry of the result list: entries 0a ff
// and 01 give "watermark 0aff 01". A picture without results gives the bare word.
void PrintWatermark(const DecOutputPicture& picture)
{
    std::fputs("watermark", stderr);
    for (const DecPictureData* results = picture.pstData; results != nullptr; results = results->pstNext)
    {
        std::fputc(' ', stderr);
        for (const uint8_t byte : std::span(results->pu8Data, results->u32Len))
            std::fprintf(stderr, "%02x", byte);
    }
    std::fputc('\n', stderr);
}

// Both return the number of pictures, and hand each to `decoded` as it comes out of the decoder.

uint32_t DecodeAsStream(H264DecContext& decoder, CInput& input, COutput* output, const PictureHandler& decoded)
{
    uint32_t pictures = 0;
    // Counts and reports a picture even when there is no output to write it to. The planes go out
    // in the order Y, U, V without gaps, which makes the planar file.
    const PictureHandler write = [&](const DecOutputPicture& picture) {
        ++pictures;
        decoded(picture);
        if (output == nullptr)
            return;
        for (const ByteSpan plane : PlanesOf(picture))
            output->Write(plane);
    };
    ByteSpan piece;
    do
    {
        // The loop tests the piece only after feeding it, because the empty piece at the end has
        // to reach the decoder too: it flushes the pictures still held there.
        piece = input.NextPiece();
        FeedPiece(decoder, piece, write);
    } while (!piece.empty());
    return pictures;
}

uint32_t DecodeFrameByFrame(H264DecContext& decoder, CInput& input, COutput* output, const PictureHandler& decoded)
{
    // The whole stream is kept in memory, because the frames that SplitFrames returns point into
    // it until the last one is decoded.
    std::vector<uint8_t> stream;
    for (ByteSpan piece = input.NextPiece(); !piece.empty(); piece = input.NextPiece())
        stream.insert(stream.end(), piece.begin(), piece.end());

    uint32_t pictures = 0;
    // Without an output the order does not matter, so no samples are copied or held back.
    if (output == nullptr)
    {
        FeedFrames(decoder, SplitFrames(stream), [&](const DecOutputPicture& picture) {
            ++pictures;
            decoded(picture);
        });
        return pictures;
    }
    // Here a picture is counted when its samples are written, not when it is decoded. The two
    // numbers agree at the end, since FeedFramesInOrder hands on all it holds before it returns.
    FeedFramesInOrder(
        decoder, SplitFrames(stream),
        [&](ByteSpan samples) {
            ++pictures;
            output->Write(samples);
        },
        decoded);
    return pictures;
}

void Run(const Options& options)
{
    CInput input(options.paths.front());
    // Set before the decoder is created and held until Run returns, so that it spans all of the
    // decoding.
    const CCpuLevelCap cap(options.portable ? CPU_LEVEL_SSE : CPU_LEVEL_SSE2);
    DecConfig config = options.config;
    // The configuration gets a pointer to this local, which points on into the options. Both are
    // declared before the decoder and so outlive it.
    const WmKeyDesc key{.u32Len = kWatermarkKeyBytes,
                        .pu8Data = reinterpret_cast<const uint8_t*>(options.watermarkKey.data())};
    if (!options.watermarkKey.empty())
        config.pstWmKey = &key;
    const H264DecoderPtr decoder(H264D_Create(&config));
    if (!decoder)
        throw std::runtime_error("cannot create a decoder of that size");
    // Opened only once the input is open and the decoder exists, so that a wrong path or size does
    // not wipe an existing output file.
    const auto output = options.paths.size() > 1 ? std::make_unique<COutput>(options.paths.back()) : nullptr;

    // The measured span takes in reading, splitting and writing as well as decoding, but not the
    // creation of the decoder.
    const auto start = ProcessCpuTime();
    // Both functions need the same signature for this choice.
    const auto decode = options.wholeFrame ? DecodeFrameByFrame : DecodeAsStream;
    const PictureHandler decoded = [&options](const DecOutputPicture& picture) {
        if (!options.watermarkKey.empty())
            PrintWatermark(picture);
    };
    const uint32_t pictures = decode(*decoder, input, output.get(), decoded);
    const std::chrono::duration<double> cpuTime = ProcessCpuTime() - start;
    // Closed before the summary is printed, so that a write that fails at the last moment ends the
    // run with an error and not with a count.
    if (output)
        output->Close();
    // The feeding functions hand on pictures but no error results, so a count of 0 is the only
    // sign here that the decoder could not use the input.
    if (pictures == 0)
    {
        throw std::runtime_error(
            "no picture came out of " + options.paths.front() +
            ": it is not H.264, uses features that are not supported, or exceeds --size or --refs");
    }
    std::fprintf(stderr, "%u pictures, %.3f s of CPU time\n", pictures, cpuTime.count());
}

} // namespace
} // namespace zt

int main(int argc, char** argv)
{
    try
    {
        // Skips the program's name. Parsing happens inside the try block, so that its UsageError
        // reaches the first handler, which must stand before the one for std::exception, its base.
        zt::Run(zt::ParseOptions({argv + 1, argv + argc}));
        return EXIT_SUCCESS;
    }
    catch (const zt::UsageError& error)
    {
        std::fprintf(stderr, "zt-h264dec: %s\n\n%s", error.what(), zt::kUsage);
        return zt::kExitUsage;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "zt-h264dec: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
