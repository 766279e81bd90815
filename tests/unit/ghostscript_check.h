// The Ghostscript check of a written PostScript or EPS file, shared by the
// graphics tests.
#ifndef YV_TESTS_GHOSTSCRIPT_CHECK_H
#define YV_TESTS_GHOSTSCRIPT_CHECK_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/device_internal.h"
#include "graphics/text_box.h"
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
    auto expectRead = [&](const std::string &command) {
        EXPECT_EQ(yvtest::RunCommand(command, &out), 0) << name << "\n" << out;
        EXPECT_EQ(out.find("Substituting font"), std::string::npos) << name << "\n" << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << name << "\n" << out;
    };
    Box drawn, declared;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".eps") != 0) {
        expectRead(kGs + "-sDEVICE=nullpage " + name);
        return drawn;
    }
    EXPECT_TRUE(ReadBoundingBox(FileText(name), &declared)) << name;
    // Read once, on a page shifted away from the origin, so that marks left
    // of or below it count too.
    const int shift = 100;
    const std::string translate = "-c \"" + std::to_string(shift) + " " + std::to_string(shift) + " translate\" -f ";
    expectRead(kGs + "-sDEVICE=bbox " + translate + name);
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

// Ghostscript reads each of a set of EPS files, in one run (a page a file),
// without an error or a substituted font, and each draws inside the
// BoundingBox it declares. Skip the test first when Ghostscript is absent.
inline void ExpectGhostscriptReadsAll(const std::vector<std::string> &names)
{
    if (names.empty())
        return;
    // Each page shifted away from the origin, so that marks left of or below
    // it count too.
    const int shift = 100;
    std::string out, command = kGs + "-sDEVICE=bbox";
    for (const std::string &name : names)
        command +=
            " -c \"initmatrix " + std::to_string(shift) + " " + std::to_string(shift) + " translate\" -f " + name;
    EXPECT_EQ(yvtest::RunCommand(command, &out), 0) << names[0] << "\n" << out;
    EXPECT_EQ(out.find("Substituting font"), std::string::npos) << names[0] << "\n" << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << names[0] << "\n" << out;
    std::istringstream in(out);
    size_t page = 0;
    for (std::string line; std::getline(in, line);) {
        Box drawn, declared;
        if (!ReadBoundingBox(line, &drawn))
            continue;
        if (page >= names.size())
            break;
        const std::string &name = names[page++];
        EXPECT_TRUE(ReadBoundingBox(FileText(name), &declared)) << name;
        if (drawn.x1 == 0 && drawn.y1 == 0) // nothing drawn
            continue;
        drawn = {drawn.x0 - shift, drawn.y0 - shift, drawn.x1 - shift, drawn.y1 - shift};
        EXPECT_TRUE(drawn.x0 >= declared.x0 && drawn.y0 >= declared.y0 && drawn.x1 <= declared.x1 &&
                    drawn.y1 <= declared.y1)
            << name << " draws " << drawn.x0 << " " << drawn.y0 << " " << drawn.x1 << " " << drawn.y1
            << " outside its bounding box " << declared.x0 << " " << declared.y0 << " " << declared.x1 << " "
            << declared.y1;
    }
    EXPECT_EQ(page, names.size()) << names[0] << "\n" << out;
}

// One text as Ghostscript's txtwrite device finds it: its baseline from
// (x0, y0) to (x1, y1), in points from the lower left corner of the page,
// its size and its characters.
struct DrawnText {
    double x0, y0, x1, y1, size;
    std::string text;
};

// The value of attribute key="..." in an XML line of txtwrite's output.
inline std::string Attribute(const std::string &line, const std::string &key)
{
    size_t at = line.find(" " + key + "=\"");
    if (at == std::string::npos)
        return "";
    at += key.size() + 3;
    return line.substr(at, line.find('"', at) - at);
}

// The texts of txtwrite's XML output, page by page, on pages pageHeight
// points tall.
inline std::vector<std::vector<DrawnText>> ReadTxtwrite(const std::string &out, double pageHeight)
{
    std::vector<std::vector<DrawnText>> pages;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<page", 0) == 0) {
            pages.emplace_back();
        } else if (line.rfind("<span ", 0) == 0) {
            if (pages.empty())
                pages.emplace_back();
            DrawnText t{};
            std::sscanf(Attribute(line, "bbox").c_str(), "%lf %lf %lf %lf", &t.x0, &t.y0, &t.x1, &t.y1);
            t.y0 = pageHeight - t.y0;
            t.y1 = pageHeight - t.y1;
            t.size = std::atof(Attribute(line, "size").c_str());
            pages.back().push_back(t);
        } else if (line.rfind("<char ", 0) == 0 && !pages.empty() && !pages.back().empty()) {
            std::string c = Attribute(line, "c");
            pages.back().back().text += c == "&#x2212;" ? "-" : c == "&amp;" ? "&" : c == "&lt;" ? "<" : c;
        }
    }
    return pages;
}

// The texts that each of a set of EPS files of one size draws, read by one
// run of Ghostscript, a page a file.
inline std::vector<std::vector<DrawnText>> DrawnPages(const std::vector<std::string> &names)
{
    if (names.empty())
        return {};
    Box page{0, 0, 432, 288};
    ReadBoundingBox(FileText(names[0]), &page);
    std::string out,
        command = kGs + "-dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" + std::to_string(page.x1) +
        " -dDEVICEHEIGHTPOINTS=" + std::to_string(page.y1) + " -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=-";
    for (const std::string &name : names)
        command += " " + name;
    EXPECT_EQ(RunCommand(command, &out), 0) << names[0] << "\n" << out;
    std::vector<std::vector<DrawnText>> pages = ReadTxtwrite(out, page.y1);
    EXPECT_EQ(pages.size(), names.size()) << names[0] << "\n" << out;
    pages.resize(names.size());
    return pages;
}

// The texts an EPS or PostScript file draws on a page of the size of its
// BoundingBox.
inline std::vector<DrawnText> DrawnTexts(const std::string &name) { return DrawnPages({name})[0]; }

// The corners of the box a drawn text covers, in order round it (the
// layout's text box, GDItextBox), drawn in by inset points all round.
inline std::vector<std::pair<double, double>> TextCorners(const DrawnText &t, double inset)
{
    double dx = t.x1 - t.x0, dy = t.y1 - t.y0, length = std::hypot(dx, dy);
    double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    TextBox box = GDItextBox(t.x0, t.y0, length, t.size, ux, uy, inset);
    std::vector<std::pair<double, double>> corners;
    for (int k = 0; k < 4; ++k)
        corners.push_back({box.x[k], box.y[k]});
    return corners;
}

// Whether the boxes of two texts, each drawn in by half the tolerance,
// overlap (no side of either box separates them).
inline bool TextsOverlap(const DrawnText &a, const DrawnText &b, double tolerance)
{
    auto ca = TextCorners(a, tolerance / 2), cb = TextCorners(b, tolerance / 2);
    for (const auto *c : {&ca, &cb})
        for (size_t e = 0; e < c->size(); ++e) {
            const auto &u = (*c)[e], &w = (*c)[(e + 1) % c->size()];
            double nx = w.second - u.second, ny = u.first - w.first;
            if (nx == 0 && ny == 0)
                continue;
            auto project = [&](const std::vector<std::pair<double, double>> &p, double *lo, double *hi) {
                *lo = 1e300;
                *hi = -1e300;
                for (const auto &q : p) {
                    double v = q.first * nx + q.second * ny;
                    *lo = std::min(*lo, v);
                    *hi = std::max(*hi, v);
                }
            };
            double alo, ahi, blo, bhi;
            project(ca, &alo, &ahi);
            project(cb, &blo, &bhi);
            if (ahi <= blo || bhi <= alo)
                return false;
        }
    return true;
}

// The grid of areas a drawing was laid out in, in sheet units.
struct SheetGrid {
    int rows = 1, cols = 1, margin = 640, width = 15000, height = 10000;
};

// The texts of a figure are laid out as a reader needs them: no two
// overlap, none leaves the sheet, and each lies in the room of one area of
// the grid (GDIgridRoom, the room the layout keeps the texts of an area in).
// Tolerance in points, for the rounding of Ghostscript's boxes.
inline void ExpectTextsLaidOut(const std::vector<DrawnText> &texts, const std::string &name, const SheetGrid &grid,
                               double tolerance = 1.0)
{
    const double unit = 432.0 / grid.width;
    int rows = std::max(grid.rows, 1), cols = std::max(grid.cols, 1);
    auto inside = [&](const DrawnText &t, double x0, double y0, double x1, double y1) {
        for (const auto &c : TextCorners(t, tolerance))
            if (c.first < x0 || c.first > x1 || c.second < y0 || c.second > y1)
                return false;
        return true;
    };
    for (const DrawnText &t : texts) {
        EXPECT_TRUE(inside(t, 0, 0, grid.width * unit, grid.height * unit))
            << name << ": \"" << t.text << "\" at " << t.x0 << " " << t.y0 << " leaves the sheet";
        bool placed = false;
        for (int k = 0; k < rows * cols && !placed; ++k) {
            int room[4];
            GDIgridRoom(rows, cols, grid.margin, k, room);
            placed = inside(t, room[0] * unit, room[1] * unit, room[2] * unit, room[3] * unit);
        }
        EXPECT_TRUE(placed) << name << ": \"" << t.text << "\" at " << t.x0 << " " << t.y0 << " to " << t.x1 << " "
                            << t.y1 << " lies in the room of no area";
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(TextsOverlap(texts[i], texts[j], tolerance))
                << name << ": \"" << texts[i].text << "\" at " << texts[i].x0 << " " << texts[i].y0 << " and \""
                << texts[j].text << "\" at " << texts[j].x0 << " " << texts[j].y0 << " overlap";
}

inline void ExpectTextsLaidOut(const std::string &name, const SheetGrid &grid, double tolerance = 1.0)
{
    ExpectTextsLaidOut(DrawnTexts(name), name, grid, tolerance);
}

// A figure saved as EPS for a later check, with the grid it was laid out in.
struct SavedFigure {
    std::string eps;
    SheetGrid grid;
};

// Checks saved figures of one page size as a reader sees them, all in two
// runs of Ghostscript: each is read without an error and draws inside its
// BoundingBox, and its texts are laid out (ExpectTextsLaidOut). Gives the
// texts of each.
inline std::vector<std::vector<DrawnText>> ExpectFiguresLaidOut(const std::vector<SavedFigure> &figures)
{
    std::vector<std::string> names;
    for (const SavedFigure &f : figures)
        names.push_back(f.eps);
    ExpectGhostscriptReadsAll(names);
    std::vector<std::vector<DrawnText>> pages = DrawnPages(names);
    for (size_t k = 0; k < figures.size(); ++k)
        ExpectTextsLaidOut(pages[k], names[k], figures[k].grid);
    return pages;
}

} // namespace yvtest

#endif
