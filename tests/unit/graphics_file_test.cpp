/*
 * Saves drawings as .vpl text, reads them back and compares the bytes, the object counts and the
 * warnings. The fixture opens an empty drawing for each test and routes pop-up messages into a
 * vector, so a test can see both what a reader returned and what it reported. Input comes either
 * from drawing calls followed by DrawingWrite, or from file text written by hand to hold damage or
 * extreme numbers. Drawing state and the message hook are global, so SetUp and TearDown both reset
 * them, and TearDown removes the files whose names were recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "graphics/drawing_internal.h"
#include "yvdraw.h"
#include "yvgdiauto.h"
#include "yvtextwin.h"

namespace {

// At namespace scope because the message hook is a plain function pointer and cannot carry the
// fixture; SetUp empties it so no test sees another's messages.
std::vector<std::string> s_messages;
void Capture(const char *title, const char *text) { s_messages.push_back(std::string(title) + ": " + text); }

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// The tests therefore assert that DrawingWrite returned 1 before comparing.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class GraphicsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrawResetForTests();
        GDIautoForget();
        s_messages.clear();
        previous = SetPopMessage(Capture);
        d = DrawingOpen();
    }
    void TearDown() override
    {
        SetPopMessage(previous);
        DrawResetForTests();
        GDIautoForget();
        for (const std::string &f : files)
            std::remove(f.c_str());
    }
    // Makes a name unique by process id and by the number of names so far, and records it for
    // removal: in process 41 the first ".vpl" ends in yv_vpl_41_0.vpl. The file need not exist
    // yet, as TearDown ignores a failed remove.
    std::string Name(const char *ext)
    {
        files.push_back(std::string(::testing::TempDir()) + "yv_vpl_" + std::to_string(getpid()) + "_" +
                        std::to_string(files.size()) + ext);
        return files.back();
    }
    std::string Write(const char *text)
    {
        std::string name = Name(".vpl");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a reader opens it.
        std::ofstream(name, std::ios::binary) << text;
        return name;
    }
    YvPopMessageFn previous = nullptr;
    Drawing *d = nullptr;
    std::vector<std::string> files;
};

TEST_F(GraphicsFile, AnEmptyDrawingIsThreeLines)
{
    std::string name = Name(".vpl");
    ASSERT_EQ(DrawingWrite(name.c_str(), d), 1);
    EXPECT_EQ(ReadAll(name), "Vantrigal 11 0 0\nbox(0,640)\nmode(1,0)\n");
    // The directory does not exist, so the file cannot be created and the result is 0 instead of
    // 1.
    EXPECT_EQ(DrawingWrite("/nonexistent-dir/x.vpl", d), 0);
}

TEST_F(GraphicsFile, EveryRecordKindRoundTrips)
{
    const double nan = DGDIgetMisval();
    const double y[] = {1, nan, 3, 4.25}, x[] = {0.5, 1, 2, 8}, z[] = {0.1, 0.2, 0.3, 0.4};
    d->iPaperPercent = 80;
    d->iPaperColour = 0xC0C0C0;
    int v = IDrawVector(d, 0, y, 4, "income \"net\"", x, 4, "time", 0, 1, 2, 3);
    SetDrawVecZ(d, v, z, 4, "band", 3, 2, 5);
    SetDrawVecScale(d, v, 2, 1);
    IDrawTimeVector(d, 0, y, 4, "quarterly", 1990, 2, 4, 5, 4);
    SetDrawVecIndex(d, -1, 2, 0.5);
    IDrawAxis(d, 0, 1, 0, 0, 10, 0, 2, 1, 0);
    IDrawAxisAuto(d, 0, 0, 1, 0, 0);
    DrawAdjust(d, -1, 19, 3, 2, 1, 0);
    IDrawLine(d, 1, 0, 0, 1, 1, 2);
    IDrawSymbol3(d, 1, 0, 0, 1, 1, 1, 2, 4, 3);
    IDrawPSymbol(d, 1, 10, 20, 30, 40, 6, 4);
    IDrawHistogram(d, 1, y, 4, 0, 1, 2, 1);
    setDrawArea(d, 1, 100, 100, 5000, 4000, 1, 1, 1, 0, 5, 1, 0, 0, 10, -1, 1);
    DrawAdjust(d, 1, 15, 30, 20, 3, 0);
    IDrawText(d, 1, "a text; with } and blanks ", 0.5, 0.5, 2, 250, 0);
    IDrawTitle(d, 1, "Title");
    IDrawPLegend(d, 0, 100, 200, 1);
    // A full grid for the 3 values of gy and 4 of gx: 3 * 4 = 12 heights, running from 0 to 5.5.
    std::vector<double> grid(12);
    for (int k = 0; k < 12; ++k)
        grid[static_cast<size_t>(k)] = k * 0.5;
    IDraw3D(d, 2, x, 3, "gy", y, 4, "gx", grid.data(), 12, "gz", 0, 1, 1, 2);
    // Here the three arrays have five values each, one height per point (the corners of the unit
    // square and its centre), where a grid would need 5 * 5 = 25.
    const double tx[] = {0, 1, 0, 1, 0.5}, ty[] = {0, 0, 1, 1, 0.5}, tz[] = {1, 2, 3, 4, 5};
    IDraw3D(d, 3, ty, 5, "ty", tx, 5, "tx", tz, 5, "tz", 0, 2, 1, -1);

    std::string first = Name(".vpl"), second = Name(".vpl");
    ASSERT_EQ(DrawingWrite(first.c_str(), d), 1);
    Drawing *back = DrawingRead(nullptr, first.c_str());
    ASSERT_NE(back, nullptr);
    // The streamed s_messages[0] is evaluated only when the expectation fails, and then the vector
    // has an element.
    EXPECT_TRUE(s_messages.empty()) << s_messages[0];
    EXPECT_EQ(back->iPaperPercent, 80);
    // Writing the drawing that was read and comparing bytes checks what the format stores without
    // naming the fields one by one. A value the writer leaves out would go unnoticed, hence the
    // separate look at the text below.
    ASSERT_EQ(DrawingWrite(second.c_str(), back), 1);
    EXPECT_EQ(ReadAll(second), ReadAll(first));
    std::string text = ReadAll(first);
    EXPECT_NE(text.find("\"income 'net'\" 4\n <"), std::string::npos); // a quote cannot end the name
    EXPECT_NE(text.find(" . "), std::string::npos);                    // the missing value
    EXPECT_NE(text.find(" 4.25\n   >\n"), std::string::npos);          // four values a line
    DrawingClose(back);
}

TEST_F(GraphicsFile, DamagedFilesKeepWhatWasRead)
{
    // A refused first line gives no drawing at all, while damage after an accepted one, as in the
    // cases below, still gives a drawing with the objects read so far.
    EXPECT_EQ(DrawingRead(nullptr, Write("Vantrigal 8 0 0\n").c_str()), nullptr);
    EXPECT_EQ(s_messages.back(), "Warning: This is not a correct Vantrigal Graphics file");

    // objects is the number of objects expected to survive; a null message means that the file
    // must read without any message.
    struct Case {
        const char *text;
        int objects;
        // The counts are chosen to be ruinous if believed: 2000000000 doubles take 16 GB, and
        // 100000 times 100000 is 10000000000, beyond a 32-bit int.
        const char *message;
    } cases[] = {
        // the second record's y count is 0: the first is kept
        {"Vantrigal 11 0 0\nxvec(0,2,2)\n{\n \"a\" 2\n < 1 2 >\n \"\" 0\n 0 1;\n}\n"
         "xvec(0,3,3)\n{\n \"b\" 0\n \"\" 0\n 0 1;\n}\n",
         1, "Warning: Could not read all graphics objects"},
        // an unknown record counts as an object that was not read
        {"Vantrigal 11 0 0\nblob(0,1)\n{\n}\n", 0, "Warning: Could not read all graphics objects"},
        {"Vantrigal 11 0 0\naxis(0,1)\n{\n q 1 2;\n}\n", 0, "Warning: Unknown axis type"},
        // a count beyond what the file holds allocates nothing
        {"Vantrigal 11 0 0\nxvec(0,2,2)\n{\n \"a\" 2000000000\n < 1 2 >\n", 0,
         "Warning: Could not read all graphics objects"},
        {"Vantrigal 11 0 0\nmesh(0,2,2)\n{\n \"a\" 100000\n \"b\" 100000\n \"c\" 0\n <", 0,
         "Warning: Could not read all graphics objects"},
        // a text record whose length runs past the end of the file
        {"Vantrigal 11 0 0\ntext(0,1)\n{\n 1 2 999999$abc", 0, "Warning: Could not read all graphics objects"},
        // unknown labels are skipped
        {"Vantrigal 11 0 0\nlegend(0,1)\n{\n 20 30 0;\n frob: 1 2 3;\n set:300 1 2 1;\n}\n", 1, nullptr},
    };
    for (const Case &c : cases) {
        s_messages.clear();
        Drawing *back = DrawingRead(nullptr, Write(c.text).c_str());
        ASSERT_NE(back, nullptr) << c.text;
        EXPECT_EQ(back->cObjects, c.objects) << c.text;
        if (c.message) {
            // Searches the whole list, so other messages may come before or after the expected
            // one.
            EXPECT_NE(std::find(s_messages.begin(), s_messages.end(), c.message), s_messages.end()) << c.text;
        } else {
            EXPECT_TRUE(s_messages.empty()) << c.text;
        }
        DrawingClose(back);
    }
}

TEST_F(GraphicsFile, ExtremeValuesFromAFileRenderSafely)
{
    // Far points, huge symbols, pixel boxes and font sizes at the ends of the
    // int range: rendering must not overflow.
    const char *text = "Vantrigal 11 0 0\n"
                       "xvec(0,2,2)\n{\n \"a\" 3\n < 1e300 -1e300 2 >\n \"\" 0\n 0 1;\n"
                       " symbol:2 4 2147483647;\n}\n"
                       "line(0,2,2)\n{\n pset:-2147483648 -2147483648 2147483647 2147483647 4;\n}\n"
                       "text(0,1)\n{\n 2147483647 -2147483648 3$abc;\n set:0 2147483647 0;\n}\n"
                       "legend(0,1)\n{\n 2147483647 -2147483648 0;\n set:300 1 2 0;\n}\n";
    Drawing *back = DrawingRead(nullptr, Write(text).c_str());
    ASSERT_NE(back, nullptr);
    // One object for each record in the text. The count is taken before DrawDrawing, since
    // rendering can add axes.
    EXPECT_EQ(back->cObjects, 4);
    // No expectation follows: the test passes when rendering returns, and a build that traps
    // signed overflow makes it stricter.
    DrawDrawing(back);
    DrawingClose(back);
}

TEST_F(GraphicsFile, OpeningByAnotherExtensionFindsTheGraphicsFile)
{
    const double y[] = {1, 2};
    IDrawVector(d, 0, y, 2, "y", nullptr, 0, nullptr, 0, 1, 0, 2);
    std::string base = Name("");
    std::string vpl = base + ".vpl";
    // This name was not made by Name, so it is recorded by hand to be removed with the others.
    files.push_back(vpl);
    ASSERT_EQ(DrawingWrite(vpl.c_str(), d), 1);
    Drawing *opened = DrawingOpenFile((base + ".eps").c_str()); // the name with ".vpl" in place of ".eps"
    ASSERT_NE(opened, nullptr);
    // The drawing keeps the name it was asked for, not that of the .vpl file it was read from.
    EXPECT_EQ(std::string(opened->sFileName), base + ".eps");
    EXPECT_GT(opened->cObjects, 1); // the series and the axes rendering added
    EXPECT_EQ(DrawingOpenFile((base + ".missing.eps").c_str()), nullptr);
    EXPECT_NE(s_messages.back().find("Failed to find the Vantrigal Graphics (.vpl) file for"), std::string::npos);
}

// Sizes and positions of any magnitude in a file are held where layout can
// add to them: the drawing reads, lays out, renders and saves.
TEST_F(GraphicsFile, HugeSizesAreBounded)
{
    const char *texts[] = {
        "Vantrigal 11 0 0\nbox(2147483647,2147483647)\nxvec(0,2,2)\n{\n \"y\" 3\n <1 2 3 >\n \"\" 0\n 0 1;\n}\n",
        "Vantrigal 11 0 0\nbox(0,-2147483648)\nxvec(0,2,2)\n{\n \"y\" 3\n <1 2 3 >\n \"\" 0\n 0 1;\n}\n",
        "Vantrigal 11 2 2\nxvec(3,2,2)\n{\n \"y\" 3\n <1 2 3 >\n \"\" 0\n 0 1;\n symbol:2147483647 2147483647 "
        "2147483647;\n}\narea(3,1)\n{\n pset: 2147483647 2147483647 2147483647 2147483647;\n}\n"
        "text(3,1)\n{\n 2147483647 -2147483648 5$title;\n set:0 2147483647 1;\n}\n"
        "legend(3,1)\n{\n 2147483647 2147483647 0;\n set:2147483647 1 2147483647 0;\n}\n"
        "axis(3,1)\n{\n y 2147483647 0 1 0 0.5 0.1 2147483647;\n label:2147483647 2147483647 2147483647;\n}\n",
    };
    for (const char *text : texts) {
        Drawing *read = DrawingRead(nullptr, Write(text).c_str());
        ASSERT_NE(read, nullptr) << text;
        // Whatever the box line says, from -2147483648 to 2147483647, the margin must end between
        // 0 and the sheet width.
        EXPECT_GE(read->iMargin, 0);
        EXPECT_LE(read->iMargin, GDI_SHEET_WIDTH);
        DrawDrawing(read);
        std::string copy = Name(".vpl");
        EXPECT_EQ(DrawingWrite(copy.c_str(), read), 1);
        DrawingClose(read);
    }
}

// Values up to the largest doubles, which 16 digits round beyond, save, read
// and save again to the same bytes.
TEST_F(GraphicsFile, ExtremeValuesSaveReadSaveTheSame)
{
    const double y[] = {1, 2, 3};
    // The pairs cover a range whose width overflows (1e308 - -1e308 is 2e308, above DBL_MAX), a
    // minimum above its maximum, a range of no width, and the smallest positive double, 5e-324.
    const double values[][2] = {
        {-DBL_MAX, DBL_MAX}, {0, -DBL_MAX}, {DBL_MAX, DBL_MAX}, {5e-324, 1e-300}, {-1e308, 1e308}};
    for (const auto &v : values) {
        int i = IDrawVector(d, 0, y, 3, "y", nullptr, 0, nullptr, 1, 1, 0, 2);
        SetDrawVecMinMax(d, i, v[0], v[1]);
        IDrawAxis(d, 0, 1, v[0], v[0], v[1], v[0], v[1], v[1], 0);
    }
    // DBL_MAX is about 1.7976931348623157e308; at 16 digits it becomes 1.797693134862316e308,
    // which is too large for a double and would normally read as infinity. The second save shows
    // whether such a value came back in a form that prints the same.
    std::string first = Name(".vpl"), second = Name(".vpl");
    ASSERT_EQ(DrawingWrite(first.c_str(), d), 1);
    Drawing *read = DrawingRead(nullptr, first.c_str());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(DrawingWrite(second.c_str(), read), 1);
    EXPECT_EQ(ReadAll(first), ReadAll(second));
    DrawingClose(read);
}

} // namespace
