// The table of built-ins that each file of built-ins ends with, the helper
// that registers one, and the tables that the package registrars walk.
#ifndef YV_STDLIB_BUILTIN_TABLE_H
#define YV_STDLIB_BUILTIN_TABLE_H

#include <span>

#include "yvruntime.h"
#include "yvvalue.h"

// One built-in as the registry takes it.
struct BuiltinEntry {
    const char *registration; // one "c" per fixed argument, "$", the name
    YvLibFunction fn;
    int moreAllowed; // 1 when more than the fixed arguments may be passed
};

using BuiltinTable = std::span<const BuiltinEntry>;

// Registers every entry of a table; an entry of a name registered before
// replaces it.
inline void YvRegisterBuiltins(BuiltinTable table)
{
    for (const BuiltinEntry &e : table)
        FYvLibAddFunction(e.registration, e.fn, e.moreAllowed);
}

// ---- The tables of the files, by package --------------------------------

// Standard package.
extern const BuiltinTable kComplexBuiltins;          // complex_arithmetic.cpp
extern const BuiltinTable kConstructionBuiltins;     // construction.cpp
extern const BuiltinTable kControlBuiltins;          // control_builtins.cpp
extern const BuiltinTable kCumulationBuiltins;       // cumulation.cpp
extern const BuiltinTable kDateBuiltins;             // dates.cpp
extern const BuiltinTable kDecompositionBuiltins;    // decompositions.cpp
extern const BuiltinTable kDeterminantBuiltins;      // determinants.cpp
extern const BuiltinTable kEigenBuiltins;            // eigen_builtins.cpp
extern const BuiltinTable kElementwiseMathsBuiltins; // elementwise_maths.cpp
extern const BuiltinTable kFindBuiltins;             // find.cpp
extern const BuiltinTable kFourierBuiltins;          // fourier_builtins.cpp
extern const BuiltinTable kLagBuiltins;              // lags.cpp
extern const BuiltinTable kLeastSquaresBuiltins;     // least_squares_builtins.cpp
extern const BuiltinTable kPolynomialBuiltins;       // polynomials.cpp
extern const BuiltinTable kPolynomialRootsBuiltins;  // polyroots_builtin.cpp
extern const BuiltinTable kQueryBuiltins;            // queries.cpp
extern const BuiltinTable kRandomStdBuiltins;        // random_builtins.cpp
extern const BuiltinTable kSelectBuiltins;           // select_rows.cpp
extern const BuiltinTable kSortingBuiltins;          // sorting.cpp
extern const BuiltinTable kStatisticsBuiltins;       // statistics.cpp
extern const BuiltinTable kTimeSeriesBuiltins;       // time_series_builtins.cpp

// Standard package: the gamma, beta, error and Bessel functions.
extern const BuiltinTable kGammaBesselBuiltins; // gamma_bessel_builtins.cpp

// Standard input and output package.
extern const BuiltinTable kPrintBuiltins;       // value_printer.cpp
extern const BuiltinTable kPrintBufferBuiltins; // print_sink.cpp
extern const BuiltinTable kScanBuiltins;        // value_scanner.cpp
extern const BuiltinTable kFileBuiltins;        // file_builtins.cpp
extern const BuiltinTable kMatrixFileBuiltins;  // matrix_files.cpp

// Standard package: the built-ins on strings.
extern const BuiltinTable kStringBuiltins; // string_builtins.cpp

// GAUSS-dialect input and output package.
extern const BuiltinTable kGaussFileBuiltins; // file_builtins.cpp

// ARMA package.
extern const BuiltinTable kArmaBuiltins; // arma_builtins.cpp

// Restriction package.
extern const BuiltinTable kRestrictionBuiltins; // restriction_builtins.cpp

// Drawing package.
extern const BuiltinTable kDrawBuiltins; // graphics/draw_builtins.cpp

// Standard package: the normal, chi-squared, F and t distributions.
extern const BuiltinTable kStdProbabilityBuiltins; // probability_builtins.cpp

// Probability package.
extern const BuiltinTable kProbabilityBuiltins; // probability_builtins.cpp
extern const BuiltinTable kRandomBuiltins;      // random_builtins.cpp

// GAUSS-dialect packages.
extern const BuiltinTable kGaussBuiltins;       // gauss_builtins.cpp
extern const BuiltinTable kGaussFilesaBuiltins; // gauss_builtins.cpp
extern const BuiltinTable kGaussPrintBuiltins;  // gauss_print.cpp
extern const BuiltinTable kGaussEigenBuiltins;  // eigen_builtins.cpp

#endif
