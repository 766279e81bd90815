// What the spreadsheet fuzz targets share: an input file and an output file
// named after the target and the process (in /dev/shm when it can be
// written) and removed at exit, pop-up messages kept quiet, and the load of
// the input that saves what loads and reads it again.
#ifndef YV_SHEET_FUZZ_H
#define YV_SHEET_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "data/data_internal.h"
#include "yvdatafile.h"
#include "yvtextwin.h"

namespace yvfuzz {

inline void Quiet(const char *, const char *) { }

struct SheetFiles {
    std::string in, out;
};

inline SheetFiles &Scratch()
{
    static SheetFiles files;
    return files;
}

inline void RemoveScratch()
{
    std::remove(Scratch().in.c_str());
    std::remove(Scratch().out.c_str());
}

// For LLVMFuzzerInitialize: the files "yv-fuzz-<kind>-<pid>.<kind>" and
// "yv-fuzz-<kind>-<pid>.out.<kind>", and quiet pop-ups.
inline void StartSheetTarget(const char *kind)
{
    SetPopMessage(Quiet);
    const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "";
    const std::string base = dir + std::string("yv-fuzz-") + kind + "-" + std::to_string(static_cast<long>(getpid()));
    Scratch() = {base + "." + kind, base + ".out." + kind};
    std::atexit(RemoveScratch);
}

// Loads the input file; what loads with fewer than maxValues values is
// saved as the output file, which is loaded again when it was written as
// type. Large loads are not written back: the writer is not what is being
// searched here, and it would slow every input down.
inline void LoadSaveLoad(int type, long long maxValues)
{
    int loaded = 0;
    if (Database *db = DbQuickLoadData(Scratch().in.c_str(), nullptr, nullptr, &loaded, 1)) {
        if (static_cast<long long>(db->cT) * db->cVar < maxValues &&
            IQuickSaveData(db, Scratch().out.c_str(), 0) == type)
            DbQuickLoadData(Scratch().out.c_str(), nullptr, nullptr, &loaded, 1);
    }
}

// The end of one input: the data layer as it started, pop-ups quiet.
inline void EndSheetInput()
{
    ResetDataLayerState();
    SetPopMessage(Quiet);
}

// A handler of the spreadsheet table: its reader, the call that puts it in
// the table, and the file type it saves.
struct SheetHandler {
    int (*open)(FILE *stream);
    int (*read)(int kindMask, SpreadPassFn pass);
    int (*close)();
    void (*select)();
    int type;
};

// One input of a handler's target: written as the input file and read
// through the handler with every cell passed to pass (which sums what it
// takes into total); then loaded through the table with the handler in
// it, saved while smaller than maxValues, and loaded again.
inline int RunSheetInput(const uint8_t *data, size_t size, const SheetHandler &handler, SpreadPassFn pass,
                         const size_t &total, long long maxValues)
{
    FILE *f = std::fopen(Scratch().in.c_str(), "wb+");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fflush(f);
    if (handler.open(f) == 0)
        handler.read(0xFFFF, pass);
    handler.close();
    std::fclose(f);
    volatile size_t sink = total;
    (void)sink;

    handler.select();
    LoadSaveLoad(handler.type, maxValues);
    EndSheetInput();
    return 0;
}

} // namespace yvfuzz

#endif
