// A replacement kernel library for the kernel loader tests: it has the
// information function, a Choleski and a matrix product kernel, and nothing
// else, and it records what it was told.
#define KNL_EXPORT extern "C" __attribute__((visibility("default")))

static int s_infoCalls = 0;
static int s_infoFirst = -1;
static int s_infoSecond = -1;

KNL_EXPORT int YvKnlInfo(int first, int second)
{
    ++s_infoCalls;
    s_infoFirst = first;
    s_infoSecond = second;
    return 0;
}

// How often YvKnlInfo was called and with what, packed as calls*100 +
// first*10 + second.
KNL_EXPORT int YvKnlTestInfoRecord(void) { return s_infoCalls * 100 + s_infoFirst * 10 + s_infoSecond; }

KNL_EXPORT void YvKnlTestInfoClear(void)
{
    s_infoCalls = 0;
    s_infoFirst = s_infoSecond = -1;
}

KNL_EXPORT int YvKnlCholeski(double **, int) { return 0; }

KNL_EXPORT void YvKnlMatmul(double **, double **, int, int, double **, int, int, int, int) { }
