#!/usr/bin/env python3
# Writes small binary data files field by field: an fmt96 data set
# (set.dat, 3 variables of 4 observations) and a ".dht" header with its
# ".dat" values (pair.dht, pair.dat). They seed the data-file fuzzer. Run
# once; the files are committed beside this script:
#   python3 make_binary_fixtures.py
import struct

names = [b"first", b"second", b"third"]
rows = [[1.5, -2.0, 3.25], [4.0, float("nan"), 6.0], [7.0, 8.5, -9.0], [1e10, 0.0, 1.0 / 3.0]]

with open("set.dat", "wb") as f:
    offset = (128 + 33 * len(names) + 7) // 8 * 8
    f.write(struct.pack("<8I", 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, 0xABCDEF02))
    f.write(struct.pack("<8I", 1, 0, 1, 1008, 8, 0, 1, 2))
    f.write(struct.pack("<8I", 1, 0, offset, 0, len(rows), len(names), 0, 0))
    f.write(b"\0" * 32)
    for n in names:
        f.write(n.ljust(32, b"\0"))
    f.write(b"\0" * (offset - 128 - 32 * len(names)))
    for r in rows:
        f.write(struct.pack("<%dd" % len(r), *r))

with open("pair.dht", "wb") as f:
    head = bytearray(128)
    head[0:3] = b"\xda\xee\x08"
    head[8:20] = struct.pack("<3i", len(names), len(rows) * 8, 128)
    f.write(head)
    for n in names:
        f.write(n[:8].ljust(8, b"\0"))
with open("pair.dat", "wb") as f:
    for r in rows:
        f.write(struct.pack("<%dd" % len(r), *r))
