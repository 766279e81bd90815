/* One token stands on each side of the include, so b.h's text lands between a1 and a2. */
a1
#include "b.h"
    a2
