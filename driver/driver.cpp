// Start-up, one run from a command line, and shut-down.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/gauss_autoload.h"
#include "driver/driver_internal.h"
#include "host/host_internal.h"
#include "runtime/print_services.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yveigen.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvmain.h"
#include "yvmatrix.h"
#include "yvobject.h"
#include "yvrandom.h"
#include "yvrestrict.h"
#include "yvruntime.h"
#include "yvscan.h"
#include "yvsource.h"
#include "yvstdsvc.h"
#include "yvtextwin.h"
#include "yvtime.h"

namespace {

const char kBanner[] = "Yv version 4.1 (OS_X)";

// No user exit code was set during the run.
constexpr int kNoUserExitCode = INT_MIN;

int s_status = 0;

void WriteMessageLine(const char *text)
{
    std::fputs(text ? text : "", stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void IgnoreExit(int) { }

// Pop-up messages of the lower layers go out as run-time messages; the
// title is dropped.
void PopMessageAsRunMessage(const char *, const char *text) { YvRunMessage("%s", text ? text : ""); }

// The packages of built-ins in their registration order. A package that is
// not built yet has no registrar and is skipped.
struct Package {
    const char *name;
    void (*add)();
};

const Package kPackages[] = {
    {"Std", YvAddLibStd},           {"StdIO", YvAddLibStdIO},
    {"Arma", YvAddLibArma},         {"Prob", YvAddLibProb},
    {"Draw", YvAddLibDraw},         {"Restr", YvAddLibRestr},
    {"GaussStd", YvAddLibGaussStd}, {"GaussStdIO", YvAddLibGaussStdIO},
};

void RegisterPackages()
{
    for (const Package &p : kPackages)
        if (p.add)
            p.add();
}

bool HasYvoExtension(const char *name)
{
    const char *ext = SFileExtA(name);
    return ext && strcasecmp(ext, ".yvo") == 0;
}

// With no source name the start-up file "yv_init.yv" is compiled when it is
// in the current directory or along the include path.
void OpenStartupFile()
{
    const char kStartup[] = "yv_init.yv";
    if (FILE *here = FileOpenA(kStartup, "rb")) {
        std::fclose(here);
        YvOpenSourceFile(kStartup);
        return;
    }
    char found[YV_PATH_SIZE];
    if (FILE *probe = YvFileOpenSearch(kStartup, 1, 0, found, sizeof found, ".yv")) {
        std::fclose(probe);
        YvOpenSourceFile(found);
    }
}

// Ends the run as failed: everything released, status 1, result 0.
int Fail()
{
    YvMainExit();
    s_status = 1;
    return 0;
}

// Loads the object files of a link list ("a+b+c") in turn, stopping at the
// first that fails; true when one failed.
bool LoadLinkList(const std::string &list)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t plus = list.find('+', start);
        std::string piece = list.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (!piece.empty() && IYvGetImportFile(piece.c_str(), nullptr, 0))
            return true;
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return false;
}

// Writes the unit as the object file named after the source (its directory
// dropped, the extension replaced by ".yvo"), ends the run and returns -2;
// 0 when nothing could be written.
int WriteObjectFileAndExit(const char *source)
{
    if (!source) {
        YvCompileMessage("An object file needs a source file name", 0);
        return Fail();
    }
    std::string name = source;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    name += ".yvo";
    switch (IYvWriteObjectFile(name.c_str())) {
    case YV_OBJECT_WRITTEN:
        YvMainExit();
        s_status = 0;
        return -2;
    case YV_OBJECT_CANNOT_OPEN:
        YvCompileMessage("Failed to open yvo file", 0);
        return Fail();
    default:
        return Fail();
    }
}

// Runs the linked program from start and sets the status from what the run
// left: the program's own exit code, else 1 when it could not start (no
// main, a link error) or ended in a run-time error, else 0.
void RunProgram(int start, bool cacheReport)
{
    const int hostExitCode = YvGetUserExitCode();
    YvSetUserExitCode(kNoUserExitCode);
    const bool ran = FYvRun(start, nullptr) != 0;
    const int userExitCode = YvGetUserExitCode();
    if (userExitCode != kNoUserExitCode)
        s_status = userExitCode;
    else
        s_status = !ran || YvGetRuntimeError() ? 1 : 0;
    if (userExitCode == kNoUserExitCode)
        YvSetUserExitCode(hostExitCode);
    if (cacheReport)
        MatCacheStatus();
}

int RunMain(int argc, char **argv)
{
    s_status = 1;
    YvSetMainArgs(argc, argv);
    YvSetYvArgs(0, nullptr);

    if (!(argc > 1 && argv[1] && std::strncmp(argv[1], "-b", 2) == 0)) {
        YvMessage("");
        YvMessage(kBanner);
    }
    if (argc < 2) {
        YvUsageText();
        return 0;
    }

    SetFastMath(1);
    SetMatCacheSize(16, 1000);
    YvSetGaussMode(0);
    YvDefine("YV_OS_X");

    DriverSettings settings;
    switch (ReadSwitches(argc, argv, settings)) {
    case SwitchOutcome::Usage:
        s_status = 0;
        return 0;
    case SwitchOutcome::NoLinkFile:
        return 0;
    case SwitchOutcome::Continue:
        break;
    }
    const char *source = nullptr;
    if (settings.sourceIndex >= 0) {
        source = argv[settings.sourceIndex];
        YvSetYvArgs(argc - settings.sourceIndex, argv + settings.sourceIndex);
    }
    // With no program to run, the console works interactively.
    if (!source && !settings.noRun)
        settings.interactive = true;
    if (!source && !settings.interactive && !settings.hasLinkList) {
        YvUsageText();
        return 0;
    }
    // A ".yvo" name is linked, not compiled, and names no object file to
    // write.
    const bool sourceNamed = source != nullptr;
    if (source && HasYvoExtension(source)) {
        settings.linkList = source;
        settings.hasLinkList = true;
        source = nullptr;
    }

    YvParseInterDebug(settings.interactive, settings.debug);
    YvOpenCode();
    if (YvIsGaussMode()) {
        if (!FYvParseInitGauss("yvgauss.yv", settings.createObject ? 0 : 1))
            return Fail();
        FYvScanInit(nullptr);
    }

    if (source) {
        if (!YvOpenSourceFile(source))
            return Fail();
    } else if (!sourceNamed) {
        OpenStartupFile();
    }

    if (!YvGetSourceFilename()) {
        if (settings.interactive && !settings.hasLinkList) {
            YvParseEmitMainDummy();
        } else if (!settings.hasLinkList) {
            YvCompileMessage("no files specified", 0);
            return Fail();
        }
    } else {
        const int parseErrors = IYvParse();
        const int scanErrors = IYvScanErrors();
        YvOpenSourceFile(nullptr);
        if (parseErrors || scanErrors)
            return Fail();
        if (settings.createObject && !settings.createObjectAfterLink)
            return WriteObjectFileAndExit(source);
    }

    if (settings.hasLinkList && LoadLinkList(settings.linkList))
        return Fail();
    // An interactive session runs the program's main when it brings one;
    // a program of definitions only (object files, or a GAUSS file of
    // procedures) starts at the prompt with its functions to call.
    if (settings.interactive && !YvSymFindGlobalFunction("main"))
        YvParseEmitMainDummy();
    // Called but undefined GAUSS procedures load from files of their names,
    // which may call further ones.
    if (IYvParseLinkWithAutoload())
        return Fail();
    if (settings.createObjectAfterLink)
        return WriteObjectFileAndExit(source);

    // Lines typed at the debugger's and the interactive prompt call what the
    // program declared, used or not.
    if (!settings.debug && !settings.interactive)
        YvParseDelUnusedExternals();
    const int start = IYvRunInit();
    InitFPU();
    if (start < 0)
        return Fail();

    if (settings.noRun) {
        s_status = 0;
        return start;
    }
    RunProgram(start, settings.cacheReport);
    YvMainExit();
    return start;
}

} // namespace

// Splits command into argv (argv[0] "Yv"): blank-separated words, a word
// that begins with '"' runs to the next '"'. At most 20 entries.
std::vector<char *> SplitCommandLine(char *text)
{
    constexpr size_t kMaxArgs = 20;
    static char s_programName[] = "Yv";
    std::vector<char *> argv{s_programName};
    char *p = text;
    while (*p && argv.size() < kMaxArgs) {
        while (*p == ' ')
            ++p;
        if (*p == '"') {
            char *start = ++p;
            while (*p && *p != '"')
                ++p;
            if (*p)
                *p++ = '\0';
            argv.push_back(start);
        } else {
            char *start = p;
            while (*p && *p != ' ')
                ++p;
            if (*p)
                *p++ = '\0';
            argv.push_back(start);
        }
    }
    return argv;
}

void YvDriverResetState()
{
    ResetScrivoMode();
    s_status = 0;
}

extern "C" {

void YvMainInit(void)
{
    InitFPU();
    SetPopMessage(PopMessageAsRunMessage);
    SetYvMessage(WriteMessageLine);
    SetYvRunMessage(WriteMessageLine);
    SetYvExit(IgnoreExit);
    YvGetIncludePathDefault();
    RegisterPackages();
    YvRunSetPrintServices(YvStdPrintVal, FnGaussPrintInline);
    YvParseSetBuiltinTest(FYvLibIsIntFunction);
    SetKnlEigen(IEigen_lapack);
    ClockReset();
    RanInit();
}

int YvMain(int argc, char **argv) { return RunMain(argc, argv); }

int YvMain_T(int argc, char **argv) { return RunMain(argc, argv); }

int YvMainCmd(const char *command)
{
    if (!command)
        return -1;
    char *copy = strdup(command);
    if (!copy)
        return -1;
    std::vector<char *> argv = SplitCommandLine(copy);
    int result = YvMain(static_cast<int>(argv.size()), argv.data());
    std::free(copy);
    return result;
}

void YvMainExit(void)
{
    IYvScanExit();
    YvRunExit();
    YvStdClosePrintBuffer();
    SetYvPipe(-1);
    // The include path and the registry of built-ins stay for the next run.
    YvSetYvArgs(0, nullptr);
    YvCloseCode();
    YvParseExitGauss();
}

int IYvMainStatus(void) { return s_status; }

} // extern "C"
