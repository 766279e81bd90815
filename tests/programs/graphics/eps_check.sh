# eps_check.sh, sourced by the .check scripts of programs that save PostScript
# or EPS files:
#   . eps_check.sh
#   eps_check <file> [text...]
# Sourcing it ends the check with status 77, which skips the test, when
# Ghostscript is not installed.
# eps_check: Ghostscript reads the file without an error or a substituted
# font, an EPS file draws inside its bounding box (on a page shifted away
# from the origin), and each text given is among what it draws. Prints "<file>: checked", and a line for each fault
# found.
if ! command -v gs >/dev/null 2>&1; then
    echo "skipped: Ghostscript (gs) is not installed"
    exit 77
fi
gs_options=(-q -dSAFER -dBATCH -dNOPAUSE)
shift=100

eps_check()
{
    local f=$1 name out texts t _ bx0 by0 bx1 by1 x0 y0 x1 y1
    shift
    name=$(basename "$f")
    if ! out=$(gs "${gs_options[@]}" -sDEVICE=nullpage "$f" 2>&1); then
        echo "$name: Ghostscript failed: $out"
    fi
    if grep -q "Substituting font" <<<"$out"; then
        echo "$name: a font was substituted"
    fi
    if [[ $f == *.eps ]]; then
        # The page is shifted so that marks left of or below the origin,
        # which a page at the origin would cut off, count too.
        read -r _ bx0 by0 bx1 by1 < <(grep -m1 '^%%BoundingBox:' "$f")
        read -r _ x0 y0 x1 y1 < <(gs "${gs_options[@]}" -sDEVICE=bbox -c "$shift $shift translate" -f "$f" 2>&1 |
            grep -m1 '^%%BoundingBox:')
        # A box of zeros: nothing drawn.
        [ -n "$x1" ] && [ "$x1$y1" != 00 ] && ((x0 -= shift, y0 -= shift, x1 -= shift, y1 -= shift))
        if [ -z "$x1" ] || [ "$x0" -lt "$bx0" ] || [ "$y0" -lt "$by0" ] || [ "$x1" -gt "$bx1" ] || [ "$y1" -gt "$by1" ]; then
            echo "$name: drawing $x0 $y0 $x1 $y1 outside its bounding box $bx0 $by0 $bx1 $by1"
        fi
    fi
    if [ $# -gt 0 ]; then
        texts=$(gs "${gs_options[@]}" -sDEVICE=txtwrite -sOutputFile=- "$f" 2>&1)
        for t in "$@"; do
            grep -qF -- "$t" <<<"$texts" || echo "$name: \"$t\" is not drawn"
        done
    fi
    echo "$name: checked"
}
