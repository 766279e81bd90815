// Figures measured as a reader sees them: Ghostscript finds every text of a
// saved figure inside the room of its area and clear of every other text,
// and every mark inside the bounding box; a graphics file saved, read and
// saved again keeps its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "drawing_fixture.h"
#include "ghostscript_check.h"
#include "graphics/axis_scaling.h"
#include "yvdraw.h"
#include "yvgdi.h"
#include "yvgdiauto.h"

namespace {

class Figure : public yvtest::FigureTest {
protected:
    // Lays the drawing out and saves it as EPS, to be checked with others.
    yvtest::SavedFigure Save(const std::string &what)
    {
        DrawDrawing(d);
        std::string name = Name(what, ".eps");
        EXPECT_EQ(GDIsaveAsPostScriptFile(name.c_str(), d->pSheet, 1, 3), 1);
        return {name, {d->cAreaRows, d->cAreaCols, d->iMargin, d->pSheet->width, d->pSheet->height}};
    }
    // Lays the drawing out, saves it as EPS and checks what Ghostscript
    // finds in it.
    void ExpectLaidOut(const std::string &what) { yvtest::ExpectFiguresLaidOut({Save(what)}); }
    // Everything Ghostscript finds drawn in the last figure saved.
    std::string AllTexts()
    {
        std::string all;
        for (const yvtest::DrawnText &t : yvtest::DrawnTexts(files.back()))
            all += t.text + "\n";
        return all;
    }
};

#define REQUIRE_GHOSTSCRIPT()                                                                                          \
    if (!yvtest::HaveGhostscript())                                                                                    \
    GTEST_SKIP() << "Ghostscript (gs) is not installed"

std::vector<double> Wave(int n, double scale, double shift = 0)
{
    std::vector<double> y;
    for (int k = 0; k < n; ++k)
        y.push_back(shift + scale * std::sin(k / 5.0 + shift));
    return y;
}

// Legends of many names in small cells are never set below 150 sheet
// units: they take more columns, or are left out, but every text Ghostscript
// finds is of a readable size.
TEST_F(Figure, LegendsKeepTheirLeastSize)
{
    REQUIRE_GHOSTSCRIPT();
    const double least = 150 * 432.0 / 15000;
    struct Case {
        int names, areas;
    };
    std::vector<Case> cases;
    std::vector<yvtest::SavedFigure> figures;
    for (int names : {8, 24, 32})
        for (int areas : {1, 9, 16}) {
            DrawResetForTests();
            d = DrawingOpen();
            for (int a = 0; a < areas; ++a)
                for (int k = 0; k < names; ++k) {
                    std::vector<double> y = Wave(24, 1 + k, k);
                    std::string name = "consumption series " + std::to_string(k);
                    IDrawVector(d, a, y.data(), 24, name.c_str(), nullptr, 0, nullptr, 1, 1, 0, 2 + k % 14);
                }
            cases.push_back({names, areas});
            figures.push_back(Save("legend_least_" + std::to_string(names) + "_" + std::to_string(areas)));
        }
    std::vector<std::vector<yvtest::DrawnText>> pages = yvtest::ExpectFiguresLaidOut(figures);
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(figures[c].eps);
        int legendTexts = 0;
        for (const yvtest::DrawnText &t : pages[c]) {
            EXPECT_GE(t.size, least - 0.01) << "\"" << t.text << "\"";
            legendTexts += t.text.rfind("consumption", 0) == 0;
        }
        if (cases[c].areas == 1) {
            EXPECT_EQ(legendTexts, cases[c].names);
        }
    }
}

// A line in an area far larger than the sheet is drawn once, clipped: the
// saved file stays small.
TEST_F(Figure, HugeAreasDrawTheVisiblePartOnly)
{
    REQUIRE_GHOSTSCRIPT();
    double y[] = {0, 1};
    IDrawVector(d, 0, y, 2, "line", nullptr, 0, nullptr, 1, 1, 0, 2);
    DrawAdjust(d, 0, 11, 0, 0, 1e9, 1e9);
    DrawDrawing(d);
    std::string name = Name("huge_area", ".eps");
    ASSERT_EQ(GDIsaveAsPostScriptFile(name.c_str(), d->pSheet, 1, 3), 1);
    // The area reaches beyond the sheet: its labels there may too.
    yvtest::ExpectGhostscriptReads(name, false);
    EXPECT_LT(yvtest::FileText(name).size(), 40000u);
}

// Legends of long names, in grids of every size, stay in their areas whole,
// or (where they would need a font below the least) are left out whole.
TEST_F(Figure, LongLegendsStayInTheirAreas)
{
    REQUIRE_GHOSTSCRIPT();
    const char *names[] = {"Gross domestic product at market prices, seasonally adjusted series",
                           "Household final consumption expenditure, chain-linked volumes index",
                           "Gross fixed capital formation: machinery and equipment"};
    for (int areas : {1, 2, 4, 9, 16, 36}) {
        DrawResetForTests();
        d = DrawingOpen();
        for (int a = 0; a < areas; ++a)
            for (int k = 0; k < 3; ++k) {
                std::vector<double> y = Wave(48, 1 + k, k);
                IDrawTimeVector(d, a, y.data(), 48, names[k], 1960, 1, 1, 0, 2 + k);
            }
        ExpectLaidOut("legends_" + std::to_string(areas));
        std::string all = AllTexts();
        bool shown = all.find("Household") != std::string::npos || all.find("Gross") != std::string::npos;
        EXPECT_TRUE(shown || areas >= 9) << areas << " areas: no legend";
        for (const char *name : names)
            if (shown) {
                EXPECT_NE(all.find(name), std::string::npos) << areas << " areas: " << name << " not drawn whole";
            }
    }
}

// Titles as long as their areas allow and longer stay over their areas.
TEST_F(Figure, TitlesStayOverTheirAreas)
{
    REQUIRE_GHOSTSCRIPT();
    const std::string title = "Household income by quarter, all regions, seasonally adjusted, in current prices";
    struct Case {
        int areas;
        size_t length;
    } cases[] = {{9, 27}, {9, 80}, {1, 80}, {4, 40}, {36, 12}, {36, 1}, {16, 80}};
    const double y[] = {1e6, 2e6, 3e6};
    for (const Case &c : cases) {
        DrawResetForTests();
        d = DrawingOpen();
        for (int a = 0; a < c.areas; ++a) {
            IDrawVector(d, a, y, 3, "", nullptr, 0, nullptr, 1, 1, 0, 2);
            IDrawTitle(d, a, title.substr(0, c.length).c_str());
        }
        ExpectLaidOut("titles_" + std::to_string(c.areas) + "_" + std::to_string(c.length));
        EXPECT_NE(AllTexts().find(title.substr(0, c.length)), std::string::npos) << c.areas << " areas";
    }
}

// Horizontal lines drawn in the grid colour across the whole area: the zero
// line.
int ZeroLines(const Drawing *d)
{
    int colour = 1, x = 0, y = 0, lines = 0, gridColour, gridLine;
    GetGDIautoGrid(&gridColour, &gridLine);
    const DrawObject *area = GetDrawObject(d, 0, DRAW_AREA, 0);
    for (const GDIblock *b = d->pSheet->first; b; b = b->next)
        for (const GDIcode &c : b->codes) {
            if (c.op == GDI_COLOR)
                colour = c.u.p.x;
            else if (c.op == GDI_MOVE || c.op == GDI_LINE) {
                if (c.op == GDI_LINE && colour == gridColour && c.u.p.y == y &&
                    std::abs(c.u.p.x - x) >= area->u.area.iPX2 - area->u.area.iPX1 - 2)
                    ++lines;
                x = c.u.p.x;
                y = c.u.p.y;
            }
        }
    return lines;
}

// A logarithmic y axis has no zero line: world 0 there is the value 1.
TEST_F(Figure, NoZeroLineOnLogarithmicAxes)
{
    struct Case {
        int format, lines;
    } cases[] = {{kAxisLinear, 1}, {kAxisLog10, 0}, {kAxisLn, 0}};
    std::vector<double> y;
    for (int k = 0; k <= 40; ++k)
        y.push_back(k / 10.0 - 2);
    for (const Case &c : cases) {
        DrawResetForTests();
        d = DrawingOpen();
        IDrawVector(d, 0, y.data(), 41, "", nullptr, 0, nullptr, 1, 1, 0, 2);
        IDrawAxisAuto3(d, 0, 0, 1, 0, 0, 0);
        DrawAdjust(d, -1, 19, c.format, 1, 0, -1);
        DrawDrawing(d);
        EXPECT_EQ(ZeroLines(d), c.lines) << "format " << c.format;
    }
}

std::string Bytes(const std::string &name) { return yvtest::FileText(name); }

// A graphics file saved, read and saved again keeps its bytes, whatever the
// axis font, tick and label settings the figure was made with and those in
// force when it is read.
TEST_F(Figure, GraphicsFilesSaveReadSaveTheSame)
{
    struct Case {
        int axisFont, div, tick, areas;
        bool titles;
    } cases[] = {{600, 1000, 100, 1, true},
                 {300, 1000, 60, 4, true},
                 {1000, 500, 200, 9, true},
                 {0, 1000, 60, 1, false},
                 {600, 1000, 100, 36, true}};
    for (const Case &c : cases) {
        DrawResetForTests();
        GDIautoForget();
        SetDrawOptions(4, c.axisFont, c.div, c.tick, 0, 0);
        d = DrawingOpen();
        for (int a = 0; a < c.areas; ++a) {
            std::vector<double> y = Wave(30, std::pow(10.0, a % 7), a);
            IDrawTimeVector(d, a, y.data(), 30, "series", 1990, 1, 4, 0, 2);
            if (a == 3) {
                std::vector<double> grid, gx;
                for (int k = 0; k < 64; ++k)
                    grid.push_back(std::sin(k / 7.0) * (k % 8));
                for (int k = 0; k < 8; ++k)
                    gx.push_back(k * 0.5);
                IDraw3D(d, a, gx.data(), 8, "y", gx.data(), 8, "x", grid.data(), 64, "z", 0, 2, 1, 0);
            }
            if (c.titles) {
                IDrawTitle(d, a, "axis font 600");
                IDrawText(d, a, "time", 0, 0, -1, -1, 2);
                IDrawText(d, a, "level", 0, 0, -1, -1, 3);
            }
        }
        DrawDrawing(d);
        std::string tag = std::to_string(c.axisFont) + "_" + std::to_string(c.areas);
        std::string first = Name("first_" + tag, ".vpl"), second = Name("second_" + tag, ".vpl");
        ASSERT_EQ(DrawingWrite(first.c_str(), d), 1);
        // Read as another process would, with the settings at their defaults.
        GDIautoForget();
        Drawing *read = DrawingOpenFile(first.c_str());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(DrawingWrite(second.c_str(), read), 1);
        EXPECT_EQ(Bytes(first), Bytes(second)) << "axis font " << c.axisFont << ", " << c.areas << " areas";
        DrawingClose(read);
    }
}

// Everything written into a FIFO while write() runs, read from its other end.
std::string ReadFifoWhile(const std::string &fifo, const std::function<void()> &write)
{
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0) << fifo;
    if (fd < 0)
        return "";
    std::string got;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 20);
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
            else if ((n == 0 && !got.empty()) || (done && (n == 0 || errno == EAGAIN)))
                break;
        }
    });
    write();
    done = true;
    reader.join();
    close(fd);
    return got;
}

bool IsFifo(const std::string &name)
{
    struct stat st { };
    return lstat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A target that is not a regular file (a FIFO, a device) is written in
// place or refused, never replaced by a regular file: a FIFO's reader gets
// the whole figure, as a regular file holds it.
TEST_F(Figure, SavingOntoAFifoOrADeviceNeverReplacesIt)
{
    const double y[] = {1, 3, 2, 5};
    IDrawVector(d, 0, y, 4, "series", nullptr, 0, nullptr, 1, 1, 0, 2);
    DrawDrawing(d);
    struct Writer {
        const char *ext;
        std::function<int(const char *)> save;
    } writers[] = {
        {".eps", [&](const char *name) { return GDIsaveAsPostScriptFile(name, d->pSheet, 1, 3); }},
        {".ps", [&](const char *name) { return GDIsaveAsPostScriptFile(name, d->pSheet, 0, 3); }},
        {".vpl", [&](const char *name) { return DrawingWrite(name, d); }},
    };
    for (const Writer &w : writers) {
        std::string regular = Name(std::string("regular") + w.ext, w.ext);
        ASSERT_EQ(w.save(regular.c_str()), 1);
        std::string fifo = Name(std::string("fifo") + w.ext, w.ext);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
        int ok = 0;
        std::string got = ReadFifoWhile(fifo, [&] { ok = w.save(fifo.c_str()); });
        EXPECT_TRUE(IsFifo(fifo)) << w.ext << ": the FIFO was replaced";
        if (ok) {
            EXPECT_TRUE(got == Bytes(regular))
                << w.ext << ": the FIFO's reader got " << got.size() << " bytes of " << Bytes(regular).size();
        }
        // A device: written in place or refused, and still the device. (Not
        // as root, who could replace it.)
        if (geteuid() != 0) {
            w.save("/dev/null");
            struct stat st { };
            ASSERT_EQ(stat("/dev/null", &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << w.ext << ": /dev/null was replaced";
        }
    }
}

// A surface on a grid of x and y, with names that become its axis titles.
void Surface(Drawing *d, int area, int n, double scale, const char *sY, const char *sX, const char *sZ)
{
    std::vector<double> grid, gx, gy;
    for (int i = 0; i < n; ++i) {
        gy.push_back(scale * i / n);
        gx.push_back(-1 + 2.0 * i / n);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            grid.push_back(scale *
                           std::exp(-(gx[static_cast<size_t>(j)] * gx[static_cast<size_t>(j)] +
                                      (gy[static_cast<size_t>(i)] / scale - 0.5) * 4)));
    IDraw3D(d, area, gy.data(), n, sY, gx.data(), n, sX, grid.data(), n * n, sZ, 0, 2, 1, 0);
}

// The axis titles of surfaces, at the default view and others, clear of the
// tick labels, of the box and of the areas around.
TEST_F(Figure, SurfaceAxisTitlesStayClear)
{
    REQUIRE_GHOSTSCRIPT();
    struct Case {
        int areas;
        double azimuth, elevation;
    } cases[] = {{1, -1, -1}, {2, -1, -1}, {4, -1, -1}, {4, 30, 20}, {1, 120, 45}, {1, 200, 10}, {9, 300, 60}};
    for (const Case &c : cases) {
        DrawResetForTests();
        d = DrawingOpen();
        for (int a = 0; a < c.areas; ++a) {
            Surface(d, a, 12, std::pow(10.0, a % 4), "age", "log income", "share");
            if (c.azimuth >= 0)
                DrawAdjust(d, a, 15, c.azimuth, c.elevation, 5, 0);
        }
        ExpectLaidOut("surfaces_" + std::to_string(c.areas) + "_" + std::to_string(static_cast<int>(c.azimuth)));
    }
}

// Titles of 3-D boxes longer than the room of their area's cell along their
// edge are set smaller to fit it: each is drawn whole, no longer than that
// room, clear of every other text and within its area's room, at every view
// and grid; short ones on roomy grids keep their size.
TEST_F(Figure, LongSurfaceAxisTitlesAreSetSmallerToTheirRoom)
{
    REQUIRE_GHOSTSCRIPT();
    const std::string name = "final consumption expenditure of households per head in chain-linked volumes xx";
    struct Case {
        int areas;
        double azimuth, elevation;
        size_t length;
    } cases[] = {{1, -1, -1, 80},  {1, 200, 10, 3},  {4, 30, 20, 80},
                 {9, 300, 60, 60}, {36, -1, -1, 40}, {30, 135, 50, 80}};
    for (const Case &c : cases) {
        DrawResetForTests();
        d = DrawingOpen();
        const std::string names[3] = {"x " + name.substr(0, c.length), "y " + name.substr(0, c.length),
                                      "z " + name.substr(0, c.length)};
        for (int a = 0; a < c.areas; ++a) {
            Surface(d, a, 8, std::pow(10.0, a % 4), names[1].c_str(), names[0].c_str(), names[2].c_str());
            if (c.azimuth >= 0)
                DrawAdjust(d, a, 15, c.azimuth, c.elevation, 5, 0);
        }
        std::string what = "long_titles_" + std::to_string(c.areas) + "_" + std::to_string(c.length);
        SCOPED_TRACE(what);
        ExpectLaidOut(what);
        // The widest and tallest room of a cell of the grid, in points.
        const double unit = 432.0 / d->pSheet->width;
        double w = 0, h = 0;
        for (int k = 0; k < d->cAreaRows * d->cAreaCols; ++k) {
            int room[4];
            GDIgridRoom(d->cAreaRows, d->cAreaCols, d->iMargin, k, room);
            w = std::max(w, (room[2] - room[0]) * unit);
            h = std::max(h, (room[3] - room[1]) * unit);
        }
        int drawn = 0;
        for (const yvtest::DrawnText &t : yvtest::DrawnTexts(files.back())) {
            int kind = t.text == names[0] ? 2 : t.text == names[1] ? 3 : t.text == names[2] ? 4 : 0;
            if (kind == 0)
                continue;
            ++drawn;
            double set = FindTitle(d, 0, kind, nullptr)->u.text.iFontSize * unit;
            double length = std::hypot(t.x1 - t.x0, t.y1 - t.y0), co = std::fabs(t.x1 - t.x0) / length,
                   sn = std::fabs(t.y1 - t.y0) / length;
            double room = std::min(co > 1e-9 ? (w - t.size * sn) / co : 1e9, sn > 1e-9 ? (h - t.size * co) / sn : 1e9);
            EXPECT_LE(length, room + 1) << "\"" << t.text << "\" is longer than its room";
            EXPECT_LE(t.size, set + 0.01) << t.text;
            if (c.length <= 3 && c.areas <= 4) {
                EXPECT_NEAR(t.size, set, 0.01) << "\"" << t.text << "\" has room but is set smaller";
            }
        }
        EXPECT_EQ(drawn, 3 * c.areas) << "a title is not drawn whole";
    }
}

// A line or symbol in world coordinates with an end beyond the largest value
// (or missing) is left out like a missing observation: the figure stays
// readable and inside its box, whichever end and coordinate it is.
TEST_F(Figure, WorldMarksBeyondTheLargestValueAreLeftOut)
{
    REQUIRE_GHOSTSCRIPT();
    const double far = 1e250, nan = std::nan("");
    struct Case {
        double x1, y1, x2, y2;
    } const cases[] = {{5, -far, 8, far},  {5, 0.5, 8, far}, {5, -far, 8, 0.5},  {-far, 0.5, 8, 0.5},
                       {5, 0.5, far, 0.5}, {5, nan, 8, 0.5}, {5, 0.5, 8, -1e300}};
    int k = 0;
    for (const Case &c : cases) {
        DrawResetForTests();
        d = DrawingOpen();
        std::vector<double> y = Wave(40, 1);
        IDrawVector(d, 0, y.data(), 40, "y", nullptr, 0, nullptr, 1, 1, 0, 2);
        IDrawSymbol(d, 0, c.x1, c.y1, c.x2, c.y2, 4, 4);
        IDrawLine(d, 0, c.x1, c.y1, c.x2, c.y2, 3);
        SCOPED_TRACE("case " + std::to_string(k));
        ExpectLaidOut("far_marks_" + std::to_string(k++));
    }
}

} // namespace
