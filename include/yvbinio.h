/* File helpers and binary input and output in either byte order.
 *
 * Binary files are byte-exact whatever the machine: every item is written and
 * read by these routines, never as a whole struct.  "Little" and "Big" name the
 * byte order in the file. */
#ifndef YVBINIO_H
#define YVBINIO_H

#include <stddef.h>
#include <stdio.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* Little-endian transfers.  The vector forms return the number of doubles
 * transferred; the single-item forms (items of any size) return 1 or 0. */
YV_EXPORT int WriteVecLittleEndian(const double *v, int n, FILE *stream);
YV_EXPORT int ReadVecLittleEndian(double *v, int n, FILE *stream);
YV_EXPORT int WriteIntLittleEndian(int i, FILE *stream);
YV_EXPORT int ReadIntLittleEndian(int *pi, FILE *stream);
YV_EXPORT int WriteTypeLittleEndian(const void *p, int size, FILE *stream);
YV_EXPORT int ReadTypeLittleEndian(void *p, int size, FILE *stream);

/* Big-endian transfers, one item at a time.  The result is the item count, 0
 * for a count below 1, and on a short transfer the number of items
 * transferred minus 1 (so -1 when the first item fails).  Items are at most
 * 16 bytes; a larger size gives -1.  Nothing is stored for an item that could
 * not be read. */
YV_EXPORT int WriteVecBigEndian(const double *v, int n, FILE *stream);
YV_EXPORT int ReadVecBigEndian(double *v, int n, FILE *stream);
YV_EXPORT int WriteIntBigEndian(int i, FILE *stream);
YV_EXPORT int ReadIntBigEndian(int *pi, FILE *stream);
YV_EXPORT int WriteTypeBigEndian(const void *p, int size, FILE *stream);
YV_EXPORT int ReadTypeBigEndian(void *p, int size, FILE *stream);

/* 4-byte IEEE floats, widened to or narrowed from doubles one by one; they
 * stop at the first float that cannot be transferred and return the number
 * transferred. */
YV_EXPORT int ReadVec4LittleEndian(double *v, int n, FILE *stream);
YV_EXPORT int ReadVec4BigEndian(double *v, int n, FILE *stream);
YV_EXPORT int WriteVec4LittleEndian(const double *v, int n, FILE *stream);
YV_EXPORT int WriteVec4BigEndian(const double *v, int n, FILE *stream);

/* Byte-order marks of text files: mode 0 none, 1 UTF-8, 2 UTF-16 LE,
 * 3 UTF-16 BE, 4 UTF-32 LE, 5 UTF-32 BE. */
YV_EXPORT int ReadUTFMarker(FILE *stream);
YV_EXPORT void WriteUTFMarker(FILE *stream, int mode);
YV_EXPORT int GetDefaultUTFMode(void);
/* One byte into *ch and 1; at end of file *ch = 255 and 0. */
YV_EXPORT int ReadCharUTF8(FILE *stream, unsigned char *ch);
/* Writes the bytes of text unchanged; their count, or -1 when fewer were
 * written. */
YV_EXPORT int WriteWithUTF8Marker(FILE *stream, const char *text);

/* Run-length coding of byte blocks: runs of 2 to 63 equal bytes as 0xC0+n and
 * the byte, a single byte 0xC0..0xFF as 0xC1 and the byte, other bytes as
 * they are.  FputnRle returns 1, or 0 when the stream failed; IFgetnRle
 * returns how many of the n bytes it could not fill. */
YV_EXPORT int FputnRle(const void *p, int n, FILE *stream);
YV_EXPORT int IFgetnRle(void *p, int n, FILE *stream);

/* Keeps an existing file as path + "~" before it is overwritten: the result of
 * the rename, or 0 when the file does not exist or memory runs out. */
YV_EXPORT int SetBakFile(const char *path);
/* Closes a written file; 0 after showing "An error occurred while writing to
 * disk!" when writing or closing failed, else 1 (also for a null stream). */
YV_EXPORT int FCheckCloseW(FILE *stream);
/* Opens name ("rb") beside the file base, as given (fPlain), along the
 * ';'-separated pathList, then as given.  dst (cDst bytes) receives the last
 * path tried; a path that does not fit into dst is not tried. */
YV_EXPORT FILE *FileOpenSearch(const char *name, const char *base, int fPlain, char *dst, size_t cDst,
                               const char *defExt, const char *pathList);
/* Formats into dst of size bytes, cutting text that does not fit; -1 when dst
 * or fmt is null or size is 0, else the number of characters written. */
YV_EXPORT int Sprintf_s(char *dst, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

YV_EXTERN_C_END

#endif
