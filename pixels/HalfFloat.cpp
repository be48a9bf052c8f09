#include "HalfFloat.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define CORVANE_HAVE_F16C_PATH 1
#endif

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kFloatInfinity = 0x7f800000u;
constexpr std::uint32_t kFloatHalfMax = 0x477fe000u;        // 65504
constexpr std::uint32_t kFloatSmallestNormalHalf = 0x38800000u;  // 2^-14
// Adding 2^-1 shifts a value below 2^-14 so that its half subnormal bits
// land at the bottom of the float's mantissa, rounded by the FPU itself.
constexpr std::uint32_t kSubnormalShift = 0x3f000000u;

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

#ifdef CORVANE_HAVE_F16C_PATH
__attribute__((target("avx,f16c"))) void halvesWithF16c(const float *from, Half *to, std::size_t count)
{
    const __m256 largest = _mm256_set1_ps(kHalfMax);
    const __m256 smallest = _mm256_set1_ps(-kHalfMax);
    const __m256 infinity = _mm256_set1_ps(floatOf(kFloatInfinity));
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 value = _mm256_loadu_ps(from + i);
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(value, smallest), largest);
        // Only finite values are clamped: false for NaN and infinity.
        const __m256 finite = _mm256_cmp_ps(_mm256_and_ps(value, magnitude), infinity, _CMP_LT_OQ);
        const __m256 chosen = _mm256_blendv_ps(value, clamped, finite);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i),
                         _mm256_cvtps_ph(chosen, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    }
    for (; i < count; ++i)
        to[i] = halfFromFloat(from[i]);
}

// F16C straight from CPUID (leaf 1, ECX): not every compiler's
// __builtin_cpu_supports knows it by name.
bool cpuHasF16c()
{
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __builtin_cpu_supports("avx") && __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C) != 0;
    }();
    return has;
}
#endif

} // namespace

Half halfFromFloat(float value)
{
    std::uint32_t bits = bitsOf(value);
    const auto sign = static_cast<Half>((bits & kSignBit) >> 16);
    bits &= ~kSignBit;
    if (bits > kFloatInfinity)
        return static_cast<Half>(sign | 0x7e00u | ((bits >> 13) & 0x3ffu));
    if (bits == kFloatInfinity)
        return static_cast<Half>(sign | 0x7c00u);
    if (bits >= kFloatHalfMax)
        return static_cast<Half>(sign | 0x7bffu);
    if (bits < kFloatSmallestNormalHalf) {
        const float shifted = floatOf(bits) + floatOf(kSubnormalShift);
        return static_cast<Half>(sign | (bitsOf(shifted) - kSubnormalShift));
    }
    // Rebias the exponent and round the 13 dropped mantissa bits to nearest
    // even: adding just under half a unit, plus the kept bit's own value.
    const std::uint32_t keptLowBit = (bits >> 13) & 1u;
    bits += 0xc8000000u + 0x0fffu + keptLowBit;
    return static_cast<Half>(sign | (bits >> 13));
}

void halvesFromFloats(const float *from, Half *to, std::size_t count)
{
#ifdef CORVANE_HAVE_F16C_PATH
    if (cpuHasF16c()) {
        halvesWithF16c(from, to, count);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        to[i] = halfFromFloat(from[i]);
}

float floatFromHalf(Half half)
{
    const std::uint32_t sign = std::uint32_t(half & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1fu;
    const std::uint32_t mantissa = half & 0x3ffu;
    if (exponent == 0x1fu)
        return floatOf(sign | kFloatInfinity | (mantissa << 13));
    if (exponent == 0) {
        // A subnormal half is its mantissa times 2^-24, exactly a float.
        const float magnitude = static_cast<float>(mantissa) * floatOf(0x33800000u);
        return floatOf(sign | bitsOf(magnitude));
    }
    // Rebias the exponent from 15 to 127.
    return floatOf(sign | ((exponent + 112u) << 23) | (mantissa << 13));
}
