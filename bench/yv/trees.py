def make(depth):
    return [0, 0] if depth == 0 else [make(depth - 1), make(depth - 1)]

def check(t, depth):
    return 1 if depth == 0 else 1 + check(t[0], depth - 1) + check(t[1], depth - 1)

def main():
    total = 0
    for k in range(40):
        total += check(make(14), 14)
    print(total)

main()
