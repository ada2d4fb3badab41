// The Gamma quantiles behind the spin-rate interval: P(a, x) by its series or its continued
// fraction, and the quantile by a safeguarded Newton search started from the Wilson-Hilferty
// approximation, which is already close for the counts a session gives.
#include "journal/PoissonInterval.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace
{

constexpr double Tiny = 1e-300;
constexpr double Epsilon = 1e-15;

double LowerSeries(double a, double x)
{
    double term = 1 / a;
    double sum = term;
    for (int n = 1; n < 100000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * Epsilon)
            break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by Lentz's continued fraction, for x beyond a + 1.
double UpperFraction(double a, double x)
{
    double b = x + 1 - a;
    double c = 1 / Tiny;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i < 100000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < Tiny)
            d = Tiny;
        c = b + an / c;
        if (std::fabs(c) < Tiny)
            c = Tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < Epsilon)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

double GammaDensity(double a, double x)
{
    return std::exp((a - 1) * std::log(x) - x - std::lgamma(a));
}

// The standard normal quantile (Acklam's rational approximation; only a starting point).
double NormalQuantile(double p)
{
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                               -2.759285104469687e+02, 1.383577518672690e+02,
                               -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                               -1.556989798598866e+02, 6.680131188771972e+01,
                               -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                               -2.400758277161838e+00, -2.549732539343734e+00,
                               4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    const double low = 0.02425;
    if (p < low) {
        const double q = std::sqrt(-2 * std::log(p));
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    if (p > 1 - low)
        return -NormalQuantile(1 - p);
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

} // namespace

double RegularizedGammaP(double shape, double x)
{
    if (!(x > 0))
        return 0;
    if (x < shape + 1)
        return LowerSeries(shape, x);
    return 1 - UpperFraction(shape, x);
}

double GammaQuantile(double shape, double p)
{
    // Wilson-Hilferty start, kept inside the bracket below.
    const double z = NormalQuantile(p);
    const double k = 1 / (9 * shape);
    double x = shape * std::pow(1 - k + z * std::sqrt(k), 3);
    if (!(x > 0))
        x = std::pow(p * std::tgamma(shape + 1), 1 / shape);
    double low = 0;
    double high = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 200; ++i) {
        const double f = RegularizedGammaP(shape, x) - p;
        if (f < 0)
            low = x;
        else
            high = x;
        const double density = GammaDensity(shape, x);
        double next = density > 0 ? x - f / density : x;
        // Newton may leave the bracket in the tails; halve the bracket instead.
        if (!(next > low && next < high))
            next = std::isinf(high) ? 2 * x + 1 : (low + high) / 2;
        if (std::fabs(next - x) <= 1e-14 * x)
            return next;
        x = next;
    }
    return x;
}

CountInterval PoissonMeanInterval95(int64_t count)
{
    // A list of sessions asks for the same few hundred counts again and again; the bounds of
    // a count never change, so each thread keeps those it has found.
    thread_local std::unordered_map<int64_t, CountInterval> known;
    if (auto it = known.find(count); it != known.end())
        return it->second;
    CountInterval interval;
    const double n = static_cast<double>(count);
    interval.Low = count > 0 ? GammaQuantile(n, 0.025) : 0;
    interval.High = GammaQuantile(n + 1, 0.975);
    if (known.size() < 100000)
        known.emplace(count, interval);
    return interval;
}
