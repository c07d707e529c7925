#pragma once

#include <memory>

#include "platform/graphics.h"
#include "platform/linux/x11_connection.h"

namespace zt
{

/// The one format of these surfaces: the server converts it to whatever the window has.
constexpr ScreenFormat kX11SurfaceFormat = {.bitsPerPixel = 32, .redMask = 0xFF0000};

/// A surface that the RENDER extension scales into the window; null when the server cannot do that.
std::unique_ptr<ISurface> CreateX11Surface(const CX11Connection& connection, xcb_window_t window, xcb_visualid_t visual,
                                           int32_t width, int32_t height);

} // namespace zt
