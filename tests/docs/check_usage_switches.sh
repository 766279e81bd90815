#!/usr/bin/env bash
# The switch table of docs/language.md against the usage text of yv -h:
#   check_usage_switches.sh <yv> <language.md>
# The usage text must list every switch of the table except those the -h
# row names as left out, and the table every switch of the usage text.
# Switches are compared by their letters, without the placeholder words the
# two texts give their values ("-Dtoken" and "-DNAME" are both "-D").
set -u
yv=$1
page=$2

# The placeholders of values, dropped from a switch before comparing; a path
# stays visible so that -ipath differs from -i.
normal() {
    sed -E 's/(token|NAME|A\+B|filelist|file|a\+b|suffix)$//; s/path$/<path>/'
}

usage=$("$yv" -h 2>&1 | awk '/^  -/ { print $1 }' | normal | sort -u)
table=$(awk -F'|' '/^## The command line/ { on = 1 } on && /^\| `-/ { print $2 }' "$page" |
    grep -o '`-[^`]*`' | tr -d '`' | normal | sort -u)
left_out=$(awk -F'|' '/^## The command line/ { on = 1 } on && /^\| `-h`/ { print $3 }' "$page" |
    sed 's/.*except//' | grep -o '`-[^`]*`' | tr -d '`' | normal | sort -u)

if [ -z "$usage" ] || [ -z "$table" ] || [ -z "$left_out" ]; then
    echo "could not read the usage text, the table or the switches left out"
    exit 1
fi
failed=0
missing_from_usage=$(comm -23 <(comm -23 <(echo "$table") <(echo "$left_out")) <(echo "$usage"))
if [ -n "$missing_from_usage" ]; then
    echo "in the table but not in the usage text:" $missing_from_usage
    failed=1
fi
missing_from_table=$(comm -13 <(echo "$table") <(echo "$usage"))
if [ -n "$missing_from_table" ]; then
    echo "in the usage text but not in the table:" $missing_from_table
    failed=1
fi
listed_anyway=$(comm -12 <(echo "$left_out") <(echo "$usage"))
if [ -n "$listed_anyway" ]; then
    echo "said to be left out of the usage text, but there:" $listed_anyway
    failed=1
fi
exit $failed
