/*
 * Defines a() by forwarding to b(), so directory a depends on b.
 */
#include "b/B.h"
#include "a/A.h"
int a() { return b(); }
