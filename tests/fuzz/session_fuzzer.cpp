// Fuzz target: a typed session at the "(yv)" or "(debug)" prompt, as
// "yv -b [-g] -i|-d [file]" with the lines fed on its input, the runs bounded
// by the harness's step budget.
//
// Input: one byte of switches (bit 0 the GAUSS dialect, bit 1 the debugger,
// bit 2 no program), then the program text up to the first zero byte, then
// the session's lines. With no zero byte the whole input is the session.
// The session may not reach the shell ("!" lines become "?" lines) nor read
// files of the machine ("#include" and "#link" name the program's own file).
#include <cstring>

#include "fuzz_harness.h"

namespace {

std::vector<std::string> s_lines;
size_t s_next = 0;

void NextLine(char *buffer, int capacity)
{
    if (!buffer || capacity < 1)
        return;
    buffer[0] = '\0';
    if (s_next >= s_lines.size())
        return;
    const std::string &line = s_lines[s_next++];
    const size_t n = std::min(line.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
}

// The session's lines, each ending in a newline, made safe to run.
std::vector<std::string> SessionLines(const std::string &text, const std::string &program)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // Bytes 0 would end a line early in the pipe: they are blanks here.
        for (char &c : line)
            if (c == '\0')
                c = ' ';
        if (!line.empty() && line[0] == '!')
            line[0] = '?';
        const size_t word = line.find_first_not_of(" \t", line[0] == '#' ? 1 : 0);
        if (!line.empty() && line[0] == '#' && word != std::string::npos &&
            (line.compare(word, 7, "include") == 0 || line.compare(word, 4, "link") == 0))
            line = (line.compare(word, 4, "link") == 0 ? "#link " : "#include ") + program;
        lines.push_back(line + "\n");
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool gauss = data[0] & 1, debug = data[0] & 2, noProgram = data[0] & 4;
    static const std::string s_yv = yvfuzz::ScratchName(".yv");
    static const std::string s_g = s_yv.substr(0, s_yv.size() - 3) + ".g";
    const std::string &name = gauss ? s_g : s_yv;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const size_t restSize = size - 1;
    const char *zero = static_cast<const char *>(std::memchr(rest, 0, restSize));
    const std::string program = zero ? std::string(rest, zero) : std::string();
    const std::string session = zero ? std::string(zero + 1, rest + restSize) : std::string(rest, restSize);
    const bool withProgram = zero && !noProgram;
    if (withProgram && !yvfuzz::WriteFile(name, reinterpret_cast<const uint8_t *>(program.data()), program.size()))
        return 0;
    s_lines = SessionLines(session, name);
    s_next = 0;

    YvRunNumbering(0);
    YvPrintBufferReset();
    YvSetConsoleOutputLimit(yvfuzz::kOutputLimit);
    SetYvPipe(0);
    SetYvGets(NextLine);
    SetYvPuts(yvfuzz::Discard);
    std::string file = name;
    std::vector<char *> argv;
    char yv[] = "yv", quiet[] = "-b", dialect[] = "-g", interactive[] = "-i", debugging[] = "-d", noRun[] = "-r-";
    argv.push_back(yv);
    argv.push_back(quiet);
    if (gauss)
        argv.push_back(dialect);
    // Without a program only the interactive mode has anything to do.
    argv.push_back(debug && withProgram ? debugging : interactive);
    argv.push_back(noRun);
    if (withProgram)
        argv.push_back(file.data());
    argv.push_back(nullptr);
    YvSetProcessExitHook(yvfuzz::ThrowFatalEnd);
    bool started = false;
    try {
        const int start = YvMain(static_cast<int>(argv.size() - 1), argv.data());
        // Below 1 an error ended the run and released everything.
        started = start > 0;
        if (started) {
            YvRunSetStepBudget(yvfuzz::kStepBudget);
            FYvRun(start, nullptr);
        }
    } catch (const yvfuzz::FatalEnd &) {
        started = true;
    }
    if (started) {
        YvRunSetStepBudget(0);
        YvMainExit();
        DrawBackendReset();
    }
    SetYvGets(yvfuzz::NoInput);
    if (withProgram)
        std::remove(name.c_str());
    return 0;
}
