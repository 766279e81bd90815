wrongname(2);
