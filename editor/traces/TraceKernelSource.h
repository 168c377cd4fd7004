// The trace drawing's arithmetic and its inner loop, written once for every instruction set.
// Each target includes this file once, inside a namespace of its own named by
// TIDEWELL_TRACE_TARGET in which it has declared rowsAtOnce and shufflesBytes (whether its
// instruction set moves bytes about freely, as SSSE3 and later do): the baseline's copy
// (TraceArithmetic.h) works out one row at a time, AVX2's (TraceKernels_avx2.cpp) two at once
// in registers twice as wide. As no target shares a function with another, none built for
// AVX2 can ever be called on a machine without it; the only types the targets share are the
// plain ones of TraceLanes.h and TraceColumnGroup.h.
#pragma once

#include "editor/traces/TraceColumnGroup.h"
#include "editor/traces/TraceLanes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace tidewell::traceKernels::TIDEWELL_TRACE_TARGET
{
// Arithmetic, for a value and for lanes of values alike.

template <typename T>
inline T smaller (T a, T b) noexcept
{
    return a < b ? a : b;
}

template <typename T>
inline T larger (T a, T b) noexcept
{
    return a > b ? a : b;
}

/** The value as another type, a lane at a time for lanes. */
template <typename To, typename From>
inline To convert (From value) noexcept
{
    if constexpr (std::is_scalar_v<From>)
        return static_cast<To> (value);
    else
        return __builtin_convertvector(value, To);
}

/** int for a float, lanes of int for lanes of float. */
template <typename Float>
using IntFor = std::conditional_t<std::is_scalar_v<Float>, int, decltype (Float {} < Float {})>;

/** 1 where the condition holds, else 0 (a lane's comparison is -1 where it holds). */
inline int oneWhere (bool condition) noexcept
{
    return condition ? 1 : 0;
}

template <typename Mask>
inline Mask oneWhere (Mask condition) noexcept
{
    return -condition;
}

/** Exact floor and ceiling by truncation, for values well inside int's range as rows and
    samples are: std::floor and std::ceil cost several times more without SSE4.1's rounding. */
template <typename Float>
inline IntFor<Float> floorToInt (Float value) noexcept
{
    const auto truncated = convert<IntFor<Float>> (value);
    return truncated - oneWhere (value < convert<Float> (truncated));
}

template <typename Float>
inline IntFor<Float> ceilToInt (Float value) noexcept
{
    const auto truncated = convert<IntFor<Float>> (value);
    return truncated + oneWhere (value > convert<Float> (truncated));
}

/** The share of the row [from, to) that the span [top, bottom) covers. A row is one high, so
    only the gap needs holding at 0. */
template <typename Float>
inline Float shareOfRow (Float top, Float bottom, Float from, Float to) noexcept
{
    return larger (smaller (bottom, to) - larger (top, from), Float {});
}

/** An alpha's share out of 256, rounded, as the blend takes it. */
template <typename Int, typename Float>
inline Int takeOf (Float alpha) noexcept
{
    return convert<Int> (alpha * 256.0f + 0.5f);
}

/** A colour laid over a byte in 8-bit fixed point: the byte keeps `keep` of 256 and gains
    `taken`, the colour's byte times its share. It rounds down, as the framework's own blending
    does, so a faint glow is not a level brighter than the framework would paint it. The sum is
    at most 255 * 256, so 16-bit lanes hold it. */
template <typename T>
inline T blendWeighted (T byte, T keep, T taken) noexcept
{
    return static_cast<T> (static_cast<T> (byte * keep + taken) >> 8);
}

/** The same for a colour's byte laid at a share `take` of 256. */
template <typename T>
inline T blend (T byte, T take, T colour) noexcept
{
    return blendWeighted (byte, static_cast<T> (256 - take), static_cast<T> (take * colour));
}

// The lines of one trace over four neighbouring columns, rowsAtOnce rows at a time.

/** The lanes of rowsAtOnce rows side by side, the upper row first. */
using Rows = float __attribute__ ((vector_size (rowsAtOnce * sizeof (traceLanes::Lanes))));
using IntRows = std::int32_t __attribute__ ((vector_size (rowsAtOnce * sizeof (traceLanes::IntLanes))));
using WordRows = std::uint16_t __attribute__ ((vector_size (rowsAtOnce * sizeof (traceLanes::Words))));
using EightByteRows = std::uint64_t __attribute__ ((vector_size (rowsAtOnce * 16))); // a row's first eight bytes, then its last four

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a pixel's bytes are moved as parts of wider integers");

template <std::size_t lanesPerRow, typename Vector, typename Row, std::size_t... lane>
inline Vector repeated (Row row, std::index_sequence<lane...>) noexcept
{
    return __builtin_shufflevector (row, row, static_cast<int> (lane % lanesPerRow)...);
}

/** One row's lanes, the same in every row. */
inline Rows forEachRow (traceLanes::Lanes lanes) noexcept
{
    return repeated<traceLanes::width, Rows> (lanes, std::make_index_sequence<rowsAtOnce * traceLanes::width> {});
}

inline WordRows forEachRow (traceLanes::Words words) noexcept
{
    return repeated<8, WordRows> (words, std::make_index_sequence<rowsAtOnce * 8> {});
}

template <std::size_t... lane>
inline Rows rowOfEachLane (std::index_sequence<lane...>) noexcept
{
    return Rows { static_cast<float> (lane / traceLanes::width)... };
}

/** The share of what lies under each row from `row` on that still shows through the group's
    layers, in each column: each layer takes its alpha times its coverage, in paint order. */
inline Rows showingThrough (const traceColumn::Group& group, int row) noexcept
{
    const auto from = static_cast<float> (row) + rowOfEachLane (std::make_index_sequence<rowsAtOnce * traceLanes::width> {});
    const auto to = from + 1.0f;
    auto through = Rows {} + 1.0f;

    for (const auto& layer : group.layers)
    {
        if (layer.subColumns <= 0)
            continue;

        Rows covered {};

        for (int j = 0; j < layer.subColumns; ++j)
            covered += shareOfRow (forEachRow (layer.top[j]), forEachRow (layer.bottom[j]), from, to);

        through *= 1.0f - layer.weight * covered;
    }

    return through;
}

/** The column whose share byte `byte` of a row's four pixels takes (the spare bytes past the
    pixels' twelve take the last column's). */
constexpr int columnOfByte (int byte) noexcept
{
    return byte / traceLanes::bytesPerPixel < traceLanes::width ? byte / traceLanes::bytesPerPixel : traceLanes::width - 1;
}

/** Word `lane` of each row's shares for its even (odd = 0) or odd bytes: the low word of the
    32-bit share of that byte's column. */
template <int odd>
struct ShareOfByte
{
    static constexpr int at (int lane) noexcept { return lane / 8 * 8 + 2 * columnOfByte (2 * (lane % 8) + odd); }
};

/** For the even or odd bytes' shares made of 32-bit lanes: lane `lane` of each row holds the
    shares of bytes 4 (lane % 4) + odd (low half, second = 0) and 4 (lane % 4) + 2 + odd (high
    half, second = 1). */
template <int odd, int second>
struct ShareOfBytePair
{
    static constexpr int at (int lane) noexcept
    {
        return lane / traceLanes::width * traceLanes::width + columnOfByte (4 * (lane % traceLanes::width) + 2 * second + odd);
    }
};

/** The lanes of a and of b (numbered after a's) as Pattern::at picks them for each lane. */
template <typename Pattern, typename Vector, std::size_t... lane>
inline Vector picked (Vector a, Vector b, std::index_sequence<lane...>) noexcept
{
    return __builtin_shufflevector (a, b, Pattern::at (static_cast<int> (lane))...);
}

template <typename Pattern, typename Vector>
inline Vector picked (Vector a, Vector b) noexcept
{
    return picked<Pattern> (a, b, std::make_index_sequence<sizeof (Vector) / sizeof (a[0])> {});
}

/** The share each even (odd = 0) or odd byte of the four pixels takes, from the columns'
    shares, a word for each. Either way gives the same words: picked straight from the shares
    where the target moves bytes freely, or else made of 32-bit lanes that each hold two of
    them, which our compiler builds far better without such moves. */
template <int odd>
inline WordRows sharesOfBytes (IntRows take) noexcept
{
    if constexpr (shufflesBytes)
        return picked<ShareOfByte<odd>> (reinterpret_cast<WordRows> (take), reinterpret_cast<WordRows> (take));
    else
        return reinterpret_cast<WordRows> (picked<ShareOfBytePair<odd, 0>> (take, take) | (picked<ShareOfBytePair<odd, 1>> (take, take) << 16));
}

/** The twelve bytes of four neighbouring pixels in each row, as words of two bytes each. Only
    the pixels' own bytes are read. */
inline WordRows loadFourPixels (std::uint8_t* const* rows) noexcept
{
    EightByteRows bytes {};

    for (int r = 0; r < rowsAtOnce; ++r)
    {
        std::uint64_t first8 = 0, last4 = 0;
        std::memcpy (&first8, rows[r], 8);
        std::memcpy (&last4, rows[r] + 8, 4);
        bytes[2 * r] = first8;
        bytes[2 * r + 1] = last4;
    }

    return reinterpret_cast<WordRows> (bytes);
}

inline void storeFourPixels (std::uint8_t* const* rows, WordRows words) noexcept
{
    const auto eights = reinterpret_cast<EightByteRows> (words);

    for (int r = 0; r < rowsAtOnce; ++r)
    {
        const std::uint64_t first8 = eights[2 * r], last4 = eights[2 * r + 1];
        std::memcpy (rows[r], &first8, 8);
        std::memcpy (rows[r] + 8, &last4, 4);
    }
}

/** Lays the colour on four neighbouring pixels in each of the rows, pixel i of row r at
    alpha[r * 4 + i]: the even bytes in the low halves of the words and the odd ones in the high
    halves are blended apart, so no byte is moved from its place. */
inline void blendFourPixels (std::uint8_t* const* rows, Rows alpha, WordRows colourOfEvenBytes, WordRows colourOfOddBytes) noexcept
{
    const auto take = takeOf<IntRows> (alpha);
    const auto pixels = loadFourPixels (rows);
    const auto even = blend (static_cast<WordRows> (pixels & 0xff), sharesOfBytes<0> (take), colourOfEvenBytes);
    const auto odd = blend (static_cast<WordRows> (pixels >> 8), sharesOfBytes<1> (take), colourOfOddBytes);
    storeFourPixels (rows, even | static_cast<WordRows> (odd << 8));
}

/** traceKernels::Table::blendLines. */
inline void blendLines (const traceColumn::Group& group, const traceLanes::FourPixelColour& colour, std::uint8_t* groupTop, int stride,
                        int rowFrom, int rowTo, int columns) noexcept
{
    constexpr auto groupBytes = traceLanes::width * traceLanes::bytesPerPixel;
    const auto even = forEachRow (colour.evenBytes), odd = forEachRow (colour.oddBytes);
    std::uint8_t spare[rowsAtOnce][groupBytes] {}; // stands in for rows past the last and pixels past the edge
    std::uint8_t* rows[rowsAtOnce];

    if (columns < traceLanes::width)
    {
        // Cut short by the canvas' right edge: blended in a copy of the pixels there are.
        const auto count = static_cast<std::size_t> (columns * traceLanes::bytesPerPixel);

        for (int r = 0; r < rowsAtOnce; ++r)
            rows[r] = spare[r];

        for (auto row = rowFrom; row < rowTo; ++row)
        {
            std::memcpy (spare[0], groupTop + row * stride, count);
            blendFourPixels (rows, 1.0f - showingThrough (group, row), even, odd);
            std::memcpy (groupTop + row * stride, spare[0], count);
        }

        return;
    }

    auto row = rowFrom;

    for (; row + rowsAtOnce <= rowTo; row += rowsAtOnce)
    {
        for (int r = 0; r < rowsAtOnce; ++r)
            rows[r] = groupTop + (row + r) * stride;

        blendFourPixels (rows, 1.0f - showingThrough (group, row), even, odd);
    }

    if (row < rowTo)
    {
        for (int r = 0; r < rowsAtOnce; ++r)
            rows[r] = row + r < rowTo ? groupTop + (row + r) * stride : spare[r];

        blendFourPixels (rows, 1.0f - showingThrough (group, row), even, odd);
    }
}
} // namespace tidewell::traceKernels::TIDEWELL_TRACE_TARGET
