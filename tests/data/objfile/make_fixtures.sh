#!/usr/bin/env bash
# Remakes the object files the program tests in tests/programs/objfile link
# and run: make_fixtures.sh <path to yv>
set -euo pipefail
yv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
"$yv" -b -c mathlib.yv
# The first 100 bytes of it: a file that ends inside its symbols.
head -c 100 mathlib.yvo > truncated.yvo
cd "$here/../../programs/objfile"
"$yv" -b -i../../data/objfile -cl -lmathlib run_object.yv
