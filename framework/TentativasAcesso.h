#pragma once
// Failed sign-ins, counted per login and workstation in the database. After the third failure
// each further try must wait longer (2, 4, 8 … seconds, at most 5 minutes since the last failure);
// every failure is recorded in the audit.

#include <QString>

namespace TentativasAcesso {

// Seconds this workstation must still wait before the login may be tried again (0 = now).
int EsperaRestante(const QString& login);
// "Muitas tentativas sem sucesso. Aguarde N segundos e tente novamente."
QString MensagemEspera(int segundos);
void RegistraFalha(const QString& login);
void Limpa(const QString& login);

} // namespace TentativasAcesso
