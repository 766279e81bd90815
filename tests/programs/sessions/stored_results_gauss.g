@ yv -g -i with no program: z = x op y typed at the prompt, into a global
  that owns a matrix of the result's shape, gives the operator's values;
  an operator that fails (shapes that do not conform) leaves z as it was,
  and a copy of z made before keeps the old value.
  This file is not compiled. @
