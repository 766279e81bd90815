// Built-ins of the GAUSS dialect: standard built-ins under their GAUSS names,
// sizes in GAUSS terms, GAUSS globals by name, the library list and the call
// of a function in an external library.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "yvcode.h"
#include "yvext.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvlinalg.h"
#include "yvnan.h"
#include "yvprob.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvsource.h"
#include "yvstdsvc.h"

using namespace builtin;

namespace {

// Builds the key under which a GAUSS global is looked up or created: the prefix followed by the
// name in lower case, so "MyVar" and "MYVAR" both give "gauss::myvar".
std::string GaussGlobalName(const char *name)
{
    std::string n = "gauss::";
    // std::tolower is defined only for values of unsigned char and EOF, and a plain char may be
    // negative, hence the inner cast.
    for (const char *p = name; *p; ++p)
        n += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return n;
}

// The temporary string lives until the end of the full expression, so the pointer from c_str()
// stays valid during the lookup. The result is null when there is no such global.
YvSymbol *FindGaussGlobal(const char *name) { return YvSymFindGlobal(GaussGlobalName(name).c_str(), nullptr, 0); }

// A deep copy that the target owns.
bool CopyValue(YvValue *dst, const YvValue *src)
{
    *dst = YvValue{};
    // A null value is stored as a plain integer; the YVF_NULL flag is not carried over to the
    // copy.
    if (src->type & YVF_NULL) {
        dst->type = YVT_INT;
        return true;
    }
    switch (YvValType(src)) {
    case YVT_INT:
    case YVT_DOUBLE:
        *dst = *src;
        // Scalars hold no storage, so the assignment copies them whole. Only the type bits are
        // kept, because flags such as YVF_OWNED describe the source and not the copy.
        dst->type = src->type & YVT_MASK;
        return true;
    case YVT_MATRIX:
        YvLibValMatDup(dst, src->mat, src->w1, src->w2);
        return true;
    case YVT_STRING:
        // The length comes from w1 and not from a terminator, so bytes after an embedded zero are
        // copied too.
        YvLibValStrMalloc(dst, src->w1);
        if (src->w1 > 0 && src->str)
            std::memcpy(dst->str, src->str, static_cast<size_t>(src->w1));
        return true;
    case YVT_ARRAY:
        // An array flagged YVF_ADDRESS is refused. Other arrays are copied element by element
        // through this same function, so nested arrays become independent at every depth, and one
        // element that cannot be copied makes the whole copy fail.
        if (src->type & YVF_ADDRESS)
            return false;
        YvLibValArrayCalloc(dst, src->w1);
        for (int i = 0; i < src->w1; ++i)
            if (!CopyValue(&dst->arr[i], &src->arr[i]))
                return false;
        return true;
    // Files, functions and other remaining types cannot be copied, which fnGaussVarput reports as
    // 0.
    default:
        return false;
    }
}

// ---- sizes ----

// The rows (rows true) or the columns of a value in GAUSS terms: 1 for a
// scalar or a string, 0 for an empty value.
int GaussExtent(const YvValue *x, bool rows)
{
    if (x->type & YVF_NULL)
        return 0;
    switch (YvValType(x)) {
    case YVT_INT:
    case YVT_DOUBLE:
    case YVT_STRING:
        return 1;
    case YVT_MATRIX:
        return rows ? x->w1 : x->w2;
    // Rows are the number of elements. Columns are the length of the first element if that is an
    // array that is not null, else 1: {{1,2,3},{4,5,6}} has 2 rows and 3 columns, {7,8} has 2 rows
    // and 1 column. Later elements are not looked at, and an array of length 0 has 0 rows but 1
    // column.
    case YVT_ARRAY:
        if (rows)
            return x->w1;
        return (x->w1 > 0 && YvValType(&x->arr[0]) == YVT_ARRAY && !(x->arr[0].type & YVF_NULL)) ? x->arr[0].w1 : 1;
    case YVT_FILE:
        return rows ? YvValRows(x) : YvValColumns(x);
    default:
        return 0;
    }
}

void fnGaussRows(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, GaussExtent(&args[0], true)); }
void fnGaussCols(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, GaussExtent(&args[0], false)); }

// ---- globals by name ----

void fnGaussVarget(YvValue *rtn, YvValue *args, int)
{
    YvSymbol *s = FindGaussGlobal(StringArg(args, 0));
    // For an unknown name rtn is left just as the caller set it up.
    if (!s)
        return;
    YvFreeByValue(rtn);
    *rtn = s->val;
    // The result shares the storage of the global. Clearing YVF_OWNED keeps the global as the one
    // owner, so that freeing the result does not free the matrix or string under it.
    rtn->type &= ~(YVF_OWNED | YVF_GLOBAL);
}

// varput(value, name): stores a deep copy of the value in the named global, creating the global if
// needed. Gives 1 on success and 0 when the symbol cannot be made or the value's type cannot be
// copied.
void fnGaussVarput(YvValue *rtn, YvValue *args, int)
{
    std::string name = GaussGlobalName(StringArg(args, 1));
    YvSymbol *s = YvSymFindGlobal(name.c_str(), nullptr, 0);
    if (!s)
        s = YvSymAppendGlobal(name.c_str(), YVF_GLOBAL | YVT_INT);
    // The copy is made before the old value is freed: args[0] may share storage with this very
    // global, for instance after a varget of the same name, and would otherwise be read after its
    // release.
    YvValue copy;
    if (!s || !CopyValue(&copy, &args[0])) {
        YvValSetInt(rtn, 0);
        return;
    }
    YvFreeByValue(&s->val);
    s->val = copy;
    s->val.type |= YVF_GLOBAL;
    // CopyValue returns bare type bits, so ownership is set here, and only for the types that hold
    // allocated storage. Without the flag the copy would not be marked as belonging to the global.
    if (YvValType(&copy) == YVT_MATRIX || YvValType(&copy) == YVT_STRING || YvValType(&copy) == YVT_ARRAY)
        s->val.type |= YVF_OWNED;
    YvValSetInt(rtn, 1);
}

// Gives the type code of the global named by the string, not of the argument itself, and NaN when
// no such global exists.
void fnGaussTypecv(YvValue *rtn, YvValue *args, int)
{
    YvSymbol *s = FindGaussGlobal(StringArg(args, 0));
    double t = DNaN();
    if (s) {
        switch (YvValType(&s->val)) {
        case YVT_STRING:
            t = 13;
            break;
        case YVT_ARRAY:
            t = 15;
            break;
        case YVT_FUNCTION:
        case YVT_LIBFUNCTION:
            // Functions are told apart by a flag on the symbol's value: 5 with YVF_GAUSS_KEYWORD,
            // 8 without it.
            t = (s->val.type & YVF_GAUSS_KEYWORD) ? 5 : 8;
            break;
        // Whatever is not a string, array or function gets 6, so integers, doubles and matrices
        // share one code.
        default:
            t = 6;
            break;
        }
    }
    YvValSetDouble(rtn, t);
}

void fnGaussStrcmp(YvValue *rtn, YvValue *args, int)
{
    int c = std::strcmp(StringArg(args, 0), StringArg(args, 1));
    // std::strcmp promises only the sign of its result, so it is reduced to exactly -1, 0 or 1.
    YvValSetInt(rtn, c < 0 ? -1 : c > 0 ? 1 : 0);
}

// Gives 1 for a NaN scalar, for a matrix with at least one NaN and for a matrix without elements.
// Other types, integers and strings among them, give 0.
void fnGaussIsmiss(YvValue *rtn, YvValue *args, int)
{
    const YvValue *x = &args[0];
    int miss = 0;
    if (Is(x, YVT_DOUBLE)) {
        miss = std::isnan(x->d);
    } else if (Is(x, YVT_MATRIX)) {
        if (x->w1 < 1 || x->w2 < 1)
            miss = 1;
        // Both loop conditions test miss, so the scan ends at the first NaN.
        for (int i = 0; i < x->w1 && !miss; ++i)
            for (int j = 0; j < x->w2 && !miss; ++j)
                miss = std::isnan(x->mat[i][j]);
    }
    YvValSetInt(rtn, miss);
}

// ---- external libraries ----

std::string &LibraryList()
{
    // A static inside the function is constructed at the first call, so the list does not depend
    // on the initialisation order of other files. It keeps its contents between built-in calls.
    static std::string s_list;
    return s_list;
}

// True exactly while the list holds text; fnGaussDlibrary changes both together, and
// FindDllFunction tests this flag before it reads the list.
bool s_haveList = false;

// dlibrary(option, names): with both strings empty it prints the list, with -a or /a it appends,
// and otherwise it replaces the list. A replacement with empty names clears it.
void fnGaussDlibrary(YvValue *rtn, YvValue *args, int)
{
    std::string option = StringArg(args, 0);
    std::string names = StringArg(args, 1);
    for (char &c : option)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (option.empty() && names.empty()) {
        YvPrintf("dlibrary is: %s\n", s_haveList ? LibraryList().c_str() : "(empty)");
    } else if (option == "-a" || option == "/a") {
        if (!names.empty()) {
            // Nothing is put between the old and the new text, so the names must bring their own
            // separators: "a.so;" followed by "b.so;" gives "a.so;b.so;".
            LibraryList() += names;
            s_haveList = true;
        }
    } else {
        LibraryList().clear();
        s_haveList = false;
        if (!names.empty()) {
            LibraryList() = names;
            s_haveList = true;
        }
    }
    YvValSetInt(rtn, 0);
}

// Must equal the number of parameters of DllFn100 and of the p[...] arguments in fnGaussDllcall;
// change all three together.
constexpr int kMaxDllArguments = 100;

using DllFn0 = long (*)();
using DllFnV = long (*)(void **);
using DllFn100 = long (*)(void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *, void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                          void *);

// Finds the function in the first library of the list that has it.
void *FindDllFunction(const char *fn, bool report)
{
    // The callers use the returned pointer without testing it, so this function relies on
    // YvRunError not coming back.
    if (!s_haveList) {
        YvLinkError(15, "no dll specified, use dlibrary");
        YvRunError(YVERR_FATAL, "dllcall failed");
    }
    const std::string &list = LibraryList();
    size_t pos = 0;
    while (pos < list.size() && list[pos] == ';')
        ++pos;
    bool someLoaded = false;
    void *found = nullptr;
    while (!found) {
        // An entry counts only when a ';' closes it, and the search ends where no further ';'
        // follows. For "a.so;;b.so;" the entries are "a.so", an empty one that is skipped, and
        // "b.so".
        size_t end = list.find(';', pos);
        if (end == std::string::npos)
            break;
        std::string entry = list.substr(pos, end - pos);
        pos = end + 1;
        if (entry.empty())
            continue;
        std::string path = entry;
        // An entry with a slash or backslash is taken as a path as it stands. A bare name is
        // looked for under yvgauss/dlib/ first and then as a file relative to the working
        // directory. The files are opened only to see whether they exist.
        if (entry.find('/') == std::string::npos && entry.find('\\') == std::string::npos) {
            char dst[1024];
            std::string name = "yvgauss/dlib/" + entry;
            if (FILE *f = YvFileOpenSearch(name.c_str(), 1, 0, dst, sizeof dst, ".so")) {
                std::fclose(f);
                path = dst;
            } else if (FILE *g = std::fopen(entry.c_str(), "rb")) {
                std::fclose(g);
            } else {
                if (report)
                    YvPrintf("%s not found\n", entry.c_str());
                continue;
            }
        }
        if (report)
            YvPrintf("searching %s for %s\n", path.c_str(), fn);
        int err = 0;
        found = GetDynamicLink(path.c_str(), fn, &err);
        // Separates a library that loaded but lacks the function from one that did not load; the
        // choice of link error after the loop depends on it.
        if (err != YV_DLL_CANNOT_LOAD)
            someLoaded = true;
        if (!found && report)
            YvPrintf("%s not found\n", fn);
    }
    InitFPU();
    if (!found) {
        if (someLoaded)
            YvLinkError(16, fn);
        else
            YvLinkError(15, list.c_str());
        YvRunError(YVERR_FATAL, "dllcall failed");
    }
    return found;
}

// dllcall(flags, name, ...): calls the library function with pointers to the remaining arguments.
// In the flags, r makes a non-zero return value an error, v passes one vector of pointers, and w
// reports the search; upper case works too. The function receives no types or sizes, and what it
// writes through the pointers changes the argument values in place.
void fnGaussDllcall(YvValue *rtn, YvValue *args, int count)
{
    std::string flags = StringArg(args, 0);
    const char *fn = StringArg(args, 1);
    bool mustBeZero = flags.find_first_of("rR") != std::string::npos;
    bool asVector = flags.find_first_of("vV") != std::string::npos;
    bool report = flags.find_first_of("wW") != std::string::npos;
    int n = count - 2;
    // One slot more than there are arguments stays null and so ends the vector for the v form: two
    // arguments give {p0, p1, null}.
    std::vector<void *> pointers(static_cast<size_t>(n > 0 ? n : 0) + 1, nullptr);
    for (int i = 0; i < n; ++i) {
        YvValue *a = &args[i + 2];
        if (a->type & YVF_NULL)
            YvRunError(YVERR_SHAPE, "illegal type for DLL");
        switch (YvValType(a)) {
        case YVT_INT: {
            // Libraries receive numbers as doubles, so an integer argument is turned into a double
            // in place. Its value is read out before the type and d are overwritten, and the other
            // flag bits are kept.
            double d = a->w1;
            a->type = (a->type & ~YVT_MASK) | YVT_DOUBLE;
            a->d = d;
            pointers[static_cast<size_t>(i)] = &a->d;
            break;
        }
        case YVT_DOUBLE:
            pointers[static_cast<size_t>(i)] = &a->d;
            break;
        case YVT_MATRIX:
            // The pointer is to the first element; a matrix without elements has no first row to
            // point to and is passed as null.
            pointers[static_cast<size_t>(i)] = (a->mat && a->w1 > 0 && a->w2 > 0) ? a->mat[0] : nullptr;
            break;
        case YVT_STRING:
            pointers[static_cast<size_t>(i)] = a->str;
            break;
        default:
            YvRunError(YVERR_SHAPE, "illegal type for DLL");
        }
    }
    // The limit holds only for separate arguments, since a vector can have any length. It is
    // checked before a library is loaded.
    if (n > kMaxDllArguments && !asVector)
        YvRunError(YVERR_SHAPE, ">100 arguments");
    void *f = FindDllFunction(fn, report);
    long result;
    // Without arguments the function is called with none, even if the v flag is given.
    if (n <= 0) {
        result = reinterpret_cast<DllFn0>(f)();
    } else if (asVector) {
        result = reinterpret_cast<DllFnV>(f)(pointers.data());
    } else {
        // One function type serves every count: 100 pointers are always passed, and with n = 3
        // p[0] to p[2] are set while p[3] to p[99] are null.
        void *p[kMaxDllArguments] = {nullptr};
        for (int i = 0; i < n; ++i)
            p[i] = pointers[static_cast<size_t>(i)];
        result = reinterpret_cast<DllFn100>(f)(
            p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15], p[16],
            p[17], p[18], p[19], p[20], p[21], p[22], p[23], p[24], p[25], p[26], p[27], p[28], p[29], p[30], p[31],
            p[32], p[33], p[34], p[35], p[36], p[37], p[38], p[39], p[40], p[41], p[42], p[43], p[44], p[45], p[46],
            p[47], p[48], p[49], p[50], p[51], p[52], p[53], p[54], p[55], p[56], p[57], p[58], p[59], p[60], p[61],
            p[62], p[63], p[64], p[65], p[66], p[67], p[68], p[69], p[70], p[71], p[72], p[73], p[74], p[75], p[76],
            p[77], p[78], p[79], p[80], p[81], p[82], p[83], p[84], p[85], p[86], p[87], p[88], p[89], p[90], p[91],
            p[92], p[93], p[94], p[95], p[96], p[97], p[98], p[99]);
    }
    // Only the int part is compared, because a function declared to return int need not set the
    // upper bits of a long. Apart from this test the return value is dropped.
    if (mustBeZero && static_cast<int>(result) != 0)
        YvRunError(YVERR_LIBRARY, "non-zero return value");
    YvValSetInt(rtn, 0);
}

void fnGaussFilesa(YvValue *rtn, YvValue *args, int)
{
    int n = 0;
    char **names = FileListByMask(StringArg(args, 0), nullptr, &n);
    YvValue out{};
    // With n = 0 the loops do nothing and the result is an array of length 0.
    YvLibValArrayCalloc(&out, n);
    for (int i = 0; i < n; ++i)
        YvValSetString(&out.arr[i], names[i]);
    // The list is allocated in two levels, so each name is freed before the array that holds them,
    // and only after all strings have been set.
    for (int i = 0; i < n; ++i)
        std::free(names[i]);
    std::free(names);
    GiveResult(rtn, out);
}

// Inverses through the kernel slots, for a build whose standard package has
// no inverse built-ins yet: the integer 0 when the matrix is singular.
void Inverse(YvValue *rtn, YvValue *args, int (*kernel)(double **, int))
{
    MatrixArg(args, 0);
    YvLibCheckSquareMatrix(args, 0, 0);
    // The kernel overwrites its matrix, so it works on a copy and the argument stays unchanged. A
    // 0 x 0 matrix skips the kernel and is returned as it is.
    Mat m = CopyOf(&args[0]);
    if (m.r > 0 && KernelCode(kernel(m.v.mat, m.r)) != 0) {
        YvValSetInt(rtn, 0);
        return;
    }
    m.Give(rtn);
}

void fnGaussInv(YvValue *rtn, YvValue *args, int) { Inverse(rtn, args, IInvert); }
void fnGaussInvpd(YvValue *rtn, YvValue *args, int) { Inverse(rtn, args, ISymInv); }

// Standard built-ins under GAUSS names: GAUSS name, fixed arguments, more
// allowed, the standard registration name.
struct SharedName {
    // The arrays hold the longest names exactly: "gauss::toeplitz" has 15 characters and
    // "determinant" 11, each plus the final zero. A longer name needs a larger array.
    char gaussName[16];
    int fixed;
    int more;
    char standardName[12];
};

// The GAUSS meaning can differ from the equal standard name: gauss::log is log10 while gauss::ln
// is log, and gauss::int is floor, so -2.5 gives -3 there but -2 with gauss::trunc.
const SharedName kShared[] = {
    {"gauss::abs", 1, 0, "fabs"},
    {"gauss::arccos", 1, 0, "acos"},
    {"gauss::arcsin", 1, 0, "asin"},
    {"gauss::arctan", 1, 0, "atan"},
    {"gauss::atan", 1, 0, "atan"},
    {"gauss::arctan2", 2, 0, "atan2"},
    {"gauss::atan2", 2, 0, "atan2"},
    {"gauss::cdfchic", 2, 0, "tailchi"},
    {"gauss::cdfchii", 2, 0, "quanchi"},
    {"gauss::cdffc", 3, 0, "tailf"},
    {"gauss::cdfn", 1, 0, "probn"},
    {"gauss::cdfnc", 1, 0, "tailn"},
    {"gauss::cdfni", 1, 0, "quann"},
    {"gauss::cdftc", 2, 0, "tailt"},
    {"gauss::ceil", 1, 0, "ceil"},
    {"gauss::floor", 1, 0, "floor"},
    {"gauss::round", 1, 0, "round"},
    {"gauss::trunc", 1, 0, "trunc"},
    {"gauss::int", 1, 0, "floor"},
    {"gauss::cos", 1, 0, "cos"},
    {"gauss::cosh", 1, 0, "cosh"},
    {"gauss::sin", 1, 0, "sin"},
    {"gauss::sinh", 1, 0, "sinh"},
    {"gauss::tan", 1, 0, "tan"},
    {"gauss::tanh", 1, 0, "tanh"},
    {"gauss::exp", 1, 0, "exp"},
    {"gauss::sqrt", 1, 0, "sqrt"},
    {"gauss::erf", 1, 0, "erf"},
    {"gauss::ln", 1, 0, "log"},
    {"gauss::log", 1, 0, "log10"},
    {"gauss::gamma", 1, 0, "gammafact"},
    {"gauss::fmod", 2, 0, "fmod"},
    {"gauss::det", 1, 0, "determinant"},
    {"gauss::inv", 1, 0, "invert"},
    {"gauss::invpd", 1, 0, "invertsym"},
    {"gauss::rank", 1, 0, "rank"},
    {"gauss::diagrv", 2, 0, "setdiagonal"},
    {"gauss::eye", 1, 0, "unit"},
    {"gauss::feq", 2, 0, "isfeq"},
    {"gauss::lowmat", 1, 0, "lower"},
    {"gauss::upmat", 1, 0, "upper"},
    {"gauss::meanc", 1, 0, "meanc"},
    {"gauss::median", 1, 0, "quantilec"},
    {"gauss::ones", 2, 0, "ones"},
    {"gauss::zeros", 1, 1, "zeros"},
    {"gauss::pdfn", 1, 0, "densn"},
    {"gauss::rev", 1, 0, "reversec"},
    {"gauss::rndn", 2, 0, "rann"},
    {"gauss::rndu", 2, 0, "ranu"},
    {"gauss::hsec", 0, 0, "timer"},
    {"gauss::toeplitz", 1, 0, "toeplitz"},
};

// The function a built-in is registered with (the packages before this one
// are registered already); null when there is none.
YvLibFunction RegisteredFunction(const char *name)
{
    // A local symbol carries the name through the linker's lookup, so asking for a function adds
    // nothing to the global symbols.
    YvSymbol scratch{};
    scratch.name = const_cast<char *>(name);
    scratch.val.type = YVT_INT;
    if (!FYvLinkIntFunction(&scratch))
        return nullptr;
    return scratch.val.fn;
}

// The normal distribution for a build whose probability package is not
// registered yet.
void fnGaussCdfn(YvValue *rtn, YvValue *args, int) { ElementRunBuiltin(rtn, args, DProbNormal, probNormalElements); }
void fnGaussCdfnc(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, &args[0], DTailProbNormal); }
void fnGaussCdfni(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, &args[0], DQuanNormal); }
void fnGaussPdfn(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, &args[0], DDensNormal); }
void fnGaussGamma(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, &args[0], DGamma); }

// Used where the shared built-in is not registered.
struct Fallback {
    // The complete registration string, with one c before the $ for each fixed argument, unlike
    // SharedName, whose string is put together at registration.
    const char *registration;
    const char *standardName;
    YvLibFunction fn;
};

// Each standardName must be the one kShared gives for the same GAUSS name; then exactly one of the
// two registrations takes place.
const Fallback kFallbacks[] = {
    {"c$gauss::inv", "invert", fnGaussInv},        {"c$gauss::invpd", "invertsym", fnGaussInvpd},
    {"c$gauss::cdfn", "probn", fnGaussCdfn},       {"c$gauss::cdfnc", "tailn", fnGaussCdfnc},
    {"c$gauss::cdfni", "quann", fnGaussCdfni},     {"c$gauss::pdfn", "densn", fnGaussPdfn},
    {"c$gauss::gamma", "gammafact", fnGaussGamma},
};

// The last field is 1 only for dllcall, which takes further arguments after its two fixed ones.
const BuiltinEntry kGaussBuiltinEntries[] = {
    {"cc$gauss::__strcmp__", fnGaussStrcmp, 0}, {"c$gauss::__typecv__", fnGaussTypecv, 0},
    {"c$gauss::cols", fnGaussCols, 0},          {"cc$gauss::dlibrary", fnGaussDlibrary, 0},
    {"cc$gauss::dllcall", fnGaussDllcall, 1},   {"c$gauss::ismiss", fnGaussIsmiss, 0},
    {"c$gauss::rows", fnGaussRows, 0},          {"c$gauss::varget", fnGaussVarget, 0},
    {"cc$gauss::varput", fnGaussVarput, 0},
};

} // namespace

const BuiltinTable kGaussBuiltins{kGaussBuiltinEntries};

// A table of its own, which YvAddLibGaussStd does not register.
const BuiltinEntry kGaussFilesaEntries[] = {{"c$gauss::filesa", fnGaussFilesa, 0}};
const BuiltinTable kGaussFilesaBuiltins{kGaussFilesaEntries};

// Registers the GAUSS names. It has to run after the standard packages, because the functions are
// looked up at this moment: a shared name whose standard built-in is not found is passed over, and
// gets a function only if kFallbacks has one.
extern "C" void YvAddLibGaussStd(void)
{
    for (const SharedName &s : kShared) {
        YvLibFunction fn = RegisteredFunction(s.standardName);
        if (!fn)
            continue;
        // Writes one c per fixed argument: gauss::atan2 with fixed 2 becomes "cc$gauss::atan2",
        // and gauss::hsec with fixed 0 becomes "$gauss::hsec".
        std::string reg(static_cast<size_t>(s.fixed), 'c');
        reg += '$';
        reg += s.gaussName;
        FYvLibAddFunction(reg.c_str(), fn, s.more);
    }
    YvRegisterBuiltins(kGaussBuiltins);
    YvRegisterBuiltins(kGaussEigenBuiltins);
    for (const Fallback &f : kFallbacks)
        if (!RegisteredFunction(f.standardName))
            FYvLibAddFunction(f.registration, f.fn, 0);
}
