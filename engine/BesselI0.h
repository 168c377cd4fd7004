#pragma once

namespace tidewell
{
/** The modified Bessel function of the first kind, order 0, by its power series: what a
    Kaiser window is made of. */
inline double besselI0 (double x) noexcept
{
    const auto quarterSquare = 0.25 * x * x;
    auto term = 1.0;
    auto sum = 1.0;

    for (int k = 1; term > 1.0e-17 * sum; ++k)
    {
        term *= quarterSquare / (static_cast<double> (k) * static_cast<double> (k));
        sum += term;
    }

    return sum;
}
} // namespace tidewell
