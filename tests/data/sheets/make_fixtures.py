#!/usr/bin/env python3
"""Makes the synthetic ".xls" fixtures of the sheet reader tests: compound
files laid out in the ways real writers do (mini-stream, fragmented chains,
4096-byte sectors, a FAT reached through the DIFAT) and BIFF2..BIFF8 record
streams with the cell records and CONTINUE splits the reader must handle.
Python standard library only; run it from this folder."""
import random
import struct

FREE, END, FATSECT, DIFSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC, 0xFFFFFFFF


def pattern(length, seed):
    """The bytes of a test stream: (i * 31 + seed) mod 256."""
    return bytes((i * 31 + seed) & 0xFF for i in range(length))


def compound(entries, shift=9, shuffle=None, min_fat=0, mini=True):
    """A compound file. entries: (name, bytes) streams of the root, or
    (name, [entries]) storages. shuffle: seed to scatter the sectors."""
    S = 1 << shift
    cutoff = 4096
    dirs = []  # [name, type, left, right, child, start, size]

    def add(name, kind):
        dirs.append([name, kind, NOSTREAM, NOSTREAM, NOSTREAM, 0, 0])
        return len(dirs) - 1

    streams = []  # (dir index, data)

    def build(children):
        prev = None
        first = None
        for name, content in children:
            if isinstance(content, list):
                i = add(name, 1)
                dirs[i][4] = build(content)
            else:
                i = add(name, 2)
                streams.append((i, content))
            if prev is None:
                first = i
            else:
                dirs[prev][3] = i  # right sibling
            prev = i
        return NOSTREAM if first is None else first

    add("Root Entry", 5)
    dirs[0][4] = build(entries)

    chains = []  # (tag, bytes) laid out in regular sectors
    ministream = b""
    minifat = []
    for i, data in streams:
        dirs[i][6] = len(data)
        if mini and len(data) < cutoff:
            start = len(ministream) // 64
            n = (len(data) + 63) // 64
            dirs[i][5] = start if n else END
            for k in range(n):
                minifat.append(start + k + 1 if k + 1 < n else END)
            ministream += data + b"\0" * (n * 64 - len(data))
        else:
            chains.append((i, data))
    dirbytes = b""
    for name, kind, left, right, child, start, size in dirs:
        u = name.encode("utf-16-le")
        e = u + b"\0" * (64 - len(u))
        e += struct.pack("<HBB", len(u) + 2, kind, 1)
        e += struct.pack("<III", left, right, child)
        e += b"\0" * 16 + b"\0" * 4 + b"\0" * 16
        e += struct.pack("<IQ", 0, size)  # start patched below
        dirbytes += e
    chains.insert(0, ("dir", dirbytes))
    if ministream:
        chains.append(("ministream", ministream))
        chains.append(("minifat", b"".join(struct.pack("<I", x) for x in minifat)))

    def nsec(b):
        return max(1, (len(b) + S - 1) // S) if b is not None else 0

    ndata = sum(nsec(b) for _, b in chains)
    per = S // 4
    fat = max(1, min_fat)
    while True:
        difat = 0 if fat <= 109 else (fat - 109 + per - 2) // (per - 1)
        if fat * per >= ndata + fat + difat:
            break
        fat += 1
    total = ndata + fat + difat
    phys = list(range(total))
    if shuffle is not None:
        random.Random(shuffle).shuffle(phys)
    table = [FREE] * (fat * per)
    sectors = {}
    cursor = 0
    starts = {}
    for tag, b in chains:
        n = nsec(b)
        nums = phys[cursor:cursor + n]
        cursor += n
        starts[tag] = nums[0]
        for k, s in enumerate(nums):
            table[s] = nums[k + 1] if k + 1 < n else END
            sectors[s] = b[k * S:(k + 1) * S].ljust(S, b"\0")
    fatnums = phys[cursor:cursor + fat]
    cursor += fat
    difatnums = phys[cursor:cursor + difat]
    for s in fatnums:
        table[s] = FATSECT
    for s in difatnums:
        table[s] = DIFSECT
    for k, s in enumerate(fatnums):
        sectors[s] = b"".join(struct.pack("<I", x) for x in table[k * per:(k + 1) * per])
    rest = fatnums[109:]
    for k, s in enumerate(difatnums):
        part = rest[k * (per - 1):(k + 1) * (per - 1)]
        body = [*part] + [FREE] * (per - 1 - len(part))
        body.append(difatnums[k + 1] if k + 1 < len(difatnums) else END)
        sectors[s] = b"".join(struct.pack("<I", x) for x in body)
    # Patch the start sectors into the directory.
    for tag, _ in chains:
        if isinstance(tag, int):
            dirs[tag][5] = starts[tag]
    if ministream:
        dirs[0][5] = starts["ministream"]
        dirs[0][6] = len(ministream)
    else:
        dirs[0][5] = END
    dirbytes = bytearray(sectors_from(chains, "dir"))
    for i, d in enumerate(dirs):
        struct.pack_into("<IQ", dirbytes, i * 128 + 0x74, d[5], d[6])
    b = bytes(dirbytes)
    n = nsec(b)
    k = 0
    s = starts["dir"]
    while True:
        sectors[s] = b[k * S:(k + 1) * S].ljust(S, b"\0")
        k += 1
        if table[s] == END:
            break
        s = table[s]
    head = bytearray(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16)
    head += struct.pack("<HHHHH", 0x3E, 3 if shift == 9 else 4, 0xFFFE, shift, 6)
    head += b"\0" * 6
    head += struct.pack("<IIII", 0 if shift == 9 else nsec(dirbytes), fat, starts["dir"], 0)
    head += struct.pack("<IIIII", cutoff, starts.get("minifat", END), 1 if ministream else 0,
                        difatnums[0] if difatnums else END, difat)
    for k in range(109):
        head += struct.pack("<I", fatnums[k] if k < len(fatnums) else FREE)
    head = bytes(head).ljust(S, b"\0")
    return head + b"".join(sectors[k] for k in range(total))


def sectors_from(chains, tag):
    for t, b in chains:
        if t == tag:
            return b
    raise KeyError(tag)


# ---- BIFF records --------------------------------------------------------------

def rec(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def u16str8(text, enc="latin-1"):  # BIFF3-5: 16-bit length, 8-bit chars
    b = text.encode(enc)
    return struct.pack("<H", len(b)) + b


def ustr(text, wide=None):  # BIFF8 unicode string, 16-bit count
    if wide is None:
        wide = any(ord(c) > 255 for c in text)
    if wide:
        return struct.pack("<HB", len(text), 1) + text.encode("utf-16-le")
    return struct.pack("<HB", len(text), 0) + text.encode("latin-1")


def biff2():
    out = rec(0x0009, struct.pack("<HH", 2, 0x10))
    for f in ["General", "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss"]:
        out += rec(0x001E, bytes([len(f)]) + f.encode())
    attr = b"\0\0\0"
    out += rec(0x0004, struct.pack("<HH", 0, 1) + attr + bytes([1]) + b"A")
    long = "".join(chr(ord("a") + i % 26) for i in range(200))
    out += rec(0x0004, struct.pack("<HH", 0, 2) + attr + bytes([200]) + long.encode())
    out += rec(0x0003, struct.pack("<HH", 1, 1) + attr + struct.pack("<d", 1.5))
    out += rec(0x0002, struct.pack("<HH", 1, 2) + attr + struct.pack("<H", 65535))
    out += rec(0x0003, struct.pack("<HH", 1, 3) + b"\0\x01\0" + struct.pack("<d", 61))
    out += rec(0x0003, struct.pack("<HH", 1, 4) + b"\0\x02\0" + struct.pack("<d", 0.5))
    out += rec(0x0003, struct.pack("<HH", 1, 5) + b"\0\x03\0" + struct.pack("<d", 60.25))
    out += rec(0x0005, struct.pack("<HH", 2, 1) + attr + b"\x01\x00")
    out += rec(0x0005, struct.pack("<HH", 2, 2) + attr + b"\x00\x01")  # #NULL!
    out += rec(0x0005, struct.pack("<HH", 2, 3) + attr + b"\x07\x01")  # #DIV/0!
    out += rec(0x0005, struct.pack("<HH", 2, 4) + attr + b"\x2A\x01")  # #N/A
    out += rec(0x0001, struct.pack("<HH", 3, 1) + attr)
    # FORMULA with a number result, and with a string result and its STRING.
    out += rec(0x0006, struct.pack("<HH", 3, 2) + attr + struct.pack("<d", 2.25) + b"\0\x01\x1f")
    res = bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF])
    out += rec(0x0006, struct.pack("<HH", 3, 3) + attr + res + b"\0\x01\x1f")
    out += rec(0x0007, bytes([3]) + b"abc")
    out += rec(0x000A)
    return out


def biff34(version):
    bof = 0x0209 if version == 3 else 0x0409
    out = rec(bof, struct.pack("<HHH", 0, 0x10, 0))
    if version == 4:
        out += rec(0x0022, struct.pack("<H", 1))  # 1904 dates
    fmts = ["General", "0.00", "d/m/yy", "h:mm AM/PM", '"day" 0']
    for f in fmts:
        if version == 3:
            out += rec(0x001E, bytes([len(f)]) + f.encode())
        else:
            out += rec(0x041E, struct.pack("<H", 0) + bytes([len(f)]) + f.encode())
    xf = 0x0243 if version == 3 else 0x0443
    for fi in [0, 1, 2, 3, 4]:  # XF k uses format k
        out += rec(xf, bytes([0, fi]) + b"\0" * 10)
    out += rec(0x0204, struct.pack("<HHH", 0, 1, 0) + u16str8("x"))
    out += rec(0x0203, struct.pack("<HHH", 1, 1, 1) + struct.pack("<d", 3.5))
    out += rec(0x0203, struct.pack("<HHH", 1, 2, 2) + struct.pack("<d", 1))
    out += rec(0x027E, struct.pack("<HHH", 1, 3, 3) + struct.pack("<I", (0x3FE00000)))  # 0.5
    out += rec(0x0203, struct.pack("<HHH", 1, 4, 4) + struct.pack("<d", 9))
    out += rec(0x0201, struct.pack("<HHH", 2, 1, 0))
    out += rec(0x0205, struct.pack("<HHH", 2, 2, 0) + b"\x00\x00")  # FALSE
    res = bytes([1, 0, 1, 0, 0, 0, 0xFF, 0xFF])  # boolean TRUE
    frm = 0x0206 if version == 3 else 0x0406
    out += rec(frm, struct.pack("<HHH", 2, 3, 0) + res + b"\0\0" + b"\x01\x00\x1d")
    out += rec(0x000A)
    return out


def biff5():
    g = rec(0x0809, struct.pack("<HHHH", 0x0500, 5, 0, 0))
    g += rec(0x0042, struct.pack("<H", 1252))
    g += rec(0x041E, struct.pack("<H", 164) + bytes([6]) + b"d/m/yy")
    g += rec(0x041E, struct.pack("<H", 165) + bytes([8]) + b'0.0 "m"')
    for fi in [0, 164, 14, 165, 20]:  # XF k -> format
        g += rec(0x00E0, struct.pack("<HH", 0, fi) + b"\0" * 12)
    chart = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x20, 0, 0)) + rec(0x0203, struct.pack("<HHH", 9, 9, 0) +
                                                                          struct.pack("<d", 99)) + rec(0x000A)
    # BOUNDSHEETs: a chart sheet first, then the worksheet.
    bs1 = lambda off: rec(0x0085, struct.pack("<IBB", off, 0, 2) + bytes([5]) + b"Chart")
    bs2 = lambda off: rec(0x0085, struct.pack("<IBB", off, 0, 0) + bytes([4]) + b"D\xe9ta")
    glen = len(g) + len(bs1(0)) + len(bs2(0)) + 4
    g += bs1(glen) + bs2(glen + len(chart)) + rec(0x000A)
    s = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x10, 0, 0))
    s += rec(0x0204, struct.pack("<HHH", 0, 1, 0) + u16str8("caf\xe9"))
    s += rec(0x00D6, struct.pack("<HHH", 0, 2, 0) + u16str8("rich") + b"\x00")
    s += rec(0x027E, struct.pack("<HHH", 1, 1, 0) + struct.pack("<I", (12345 << 2) | 3))
    s += rec(0x00BD, struct.pack("<HH", 2, 1) + struct.pack("<HI", 0, (7 << 2) | 2) +
             struct.pack("<HI", 0, 0x3FF00000) + struct.pack("<HI", 0, 0x40000001) + struct.pack("<H", 3))
    s += rec(0x0203, struct.pack("<HHH", 3, 1, 1) + struct.pack("<d", 61))
    s += rec(0x0203, struct.pack("<HHH", 3, 2, 2) + struct.pack("<d", 60))
    s += rec(0x0203, struct.pack("<HHH", 3, 3, 3) + struct.pack("<d", 4.5))
    s += rec(0x0203, struct.pack("<HHH", 3, 4, 4) + struct.pack("<d", 0.25))
    # embedded chart inside the sheet: skipped whole
    s += chart
    # FORMULA (BIFF5 layout) with a string result, a SHRFMLA between it and
    # its STRING; one with FALSE, one with an error.
    res_s = bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF])
    s += rec(0x0006, struct.pack("<HHH", 4, 1, 0) + res_s + b"\0\0\0\0\0\0" + b"\x00\x00")
    s += rec(0x04BC, b"\0" * 10)
    s += rec(0x0207, u16str8("txt"))
    s += rec(0x0006, struct.pack("<HHH", 4, 2, 0) + bytes([1, 0, 0, 0, 0, 0, 0xFF, 0xFF]) + b"\0" * 8)
    s += rec(0x0006, struct.pack("<HHH", 4, 3, 0) + bytes([2, 0, 7, 0, 0, 0, 0xFF, 0xFF]) + b"\0" * 8)
    s += rec(0x0006, struct.pack("<HHH", 4, 4, 0) + struct.pack("<d", -2.5) + b"\0" * 8)
    s += rec(0x0006, struct.pack("<HHH", 4, 5, 0) + bytes([3, 0, 0, 0, 0, 0, 0xFF, 0xFF]) + b"\0" * 8)
    s += rec(0x000A)
    return g + chart + s


def biff8_sst():
    """A BIFF8 workbook whose SST is split over CONTINUE records at each kind
    of boundary the format allows."""
    strings = [
        ("plain", b"", b""),
        ("split-compressed-then-wide", None, None),
        ("boundary", b"", b""),
        ("rich", b"\x00\x00\x01\x00" * 2, b""),
        ("ext", b"", b"\x01\x02\x03\x04\x05"),
        ("\u0394\u03b5\u03bb\u03c4\u03b1 \U0001F600", b"", b""),
    ]
    def entry(text, runs, ext, wide):
        flags = (1 if wide else 0) | (8 if runs else 0) | (4 if ext else 0)
        units = len(text.encode("utf-16-le")) // 2
        b = struct.pack("<HB", units, flags)
        if runs:
            b += struct.pack("<H", len(runs) // 4)
        if ext:
            b += struct.pack("<I", len(ext))
        return b, (text.encode("utf-16-le") if wide else text.encode("latin-1")), runs + ext

    # Segment 1: SST header, "plain", and the first 8 characters of string 2
    # (compressed); CONTINUE 1: flag byte 1 (wide) and the rest in 16 bits,
    # then "boundary" fully; CONTINUE 2 starts with string 4's header (no
    # flag byte) and splits its runs; CONTINUE 3 holds string 5's ext split,
    # and string 6.
    total = len(strings)
    seg1 = struct.pack("<II", 10, total)
    h, c, t = entry("plain", b"", b"", False)
    seg1 += h + c
    s2 = "split-compressed-then-wide"
    seg1 += struct.pack("<HB", len(s2), 0) + s2[:8].encode("latin-1")
    seg2 = b"\x01" + s2[8:].encode("utf-16-le")
    h, c, t = entry("boundary", b"", b"", False)
    seg2 += h + c
    h, c, t = entry("rich", b"\x00\x00\x01\x00" * 2, b"", False)
    seg3 = h + c + t[:3]
    seg4 = t[3:]
    h, c, t = entry("ext", b"", b"\x01\x02\x03\x04\x05", False)
    seg4 += h + c + t[:2]
    seg5 = t[2:]
    txt6 = strings[5][0]
    h, c, t = entry(txt6, b"", b"", True)
    seg5 += h + c
    sst = rec(0x00FC, seg1) + rec(0x003C, seg2) + rec(0x003C, seg3) + rec(0x003C, seg4) + rec(0x003C, seg5)

    g = rec(0x0809, struct.pack("<HHII", 0x0600, 5, 0, 0))
    g += rec(0x0022, struct.pack("<H", 1))  # 1904 dates
    g += rec(0x041E, struct.pack("<H", 170) + ustr("yyyy\\-mm\\-dd"))
    g += rec(0x041E, struct.pack("<H", 171) + ustr("[$-409]h:mm:ss AM/PM"))
    for fi in [0, 170, 171, 22]:
        g += rec(0x00E0, struct.pack("<HH", 0, fi) + b"\0" * 16)
    bs = lambda off: rec(0x0085, struct.pack("<IBB", off, 0, 0) + struct.pack("<BB", 3, 1) +
                         "\u0394\u03b5x".encode("utf-16-le"))
    glen = len(g) + len(sst) + len(bs(0)) + 4
    g += sst + bs(glen) + rec(0x000A)
    s = rec(0x0809, struct.pack("<HHII", 0x0600, 0x10, 0, 0))
    for i in range(total):
        s += rec(0x00FD, struct.pack("<HHHI", 0, i, 0, i))
    s += rec(0x00FD, struct.pack("<HHHI", 1, 0, 0, 99))  # index out of range
    s += rec(0x0204, struct.pack("<HHH", 1, 1, 0) + ustr("\u00e9t\u00e9"))
    s += rec(0x0204, struct.pack("<HHH", 1, 2, 0) + ustr("\u4e2d\u6587"))
    s += rec(0x0203, struct.pack("<HHH", 2, 1, 1) + struct.pack("<d", 0))  # 1904-01-01
    s += rec(0x0203, struct.pack("<HHH", 2, 2, 2) + struct.pack("<d", 0.75))
    s += rec(0x0203, struct.pack("<HHH", 2, 3, 3) + struct.pack("<d", 1.5))
    # STRING result continued over a CONTINUE with a flag byte.
    s += rec(0x0006, struct.pack("<HHH", 3, 1, 0) + bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]) + b"\0" * 8)
    s += rec(0x0207, struct.pack("<HB", 6, 0) + b"abc") + rec(0x003C, b"\x01" + "d\u00e9f".encode("utf-16-le"))
    s += rec(0x000A)
    return g + s


def main():
    with open("cf_mini.xls", "wb") as f:  # streams in the mini-stream, one nested
        f.write(compound([("\x05SummaryInformation", pattern(200, 1)),
                          ("MBD0001", [("Workbook", pattern(100, 9))]),
                          ("Workbook", pattern(1000, 2))]))
    with open("cf_fragmented.xls", "wb") as f:  # both names; scattered sectors
        f.write(compound([("Book", pattern(5000, 3)), ("Workbook", pattern(9000, 4))], shuffle=7))
    with open("cf_v4.xls", "wb") as f:  # 4096-byte sectors
        f.write(compound([("Book", pattern(6000, 5))], shift=12, shuffle=3))
    with open("cf_difat.xls", "wb") as f:  # 111 FAT sectors: two reached through the DIFAT
        f.write(compound([("Workbook", pattern(12000, 6))], min_fat=111, shuffle=11))
    with open("biff2.xls", "wb") as f:
        f.write(biff2())
    with open("biff3.xls", "wb") as f:
        f.write(biff34(3))
    with open("biff4.xls", "wb") as f:
        f.write(biff34(4))
    with open("biff5.xls", "wb") as f:
        f.write(compound([("Book", biff5())]))
    with open("biff8_sst.xls", "wb") as f:
        f.write(compound([("Workbook", biff8_sst())]))


if __name__ == "__main__":
    main()
