#include "verticals/school/FichaMatricula.h"

#include "framework/dmSYS.h"

#include <QSqlQuery>
#include <QVariant>

namespace FichaMatricula {

namespace {

QString simNao(const QVariant& v) { return v.toString().trimmed() == QLatin1String("S") ? QStringLiteral("SIM") : QStringLiteral("NÃO"); }

QString campoFicha(const QString& rotulo, const QString& valor) { return rotulo + QLatin1Char(' ') + valor.trimmed(); }

} // namespace

QStringList Linhas(int idCliFor, const QString& classe, const QStringList& observacao)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.NOME, E.DTNASCIMENTO, E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.DDD, E.TELEFONE, "
                                                "F.PAI, F.MAE, A.USAMEDICAMENTO, A.MEDICAMENTO, A.USAMEDICO, A.MEDICO, A.ALERGICO, A.ALERGIA, "
                                                "A.GRUPOSANGUINEO, A.RESPONSAVEL, GP.NOME, GM.NOME "
                                                "FROM VW_CLIFORENDERECO E LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = E.ID_CLIFOR "
                                                "LEFT JOIN ESC_CLIFORALUNO A ON A.ID_CLIFOR = E.ID_CLIFOR "
                                                "LEFT JOIN ESC_GRAU GP ON GP.CODGRAU = A.CODGRAUPAI LEFT JOIN ESC_GRAU GM ON GM.CODGRAU = A.CODGRAUMAE "
                                                "WHERE E.ID_CLIFOR = ?"),
                                 {idCliFor});
    QStringList l;
    if (!q.next()) return l;
    auto t = [&](int i) { return q.value(i).toString().trimmed(); };
    const QString telefone = t(7).isEmpty() ? QString() : QStringLiteral("(%1) %2").arg(t(6), t(7));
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
      << campoFicha(QStringLiteral("Grupo sanguíneo:"), t(16)) << campoFicha(QStringLiteral("Responsável:"), t(17)) << QString()
      << campoFicha(QStringLiteral("Pai...........:"), t(8)) << campoFicha(QStringLiteral("Grau instrução:"), t(18)) << QString()
      << campoFicha(QStringLiteral("Mãe...........:"), t(9)) << campoFicha(QStringLiteral("Grau instrução:"), t(19)) << QString();
    // The personal references.
    QSqlQuery r = dmSYS->Executa(QStringLiteral("SELECT NOME, DDD, TELEFONE FROM CLF_REFERENCIA WHERE ID_CLIFOR = ? AND TIPO = 'P' ORDER BY NOME"),
                                 {idCliFor});
    QStringList referencias;
    while (r.next())
        referencias << r.value(0).toString().trimmed().leftJustified(50, QLatin1Char(' '), true) + QStringLiteral(" (") +
                           r.value(1).toString().trimmed().left(2) + QStringLiteral(")") + r.value(2).toString().trimmed().left(8);
    if (!referencias.isEmpty())
        l << QStringLiteral("Referências").leftJustified(50) + QStringLiteral("Telefone").leftJustified(20) << referencias << QString();
    QStringList obs;
    for (const QString& o : observacao)
        if (!o.trimmed().isEmpty()) obs << o;
    if (!obs.isEmpty()) l << QStringLiteral("Observação:") << obs << QString();
    l << QString() << QString() << QStringLiteral("          ______________________________________________")
      << QStringLiteral("          Assinatura do Responsável");
    return l;
}

} // namespace FichaMatricula
