#pragma once

#include <cstdint>

/** Four neighbouring pixel columns of the canvas worked on at once, a column to a lane. The
    compilers we build with turn these vector types into the machine's vector registers on
    every target.

    Types alone, with no functions: this header is also read by the kernels built for wider
    instruction sets (TraceKernels.h), which must share no code with the rest. */
namespace tidewell::traceLanes
{
inline constexpr int width = 4;

/** Where a pixel column is measured at most: its sub-columns, each a lane's worth. */
inline constexpr int maximumSubColumns = 4;

using Lanes = float __attribute__ ((vector_size (width * sizeof (float))));
using IntLanes = std::int32_t __attribute__ ((vector_size (width * sizeof (std::int32_t))));

/** Eight 16-bit values: the even or the odd bytes of four RGB pixels (and four spare bytes). */
using Words = std::uint16_t __attribute__ ((vector_size (8 * sizeof (std::uint16_t))));

inline constexpr int bytesPerPixel = 3;

/** An opaque colour as four neighbouring RGB pixels take it: the colour's byte for each of
    the pixels' even bytes (0, 2, ... 10) and odd bytes (1, 3, ... 11), as they lie in memory. */
struct FourPixelColour
{
    Words evenBytes {}, oddBytes {};
};
} // namespace tidewell::traceLanes
