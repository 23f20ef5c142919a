#pragma once
// The Cholesky factorisation of a small symmetric positive definite matrix and the solve with it: the
// normal equations of the all-pole fits (the harmonic fit's Toeplitz system, the closed-phase prediction's
// covariance), a dozen unknowns at most. Row-major arrays of the caller; nothing allocated.

namespace vowelscope {

// The Cholesky factor of the symmetric positive definite n x n matrix m (row-major, lower triangle
// overwritten); false when m is not positive definite.
bool CholeskyFactor(int n, double* m);

// Solves l l' x = b in place of b with the factor of CholeskyFactor.
void CholeskySolve(int n, const double* l, double* b);

}  // namespace vowelscope
