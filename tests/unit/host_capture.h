// HostCapture: records everything the library sends to its host.
//
// Construct one at the top of a test (or keep it as a fixture member). While
// it lives, every host call-back is one of its own:
//   messages / runMessages  each YvMessage / YvRunMessage text, in order
//   output                  each text handed to the output call-back, joined
//                           (Output() adds what still waits in the pipe)
//   input                   lines served, front first, to the input call-back;
//                           an empty queue answers with an empty text
//   exitCodes               every code given to the exit call-back
//   windowCalls             "text|cmd|name", "draw|cmd|file", "data|cmd|name"
//                           (a null text shows as "(null)")
//   draws                   every drawing request, arguments copied
//   windowResult/drawResult what the window and drawing call-backs answer
// YvFatalError does not end the process: it throws yvtest::FatalExit, so a
// test can EXPECT_THROW it. With messageLimit set (0: none), the message past
// that many throws yvtest::MessageFlood, so a runaway loop of messages fails
// a test instead of hanging it. The run-time jump is left as it was.
//
// By default the output and input pipes are created (size 0: 4096 and 2048
// bytes), so program output and input go through the call-backs; pass
// HostCapture::kNoPipes to keep standard output and input, or a size for
// SetYvPipe. The print level is set to 1. On destruction the previous
// call-backs, print level and fatal-exit hook come back and the pipes made
// here are freed. Captures nest.
#ifndef YV_TESTS_HOST_CAPTURE_H
#define YV_TESTS_HOST_CAPTURE_H

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/host_internal.h"
#include "yvhost.h"

namespace yvtest {

struct FatalExit {
    int status;
};

struct MessageFlood { };

struct DrawRequest {
    std::string type;
    int area = 0;
    std::vector<double> y, x, z;
    std::string yName, xName, zName;
    int code = 0;
    int index = 0;
    std::vector<int> ints;
    std::vector<double> doubles;
};

class HostCapture {
public:
    static constexpr int kNoPipes = -1;

    explicit HostCapture(int pipeSize = 0)
        : previousSlots_(YvHostSlots()), previousLevel_(YvGetPrintlevel()), previous_(current()),
          ownsPipes_(pipeSize != kNoPipes)
    {
        current() = this;
        previousHook_ = YvSetProcessExitHook(&HostCapture::onProcessExit);
        if (ownsPipes_)
            SetYvPipe(pipeSize);
        SetYvMessage(&HostCapture::onMessage);
        SetYvRunMessage(&HostCapture::onRunMessage);
        SetYvPuts(&HostCapture::onPuts);
        SetYvGets(&HostCapture::onGets);
        SetYvExit(&HostCapture::onExit);
        SetYvTextWindow(&HostCapture::onTextWindow);
        SetYvDrawWindow(&HostCapture::onDrawWindow);
        SetYvDataWindow(&HostCapture::onDataWindow);
        SetYvDraw(&HostCapture::onDraw);
        YvSetPrintlevel(1);
    }

    ~HostCapture()
    {
        if (ownsPipes_)
            SetYvPipe(-1);
        YvHostSlots() = previousSlots_;
        YvSetPrintlevel(previousLevel_);
        YvSetProcessExitHook(previousHook_);
        current() = previous_;
    }

    HostCapture(const HostCapture &) = delete;
    HostCapture &operator=(const HostCapture &) = delete;

    // Text handed out so far plus the text still held in the output pipe.
    std::string Output() const
    {
        const char *pipe = GetYvPipe();
        return output + (pipe ? pipe : "");
    }

    std::vector<std::string> messages;
    std::vector<std::string> runMessages;
    std::string output;
    std::deque<std::string> input;
    std::vector<int> exitCodes;
    std::vector<std::string> windowCalls;
    std::vector<DrawRequest> draws;
    int windowResult = 1;
    int drawResult = 1;
    size_t messageLimit = 0;

private:
    static HostCapture *&current()
    {
        static HostCapture *capture = nullptr;
        return capture;
    }
    static std::string text(const char *s) { return s ? s : "(null)"; }
    static std::vector<double> copy(const double *p, int n)
    {
        return p && n > 0 ? std::vector<double>(p, p + n) : std::vector<double>();
    }

    static void onMessage(const char *s)
    {
        HostCapture *c = current();
        if (c->messageLimit && c->messages.size() >= c->messageLimit)
            throw MessageFlood{};
        c->messages.push_back(text(s));
    }
    static void onRunMessage(const char *s) { current()->runMessages.push_back(text(s)); }
    static void onPuts(const char *s) { current()->output += text(s); }
    static void onGets(char *buffer, int capacity)
    {
        std::deque<std::string> &queue = current()->input;
        std::string line;
        if (!queue.empty()) {
            line = queue.front();
            queue.pop_front();
        }
        size_t n = std::min(line.size(), static_cast<size_t>(capacity - 1));
        std::memcpy(buffer, line.data(), n);
        buffer[n] = '\0';
    }
    static void onExit(int code) { current()->exitCodes.push_back(code); }
    static int onTextWindow(const char *cmd, const char *name)
    {
        current()->windowCalls.push_back("text|" + text(cmd) + "|" + text(name));
        return current()->windowResult;
    }
    static int onDrawWindow(const char *cmd, const char *file)
    {
        current()->windowCalls.push_back("draw|" + text(cmd) + "|" + text(file));
        return current()->windowResult;
    }
    static int onDataWindow(const char *cmd, const char *name, void *)
    {
        current()->windowCalls.push_back("data|" + text(cmd) + "|" + text(name));
        return current()->windowResult;
    }
    static int onDraw(const char *sType, int iArea, const double *pY, int cY, const char *sY, const double *pX, int cX,
                      const char *sX, const double *pZ, int cZ, const char *sZ, int iCode, int iIndex,
                      const int *aiArgs, int cIntArgs, const double *adArgs, int cDblArgs)
    {
        DrawRequest r;
        r.type = text(sType);
        r.area = iArea;
        r.y = copy(pY, cY);
        r.x = copy(pX, cX);
        r.z = copy(pZ, cZ);
        r.yName = text(sY);
        r.xName = text(sX);
        r.zName = text(sZ);
        r.code = iCode;
        r.index = iIndex;
        if (aiArgs && cIntArgs > 0)
            r.ints.assign(aiArgs, aiArgs + cIntArgs);
        r.doubles = copy(adArgs, cDblArgs);
        current()->draws.push_back(std::move(r));
        return current()->drawResult;
    }
    static void onProcessExit(int status) { throw FatalExit{status}; }

    YvHostCallbacks previousSlots_;
    int previousLevel_;
    HostCapture *previous_;
    YvProcessExitHook previousHook_ = nullptr;
    bool ownsPipes_;
};

} // namespace yvtest

#endif
