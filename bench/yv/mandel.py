def escape(cr, ci):
    zr, zi = 0.0, 0.0
    k = 0
    while k < 100:
        t = zr * zr - zi * zi + cr
        zi = 2.0 * zr * zi + ci
        zr = t
        if zr * zr + zi * zi > 4.0:
            return k
        k += 1
    return k

def main():
    total = 0
    for g in range(200):
        for i in range(21):
            for j in range(26):
                total = total + escape(-2.0 + j * 0.1, -1.0 + i * 0.1)
    print(total)

main()
