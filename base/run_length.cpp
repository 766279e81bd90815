// Run-length coding of byte blocks: a run of 2 to 63 equal bytes is 0xC0 plus
// its length followed by the byte; a lone byte with both top bits set is
// escaped as a run of one (0xC1, byte); any other lone byte stands for itself.

#include "yvbinio.h"

#include <cstdio>

namespace {

constexpr unsigned char kRunFlag = 0xC0;
constexpr int kMaxRun = 63;

} // namespace

extern "C" {

int FputnRle(const void *p, int n, FILE *stream)
{
    const auto *b = static_cast<const unsigned char *>(p);
    int i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        int run = 1;
        while (i + run < n && run < kMaxRun && b[i + run] == c)
            ++run;
        if (run > 1 || (c & kRunFlag) == kRunFlag) {
            if (std::fputc(kRunFlag | run, stream) == EOF)
                return 0;
        }
        if (std::fputc(c, stream) == EOF)
            return 0;
        i += run;
    }
    return 1;
}

int IFgetnRle(void *p, int n, FILE *stream)
{
    auto *b = static_cast<unsigned char *>(p);
    int filled = 0;
    while (filled < n) {
        int c = std::fgetc(stream);
        if (c == EOF)
            break;
        int run = 1;
        if ((c & kRunFlag) == kRunFlag) {
            run = c & kMaxRun;
            c = std::fgetc(stream);
            if (c == EOF)
                break;
        }
        // What is left of a run beyond the n bytes is dropped.
        for (; run > 0 && filled < n; --run)
            b[filled++] = static_cast<unsigned char>(c);
    }
    return n > filled ? n - filled : 0;
}

} // extern "C"
