// An extension library that calls back into the running program. It uses
// only the public interface, as a library written outside the project would.
#include "yvext.h"
#include "yvruntime.h"
#include "yvvalue.h"

#define EXT_FUNCTION extern "C" __attribute__((visibility("default"))) void

// apply(f, x): the result of f(x).
EXT_FUNCTION ExtApply(YvValue *result, YvValue *args, int count)
{
    if (count != 2)
        YvLibArgError(count + 1);
    FYvCallBack(&args[0], result, &args[1], 1);
}

// sumover(f, n): f(0) + f(1) + ... + f(n - 1) as a double; each call is a
// separate call-back.
EXT_FUNCTION ExtSumOver(YvValue *result, YvValue *args, int count)
{
    if (count != 2)
        YvLibArgError(count + 1);
    YvLibCheckType(YVT_INT, args, 1, 1);
    double sum = 0;
    for (int i = 0; i < args[1].w1; ++i) {
        YvValue x;
        YvValSetZero(&x);
        YvValSetInt(&x, i);
        YvValue y;
        YvValSetZero(&y);
        FYvCallBack(&args[0], &y, &x, 1);
        double d = 0;
        if (!YvValGetDouble(&y, &d))
            YvLibArgError(1);
        sum += d;
        YvFreeByValue(&y);
    }
    YvValSetDouble(result, sum);
}

// callmember(object, name, x): object.name(x).
EXT_FUNCTION ExtCallMember(YvValue *result, YvValue *args, int count)
{
    if (count != 3)
        YvLibArgError(count + 1);
    YvLibCheckType(YVT_STRING, args, 1, 1);
    if (!FYvCallBackMember(&args[0], YvValGetString(&args[1]), result, &args[2], 1))
        YvLibArgError(2);
}

// positive(x): x itself when it is a positive number, else an argument error
// raised by the library.
EXT_FUNCTION ExtPositive(YvValue *result, YvValue *args, int count)
{
    double x = 0;
    if (count != 1 || !YvValGetDouble(&args[0], &x) || !(x > 0))
        YvLibArgError(1);
    YvValSetDouble(result, x);
}

// tryapply(f, x): f(x) through a call-back that does not report an error
// inside it; "failed" when it had one.
EXT_FUNCTION ExtTryApply(YvValue *result, YvValue *args, int count)
{
    if (count != 2)
        YvLibArgError(count + 1);
    if (!FYvRunCallBack(&args[0], result, &args[1], 1, 0))
        YvValSetString(result, "failed");
}

// declaredargs(): the number of declared arguments of the running function
// as the interpreter's name window gives it (YvRunGetCallInfo).
EXT_FUNCTION ExtDeclaredArgs(YvValue *result, YvValue *, int count)
{
    if (count != 0)
        YvLibArgError(count + 1);
    int declared = -1;
    YvRunGetCallInfo(&declared, nullptr, nullptr, nullptr);
    YvValSetInt(result, declared);
}
