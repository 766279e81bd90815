#!/usr/bin/env bash
# Every program test of both dialects that runs on its own (no .args, no
# .in) typed at the prompt, yv -b -i or yv -b -g -i, against the same text
# run from a file with yv -b -i: the two print the same, and "#show all"
# shows the same variables with the same values after the last line and
# after chosen statements.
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
# compared with the file of its own text. Cuts are taken at blanks only: a
# line end inside a name, number or operator makes two tokens of one in a
# file too, so the two forms agree on an error and test nothing of the
# prompt; a line end inside a string is an error in a file ("missing for
# string literal"); and a line that ends after a token that can end an
# expression is a complete expression at the prompt, whose value it shows
# (a file reads on). Cuts inside comments, where a file takes any line
# end, are taken.
#
# The variables after a statement: the statement ends of the text are the
# lines after which a statement is complete at the outer level (of main's
# body in Yv, of the whole text in GAUSS; see statement_ends). After each
# chosen one "#show all" is typed, and the text up to it is run as a file
# of its own with "#show all" after its run: the two must show the same.
# The default run chooses one statement end per program, in one of its two
# forms, by the seed and the path (each end costs a file run);
# YV_SWEEP_STATEMENTS=all takes every statement end of both forms, a number
# that many in the one form.
#
# A Yv program is typed as a user types it: what comes outside main (the
# #include lines, functions and classes), then the lines of main's body,
# which run in the scope of the prompt's own main. A declaration outside
# main typed at the prompt declares a variable of that scope, not a global,
# and the functions typed after it do not see it: the program's globals are
# typed as the user types a global there, "static decl g;" (see
# globals_as_typed). Its file form is the same text with the body inside
# main() { }.
#
# What a prompt prints differently from a file run, and is left out of both:
# - the prompts, the line announcing the session and empty lines;
# - the place in front of a message ("prog.g (4): ", "(yv) line 2: "): at a
#   prompt the message is the typed line's own;
# - the call trace after a run-time error ("Runtime error occurred in ...,
#   call trace:" and its lines "prog.g (16): main", "remaining calls not
#   listed");
# - the place on the line after a warning ("prog.yv (28): main"): a file
#   names the line of the statement that warned, typed code has no file;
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
statements=${YV_SWEEP_STATEMENTS:-1}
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
  #   variable), not GAUSS's print;
  [programs/gauss/commands/print_items.g]=1
  # - yvfilename and arglist name the program's file; typed, there is none
  #   (the start-up file is the last file read, and the prompt is "Yv");
  [programs/stdlib/control.yv]=1
  [programs/stdlib/lags.yv]=1
  # - a typed text stops at its first compile error, the next line read
  #   afresh; a file reads on and reports what follows the error;
  [programs/class_member_errors.yv]=1
  # - a file with a link error runs nothing; typed, each line links and
  #   runs as it is read, and a call of what is defined nowhere is a
  #   run-time error when it runs;
  [programs/link_error_places.yv]=1
  [programs/extension/missing_library_place.yv]=1
  # - a program that is only the #include of one with its own main: its
  #   file form gets a second main ("'main' duplicate identifier").
  [programs/examples/strings.yv]=1
)

# Programs not typed, each for its reason.
declare -A skipped=(
  # They print or keep values of the clock (timer, the date and time as
  # text), which differ between two runs unless both fall in one second:
  # typed and from a file they agree by chance only.
  [programs/date_time_text.yv]=1
  [programs/stdlib/dates.yv]=1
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

# The program's globals, a "decl" or "const decl" at the start of a line
# outside main, as "static decl": a global typed at the prompt (see above).
# Both forms get the same text; in one file the two declare the same.
globals_as_typed() {
    sed -i -E 's/^(const[ \t]+)?decl([ \t])/static \1decl\2/' "$1"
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

# The lines of a text after which a complete statement ends at the outer
# level: outside comments, strings, brackets, matrix constants "<...>",
# #if blocks and (GAUSS) if/for/do/proc/keyword blocks, the last token
# being ";" (or, in Yv, "}" with no "else" or "while" on the next line of
# code). A "#show all" typed after such a line runs as a command of its
# own, and the text up to it is a program of its own (in GAUSS, the first
# such line is not one of definitions and declarations only, nor a "new",
# which drops main).
statement_ends() {
    awk -v gauss="$2" '
        function significant(c) { if (c !~ /[ \t]/) { prev = c; code = 1 } }
        { line[NR] = $0 }
        END {
            state = "code"; depth = 0; mdepth = 0; kdepth = 0; pdepth = 0; procs = 0; fn = 0; ran = 0; prev = ""
            for (r = 1; r <= NR; r++) {
                t = line[r]; n = length(t)
                if (state == "code" && t ~ /^[ \t]*#/) {
                    if (t ~ /^[ \t]*#[ \t]*if/) pdepth++
                    else if (t ~ /^[ \t]*#[ \t]*endif/) pdepth--
                    complete[r] = 0
                    continue
                }
                word = ""; code = 0; defining = procs > 0 || fn; renew = 0
                for (i = 1; i <= n + 1; i++) {
                    c = i <= n ? substr(t, i, 1) : " "; d = substr(t, i + 1, 1)
                    if (state == "code" && c ~ /[A-Za-z0-9_]/) { word = word c; continue }
                    if (word != "") {
                        w = tolower(word)
                        if (gauss && w ~ /^(proc|keyword|fn|endp|declare|external)$/) defining = 1
                        if (gauss && w == "new") renew = 1
                        if (gauss && w == "fn") fn = 1
                        if (gauss && w ~ /^(proc|keyword)$/) procs++
                        else if (gauss && w == "endp") procs--
                        if (gauss && w ~ /^(if|for|do|proc|keyword)$/) kdepth++
                        else if (gauss && w ~ /^(endif|endfor|endo|endp)$/) kdepth--
                        prevword = w; prev = "a"; word = ""; code = 1
                    }
                    if (i > n) break
                    if (state == "code") {
                        if (c == "\"") state = "string"
                        else if (c == "/" && d == "*") { state = "block"; i++ }
                        else if (c == "/" && d == "/") break
                        else if (gauss && c == "@") state = "at"
                        else if (c ~ /[({[]/) depth++
                        else if (c ~ /[)}\]]/) depth--
                        else if (!gauss && c == "<" && !mdepth && d != "=" &&
                                 (prev == "" || index("=(,[{;~|:?", prev) || (prev == "a" && prevword == "return")))
                            mdepth = 1
                        else if (mdepth && c == ">") mdepth = 0
                        if (state == "code") significant(c)
                    } else if (state == "string") {
                        if (c == "\\") i++
                        else if (c == "\"") { state = "code"; prev = "\""; prevword = ""; code = 1 }
                    } else if (state == "block" && c == "*" && d == "/") {
                        state = "code"; i++
                    } else if (state == "at" && c == "@") {
                        state = "code"
                    }
                }
                if (state == "string") state = "code"
                complete[r] = code && state == "code" && !depth && !mdepth && !kdepth && !pdepth &&
                    (prev == ";" || (!gauss && prev == "}"))
                closing[r] = prev == "}"
                # A GAUSS fn definition ends at its ";", on whichever line.
                if (state == "code" && prev == ";") fn = 0
                # A GAUSS text of definitions only is no program of its own.
                if (complete[r] && gauss && defining && !ran) complete[r] = 0
                if (complete[r]) ran = 1
                # GAUSS "new" drops main: the text up to it is no program.
                if (renew) { complete[r] = 0; ran = 0 }
            }
            for (r = 1; r <= NR; r++) {
                if (!complete[r]) continue
                for (s = r + 1; s <= NR && line[s] ~ /^[ \t]*(\/\/.*)?$/; s++) ;
                if (s <= NR && !gauss && line[s] ~ /^[ \t]*else([^A-Za-z0-9_]|$)/) continue
                if (s <= NR && closing[r] && line[s] ~ /^[ \t]*while([^A-Za-z0-9_]|$)/) continue
                print r
            }
        }' "$1"
}

# Which of the statement ends (on standard input) are checked: all with
# YV_SWEEP_STATEMENTS=all, else that many (default 1) chosen by the seed.
choose_ends() {
    awk -v seed="$1" -v want="$2" '
        { end[++n] = $0 }
        END {
            srand(seed)
            if (want == "all" || want >= n) { for (i = 1; i <= n; i++) print end[i]; exit }
            for (k = 0; k < want; k++) {
                i = 1 + int(rand() * n)
                while (picked[i]) i = i % n + 1
                picked[i] = 1
            }
            for (i = 1; i <= n; i++) if (picked[i]) print end[i]
        }'
}

# Copies a text with "#show all" after each of the lines listed in file $2.
with_dumps() {
    awk -v ends="$2" '
        BEGIN { while ((getline line < ends) > 0) after[line] = 1 }
        { print } after[FNR] { print "#show all" }' "$1"
}

# The output of a session split at its prompts: with "dumps" what the
# first $3 "#show all" printed, each after a line "@ dump"; else all but
# that. (A dump may follow a line end the program left to print.)
dumps() {
    awk -v want="$2" -v count="$3" '
        { text = text $0 "\n" }
        END {
            n = 0
            while ((i = index(text, "(yv)")) > 0) { part[++n] = substr(text, 1, i - 1); text = substr(text, i + 4) }
            part[++n] = text
            seen = 0
            for (k = 1; k <= n; k++) {
                dump = part[k] ~ /^\n*(=== (global|local) symbols ===|no symbols defined)\n/ && ++seen <= count
                if (want == "dumps" && dump) printf "@ dump\n%s", part[k]
                else if (want != "dumps" && !dump) printf "%s%s", (k > 1 ? "(yv)" : ""), part[k]
            }
        }' "$1"
}

# The output of a run with what a prompt prints differently left out.
normalise() {
    awk '
        /^Entering interactive mode/ { next }
        { gsub(/\(yv\)/, "") }
        /^Runtime error occurred in .*call trace:/ { trace = 1; next }
        trace && (/^[^ ]+ \([0-9]+\): [A-Za-z_:$.0-9]+ *$/ || /^remaining calls not listed$/) { next }
        { trace = 0 }
        warned && /^[^ ]+ \([0-9]+\): [A-Za-z_:$.0-9]+ *$/ { warned = 0; next }
        { warned = /^Warning/ }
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
    local file=$work/file.txt typed=$work/typed.txt end
    # The statement ends after which the variables are compared: in main's
    # body (Yv) or the whole text (GAUSS).
    local checked=$work/pre
    [ -z "$flag" ] && checked=$work/body
    statement_ends "$checked" "${flag:+1}" | choose_ends "$6" "$7" > "$work/ends"
    if [ -z "$flag" ]; then
        { cat "$work/pre"; printf 'main()\n{\n'; cat "$work/body"; printf '}\n'; } > "$work/asfile"
        { cat "$work/pre"; with_dumps "$work/body" "$work/ends"; } > "$work/astyped"
    else
        cat "$work/pre" > "$work/asfile"
        with_dumps "$work/pre" "$work/ends" > "$work/astyped"
    fi
    # The program's directory is copied once for all its programs: they
    # may write files there. Its own includes are found from its place.
    if [ "$(cat "$work/copied" 2>/dev/null)" != "$dir" ]; then
        rm -rf "$copy" && mkdir -p "$copy" && cp -R "$dir"/. "$copy"/ && echo "$dir" > "$work/copied"
    fi
    cp "$work/asfile" "$copy/$name"
    (cd "$copy" && TZ=UTC timeout 120 "$yv" -b $flag "-i$dir" -i "$name" < "$work/show" > "$work/file.raw" 2>&1)
    (cd "$copy" && cat "$work/astyped" "$work/show" |
        TZ=UTC timeout 120 "$yv" -b $flag "-i$dir" -i > "$work/typed.all" 2>&1)
    dumps "$work/typed.all" rest "$(wc -l < "$work/ends")" > "$work/typed.raw"
    for raw in file typed; do
        if sanitizer_report "$work/$raw.raw"; then
            cp "$prog" "$copy/$name"
            echo "$rel ($mode, $raw): the sanitizer reported"
            cat "$work/$raw.raw"
            return 1
        fi
    done
    normalise "$work/file.raw" > "$file"
    normalise "$work/typed.raw" > "$typed"
    local same=0
    if cmp -s "$file" "$typed"; then
        same=1
    elif cmp -s <(tr -d '\n' < "$file") <(tr -d '\n' < "$typed"); then
        # The prompt ends a line the program left open before it prompts again.
        same=1
    elif ! grep -q '^Entering interactive mode' "$work/file.raw"; then
        # The file did not compile.
        in_order "$file" "$typed" && same=2
    elif grep -q '^Runtime error' "$work/file.raw"; then
        # What the file printed before the "#show all" after its run.
        awk '/^(=== (global|local) symbols ===|no symbols defined)$/ { exit } { print }' "$file" > "$work/upto"
        head -n "$(wc -l < "$work/upto")" "$typed" | cmp -s - "$work/upto" && same=2
    fi
    # The variables after each chosen statement end: the typed session's
    # "#show all" there against that of the text up to it run from a file
    # (only where the whole file ran to its end).
    : > "$work/dumps.file"
    if [ $same = 1 ]; then
        while read -r end; do
            if [ -z "$flag" ]; then
                { cat "$work/pre"; printf 'main()\n{\n'; head -n "$end" "$work/body"; printf '}\n'; } > "$copy/$name"
            else
                head -n "$end" "$work/pre" > "$copy/$name"
            fi
            (cd "$copy" && TZ=UTC timeout 120 "$yv" -b $flag "-i$dir" -i "$name" < "$work/show" > "$work/prefix.raw" 2>&1)
            if sanitizer_report "$work/prefix.raw"; then
                cp "$prog" "$copy/$name"
                echo "$rel ($mode, the text to its line $end): the sanitizer reported"
                cat "$work/prefix.raw"
                return 1
            fi
            dumps "$work/prefix.raw" dumps 1 >> "$work/dumps.file"
        done < "$work/ends"
        normalise "$work/dumps.file" > "$work/dumps.file.txt"
        dumps "$work/typed.all" dumps "$(wc -l < "$work/ends")" > "$work/dumps.typed"
        normalise "$work/dumps.typed" > "$work/dumps.typed.txt"
        cmp -s "$work/dumps.file.txt" "$work/dumps.typed.txt" || same=0
    fi
    cp "$prog" "$copy/$name"
    [ $same != 0 ] && return 0
    [ -n "${known[$rel]:-}" ] && return 1
    diff -u --label "$rel $mode (file)" --label "$rel $mode (typed)" "$file" "$typed" | head -40
    diff -u --label "$rel $mode (file, variables after lines $(tr '\n' ' ' < "$work/ends"))" \
        --label "$rel $mode (typed)" "$work/dumps.file.txt" "$work/dumps.typed.txt" 2>/dev/null | head -40
    return 1
}

index=0
while IFS= read -r -d '' prog; do
    # Expansions, not dirname and basename: the walk passes every program
    # test, and a process for each costs more than the typing of some.
    rel=${prog#"$tests"/}
    dir=${prog%/*}
    name=${prog##*/}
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
        globals_as_typed "$work/pre.all"
    else
        cp "$prog" "$work/pre.all" && : > "$work/body.all"
    fi
    checked=$((checked + 1))
    agree=1
    # A program's cuts and chosen statement ends depend on its path alone,
    # not on the programs before it, so that adding a test moves none.
    pathsum=$(printf '%s' "$rel" | cksum | cut -d' ' -f1)
    for mode in lines cuts; do
        if [ $mode = lines ]; then
            cp "$work/pre.all" "$work/pre" && cp "$work/body.all" "$work/body"
            ends_seed=$(((seed * 7919 + pathsum + 2) % 2147483647))
        else
            cut_text "$work/pre.all" "$(((seed * 7919 + pathsum) % 2147483647))" "${flag:+1}" > "$work/pre"
            cut_text "$work/body.all" "$(((seed * 7919 + pathsum + 1) % 2147483647))" "${flag:+1}" > "$work/body"
            ends_seed=$(((seed * 7919 + pathsum + 3) % 2147483647))
        fi
        # By default one of the two forms, by the path, has its chosen end.
        want=$statements form=0
        [ $mode = cuts ] && form=1
        [ "$want" != all ] && [ $(((pathsum + form) % 2)) -eq 1 ] && want=0
        compare "$rel" "$dir" "$name" "$flag" $mode "$ends_seed" "$want" || agree=0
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
