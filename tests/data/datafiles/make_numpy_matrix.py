#!/usr/bin/env python3
# Writes numpy_matrix.txt with numpy.savetxt, a first line of rows and
# columns as the text matrix files have. Run once; the file is committed:
#   /usr/bin/python3 make_numpy_matrix.py
import numpy as np

a = np.array([[1.0, -2.5, 3.25e-8, 4e20], [0.1, 1.0 / 3.0, -7.0, 0.0], [1e-300, 2.0, 3.0, -4.0]])
np.savetxt("numpy_matrix.txt", a, fmt="%.17g", header="%d %d" % a.shape, comments="")
