@ yv -g -DFOO+BAR -i: "#new" keeps the command line's defines and the
  start-up token YV_OS_X, and drops the define the included file made:
  after it the file included again sees what it saw in the fresh session.
  This file is not compiled. @
