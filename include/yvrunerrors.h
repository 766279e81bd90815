/* Run-time error codes: the first argument of YvRunError and SYvRunErrorText.
 *
 * They are part of the library's interface: built-ins and extension
 * libraries raise them, and a host may show them. */
#ifndef YVRUNERRORS_H
#define YVRUNERRORS_H

/* One code per message: kRunErrors in runtime/runtime_errors.cpp holds the
 * texts in this order, so the two stay parallel (a new code goes at the end
 * of both). */
enum YvRunErrorCode
#ifdef __cplusplus
    : int
#endif
{
    YVERR_RUNTIME = 0,                    /* "run-time error" */
    YVERR_FATAL = 1,                      /* "fatal error" */
    YVERR_LIBRARY = 2,                    /* "error in library function" */
    YVERR_STACK_OVERFLOW = 3,             /* "stack overflow" */
    YVERR_OUT_OF_MEMORY = 4,              /* "out of memory" */
    YVERR_NOT_FUNCTION = 5,               /* "attempt to call non-function or missing operand" */
    YVERR_DIVIDE_BY_ZERO = 6,             /* "divide by zero" */
    YVERR_NEED_OBJECT = 7,                /* "member function call requires object" */
    YVERR_UNDECLARED_MEMBER = 8,          /* "undeclared member" */
    YVERR_SINGULAR = 9,                   /* "singular matrix" */
    YVERR_BAD_OPERAND = 10,               /* "bad operand" */
    YVERR_INCOMPATIBLE = 11,              /* "incompatible type" */
    YVERR_NO_VALUE = 12,                  /* "variable has no value" */
    YVERR_ARGUMENT_COUNT = 13,            /* "wrong number of arguments" */
    YVERR_WRONG_TYPE = 14,                /* "wrong type" */
    YVERR_INDEX_RANGE = 15,               /* "index out of range" */
    YVERR_CANNOT_INDEX = 16,              /* "cannot index this type" */
    YVERR_SCALAR_EXPECTED = 17,           /* "scalar expected" */
    YVERR_SCALAR_OR_MATRIX = 18,          /* "scalar or matrix expected" */
    YVERR_SCALAR_OR_STRING = 19,          /* "scalar or string expected" */
    YVERR_ASSIGN_CONSTANT = 20,           /* "cannot assign to constant" */
    YVERR_CLASS_EXPECTED = 21,            /* "class expected" */
    YVERR_UNDEFINED_MEMBER_FUNCTION = 22, /* "undefined member function" */
    YVERR_NOT_FUNCTION_MEMBER = 23,       /* "not a function member" */
    YVERR_UNDEFINED_FUNCTION = 24,        /* "undefined function" */
    YVERR_INVALID_CLASS = 25,             /* "invalid class" */
    YVERR_DELETE_CONSTANT = 26,           /* "cannot delete a constant" */
    YVERR_CANNOT_TAKE_ADDRESS = 27,       /* "cannot take address" */
    YVERR_NEGATIVE_POWER_OF_ZERO = 28,    /* "negative power of zero" */
    YVERR_SVD_FAILED = 29,                /* "SVD failed" */
    YVERR_TYPECAST = 30,                  /* "cannot typecast" */
    YVERR_INVALID_RANGE = 31,             /* "invalid index range" */
    YVERR_ARRAY_RANGE = 32,               /* "range invalid for array" */
    YVERR_INT_POWER_OVERFLOW = 33,        /* "overflow in int ^ int" */
    YVERR_SAME_ARGUMENTS = 34,            /* "arguments must be different" */
    YVERR_MEMBER_CALLBACK = 35,           /* "cannot callback to member function" */
    YVERR_CALLBACK_EXPECTED = 36,         /* "callback function expected" */
    YVERR_ARGUMENT = 37,                  /* "argument error" (type of an argument) */
    YVERR_INDEX_MISSING = 38,             /* "index missing" */
    YVERR_NEGATIVE_DIMENSION = 39,        /* "negative dimension" */
    YVERR_SHAPE = 40,                     /* "argument error" (shape of an argument) */
    YVERR_IN_CALLBACK = 41,               /* "in callback function" */
    YVERR_INVALID_NUMBER = 42,            /* "invalid number in operation" */
    YVERR_OVERFLOW = 43,                  /* "overflow" */
    YVERR_FLOATING_POINT = 44,            /* "floating point exception" */
    YVERR_CAST_INT = 45,                  /* "cannot cast to int" */
    YVERR_CAST_DOUBLE = 46,               /* "cannot cast to double" */
    YVERR_CAST_MATRIX = 47,               /* "cannot cast to matrix" */
    YVERR_CAST_VECTOR = 48,               /* "cannot cast to vector" */
    /* Spare codes whose text is their number in this range. */
    YVERR_SPARE_1 = 49,          /* "1" */
    YVERR_SPARE_2 = 50,          /* "2" */
    YVERR_SPARE_3 = 51,          /* "3" */
    YVERR_SPARE_4 = 52,          /* "4" */
    YVERR_SPARE_5 = 53,          /* "5" */
    YVERR_SPARE_6 = 54,          /* "6" */
    YVERR_VECTOR_EXPECTED = 55,  /* "vector expected" */
    YVERR_BAD_JUMP = 56,         /* "invalid address for jump" */
    YVERR_ONE_ARRAY_ITEM = 57,   /* "can only index one array item at a time" */
    YVERR_NO_PIPE = 58,          /* "no input or output pipe" */
    YVERR_USER_ABORT = 59,       /* "user abort" */
    YVERR_PROTECTED_MEMBER = 60, /* "cannot access protected data member" */
    YVERR_STRING_EXPECTED = 61,  /* "string expected" */
    YVERR_COUNT                  /* number of codes */
};

#endif
