/*
 * Provides the window on Windows. Messages are not handled where they arrive: the window procedure
 * turns those that count as keys into entries of a queue, and NextKey() pumps messages until the
 * queue has one. The procedure finds its object through the window's user data, so the object must
 * stay where it is while the window exists. Creation, pumping and destruction belong on one
 * thread, as Windows ties a window and its messages to the thread that created it.
 */
#include <windows.h>

#include <cctype>
#include <deque>

#include "window.h"

namespace
{

class CWin32Window final : public IWindow
{
public:
    CWin32Window(int width, int height)
    {
        const WNDCLASSA windowClass = {.lpfnWndProc = WindowProc,
                                       .hInstance = GetModuleHandleA(nullptr),
                                       .hCursor = LoadCursor(nullptr, IDC_ARROW),
                                       .hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                       .lpszClassName = "ztplay"};
        RegisterClassA(&windowClass);

        // The size asked for is that of the client area. This widens it by borders and title bar,
        // making left and top negative, hence the differences below.
        RECT frame = {0, 0, width, height};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, /*menu*/ FALSE);
        m_window = CreateWindowA(windowClass.lpszClassName, "ztplay", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                 CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        // Messages sent during creation come before this and find no object; WindowProc() leaves
        // them to the default handling.
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    ~CWin32Window() override { DestroyWindow(m_window); }

    WindowHandle Handle() const override { return m_window; }
    void SetTitle(const std::string& title) override { SetWindowTextA(m_window, title.c_str()); }

    std::optional<int> NextKey() override
    {
        MSG message;
        // Stops at the first key and leaves later messages for the next call.
        while (m_keys.empty() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            // Makes WM_CHAR out of key presses, without which letters, digits and Escape would not
            // arrive.
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (m_keys.empty())
            return std::nullopt;
        const int key = m_keys.front();
        m_keys.pop_front();
        return key;
    }

private:
    static std::optional<int> KeyOf(UINT message, WPARAM code)
    {
        if (message == WM_CLOSE)
            return KEY_ESCAPE;
        // Escape comes this way too, as character 27, which is the value of KEY_ESCAPE.
        if (message == WM_CHAR)
            return std::tolower(static_cast<unsigned char>(code));

        // Arrow keys produce no WM_CHAR, so they are taken from the key press. Other presses are
        // passed over here, or a letter would count twice.
        switch (message == WM_KEYDOWN ? code : 0)
        {
        case VK_LEFT:
            return KEY_LEFT;
        case VK_RIGHT:
            return KEY_RIGHT;
        case VK_UP:
            return KEY_UP;
        case VK_DOWN:
            return KEY_DOWN;
        default:
            return std::nullopt;
        }
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM code, LPARAM detail)
    {
        auto* const self = reinterpret_cast<CWin32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        const std::optional<int> key = KeyOf(message, code);
        if (!self || !key)
            return DefWindowProcA(window, message, code, detail);
        // Being handled here, WM_CLOSE does not reach the default procedure, which would destroy
        // the window while the player still draws into it.
        self->m_keys.push_back(*key);
        return 0;
    }

    HWND m_window = nullptr;
    std::deque<int> m_keys;
};

} // namespace

std::unique_ptr<IWindow> OpenWindow(int width, int height)
{
    auto window = std::make_unique<CWin32Window>(width, height);
    return window->Handle() ? std::move(window) : nullptr;
}
