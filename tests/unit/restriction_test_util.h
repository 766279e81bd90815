// The token bytes of a scanned restriction text, for the restriction tests.
#ifndef YV_TESTS_RESTRICTION_TEST_UTIL_H
#define YV_TESTS_RESTRICTION_TEST_UTIL_H

#include <string>
#include <vector>

#include "yvrestrict.h"

namespace yvtest {

// The token string of a scanned text up to and including its end token,
// or the error text after a failed scan.
struct Scan {
    bool ok = false;
    std::string bytes;
    std::string error;
    int capacity = 0;
};

inline Scan ScanOf(const char *text, FILE *stream = nullptr)
{
    Scan s;
    VecLanContext context;
    VecLanOpen(&context);
    s.ok = VecLanScanSource(&context, text, stream) != 0;
    if (s.ok) {
        const unsigned char *p = context.source.code;
        const unsigned char *end = p;
        // Step token by token to the end token: text tokens end at their NUL.
        for (;;) {
            unsigned char t = *end++;
            if (t == 2)
                break;
            if (t == 'I' || t == 'C' || t == '"')
                while (*end++ != 0) { }
        }
        s.bytes.assign(reinterpret_cast<const char *>(p), end - p);
        s.capacity = context.source.capacity;
    } else {
        s.error = context.error;
    }
    VecLanClose(&context);
    return s;
}

} // namespace yvtest

#endif
