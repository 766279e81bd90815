// The registrar of the standard package: one registration per built-in,
// in the package's alphabetical order. Every fixed argument is const.
#include "yvruntime.h"
#include "yvstdsvc.h"

#include "stdlib/std_builtins_internal.h"

namespace {

struct StdEntry {
    const char *registration;
    YvLibFunction fn;
    int fVarArgs;
};

const StdEntry s_aStdEntries[] = {
    {"cc$aggregatec", fnAggregatec, 0},
    {"cc$aggregater", fnAggregater, 0},
    {"c$any", fnAny, 0},
    {"c$columns", fnColumns, 0},
    {"cc$constant", fnConstant, 1},
    {"c$diag", fnDiag, 0},
    {"cc$diagcat", fnDiagcat, 0},
    {"c$diagonal", fnDiagonal, 1},
    {"c$diagonalize", fnDiagonalize, 0},
    {"c$exit", fnExit, 0},
    {"c$fabs", fnFabs, 0},
    {"c$fuzziness", fnFuzziness, 0},
    {"c$getenv", fnGetenv, 0},
    {"c$inverteps", fnInverteps, 0},
    {"c$isaddress", fnIsaddress, 0},
    {"c$isarray", fnIsarray, 0},
    {"c$isclass", fnIsclass, 1},
    {"cc$isdotfeq", fnIsdotfeq, 0},
    {"c$isdotinf", fnIsdotinf, 0},
    {"c$isdotmissing", fnIsdotmissing, 0},
    {"c$isdotnan", fnIsdotnan, 0},
    {"c$isdouble", fnIsdouble, 0},
    {"cc$iseq", fnIseq, 0},
    {"cc$isfeq", fnIsfeq, 0},
    {"c$isfunction", fnIsfunction, 0},
    {"c$isint", fnIsint, 0},
    {"c$isfile", fnIsfile, 0},
    {"c$ismatrix", fnIsmatrix, 0},
    {"c$ismissing", fnIsmissing, 0},
    {"c$isnan", fnIsnan, 0},
    {"c$isstatic", fnIsstatic, 0},
    {"c$isstring", fnIsstring, 0},
    {"c$lower", fnLower, 0},
    {"c$ones", fnOnes, 1},
    {"cc$outer", fnOuter, 1},
    {"cc$range", fnRange, 1},
    {"ccc$reshape", fnReshape, 0},
    {"c$rows", fnRows, 0},
    {"ccc$setbounds", fnSetbounds, 0},
    {"cc$setdiagonal", fnSetdiagonal, 0},
    {"cc$setlower", fnSetlower, 1},
    {"cc$setupper", fnSetupper, 1},
    {"ccc$shape", fnShape, 0},
    {"c$sizec", fnSizec, 0},
    {"c$sizeof", fnRows, 0},
    {"c$sizer", fnSizer, 0},
    {"c$sizerc", fnSizerc, 0},
    {"c$strlwr", fnStrlwr, 0},
    {"c$strupr", fnStrupr, 0},
    {"c$systemcall", fnSystemcall, 0},
    {"cc$thinc", fnThinc, 0},
    {"cc$thinr", fnThinr, 0},
    {"c$toeplitz", fnToeplitz, 1},
    {"c$truncf", fnTruncf, 0},
    {"c$unit", fnUnit, 1},
    {"c$unvech", fnUnvech, 0},
    {"c$upper", fnUpper, 0},
    {"$va_arglist", fnVaArglist, 0},
    {"c$vec", fnVec, 0},
    {"c$vech", fnVech, 0},
    {"c$vecr", fnVecr, 0},
    {"c$yvfilename", fnYvfilename, 1},
    {"c$yvrunerror", fnYvrunerror, 1},
    {"$yvversion", fnYvversion, 0},
    {"c$yvwarning", fnYvwarning, 0},
    {"c$zeros", fnZeros, 1},
};

} // namespace

void YvAddLibStd(void)
{
    for (const StdEntry &e : s_aStdEntries)
        FYvLibAddFunction(e.registration, e.fn, e.fVarArgs);
}
