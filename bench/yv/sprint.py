def main():
    n = 0
    for i in range(100000):
        n += len(str(i)) + len(str(i / 7))
    print(n)

main()
