// yv -g -i: typed lines are read as a file reads them. A comment goes on
// over lines; a line with an error leaves the next one to be read fresh; a
// goto or gosub reaches a label of its own text only, and one to a label
// it does not hold is reported.
x = 1;
