/*
 * Switches standard output to untranslated bytes; null if that fails.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

namespace zt
{

std::FILE* BinaryStandardOutput()
{
    return _setmode(_fileno(stdout), _O_BINARY) == -1 ? nullptr : stdout;
}

} // namespace zt
