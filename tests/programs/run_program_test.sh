#!/usr/bin/env bash
# Runs one program test: run_program_test.sh <yv> <dir/prog.yv> [source|object]
#
# In dir, with TZ=UTC, runs   <yv> -b prog.yv   (<yv> -b -g prog.g for a
# GAUSS-dialect program)
# or, when dir/prog.args exists, <yv> followed by the words of that file
# (split at blanks; it names the program itself where it needs one), where
# @BINARY_DIR@ stands for the build directory (YV_TEST_BINARY_DIR), e.g. to
# find the test libraries in @BINARY_DIR@/testlibs, and @SCRATCH@ for a fresh
# empty directory for files the program writes.
# When dir/prog.check exists it runs after the program, as
#   prog.check <scratch directory>
# and what it prints is added to the program's output before the comparison
# (it checks the files the program wrote). A check that needs a program
# which is not installed exits 77 after printing "skipped: <reason>"; then
# the test exits 77 too (ctest's skip) once the program's own output is
# found to begin dir/prog.out.
# When dir/prog.in exists it is fed on standard input (else /dev/null), for
# the interactive and debug sessions.
# Standard output and standard error together must equal dir/prog.out byte
# for byte, and the exit status must equal dir/prog.status (default 0).
# On a mismatch it prints a unified diff and fails. In a sanitizer build a
# leak report is part of the output, so a leak fails the test.
#
# With a third word the program runs in a copy of dir (so that the files it
# writes stay out of the sources): "source" runs it as above; "object"
# compiles a GAUSS-dialect program to its object file (<yv> -b -g -c
# prog.g) and runs that (<yv> -b -g prog.yvo), and both runs print into the
# one output compared with dir/prog.out.
set -u
yv=$1
prog=$2
mode=${3:-}
dir=$(dirname "$prog")
name=$(basename "$prog" .yv)
default=(-b "$name.yv")
case "$prog" in
*.g)
    name=$(basename "$prog" .g)
    default=(-b -g "$name.g")
    ;;
esac
cd "$dir" || exit 2

scratch=$(mktemp -d)
if [ -n "$mode" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp -R . "$work" || exit 2
    cd "$work" || exit 2
fi
if [ -f "$name.args" ]; then
    read -r -a args < "$name.args" || true
    args=("${args[@]/@BINARY_DIR@/${YV_TEST_BINARY_DIR:-}}")
    args=("${args[@]/@SCRATCH@/$scratch}")
else
    args=("${default[@]}")
fi
expected_status=0
if [ -f "$name.status" ]; then
    read -r expected_status < "$name.status"
fi

input=/dev/null
if [ -f "$name.in" ]; then
    input="$name.in"
fi

actual=$(mktemp)
checked=$(mktemp)
trap 'rm -rf "$actual" "$checked" "$scratch" ${work:+"$work"}' EXIT
# In a sanitizer build the leak checker always runs: its report lands in the
# output and fails the test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
if [ "$mode" = object ]; then
    TZ=UTC "$yv" -b -g -c "$name.g" > "$actual" 2>&1 < "$input" &&
        TZ=UTC "$yv" -b -g "$name.yvo" >> "$actual" 2>&1 < "$input"
else
    TZ=UTC "$yv" "${args[@]+"${args[@]}"}" > "$actual" 2>&1 < "$input"
fi
status=$?
if [ -f "$name.check" ]; then
    bash "$name.check" "$scratch" > "$checked" 2>&1
    if [ $? -eq 77 ]; then
        if ! head -c "$(wc -c < "$actual")" "$name.out" | cmp -s - "$actual"; then
            echo "the program's output does not begin $name.out:"
            cat "$actual"
            exit 1
        fi
        if [ "$status" != "$expected_status" ]; then
            echo "exit status $status, expected $expected_status"
            exit 1
        fi
        cat "$checked"
        exit 77
    fi
    cat "$checked" >> "$actual"
fi

failed=0
if ! diff -u --label "$name.out (expected)" --label "$name.out (actual)" "$name.out" "$actual"; then
    failed=1
fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
exit $failed
