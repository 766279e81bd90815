#!/usr/bin/env python3
"""Writes the typed input of the long-line sessions (long_lines*.in).

Each session types, at every length below, a line of exactly that many
characters: a sum of ones (its value is the count of ones), a string
literal (its length, or in GAUSS its comparison with itself) and the two
kinds of comment of the dialect; after each long line a short one that
must run on its own. A prompt that cut a line, or took its rest for the
next line, shows a wrong count, an error, or loses the short line.

    python3 make_long_lines.py    (in this directory)
"""

LENGTHS = [1, 254, 255, 256, 257, 511, 1000, 4095, 4096, 10000]


def pad(text, length, before=""):
    """text with blanks inserted before its tail "before" up to length."""
    assert len(text) <= length, (text[:20], length)
    cut = len(text) - len(before)
    return text[:cut] + " " * (length - len(text)) + text[cut:]


def split(total, around, most):
    """Sizes of the literals of chunks that take total characters, each
    chunk its literals and around characters more (the joining "+"
    counted), no literal longer than most."""
    count = max(1, -(-total // (most + around)))
    inside = total - around * count
    return [inside // count + (1 if i < inside % count else 0) for i in range(count)]


def ones(count):
    return "+".join(["1"] * count)


def yv_lines(n):
    """The lines of length n of a Yv session and the short line after each."""
    after = 'println("after %d %s");'
    out = []
    # A sum of ones left without ";" shows its value.
    k = (n + 1) // 2
    out += [pad(ones(k), n), after % (n, "sum")]
    if n >= 12:
        # sizeof("x...") is 10 characters around its literal; a literal
        # holds at most 2048 characters, so a long line sums several.
        sizes = split(n + 1, 11, 1000)
        out += ["+".join('sizeof("%s")' % ("x" * k) for k in sizes), after % (n, "string")]
    if n >= 3:
        out += ["//" + "c" * (n - 2), after % (n, "line comment")]
    if n >= 4:
        out += ["/*" + "c" * (n - 4) + "*/", after % (n, "block comment")]
    return out


def gauss_lines(n):
    """The same for a GAUSS session."""
    after = '"after %d %s";'
    out = []
    # A sum of ones shows its value; ";" ends the statement.
    if n == 1:
        out += ["1", after % (n, "sum")]
    else:
        k = n // 2
        out += [pad(ones(k) + ";", n, ";"), after % (n, "sum")]
    if n >= 12:
        # ("x..." $== "x...") is 11 characters around its two literals and
        # is 1 when both came whole; a long line sums several.
        halves = split(n, 12, 2000)
        sums = "+".join('("%s" $== "%s")' % ("x" * (k // 2), "x" * (k // 2)) for k in halves)
        out += [pad(sums + ";", n, ";"), after % (n, "string")]
    if n >= 2:
        out += ["@" + "c" * (n - 2) + "@", after % (n, "comment")]
    if n >= 4:
        out += ["/*" + "c" * (n - 4) + "*/", after % (n, "block comment")]
    return out


def write(name, lines_of, last):
    lines = []
    for n in LENGTHS:
        for line in lines_of(n):
            lines.append(line)
    lines.append(last)
    for line in lines[:-1:2]:
        assert len(line) in LENGTHS, len(line)
    with open(name, "w") as f:
        f.write("\n".join(lines) + "\n")


write("long_lines.in", yv_lines, 'println("end");')
write("long_lines_debug.in", yv_lines, 'println("end");')
write("long_lines_gauss.in", gauss_lines, '"end";')
write("long_lines_gauss_debug.in", gauss_lines, '"end";')
