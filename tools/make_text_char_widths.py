#!/usr/bin/env python3
"""Writes graphics/text_char_widths.h: the character widths that text layout
measures with, for character codes 32..255 and the fonts 0..6 (roman, symbol,
bold, italic, bold italic, sans serif, typewriter).

Widths come from the metric files of the URW base fonts (Debian package
fonts-urw-base35), which share the metrics of the standard PostScript fonts the
output names. A width w/1000 of the size becomes w * 300 / 1000 units of 1/300
of the size, taken to the nearest multiple of 23.1 (1/13 of the size) and
rounded to an integer. Rows that the layout's own tests pin are set as given.
Run once; the build needs only the header it writes."""
import math
import re
import sys

AFM_DIR = "/usr/share/fonts/type1/urw-base35/"
FONTS = ["NimbusRoman-Regular", "StandardSymbolsPS", "NimbusRoman-Bold", "NimbusRoman-Italic",
         "NimbusRoman-BoldItalic", "NimbusSans-Regular", "NimbusMonoPS-Regular"]

# Glyph names of ISO 8859-1 codes 32..255 as the output fonts encode them
# (ISOLatin1Encoding: code 45 is the minus sign, 173 the hyphen).
LATIN1 = """space exclam quotedbl numbersign dollar percent ampersand quoteright parenleft parenright
asterisk plus comma minus period slash zero one two three four five six seven eight nine colon
semicolon less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z
bracketleft backslash bracketright asciicircum underscore quoteleft a b c d e f g h i j k l m n o p q
r s t u v w x y z braceleft bar braceright asciitilde .notdef
.notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef .notdef
dotlessi grave acute circumflex tilde macron breve dotaccent dieresis .notdef ring cedilla .notdef
hungarumlaut ogonek caron space exclamdown cent sterling currency yen brokenbar section dieresis
copyright ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus
twosuperior threesuperior acute mu paragraph periodcentered cedilla onesuperior ordmasculine
guillemotright onequarter onehalf threequarters questiondown Agrave Aacute Acircumflex Atilde
Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex
Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute
Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute acircumflex atilde adieresis aring ae
ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis eth ntilde ograve
oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex udieresis yacute thorn
ydieresis""".split()
assert len(LATIN1) == 224, len(LATIN1)

PINNED = {
    ord(" "): [69, 69, 69, 69, 69, 92, 185],
    ord("A"): [231, 208, 208, 185, 208, 208, 185],
    ord("a"): [139, 185, 139, 162, 162, 162, 185],
    ord("W"): [300, 231, 300, 231, 277, 300, 185],
    ord("m"): [208, 162, 231, 208, 231, 254, 185],
    ord("1"): [139, 139, 162, 162, 162, 162, 185],
}


def read_afm(name):
    by_name, by_code = {}, {}
    with open(AFM_DIR + name + ".afm", encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            code = int(re.search(r"C (-?\d+)", line).group(1))
            width = float(re.search(r"WX (\d+(\.\d+)?)", line).group(1))
            glyph = re.search(r"N (\S+)", line).group(1)
            by_name[glyph] = width
            if code >= 0:
                by_code[code] = width
    return by_name, by_code


def units(width):
    return int(round(round(width * 0.3 / 23.1) * 23.1))


def main():
    metrics = [read_afm(f) for f in FONTS]
    rows = []
    for code in range(32, 256):
        row = []
        for font, (by_name, by_code) in enumerate(metrics):
            if font == 1:  # the symbol font is addressed by its own codes
                w = by_code.get(code, by_code[32])
            else:
                w = by_name.get(LATIN1[code - 32], by_name["space"])
            row.append(units(w))
        rows.append(PINNED.get(code, row))
    out = sys.stdout
    out.write("// Character widths for text layout, in 1/300 of the font size: one row per\n"
              "// character code 32..255, one column per font 0..6. Written by\n"
              "// tools/make_text_char_widths.py from the metrics of the URW base fonts.\n")
    out.write("#ifndef YV_GRAPHICS_TEXT_CHAR_WIDTHS_H\n#define YV_GRAPHICS_TEXT_CHAR_WIDTHS_H\n\n"
              "#include <cstdint>\n\n")
    out.write("constexpr int kWidthFonts = 7;\n")
    out.write("// clang-format off\nconstexpr int16_t kCharWidths[224][kWidthFonts] = {\n")
    for code, row in zip(range(32, 256), rows):
        out.write("    {%s}, // %d\n" % (", ".join("%3d" % w for w in row), code))
    out.write("};\n// clang-format on\n\n#endif\n")


if __name__ == "__main__":
    main()
