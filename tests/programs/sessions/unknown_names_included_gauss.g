/* yv -g -i: a name that is nowhere, called in a file included at the
   prompt, is reported at that file and line; typed at the prompt, in the
   prompt's own form (a typed line has neither); the session goes on. */
x = 1;
