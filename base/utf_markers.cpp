// Unicode byte-order marks at the start of text files.

#include "base/utf_markers.h"
#include "yvbinio.h"

#include <cstdio>

#include <cstring>

namespace {

struct Marker {
    int mode;
    unsigned char bytes[4];
    int length;
};

// Ordered as they are recognised: the UTF-32 LE mark begins with the UTF-16 LE
// mark, so it is tested first.
constexpr Marker kMarkers[] = {
    {1, {0xEF, 0xBB, 0xBF, 0x00}, 3}, {4, {0xFF, 0xFE, 0x00, 0x00}, 4}, {2, {0xFF, 0xFE, 0x00, 0x00}, 2},
    {5, {0x00, 0x00, 0xFE, 0xFF}, 4}, {3, {0xFE, 0xFF, 0x00, 0x00}, 2},
};

} // namespace

int UTFMarkerOf(const unsigned char *bytes, size_t n, int *length)
{
    // Bytes missing at the end of the file count as 0.
    unsigned char head[4] = {0, 0, 0, 0};
    std::memcpy(head, bytes, n < sizeof head ? n : sizeof head);
    for (const Marker &m : kMarkers) {
        if (std::memcmp(head, m.bytes, static_cast<size_t>(m.length)) == 0) {
            *length = m.length;
            return m.mode;
        }
    }
    *length = 0;
    return 0;
}

extern "C" {

int ReadUTFMarker(FILE *stream)
{
    const long start = std::ftell(stream);
    unsigned char head[4];
    const size_t got = std::fread(head, 1, sizeof head, stream);
    int length = 0;
    const int mode = UTFMarkerOf(head, got, &length);
    std::fseek(stream, start + length, SEEK_SET);
    return mode;
}

void WriteUTFMarker(FILE *stream, int mode)
{
    for (const Marker &m : kMarkers) {
        if (m.mode == mode) {
            std::fwrite(m.bytes, 1, static_cast<size_t>(m.length), stream);
            return;
        }
    }
}

int GetDefaultUTFMode(void) { return 0; }

int ReadCharUTF8(FILE *stream, unsigned char *ch)
{
    const int c = std::fgetc(stream);
    if (c == EOF) {
        *ch = 255;
        return 0;
    }
    *ch = static_cast<unsigned char>(c);
    return 1;
}

int WriteWithUTF8Marker(FILE *stream, const char *text)
{
    const size_t len = std::strlen(text);
    if (std::fwrite(text, 1, len, stream) != len)
        return -1;
    return static_cast<int>(len);
}

} // extern "C"
