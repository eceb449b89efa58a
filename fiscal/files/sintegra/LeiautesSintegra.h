#pragma once
// Records of the Sintegra file (Convênio ICMS 57/95): one table per record type, positions as in
// the agreement's manual, every record 126 characters.

#include "platform/core/RegistroFixo.h"

#include <vector>

namespace Sintegra {

using Fixo::Leiaute;

const Leiaute& Leiaute10();
const Leiaute& Leiaute11();
const Leiaute& Leiaute50();
const Leiaute& Leiaute53();
const Leiaute& Leiaute54();
const Leiaute& Leiaute60M();
const Leiaute& Leiaute60A();
const Leiaute& Leiaute60D();
const Leiaute& Leiaute60I();
const Leiaute& Leiaute61();
const Leiaute& Leiaute61R();
const Leiaute& Leiaute70();
const Leiaute& Leiaute71();
const Leiaute& Leiaute74();
const Leiaute& Leiaute75();
const Leiaute& Leiaute88();
// Record 90 holds up to nine pairs "record type + count"; the pairs left unused are blanks.
const Leiaute& Leiaute90();
constexpr int ParesPorRegistro90 = 9;

// Every table, for the checks that run over all of them.
std::vector<const Leiaute*> TodosOsLeiautes();

constexpr int LarguraRegistro = 126;

} // namespace Sintegra
