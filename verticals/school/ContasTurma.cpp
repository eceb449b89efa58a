/*
 * Turns a year's receivables into a printable landscape table with one column per month. A single
 * helper translates the filter into SQL text and bound values; Comando shows the text, while
 * Linhas runs it and folds the ordered instalments into lines of twelve sums. Definicao then lays
 * out those lines and the heading it is given, without going back to the database. The row order
 * set in the SQL matters twice: for the folding in Linhas and for the class groups of the report.
 */
#include "verticals/school/ContasTurma.h"

#include "finance/BaixaContas.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"

#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QVariant>

namespace ContasTurma {

namespace {

// `valores` holds one entry per "?" of `sql`, in the same order, because the binding is by
// position.
struct ComandoTurma {
    QString sql;
    QVariantList valores;
};

// Codes and ids of 0 or less mean "no filter" and add nothing; the paid/open condition and the
// year's range go in for every filter.
ComandoTurma montaContasTurma(const Filtro& f)
{
    ComandoTurma c;
    // Linhas reads these columns by position (0 the pupil, 4 the due date, 9 the document type),
    // so a column added in the middle shifts its indexes. The left joins keep receivables that
    // have no movement or no enrolment; their class name comes back null and ends up empty.
    c.sql = QStringLiteral("SELECT C.ID_CLIFOR, CF.NOME AS CLIFOR, CAST(NULL AS VARCHAR(20)) AS NUMEROFONE, TU.NOME AS TURMA, C.DTVENCIMENTO, C.VALOR, C.VALORPAGO, C.DTPAGAMENTO, C.TOTALLIQUIDO, C.CODTIPODOCUMENTO "
                           "FROM CNT_CONTA C "
                           "JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
                           "LEFT JOIN ENS_MOVIMENTO MV ON MV.ID_MOVIMENTO = C.ID_MOVIMENTO "
                           "LEFT JOIN ESC_CLIFORTURMA ET ON ET.ID_MOVIMENTOESCOLA = C.ID_MOVIMENTOESCOLA "
                           "LEFT JOIN ESC_TURMA TU ON TU.CODTURMA = ET.CODTURMA "
                           "WHERE (C.STATUS IS NULL OR C.STATUS <> 'E') AND (MV.STATUS IS NULL OR MV.STATUS <> 'E') "
                           "AND (C.TIPO = 'R')");
    // Appends a condition together with its value, so that text and values cannot get out of step.
    auto condicao = [&](const QString& texto, const QVariant& v) {
        c.sql += texto;
        c.valores << v;
    };
    if (f.codTurma > 0) condicao(QStringLiteral(" AND ET.CODTURMA = ?"), f.codTurma);
    if (f.codClassificacao > 0) condicao(QStringLiteral(" AND (C.CODCLASSIFICACAO = ?)"), f.codClassificacao);
    if (f.codTipoDocumento > 0) condicao(QStringLiteral(" AND (C.CODTIPODOCUMENTO = ?)"), f.codTipoDocumento);
    c.sql += f.baixadas ? QStringLiteral(" AND (NOT C.DTPAGAMENTO IS NULL)") : QStringLiteral(" AND (C.DTPAGAMENTO IS NULL)");
    c.sql += QStringLiteral(" AND (C.DTVENCIMENTO BETWEEN ? AND ?)");
    // BETWEEN includes both ends, so instalments due on 1 January and on 31 December count.
    c.valores << QDate(f.ano, 1, 1) << QDate(f.ano, 12, 31);
    if (f.idCliFor > 0) condicao(QStringLiteral(" AND (C.ID_CLIFOR = ?)"), f.idCliFor);
    if (f.codBanco > 0) condicao(QStringLiteral(" AND (C.CODBANCO = ?)"), f.codBanco);
    // Linhas compares a row's pupil with the previous one only, so the rows to be added up must be
    // adjacent.
    c.sql += QStringLiteral(" ORDER BY TU.NOME, CF.NOME, C.ID_CLIFOR, C.DTVENCIMENTO");
    return c;
}

// Only an eight-character number gets the hyphen: "33445566" becomes "3344-5566". A number of
// another length is just trimmed.
QString telefoneTurma(const QString& numero)
{
    const QString t = numero.trimmed();
    if (t.size() != 8) return t;
    return t.left(4) + QLatin1Char('-') + t.mid(4);
}

} // namespace

// 31/10/2025 gives 2025 and 01/11/2025 gives 2026.
int AnoInicial(const QDate& hoje) { return hoje.month() >= 11 ? hoje.year() + 1 : hoje.year(); }

// The dates repeat the limits montaContasTurma binds; change both together or the heading no
// longer tells what was selected.
QString Cabecalho(const Filtro& f)
{
    return QStringLiteral("Relatório das Contas - ") + (f.baixadas ? QStringLiteral("Recebidas") : QStringLiteral("Em aberto")) +
           QStringLiteral(" - Dt.vencimento: ") + QDate(f.ano, 1, 1).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
           QDate(f.ano, 12, 31).toString(QStringLiteral("dd/MM/yyyy"));
}

QString Comando(const Filtro& f) { return montaContasTurma(f).sql; }

// Starts a line when the pupil changes and adds each instalment to the month of its due date, so
// an instalment paid in April but due in March counts in March.
QList<Linha> Linhas(const Filtro& f)
{
    const ComandoTurma c = montaContasTurma(f);
    // Interest applies to open instalments only; with `baixadas` set, `sairJuros` has no effect.
    const bool comJuros = !f.baixadas && f.sairJuros;
    TaxasEncargo taxas;
    int notaCredito = 0;
    // The rates and the credit-note parameter are read once, ahead of the loop, so all rows are
    // calculated on the same basis.
    if (comJuros) {
        taxas = TaxasDosParametros(DataServidor());
        notaCredito = PegaParametroInteiro(QStringLiteral("VE_NOTACREDITO"));
    }
    QSqlQuery q = dmSYS->Executa(c.sql, c.valores);
    // The main phone once per pupil line, not once per instalment.
    QSqlQuery fone(dmSYS->SQLConn);
    // The principal phone comes first, null marks go last, and the phone code decides ties, so the
    // same phone is picked on each print.
    fone.prepare(QStringLiteral("SELECT FIRST 1 T.NUMERO FROM VW_TELEFONE T WHERE T.ID_CLIFOR = ? ORDER BY T.PRINCIPAL DESC NULLS LAST, T.CODTELEFONE"));
    QList<Linha> r;
    int atual = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        // The isEmpty test covers a first row whose id equals the initial 0; without it r.last()
        // below would be called on an empty list.
        if (r.isEmpty() || id != atual) {
            Linha l;
            l.nome = q.value(1).toString().trimmed();
            fone.bindValue(0, id);
            if (fone.exec() && fone.next()) l.telefone = telefoneTurma(fone.value(0).toString());
            // Releases the result so that the prepared statement can be bound and run again for
            // the next pupil.
            fone.finish();
            l.turma = q.value(3).toString().trimmed();
            r << l;
            atual = id;
        }
        const QDate vencimento = q.value(4).toDate();
        Currency v;
        // Settled instalments count with the amount paid; open ones with their face value, or with
        // what ValorAtrasoConta returns for the due date, value and document type.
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
        // March is month 3 and goes to mes[2]. The due date cannot be null here, since the BETWEEN
        // condition drops such rows, so the index stays within 0 to 11.
        r.last().mes[size_t(vencimento.month() - 1)] += v;
    }
    return r;
}

// Expects the lines in the order Linhas returns them. Detail, class totals and grand total share
// the same column positions, so a width changed here moves all of them.
Relatorio::Definicao Definicao(const QList<Linha>& linhas, const QString& cabecalho, bool paginaPorTurma, const QString& logomarca)
{
    using namespace Relatorio;
    // These serve both as printed titles and as field names of the table; the fields and sums
    // below look the months up by them.
    static const char* const meses[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    QStringList campos{QStringLiteral("TURMA"), QStringLiteral("NOME"), QStringLiteral("TELEFONE")};
    for (const char* m : meses) campos << QLatin1String(m);
    auto tabela = std::make_shared<TabelaMemoria>(campos);
    for (const Linha& l : linhas) {
        // The values must follow the order of `campos`: class, name, phone, then January to
        // December.
        QVariantList v{l.turma, l.nome, l.telefone};
        // A month without instalments prints blank.
        for (const Currency& c : l.mes) v << (c == Currency() ? QVariant() : QVariant(c.toDouble()));
        tabela->acrescenta(v);
    }
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Relatório de Contas por Turma");
    d.papel.orientacao = QPageLayout::Landscape;
    d.dados = tabela;
    const double largura = d.papel.tamanhoMm().width() - d.papel.margemEsquerda - d.papel.margemDireita;
    // The phone column takes what is left: with 277 mm usable it gets 277 - 68 - 12 × 15.5 = 23
    // mm. Widening the name or the months narrows it.
    const double nome = 68, mes = 15.5, fone = largura - nome - 12 * mes;
    const QString dinheiro = QStringLiteral("#0.00");

    Banda& c = d.cabecalhoPagina;
    double x = 0;
    // Without a readable logo x stays 0 and the titles start at the left margin; with one they
    // start at 32, clear of the 30 mm image.
    if (!logomarca.isEmpty() && QFileInfo::exists(logomarca)) {
        const QImage logo(logomarca);
        if (!logo.isNull()) {
            c.imagem({0, 0, 30, 14}, logo);
            x = 32;
        }
    }
    c.texto({x, 0, largura - x, 6}, QStringLiteral("RELATÓRIO DE CONTAS POR TURMA")).negrito().tamanho(12);
    c.texto({x, 7, largura - x, 5}, cabecalho).tamanho(9);
    c.linha({0, 15}, {largura, 15});
    c.altura = 16;

    // The class's name over the column titles; every class after the first on a new page when asked.
    Grupo g;
    // The break comes where TURMA changes from one line to the next, so lines of a class must be
    // together.
    g.campoQuebra = QStringLiteral("TURMA");
    g.novaPagina = paginaPorTurma;
    g.repeteCabecalho = true;
    g.cabecalho.campo({0, 1, largura, 5}, QStringLiteral("TURMA")).negrito().tamanho(9);
    g.cabecalho.texto({0, 6.5, nome, 4}, QStringLiteral("NOME")).negrito().tamanho(7);
    // Month m starts at 68 + m × 15.5 mm, so March (m = 2) starts at 99.
    for (int m = 0; m < 12; ++m)
        g.cabecalho.texto({nome + m * mes, 6.5, mes, 4}, QLatin1String(meses[m])).negrito().tamanho(7).alinha(Alinhamento::Direita);
    g.cabecalho.texto({nome + 12 * mes + 2, 6.5, fone - 2, 4}, QStringLiteral("FONE")).negrito().tamanho(7);
    g.cabecalho.linha({0, 10.8}, {largura, 10.8});
    g.cabecalho.altura = 11.5;
    g.rodape.linha({0, 0.3}, {largura, 0.3});
    g.rodape.expressao({0, 0.8, nome, 4}, [](const Contexto& ctx) { return QStringLiteral("TOTAL TURMA: ") + ctx.valor(QStringLiteral("TURMA")).toString(); })
        .negrito()
        .tamanho(7);
    for (int m = 0; m < 12; ++m)
        g.rodape.soma({nome + m * mes, 0.8, mes, 4}, QLatin1String(meses[m]), Escopo::Grupo, dinheiro).negrito().tamanho(7).alinha(Alinhamento::Direita);
    g.rodape.altura = 6;
    d.grupos.push_back(g);

    d.detalhe.campo({0, 0, nome, 4}, QStringLiteral("NOME")).tamanho(7);
    for (int m = 0; m < 12; ++m)
        d.detalhe.campo({nome + m * mes, 0, mes, 4}, QLatin1String(meses[m]), dinheiro).tamanho(7).alinha(Alinhamento::Direita);
    d.detalhe.campo({nome + 12 * mes + 2, 0, fone - 2, 4}, QStringLiteral("TELEFONE")).tamanho(7);
    d.detalhe.altura = 4;

    d.resumo.linha({0, 0.5}, {largura, 0.5}, 0.4);
    d.resumo.texto({0, 1, nome, 4.5}, QStringLiteral("TOTAL GERAL:")).negrito().tamanho(7.5);
    for (int m = 0; m < 12; ++m)
        d.resumo.soma({nome + m * mes, 1, mes, 4.5}, QLatin1String(meses[m]), Escopo::Relatorio, dinheiro).negrito().tamanho(7).alinha(Alinhamento::Direita);
    d.resumo.altura = 6;

    Banda& r = d.rodapePagina;
    r.altura = 6;
    r.linha({0, 0.5}, {largura, 0.5});
    r.texto({0, 1, 110, 4}, QStringLiteral("CORVANE SOFTWARE - Sistema Balcora")).tamanho(7);
    r.sistema({110, 1, 90, 4}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(7);
    r.sistema({largura - 50, 1, 50, 4}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return d;
}

} // namespace ContasTurma
