// Helpers of the restriction tests: the pop-up messages shown while a
// capture lives, and the token bytes of a scanned text.
#ifndef YV_TESTS_RESTRICTION_TEST_UTIL_H
#define YV_TESTS_RESTRICTION_TEST_UTIL_H

#include <string>
#include <vector>

#include "yvrestrict.h"
#include "yvtextwin.h"

namespace yvtest {

// Records every pop-up message as "title|text" while it lives.
class PopCapture {
public:
    PopCapture() : previous_(SetPopMessage(&PopCapture::Record)) { Messages().clear(); }
    ~PopCapture() { SetPopMessage(previous_); }
    PopCapture(const PopCapture &) = delete;
    PopCapture &operator=(const PopCapture &) = delete;

    static std::vector<std::string> &Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void Record(const char *title, const char *text)
    {
        Messages().push_back(std::string(title ? title : "") + "|" + (text ? text : ""));
    }
    YvPopMessageFn previous_;
};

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
