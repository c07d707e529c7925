/*
 * Tests drawing over X11 on servers that lack an extension, with many displays at once, and for
 * leaks over many set-ups. The first test runs servers of its own: a CPrivateServer points DISPLAY
 * at itself, so it must exist before the window and renderer connect, and it puts the old value
 * back when it goes.
 */
#include <signal.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>

#include "display/video_renderer.h"
#include "quartered_picture.h"
#include "ztplayer/result.h"

namespace zt::test
{
namespace
{

/// An X server of the test's own, which DISPLAY names for as long as the object lives.
class CPrivateServer
{
public:
    // The shell prints its process id and then becomes Xvfb through exec, which keeps that id, so
    // the signal in Stop reaches the server itself. Xvfb writes its display number to the same
    // pipe when it is ready, and the read waits for that.
    explicit CPrivateServer(const std::string& options)
        : m_output(popen(("echo $$; exec Xvfb -displayfd 1 -nolisten tcp -noreset " + options).c_str(), "r"))
    {
        int display = 0;
        if (!m_output || std::fscanf(m_output, "%d %d", &m_process, &display) != 2)
            throw std::runtime_error("Xvfb did not start");
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    }

    ~CPrivateServer()
    {
        Stop();
        setenv("DISPLAY", m_previous.c_str(), 1);
    }

    void Stop()
    {
        if (!m_output)
            return;
        // The signal comes first because pclose waits for the process to end. The null left behind
        // makes the destructor's second call do nothing.
        kill(m_process, SIGTERM);
        pclose(std::exchange(m_output, nullptr));
    }

private:
    const std::string m_previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    FILE* m_output;
    pid_t m_process = 0;
};

/// Open descriptors, and mappings of shared memory.
size_t CountResources()
{
    // The iteration has a descriptor of its own open and counts it, which cancels out when two
    // results are compared.
    size_t count = std::ranges::distance(std::filesystem::directory_iterator("/proc/self/fd"));
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        count += line.find("memfd:") != std::string::npos;
    return count;
}

TEST(X11, DrawsOnLesserServersAndSurvivesTheirEnd)
{
    constexpr Rect kClient = {0, 0, 601, 400}; // More than one request can carry.
    TestPicture picture = QuarteredPicture(352, 288);
    for (const char* options : {"-screen 0 640x480x16 -extension MIT-SHM", "-screen 0 640x480x16 -extension RENDER"})
    {
        SCOPED_TRACE(options);
        CPrivateServer server(options);
        const CTestWindow window(kClient.width, kClient.height);
        CVideoRenderer renderer;
        renderer.Create();
        renderer.SetWindow(window.Handle());
        ASSERT_EQ(renderer.Draw(picture.Describe()), 0U);
        EXPECT_TRUE(ShowsQuarters(window, kClient.width, kClient, /*five bits to a channel*/ 8));

        server.Stop();
        EXPECT_EQ(renderer.Draw(picture.Describe()), ERR_DISP_SURFACE_FAILED);
        EXPECT_EQ(renderer.Refresh(), 0U);
        setenv("DISPLAY", "", 1); // Another test's server may have the number by now.
        // Setting the window again calls for a new connection, so the next draw fails in opening
        // the device, not on the lost surface.
        renderer.SetWindow(window.Handle());
        EXPECT_EQ(renderer.Draw(picture.Describe()), ERR_DISP_DDRAW_CREATE);
    }
}

TEST(X11, SixtyFourDisplaysStartAndDrawAtOnce)
{
    constexpr Rect kTile = {0, 0, 48, 40};
    struct Camera
    {
        CTestWindow window;
        CVideoRenderer renderer;
        // Declared last and so destroyed first: a future from std::async waits for its draw, which
        // still needs the renderer and the window.
        std::future<uint32_t> result;

        Camera(int32_t index, const Rect& tile)
            : window(tile.width, tile.height, index % 8 * tile.width, index / 8 * tile.height)
        {
        }
    };

    TestPicture picture = QuarteredPicture(64, 48);
    // A deque grows at its end without moving its elements, so they need not be movable.
    std::deque<Camera> cameras;
    for (int32_t index = 0; index < 64; ++index)
        cameras.emplace_back(index, kTile);
    for (Camera& camera : cameras)
    {
        camera.renderer.Create();
        camera.renderer.SetWindow(camera.window.Handle());
        camera.result = std::async(std::launch::async, [&] { return camera.renderer.Draw(picture.Describe()); });
    }
    for (Camera& camera : cameras)
        EXPECT_EQ(camera.result.get(), 0U);
    for (const Camera& camera : cameras)
        EXPECT_TRUE(ShowsQuarters(camera.window, kTile.width, kTile));
}

TEST(X11, AThousandDisplaysLeaveNothingBehind)
{
    const CTestWindow window(32, 32);
    TestPicture picture(32, 32);
    // Counted with the window already open, so the difference is down to the renderers. One
    // descriptor lost per cycle would add 1000.
    const size_t before = CountResources();
    for (int cycle = 0; cycle < 1000; ++cycle)
    {
        CVideoRenderer renderer;
        renderer.Create();
        renderer.SetWindow(window.Handle());
        ASSERT_EQ(renderer.Draw(picture.Describe()), 0U);
    }
    EXPECT_EQ(CountResources(), before);
}

} // namespace
} // namespace zt::test
