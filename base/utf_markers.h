// Unicode byte-order marks found in bytes already read.
#ifndef YV_BASE_UTF_MARKERS_H
#define YV_BASE_UTF_MARKERS_H

#include <cstddef>

// The mark that the n bytes at bytes start with, as ReadUTFMarker tells it
// (0 for none); *length receives the mark's length in bytes.
int UTFMarkerOf(const unsigned char *bytes, size_t n, int *length);

#endif
