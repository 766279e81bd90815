@ One verdict per program: GAUSS programs that compile from source load
  from their object files and print the same, failures and their
  messages included. The programs are in verdicts/; the check runs each
  from source and from its object file. @
