// Fuzz target for the records a commit of several files keeps beside them.
// The input is a record; in it "@" stands for the scratch folder's path, "#"
// for the folder's device and inode, and "%" for the identity of the pair's
// ".dht" file (device, inode, size, time and owner), so that records can
// name the pair's own files as a save would. A pair ".dht"/".dat", a second
// name of the old header, a file beside them and one in a folder below lie
// with the record; AtomicRecover settles the pair. Any file that is not one
// of the pair's own names (the pair, its backup and their hidden names) must
// come out unchanged: a recovery touches nothing its save did not make.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/atomic_file.h"
#include "base/atomic_internal.h"

namespace {

std::string s_dir;

void empty(const std::string &dir, bool remove)
{
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = dir + "/" + name;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                empty(path, true);
            else
                std::remove(path.c_str());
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

// Names and bytes of the files below dir, with their inodes.
void snapshot(const std::string &dir, const std::string &prefix, std::map<std::string, std::string> *out)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            snapshot(path, prefix + name + "/", out);
            continue;
        }
        std::string bytes = std::to_string(st.st_ino) + ":";
        if (FILE *f = std::fopen(path.c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;)
                bytes.push_back(static_cast<char>(c));
            std::fclose(f);
        }
        (*out)[prefix + name] = bytes;
    }
    closedir(d);
}

// Whether name (relative to the scratch folder) is one the pair's recovery
// may change.
bool pairsOwn(const std::string &name)
{
    std::string base = name;
    atomic_detail::SideName::Kind kind;
    if (atomic_detail::SideName::Parse(name, &base, &kind) == false)
        base = name;
    return base == "p.dht" || base == "p.dat" || base == "p.dht~" || base == "p.dat~";
}

std::string identity(const struct stat &st)
{
    std::string out;
    for (unsigned long long v :
         {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<unsigned long long>(st.st_size), static_cast<unsigned long long>(st.st_mtim.tv_sec),
          static_cast<unsigned long long>(st.st_mtim.tv_nsec), static_cast<unsigned long long>(st.st_uid)})
        out += std::to_string(v) + " ";
    return out;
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
    put(s_dir + "/p.dht", "header");
    put(s_dir + "/p.dat", "values");
    put(s_dir + "/beside.csv", "beside");
    mkdir((s_dir + "/below").c_str(), 0700);
    put(s_dir + "/below/thesis.txt", "thesis");
    link((s_dir + "/p.dht").c_str(), (s_dir + "/.p.dht.yv-old").c_str());
    struct stat folder, header;
    stat(s_dir.c_str(), &folder);
    stat((s_dir + "/p.dht").c_str(), &header);
    std::string record;
    for (size_t k = 0; k < size; ++k)
        if (data[k] == '@')
            record += s_dir;
        else if (data[k] == '#')
            record += std::to_string(folder.st_dev) + " " + std::to_string(folder.st_ino) + " ";
        else if (data[k] == '%')
            record += identity(header);
        else
            record += static_cast<char>(data[k]);
    put(s_dir + "/.p.dht.yv-commit", record);
    link((s_dir + "/.p.dht.yv-commit").c_str(), (s_dir + "/.p.dat.yv-commit").c_str());
    std::map<std::string, std::string> before, after;
    snapshot(s_dir, "", &before);
    AtomicRecover((s_dir + "/p.dht").c_str());
    snapshot(s_dir, "", &after);
    for (const auto &[name, bytes] : before)
        if (!pairsOwn(name) && (after.count(name) == 0 || after.at(name) != bytes))
            std::abort();
    for (const auto &[name, bytes] : after)
        if (!pairsOwn(name) && before.count(name) == 0)
            std::abort();
    empty(s_dir, false);
    return 0;
}
