/** @file
 * A real window for tests and benchmarks, in C or C++. Link zt_test_window.
 *
 * It is black, has no frame and handles messages only when it is read, like the window of a busy host. One
 * thread makes, reads and destroys it.
 *
 * Wine shows DirectDraw's pictures a little late, and only those drawn after the first read that follows the set-up:
 * keep drawing and reading until the picture is there. It also takes YUV for full range, which is up to 20 levels off.
 */
#ifndef ZT_TEST_WINDOW_H
#define ZT_TEST_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct TestWindow TestWindow;

    /** Null when there is no screen. */
    TestWindow* TestWindow_Create(int left, int top, int width, int height);
    void TestWindow_Destroy(TestWindow* window);

    /** Takes the window away under whoever draws. Its handle goes to no other window until TestWindow_Destroy(). */
    void TestWindow_Close(TestWindow* window);

    /** What ZT_PLAYER_SetDrawWnd() takes. */
    void* TestWindow_Handle(const TestWindow* window);

    /** Reads width x height pixels as 0x00RRGGBB, top row first, and gives 1; 0 on failure. */
    int TestWindow_Read(TestWindow* window, uint32_t* pixels);

#ifdef __cplusplus
}

#include <memory>
#include <stdexcept>
#include <vector>

namespace zt::test
{

/// Throws when there is no screen, or the window cannot be read.
class CTestWindow
{
public:
    CTestWindow(int width, int height, int left = 0, int top = 0)
        : m_window(TestWindow_Create(left, top, width, height), TestWindow_Destroy), m_pixelCount(width * height)
    {
        if (!m_window)
            throw std::runtime_error("no screen to put a window on; use scripts/run");
    }

    void Close() { TestWindow_Close(m_window.get()); }
    void* Handle() const { return TestWindow_Handle(m_window.get()); }

    std::vector<uint32_t> Read() const
    {
        std::vector<uint32_t> pixels(m_pixelCount);
        if (!TestWindow_Read(m_window.get(), pixels.data()))
            throw std::runtime_error("the window cannot be read");
        return pixels;
    }

private:
    std::unique_ptr<TestWindow, void (*)(TestWindow*)> m_window;
    size_t m_pixelCount;
};

} // namespace zt::test
#endif

#endif
