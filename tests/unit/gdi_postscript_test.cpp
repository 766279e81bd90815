/*
 * Draws on a sheet through the GDI calls, saves it as PostScript or EPS and checks the written
 * text exactly, then has Ghostscript read it if it is installed. Each test gets a new sheet from
 * the fixture, and the files it writes through Save are remembered there until TearDown. The exact
 * checks look at the fixed frame of the file or at the lines between its two graph markers.
 * Ghostscript checks come last in a test or guard the whole of it, because the skip ends the test
 * at that point.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ghostscript_check.h"
#include "graphics/axis_drawing.h"
#include "run_command.h"
#include "yvgdi.h"
#include "yvgdiauto.h"

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string TempName(const char *ext)
{
    // The counter keeps names apart within one run, and the process id keeps them apart between
    // test processes running at once in the same directory.
    static int n = 0;
    return std::string(::testing::TempDir()) + "yv_ps_" + std::to_string(getpid()) + "_" + std::to_string(n++) + ext;
}

// What the codes part of a written file holds, between the two markers.
std::string CodesPart(const std::string &file)
{
    size_t a = file.find("%Graph start\n"), b = file.find("%Graph end\n");
    if (a == std::string::npos || b == std::string::npos)
        return "(no codes part)";
    // 13 is the length of "%Graph start\n", newline included, so the result starts at the first
    // code line. An empty sheet gives an empty string, which differs from the text returned for a
    // missing marker.
    a += 13;
    return file.substr(a, b - a);
}

class PostScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        GDIautoForget();
        sheet = GDIopenSheet();
    }
    void TearDown() override
    {
        GDIcloseSheet(sheet);
        GDIsetSheet(nullptr);
        GDIautoForget();
        // Set YV_KEEP_TEST_FILES to any value to keep the written files for a look after a
        // failure.
        for (const std::string &f : files)
            if (!std::getenv("YV_KEEP_TEST_FILES"))
                std::remove(f.c_str());
    }
    std::string Save(const char *ext, int fEps, int model = -1)
    {
        std::string name = TempName(ext);
        // Noted before the save, so that a file left by a failed save is removed too.
        files.push_back(name);
        EXPECT_EQ(GDIsaveAsPostScriptFile(name.c_str(), sheet, fEps, model), 1);
        return name;
    }
    // A sheet with every primitive, text with an accented letter, a Greek
    // letter of the Symbol font, and style indexes out of range.
    void DrawEverything()
    {
        GDIsetAreas(2, 2, 600);
        GDIsetArea(0);
        GDIboxArea();
        GDIredefineArea(0, -1, 10, 1);
        GDIclipArea(1);
        GDImoveTo(0, 0);
        for (int i = 1; i <= 10; ++i)
            GDIlineTo(i, (i % 2) ? 0.8 : -0.8);
        GDIlineTo(20, 5); // leaves the area: clipped
        GDIlineType(-3);
        GDIcolor(20);
        GDIlineWidth(25);
        GDIpmoveTo(1000, 1000);
        GDIprlineTo(500, 200);
        GDIprmoveTo(100, 100);
        GDIpboxTo(2000, 1800);
        // Symbols 0 to 11 in a row, 300 units apart, from x = 1000 to x = 4300.
        for (int s = 0; s < 12; ++s) {
            GDIpmoveTo(1000 + 300 * s, 3000);
            GDIpsymbol(s, 150, 150);
        }
        GDIcolorFill(255 + (128 << 8));
        GDIsetPathFill(2);
        GDIptriangle(1000, 5000, 2000, 7000, 3000, 5000);
        GDIsetPathFill(1);
        GDIareaFill(4000, 4000, 5000, 5000);
        GDIsetArea(1);
        GDIclipArea(1);
        // The right edge at 20000 lies beyond the area, so this polygon goes through the clipping.
        GDIprect(8000, 1000, 20000, 1000, 20000, 3000, 8000, 3000);
        GDItextFont(12, 330); // beyond the defined fonts
        GDIpmoveTo(8000, 6000);
        GDItextout("Caf\xe9 (menu)");
        GDItextDirection(90);
        GDIpmoveTo(9000, 6000);
        GDItextout("up");
        GDItextDirection(0);
        GDIplineTo(10000, 7000);
        GDItextTo("after a line");
        GDIpmoveTo(8000, 8000);
        GDItextTable(0, 0);
        GDItextTo("col");
        GDItextTable(1, 0);
        GDItextTable(9, 0); // no such step

        // Markup: math mode, stacked scripts, composed and drawn accents,
        // Greek and other symbols, operator names, line feeds.
        GDIsetArea(1);
        GDItextFont(0, 300);
        GDIpmoveTo(8000, 4000);
        GDItext("$x_{1}^{2}$ + \\alpha\\beta \\\"a \\~e \\sum \\sin y\n\\bf bold \\it italic\n\\infty $\\Leftarrow$");

        // Axes: numbers with a grid, a quarterly time series and a calendar
        // axis, and the box of a 3-D area with its axes.
        GDIsetArea(2);
        GDIredefineArea(0, 0, 1, 10);
        GDIclipArea(1);
        // The axes below are copies of this one, directly or through y, so a field changed here
        // changes them too unless they set it themselves.
        AxisSpec x{};
        x.min = 0;
        x.max = 1;
        x.step = 0.25;
        x.minor = 0.05;
        x.code = 1;
        x.tickLength = 100;
        x.labelSize = 250;
        x.fAxisLine = 1;
        GDIplotXYZaxis(&x);
        AxisSpec y = x;
        y.code = 0;
        y.max = 10;
        y.step = 2;
        y.minor = 1;
        GDIplotXYZaxis(&y);
        AxisSpec grid = y;
        grid.a = grid.b = 0;
        GDIplotXYZgrid(&grid, 1, 0);
        // The area has to span the years before the axis is drawn, since axis values are placed by
        // the world range of the area. With a frequency of 4, the minor step of 0.25 is one
        // quarter.
        GDIredefineArea(1990, 0, 2000, 10);
        AxisSpec ts = x;
        ts.min = 1990;
        ts.max = 2000;
        ts.step = 2;
        ts.minor = 0.25;
        ts.frequency = 4;
        ts.b = 0;
        ts.a = 5;
        GDIplotXYZaxis(&ts);
        GDIsetArea(3);
        GDIredefineArea(0, 0, 10, 10);
        GDImakeArea3D(-1000, -1414.213562373095, 750, 0, 5);
        GDIboxArea3(1);
        // The copy keeps code 1, so this axis also runs along x, from 0 to 10 in steps of 2.
        AxisSpec z = x;
        z.max = 10;
        z.step = 2;
        GDIplotXYZaxis(&z);
        GDIlineTo3(10, 10, 5);
    }

    GDIsheet *sheet = nullptr;
    std::vector<std::string> files;
};

TEST_F(PostScript, AFreshSheetHasAnEmptyCodesPartAndTheStandardBox)
{
    std::string eps = ReadFile(Save(".eps", 1));
    // rfind from position 0 can match only at the start, which makes this a prefix test. The box
    // of 432 by 288 points has the ratio 1.5 that the scaling line below also uses.
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 432 288\n%%Creator: Yv\n%%Pages: 0\n"
                        "%%EndComments\n\n%functions\n/X    0 def\n",
                        0),
              0u);
    EXPECT_EQ(CodesPart(eps), "");
    EXPECT_NE(eps.find("\nEpsPage\n%A4  /Landscape 1 def  FullPage\n\n%Graph start\n"), std::string::npos);
    EXPECT_NE(eps.find("            ptX 1.5 div ptY le\n"), std::string::npos);
    EXPECT_NE(eps.find("            /ax ax 17000 div def ax ax scale\n"), std::string::npos);
    EXPECT_NE(eps.find("/Linetype1 [ ] def  /Linewidth1 6 def\n"), std::string::npos);
    EXPECT_NE(eps.find("/Linetype3 [50 20] def  /Linewidth3 10 def\n"), std::string::npos); // model 1
    EXPECT_NE(eps.find("/Linetype5 [35 35] def  /Linewidth5 10 def\n"), std::string::npos);
    EXPECT_NE(eps.find("BWG  2 0.00 put  Gray  2 0.30 put  RGB  2 [1.00 0.00 0.00] put\n"), std::string::npos);
    EXPECT_NE(eps.find("/ColorModel 1 def\n"), std::string::npos);
    const std::string tail = "%Graph end\n\nrestore\nshowpage\n%%EOF\n";
    EXPECT_EQ(eps.substr(eps.size() - tail.size()), tail);

    // The PostScript form differs in the scaling and page lines only.
    std::string ps = ReadFile(Save(".ps", 0));
    std::string expected = eps;
    const std::string epsLines = "\nEpsPage\n%A4";
    // The percent sign moves from the A4 line to the EpsPage line, so just one of the two is
    // active in each form. If the EPS text lost these lines, find would return npos and replace
    // would throw.
    expected.replace(expected.find(epsLines), epsLines.size(), "\n%EpsPage\nA4");
    EXPECT_EQ(ps, expected);

    // A colour model given wins over the settings; 7 takes the settings.
    EXPECT_NE(ReadFile(Save(".eps", 1, 2)).find("/ColorModel 2 def\n"), std::string::npos);
    EXPECT_NE(ReadFile(Save(".eps", 1, 7)).find("/ColorModel 1 def\n"), std::string::npos);
    // Called directly because Save expects a result of 1; a file that cannot be created gives 0.
    EXPECT_EQ(GDIsaveAsPostScriptFile("/nonexistent-dir/x.eps", sheet, 1, -1), 0);

    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    for (const std::string &f : files)
        yvtest::ExpectGhostscriptReads(f);
}

TEST_F(PostScript, CodesBecomeLines)
{
    GDIpmoveTo(10, 20);
    // The line falls 25 units over 20 in x and meets y = 0 after 20/25 of its length, at x = 10 +
    // 0.8 * 20 = 26. A move to the true end follows, so the text starts at 30 -5.
    GDIplineTo(30, -5); // clipped at the bottom of the sheet
    // Parentheses and the backslash would end or alter a PostScript string, so they are escaped;
    // the byte 0xe9 is written in octal as \351.
    GDItextout("a(b)\xe9\\");
    GDIsetPathFill(1);
    GDIbeginPath();
    GDIpmoveTo(1, 1);
    GDIplineToNoClip(2, 2);
    GDIendPath(); // never given a fill colour: black
    GDIcolorFill(0xff);
    GDIsetPathFill(0);
    GDIbeginPath();
    GDIendPath(); // fill mode 0: outline only
    GDIcolor(-3);
    // The expected 10 is -4 + 14.
    GDIlineType(-4);
    GDItextFont(15, 200);
    GDIpsymbol(5, 1, 1); // symbol 5 has no procedure
    GDItextTo("x");
    std::string eps = Save(".eps", 1);
    std::string codes = CodesPart(ReadFile(eps));
    EXPECT_EQ(codes,
              "10 20 Mto\n"
              "26 0 Lto\n"
              "30 -5 Mto\n"
              "(a\\(b\\)\\351\\\\) Text\n"
              "BgnPath\n"
              "1 1 mt\n"
              "2 2 lt\n"
              " 0 0 0 Fill\n"
              "BgnPath\n"
              "EndPath\n"
              "11 SetColor\n"
              "/Ltp { Linetype10 } def /Lwd { Linewidth10 } def Slt\n"
              "200 /F0 Font\n"
              "X Y mt\n"
              "(x)T\n");

    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    yvtest::ExpectGhostscriptReads(eps, false); // the text at y = -5 is below the sheet on purpose
}

// A line style of INT_MIN folds like any other index out of range.
TEST_F(PostScript, TheLowestLineStyleFolds)
{
    // The absolute value of INT_MIN does not fit in an int, so negating it would overflow. The
    // expected 12 agrees with a fold by 14: 2147483648 leaves 2, and 14 - 2 = 12.
    GDIlineType(INT_MIN);
    GDIpmoveTo(1, 1);
    GDIplineTo(2, 2);
    const std::string codes = CodesPart(ReadFile(Save(".eps", 1)));
    EXPECT_NE(codes.find("/Ltp { Linetype12 } def /Lwd { Linewidth12 } def Slt\n"), std::string::npos) << codes;
}

// Sizes no interpreter can show (a font scaled to 0, a circle of no width)
// are written as the smallest it can.
TEST_F(PostScript, NoSizeStopsTheInterpreter)
{
    GDIpmoveTo(1000, 1000);
    GDItextFont(3, 0);
    GDItextout("zero");
    GDItextFont(2, -50);
    GDItextTo("negative");
    // Added as a raw code, without the text calls. The writer switches to F1 for this one letter
    // and then back to F2, the font in use, with the raised size of 1 both times.
    ADDGDICODE(sheet, GDI_SYMBOL_CHAR, 'a', 0);
    // Only the zero dimension is raised to 1; the other stays 50.
    GDIpsymbol(4, 0, 50);
    GDIpsymbol(6, 50, 0);
    std::string eps = Save(".eps", 1);
    EXPECT_EQ(CodesPart(ReadFile(eps)),
              "1000 1000 Mto\n"
              "1 /F3 Font\n"
              "(zero) Text\n"
              "1 /F2 Font\n"
              "X Y mt\n"
              "(negative)T\n"
              "1 /F1 Font(a)T 1 /F2 Font\n"
              "1 50 Circle\n"
              "50 1 FillCir\n");
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    yvtest::ExpectGhostscriptReads(eps);
}

TEST_F(PostScript, GhostscriptReadsEveryPrimitive)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    DrawEverything();
    // Both file forms with each of the colour models 0 to 3, eight files in all.
    for (int fEps = 0; fEps <= 1; ++fEps)
        for (int model = 0; model <= 3; ++model)
            yvtest::ExpectGhostscriptReads(Save(fEps ? ".eps" : ".ps", fEps, model));

    std::string eps = Save(".eps", 1, 3);
    yvtest::Box drawn = yvtest::ExpectGhostscriptReads(eps);
    // A page that is read without errors but shows nothing would fail here.
    EXPECT_GT(drawn.x1, drawn.x0);
    EXPECT_GT(drawn.y1, drawn.y0);

    // The texts, with the accented letters and the Greek ones of the markup.
    std::string out;
    // Ghostscript's txtwrite device gives the page's text as UTF-8 on standard output, so the
    // sheet's byte 0xe9 is looked for as c3 a9, and the \alpha\beta of the markup as ce b1 ce b2.
    ASSERT_EQ(yvtest::RunCommand(yvtest::kGs + "-sDEVICE=txtwrite -sOutputFile=- " + eps, &out), 0) << out;
    for (const char *text :
         {"Caf\xc3\xa9 (menu)", "after a line", "col", "bold", "italic", "\xc3\xa4", "\xce\xb1\xce\xb2", "1990"})
        EXPECT_NE(out.find(text), std::string::npos) << text << " not in:\n" << out;
}

TEST_F(PostScript, AUserPageWithoutASizeStillPrints)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    InitGDIauto();
    SetGDIautoPrintPage(2, 0, 0, 0);
    GDIpmoveTo(100, 100);
    GDIplineTo(14000, 9000);
    // Saved in the PostScript form, because the EPS form is laid out by EpsPage and not by a paper
    // page.
    yvtest::ExpectGhostscriptReads(Save(".ps", 0));
}

} // namespace
