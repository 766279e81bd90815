// The native pair of data files: the ".in7" description (keyword lines,
// comments, variable lines and value labels) and the ".bn7" blocks of
// values.
#include "data/datafile_internal.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvfile.h"
#include "yvstring.h"
#include "yvtime.h"

namespace {

// iGetKeyline returns the position in this table as its KEY_ code, so the order must agree with
// those constants. Entries must be lower case, because only the line's characters are folded
// before comparing.
const char kKeywords[][7] = {"kivrel", "data", ";", ">", "-", "\r", "\n", "|", "end"};

constexpr int kBn7Magic1 = 0x0BF8BCCA;
constexpr int kBn7Magic2 = 0x5551DB7E;
constexpr int kLabelLineWidth = 128;

// The default group: the file's base name without extension, at most 12
// characters.
void defaultGroup(char *dst, size_t size, const char *file)
{
    char base[DATA_FILE_NAME_SIZE];
    Sprintf_s(base, sizeof base, "%s", SFileBase(file));
    *SFileExt(base) = '\0';
    // Has no effect on a shorter name, whose own terminator comes first.
    base[12] = '\0';
    Sprintf_s(dst, size, "%s", base);
}

void blanksTo(char *text, char to)
{
    for (char *p = text; *p; ++p)
        if (*p == ' ')
            *p = to;
}

// Date or time of writing: trailing blanks cut, other blanks made "0".
void stampText(char *dst, size_t size, const char *text)
{
    Sprintf_s(dst, size, "%s", text ? text : "");
    StrTrim(dst);
    // A blank left inside would split the stamp into two fields when readVariableLine scans the
    // line, and the type after it would be misread.
    blanksTo(dst, '0');
}

// Splits the line in place at each "|" and stores copies. The caller keeps *next over successive
// label lines, so a long list continues where the last line stopped: "|no|yes" with *next at 0
// fills labels 0 and 1 and leaves it at 2. Labels beyond the announced count are dropped.
void readLabels(DataFileIndexEntry *e, char *line, int *next)
{
    StrTrim(line);
    char *p = line + 1; // the first "|"
    for (;;) {
        char *bar = std::strchr(p, '|');
        if (bar != nullptr)
            *bar = '\0';
        if (*next < e->cLabels && e->asLabels != nullptr)
            e->asLabels[(*next)++] = StrDup(p);
        if (bar == nullptr)
            break;
        p = bar + 1;
    }
}

// Parses the marker and name, start year and period, end year and period, frequency, offset,
// group, date, time and type, parted by white space. Returns NULL when no blank follows the name
// or no entry can be added. Otherwise fields missing at the end of the line keep the values they
// had before the scan.
DataFileIndexEntry *readVariableLine(DataFileInfo *info, const char *line, long fileSize)
{
    const char *blank = std::strchr(line + 1, ' ');
    if (blank == nullptr)
        return nullptr;
    char name[YV_NAME_BUFFER_SIZE];
    size_t n = static_cast<size_t>(blank - (line + 1));
    if (n > YV_NAME_MAX)
        n = YV_NAME_MAX;
    std::memcpy(name, line + 1, n);
    name[n] = '\0';
    SNameToken(name);
    DataFileIndexEntry *e = IdxAppend(info, name);
    if (e == nullptr)
        return nullptr;
    // Each buffer is one byte longer than its width in the scan format, for the terminator.
    char group[33] = "", date[13] = "", time[13] = "", type[13] = "";
    long offset = 0;
    SampleRecord &s = e->sample;
    std::sscanf(blank, " %d %d %d %d %d %ld %32s %12s %12s %12s ", &s.year1, &s.period1, &s.year2, &s.period2,
                &s.frequency, &offset, group, date, time, type);
    e->lOffset = offset;
    FSetProject(group, info, e);
    Sprintf_s(e->sDate, sizeof e->sDate, "%s", date);
    Sprintf_s(e->sTime, sizeof e->sTime, "%s", time);
    if (std::strcmp(type, "date") == 0) {
        e->iKind = DB_VAR_DATE;
    } else if (std::strncmp(type, "choice[", 7) == 0) {
        e->iKind = DB_VAR_CHOICE;
        long count = std::strtol(type + 7, nullptr, 10);
        // Every label takes at least its "|" in the file.
        if (count > 0 && count <= fileSize) {
            // The counts are set only once the table exists, since readLabels relies on cLabels as
            // its bound. cLabelsOwned records that the entry owns the table, which lets
            // moveEntryInto hand it over without copying.
            e->asLabels = TcsTabAlloc(static_cast<int>(count));
            if (e->asLabels != nullptr)
                e->cLabels = e->cLabelsOwned = static_cast<int>(count);
        }
    }
    return e;
}

} // namespace

// Reads one line into buffer, which must hold kKeylineSize characters, and returns its keyword
// code, KEY_UNKNOWN, or -1 at the end of the file. A last line without a newline is still
// returned; the call after it gives -1.
int iGetKeyline(FILE *stream, char *buffer, int warn)
{
    int n = 0, c = 0;
    while (n < kKeylineSize - 3 && (c = std::fgetc(stream)) != EOF) {
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (n == 0 && c == EOF) {
        buffer[0] = '\0';
        return -1;
    }
    // A full buffer is ended with a newline of its own, and what remains of the line is consumed
    // so that the next call starts on a fresh one.
    if (n == kKeylineSize - 3 && buffer[n - 1] != '\n') {
        // Peek: a line of exactly the buffer's width ends here.
        c = std::fgetc(stream);
        if (c != '\n' && c != EOF) {
            while (c != '\n' && c != EOF)
                c = std::fgetc(stream);
            if (warn)
                DbWarning("Line too long, rest of line skipped");
        }
        buffer[n++] = '\n';
    }
    buffer[n] = '\0';
    // Compares prefixes without regard to case, and the first match wins. Leading blanks are not
    // skipped, so an indented keyword is not recognised.
    for (int k = 0; k < static_cast<int>(sizeof kKeywords / sizeof *kKeywords); ++k) {
        const char *key = kKeywords[k];
        size_t i = 0;
        while (key[i] != '\0' && std::tolower(static_cast<unsigned char>(buffer[i])) == key[i])
            ++i;
        if (key[i] == '\0')
            return k;
    }
    if (warn)
        DbWarning("Unexpected line found");
    return KEY_UNKNOWN;
}

int iNextKeyline(FILE *stream, char *buffer)
{
    int k;
    do
        k = iGetKeyline(stream, buffer, 0);
    while (k == KEY_COMMENT || k == KEY_CR || k == KEY_EMPTY || k == KEY_UNKNOWN);
    return k;
}

// Collects a run of lines that start with ";", without that mark but with their newlines. White
// space is skipped only before the first of them, so an empty line ends the comment. The caller
// owns the returned string; NULL means there was no comment.
char *sGetComment(FILE *stream)
{
    int c;
    while ((c = std::fgetc(stream)) != EOF && std::isspace(c)) { }
    std::string text;
    bool any = false;
    char line[kKeylineSize];
    while (c == ';') {
        std::ungetc(c, stream);
        if (iGetKeyline(stream, line, 0) < 0)
            break;
        text += line + 1;
        any = true;
        c = std::fgetc(stream);
    }
    // The first character of the following line was taken only to look at it; it goes back so that
    // the next iGetKeyline sees the line whole.
    if (c != EOF)
        std::ungetc(c, stream);
    return any ? StrDup(text.c_str()) : nullptr;
}

// Marks each line for sGetComment, so "a" and "b" on two lines become ";a" and ";b". An empty line
// gets a mark too, otherwise it would end the comment when read back. Carriage returns are dropped
// and a missing final newline is added.
void writeComment(FILE *stream, const char *text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    bool lineStart = true;
    char last = '\0';
    for (const char *p = text; *p; ++p) {
        if (*p == '\r')
            continue;
        if (lineStart && *p != ';')
            std::fputc(';', stream);
        std::fputc(*p, stream);
        lineStart = *p == '\n';
        last = *p;
    }
    if (last != '\n')
        std::fputc('\n', stream);
}

// Writes a 32-byte block header and then n values of eight bytes. The returned offset is that of
// the first value, not of the header, so the first variable in a new file gets 32.
int FWriteBn7Variable(FILE *stream, const char *name, const SampleRecord *sample, const double *values, int n,
                      long *offset)
{
    unsigned char block[32] = {};
    const int words[3] = {kBn7Magic1, kBn7Magic2, n};
    // The three words go out low byte first. Then come 12 bytes of name, cut or padded with zeros
    // and without a guaranteed terminator, and three 16-bit numbers from byte 24 on.
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 4; ++b)
            block[4 * k + b] = static_cast<unsigned char>(static_cast<unsigned>(words[k]) >> (8 * b));
    for (int k = 0; k < 12 && name && name[k]; ++k)
        block[12 + k] = static_cast<unsigned char>(name[k]);
    const int shorts[3] = {sample->frequency, sample->period1, sample->year1};
    for (int k = 0; k < 3; ++k) {
        block[24 + 2 * k] = static_cast<unsigned char>(shorts[k] & 0xFF);
        block[25 + 2 * k] = static_cast<unsigned char>((shorts[k] >> 8) & 0xFF);
    }
    if (std::fwrite(block, 1, sizeof block, stream) != sizeof block)
        return 0;
    *offset = std::ftell(stream);
    return WriteVecLittleEndian(values, n, stream) == n;
}

extern "C" {

// Expects the header line first and the "data" line next, then an optional comment and the
// variables. With readVariables at 0 it stops after the comment, which is enough for SaveData to
// find the data file it appends to.
int FReadInfFile(DataFileInfo *info, int readVariables, int readExcluded)
{
    if (info == nullptr)
        return 0;
    SetDefaultExt(info->sFile, info->sFile, ".in7");
    FILE *f = fileOpenMsg(info->sFile, "rb");
    if (f == nullptr)
        return 0;
    const long fileSize = StreamSize(f);
    SetExtension(info->sDataFile, info->sFile, ".bn7");
    FindDerivedName(info->sDataFile, info->sFile);
    char line[kKeylineSize];
    if (iGetKeyline(f, line, 0) != KEY_HEADER) {
        std::fclose(f);
        DbError("This is not a valid .IN7 file");
        return 0;
    }
    if (iNextKeyline(f, line) != KEY_DATA) {
        std::fclose(f);
        DbError("Data description not found");
        return 0;
    }
    // The ".bn7" of the same base name is preferred. Only when it does not exist is the first word
    // after "data" taken, as a file in the folder of the ".in7".
    if (!IFileExist(info->sDataFile)) {
        char word[65] = "";
        if (std::sscanf(line + 4, " %64s", word) == 1) {
            char dir[DATA_FILE_NAME_SIZE];
            Sprintf_s(dir, sizeof dir, "%s", info->sFile);
            *SFileBase(dir) = '\0';
            Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s%s", dir, word);
        }
    }
    std::free(info->sComment);
    info->sComment = sGetComment(f);
    if (!readVariables) {
        std::fclose(f);
        return 1;
    }
    int k = iNextKeyline(f, line);
    while (k >= 0) {
        if (k == KEY_VARIABLE || (k == KEY_EXCLUDED && readExcluded)) {
            DataFileIndexEntry *e = readVariableLine(info, line, fileSize);
            if (e != nullptr) {
                if (k == KEY_EXCLUDED)
                    e->iFlags |= IDX_EXCLUDED;
                ++info->cVar;
            }
            // The comment and the label lines belong to the variable just read, and are consumed
            // even when no entry could be made.
            char *comment = sGetComment(f);
            if (e != nullptr)
                e->sComment = comment;
            else
                std::free(comment);
            int next = 0;
            // This loop ends holding the first line that is not a label line, in both k and line.
            // The continue below therefore goes round without reading, or that line would be lost.
            while ((k = iNextKeyline(f, line)) == KEY_LABELS)
                if (e != nullptr)
                    readLabels(e, line, &next);
            continue;
        }
        k = iNextKeyline(f, line);
    }
    std::fclose(f);
    return 1;
}

int FSaveInfFile(DataFileInfo *info, int append, int backup)
{
    AtomicFile file;
    if (!WriteInfFile(info, append, &file))
        return 0;
    AtomicFile *files[] = {&file};
    return commitWritten(files, 1, !append && backup);
}

} // extern "C"

// Writes the selected entries but leaves the commit to the caller. The offsets come from the
// entries, so the data file has to be written first. An append adds variable lines only, as the
// header, data line and comment are already there.
int WriteInfFile(DataFileInfo *info, int append, AtomicFile *file)
{
    if (info == nullptr)
        return 0;
    SetDefaultExt(info->sFile, info->sFile, ".in7");
    FILE *f = fileCreateMsg(file, info->sFile, append);
    if (f == nullptr)
        return 0;
    char group0[DATA_FILE_NAME_SIZE];
    defaultGroup(group0, sizeof group0, info->sFile);
    if (!append) {
        std::fprintf(f, "%s %d\n", "kivrel", 700);
        std::fprintf(f, "%s %s\n", "data", SFileBase(info->sDataFile));
        writeComment(f, info->sComment);
    }
    char date[32], time[32];
    stampText(date, sizeof date, SDateA());
    stampText(time, sizeof time, STimeA());
    for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext) {
        if (!(e->iFlags & IDX_SELECTED))
            continue;
        char group[DATA_FILE_NAME_SIZE];
        const char *g =
            info->cGroup > 0 && e->iGroup >= 0 && e->iGroup < info->cGroup ? info->asGroup[e->iGroup] : nullptr;
        Sprintf_s(group, sizeof group, "%s", g && g[0] ? g : group0);
        if (group[0] == '\0')
            Sprintf_s(group, sizeof group, "%s", group0);
        // The reader splits fields at white space, so blanks in the group, and in the name below,
        // become underscores.
        blanksTo(group, '_');
        std::string name = e->sName ? e->sName : "";
        for (char &c : name)
            if (c == ' ')
                c = '_';
        const SampleRecord &s = e->sample;
        std::fprintf(f, "%c%-12s %4d %2d %4d %2d %2d %ld ", (e->iFlags & IDX_EXCLUDED) ? '-' : '>', name.c_str(),
                     s.year1, s.period1, s.year2, s.period2, s.frequency, e->lOffset);
        std::fprintf(f, "%12s %s %s", group, date, time);
        if (e->iKind == DB_VAR_DATE)
            std::fprintf(f, " date\n");
        else if (e->iKind == DB_VAR_CHOICE)
            std::fprintf(f, " choice[%d]\n", e->cLabels);
        else
            std::fprintf(f, "\n");
        writeComment(f, e->sComment);
        if (e->iKind == DB_VAR_CHOICE && e->asLabels != nullptr) {
            size_t width = 0;
            bool pending = false;
            for (int j = 0; j < e->cLabels; ++j) {
                const char *label = e->asLabels[j] ? e->asLabels[j] : "";
                std::fprintf(f, "|%s", label);
                width += std::strlen(label);
                pending = true;
                // The line breaks after the label that takes the text past the limit, so no label
                // is split. With ten labels of 20 characters, the seventh brings the width to 140
                // and the other three go on a second line.
                if (width > kLabelLineWidth) {
                    std::fputc('\n', f);
                    width = 0;
                    pending = false;
                }
            }
            if (pending)
                std::fputc('\n', f);
        }
    }
    return 1;
}
