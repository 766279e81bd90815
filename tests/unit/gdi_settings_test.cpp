/*
 * Exercises the process-wide drawing defaults: what they start as, how numbered option codes
 * change or reset them, and how they are written out as a script. The fixture drops and rebuilds
 * the settings around each test, so a change made in one does not reach the next. Values go in
 * through SetDrawOptions and come back through getters, some of which pack several fields into one
 * integer. The script test instead routes the text window output into a string and searches it.
 */
#include <gtest/gtest.h>

#include <string>

#include "yvgdiauto.h"
#include "yvtextwin.h"

namespace {

// Collects what CaptureText receives. It sits at file scope because the callback is a plain
// function with no object to write to.
std::string s_window;
int CaptureText(const char *text)
{
    s_window += text;
    return 1;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forgetting comes before initialising, so the defaults are built afresh even if earlier
        // code left settings behind.
        GDIautoForget();
        InitGDIauto();
    }
    void TearDown() override { GDIautoForget(); }
};

TEST_F(Settings, DefaultsOfSymbolsLinesColoursAndPalettes)
{
    // The packed form is type * 256 + size: type 1, size 90.
    EXPECT_EQ(GetGDIautoSymbolValue(3), 256 + 90);
    int type, size;
    GetGDIautoSymbol(99, &type, &size); // out of range reads index 2
    EXPECT_EQ(type, 2);
    EXPECT_EQ(GetGDIautoSymbolValue(-1), GetGDIautoSymbolValue(2));

    // Each row gives a mode and index, then the expected type, width and dash lengths.
    struct Line {
        int mode, i, type, width, on, off;
    } lines[] = {
        {0, 1, 0, 6, 0, 0},   {0, 5, 1, 10, 35, 35}, {0, 8, 3, 10, 160, 80}, {0, 13, 0, 50, 0, 0},
        {1, 2, 0, 14, 0, 0},  {1, 3, 1, 24, 35, 35}, {1, 4, 3, 10, 160, 80}, {3, 7, 1, 30, 35, 35},
        {7, 99, 0, 10, 0, 0}, // a mode and index out of range read mode 0, style 0
    };
    for (const Line &l : lines) {
        int t, w, on, off;
        // The gap length is checked through the return value, the other three fields through the
        // pointers.
        EXPECT_EQ(GetGDIautoModeLine(l.mode, l.i, &t, &w, &on, &off), l.off);
        EXPECT_EQ(t, l.type) << l.mode << "/" << l.i;
        EXPECT_EQ(w, l.width) << l.mode << "/" << l.i;
        EXPECT_EQ(on, l.on) << l.mode << "/" << l.i;
    }
    // From the top byte down: width 24, dash 35, gap 35, type 1.
    EXPECT_EQ(GetGDIautoModeLineValue(1, 3), (24 << 24) | (35 << 16) | (35 << 8) | 1);
    EXPECT_EQ(GetGDIautoModeLineValue(4, 3), 0);
    EXPECT_EQ(GetGDIautoModeDottedLine(0), 5);
    EXPECT_EQ(GetGDIautoModeDottedLine(1), 5); // index 3 is dotted but wider

    // Colours pack as red + 256 * green + 65536 * blue, so this is a pure green of 192.
    EXPECT_EQ(GetGDIautoModeColorValue(0, 6), 0 + 256 * 192);
    EXPECT_EQ(GetGDIautoModeColorValue(0, 16), 255); // colour 2, red
    EXPECT_EQ(GetGDIautoModeColorValue(1, 7), 0);    // gray: 0..7 black
    // The gray is the weighted sum of three components of 128, cut to an integer. Repeating the
    // expression, not writing 128, keeps the truncation the same if the floating-point sum lands
    // just below a whole number.
    int g = static_cast<int>(0.3 * 128 + 0.59 * 128 + 0.11 * 128);
    EXPECT_EQ(GetGDIautoModeColorValue(1, 14), g + 256 * g + 65536 * g);

    int hi, lo;
    GetGDIautoModePalette(0, 3, &hi, &lo);
    EXPECT_EQ(hi, 192 + 256 * 192 + 65536 * 255);
    EXPECT_EQ(lo, 65536 * 160);
    GetGDIautoModePalette(1, 6, &hi, &lo); // mode 1 reads palette 1
    EXPECT_EQ(lo, 62 + 256 * 62 + 65536 * 62);
    GetGDIautoModePalette(0, 8, &hi, &lo); // out of range reads palette 2
    EXPECT_EQ(lo, 255);
}

TEST_F(Settings, OptionsSetAndReset)
{
    // Code 11 sets a symbol. The default type here is 1, so reading back 2 shows that a refused
    // shape is replaced, not ignored, while the size is still taken.
    SetDrawOptions(11, 3, 5, 120, 0, 0); // shape 5 is refused
    int type, size;
    GetGDIautoSymbol(3, &type, &size);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(size, 120);

    // Code 12 sets a line. Type 7 becomes 4, and the zero width and dash both become 10; the gap
    // of 40 is kept.
    SetDrawOptions(12, 2, 7, 0, 0, 40);
    int t, w, on, off;
    GetGDIautoModeLine(0, 2, &t, &w, &on, &off);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(on, 10);
    EXPECT_EQ(off, 40);

    SetDrawOptions(12, 3, 1, 44, 5, 6);
    SetDrawOptions(0, 1, 0, 0, 0, 0); // layout only: line 3 stays
    GetGDIautoModeLine(0, 3, &t, &w, &on, &off);
    EXPECT_EQ(w, 44);
    SetDrawOptions(0, 2, 0, 0, 0, 0); // lines: type and width back, dash kept
    GetGDIautoModeLine(0, 3, &t, &w, &on, &off);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(on, 5);

    SetDrawOptions(1, 100, 700, 0, 0, 0);
    EXPECT_EQ(GetGDIautoMargin(), 700);
    // The middle flag is 2 and so reads as off. The check below folds the three flags into one
    // number: 1 + 0 + 4.
    SetDrawOptions(2, 1, 2, 1, 0, 0); // flags count only when 1
    int box, gx, gy;
    GetGDIautoBox(&box, &gx, &gy);
    EXPECT_EQ(box + 2 * gx + 4 * gy, 1 + 4);
    // Negative arguments are turned into usable values here: font -1 reads back as 10, and print
    // model -2 as 3.
    SetDrawOptions(3, -1, 280, 0, 0, 0);
    int font, fsize;
    GetGDIautoFont(&font, &fsize);
    EXPECT_EQ(font, 10);
    EXPECT_EQ(SetGDIautoPrintModel(-2), 3);
    // 257 becomes 1 and -1 becomes 255. A bare % would leave -1 negative in C++, so the wrap has
    // to handle the sign.
    SetDrawOptions(10, 4, 257, -1, 2, 0); // each component mod 256
    EXPECT_EQ(GetGDIautoModeColorValue(0, 4), 1 + 256 * 255 + 65536 * 2);
    int before = GetGDIautoModeColorValue(0, 5);
    SetDrawOptions(19, 5, 1, 2, 3, 0); // no colours for line mode 1
    EXPECT_EQ(GetGDIautoModeColorValue(0, 5), before);
    // Code 15 changes the high end of a palette, here palette 4.
    SetDrawOptions(15, 4, 1, 2, 3, 0);
    int hi, lo;
    GetGDIautoPalette(4, &hi, &lo);
    EXPECT_EQ(hi, 1 + 256 * 2 + 65536 * 3);
    SetDrawOptions(0, 3, 0, 0, 0, 0); // palettes only
    GetGDIautoPalette(4, &hi, &lo);
    EXPECT_EQ(hi, 164 + 256 * 255 + 65536 * 255);
    // The return value is the mode actually in force, so 9 falls back to 0.
    EXPECT_EQ(SetGDIautoMode(9), 0);
    EXPECT_EQ(SetGDIautoMode(1), 1);
    SetDrawOptions(99, 1, 1, 1, 1, 1); // unknown codes do nothing
}

TEST_F(Settings, WrittenAsAScript)
{
    s_window.clear();
    SetTextWindowFunctions(CaptureText, nullptr, nullptr);
    WriteGDIautoAsBatch(nullptr, 1, 0, 3, 1);
    // Output is buffered. It must be flushed while CaptureText is still installed, or the tail of
    // the script would not reach s_window.
    FlushSWprintf();
    SetTextWindowFunctions(nullptr, nullptr, nullptr);

    // The search string spans several lines, so it also fixes their order and that nothing comes
    // between them.
    EXPECT_NE(s_window.find("\n// Current layout settings\nsetdraw(\"margin\", 640, 640);\n"
                            "setdraw(\"box\", 0, 0, 0);\n"),
              std::string::npos);
    EXPECT_NE(s_window.find("setdraw(\"axisline\", 0, 0, 0, 0);\n"), std::string::npos);
    EXPECT_NE(s_window.find("// PostScript:\nsetdraw(\"colormodel\", 1);\nsetdraw(\"printpage\", 0, 1, 0, 0);\n"),
              std::string::npos);
    EXPECT_NE(s_window.find("setdraw(\"line\", 1, 0, 6, 0, 0);\n"), std::string::npos);
    EXPECT_EQ(s_window.find("setdraw(\"line\", 0,"), std::string::npos); // index 0 never
    // After the index come type, width, dash and gap, matching the mode 1 row for index 3 in the
    // defaults test.
    EXPECT_NE(s_window.find("setdraw(\"linebw\", 3, 1, 24, 35, 35);\n"), std::string::npos);
    EXPECT_NE(s_window.find("setdraw(\"color\", 15, 192, 192, 192);\n"), std::string::npos);
    EXPECT_NE(s_window.find("setdraw(\"symbol\", 3, 1, 90);\n"), std::string::npos);
    EXPECT_NE(s_window.find("setdraw(\"palette_min\", 1, 62, 62, 62);\n"), std::string::npos);
}

} // namespace
