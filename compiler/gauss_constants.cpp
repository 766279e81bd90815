// Matrix constants of the GAUSS dialect: braced rows of blank-separated
// elements, the unbraced column lists of let and declare, complex elements
// (imaginary parts stacked below the real ones) and character elements.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/gauss_internal.h"
#include "yvnan.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

// One parsed element. isInt marks an integer literal that fits an int, which lets a lone scalar be
// stored as an integer rather than a double.
struct Element {
    double re = 0.0;
    double im = 0.0;
    bool isInt = false;
};

bool isNumberToken(int tok)
{
    return tok == YVTK_INTCONST || tok == YVTK_DBLCONST || tok == YVTK_HEXDBLCONST || tok == YVTK_CPLXCONST;
}

double numberValue(int tok, const std::string &text)
{
    if (tok == YVTK_HEXDBLCONST)
        return DHexToDouble(text.c_str());
    return std::strtod(text.c_str(), nullptr);
}

// The first eight characters of a text as the bytes of a double.
double characterValue(const std::string &text)
{
    if (text.size() > 8)
        parseWarning(kWarnLongString, text.c_str());
    // Shorter texts leave the remaining bytes zero: "AB" gives 0x41, 0x42 and six zero bytes. The
    // copy into the double keeps the bits as they are, with no numeric conversion.
    unsigned char bytes[8] = {0};
    std::memcpy(bytes, text.data(), text.size() < 8 ? text.size() : 8);
    double d;
    std::memcpy(&d, bytes, sizeof d);
    return d;
}

// One element (value to *e); false when the token is not one.
bool readElement(int tok, Element *e)
{
    switch (tok) {
    case YVTK_DOT:
        e->re = DNaN();
        return true;
    case YVTK_MINUS:
    case YVTK_PLUS: {
        // The recursion accepts repeated signs, and isInt survives the negation, so -5 still
        // counts as an integer. Both parts change sign because the operand may be purely
        // imaginary.
        int next = iNextToken();
        if (!readElement(next, e))
            return false;
        if (tok == YVTK_MINUS) {
            e->re = -e->re;
            e->im = -e->im;
        }
        return true;
    }
    case YVTK_IDENT: {
        std::string t = STokenText();
        // An unquoted name is folded to upper case, ASCII letters only, so abc is stored as ABC; a
        // quoted string keeps its case.
        for (char &c : t)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        e->re = characterValue(t);
        return true;
    }
    case YVTK_STRCONST:
        e->re = characterValue(SStringTokenBytes());
        return true;
    default:
        if (!isNumberToken(tok))
            return false;
        if (tok == YVTK_CPLXCONST) {
            e->im = numberValue(tok, STokenText());
            return true;
        }
        e->re = numberValue(tok, STokenText());
        // The bound keeps the later cast to int32_t in range; a larger integer literal stays a
        // double.
        e->isInt = tok == YVTK_INTCONST && std::fabs(e->re) <= 2147483647.0;
        return true;
    }
}

// After an element: "+" or "-" directly after it starts its imaginary part.
void readImaginary(Element *e)
{
    // Blanks are not skipped first: in space mode "1 -2" is two elements, while "1-2" is one
    // element with imaginary part -2.
    int tok = iPeekToken();
    if (tok != YVTK_PLUS && tok != YVTK_MINUS)
        return;
    iNextToken();
    Element part;
    if (!readElement(iNextToken(), &part)) {
        parseError(kErrOutOfPlace, SYvScanText());
        return;
    }
    // The number may be an imaginary constant, with its value in im, or a plain one, with its
    // value in re.
    double value = part.im != 0.0 ? part.im : part.re;
    e->im = tok == YVTK_MINUS ? -value : value;
    // An "i" that arrives as a token of its own is consumed here, or the main loop would read it
    // as a character element.
    if (iPeekToken() == YVTK_IDENT && STokenText() == "i")
        iNextToken();
    e->isInt = false;
}

// Expects either one element, which is repeated in every cell, or rows * cols of them in row
// order. For a complex matrix the real parts take rows 0 to rows - 1 and the imaginary parts the
// next rows.
void fill(YvValue *v, const std::vector<Element> &elements, int rows, int cols, bool complex)
{
    makeConstantMatrix(v, complex ? 2 * rows : rows, cols, 0.0);
    if (!v->mat)
        return;
    size_t k = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j, ++k) {
            const Element &e = elements.size() == 1 ? elements[0] : elements[k];
            v->mat[i][j] = e.re;
            if (complex)
                v->mat[rows + i][j] = e.im;
        }
}

} // namespace

// With rows above 0 the caller fixes the shape; otherwise it comes from the text. A closing brace
// is consumed, but the ";" that ends an unbraced list is left for the caller. Space mode is
// restored on both ways out.
void vDoGaussMatrixConstant(YvValue *v, bool braced, int rows, int cols)
{
    *v = YvValue{};
    int saved = YvGetSpaceMode();
    YvSetSpaceMode(1);
    std::vector<Element> elements;
    int readRows = 0, readCols = 0, col = 0;
    bool complex = false;
    bool rowOpen = false;
    for (;;) {
        skipGaussSpaces();
        int tok = iPeekToken();
        if (braced && tok == YVTK_RBRACE) {
            iNextToken();
            break;
        }
        if (!braced && tok == YVTK_SEMICOLON)
            break;
        if (tok == YVTK_EOF) {
            parseError(kErrExpected, SYvTokenName(braced ? YVTK_RBRACE : YVTK_SEMICOLON));
            break;
        }
        if (tok == YVTK_COMMA) {
            iNextToken();
            if (braced) {
                // The first row sets the column count that later rows must match. In {1 2, 3 4}
                // the comma sets readCols to 2 and readRows to 1. In an unbraced list commas only
                // separate.
                if (readCols == 0)
                    readCols = col;
                else if (col != readCols)
                    parseError(kErrElementCount, nullptr);
                ++readRows;
                col = 0;
                rowOpen = false;
            }
            continue;
        }
        iNextToken();
        Element e;
        if (!readElement(tok, &e)) {
            parseError(kErrOutOfPlace, SYvTokenName(tok));
            // A token that ends the constant or statement is put back so that the caller still
            // sees it.
            if (tok == YVTK_SEMICOLON || tok == YVTK_RBRACE || tok == YVTK_EOF)
                setPeekedToken(tok);
            break;
        }
        readImaginary(&e);
        if (e.im != 0.0)
            complex = true;
        elements.push_back(e);
        ++col;
        rowOpen = true;
        // Only an unbraced list without a given shape becomes a scalar; {5} remains a 1 by 1
        // matrix.
        if (!braced && elements.size() == 1 && rows == 0 && iPeekToken() == YVTK_SEMICOLON && !complex) {
            // A single element: a scalar constant.
            YvSetSpaceMode(saved);
            if (e.isInt) {
                v->type = YVT_INT | YVF_CONST;
                v->w1 = static_cast<int32_t>(e.re);
            } else {
                v->type = YVT_DOUBLE | YVF_CONST;
                v->d = e.re;
            }
            return;
        }
    }
    YvSetSpaceMode(saved);
    // Counts the last row, which no comma closed. After a trailing comma rowOpen is false, so no
    // empty row is added.
    if (braced && rowOpen) {
        if (readCols == 0)
            readCols = col;
        else if (col != readCols)
            parseError(kErrElementCount, nullptr);
        ++readRows;
    }
    if (!braced) {
        readRows = static_cast<int>(elements.size());
        readCols = 1;
    }
    if (rows > 0) {
        // Only the total is compared with the given shape, not the row breaks: for 2 by 3, one
        // element fills all six cells, and otherwise exactly six are needed.
        size_t want = static_cast<size_t>(rows) * static_cast<size_t>(cols);
        if (elements.empty() || (elements.size() != 1 && elements.size() != want)) {
            parseError(kErrElementCount, nullptr);
            makeConstantMatrix(v, rows, cols, 0.0);
        } else {
            fill(v, elements, rows, cols, complex);
        }
    } else if (elements.empty() || (braced && static_cast<size_t>(readRows) * readCols != elements.size())) {
        // Uneven rows end here too: {1 2, 3} has 2 * 2 cells but three elements, and fill would
        // index past the end of the vector.
        makeConstantMatrix(v, 0, 0, 0.0);
    } else {
        fill(v, elements, readRows, readCols, complex);
    }
    v->type = YVT_MATRIX | YVF_CONST;
}
