#!/usr/bin/python3
"""Non-negative least-squares cases with their reference solutions from scipy.optimize.nnls.

Run with Debian's own interpreter (python3-scipy belongs to it):

    /usr/bin/python3 nnls_cases.py [--seed N] [--count K] > cases.txt

Every case is random from the seed: problems whose solution has active constraints, problems with
nearly collinear columns, rank-deficient ones, and the Hilbert matrix of order 100 with b = ones.
The output is plain text read by tst_nnls:

    case <name> <rows> <cols> <unique 0|1> <solution tolerance>
    a <rows x cols numbers, row by row>      (or "hilbert" for the Hilbert matrix)
    b <rows numbers>
    x <cols numbers>                          (scipy's solution)
    rnorm <number>                            (scipy's residual norm)

A solution is compared only where the problem fixes it (full column rank on the free columns);
its tolerance is the least-squares perturbation bound for the free columns' condition number.
"""

import argparse
import sys

import numpy as np
from scipy.optimize import nnls
from scipy.linalg import hilbert

EPS = np.finfo(float).eps


def active_constraints(rng):
    m = int(rng.integers(6, 40))
    n = int(rng.integers(2, min(m, 16) + 1))
    a = rng.standard_normal((m, n))
    x = rng.standard_normal(n)  # about half negative: those end at the bound
    b = a @ x + 0.1 * rng.standard_normal(m)
    return a, b


def near_collinear(rng):
    m = int(rng.integers(8, 40))
    n = int(rng.integers(3, min(m, 12) + 1))
    a = np.abs(rng.standard_normal((m, n)))
    k = int(rng.integers(0, n - 1))
    a[:, k + 1] = a[:, k] * (1.0 + 1e-7 * rng.standard_normal(m))
    b = a @ np.abs(rng.standard_normal(n)) + 0.01 * rng.standard_normal(m)
    return a, b


def rank_deficient(rng):
    m = int(rng.integers(6, 30))
    n = int(rng.integers(4, 16))
    r = int(rng.integers(1, min(m, n)))
    a = rng.standard_normal((m, r)) @ rng.standard_normal((r, n))
    b = rng.standard_normal(m)
    return a, b


def unique_and_tolerance(a, b, x):
    free = x > 0
    if not free.any():
        return True, 1e-9
    sub = a[:, free]
    s = np.linalg.svd(sub, compute_uv=False)
    if s[-1] <= s[0] * 1e-10 or sub.shape[1] > sub.shape[0]:
        return False, 0.0
    kappa = s[0] / s[-1]
    r = np.linalg.norm(a @ x - b)
    fitted = max(np.linalg.norm(a @ x), 1e-300)
    bound = 100 * EPS * (kappa + kappa * kappa * r / fitted)
    return True, max(bound, 1e-9)


def numbers(values):
    return " ".join("%.17g" % v for v in np.ravel(values))


def emit(out, name, a, b, hilbert_order=None):
    x, rnorm = nnls(a, b, maxiter=50 * a.shape[1])
    unique, tol = unique_and_tolerance(a, b, x)
    if hilbert_order is not None or name.startswith("rank"):
        unique = False
    out.write("case %s %d %d %d %.3g\n" % (name, a.shape[0], a.shape[1], int(unique), tol))
    out.write("a hilbert\n" if hilbert_order is not None else "a %s\n" % numbers(a))
    out.write("b %s\n" % numbers(b))
    out.write("x %s\n" % numbers(x))
    out.write("rnorm %.17g\n" % rnorm)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=20261216)
    parser.add_argument("--count", type=int, default=4, help="cases of each random kind")
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    out = sys.stdout
    for k in range(args.count):
        emit(out, "active-%d" % k, *active_constraints(rng))
        emit(out, "collinear-%d" % k, *near_collinear(rng))
        emit(out, "rank-%d" % k, *rank_deficient(rng))
    a = hilbert(100)
    emit(out, "hilbert-100", a, np.ones(100), hilbert_order=100)


if __name__ == "__main__":
    main()
