# A program that does nothing: the time of starting and ending.
