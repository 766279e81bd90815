// Merging the symbols of an object file into the global table: a new name
// is appended, a name already there is checked against the existing record
// and either completes it (a definition of a declaration) or is reported.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compiler/compiler_internal.h"
#include "compiler/object_internal.h"
#include "yvcode.h"
#include "yvruntime.h"

namespace {

int TypeOf(const YvValue &v) { return static_cast<int>(v.type & YVT_MASK); }
bool IsDeclaredOnly(const YvValue &v) { return (v.type & YVF_EXTERN) != 0; }

bool SameName(const char *a, const char *b) { return (!a && !b) || (a && b && std::strcmp(a, b) == 0); }

int CountFunctionMembers(const YvSymbol *table)
{
    int n = 0;
    while (table && table[n].name)
        ++n;
    return n;
}

// Same data members and function members, in the same order, with
// argument counts that agree strictly.
bool SameClassLayout(const YvValue &file, const YvValue &table)
{
    if (file.w1 != table.w1)
        return false;
    for (int i = 0; i < file.w1; ++i)
        if (!SameName(file.members[i].name, table.members[i].name))
            return false;
    int n = CountFunctionMembers(file.functions);
    if (n != CountFunctionMembers(table.functions))
        return false;
    for (int i = 0; i < n; ++i) {
        const YvSymbol &f = file.functions[i], &t = table.functions[i];
        if (!SameName(f.name, t.name) || !FObjArgCountsAgree(f.val.w1, t.val.w1, true))
            return false;
    }
    return true;
}

// Member functions the file defines and the table only declares take the
// file's entry.
void TakeMemberDefinitions(const YvValue &file, YvValue *table)
{
    for (int i = 0; table->functions && table->functions[i].name; ++i) {
        const YvValue &f = file.functions[i].val;
        YvValue &t = table->functions[i].val;
        if (!IsDeclaredOnly(f) && IsDeclaredOnly(t)) {
            t.w2 = f.w2;
            t.type &= ~YVF_EXTERN;
        }
    }
}

// A class just appended: its own index, and its base class found by name
// below it.
void SettleAppendedClass(YvSymbol *rec, const char *baseName)
{
    if (TypeOf(rec->val) != YVT_CLASS)
        return;
    rec->val.w3 = iSymIndex(rec);
    if (rec->val.w2 == -1)
        return;
    YvSymbol *base = baseName ? YvSymFindGlobal(baseName, rec, 0) : nullptr;
    if (!base || TypeOf(base->val) != YVT_CLASS) {
        YvLinkError(kLinkUndefinedBase, baseName ? baseName : rec->name);
        rec->val.w2 = -1;
        return;
    }
    rec->val.w2 = iSymIndex(base);
}

int Append(char *name, YvValue *value, const char *baseName)
{
    YvSymbol rec;
    rec.name = name;
    rec.val = *value;
    YvSymbol *moved = YvSymMoveGlobal(&rec);
    SettleAppendedClass(moved, baseName);
    return iSymIndex(moved);
}

void Discard(char *name, YvValue *value)
{
    std::free(name);
    YvFreeValue(value);
}

} // namespace

bool FObjArgCountsAgree(int fileCount, int tableCount, bool strict)
{
    if (fileCount < 0) {
        if (!strict)
            return true;
        int64_t n = -static_cast<int64_t>(fileCount);
        return n <= std::llabs(static_cast<int64_t>(tableCount));
    }
    return tableCount < 0 || tableCount == fileCount;
}

int IObjMergeSymbol(char *name, YvValue *value, const char *baseName)
{
    if (!name || name[0] == '@')
        return Append(name, value, baseName);
    YvSymbol *existing = YvSymFindGlobal(name, nullptr, 0);
    if (!existing)
        return Append(name, value, baseName);

    const int index = iSymIndex(existing);
    YvValue &e = existing->val;
    const int fileType = TypeOf(*value), tableType = TypeOf(e);
    const bool fileDeclared = IsDeclaredOnly(*value), tableDeclared = IsDeclaredOnly(e);
    int error = 0;
    if (fileType && tableType && fileType != tableType &&
        !(fileType == YVT_FUNCTION && fileDeclared && tableType == YVT_LIBFUNCTION))
        error = kLinkIncompatibleTypes;
    else if (!fileDeclared && !tableDeclared && tableType != YVT_CLASS)
        error = kLinkDuplicate;
    else if (fileType == YVT_FUNCTION && !FObjArgCountsAgree(value->w1, e.w1, !(fileDeclared && tableDeclared)))
        error = kLinkFunctionRedefined;
    else if (fileType == YVT_CLASS) {
        if (tableType != YVT_CLASS || !SameClassLayout(*value, e))
            error = kLinkClassRedefined;
        else
            TakeMemberDefinitions(*value, &e);
        Discard(name, value);
        if (error)
            YvLinkError(error, existing->name);
        return index;
    }
    if (error) {
        YvLinkError(error, name);
        Discard(name, value);
        return index;
    }
    if (!fileDeclared && tableDeclared) {
        // The definition replaces the declaration under the existing name.
        YvFreeValue(&e);
        e = *value;
        std::memset(static_cast<void *>(value), 0, sizeof *value);
    }
    Discard(name, value);
    return index;
}
