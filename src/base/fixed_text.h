#pragma once

#include <cstddef>
#include <string_view>

namespace zt
{

/// Fills a text field of a record with as much as fits, and a closing zero.
template <size_t Size>
void CopyText(char (&field)[Size], std::string_view text)
{
    field[text.copy(field, Size - 1)] = '\0';
}

} // namespace zt
