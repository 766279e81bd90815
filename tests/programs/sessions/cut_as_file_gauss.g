@ yv -g -i: a text cut over lines where a file may cut it reads as the file
  reads it: a procedure's head over lines, its locals over lines, a call
  over lines. @
"start";
