@ yv -g -i: a GAUSS statement typed over several lines is compiled once it
  is complete; a line may leave out its closing ";"; a statement still
  open when the input ends is reported. This file is not compiled. @
