/*
 * Turns the command line into an Options value in one pass from left to right and then checks that
 * the options fit together. Numbers and sizes are checked as they are read, combinations only at
 * the end, so the order of the arguments does not matter. Mistakes are thrown as CUsageError,
 * which main() reports with an exit status of its own.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

const char* const kUsage = R"(Usage: ztplay [OPTION...] FILE
       ztplay [OPTION...] --live FILE.264 --size WxH [--rate FPS] [--record OUT]

Plays a recording (AVI, ASF, a recorder's own file or a raw chunk stream) to its
end, or pushes an H.264 stream into the player at its frame rate, as a recorder
would. The player decodes Motion-JPEG, and H.264 as recorders write it: with at
most two reference frames, no B pictures and no weighted prediction.

  --live          push FILE, an H.264 byte stream
  --size WxH      the size of its pictures
  --rate FPS      its frame rate, 1 to 30 (25)
  --record OUT    record it: OUT.avi, OUT.asf, or raw frames under any other name
  --snapshot OUT  save one of the first pictures: OUT.bmp, or else as JPEG
  --no-window     play without a window, as when there is no screen
  --help          show this text

Keys:
  Space           pause, or go on
  .               step one picture
  Up, Down        faster (up to 8 times), slower
  Left, Right     10 % back, 10 % on
  0 to 9          go to 0 % to 90 %
  S               save a snapshot as ztplay-N.jpg (not while paused)
  Q, Esc          quit
A live stream takes only the last two.

Exit status: 0 when played, 1 on a failure, 2 for wrong arguments.
)";

namespace
{

// The whole text must be digits that fit 32 bits. "25x" fails because parsing stops before the
// end, 4294967296 because it overflows, and an empty text or a sign because no number begins
// there. Zero is refused, so callers may divide by the result and use 0 for "not given".
uint32_t ParseNumber(std::string_view text)
{
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number == 0)
        throw CUsageError("'" + std::string(text) + "' is not a positive number");
    return number;
}

void ParseSize(std::string_view text, Options& options)
{
    // Splits at the first x: "704x576" gives 704 and 576, while "704x576x2" leaves "576x2" for the
    // height, which ParseNumber() refuses.
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        throw CUsageError("--size takes WxH, such as 704x576");
    options.width = ParseNumber(text.substr(0, cross));
    options.height = ParseNumber(text.substr(cross + 1));
}

void CheckCombination(const Options& options)
{
    if (options.path.empty())
        throw CUsageError("no file to play");
    // A width of 0 can only mean that --size was absent.
    if (options.live && options.width == 0)
        throw CUsageError("--live needs --size");
    if (!options.live && (options.width != 0 || !options.recordPath.empty()))
        throw CUsageError("--size and --record need --live");
}

} // namespace

Options ParseOptions(std::span<char*> arguments)
{
    Options options;
    for (auto next = arguments.begin(); next != arguments.end();)
    {
        const std::string argument = *next++;
        // Takes the next argument as it stands, even one that begins with a dash, and moves past
        // it so that the loop does not see it again.
        const auto value = [&] {
            return next != arguments.end() ? *next++ : throw CUsageError(argument + " needs a value");
        };

        // Returns at once, without the final check, so that --help works without a file. A mistake
        // to its left is still reported first.
        if (argument == "--help" || argument == "-h")
            return {.help = true};
        if (argument == "--live")
            options.live = true;
        else if (argument == "--no-window")
            options.windowless = true;
        else if (argument == "--size")
            ParseSize(value(), options);
        else if (argument == "--rate")
            options.frameRate = ParseNumber(value());
        else if (argument == "--record")
            options.recordPath = value();
        else if (argument == "--snapshot")
            options.snapshotPath = value();
        else if (argument.starts_with('-') || !options.path.empty())
            throw CUsageError("unexpected argument '" + argument + "'");
        else
            options.path = argument;
    }
    CheckCombination(options);
    return options;
}

// The extension must be given in lower case, with its dot, because only the path is converted:
// "OUT.AVI" matches ".avi".
bool HasExtension(const std::string& path, const std::string& lowerCaseExtension)
{
    std::string lowerCase = path;
    // The letter is taken as unsigned char because std::tolower is undefined for negative values,
    // which bytes beyond ASCII can have as plain char.
    std::ranges::transform(path, lowerCase.begin(), [](unsigned char letter) { return std::tolower(letter); });
    return lowerCase.ends_with(lowerCaseExtension);
}
