#pragma once
// c4(n), the bias of the sample standard deviation, E[S] = c4(n) sigma for
// normal samples of n, and the weight h(n) = c4² / (1 − c4²) that makes the
// within-batch sigma of batches of different sizes the one of least
// variance. Taken from a table for the sample sizes a batch may have, so
// that every processor uses the same bits (no libm gamma function).
#include "common/CalcState.h"
#include "common/Extended.h"

namespace brv::series {

// c4(n) = sqrt(2 / (n − 1)) Γ(n / 2) / Γ((n − 1) / 2), correctly rounded to
// the extended format; n from FewestSizes to MostSizes.
Extended C4(int n);

// c4(n)² / (1 − c4(n)²): sigma / the standard deviation of S / c4(n), squared.
Extended WeightOf(int n);

}  // namespace brv::series
