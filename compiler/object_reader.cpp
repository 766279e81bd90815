// Object-file reader: checks the header and tags, reads literals, symbols
// and p-code back field by field, relocates operands, and appends a whole
// file to the open code unit.  Nothing read is trusted: every count and
// length is checked against the bytes left in the file before anything is
// allocated, and every operand against the tables it refers to.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "compiler/compiler_internal.h"
#include "compiler/object_internal.h"
#include "yvbinio.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvmain.h"
#include "yvmatrix.h"
#include "yvruntime.h"
#include "yvtokens.h"

namespace {

constexpr int kHeaderSize = 32;
constexpr int kMaxTagLength = 60;
// Arrays nest at most this deep; deeper nesting is a damaged file.
constexpr int kMaxValueDepth = 256;
// Fewest bytes each record takes in the file.
constexpr int64_t kMinValueBytes = 4;       // type word
constexpr int64_t kMinSymbolBytes = 8;      // name length, type word
constexpr int64_t kMinInstructionBytes = 5; // opcode byte, operand
constexpr int64_t kMinMemberBytes = 8;      // name length, type word
constexpr int64_t kMinFunctionMemberBytes = 20;

// Flags a record in a file may carry. The others describe states only a
// running program makes (views, references, index lists, bound members);
// YVF_OWNED is the reader's to set, by what it allocated.
constexpr uint32_t kFileFlags = YVF_NULL | YVF_EXTERN | YVF_STATIC | YVF_CONST | YVF_GLOBAL | YVF_ARG | YVF_OWNED |
    YVF_MEMBER | YVF_INLINE | YVF_VIRTUAL | YVF_GAUSS_KEYWORD | YVF_PUBLIC | YVF_UNIT_STATIC;

// What the sections of the file being read have told so far, so that later
// sections can check their operands against it.
struct ObjectLoadState {
    int literalCount = 0;  // literals the file holds
    int symbolCount = 0;   // symbols the file holds
    int64_t maxEntry = -1; // largest entry of a defined function in the file
};

ObjectLoadState s_load;

// Outcome of reading one item: fine, the file ended early, or the file
// holds something no writer makes.
enum class Rd { Ok, Eof, Bad };

void Report(Rd r, const char *name = nullptr) { YvLinkError(r == Rd::Eof ? kLinkUnexpectedEof : kLinkFileError, name); }

[[noreturn]] void OutOfMemory()
{
    YvLinkError(kLinkOutOfMemory, nullptr);
    // The reporter ends the process for this code; should it return, stop
    // here all the same.
    YvFatalError();
}

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
struct CloseDeleter {
    void operator()(FILE *f) const { std::fclose(f); }
};

void *Allocate(size_t n)
{
    void *p = std::calloc(n ? n : 1, 1);
    if (!p)
        OutOfMemory();
    return p;
}

// A stream with its end known, so that counts can be checked against it.
class In {
public:
    explicit In(FILE *f) : f_(f)
    {
        long pos = std::ftell(f);
        if (pos >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
            end_ = std::ftell(f);
            if (std::fseek(f, pos, SEEK_SET) != 0)
                end_ = -1;
        }
    }

    FILE *File() const { return f_; }

    // Bytes left, or 0 when that cannot be told (nothing is allocated then).
    int64_t Remaining() const
    {
        long pos = std::ftell(f_);
        if (end_ < 0 || pos < 0 || pos > end_)
            return 0;
        return static_cast<int64_t>(end_) - pos;
    }

    // Whether n records of at least each bytes can still follow.
    bool Holds(int64_t n, int64_t each) const { return n <= Remaining() / each; }

    Rd Int(int32_t *out)
    {
        int v = 0;
        if (!ReadIntLittleEndian(&v, f_))
            return Rd::Eof;
        *out = v;
        return Rd::Ok;
    }

    Rd Word(uint32_t *out)
    {
        int32_t v = 0;
        Rd r = Int(&v);
        *out = static_cast<uint32_t>(v);
        return r;
    }

    Rd Bytes(void *p, size_t n) { return std::fread(p, 1, n, f_) == n ? Rd::Ok : Rd::Eof; }

private:
    FILE *f_;
    long end_ = -1;
};

#define TRY(expr)                                                                                                      \
    do {                                                                                                               \
        Rd r_ = (expr);                                                                                                \
        if (r_ != Rd::Ok)                                                                                              \
            return r_;                                                                                                 \
    } while (0)

// n bytes of text and a terminator the reader puts in itself.
Rd ReadText(In &in, int32_t n, char **out)
{
    if (!in.Holds(static_cast<int64_t>(n) + 1, 1))
        return Rd::Eof;
    auto *text = static_cast<char *>(Allocate(static_cast<size_t>(n) + 1));
    Rd r = in.Bytes(text, static_cast<size_t>(n) + 1);
    text[n] = '\0';
    if (r != Rd::Ok) {
        std::free(text);
        return r;
    }
    *out = text;
    return Rd::Ok;
}

// A C-string: null for length 0.
Rd ReadCString(In &in, char **out)
{
    *out = nullptr;
    int32_t n = 0;
    TRY(in.Int(&n));
    if (n < 0)
        return Rd::Bad;
    if (n == 0)
        return Rd::Ok;
    return ReadText(in, n, out);
}

Rd ReadTag(In &in, const char *expected)
{
    int32_t n = 0;
    TRY(in.Int(&n));
    if (n <= 0 || n > kMaxTagLength)
        return Rd::Bad;
    char text[kMaxTagLength + 1];
    TRY(in.Bytes(text, static_cast<size_t>(n) + 1));
    return static_cast<size_t>(n) == std::strlen(expected) && std::memcmp(text, expected, n) == 0 ? Rd::Ok : Rd::Bad;
}

Rd ReadValueBody(In &in, YvValue *v, int depth);

// A type word a file may hold for a record of the given types (a bit per
// type code).
bool FileTypeWord(uint32_t word, unsigned types)
{
    return (word & ~(YVT_MASK | kFileFlags)) == 0 && (types >> (word & YVT_MASK) & 1u) != 0;
}

constexpr unsigned TypeBit(int type) { return 1u << type; }
// Type 0 is a declared variable that was never given a value.
constexpr unsigned kValueTypes = TypeBit(0) | TypeBit(YVT_INT) | TypeBit(YVT_DOUBLE) | TypeBit(YVT_MATRIX) |
    TypeBit(YVT_STRING) | TypeBit(YVT_ARRAY) | TypeBit(YVT_IMPORT);
// An import names a file for the compiler: only a literal is one.
constexpr unsigned kDataTypes = kValueTypes & ~TypeBit(YVT_IMPORT);

// A value owns exactly the storage the reader allocated for it, whatever
// the file said.
void SettleOwnership(YvValue *v)
{
    bool storage = false;
    switch (v->type & YVT_MASK) {
    case YVT_MATRIX:
        storage = v->mat != nullptr;
        break;
    case YVT_STRING:
    case YVT_IMPORT:
        storage = v->str != nullptr;
        break;
    case YVT_ARRAY:
        storage = v->arr != nullptr;
        break;
    default:
        break;
    }
    v->type = storage ? v->type | YVF_OWNED : v->type & ~YVF_OWNED;
}

Rd ReadValue(In &in, YvValue *v, int depth)
{
    std::memset(static_cast<void *>(v), 0, sizeof *v);
    uint32_t word = 0;
    TRY(in.Word(&word));
    // An array's reference flag is cleared below: its target was written
    // as its only element.
    const unsigned types = depth == 0 ? kValueTypes : kDataTypes;
    if (!FileTypeWord(word & ~YVF_ADDRESS, types) || ((word & YVF_ADDRESS) && (word & YVT_MASK) != YVT_ARRAY))
        return Rd::Bad;
    v->type = word;
    Rd r = ReadValueBody(in, v, depth);
    SettleOwnership(v);
    return r;
}

Rd ReadMatrix(In &in, YvValue *v)
{
    int32_t rows = 0, cols = 0;
    TRY(in.Int(&rows));
    TRY(in.Int(&cols));
    v->w2 = cols;
    if (rows < 1)
        return Rd::Ok;
    if (cols < 0)
        return Rd::Bad;
    v->w1 = rows;
    if (cols == 0)
        return Rd::Ok;
    if (!in.Holds(static_cast<int64_t>(rows) * cols, 8))
        return Rd::Eof;
    double **m = MatAllocBlock(rows, cols);
    if (!m)
        OutOfMemory();
    v->mat = m;
    for (int i = 0; i < rows; ++i)
        if (ReadVecLittleEndian(m[i], cols, in.File()) != cols)
            return Rd::Eof;
    return Rd::Ok;
}

Rd ReadArray(In &in, YvValue *v, int depth)
{
    // Elements are stored in the file, never a reference to elsewhere.
    v->type &= ~YVF_ADDRESS;
    int32_t n = 0;
    TRY(in.Int(&n));
    if (n < 1)
        return Rd::Ok;
    if (depth >= kMaxValueDepth)
        return Rd::Bad;
    if (!in.Holds(n, kMinValueBytes))
        return Rd::Eof;
    v->arr = static_cast<YvValue *>(Allocate(static_cast<size_t>(n) * sizeof(YvValue)));
    v->w1 = n; // zeroed elements free nothing if reading stops early
    for (int i = 0; i < n; ++i)
        TRY(ReadValue(in, &v->arr[i], depth + 1));
    return Rd::Ok;
}

Rd ReadValueBody(In &in, YvValue *v, int depth)
{
    int type = static_cast<int>(v->type & YVT_MASK);
    if ((v->type & YVF_NULL) || type >= 13)
        return Rd::Ok;
    switch (type) {
    case YVT_INT:
        return in.Int(&v->w1);
    case YVT_DOUBLE: {
        double d = 0;
        TRY(ReadTypeLittleEndian(&d, 8, in.File()) ? Rd::Ok : Rd::Eof);
        v->d = d;
        return Rd::Ok;
    }
    case YVT_MATRIX:
        return ReadMatrix(in, v);
    case YVT_STRING: {
        int32_t n = 0;
        TRY(in.Int(&n));
        if (n <= 0)
            return Rd::Ok;
        TRY(ReadText(in, n, &v->str));
        v->w1 = n;
        return Rd::Ok;
    }
    case YVT_ARRAY:
        return ReadArray(in, v, depth);
    case YVT_IMPORT:
        TRY(in.Int(&v->w2));
        TRY(in.Int(&v->w3));
        return ReadCString(in, &v->str);
    default:
        return Rd::Ok;
    }
}

// Argument count, entry and signature of a function whose type word is
// read; a defined function's entry moves by the code base. The count is at
// least -INT_MAX, so that its size can be taken, and the signature has at
// least a character for each declared argument, which a call reads.
Rd ReadFunctionBody(In &in, YvValue *v, int codeBase)
{
    if (!FileTypeWord(v->type & ~YVF_OWNED, TypeBit(YVT_FUNCTION)) || (v->type & YVF_OWNED))
        return Rd::Bad;
    TRY(in.Int(&v->w1));
    TRY(in.Int(&v->w2));
    TRY(ReadCString(in, &v->sig));
    if (v->w1 == INT32_MIN || (v->sig && std::strlen(v->sig) < static_cast<size_t>(std::abs(v->w1))))
        return Rd::Bad;
    if (!(v->type & YVF_EXTERN)) {
        if (v->w2 < 0 || v->w2 > INT32_MAX - codeBase)
            return Rd::Bad;
        if (v->w2 > s_load.maxEntry)
            s_load.maxEntry = v->w2;
        v->w2 += codeBase;
    }
    return Rd::Ok;
}

// The member tables of a class: data members, then function members (the
// table ends with a record without a name).
Rd ReadClassBody(In &in, YvValue *v, int codeBase, char **baseName)
{
    int32_t members = 0, base = 0;
    TRY(in.Int(&members));
    TRY(in.Int(&base));
    v->w2 = base == -1 ? -1 : 0;
    v->w3 = -1;
    if (base != -1)
        TRY(ReadCString(in, baseName));
    if (members < 0)
        return Rd::Bad;
    if (!in.Holds(members, kMinMemberBytes))
        return Rd::Eof;
    if (members > 0) {
        v->members = static_cast<YvSymbol *>(Allocate(static_cast<size_t>(members) * sizeof(YvSymbol)));
        v->w1 = members;
    }
    for (int i = 0; i < members; ++i) {
        TRY(ReadCString(in, &v->members[i].name));
        TRY(ReadValue(in, &v->members[i].val, 1));
    }
    int32_t functions = 0;
    TRY(in.Int(&functions));
    if (functions < 0)
        return Rd::Bad;
    if (!in.Holds(functions, kMinFunctionMemberBytes))
        return Rd::Eof;
    v->functions = static_cast<YvSymbol *>(Allocate((static_cast<size_t>(functions) + 1) * sizeof(YvSymbol)));
    for (int i = 0; i < functions; ++i) {
        YvSymbol &f = v->functions[i];
        TRY(ReadCString(in, &f.name));
        if (!f.name) // a nameless member would end the table early
            f.name = static_cast<char *>(Allocate(1));
        // Until the word is known to be a function's, the record stays one
        // that frees its signature.
        f.val.type = YVT_FUNCTION;
        uint32_t word = 0;
        TRY(in.Word(&word));
        if ((word & YVT_MASK) != YVT_FUNCTION)
            return Rd::Bad;
        f.val.type = word & ~YVF_NULL;
        TRY(ReadFunctionBody(in, &f.val, codeBase));
    }
    return Rd::Ok;
}

// One file symbol: its name, value and (for a class) base class name.
struct FileSymbol {
    char *name = nullptr;
    YvValue val{};
    char *baseName = nullptr;

    ~FileSymbol()
    {
        std::free(name);
        YvFreeValue(&val);
        std::free(baseName);
    }
};

Rd ReadSymbol(In &in, FileSymbol *s, int codeBase)
{
    TRY(ReadCString(in, &s->name));
    uint32_t word = 0;
    TRY(in.Word(&word));
    switch (word & YVT_MASK) {
    case YVT_FUNCTION:
        s->val.type = word & ~YVF_NULL;
        return ReadFunctionBody(in, &s->val, codeBase);
    case YVT_CLASS:
        if (!FileTypeWord(word, TypeBit(YVT_CLASS)) || (word & YVF_OWNED))
            return Rd::Bad;
        s->val.type = word & ~YVF_NULL;
        return ReadClassBody(in, &s->val, codeBase, &s->baseName);
    default:
        // Library functions are written as declared functions; a bound one,
        // a vector, a range or a stream cannot come from a file.
        if (!FileTypeWord(word & ~YVF_ADDRESS, kDataTypes) || ((word & YVF_ADDRESS) && (word & YVT_MASK) != YVT_ARRAY))
            return Rd::Bad;
        s->val.type = word;
        Rd r = ReadValueBody(in, &s->val, 0);
        SettleOwnership(&s->val);
        return r;
    }
}

// The tag of a section and its count, checked against the bytes left.
int ReadSectionSize(FILE *stream, const char *tag, int64_t eachBytes)
{
    In in(stream);
    Rd r = ReadTag(in, tag);
    int32_t n = 0;
    if (r == Rd::Ok)
        r = in.Int(&n);
    if (r == Rd::Ok && n < 0)
        r = Rd::Bad;
    if (r == Rd::Ok && !in.Holds(n, eachBytes))
        r = Rd::Eof;
    if (r != Rd::Ok) {
        Report(r);
        return -1;
    }
    return n;
}

int EndSection(In &in)
{
    Rd r = ReadTag(in, "$yv$end");
    if (r != Rd::Ok)
        Report(r);
    return IYvGetLinkErrors();
}

bool IsKnownOpcode(uint32_t op) { return std::strcmp(SYvPcodeMnemonic(static_cast<int>(op)), "???") != 0; }

// Relocates one operand of the file's code into the reading unit; false
// when it points outside what the file holds.
bool Relocate(PcodeInstr *ins, int count, int codeBase, int literalBase, const int *map)
{
    int32_t a = ins->arg;
    if (IsJumpOpcode(ins->op)) {
        if (a < 0 || a > count)
            return false;
        ins->arg = a + codeBase;
    } else if (IsSymbolOperand(ins->op)) {
        if (!map || a < 0 || a >= s_load.symbolCount)
            return false;
        ins->arg = map[a];
    } else if (IsLiteralOperand(ins->op) && !(ins->op == YVOP_ELT && a < 0)) {
        // A negative ELT forgets names and refers to no literal.
        if (a < 0 || a >= s_load.literalCount)
            return false;
        ins->arg = a + literalBase;
    }
    return true;
}

} // namespace

extern "C" {

int FYvGetHeader(FILE *stream, const char *fileName)
{
    YvResetLinkErrors();
    s_load = ObjectLoadState();
    In in(stream);
    char header[kHeaderSize] = {};
    size_t got = std::fread(header, 1, sizeof header, stream);
    if (got < 2 || header[0] != 'Y' || header[1] != 'v') {
        YvLinkError(kLinkNotObjectFile, fileName);
        return 0;
    }
    if (got < sizeof header) {
        YvLinkError(kLinkUnexpectedEof, fileName);
        return 0;
    }
    const int libraryMajor = IYvVersion() / 100;
    char digits[3] = {header[2], header[3], 0};
    int major = 0;
    if (std::sscanf(digits, "%2d", &major) != 1)
        major = -1;
    if (major == libraryMajor - 1) {
        YvLinkWarning(kLinkRecompile, fileName);
    } else if (major != libraryMajor && !(libraryMajor == 4 && major == 5)) {
        YvLinkError(kLinkRecompile, fileName);
        return 0;
    }
    char *info = nullptr;
    Rd r = ReadTag(in, "$yv$info");
    if (r == Rd::Ok)
        r = ReadCString(in, &info);
    std::free(info);
    if (r == Rd::Ok)
        r = ReadTag(in, "$yv$end");
    if (r != Rd::Ok) {
        Report(r);
        return 0;
    }
    return 1;
}

int IYvGetLiteralStackSize(FILE *stream) { return ReadSectionSize(stream, "$yv$literals", kMinValueBytes); }

int IYvGetLiteralStack(FILE *stream, int count, YvValue *table, int *literalCount)
{
    In in(stream);
    YvValue *first = table + *literalCount;
    for (int i = 0; i < count; ++i) {
        Rd r = ReadValue(in, &first[i], 0);
        first[i].type &= ~YVF_OWNED; // the literal table frees its values itself
        if (r != Rd::Ok) {
            // Freed and cleared: the caller may free the table again.
            for (int k = i; k >= 0; --k) {
                YvFreeValue(&first[k]);
                first[k] = YvValue{};
            }
            Report(r);
            return IYvGetLinkErrors();
        }
    }
    s_load.literalCount = count;
    *literalCount += count;
    return EndSection(in);
}

int IYvGetSymbolStackSize(FILE *stream) { return ReadSectionSize(stream, "$yv$symbols", kMinSymbolBytes); }

int IYvGetSymbolStack(FILE *stream, int count, int codeBase, int **map)
{
    In in(stream);
    *map = nullptr;
    // Freed however the reading ends, a fatal error included.
    std::unique_ptr<int, FreeDeleter> m(
        static_cast<int *>(Allocate(static_cast<size_t>(count > 0 ? count : 1) * sizeof(int))));
    for (int i = 0; i < count; ++i) {
        FileSymbol s;
        Rd r = ReadSymbol(in, &s, codeBase);
        if (r != Rd::Ok) {
            Report(r, s.name);
            return IYvGetLinkErrors();
        }
        m.get()[i] = IObjMergeSymbol(s.name, &s.val, s.baseName);
        s.name = nullptr; // the merge took the name and the value
        std::memset(static_cast<void *>(&s.val), 0, sizeof s.val);
    }
    s_load.symbolCount = count;
    *map = m.release();
    return EndSection(in);
}

int IYvGetPcodeStackSize(FILE *stream) { return ReadSectionSize(stream, "$yv$pcode", kMinInstructionBytes); }

int IYvGetPcodeStack(FILE *stream, int count, PcodeInstr *code, int *codeCount, int literalBase, int *map)
{
    In in(stream);
    int codeBase = *codeCount;
    Rd r = Rd::Ok;
    for (int i = 0; i < count && r == Rd::Ok; ++i) {
        int op = std::fgetc(stream);
        int32_t arg = 0;
        if (op == EOF || in.Int(&arg) != Rd::Ok) {
            r = Rd::Eof;
            break;
        }
        PcodeInstr ins{static_cast<uint32_t>(op), arg};
        if (!IsKnownOpcode(ins.op) || !Relocate(&ins, count, codeBase, literalBase, map))
            r = Rd::Bad;
        code[codeBase + i] = ins;
    }
    std::free(map);
    if (r == Rd::Ok && s_load.maxEntry >= count)
        r = Rd::Bad; // a function starts outside the file's code
    if (r != Rd::Ok) {
        Report(r);
        return IYvGetLinkErrors();
    }
    *codeCount += count;
    return EndSection(in);
}

int IYvLoadObjectFile(FILE *stream, const char *fileName)
{
    // The stream is closed however the load ends: a fatal error (out of
    // memory, a table full) goes past the end of this function in a host
    // whose exit hook returns to it.
    const std::unique_ptr<FILE, CloseDeleter> file(stream);
    ParsePos pos;
    getParsePos(&pos);
    const int codeBase = iPcodeCount();
    const int literalBase = YvGetLitStackCount();
    int errors = 1;
    do {
        if (!FYvGetHeader(stream, fileName))
            break;
        // Literals are read aside and then appended to the table.
        int n = IYvGetLiteralStackSize(stream);
        if (n < 0)
            break;
        std::vector<YvValue> literals;
        try {
            literals.resize(static_cast<size_t>(n));
        } catch (const std::bad_alloc &) {
            OutOfMemory();
        }
        // Until the table holds them, the values read so far are freed here
        // however the load ends. Those not read yet are empty.
        size_t pushed = 0;
        struct Unpushed {
            std::vector<YvValue> &values;
            const size_t &pushed;
            ~Unpushed()
            {
                for (size_t i = pushed; i < values.size(); ++i)
                    YvFreeValue(&values[i]);
            }
        } unpushed{literals, pushed};
        int read = 0;
        IYvGetLiteralStack(stream, n, literals.data(), &read);
        if (read != n)
            break;
        checkLiteralBufferSize(n);
        for (const YvValue &v : literals) {
            iPushLiteralValue(&v);
            ++pushed;
        }

        int m = IYvGetSymbolStackSize(stream);
        if (m < 0)
            break;
        checkSymbolTableSize(m);
        int *symbolMap = nullptr;
        IYvGetSymbolStack(stream, m, codeBase, &symbolMap);
        std::unique_ptr<int, FreeDeleter> map(symbolMap);
        if (!map)
            break;

        int p = IYvGetPcodeStackSize(stream);
        if (p < 0)
            break;
        checkCodeBufferSize(p);
        int codeCount = codeBase;
        IYvGetPcodeStack(stream, p, PYvGetPcode(nullptr), &codeCount, literalBase, map.release());
        if (codeCount != codeBase + p)
            break;
        if (IObjVerifyPcode(codeBase, codeCount) >= 0) {
            YvLinkError(kLinkInvalidCode, fileName);
            break;
        }
        // The instructions already stand in the buffer; emitting each in
        // its own place makes them part of the unit.  Every one is marked a
        // jump target and the optimiser is off, so nothing is rewritten.
        ParseState &ps = YvParseState();
        int optimize = ps.fOptimize;
        ps.fOptimize = 0;
        PcodeInstr *code = PYvGetPcode(nullptr);
        for (int i = codeBase; i < codeCount; ++i) {
            iMarkJumpTarget();
            iEmitPcode(static_cast<int>(code[i].op), code[i].arg);
        }
        iMarkJumpTarget();
        ps.fOptimize = optimize;
        errors = IYvGetLinkErrors();
    } while (false);
    if (errors) {
        errors = IYvGetLinkErrors() > 0 ? IYvGetLinkErrors() : 1;
        setParsePos(&pos);
    }
    return errors;
}

} // extern "C"

namespace {

// Imports that find an object file read it with the loader above.
const bool s_readerInstalled = (SetYvObjectFileReader(IYvLoadObjectFile), true);

} // namespace
