#pragma once

#include <cstdint>
#include <string_view>

#include "base/snap_picture.h"
#include "platform/graphics.h"
#include "ztplayer/types.h"

/// @file
/// The display: shows planar pictures in a window of the caller's.
///
/// Every function but DISP_Destroy() may be called from any thread at any time; a setting takes effect at the next
/// draw. A null handle or pointer gives ERR_DISP_NULL_POINTER, a value outside its range ERR_DISP_INVALID_PARAM.

namespace zt
{

/// The last argument of DISP_Draw().
enum DispDrawFlag : uint32_t
{
    DISP_DRAW_I420 = 0,
    DISP_DRAW_I422 = 1,       ///< Chroma planes of full height. Only the YUY2 format reads them as such.
    DISP_DRAW_REPAINT = 55553 ///< No new picture: the last one is shown again, and the other arguments are ignored.
};

using DispPostDrawCallback = uint32_t (*)(void* display, void* drawContext, uint32_t pictureWidth,
                                          uint32_t pictureHeight, uint32_t windowWidth, uint32_t windowHeight,
                                          uint32_t word1, uint32_t word2, void* user);

/// Touches no device, so it fails only for want of memory: ERR_DISP_SURFACE_FAILED.
uint32_t DISP_Create(void** handle, IGraphics& graphics = SystemGraphics());
uint32_t DISP_Destroy(void* handle);

/// Without a window, draws succeed and serve captures but convert nothing.
uint32_t DISP_SetWindow(void* handle, WindowHandle window);

/// Shows a picture of 32 x 8 to 2048 x 1536 pixels with strides of at most 2048. The first draw after a change of the
/// window, the pixel format mode or the geometry sets the device up and reports a failure of that.
///
/// @retval ERR_DISP_BAD_MODE        the device could not be set up, and nothing has changed since
/// @retval ERR_DISP_NO_SURFACE      the device has no surface of the forced format
/// @retval ERR_DISP_LOCK            the surface was lost; it has been restored
/// @retval ERR_DISP_SURFACE_FAILED  the window is gone, or has moved (the next draw shows the picture)
/// @retval ERR_UNSPECIFIED          there is no picture to repeat, or the device has been set up anew
uint32_t DISP_Draw(void* handle, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                   int32_t strideY, int32_t strideUV, uint32_t word1, uint32_t word2, uint32_t flag);

/// Forgets the last picture and blacks the window out.
uint32_t DISP_Refresh(void* handle);

/// Waits for the next new picture and copies it. The record is never touched after the call has returned.
///
/// @retval ERR_DISP_SNAP_TIMEOUT  no picture came within a second
/// @retval ERR_NO_BUFFER          the picture, at its own strides, exceeds the capacities; nothing was copied
uint32_t DISP_CapturePicture(void* handle, SnapPicture* picture);

/// A PixelFormatMode.
uint32_t DISP_SetPixelFormatMode(void* handle, uint32_t mode);
uint32_t DISP_GetPixelFormatMode(void* handle, uint32_t* mode);

/// 1, the default, fills the client area; 0 centres the picture at its own size.
uint32_t DISP_SetStretch(void* handle, uint32_t stretch);
uint32_t DISP_GetStretch(void* handle, uint32_t* stretch);

/// 1 keeps the window on its picture. Captures still get the new ones.
uint32_t DISP_SetFreeze(void* handle, uint32_t freeze);
uint32_t DISP_GetFreeze(void* handle, uint32_t* freeze);

/// Pictures presented per second, measured over the last full second.
uint32_t DISP_GetFrameRate(void* handle, uint32_t* rate);

// The settings below are stored and change nothing that is drawn.

uint32_t DISP_SetVSync(void* handle, uint32_t vsync);
uint32_t DISP_GetVSync(void* handle, uint32_t* vsync);

/// Both do their work and then report ERR_DISP_NO_MIRROR unless the device could mirror the format in use.
uint32_t DISP_SetMirror(void* handle, uint32_t horizontal, uint32_t vertical);
uint32_t DISP_GetMirror(void* handle, uint32_t horizontalAndVertical[2]);

uint32_t DISP_DisableOsdSurface(void* handle);
void DISP_EnableOsdText(void* handle, uint32_t enable);

/// Ignored unless the text is enabled with exactly 1.
void DISP_SetOsdText(void* handle, std::string_view text);

uint32_t DISP_SetPostDrawCallback(void* handle, DispPostDrawCallback callback, void* user);

} // namespace zt
