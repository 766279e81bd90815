// Hand-made argument records for calling built-ins in their calling form,
// and a way to catch the run-time error a call raises.
#ifndef YV_TESTS_BUILTIN_VALUES_H
#define YV_TESTS_BUILTIN_VALUES_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "host_capture.h"
#include "registered_builtin.h"
#include "runtime/interpreter_internal.h"
#include "test_values.h"
#include "yvext.h"

namespace yvbuiltins {

using yvtest::Builtin;
using yvtest::Dbl;
using yvtest::FatalExit;
using yvtest::HostCapture;
using yvtest::Int;
using yvtest::Mat;
using yvtest::Str;

// Argument records that free what they own at the end of the test.
struct Args {
    std::vector<YvValue> v;
    Args(std::initializer_list<YvValue> values) : v(values) { }
    ~Args()
    {
        for (YvValue &x : v)
            YvFreeByValue(&x);
    }
    YvValue *operator&() { return v.data(); }
    YvValue &operator[](size_t i) { return v[i]; }
    int count() const { return static_cast<int>(v.size()); }
};

// A result record preset as the interpreter presets it; freed at the end.
struct Result {
    YvValue v{};
    Result() { v.type = YVT_INT; }
    ~Result() { YvFreeByValue(&v); }
    YvValue *operator&() { return &v; }
    std::vector<std::vector<double>> Matrix() const
    {
        std::vector<std::vector<double>> m;
        for (int i = 0; i < v.w1; ++i)
            m.emplace_back(v.mat[i], v.mat[i] + v.w2);
        return m;
    }
};

// What a call that raises a run-time error printed first and the code the
// exit call-back heard.
struct RaisedError {
    std::string message;
    int code = 0;
};

// Runs call as the built-in `name`, expecting it to raise a run-time error.
template <typename Call>
RaisedError ExpectRunError(const char *name, Call call)
{
    RaisedError e;
    HostCapture capture;
    const char *saved = s_sIntFunc;
    s_sIntFunc = name;
    bool raised = false;
    try {
        call();
    } catch (const FatalExit &) {
        raised = true;
    } catch (const YvRunUnwind &) {
        raised = true;
    }
    s_sIntFunc = saved;
    EXPECT_TRUE(raised) << name << " raised no run-time error";
    if (!capture.runMessages.empty())
        e.message = capture.runMessages.front();
    if (!capture.exitCodes.empty())
        e.code = capture.exitCodes.front();
    return e;
}

} // namespace yvbuiltins

#endif
