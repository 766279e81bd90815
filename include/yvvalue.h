/* The value record of the Yv engine.
 *
 * Every datum a program handles at run time is one YvValue: stack slots,
 * literals, the value half of every symbol, array elements, object members,
 * and the arguments and result of every built-in and extension function.
 * Built-ins and extension libraries are written against this header.
 *
 * Word 0 (`type`) holds the type code in its low 4 bits and flag bits above.
 * The other fields depend on the type:
 *
 *   type            w1               w2              w3               first union     second union
 *   1 int           value
 *   2 double                                                          d
 *   3 matrix        rows             columns                          mat (null when rows or columns < 1)
 *   4 string        length           -                                str (NUL-terminated, may be null for length 0)
 *   5 array         count                                             arr (element block)
 *   5 + address     1 valid, 0 not                                    ref (target record)
 *   6 function      argument count   p-code entry                     sig             bound (object record of a bound member function)
 *   7 class/object  data members     base class symbol  own symbol    members         functions (class: ended by a null name)
 *                                    index, -1 none     index, -1 none
 *   8 vector        rows             columns         first index /    mat (shared)    last (range; -256 up to the end)
 *                                                    list count                       or list (index list, owned)
 *   9 int.func      argument count                                    sig             fn
 *  10 range         first            last
 *  11 file          -                mode bits                        file (stream)   dims (owned: rows, columns)
 *  12 import (front end only)        loaded flag     GAUSS flag       str (name)
 *
 * A negative argument count -k means "at least k arguments".  A signature
 * string has one character per declared argument ("c" const, " " not) then
 * "$" and the function's name.
 *
 * A record owns its storage exactly when YVF_OWNED (0x800) is set; a shallow
 * copy of the record must have that flag cleared. */
#ifndef YVVALUE_H
#define YVVALUE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "yvexport.h"

/* ValueType codes (low 4 bits of word 0). */
#define YVT_INT         1
#define YVT_DOUBLE      2
#define YVT_MATRIX      3
#define YVT_STRING      4
#define YVT_ARRAY       5
#define YVT_FUNCTION    6
#define YVT_CLASS       7
#define YVT_VECTOR      8
#define YVT_LIBFUNCTION 9
#define YVT_RANGE       10
#define YVT_FILE        11
#define YVT_IMPORT      12
#define YVT_MASK        0xFu

/* Flag bits of word 0. */
#define YVF_NULL          0x10u    /* no content; an int with it is a code address */
#define YVF_EXTERN        0x20u    /* declared only, not yet defined or linked */
#define YVF_STATIC        0x40u    /* static member */
#define YVF_CONST         0x80u    /* may not be assigned or changed in place */
#define YVF_GLOBAL        0x100u   /* global variable */
#define YVF_INDEX         0x200u   /* array made by indexing: elements share content */
#define YVF_ARG           0x400u   /* argument */
#define YVF_OWNED         0x800u   /* the record owns its storage */
#define YVF_MEMBER        0x1000u  /* member; member function or bound member function */
#define YVF_INLINE        0x2000u  /* shown by the debugger only */
#define YVF_ADDRESS       0x4000u  /* on an array: a reference to another record */
#define YVF_VIRTUAL       0x8000u  /* virtual member function */
#define YVF_VEC_LIST      0x10000u /* vector: index list */
#define YVF_VEC_RANGE     0x20000u /* vector: range */
#define YVF_VEC_SCALAR    0x40000u /* vector: made by indexing a scalar */
#define YVF_GAUSS_KEYWORD 0x80000u
#define YVF_PUBLIC        0x400000u
#define YVF_UNIT_STATIC   0x800000u /* static to its compilation unit until linked */

/* A vector range whose last index means "up to the end". */
#define YV_RANGE_TO_END (-256)

typedef struct YvValue YvValue;
typedef struct YvSymbol YvSymbol;

/* Calling form of every built-in and extension function: the result record
 * (preset to the int 0), the first of `count` consecutive argument records. */
typedef void (*YvLibFunction)(YvValue *result, YvValue *args, int count);

struct YvValue {
    uint32_t type; /* word 0: type code | flags */
    int32_t w1;
    int32_t w2;
    int32_t w3;
    union {
        double d;
        char *str;
        YvValue *arr;
        YvValue *ref;
        double **mat;
        char *sig;
        YvSymbol *members;
        FILE *file;
        void *p1;
    };
    union {
        YvValue *bound;
        YvSymbol *functions;
        int32_t last;
        int32_t *list;
        YvLibFunction fn;
        int32_t *dims;
        void *p2;
    };
};

/* One symbol: an owned name (null when removed) and its value. */
struct YvSymbol {
    char *name;
    YvValue val;
};

/* One p-code instruction: opcode (a token code) and operand. */
typedef struct PcodeInstr {
    uint32_t op;
    int32_t arg;
} PcodeInstr;

#ifdef __cplusplus
static_assert(sizeof(YvValue) == 32, "YvValue is four words and two pointers");
static_assert(sizeof(PcodeInstr) == 8, "PcodeInstr is two 32-bit words");
#else
_Static_assert(sizeof(YvValue) == 32, "YvValue is four words and two pointers");
_Static_assert(sizeof(PcodeInstr) == 8, "PcodeInstr is two 32-bit words");
#endif

static inline int YvValType(const YvValue *v) { return (int)(v->type & YVT_MASK); }
static inline int YvValIsAddress(const YvValue *v) { return YvValType(v) == YVT_ARRAY && (v->type & YVF_ADDRESS) != 0; }

YV_EXTERN_C_BEGIN

/* Type name of a code: "int", "double", ... "file"; "??" outside 1-11. */
YV_EXPORT const char *SYvGetTypeName(int type);
/* Writes a description of the value ("matrix[3][4]", "string[5]", "int",
 * "(null)", "" for no value) into buffer, which must hold 40 bytes. */
YV_EXPORT char *SYvGetTypeSize(char *buffer, const YvValue *value);
#define YV_TYPESIZE_BUFFER 40
/* Makes the record the null int without freeing anything. */
YV_EXPORT void YvLibValZero(YvValue *value);
/* Frees what the record owns (only when it owns it). */
YV_EXPORT void YvFreeByValue(YvValue *value);
/* Turns a shallow record into an owning deep copy (only when it does not own). */
YV_EXPORT void YvMakeByValue(YvValue *value);
/* Frees everything a table value holds (literals, symbols), unless it is
 * null, then clears the record. */
YV_EXPORT void YvFreeValue(YvValue *value);

YV_EXTERN_C_END

#endif
