// The escape sequences that one letter or mark after a backslash names, shared
// by the scanner of program text and the run-time text helpers.
#ifndef YV_BASE_ESCAPES_H
#define YV_BASE_ESCAPES_H

// The byte that "\c" stands for when c is one of " ' \ a b f n r t v; -1
// for any other character (hexadecimal and octal forms are the caller's).
inline int INamedEscape(int c)
{
    switch (c) {
    case '"':
    case '\'':
    case '\\':
        return c;
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        return -1;
    }
}

#endif
