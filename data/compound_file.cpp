// Reading one stream out of a compound file (the OLE2 container of BIFF5/8
// workbooks): header, FAT through the DIFAT, directory, mini-FAT and the
// mini-stream, with every sector number and size checked against the file.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "data/biff_reader.h"

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kMaxRegular = 0xFFFFFFFA; // sector numbers above are markers
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kHeaderSize = 512;
constexpr size_t kDirEntrySize = 128;

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }

struct Compound {
    const unsigned char *data = nullptr;
    size_t size = 0;
    size_t sectorSize = 512;
    size_t sectorCount = 0; // sectors the file holds (the last one may be short)
    size_t miniSectorSize = 64;
    uint32_t miniCutoff = 4096;
    int major = 3;
    std::vector<uint32_t> fat;
    std::vector<uint32_t> miniFat;
    std::vector<unsigned char> directory;
    std::vector<unsigned char> miniStream;

    // Bytes of sector n available in the file (may be fewer than a sector
    // at the end), or null when n lies outside it.
    const unsigned char *sector(uint32_t n, size_t *available) const
    {
        if (n > kMaxRegular || n >= sectorCount)
            return nullptr;
        size_t offset = (size_t(n) + 1) * sectorSize;
        if (offset >= size)
            return nullptr;
        *available = size - offset < sectorSize ? size - offset : sectorSize;
        return data + offset;
    }

    // Follows a chain of the FAT (or the mini-FAT) from start and copies
    // `length` bytes; a chain that loops, leaves the table or ends before
    // `length` is damage. With length unknown (SIZE_MAX) the whole chain is
    // read.
    bool readChain(uint32_t start, size_t length, bool mini, std::vector<unsigned char> *out) const
    {
        const std::vector<uint32_t> &table = mini ? miniFat : fat;
        size_t unit = mini ? miniSectorSize : sectorSize;
        out->clear();
        if (length == 0)
            return true;
        std::vector<bool> seen(table.size(), false);
        uint32_t n = start;
        while (length == SIZE_MAX || out->size() < length) {
            if (n == kEndOfChain && length == SIZE_MAX)
                return true;
            if (n >= table.size() || seen[n])
                return false;
            seen[n] = true;
            size_t want = length == SIZE_MAX ? unit : std::min(unit, length - out->size());
            if (mini) {
                size_t offset = size_t(n) * unit;
                if (offset > miniStream.size() || miniStream.size() - offset < want)
                    return false;
                out->insert(out->end(), miniStream.begin() + offset, miniStream.begin() + offset + want);
            } else {
                size_t available = 0;
                const unsigned char *p = sector(n, &available);
                if (!p)
                    return false;
                // The last sector of a file may be cut short by its writer;
                // only a whole chain read may take fewer bytes than asked.
                if (available < want) {
                    if (length != SIZE_MAX)
                        return false;
                    want = available;
                }
                out->insert(out->end(), p, p + want);
            }
            n = table[n];
        }
        return true;
    }
};

bool nameMatches(const unsigned char *entry, const std::string &name)
{
    uint16_t bytes = le16(entry + 0x40);
    if (bytes < 2 || bytes > 64 || bytes % 2 != 0)
        return false;
    size_t chars = bytes / 2 - 1;
    if (chars != name.size())
        return false;
    for (size_t i = 0; i < chars; i++) {
        uint16_t c = le16(entry + 2 * i);
        unsigned char want = static_cast<unsigned char>(name[i]);
        if (c >= 128 || std::tolower(c) != std::tolower(want))
            return false;
    }
    return true;
}

} // namespace

bool FIsCompoundFile(const unsigned char *data, size_t size)
{
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

CompoundStatus ReadCompoundStream(const unsigned char *data, size_t size, const std::vector<std::string> &names,
                                  std::vector<unsigned char> *out)
{
    out->clear();
    if (!FIsCompoundFile(data, size))
        return CompoundStatus::kNotCompound;
    if (size < kHeaderSize)
        return CompoundStatus::kDamaged;
    Compound cf;
    cf.data = data;
    cf.size = size;
    cf.major = le16(data + 0x1A);
    uint16_t sectorShift = le16(data + 0x1E);
    uint16_t miniShift = le16(data + 0x20);
    // Version 3 files have 512-byte sectors, version 4 files 4096-byte ones;
    // other shifts are accepted within reason since readers in the wild do.
    if (sectorShift < 7 || sectorShift > 16 || miniShift < 2 || miniShift >= sectorShift)
        return CompoundStatus::kDamaged;
    cf.sectorSize = size_t(1) << sectorShift;
    cf.miniSectorSize = size_t(1) << miniShift;
    if (size <= cf.sectorSize)
        return CompoundStatus::kDamaged;
    cf.sectorCount = (size - cf.sectorSize + cf.sectorSize - 1) / cf.sectorSize;
    cf.miniCutoff = le32(data + 0x38);
    uint32_t fatSectors = le32(data + 0x2C);
    uint32_t firstDir = le32(data + 0x30);
    uint32_t firstMiniFat = le32(data + 0x3C);
    uint32_t miniFatSectors = le32(data + 0x40);
    uint32_t firstDifat = le32(data + 0x44);

    // The FAT's sectors: 109 in the header, then the DIFAT chain, each of
    // whose sectors ends with the number of the next one.
    if (fatSectors > cf.sectorCount)
        return CompoundStatus::kDamaged;
    std::vector<uint32_t> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; i++) {
        uint32_t n = le32(data + 0x4C + 4 * i);
        if (n == kFreeSector)
            break;
        fatList.push_back(n);
    }
    size_t perDifat = cf.sectorSize / 4 - 1;
    uint32_t difat = firstDifat;
    size_t difatSeen = 0;
    while (fatList.size() < fatSectors && difat <= kMaxRegular) {
        if (++difatSeen > cf.sectorCount)
            return CompoundStatus::kDamaged;
        size_t available = 0;
        const unsigned char *p = cf.sector(difat, &available);
        if (!p || available < cf.sectorSize)
            return CompoundStatus::kDamaged;
        for (size_t i = 0; i < perDifat && fatList.size() < fatSectors; i++) {
            uint32_t n = le32(p + 4 * i);
            if (n == kFreeSector)
                break;
            fatList.push_back(n);
        }
        difat = le32(p + cf.sectorSize - 4);
    }
    if (fatList.empty())
        return CompoundStatus::kDamaged;
    // Entries beyond the file's sectors are never followed, so the FAT need
    // not be longer than the file.
    for (uint32_t n : fatList) {
        size_t available = 0;
        const unsigned char *p = cf.sector(n, &available);
        if (!p)
            return CompoundStatus::kDamaged;
        for (size_t i = 0; 4 * i + 4 <= available && cf.fat.size() < cf.sectorCount; i++)
            cf.fat.push_back(le32(p + 4 * i));
        if (cf.fat.size() >= cf.sectorCount)
            break;
        if (available < cf.sectorSize)
            return CompoundStatus::kDamaged;
    }

    if (!cf.readChain(firstDir, SIZE_MAX, false, &cf.directory) || cf.directory.size() < kDirEntrySize)
        return CompoundStatus::kDamaged;
    size_t entries = cf.directory.size() / kDirEntrySize;
    const unsigned char *root = cf.directory.data();
    if (root[0x42] != 5)
        return CompoundStatus::kDamaged;

    // Walk the root's children (a binary tree through the left and right
    // links), guarding against links that loop.
    std::vector<bool> visited(entries, false);
    std::vector<uint32_t> stack;
    std::vector<uint32_t> streams;
    uint32_t child = le32(root + 0x4C);
    if (child != kNoStream)
        stack.push_back(child);
    while (!stack.empty()) {
        uint32_t e = stack.back();
        stack.pop_back();
        if (e >= entries || visited[e])
            continue;
        visited[e] = true;
        const unsigned char *entry = root + size_t(e) * kDirEntrySize;
        if (entry[0x42] == 2)
            streams.push_back(e);
        for (uint32_t link : {le32(entry + 0x44), le32(entry + 0x48)})
            if (link != kNoStream)
                stack.push_back(link);
    }
    const unsigned char *found = nullptr;
    for (const std::string &name : names) {
        for (uint32_t e : streams)
            if (nameMatches(root + size_t(e) * kDirEntrySize, name)) {
                found = root + size_t(e) * kDirEntrySize;
                break;
            }
        if (found)
            break;
    }
    if (!found)
        return CompoundStatus::kNoStream;

    uint64_t length = le32(found + 0x78);
    // Version 3 writers may leave garbage in the size's high word.
    if (cf.major >= 4)
        length |= uint64_t(le32(found + 0x7C)) << 32;
    if (length > size)
        return CompoundStatus::kDamaged;
    uint32_t start = le32(found + 0x74);
    if (length < cf.miniCutoff) {
        // Small streams live in the mini-stream, itself a regular stream that
        // starts at the root entry's sector.
        uint64_t miniLength = le32(root + 0x78);
        if (miniLength > size || miniFatSectors > cf.sectorCount)
            return CompoundStatus::kDamaged;
        std::vector<unsigned char> miniFatBytes;
        if (!cf.readChain(firstMiniFat, SIZE_MAX, false, &miniFatBytes))
            return CompoundStatus::kDamaged;
        for (size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            cf.miniFat.push_back(le32(miniFatBytes.data() + i));
        if (!cf.readChain(le32(root + 0x74), size_t(miniLength), false, &cf.miniStream))
            return CompoundStatus::kDamaged;
        if (!cf.readChain(start, size_t(length), true, out))
            return CompoundStatus::kDamaged;
    } else if (!cf.readChain(start, size_t(length), false, out)) {
        return CompoundStatus::kDamaged;
    }
    return CompoundStatus::kOk;
}
