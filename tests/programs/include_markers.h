/* Gives an including program two external functions and a global that starts at 7. */
extern println(const a1, ...);
extern sumc(const a1);
decl g_fromHeader = 7;
