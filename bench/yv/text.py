def main():
    text = ""
    for i in range(200):
        line = ""
        for j in range(2000):
            line += str(i * 2000 + j) + " "
        text += line + "\n"
    print(len(text))

main()
