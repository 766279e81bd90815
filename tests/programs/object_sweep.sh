#!/usr/bin/env bash
# One verdict per program: every program test (.yv, and .g with -g) and every
# saved source finding of the fuzzer is run from its source and then compiled
# with -c and run from its object file, with the same switches and input
# (see run_program_test.sh); the two runs must print the same and end with
# the same status. A program that does not compile must fail the same way
# when compiled with -c.
#
#   object_sweep.sh <yv> <tests dir> [<part> <parts>]
#
# Programs run in a scratch copy of their folder, one program at a time. With
# <part> and <parts>, only every <parts>-th program from the <part>-th on (0
# first) runs, so that the sweep can be spread over several tests.
set -u
yv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tests=$(cd "$2" && pwd)
part=${3:-0}
parts=${4:-1}

# Programs whose two runs differ by design, as paths below tests/:
declare -A excluded=(
  # They print the name the run was started with: prog.yv, then prog.yvo.
  [programs/stdlib/arglist.yv]=1
  [programs/stdlib/lags.yv]=1
  # Their command lines carry unknown switches, which the compiling run
  # reports as well as the run of the object file.
  [programs/suffixed_switch.yv]=1
  [programs/unknown_switch.yv]=1
  # They fail when linked, and from source the message begins with the
  # compiled file's name (and the line of the import), which the object file
  # does not hold: an empty unit writes no literal at all; otherwise source
  # names appear only as the file literals of functions' code, each naming
  # the file its function came from (an included one as well), none marked
  # as the unit's own; and an import is written as its loaded and GAUSS
  # flags and its name, with neither the importing file nor the line.
  [programs/empty_program.yv]=1
  [programs/no_main.yv]=1
  [programs/sessions/definitions_only_debug.yv]=1
  [programs/import_unit_missing.yv]=1
  # The same, and the source run reports the unknown name, which the
  # compiler wrote as a GAUSS import of that name (flags and name, as
  # above): the run of the object file finds the import missing.
  [programs/gauss/autoload_undefined.g]=1
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
checked=0

# run <folder copy> <output file> <words...>: the words run in the folder
# with the program's input, output and status into the file.
run() {
    local dir=$1 out=$2 input=$3
    shift 3
    (cd "$dir" && TZ=UTC "$yv" "$@" < "$input" > "$out" 2>&1; echo "status $?" >> "$out")
}

sweep_one() {
    local prog=$1 rel=${1#"$tests"/}
    [ -n "${excluded[$rel]:-}" ] && return
    local dir name ext base
    dir=$(dirname "$prog")
    ext=${prog##*.}
    name=$(basename "$prog")
    base=${name%.*}
    local args=(-b "$name")
    [ "$ext" = g ] && args=(-b -g "$name")
    if [ -f "$dir/$base.args" ]; then
        read -r -a args < "$dir/$base.args" || true
    fi
    # Command lines that name no program of this file, stop before running,
    # link other object files, or need the test tree's libraries and scratch
    # folders are run by their own tests only.
    local at=-1 k
    for k in "${!args[@]}"; do
        case ${args[$k]} in
        "$name") at=$k ;;
        -r- | -c | -cl | -l* | *@BINARY_DIR@* | *@SCRATCH@* | *.yvo) return ;;
        esac
    done
    [ "$at" -lt 0 ] && return
    local input=/dev/null
    [ -f "$dir/$base.in" ] && input=$dir/$base.in
    local copy=$work/copy
    rm -rf "$copy"
    mkdir -p "$copy"
    cp -R "$dir"/. "$copy"/
    run "$copy" "$work/source.txt" "$input" "${args[@]}"
    rm -rf "$copy"
    mkdir -p "$copy"
    cp -R "$dir"/. "$copy"/
    local object=("${args[@]}")
    object[$at]=$base.yvo
    run "$copy" "$work/object.txt" "$input" "${args[@]:0:$at}" -c "$name"
    if [ -f "$copy/$base.yvo" ]; then
        : > "$work/compiled.txt"
        grep -v '^status 0$' "$work/object.txt" > "$work/compiled.txt"
        run "$copy" "$work/object.txt" "$input" "${object[@]}"
        cat "$work/compiled.txt" "$work/object.txt" > "$work/both.txt"
        mv "$work/both.txt" "$work/object.txt"
    fi
    checked=$((checked + 1))
    if ! diff -u --label "$rel (source)" --label "$rel (object file)" "$work/source.txt" "$work/object.txt"; then
        failed=1
    fi
}

index=0
while IFS= read -r -d '' prog; do
    [ $((index % parts)) -eq "$part" ] && sweep_one "$prog"
    index=$((index + 1))
done < <(find "$tests/programs" "$tests/fuzz/crashes/source_fuzzer" \( -name '*.yv' -o -name '*.g' \) \
    -not -path '*/gauss_corpus/*' -not -name 'yvgauss.yv' -print0 | sort -z)
echo "$checked programs run from source and from their object files"
exit $failed
