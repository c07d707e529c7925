#pragma once

#include "options.h"

// Both return at the end of the input or when the user quits, and throw std::runtime_error on a failure.

void PlayFile(const Options& options);
void PlayLive(const Options& options);
