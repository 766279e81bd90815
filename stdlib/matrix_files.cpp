// Matrix files: the headers of binary matrix files, and "loadmat",
// "savemat", "loaddata" and "savedata", which move matrices and data sets
// through text, binary and data files.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "stdlib/file_internal.h"
#include "stdlib/print_internal.h"
#include "stdlib/text_helpers.h"
#include "yvbinio.h"
#include "yvdata.h"
#include "yvdatafile.h"
#include "yvext.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvsort.h"
#include "yvtextwin.h"

namespace {

constexpr int kOwnHeaderSize = 16;
constexpr int kFmt96MatrixData = 136;
constexpr int kFmt96HeaderSize = 128;

int32_t le32(const unsigned char *p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Reads a header; null on success, else the text of the refusal. The stream
// is left after the header.
const char *readHeader(FILE *f, int *rows, int *cols, int *dataSet, int *little)
{
    *rows = *cols = *dataSet = 0;
    *little = 1;
    const long start = std::ftell(f);
    const int first = std::fgetc(f);
    if (first == 0xDD) {
        unsigned char h[kOwnHeaderSize];
        h[0] = 0xDD;
        if (std::fread(h + 1, 1, kOwnHeaderSize - 1, f) != kOwnHeaderSize - 1)
            return "Invalid .FMT file";
        if (h[1] == 0xEE) {
            *rows = le32(h + 4);
            *cols = le32(h + 8);
        } else if (h[1] == 0xDD) {
            *rows = h[2] | h[3] << 8;
            *cols = h[4] | h[5] << 8;
        } else {
            return "Invalid .FMT file";
        }
        return *rows < 0 || *cols < 0 ? "Invalid .FMT file" : nullptr;
    }
    if (first == 0xDA)
        return "Please convert old .DHT/.DAT to new .DAT file";
    if (first == EOF || std::fseek(f, start, SEEK_SET) != 0)
        return "Invalid .FMT file";
    int flag = 0;
    if (ReadFmtHeader_96(f, rows, cols, dataSet, little, &flag) != 8 || *rows < 0 || *cols < 0)
        return "Invalid .FMT or .DAT file";
    return nullptr;
}

// Doubles per transfer: large enough that calls cost nothing beside the
// copy, small enough that a block swapped in place is still in the cache.
constexpr int64_t kBlockDoubles = int64_t{1} << 16;

bool swapsFor(bool bigEndian) { return bigEndian != (std::endian::native == std::endian::big); }

void swapInPlace(double *v, int64_t n)
{
    for (int64_t k = 0; k < n; ++k) {
        uint64_t u;
        std::memcpy(&u, &v[k], 8);
        u = __builtin_bswap64(u);
        std::memcpy(&v[k], &u, 8);
    }
}

// The number of rows from row i on that follow each other in memory.
int contiguousRows(const double *const *rows, int i, int r, int c)
{
    int j = i + 1;
    while (j < r && rows[j] == rows[j - 1] + c)
        ++j;
    return j - i;
}

bool hasExtension(const char *name, const char *ext)
{
    const char *dot = std::strrchr(name, '.');
    if (!dot || std::strchr(dot, '/'))
        return false;
    size_t n = std::strlen(ext);
    if (std::strlen(dot) != n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (std::tolower(static_cast<unsigned char>(dot[k])) != ext[k])
            return false;
    return true;
}

// An array of n variable names.
void namesInto(YvValue *target, char *const *names, int n)
{
    YvValue a{};
    YvLibValArrayCalloc(&a, n);
    for (int i = 0; i < n; ++i)
        YvValSetString(&a.arr[i], names[i] ? names[i] : "");
    builtin::GiveResult(target, a);
}

// The observations x variables matrix of a database.
void dataInto(YvValue *target, const Database *db)
{
    builtin::Mat m(db->cT, db->cVar);
    for (int t = 0; t < db->cT; ++t)
        for (int i = 0; i < db->cVar; ++i)
            m(t, i) = db->mData[i][t];
    builtin::GiveResult(target, m.v);
}

// Closes a stream on every path out of a built-in.
struct PendingFile {
    FILE *f;
    ~PendingFile()
    {
        if (f)
            std::fclose(f);
    }
};

// Closes a loaded database (or frees one made here, which no table holds)
// on every path out of a built-in.
struct DbHolder {
    Database *db;
    bool inTable = true;
    ~DbHolder()
    {
        if (db && inTable)
            DbClose(db);
        else if (db)
            DbFree(db);
    }
};

// A database of the matrix's columns over the sample of the given start
// with as many observations as the matrix has rows; null on failure.
Database *databaseOf(const YvValue *x, int frequency, int year, int period)
{
    Database *db = DbAlloc(x->w2);
    if (!db)
        return nullptr;
    SampleRecord s{year, period, year, period, frequency > 0 ? frequency : 1};
    SetSampleEnd(&s, x->w1);
    DbSetSample(db, &s);
    if (IDbAdd(db, x->w2) < 0) {
        DbFree(db);
        return nullptr;
    }
    for (int i = 0; i < x->w2; ++i)
        for (int t = 0; t < x->w1 && t < db->cT; ++t)
            db->mData[i][t] = x->mat[t][i];
    return db;
}

void renameFrom(Database *db, const YvValue *names)
{
    if (!builtin::Is(names, YVT_ARRAY) || YvValIsAddress(names))
        return;
    for (int i = 0; i < names->w1 && i < db->cVar; ++i)
        if (builtin::Is(&names->arr[i], YVT_STRING) && names->arr[i].str)
            FDbRenameVar(db, i, names->arr[i].str, 0);
}

// The matrix a sheet loads into, made when the load knows its shape.
struct SheetMatrix {
    builtin::Mat m{0, 0};
    static double *RowsFor(void *context, int cT, int cVar)
    {
        auto *self = static_cast<SheetMatrix *>(context);
        self->m = builtin::Mat(cT, cVar);
        return self->m.v.mat[0];
    }
};

// Frees the names a sheet's load gives on every path out of a built-in.
struct NamesHolder {
    char **names;
    int n;
    ~NamesHolder()
    {
        for (int i = 0; i < n; ++i)
            std::free(names[i]);
        std::free(names);
    }
};

// "loadmat"(name [, read-text flag] [, &names]).
void fnLoadmat(YvValue *rtn, YvValue *args, int count)
{
    char buffer[kFileNameBuffer];
    const char *name = fileRunOpenName(buffer, builtin::StringArg(args, 0));
    // No save of the file (or of its pair) comes between the reads.
    const AtomicLock lock(name);
    // A save that a crash cut short is settled first, for every kind of file.
    AtomicRecover(name);
    int readText = 0;
    YvValue *namesOut = nullptr;
    if (count > 1 && builtin::Is(&args[1], YVT_INT))
        readText = args[1].w1;
    if (count > 1 && YvValIsAddress(&args[count - 1]))
        namesOut = builtin::AddressArg(args, count - 1);

    // A CSV file loads straight into the result's rows.
    SheetMatrix sheet;
    char **sheetNames = nullptr;
    const int direct = DbQuickLoadSheetRows(name, readText, SheetMatrix::RowsFor, &sheet, &sheetNames);
    if (direct == 1) {
        NamesHolder held{sheetNames, sheet.m.c};
        if (namesOut)
            namesInto(namesOut, sheetNames, sheet.m.c);
        sheet.m.Give(rtn);
        return;
    }
    int type = 1;
    DbHolder loaded{direct < 0 ? DbQuickLoadData(name, nullptr, nullptr, &type, readText) : nullptr};
    if (loaded.db) {
        dataInto(rtn, loaded.db);
        if (namesOut)
            namesInto(namesOut, loaded.db->asVarNames, loaded.db->cVar);
        return;
    }
    // A Stata file that cannot be read has said why: it is no text matrix.
    if (type == DATA_DTA)
        return;
    if (!hasExtension(name, ".fmt")) {
        fScanMat(rtn, nullptr, name, nullptr, 0, 0, 0, nullptr);
        return;
    }
    PendingFile file{fileRunOpen(name, "rb", "loadmat")};
    FILE *f = file.f;
    if (!f)
        return;
    int rows, cols, dataSet, little;
    if (const char *refusal = readHeader(f, &rows, &cols, &dataSet, &little)) {
        std::fclose(f);
        file.f = nullptr;
        YvRunErrorMessage(refusal);
    }
    if (rows < 1 || cols < 1)
        return;
    // A data set's values follow its names and types.
    if (dataSet && std::fseek(f, FmtHeaderSize(kFileModeMatrix | kFileModeDataSet, cols), SEEK_SET) != 0)
        return;
    const int64_t left = static_cast<int64_t>(IFileLength(f)) - std::ftell(f);
    const int64_t elements = static_cast<int64_t>(rows) * cols;
    if (elements > left / 8) {
        YvRunMessage("loadmat(): \"%s\" holds fewer elements than its header gives", name);
        return;
    }
    builtin::Mat m(rows, cols);
    const int64_t got = ReadDoubleRows(m.v.mat, rows, cols, f, !little);
    // Should the file shrink while it is read, what is missing is missing.
    FillFrom(m.v.mat, rows, cols, got, DMisNaN());
    m.Give(rtn);
}

// "savemat"(name, matrix [, kind, names or no-counts flag]).
void fnSavemat(YvValue *rtn, YvValue *args, int count)
{
    const char *name = builtin::StringArg(args, 0);
    builtin::MatrixArg(args, 1);
    const YvValue *x = &args[1];
    YvValSetInt(rtn, 0);
    if (x->w1 < 1 || x->w2 < 1 || !x->mat)
        return;
    const YvValue *third = count > 2 ? &args[2] : nullptr;
    const int type = IGetDataTypeFromExt(name);
    if (type != DATA_UNKNOWN) {
        DbHolder db{databaseOf(x, 1, 1, 1), false};
        if (!db.db)
            return;
        if (third)
            renameFrom(db.db, third);
        const int r = IQuickSaveData(db.db, name, 0);
        YvValSetInt(rtn, r == DATA_UNKNOWN || r == DATA_SAVE_FAILED ? 0 : 1);
        return;
    }
    if (hasExtension(name, ".fmt")) {
        int kind = 0;
        if (third && builtin::Is(third, YVT_INT)) {
            kind = third->w1;
            // A data set needs its names and a data offset of its own; only
            // the kinds that make a valid matrix file are taken.
            if (kind != 0 && kind != 1) {
                YvRunMessage("savemat(): kind %d cannot be written to a .fmt file", kind);
                YvLibArgError(3);
            }
        }
        AtomicFile file;
        FILE *f = fileRunCreate(&file, name, "savemat");
        if (!f)
            return;
        int little = 1;
        const bool ok = writeFmtHeader(f, x->w1, x->w2, kind, &little) == 1 &&
            WriteDoubleRows(x->mat, x->w1, x->w2, f, !little) == static_cast<int64_t>(x->w1) * x->w2;
        YvValSetInt(rtn, fileRunCommit(&file, ok));
        return;
    }
    AtomicFile file;
    FILE *f = fileRunCreate(&file, name, "savemat");
    if (!f)
        return;
    PrintSink sink;
    yvsetbuffer(&sink, f, nullptr, 0, 0, nullptr);
    const int noCounts = third && builtin::Is(third, YVT_INT) && third->w1 == 1;
    fPrintMat(&sink, x->mat, x->w1, x->w2, noCounts, "%25.16e");
    YvValSetInt(rtn, fileRunCommit(&file));
}

// The int in the address argument i (0 when it holds none).
int intAt(YvValue *args, int i)
{
    const YvValue *v = builtin::AddressArg(args, i);
    if (builtin::Is(v, YVT_INT))
        return v->w1;
    if (builtin::Is(v, YVT_DOUBLE))
        return static_cast<int>(v->d);
    return 0;
}

// "loaddata"(name, type, variables, observations, offending-words-missing,
// &X, &names, &frequency, &year1, &period1, &year2, &period2 [, &kinds]).
void fnLoaddata(YvValue *rtn, YvValue *args, int count)
{
    const char *name = builtin::StringArg(args, 0);
    const int type = builtin::IntArg(args, 1);
    int cVar = builtin::IntArg(args, 2);
    const int cT = builtin::IntArg(args, 3);
    const int offend = builtin::IntArg(args, 4);
    for (int i = 5; i < 12; ++i)
        builtin::AddressArg(args, i);
    YvValSetInt(rtn, 0);
    Database *db = nullptr;
    if (type == DATA_UNKNOWN) {
        int t = 1;
        db = DbQuickLoadData(name, nullptr, nullptr, &t, 1);
    } else {
        SampleRecord s{1, 1, 1, 1, 1};
        if (type == 1 || type == 2 || type == 10 || type == 16) {
            const int freq = intAt(args, 7);
            s = SampleRecord{intAt(args, 8), intAt(args, 9), intAt(args, 8), intAt(args, 9), freq > 0 ? freq : 1};
            SetSampleEnd(&s, cT > 0 ? cT : 1);
        }
        int firstRow = 0;
        if (type == DATA_XLS || type == DATA_WKS || type == DATA_CSV) {
            // A sheet's rows carry their own dates: the scan gives the sample,
            // and at most the sheet's variables are loaded.
            int sheetVars = 0;
            if (!FGetSpreadInfo(type, name, &s, &sheetVars, &firstRow))
                return;
            if (cVar < 1 || cVar > sheetVars)
                cVar = sheetVars;
        }
        db = DbLoadData(name, type, &s, cVar, nullptr, offend, firstRow);
    }
    DbHolder holder{db};
    if (!db)
        return;
    dataInto(builtin::AddressArg(args, 5), db);
    namesInto(builtin::AddressArg(args, 6), db->asVarNames, db->cVar);
    const int values[5] = {db->sample.frequency, db->sample.year1, db->sample.period1, db->sample.year2,
                           db->sample.period2};
    for (int k = 0; k < 5; ++k)
        YvValSetInt(builtin::AddressArg(args, 7 + k), values[k]);
    if (count > 12 && YvValIsAddress(&args[12])) {
        builtin::Mat kinds(1, db->cVar);
        for (int i = 0; i < db->cVar; ++i)
            kinds(0, i) = db->aVarType ? DbGetVarType(db, i) : 0;
        builtin::GiveResult(builtin::AddressArg(args, 12), kinds.v);
    }
    YvValSetInt(rtn, 1);
}

// "savedata"(name, type, variables, observations, unused, X, names,
// frequency, year1, period1, year2, period2 [, kinds]).
void fnSavedata(YvValue *rtn, YvValue *args, int count)
{
    const char *name = builtin::StringArg(args, 0);
    int type = builtin::IntArg(args, 1);
    builtin::MatrixArg(args, 5);
    YvLibCheckType(YVT_INT, args, 7, 9);
    const YvValue *x = &args[5];
    YvValSetInt(rtn, 0);
    if (x->w1 < 1 || x->w2 < 1)
        return;
    DbHolder db{databaseOf(x, args[7].w1, args[8].w1, args[9].w1), false};
    if (!db.db)
        return;
    renameFrom(db.db, &args[6]);
    if (count > 12 && builtin::Is(&args[12], YVT_MATRIX)) {
        const YvValue *k = &args[12];
        for (int i = 0; i < db.db->cVar && i < k->w1 * k->w2; ++i) {
            const double kind = k->w1 == 1 ? k->mat[0][i] : k->mat[i][0];
            if (kind == 1)
                DbSetVarType(db.db, i, DB_VAR_DATE, nullptr, 0);
        }
    }
    if (type == DATA_UNKNOWN) {
        type = IGetDataTypeFromExt(name);
        if (type == DATA_UNKNOWN)
            type = DATA_IN7;
    }
    const int r = SaveData(db.db, name, type, nullptr, 0, nullptr, 0, 0);
    YvValSetInt(rtn, r ? 1 : 0);
}

} // namespace

int fReadFmtHeader(FILE *stream, int *rows, int *cols, int *dataSet, int *littleEndian)
{
    if (const char *refusal = readHeader(stream, rows, cols, dataSet, littleEndian))
        YvRunErrorMessage(refusal);
    return 1;
}

int writeFmtHeader(FILE *stream, int rows, int cols, int kind, int *littleEndian)
{
    if (kind == 1 || kind == 2)
        return WriteFmtHeader_96(stream, rows, cols, kind == 2, littleEndian);
    *littleEndian = 1;
    const int32_t words[3] = {rows, cols, static_cast<int32_t>(static_cast<int64_t>(rows) * cols * 8)};
    if (std::fputc(0xDD, stream) == EOF || std::fputc(0xEE, stream) == EOF || std::fputc(0x86, stream) == EOF ||
        std::fputc(0x00, stream) == EOF)
        return 0;
    for (int32_t w : words)
        if (!WriteIntLittleEndian(w, stream))
            return 0;
    return 1;
}

int64_t FmtHeaderSize(int mode, int cols)
{
    if (!(mode & kFileModeMatrix))
        return 0;
    if (mode & kFileModeDataSet)
        return (33 * static_cast<int64_t>(cols) + 7) / 8 * 8 + kFmt96HeaderSize;
    if (mode & kFileModeFmt96)
        return kFmt96MatrixData;
    return kOwnHeaderSize;
}

int64_t ReadDoubleRows(double *const *rows, int r, int c, FILE *stream, bool bigEndian)
{
    if (r < 1 || c < 1)
        return 0;
    const bool swap = swapsFor(bigEndian);
    int64_t total = 0;
    for (int i = 0; i < r;) {
        const int run = contiguousRows(rows, i, r, c);
        double *p = rows[i];
        for (int64_t left = static_cast<int64_t>(run) * c; left > 0;) {
            const int64_t want = left < kBlockDoubles ? left : kBlockDoubles;
            const auto got = static_cast<int64_t>(std::fread(p, sizeof(double), static_cast<size_t>(want), stream));
            if (swap)
                swapInPlace(p, got);
            total += got;
            if (got < want)
                return total;
            p += got;
            left -= got;
        }
        i += run;
    }
    return total;
}

int64_t WriteDoubleRows(const double *const *rows, int r, int c, FILE *stream, bool bigEndian)
{
    if (r < 1 || c < 1)
        return 0;
    const bool swap = swapsFor(bigEndian);
    std::vector<double> buffer(swap ? static_cast<size_t>(kBlockDoubles) : 0);
    int64_t total = 0;
    for (int i = 0; i < r;) {
        const int run = contiguousRows(rows, i, r, c);
        const double *p = rows[i];
        for (int64_t left = static_cast<int64_t>(run) * c; left > 0;) {
            const int64_t want = left < kBlockDoubles ? left : kBlockDoubles;
            const double *from = p;
            if (swap) {
                std::memcpy(buffer.data(), p, static_cast<size_t>(want) * sizeof(double));
                swapInPlace(buffer.data(), want);
                from = buffer.data();
            }
            const auto put = static_cast<int64_t>(std::fwrite(from, sizeof(double), static_cast<size_t>(want), stream));
            total += put;
            if (put < want)
                return total;
            p += want;
            left -= want;
        }
        i += run;
    }
    return total;
}

void FillFrom(double *const *rows, int r, int c, int64_t first, double x)
{
    if (c < 1 || first < 0)
        return;
    for (int i = static_cast<int>(first / c), j = static_cast<int>(first % c); i < r; ++i, j = 0)
        std::fill(rows[i] + j, rows[i] + c, x);
}

int64_t iSeekRow(int mode, int cols, int64_t r)
{
    if (!(mode & kFileModeMatrix))
        return 8 * r;
    return FmtHeaderSize(mode, cols) + 8 * static_cast<int64_t>(cols) * r;
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kMatrixFileEntries[] = {
    {"cccccccccccc$loaddata", fnLoaddata, 1},
    {"c$loadmat", fnLoadmat, 1},
    {"cccccccccccc$savedata", fnSavedata, 1},
    {"cc$savemat", fnSavemat, 1},
};
// clang-format on
const BuiltinTable kMatrixFileBuiltins = kMatrixFileEntries;
