// Test fixtures for file tests: a fresh temporary directory removed with its
// files afterwards, and a capture of the pop-up messages shown meanwhile.
#ifndef YV_TESTS_TEMP_DIR_H
#define YV_TESTS_TEMP_DIR_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "yvtextwin.h"

namespace yvtest {

struct TempDir {
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/yvtestXXXXXX";
        const char *made = mkdtemp(pattern);
        path = made ? made : "/tmp/yvtest-mkdtemp-failed";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // Writes `text` into a new file of the directory; returns its full path.
    std::string file(const std::string &name, const char *text = "x") const
    {
        const std::string full = path + "/" + name;
        if (FILE *f = std::fopen(full.c_str(), "w")) {
            std::fputs(text, f);
            std::fclose(f);
        }
        return full;
    }
};

// While it lives, every pop-up message is recorded in `messages` as
// "title: text" instead of being printed.
struct PopCapture {
    std::vector<std::string> messages;
    PopCapture()
    {
        current() = this;
        SetPopMessage(record);
    }
    ~PopCapture()
    {
        SetPopMessage(nullptr);
        current() = nullptr;
    }
    PopCapture(const PopCapture &) = delete;
    PopCapture &operator=(const PopCapture &) = delete;

private:
    static PopCapture *&current()
    {
        static PopCapture *capture = nullptr;
        return capture;
    }
    static void record(const char *title, const char *text)
    {
        if (current() != nullptr)
            current()->messages.push_back(std::string(title) + ": " + text);
    }
};

} // namespace yvtest

#endif
