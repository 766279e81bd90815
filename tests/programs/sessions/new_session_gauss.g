@ yv -g -i: "#new" clears the globals and procedures typed so far and
  keeps the built-ins and GAUSS commands; a global made afterwards is
  listed by ?? and shown by its own name. This file is not compiled. @
