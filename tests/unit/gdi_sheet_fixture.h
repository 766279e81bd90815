// SheetTest: a fresh current sheet for each test, closed afterwards; and
// Code, one drawing code as the tests compare it.
#ifndef YV_TESTS_GDI_SHEET_FIXTURE_H
#define YV_TESTS_GDI_SHEET_FIXTURE_H

#include <ostream>

#include <gtest/gtest.h>

#include "yvgdi.h"

namespace yvtest {

// A drawing code: its operation and point.
struct Code {
    int op, x, y;
    bool operator==(const Code &o) const { return op == o.op && x == o.x && y == o.y; }
};

inline void PrintTo(const Code &c, std::ostream *os) { *os << "{" << c.op << "," << c.x << "," << c.y << "}"; }

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override { sheet = GDIopenSheet(); }
    void TearDown() override
    {
        GDIcloseSheet(sheet);
        GDIsetSheet(nullptr);
    }
    GDIsheet *sheet = nullptr;
};

} // namespace yvtest

#endif
