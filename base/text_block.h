// A constant table of texts held without pointers: the characters of all the
// texts in one block, each text found by its 16-bit offset. An array of
// `const char *` is relocated by the dynamic loader in every process that
// loads the library, which copies each page it lies on; this table lies in
// read-only data, shared and never written. Texts of about the same length are
// as well held in `char [N]` fields of the rows that use them.
//
//     constexpr auto kNames = MakeTextBlock("first", "second");
//     kNames[1]  // "second", a const char *
//
// A long table goes one text a line between "// clang-format off" and
// "// clang-format on", which would otherwise pack the texts together.
#ifndef YV_BASE_TEXT_BLOCK_H
#define YV_BASE_TEXT_BLOCK_H

#include <cstddef>
#include <cstdint>

template <std::size_t Count, std::size_t Bytes>
struct TextBlock {
    char bytes[Bytes];           // the texts, each with its ending 0
    std::uint16_t starts[Count]; // where text i begins in bytes

    constexpr const char *operator[](std::size_t i) const { return bytes + starts[i]; }
    static constexpr std::size_t size() { return Count; }
};

// The table of the given string literals, in their order.
template <std::size_t... Length>
consteval auto MakeTextBlock(const char (&...texts)[Length])
{
    constexpr std::size_t bytes = (Length + ... + 0);
    static_assert(bytes <= 65536, "a text block's offsets are 16 bits");
    TextBlock<sizeof...(Length), bytes> block{};
    std::size_t at = 0, n = 0;
    auto add = [&](const char *text, std::size_t length) {
        block.starts[n++] = static_cast<std::uint16_t>(at);
        for (std::size_t k = 0; k < length; ++k)
            block.bytes[at++] = text[k];
    };
    (add(texts, Length), ...);
    return block;
}

#endif
