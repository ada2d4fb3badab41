#pragma once
// The uncertainty of a measured spin rate. Spins paid with bought balls are taken as a Poisson
// count over the money spent, so the rate's 95 % interval is the exact (Garwood) interval of a
// Poisson mean, scaled by the money: a session of 300 spins reads as less sure than one of 3000.
#include <cstdint>

struct CountInterval {
    double Low = 0;
    double High = 0;
};

// The exact 95 % interval of a Poisson mean from one observed count: the 2.5 % quantile of
// Gamma(count) and the 97.5 % quantile of Gamma(count + 1); Low is 0 for a count of 0.
CountInterval PoissonMeanInterval95(int64_t count);

// The p-quantile (0 < p < 1) of the Gamma distribution with the given shape (> 0), scale 1.
double GammaQuantile(double shape, double p);

// The regularized lower incomplete gamma function P(shape, x).
double RegularizedGammaP(double shape, double x);
