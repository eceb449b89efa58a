/*
 * Gives all callers one shared session, created on first use.
 */
#include "framework/Sessao.h"

Sessao& sessao()
{
    static Sessao s;
    return s;
}
