// Run-time error codes raised by the extension interface and the built-ins.
#ifndef YV_RUNTIME_EXTENSION_INTERNAL_H
#define YV_RUNTIME_EXTENSION_INTERNAL_H

enum : int {
    kYvErrFatal = 1,          // "fatal error"
    kYvErrLibrary = 2,        // "error in library function"
    kYvErrOutOfMemory = 4,    // "out of memory"
    kYvErrIncompatible = 11,  // "incompatible type"
    kYvErrSameArguments = 34, // "arguments must be different"
    kYvErrArgument = 37,      // "argument error"
    kYvErrNegativeDim = 39,   // "negative dimension"
    kYvErrShape = 40,         // "argument error" (shape)
};

#endif
