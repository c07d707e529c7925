/*
 * Makes a plain topmost popup and reads it back through a bitmap in memory. Messages are handled
 * only on creation and at the start of a read, so between reads the window stays as unresponsive
 * as the header promises.
 */
#include "support/test_window.h"

#include <windows.h>

/* A TestWindow is its HWND. */

static void HandleMessages(void)
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

TestWindow* TestWindow_Create(int left, int top, int width, int height)
{
    const WNDCLASSA windowClass = {
        .lpfnWndProc = DefWindowProcA, .hbrBackground = GetStockObject(BLACK_BRUSH), .lpszClassName = "ZTTestWindow"};
    RegisterClassA(&windowClass); /* Fails from the second window on. */
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, left, top,
                                  width, height, NULL, NULL, NULL, NULL);
    /* Wine would hand an active window to the window manager, and wait seconds for one that is not there. */
    ShowWindow(window, SW_SHOWNOACTIVATE);
    HandleMessages();
    return (TestWindow*)window;
}

void TestWindow_Close(TestWindow* window)
{
    DestroyWindow((HWND)window);
}

void TestWindow_Destroy(TestWindow* window)
{
    TestWindow_Close(window);
}

void* TestWindow_Handle(const TestWindow* window)
{
    return (void*)window;
}

int TestWindow_Read(TestWindow* window, uint32_t* pixels)
{
    HandleMessages();
    RECT client;
    if (!GetClientRect((HWND)window, &client))
        return 0;

    /* The negative height asks for rows from the top down, the order in which the pixels are
       handed out. */
    const BITMAPINFO topDown = {.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB}};
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(NULL, &topDown, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC source = GetDC((HWND)window);
    HDC copy = CreateCompatibleDC(source);
    SelectObject(copy, bitmap);

    /* GDI may batch its calls, so the flush must come before the bits are read directly. */
    const int copied = bitmap && BitBlt(copy, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY) && GdiFlush();
    /* The top byte of a 32-bit GDI pixel carries no colour and is cleared. */
    for (LONG i = 0; copied && i < client.right * client.bottom; ++i)
        pixels[i] = ((const uint32_t*)bits)[i] & 0xFFFFFF;

    /* The context goes first, because a bitmap cannot be deleted while it is selected into one. */
    DeleteDC(copy);
    ReleaseDC((HWND)window, source);
    DeleteObject(bitmap);
    return copied;
}
