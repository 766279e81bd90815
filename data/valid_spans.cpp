// Spans of observations at which selected data columns hold values.
#include "data/data_internal.h"

#include "yvsort.h"

namespace {

// Finds the stretch of observations within t1..t2 over which selected columns, each read at its
// own lag, hold values. The three exported functions differ just in the Span they hand to
// findSpan, which clips the range, builds a Selection as a view of the caller's arrays and scans
// it. The result is the span's length, with its bounds in pt1 and pt2; a length of 0 leaves pt2
// one below pt1.
struct Selection {
    double **data;
    int cSel, cT;
    const int *sel, *lags;
    bool byVariable;

    bool valid(int k, int t) const
    {
        const int column = sel ? sel[k] : k;
        // A lag of 2 at t = 5 reads s = 3; at t = 1 it gives -1, before the data, which counts as
        // not valid.
        const int s = lags ? t - lags[k] : t;
        if (s < 0 || s >= cT)
            return false;
        const double x = byVariable ? data[column][s] : data[s][column];
        return !IsDbMissing(x);
    }
    bool allValid(int t) const
    {
        for (int k = 0; k < cSel; ++k)
            if (!valid(k, t))
                return false;
        return true;
    }
    bool anyValid(int t) const
    {
        for (int k = 0; k < cSel; ++k)
            if (valid(k, t))
                return true;
        return false;
    }
};

enum class Span { All, Ends, Any };

int findSpan(Span kind, double **data, int t1, int t2, int cSel, int cT, const int *sel, const int *lags, int *pt1,
             int *pt2, int byVariable)
{
    if (t1 < 0)
        t1 = 0;
    if (t2 < 0 || t2 >= cT)
        t2 = cT - 1;
    const Selection s{data, cSel, cT, sel, lags, byVariable != 0};
    *pt1 = t1;
    *pt2 = t1 - 1;
    if (kind == Span::Any) {
        // allValid holds for an empty selection, so only Any turns it away.
        if (cSel <= 0)
            return 0;
        int first = t1;
        while (first <= t2 && !s.anyValid(first))
            ++first;
        if (first > t2)
            return 0;
        int last = t2;
        // Needs no lower bound: the scan above found that first passes, so the loop stops there at
        // the latest.
        while (!s.anyValid(last))
            --last;
        *pt1 = first;
        *pt2 = last;
        return last - first + 1;
    }
    int first = t1;
    while (first <= t2 && !s.allValid(first))
        ++first;
    if (first > t2)
        return 0;
    int last;
    if (kind == Span::All) {
        last = first;
        while (last + 1 <= t2 && s.allValid(last + 1))
            ++last;
    } else {
        // Gaps inside are allowed: with rows 2, 3 and 6 complete in 0..7, Ends gives 2..6, length
        // 5, where All stops at 3.
        last = t2;
        while (!s.allValid(last))
            --last;
    }
    *pt1 = first;
    *pt2 = last;
    return last - first + 1;
}

} // namespace

extern "C" {

int IFindSampleAllValid(double **data, int t1, int t2, int cSel, int cT, const int *sel, const int *lags, int *pt1,
                        int *pt2, int byVariable)
{
    return findSpan(Span::All, data, t1, t2, cSel, cT, sel, lags, pt1, pt2, byVariable);
}

int IFindSampleEndsValid(double **data, int t1, int t2, int cSel, int cT, const int *sel, const int *lags, int *pt1,
                         int *pt2, int byVariable)
{
    return findSpan(Span::Ends, data, t1, t2, cSel, cT, sel, lags, pt1, pt2, byVariable);
}

int IFindSampleAnyValid(double **data, int t1, int t2, int cSel, int cT, const int *sel, const int *lags, int *pt1,
                        int *pt2, int byVariable)
{
    return findSpan(Span::Any, data, t1, t2, cSel, cT, sel, lags, pt1, pt2, byVariable);
}

} // extern "C"
