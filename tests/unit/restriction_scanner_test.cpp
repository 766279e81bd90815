// The restriction scanner: token bytes, line markers, errors and the context.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "restriction_test_util.h"
#include "temp_dir.h"

using namespace std::string_literals;
using yvtest::PopCapture;
using yvtest::ScanOf;

namespace {

// Scans short texts and compares the token bytes one for one, then checks errors, line markers,
// stream input and the storage of the context. A code starts with byte 1 and ends with byte 2.
// Names, numbers and strings are stored as a lead byte, their text and a NUL, so the expected
// values need std::string literals that keep NULs. Byte 127 followed by decimal digits marks a
// line. ScanOf opens and closes a context for each call, while the last test drives one by hand.
TEST(RestrictionScanner, RestrictionTextGivesItsExactBytes)
{
    auto s = ScanOf("&1 = 2*&0;\n");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.bytes,
              "\x01@C1\0=C2\0*@C0\0;\x7f"s
              "002\x02"s);
    EXPECT_EQ(s.capacity, 8192);
}

TEST(RestrictionScanner, TokensOfEveryKind)
{
    struct Case {
        const char *source;
        std::string bytes;
    };
    // Doubled || and && shrink to one byte, which is why a single & needs @ instead. Keywords
    // match whole words, so PIx stays a name. Numbers keep their spelling, including a D or d
    // exponent.
    const Case cases[] = {
        {"", "\x01\x02"s},
        {"a||b", "\x01Ia\0|Ib\0\x02"s},
        {"a && b & c", "\x01Ia\0&Ib\0@Ic\0\x02"s},
        {"!= <= == >= ! < = >", "\x01NLEG!<=>\x02"s},
        {", { } ( ) ; ? : [ ] ^ * / + -", "\x01,{}();?:[]^*/+-\x02"s},
        {"FALSE TRUE FREQUENCY MISSING PI NOBS PIx start _x1",
         "\x01"
         "FTfMP#IPIx\0Istart\0I_x1\0\x02"s},
        {"1.5e-3 .5 5. 12 1.5D+2 7.d3 0.0",
         "\x01"
         "C1.5e-3\0C.5\0C5.\0C12\0C1.5D+2\0C7.d3\0C0.0\0\x02"s},
        {"1.5x",
         "\x01"
         "C1.5\0Ix\0\x02"s},
        {"\"a b\" \"\"", "\x01\"a b\0\"\0\x02"s},
        {"4/2 \t\r",
         "\x01"
         "C4\0/C2\0\x02"s},
        // Newlines in a block comment count without markers; a line comment
        // ends at its newline, which writes one.
        {"1 /* x\n y\n */ 2 // c\n3",
         "\x01"
         "C1\0C2\0\x7f"
         "004C3\0\x02"s},
        {"1 /* ** */ 2",
         "\x01"
         "C1\0C2\0\x02"s},
        // Raw bytes 2 and 127: the end, and a marker of the current line.
        {"1\x02"
         "2",
         "\x01"
         "C1\0\x02"s},
        {"1\x7f"
         "2",
         "\x01"
         "C1\0\x7f"
         "001C2\0\x02"s},
    };
    for (const Case &c : cases) {
        auto s = ScanOf(c.source);
        EXPECT_TRUE(s.ok) << c.source;
        EXPECT_EQ(s.bytes, c.bytes) << c.source;
    }
}

TEST(RestrictionScanner, ErrorsNameTheTextAndTheLineAndPopUp)
{
    // One character over the limit of 256. The quotes of a string do not count towards it, as the
    // two scans at the end of this test show.
    const std::string longWord(257, 'w');
    const std::string longString = "\"" + std::string(257, 's') + "\"";
    const std::string longNumber = "1." + std::string(300, '5');
    struct Case {
        std::string source;
        const char *message;
    };
    // An exponent needs a decimal point before it: 1e5 fails where 1.5e-3 scans. Newlines inside a
    // comment count towards the reported line, and a string broken by a newline is reported on the
    // line where it breaks.
    const Case cases[] = {
        {"a|b", "Scan error: | Missing on line 1"},
        {"1e5", "Scan error: 1e5 Unrecognized on line 1"},
        {"&0 = $;", "Scan error: $ Unrecognized on line 1"},
        {"12ab", "Scan error: 12ab Unrecognized on line 1"},
        {".", "Scan error: . Unrecognized on line 1"},
        {"1.5e+x", "Scan error: 1.5e+ Unrecognized on line 1"},
        {"\n\"abc\ndef\"", "Scan error:  End of string missing on line 2"},
        {"\"abc", "Scan error:  Unexpected end of code on line 1"},
        {"/* a\n b", "Scan error:  Unexpected end of code on line 2"},
        {"/* a\n */ $", "Scan error: $ Unrecognized on line 2"},
        {longWord, "Scan error:  Token too long on line 1"},
        {longString, "Scan error:  Token too long on line 1"},
        {longNumber, "Scan error:  Token too long on line 1"},
    };
    for (const Case &c : cases) {
        // A fresh capture for each case, set up before the scan, so that it holds exactly the one
        // pop-up of that case.
        PopCapture pops;
        auto s = ScanOf(c.source.c_str());
        EXPECT_FALSE(s.ok) << c.source;
        EXPECT_EQ(s.error, c.message) << c.source;
        EXPECT_EQ(pops.messages, std::vector<std::string>{"Error: "s + c.message}) << c.source;
    }
    EXPECT_TRUE(ScanOf(std::string(256, 'w').c_str()).ok);
    EXPECT_TRUE(ScanOf(("\"" + std::string(256, 's') + "\"").c_str()).ok);
}

TEST(RestrictionScanner, LineMarkersHoldAnyLineNumber)
{
    std::string text(1200, '\n');
    auto s = ScanOf(text.c_str());
    ASSERT_TRUE(s.ok);
    EXPECT_NE(s.bytes.find("\x7f"
                           "002\x7f"
                           "003"),
              std::string::npos);
    // Line numbers are padded to three digits and simply grow to four from 1000 on, so a reader
    // cannot rely on a fixed width.
    EXPECT_NE(s.bytes.find("\x7f"
                           "999\x7f"
                           "1000\x7f"
                           "1001"),
              std::string::npos);
    // Six bytes: the marker, four digits and the end token.
    EXPECT_EQ(s.bytes.substr(s.bytes.size() - 6),
              "\x7f"
              "1201\x02");
    // The code grows in steps of 8192 bytes and always has room.
    EXPECT_EQ(s.capacity % 8192, 0);
    EXPECT_GT(static_cast<size_t>(s.capacity), s.bytes.size());

    PopCapture pops;
    EXPECT_EQ(ScanOf((text + "$").c_str()).error, "Scan error: $ Unrecognized on line 1201");
}

TEST(RestrictionScanner, StreamScansLikeText)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("&1 = 2*&0; // two\n\"s\"", f);
    // Writing left the position at the end of the file, so the scan would find nothing without
    // this.
    std::rewind(f);
    auto fromStream = ScanOf(nullptr, f);
    std::fclose(f);
    auto fromText = ScanOf("&1 = 2*&0; // two\n\"s\"");
    ASSERT_TRUE(fromStream.ok);
    EXPECT_EQ(fromStream.bytes, fromText.bytes);

    PopCapture pops;
    // With neither text nor stream the scan fails, whereas an empty text succeeds with just the
    // start and end tokens.
    EXPECT_EQ(ScanOf(nullptr, nullptr).error, "Scan error:  Unexpected end of code on line 1");
}

TEST(RestrictionScanner, ContextOwnsAndReleasesItsStorage)
{
    VecLanContext context;
    // A zeroed context that was not opened has no error buffer, and the scan must refuse it
    // instead of writing a message.
    std::memset(&context, 0, sizeof context);
    EXPECT_EQ(VecLanScanSource(&context, "1", nullptr), 0); // no error text

    ASSERT_NE(VecLanOpen(&context), nullptr);
    EXPECT_EQ(VlSetCodeBaseLine(&context, 40), &context);
    EXPECT_EQ(context.baseLine, 40);
    ASSERT_EQ(VecLanScanSource(&context, "1\n2", nullptr), 1);
    // Twelve bytes cover the whole code. The marker reads 002 although the base line is 40, so the
    // base line does not shift the stored numbers.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(context.source.code), 12),
              "\x01"
              "C1\0\x7f"
              "002C2\0\x02"s);
    // A second scan replaces the first code.
    ASSERT_EQ(VecLanScanSource(&context, "3", nullptr), 1);
    // Byte 0 is the start token and byte 1 the C of the number, so its digit is at 2.
    EXPECT_EQ(context.source.code[2], '3');

    // Further owned storage goes with the context.
    context.stackBase = static_cast<VecLanStackEntry *>(std::calloc(2, sizeof(VecLanStackEntry)));
    context.stackBase[0].owned = std::malloc(8);
    context.stackBase[1].owned = std::malloc(8);
    // The top points one past the last entry, which puts both owned blocks inside the range to
    // release.
    context.stackTop = context.stackBase + 2;
    context.buffers[1] = static_cast<char *>(std::malloc(4));
    VecLanClose(&context);
    EXPECT_EQ(context.source.code, nullptr);
    EXPECT_EQ(context.error, nullptr);
    EXPECT_EQ(context.stackBase, nullptr);

    // A source held outside a context is released by its own call, which also resets the pointer
    // and the capacity.
    VecLanSource scanned{static_cast<unsigned char *>(std::malloc(4)), nullptr, 4};
    VecLanCloseScannedSource(&scanned);
    EXPECT_EQ(scanned.code, nullptr);
    EXPECT_EQ(scanned.capacity, 0);
}

} // namespace
