// Value records made by hand for the tests: scalars, owned and shared strings,
// owned matrices and arrays, array views and shallow copies.
//
//   Int(3), Dbl(2.5), Range(2, 5)
//   Str("ab")                 owned copy of the text
//   SharedStr("ab")           shares the caller's text (not owned)
//   Mat(2, 3, {...}), Mat(0, 3)        owned matrix, elements row by row
//   Mat("1,2;3,4")            rows split by ';', elements by ','; "nan" is the missing value
//   Mat({{1, 2}, {3, 4}})     owned matrix of the rows given (all of one length)
//   Arr({Int(1), Str("a")})   owned array that takes over the records
//   ArrView(elements)         array over caller-kept elements (not owned)
//   Shared(v)                 shallow copy without the owned flag
#ifndef YV_TESTS_TEST_VALUES_H
#define YV_TESTS_TEST_VALUES_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "yvext.h"
#include "yvvalue.h"

namespace yvtest {

inline YvValue Int(int i)
{
    YvValue v{};
    v.type = YVT_INT;
    v.w1 = i;
    return v;
}

inline YvValue Dbl(double d)
{
    YvValue v{};
    v.type = YVT_DOUBLE;
    v.d = d;
    return v;
}

inline YvValue Range(int first, int last)
{
    YvValue v{};
    v.type = YVT_RANGE;
    v.w1 = first;
    v.w2 = last;
    return v;
}

inline YvValue Str(const std::string &s)
{
    YvValue v{};
    v.type = YVT_STRING | YVF_OWNED;
    v.w1 = static_cast<int>(s.size());
    v.str = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(v.str, s.data(), s.size());
    v.str[s.size()] = '\0';
    return v;
}

inline YvValue SharedStr(const char *s)
{
    YvValue v{};
    v.type = YVT_STRING;
    v.w1 = static_cast<int32_t>(std::strlen(s));
    v.str = const_cast<char *>(s);
    return v;
}

inline YvValue Mat(int rows, int cols, const std::vector<double> &x = {})
{
    YvValue v{};
    YvLibValMatMalloc(&v, rows, cols);
    for (size_t k = 0; k < x.size(); ++k)
        v.mat[k / static_cast<size_t>(cols)][k % static_cast<size_t>(cols)] = x[k];
    return v;
}

inline YvValue Mat(std::initializer_list<std::initializer_list<double>> rows)
{
    int r = static_cast<int>(rows.size());
    int c = r ? static_cast<int>(rows.begin()->size()) : 0;
    std::vector<double> flat;
    for (const auto &row : rows)
        flat.insert(flat.end(), row.begin(), row.end());
    return Mat(r, c, flat);
}

inline YvValue Mat(const std::string &text)
{
    if (text.empty())
        return Mat(0, 0);
    std::vector<std::vector<double>> rows(1);
    std::string item;
    auto flush = [&]() {
        rows.back().push_back(item == "nan" ? std::nan("") : std::strtod(item.c_str(), nullptr));
        item.clear();
    };
    for (char ch : text) {
        if (ch == ',') {
            flush();
        } else if (ch == ';') {
            flush();
            rows.emplace_back();
        } else if (ch != ' ') {
            item += ch;
        }
    }
    flush();
    std::vector<double> flat;
    for (auto &r : rows)
        flat.insert(flat.end(), r.begin(), r.end());
    return Mat(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), flat);
}

inline YvValue Arr(std::initializer_list<YvValue> items)
{
    YvValue v{};
    v.type = YVT_ARRAY | YVF_OWNED;
    v.w1 = static_cast<int>(items.size());
    v.arr = static_cast<YvValue *>(std::calloc(items.size() ? items.size() : 1, sizeof(YvValue)));
    size_t k = 0;
    for (const YvValue &e : items)
        v.arr[k++] = e;
    return v;
}

inline YvValue ArrView(std::vector<YvValue> &elements)
{
    YvValue v{};
    v.type = YVT_ARRAY;
    v.w1 = static_cast<int32_t>(elements.size());
    v.arr = elements.empty() ? nullptr : elements.data();
    return v;
}

inline YvValue Shared(const YvValue &v)
{
    YvValue copy = v;
    copy.type &= ~YVF_OWNED;
    return copy;
}

} // namespace yvtest

#endif
