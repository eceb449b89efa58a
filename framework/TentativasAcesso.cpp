/*
 * Slows repeated failed sign-ins by a wait that doubles with the failure count. RegistraFalha
 * raises the count and its timestamp in USR_FALHA_ACESSO, EsperaRestante turns both into the
 * seconds left, and Limpa deletes the row so that counting restarts. Nothing here blocks by
 * itself: the caller must ask for the wait before checking a password and clear the count after a
 * success.
 */
#include "framework/TentativasAcesso.h"

#include "framework/dmSYS.h"
#include "platform/windows/Sistema.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

constexpr int FalhasLivres = 3;
constexpr int EsperaMaxima = 300;

// Reads and writes must all use this form, so that " ana" and "ANA" share one count.
QString chave(const QString& login) { return login.trimmed().toUpper().left(30); }

int esperaPara(int falhas)
{
    if (falhas < FalhasLivres) return 0;
    // The third failure gives exponent 1 and 2 seconds, the tenth 256 seconds; from the eleventh
    // on, 1 << 9 = 512 is cut to 300. Capping the exponent keeps the shift from overflowing.
    const int expoente = std::min(falhas - FalhasLivres + 1, 9);
    return std::min(1 << expoente, EsperaMaxima);
}

} // namespace

namespace TentativasAcesso {

int EsperaRestante(const QString& login)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FALHAS, DATEDIFF(MILLISECOND FROM DT_ULTIMA TO CURRENT_TIMESTAMP) "
                                                "FROM USR_FALHA_ACESSO WHERE LOGIN = ? AND TERMINAL = ?"),
                                 {chave(login), Sistema::PegaNomeComputador()});
    if (!q.next()) return 0;
    const qint64 espera = qint64(esperaPara(q.value(0).toInt())) * 1000;
    const qint64 passou = std::max<qint64>(0, q.value(1).toLongLong());   // a clock put back never lengthens it
    // Rounds up, so a remainder is not reported as 0: 500 ms after the third failure, 1500 ms are
    // left and the result is 2.
    return int((std::max<qint64>(0, espera - passou) + 999) / 1000);
}

QString MensagemEspera(int segundos)
{
    return QStringLiteral("Muitas tentativas sem sucesso. Aguarde %1 segundos e tente novamente.").arg(segundos);
}

void RegistraFalha(const QString& login)
{
    const QString terminal = Sistema::PegaNomeComputador();
    // COALESCE counts a missing row as 0, so the first failure stores 1.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO USR_FALHA_ACESSO (LOGIN, TERMINAL, FALHAS, DT_ULTIMA) "
                                  "VALUES (?, ?, COALESCE((SELECT FALHAS FROM USR_FALHA_ACESSO WHERE LOGIN = ? AND TERMINAL = ?), 0) + 1, "
                                  "CURRENT_TIMESTAMP) MATCHING (LOGIN, TERMINAL)"),
                   {chave(login), terminal, chave(login), terminal});
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FALHAS FROM USR_FALHA_ACESSO WHERE LOGIN = ? AND TERMINAL = ?"),
                                 {chave(login), terminal});
    const int falhas = q.next() ? q.value(0).toInt() : 1;
    dmSYS->GravaOcorrencia(0, 0, QStringLiteral("SENHA INVÁLIDA: %1 (%2ª falha seguida nesta estação)").arg(chave(login)).arg(falhas),
                           QStringLiteral("USR"), QStringLiteral("ACESSO NEGADO"));
}

void Limpa(const QString& login)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM USR_FALHA_ACESSO WHERE LOGIN = ? AND TERMINAL = ?"),
                   {chave(login), Sistema::PegaNomeComputador()});
}

} // namespace TentativasAcesso
