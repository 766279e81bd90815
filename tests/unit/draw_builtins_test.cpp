// The line and symbol built-ins: the drawing requests they send for flat and
// three-dimensional ends, in world units and in pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_values.h"
#include "runtime/registry_internal.h"
#include "yvhost.h"

using namespace yvbuiltins;

namespace {

// The drawing built-in registered under name, its package registered first
// with the host call-backs left as they were.
YvLibFunction DrawBuiltin(const char *name)
{
    // The registry is asked first, so the package is added just when the name is not yet known,
    // and the second lookup then finds it.
    YvLibFunction fn = nullptr;
    if (!YvLibFindFunction(name, &fn, nullptr, nullptr)) {
        YvHostCallbacks saved = YvHostSlots();
        YvAddLibDraw();
        YvHostSlots() = saved;
        YvLibFindFunction(name, &fn, nullptr, nullptr);
    }
    EXPECT_NE(fn, nullptr) << name;
    return fn;
}

} // namespace

TEST(DrawBuiltins, LinesAndSymbolsSendTheirRequests)
{
    // A request carries its coordinates either in ints, for the pixel built-ins, or in doubles,
    // for world units; the other vector stays empty.
    struct Case {
        const char *name;
        std::vector<YvValue> args;
        const char *type;
        int code, index;
        std::vector<int> ints;
        std::vector<double> doubles;
    };
    const YvValue a = Int(3);
    // The number of arguments decides between flat and three-dimensional ends, and differently for
    // the two world built-ins: seven make DrawLine three-dimensional but leave DrawSymbol flat. A
    // three-dimensional line goes out as a Symbol3 with code 5, and leaving off the last argument
    // gives index 2.
    const Case cases[] = {
        {"DrawLine", {a, Dbl(1), Dbl(2), Dbl(3), Dbl(4), Int(6)}, "Line", 0, 6, {}, {1, 2, 3, 4}},
        {"DrawLine",
         {a, Dbl(1), Dbl(2), Dbl(3), Dbl(4), Dbl(5), Dbl(6), Int(7)},
         "Symbol3",
         5,
         7,
         {},
         {1, 2, 3, 4, 5, 6}},
        {"DrawLine", {a, Dbl(1), Dbl(2), Dbl(3), Dbl(4), Dbl(5), Dbl(6)}, "Symbol3", 5, 2, {}, {1, 2, 3, 4, 5, 6}},
        {"DrawSymbol", {a, Dbl(1), Dbl(2), Dbl(3), Dbl(4), Int(8), Int(9)}, "Symbol", 8, 9, {}, {1, 2, 3, 4}},
        {"DrawSymbol",
         {a, Dbl(1), Dbl(2), Dbl(3), Dbl(4), Dbl(5), Dbl(6), Int(8), Int(9)},
         "Symbol3",
         8,
         9,
         {},
         {1, 2, 3, 4, 5, 6}},
        {"DrawSymbol",
         {a, Dbl(1), Dbl(2), Dbl(3), Dbl(4), Dbl(5), Dbl(6), Int(8)},
         "Symbol3",
         8,
         2,
         {},
         {1, 2, 3, 4, 5, 6}},
        {"DrawPLine", {a, Int(10), Int(20), Int(30), Int(40), Int(6)}, "PLine", 0, 6, {10, 20, 30, 40}, {}},
        {"DrawPSymbol", {a, Int(10), Int(20), Int(30), Int(40), Int(8), Int(9)}, "PSymbol", 8, 9, {10, 20, 30, 40}, {}},
    };
    for (const Case &c : cases) {
        YvLibFunction fn = DrawBuiltin(c.name);
        // A new capture for each case starts with no requests, so the count of one below belongs
        // to this call.
        HostCapture host;
        // The built-in takes a pointer to values it may change, while the table is const, so it
        // gets a copy.
        std::vector<YvValue> args = c.args;
        Result rtn;
        fn(&rtn, args.data(), static_cast<int>(args.size()));
        // This has to stop the test on failure, because the next line reads the first request.
        ASSERT_EQ(host.draws.size(), 1u) << c.name << " " << args.size();
        const yvtest::DrawRequest &r = host.draws[0];
        std::string where = std::string(c.name) + " of " + std::to_string(args.size());
        EXPECT_EQ(r.type, c.type) << where;
        EXPECT_EQ(r.area, 3) << where;
        EXPECT_EQ(r.code, c.code) << where;
        EXPECT_EQ(r.index, c.index) << where;
        EXPECT_EQ(r.ints, c.ints) << where;
        EXPECT_EQ(r.doubles, c.doubles) << where;
        EXPECT_EQ(rtn.v.w1, 1) << where;
    }
}
