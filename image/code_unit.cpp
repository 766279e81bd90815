// The program image's symbol and literal tables: opening and closing them,
// cutting them back, the program's mode, and the trimming of unused external
// declarations; the source line of a place in the code.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "base/assert.h"
#include "base/present_pages.h"
#include "image/code_internal.h"
#include "image/parse_messages.h"
#include "image/stable_array.h"
#include "image/values.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvsource.h"

namespace {

constexpr int kSymbolSpare = 10;
constexpr int kSymbolGrowthExtra = 500;
// The largest symbol table size a setting may ask for at the start.
constexpr int kSymbolSizeMax = 1 << 24;
constexpr int kLiteralInitial = 250;
constexpr size_t kSymbolReserve = size_t(1) << 22;
constexpr size_t kLiteralReserve = size_t(1) << 22;

struct SymbolTable {
    StableArray<YvSymbol> store;
    int top = 0;
    int capacity = 0; // records usable are capacity + kSymbolSpare
    int sizeSetting = YV_SYMBOL_SIZE_DEFAULT;
};

struct LiteralTable {
    StableArray<YvValue> store;
    int count = 0;
    int capacity = 0;
};

SymbolTable s_sym;
LiteralTable s_lit;

YvSymbol *Sym() { return s_sym.store.Data(); }
YvValue *Lit() { return s_lit.store.Data(); }

// An index of table positions by text, so that a look-up by name costs the
// records of that name, not the whole table: for each text, the positions
// entered under it, ascending.  Records lose their names (freed, trimmed) and
// are cut off the top without always passing here, so an entry is only a
// candidate, checked against the table before it counts; what must hold is
// that every record that has the text is among its entries.
class TextIndex {
public:
    explicit TextIndex(size_t initialSlots) : initialSlots_(initialSlots) { }

    // Ascending positions (table positions, never negative); one is held
    // without an allocation, -1 when there is none.
    class Positions {
    public:
        const int *begin() const { return many_ ? many_->data() : &one_; }
        const int *end() const { return many_ ? many_->data() + many_->size() : &one_ + (one_ >= 0 ? 1 : 0); }
        bool empty() const { return begin() == end(); }
        int back() const { return end()[-1]; }
        void pop_back()
        {
            if (many_)
                many_->pop_back();
            else
                one_ = -1;
        }
        void push_back(int i)
        {
            if (!many_ && one_ < 0) {
                one_ = i;
                return;
            }
            Spill();
            many_->push_back(i);
        }
        // Enters i where it belongs unless it is there.
        void Insert(int i)
        {
            const int *at = std::lower_bound(begin(), end(), i);
            if (at != end() && *at == i)
                return;
            if (at == end()) {
                push_back(i);
                return;
            }
            const std::ptrdiff_t k = at - begin();
            Spill();
            many_->insert(many_->begin() + k, i);
        }
        void Erase(int i)
        {
            const int *at = std::lower_bound(begin(), end(), i);
            if (at == end() || *at != i)
                return;
            if (many_)
                many_->erase(many_->begin() + (at - begin()));
            else
                one_ = -1;
        }

    private:
        void Spill()
        {
            if (many_)
                return;
            auto many = std::make_unique<std::vector<int>>();
            if (one_ >= 0)
                many->push_back(one_);
            many_ = std::move(many);
        }
        std::unique_ptr<std::vector<int>> many_;
        int one_ = -1;
    };

    // Position i has just been filled at the top: entries at or above it
    // are left from records cut off earlier.
    void EnterAtTop(std::string_view text, int i)
    {
        Positions &p = Bucket(text);
        while (!p.empty() && p.back() >= i)
            p.pop_back();
        p.push_back(i);
    }
    // EnterAtTop when no position below i holds the text, else false.
    bool EnterAtTopIfNew(std::string_view text, int i)
    {
        Positions &p = Bucket(text);
        while (!p.empty() && p.back() >= i)
            p.pop_back();
        if (!p.empty())
            return false;
        p.push_back(i);
        return true;
    }
    // Position i (anywhere) now holds the text.
    void Enter(std::string_view text, int i) { Bucket(text).Insert(i); }
    // Position i no longer holds the text.
    void Remove(std::string_view text, int i)
    {
        if (Slot *slot = Lookup(text))
            slot->positions.Erase(i);
    }
    // The records from first on are cut off; the text was one of them.
    void CutFrom(std::string_view text, int first)
    {
        Slot *slot = Lookup(text);
        if (!slot)
            return;
        Positions &p = slot->positions;
        while (!p.empty() && p.back() >= first)
            p.pop_back();
    }
    const Positions *Find(std::string_view text) const
    {
        const Slot *slot = const_cast<TextIndex *>(this)->Lookup(text);
        return slot ? &slot->positions : nullptr;
    }
    // Empties the index; its memory stays for the next unit.
    void Clear()
    {
        if (used_ == 0)
            return;
        for (Slot &slot : slots_)
            if (slot.keyAt != kEmpty)
                slot = Slot{};
        used_ = 0;
        keys_.clear();
    }

private:
    // Open addressing with linear probing over a power-of-two table; the
    // texts lie one after another in keys_ (less than 4 GB of them). A slot
    // is 24 bytes: its fields fill the room that the positions leave at
    // their end.
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        [[no_unique_address]] Positions positions;
        uint32_t hash = 0;
        uint32_t keyLength = 0;
        uint32_t keyAt = kEmpty;
    };
    static_assert(sizeof(Slot) == 24);
    static uint32_t HashOf(std::string_view text)
    {
        uint32_t h = 2166136261u; // FNV-1a
        for (unsigned char c : text)
            h = (h ^ c) * 16777619u;
        return h;
    }
    std::string_view KeyOf(const Slot &slot) const
    {
        return std::string_view(keys_).substr(slot.keyAt, slot.keyLength);
    }
    // The slot of text, or the empty slot where it would go.
    size_t Probe(std::string_view text, uint32_t h) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots_[i];
            if (slot.keyAt == kEmpty || (slot.hash == h && KeyOf(slot) == text))
                return i;
        }
    }
    Slot *Lookup(std::string_view text)
    {
        if (used_ == 0)
            return nullptr;
        Slot &slot = slots_[Probe(text, HashOf(text))];
        return slot.keyAt != kEmpty ? &slot : nullptr;
    }
    void Grow()
    {
        const size_t count = slots_.empty() ? initialSlots_ : slots_.size() * 2;
        std::vector<Slot> old;
        old.reserve(count);
        MakePagesPresent(old.data(), count * sizeof(Slot));
        old.resize(count);
        old.swap(slots_);
        for (Slot &slot : old)
            if (slot.keyAt != kEmpty)
                slots_[Probe(KeyOf(slot), slot.hash)] = std::move(slot);
    }
    Positions &Bucket(std::string_view text)
    {
        // Up to 7/8 full: probes stay short enough, and the standard
        // header's names fit in 512 slots (12 kB, three pages to touch).
        if ((used_ + 1) * 8 > slots_.size() * 7)
            Grow();
        if (text.size() >= kEmpty - keys_.size())
            throw std::bad_alloc();
        const uint32_t h = HashOf(text);
        Slot &slot = slots_[Probe(text, h)];
        if (slot.keyAt == kEmpty) {
            const size_t at = keys_.size();
            keys_.append(text);
            slot.keyAt = static_cast<uint32_t>(at);
            slot.keyLength = static_cast<uint32_t>(text.size());
            slot.hash = h;
            ++used_;
        }
        return slot.positions;
    }
    size_t initialSlots_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
    std::string keys_;
};

// Global symbols by name (the standard header alone declares some 400), and
// string literals by their bytes.
TextIndex s_symbolNames(512);
TextIndex s_stringLiterals(64);

char *DupString(const char *s);

// Functions declared and not yet reached by name. A header declares hundreds
// of functions, of which a program names a few: each record takes its place
// and count at once, and its name and signature (two allocations, which
// trimming the unused declarations would only free again) when a look-up by
// name, symRecord or a walk of the whole table first reaches it. Until then
// the record has no name, as a trimmed declaration has; its name is in the
// name index at its position.
struct LaterFunction {
    int index;
    uint32_t textAt;     // "qualifiers$name" and a 0 in s_laterTexts
    uint32_t nameAt;     // the name, from textAt
    uint32_t textLength; // without the 0
};
std::vector<LaterFunction> s_later; // ascending index
std::string s_laterTexts;

// Gives the record at index its name and signature when it waits for them.
void CompleteLater(int index)
{
    if (s_later.empty() || index < s_later.front().index || index > s_later.back().index)
        return;
    auto at = std::lower_bound(s_later.begin(), s_later.end(), index,
                               [](const LaterFunction &f, int i) { return f.index < i; });
    if (at == s_later.end() || at->index != index)
        return;
    const LaterFunction f = *at;
    s_later.erase(at);
    const char *text = s_laterTexts.data() + f.textAt;
    YvSymbol &rec = Sym()[index];
    rec.name = DupString(text + f.nameAt);
    auto *sig = static_cast<char *>(std::malloc(f.textLength + 1));
    if (!rec.name || !sig)
        codeTableError(kErrOutOfMemory, nullptr);
    if (sig)
        std::memcpy(sig, text, f.textLength + 1);
    rec.val.sig = sig;
}

void CompleteAllLater()
{
    while (!s_later.empty())
        CompleteLater(s_later.back().index);
}

// The records from first on go: those waiting leave the list, and the index
// unless cutIndex is false (the index is cleared next, or may keep them as
// candidates).
void DropLaterFrom(int first, bool cutIndex)
{
    while (!s_later.empty() && s_later.back().index >= first) {
        const LaterFunction &f = s_later.back();
        if (cutIndex)
            s_symbolNames.CutFrom(s_laterTexts.data() + f.textAt + f.nameAt, first);
        s_later.pop_back();
    }
    if (s_later.empty())
        s_laterTexts.clear();
}

std::string_view LiteralBytes(const YvValue &v)
{
    return v.str && v.w1 > 0 ? std::string_view(v.str, static_cast<size_t>(v.w1)) : std::string_view();
}

bool IsStringLiteral(const YvValue &v) { return (v.type & YVT_MASK) == YVT_STRING; }

// The highest record in [bottom, top) named name that also passes accept.
template <class Accept>
YvSymbol *FindNamedDownwards(const char *name, int bottom, int top, Accept accept)
{
    const TextIndex::Positions *p = s_symbolNames.Find(name);
    if (!p)
        return nullptr;
    int hi = std::min(top, s_sym.top), lo = std::max(bottom, 0);
    for (auto it = std::lower_bound(p->begin(), p->end(), hi); it != p->begin();) {
        --it;
        if (*it < lo)
            break;
        YvSymbol *s = &Sym()[*it];
        if (!s->name)
            CompleteLater(*it);
        if (s->name && std::strcmp(s->name, name) == 0 && accept(s))
            return s;
    }
    return nullptr;
}

char *DupString(const char *s)
{
    size_t n = std::strlen(s);
    auto *p = static_cast<char *>(std::malloc(n + 1));
    if (p)
        std::memcpy(p, s, n + 1);
    return p;
}

// A class's record names itself (w3: its own index, settled when it is
// declared or appended); a global that holds an object, as one does at the
// prompt after a run, has the same type and names its class.
bool IsClass(const YvSymbol *s)
{
    return (s->val.type & YVT_MASK) == YVT_CLASS && s->val.w3 == static_cast<int>(s - Sym());
}

[[noreturn]] void SymbolTableFullAtLink()
{
    YvCompileMessage("Link error: symbol table full (try the -s command line option to increase the size)", 0);
    YvFatalError();
}

// Enters a new record at the top, where the caller has checked there is room
// and that the name is new.
YvSymbol *PlaceAtTop(const char *name, uint32_t typeword)
{
    YV_ASSERT(s_sym.top < s_sym.capacity + kSymbolSpare);
    char *copy = DupString(name ? name : "");
    if (!copy)
        codeTableError(kErrOutOfMemory, name);
    if (copy)
        s_symbolNames.EnterAtTop(copy, s_sym.top);
    YvSymbol *rec = &Sym()[s_sym.top++];
    std::memset(static_cast<void *>(rec), 0, sizeof *rec);
    rec->name = copy;
    rec->val.type = typeword;
    return rec;
}

// Enters a new record at the top while compiling; the caller has checked the
// name is new.
YvSymbol *EnterAtTop(const char *name, uint32_t typeword)
{
    if (s_sym.top >= s_sym.capacity)
        codeTableError(kErrSymbolsFull, name);
    return PlaceAtTop(name, typeword);
}

// Signatures of functions and the member tables of classes are made by the
// compiler and the object-file reader and belong to the unit. Variables may
// hold shallow copies of them (a function value, a bound member function),
// so each block is freed once, however many records point to it: the blocks
// are gathered, and freed when the freer goes.
class UnitBlockFreer {
public:
    UnitBlockFreer() = default;
    UnitBlockFreer(const UnitBlockFreer &) = delete;
    UnitBlockFreer &operator=(const UnitBlockFreer &) = delete;
    ~UnitBlockFreer()
    {
        std::sort(blocks_.begin(), blocks_.end());
        blocks_.erase(std::unique(blocks_.begin(), blocks_.end()), blocks_.end());
        for (void *p : blocks_)
            std::free(p);
    }
    void Value(YvValue *v)
    {
        switch (v->type & YVT_MASK) {
        case YVT_FUNCTION:
            Block(v->sig);
            v->sig = nullptr;
            break;
        case YVT_CLASS:
            Table(v->members, v->w1);
            // Counted only once: records may share a table.
            if (!Walked(v->functions))
                Table(v->functions, CountFunctionMembers(v->functions));
            v->members = v->functions = nullptr;
            break;
        default:
            break;
        }
    }

private:
    void Block(void *p)
    {
        if (p)
            blocks_.push_back(p);
    }
    bool Walked(const YvSymbol *table) const
    {
        return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
    }
    void Table(YvSymbol *table, int count)
    {
        if (!table || Walked(table))
            return;
        tables_.push_back(table);
        for (int i = 0; i < count; ++i) {
            Block(table[i].name);
            if ((table[i].val.type & YVT_MASK) == YVT_FUNCTION)
                Block(table[i].val.sig);
        }
        Block(table);
    }
    std::vector<void *> blocks_;
    std::vector<const YvSymbol *> tables_;
};

// The content a global (or a class's static member) owns: its initial
// value, or what the run left in it when the run did not free it.
void FreeOwnedData(int bottom)
{
    for (int i = s_sym.top - 1; i >= bottom; --i) {
        YvValue *v = &Sym()[i].val;
        if ((v->type & YVT_MASK) == YVT_CLASS) {
            for (int m = 0; v->members && m < v->w1; ++m)
                YvRunFreeByValue(&v->members[m].val);
        } else {
            YvRunFreeByValue(v);
        }
    }
}

void FreeCompiledValuesFrom(int bottom)
{
    FreeOwnedData(bottom);
    UnitBlockFreer freer;
    for (int i = s_sym.top - 1; i >= bottom; --i)
        freer.Value(&Sym()[i].val);
}

void FreeNamesFrom(int bottom)
{
    DropLaterFrom(std::max(bottom, 0), bottom > 0);
    for (int i = s_sym.top - 1; i >= bottom; --i) {
        if (Sym()[i].name && bottom > 0)
            s_symbolNames.Remove(Sym()[i].name, i);
        std::free(Sym()[i].name);
        Sym()[i].name = nullptr;
    }
    if (bottom <= 0)
        s_symbolNames.Clear();
}

void FreeLiteralsFrom(int first)
{
    for (int i = s_lit.count - 1; i >= first; --i) {
        if (first > 0 && IsStringLiteral(Lit()[i]))
            s_stringLiterals.CutFrom(LiteralBytes(Lit()[i]), first);
        YvFreeValue(&Lit()[i]);
    }
    if (first <= 0)
        s_stringLiterals.Clear();
    s_lit.count = std::min(s_lit.count, first);
}

} // namespace

// ---------------------------------------------------------------- symbols

int iSymIndex(const YvSymbol *record) { return static_cast<int>(record - Sym()); }

bool symIsClassRecord(const YvSymbol *s) { return IsClass(s); }
int iSymCapacity() { return s_sym.capacity; }

YvSymbol *symDefined(int bottom, const char *name, int top)
{
    if (!name)
        return nullptr;
    return FindNamedDownwards(name, bottom, top, [](const YvSymbol *) { return true; });
}

YvSymbol *symAdd(int bottom, const char *name, uint32_t typeword)
{
    YvSymbol *ex = symDefined(bottom, name, s_sym.top);
    if (ex) {
        bool newGlobal = (typeword & YVF_GLOBAL) != 0, oldGlobal = (ex->val.type & YVF_GLOBAL) != 0;
        if (newGlobal && oldGlobal && ((typeword & YVT_MASK) == YVT_CLASS || IsClass(ex))) {
            codeTableError(kErrDuplicate, name);
            return ex;
        }
        if (!newGlobal && !oldGlobal) {
            codeTableError(kErrDuplicate, name);
            return ex;
        }
        if (typeword & YVF_EXTERN)
            return ex;
        if (ex->val.type & YVF_EXTERN) {
            ex->val.type &= ~YVF_EXTERN;
            return ex;
        }
        codeTableError(kErrDuplicate, name);
        return ex;
    }
    return EnterAtTop(name, typeword);
}

YvSymbol *symAddNew(const char *name, uint32_t typeword) { return EnterAtTop(name, typeword); }

bool symDeclareFunctionLater(std::string_view name, std::string_view qualifiers, int count)
{
    const size_t length = qualifiers.size() + 1 + name.size();
    if (s_sym.top >= s_sym.capacity || name.empty() || name.find('\0') != std::string_view::npos ||
        s_laterTexts.size() + length + 1 > UINT32_MAX)
        return false;
    if (!s_symbolNames.EnterAtTopIfNew(name, s_sym.top))
        return false;
    if (s_later.empty()) {
        // Room for a long header at once: the lists do not move as it grows,
        // and their pages and those of the records it will fill are asked
        // for together.
        constexpr int kLongHeader = 512;
        s_later.reserve(kLongHeader);
        s_laterTexts.reserve(8192);
        MakePagesPresent(s_later.data(), s_later.capacity() * sizeof(LaterFunction));
        MakePagesPresent(s_laterTexts.data(), s_laterTexts.capacity());
        MakePagesPresent(Sym() + s_sym.top, std::min(kLongHeader, s_sym.capacity - s_sym.top) * sizeof(YvSymbol));
    }
    const size_t at = s_laterTexts.size();
    s_laterTexts.append(qualifiers);
    s_laterTexts += '$';
    s_laterTexts.append(name);
    s_laterTexts += '\0';
    s_later.push_back({s_sym.top, static_cast<uint32_t>(at), static_cast<uint32_t>(qualifiers.size() + 1),
                       static_cast<uint32_t>(length)});
    YvSymbol *rec = &Sym()[s_sym.top++];
    std::memset(static_cast<void *>(rec), 0, sizeof *rec);
    rec->val.type = YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION;
    rec->val.w1 = count;
    return true;
}

YvSymbol *symRecord(int index)
{
    if (!s_later.empty())
        CompleteLater(index);
    return &Sym()[index];
}

YvSymbol *symFind(int bottom, const char *name, int top)
{
    YvSymbol *s = symDefined(bottom, name, top);
    if (s)
        return s;
    codeTableError(kErrUndeclared, name);
    return EnterAtTop(name, 0);
}

YvSymbol *symDefinedDataMember(const YvSymbol *cls, const char *name)
{
    if (!cls || !name || !cls->val.members)
        return nullptr;
    for (int i = cls->val.w1 - 1; i >= 0; --i)
        if (cls->val.members[i].name && std::strcmp(cls->val.members[i].name, name) == 0)
            return &cls->val.members[i];
    return nullptr;
}

namespace {

// The base class of a class record, or null.
const YvSymbol *BaseClass(const YvSymbol *cls)
{
    int base = cls->val.w2;
    if (base < 0 || base >= s_sym.top || !IsClass(&Sym()[base]))
        return nullptr;
    return &Sym()[base];
}

YvSymbol *FindOwnFunction(const YvSymbol *cls, const char *name)
{
    for (YvSymbol *f = cls->val.functions; f && f->name; ++f)
        if (std::strcmp(f->name, name) == 0)
            return f;
    return nullptr;
}

// Walks the class and (withBases) its bases; a chain longer than the table
// is a cycle and ends the walk.
template <class Fn>
YvSymbol *WalkClasses(const YvSymbol *cls, int withBases, Fn fn)
{
    for (int steps = 0; cls && steps <= s_sym.top; ++steps) {
        if (YvSymbol *hit = fn(cls))
            return hit;
        if (!withBases)
            break;
        cls = BaseClass(cls);
    }
    return nullptr;
}

} // namespace

YvSymbol *symDefinedFunctionMember(const YvSymbol *cls, const char *name, int withBases)
{
    if (!name)
        return nullptr;
    return WalkClasses(cls, withBases, [&](const YvSymbol *c) { return FindOwnFunction(c, name); });
}

YvSymbol *symDefinedFunctionBase(YvSymbol *cls, const char *name, int withBases)
{
    if (!name)
        return nullptr;
    return WalkClasses(cls, withBases, [&](const YvSymbol *c) {
        return FindOwnFunction(c, name) ? const_cast<YvSymbol *>(c) : nullptr;
    });
}

YvSymbol *symFindClass(int bottom, const char *name, int top)
{
    YvSymbol *s = symDefined(bottom, name, top);
    if (!s) {
        codeTableError(kErrUndeclared, name);
        EnterAtTop(name, 0);
        return nullptr;
    }
    if (!IsClass(s)) {
        codeTableError(kErrClassExpected, name);
        return nullptr;
    }
    return s;
}

YvSymbol *symIsClass(int bottom, const char *name, int top)
{
    YvSymbol *s = symDefined(bottom, name, top);
    return s && IsClass(s) ? s : nullptr;
}

void checkSymbolTableSize(int n)
{
    int64_t need = static_cast<int64_t>(s_sym.top) + n + kSymbolGrowthExtra;
    if (need < s_sym.capacity)
        return;
    int64_t capacity = static_cast<int64_t>(s_sym.capacity) + n + kSymbolGrowthExtra;
    if (capacity + kSymbolSpare > INT32_MAX)
        codeTableError(kErrSymbolsFull, nullptr);
    if (!s_sym.store.Grow(static_cast<size_t>(capacity + kSymbolSpare)))
        codeTableError(kErrOutOfMemory, nullptr);
    s_sym.capacity = static_cast<int>(capacity);
}

extern "C" YvSymbol *YvSymAppendGlobal(const char *name, uint32_t typeword)
{
    if (s_sym.top >= s_sym.capacity + kSymbolSpare)
        SymbolTableFullAtLink();
    return PlaceAtTop(name, typeword);
}

extern "C" YvSymbol *YvSymMoveGlobal(YvSymbol *record)
{
    if (s_sym.top >= s_sym.capacity + kSymbolSpare)
        SymbolTableFullAtLink();
    if (record->name)
        s_symbolNames.EnterAtTop(record->name, s_sym.top);
    YvSymbol *rec = &Sym()[s_sym.top++];
    *rec = *record;
    if (record != rec) {
        record->name = nullptr;
        std::memset(static_cast<void *>(&record->val), 0, sizeof record->val);
        record->val.type = YVT_INT | YVF_NULL;
    }
    return rec;
}

extern "C" YvSymbol *YvSymFindGlobal(const char *name, YvSymbol *top, int skipFunctions)
{
    if (!name || !*name)
        return nullptr;
    int from = top ? iSymIndex(top) : s_sym.top;
    return FindNamedDownwards(name, 0, from, [skipFunctions](const YvSymbol *s) {
        int type = static_cast<int>(s->val.type & YVT_MASK);
        return !(skipFunctions && (type == YVT_FUNCTION || type == YVT_LIBFUNCTION));
    });
}

namespace {

YvSymbol *FindFromBase(const char *name, int type)
{
    if (!name)
        return nullptr;
    const TextIndex::Positions *p = s_symbolNames.Find(name);
    if (!p)
        return nullptr;
    for (int i : *p) {
        if (i >= s_sym.top)
            break;
        YvSymbol *s = &Sym()[i];
        if (!s->name)
            CompleteLater(i);
        if (s->name && static_cast<int>(s->val.type & YVT_MASK) == type && std::strcmp(s->name, name) == 0)
            return s;
    }
    return nullptr;
}

} // namespace

extern "C" YvSymbol *YvSymFindGlobalFunction(const char *name) { return FindFromBase(name, YVT_FUNCTION); }
extern "C" YvSymbol *YvSymFindClass(const char *name) { return FindFromBase(name, YVT_CLASS); }
extern "C" YvSymbol *YvGetSymGloBase()
{
    // Whoever walks the table sees every record complete.
    if (!s_later.empty())
        CompleteAllLater();
    return Sym();
}
extern "C" int YvGetSymTabCount() { return s_sym.top; }
extern "C" void YvSetSymbolSize(int n)
{
    // The setting only presets the table, which grows as a program needs;
    // the bound keeps the capacity and its spare records within an int.
    if (n > 0)
        s_sym.sizeSetting = std::min(n, kSymbolSizeMax);
}

// ---------------------------------------------------------------- literals

int iLiteralCapacity() { return s_lit.capacity; }

void checkLiteralBufferSize(int n)
{
    if (static_cast<int64_t>(s_lit.count) + n < s_lit.capacity)
        return;
    int64_t capacity = static_cast<int64_t>(s_lit.capacity) + std::max(kLiteralInitial, n);
    if (capacity > INT32_MAX || !s_lit.store.Grow(static_cast<size_t>(capacity)))
        codeTableError(kErrLiteralsFull, nullptr);
    s_lit.capacity = static_cast<int>(capacity);
}

int iPushLiteralValue(const YvValue *value)
{
    checkLiteralBufferSize(1);
    YV_ASSERT(s_lit.count < s_lit.capacity);
    Lit()[s_lit.count] = *value;
    if (IsStringLiteral(*value) && value->w1 >= 0)
        s_stringLiterals.EnterAtTop(LiteralBytes(*value), s_lit.count);
    return s_lit.count++;
}

int iFindStringLiteral(const char *text, int length)
{
    if (length < 0)
        return -1;
    const TextIndex::Positions *p =
        s_stringLiterals.Find(std::string_view(length > 0 ? text : "", static_cast<size_t>(length)));
    if (!p)
        return -1;
    for (int i : *p) {
        if (i >= s_lit.count)
            break;
        const YvValue &v = Lit()[i];
        if ((v.type & YVT_MASK) == YVT_STRING && v.w1 == length &&
            (length == 0 || (v.str && std::memcmp(v.str, text, static_cast<size_t>(length)) == 0)))
            return i;
    }
    return -1;
}

static int iFindImportLiteral(const char *name, int count)
{
    for (int i = 0; i < std::min(count, s_lit.count); ++i) {
        const YvValue &v = Lit()[i];
        if ((v.type & YVT_MASK) == YVT_IMPORT && v.str && strcasecmp(v.str, name) == 0)
            return i;
    }
    return -1;
}

int iPushLiteral(int kind, const char *text, int share)
{
    YvValue v{};
    switch (kind) {
    case kLitInt: {
        long long x = std::strtoll(text, nullptr, 10);
        v.type = YVT_INT;
        v.w1 = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(x)));
        break;
    }
    case kLitDouble:
        v.type = YVT_DOUBLE;
        v.d = std::strtod(text, nullptr);
        break;
    case kLitString: {
        size_t len = std::strlen(text);
        if (len > INT32_MAX)
            codeTableError(kErrOutOfMemory, nullptr);
        if (share) {
            int i = iFindStringLiteral(text, static_cast<int>(len));
            if (i >= 0)
                return i;
        }
        v.type = YVT_STRING | YVF_CONST;
        v.w1 = static_cast<int32_t>(len);
        v.str = DupString(text);
        if (!v.str)
            codeTableError(kErrOutOfMemory, nullptr);
        break;
    }
    case kLitImport: {
        if (share) {
            int i = iFindImportLiteral(text, s_lit.count);
            if (i >= 0)
                return i;
        }
        v.type = YVT_IMPORT;
        v.str = DupString(text);
        if (!v.str)
            codeTableError(kErrOutOfMemory, nullptr);
        break;
    }
    default:
        return -1;
    }
    // Own the text until the table holds it.
    std::unique_ptr<char, decltype(&std::free)> guard(v.str, &std::free);
    int index = iPushLiteralValue(&v);
    guard.release();
    return index;
}

extern "C" YvValue *YvGetLitStack() { return Lit(); }
extern "C" int YvGetLitStackCount() { return s_lit.count; }
extern "C" void YvFreeLiteralValues() { FreeLiteralsFrom(0); }

// ---------------------------------------------------------------- the unit

namespace {

YvCodeTableErrorHandler s_tableError = nullptr;
int s_fDebug = 0;
int s_fInteractive = 0;

// A function whose entry lies at or past the code count is declared only.
void UndefineIfPast(YvValue *v, int codeCount)
{
    if ((v->type & YVT_MASK) == YVT_FUNCTION && !(v->type & YVF_EXTERN) && v->w2 >= codeCount) {
        v->type |= YVF_EXTERN;
        v->w2 = 0;
    }
}

} // namespace

void YvSetCodeTableErrorHandler(YvCodeTableErrorHandler handler) { s_tableError = handler; }

void codeTableError(int code, const char *name)
{
    if (s_tableError)
        s_tableError(code, name);
    else
        YvFatalError();
}

void OpenCodeTables()
{
    if (s_sym.store.IsReserved() && s_sym.store.Reserved() < static_cast<size_t>(s_sym.sizeSetting) + kSymbolSpare) {
        FreeCompiledValuesFrom(0);
        FreeNamesFrom(0);
        s_sym.store.Release();
    }
    if (!s_sym.store.IsReserved()) {
        size_t reserve = std::max(kSymbolReserve, static_cast<size_t>(s_sym.sizeSetting) * 2 + kSymbolSpare);
        if (!s_sym.store.Reserve(reserve))
            codeTableError(kErrOutOfMemory, nullptr);
        s_sym.top = s_sym.capacity = 0;
    }
    // A unit left open is emptied, not leaked.
    FreeCompiledValuesFrom(0);
    FreeNamesFrom(0);
    s_sym.store.ClearUsable();
    s_sym.capacity = std::max(s_sym.capacity, s_sym.sizeSetting);
    if (!s_sym.store.Grow(static_cast<size_t>(s_sym.capacity) + kSymbolSpare))
        codeTableError(kErrOutOfMemory, nullptr);
    s_sym.top = 0;

    if (!s_lit.store.IsReserved() && !s_lit.store.Reserve(kLiteralReserve))
        codeTableError(kErrOutOfMemory, nullptr);
    FreeLiteralsFrom(0);
    s_lit.store.ClearUsable();
    s_lit.capacity = std::max(s_lit.capacity, kLiteralInitial);
    if (!s_lit.store.Grow(static_cast<size_t>(s_lit.capacity)))
        codeTableError(kErrOutOfMemory, nullptr);

    PcodeBufferOpen();
}

void CloseCodeTables()
{
    if (s_sym.store.IsReserved()) {
        FreeCompiledValuesFrom(0);
        FreeNamesFrom(0);
    }
    if (s_lit.store.IsReserved())
        FreeLiteralsFrom(0);
    // The tables keep their address ranges and pages for the next unit,
    // which empties them (see image/stable_array.h).
    PcodeBufferClose();
    s_sym.top = s_sym.capacity = 0;
    s_lit.count = s_lit.capacity = 0;
    s_symbolNames.Clear();
    s_stringLiterals.Clear();
}

void FreeSymbolNames() { FreeNamesFrom(0); }

void truncateSymbols(int symTop)
{
    // Names and values (a class's member tables, a function's signature) go,
    // so nothing refers to code or literals that a caller drops next.
    DropLaterFrom(std::max(symTop, 0), true);
    for (int i = s_sym.top - 1; i >= symTop && i >= 0; --i) {
        if (Sym()[i].name)
            s_symbolNames.CutFrom(Sym()[i].name, std::max(symTop, 0));
        std::free(Sym()[i].name);
        YvFreeValue(&Sym()[i].val);
        Sym()[i].name = nullptr;
    }
    if (symTop >= 0 && symTop < s_sym.top)
        s_sym.top = symTop;
}

void truncateCodeTables(int symTop, int codeCount, int litCount)
{
    truncateSymbols(symTop);
    truncatePcode(codeCount);
    // Symbols below the saved top that the dropped code defined point past
    // the restored code: they become declarations again.
    for (int i = 0; i < s_sym.top; ++i) {
        YvValue &v = Sym()[i].val;
        UndefineIfPast(&v, codeCount);
        if ((v.type & YVT_MASK) == YVT_CLASS)
            for (YvSymbol *f = v.functions; f && f->name; ++f)
                UndefineIfPast(&f->val, codeCount);
    }
    FreeLiteralsFrom(litCount);
}

void truncateLiterals(int litCount) { FreeLiteralsFrom(litCount); }

void YvSetDebug(int debug) { s_fDebug = debug; }
extern "C" int YvIsDebug() { return s_fDebug; }
extern "C" void YvSetInteractive(int flag) { s_fInteractive = flag; }
extern "C" int YvIsInteractive(void) { return s_fInteractive; }

// Marks the global symbol indices used as operands of LOD, NEW and STO.
static std::vector<char> UsedSymbols()
{
    std::vector<char> used(static_cast<size_t>(s_sym.top), 0);
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    for (int i = 0; i < count; ++i) {
        uint32_t op = code[i].op;
        if (IsSymbolOperand(op) && code[i].arg >= 0 && code[i].arg < s_sym.top)
            used[static_cast<size_t>(code[i].arg)] = 1;
    }
    return used;
}

// ------------------------------------------------------- unused externals

void symRename(int index, const char *name)
{
    if (index < 0 || index >= s_sym.top)
        return;
    YvSymbol &s = *symRecord(index);
    if (s.name) {
        s_symbolNames.Remove(s.name, index);
        std::free(s.name);
        s.name = nullptr;
    }
    if (name) {
        s.name = strdup(name);
        if (s.name)
            s_symbolNames.Enter(s.name, index);
    }
}

extern "C" void YvParseDelUnusedExternals()
{
    std::vector<char> used = UsedSymbols();
    // A declaration still waiting was never named, so no code uses it and
    // it stays without a name, as trimming leaves it.
    for (size_t k = s_later.size(); k-- > 0;)
        if (used[static_cast<size_t>(s_later[k].index)])
            CompleteLater(s_later[k].index);
    DropLaterFrom(0, false);
    for (int i = 0; i < s_sym.top; ++i) {
        YvSymbol &s = Sym()[i];
        if (s.name && (s.val.type & YVF_EXTERN) && !used[static_cast<size_t>(i)]) {
            // The name index keeps the position as a candidate, which a
            // look-up passes over now that the record has no name: taking
            // each out would cost most of this walk after a long header.
            std::free(s.name);
            s.name = nullptr;
        }
    }
}

// Chooses the symbols an object file holds and numbers them: those that
// the code references and those that are defined; the rest map to -1. A
// unit compiled for the debugger or the interactive mode keeps every
// declaration too: lines typed at its prompts call what the program
// declared, used or not.
bool BuildObjectSymbolMap(std::vector<int> *map)
{
    if (s_fDebug)
        CompleteAllLater();
    else
        YvParseDelUnusedExternals();
    std::vector<char> used = UsedSymbols();
    try {
        map->assign(static_cast<size_t>(s_sym.top), -1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    int next = 0;
    for (int i = 0; i < s_sym.top; ++i) {
        YvSymbol &s = Sym()[i];
        if (s.name && (s.val.type & YVF_UNIT_STATIC)) {
            s_symbolNames.Remove(s.name, i);
            if (s_fDebug) {
                size_t n = std::strlen(s.name);
                auto *at = static_cast<char *>(std::malloc(n + 2));
                if (!at)
                    return false;
                at[0] = '@';
                std::memcpy(at + 1, s.name, n + 1);
                std::free(s.name);
                s.name = at;
                s_symbolNames.Enter(at, i);
            } else {
                std::free(s.name);
                s.name = nullptr;
            }
        }
        if (used[static_cast<size_t>(i)] || !(s.val.type & YVF_EXTERN) || (s_fDebug && s.name))
            (*map)[static_cast<size_t>(i)] = next++;
    }
    return true;
}

int PcodeLineAt(const PcodeInstr *pcode, int count, int index)
{
    if (index < 0)
        return -1;
    // The code after a position is found along the way it surely runs: a
    // jump that nothing can bypass is followed, forward (past a procedure
    // between two pieces of a GAUSS main, past an else branch) or back (a
    // loop's body to its increment and test, whose marker carries the
    // loop's line); after a conditional jump (a loop's test) or a
    // subroutine's return address (the call's code goes on after its jump)
    // the code is read in order. A return straight after the position has
    // no line of its own (the end of a GAUSS main or procedure). A way
    // longer than the code went round without a marker (a goto to itself):
    // it has no line.
    if (index < count && pcode[index].op == YVOP_RET)
        return -1;
    bool branched = false;
    for (int i = index, read = 0; i < count; ++i) {
        if (pcode[i].op == YVOP_EXT || ++read > count)
            return -1;
        if (pcode[i].op == YVOP_JMT || pcode[i].op == YVOP_JMF || pcode[i].op == YVOP_LIP)
            branched = true;
        if (!branched && pcode[i].op == YVOP_JMP && pcode[i].arg >= 0 && pcode[i].arg < count) {
            i = pcode[i].arg - 1;
            continue;
        }
        if (pcode[i].op == YVOP_NUM) {
            int line = pcode[i].arg < 0 ? ~pcode[i].arg : pcode[i].arg;
            return line < 1 ? -1 : line;
        }
    }
    return -1;
}
