// The Gamma quantiles behind the spin-rate interval, from Boost.Math. Its default policy
// throws on a domain error; the inputs here are inside the domain (a shape of at least 1 and
// 0 < p < 1), and a policy that returns NaN instead keeps a bad call from ending a list.
#include "journal/PoissonInterval.h"

#include <boost/math/special_functions/gamma.hpp>
#include <unordered_map>

namespace
{

using namespace boost::math::policies;
using QuietPolicy = policy<domain_error<ignore_error>, overflow_error<ignore_error>,
                           evaluation_error<ignore_error>>;

} // namespace

double RegularizedGammaP(double shape, double x)
{
    if (!(x > 0))
        return 0;
    return boost::math::gamma_p(shape, x, QuietPolicy());
}

double GammaQuantile(double shape, double p)
{
    return boost::math::gamma_p_inv(shape, p, QuietPolicy());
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
