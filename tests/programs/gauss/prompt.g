@ yv -g -i with no program: lines typed at the "(yv)" prompt are GAUSS,
  a value alone is printed, globals are made by assignment and shown by
  their own names, a procedure typed over several lines is defined, and a
  call of a procedure that exists nowhere is refused before it runs.
  This file is not compiled. @
