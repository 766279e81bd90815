/* Scanner and preprocessor.
 *
 * IYvScanToken returns the next token code (yvtokens.h); the text of the token
 * is in SYvScanText(). A string token's text ends with the bytes 0, 0, 1 so
 * that it may hold zero bytes. Scan errors and warnings go out through
 * YvCompileMessage with the current file and line. */
#ifndef YVSCAN_H
#define YVSCAN_H

#include "yvexport.h"
#include "yvtokens.h"

/* Size of the token text buffer (longest token text + 1); the buffer has a
 * few bytes more for the end marker of strings. */
#define YV_SCAN_TEXT_SIZE 2048
/* Longest identifier. */
#define YV_SCAN_NAME_MAX 60
/* Number of define slots and of nested include files. */
#define YV_SCAN_MAX_DEFINES  256
#define YV_SCAN_MAX_INCLUDES 11

YV_EXTERN_C_BEGIN

YV_EXPORT int FYvScanInit(const char *name);
YV_EXPORT int IYvScanExit(void);
YV_EXPORT int IYvScanToken(void);
YV_EXPORT char *SYvScanText(void);
YV_EXPORT const char *SYvScanFile(void);
YV_EXPORT int IYvLineNo(void);
YV_EXPORT int IYvScanErrors(void);

YV_EXPORT void YvDefine(const char *text);
YV_EXPORT int IYvScanGetDefineCount(void);
YV_EXPORT void IYvScanSetDefineCount(int n);

YV_EXPORT void YvEscSeqOn(void);
YV_EXPORT void YvEscSeqOff(void);
YV_EXPORT void YvSetSpaceMode(int flag);
YV_EXPORT int YvGetSpaceMode(void);

YV_EXPORT int IYvScanGetSingleQuotedString(void);
YV_EXPORT int IYvScanUnquotedString(int quoted, int multiword, const char *stops);
YV_EXPORT int IYvScanExtendUnquotedString(int stop);

YV_EXTERN_C_END

#endif
