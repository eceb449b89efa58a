/*
 * Keeps the roll numbers of a class and turns its pupils into diary sheet rows. Numera and
 * LimpaNumeracao change the numbers, each in a transaction that first locks the class row, so they
 * wait for one another on the same class. AlunosDaTurma is the common reader: Numera uses it to
 * find who lacks a number and again for its result. Folha works on such a list alone and does not
 * use the database.
 */
#include "verticals/school/Diario.h"

#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace Diario {

namespace {

// Must run inside an open transaction, because the lock lasts until that transaction ends.
void travaTurmaDiario(int codTurma)
{
    dmSYS->Executa(QStringLiteral("SELECT CODTURMA FROM ESC_TURMA WHERE CODTURMA = ? WITH LOCK"), {codTurma}).next();   // the row is locked when fetched
}

} // namespace

// A null number reads as 0, which the other functions take as "none yet".
QList<Aluno> AlunosDaTurma(int codTurma)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.ID_MOVIMENTOESCOLA, T.ID_CLIFOR, C.NOME, T.NUMERO, T.IMPDATA, T.DTMATRICULA, T.DTSAIDA "
                                                "FROM ESC_CLIFORTURMA T LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = T.ID_CLIFOR "
                                                "WHERE T.CODTURMA = ? AND (T.STATUS IS NULL OR T.STATUS <> 'E') "
                                                "ORDER BY T.NUMERO NULLS LAST, C.NOME, T.ID_MOVIMENTOESCOLA"),
                                 {codTurma});
    QList<Aluno> r;
    while (q.next()) {
        Aluno a;
        a.idMovimentoEscola = q.value(0).toInt();
        a.idCliFor = q.value(1).toInt();
        a.nome = q.value(2).toString().trimmed();
        a.numero = q.value(3).toInt();
        a.imprimeData = q.value(4).toString().trimmed() == QLatin1String("S");
        a.dtMatricula = q.value(5).toDate();
        a.dtSaida = q.value(6).toDate();
        r << a;
    }
    return r;
}

// The whole body may run again after a conflict, so it reads the pupils afresh each time and keeps
// nothing from an earlier attempt.
QList<Aluno> Numera(int codTurma)
{
    ComNovaTentativa([&] {
        Transacao t(dmSYS->SQLConn);
        // The lock comes before the read; otherwise two stations could see the same highest number
        // and both continue from it.
        travaTurmaDiario(codTurma);
        QList<Aluno> alunos = AlunosDaTurma(codTurma);
        int maior = 0;
        QList<Aluno> sem;
        for (const Aluno& a : alunos) {
            maior = std::max(maior, a.numero);
            if (a.numero <= 0) sem << a;
        }
        if (!sem.isEmpty()) {
            // No pupil has a number above 0, either because the class is new or because
            // LimpaNumeracao emptied it.
            const bool primeiraVez = maior == 0;
            // Late enrolments in enrolment order; a first numbering in name order (as read).
            if (!primeiraVez)
                std::stable_sort(sem.begin(), sem.end(), [](const Aluno& x, const Aluno& y) {
                    // Pupils without an enrolment date go last; equal dates are decided by the
                    // pupil's id.
                    if (x.dtMatricula != y.dtMatricula) {
                        if (!x.dtMatricula.isValid()) return false;
                        if (!y.dtMatricula.isValid()) return true;
                        return x.dtMatricula < y.dtMatricula;
                    }
                    return x.idCliFor < y.idCliFor;
                });
            // With 27 as the highest number, two late pupils get 28 and 29 and the mark "S" that
            // prints their date. In a first numbering the count starts at 1 and the mark stays
            // null.
            for (const Aluno& a : sem)
                dmSYS->Executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET NUMERO = ?, IMPDATA = ? WHERE ID_MOVIMENTOESCOLA = ?"),
                               {++maior, primeiraVez ? QVariant() : QVariant(QStringLiteral("S")), a.idMovimentoEscola});
        }
        t.commit();
        return 0;
    });
    return AlunosDaTurma(codTurma);
}

// Deleted enrolments keep their old values, which does no harm to the next numbering because
// AlunosDaTurma leaves them out.
void LimpaNumeracao(int codTurma)
{
    Transacao t(dmSYS->SQLConn);
    travaTurmaDiario(codTurma);
    dmSYS->Executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET NUMERO = NULL, IMPDATA = NULL WHERE CODTURMA = ? "
                                  "AND (STATUS IS NULL OR STATUS <> 'E')"),
                   {codTurma});
    t.commit();
}

Turma LeTurma(int codTurma)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, TURNO FROM ESC_TURMA WHERE CODTURMA = ?"), {codTurma});
    // An unknown class gives empty texts.
    if (!q.next()) return {};
    return Turma{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

// The list should be numbered and in roll order, as Numera returns it, because the filling
// continues from the last pupil's number.
QList<LinhaFolha> Folha(const QList<Aluno>& alunos)
{
    QList<LinhaFolha> r;
    int ultimo = 0;
    for (const Aluno& a : alunos) {
        LinhaFolha l;
        l.numero = a.numero;
        l.aluno = a.nome;
        if (a.imprimeData && a.dtMatricula.isValid()) l.aluno += QLatin1Char(' ') + a.dtMatricula.toString(QStringLiteral("dd/MM"));
        if (a.dtSaida.isValid()) {
            const QString data = QStringLiteral(" TRANSFERIDO NA DATA ") + a.dtSaida.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ');
            // The same notice in two widths, with 30 or 10 signs on each side.
            l.transferido = QString(30, QLatin1Char('=')) + data + QString(30, QLatin1Char('='));
            l.transferido2 = QString(10, QLatin1Char('=')) + data + QString(10, QLatin1Char('='));
        }
        ultimo = a.numero;
        r << l;
    }
    // A last number of 38 adds rows 39 and 40; from 40 on nothing is added.
    for (int n = ultimo + 1; n <= 40; ++n) r << LinhaFolha{n, {}, {}, {}};
    return r;
}

} // namespace Diario
