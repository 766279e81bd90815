// Compile-time evaluation of constant expressions (initialisers, enumeration
// values, dimensions, matrix constant elements) into values; no code is
// emitted.  Only int and double take part in arithmetic.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "compiler/compiler_internal.h"
#include "image/scalar_kernels.h"
#include "image/values.h"
#include "yvmatrix.h"
#include "yvnan.h"
#include "yvscan.h"

// Evaluates constant expressions by recursive descent, computing each value as its tokens are
// read. Control runs from vDoConstExpression (+ and -) through vDoConstMult (* and /) and
// vDoConstUnary (signs and ^) to vDoConstPrimary, which reads literals, named constants, arrays
// and parentheses. Each level leaves its result in the caller's value; applyBinary brings two
// operands to a common type and folds the right one into the left. Operands sit in HeldValue
// objects, because parseError can throw. After many errors the value becomes 1 and parsing
// continues.
static void vDoConstMult(YvValue *v);
static void vDoConstUnary(YvValue *v);
static void vDoConstPrimary(YvValue *v);
static bool opBinaryConvert(int op, YvValue *left, YvValue *right);

namespace {

int typeOf(const YvValue *v) { return static_cast<int>(v->type & YVT_MASK); }

// Deep copy of a constant (the value of a const symbol).
bool copyConstant(YvValue *dst, const YvValue *src)
{
    *dst = *src;
    // The copy belongs to the expression, so flags describing the symbol's storage are taken off.
    // YVF_CONST stays, and vDoConstPrimary removes it.
    dst->type &= ~(YVF_GLOBAL | YVF_OWNED | YVF_UNIT_STATIC | YVF_EXTERN);
    switch (typeOf(src)) {
    case YVT_STRING:
        if (src->str) {
            dst->str = static_cast<char *>(std::malloc(static_cast<size_t>(src->w1) + 1));
            if (!dst->str)
                return false;
            // w1 is the length without the terminator, so a string of 2 characters copies 3 bytes.
            // Copying by length keeps zero bytes inside the string.
            std::memcpy(dst->str, src->str, static_cast<size_t>(src->w1) + 1);
        }
        return true;
    case YVT_MATRIX:
        if (src->mat && src->w1 > 0 && src->w2 > 0) {
            dst->mat = MatDup(src->mat, src->w1, src->w2);
            return dst->mat != nullptr;
        }
        return true;
    case YVT_ARRAY:
        if (src->arr && src->w1 > 0) {
            // Zeroed elements matter when a later copy fails: the caller can still clear the whole
            // array, as the elements not reached hold no pointers.
            dst->arr = static_cast<YvValue *>(std::calloc(static_cast<size_t>(src->w1), sizeof(YvValue)));
            if (!dst->arr)
                return false;
            for (int i = 0; i < src->w1; ++i)
                if (!copyConstant(dst->arr + i, src->arr + i))
                    return false;
        }
        return true;
    default:
        return true;
    }
}

// int ^ int as the run time computes it; 0 to a negative power is an error
// here, with the int 1 as its value.
void intPower(YvValue *v, int b, int e)
{
    if (IsNegativePowerOfZero(b, e)) {
        parseError(kErrDivideByZero, SYvTokenName(YVTK_POW));
        OverwriteWithInt(v, 1);
        return;
    }
    OverwriteWithIntPower(v, b, e);
}

// Leaves the result in left. When an operand is not a number, left keeps its value and right is
// emptied.
void applyBinary(int op, YvValue *left, YvValue *right)
{
    if (!opBinaryConvert(op, left, right)) {
        vConstClear(right);
        return;
    }
    // After the conversion both sides have the same type, so looking at left is enough.
    const bool ints = typeOf(left) == YVT_INT;
    if (op == YVTK_POW) {
        if (ints)
            intPower(left, left->w1, right->w1);
        else
            OverwriteWithDouble(left, DoublePower(left->d, right->d));
        return;
    }
    // A division by zero is an error here, with 1 as its value.
    if (op == YVTK_DIV && (ints ? right->w1 == 0 : right->d == 0.0)) {
        parseError(kErrDivideByZero, nullptr);
        if (ints)
            OverwriteWithInt(left, 1);
        else
            OverwriteWithDouble(left, 1.0);
        return;
    }
    // The operator reaches the lambda as a compile-time constant, which lets if constexpr pick the
    // int case. Dividing two ints gives a double, even for 6/3; sums, differences and products of
    // ints stay int.
    WithArithmeticKernel(op, [&](auto kernel) {
        constexpr int k = decltype(kernel)::value;
        if (!ints)
            OverwriteWithDouble(left, DoubleArithmetic(k, left->d, right->d));
        else if constexpr (k == YVTK_DIV)
            OverwriteWithDouble(left, IntQuotient(left->w1, right->w1));
        else
            OverwriteWithInt(left, IntArithmetic(k, left->w1, right->w1));
    });
}

// 2147483647 becomes an int and 2147483648 a double. Text too long even for long long makes
// strtoll saturate outside the int range, so it also ends up in strtod. As the minus sign is a
// separate token, -2147483648 is a double too.
void integerOrDouble(YvValue *v, const std::string &text)
{
    long long x = std::strtoll(text.c_str(), nullptr, 10);
    if (x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max())
        OverwriteWithInt(v, static_cast<int>(x));
    else
        OverwriteWithDouble(v, std::strtod(text.c_str(), nullptr));
}

// An unqualified name is looked up in the open namespace before the global one. The search stops
// at iGlobalTop, below the arguments of the function being compiled. The caller must check that
// the symbol found is a constant.
YvSymbol *findConstant(const std::string &name)
{
    const std::string &ns = YvParseState().sNamespace;
    YvSymbol *s = nullptr;
    if (!ns.empty() && name.find(':') == std::string::npos)
        s = symDefined(0, (ns + "::" + name).c_str(), iGlobalTop());
    if (!s)
        s = symDefined(0, name.c_str(), iGlobalTop());
    return s;
}

// Reads the elements after the opening brace; "{}" gives an array marked YVF_NULL. Elements may be
// of any constant type, nested arrays included.
void constArray(YvValue *v)
{
    *v = YvValue{};
    v->type = YVT_ARRAY;
    if (fMatchToken(YVTK_RBRACE)) {
        v->type |= YVF_NULL;
        return;
    }
    // The array holds what was read so far: an unwinding error frees it.
    HeldValue array;
    array->type = YVT_ARRAY;
    do {
        HeldValue e;
        vDoConstExpression(e.get());
        auto *grown =
            static_cast<YvValue *>(std::realloc(array->arr, sizeof(YvValue) * (static_cast<size_t>(array->w1) + 1)));
        // A failed realloc leaves the old block intact and still owned by array, so the elements
        // read so far are kept.
        if (!grown) {
            parseError(kErrOutOfMemory, nullptr);
            break;
        }
        array->arr = grown;
        // release() empties e, so its destructor does not free what the array now owns.
        array->arr[array->w1++] = e.release();
    } while (fMatchToken(YVTK_COMMA));
    needToken(YVTK_RBRACE);
    *v = array.release();
}

} // namespace

// Frees what the value owns, recursing into arrays, and leaves it zeroed, so clearing it again
// does nothing. An array marked YVF_ADDRESS is not owned here and its elements are left alone.
void vConstClear(YvValue *v)
{
    switch (typeOf(v)) {
    case YVT_STRING:
        std::free(v->str);
        break;
    case YVT_MATRIX:
        if (v->mat)
            MatFreeBlock(v->mat);
        break;
    case YVT_ARRAY:
        if (!(v->type & YVF_ADDRESS) && v->arr) {
            for (int i = 0; i < v->w1; ++i)
                vConstClear(v->arr + i);
            std::free(v->arr);
        }
        break;
    default:
        break;
    }
    *v = YvValue{};
}

// Mixed operands become doubles: for 1 + 2.5 the left side turns into 1.0. Two ints are left as
// they are.
static bool opBinaryConvert(int op, YvValue *left, YvValue *right)
{
    int l = typeOf(left), r = typeOf(right);
    if ((l != YVT_INT && l != YVT_DOUBLE) || (r != YVT_INT && r != YVT_DOUBLE)) {
        parseError(kErrBadOperand, SYvTokenName(op));
        return false;
    }
    if (l == YVT_INT && r == YVT_DOUBLE)
        OverwriteWithDouble(left, static_cast<double>(left->w1));
    else if (l == YVT_DOUBLE && r == YVT_INT)
        OverwriteWithDouble(right, static_cast<double>(right->w1));
    return true;
}

// The loop folds each operand into v at once, so operators group from the left: 10 - 3 - 2 is 7 -
// 2, which is 5.
void vDoConstExpression(YvValue *v)
{
    // A parse error may unwind from anywhere within: v belongs to a
    // HeldValue of the caller, each operand to one of its own.
    vDoConstMult(v);
    static const int ops[] = {YVTK_PLUS, YVTK_MINUS};
    int op;
    while ((op = iMatchTokenArray(ops, 2)) != 0) {
        HeldValue r;
        vDoConstMult(r.get());
        applyBinary(op, v, r.get());
    }
}

static void vDoConstMult(YvValue *v)
{
    vDoConstUnary(v);
    static const int ops[] = {YVTK_MUL, YVTK_DIV};
    int op;
    while ((op = iMatchTokenArray(ops, 2)) != 0) {
        HeldValue r;
        vDoConstUnary(r.get());
        applyBinary(op, v, r.get());
    }
}

// A sign applies to the whole power after it, so -2^2 is -4. Powers group from the left: 2^3^2 is
// 8^2, which is 64. An exponent is read by vDoConstPrimary, which takes no sign, so a negative one
// needs parentheses.
static void vDoConstUnary(YvValue *v)
{
    NestingGuard guard;
    if (guard.stopped()) {
        OverwriteWithInt(v, 1);
        return;
    }
    if (fMatchToken(YVTK_MINUS)) {
        vDoConstUnary(v);
        if (typeOf(v) == YVT_INT)
            v->w1 = IntNegWrap(v->w1);
        else if (typeOf(v) == YVT_DOUBLE)
            v->d = -v->d;
        return;
    }
    if (fMatchToken(YVTK_PLUS)) {
        vDoConstUnary(v);
        return;
    }
    vDoConstPrimary(v);
    while (fMatchToken(YVTK_POW)) {
        HeldValue r;
        vDoConstPrimary(r.get());
        applyBinary(YVTK_POW, v, r.get());
    }
}

// Overwrites v without freeing it, so v must own nothing on entry.
static void vDoConstPrimary(YvValue *v)
{
    *v = YvValue{};
    NestingGuard guard;
    if (guard.stopped()) {
        OverwriteWithInt(v, 1);
        return;
    }
    int tok = iNextToken();
    switch (tok) {
    case YVTK_DOT: {
        // A dot on its own is a NaN. The word after it is only peeked at, and stays unread unless
        // it is NaN or Inf.
        OverwriteWithDouble(v, DNaN());
        if (iPeekToken() == YVTK_IDENT) {
            std::string word = SYvScanText();
            if (word == "NaN") {
                iNextToken();
            } else if (word == "Inf") {
                iNextToken();
                OverwriteWithDouble(v, DInf());
            }
        }
        return;
    }
    case YVTK_IDENT: {
        std::string name = STokenText();
        YvSymbol *s = findConstant(name);
        // An extern constant is refused as well as a variable.
        if (!s || !(s->val.type & YVF_CONST) || (s->val.type & YVF_EXTERN)) {
            parseError(kErrNotConstant, name.c_str());
            OverwriteWithInt(v, 1);
            return;
        }
        if (!copyConstant(v, &s->val))
            parseError(kErrOutOfMemory, nullptr);
        v->type &= ~YVF_CONST;
        return;
    }
    case YVTK_LBRACE:
        constArray(v);
        return;
    case YVTK_INTCONST:
        integerOrDouble(v, STokenText());
        return;
    case YVTK_DBLCONST:
        OverwriteWithDouble(v, std::strtod(SYvScanText(), nullptr));
        return;
    case YVTK_HEXDBLCONST:
        OverwriteWithDouble(v, DHexToDouble(SYvScanText()));
        return;
    case YVTK_STRCONST: {
        std::string bytes = SStringTokenBytes();
        v->type = YVT_STRING;
        v->w1 = static_cast<int32_t>(bytes.size());
        v->str = static_cast<char *>(std::malloc(bytes.size() + 1));
        if (!v->str) {
            parseError(kErrOutOfMemory, nullptr);
            return;
        }
        std::memcpy(v->str, bytes.data(), bytes.size());
        v->str[bytes.size()] = '\0';
        return;
    }
    case YVTK_LPAREN:
        vDoConstExpression(v);
        needToken(YVTK_RPAREN);
        return;
    case YVTK_NOT:
        // Takes just the next primary, so !a^b means (!a)^b.
        vDoConstPrimary(v);
        if (typeOf(v) == YVT_INT)
            v->w1 = IntNot(v->w1);
        else if (typeOf(v) == YVT_DOUBLE)
            v->d = DoubleNot(v->d);
        return;
    case YVTK_TRANSPOSE:
        // The token read was only the opening quote; this call scans the rest, whose token text is
        // then read as a decimal number.
        IYvScanGetSingleQuotedString();
        integerOrDouble(v, STokenText());
        return;
    case YVTK_LT:
        vDoMatrixConstant(v);
        v->type &= ~YVF_CONST;
        return;
    default:
        parseError(kErrOutOfPlace, SYvTokenName(tok));
        OverwriteWithInt(v, 1);
        return;
    }
}

// A double is refused even when whole, so 6/3 is an error here. In that case result is already 1,
// which passes the range check and avoids a second message.
int iDoIntConstExpression(const char *name, int mustBePositive)
{
    HeldValue v;
    vDoConstExpression(v.get());
    int result = 1;
    if (typeOf(v.get()) != YVT_INT)
        parseError(kErrMustBeInt, name);
    else
        result = v->w1;
    if (mustBePositive && result < 1) {
        parseError(kErrDimension, name);
        result = 1;
    }
    return result;
}
// Builds the bit pattern of a double from hex digits: "3FF0000000000000" gives 1.0. Other
// characters are skipped, so a "0x" prefix adds just a leading zero. Null or empty text gives 0.0,
// and fewer than 16 digits fill the low end.
extern "C" double DHexToDouble(const char *text)
{
    uint64_t bits = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); p && *p; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            continue;
        bits = (bits << 4) | digit; // only the last 16 digits survive
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
