#include "verticals/school/ContasTurma.h"

#include "finance/BaixaContas.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace ContasTurma {

namespace {

struct ComandoTurma {
    QString sql;
    QVariantList valores;
};

ComandoTurma montaContasTurma(const Filtro& f)
{
    ComandoTurma c;
    c.sql = QStringLiteral("SELECT C.ID_CLIFOR, CF.NOME AS CLIFOR, CAST(NULL AS VARCHAR(20)) AS NUMEROFONE, TU.NOME AS TURMA, C.DTVENCIMENTO, C.VALOR, C.VALORPAGO, C.DTPAGAMENTO, C.TOTALLIQUIDO, C.CODTIPODOCUMENTO "
                           "FROM CNT_CONTA C "
                           "JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
                           "LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = C.ID_MOVIMENTO "
                           "LEFT JOIN ESC_CLIFORTURMA ET ON ET.ID_MOVIMENTOESCOLA = C.ID_MOVIMENTOESCOLA "
                           "LEFT JOIN ESC_TURMA TU ON TU.CODTURMA = ET.CODTURMA "
                           "WHERE (C.STATUS IS NULL OR C.STATUS <> 'E') AND (MV.STATUS IS NULL OR MV.STATUS <> 'E') "
                           "AND (C.TIPO = 'R')");
    auto condicao = [&](const QString& texto, const QVariant& v) {
        c.sql += texto;
        c.valores << v;
    };
    if (f.codTurma > 0) condicao(QStringLiteral(" AND ET.CODTURMA = ?"), f.codTurma);
    if (f.codClassificacao > 0) condicao(QStringLiteral(" AND (C.CODCLASSIFICACAO = ?)"), f.codClassificacao);
    if (f.codTipoDocumento > 0) condicao(QStringLiteral(" AND (C.CODTIPODOCUMENTO = ?)"), f.codTipoDocumento);
    c.sql += f.baixadas ? QStringLiteral(" AND (NOT C.DTPAGAMENTO IS NULL)") : QStringLiteral(" AND (C.DTPAGAMENTO IS NULL)");
    c.sql += QStringLiteral(" AND (C.DTVENCIMENTO BETWEEN ? AND ?)");
    c.valores << QDate(f.ano, 1, 1) << QDate(f.ano, 12, 31);
    if (f.idCliFor > 0) condicao(QStringLiteral(" AND (C.ID_CLIFOR = ?)"), f.idCliFor);
    if (f.codBanco > 0) condicao(QStringLiteral(" AND (C.CODBANCO = ?)"), f.codBanco);
    c.sql += QStringLiteral(" ORDER BY TU.NOME, CF.NOME, C.ID_CLIFOR, C.DTVENCIMENTO");
    return c;
}

QString telefoneTurma(const QString& numero)
{
    const QString t = numero.trimmed();
    if (t.size() != 8) return t;
    return t.left(4) + QLatin1Char('-') + t.mid(4);
}

} // namespace

int AnoInicial(const QDate& hoje) { return hoje.month() >= 11 ? hoje.year() + 1 : hoje.year(); }

QString Cabecalho(const Filtro& f)
{
    return QStringLiteral("Relatório das Contas - ") + (f.baixadas ? QStringLiteral("Recebidas") : QStringLiteral("Em aberto")) +
           QStringLiteral(" - Dt.vencimento: ") + QDate(f.ano, 1, 1).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
           QDate(f.ano, 12, 31).toString(QStringLiteral("dd/MM/yyyy"));
}

QString Comando(const Filtro& f) { return montaContasTurma(f).sql; }

QList<Linha> Linhas(const Filtro& f)
{
    const ComandoTurma c = montaContasTurma(f);
    const bool comJuros = !f.baixadas && f.sairJuros;
    TaxasEncargo taxas;
    int notaCredito = 0;
    if (comJuros) {
        taxas = TaxasDosParametros(DataServidor());
        notaCredito = PegaParametroInteiro(QStringLiteral("VE_NOTACREDITO"));
    }
    QSqlQuery q = dmSYS->Executa(c.sql, c.valores);
    // The main phone once per pupil line, not once per instalment.
    QSqlQuery fone(dmSYS->SQLConn);
    fone.prepare(QStringLiteral("SELECT FIRST 1 T.NUMERO FROM VW_TELEFONE T WHERE T.ID_CLIFOR = ? ORDER BY T.PRINCIPAL DESC NULLS LAST, T.CODTELEFONE"));
    QList<Linha> r;
    int atual = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (r.isEmpty() || id != atual) {
            Linha l;
            l.nome = q.value(1).toString().trimmed();
            fone.bindValue(0, id);
            if (fone.exec() && fone.next()) l.telefone = telefoneTurma(fone.value(0).toString());
            fone.finish();
            l.turma = q.value(3).toString().trimmed();
            r << l;
            atual = id;
        }
        const QDate vencimento = q.value(4).toDate();
        Currency v;
        if (f.baixadas) {
            v = MoedaDe(q.value(6));
        } else if (comJuros) {
            LinhaConta lc;
            lc.dtVencimento = vencimento;
            lc.valor = MoedaDe(q.value(5));
            lc.codTipoDocumento = q.value(9).toInt();
            v = ValorAtrasoConta(lc, taxas, notaCredito);
        } else {
            v = MoedaDe(q.value(5));
        }
        r.last().mes[size_t(vencimento.month() - 1)] += v;
    }
    return r;
}

} // namespace ContasTurma
