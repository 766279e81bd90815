// Object-file writer: the header, literal, symbol and p-code sections, and
// writing a whole unit through a temporary file that replaces the target
// only when every byte reached the disk.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "compiler/compiler_internal.h"
#include "compiler/gauss_internal.h"
#include "compiler/object_internal.h"
#include "yvbinio.h"
#include "yvcode.h"
#include "yvfile.h"
#include "yvmain.h"
#include "yvruntime.h"
#include "yvtokens.h"

namespace {

constexpr int kHeaderSize = 32;
constexpr uint32_t kLibFunctionWritten = 0x126; // function, declared only, global

// Set by any section whose stream reported an error; read by
// IYvWriteObjectFile around YvWriteCode.
bool s_writeFailed = false;

// What the file leaves out of the unit: the GAUSS support source of a GAUSS
// program, which the driver that loads the file compiles again.  Its code
// and the literals only it uses are not written; its symbols that the
// written code uses go in as declarations, which merge with the support
// source compiled by the reading unit.  What follows the left-out code
// moves down by its length.  An empty omission writes the unit as it is.
struct Omission {
    int symbolFrom = 0, symbolTo = 0;   // the support source's symbols
    int supportFrom = 0, supportTo = 0; // the support source's code
    int codeFrom = 0, codeTo = 0;       // the code left out: the support source's, or none
    std::vector<int> literalMap;        // unit literal -> file literal, -1 when not written; empty: all as they are

    // A symbol of the support source, other than a function that the
    // program defines after a declaration in the support source.
    bool SupportSymbol(int i) const
    {
        if (i < symbolFrom || i >= symbolTo)
            return false;
        const YvValue &v = YvGetSymGloBase()[i].val;
        const bool programFunction =
            (v.type & YVT_MASK) == YVT_FUNCTION && !(v.type & YVF_EXTERN) && (v.w2 < supportFrom || v.w2 >= supportTo);
        return !programFunction;
    }
    bool Written(int pc) const { return pc < codeFrom || pc >= codeTo; }
    int32_t Pc(int32_t pc) const { return pc >= codeTo ? pc - (codeTo - codeFrom) : pc; }
    int32_t Literal(int32_t n) const
    {
        return n >= 0 && static_cast<size_t>(n) < literalMap.size() ? literalMap[static_cast<size_t>(n)] : n;
    }
};

void PutInt(FILE *f, int32_t i) { WriteIntLittleEndian(i, f); }
void PutWord(FILE *f, uint32_t w) { WriteIntLittleEndian(static_cast<int32_t>(w), f); }

// n bytes of text followed by a 0 byte, after the int n; n = 0 alone for
// an empty or missing text.
void PutBytes(FILE *f, const char *text, int32_t n)
{
    if (!text || n <= 0) {
        PutInt(f, 0);
        return;
    }
    PutInt(f, n);
    std::fwrite(text, 1, static_cast<size_t>(n), f);
    std::fputc(0, f);
}

void PutCString(FILE *f, const char *text)
{
    size_t n = text ? std::strlen(text) : 0;
    PutBytes(f, text, n > INT32_MAX ? 0 : static_cast<int32_t>(n));
}

void PutTag(FILE *f, const char *tag) { PutCString(f, tag); }

void PutValue(FILE *f, const YvValue *v);

void PutMatrix(FILE *f, const YvValue *v)
{
    PutInt(f, v->w1);
    PutInt(f, v->w2);
    if (v->w1 < 1 || v->w2 < 1 || !v->mat)
        return;
    for (int i = 0; i < v->w1; ++i)
        WriteVecLittleEndian(v->mat[i], v->w2, f);
}

void PutArray(FILE *f, const YvValue *v)
{
    // An address refers to one record elsewhere: its target travels as the
    // only element.
    if (v->type & YVF_ADDRESS) {
        PutInt(f, v->ref ? 1 : 0);
        if (v->ref)
            PutValue(f, v->ref);
        return;
    }
    int n = v->arr ? v->w1 : 0;
    PutInt(f, n < 0 ? 0 : n);
    for (int i = 0; i < n; ++i)
        PutValue(f, &v->arr[i]);
}

void PutValue(FILE *f, const YvValue *v)
{
    PutWord(f, v->type);
    int type = static_cast<int>(v->type & YVT_MASK);
    if (v->type & YVF_NULL)
        return;
    switch (type) {
    case YVT_INT:
        PutInt(f, v->w1);
        break;
    case YVT_DOUBLE:
        WriteTypeLittleEndian(&v->d, 8, f);
        break;
    case YVT_MATRIX:
        PutMatrix(f, v);
        break;
    case YVT_STRING:
        if (v->w1 > 0 && v->str) {
            PutBytes(f, v->str, v->w1);
        } else {
            PutInt(f, 0);
        }
        break;
    case YVT_ARRAY:
        PutArray(f, v);
        break;
    case YVT_IMPORT:
        PutInt(f, v->w2);
        PutInt(f, v->w3);
        PutCString(f, v->str);
        break;
    default: // functions, classes, vectors, ranges, files: nothing more
        break;
    }
}

void PutFunction(FILE *f, uint32_t typeword, const YvValue *v, const Omission &omit)
{
    PutWord(f, typeword);
    PutInt(f, v->w1);
    PutInt(f, (typeword & YVF_EXTERN) ? v->w2 : omit.Pc(v->w2));
    PutCString(f, v->sig);
}

int CountFunctionMembers(const YvSymbol *table)
{
    int n = 0;
    while (table && table[n].name)
        ++n;
    return n;
}

void PutClass(FILE *f, const YvSymbol *symbols, int count, const int *map, const YvValue *v, const Omission &omit)
{
    PutWord(f, v->type);
    int members = v->members ? v->w1 : 0;
    PutInt(f, members < 0 ? 0 : members);
    int base = v->w2;
    if (base >= 0 && base < count) {
        // The base goes through the symbol map; its name is what the
        // reader looks it up by.
        PutInt(f, map[base] >= 0 ? map[base] : base);
        PutCString(f, symbols[base].name);
    } else {
        PutInt(f, -1);
    }
    for (int i = 0; i < members; ++i) {
        PutCString(f, v->members[i].name);
        PutValue(f, &v->members[i].val);
    }
    int functions = CountFunctionMembers(v->functions);
    PutInt(f, functions);
    for (int i = 0; i < functions; ++i) {
        PutCString(f, v->functions[i].name);
        PutFunction(f, v->functions[i].val.type, &v->functions[i].val, omit);
    }
}

// The end tag, then the section's verdict: everything flushed and no
// error on the stream.
int EndSection(FILE *f)
{
    PutTag(f, "$yv$end");
    if (std::fflush(f) != 0 || std::ferror(f)) {
        s_writeFailed = true;
        YvLinkError(kLinkWritingFile, nullptr);
        return 1;
    }
    return 0;
}

} // namespace

int YvPutHeader(FILE *stream)
{
    char header[kHeaderSize] = {};
    std::snprintf(header, sizeof header, "Yv%04d", IYvVersion());
    std::fwrite(header, 1, sizeof header, stream);
    PutTag(stream, "$yv$info");
    PutInt(stream, 0);
    return EndSection(stream);
}

// The sections that follow the header, as YvPutHeader.
static int YvPutLiteralStack(FILE *stream, YvValue *literals, int count, const Omission &omit)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
        written += omit.Literal(i) != -1;
    PutTag(stream, "$yv$literals");
    PutInt(stream, written);
    for (int i = 0; i < count; ++i)
        if (omit.Literal(i) != -1)
            PutValue(stream, &literals[i]);
    return EndSection(stream);
}

static int YvPutSymbolStack(FILE *stream, YvSymbol *symbols, int count, const int *map, const Omission &omit)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
        written += map[i] != -1;
    PutTag(stream, "$yv$symbols");
    PutInt(stream, written);
    for (int i = 0; i < count; ++i) {
        if (map[i] == -1)
            continue;
        const YvSymbol &s = symbols[i];
        PutCString(stream, s.name);
        const bool support = omit.SupportSymbol(i) && s.name && s.name[0] != '@';
        if (support && (s.val.type & YVT_MASK) != YVT_LIBFUNCTION && (s.val.type & YVT_MASK) != YVT_CLASS) {
            YvValue v = s.val;
            v.type |= YVF_EXTERN;
            if ((v.type & YVT_MASK) == YVT_FUNCTION) {
                v.w2 = 0;
                PutFunction(stream, v.type, &v, omit);
            } else {
                PutValue(stream, &v);
            }
            continue;
        }
        switch (s.val.type & YVT_MASK) {
        case YVT_FUNCTION:
            PutFunction(stream, s.val.type, &s.val, omit);
            break;
        case YVT_LIBFUNCTION: {
            // Read back as a declaration that merges with the library
            // function of the reading unit; it has no entry of its own.
            YvValue v = s.val;
            v.w2 = 0;
            PutFunction(stream, kLibFunctionWritten, &v, omit);
            break;
        }
        case YVT_CLASS:
            PutClass(stream, symbols, count, map, &s.val, omit);
            break;
        default:
            PutValue(stream, &s.val);
            break;
        }
    }
    return EndSection(stream);
}

static int YvPutPcodeStack(FILE *stream, PcodeInstr *code, int count, const int *map, const Omission &omit)
{
    int symbols = YvGetSymTabCount();
    int written = 0;
    for (int i = 0; i < count; ++i)
        written += omit.Written(i);
    PutTag(stream, "$yv$pcode");
    PutInt(stream, written);
    for (int i = 0; i < count; ++i) {
        if (!omit.Written(i))
            continue;
        const uint32_t op = code[i].op;
        std::fputc(static_cast<int>(op & 0xFF), stream);
        int32_t arg = code[i].arg;
        if (IsSymbolOperand(op) && arg >= 0 && arg < symbols && map[arg] >= 0)
            arg = map[arg];
        else if (IsJumpOpcode(op))
            arg = omit.Pc(arg);
        else if (IsLiteralOperand(op) && arg >= 0)
            arg = omit.Literal(arg);
        PutInt(stream, arg);
    }
    return EndSection(stream);
}

namespace {

// The omission for the open unit: the GAUSS support source when the unit is
// a GAUSS program, nothing otherwise.  It also leaves out of the symbol map
// the support source's symbols that the written code does not use.  When
// the written code reaches into the support source other than through its
// symbols (a jump, a function entry, a class), all code and literals are
// written, and the support source's symbols still only as declarations.
bool BuildOmission(std::vector<int> *map, Omission *omit)
{
    const GaussFrontState &g = GaussState();
    if (!g.initialised || !g.support.compiledAgain)
        return true;
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    const YvSymbol *symbols = YvGetSymGloBase();
    const int symbolCount = YvGetSymTabCount();
    const int literalCount = YvGetLitStackCount();
    omit->symbolFrom = std::min(g.support.symbolFrom, symbolCount);
    omit->symbolTo = std::min(g.support.symbolTo, symbolCount);
    omit->supportFrom = std::min(g.support.codeFrom, count);
    omit->supportTo = std::min(g.support.codeTo, count);
    Omission o = *omit;
    o.codeFrom = o.supportFrom;
    o.codeTo = o.supportTo;
    const int literalFrom = std::min(g.support.literalFrom, literalCount);
    const int literalTo = std::min(g.support.literalTo, literalCount);
    auto inSupportCode = [&](int32_t pc) { return pc >= o.codeFrom && pc < o.codeTo; };

    std::vector<char> usedSymbols, usedLiterals;
    try {
        usedSymbols.assign(static_cast<size_t>(symbolCount), 0);
        usedLiterals.assign(static_cast<size_t>(literalCount), 0);
        o.literalMap.assign(static_cast<size_t>(literalCount), -1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!o.Written(i))
            continue;
        const uint32_t op = code[i].op;
        const int32_t arg = code[i].arg;
        if (IsJumpOpcode(op) && inSupportCode(arg))
            return true;
        if (IsSymbolOperand(op) && arg >= 0 && arg < symbolCount)
            usedSymbols[static_cast<size_t>(arg)] = 1;
        if (IsLiteralOperand(op) && arg >= 0 && arg < literalCount)
            usedLiterals[static_cast<size_t>(arg)] = 1;
    }
    for (int i = 0; i < symbolCount; ++i) {
        const YvValue &v = symbols[i].val;
        const int type = static_cast<int>(v.type & YVT_MASK);
        if (o.SupportSymbol(i)) {
            if (type == YVT_CLASS && usedSymbols[static_cast<size_t>(i)])
                return true;
        } else if (type == YVT_FUNCTION && !(v.type & YVF_EXTERN) && inSupportCode(v.w2)) {
            return true;
        }
    }

    int next = 0;
    for (int i = 0; i < symbolCount; ++i) {
        int &m = (*map)[static_cast<size_t>(i)];
        if (m != -1 && o.SupportSymbol(i) && !usedSymbols[static_cast<size_t>(i)])
            m = -1;
        if (m != -1)
            m = next++;
    }
    next = 0;
    for (int i = 0; i < literalCount; ++i)
        if (i < literalFrom || i >= literalTo || usedLiterals[static_cast<size_t>(i)])
            o.literalMap[static_cast<size_t>(i)] = next++;
    *omit = std::move(o);
    return true;
}

} // namespace

namespace {

// The sections of the object file, the stream left open.
void writeCode(FILE *stream)
{
    std::vector<int> map;
    Omission omit;
    if (!BuildObjectSymbolMap(&map) || !BuildOmission(&map, &omit)) {
        parseError(kErrOutOfMemory, nullptr);
        s_writeFailed = true;
        return;
    }
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    YvPutHeader(stream);
    YvPutLiteralStack(stream, YvGetLitStack(), YvGetLitStackCount(), omit);
    YvPutSymbolStack(stream, YvGetSymGloBase(), YvGetSymTabCount(), map.data(), omit);
    YvPutPcodeStack(stream, code, count, map.data(), omit);
}

} // namespace

extern "C" int IYvWriteObjectFile(const char *fileName)
{
    AtomicFile file;
    FILE *stream = file.Open(fileName);
    if (!stream)
        return YV_OBJECT_CANNOT_OPEN;
    s_writeFailed = false;
    writeCode(stream);
    const bool failed = s_writeFailed;
    s_writeFailed = false;
    if (failed)
        return YV_OBJECT_WRITE_FAILED;
    if (!file.Commit()) {
        YvLinkError(kLinkWritingFile, file.Target().c_str());
        return YV_OBJECT_WRITE_FAILED;
    }
    return YV_OBJECT_WRITTEN;
}

extern "C" void YvWriteCode(FILE *stream)
{
    writeCode(stream);
    std::fclose(stream);
}
