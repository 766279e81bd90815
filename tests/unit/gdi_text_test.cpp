#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "yvgdi.h"

namespace {

// The codes of the sheet as short texts: "13:x^2" for texts, "15:x" for one
// character, "op:x,y" for the others.
std::vector<std::string> Codes(const GDIsheet *sheet)
{
    std::vector<std::string> out;
    for (const GDIblock *b = sheet->first; b; b = b->next)
        for (const GDIcode &c : b->codes) {
            if (c.op == GDI_EMPTY)
                continue;
            std::string op = std::to_string(c.op) + ":";
            if (c.op == GDI_TEXT_OUT || c.op == GDI_TEXT_TO)
                out.push_back(op + c.u.text);
            else if (c.op == GDI_CHAR)
                out.push_back(op + std::string(1, static_cast<char>(c.u.p.x)));
            else
                out.push_back(op + std::to_string(c.u.p.x) + "," + std::to_string(c.u.p.y));
        }
    return out;
}

using Lines = std::vector<std::string>;

int W(int c, int font = 0) { return getCharWidth(c, font); }

class Text : public ::testing::Test {
protected:
    void SetUp() override
    {
        sheet = GDIopenSheet();
        GDItextFont(0, 300);
        GDIclearSheet(sheet);
        GDItextForgetAccent();
    }
    void TearDown() override
    {
        GDIcloseSheet(sheet);
        GDIsetSheet(nullptr);
        GDItextForgetAccent();
    }
    // Draws the text on a cleared sheet; its codes.
    Lines Draw(const char *text)
    {
        GDIclearSheet(sheet);
        GDItext(text);
        return Codes(sheet);
    }
    int Width(const char *text)
    {
        int lines, width;
        GDItextMetrics(text, &lines, &width, 0);
        return width;
    }
    GDIsheet *sheet = nullptr;
};

TEST_F(Text, WidthTableRows)
{
    const int space[] = {69, 69, 69, 69, 69, 92, 185}, A[] = {231, 208, 208, 185, 208, 208, 185},
              W_[] = {300, 231, 300, 231, 277, 300, 185};
    for (int f = 0; f < 7; ++f) {
        EXPECT_EQ(W(' ', f), space[f]);
        EXPECT_EQ(W('A', f), A[f]);
        EXPECT_EQ(W('W', f), W_[f]);
    }
    EXPECT_EQ(W('A', 9), W('A', 0));
    EXPECT_EQ(W(31, 0), 200);
    EXPECT_EQ(W(256, 0), 200);
    EXPECT_EQ(Width("\xe9"), W(233)); // an accented letter has its own width
}

TEST_F(Text, ScriptsInAndOutsideMathMode)
{
    EXPECT_EQ(Draw("x^2"), (Lines{"13:x^2"}));
    EXPECT_EQ(Draw("$x^2$"), (Lines{"11:3,300", "15:x", "2:0,120", "11:0,240", "15:2", "2:0,-120", "11:0,300"}));
    EXPECT_EQ(Width("$x^2$"), (W('x', 3) * 300 + W('2') * 240) / 300);

    // A subscript group then a superscript group stack at one x: the second
    // moves back by the first one's width; the advance is the wider one.
    Lines stacked = Draw("$x_{1}^{22}$");
    int back = -(W('1') * 240 / 300);
    EXPECT_EQ(
        stacked,
        (Lines{"11:3,300", "15:x", "11:0,240", "2:0,-120", "15:1", "2:0,120", "11:0,300",
               "2:" + std::to_string(back) + ",0", "11:0,240", "2:0,120", "15:2", "15:2", "2:0,-120", "11:0,300"}));
    EXPECT_EQ(Width("$x_{1}^{22}$"), (W('x', 3) * 300 + 2 * W('2') * 240) / 300);
    EXPECT_EQ(Width("$x_{22}^{1}$"), Width("$x_{1}^{22}$"));
    // Without braces the 2 follows the 1.
    EXPECT_EQ(Width("$x_1^2$"), (W('x', 3) * 300 + W('1') * 240 + W('2') * 240) / 300);
}

TEST_F(Text, AccentsSymbolsNamesAndSpacing)
{
    EXPECT_EQ(Draw("\\\"a"), (Lines{"15:\xe4"}));
    EXPECT_EQ(Draw("\\'  E"), (Lines{"15:\xc9"}));
    // No tilde over e in Latin-1: the tilde is drawn over the e.
    int along = (W('e') - W('~')) * 300 / 2 / 300;
    EXPECT_EQ(Draw("\\~e"),
              (Lines{"2:" + std::to_string(along) + ",85", "12:~", "2:" + std::to_string(-along) + ",-85", "15:e"}));
    // A pending accent left at the end waits for the next text.
    Draw("\\=");
    Lines next = Draw("o");
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[1], "12:\xaf");
    // Measuring a text first, as rendering does, leaves no accent behind for
    // its drawing: one tilde, over the e only.
    Width("ABC \\~e");
    Lines measuredFirst = Draw("ABC \\~e");
    EXPECT_EQ(std::count(measuredFirst.begin(), measuredFirst.end(), "12:~"), 1);
    EXPECT_EQ(measuredFirst.front(), "13:ABC ");

    EXPECT_EQ(Draw("$\\alpha$"), (Lines{"14:97,300"}));
    EXPECT_EQ(Width("$\\alpha$"), W(97, 1));
    EXPECT_EQ(Draw("\\alphabet"), (Lines{"13:\\alphabet"}));
    EXPECT_EQ(Draw("\\sin x"), (Lines{"13:sin", "2:25,0", "15:x"}));
    EXPECT_EQ(Draw("\\ss\\pounds"), (Lines{"13:\xdf\xa3"}));
    EXPECT_EQ(Draw("a\\,b"), (Lines{"15:a", "2:25,0", "15:b"}));
    EXPECT_EQ(Width("a\\,b"), Width("ab") + 25);
    EXPECT_EQ(Draw("\\{x\\}"), (Lines{"13:{x}"}));
    EXPECT_EQ(Draw("$$5 or $5"), (Lines{"13:$5 or $5"}));
    EXPECT_EQ(Draw("\\bf B\\it I"), (Lines{"11:2,300", "15:B", "11:3,300", "15:I"}));
    EXPECT_EQ(Draw("\\large L"), (Lines{"11:0,360", "15:L"}));
}

TEST_F(Text, LinesAndDirection)
{
    int lines, width;
    EXPECT_EQ(GDItextMetrics("ab\nc\nWW", &lines, &width, 0), 600);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(width, 2 * W('W'));
    EXPECT_EQ(GDItextMetrics("$x_1$\ny", &lines, &width, 0), 300 + 75); // a subscript lowers the next line more

    EXPECT_EQ(Draw("a\nb"), (Lines{"15:a", "16:1,0", "2:" + std::to_string(-W('a')) + ",-300", "15:b"}));
    GDItextDirection(90);
    EXPECT_EQ(Draw("a\\,b"), (Lines{"15:a", "2:0,25", "15:b"}));
    EXPECT_EQ(Draw("a\nb"), (Lines{"15:a", "16:1,0", "2:300," + std::to_string(-W('a')), "15:b"}));
}

TEST_F(Text, Utf8TextsBecomeLatin1)
{
    GDIclearSheet(sheet);
    GDItextA("Caf\xc3\xa9 \xe2\x82\xac \xe9");
    EXPECT_EQ(Codes(sheet), (Lines{"13:Caf\xe9 ? \xe9"}));
    EXPECT_EQ(GDItextMetrics(nullptr, nullptr, nullptr, 1), 0);
}

} // namespace
