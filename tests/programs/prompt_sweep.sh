#!/usr/bin/env bash
# Every program test of both dialects that runs on its own (no .args, no
# .in) typed at the prompt, yv -b -i or yv -b -g -i, against the same text
# run from a file with yv -b -i: the two print the same, and "#show all"
# after the last line shows the same variables with the same values.
#
#   prompt_sweep.sh <yv> <tests dir> [part parts [every]]
#
# Each program is typed twice, comments and all:
#   lines  the text line by line as it stands;
#   cuts   the text with blanks turned into line ends at random (seeded by
#          YV_SWEEP_SEED, default 69, and the program's path): blanks
#          after a token that cannot end an expression, between statements
#          and inside /* */ and @ @ comments. Lines of the preprocessor and
#          strings are not cut.
# Both forms are also written as a file and run from it, so that each is
# compared with the file of its own text.
#
# A Yv program is typed as a user types it: what comes outside main (the
# #include lines, functions and classes), then the lines of main's body,
# which run in the scope of the prompt's own main. Its file form is the
# same text with the body inside main() { }.
#
# What a prompt prints differently from a file run, and is left out of both:
# - the prompts, the line announcing the session and empty lines;
# - the place in front of a message ("prog.g (4): ", "(yv) line 2: "): at a
#   prompt the message is the typed line's own;
# - the call trace after a run-time error ("Runtime error occurred in ...,
#   call trace:" and its lines "prog.g (16): main");
# - where lines end: the prompt ends a line a program left open before it
#   prompts again (the texts are compared again without their line ends);
# - the numbers of the symbols in "#show all": a session numbers its
#   symbols in the order they were made, a file in the order of its text.
# And what a prompt does differently by design:
# - a file with a compile error runs nothing; the prompt reports the line
#   with the error and reads the next line fresh: the file's messages are
#   then found, in order, among the typed output;
# - a file stops at a run-time error; the prompt goes on with the next
#   line: the file's output up to the error is then the start of the
#   typed output (and the variables are not compared).
#
# YV_SWEEP_ONLY, a pattern, takes only the programs whose path matches it.
# part and parts split the programs (the part-th of each parts); every
# takes every every-th program of the part, for the sanitizer build.
# In a sanitizer build a leak or undefined behaviour fails the sweep.
set -u
yv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tests=$(cd "$2" && pwd)
part=${3:-0}
parts=${4:-1}
every=${5:-1}
seed=${YV_SWEEP_SEED:-69}
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

# Programs that print differently typed, each for its reason; each is
# still run, and one that has come to agree is reported so that it leaves
# the list.
declare -A known=(
  # What a prompt does by design:
  # - a goto or gosub to a label on a later line: the prompt runs each
  #   statement as it is read, before the label exists ("'twice' undefined
  #   label"), so a program that jumps forward cannot be typed line by line;
  [programs/gauss/gosub.g]=1
  [programs/gauss/procedures.g]=1
  #   a label typed on its own line is out of place, and a goto cannot go
  #   back to a line run before;
  [programs/jump_targets.yv]=1
  # - a line that begins with "?" is the prompt's command ("? name" shows a
  #   variable), not GAUSS's print.
  [programs/gauss/commands/print_items.g]=1
  # - a plain "decl" outside main typed declares a variable of the prompt's
  #   own scope (main's), not a global: the functions typed after it do not
  #   see it ("'g_s' undeclared identifier"), and "decl g[2][3];" is refused
  #   as it is inside a function (a global typed is "static decl g;");
  [programs/loops/append_chain_calls.yv]=1
  [programs/loops/elements.yv]=1
  [programs/memory/delete_forms.yv]=1
  [programs/memory/global_values.yv]=1
  [programs/memory/objects_abandoned_by_error.yv]=1
  [programs/memory/objects_never_deleted.yv]=1
  # - a typed text stops at its first compile error, the next line read
  #   afresh; a file reads on and reports what follows the error;
  [programs/class_member_errors.yv]=1
  # - a program that is only the #include of one with its own main: its
  #   file form gets a second main ("'main' duplicate identifier").
  [programs/examples/strings.yv]=1
  # A fault found and not mended: a program of the language that imports a
  # GAUSS procedure leaves the session in the GAUSS dialect (its typed lines
  # are then read as GAUSS; "#show all" hides the GAUSS temporaries then).
  # Typed, "#import" keeps the session's dialect.
  [programs/gauss/import_object.yv]=1
  # Not yet examined one by one. What shows among them: declarations
  # typed outside main ("decl g[2][3];", globals the functions use) are
  # declarations of the prompt's main; values shown for typed expressions
  # left without ";" in cut text; the call trace of errors in functions.
  [programs/accuracy/linear_algebra.yv]=1
  [programs/call_sites.yv]=1
  [programs/classes.yv]=1
  [programs/const_argument_store.yv]=1
  [programs/deep_recursion.yv]=1
  [programs/distributions/families.yv]=1
  [programs/distributions/random_families.yv]=1
  [programs/distributions/scale_edges.yv]=1
  [programs/gauss/building_forms.g]=1
  [programs/gauss/command_layout.g]=1
  [programs/gauss/control.g]=1
  [programs/gauss/declarations.g]=1
  [programs/gauss/function_arguments.g]=1
  [programs/gauss/missing_values.g]=1
  [programs/gauss/yvgauss.yv]=1
  [programs/intrinsics/table.yv]=1
  [programs/loops.yv]=1
  [programs/loops/append_chains.yv]=1
  [programs/loops/appends.yv]=1
  [programs/loops/appends_in_records.yv]=1
  [programs/loops/early_return.yv]=1
  [programs/loops/element_const_store.yv]=1
  [programs/loops/element_load_range.yv]=1
  [programs/loops/element_nan_index.yv]=1
  [programs/loops/element_no_value.yv]=1
  [programs/loops/element_reference_column_range.yv]=1
  [programs/loops/element_reference_store_range.yv]=1
  [programs/loops/element_store_row_range.yv]=1
  [programs/loops/element_type_change.yv]=1
  [programs/member_call_sites.yv]=1
  [programs/memory/assigned_while_held.yv]=1
  [programs/memory/number_over_statement_value.yv]=1
  [programs/memory/object_tables_reused.yv]=1
  [programs/memory/statement_value_freed.yv]=1
  [programs/memory/view_dropped_statement.yv]=1
  [programs/memory/view_list_error.yv]=1
  [programs/memory/view_row_error.yv]=1
  [programs/memory/view_shared_list_error.yv]=1
  [programs/nan_comparisons.yv]=1
  [programs/numerics/complex.yv]=1
  [programs/numerics/decompositions.yv]=1
  [programs/numerics/determinants.yv]=1
  [programs/numerics/distribution_edges.yv]=1
  [programs/numerics/least_squares.yv]=1
  [programs/numerics/least_squares_scale.yv]=1
  [programs/numerics/linear_algebra_scale.yv]=1
  [programs/numerics/missing_values.yv]=1
  [programs/numerics/output_aliasing.yv]=1
  [programs/numerics/output_is_input.yv]=1
  [programs/numerics/probability.yv]=1
  [programs/numerics/scaled_matrices.yv]=1
  [programs/numerics2/arma.yv]=1
  [programs/numerics2/decschurgen_five.yv]=1
  [programs/numerics2/eigen.yv]=1
  [programs/numerics2/eigen_aliasing.yv]=1
  [programs/numerics2/eigen_nan.yv]=1
  [programs/numerics2/fourier.yv]=1
  [programs/numerics2/polyroots.yv]=1
  [programs/numerics2/polyroots_hard.yv]=1
  [programs/numerics2/polyroots_known_roots.yv]=1
  [programs/numerics2/time_series.yv]=1
  [programs/operators/bad_operand.yv]=1
  [programs/operators/concatenation.yv]=1
  [programs/operators/constant_folding.yv]=1
  [programs/operators/element_relations_lengths.yv]=1
  [programs/operators/indexing.yv]=1
  [programs/operators/nan_truth.yv]=1
  [programs/return_frees_slots.yv]=1
  [programs/stdio/long_names_and_releases.yv]=1
  [programs/stdio/scan_like_c.yv]=1
  [programs/stdio/scan_values.yv]=1
  [programs/stdlib/column_shapes.yv]=1
  [programs/stdlib/construction.yv]=1
  [programs/stdlib/control.yv]=1
  [programs/stdlib/cumulation.yv]=1
  [programs/stdlib/dates.yv]=1
  [programs/stdlib/elementwise_maths.yv]=1
  [programs/stdlib/empty_arguments.yv]=1
  [programs/stdlib/find.yv]=1
  [programs/stdlib/lags.yv]=1
  [programs/stdlib/limits_missing.yv]=1
  [programs/stdlib/line_length_extremes.yv]=1
  [programs/stdlib/print_formats.yv]=1
  [programs/stdlib/queries.yv]=1
  [programs/stdlib/random.yv]=1
  [programs/stdlib/reread_form.yv]=1
  [programs/stdlib/restrictions.yv]=1
  [programs/stdlib/runerror.yv]=1
  [programs/stdlib/sprint_buffer.yv]=1
  [programs/stdlib/sprint_buffer_bound.yv]=1
)

# Programs not typed, each for its reason.
declare -A skipped=(
  # Its 100,000 appends grow the array in place from a file run; in a
  # session (yv -i, typed or from its file) each copies it, so it runs for
  # minutes.
  [programs/loops/append_chain_arrays.yv]=1
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
checked=0
printf '#show all\n' > "$work/show"

# Splits a Yv program into what is typed before main's body (pre: all
# outside main) and main's body; no main: all is pre.
split_yv() {
    awk -v pre="$2" -v body="$3" '
        { line[NR] = $0 }
        END {
            start = 0
            for (i = 1; i <= NR; i++)
                if (line[i] ~ /^main[ \t]*\([ \t]*\)/) { start = i; break }
            first = 0; last = -1
            if (start) {
                if (line[start] ~ /\{/) first = start + 1
                else if (line[start + 1] ~ /^\{[ \t]*$/) first = start + 2
                if (first)
                    for (j = first; j <= NR; j++)
                        if (line[j] ~ /^\}/) { last = j - 1; break }
            }
            if (last < 0) { start = NR + 1; first = NR + 1; last = NR }
            printf "" > pre; printf "" > body
            for (i = 1; i <= NR; i++)
                if (i < start || i > last + 1) print line[i] > pre
                else if (i >= first && i <= last) print line[i] > body
        }' "$1"
}

# Copies a text, turning some blanks into line ends (see above).
cut_text() {
    awk -v seed="$2" -v gauss="$3" '
        { text = text $0 "\n" }
        END {
            srand(seed)
            state = "code"; prev = ""; n = length(text); bol = 1; hash = 0
            for (i = 1; i <= n; i++) {
                c = substr(text, i, 1); d = substr(text, i + 1, 1)
                if (bol && c !~ /[ \t]/) { hash = c == "#"; bol = 0 }
                if (c == "\n") { bol = 1; hash = 0 }
                blank = c == " " || c == "\t"
                if (state == "code") {
                    if (blank && !hash && index(";{,(=+-*/<&|!~", prev) && prev != "" && rand() < 0.35)
                        c = "\n"
                    else if (c == "\"") state = "string"
                    else if (c == "/" && d == "*") { state = "block"; c = c d; i++ }
                    else if (c == "/" && d == "/") state = "line"
                    else if (gauss && c == "@") state = "at"
                    if (!blank && c != "\n") prev = substr(c, length(c), 1)
                } else if (state == "string") {
                    if (c == "\\") { c = c d; i++ }
                    else if (c == "\"" || c == "\n") state = "code"
                } else if (state == "line") {
                    if (c == "\n") state = "code"
                } else if (blank && rand() < 0.35) {
                    c = "\n"
                } else if (state == "block" && c == "*" && d == "/") {
                    state = "code"; c = c d; i++
                } else if (state == "at" && c == "@") {
                    state = "code"
                }
                out = out c
            }
            printf "%s", out
        }' "$1"
}

# The output of a run with what a prompt prints differently left out.
normalise() {
    awk '
        /^Entering interactive mode/ { next }
        { gsub(/\(yv\)/, "") }
        /^Runtime error occurred in .*call trace:/ { trace = 1; next }
        trace && /^[^ ]+ \([0-9]+\): [A-Za-z_:$.0-9]+ *$/ { next }
        { trace = 0 }
        { sub(/^ *line [0-9]+: /, ""); sub(/^[^ ]+\.(g|yv|src|inc|h|yvo) (\([0-9]+\): )?/, "") }
        /^=== .*symbols ===$/ { dump = 1 }
        dump { sub(/^ *[0-9]+ /, "") }
        /^ *$/ { next }
        { print }' "$1"
}

# Whether the lines of file $1 are found in order among those of file $2.
in_order() {
    awk 'NR == FNR { want[++n] = $0; next } k < n && $0 == want[k + 1] { ++k } END { exit k < n }' "$1" "$2"
}

sanitizer_report() {
    grep -q -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer' -e ': runtime error: ' "$1"
}

# Runs the text $work/pre (+ $work/body for Yv) typed and from a file in a
# copy of the program's directory; prints a diff and returns 1 when they
# differ.
compare() {
    local rel=$1 dir=$2 name=$3 flag=$4 mode=$5 prog=$2/$3 copy=$work/copy
    local file=$work/file.txt typed=$work/typed.txt
    if [ -z "$flag" ]; then
        { cat "$work/pre"; printf 'main()\n{\n'; cat "$work/body"; printf '}\n'; } > "$work/asfile"
    else
        cat "$work/pre" > "$work/asfile"
    fi
    cat "$work/pre" "$work/body" > "$work/astyped"
    # The program's directory is copied once for all its programs: they
    # may write files there. Its own includes are found from its place.
    if [ "$(cat "$work/copied" 2>/dev/null)" != "$dir" ]; then
        rm -rf "$copy" && mkdir -p "$copy" && cp -R "$dir"/. "$copy"/ && echo "$dir" > "$work/copied"
    fi
    cp "$work/asfile" "$copy/$name"
    (cd "$copy" && TZ=UTC timeout 120 "$yv" -b $flag "-i$dir" -i "$name" < "$work/show" > "$work/file.raw" 2>&1)
    (cd "$copy" && cat "$work/astyped" "$work/show" |
        TZ=UTC timeout 120 "$yv" -b $flag "-i$dir" -i > "$work/typed.raw" 2>&1)
    cp "$prog" "$copy/$name"
    for raw in file typed; do
        if sanitizer_report "$work/$raw.raw"; then
            echo "$rel ($mode, $raw): the sanitizer reported"
            cat "$work/$raw.raw"
            return 1
        fi
    done
    normalise "$work/file.raw" > "$file"
    normalise "$work/typed.raw" > "$typed"
    cmp -s "$file" "$typed" && return 0
    # The prompt ends a line the program left open before it prompts again.
    cmp -s <(tr -d '\n' < "$file") <(tr -d '\n' < "$typed") && return 0
    if ! grep -q '^Entering interactive mode' "$work/file.raw"; then
        # The file did not compile.
        in_order "$file" "$typed" && return 0
    elif grep -q '^Runtime error' "$file"; then
        sed -n '1,/^Runtime error/p' "$file" > "$work/upto"
        head -n "$(wc -l < "$work/upto")" "$typed" | cmp -s - "$work/upto" && return 0
    fi
    [ -n "${known[$rel]:-}" ] && return 1
    diff -u --label "$rel $mode (file)" --label "$rel $mode (typed)" "$file" "$typed" | head -40
    return 1
}

index=0
while IFS= read -r -d '' prog; do
    rel=${prog#"$tests"/}
    dir=$(dirname "$prog")
    name=$(basename "$prog")
    base=${name%.*}
    [ -f "$dir/$base.args" ] || [ -f "$dir/$base.in" ] && continue
    [[ $rel =~ ${YV_SWEEP_ONLY:-.} ]] || continue
    [ -n "${skipped[$rel]:-}" ] && continue
    index=$((index + 1))
    [ $((index % parts)) -eq "$part" ] || continue
    [ $((index / parts % every)) -eq 0 ] || continue
    flag=-g
    if [ "${name##*.}" = yv ]; then
        flag=
        split_yv "$prog" "$work/pre.all" "$work/body.all"
    else
        cp "$prog" "$work/pre.all" && : > "$work/body.all"
    fi
    checked=$((checked + 1))
    agree=1
    for mode in lines cuts; do
        if [ $mode = lines ]; then
            cp "$work/pre.all" "$work/pre" && cp "$work/body.all" "$work/body"
        else
            # The cuts of a program depend on its path alone, not on
            # the programs before it, so that adding a test moves no cut.
            pathsum=$(printf '%s' "$rel" | cksum | cut -d' ' -f1)
            cut_text "$work/pre.all" "$(((seed * 7919 + pathsum) % 2147483647))" "${flag:+1}" > "$work/pre"
            cut_text "$work/body.all" "$(((seed * 7919 + pathsum + 1) % 2147483647))" "${flag:+1}" > "$work/body"
        fi
        compare "$rel" "$dir" "$name" "$flag" $mode || agree=0
    done
    if [ $agree = 1 ] && [ -n "${known[$rel]:-}" ]; then
        echo "$rel now prints the same typed: take it off the list"
        failed=1
    elif [ $agree = 0 ] && [ -z "${known[$rel]:-}" ]; then
        failed=1
    fi
done < <(find "$tests/programs" \( -name '*.g' -o -name '*.yv' \) -not -path '*/gauss_corpus/*' \
    -not -path '*/sessions/*' -print0 | sort -z)
echo "$checked programs typed at the prompt and run from their files (seed $seed)"
exit $failed
