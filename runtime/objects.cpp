// Objects and their members, the address-of operator, new values of a type
// (NTP) and the preparation of indexed stores into scalar variables (XRS).
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/memory_limit.h"
#include "runtime/interpreter_internal.h"
#include "runtime/object_tables.h"
#include "runtime/operators_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvstring.h"
#include "yvtokens.h"

int32_t s_firstStampOfRun = -2;

namespace {

// Blocks of a deleted object (object_tables.h) wait for the next object of
// their size, so that making and deleting objects in a loop costs no
// allocation; a block goes back to the allocator only at the end of the
// run (YvRunFreeLiveObjects), so a head is always there to be read while
// values made in the run may still point at it.
//
// A new object takes the waiting block of its size made first, not the one
// deleted last: objects made one after the other then lie one after the
// other in memory as the blocks were made, whatever order their
// predecessors were deleted in. A structure built again and again (a tree
// made, walked and deleted) keeps the layout of its first building instead
// of being scattered further at each; the walks of a scattered one wait on
// the memory far more than on their instructions. The waiting blocks of a
// size are a bit set over the order the blocks were made in, and a second
// set, a bit for each word of the first, says which of its words have any
// bit set.
constexpr size_t kTableGrain = 16;
constexpr size_t kListedTableBytes = 4096; // larger blocks wait in one list

struct BlocksOfSize {
    std::vector<TableHead *> made;  // every block of the size, in the order made
    std::vector<uint64_t> waiting;  // bit i: made[i] waits
    std::vector<uint64_t> nonEmpty; // bit w: waiting[w] is not 0
    size_t low = 0;                 // waiting[w] is 0 for every w below this
    size_t count = 0;               // the blocks that wait

    // The waiting block made first; one waits.
    TableHead *TakeFirst()
    {
        size_t w = low;
        if (waiting[w] == 0) {
            size_t top = w / 64;
            while (nonEmpty[top] == 0)
                ++top;
            w = top * 64 + static_cast<size_t>(std::countr_zero(nonEmpty[top]));
            low = w;
        }
        uint64_t &word = waiting[w];
        const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(word));
        word &= word - 1;
        if (word == 0)
            nonEmpty[w / 64] &= ~(uint64_t{1} << (w % 64));
        --count;
        return made[i];
    }

    void Give(TableHead *head)
    {
        const size_t i = head->birth, w = i / 64;
        waiting[w] |= uint64_t{1} << (i % 64);
        nonEmpty[w / 64] |= uint64_t{1} << (w % 64);
        if (w < low)
            low = w;
        ++count;
    }

    // Notes a new block made for the size; false when memory is short.
    bool Add(TableHead *head)
    {
        try {
            const size_t i = made.size();
            if (i >= UINT32_MAX)
                return false;
            if (i % 64 == 0)
                waiting.push_back(0);
            if (i % (64 * 64) == 0)
                nonEmpty.push_back(0);
            made.push_back(head);
            head->birth = static_cast<uint32_t>(i);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }

    void FreeAll()
    {
        if (made.empty())
            return;
        for (TableHead *head : made)
            std::free(head);
        *this = BlocksOfSize{};
    }
};

// Made when the first object is (a program without objects neither makes
// nor destroys the lists), kept to the end of the process.
constexpr size_t kListedSizes = kListedTableBytes / kTableGrain + 1;
BlocksOfSize *s_waiting;
TableHead *s_waitingLarge;
TableHead s_live{0, 0, &s_live, &s_live, 0, 0}; // the ring of live tables

// The last stamp given (see TableHead).
int32_t s_lastStamp = -1;

TableHead *HeadOf(const YvSymbol *members) { return YvRunTableHead(members); }

// The size of the block for count members whose names take nameBytes; 0
// when it cannot be one (its size must fit the head's word).
size_t TableBytes(int count, size_t nameBytes)
{
    size_t bytes = 0;
    if (!YvMemoryFor(count, sizeof(YvSymbol), &bytes) || bytes + sizeof(TableHead) + nameBytes < bytes)
        return 0;
    bytes = (bytes + sizeof(TableHead) + nameBytes + kTableGrain - 1) / kTableGrain * kTableGrain;
    return bytes <= UINT32_MAX ? bytes : 0;
}

// A block of the given size (TableBytes) for count members; null when
// memory is short.
YvSymbol *TakeTable(int count, size_t bytes)
{
    TableHead *head = nullptr;
    BlocksOfSize *sized = nullptr;
    if (bytes <= kListedTableBytes) {
        if (!s_waiting) {
            s_waiting = new (std::nothrow) BlocksOfSize[kListedSizes];
            if (!s_waiting)
                return nullptr;
        }
        sized = &s_waiting[bytes / kTableGrain];
        if (sized->count)
            head = sized->TakeFirst();
    } else {
        // Large blocks are looked for among the first few waiting.
        TableHead **list = &s_waitingLarge;
        for (int look = 0; *list && look < 8; ++look, list = &(*list)->next) {
            if ((*list)->bytes == bytes) {
                head = *list;
                *list = head->next;
                break;
            }
        }
    }
    if (!head) {
        if (!bytes || !YvMemoryFits(bytes))
            return nullptr;
        head = static_cast<TableHead *>(std::malloc(bytes));
        if (!head)
            return nullptr;
        head->bytes = static_cast<uint32_t>(bytes);
        head->birth = 0;
        if (sized && !sized->Add(head)) {
            std::free(head);
            return nullptr;
        }
    }
    head->next = head->prev = nullptr;
    head->stamp = 0;
    head->count = count;
    return reinterpret_cast<YvSymbol *>(head + 1);
}

void GiveTable(YvSymbol *members)
{
    TableHead *head = HeadOf(members);
    head->stamp = 0;
    if (head->bytes <= kListedTableBytes) {
        s_waiting[head->bytes / kTableGrain].Give(head);
    } else {
        head->next = s_waitingLarge;
        s_waitingLarge = head;
    }
}

void FreeWaitingTables()
{
    for (size_t i = 0; s_waiting && i < kListedSizes; ++i)
        s_waiting[i].FreeAll();
    while (s_waitingLarge) {
        TableHead *next = s_waitingLarge->next;
        std::free(s_waitingLarge);
        s_waitingLarge = next;
    }
}

// Makes members the live table of a new object; its stamp.
int32_t MakeLive(YvSymbol *members)
{
    TableHead *head = HeadOf(members);
    if (s_lastStamp == INT32_MIN) {
        s_lastStamp = -2;
        s_firstStampOfRun = -2;
    } else {
        --s_lastStamp;
    }
    head->stamp = s_lastStamp;
    head->next = &s_live;
    head->prev = s_live.prev;
    s_live.prev->next = head;
    s_live.prev = head;
    return head->stamp;
}

// Takes a live table out of the ring; false when it was not one.
bool TakeLive(const YvSymbol *members, int count, int32_t stamp)
{
    if (!members || !YvRunIsLiveTable(members, count, stamp))
        return false;
    TableHead *head = HeadOf(members);
    head->prev->next = head->next;
    head->next->prev = head->prev;
    head->next = head->prev = nullptr;
    head->stamp = 0;
    return true;
}

bool IsObject(const YvValue *v) { return YvValType(v) == YVT_CLASS; }

void FreeMemberTable(YvSymbol *members, int count)
{
    if (!members)
        return;
    for (int i = 0; i < count; ++i)
        if (members[i].val.type & kYvRunFreeFlags)
            YvRunFreeVariable(&members[i].val);
    GiveTable(members);
}

// Member n of an object; a static member is the class's own record. Null
// when the object has no such member.
YvSymbol *FindMemberAt(const YvValue *object, int n)
{
    if (!IsObject(object) || !object->members || n < 0 || n >= object->w1)
        return nullptr;
    if (!YvRunIsLiveTable(object->members, object->w1, object->w2) && !YvRunIsLiveObject(object))
        return nullptr;
    YvSymbol *member = &object->members[n];
    if (member->val.type & YVF_STATIC) {
        YvSymbol *cls = YvRunClassSymbol(object);
        if (cls && cls->val.members && n < cls->val.w1)
            return &cls->val.members[n];
    }
    return member;
}

YvSymbol *MemberAt(const YvValue *object, int n)
{
    YvSymbol *member = FindMemberAt(object, n);
    if (!member)
        YvRunError(YVERR_NEED_OBJECT, nullptr);
    return member;
}

YvValue MakeAddress(YvValue *target)
{
    YvValue a{};
    a.type = YVT_ARRAY | YVF_ADDRESS;
    a.w1 = target ? 1 : 0;
    a.ref = target;
    return a;
}

void Place(YvValue *slot, const YvValue &v)
{
    YvRunFreeByValue(slot);
    *slot = v;
}

int SizeOf(YvValue *v)
{
    YvRunCastToInt(v);
    if (v->w1 < 0)
        YvRunError(YVERR_NEGATIVE_DIMENSION, "new");
    return v->w1;
}

// An owned array of count null elements.
void MakeNullArray(YvValue *v, int count)
{
    YvValue a{};
    a.type = YVT_ARRAY | YVF_OWNED;
    if (count > 0) {
        size_t bytes = 0;
        if (YvMemoryFor(count, sizeof(YvValue), &bytes))
            a.arr = static_cast<YvValue *>(std::calloc(1, bytes));
        if (!a.arr)
            YvRunError(YVERR_OUT_OF_MEMORY, "new");
        for (int i = 0; i < count; ++i)
            a.arr[i].type = YVF_NULL;
    }
    a.w1 = count;
    *v = a;
}

// The variable that a load instruction names, null for other instructions.
YvValue *VariableOf(const PcodeInstr &ins)
{
    switch (ins.op) {
    case YVOP_PAP:
    case YVOP_LAP:
        return &pvAP[ins.arg];
    case YVOP_PBP:
    case YVOP_LBP:
        return &pvBP[ins.arg];
    case YVOP_LOD:
        return &YvRunGlobal(ins.arg)->val;
    default:
        return nullptr;
    }
}

} // namespace

YvSymbol *YvRunClassSymbol(const YvValue *object)
{
    if (!IsObject(object) || object->w3 < 0 || object->w3 >= YvGetSymTabCount())
        return nullptr;
    return YvRunGlobal(object->w3);
}

bool YvRunIsLiveObject(const YvValue *object)
{
    if (!IsObject(object))
        return false;
    if (!object->members)
        return true;
    // Objects are references: the table of one deleted through another
    // reference is gone, even when a new object's table took its place.
    if (YvRunIsLiveTable(object->members, object->w1, object->w2))
        return true;
    const YvSymbol *cls = YvRunClassSymbol(object);
    return cls && cls->val.members == object->members && cls->val.w1 == object->w1;
}

YvSymbol *YvRunFindDataMember(const YvValue *object, const char *name)
{
    if (!IsObject(object) || !object->members || !name || !YvRunIsLiveObject(object))
        return nullptr;
    for (int i = object->w1 - 1; i >= 0; --i) {
        const char *m = object->members[i].name;
        if (m && std::strcmp(m, name) == 0)
            return MemberAt(object, i);
    }
    return nullptr;
}

// A data member by name for a store or an address: YVERR_UNDECLARED_MEMBER
// when missing, YVERR_PROTECTED_MEMBER when it is not public.
static YvSymbol *YvRunNeedPublicDataMember(const YvValue *object, const char *name)
{
    YvSymbol *member = YvRunFindDataMember(object, name);
    if (!member)
        YvRunError(YVERR_UNDECLARED_MEMBER, name);
    if (!(member->val.type & YVF_PUBLIC))
        YvRunError(YVERR_PROTECTED_MEMBER, name);
    return member;
}

YvSymbol *YvRunFindFunctionMember(const YvSymbol *cls, const char *name, bool withBases)
{
    int guard = YvGetSymTabCount();
    while (cls && name && guard-- > 0) {
        for (YvSymbol *f = cls->val.functions; f && f->name; ++f)
            if (std::strcmp(f->name, name) == 0)
                return f;
        int base = cls->val.w2;
        if (!withBases || base < 0 || base >= YvGetSymTabCount())
            return nullptr;
        cls = YvRunGlobal(base);
    }
    return nullptr;
}

// Assigns value to a member record keeping its static, member and public
// flags.
[[gnu::always_inline]] static inline void YvRunAssignMember(YvValue *member, YvValue *value)
{
    uint32_t keep = member->type & kMemberFlags;
    if (YvValType(value) == YVT_CLASS && !(member->type & kYvRunFreeFlags)) {
        // An object is a reference that owns nothing: copied as it is.
        *member = *value;
        member->type = (AssignedType(value->type) & ~kMemberFlags) | keep;
        value->type &= ~YVF_OWNED;
        return;
    }
    if ((YvValType(value) == YVT_INT || YvValType(value) == YVT_DOUBLE) && !(member->type & kYvRunFreeFlags)) {
        *member = *value;
        member->type = (AssignedNumberType(value->type) & ~kMemberFlags) | keep;
        return;
    }
    YvRunDoAssignment(member, value);
    member->type = (member->type & ~kMemberFlags) | keep;
}

void YvRunFreeObjectMembers(YvValue *object)
{
    if (!IsObject(object))
        return;
    // A second delete through another reference finds the table gone.
    if (TakeLive(object->members, object->w1, object->w2))
        FreeMemberTable(object->members, object->w1);
    object->members = nullptr;
}

void YvRunFreeLiveObjects()
{
    // Taken out first; freeing a member value never reaches another object,
    // as object values own nothing.
    while (s_live.next != &s_live) {
        TableHead *head = s_live.next;
        head->prev->next = head->next;
        head->next->prev = head->prev;
        head->stamp = 0;
        FreeMemberTable(reinterpret_cast<YvSymbol *>(head + 1), head->count);
    }
    FreeWaitingTables();
    // The values made in the run that are left point at blocks given back.
    s_firstStampOfRun = s_lastStamp == INT32_MIN ? -2 : s_lastStamp - 1;
}

namespace {

// The first image of the member table of a class's objects: the members as
// a new object has them, with the offsets of their names (-1: none) in the
// names that follow. Kept per class until the code changes.
struct TableImage {
    const YvSymbol *members = nullptr; // the class's table it was made from
    int count = 0;
    int32_t epoch = 0;
    size_t bytes = 0; // the block's (TableBytes)
    std::vector<YvSymbol> image;
    std::vector<int32_t> nameAt;
    std::string names;
    // The members and the names as one stretch of bytes, copied into a new
    // table at once (the name pointers are set after).
    std::vector<unsigned char> filled;
};
TableImage s_images[16];

// The image for the class value cls (with members); null when memory is
// short.
const TableImage *ImageOf(const YvValue *cls)
{
    TableImage &t = s_images[static_cast<uint32_t>(cls->w3) % 16];
    const int32_t epoch = YvRunCodeEpoch();
    if (t.members == cls->members && t.count == cls->w1 && t.epoch == epoch)
        return &t;
    t.members = nullptr;
    try {
        t.image.assign(static_cast<size_t>(cls->w1), YvSymbol{});
        t.nameAt.assign(static_cast<size_t>(cls->w1), -1);
        t.names.clear();
        for (int i = 0; i < cls->w1; ++i) {
            const YvSymbol &m = cls->members[i];
            if (m.name) {
                t.nameAt[i] = static_cast<int32_t>(t.names.size());
                t.names.append(m.name, std::strlen(m.name) + 1);
            }
            t.image[i].val.type = YVT_INT | YVF_NULL | (m.val.type & kMemberFlags);
        }
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    try {
        const size_t memberBytes = t.image.size() * sizeof(YvSymbol);
        t.filled.resize(memberBytes + t.names.size());
        if (memberBytes)
            std::memcpy(t.filled.data(), t.image.data(), memberBytes);
        if (!t.names.empty())
            std::memcpy(t.filled.data() + memberBytes, t.names.data(), t.names.size());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    t.bytes = TableBytes(cls->w1, t.names.size());
    t.members = cls->members;
    t.count = cls->w1;
    t.epoch = epoch;
    return &t;
}

} // namespace

void doNewClass(YvValue *target, const YvValue *cls)
{
    YvValue object{};
    object.type = YVT_CLASS;
    object.w1 = cls->w1;
    object.w2 = cls->w2;
    object.w3 = cls->w3;
    if (cls->w1 > 0) {
        // Each object owns its member table and the names in it, as a
        // class does: the names lie in the table's block.
        const TableImage *image = ImageOf(cls);
        object.members = image ? TakeTable(cls->w1, image->bytes) : nullptr;
        if (!object.members)
            YvRunError(YVERR_OUT_OF_MEMORY, "new class");
        const size_t count = static_cast<size_t>(cls->w1);
        std::memcpy(static_cast<void *>(object.members), image->filled.data(), image->filled.size());
        char *names = reinterpret_cast<char *>(object.members + count);
        for (size_t i = 0; i < count; ++i)
            if (image->nameAt[i] >= 0)
                object.members[i].name = names + image->nameAt[i];
        // The stamp rides in the value's second word, which is the base
        // class's index in a class's own value (an object's class and its
        // bases are found through the class, word 3).
        object.w2 = MakeLive(object.members);
    }
    *target = object;
}

YvValue *DoAdr(YvValue *top)
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    ++s_iPcode;
    PcodeInstr ins = s_iPcode < count ? code[s_iPcode] : PcodeInstr{YVOP_EXT, 0};
    switch (ins.op) {
    case YVOP_PAP:
    case YVOP_PBP: {
        YvValue a = MakeAddress(VariableOf(ins));
        ++top;
        *top = a;
        return top;
    }
    case YVOP_LAP:
    case YVOP_LBP:
    case YVOP_LOD:
        Place(top, MakeAddress(VariableOf(ins)));
        return top;
    case YVOP_XGL:
    case YVOP_XLD: {
        YvValue *array = top - 1;
        YvRunCastToInt(top);
        if (YvValType(array) != YVT_ARRAY || (array->type & YVF_ADDRESS))
            YvRunError(YVERR_CANNOT_INDEX, nullptr);
        int i = top->w1;
        if (i < 0 || i >= array->w1 || !array->arr)
            YvRunError(YVERR_INDEX_RANGE, nullptr);
        YvValue a = MakeAddress(&array->arr[i]);
        Place(array, a);
        return array;
    }
    case YVOP_LMR: {
        YvValue *name = top - 1;
        YvValue *object = top - 2;
        if (YvValType(name) != YVT_STRING)
            YvRunError(YVERR_STRING_EXPECTED, nullptr);
        YvValue a = MakeAddress(&YvRunNeedPublicDataMember(object, name->str)->val);
        YvRunFreeByValue(top);
        YvRunFreeByValue(name);
        Place(object, a);
        return object;
    }
    case YVOP_LMP:
        Place(top, MakeAddress(&MemberAt(top, ins.arg)->val));
        return top;
    default:
        Place(top, MakeAddress(nullptr));
        return top;
    }
}

void doNewType(int n)
{
    int rows, cols = 1;
    YvValue *target;
    if (n == YVT_MATRIX || n == YVOP_NTP_ARRAY_OF_ARRAYS) {
        rows = SizeOf(pvSP - 1);
        cols = SizeOf(pvSP);
        target = pvSP - 2;
    } else {
        rows = SizeOf(pvSP);
        target = pvSP - 1;
    }
    pvSP = target;
    switch (n) {
    case YVT_ARRAY:
        YvRunFreeByValue(target);
        MakeNullArray(target, rows);
        return;
    case YVT_MATRIX:
    case YVT_VECTOR:
        YvRunFreeByValue(target);
        valMatValloc(target, rows, cols, 0.0);
        return;
    case YVOP_NTP_ARRAY_OF_ARRAYS: {
        YvRunFreeByValue(target);
        // The elements of all rows together are one request.
        size_t bytes = 0;
        if (!YvMemoryFor(static_cast<int64_t>(rows) * cols, sizeof(YvValue), &bytes))
            YvRunError(YVERR_OUT_OF_MEMORY, "new");
        MakeNullArray(target, rows);
        for (int i = 0; i < rows; ++i)
            MakeNullArray(&target->arr[i], cols);
        return;
    }
    case YVT_STRING: {
        YvRunFreeByValue(target);
        char *s = nullptr;
        if (YvMemoryFits(static_cast<size_t>(rows) + 1))
            s = static_cast<char *>(std::calloc(static_cast<size_t>(rows) + 1, 1));
        if (!s)
            YvRunError(YVERR_OUT_OF_MEMORY, "new");
        YvValue v{};
        v.type = YVT_STRING | YVF_OWNED;
        v.w1 = rows;
        v.str = s;
        *target = v;
        return;
    }
    default:
        return;
    }
}

void doScalarTarget(int n)
{
    int type = YvValType(pvSP);
    if (n != 1 || (type != YVT_INT && type != YVT_DOUBLE) || s_iPcode < 1)
        return;
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    const PcodeInstr &before = code[s_iPcode - 1];
    YvValue *var = VariableOf(before);
    if (before.op == YVOP_LMP && s_iPcode >= 2) {
        YvValue *object = VariableOf(code[s_iPcode - 2]);
        if (object && IsObject(object))
            var = &MemberAt(object, before.arg)->val;
    }
    if (!var)
        return;
    int varType = YvValType(var);
    if (varType != YVT_INT && varType != YVT_DOUBLE)
        return;
    if (var->type & YVF_CONST)
        YvRunError(YVERR_ASSIGN_CONSTANT, nullptr);
    YvRunCastToMatrix(var);
    YvValue copy = *var;
    copy.type &= ~YVF_OWNED;
    *pvSP = copy;
}

void YvRunLoadMember(int n)
{
    if (const YvValue *v = YvRunOwnMember(pvSP, n); v && !(v->type & YVF_NULL)) {
        YvValue copy = *v;
        copy.type &= ~YVF_OWNED;
        *pvSP = copy; // an object slot owns nothing
        return;
    }
    YvSymbol *member = MemberAt(pvSP, n);
    if (member->val.type & YVF_NULL)
        YvRunError(YVERR_NO_VALUE, member->name);
    YvValue copy = member->val;
    copy.type &= ~YVF_OWNED;
    *pvSP = copy; // an object slot owns nothing
}

void YvRunMemberReference(int n)
{
    if (n == -1)
        return;
    if (!fDoCam(0))
        return;
    YvValue *member = pvSP - 2;
    YvValue *object = pvSP - 1;
    if (YvValType(member) == YVT_FUNCTION) {
        auto *bound = static_cast<YvValue *>(std::malloc(sizeof(YvValue)));
        if (!bound)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        *bound = *object;
        bound->type &= ~YVF_OWNED;
        member->bound = bound;
        member->type |= YVF_MEMBER | YVF_OWNED;
    } else {
        member->type &= ~YVF_OWNED;
        if (member->type & YVF_NULL)
            YvRunError(YVERR_NO_VALUE, nullptr);
    }
    for (int i = 0; i < 2; ++i) {
        YvRunFreeByValue(pvSP);
        --pvSP;
    }
}

YvValue *YvRunMemberRecord(const YvValue *object, int n)
{
    YvSymbol *member = FindMemberAt(object, n);
    return member ? &member->val : nullptr;
}

void YvRunStoreMember(int n)
{
    YvValue *object = pvSP - 1;
    YvValue *member = YvRunOwnMember(object, n);
    YvRunAssignMember(member ? member : &MemberAt(object, n)->val, pvSP);
    YvValue moved = *pvSP;
    moved.type &= ~YVF_OWNED;
    *object = moved;
    --pvSP;
}

void YvRunStoreMemberByName()
{
    YvValue *object = pvSP - 2;
    YvValue *name = pvSP - 1;
    if (YvValType(name) != YVT_STRING)
        YvRunError(YVERR_STRING_EXPECTED, nullptr);
    YvRunAssignMember(&YvRunNeedPublicDataMember(object, name->str)->val, pvSP);
    YvValue moved = *pvSP;
    moved.type &= ~YVF_OWNED;
    YvRunFreeByValue(name);
    *object = moved;
    pvSP -= 2;
}

extern "C" {

YvValue *GetDataMember(YvValue *object, const char *name)
{
    YvSymbol *m = YvRunFindDataMember(object, name);
    return m ? &m->val : nullptr;
}

int FYvGetDataMember(YvValue *object, const char *name, YvValue *out)
{
    YvValue *m = GetDataMember(object, name);
    if (!m || !out)
        return 0;
    *out = *m;
    out->type &= ~(YVF_STATIC | YVF_OWNED | YVF_PUBLIC);
    return 1;
}

int FYvSetDataMember(YvValue *object, const char *name, YvValue *value)
{
    YvValue *m = GetDataMember(object, name);
    if (!m || !value)
        return 0;
    YvRunAssignMember(m, value);
    return 1;
}

} // extern "C"

YvValue *DoDelete(YvValue *top)
{
    YvValue *address = top - 2;
    for (YvValue *v = top; v > address; --v)
        YvRunFreeByValue(v);
    pvSP = address;
    YvValue *target = YvValIsAddress(address) && address->w1 ? address->ref : nullptr;
    if (!target || (target->type & YVF_NULL))
        return address;
    if (target->type & YVF_CONST)
        YvRunError(YVERR_DELETE_CONSTANT, nullptr);
    switch (YvValType(target)) {
    case YVT_CLASS:
        YvRunFreeObjectMembers(target);
        break;
    case YVT_MATRIX:
    case YVT_STRING:
    case YVT_ARRAY:
        YvRunFreeVariable(target);
        break;
    default:
        return address;
    }
    target->type |= YVF_NULL;
    YvRunFreeByValue(address);
    *address = YvValue{};
    address->type = YVT_INT;
    return address;
}

namespace {

// The destructor found last: the class, its function table and name, the
// code it was found in and its index (-1: none), kept while the code stays
// the same.
struct LastDestructor {
    const YvSymbol *cls = nullptr, *functions = nullptr;
    const char *name = nullptr;
    int32_t epoch = 0;
    int index = -1;
};
LastDestructor s_lastDestructor;

[[gnu::noinline]] int FindDestructorIndex(const YvSymbol *cls)
{
    int index = -1;
    const char *colon = std::strrchr(cls->name, ':');
    std::string name = std::string("~") + (colon ? colon + 1 : cls->name);
    int i = 0;
    for (YvSymbol *f = cls->val.functions; f && f->name; ++f, ++i)
        if (name == f->name) {
            index = i;
            break;
        }
    s_lastDestructor = {cls, cls->val.functions, cls->name, YvRunCodeEpoch(), index};
    return index;
}

// The index of the destructor among cls's functions; -1 when it has none
// (or cls is null).
inline int DestructorIndex(const YvSymbol *cls)
{
    if (!cls || !cls->name)
        return -1;
    const LastDestructor &last = s_lastDestructor;
    if (cls == last.cls && cls->val.functions == last.functions && cls->name == last.name &&
        YvRunCodeEpoch() == last.epoch)
        return last.index;
    return FindDestructorIndex(cls);
}

} // namespace

YvValue *DoDestruct(YvValue *top)
{
    YvValue *address = top - 4;
    YvValue *object = YvValIsAddress(address) && address->w1 ? address->ref : nullptr;
    YvSymbol *cls = object ? YvRunClassSymbol(object) : nullptr;
    const int index = DestructorIndex(cls);
    if (index < 0) {
        top[-1].type |= YVF_NULL;
        return top;
    }
    for (YvValue *v = address + 1; v <= top; ++v)
        YvRunFreeByValue(v);
    YvValue copy = *object;
    copy.type &= ~YVF_OWNED;
    top[-3] = copy;
    top[-2] = copy;
    top[-1] = YvValue{};
    top[-1].type = YVT_INT;
    top[-1].w1 = index;
    YvValue clsValue = cls->val;
    clsValue.type &= ~YVF_OWNED;
    top[0] = clsValue;
    return top;
}

int YvRunDeleteAtOnce(const PcodeInstr *code, int count, int at)
{
    // OPR &, the load, four PSH 0, OPR destruct, CAM 0, OPR delete.
    constexpr int kLength = 9;
    if (at < 0 || count - at < kLength)
        return -1;
    const PcodeInstr *ins = code + at;
    constexpr uint64_t kPush = YvRunInstrWord(YVOP_PSH, 0);
    const uint64_t differs = (YvRunInstrWord(ins[2]) ^ kPush) | (YvRunInstrWord(ins[3]) ^ kPush) |
        (YvRunInstrWord(ins[4]) ^ kPush) | (YvRunInstrWord(ins[5]) ^ kPush) |
        (YvRunInstrWord(ins[6]) ^ YvRunInstrWord(YVOP_OPR, YVTK_DESTRUCT)) |
        (YvRunInstrWord(ins[7]) ^ YvRunInstrWord(YVOP_CAM, 0)) |
        (YvRunInstrWord(ins[8]) ^ YvRunInstrWord(YVOP_OPR, YVTK_DELETE));
    if (differs)
        return -1;
    YvValue *target = nullptr;
    if (ins[1].op == YVOP_LMP) {
        target = YvRunOwnMember(pvSP, ins[1].arg);
        if (!target) {
            YvSymbol *member = FindMemberAt(pvSP, ins[1].arg);
            target = member ? &member->val : nullptr;
        }
    } else if (ins[1].op == YVOP_LAP || ins[1].op == YVOP_LBP || ins[1].op == YVOP_LOD) {
        target = VariableOf(ins[1]);
    }
    if (!target || (target->type & (YVF_NULL | YVF_CONST)) || !IsObject(target) ||
        DestructorIndex(YvRunClassSymbol(target)) >= 0)
        return -1;
    // What the nine instructions leave: the object's table given back, the
    // variable without a value, and the int 0 in the slot the address took.
    if (TakeLive(target->members, target->w1, target->w2))
        FreeMemberTable(target->members, target->w1);
    target->members = nullptr;
    target->type |= YVF_NULL;
    if (pvSP->type & kYvRunFreeFlags)
        YvRunFreeByValue(pvSP);
    *pvSP = YvValue{};
    pvSP->type = YVT_INT;
    return at + kLength - 1;
}
