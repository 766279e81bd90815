#!/usr/bin/env bash
# One verdict per program: every GAUSS-dialect program test that runs on its
# own (no .args, no .in) is run from its file and typed line by line at the
# prompt of yv -b -g -i; the two must print the same once the prompts, the
# line announcing the session and the empty lines are left out.
#
#   prompt_sweep.sh <yv> <tests dir>
#
# Programs known to print differently when typed are listed below; each is
# still run, and one that has come to agree is reported so that it leaves
# the list.
set -u
yv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tests=$(cd "$2" && pwd)

declare -A known=(
  # A run-time error at the prompt is the typed line's own: no call trace.
  [programs/gauss/control.g]=1
  [programs/gauss/indexing.g]=1
  [programs/gauss/building_forms.g]=1
  # Open, not yet examined one by one: procedures typed over several lines,
  # labels and gosub across lines, autoloaded names, #include and new typed,
  # print options and echo, messages and errors.
  [programs/gauss/errors.g]=1
  [programs/gauss/missing_values.g]=1
  [programs/gauss/messages.g]=1
  [programs/gauss/element_count.g]=1
  [programs/gauss/command_errors.g]=1
  [programs/gauss/long_character.g]=1
  [programs/examples/ols.g]=1
  [programs/gauss/autoload.g]=1
  [programs/gauss/autoload_undefined.g]=1
  [programs/gauss/commands/print_items.g]=1
  [programs/gauss/echo.g]=1
  [programs/gauss/gosub.g]=1
  [programs/gauss/new_and_include.g]=1
  [programs/gauss/print_options.g]=1
  [programs/gauss/procedures.g]=1
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
checked=0
while IFS= read -r -d '' prog; do
    rel=${prog#"$tests"/}
    dir=$(dirname "$prog")
    base=$(basename "$prog" .g)
    [ -f "$dir/$base.args" ] || [ -f "$dir/$base.in" ] && continue
    copy=$work/copy
    rm -rf "$copy" && mkdir -p "$copy" && cp -R "$dir"/. "$copy"/
    (cd "$copy" && TZ=UTC "$yv" -b -g "$base.g" < /dev/null 2>&1 | grep -v '^ *$') > "$work/file.txt"
    rm -rf "$copy" && mkdir -p "$copy" && cp -R "$dir"/. "$copy"/
    (cd "$copy" && TZ=UTC "$yv" -b -g -i < "$base.g" 2>&1 | sed 's/(yv)//g' | grep -v '^ *$' |
        grep -v '^Entering interactive mode') > "$work/typed.txt"
    checked=$((checked + 1))
    if cmp -s "$work/file.txt" "$work/typed.txt"; then
        if [ -n "${known[$rel]:-}" ]; then
            echo "$rel now prints the same typed: take it off the list"
            failed=1
        fi
    elif [ -z "${known[$rel]:-}" ]; then
        diff -u --label "$rel (file)" --label "$rel (typed)" "$work/file.txt" "$work/typed.txt"
        failed=1
    fi
done < <(find "$tests/programs" -name '*.g' -not -path '*/gauss_corpus/*' -not -path '*/sessions/*' -print0 | sort -z)
echo "$checked programs run from their files and typed at the prompt"
exit $failed
