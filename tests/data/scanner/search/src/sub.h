/* A single token with no include guard, so each inclusion repeats it. */
src_sub
