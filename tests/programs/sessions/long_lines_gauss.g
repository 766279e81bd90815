@ yv -g -i: a typed line is read whole at any length: sums of ones, string
  literals and comments on lines of 1 to 10,000 characters, each followed
  by a short line that must run on its own (make_long_lines.py). @
"start";
