// Hand-made operand values for the operator and indexing tests, a compact
// text form of any value, and evaluation of one operator on a small stack
// with run-time errors and warnings captured.
//
//   Mat("1,2;3,4")   owned 2 x 2 matrix ("" is 0 x 0; Mat(0, 3) is 0 x 3)
//   Str("ab"), Int(3), Dbl(2.5), Range(2, 5), Arr({Int(1), Str("a")})
//   Show(v): "i:3", "d:3.5", "[1,2;3,4]", "[0x3]", "\"ab\"", "{i:1,\"a\"}",
//            "r:2:5", ".NaN" / "+.Inf" / "-.Inf" for special doubles
//   EvalBinary(l, op, r), EvalUnary(op, v): the shown result, or
//   "error: " and the run-time message; warnings go to Evaluation::warnings.
#ifndef YV_TESTS_OPERAND_VALUES_H
#define YV_TESTS_OPERAND_VALUES_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "host_capture.h"
#include "runtime/operators_internal.h"
#include "runtime/values_internal.h"
#include "test_values.h"
#include "yvmatrix.h"

namespace yvtest {

inline std::string ShowDouble(double d)
{
    if (std::isnan(d))
        return ".NaN";
    if (std::isinf(d))
        return d > 0 ? "+.Inf" : "-.Inf";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    return buffer;
}

inline std::string Show(const YvValue &v)
{
    std::ostringstream out;
    switch (YvValType(&v)) {
    case YVT_INT:
        out << "i:" << v.w1;
        break;
    case YVT_DOUBLE:
        out << "d:" << ShowDouble(v.d);
        break;
    case YVT_MATRIX:
        if (v.w1 <= 0 || v.w2 <= 0) {
            out << "[" << v.w1 << "x" << v.w2 << "]";
            break;
        }
        out << "[";
        for (int i = 0; i < v.w1; ++i)
            for (int j = 0; j < v.w2; ++j)
                out << (j ? "," : i ? ";" : "") << ShowDouble(v.mat[i][j]);
        out << "]";
        break;
    case YVT_STRING:
        out << '"';
        for (int k = 0; k < v.w1; ++k) {
            auto c = static_cast<unsigned char>(v.str[k]);
            if (c >= 32 && c < 127) {
                out << static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out << hex;
            }
        }
        out << '"';
        break;
    case YVT_ARRAY:
        out << "{";
        for (int k = 0; k < v.w1; ++k)
            out << (k ? "," : "") << Show(v.arr[k]);
        out << "}";
        break;
    case YVT_RANGE:
        out << "r:" << v.w1 << ":" << v.w2;
        break;
    default:
        out << "type " << YvValType(&v);
        break;
    }
    return out.str();
}

// The last run-time message, or the result shown.
struct Evaluation {
    std::string result;
    std::vector<std::string> warnings;
};

// Runs fn (which works on the slots) under a capture; every slot is freed
// afterwards. The result is slot 0 shown, or "error: " and the message.
template <class Fn>
Evaluation Evaluate(std::vector<YvValue> &slots, Fn fn)
{
    Evaluation e;
    {
        HostCapture cap(HostCapture::kNoPipes);
        try {
            fn();
            e.result = Show(slots[0]);
        } catch (const FatalExit &) {
            e.result = "error: " + (cap.runMessages.empty() ? std::string("?") : cap.runMessages.front());
        }
        for (const std::string &m : cap.runMessages)
            if (m.rfind("Warning", 0) == 0)
                e.warnings.push_back(m);
    }
    for (YvValue &v : slots)
        YvRunFreeByValue(&v);
    return e;
}

inline Evaluation EvalBinaryFull(YvValue left, int op, YvValue right)
{
    std::vector<YvValue> slots{left, right};
    return Evaluate(slots, [&]() { DoOpr(&slots[1], op); });
}

inline std::string EvalBinary(YvValue left, int op, YvValue right) { return EvalBinaryFull(left, op, right).result; }

inline std::string EvalUnary(int op, YvValue v)
{
    std::vector<YvValue> slots{v};
    return Evaluate(slots, [&]() { DoOpr(&slots[0], op); }).result;
}

} // namespace yvtest

#endif
