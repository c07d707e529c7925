#pragma once

#include <ztplayer/types.h>

#include <memory>
#include <optional>
#include <string>

/// A key is its lower-case ASCII character, or one of these.
enum Key : int
{
    KEY_ESCAPE = 27, ///< Also stands for the window's close button.
    KEY_LEFT = 256,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN
};

/// All that the player needs of a host's window is its handle. The player does the painting, even while paused.
class IWindow
{
public:
    virtual ~IWindow() = default;

    virtual WindowHandle Handle() const = 0;
    virtual void SetTitle(const std::string& title) = 0;

    /// Handles the window's events up to the next key, without waiting for one.
    virtual std::optional<int> NextKey() = 0;
};

/// A black window with a client area of the given size; null when there is no screen.
std::unique_ptr<IWindow> OpenWindow(int width, int height);
