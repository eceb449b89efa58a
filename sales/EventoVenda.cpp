/*
 * Gives the note window the day's active appointments as display text and a search for customers
 * by part of their name, and stores a note's buyer in a transaction of its own.
 */
#include "sales/EventoVenda.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QTime>

QString AgendamentosDoDia(const QDate& dia)
{
    QString linhas;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DATA, HORA, DETALHAMENTO FROM PRO_AGENDAMENTO WHERE DATA = ? AND STATUS = 'A' "
                                                "ORDER BY HORA, ID_AGENDAMENTO"),
                                 {dia});
    while (q.next())
        linhas += q.value(0).toDate().toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') +
                  q.value(1).toTime().toString(QStringLiteral("hh:mm")) + QStringLiteral(" - ") + q.value(2).toString().trimmed() +
                  QLatin1Char('\r');
    return linhas;
}

const QString SqlClientesIndicacao =
    QStringLiteral("SELECT ID_CLIFOR, CODCF, NOME FROM CLF_CLIFOR WHERE NOME LIKE :NOME ORDER BY NOME");

// The text is trimmed, put in upper case and wrapped for LIKE: " ana " gives "%ANA%". Blank text
// gives "%%", which lists the customers without filtering by name.
QString PadraoBuscaIndicacao(const QString& digitado) { return QLatin1Char('%') + digitado.trimmed().toUpper() + QLatin1Char('%'); }

void GravaComprador(int idMovimento, const QString& comprador)
{
    Transacao t(dmSYS->SQLConn);
    // A blank name clears the column to NULL; any other is trimmed first and then cut to 50
    // characters.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET COMPRADOR = ? WHERE ID_MOVIMENTO = ?"),
                   {comprador.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(comprador.trimmed().left(50)),
                    idMovimento});
    t.commit();
}
