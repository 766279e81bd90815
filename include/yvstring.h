/* Strings, string tables and character helpers of the Yv engine.
 *
 * Strings are zero-terminated arrays of 8-bit characters; every character is
 * handled as a byte 0..255 (byte 0xFF is an ordinary character).
 *
 * Two families of names do the same work: Str* for narrow strings and Tcs*
 * for the text type. The text type is 8 bits wide (plain char), so each Tcs
 * function behaves exactly as its Str twin, and the conversions A2T_* (narrow
 * to text) and T2A_* (text to narrow) are copies or the identity.
 *
 * Positions and counts are character counts (size_t). A bound `limit` is the
 * largest length, terminating zero not counted, that a text in the caller's
 * buffer may reach: that buffer must hold limit + 1 characters. Functions
 * that grow a text in place never let it pass its bound.
 *
 * Allocated strings and tables are released with free() (or the *TabFree
 * functions for tables). */
#ifndef YVSTRING_H
#define YVSTRING_H

#include <stddef.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- String tables: n string pointers, all null at first; the caller keeps n. */

/* A table of n null entries; null for n <= 0 or when memory runs out. */
YV_EXPORT char **StrTabAlloc(int n);
YV_EXPORT char **TcsTabAlloc(int n);
/* Frees every non-null entry and then the table; a null table is ignored. */
YV_EXPORT void StrTabFree(char **t, int n);
YV_EXPORT void TcsTabFree(char **t, int n);
/* A new table holding copies of the non-null entries (null entries stay null);
 * null for n <= 0, a null table, or when memory runs out (nothing is left
 * allocated then). */
YV_EXPORT char **StrTabDup(char **t, int n);
YV_EXPORT char **TcsTabDup(char **t, int n);

/* ---- Duplication and conversion between narrow strings and the text type. */

/* A new copy; null for a null s or when memory runs out. */
YV_EXPORT char *StrDup(const char *s);
YV_EXPORT char *StrDupPlain(const char *s);
YV_EXPORT char *TcsDup(const char *s);
YV_EXPORT char *A2T_dup(const char *s);
YV_EXPORT char *T2A_dup(const char *s);
/* s itself. */
YV_EXPORT const char *A2T_tmp(const char *s);
YV_EXPORT const char *T2A_tmp(const char *s);
/* The length; 0 for a null s. */
YV_EXPORT size_t A2T_len(const char *s);
YV_EXPORT size_t T2A_len(const char *s);
/* Copies min(length of src, n - 1) characters and a terminating zero into dst
 * (a buffer of n characters) and returns dst. A null src copies as an empty
 * text; n = 0 writes nothing. */
YV_EXPORT char *A2T_cpy(char *dst, size_t n, const char *src);
YV_EXPORT char *T2A_cpy(char *dst, size_t n, const char *src);
/* The same result, copied character by character; n = 1 leaves dst empty,
 * n = 0 writes nothing. */
YV_EXPORT char *T2A_cpyasc(char *dst, size_t n, const char *src);

/* ---- In-place editing. */

/* Change every character with tolower/toupper; return the position of the
 * terminating zero (null for a null s). */
YV_EXPORT char *StrLower(char *s);
YV_EXPORT char *TcsLower(char *s);
YV_EXPORT char *StrUpper(char *s);
YV_EXPORT char *TcsUpper(char *s);

/* Removes trailing white space (isspace); returns s. */
YV_EXPORT char *StrTrim(char *s);
YV_EXPORT char *TcsTrim(char *s);
/* Removes leading blanks and tabs by moving the rest to the front; returns s. */
YV_EXPORT char *TcsjLeft(char *s);
/* When the length is below w, moves the text right and fills the front with
 * blanks up to length w (the buffer must hold w + 1 characters); returns s. */
YV_EXPORT char *TcsjRight(char *s, size_t w);

/* When pos < length, removes min(n, length - pos) characters at pos. Returns
 * the new length (the old one when nothing is removed; 0 for a null s). */
YV_EXPORT size_t StrDel(char *s, size_t pos, size_t n);
YV_EXPORT size_t TcsDel(char *s, size_t pos, size_t n);

/* When pos <= length, inserts the first min(limit - length, length of ins)
 * characters of ins at pos (nothing when the text already reaches limit).
 * Returns the new length; 0 when pos is beyond the end. */
YV_EXPORT size_t TcsIns(char *s, size_t pos, const char *ins, size_t limit);
/* When pos <= length, inserts min(limit - length, n) copies of c at pos.
 * Returns the new length; 0 when pos is beyond the end. */
YV_EXPORT size_t StrCIns(char *s, size_t pos, int c, size_t n, size_t limit);
YV_EXPORT size_t TcsCIns(char *s, size_t pos, int c, size_t n, size_t limit);

/* Replaces up to n occurrences of sold by snew (the new text comes first),
 * the text staying within limit. Each search starts where the last
 * replacement was made, so a replacement that leaves sold at the same place
 * is replaced again. A replacement that would take the text past limit is
 * not made and ends the operation. An empty or null sold replaces nothing.
 * Returns the number of replacements. */
YV_EXPORT int StrRep(char *s, const char *snew, const char *sold, size_t n, size_t limit);
YV_EXPORT int TcsRep(char *s, const char *snew, const char *sold, size_t n, size_t limit);
/* Replaces every character cold by cnew (both taken as bytes 0..255, so -1
 * and 255 both mean byte 0xFF); returns the count, 0 for a null or empty s. */
YV_EXPORT int StrRepCh(char *s, int cnew, int cold);
YV_EXPORT int TcsRepCh(char *s, int cnew, int cold);

/* ---- Comparison and characters. */

/* qsort comparators over two pointers to strings (char **): strcmp and
 * strcasecmp of the strings. A null string sorts before every other. */
YV_EXPORT int ILexCmp(const void *a, const void *b);
YV_EXPORT int ILexiCmp(const void *a, const void *b);

/* Length of the UTF-8 sequence that lead byte b opens (b is taken as a byte,
 * so a sign-extended char works): 1 below 0xC0, 0 for 0xFE and 0xFF, else
 * the number of leading one bits. */
YV_EXPORT int UTF8_chlen(int b);
/* Full-width forms U+FF01..U+FF5E become U+0021..U+007E; other values are
 * returned unchanged. */
YV_EXPORT unsigned int MapAsciiWideToNarrow(unsigned int c);
/* Display width of code point c: 0, 1 or 2. */
YV_EXPORT int GetUnicodeWidth(unsigned int c);

YV_EXTERN_C_END

#endif
