@ yv -g -i with no program: declarations typed at the "(yv)" prompt whose
  value is followed by something other than ";" report the error and make
  nothing, and the session goes on with nothing of the failed line left
  allocated. After the hand-written lines come every declaration form with
  a value (braced, a string, with dimensions, ?=, != and :=) followed by
  each kind of token that is not ";". This file is not compiled. @
