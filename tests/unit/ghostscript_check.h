// The Ghostscript check of a written PostScript or EPS file, shared by the
// graphics tests.
#ifndef YV_TESTS_GHOSTSCRIPT_CHECK_H
#define YV_TESTS_GHOSTSCRIPT_CHECK_H

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "run_command.h"

namespace yvtest {

inline std::string FileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The box a drawing covers, in points.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The box on the first "%%BoundingBox:" line of text; false when there is none.
inline bool ReadBoundingBox(const std::string &text, Box *box)
{
    size_t at = text.find("%%BoundingBox:");
    return at != std::string::npos &&
        std::sscanf(text.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &box->x0, &box->y0, &box->x1, &box->y1) == 4;
}

inline const std::string kGs = "gs -q -dSAFER -dBATCH -dNOPAUSE ";

// Ghostscript reads the file without an error or a substituted font, and an
// EPS file draws inside the BoundingBox it declares (unless insideBox is
// false). Gives the box the file draws (for an EPS file). Skip the test
// first when Ghostscript is absent.
inline Box ExpectGhostscriptReads(const std::string &name, bool insideBox = true)
{
    std::string out;
    EXPECT_EQ(yvtest::RunCommand(kGs + "-sDEVICE=nullpage " + name, &out), 0) << name << "\n" << out;
    EXPECT_EQ(out.find("Substituting font"), std::string::npos) << name << "\n" << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << name << "\n" << out;
    Box drawn, declared;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".eps") != 0)
        return drawn;
    EXPECT_TRUE(ReadBoundingBox(FileText(name), &declared)) << name;
    // On a page shifted away from the origin, so that marks left of or below
    // it count too.
    const int shift = 100;
    const std::string translate = "-c \"" + std::to_string(shift) + " " + std::to_string(shift) + " translate\" -f ";
    EXPECT_EQ(yvtest::RunCommand(kGs + "-sDEVICE=bbox " + translate + name, &out), 0) << name << "\n" << out;
    EXPECT_TRUE(ReadBoundingBox(out, &drawn)) << name << "\n" << out;
    if (drawn.x1 == 0 && drawn.y1 == 0) // nothing drawn
        return drawn;
    drawn = {drawn.x0 - shift, drawn.y0 - shift, drawn.x1 - shift, drawn.y1 - shift};
    if (!insideBox)
        return drawn;
    EXPECT_TRUE(drawn.x0 >= declared.x0 && drawn.y0 >= declared.y0 && drawn.x1 <= declared.x1 &&
                drawn.y1 <= declared.y1)
        << name << " draws " << drawn.x0 << " " << drawn.y0 << " " << drawn.x1 << " " << drawn.y1
        << " outside its bounding box " << declared.x0 << " " << declared.y0 << " " << declared.x1 << " "
        << declared.y1;
    return drawn;
}

} // namespace yvtest

#endif
