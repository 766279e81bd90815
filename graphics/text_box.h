// The box a text covers on the sheet: the one measure that the layout of
// labels and titles and the figure tests' reading of drawn texts share.
#ifndef YV_GRAPHICS_TEXT_BOX_H
#define YV_GRAPHICS_TEXT_BOX_H

#include <algorithm>

// Glyphs reach a quarter of the size below the baseline (descenders) and
// three quarters above it (capitals and ascenders).
inline constexpr double kTextDescent = 0.25, kTextAscent = 0.75;

// The room a text of a measured width needs along its line: the table of
// character widths rounds each character to thirteenths of the size, digits
// down by up to 8%, so a text may be drawn up to a tenth wider than it
// measures.
inline double GDItextRoom(double measured) { return measured * 1.1; }

// The corners of a text's box in order round it (start below, end below,
// end above, start above): from (x, y) along the unit direction (c, s) for
// width, across from its descent to its ascent, drawn in by inset all round
// (to a line where the inset passes the middle).
struct TextBox {
    double x[4], y[4];
};
inline TextBox GDItextBox(double x, double y, double width, double size, double c, double s, double inset = 0)
{
    double a0 = inset, a1 = std::max(inset, width - inset), up = kTextAscent * size - inset,
           down = -kTextDescent * size + inset;
    if (up < down)
        up = down = (up + down) / 2;
    const double along[4] = {a0, a1, a1, a0}, across[4] = {down, down, up, up};
    TextBox box;
    for (int k = 0; k < 4; ++k) {
        box.x[k] = x + along[k] * c - across[k] * s;
        box.y[k] = y + along[k] * s + across[k] * c;
    }
    return box;
}

#endif
