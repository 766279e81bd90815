#!/usr/bin/python3
"""Writes generators.csv: the first draws of each uniform generator and of
the normal methods, from their default seeds and from one seed word, by a
second implementation written from the published algorithms in plain Python
(doubles and exact integers, masked to 32 bits).

The first 100 draws of each stream and then every 199th up to 20000 are
kept, so that the ziggurat's wedges and tail are among the draws compared.
Columns: stream, index, value (repr of the double, which reads back
exactly)."""
import math
import os

M32 = 0xFFFFFFFF


def i32(u):
    return u - (1 << 32) if u & 0x80000000 else u


class PM:
    def __init__(self, seed=0):
        self.s = 198195252 if seed == 0 else (seed + 2147483647 if seed < 0 else seed)

    def u(self):
        # 48271 s mod (2^31 - 1), computed exactly with Python integers
        self.s = (48271 * self.s) % 2147483647
        return self.s * 4.656612875245797e-10


class GM:
    def __init__(self, seed=0):
        self.z, self.w = (362436069, 521288629) if seed == 0 else (seed & M32, seed & M32)

    def u(self):
        self.z = (36969 * (self.z & 65535) + (self.z >> 16)) & M32
        self.w = (18000 * (self.w & 65535) + (self.w >> 16)) & M32
        return (((self.z << 16) + (self.w & 65535)) & M32) * 2.32830643708e-10


class LE:
    def __init__(self, seed=0):
        if seed == 0:
            self.z = [112, 1118, 11126, 111238]
        else:
            s = seed & M32
            self.z = [max(s, 127)] * 4 if s > 126 else [127] * 4

    def u(self):
        z = self.z
        z[0] = (((z[0] & 0xFFFFFFFE) << 18) & M32) ^ ((((z[0] << 6) & M32) ^ z[0]) >> 13)
        z[1] = (((z[1] & 0xFFFFFFF8) << 2) & M32) ^ ((((z[1] << 2) & M32) ^ z[1]) >> 27)
        z[2] = (((z[2] & 0xFFFFFFF0) << 7) & M32) ^ ((((z[2] << 13) & M32) ^ z[2]) >> 21)
        z[3] = (((z[3] & 0xFFFFFF80) << 13) & M32) ^ ((((z[3] << 3) & M32) ^ z[3]) >> 12)
        return (z[0] ^ z[1] ^ z[2] ^ z[3]) * 2.3283064365387e-10


class MWC:
    def __init__(self, seed=0, bits52=True):
        s = seed & M32
        self.q = []
        while len(self.q) < 256:
            s = (1664525 * s + 1013904223) & M32
            if s != 0:
                self.q.append(s)
        self.i, self.c, self.bits52 = 255, 362436, bits52

    def raw(self):
        self.i = (self.i + 1) & 255
        t = 809430660 * self.q[self.i] + self.c
        self.q[self.i], self.c = t & M32, t >> 32
        return self.q[self.i]

    def u(self):
        if not self.bits52:
            return i32(self.raw()) * 2.0 ** -32 + 0.5000000001164153
        a = self.raw()
        b = self.raw()
        return i32(a) * 2.0 ** -32 + 0.5000000000000001 + (b & 0xFFFFF) * 2.220446049250313e-16


def polar(gen, n):
    out = []
    while len(out) < n:
        while True:
            x1 = 2.0 * gen.u() - 1.0
            x2 = 2.0 * gen.u() - 1.0
            w = x1 * x1 + x2 * x2
            if w < 1.0:
                break
        f = math.sqrt(-2.0 * math.log(w) / w)
        out += [x1 * f, x2 * f]
    return out[:n]


R, V = 3.442619855899, 0.00991256303526217
X = [0.0] * 129
f = math.exp(-5.925815736115027)
X[0], X[1] = V / f, R
for i in range(1, 127):
    X[i + 1] = math.sqrt(-2.0 * math.log(V / X[i] + f))
    f = math.exp(-0.5 * X[i + 1] * X[i + 1])
RATIO = [X[i + 1] / X[i] for i in range(128)]


def zig(gen, n):
    out = []
    while len(out) < n:
        if gen.bits52:
            a, b = gen.raw(), gen.raw()
            i = (b >> 24) & 127
            u = 2.0 * (i32(a) * 2.0 ** -32 + 0.5000000000000001 + (b & 0xFFFFF) * 2.220446049250313e-16) - 1.0
        else:
            u = 2.0 * gen.u() - 1.0
            i = gen.raw() & 127
        if abs(u) < RATIO[i]:
            out.append(u * X[i])
            continue
        if i == 0:
            while True:
                x = math.log(gen.u()) / R
                y = math.log(gen.u())
                if x * x <= -2.0 * y:
                    break
            out.append(x - R if u < 0 else R - x)
            continue
        x = u * X[i]
        f0 = math.exp(-0.5 * (X[i] * X[i] - x * x))
        f1 = math.exp(-0.5 * (X[i + 1] * X[i + 1] - x * x))
        if f1 + gen.u() * (f0 - f1) < 1.0:
            out.append(x)
    return out


# Every draw is made; the first 100 and then every 199th up to N are kept.
N = 20000
KEEP = set(range(100)) | set(range(100, N, 199))
rows = []
for name, make in (("PM", PM), ("GM", GM), ("LE", LE),
                   ("MWC_32", lambda s=0: MWC(s, False)), ("MWC_52", MWC)):
    for seed in (0, 20250101):
        g = make(seed)
        rows += [(f"{name} {seed} uniform", k, x) for k, x in ((k, g.u()) for k in range(N)) if k in KEEP]
    g = make(0)
    normals = zig(g, N) if name.startswith("MWC") else polar(g, N)
    rows += [(f"{name} 0 normal", k, x) for k, x in enumerate(normals) if k in KEEP]

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "generators.csv")
with open(out, "w") as fh:
    fh.write("stream,index,value\n")
    for stream, k, x in rows:
        fh.write(f"{stream},{k},{x!r}\n")
