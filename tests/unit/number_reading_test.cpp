// The one number-reading rule against the C library's own sscanf("%lf%n")
// and fscanf("%lf"): the value and what is left of the text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/number_reading.h"

namespace {

// Two NaNs match whatever their sign or payload. Zeros must also agree in sign, which == alone
// would miss: "-0" has to give -0, not 0.
bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Texts in every notation, the special words in every case and sign,
// hexadecimal, and partial and malformed forms.
const char *const kTable[] = {
    "1",
    "-1.5e3x",
    "+.5",
    "5.",
    ".5.",
    "5..",
    "00012",
    "-0",
    "1,5",
    "1d5",
    "12 3",
    "1e",
    "1e+",
    "1e+x",
    "2.5E-",
    "100ergs",
    "1ee",
    "1e+5e",
    "0e5",
    "0.e1",
    ".",
    ".e5",
    "-.",
    "+-3",
    "+",
    "-",
    "e5",
    "",
    "x",
    "nan",
    "NaN",
    "NAN",
    "-nan",
    "+nan",
    "nan(123)",
    "nanq",
    "na",
    "n",
    "nax",
    "inf",
    "Inf",
    "INF",
    "iNf",
    "-inf",
    "+Inf",
    "infx",
    "inf inity",
    "in",
    "infin",
    "infinit",
    "infinity",
    "Infinity",
    "-INFINITY",
    "infinityx",
    "0x1p3",
    "0X1P-2",
    "-0x1p1",
    "0x1.8p1",
    "0x.8",
    "0x.1",
    "0x1e",
    "0x1e+5",
    "0x1.8e",
    "0x1p",
    "0x1P+",
    "0x1.",
    "0x1.p",
    "0x1.8.5",
    "0x1p1.5",
    "0x.p1",
    "0x",
    "0X",
    "-0x",
    "0xg",
    "0xp1",
    "00x1",
    "1p5",
    "1e400",
    "-1e-400",
    "1e99999999999",
    "1.7976931348623158e308",
    "1.7976931348623159e308",
    "4.9406564584124654e-324",
    "2.4703282292062328e-324",
    "2.4703282292062329e-324",
    "0x1p-1074",
    "0x1p-1075",
    "0x1p1024",
    "0x1.00000000000008p0",
    "0.1",
    "123456789012345678901234567890",
    "0.000000000000000000000000000000000001e37",
    // Where a decimal's value is one exact operation and where it is not.
    "9007199254740992",
    "9007199254740993",
    "-9007199254740993e-5",
    "9007199254740991e22",
    "9007199254740992e-22",
    "1e22",
    "1e23",
    "1e-22",
    "1e-23",
    "4.5e-22",
    "0.1e-21",
    "1234567890123456789",
    "12345678901234567890",
    "0.12345678901234567",
    "-2.3736435707347600e-01",
    "1.00000000000000000000000",
    "0000000000000000000000001.5",
    "0.0000000000000000000000000000001",
    "0e999999",
    "-0.000e-5",
    "1e-0",
    "1e+0022",
    "2.2250738585072014e-308",
    "2.2250738585072011e-308",
    "1e-310",
    "-5e-324",
    "8.98846567431158e307",
    "1e308",
    "1.8e308",
    "1 ",
    "1 e5",
    "-1.5\t",
    "3.25,4",
};

void compareText(const std::string &text)
{
    // -777 is a value no text in the table stands for, so a reader that reports success without
    // storing anything shows up in the comparison.
    double want = -777, got = -777;
    int n = -1;
    // %n stores the count of characters taken so far and does not add to the return value, so r is
    // 1 exactly when a number was read, and n is meaningful only then.
    const int r = std::sscanf(text.c_str(), "%lf%n", &want, &n);
    const size_t used = ReadNumberText(text.c_str(), &got);
    if (r == 1) {
        EXPECT_EQ(used, static_cast<size_t>(n)) << '"' << text << '"';
        EXPECT_TRUE(sameValue(got, want)) << '"' << text << "\" gives " << got << ", C " << want;
    } else {
        // Text that is no number must report 0 characters used; what is in got is then left
        // unchecked.
        EXPECT_EQ(used, 0u) << '"' << text << '"';
    }
}

// A stream reads as fscanf does, leaving the same text behind.
void compareStream(const std::string &text)
{
    // The file goes away by itself when closed. Both readers run over this one file, so they see
    // the same bytes.
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::rewind(f);
    double want = -777;
    int r = std::fscanf(f, "%lf", &want);
    std::string restC;
    for (int c; (c = std::fgetc(f)) != EOF;)
        restC += static_cast<char>(c);
    // Back to the start for the second reader; this also clears the end-of-file state that
    // draining the rest has set.
    std::rewind(f);
    double got = -777;
    // The reader gets its characters through two callbacks, one to fetch and one to push back.
    // SIZE_MAX as the width means no limit in practice. What it pushes back decides what the loop
    // below finds.
    const int mine = ReadNumberStream([f] { return std::fgetc(f); }, [f](int c) { std::ungetc(c, f); }, SIZE_MAX, &got);
    std::string rest;
    for (int c; (c = std::fgetc(f)) != EOF;)
        rest += static_cast<char>(c);
    std::fclose(f);
    // C promises only that EOF is negative, so it is mapped to the -1 expected from
    // ReadNumberStream. The rest is compared even when no number was read, because a failed match
    // can still have consumed characters.
    EXPECT_EQ(mine, r == EOF ? -1 : r) << '"' << text << '"';
    EXPECT_EQ(rest, restC) << '"' << text << '"';
    if (r == 1) {
        EXPECT_TRUE(sameValue(got, want)) << '"' << text << '"';
    }
}

} // namespace

TEST(NumberReading, ReadsAsTheCLibraryDoes)
{
    for (const char *text : kTable) {
        compareText(text);
        compareStream(text);
    }
    // A long run of digits, and every short text over the characters that
    // make numbers (a fixed generator, so that a failure repeats).
    compareText(std::string(400, '7') + "e-390");
    // 300 ones are about 1.1e299, still a finite double, so the value is compared as well as the
    // text left over.
    compareStream(std::string(300, '1') + ".5");
    const char alphabet[] = "019.eEpPxX+-inftyaN";
    uint32_t seed = 12345;
    for (int k = 0; k < 20000; ++k) {
        std::string text;
        seed = seed * 1664525u + 1013904223u;
        // The top three bits give 0 to 7, so texts have 1 to 8 characters.
        const int length = 1 + static_cast<int>(seed >> 29);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, hence the shift. The -
            // 1 keeps the terminating null of the alphabet from being drawn.
            text += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        compareText(text);
    }
}

// The straight reading of decimals against the rule character by character
// and strtod: the same characters taken, the same double, over the table
// and random decimals of every length, with exponents up to the ends of the
// range of doubles and text after them.
TEST(NumberReading, TheStraightDecimalReadingGivesTheRulesResult)
{
    // An ASSERT inside the lambda returns from the lambda alone, so the loops below carry on with
    // the next text after a failure.
    auto check = [](const std::string &text) {
        double byRule = -777, straight = -777;
        const size_t n = ReadNumberTextByRule(text.c_str(), SIZE_MAX, &byRule);
        const size_t used = ReadNumberText(text.c_str(), &straight);
        ASSERT_EQ(used, n) << '"' << text << '"';
        if (n == 0)
            return;
        ASSERT_TRUE(sameValue(straight, byRule)) << '"' << text << "\" gives " << straight << ", the rule " << byRule;
        // strtod sees only the characters the rule took, so this checks the value and not where
        // the number ends.
        const double c = std::strtod(text.substr(0, n).c_str(), nullptr);
        ASSERT_TRUE(sameValue(straight, c)) << '"' << text << "\" gives " << straight << ", strtod " << c;
    };
    for (const char *text : kTable)
        check(text);
    uint64_t seed = 2026;
    // The shift leaves the upper 31 bits of the state; range must not be 0.
    auto next = [&seed](uint32_t range) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>((seed >> 33) % range);
    };
    auto digits = [&](std::string *text, int count) {
        for (int i = 0; i < count; ++i)
            text->push_back(static_cast<char>('0' + next(10)));
    };
    for (int k = 0; k < 300000; ++k) {
        std::string text = next(3) == 0 ? "-" : next(6) == 0 ? "+" : "";
        if (next(8) == 0)
            text.append(next(4), '0');
        // Odd rounds draw up to 20 digits, which can exceed 64 bits, and even rounds up to 7. A
        // count of 0 is possible, so malformed texts such as "-." arise too.
        digits(&text, static_cast<int>(next(k % 2 ? 21 : 8)));
        if (next(3) != 0) {
            text.push_back('.');
            digits(&text, static_cast<int>(next(k % 2 ? 21 : 9)));
        }
        if (next(2) == 0) {
            text.push_back(next(2) ? 'e' : 'E');
            const uint32_t sign = next(3);
            if (sign)
                text.push_back(sign == 1 ? '-' : '+');
            // Every third round draws exponents up to 339, past both ends of the doubles; the
            // others stay below 30, nearer to where one exact operation is enough.
            text += std::to_string(next(k % 3 ? 30 : 340));
        }
        // One text in ten gets a character after it. An "e" behind plain digits makes an exponent
        // without digits, and a "." may start a fraction or follow one.
        if (next(10) == 0)
            text += " ,e-x."[next(6)];
        check(text);
    }
}

// The exact operation against strtod where it claims the value.
TEST(NumberReading, ExactDecimalIsTheCorrectlyRoundedValue)
{
    uint64_t seed = 7;
    for (int k = 0; k < 200000; ++k) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The first shift leaves 53 bits and the second drops up to 39 more, so lengths vary and
        // digits always stays below 2^53.
        const uint64_t digits = (seed >> 11) >> (seed % 40);
        // Scales run from -23 to 23, one step beyond the range on either side.
        const int scale = static_cast<int>(seed % 47) - 23;
        double x;
        if (!ExactDecimal(digits, scale, &x)) {
            // 10^22 is the largest power of ten a double holds exactly. Up to there both operands
            // are exact and a single multiplication or division rounds once, so refusing is
            // allowed only outside these limits.
            ASSERT_TRUE(digits > (uint64_t{1} << 53) || scale < -22 || scale > 22) << digits << "e" << scale;
            continue;
        }
        const std::string text = std::to_string(digits) + "e" + std::to_string(scale);
        ASSERT_TRUE(sameValue(x, std::strtod(text.c_str(), nullptr))) << text;
    }
}

// Widths that cut a number short, inside a word, after a sign or within a hexadecimal prefix. For
// "1e55" at width 3 the format is "%3lf%n", which reads "1e5": the value is 100000 and 3
// characters are used.
TEST(NumberReading, AWidthLimitsTheCharactersAsInScanf)
{
    struct Case {
        const char *text;
        size_t width;
    };
    const Case cases[] = {{"12345", 3}, {"1e55", 3}, {"infinity", 3}, {"infinity", 5}, {"nan", 2}, {"-0x1p4", 4},
                          {"0x1", 2},   {"-0x1", 3}, {"0x1", 3},      {"-1", 1},       {".5", 1}};
    for (const Case &c : cases) {
        const std::string format = "%" + std::to_string(c.width) + "lf%n";
        double want = -777, got = -777;
        int n = -1;
        const int r = std::sscanf(c.text, format.c_str(), &want, &n);
        const size_t used = ReadNumberText(c.text, c.width, &got);
        EXPECT_EQ(used, r == 1 ? static_cast<size_t>(n) : 0u) << c.text << " width " << c.width;
        if (r == 1) {
            EXPECT_TRUE(sameValue(got, want)) << c.text << " width " << c.width;
        }
    }
}
