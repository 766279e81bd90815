// Opening and closing a code unit for compiling, the compiler's settings, and
// the parse position that undoing a failed import restores.
#include <cstdint>
#include <cstring>

#include "compiler/compiler_internal.h"
#include "compiler/gauss_internal.h"
#include "compiler/scanner_internal.h"
#include "yvscan.h"
#include "yvsource.h"

extern "C" void YvOpenCode()
{
    InstallFileNameQueries();
    YvSetCodeTableErrorHandler(parseError);
    OpenCodeTables();
    setPcodeCount(0);
    ParseState &ps = YvParseState();
    ps.cErrors = 0;
    ps.iArrayBase = 0;
    ps.sNamespace.clear();
    forgetImportOrigins();
    iEmitPcode(YVOP_EXT, 0);
    iEmitPcode(YVOP_EXT, 0);
}

extern "C" void YvCloseCode() { CloseCodeTables(); }

extern "C" void YvParseNew()
{
    YvFreeLiteralValues();
    FreeSymbolNames();
    IScanExitKeepingStartupDefines();
    YvOpenCode();
}

void getParsePos(ParsePos *pos)
{
    pos->iSymTop = YvGetSymTabCount();
    pos->iPcodeCount = iPcodeCount();
    pos->iLitCount = YvGetLitStackCount();
    pos->iDefineCount = IYvScanGetDefineCount();
    pos->iArrayBase = YvParseState().iArrayBase;
}

void setParsePos(const ParsePos *pos)
{
    // A GAUSS procedure whose compile failed part-way leaves the globals it
    // made waiting to move below its locals; the symbols they name are
    // dropped here, and a later procedure must not move what now stands at
    // those places.
    std::vector<int> &pending = pendingGlobalsRef();
    std::erase_if(pending, [&](int index) { return index >= pos->iSymTop; });
    forgetImportOriginsFrom(pos->iLitCount, pos->iPcodeCount);
    truncateCodeTables(pos->iSymTop, pos->iPcodeCount, pos->iLitCount);
    setPcodeCount(pos->iPcodeCount);
    IYvScanSetDefineCount(pos->iDefineCount);
    YvParseState().iArrayBase = pos->iArrayBase;
}

void yvParseReset()
{
    ParseState &ps = YvParseState();
    ps.iPeekedToken = 0;
    ps.cErrors = 0;
    ps.cBreaks = ps.cContinues = 0;
    ps.iCurrentClass = ps.iCurrentMember = -1;
    ps.fImplicitDecl = 0;
    ps.fInsert = 0;
    ps.iNestingDepth = 0;
    ps.fParseStopped = false;
    ps.fTestExpression = 0; // an error inside a test unwinds past its restore
    ps.fFirstErrorAtEnd = false;
    ps.iGlobalsTop = YvGetSymTabCount();
}

extern "C" void YvParseOptimization(int on) { YvParseState().fOptimize = on; }
extern "C" void YvParseSetLineno(int on) { YvParseState().fLineNumbers = on; }
extern "C" void YvParseWarningLevel(int level) { YvParseState().iWarningLevel = level; }
extern "C" void YvParseInterDebug(int interactive, int debug)
{
    YvSetInteractive(interactive);
    YvSetDebug(interactive || debug);
}
