#!/usr/bin/env bash
# Runs the examples of one page of the documentation: run_doc_examples.sh <yv> <page.md>
#
# Every fenced block that opens with ```yv (or ```gauss for the GAUSS dialect)
# must be followed, after blank lines only, by a fenced ```text block: what
# the example prints on standard output and standard error together. A yv
# block without a main function is the body of one: it runs as
#     #include <yvstd.h>
#     main()
#     {
#     <block>
#     }
# and a gauss block runs as it stands with yv -g. Each runs as yv -b in a
# fresh directory (the files an example writes land there) with TZ=UTC.
# A block opened with ```yv norun is shown only. Prints a unified diff per
# example that prints something else and exits 1 when any did.
set -u
yv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Split the page into numbered examples: ex<N>.<kind>, ex<N>.expected, ex<N>.line.
awk -v dir="$work" '
function fail(msg) { printf "%s:%d: %s\n", FILENAME, NR, msg > "/dev/stderr"; bad = 1 }
{
    if (state == "code") {
        if ($0 ~ /^```[ \t]*$/) { state = "after"; next }
        print > (dir "/ex" n "." kind); next
    }
    if (state == "text") {
        if ($0 ~ /^```[ \t]*$/) { state = ""; close(dir "/ex" n ".expected"); next }
        print > (dir "/ex" n ".expected"); next
    }
    if (state == "after") {
        if ($0 ~ /^[ \t]*$/) next
        if ($0 ~ /^```text[ \t]*$/) { state = "text"; printf "" > (dir "/ex" n ".expected"); next }
        fail("an example without its ```text output"); state = ""
    }
    if ($0 ~ /^```(yv|gauss)[ \t]*$/) {
        n++; kind = ($0 ~ /gauss/) ? "g" : "yv"; state = "code"
        printf "" > (dir "/ex" n "." kind)
        print NR > (dir "/ex" n ".line"); close(dir "/ex" n ".line")
    }
}
END {
    if (state == "code" || state == "text") fail("an unclosed fenced block")
    else if (state == "after") fail("an example without its ```text output")
    exit bad
}' "$page" || exit 1

failed=0
count=0
for line in "$work"/ex*.line; do
    [ -e "$line" ] || continue
    base=${line%.line}
    src=$(ls "$base".yv "$base".g 2>/dev/null)
    kind=${src##*.}
    count=$((count + 1))
    run=$(mktemp -d "$work/run.XXXX")
    if [ "$kind" = g ]; then
        cp "$src" "$run/example.g"
        args=(-b -g example.g)
    elif grep -q '^main *(' "$src"; then
        cp "$src" "$run/example.yv"
        args=(-b example.yv)
    else
        { printf '#include <yvstd.h>\nmain()\n{\n'; cat "$src"; printf '}\n'; } > "$run/example.yv"
        args=(-b example.yv)
    fi
    (cd "$run" && TZ=UTC "$yv" "${args[@]}" > "$work/actual" 2>&1 < /dev/null)
    if ! diff -u --label "$page:$(cat "$base.line") (page)" --label "(printed)" "$base.expected" "$work/actual"; then
        failed=1
    fi
done
if [ "$count" = 0 ]; then
    echo "$page: no examples"
fi
exit $failed
