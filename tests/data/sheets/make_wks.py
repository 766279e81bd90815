#!/usr/bin/env python3
"""Makes lotus.wk1, the ".wk1" fixture of the WKS reader tests: a worksheet
as 1-2-3 release 2 files lay it out (BOF 0x0406, RANGE, column widths, cells
of every kind, a formula with its cached value, an 8-bit Latin-1 label, the
"@NA" missing text, and a cell record too short for its layout).
Python standard library only; run it from this folder."""
import struct


def rec(kind, body):
    return struct.pack('<HH', kind, len(body)) + body


def head(fmt, row, col):
    return struct.pack('<BHH', fmt, col, row)


def label(row, col, text, prefix=b"'"):
    return rec(0x0F, head(0xF5, row, col) + prefix + text + b'\0')


def integer(row, col, v):
    return rec(0x0D, head(0xFF, row, col) + struct.pack('<h', v))


def number(row, col, v):
    return rec(0x0E, head(0xFF, row, col) + struct.pack('<d', v))


def formula(row, col, cached, code):
    return rec(0x10, head(0xFF, row, col) + struct.pack('<dH', cached, len(code)) + code)


out = rec(0x00, struct.pack('<H', 0x0406))
out += rec(0x06, struct.pack('<HHHH', 0, 0, 3, 5))
out += rec(0x08, struct.pack('<HB', 0, 12))  # COLW1: column 0 twelve wide
out += label(0, 1, b'GDP') + label(0, 2, b'Citt\xe0', b'^') + label(0, 3, b'Rate', b'"')
for t in range(4):
    out += label(t + 1, 0, b'1990-%d' % (t + 1))
    out += integer(t + 1, 1, -300 + 100 * t)
    out += number(t + 1, 2, 1.5 * t)
    # The formula +B2*2 (opcodes: cell reference, constant, multiply, end).
    out += formula(t + 1, 3, 2.0 * (-300 + 100 * t), b'\x01\x01\x80\x01\x80\x00\x00\x00\x00\x00\x00\x00\x40\x05\x03')
out += label(5, 0, b'1991-1') + label(5, 1, b'@NA') + rec(0x0E, head(0xFF, 5, 2) + b'\0\0')
out += rec(0x0C, head(0x22, 5, 3))
out += rec(0x01, b'')

with open('lotus.wk1', 'wb') as f:
    f.write(out)
