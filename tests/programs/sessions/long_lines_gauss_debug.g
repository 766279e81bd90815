@ yv -g -d: a line typed at the (debug) prompt is read whole at any length,
  as at yv -g -i (see long_lines_gauss.g and make_long_lines.py). @
"stopped before this line";
