/* One bare token with no include, so following includes ends here. */
c1
