/*
 * Holds what both ways of playing need: the player's lifetime, the window, the keys, snapshots and
 * the count of decoded pictures. The caller shows the window, starts play and then calls Attend()
 * over and over; that call empties the key queue, rests and tells whether to go on. Quitting goes
 * through one flag for the whole process, set by a key or a signal and not cleared again. Without
 * a window the same loop runs on, and only a signal can set the flag.
 */
#include "viewer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "check.h"

namespace
{

using namespace std::chrono_literals;

constexpr auto kRest = 5ms;
constexpr uint32_t kDefaultWidth = 704;
constexpr uint32_t kDefaultHeight = 576;
constexpr int32_t kJpegQuality = 90;
constexpr int kSnapshotAttempts = 3;

/// An interrupt quits in good order too, so that a recording gets finished.
std::atomic<bool> g_quit = false;

// The counter is the address of m_pictures that the constructor registered, so the viewer has to
// outlive the player's callbacks.
uint32_t ZT_CALL CountPicture(PlayerHandle /*player*/, const DecPicture* /*picture*/, void* counter,
                              uint32_t /*reserved*/)
{
    ++*static_cast<std::atomic<uint32_t>*>(counter);
    return 0;
}

// Searches from 1 each time, so gaps are filled: with ztplay-1.jpg and ztplay-3.jpg present, the
// result is ztplay-2.jpg.
std::string UnusedSnapshotName()
{
    for (int number = 1;; ++number)
    {
        std::string name = "ztplay-" + std::to_string(number) + ".jpg";
        if (!std::ifstream(name))
            return name;
    }
}

} // namespace

CViewer::CViewer(const Options& options) : m_options(options)
{
    for (const int signal : {SIGINT, SIGTERM})
        std::signal(signal, [](int) { g_quit = true; });

    PlayerHandle player = nullptr;
    Check(ZT_PLAYER_Initialize(&player), "create the player");
    // Owned at once, so that the player is released if setting the callback throws.
    m_player.reset(player);
    Check(ZT_PLAYER_SetDecCallBack(player, CountPicture, &m_pictures), "set the decode callback");
}

uint32_t CViewer::State(PlayerEventType type) const
{
    uint32_t state = 0;
    Check(ZT_PLAYER_GetState(Player(), type, &state), "read the state");
    return state;
}

void CViewer::Show(uint32_t width, uint32_t height)
{
    if (m_options.windowless)
        return;

    // One unknown dimension is enough to use the default for both.
    const bool known = width != 0 && height != 0;
    m_window = OpenWindow(known ? width : kDefaultWidth, known ? height : kDefaultHeight);
    if (m_window)
        Check(ZT_PLAYER_SetDrawWnd(Player(), m_window->Handle()), "set the window");
    else
        std::fputs("ztplay: there is no screen; playing without a window\n", stderr);
}

void CViewer::SetStatus(const std::string& status)
{
    // The play loop calls this every few milliseconds, but the title is only touched when the text
    // has changed.
    if (!m_window || status == m_status)
        return;
    m_status = status;
    // Without a separator, find_last_of() gives npos, and adding 1 wraps it to 0, which keeps the
    // whole path.
    const std::string name = m_options.path.substr(m_options.path.find_last_of("/\\") + 1);
    m_window->SetTitle(name + " - " + status + " - ztplay");
}

bool CViewer::Attend(const KeyHandler& onKey)
{
    while (m_window && !g_quit)
    {
        const std::optional<int> key = m_window->NextKey();
        if (!key)
            break;
        HandleKey(*key, onKey);
    }
    // Paces the caller's loop, which would otherwise keep a processor busy.
    std::this_thread::sleep_for(kRest);
    return !g_quit;
}

/// A key that the player refuses in its present state is no reason to stop.
void CViewer::HandleKey(int key, const KeyHandler& onKey)
try
{
    if (key == 'q' || key == KEY_ESCAPE)
        g_quit = true;
    else if (key == 's')
        SaveSnapshot(UnusedSnapshotName());
    else if (onKey)
        onKey(key);
}
catch (const std::runtime_error& error)
{
    std::fprintf(stderr, "ztplay: %s\n", error.what());
}

void CViewer::SaveSnapshot(const std::string& path) const
{
    const bool bmp = HasExtension(path, ".bmp");
    // Goes in as the capacity of the buffer and afterwards serves as the number of bytes to write.
    int32_t size = bmp ? ZT_MIN_BMP_CAPACITY : ZT_MIN_JPEG_CAPACITY;
    std::vector<char> image(size);

    // Each attempt waits a second, which the start of play can exceed.
    uint32_t result = ERR_DISP_SNAP_TIMEOUT;
    // Only a timeout is tried again; another error ends the loop and is thrown by Check().
    for (int attempt = 0; attempt < kSnapshotAttempts && result == ERR_DISP_SNAP_TIMEOUT; ++attempt)
        result = bmp ? ZT_PLAYER_SnapBMP(Player(), image.data(), &size)
                     : ZT_PLAYER_SnapJPEG(Player(), image.data(), &size, kJpegQuality);
    Check(result, "take a snapshot");

    // The flush brings out a write error, such as a full disk, before the file is reported as
    // saved.
    if (!std::ofstream(path, std::ios::binary).write(image.data(), size).flush())
        throw std::runtime_error("cannot write " + path);
    std::printf("saved %s\n", path.c_str());
}

void CViewer::ReportPictures() const
{
    // After an early quit, a count of 0 is no failure.
    if (m_pictures == 0 && !g_quit)
        throw std::runtime_error(m_options.path + " holds no picture that can be decoded");
    std::printf("played %u pictures\n", PicturesDecoded());
}
