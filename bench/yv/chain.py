import numpy as np

def main():
    x = np.ones(10000000) * 0.5
    for k in range(10):
        y = x * x + 2 * x - 1
    print(y[0], len(y))

main()
