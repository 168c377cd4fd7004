// The trace drawing's arithmetic and its inner loop, written once for every instruction set.
// Each target includes this file once, inside a namespace of its own named by
// TIDEWELL_TRACE_TARGET in which it has declared rowsAtOnce and shufflesBytes (whether its
// instruction set moves bytes about freely, as SSSE3 and later do): the baseline's copy
// (TraceArithmetic.h) works out one row at a time, AVX2's (TraceKernels_avx2.cpp) two at once
// in registers twice as wide. As no target shares a function with another, none built for
// AVX2 can ever be called on a machine without it; the only types the targets share are the
// plain ones of TraceLanes.h and TraceColumnGroup.h.
#pragma once

#include "editor/TraceColumnGroup.h"
#include "editor/TraceLanes.h"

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
using ByteRows = std::uint8_t __attribute__ ((vector_size (rowsAtOnce * 16))); // four pixels' twelve bytes (and four spare) in each row's 16
using HalfByteRows = std::uint8_t __attribute__ ((vector_size (rowsAtOnce * 8)));
using EightByteRows = std::uint64_t __attribute__ ((vector_size (rowsAtOnce * 16)));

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

/** Which column's share each byte of the four pixels' half (bytes 0-7 or 8-11) takes, for
    its even or its odd bytes: a pixel's three bytes take its column's. */
template <int half, int odd>
struct ColumnOfByte
{
    static constexpr int at (int lane) noexcept
    {
        const auto byte = 8 * half + 2 * (lane % traceLanes::width) + odd;
        const auto column = byte / traceLanes::bytesPerPixel;
        return lane / traceLanes::width * traceLanes::width + (column < traceLanes::width ? column : traceLanes::width - 1);
    }
};

/** The lanes of a and of b (numbered after a's) as Pattern::at picks them for each lane of
    the result. */
template <typename Pattern, typename Result, typename Vector, std::size_t... lane>
inline Result picked (Vector a, Vector b, std::index_sequence<lane...>) noexcept
{
    return __builtin_shufflevector (a, b, Pattern::at (static_cast<int> (lane))...);
}

template <typename Pattern, typename Result = void, typename Vector>
inline auto picked (Vector a, Vector b) noexcept
{
    using Into = std::conditional_t<std::is_void_v<Result>, Vector, Result>;
    return picked<Pattern, Into> (a, b, std::make_index_sequence<sizeof (Into) / sizeof (a[0])> {});
}

/** Word `lane` of each row's shares: the low word of the 32-bit share of its byte's column. */
template <int half>
struct ShareOfByte
{
    static constexpr int at (int lane) noexcept
    {
        const auto column = (8 * half + lane % 8) / traceLanes::bytesPerPixel;
        return lane / 8 * 8 + 2 * (column < traceLanes::width ? column : traceLanes::width - 1);
    }
};

/** The share each byte of a half of the four pixels takes, from the columns' shares. Either way
    gives the same words: picked straight from the shares where the target moves bytes freely,
    or else the even bytes' shares in the low halves of 32-bit lanes and the odd bytes' in the
    high halves, which needs no narrowing. */
template <int half>
inline WordRows sharesOfBytes (IntRows take) noexcept
{
    if constexpr (shufflesBytes)
        return picked<ShareOfByte<half>> (reinterpret_cast<WordRows> (take), reinterpret_cast<WordRows> (take));
    else
        return reinterpret_cast<WordRows> (picked<ColumnOfByte<half, 0>> (take, take) | (picked<ColumnOfByte<half, 1>> (take, take) << 16));
}

/** Bytes 8h to 8h + 7 of each row, a row's eight after the other's. */
template <int half>
struct HalfOfEachRow
{
    static constexpr int at (int lane) noexcept { return lane / 8 * 16 + 8 * half + lane % 8; }
};

/** The same, each byte followed by one of the second vector's (zeros): widened to words in place. */
template <int half>
struct InterleavedWithZeros
{
    static constexpr int at (int lane) noexcept { return lane % 2 == 1 ? 16 * rowsAtOnce : lane / 16 * 16 + 8 * half + lane % 16 / 2; }
};

/** Each row's low bytes of the first vector's words, then of the second's: words back to bytes. */
struct LowBytesOfWords
{
    static constexpr int at (int lane) noexcept
    {
        const auto row = lane / 16, byte = lane % 16;
        return byte < 8 ? row * 16 + 2 * byte : 16 * rowsAtOnce + row * 16 + 2 * (byte - 8);
    }
};

/** The twelve bytes of four neighbouring pixels in each row. Only the pixels' own bytes are read. */
inline ByteRows loadFourPixels (std::uint8_t* const* rows) noexcept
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

    return reinterpret_cast<ByteRows> (bytes);
}

inline void storeFourPixels (std::uint8_t* const* rows, ByteRows bytes) noexcept
{
    const auto eights = reinterpret_cast<EightByteRows> (bytes);

    for (int r = 0; r < rowsAtOnce; ++r)
    {
        const std::uint64_t first8 = eights[2 * r], last4 = eights[2 * r + 1];
        std::memcpy (rows[r], &first8, 8);
        std::memcpy (rows[r] + 8, &last4, 4);
    }
}

/** Bytes 0-7 (half 0) or 8-15 (half 1) of each row, as words. Either way gives the same words:
    where the target moves bytes freely, interleaved with zeros inside each row's 16 bytes; else
    converted, which without such moves our compiler builds far better. */
template <int half>
inline WordRows widened (ByteRows bytes) noexcept
{
    if constexpr (shufflesBytes)
        return reinterpret_cast<WordRows> (picked<InterleavedWithZeros<half>> (bytes, ByteRows {}));
    else
        return convert<WordRows> (picked<HalfOfEachRow<half>, HalfByteRows> (bytes, bytes));
}

/** Lays the colour on four neighbouring pixels in each of the rows, pixel i of row r at
    alpha[r * 4 + i]. */
inline void blendFourPixels (std::uint8_t* const* rows, Rows alpha, WordRows colourLow, WordRows colourHigh) noexcept
{
    const auto take = takeOf<IntRows> (alpha);
    const auto bytes = loadFourPixels (rows);
    const auto low = blend (widened<0> (bytes), sharesOfBytes<0> (take), colourLow);
    const auto high = blend (widened<1> (bytes), sharesOfBytes<1> (take), colourHigh);
    storeFourPixels (rows, picked<LowBytesOfWords> (reinterpret_cast<ByteRows> (low), reinterpret_cast<ByteRows> (high)));
}

/** traceKernels::Table::blendLines. */
inline void blendLines (const traceColumn::Group& group, const traceLanes::FourPixelColour& colour, std::uint8_t* groupTop, int stride,
                        int rowFrom, int rowTo, int columns) noexcept
{
    constexpr auto groupBytes = traceLanes::width * traceLanes::bytesPerPixel;
    const auto low = forEachRow (colour.low), high = forEachRow (colour.high);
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
            blendFourPixels (rows, 1.0f - showingThrough (group, row), low, high);
            std::memcpy (groupTop + row * stride, spare[0], count);
        }

        return;
    }

    auto row = rowFrom;

    for (; row + rowsAtOnce <= rowTo; row += rowsAtOnce)
    {
        for (int r = 0; r < rowsAtOnce; ++r)
            rows[r] = groupTop + (row + r) * stride;

        blendFourPixels (rows, 1.0f - showingThrough (group, row), low, high);
    }

    if (row < rowTo)
    {
        for (int r = 0; r < rowsAtOnce; ++r)
            rows[r] = row + r < rowTo ? groupTop + (row + r) * stride : spare[r];

        blendFourPixels (rows, 1.0f - showingThrough (group, row), low, high);
    }
}
} // namespace tidewell::traceKernels::TIDEWELL_TRACE_TARGET
