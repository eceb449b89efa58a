/*
 * Records punches and checks the clock password against the staff table. RegistraPonto fixes the
 * moment once, then tries a short transaction that locks the staff member's row, reads the day and
 * inserts the punch. Refusals leave as RecusaPonto, while database conflicts are tried again.
 */
#include "registers/pessoal/Ponto.h"

#include "framework/Senha.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace Ponto {

QString MensagemDiaCompleto() { return QStringLiteral("Todos os horários de hoje já foram registrados!"); }

QString NomeSlot(int slot)
{
    static const QStringList nomes = {QStringLiteral("1ª Entrada"), QStringLiteral("1ª Saída"), QStringLiteral("2ª Entrada"),
                                      QStringLiteral("2ª Saída")};
    // Slots count from 1 and the list from 0; a number outside 1 to 4 gives an empty text.
    return slot >= 1 && slot <= nomes.size() ? nomes[slot - 1] : QString();
}

QList<QTime> PontosDoDia(int idFuncionario, const QDate& dia)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT HRPONTO FROM USR_PONTO WHERE ID_FUNCIONARIO = ? AND DTPONTO = ? "
                                                "ORDER BY HRPONTO, ID_PONTO"),
                                 {idFuncionario, dia});
    QList<QTime> horas;
    while (q.next()) horas << q.value(0).toTime();
    return horas;
}

QString CodigoControle(int idFuncionario, const QDate& data, const QTime& hora)
{
    // Staff member 7 on 5 March 2024 at 08:03 gives "7|20240305|0803". The same punch always
    // yields the same code, so changing this format would make codes already stored differ from
    // newly computed ones.
    const QByteArray base = QStringLiteral("%1|%2|%3")
                                .arg(idFuncionario)
                                .arg(data.toString(QStringLiteral("yyyyMMdd")), hora.toString(QStringLiteral("HHmm")))
                                .toUtf8();
    // Letters and digits only, always 15 of them.
    static const char alfabeto[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const QByteArray h = QCryptographicHash::hash(base, QCryptographicHash::Sha256);
    QString codigo;
    // The alphabet has exactly 32 characters, without I, O, 0 and 1, so the remainder always falls
    // inside it. The hash has 32 bytes, enough for the 15 used.
    for (int i = 0; i < 15; ++i) codigo += QLatin1Char(alfabeto[quint8(h[i]) % 32]);
    return codigo;
}

namespace {

bool conflito(const std::exception& e)
{
    // Conflicts are recognized by the words of the error message, compared in lower case; an error
    // without them is not tried again.
    const QString texto = QString::fromUtf8(e.what()).toLower();
    return texto.contains(QLatin1String("deadlock")) || texto.contains(QLatin1String("conflict")) ||
           texto.contains(QLatin1String("lock conflict"));
}

Registro registraUmaVez(int idFuncionario, bool codigoControle, Registro r)
{
    Transacao t(dmSYS->SQLConn);
    // Holding the staff member's row keeps a second workstation out of this day until the commit.
    QSqlQuery trava = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ? WITH LOCK"),
                                     {idFuncionario});
    if (!trava.next()) {
        // The lock is taken as the row is fetched: a conflict shows only here.
        if (trava.lastError().isValid()) throw std::runtime_error(trava.lastError().text().toStdString());
        throw RecusaPonto(QStringLiteral("Funcionário não encontrado!"));
    }
    // Must follow the lock: read earlier, two workstations could both count three punches and each
    // add one.
    const QList<QTime> dia = PontosDoDia(idFuncionario, r.data);
    // Tested before the limit, so repeating the fourth punch reports it as existing instead of
    // refusing it. With 08:00 and 12:00 stored, a second 12:00 gives slot 2. Nothing has been
    // written yet on this way out.
    if (dia.contains(r.hora)) {
        r.jaExistia = true;
        r.slot = int(dia.indexOf(r.hora)) + 1;
        return r;
    }
    if (dia.size() >= MaximoDia) throw RecusaPonto(MensagemDiaCompleto());
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_PONTO"));
    dmSYS->Executa(QStringLiteral("INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO, REGISTRO) VALUES (?, ?, ?, ?, ?)"),
                   {id, idFuncionario, r.data, r.hora,
                    codigoControle ? QVariant(CodigoControle(idFuncionario, r.data, r.hora)) : QVariant(QMetaType(QMetaType::QString))});
    t.commit();
    r.slot = int(dia.size()) + 1;
    return r;
}

} // namespace

Registro RegistraPonto(int idFuncionario, bool codigoControle, const QDateTime& momento)
{
    // Taken once, outside the loop, so a punch that had to wait keeps the minute of its first
    // attempt.
    const QDateTime agora = momento.isValid() ? momento : MomentoServidor();
    Registro r;
    r.data = agora.date();
    // Seconds are dropped, not rounded: 08:03:45 becomes 08:03:00. The search for an equal punch
    // depends on this.
    r.hora = QTime(agora.time().hour(), agora.time().minute(), 0);
    // A workstation that waited for another's punch of the same person reads the day again.
    for (int tentativa = 1;; ++tentativa) {
        try {
            return registraUmaVez(idFuncionario, codigoControle, r);
        } catch (const RecusaPonto&) {
            // RecusaPonto is also a std::exception; caught here first, a refusal is never taken
            // for a conflict and repeated.
            throw;
        } catch (const std::exception& e) {
            // Gives up at the fifth attempt. Inside a transaction of the caller it does not retry,
            // since only the caller can end that one and start afresh.
            if (tentativa >= 5 || Transacao::ativa(dmSYS->SQLConn) || !conflito(e)) throw;
        }
    }
}

QString ConfereSenhaPonto(int idFuncionario, const QString& senha)
{
    const QString digitada = senha.trimmed();
    if (digitada.isEmpty()) return QStringLiteral("Senha Inválida!");
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SENHA FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {idFuncionario});
    if (!q.next()) return QStringLiteral("Código não cadastrado!");
    const QString hash = q.value(0).toString();
    // A staff member without a stored password gets the same answer as for a wrong one, so no
    // typed text is accepted for them.
    if (hash.isEmpty() || !ConfereSenha(digitada, hash)) return QStringLiteral("Senha Inválida!");
    return QString();
}

} // namespace Ponto
