@ Runs examples/ols.g as it stands. @
#include ../../../examples/ols.g
