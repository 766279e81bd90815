/* Writes scan_like_c.out from the C library's own sscanf and fscanf:
 *   cc scan_like_c_reference.c -o ref && ./ref > scan_like_c.out
 * From a string each conversion is one sscanf on the text left; a failed one
 * uses nothing but the white space before it. From a file each conversion is
 * one fscanf, and the rest of the line is what is left. */
#define _GNU_SOURCE
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static const char *texts[] = {"-.5 -inf", ".e1",  "-.e1", "+.e",  "-",        "+",    "--1", "-x",      "+-1",
                              "12abc",    "0x1A", "-0x",  "0xg",  ".",        "-.",   "+.5", "  -7  8", "1e+x",
                              "1.e5",     ".5e",  "0x.p", "0x1p", "infinity", "-nan", "e5",  "..5",     "-e1"};

static void number(double x)
{
    if (isnan(x))
        printf(".NaN");
    else if (isinf(x))
        printf(x > 0 ? "+.Inf" : "-.Inf");
    else
        printf("%.17g", x);
}

/* One conversion on the text at *p: 1 read (and *p moved past it), 0 failed,
 * -1 at the end. */
static int convert(const char **p, const char *format, void *out)
{
    char with_n[16];
    int used = 0;
    while (isspace((unsigned char)**p))
        ++*p;
    if (**p == '\0')
        return -1;
    snprintf(with_n, sizeof with_n, "%s%%n", format);
    if (sscanf(*p, with_n, out, &used) != 1)
        return 0;
    *p += used;
    return 1;
}

int main(void)
{
    for (size_t k = 0; k < sizeof texts / sizeof texts[0]; ++k) {
        const char *t = texts[k], *p;
        int n, r, c;
        unsigned u;
        double x;
        printf("[%s]\n", t);

        p = t;
        n = -999;
        x = -999;
        r = 0;
        c = convert(&p, "%d", &n);
        r += c > 0;
        c = convert(&p, "%lf", &x);
        r += c > 0;
        printf("  sscan %%d %%g: %d %d ", r, n);
        number(x);
        printf(" left [%s]\n", p);

        p = t;
        x = -999;
        r = convert(&p, "%lf", &x);
        printf("  sscan %%g: %d ", r);
        number(x);
        printf(" left [%s]\n", p);

        p = t;
        u = (unsigned)-999;
        r = convert(&p, "%x", &u);
        printf("  sscan %%x: %d %d left [%s]\n", r, (int)u, p);

        for (int i = 0; i < 2; ++i) {
            char rest[256] = "";
            FILE *f = fmemopen((void *)t, strlen(t), "r");
            n = -999;
            x = -999;
            r = i == 0 ? fscanf(f, "%lf", &x) : fscanf(f, "%d", &n);
            if (!fgets(rest, sizeof rest, f))
                rest[0] = '\0';
            fclose(f);
            if (i == 0) {
                printf("  fscan %%g: %d ", r);
                number(x);
                printf(" left [%s]\n", rest);
            } else {
                printf("  fscan %%d: %d %d left [%s]\n", r, n, rest);
            }
        }
    }
    return 0;
}
