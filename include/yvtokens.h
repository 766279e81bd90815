/* Token codes of the scanner, p-code opcodes and operator and inline operands.
 *
 * One numbering serves four purposes: the codes the scanner returns for
 * tokens, the opcodes of the p-code (which reuse some token numbers), the
 * operand of the OPR instruction, which is the token code of the operator,
 * and the operand of FNI, an inline code in a gap of the token numbers.
 * SYvTokenName gives the text of any token code.
 *
 * Keyword tables (KeywordEntry rows) are sorted by text and end with the
 * sentinel row "$$$" / YVTK_NOTOKEN. */
#ifndef YVTOKENS_H
#define YVTOKENS_H

#include "yvexport.h"

/* Token codes. */
enum YvTokenCode {
    YVTK_NONE = 0,    /* no token (operator routine: not an operator) */
    YVTK_AMP = 32,    /* & */
    YVTK_ANDAND = 33, /* && */
    YVTK_ARRAY = 34,
    YVTK_BREAK = 35,
    YVTK_CASE = 36,
    YVTK_CHAR = 37,
    YVTK_CLASS = 38,
    YVTK_SCOPE = 39, /* :: */
    YVTK_COLON = 40, /* : */
    YVTK_COMMA = 41,
    YVTK_CONST = 42,
    YVTK_CONTINUE = 43,
    YVTK_DEC = 44, /* -- */
    YVTK_DECL = 45,
    YVTK_DEFAULT = 46,
    YVTK_DELETE = 47,
    YVTK_DIV = 48,       /* / */
    YVTK_DIVASSIGN = 49, /* /= */
    YVTK_DO = 50,
    YVTK_DOT = 51,      /* . */
    YVTK_DOTCOLON = 52, /* .: */
    YVTK_DOTDIV = 53,   /* ./ */
    YVTK_DOTMUL = 54,   /* .* */
    YVTK_DOTPOW = 55,   /* .^ */
    YVTK_DOTQUEST = 56, /* .? */
    YVTK_DOUBLE = 57,
    YVTK_ELLIPSIS = 58, /* ... */
    YVTK_ELSE = 59,
    YVTK_ENUM = 60,
    YVTK_EOF = 61,    /* <eof> */
    YVTK_ASSIGN = 62, /* = */
    YVTK_DOTEQ = 63,  /* .== */
    YVTK_EXTERN = 64,
    YVTK_FOR = 65,
    YVTK_DOTGE = 66, /* .>= */
    YVTK_GOTO = 67,
    YVTK_DOTGT = 68,       /* .> */
    YVTK_HASH = 69,        /* # */
    YVTK_TILDE = 70,       /* ~ */
    YVTK_TILDEASSIGN = 71, /* ~= */
    YVTK_IDENT = 72,       /* <identifier> */
    YVTK_IF = 73,
    YVTK_INC = 74, /* ++ */
    YVTK_INLINE = 75,
    YVTK_INT = 76,
    YVTK_KRON = 77,        /* ** */
    YVTK_LBRACE = 78,      /* { */
    YVTK_LBRACKET = 79,    /* [ */
    YVTK_DOTLE = 80,       /* .<= */
    YVTK_DOTLT = 81,       /* .< */
    YVTK_DBLCONST = 82,    /* <double> */
    YVTK_HEXDBLCONST = 83, /* <hex double> */
    YVTK_INTCONST = 84,    /* <int> */
    YVTK_STRCONST = 85,    /* <string> */
    YVTK_LPAREN = 86,      /* ( */
    YVTK_MATRIX = 87,
    YVTK_ARROW = 88,     /* -> */
    YVTK_MINUS = 89,     /* - */
    YVTK_SUBASSIGN = 90, /* -= */
    YVTK_MUL = 91,       /* * */
    YVTK_MULASSIGN = 92, /* *= */
    YVTK_NEW = 93,
    YVTK_NOT = 94,     /* ! */
    YVTK_DOTNE = 95,   /* .!= */
    YVTK_NOTOKEN = 96, /* <notoken> */
    YVTK_OPERATOR = 97,
    YVTK_OROR = 98,       /* || */
    YVTK_PLUS = 99,       /* + */
    YVTK_ADDASSIGN = 100, /* += */
    YVTK_POW = 101,       /* ^ */
    YVTK_QUEST = 102,     /* ? */
    YVTK_RBRACE = 103,    /* } */
    YVTK_RBRACKET = 104,  /* ] */
    YVTK_RETURN = 105,
    YVTK_RPAREN = 106,    /* ) */
    YVTK_SEMICOLON = 107, /* ; */
    YVTK_SHL = 108,       /* << */
    YVTK_SHORT = 109,
    YVTK_SHR = 110, /* >> */
    YVTK_STATIC = 111,
    YVTK_STRING = 112,
    YVTK_SWITCH = 113,
    YVTK_THIS = 114,
    YVTK_TRANSPOSE = 115, /* ' */
    YVTK_UMINUS = 116,    /* Unary - */
    YVTK_BAR = 117,       /* | */
    YVTK_BARASSIGN = 118, /* |= */
    YVTK_VIRTUAL = 119,
    YVTK_WHILE = 120,
    YVTK_PRAGMA = 121,    /* #pragma (no text) */
    YVTK_XTX = 122,       /* X'X */
    YVTK_EQ = 123,        /* == */
    YVTK_GE = 124,        /* >= */
    YVTK_GT = 125,        /* > */
    YVTK_LE = 126,        /* <= */
    YVTK_LT = 127,        /* < */
    YVTK_NE = 128,        /* != */
    YVTK_DOTANDAND = 129, /* .&& */
    YVTK_DOTOROR = 130,   /* .|| */
    YVTK_BRACKETS = 131,  /* [] */
    YVTK_DESTRUCT = 132,
    YVTK_XYT = 163,       /* XY' */
    YVTK_IMPORT = 164,    /* #import (no text) */
    YVTK_CPLXCONST = 165, /* <complex double> */
    YVTK_PERCENT = 166,   /* % */
    YVTK_INT2DBL = 167,   /* <int2dbl> */
    YVTK_NAMESPACE = 168,
    YVTK_DOTMULASSIGN = 169, /* .*= */
    YVTK_DOTDIVASSIGN = 170, /* ./= */
    YVTK_BACKSLASH = 172,    /* \ */
    YVTK_PUBLIC = 174,
    YVTK_PROTECTED = 175,
    YVTK_STRUCT = 176,
    YVTK_SWITCH_SINGLE = 177,
    /* GAUSS dialect */
    YVTK_G_CALL = 180,
    YVTK_G_DATALOOP = 181,
    YVTK_G_SEMISEMI = 182, /* ;; */
    YVTK_G_DECLARE = 183,
    YVTK_DOTTRANSPOSE = 184, /* .' */
    YVTK_G_ELSEIF = 185,
    YVTK_G_ENDATA = 186,
    YVTK_G_ENDFOR = 187,
    YVTK_G_ENDIF = 188,
    YVTK_G_ENDO = 189,
    YVTK_G_ENDP = 190,
    YVTK_G_EQV = 191,
    YVTK_G_DOTEQV = 192, /* .eqv */
    YVTK_G_EXTERNAL = 193,
    YVTK_G_FACTORIAL = 194, /* ! */
    YVTK_G_FN = 195,
    YVTK_G_GOSUB = 196,
    YVTK_G_KEYWORD = 197,
    YVTK_G_LET = 198,
    YVTK_G_LOCAL = 199,
    YVTK_G_HDIRPROD = 200, /* *~ */
    YVTK_G_DOTNOT = 201,   /* .not */
    YVTK_G_POP = 202,
    YVTK_G_PROC = 203,
    YVTK_G_RETP = 204,
    YVTK_G_SPACE = 205, /* <space> */
    YVTK_G_UNTIL = 206,
    YVTK_G_XOR = 207,
    YVTK_G_DOTXOR = 208, /* .xor */
    YVTK_G_DOLLAR = 209, /* $ */
    /* GAUSS string operators (no text) */
    YVTK_G_STRPLUS = 210,  /* $+ */
    YVTK_G_STRTILDE = 211, /* $~ */
    YVTK_G_STRBAR = 212,   /* $| */
    YVTK_G_STRLT = 220,    /* $< */
    YVTK_G_STRLE = 221,    /* $<= */
    YVTK_G_STREQ = 222,    /* $== */
    YVTK_G_STRGE = 223,    /* $>= */
    YVTK_G_STRGT = 224,    /* $> */
    YVTK_G_STRNE = 225,    /* $/= */
    YVTK_G_DOTSTRLT = 226, /* .$< */
    YVTK_G_DOTSTRLE = 227, /* .$<= */
    YVTK_G_DOTSTREQ = 228, /* .$== */
    YVTK_G_DOTSTRGE = 229, /* .$>= */
    YVTK_G_DOTSTRGT = 230, /* .$> */
    YVTK_G_DOTSTRNE = 231  /* .$/= */
};

/* P-code opcodes: their numbers are token numbers. Any other number is not
 * an opcode. Each one's comment states its stack effect; "the top" is the
 * topmost slot, "replaces the top" frees what it owned. */
enum YvOpcode {
    /* EXT: ends the run loop; no stack effect */
    YVOP_EXT = 0,
    /* NUM n: marks source line n (~n: a breakpoint on line ~n); no stack effect */
    YVOP_NUM = 35,
    /* POP: pops and frees the top */
    YVOP_POP = 45,
    /* NOP: nothing */
    YVOP_NOP = 48,
    /* PAP n: pushes argument n (not owning) */
    YVOP_PAP = 49,
    /* PBP n: pushes local n (not owning); error when it has no value */
    YVOP_PBP = 50,
    /* LAP n: replaces the top by argument n (not owning) */
    YVOP_LAP = 65,
    /* LBP n: replaces the top by local n (not owning); error when it has no value */
    YVOP_LBP = 66,
    /* CAL n: calls the function under n arguments; pops them, and the function slot receives the result */
    YVOP_CAL = 67,
    /* EXC: swaps the top two slots */
    YVOP_EXC = 69,
    /* JMF n: jumps to n when the top is false; the top stays */
    YVOP_JMF = 70,
    /* XGS n: as XST with a 1-based GAUSS index, the n-th (1 or 2); n = 1 on a non-vector matrix is an error */
    YVOP_XGS = 71,
    /* INT n: pushes n null ints (the locals of a function) */
    YVOP_INT = 73,
    /* JMP n: jumps to n */
    YVOP_JMP = 74,
    /* LOD n: replaces the top by global n (not owning); error when it has no value */
    YVOP_LOD = 76,
    /* CAM n: object, selector, class, n arguments: CAL n + 2 of the selected member, object and class first */
    YVOP_CAM = 77,
    /* NEW n: replaces the top by a new object of the class in global n */
    YVOP_NEW = 78,
    /* OPR op: binary op (its token code): pop b, pop a, push a op b; unary op or cast: replaces the top a by op a */
    YVOP_OPR = 79,
    /* PSH n: pushes the int n */
    YVOP_PSH = 80,
    /* RET n: the top (n = 1), int 0 (n = 0) or null int (n < 0) replaces the function slot; the frame is popped */
    YVOP_RET = 82,
    /* STO n: stores the top into global n; the top stays, no longer owning */
    YVOP_STO = 83,
    /* JMT n: jumps to n when the top is true; the top stays */
    YVOP_JMT = 84,
    /* SMP n: object, value: stores the value into member n; pops one, the object slot holds the value (not owning) */
    YVOP_SMP = 85,
    /* XST: target, index, value: stores into the indexed part; pops two, the target slot holds the stored part */
    YVOP_XST = 88,
    /* LIP n: replaces the top by the return address (this instruction + n) as a null int, for JST */
    YVOP_LIP = 90,
    /* SAP n: stores the top into argument n; the top stays, no longer owning */
    YVOP_SAP = 97,
    /* SBP n: stores the top into local n; the top stays, no longer owning */
    YVOP_SBP = 98,
    /* LIT n: replaces the top by literal n (not owning) */
    YVOP_LIT = 99,
    /* DUP n: pushes copies (not owning) of the top n slots, in order */
    YVOP_DUP = 100,
    /* ELT n: names the next local by string literal n (n >= 0) or forgets the last -n names; no stack effect */
    YVOP_ELT = 101,
    /* FNI code: replaces the top by the inline function code (YvInlineCode) of it */
    YVOP_FNI = 102,
    /* XGL n: as XLD with a 1-based GAUSS index, the n-th (1 or 2); n = 1 on a non-vector matrix is an error */
    YVOP_XGL = 103,
    /* LTI n: replaces the top by the int n */
    YVOP_LTI = 105,
    /* LTD n: replaces the top by the double n */
    YVOP_LTD = 108,
    /* LMR n: object, selector, class: pops two, the object slot holds the member (bound); n = -1: nothing */
    YVOP_LMR = 109,
    /* SMN: object, name, value: stores into the named public member; pops two, the object slot holds the value */
    YVOP_SMN = 110,
    /* NTP n: pops the rows (and columns: matrix, array of arrays); the slot under becomes a new value of kind n */
    YVOP_NTP = 112,
    /* ELF n: the running code comes from the file named by literal n; no stack effect */
    YVOP_ELF = 113,
    /* XRS n: n = 1, a number from a scalar variable on top: the variable becomes 1 x 1, the top refers to it */
    YVOP_XRS = 114,
    /* LMP n: replaces the top object by its member n (not owning); error when it has no value */
    YVOP_LMP = 117,
    /* XMV n: replaces the top array by its element n, moved out of it (any other top, with n = 0, stays);
     * n = -count (count > 1) takes element 0 once the top is found to hold count elements */
    YVOP_XMV = 118,
    /* XLD: target, index: pops the index; the target slot receives the indexed part */
    YVOP_XLD = 120,
    /* UND 1: the variable the next instruction (STO, SBP or SAP) stores into gives its value to the
     * undo log, which puts it back should the run end in an error before UND -k drops the last k */
    YVOP_UND = 121,
    /* JST n: jumps to the address LIP left in slot top + n (n <= 0); no stack effect */
    YVOP_JST = 122
};

/* Inline codes: the operand of FNI, naming the function applied to the top
 * of the stack. They sit in gaps of the token numbers; the compiler's inline
 * table and the run time's FNI handler both use these names. */
enum YvInlineCode {
    YVFN_CEIL = 141,
    YVFN_COLUMNS = 142,
    YVFN_COS = 143,
    YVFN_DENSN = 144,
    YVFN_EXP = 145,
    YVFN_FABS = 146,
    YVFN_FLOOR = 147,
    YVFN_LOG = 148,
    YVFN_PROBN = 149,
    YVFN_QUANN = 150,
    YVFN_ROUND = 151,
    YVFN_ROWS = 152,
    YVFN_SIN = 153,
    YVFN_SIZEOF = 154,
    YVFN_SQR = 155,
    YVFN_SQRT = 156,
    YVFN_TAILN = 157,
    YVFN_TAN = 158,
    YVFN_TRUNC = 159,
    YVFN_GAMMA = 160,
    YVFN_SIZEC = 161,
    YVFN_SIZER = 162,
    YVFN_LOG10 = 171,
    YVFN_GAUSS_PRINT = 213,
    YVFN_GAUSS_PRINT_LINE = 214,
    YVFN_SCALAR_CHECK = 215,
    YVFN_STRING_TO_DOUBLE = 216,
    /* a value whose use is dropped (an expression statement): an index left
     * pending on it is carried out, so that one out of range is an error */
    YVFN_SETTLE = 217
};

/* The NTP operand of an array of arrays; its other operands are value types
 * (YVT_ARRAY, YVT_MATRIX, YVT_VECTOR for a column, YVT_STRING). */
#define YVOP_NTP_ARRAY_OF_ARRAYS 512

/* Number of distinct p-code opcodes and the size of a table indexed by
 * opcode (0 to YVOP_JST). */
#define YVOP_COUNT      44
#define YVOP_TABLE_SIZE 123

/* One row of a keyword table. */
typedef struct KeywordEntry {
    const char *text;
    int code;
} KeywordEntry;

YV_EXTERN_C_BEGIN

/* The text of a token code: "<token>" for codes without one. */
YV_EXPORT const char *SYvTokenName(int code);

YV_EXTERN_C_END

#endif
