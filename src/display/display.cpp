/*
 * Turns calls on an opaque handle into calls on the CDisplay behind it. With refuses a null
 * handle, runs the given operation and turns its outcome into a result code; Get, GetSwitch and
 * SetSwitch build on it for single values. No lock is taken here: the display's methods take what
 * they need, and the switches are atomic. Ranges are checked inside the operation, so a null
 * handle is reported before a bad value.
 */
#include "display/display.h"

#include <new>

#include "display/display_object.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

using SwitchMember = DispSwitches::Switch DispSwitches::*;

/// Runs an operation, with or without a result of its own, on the display behind a handle.
template <typename Operation>
uint32_t With(void* handle, const Operation& operation)
try
{
    if (!handle)
        return ERR_DISP_NULL_POINTER;

    CDisplay& display = *static_cast<CDisplay*>(handle);
    if constexpr (std::is_void_v<decltype(operation(display))>)
    {
        operation(display);
        return 0;
    }
    else
    {
        return operation(display);
    }
}
catch (const std::bad_alloc&)
{
    // CDisplay::SetOsdText, for one, copies its text and may run out of memory.
    return ERR_DISP_SURFACE_FAILED;
}

template <typename Getter>
uint32_t Get(void* handle, uint32_t* value, const Getter& getter)
{
    return value ? With(handle, [&](const CDisplay& display) { *value = getter(display); }) : ERR_DISP_NULL_POINTER;
}

uint32_t GetSwitch(void* handle, SwitchMember which, uint32_t* value)
{
    // An atomic cannot be copied, so the lambda must return the loaded value and not the switch.
    return Get(handle, value, [which](const CDisplay& display) { return (display.switches.*which).load(); });
}

uint32_t SetSwitch(void* handle, SwitchMember which, uint32_t value)
{
    return With(handle, [&](CDisplay& display) {
        if (value > 1)
            return ERR_DISP_INVALID_PARAM;
        display.switches.*which = value;
        // The suffix gives both returns one type, without which the lambda's result could not be
        // deduced.
        return 0U;
    });
}

uint32_t MirrorAvailability(const CDisplay& display)
{
    return display.CanMirror() ? 0 : ERR_DISP_NO_MIRROR;
}

} // namespace

uint32_t DISP_Create(void** handle, IGraphics& graphics)
{
    if (!handle)
        return ERR_DISP_NULL_POINTER;
    *handle = new (std::nothrow) CDisplay(graphics);
    // On failure the caller's handle is null, which the other functions refuse.
    return *handle ? 0 : ERR_DISP_SURFACE_FAILED;
}

uint32_t DISP_Destroy(void* handle)
{
    // With does not touch the display after the operation, so it may be deleted in there.
    return With(handle, [](CDisplay& display) { delete &display; });
}

uint32_t DISP_SetWindow(void* handle, WindowHandle window)
{
    return With(handle, [window](CDisplay& display) { display.SetWindow(window); });
}

// The two words are meant for the post-draw callback alone, which is never called.
uint32_t DISP_Draw(void* handle, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                   int32_t strideY, int32_t strideUV, uint32_t /*word1*/, uint32_t /*word2*/, uint32_t flag)
{
    // The planes are not checked here, because a repaint may pass null ones; CDisplay::Draw checks
    // those of a new picture.
    const PlanarPicture picture = {y, u, v, {width, height, strideY, strideUV}, flag};
    return With(handle, [&](CDisplay& display) { return display.Draw(picture); });
}

uint32_t DISP_Refresh(void* handle)
{
    return With(handle, [](CDisplay& display) { display.Refresh(); });
}

uint32_t DISP_CapturePicture(void* handle, SnapPicture* picture)
{
    // Checked before the wait, so that a record without planes fails at once.
    if (!picture || !picture->pu8Y || !picture->pu8U || !picture->pu8V)
        return ERR_DISP_NULL_POINTER;
    return With(handle, [picture](CDisplay& display) { return display.CapturePicture(*picture); });
}

uint32_t DISP_SetPixelFormatMode(void* handle, uint32_t mode)
{
    return With(handle, [mode](CDisplay& display) {
        // PIXEL_FORMAT_GDI counts as the highest mode: one numbered above it is refused here.
        if (mode > PIXEL_FORMAT_GDI)
            return ERR_DISP_INVALID_PARAM;
        display.SetPixelFormatMode(static_cast<PixelFormatMode>(mode));
        return 0U;
    });
}

uint32_t DISP_GetPixelFormatMode(void* handle, uint32_t* mode)
{
    // The mode as it was asked for, which the device follows only from the next draw.
    return Get(handle, mode, [](const CDisplay& display) { return display.GetPixelFormatMode(); });
}

uint32_t DISP_SetStretch(void* handle, uint32_t stretch)
{
    return SetSwitch(handle, &DispSwitches::stretch, stretch);
}

uint32_t DISP_GetStretch(void* handle, uint32_t* stretch)
{
    return GetSwitch(handle, &DispSwitches::stretch, stretch);
}

uint32_t DISP_SetFreeze(void* handle, uint32_t freeze)
{
    return SetSwitch(handle, &DispSwitches::freeze, freeze);
}

uint32_t DISP_GetFreeze(void* handle, uint32_t* freeze)
{
    return GetSwitch(handle, &DispSwitches::freeze, freeze);
}

uint32_t DISP_GetFrameRate(void* handle, uint32_t* rate)
{
    return Get(handle, rate, [](const CDisplay& display) { return display.FrameRate(); });
}

uint32_t DISP_SetVSync(void* handle, uint32_t vsync)
{
    return SetSwitch(handle, &DispSwitches::vsync, vsync);
}

uint32_t DISP_GetVSync(void* handle, uint32_t* vsync)
{
    return GetSwitch(handle, &DispSwitches::vsync, vsync);
}

uint32_t DISP_SetMirror(void* handle, uint32_t horizontal, uint32_t vertical)
{
    return With(handle, [&](CDisplay& display) {
        // Both are checked before either is stored: 1 and 2 leave the two switches as they were.
        if (horizontal > 1 || vertical > 1)
            return ERR_DISP_INVALID_PARAM;
        display.switches.mirrorH = horizontal;
        display.switches.mirrorV = vertical;
        return MirrorAvailability(display);
    });
}

uint32_t DISP_GetMirror(void* handle, uint32_t horizontalAndVertical[2])
{
    if (!horizontalAndVertical)
        return ERR_DISP_NULL_POINTER;
    return With(handle, [&](const CDisplay& display) {
        horizontalAndVertical[0] = display.switches.mirrorH;
        horizontalAndVertical[1] = display.switches.mirrorV;
        return MirrorAvailability(display);
    });
}

uint32_t DISP_DisableOsdSurface(void* handle)
{
    return SetSwitch(handle, &DispSwitches::osdSurface, 0);
}

void DISP_EnableOsdText(void* handle, uint32_t enable)
{
    // Any value is stored, but only 1 lets CDisplay::SetOsdText keep a text; 2 works like 0.
    With(handle, [enable](CDisplay& display) { display.switches.osdTextOn = enable; });
}

void DISP_SetOsdText(void* handle, std::string_view text)
{
    // The text is copied during the call, so the caller need not keep it.
    With(handle, [text](CDisplay& display) { display.SetOsdText(text); });
}

uint32_t DISP_SetPostDrawCallback(void* handle, DispPostDrawCallback callback, void* user)
{
    return With(handle, [&](CDisplay& display) { display.SetPostDrawCallback(callback, user); });
}

} // namespace zt
