// Class and struct declarations with their data and function members, and
// member functions defined outside the class.
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/compiler_internal.h"
#include "yvscan.h"

namespace {

// Compiles a class body into a class record and hooks up member functions defined outside it.
// doClass enters each member as a temporary symbol above memberBase; data goes through
// iHandleDecl, functions through declareFunctionMember. At the closing brace buildTables moves
// those symbols into the class's own data and function tables and drops them from the symbol
// table. doMemberDefinition later finds the function in its class and hands its body to
// doRegularFunction. Both entry points set iCurrentClass while they work and put the former value
// back.
std::string shortName(const std::string &name)
{
    size_t p = name.rfind(':');
    return p == std::string::npos ? name : name.substr(p + 1);
}

// Null gives null. The copy comes from malloc because signatures stored in a symbol are released
// with std::free.
char *dupName(const char *name)
{
    if (!name)
        return nullptr;
    size_t n = std::strlen(name) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (!copy)
        parseError(kErrOutOfMemory, nullptr);
    else
        std::memcpy(copy, name, n);
    return copy;
}

// Reads one member declaration such as "f(a, b);" or "~Foo();" and leaves a function record above
// memberBase. A constructor is recognised by its name equalling the class name without namespaces:
// for class "ns::Foo" that is "Foo". Errors in the name or specifiers are reported and parsing
// goes on, so that the rest of the declaration is still read.
void declareFunctionMember(const std::string &className, int memberBase, uint32_t pending)
{
    bool tilde = fMatchToken(YVTK_TILDE);
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = (tilde ? "~" : "") + STokenText();
    std::string cls = shortName(className);
    bool ctor = name == cls;
    if (tilde && name != "~" + cls)
        parseError(kErrDtorName, name.c_str());
    if ((ctor || tilde) && (pending & YVF_STATIC))
        parseError(kErrCtorStatic, name.c_str());
    uint32_t word = YVF_GLOBAL | YVF_MEMBER | YVF_EXTERN | YVT_FUNCTION | (pending & (YVF_STATIC | YVF_VIRTUAL));
    YvSymbol *existing = symDefined(memberBase, name.c_str(), iSymTop());
    if (existing)
        parseError(kErrDuplicate, name.c_str());
    // A member of another kind under the name keeps its record: its payload
    // is no signature to replace.
    bool otherKind = existing && (existing->val.type & YVT_MASK) != YVT_FUNCTION;
    // With otherKind set, index stays -1: the parameters are still parsed and dropped, but nothing
    // is stored.
    YvSymbol *s = otherKind ? nullptr : symAdd(memberBase, name.c_str(), word);
    int index = s ? iSymIndex(s) : -1;
    CompilerState &st = YvCompilerState();
    // The parameters become symbols above the member's own record. They are needed only until the
    // signature is built, and must be dropped before the next member, or buildTables would count
    // them as members.
    st.iArgBase = iSymTop();
    int count = iParseParameters(true);
    st.iArgTop = iSymTop();
    if (tilde && count != 2)
        parseError(kErrDtorArguments, name.c_str());
    std::string sig = sCreateFunctionName(name.c_str(), count, nullptr);
    dropSymbols(st.iArgBase);
    st.iArgBase = st.iArgTop = 0;
    if (index >= 0) {
        // Parsing the parameters added symbols, so the record is fetched again by its index
        // instead of through the earlier pointer.
        s = SymAt(index);
        s->val.type = word;
        s->val.w1 = count;
        std::free(s->val.sig);
        s->val.sig = dupName(sig.c_str());
    }
    if (iPeekToken() == YVTK_LBRACE) {
        parseError(kErrMemberOutside, name.c_str());
        // skipBalanced expects the opening brace to have been read already.
        iNextToken();
        skipBalanced(YVTK_LBRACE, YVTK_RBRACE);
    } else {
        needToken(YVTK_SEMICOLON);
    }
}

// Moves the members entered above memberBase into the class's tables.
void buildTables(int classIndex, int memberBase)
{
    int top = iSymTop();
    YvSymbol *cls = SymAt(classIndex);
    YvSymbol *base = cls->val.w2 >= 0 ? SymAt(cls->val.w2) : nullptr;
    // For a class, w1 is the number of data members including inherited ones, and w2 is the symbol
    // index of its base, or -1.
    int inherited = base ? base->val.w1 : 0;
    int ownData = 0, ownFunctions = 0;
    for (int i = memberBase; i < top; ++i) {
        const YvSymbol *m = SymAt(i);
        if (!m->name)
            continue;
        if ((m->val.type & YVT_MASK) == YVT_FUNCTION)
            ++ownFunctions;
        else
            ++ownData;
    }
    int dataCount = inherited + ownData;
    // The extra zeroed entry leaves a record with a null name after the last member, and keeps the
    // size above zero for a class without members.
    auto *data = static_cast<YvSymbol *>(std::calloc(static_cast<size_t>(dataCount) + 1, sizeof(YvSymbol)));
    auto *functions = static_cast<YvSymbol *>(std::calloc(static_cast<size_t>(ownFunctions) + 1, sizeof(YvSymbol)));
    if (!data || !functions) {
        std::free(data);
        std::free(functions);
        parseError(kErrOutOfMemory, nullptr);
        return;
    }
    // Inherited data comes first, so a member has the same position in the base and in the derived
    // class. With 2 inherited and 1 own member, the own one lands at index 2 and w1 becomes 3.
    // Inherited functions are not copied.
    for (int i = 0; i < inherited; ++i) {
        data[i].name = dupName(base->val.members[i].name);
        data[i].val.type = base->val.members[i].val.type & ~YVF_OWNED; // the type, not the value
    }
    int d = inherited, f = 0;
    for (int i = memberBase; i < top; ++i) {
        YvSymbol *m = SymAt(i);
        if (!m->name)
            continue;
        YvSymbol &dst = (m->val.type & YVT_MASK) == YVT_FUNCTION ? functions[f++] : data[d++];
        dst.name = dupName(m->name);
        dst.val = m->val;
        m->val = YvValue{}; // ownership moved into the table
    }
    dropSymbols(memberBase);
    cls = SymAt(classIndex);
    cls->val.w1 = dataCount;
    cls->val.members = data;
    cls->val.functions = functions;
}

} // namespace

// The class symbol is made first and its index kept, since members are added to the same symbol
// table while the body is read. isPublic is the access at the start of the body and changes with
// each "public:" or "protected:"; it affects the flags of data members.
void doClass(bool isPublic, uint32_t)
{
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = getIdentifier(SYvScanText(), true);
    YvSymbol *cls = nullptr;
    if (symDefined(0, name.c_str(), iSymTop())) {
        // The name is taken: the members are compiled into a class without
        // a name, so the value already held under the name stays whole.
        parseError(kErrDuplicate, name.c_str());
        cls = YvSymAppendGlobal("", YVF_GLOBAL | YVT_CLASS);
    } else {
        cls = symAdd(0, name.c_str(), YVF_GLOBAL | YVT_CLASS);
    }
    if (!cls)
        return;
    int classIndex = iSymIndex(cls);
    cls->val.w2 = -1;
    cls->val.w3 = classIndex;
    if (fMatchToken(YVTK_COLON)) {
        fMatchToken(YVTK_PUBLIC);
        if (iNextToken() == YVTK_IDENT) {
            std::string baseName = SYvScanText();
            while (fMatchToken(YVTK_SCOPE) && iNextToken() == YVTK_IDENT)
                baseName += std::string("::") + SYvScanText();
            YvSymbol *base = nullptr;
            const std::string &ns = YvParseState().sNamespace;
            // A base name is tried inside the open namespace first, then as written. If neither
            // gives a class, w2 stays -1 and nothing is inherited.
            if (!ns.empty())
                base = symIsClass(0, (ns + "::" + baseName).c_str(), iGlobalTop());
            if (!base)
                base = symFindClass(0, baseName.c_str(), iGlobalTop());
            if (base && (base->val.type & YVT_MASK) == YVT_CLASS) {
                SymAt(classIndex)->val.w2 = iSymIndex(base);
                SymAt(classIndex)->val.w1 = base->val.w1;
            }
        } else {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        }
    }
    needToken(YVTK_LBRACE);
    int memberBase = iSymTop();
    ParseState &ps = YvParseState();
    int savedClass = ps.iCurrentClass;
    ps.iCurrentClass = classIndex;
    // Specifiers collect here until a member uses them, so "static virtual f();" passes both flags
    // on. Data members take over just the static one.
    uint32_t pending = 0;
    for (;;) {
        int tok = iPeekToken();
        if (tok == YVTK_RBRACE) {
            iNextToken();
            break;
        }
        if (tok == YVTK_EOF) {
            reportEndOfFile();
            break;
        }
        if (tok == YVTK_CONST || tok == YVTK_DECL) {
            iNextToken();
            uint32_t flags = YVF_GLOBAL | YVF_MEMBER | (pending & YVF_STATIC) | (isPublic ? YVF_PUBLIC : 0u);
            if (tok == YVTK_CONST) {
                flags |= YVF_CONST;
                needToken(YVTK_DECL);
            }
            iHandleDecl(memberBase, flags, 0);
            needToken(YVTK_SEMICOLON);
            pending = 0;
        } else if (tok == YVTK_STATIC) {
            iNextToken();
            pending |= YVF_STATIC;
        } else if (tok == YVTK_VIRTUAL) {
            iNextToken();
            pending |= YVF_VIRTUAL;
        } else if (tok == YVTK_PUBLIC || tok == YVTK_PROTECTED) {
            iNextToken();
            needToken(YVTK_COLON);
            isPublic = tok == YVTK_PUBLIC;
        } else if (tok == YVTK_IDENT || tok == YVTK_TILDE) {
            // declareFunctionMember can fail without reading anything. The mark lets the loop skip
            // the offending token, or leave at the end of the file, instead of spinning.
            ParseProgress mark = markParseProgress();
            declareFunctionMember(name, memberBase, pending);
            pending = 0;
            if (!fSkipIfStuck(mark))
                break;
        } else {
            iNextToken();
            parseError(kErrOutOfPlace, SYvTokenName(tok));
        }
    }
    buildTables(classIndex, memberBase);
    ps.iCurrentClass = savedClass;
}

// Called with the class name already read; the member's name comes next. The flags are only
// checked, and doRegularFunction gets 0, because the static and virtual properties were recorded
// by the declaration inside the class.
void doMemberDefinition(const std::string &className, uint32_t flags)
{
    if (flags & (YVF_STATIC | YVF_EXTERN | YVF_UNIT_STATIC))
        parseError(kErrTypeSpecifier, className.c_str());
    bool tilde = fMatchToken(YVTK_TILDE);
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = (tilde ? "~" : "") + STokenText();
    YvSymbol *cls = symFindClass(0, className.c_str(), iGlobalTop());
    if (!cls || (cls->val.type & YVT_MASK) != YVT_CLASS)
        return;
    YvSymbol *member = symDefinedFunctionMember(cls, name.c_str(), 0);
    if (!member) {
        parseError(kErrMemberNotFound, name.c_str());
        // The parameter list and the body, or the semicolon, are skipped so that an undeclared
        // member gives one message and not a series from its body.
        if (fMatchToken(YVTK_LPAREN))
            skipBalanced(YVTK_LPAREN, YVTK_RPAREN);
        if (fMatchToken(YVTK_LBRACE))
            skipBalanced(YVTK_LBRACE, YVTK_RBRACE);
        else
            fMatchToken(YVTK_SEMICOLON);
        return;
    }
    ParseState &ps = YvParseState();
    int savedClass = ps.iCurrentClass;
    ps.iCurrentClass = iSymIndex(cls);
    doRegularFunction(className + "::" + name, 0, member, nullptr, 0);
    ps.iCurrentClass = savedClass;
}
