// The debugger's display of values: the name and type columns, the short
// value forms, texts that are null or empty, and storage addresses.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "host_capture.h"
#include "runtime/debugger_internal.h"
#include "runtime/print_services.h"
#include "yvstdsvc.h"
#include "yvtokens.h"
#include "yvvalue.h"

namespace {

using yvtest::HostCapture;

// The driver installs the value printer with the packages; these tests run without the driver.
const bool s_printerInstalled = (YvRunSetPrintServices(YvStdPrintVal, FnGaussPrintInline), true);

// The braces zero every other field, so a test can OR flags into the type afterwards without
// touching the type code.
YvValue Int(int i)
{
    YvValue v{};
    v.type = YVT_INT;
    v.w1 = i;
    return v;
}

// Only the pointer is stored, so the caller's buffer must outlive the value.
YvValue String(char *text, int length)
{
    YvValue v{};
    v.type = YVT_STRING;
    v.w1 = length;
    v.str = text;
    return v;
}

TEST(Display, NameAndTypeColumns)
{
    HostCapture capture;
    YvValue i = Int(5);
    // Both flags share the type word with YVT_INT; they must print as "con glo" after "int".
    i.type |= YVF_GLOBAL | YVF_CONST;
    printNameSize(3, "count", &i);
    printType(&i, 1);
    printValue(&i, 0, 0, 0);
    YvValue unset = Int(0);
    unset.type |= YVF_NULL;
    // Index -1 leaves out the number column, and the 29-character name is printed whole with one
    // space after it. The null flag hides both the type "int" and the value 0.
    printNameSize(-1, "a_name_longer_than_the_column", &unset);
    printType(&unset, 0);
    printValue(&unset, 0, 0, 0);
    EXPECT_EQ(capture.Output(),
              "   3 count                   int      con glo 5\n"
              "a_name_longer_than_the_column (null)   \n");
}

TEST(Display, NullAndEmptyTextsShowAsEmptyStrings)
{
    HostCapture capture;
    char empty[] = "";
    YvValue a = String(nullptr, 0);
    YvValue b = String(empty, 0);
    printVar(&a, "none", 0, 0, 1);
    // A null name prints as nothing, but "[0]" stays and the type column still starts at the same
    // position.
    printVar(&b, nullptr, 0, 0, 1);
    EXPECT_EQ(capture.Output(),
              "none[0]                 string   \"\"\n"
              "[0]                     string   \"\"\n");
}

TEST(Display, StorageAddressesAreHexadecimal)
{
    HostCapture capture;
    double row[2] = {1.5, 2.5};
    double *rows[1] = {row};
    YvValue m{};
    m.type = YVT_MATRIX;
    m.w1 = 1;
    m.w2 = 2;
    m.mat = rows;
    // The address expected is that of the first row's data, not of the row pointer table.
    printValue(&m, 1, 0, 0);
    YvValue empty{};
    empty.type = YVT_ARRAY;
    // Zeroed storage must print as 0x0; glibc's %p would give "(nil)".
    printValue(&empty, 1, 0, 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, " (&0x%" PRIxPTR ")\n", reinterpret_cast<uintptr_t>(row));
    const std::string out = capture.Output();
    EXPECT_NE(out.find(std::string(" ...") + expected), std::string::npos) << out;
    EXPECT_NE(out.find(" (&0x0)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("(nil)"), std::string::npos) << out;
}

TEST(Display, CodeListingLines)
{
    HostCapture capture;
    fPrintcode(7, YVOP_OPR, YVTK_PLUS);
    fPrintcode(8, 999, -5);
    fPrintcode(9, YVOP_LOD, -1);
    char plus[64];
    // Number and name come from the token table, so renumbering tokens doesn't break the expected
    // text.
    std::snprintf(plus, sizeof plus, "  7 OPR %10d %s\n", YVTK_PLUS, SYvTokenName(YVTK_PLUS));
    EXPECT_EQ(capture.Output(),
              std::string(plus) +
                  "  8 ???         -5 \n"
                  "  9 LOD         -1 \n");
}

} // namespace
