/*
 * Makes the window over an XCB connection of its own and reads it back as an image from the
 * server. Requests are only queued by XCB, so creating and closing wait for a reply before they
 * return; whoever draws next then finds the change already made.
 */
#include "support/test_window.h"

#include <stdlib.h>
#include <xcb/xcb.h>

struct TestWindow
{
    xcb_connection_t* connection;
    xcb_window_t id;
    int width;
    int height;
};

/* The server handles a connection's requests in order, so the reply to this cheap one shows that
   those before it are done. */
static void WaitForServer(xcb_connection_t* connection)
{
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), NULL));
}

TestWindow* TestWindow_Create(int left, int top, int width, int height)
{
    xcb_connection_t* const connection = xcb_connect(NULL, NULL);
    /* A failed xcb_connect() still gives a connection object, which has to be released with
       xcb_disconnect(). */
    TestWindow* const window = xcb_connection_has_error(connection) ? NULL : malloc(sizeof(TestWindow));
    if (!window)
    {
        xcb_disconnect(connection);
        return NULL;
    }
    *window = (TestWindow){connection, xcb_generate_id(connection), width, height};

    /* With a backing store the window keeps its pixels under those of tests that run beside it. */
    const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    /* The values must stand in the order of their mask bits: background, backing store, override
       redirect. The last keeps the window manager from placing or framing the window. */
    const uint32_t values[] = {screen->black_pixel, XCB_BACKING_STORE_ALWAYS, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window->id, screen->root, left, top, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_BACKING_STORE | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window->id);
    WaitForServer(connection);
    return window;
}

void TestWindow_Close(TestWindow* window)
{
    xcb_destroy_window(window->connection, window->id);
    WaitForServer(window->connection);
}

void TestWindow_Destroy(TestWindow* window)
{
    TestWindow_Close(window);
    xcb_disconnect(window->connection);
    free(window);
}

void* TestWindow_Handle(const TestWindow* window)
{
    return (void*)(uintptr_t)window->id;
}

/* Moves each colour to the top of its byte and leaves the low bits zero, so white, 0xFFFF, becomes
   0xF8FCF8. */
static uint32_t Widen565(uint32_t pixel)
{
    return (pixel & 0xF800) << 8 | (pixel & 0x07E0) << 5 | (pixel & 0x001F) << 3;
}

int TestWindow_Read(TestWindow* window, uint32_t* pixels)
{
    const xcb_get_image_cookie_t request = xcb_get_image(window->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window->id, 0,
                                                         0, window->width, window->height, UINT32_MAX);
    xcb_get_image_reply_t* const image = xcb_get_image_reply(window->connection, request, NULL);
    if (!image)
        return 0;

    /* Rows can be padded, so their length comes from the data and not from the width. */
    const int rowBytes = xcb_get_image_data_length(image) / window->height;
    for (int y = 0; y < window->height; ++y)
    {
        const void* const row = xcb_get_image_data(image) + y * rowBytes;
        for (int x = 0; x < window->width; ++x)
            *pixels++ = image->depth == 16 ? Widen565(((const uint16_t*)row)[x]) : ((const uint32_t*)row)[x] & 0xFFFFFF;
    }
    free(image);
    return 1;
}
