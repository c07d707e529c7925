#pragma once

#include <cstdio>

namespace zt
{

/// The standard output, set to pass every byte unchanged; null when that fails.
std::FILE* BinaryStandardOutput();

} // namespace zt
