/*
 * Gives stdout unchanged, because POSIX streams do not translate line ends.
 */
#include "platform/console.h"

namespace zt
{

std::FILE* BinaryStandardOutput()
{
    return stdout;
}

} // namespace zt
