/*
 * Provides the window on X11 through XCB. The connection belongs to the window object, and closing
 * it also removes the window, so no destructor is needed. Requests are buffered and answers are
 * fetched by waiting for a reply, which is why setting up and reading a key each take round trips
 * to the server. A close request, a destroyed window and a lost connection all turn into Escape,
 * so the viewer has a single way to quit.
 */
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "window.h"

namespace
{

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// XCB allocates replies and events with malloc and leaves it to the caller to free them. A null
// reply is fine here and has to be tested by the user.
template <typename T>
auto Own(T* reply)
{
    return std::unique_ptr<T, decltype(&std::free)>(reply, std::free);
}

class CX11Window final : public IWindow
{
public:
    CX11Window(Connection connection, int screenNumber, int width, int height)
        : m_connection(std::move(connection)), m_window(xcb_generate_id(Server())),
          m_closeRequest(Atom("WM_DELETE_WINDOW")), m_titleProperty(Atom("_NET_WM_NAME")), m_utf8(Atom("UTF8_STRING"))
    {
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(Server()));
        // The screens form a list without an index, so the number that xcb_connect() gave is
        // counted down to reach the right one.
        while (screenNumber-- > 0)
            xcb_screen_next(&screen);

        // The values must stand in the order of their mask bits, the background pixel before the
        // event mask.
        const uint32_t values[] = {screen.data->black_pixel,
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(Server(), XCB_COPY_FROM_PARENT, m_window, screen.data->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        // Asks the window manager to send a message when the user closes the window, instead of
        // cutting the connection.
        xcb_change_property(Server(), XCB_PROP_MODE_REPLACE, m_window, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                            &m_closeRequest);
        xcb_map_window(Server(), m_window);

        // The player draws through a connection of its own, so the server must have made the window by then.
        Own(xcb_get_input_focus_reply(Server(), xcb_get_input_focus(Server()), nullptr));
    }

    // An X window is a number, not an address; it is widened to the size of a pointer only to fit
    // the handle type.
    WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(uintptr_t{m_window}); }

    void SetTitle(const std::string& title) override
    {
        // Sets both the old property and the newer one, since window managers differ in which they
        // read.
        for (const xcb_atom_t property : {xcb_atom_t{XCB_ATOM_WM_NAME}, m_titleProperty})
            xcb_change_property(Server(), XCB_PROP_MODE_REPLACE, m_window, property, m_utf8, 8, title.size(),
                                title.data());
        // Without the flush, the new title could sit in the buffer until some later request.
        xcb_flush(Server());
    }

    std::optional<int> NextKey() override
    {
        while (const auto event = Own(xcb_poll_for_event(Server())))
        {
            constexpr uint8_t kSentByClient = 0x80;
            // The top bit marks events sent by another client, as close requests are, and has to
            // go before the type is compared.
            const uint8_t type = event->response_type & ~kSentByClient;
            if (type == XCB_KEY_PRESS)
                return KeyOf(*reinterpret_cast<const xcb_key_press_event_t*>(event.get()));
            if (type == XCB_DESTROY_NOTIFY)
                return KEY_ESCAPE;
            if (type == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<const xcb_client_message_event_t*>(event.get())->data.data32[0] == m_closeRequest)
                return KEY_ESCAPE;
        }
        // A null event means either an empty queue or a broken connection; only the latter ends
        // playing.
        return xcb_connection_has_error(Server()) ? std::optional<int>(KEY_ESCAPE) : std::nullopt;
    }

private:
    xcb_connection_t* Server() const { return m_connection.get(); }

    xcb_atom_t Atom(std::string_view name) const
    {
        const auto reply =
            Own(xcb_intern_atom_reply(Server(), xcb_intern_atom(Server(), 0, name.size(), name.data()), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Gives 0 for a key without a meaning here. NextKey() passes that on as a key, so Attend()
    // goes on to the events behind it instead of taking the queue for empty.
    int KeyOf(const xcb_key_press_event_t& press) const
    {
        const auto mapping =
            Own(xcb_get_keyboard_mapping_reply(Server(), xcb_get_keyboard_mapping(Server(), press.detail, 1), nullptr));
        // The shifted symbol is the second one, so a shorter list could not be indexed below.
        if (!mapping || mapping->keysyms_per_keycode < 2)
            return 0;

        const bool shifted = (press.state & XCB_MOD_MASK_SHIFT) != 0;
        const xcb_keysym_t symbol = xcb_get_keyboard_mapping_keysyms(mapping.get())[shifted ? 1 : 0];
        switch (symbol)
        {
        case XK_Escape:
            return KEY_ESCAPE;
        case XK_Left:
            return KEY_LEFT;
        case XK_Right:
            return KEY_RIGHT;
        case XK_Up:
            return KEY_UP;
        case XK_Down:
            return KEY_DOWN;
        default:
            // Up to the tilde, symbols have their ASCII values: S is 0x53 and becomes 0x73, the
            // same as s.
            return symbol <= XK_asciitilde ? std::tolower(static_cast<int>(symbol)) : 0;
        }
    }

    // Must stay first: the initializers of the other members already talk to the server.
    Connection m_connection;
    xcb_window_t m_window;
    xcb_atom_t m_closeRequest;
    xcb_atom_t m_titleProperty;
    xcb_atom_t m_utf8;
};

} // namespace

std::unique_ptr<IWindow> OpenWindow(int width, int height)
{
    int screenNumber = 0;
    // xcb_connect() returns an object even when it fails, and that too must be disconnected, so it
    // is owned before the check.
    Connection connection(xcb_connect(nullptr, &screenNumber), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return nullptr;
    return std::make_unique<CX11Window>(std::move(connection), screenNumber, width, height);
}
