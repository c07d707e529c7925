#pragma once

#include <cstddef>
#include <type_traits>

namespace zt
{

/// One row of a table that pairs our code for a codec with the value by which a file or another layer knows it.
template <typename Code, typename Value>
struct CodeRow
{
    Code code;
    Value value;
};

/// The code of the first row with this value.
template <typename Code, typename Value, size_t Rows>
constexpr Code FindCode(const CodeRow<Code, Value> (&table)[Rows], std::type_identity_t<Value> value, Code missing)
{
    for (const auto& row : table)
    {
        if (row.value == value)
            return row.code;
    }
    return missing;
}

/// The value of the last row with this code.
template <typename Code, typename Value, size_t Rows>
constexpr Value FindValue(const CodeRow<Code, Value> (&table)[Rows], std::type_identity_t<Code> code,
                          std::type_identity_t<Value> missing)
{
    for (size_t row = Rows; row-- > 0;)
    {
        if (table[row].code == code)
            return table[row].value;
    }
    return missing;
}

} // namespace zt
