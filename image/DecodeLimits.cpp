/*
 * Reads the decode limits from the environment; each usable value replaces its default
 * independently of the other.
 */
#include "DecodeProtocol.h"

#include <cerrno>
#include <cstdlib>

namespace {
// A value that is not a plain non-negative number keeps the default.
bool readNumber(const char *name, std::uint64_t &value)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return false;
    char *end = nullptr;
    // Cleared first because strtoull sets errno on overflow but never resets an earlier error.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-')
        return false;
    value = parsed;
    return true;
}
} // namespace

DecodeLimits DecodeLimits::fromEnvironment()
{
    DecodeLimits limits;
    std::uint64_t value = 0;
    // Takes 1 to 86399; 0 keeps the default here, whereas the memory limit accepts 0.
    if (readNumber("CORVANE_DECODE_TIME_LIMIT", value) && value > 0 && value < 86400)
        limits.timeSeconds = static_cast<unsigned>(value);
    if (readNumber("CORVANE_DECODE_MEMORY_LIMIT", value))
        limits.memoryMiB = value;
    return limits;
}
