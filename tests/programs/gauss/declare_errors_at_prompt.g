@ yv -g -i with no program: declarations typed at the "(yv)" prompt whose
  value is followed by something other than ";" report the error and make
  nothing, and the session goes on with nothing of the failed line left
  allocated. This file is not compiled. @
