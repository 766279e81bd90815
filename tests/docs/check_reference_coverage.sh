#!/usr/bin/env bash
# Every registered built-in has an entry in the reference: a heading
# "### name" (or "### name1, name2" for built-ins that share an entry) in one
# of the pages of docs/reference/; and every entry names a registered
# built-in. Usage: check_reference_coverage.sh <source directory>
set -u
src=$1
registered=$(mktemp)
documented=$(mktemp)
trap 'rm -f "$registered" "$documented"' EXIT
"$src/tools/list-builtins" "$src" > "$registered"
grep -h '^### ' "$src"/docs/reference/*.md | sed 's/^### //; s/`//g' | tr ',' '\n' |
    sed 's/^ *//; s/ *$//' | sort > "$documented"
status=0
missing=$(comm -23 "$registered" <(sort -u "$documented"))
if [ -n "$missing" ]; then
    echo "built-ins without an entry in docs/reference/:"
    echo "$missing"
    status=1
fi
unknown=$(comm -13 "$registered" <(sort -u "$documented"))
if [ -n "$unknown" ]; then
    echo "entries in docs/reference/ of no registered built-in:"
    echo "$unknown"
    status=1
fi
twice=$(uniq -d "$documented")
if [ -n "$twice" ]; then
    echo "built-ins with two entries:"
    echo "$twice"
    status=1
fi
[ $status = 0 ] && echo "$(wc -l < "$registered") built-ins, each with its entry"
exit $status
