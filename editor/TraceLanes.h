#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// On x86, machines with AVX2 (nearly all of them) work out two rows of a group at once in
// registers twice as wide as the lanes; the code for it is built for AVX2 alone and chosen
// when the plug-in runs, so older machines still run the rest.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
 #define TIDEWELL_TRACE_TWO_ROWS 1
 #define TIDEWELL_TRACE_TWO_ROWS_CODE __attribute__ ((target ("avx2")))
 #include <immintrin.h>
#else
 #define TIDEWELL_TRACE_TWO_ROWS 0
#endif

/** Four neighbouring pixel columns of the canvas worked on at once, a column to a lane. The
    compilers we build with turn these vector types into the machine's vector registers on
    every target. */
namespace tidewell::traceLanes
{
inline constexpr int width = 4;

using Lanes = float __attribute__ ((vector_size (width * sizeof (float))));
using IntLanes = std::int32_t __attribute__ ((vector_size (width * sizeof (std::int32_t))));

/** The lanes of two rows side by side, the upper row first. Only code built for AVX2 takes or
    returns them: elsewhere, how they are passed would depend on the machine. */
using TwoRows = float __attribute__ ((vector_size (2 * width * sizeof (float))));

/** Whether this machine works out two rows at once. */
inline bool canDoTwoRows() noexcept
{
#if TIDEWELL_TRACE_TWO_ROWS
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

inline Lanes splat (float value) noexcept { return Lanes {} + value; }
inline Lanes lanesMin (Lanes a, Lanes b) noexcept { return a < b ? a : b; }
inline Lanes lanesMax (Lanes a, Lanes b) noexcept { return a > b ? a : b; }
inline IntLanes lanesMin (IntLanes a, IntLanes b) noexcept { return a < b ? a : b; }
inline IntLanes lanesMax (IntLanes a, IntLanes b) noexcept { return a > b ? a : b; }

/** Four neighbouring values of an array, which need not be aligned for a vector. */
template <typename Vector, typename Value>
Vector load (const Value* from) noexcept
{
    Vector lanes;
    std::memcpy (&lanes, from, sizeof (lanes));
    return lanes;
}

template <typename Vector, typename Value>
void store (Value* to, Vector lanes) noexcept
{
    std::memcpy (to, &lanes, sizeof (lanes));
}

/** traceRounding's exact floor and ceiling, four at a time (a true comparison is -1). */
inline IntLanes floorToInt (Lanes value) noexcept
{
    const auto truncated = __builtin_convertvector(value, IntLanes);
    return truncated + (value < __builtin_convertvector(truncated, Lanes));
}

inline IntLanes ceilToInt (Lanes value) noexcept
{
    const auto truncated = __builtin_convertvector(value, IntLanes);
    return truncated - (value > __builtin_convertvector(truncated, Lanes));
}

/** An opaque colour laid on four neighbouring RGB pixels, each at its own alpha, in 8-bit
    fixed point: rounded down, as the framework's own blending is, and the same arithmetic as
    TraceRasteriser's one-pixel blend, so a pixel's result never depends on which was used. */
class FourPixelBlend
{
public:
    static constexpr int bytesPerPixel = 3;
    static_assert (sizeof (juce::PixelRGB) == bytesPerPixel);

    explicit FourPixelBlend (juce::PixelARGB colour) noexcept
    {
        juce::PixelRGB pixel;
        pixel.set (colour);
        const auto* const bytes = reinterpret_cast<const std::uint8_t*> (&pixel);

        // (Element by element: Clang does not take a vector's element as a conditional's result.)
        for (int i = 0; i < width * bytesPerPixel; ++i)
        {
            if (i < 8)
                colourLow[i] = bytes[i % bytesPerPixel];
            else
                colourHigh[i - 8] = bytes[i % bytesPerPixel];
        }
    }

    /** Lays the colour on the four pixels from `pixel`, column i at alpha[i]. */
    void into (std::uint8_t* pixel, Lanes alpha) const noexcept
    {
#if defined(__SSE2__)
        // The portable form below spreads each column's share over its bytes with generic
        // shuffles, which one of our compilers turns into many single-lane moves.
        const auto take = _mm_cvttps_epi32 (alpha * 256.0f + 0.5f);
        const auto takes = _mm_packs_epi32 (take, take); // t0 t1 t2 t3 t0 t1 t2 t3
        const auto takeLow = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (takes, _MM_SHUFFLE (1, 0, 0, 0)), _MM_SHUFFLE (2, 2, 1, 1));
        const auto takeHigh = _mm_shufflelo_epi16 (takes, _MM_SHUFFLE (3, 3, 3, 2));

        const auto bytes = loadFourPixels (pixel);
        const auto zero = _mm_setzero_si128(), whole = _mm_set1_epi16 (256);
        const auto blend = [&] (__m128i words, __m128i share, Words colour) {
            const auto kept = _mm_mullo_epi16 (words, _mm_sub_epi16 (whole, share));
            return _mm_srli_epi16 (_mm_add_epi16 (kept, _mm_mullo_epi16 (share, reinterpret_cast<__m128i> (colour))), 8);
        };
        const auto result = _mm_packus_epi16 (blend (_mm_unpacklo_epi8 (bytes, zero), takeLow, colourLow),
                                              blend (_mm_unpackhi_epi8 (bytes, zero), takeHigh, colourHigh));

        storeFourPixels (pixel, result);
#else
        intoPortably (pixel, alpha);
#endif
    }

#if TIDEWELL_TRACE_TWO_ROWS
    /** The same for the four pixels from `pixel` and the four `stride` bytes below them, the
        upper row's alphas first, at once: each half of the AVX2 registers holds one row and
        takes exactly the steps above. For machines where canDoTwoRows(). */
    TIDEWELL_TRACE_TWO_ROWS_CODE void intoTwoRows (std::uint8_t* pixel, int stride, TwoRows alpha) const noexcept
    {
        const auto take = _mm256_cvttps_epi32 (reinterpret_cast<__m256> (alpha * 256.0f + 0.5f));
        const auto takes = _mm256_packs_epi32 (take, take); // in each row: t0 t1 t2 t3 t0 t1 t2 t3
        const auto takeLow = _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (takes, _MM_SHUFFLE (1, 0, 0, 0)), _MM_SHUFFLE (2, 2, 1, 1));
        const auto takeHigh = _mm256_shufflelo_epi16 (takes, _MM_SHUFFLE (3, 3, 3, 2));

        // Written out: a lambda would not be built for AVX2, so could not take its registers.
        const auto bytes = _mm256_set_m128i (loadFourPixels (pixel + stride), loadFourPixels (pixel));
        const auto zero = _mm256_setzero_si256(), whole = _mm256_set1_epi16 (256);
        const auto low = _mm256_unpacklo_epi8 (bytes, zero), high = _mm256_unpackhi_epi8 (bytes, zero);
        const auto colourLowTwice = _mm256_broadcastsi128_si256 (reinterpret_cast<__m128i> (colourLow));
        const auto colourHighTwice = _mm256_broadcastsi128_si256 (reinterpret_cast<__m128i> (colourHigh));
        const auto blendedLow = _mm256_add_epi16 (_mm256_mullo_epi16 (low, _mm256_sub_epi16 (whole, takeLow)), _mm256_mullo_epi16 (takeLow, colourLowTwice));
        const auto blendedHigh = _mm256_add_epi16 (_mm256_mullo_epi16 (high, _mm256_sub_epi16 (whole, takeHigh)), _mm256_mullo_epi16 (takeHigh, colourHighTwice));
        const auto result = _mm256_packus_epi16 (_mm256_srli_epi16 (blendedLow, 8), _mm256_srli_epi16 (blendedHigh, 8));

        storeFourPixels (pixel, _mm256_castsi256_si128 (result));
        storeFourPixels (pixel + stride, _mm256_extracti128_si256 (result, 1));
    }
#endif

    /** The same in plain vector operations that every target builds. */
    void intoPortably (std::uint8_t* pixel, Lanes alpha) const noexcept
    {
        // Each byte's share of the colour, out of 256, as the one-pixel blend rounds it.
        const auto take = __builtin_convertvector(__builtin_convertvector(alpha * 256.0f + 0.5f, IntLanes), Lanes);
        const auto bytes0to3 = __builtin_convertvector(__builtin_shufflevector (take, take, 0, 0, 0, 1), IntLanes);
        const auto bytes4to7 = __builtin_convertvector(__builtin_shufflevector (take, take, 1, 1, 2, 2), IntLanes);
        const auto bytes8to11 = __builtin_convertvector(__builtin_shufflevector (take, take, 2, 3, 3, 3), IntLanes);
        const auto takeLow = __builtin_convertvector(__builtin_shufflevector (bytes0to3, bytes4to7, 0, 1, 2, 3, 4, 5, 6, 7), Words);
        const auto takeHigh = __builtin_convertvector(__builtin_shufflevector (bytes8to11, bytes8to11, 0, 1, 2, 3, 4, 5, 6, 7), Words);

        // Loaded and stored as eight bytes and four, so the pixels stay in registers.
        std::uint64_t first8;
        std::uint32_t last4;
        std::memcpy (&first8, pixel, sizeof (first8));
        std::memcpy (&last4, pixel + sizeof (first8), sizeof (last4));
        const auto bytes = reinterpret_cast<Bytes> (Halves { first8, last4 });

        const auto low = __builtin_convertvector(__builtin_shufflevector (bytes, bytes, 0, 1, 2, 3, 4, 5, 6, 7), Words);
        const auto high = __builtin_convertvector(__builtin_shufflevector (bytes, bytes, 8, 9, 10, 11, 12, 13, 14, 15), Words);
        const Words blendedLow = (low * (256 - takeLow) + takeLow * colourLow) >> 8;
        const Words blendedHigh = (high * (256 - takeHigh) + takeHigh * colourHigh) >> 8;
        const auto result = __builtin_convertvector(__builtin_shufflevector (blendedLow, blendedHigh, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), Bytes);

        first8 = reinterpret_cast<Halves> (result)[0];
        last4 = reinterpret_cast<IntLanes> (result)[2];
        std::memcpy (pixel, &first8, sizeof (first8));
        std::memcpy (pixel + sizeof (first8), &last4, sizeof (last4));
    }

    /** The same for the first `columns` of the four pixels alone. */
    void into (std::uint8_t* pixel, Lanes alpha, int columns) const noexcept
    {
        std::array<std::uint8_t, width * bytesPerPixel> four {};
        const auto count = static_cast<size_t> (columns * bytesPerPixel);
        std::memcpy (four.data(), pixel, count);
        into (four.data(), alpha);
        std::memcpy (pixel, four.data(), count);
    }

private:
#if defined(__SSE2__)
    /** The four pixels' twelve bytes, loaded as eight and four so nothing past them is read. */
    static __m128i loadFourPixels (const std::uint8_t* pixel) noexcept
    {
        std::uint32_t last4;
        std::memcpy (&last4, pixel + 8, sizeof (last4));
        return _mm_unpacklo_epi64 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (pixel)), _mm_cvtsi32_si128 (static_cast<int> (last4)));
    }

    static void storeFourPixels (std::uint8_t* pixel, __m128i bytes) noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (pixel), bytes);
        const auto last4 = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_srli_si128 (bytes, 8)));
        std::memcpy (pixel + 8, &last4, sizeof (last4));
    }
#endif

    using Words = std::uint16_t __attribute__ ((vector_size (8 * sizeof (std::uint16_t))));
    using Bytes = std::uint8_t __attribute__ ((vector_size (16)));
    using Halves = std::uint64_t __attribute__ ((vector_size (2 * sizeof (std::uint64_t))));

    Words colourLow {}, colourHigh {}; // the colour's bytes for the pixels' bytes 0-7 and 8-11
};
} // namespace tidewell::traceLanes
