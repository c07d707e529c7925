#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/graphics.h"

namespace zt
{

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using X11Reply = std::unique_ptr<T, FreeReply>;

/// How the server wants the images of one depth laid out.
struct X11ImageLayout
{
    uint8_t depth = 0;
    int32_t bytesPerPixel = 0;
    int32_t rowAlignment = 0;

    int32_t RowBytes(int32_t width) const
    {
        return (width * bytesPerPixel + rowAlignment - 1) / rowAlignment * rowAlignment;
    }
};

/// A private connection to the X server. Closing it frees whatever was made through it.
///
/// XCB has no error handler that could end the process: a request about a window that is gone just fails, and so does
/// every request once the server is.
class CX11Connection
{
public:
    CX11Connection();
    ~CX11Connection() { xcb_disconnect(m_connection); }

    CX11Connection(const CX11Connection&) = delete;
    CX11Connection& operator=(const CX11Connection&) = delete;

    operator xcb_connection_t*() const { return m_connection; }
    bool IsBroken() const { return xcb_connection_has_error(m_connection) != 0; }

    /// Waits for the reply to a request; null when that failed.
    template <typename Reply, typename Cookie>
    X11Reply<Reply> Await(Reply* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) const
    {
        return X11Reply<Reply>(fetch(m_connection, cookie, nullptr));
    }

    /// Waits until the server has carried out everything sent so far, and tells whether all of it succeeded.
    bool Finish() const;

    bool Has(xcb_extension_t& extension) const;

    /// Whether file descriptors can be passed to the server.
    bool IsLocal() const;

    /// Nothing unless the depth's pixels are whole bytes in this processor's order.
    std::optional<X11ImageLayout> ImageLayout(uint8_t depth) const;

    /// The most image bytes that one request can carry.
    int32_t MaxImageBytes() const;

    /// Sends rows of pixels, in as many requests as it takes.
    void PutImage(xcb_drawable_t drawable, xcb_gcontext_t context, const X11ImageLayout& layout, const Rect& place,
                  const uint8_t* pixels) const;

private:
    xcb_connection_t* m_connection;
};

} // namespace zt
