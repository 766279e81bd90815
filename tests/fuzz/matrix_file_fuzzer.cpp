// Fuzz target for binary matrix files: the input is the file (own header,
// old header or fmt96), which a fixed program reads through loadmat and the
// file built-ins and then appends to, so that whatever the header readers
// accept is safe to read, seek in and write again.
#include <cstring>

#include "fuzz_harness.h"
#include "stdlib/file_internal.h"

namespace {

std::string s_data;

void RemoveData() { std::remove(s_data.c_str()); }

// The program reads the file every way a matrix file can be read; a header
// the readers refuse ends its run with their message. It declares the few
// built-ins it calls: compiling the whole standard header for every input
// would take most of the time.
const char *const kProgram = R"(extern columns(const a1);
extern fclose(const a1);
extern feof(const a1);
extern fopen(const a1, ...);
extern fread(const a1, const a2, ...);
extern fseek(const a1, ...);
extern fsize(const a1);
extern fwrite(const a1, const a2);
extern isfile(const a1);
extern ismatrix(const a1);
extern loadmat(const a1, ...);
extern zeros(const a1, ...);
main()
{
    decl file = "%s", x, r, f, cols = 1;
    x = loadmat(file);
    if (ismatrix(x) && columns(x) > 0)
        cols = columns(x);
    f = fopen(file, "f");
    if (isfile(f)) {
        r = fread(f, &x);
        r = fseek(f, "f", 1);
        r = fread(f, &x, "f", 2);
        r = fread(f, &x, "s");
        r = fread(f, &x, "4", 2, 2);
        r = fread(f, &x, "i");
        r = fread(f, &x, "c", 9);
        r = fread(f, &x, "s");
        r = fseek(f, "f", -1);
        r = fread(f, &x, "f", 1);
        r = feof(f) + fsize(f) + fseek(f);
        fclose(f);
    }
    f = fopen(file, "af");
    if (isfile(f)) {
        fwrite(f, zeros(2, cols));
        fclose(f);
        x = loadmat(file);
    }
}
)";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::Start();
    // Files on a disk's file system cost a journal wait each time they are
    // cut short (seconds when the disk is busy); a memory-backed one keeps
    // each input quick.
    const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "";
    s_data = dir + std::string("yv-fuzz-") + std::to_string(static_cast<long>(getpid())) + "-data.fmt";
    std::atexit(RemoveData);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string s_program = [] {
        const std::string name = yvfuzz::ScratchName(".yv");
        std::vector<char> text(std::strlen(kProgram) + s_data.size() + 1);
        std::snprintf(text.data(), text.size(), kProgram, s_data.c_str());
        yvfuzz::WriteFile(name, reinterpret_cast<const uint8_t *>(text.data()), std::strlen(text.data()));
        return name;
    }();
    if (!yvfuzz::WriteFile(s_data, data, size))
        return 0;
    yvfuzz::RunFile(s_program, false);
    // A run that ends in an error leaves its files open.
    FileTableCloseAll();
    return 0;
}
