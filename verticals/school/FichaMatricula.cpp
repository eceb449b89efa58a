/*
 * Composes a pupil's enrolment sheet as plain text lines. One wide query brings the pupil, the
 * health answers and both parents; smaller queries add the parents' phones and the personal
 * references. Values are picked by column position and joined to their labels in print order, so
 * the order of the appends is the layout of the sheet. It only reads from the database.
 */
#include "verticals/school/FichaMatricula.h"

#include "framework/dmSYS.h"

#include <QSqlQuery>
#include <QVariant>

namespace FichaMatricula {

namespace {

// Only "S" counts as yes; null, empty or another value prints "NÃO".
QString simNao(const QVariant& v) { return v.toString().trimmed() == QLatin1String("S") ? QStringLiteral("SIM") : QStringLiteral("NÃO"); }

// An empty value still prints its label, so the line stays on the sheet.
QString campoFicha(const QString& rotulo, const QString& valor) { return rotulo + QLatin1Char(' ') + valor.trimmed(); }

} // namespace

// `classe` is printed as given, apart from trimming, and is not looked up in the database.
QStringList Linhas(int idCliFor, const QString& classe, const QStringList& observacao)
{
    // The columns are used by number, 0 to 28, here and in the `pais` table below; add new ones at
    // the end or renumber both. The left joins let a pupil without a personal or school record
    // still get a sheet, with those values blank.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.NOME, E.DTNASCIMENTO, E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.DDD, E.TELEFONE, "
                                                "F.PAI, F.MAE, A.USAMEDICAMENTO, A.MEDICAMENTO, A.USAMEDICO, A.MEDICO, A.ALERGICO, A.ALERGIA, "
                                                "A.GRUPOSANGUINEO, A.RESPONSAVEL, GP.NOME, GM.NOME, A.ATIVIDADEEXTRA, TR.NOME, ES.NOME, "
                                                "NP.NOME, NM.NOME, PP.NOME, PM.NOME, A.LOCALTRABPAI, A.LOCALTRABMAE "
                                                "FROM VW_CLIFORENDERECO E LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = E.ID_CLIFOR "
                                                "LEFT JOIN ESC_CLIFORALUNO A ON A.ID_CLIFOR = E.ID_CLIFOR "
                                                "LEFT JOIN ESC_GRAU GP ON GP.CODGRAU = A.CODGRAUPAI LEFT JOIN ESC_GRAU GM ON GM.CODGRAU = A.CODGRAUMAE "
                                                "LEFT JOIN CLF_TIPORESIDENCIA TR ON TR.CODTIPORESIDENCIA = F.CODTIPORESIDENCIA "
                                                "LEFT JOIN ESC_ESCOLA ES ON ES.CODESCOLA = A.CODESCOLAORIGEM "
                                                "LEFT JOIN CLF_NACIONALIDADE NP ON NP.CODNACIONALIDADE = A.CODNACIONALIDADEPAI "
                                                "LEFT JOIN CLF_NACIONALIDADE NM ON NM.CODNACIONALIDADE = A.CODNACIONALIDADEMAE "
                                                "LEFT JOIN CLF_PROFISSAO PP ON PP.CODPROFISSAO = F.CODPROFISSAO "
                                                "LEFT JOIN CLF_PROFISSAO PM ON PM.CODPROFISSAO = F.CODPROFISSAO_CONJUGE "
                                                "WHERE E.ID_CLIFOR = ?"),
                                 {idCliFor});
    QStringList l;
    // A pupil not found gives an empty list, not a blank form with a signature line.
    if (!q.next()) return l;
    auto t = [&](int i) { return q.value(i).toString().trimmed(); };
    // The parents' phones: 6 and 7 the father's and the mother's mobile, 9 and 10 their work phones.
    auto fone = [idCliFor](int tipo) {
        // When there are several phones of the type, the first in number order is taken, so
        // repeated prints agree.
        QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 DDD, NUMERO FROM CLF_TELEFONE WHERE ID_CLIFOR = ? AND CODTIPO = ? ORDER BY NUMERO"),
                                     {idCliFor, tipo});
        if (!f.next()) return QString();
        const QString ddd = f.value(0).toString().trimmed();
        // "11" and "33445566" give "(11) 33445566"; without an area code the number stands alone,
        // with no empty brackets.
        return (ddd.isEmpty() ? QString() : QStringLiteral("(%1) ").arg(ddd)) + f.value(1).toString().trimmed();
    };
    // Depends on the number alone: an area code without a number prints nothing.
    const QString telefone = t(7).isEmpty() ? QString() : QStringLiteral("(%1) %2").arg(t(6), t(7));
    // The year is that of the server's date, not of the workstation's. A missing birth date
    // formats as empty text and leaves just its label. The simplified() in the address closes the
    // gaps left by an empty street number or complement.
    l << campoFicha(QStringLiteral("Aluno(a):"), t(0))
      << campoFicha(QStringLiteral("Ano:"), QString::number(DataServidor().year())) + QStringLiteral("     ") +
             campoFicha(QStringLiteral("Dt.Nascimento:"), q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")))
      << campoFicha(QStringLiteral("Classe:"), classe)
      << campoFicha(QStringLiteral("Endereço:"), (t(2) + QLatin1Char(' ') + t(3) + QLatin1Char(' ') + t(4)).simplified())
      << campoFicha(QStringLiteral("Bairro:"), t(5)) + QStringLiteral("     ") + campoFicha(QStringLiteral("Telefone:"), telefone) << QString()
      << campoFicha(QStringLiteral("Faz uso constante de algum medicamento?"), simNao(q.value(10))) + QStringLiteral("   ") +
             campoFicha(QStringLiteral("Qual?"), t(11))
      << campoFicha(QStringLiteral("Seu filho tem algum acompanhamento médico constante?"), simNao(q.value(12))) + QStringLiteral("   ") + t(13)
      << campoFicha(QStringLiteral("Apresenta algum tipo de alergia?"), simNao(q.value(14))) + QStringLiteral("   ") + t(15)
      << campoFicha(QStringLiteral("Atividade extra curricular:"), t(20))
      << campoFicha(QStringLiteral("Grupo sanguíneo:"), t(16)) + QStringLiteral("     ") + campoFicha(QStringLiteral("Com quem mora?"), t(21))
      << campoFicha(QStringLiteral("Responsável:"), t(17)) << campoFicha(QStringLiteral("Escola Origem.:"), t(22)) << QString();
    // The first five numbers are columns of the main query; the last two are phone types handed to
    // `fone`. The father's name is column 8 and his work phone type 9, while 9 as a column is the
    // mother's name, so the two kinds must not be mixed up.
    const struct {
        const char* rotulo;
        int nome, grau, nacionalidade, profissao, trabalho, foneTrabalho, celular;
    } pais[] = {{"Pai...........:", 8, 18, 23, 25, 27, 9, 6}, {"Mãe...........:", 9, 19, 24, 26, 28, 10, 7}};
    // Each parent takes eight lines, the last one empty, even when nothing is recorded.
    for (const auto& p : pais)
        l << campoFicha(QString::fromUtf8(p.rotulo), t(p.nome)) << campoFicha(QStringLiteral("Grau instrução:"), t(p.grau))
          << campoFicha(QStringLiteral("Nacionalidade.:"), t(p.nacionalidade)) << campoFicha(QStringLiteral("Profissão.....:"), t(p.profissao))
          << campoFicha(QStringLiteral("Local Trabalho:"), t(p.trabalho)) << campoFicha(QStringLiteral("Telefone......:"), fone(p.foneTrabalho))
          << campoFicha(QStringLiteral("Celular.......:"), fone(p.celular)) << QString();
    // The personal references.
    QSqlQuery r = dmSYS->Executa(QStringLiteral("SELECT NOME, DDD, TELEFONE FROM CLF_REFERENCIA WHERE ID_CLIFOR = ? AND TIPO = 'P' ORDER BY NOME"),
                                 {idCliFor});
    QStringList referencias;
    // The name is padded or cut to exactly 50 characters so that the phones line up under the
    // "Telefone" title, which also starts after 50. Area code and number are cut to 2 and 8
    // characters.
    while (r.next())
        referencias << r.value(0).toString().trimmed().leftJustified(50, QLatin1Char(' '), true) + QStringLiteral(" (") +
                           r.value(1).toString().trimmed().left(2) + QStringLiteral(")") + r.value(2).toString().trimmed().left(8);
    // Without references the title is left out too.
    if (!referencias.isEmpty())
        l << QStringLiteral("Referências").leftJustified(50) + QStringLiteral("Telefone").leftJustified(20) << referencias << QString();
    QStringList obs;
    // Blank remark lines are dropped; the others keep their own spacing, indentation included.
    for (const QString& o : observacao)
        if (!o.trimmed().isEmpty()) obs << o;
    if (!obs.isEmpty()) l << QStringLiteral("Observação:") << obs << QString();
    // The two empty lines leave room to sign above the rule.
    l << QString() << QString() << QStringLiteral("          ______________________________________________")
      << QStringLiteral("          Assinatura do Responsável");
    return l;
}

} // namespace FichaMatricula
