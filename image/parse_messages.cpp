// The texts of the parse messages, one per YvParseCode.
#include <iterator>

#include "base/text_block.h"
#include "image/parse_messages.h"

namespace {

// One text per YvParseCode (image/parse_messages.h), in its order: the enum
// and this table stay parallel.
// clang-format off
constexpr auto kParseMessages = MakeTextBlock(
    "duplicate identifier",
    "constant buffer full",
    "code buffer full",
    "symbol table full",
    "out of memory",
    "undeclared identifier",
    "expected but found ",
    "divide by zero",
    "undeclared member",
    "undeclared member function",
    "not a function",
    "out of place",
    "left-value expected (need storage object)",
    "invalid class member",
    "member declaration expected",
    "function declaration expected",
    "illegal redefinition",
    "class name expected",
    "too many nested loops",
    "redefinition of formal parameter",
    "cannot be first formal parameter",
    "wrong number of arguments",
    "cannot initialize external variable",
    "redefinition of argument count",
    "redefinition of argument qualifier",
    "expression must be constant",
    "bad operand",
    "type specifier unexpected",
    "constant expression must be integer",
    "constant expression must be integer or double",
    "cannot assign to constant",
    "class expected",
    "function member not found",
    "can only initialize static members",
    "member function already defined",
    "function body expected",
    "only allowed in non-static member function",
    "unexpected end of file",
    "is not a static member function",
    "de/constructor cannot return a value",
    "object pointer expected before ->",
    "de/constructor cannot be static",
    "static member function can only access static members",
    "member function must have definition outside class",
    "destructor may not have any arguments",
    "destructor must have same name as class",
    "file not found",
    "link errors",
    "duplicate label",
    "too many labels",
    "undefined label",
    "matrix of constant infinite size",
    "constant expression must be scalar",
    "dimension must be >= 1",
    "nested multiple assignments not allowed",
    "too many locals for interactive mode",
    "redefinition of constant",
    "elements in a matrix constant must be separated by , or ;",
    "assignment in test expression",
    "nested namespaces not supported",
    "empty namespaces not supported",
    "wrong number of elements supplied",
    "cannot use clear or let on function",
    "default must be last case",
    "expression or statement nested too deeply",
    "enumerator value too large",
    "Warning: isolated ; is empty statement",
    "Warning: assignment in test expression",
    "Warning: duplicate identifier",
    "Warning: undeclared global identifier",
    "Warning: string longer than 8 characters");
// clang-format on
static_assert(std::size(kParseMessages) == kParseMessageCount, "one text per parse message code");

} // namespace

// The code itself is the index into kParseMessages, so 46 yields "file not found" and 66 the first
// warning. The static_assert compares only the number of texts with kParseMessageCount: two
// swapped texts would still compile and appear under each other's codes. A new code therefore
// needs its text at the same position, and one put in the middle needs the explicit enum values
// after it renumbered.
const char *SParseMessage(int code)
{
    // kParseMessageCount follows kWarnLongString and so is 71: the valid codes are 0 to 70, and
    // the count itself is refused. The lower test is needed because code is signed. The result is
    // an empty string, not a null pointer, so a caller can print it without a check.
    if (code < 0 || code >= kParseMessageCount)
        return "";
    // Texts come back as stored: the warnings already carry their "Warning: " prefix, and
    // "expected but found " ends in a space.
    return kParseMessages[code];
}
