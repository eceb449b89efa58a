/*
 * Reads and saves school grades and absences and assembles report-card lines. ListaNotas and
 * GravaNotas serve one class, subject and division at a time, while LeFonte reads the rows of a
 * class or one pupil for Monta, which folds them into one Linha per pupil with eight subjects by
 * four divisions. Monta depends on each pupil's rows being adjacent, as LeFonte orders them. It
 * runs no query of its own: lesson counts come through a callback, for which AulasDaMateria
 * returns the right type.
 */
#include "verticals/school/Boletim.h"

#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace Boletim {

namespace {

// Keeps a missing value apart from 0: Monta leaves the cell of a missing grade alone, but prints a
// 0 and compares it with the minimum.
std::optional<double> numeroOpcional(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

// Saving does not keep that difference: a missing value is stored as 0 and is read back as 0.
QVariant numeroOuZero(const std::optional<double>& v) { return v ? *v : 0.0; }

// A grade or a number of absences as typed: 15, 7,5.
QString textoNumero(double v)
{
    // Two decimals are written and then trimmed: 7.5 goes "7.50", "7.5", "7,5". For 10 the point
    // stops the loop at "10.", so the zero of the ten survives.
    QString t = QString::number(v, 'f', 2);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString semMarca(const QString& celula) { return celula.startsWith(QLatin1Char('*')) ? celula.mid(1) : celula; }

// The value of a grade cell ("*12", "7,5"); a cell without digits ("----", a concept) is 0.
double valorCelula(const QString& celula)
{
    const QString t = semMarca(celula).trimmed();
    bool temDigito = false;
    for (QChar c : t)
        if (c.isDigit()) temDigito = true;
    if (!temDigito) return 0;
    QString n = t;
    n.replace(QLatin1Char(','), QLatin1Char('.'));
    return n.toDouble();
}

// Joins all digits, so it suits whole numbers only: "3" is 3, dashes or an empty text are 0, but
// "7,5" would be 75.
int digitosDe(const QString& t)
{
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d.isEmpty() ? 0 : d.toInt();
}

} // namespace

QList<Nota> ListaNotas(int codTurma, int codMateria, int codDivisao)
{
    // Lists the pupils still in the class, with or without a grade. The subject and division tests
    // belong to the LEFT JOIN; in the WHERE they would drop pupils not graded yet. The values are
    // bound in the order of the question marks, so the class comes last.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.ID_CLIFOR, C.NOME, B.NOTA, B.FALTA, B.CONCEITO FROM ESC_CLIFORTURMA T "
                                                "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = T.ID_CLIFOR "
                                                "LEFT JOIN ESC_BOLETIM B ON B.CODTURMA = T.CODTURMA AND B.ID_CLIFOR = T.ID_CLIFOR "
                                                "AND B.CODMATERIA = ? AND B.CODDIVISAO = ? "
                                                "WHERE T.CODTURMA = ? AND T.DTSAIDA IS NULL AND (T.STATUS IS NULL OR T.STATUS <> 'E') "
                                                "ORDER BY T.NUMERO NULLS LAST, C.NOME, T.ID_CLIFOR"),
                                 {codMateria, codDivisao, codTurma});
    QList<Nota> r;
    while (q.next()) {
        Nota n;
        n.idCliFor = q.value(0).toInt();
        n.nome = q.value(1).toString().trimmed();
        n.nota = numeroOpcional(q.value(2));
        n.falta = numeroOpcional(q.value(3));
        n.conceito = q.value(4).toString().trimmed();
        r << n;
    }
    return r;
}

void GravaNotas(int codTurma, int codMateria, int codDivisao, const QList<Nota>& notas)
{
    // The transaction is opened inside the lambda, so a repeated attempt starts a new one and goes
    // through the whole list again. The commit comes after the last pupil.
    ComNovaTentativa([&] {
        Transacao t(dmSYS->SQLConn);
        for (const Nota& n : notas) {
            // A blank concept is stored as NULL; others are upper-cased and cut to two characters,
            // so "reg" is saved as "RE".
            const QVariant conceito = n.conceito.trimmed().isEmpty() ? QVariant() : QVariant(n.conceito.trimmed().toUpper().left(2));
            QSqlQuery u = dmSYS->Executa(QStringLiteral("UPDATE ESC_BOLETIM SET NOTA = ?, FALTA = ?, CONCEITO = ? "
                                                        "WHERE CODTURMA = ? AND CODDIVISAO = ? AND CODMATERIA = ? AND ID_CLIFOR = ?"),
                                         {numeroOuZero(n.nota), numeroOuZero(n.falta), conceito, codTurma, codDivisao, codMateria, n.idCliFor});
            // An updated row means the pupil already had an entry; only otherwise is a new code
            // taken and a row inserted.
            if (u.numRowsAffected() > 0) continue;
            dmSYS->Executa(QStringLiteral("INSERT INTO ESC_BOLETIM (CODBOLETIM, CODDIVISAO, CODTURMA, CODMATERIA, ID_CLIFOR, NOTA, FALTA, CONCEITO) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("CODBOLETIM")), codDivisao, codTurma, codMateria, n.idCliFor,
                            numeroOuZero(n.nota), numeroOuZero(n.falta), conceito});
        }
        t.commit();
        return 0;
    });
}

QList<Fonte> LeFonte(int codTurma, int idCliFor)
{
    // Subjects above 8 are left out because a Linha has eight slots. The id follows the name in
    // the ordering so that pupils with the same name are not interleaved, since Monta starts a new
    // line whenever the id changes.
    QString sql = QStringLiteral("SELECT C.NOME, C.ID_CLIFOR, B.CODMATERIA, M.NOME, B.CODDIVISAO, B.NOTA, B.FALTA, B.CONCEITO, T.NOME, "
                                 "D.PONTO_MINIMO, M.NUMERICO FROM ESC_BOLETIM B "
                                 "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = B.ID_CLIFOR "
                                 "LEFT JOIN ESC_MATERIA M ON M.CODMATERIA = B.CODMATERIA "
                                 "LEFT JOIN ESC_TURMA T ON T.CODTURMA = B.CODTURMA "
                                 "LEFT JOIN ESC_DIVISAO D ON D.CODDIVISAO = B.CODDIVISAO "
                                 "WHERE B.CODTURMA = ? AND B.CODMATERIA <= 8 ");
    QVariantList v{codTurma};
    // Zero or a negative id means the whole class.
    if (idCliFor > 0) {
        sql += QStringLiteral("AND B.ID_CLIFOR = ? ");
        v << idCliFor;
    }
    sql += QStringLiteral("ORDER BY C.NOME, B.ID_CLIFOR, M.CODMATERIA, B.CODDIVISAO");
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Fonte> r;
    while (q.next()) {
        Fonte f;
        f.nome = q.value(0).toString().trimmed();
        f.idCliFor = q.value(1).toInt();
        f.codMateria = q.value(2).toInt();
        f.materia = q.value(3).toString().trimmed();
        f.codDivisao = q.value(4).toInt();
        f.nota = numeroOpcional(q.value(5));
        f.falta = numeroOpcional(q.value(6));
        f.conceito = q.value(7).toString().trimmed();
        f.turma = q.value(8).toString().trimmed();
        f.pontoMinimo = numeroOpcional(q.value(9));
        f.numerico = q.value(10).toString().trimmed();
        r << f;
    }
    return r;
}

Aulas AulasDaMateria(int codTurma, int codMateria)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT AULAS_BIM1, AULAS_BIM2, AULAS_BIM3, AULAS_BIM4 FROM ESC_DIASLETIVOS "
                                                "WHERE CODTURMA = ? AND CODMATERIA = ? ORDER BY CODLETIVO"),
                                 {codTurma, codMateria});
    // Zeros are the answer when the class has no record for the subject; with several, the lowest
    // CODLETIVO wins.
    Aulas a{0, 0, 0, 0};
    if (q.next())
        for (int i = 0; i < 4; ++i) a[size_t(i)] = q.value(i).toInt();
    return a;
}

QString Horas(int minutos)
{
    // 150 minutes give 2 hours and 30 left, "02:30". Two digits are a minimum, so 6000 minutes
    // give "100:00".
    const int horas = minutos / 60;
    return QStringLiteral("%1:%2").arg(horas, 2, 10, QLatin1Char('0')).arg(minutos - 60 * horas, 2, 10, QLatin1Char('0'));
}

QList<Linha> Monta(const QList<Fonte>& fonte, bool ficha, bool sairResultado, const std::function<Aulas(int)>& aulas)
{
    QList<Linha> r;
    const QString tracos = QStringLiteral("----");
    // No increment here: the inner loop advances i past all rows of the pupil, and its first test
    // always holds.
    for (int i = 0; i < fonte.size();) {
        Linha l;
        l.aluno = fonte[i].nome;
        l.serie = fonte[i].turma;
        const int aluno = fonte[i].idCliFor;
        for (; i < fonte.size() && fonte[i].idCliFor == aluno; ++i) {
            const Fonte& f = fonte[i];
            if (f.codMateria < 1 || f.codMateria > 8 || f.codDivisao < 1 || f.codDivisao > 4) continue;
            const size_t s = size_t(f.codMateria - 1), d = size_t(f.codDivisao - 1);
            if (ficha) {
                // Only subjects with a row get dashes. The empty tests protect what earlier rows
                // of the same subject wrote.
                if (l.nota[s].isEmpty()) l.nota[s] = l.falta[s] = tracos;
                for (size_t b = 0; b < 4; ++b)
                    if (l.notaBim[s][b].isEmpty()) l.notaBim[s][b] = l.faltaBim[s][b] = tracos;
            }
            l.materia[s] = f.materia;
            if (f.numerico != QLatin1String("N")) {
                if (f.nota) {
                    // A grade equal to the minimum is not marked: with 15 as minimum, 15 stays
                    // "15" and 14.5 becomes "*14,5". Without a minimum nothing is marked.
                    const bool abaixo = f.pontoMinimo && *f.pontoMinimo > *f.nota;
                    l.notaBim[s][d] = (abaixo ? QStringLiteral("*") : QString()) + textoNumero(*f.nota);
                }
            } else {
                l.notaBim[s][d] = f.conceito.trimmed() == QLatin1String("R") ? QStringLiteral("*R") : f.conceito;
            }
            const double faltas = f.falta.value_or(0);
            if (faltas > 0 || ficha) l.faltaBim[s][d] = textoNumero(faltas);
            // The running total lives in the text cell: "3" plus 2 becomes "5", and dashes count
            // as 0. Values below 1 appear in the bimester but do not enter the total.
            if (faltas >= 1) l.falta[s] = QString::number(digitosDe(l.falta[s]) + qRound(faltas));
            l.faltaH[s] = QStringLiteral("00:00");
            int licoes = 0;
            // Recalculated at each row over the bimesters filled so far, so the last row leaves
            // the final value. Lessons of 40 and 38 give 78 x 50 = 3900 minutes, "65:00".
            const Aulas a = aulas ? aulas(f.codMateria) : Aulas{0, 0, 0, 0};
            for (size_t b = 0; b < 4; ++b)
                if (a[b] > 0 && l.notaBim[s][b] != tracos) licoes += a[b];
            if (licoes > 0) l.ch[s] = Horas(50 * licoes);
        }
        // The year: the plain sum of the bimester grades. Slots without a subject of the pupil's are
        // not evaluated, and neither is physical education.
        l.resultado = QStringLiteral("APROVADO");
        for (size_t s = 0; s < 8; ++s) {
            // The test is for the text EDUCA anywhere in the name, so every subject containing it
            // is skipped.
            if (l.materia[s].isEmpty() || l.materia[s].toUpper().contains(QLatin1String("EDUCA"))) continue;
            double total = 0;
            for (size_t b = 0; b < 4; ++b) total += valorCelula(l.notaBim[s][b]);
            l.nota[s] = FormataFloat(QStringLiteral("#0.0"), total);
            // 12 + 15 + 18 + 14.5 = 59.5 falls short, while exactly 60 passes. sairResultado
            // controls only the asterisk; the result is worked out either way.
            if (total < 60) {
                if (sairResultado) l.nota[s] = QLatin1Char('*') + l.nota[s];
                // Concepts add up to 0, so those subjects always get here, and O or B in the
                // fourth bimester keeps them from failing. One failed subject is enough, as
                // nothing sets the result back.
                const QString quarto = semMarca(l.notaBim[s][3]).trimmed();
                if (quarto != QLatin1String("O") && quarto != QLatin1String("B")) l.resultado = QStringLiteral("REPROVADO");
            }
        }
        // Done after all rows, when the totals are complete: 4 absences are 200 minutes, "03:20".
        if (ficha)
            for (size_t s = 0; s < 8; ++s) {
                const int faltas = digitosDe(l.falta[s]);
                if (faltas > 0) l.faltaH[s] = Horas(50 * faltas);
            }
        r << l;
    }
    return r;
}

} // namespace Boletim
