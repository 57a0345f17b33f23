#pragma once

#include <cstdint>
#include <cstring>

// The bit pattern of a float, and the float of a bit pattern. Copying the
// bytes is how C++17 reads one type's representation as another without
// undefined behaviour; compilers turn it into a single register move.
namespace floatbits
{
inline std::uint32_t toBits (float x) noexcept
{
    std::uint32_t u;
    std::memcpy (&u, &x, sizeof u);
    return u;
}

inline float fromBits (std::uint32_t u) noexcept
{
    float x;
    std::memcpy (&x, &u, sizeof x);
    return x;
}
} // namespace floatbits
