// Parse message codes beside their texts: the compiler reports them, and the
// code unit reports its own (duplicate and undeclared names, full tables).
#ifndef YV_IMAGE_PARSE_MESSAGES_H
#define YV_IMAGE_PARSE_MESSAGES_H

// One code per message: kParseMessages in image/parse_messages.cpp holds the
// texts in this order, so the two stay parallel. Codes from kWarnEmptyStatement
// on are warnings; kErrLiteralsFull..kErrOutOfMemory end the process.
enum YvParseCode : int {
    kErrDuplicate = 0,                    // "duplicate identifier"
    kErrLiteralsFull = 1,                 // "constant buffer full"
    kErrCodeFull = 2,                     // "code buffer full"
    kErrSymbolsFull = 3,                  // "symbol table full"
    kErrOutOfMemory = 4,                  // "out of memory"
    kErrUndeclared = 5,                   // "undeclared identifier"
    kErrExpected = 6,                     // "expected but found "
    kErrDivideByZero = 7,                 // "divide by zero"
    kErrUndeclaredMember = 8,             // "undeclared member"
    kErrUndeclaredMemberFunction = 9,     // "undeclared member function"
    kErrNotFunction = 10,                 // "not a function"
    kErrOutOfPlace = 11,                  // "out of place"
    kErrNeedLvalue = 12,                  // "left-value expected (need storage object)"
    kErrInvalidMember = 13,               // "invalid class member"
    kErrMemberDeclarationExpected = 14,   // "member declaration expected"
    kErrFunctionDeclarationExpected = 15, // "function declaration expected"
    kErrIllegalRedefinition = 16,         // "illegal redefinition"
    kErrClassNameExpected = 17,           // "class name expected"
    kErrTooManyLoops = 18,                // "too many nested loops"
    kErrRedefinedParameter = 19,          // "redefinition of formal parameter"
    kErrFirstParameter = 20,              // "cannot be first formal parameter"
    kErrArgumentCount = 21,               // "wrong number of arguments"
    kErrInitExtern = 22,                  // "cannot initialize external variable"
    kErrRedefinedCount = 23,              // "redefinition of argument count"
    kErrRedefinedQualifier = 24,          // "redefinition of argument qualifier"
    kErrNotConstant = 25,                 // "expression must be constant"
    kErrBadOperand = 26,                  // "bad operand"
    kErrTypeSpecifier = 27,               // "type specifier unexpected"
    kErrMustBeInt = 28,                   // "constant expression must be integer"
    kErrMustBeIntOrDouble = 29,           // "constant expression must be integer or double"
    kErrAssignConst = 30,                 // "cannot assign to constant"
    kErrClassExpected = 31,               // "class expected"
    kErrMemberNotFound = 32,              // "function member not found"
    kErrInitStaticOnly = 33,              // "can only initialize static members"
    kErrMemberDefined = 34,               // "member function already defined"
    kErrBodyExpected = 35,                // "function body expected"
    kErrNeedNonStaticMember = 36,         // "only allowed in non-static member function"
    kErrEndOfFile = 37,                   // "unexpected end of file"
    kErrNotStatic = 38,                   // "is not a static member function"
    kErrCtorReturn = 39,                  // "de/constructor cannot return a value"
    kErrObjectExpected = 40,              // "object pointer expected before ->"
    kErrCtorStatic = 41,                  // "de/constructor cannot be static"
    kErrStaticAccess = 42,                // "static member function can only access static members"
    kErrMemberOutside = 43,               // "member function must have definition outside class"
    kErrDtorArguments = 44,               // "destructor may not have any arguments"
    kErrDtorName = 45,                    // "destructor must have same name as class"
    kErrFileNotFound = 46,                // "file not found"
    kErrLinkErrors = 47,                  // "link errors"
    kErrDuplicateLabel = 48,              // "duplicate label"
    kErrTooManyLabels = 49,               // "too many labels"
    kErrUndefinedLabel = 50,              // "undefined label"
    kErrInfiniteMatrix = 51,              // "matrix of constant infinite size"
    kErrMustBeScalar = 52,                // "constant expression must be scalar"
    kErrDimension = 53,                   // "dimension must be >= 1"
    kErrNestedMultiple = 54,              // "nested multiple assignments not allowed"
    kErrTooManyLocals = 55,               // "too many locals for interactive mode"
    kErrRedefinedConst = 56,              // "redefinition of constant"
    kErrMatrixSeparator = 57,             // "elements in a matrix constant must be separated by , or ;"
    kErrAssignInTest = 58,                // "assignment in test expression"
    kErrNestedNamespace = 59,             // "nested namespaces not supported"
    kErrEmptyNamespace = 60,              // "empty namespaces not supported"
    kErrElementCount = 61,                // "wrong number of elements supplied"
    kErrClearFunction = 62,               // "cannot use clear or let on function"
    kErrDefaultLast = 63,                 // "default must be last case"
    kErrNestedTooDeeply = 64,             // "expression or statement nested too deeply"
    kErrEnumeratorOverflow = 65,          // "enumerator value too large"
    // Warnings: reported only at a non-zero warning level, never counted.
    kWarnEmptyStatement = 66,   // "Warning: isolated ; is empty statement"
    kWarnAssignInTest = 67,     // "Warning: assignment in test expression"
    kWarnDuplicate = 68,        // "Warning: duplicate identifier"
    kWarnUndeclaredGlobal = 69, // "Warning: undeclared global identifier"
    kWarnLongString = 70,       // "Warning: string longer than 8 characters"
    kParseMessageCount
};

// The text of a parse message code ("" outside the table).
const char *SParseMessage(int code);

#endif
