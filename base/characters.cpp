// Character helpers: UTF-8 sequence length, full-width to ASCII mapping and
// the display width of a code point.
#include "yvstring.h"

namespace {

struct Range {
    unsigned int first, last; // inclusive
};

// Scans linearly and stops at the first hit, so a table needs no order; its length is taken from
// the array type.
template <size_t N>
bool InRanges(unsigned int c, const Range (&ranges)[N])
{
    for (const Range &r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// Combining marks of U+0100..U+0FFF that take no room of their own.
const Range kZeroWidth0100[] = {
    {0x02C6, 0x02DD}, {0x0300, 0x036F}, {0x0483, 0x0486}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C4},
    {0x0610, 0x0615}, {0x064B, 0x0658}, {0x0670, 0x0670}, {0x06D6, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED},
    {0x0711, 0x0711}, {0x0730, 0x074A}, {0x093C, 0x093C}, {0x094D, 0x094D}, {0x0951, 0x0954}, {0x09BC, 0x09BC},
    {0x09CD, 0x09CD}, {0x0A3C, 0x0A3C}, {0x0A4D, 0x0A4D}, {0x0ABC, 0x0ABC}, {0x0ACD, 0x0ACD}, {0x0B3C, 0x0B3C},
    {0x0B4D, 0x0B4D}, {0x0BCD, 0x0BCD}, {0x0C4D, 0x0C4D}, {0x0C55, 0x0C56}, {0x0CBC, 0x0CBC}, {0x0CCD, 0x0CCD},
    {0x0D4D, 0x0D4D}, {0x0DCA, 0x0DCA}, {0x0E38, 0x0E3A}, {0x0E48, 0x0E4B}, {0x0EB8, 0x0EB9}, {0x0EC8, 0x0ECB},
    {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37}, {0x0F39, 0x0F39}, {0x0F71, 0x0F84}, {0x0F86, 0x0F87},
    {0x0F90, 0x0FBC},
};

// Consulted only for U+1000 to U+1FFF; an entry outside that block would have no effect.
const Range kZeroWidth1000[] = {
    {0x1037, 0x1037}, {0x1039, 0x1039}, {0x1714, 0x1714}, {0x1734, 0x1734},
    {0x17D2, 0x17D2}, {0x17DD, 0x17DD}, {0x18A9, 0x18A9}, {0x1939, 0x193B},
};

// Exceptions in a block whose default is wide: a code point listed here takes one column.
const Range kNarrowIn2E80[] = {
    {0x303F, 0x303F},
    {0x4DC0, 0x4DFF},
    {0xD800, 0xDFFF},
};

// The opposite sense of kNarrowIn2E80: this block is narrow by default and the entries take two
// columns.
const Range kWideInFA6B[] = {
    {0xFE30, 0xFE6B},
    {0xFF01, 0xFF60},
    {0xFFE0, 0xFFE6},
};

} // namespace

extern "C" {

// Counts the leading one bits of the first byte: 0xE2 is 11100010 and gives 3. ASCII and
// continuation bytes give 1, and 0xFE and 0xFF give 0, so a scanning loop must handle a zero step.
// The bytes that follow are not examined.
int UTF8_chlen(int b)
{
    // Reduces b to its low byte, so a negative plain char works too.
    unsigned int u = static_cast<unsigned char>(b);
    if (u < 0xC0)
        return 1;
    if (u >= 0xFE)
        return 0;
    int n = 0;
    for (unsigned int mask = 0x80; u & mask; mask >>= 1)
        ++n;
    return n;
}

unsigned int MapAsciiWideToNarrow(unsigned int c)
{
    // These 94 forms mirror 0x21 to 0x7E at a fixed distance: U+FF21 becomes 0x41, 'A'. The wide
    // space U+3000 lies outside the range and stays.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    return c;
}

// Returns 0, 1 or 2 columns. The blocks are tested in ascending order, and each test relies on the
// ones before it having taken all lower code points, so they cannot be reordered.
int GetUnicodeWidth(unsigned int c)
{
    if (c < 0x0100)
        return 1;
    if (c <= 0x0FFF)
        return InRanges(c, kZeroWidth0100) ? 0 : 1;
    if (c <= 0x1FFF) {
        if (InRanges(c, kZeroWidth1000))
            return 0;
        return (c >= 0x1100 && c <= 0x115F) ? 2 : 1;
    }
    if (c <= 0x2E7F) {
        if (c >= 0x20D0 && c <= 0x20FF)
            return 0;
        return (c == 0x2329 || c == 0x232A) ? 2 : 1;
    }
    if (c <= 0xDFFF) {
        // Marks without width must be caught first, as the line below would call them wide.
        if ((c >= 0x3020 && c <= 0x302F) || c == 0x3099 || c == 0x309A)
            return 0;
        return InRanges(c, kNarrowIn2E80) ? 1 : 2;
    }
    if (c <= 0xF8FF)
        return (c >= 0xE7C8 && c <= 0xE87F) ? 2 : 1;
    if (c <= 0xFA6A)
        return 2;
    if (c <= 0xFFFC) {
        if (c == 0xFB1E || (c >= 0xFE20 && c <= 0xFE23))
            return 0;
        return InRanges(c, kWideInFA6B) ? 2 : 1;
    }
    // From U+FFFD up, only planes 2 and 3 are wide; others, such as U+1F600, count as one column.
    return (c >= 0x20000 && c <= 0x3FFFF) ? 2 : 1;
}

} // extern "C"
