#pragma once

#include <cstddef>
#include <functional>

// Told now and then how far a decoder has read through a file's bytes in
// order, so that the bytes before can be let go of while it decodes.
using ReadProgress = std::function<void(std::size_t)>;
