// A small library that the loader tests load at run time.

extern "C" __attribute__((visibility("default"))) int YvTestLibAnswer(void) { return 42; }
