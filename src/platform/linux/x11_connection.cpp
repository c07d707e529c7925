/*
 * Opens a connection to the X server, tells what that server supports, and carries pixels to it in
 * requests of a permitted size. Requests are queued without waiting, so a caller makes a batch and
 * then calls Finish, which learns the outcome of them all at once. PutImage takes its row layout
 * from ImageLayout and cuts an image by the limit from MaxImageBytes.
 */
#include "platform/linux/x11_connection.h"

#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <span>

namespace zt
{
namespace
{

xcb_connection_t* Connect()
{
    // The look-up of the user's X authority file works in a static buffer.
    static std::mutex connecting;
    const std::scoped_lock lock(connecting);
    return xcb_connect(nullptr, nullptr);
}

} // namespace

CX11Connection::CX11Connection() : m_connection(Connect()) {}

bool CX11Connection::Finish() const
{
    // The server handles a connection's requests in order, so the reply to this cheap one shows
    // that all earlier ones are done and their errors have arrived.
    bool succeeded = Await(xcb_get_input_focus_reply, xcb_get_input_focus(m_connection)) != nullptr;

    // Errors arrive as events, and would pile up if nobody took them.
    constexpr uint8_t kErrorResponse = 0;
    // The loop goes on after the first error: one left in the queue would make the next Finish
    // fail for a batch that went well.
    while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(m_connection)})
        succeeded = succeeded && event->response_type != kErrorResponse;
    return succeeded;
}

bool CX11Connection::Has(xcb_extension_t& extension) const
{
    // The reply belongs to the connection's own cache and must not be freed here.
    const xcb_query_extension_reply_t* const reply = xcb_get_extension_data(m_connection, &extension);
    return reply && reply->present;
}

bool CX11Connection::IsLocal() const
{
    // Should the query fail, this value stays and the answer is no.
    int domain = AF_UNSPEC;
    socklen_t size = sizeof(domain);
    getsockopt(xcb_get_file_descriptor(m_connection), SOL_SOCKET, SO_DOMAIN, &domain, &size);
    return domain == AF_UNIX;
}

std::optional<X11ImageLayout> CX11Connection::ImageLayout(uint8_t depth) const
{
    const xcb_setup_t* const setup = xcb_get_setup(m_connection);
    if (!setup || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return std::nullopt;

    for (const xcb_format_t& format : std::span(xcb_setup_pixmap_formats(setup), setup->pixmap_formats_len))
    {
        // With 32 bits per pixel and a pad of 32 bits, the layout is 4 bytes per pixel and rows
        // aligned to 4.
        if (format.depth == depth && format.bits_per_pixel % 8 == 0)
            return X11ImageLayout{depth, format.bits_per_pixel / 8, format.scanline_pad / 8};
    }
    return std::nullopt;
}

int32_t CX11Connection::MaxImageBytes() const
{
    // The protocol counts a request in words, and promises to take 4096 of them.
    constexpr int32_t kWordBytes = 4;
    constexpr int32_t kPromisedWords = 4096;
    const xcb_setup_t* const setup = xcb_get_setup(m_connection);
    // Without a setup the promise alone counts: 4096 * 4 bytes less a 24-byte header leave 16360
    // for pixels.
    const int32_t words = std::max<int32_t>(setup ? setup->maximum_request_length : 0, kPromisedWords);
    return words * kWordBytes - static_cast<int32_t>(sizeof(xcb_put_image_request_t));
}

void CX11Connection::PutImage(xcb_drawable_t drawable, xcb_gcontext_t context, const X11ImageLayout& layout,
                              const Rect& place, const uint8_t* pixels) const
{
    const int32_t rowBytes = layout.RowBytes(place.width);
    // With 16360 bytes allowed, rows of 4000 bytes go 4 at a time. The lower bound of 1 keeps the
    // loop moving when a single row exceeds the limit.
    const int32_t rowsPerRequest = std::max(MaxImageBytes() / rowBytes, 1);
    for (int32_t row = 0; row < place.height; row += rowsPerRequest)
    {
        const int32_t rows = std::min(rowsPerRequest, place.height - row);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, context, place.width, rows, place.left,
                      place.top + row, /*left pad*/ 0, layout.depth, rows * rowBytes, pixels + row * rowBytes);
    }
}

} // namespace zt
