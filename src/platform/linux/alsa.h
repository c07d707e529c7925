#pragma once

// ALSA declares snd_lib_error_set_local outside its own extern "C" block.
extern "C"
{
#include <alsa/asoundlib.h>
}

namespace zt
{

constexpr const char* kAlsaDefaultDevice = "default";

/// Keeps ALSA from printing on this thread, and leaves a handler that the host has installed alone.
class CAlsaQuiet
{
public:
    CAlsaQuiet() : m_previous(snd_lib_error_set_local([](const char*, int, const char*, int, const char*, va_list) {}))
    {
    }
    ~CAlsaQuiet() { snd_lib_error_set_local(m_previous); }

    CAlsaQuiet(const CAlsaQuiet&) = delete;
    CAlsaQuiet& operator=(const CAlsaQuiet&) = delete;

private:
    snd_local_error_handler_t m_previous;
};

} // namespace zt
