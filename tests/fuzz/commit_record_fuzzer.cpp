// Fuzz target for the records a commit of several files keeps beside them.
// The input is a record; each "@" in it stands for the scratch folder, so
// that the names it lists can be the pair's own files. A pair ".dht"/".dat"
// lies in the folder with the record, and AtomicRecover settles it; the folder
// is emptied after each input.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/atomic_file.h"

namespace {

std::string s_dir;

void empty(const std::string &dir, bool remove)
{
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                std::remove((dir + "/" + name).c_str());
        }
        closedir(d);
    }
    if (remove)
        rmdir(dir.c_str());
}

void removeScratch() { empty(s_dir, true); }

void put(const std::string &name, const std::string &bytes)
{
    if (FILE *f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    s_dir = std::string(base) + "/yv-fuzz-record-" + std::to_string(static_cast<long>(getpid()));
    mkdir(s_dir.c_str(), 0700);
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string record;
    for (size_t k = 0; k < size; ++k)
        if (data[k] == '@')
            record += s_dir;
        else
            record += static_cast<char>(data[k]);
    put(s_dir + "/p.dht", "header");
    put(s_dir + "/p.dat", "values");
    put(s_dir + "/.p.dht.yv-old", "old header");
    put(s_dir + "/.p.dht.yv-commit", record);
    AtomicRecover((s_dir + "/p.dht").c_str());
    empty(s_dir, false);
    return 0;
}
