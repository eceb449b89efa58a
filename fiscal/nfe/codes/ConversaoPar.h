#pragma once
// Defines the pair XxxParaTexto / TextoParaXxx of one enumeration over one code table
// (used inside the converter sources only).

#include "fiscal/nfe/codes/Conversao.h"

#define NFE_PAR_CONVERSORES(Nome, Tipo, Tabela)                                                   \
    QString Nome##ParaTexto(Tipo v) { return EnumeradoParaTexto(v, Tabela); }                     \
    Tipo TextoPara##Nome(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, Tabela); }
