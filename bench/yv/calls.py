def mix(a, b, c, d):
    return a + b * c - d

def main():
    s = 0
    for i in range(1000000):
        s = mix(s, 1, 2, 3)
    print(s)

main()
