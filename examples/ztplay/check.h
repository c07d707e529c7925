#pragma once

#include <cstdint>
#include <string>

/// Unless the result of a player function is 0, throws std::runtime_error: "cannot ACTION: ERR_NAME (0xNUMBER)".
void Check(uint32_t result, const std::string& action);
