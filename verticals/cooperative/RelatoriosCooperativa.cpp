/*
 * Builds the cooperative's printed reports and the row lists behind them: member result, salesman
 * commission, vehicle extras, member statement, adhesions and the member list. The usual path is a
 * query read row by row into a table of named fields, a definition laid out over those fields by
 * millimetre-like positions, and diagrama turning the definition into the finished document. Field
 * names, group breaks and the ORDER BY of each query depend on one another. The commission takes
 * two steps: MontaComissao fills COP_COMISSAO, and LinhasComissao then reads it for
 * RelatorioComissao. The member list goes through LeitorAssociados, whose foot totals are complete
 * once its last row has been read.
 */
#include "verticals/cooperative/RelatoriosCooperativa.h"

#include "framework/ExecutaSql.h"
#include "framework/ModeloRelatorio.h"
#include "framework/PainelSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/FontePacotes.h"

#include <QSet>
#include <QSqlQuery>

#include <memory>
#include <optional>
#include <stdexcept>

namespace Cooperativa {

namespace {

using Relatorio::Alinhamento;
// Short name for the right alignment used by the amounts, usable outside the functions that open
// the Relatorio namespace.
const auto DireitaRelCoop = Alinhamento::Direita;

// Amounts formatted here become text: a column filled this way can be printed but not summed by a
// band, so summed columns keep the Currency itself.
QString valorRelCoop(const Currency& v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }
// An invalid date, which is what a NULL column converts to, gives an empty string, so a missing
// exit or payment prints as a blank cell.
QString dataRelCoop(const QDate& d, const QString& formato = QStringLiteral("dd/MM/yyyy")) { return d.isValid() ? d.toString(formato) : QString(); }

// The foot line of the cooperative's reports (the company's city and the print time are in the
// frame's page foot).
void resumoRelCoop(Relatorio::Definicao& d, const QList<std::pair<QString, QString>>& linhas)
{
    // The positions below count from the usable width of the page, so the definition must already
    // exist with its page set.
    const double w = ModeloRelatorio::Largura(d);
    // Three units cover the rule at 1 and the start of the text at 2, and five more go to each
    // pair: one pair gives 8, with its text between 2 and 7.
    d.resumo.altura = 3 + 5.0 * linhas.size();
    double y = 2;
    d.resumo.linha({0, 1}, {w, 1});
    for (const auto& [rotulo, valor] : linhas) {
        // The label ends where the 45-wide value box begins, so label and value stay side by side
        // at the right edge whatever the page width.
        d.resumo.texto({0, y, w - 45, 5}, rotulo).negrito().tamanho(9).alinha(DireitaRelCoop);
        d.resumo.texto({w - 45, y, 45, 5}, valor).negrito().tamanho(9).alinha(DireitaRelCoop);
        y += 5;
    }
}

} // namespace

// Joins both kinds of movement in one UNION ALL whose first column, '1' or '2', drives the sort,
// the group break and the sign. Both period limits are inclusive and are bound twice, once for
// each half. With 500.00 of revenue and 120.00 of expense the groups total 500.00 and -120.00, and
// the foot shows 380.00.
Relatorio::Documento ResultadoCliente(int idCliFor, const QString& nome, const QDate& de, const QDate& ate)
{
    using namespace Relatorio;
    // Revenue: every receivable of the member due in the period; expense: the claim instalments
    // the member caused, due in the period.
    QSqlQuery q = ExecutaNoPainelSql(
        QStringLiteral("SELECT '1' AS TIPO, C.DTVENCIMENTO, C.VALOR, C.CLIFOR AS NOME, C.DTPAGAMENTO, C.VALORPAGO, C.DUPLICATA, "
                       "'RECEITA' AS TIPO2 FROM VW_CONTAS C WHERE C.TIPO = 'R' AND C.DTVENCIMENTO >= ? AND C.DTVENCIMENTO <= ? "
                       "AND C.ID_CLIFOR = ? AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                       "UNION ALL "
                       "SELECT '2', S.DTVENCIMENTO, S.VALORPARCELA, S.NOME, CAST(NULL AS DATE), CAST(NULL AS NUMERIC(15,2)), "
                       "CAST(S.NUMSINISTRO AS VARCHAR(20)), 'DESPESA' FROM VW_SINISTRO S WHERE S.DTVENCIMENTO >= ? "
                       "AND S.DTVENCIMENTO <= ? AND S.ID_CLIFOR = ? AND S.TIPO = 'S' ORDER BY 1, 2"),
        {de, ate, idCliFor, de, ate, idCliFor}, true);
    // VALOR and PAGO hold the text printed in the detail, without a sign; SVALOR and SPAGO hold
    // the same amounts as signed Currency, read just by the sums of the group foot. The order here
    // must match the values given to acrescenta.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("TIPO"), QStringLiteral("TIPO2"), QStringLiteral("NUMERO"),
                                                             QStringLiteral("VALOR"), QStringLiteral("VENCIMENTO"), QStringLiteral("PAGAMENTO"),
                                                             QStringLiteral("PAGO"), QStringLiteral("SVALOR"), QStringLiteral("SPAGO")});
    Currency resultado;
    while (q.next()) {
        // The text is trimmed before the comparison because fixed-length SQL text can come back
        // padded with blanks.
        const bool despesa = q.value(0).toString().trimmed() == QLatin1String("2");
        const Currency valor = MoedaDe(q.value(2)), pago = MoedaDe(q.value(5));
        // Subtracting from an empty Currency negates the expense, so one running sum gives revenue
        // minus expense.
        resultado += despesa ? Currency() - valor : valor;
        // The paid amount is tested for NULL on the raw column, so an unpaid receivable shows a
        // blank and not an amount. The expense half selects NULL for both payment columns, so its
        // rows have no payment date or paid value.
        dados->acrescenta({q.value(0).toString().trimmed(), q.value(7).toString().trimmed(), q.value(6).toString().trimmed(), valorRelCoop(valor), dataRelCoop(q.value(1).toDate()),
                           dataRelCoop(q.value(4).toDate()), q.value(5).isNull() ? QString() : valorRelCoop(pago),
                           QVariant::fromValue(despesa ? Currency() - valor : valor), QVariant::fromValue(despesa ? Currency() - pago : pago)});
    }
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Demonstrativo de Resultado - ") + nome + QStringLiteral(" (") + dataRelCoop(de) +
                                            QStringLiteral(" a ") + dataRelCoop(ate) + QLatin1Char(')'),
                                        true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    Grupo g;
    // The break works because the query sorts by TIPO first; with another order the same heading
    // and total would come up several times.
    g.campoQuebra = QStringLiteral("TIPO");
    g.cabecalho.altura = 12;
    g.cabecalho.campo({0, 0, w, 6}, QStringLiteral("TIPO2")).negrito().tamanho(10);
    // Left edges shared by the headings, the detail and the totals. Moving a column here moves all
    // three together.
    const double x[] = {0, 40, 80, 115, 150};
    const char* titulos[] = {"Número", "Valor", "Dt.Vencimento", "Dt.Pagamento", "Valor Pago"};
    for (int i = 0; i < 5; ++i)
        g.cabecalho.texto({x[i], 6.5, 35, 5}, QString::fromUtf8(titulos[i])).negrito().tamanho(8).alinha(i == 1 || i == 4 ? DireitaRelCoop
                                                                                                                    : Alinhamento::Esquerda);
    g.rodape.altura = 7;
    g.rodape.texto({0, 1, 30, 5}, QStringLiteral("TOTAL:")).negrito().tamanho(9);
    // Sums the signed column under the printed one, so the expense group totals to a negative
    // number although its rows are printed as positive.
    g.rodape.soma({x[1], 1, 35, 5}, QStringLiteral("SVALOR"), Escopo::Grupo, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    g.rodape.soma({x[4], 1, 35, 5}, QStringLiteral("SPAGO"), Escopo::Grupo, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    d.grupos.push_back(g);
    d.detalhe.altura = 4.5;
    d.detalhe.campo({x[0], 0, 38, 4.5}, QStringLiteral("NUMERO")).tamanho(8);
    d.detalhe.campo({x[1], 0, 35, 4.5}, QStringLiteral("VALOR")).tamanho(8).alinha(DireitaRelCoop);
    d.detalhe.campo({x[2], 0, 35, 4.5}, QStringLiteral("VENCIMENTO")).tamanho(8);
    d.detalhe.campo({x[3], 0, 35, 4.5}, QStringLiteral("PAGAMENTO")).tamanho(8);
    d.detalhe.campo({x[4], 0, 35, 4.5}, QStringLiteral("PAGO")).tamanho(8).alinha(DireitaRelCoop);
    // The result comes from the sum kept while reading, not from a band total, since it spans both
    // groups.
    resumoRelCoop(d, {{QStringLiteral("RESULTADO:"), valorRelCoop(resultado)}});
    return diagrama(d);
}

// Rebuilds COP_COMISSAO for the filter: one row for each vehicle that was active when a receivable
// carrying the monthly-fee account was issued. `registro` is optional and receives progress text.
// Throws when no receivable matches the period; any exception before the last commit leaves the
// new rows uncommitted.
void MontaComissao(const FiltroComissao& f, const std::function<void(const QString&)>& registro)
{
    const ParametrosLidos p({QStringLiteral("CP_PC_MENSALID")});
    // The chart-of-accounts code that marks the monthly fee inside a receivable; the rows of
    // CNT_CONTAPCCC are looked up by it.
    const int planoMensalidade = p.Inteiro(QStringLiteral("CP_PC_MENSALID"));
    // A column name cannot be bound as a value, so it is chosen from two literals and put into the
    // SQL text, while the dates are bound. With the payment date, receivables not yet paid drop
    // out, because a NULL date fails both comparisons.
    const QString coluna = f.data == DataComissao::Vencimento ? QStringLiteral("CC.DTVENCIMENTO") : QStringLiteral("CC.DTPAGAMENTO");
    // The work rows are this connection's own: emptied and rebuilt in one transaction.
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM COP_COMISSAO"));
    QSqlQuery contas = dmSYS->Executa(QStringLiteral("SELECT CC.ID_CONTA, CC.ID_CLIFOR, CC.DTEMISSAO, CC.CLIFOR FROM VW_CONTAS CC "
                                                     "WHERE %1 >= ? AND %1 <= ? AND CC.TIPO = 'R' AND (CC.STATUS IS NULL OR CC.STATUS <> 'E') "
                                                     "ORDER BY CC.CLIFOR, CC.ID_CONTA")
                                          .arg(coluna),
                                      {f.de, f.ate});
    // Holds what the second pass needs: the account and member to look up, the issue date that
    // decides which vehicles count, and the name for the progress text.
    struct ContaComissao {
        int id, cliente;
        QDate emissao;
        QString nome;
    };
    // The receivables are read to the end before the other statements run, so the empty case is
    // known before any work starts and the outer cursor is finished when the inserts begin.
    QList<ContaComissao> lidas;
    while (contas.next())
        lidas << ContaComissao{contas.value(0).toInt(), contas.value(1).toInt(), contas.value(2).toDate(), contas.value(3).toString().trimmed()};
    // The commit before the throw keeps the DELETE: after a period without data the work table is
    // empty, and a later LinhasComissao does not show the previous run's rows.
    if (lidas.isEmpty()) {
        t.commit();
        throw std::runtime_error(QStringLiteral("Dados não encontrados para as opções!").toStdString());
    }
    if (registro) registro(QStringLiteral("Verificando contas..."));
    // Prepared once and executed again for each receivable. FIRST 1 limits the fee to one row even
    // when the account appears more than once in the receivable.
    ComandoPreparado rateio(dmSYS->SQLConn, QStringLiteral("SELECT FIRST 1 VALOR FROM CNT_CONTAPCCC WHERE ID_CONTA = ? AND CODPLANOCONTA = ?"));
    // Active on the issue date: adhered on or before it and not yet out. For a receivable issued
    // on 10 March, an exit on 10 March leaves the vehicle out and an exit on 11 March keeps it in.
    ComandoPreparado veiculos(dmSYS->SQLConn,
                              QStringLiteral("SELECT CODVEICULO, CODVENDEDOR, VALORMENSALIDADE2 FROM VW_VEICULO WHERE ID_CLIFOR = ? "
                                             "AND DTADESAO <= ? AND (DTSAIDA IS NULL OR DTSAIDA > ?)"));
    ComandoPreparado grava(dmSYS->SQLConn, QStringLiteral("INSERT INTO COP_COMISSAO (ID_COMISSAO, ID_CONTA, CODVEICULO, ID_FUNCIONARIO, "
                                                          "MENSALIDADE, MENSALIDADE_BOLETA) VALUES (?, ?, ?, ?, ?, ?)"));
    // Keys start again at 1 in each run, which cannot collide because the table was emptied in
    // this same transaction.
    int chave = 0;
    // Receivables without the fee, or whose member had no active vehicle, add no rows. A run may
    // therefore end normally with an empty table; the exception above covers just the case of no
    // receivables at all.
    for (const ContaComissao& c : lidas) {
        if (registro) registro(c.nome);
        QSqlQuery& r = rateio.executa({c.id, planoMensalidade});
        if (!r.next()) continue;   // no monthly fee in this receivable
        // Kept as the raw value and written unchanged to MENSALIDADE_BOLETA. It is the fee of the
        // whole receivable, so a member with three vehicles gets the same figure on three rows,
        // while MENSALIDADE is the vehicle's own.
        const QVariant boleta = r.value(0);
        // The issue date is bound twice, for the adhesion test and for the exit test.
        QSqlQuery& v = veiculos.executa({c.cliente, c.emissao, c.emissao});
        struct VeiculoComissao {
            int cod, vendedor;
            QVariant mensalidade;
        };
        // The vehicles are gathered first, so their cursor has been read through before the
        // inserts of this member run.
        QList<VeiculoComissao> doCliente;
        while (v.next()) doCliente << VeiculoComissao{v.value(0).toInt(), v.value(1).toInt(), v.value(2)};
        for (const VeiculoComissao& x : doCliente) {
            // A filter of 0 or less means every salesman. The test is on the vehicle's salesman,
            // so one receivable can yield rows for some of the member's vehicles and not for
            // others.
            if (f.vendedor > 0 && x.vendedor != f.vendedor) continue;
            // A vehicle without a salesman gets a typed NULL in ID_FUNCIONARIO, and LinhasComissao
            // leaves such rows out. The fee is rounded to the cent with ties to even, so 10.125 is
            // stored as 10.12, and passed as SQL text at two decimals.
            grava.executa({++chave, c.id, x.cod, x.vendedor > 0 ? QVariant(x.vendedor) : QVariant(QMetaType(QMetaType::Int)),
                           Arredonda(MoedaDe(x.mensalidade), 2, Desempate::Par).paraTextoSql(2), boleta});
        }
    }
    // The deletion and the new rows become permanent together here.
    t.commit();
}

// Reads what the last MontaComissao left in COP_COMISSAO, so that must run first. The join to the
// employee is an inner one, while the vehicle is joined from the left: a row whose vehicle is not
// in the view still counts, with its vehicle fields blank.
QList<LinhaComissao> LinhasComissao()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_FUNCIONARIO, F.NOME, F.COMISSAOSERVICO, C.MENSALIDADE, V.PLACA, V.MODELO, V.MARCA, "
                                                "V.ANO, V.NOME, V.DTADESAO FROM COP_COMISSAO C "
                                                "JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = C.ID_FUNCIONARIO "
                                                "LEFT JOIN VW_VEICULO V ON V.CODVEICULO = C.CODVEICULO "
                                                "WHERE NOT C.ID_FUNCIONARIO IS NULL ORDER BY F.NOME, V.NOME, V.PLACA"));
    QList<LinhaComissao> r;
    while (q.next()) {
        LinhaComissao l;
        l.idFuncionario = q.value(0).toInt();
        l.funcionario = q.value(1).toString().trimmed();
        const Currency taxa = MoedaDe(q.value(2));
        l.mensalidade = MoedaDe(q.value(3));
        // Commission is fee × rate / 100 at two decimals, ties to even: 85.50 at 3 percent is
        // 2.565 and becomes 2.56. Rounding happens vehicle by vehicle, so the totals add rounded
        // values. A rate or fee that is zero or negative gives no commission.
        l.comissao = taxa > Currency() && l.mensalidade > Currency() ? Proporcional(l.mensalidade, taxa, Currency(100), 2, Desempate::Par)
                                                                    : Currency();
        l.placa = q.value(4).toString().trimmed();
        l.modelo = q.value(5).toString().trimmed();
        l.marca = q.value(6).toString().trimmed();
        l.ano = q.value(7).toString().trimmed();
        l.proprietario = q.value(8).toString().trimmed();
        l.adesao = q.value(9).toDate();
        r << l;
    }
    return r;
}

// Prints rows already read. The filter supplies the period text and the page break per salesman
// but selects nothing, so it has to be the one MontaComissao was given.
Relatorio::Documento RelatorioComissao(const QList<LinhaComissao>& linhas, const FiltroComissao& f)
{
    using namespace Relatorio;
    // MENSALIDADE and COMISSAO stay as Currency, because the same column is both formatted in the
    // detail and summed in the feet.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ID"), QStringLiteral("FUNCIONARIO"), QStringLiteral("PLACA"),
                                                             QStringLiteral("MODELO"), QStringLiteral("MARCA"), QStringLiteral("ANO"),
                                                             QStringLiteral("ADESAO"), QStringLiteral("MENSALIDADE"), QStringLiteral("COMISSAO"),
                                                             QStringLiteral("PROPRIETARIO")});
    for (const LinhaComissao& l : linhas)
        dados->acrescenta({l.idFuncionario, l.funcionario, l.placa, l.modelo, l.marca, l.ano, dataRelCoop(l.adesao, QStringLiteral("dd/MM/yy")),
                           QVariant::fromValue(l.mensalidade), QVariant::fromValue(l.comissao), l.proprietario});
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relatório da Comissão"), true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    d.bandaTitulo.altura = 6;
    d.bandaTitulo.texto({0, 0, w, 5}, QStringLiteral("Período: ") + dataRelCoop(f.de) + QStringLiteral(" à ") + dataRelCoop(f.ate)).negrito().tamanho(9);
    Grupo g;
    // Breaks on the employee's number, so two people with the same name are not taken for one
    // group.
    g.campoQuebra = QStringLiteral("ID");
    g.novaPagina = f.paginaPorVendedor;
    // A salesman whose rows run over to another page gets the name and the column titles again
    // there.
    g.repeteCabecalho = true;
    g.cabecalho.altura = 12;
    g.cabecalho.expressao({0, 0, w, 6}, [](const Contexto& c) {
                   return c.valor(QStringLiteral("ID")).toString() + QStringLiteral(" - ") + c.valor(QStringLiteral("FUNCIONARIO")).toString();
               })
        .negrito()
        .tamanho(10);
    // One description per column drives both its heading and its detail cell, which keeps the two
    // aligned.
    struct ColunaComissao {
        const char* campo;
        const char* titulo;
        double x, largura;
        bool direita;
    };
    // Positions are absolute, with x + largura meeting the next x, as in 106 + 22 = 128. The last
    // column takes what remains of the width. The feet repeat the positions 106 and 128 as
    // literals, so moving either amount column means changing them there too.
    const ColunaComissao colunas[] = {{"PLACA", "Placa", 0, 18, false},         {"MODELO", "Modelo", 18, 32, false},
                                      {"MARCA", "Marca", 50, 22, false},        {"ANO", "Ano/Modelo", 72, 18, false},
                                      {"ADESAO", "Adesão", 90, 16, false},      {"MENSALIDADE", "Mensalidade", 106, 22, true},
                                      {"COMISSAO", "Comissão", 128, 20, true}, {"PROPRIETARIO", "Proprietário", 150, w - 150, false}};
    d.detalhe.altura = 4.5;
    // The titles have accents and are decoded as UTF-8; the field names are plain ASCII. The
    // number mask goes to the right-aligned columns, which here are exactly the two amounts.
    for (const ColunaComissao& c : colunas) {
        g.cabecalho.texto({c.x, 6.5, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8).alinha(c.direita ? DireitaRelCoop
                                                                                                                     : Alinhamento::Esquerda);
        d.detalhe.campo({c.x, 0, c.largura, 4.5}, QString::fromLatin1(c.campo), c.direita ? QStringLiteral("#,##0.00") : QString())
            .tamanho(8)
            .alinha(c.direita ? DireitaRelCoop : Alinhamento::Esquerda);
    }
    g.rodape.altura = 7;
    g.rodape.texto({60, 1, 40, 5}, QStringLiteral("Total:")).negrito().tamanho(9).alinha(DireitaRelCoop);
    g.rodape.soma({106, 1, 22, 5}, QStringLiteral("MENSALIDADE"), Escopo::Grupo, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    g.rodape.soma({128, 1, 20, 5}, QStringLiteral("COMISSAO"), Escopo::Grupo, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    // Added after the loop above has put the headings into g: push_back takes a copy, and later
    // changes to g would not reach the report.
    d.grupos.push_back(g);
    d.resumo.altura = 8;
    d.resumo.linha({0, 1}, {w, 1});
    d.resumo.texto({60, 2, 40, 5}, QStringLiteral("Total Geral:")).negrito().tamanho(9).alinha(DireitaRelCoop);
    // Same positions as in the group foot, with the scope widened from the group to the whole
    // report.
    d.resumo.soma({106, 2, 22, 5}, QStringLiteral("MENSALIDADE"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    d.resumo.soma({128, 2, 20, 5}, QStringLiteral("COMISSAO"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    return diagrama(d);
}

// The names a user can choose from for RelatorioAdicionais. The literal category name is drawn
// through one row of GER_ESPECIE, since the SELECT needs a table. UNION drops duplicates, so a
// name also found in the view is listed once.
QStringList NomesAdicionais()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CAST('VALOR ADICIONAL POR CATEGORIA' AS VARCHAR(50)) FROM GER_ESPECIE "
                                                "WHERE GER_ESPECIE.CODESPECIE = 1 UNION SELECT DISTINCT NOME FROM VW_VEICULO_ADICIONAL"));
    QStringList r;
    // A NULL name is skipped, so the list has no blank entry for it; an empty name passed to
    // RelatorioAdicionais means all of them.
    while (q.next())
        if (!q.value(0).isNull()) r << q.value(0).toString().trimmed();
    return r;
}

// Lists the extras with a value above zero, grouped by name, with a count and a total for each
// group and for the report. A blank name brings every extra; otherwise the match is on the exact
// trimmed name.
Relatorio::Documento RelatorioAdicionais(const QString& nome)
{
    using namespace Relatorio;
    QString sql = QStringLiteral("SELECT PROPRIETARIO, PLACA, DTADESAO, NOME, VALOR, MODELO, MARCA FROM VW_VEICULO_ADICIONAL WHERE VALOR > 0 ");
    QVariantList v;
    if (!nome.trimmed().isEmpty()) {
        sql += QStringLiteral("AND NOME = ? ");
        v << nome.trimmed();
    }
    // The order is added after the optional condition and starts with NOME, because the group
    // below breaks on that field.
    QSqlQuery q = dmSYS->Executa(sql + QStringLiteral("ORDER BY NOME, PROPRIETARIO"), v);
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("NOME"), QStringLiteral("PLACA"), QStringLiteral("PROPRIETARIO"),
                                                             QStringLiteral("MARCA"), QStringLiteral("MODELO"), QStringLiteral("ADESAO"),
                                                             QStringLiteral("VALOR")});
    while (q.next())
        dados->acrescenta({q.value(3).toString().trimmed(), q.value(1).toString().trimmed(), q.value(0).toString().trimmed(),
                           q.value(6).toString().trimmed(), q.value(5).toString().trimmed(), dataRelCoop(q.value(2).toDate(), QStringLiteral("dd/MM/yy")),
                           QVariant::fromValue(MoedaDe(q.value(4)))});
    // The layout's own heading: no logo.
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relatório dos Associados"), false);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    Grupo g;
    g.campoQuebra = QStringLiteral("NOME");
    g.repeteCabecalho = true;
    g.cabecalho.altura = 12;
    g.cabecalho.campo({0, 0, w, 6}, QStringLiteral("NOME")).negrito().tamanho(10);
    struct ColunaAdicional {
        const char* campo;
        const char* titulo;
        double x, largura;
    };
    const ColunaAdicional colunas[] = {{"PLACA", "Placa", 0, 18},        {"PROPRIETARIO", "Proprietário", 18, 55}, {"MARCA", "Marca", 73, 22},
                                       {"MODELO", "Modelo", 95, 30},     {"ADESAO", "Adesão", 125, 16},            {"NOME", "Adicional", 141, 27},
                                       {"VALOR", "Valor", 168, w - 168}};
    d.detalhe.altura = 4.5;
    for (const ColunaAdicional& c : colunas) {
        // The one numeric column: the test decides its alignment and its mask, the others being
        // text already.
        const bool valor = QLatin1String(c.campo) == QLatin1String("VALOR");
        g.cabecalho.texto({c.x, 6.5, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8).alinha(valor ? DireitaRelCoop
                                                                                                            : Alinhamento::Esquerda);
        d.detalhe.campo({c.x, 0, c.largura, 4.5}, QString::fromLatin1(c.campo), valor ? QStringLiteral("#,##0.00") : QString())
            .tamanho(8)
            .alinha(valor ? DireitaRelCoop : Alinhamento::Esquerda);
    }
    g.rodape.altura = 7;
    g.rodape.texto({0, 1, 40, 5}, QStringLiteral("Total de Veículos:")).negrito().tamanho(9);
    g.rodape.contagem({40, 1, 20, 5}, Escopo::Grupo).negrito().tamanho(9);
    g.rodape.texto({120, 1, 30, 5}, QStringLiteral("Valor Total:")).negrito().tamanho(9).alinha(DireitaRelCoop);
    g.rodape.soma({150, 1, w - 150, 5}, QStringLiteral("VALOR"), Escopo::Grupo, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    d.grupos.push_back(g);
    d.resumo.altura = 8;
    d.resumo.linha({0, 1}, {w, 1});
    d.resumo.texto({0, 2, 40, 5}, QStringLiteral("Total de Veículos:")).negrito().tamanho(9);
    d.resumo.contagem({40, 2, 20, 5}, Escopo::Relatorio).negrito().tamanho(9);
    d.resumo.texto({120, 2, 30, 5}, QStringLiteral("Valor Total:")).negrito().tamanho(9).alinha(DireitaRelCoop);
    d.resumo.soma({150, 2, w - 150, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(DireitaRelCoop);
    return diagrama(d);
}

// Lays out the definition in one go. The definition has its own function, so a caller can also
// take it before it is laid out.
Relatorio::Documento ExtratoClientes(const QDate& vencimento, int idCliFor, bool paginaPorCliente)
{
    return Relatorio::diagrama(DefinicaoExtratoClientes(vencimento, idCliFor, paginaPorCliente));
}

// One data row for each vehicle of the member in each claim or reserve-fund instalment charged in
// a receivable due on that date. Rows nest by member and then by plate, and both levels total the
// vehicle's share. A member id of 0 or less brings all members.
Relatorio::Definicao DefinicaoExtratoClientes(const QDate& vencimento, int idCliFor, bool paginaPorCliente)
{
    using namespace Relatorio;
    const ParametrosLidos p({QStringLiteral("CP_PC_VALFIXO"), QStringLiteral("CP_PC_MENSALID")});
    // The two subqueries pick the fixed value and the monthly fee out of the receivable, one row
    // at most, and give NULL where the receivable has none. The claim's own member is joined from
    // the left, because a claim may have nobody registered as its cause.
    QString sql = QStringLiteral(
        "SELECT CF.NOME, CF.ID_CLIFOR, V.PLACA, SV.COTAS, S.VALORPORCOTA, S.NUMSINISTRO, S.NUMPARCELA, S.TIPO, CS.NOME, S.NUMERO_BO, "
        "C.VALOR, (SELECT FIRST 1 PF.VALOR FROM CNT_CONTAPCCC PF WHERE PF.ID_CONTA = C.ID_CONTA AND PF.CODPLANOCONTA = ?), "
        "(SELECT FIRST 1 PM.VALOR FROM CNT_CONTAPCCC PM WHERE PM.ID_CONTA = C.ID_CONTA AND PM.CODPLANOCONTA = ?), C.ID_CONTA "
        "FROM VW_CONTAS C JOIN COP_SINISTRO_CLIENTE SC ON SC.ID_CONTA = C.ID_CONTA AND SC.ID_CONTA > 0 "
        "JOIN COP_SINISTRO S ON S.ID_SINISTRO = SC.ID_SINISTRO JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = SC.ID_CLIFOR "
        "LEFT JOIN CLF_CLIFOR CS ON CS.ID_CLIFOR = S.ID_CLIFOR "
        "JOIN COP_SINISTRO_VEICULO SV ON SV.ID_SINISTRO = SC.ID_SINISTRO AND SV.ID_CLIFOR = SC.ID_CLIFOR "
        "JOIN COP_VEICULO V ON V.CODVEICULO = SV.CODVEICULO "
        "WHERE C.DTVENCIMENTO = ? AND (C.STATUS IS NULL OR C.STATUS <> 'E')");
    // The account codes come first because their placeholders are in the select list, ahead of the
    // date in the WHERE; a new placeholder has to respect that textual order.
    QVariantList v = {p.Inteiro(QStringLiteral("CP_PC_VALFIXO")), p.Inteiro(QStringLiteral("CP_PC_MENSALID")), vencimento};
    if (idCliFor > 0) {
        sql += QStringLiteral(" AND SC.ID_CLIFOR = ?");
        v << idCliFor;
    }
    // The sort follows the group levels: member name, then id to keep namesakes apart, then plate.
    QSqlQuery q = dmSYS->Executa(sql + QStringLiteral(" ORDER BY CF.NOME, CF.ID_CLIFOR, V.PLACA, S.NUMSINISTRO, S.NUMPARCELA"), v);
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("CLIENTE"), QStringLiteral("NOME"), QStringLiteral("PLACA"),
                                                             QStringLiteral("COTAS"), QStringLiteral("VLCOTA"), QStringLiteral("VALORPLACA"),
                                                             QStringLiteral("BO"), QStringLiteral("REFERENTE"), QStringLiteral("VALORCONTA"),
                                                             QStringLiteral("PARTICIPACAO"), QStringLiteral("MENSALIDADE")});
    while (q.next()) {
        const Currency cotas = MoedaDe(q.value(3));
        // Read as double because the value per quota can have more decimals than money. For 2
        // quotas at 33.3333 the product is 66.6666 and the share becomes 66.67. The column itself
        // is printed at four decimals.
        const double porCota = q.value(4).toDouble();
        // The vehicle's share: its quotas times the claim's value per quota, to the cent as printed.
        const Currency placa = Multiplica(cotas, porCota, 2, Desempate::Par);
        // Type R is a reserve-fund instalment, which has a fixed description; other rows name the
        // member who caused the claim, blank when there is none.
        const QString referente = q.value(7).toString().trimmed() == QLatin1String("R") ? QStringLiteral("FUNDO RESERVA") : q.value(8).toString().trimmed();
        // CLIENTE joins name and id, so two members with the same name stay in separate groups
        // while the heading prints the name alone. VALORCONTA, PARTICIPACAO and MENSALIDADE belong
        // to the receivable and repeat on each of its rows; they go in as text and are printed
        // once in the foot, not summed.
        dados->acrescenta({QStringLiteral("%1 %2").arg(q.value(0).toString().trimmed()).arg(q.value(1).toInt()), q.value(0).toString().trimmed(),
                           q.value(2).toString().trimmed(), valorRelCoop(cotas), FormataFloat(QStringLiteral("#,##0.0000"), porCota),
                           QVariant::fromValue(placa), q.value(9).toString().trimmed(), referente, valorRelCoop(MoedaDe(q.value(10))),
                           valorRelCoop(MoedaDe(q.value(11))), valorRelCoop(MoedaDe(q.value(12)))});
    }
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relação de Mensalidade e Rateio"), true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    d.bandaTitulo.altura = 6;
    d.bandaTitulo.texto({0, 0, w, 5}, QStringLiteral("Extrato da Boleta do dia ") + dataRelCoop(vencimento)).negrito().tamanho(9);
    struct ColunaExtrato {
        const char* campo;
        const char* titulo;
        double x, largura;
        bool direita;
    };
    const ColunaExtrato colunas[] = {{"PLACA", "Placa", 0, 20, false},      {"COTAS", "Cotas", 20, 18, true},
                                     {"VLCOTA", "Vl.Cota", 38, 24, true},   {"VALORPLACA", "Vlr.Rateio", 62, 24, true},
                                     {"BO", "Nº Ocor.", 90, 25, false},     {"REFERENTE", "Referente à", 115, w - 115, false}};
    Grupo cliente;
    cliente.campoQuebra = QStringLiteral("CLIENTE");
    cliente.novaPagina = paginaPorCliente;
    cliente.cabecalho.altura = 12;
    cliente.cabecalho.campo({0, 0, w, 6}, QStringLiteral("NOME")).negrito().tamanho(10);
    for (const ColunaExtrato& c : colunas)
        cliente.cabecalho.texto({c.x, 6.5, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8).alinha(c.direita ? DireitaRelCoop
                                                                                                                        : Alinhamento::Esquerda);
    cliente.rodape.altura = 12;
    cliente.rodape.texto({0, 1, 40, 5}, QStringLiteral("Total do Cliente:")).negrito().tamanho(8);
    // The last argument ties the sum to a group level, 0 being the member and 1 the plate, in the
    // order in which the groups are added to the definition below.
    cliente.rodape.soma({62, 1, 24, 5}, QStringLiteral("VALORPLACA"), Escopo::Grupo, QStringLiteral("#,##0.00"), 0).negrito().tamanho(8).alinha(DireitaRelCoop);
    cliente.rodape.texto({0, 6, 22, 5}, QStringLiteral("Mensalidade:")).tamanho(8);
    // A plain field, not a sum: the amount is the same on the receivable's rows, and adding it up
    // would multiply it by their number.
    cliente.rodape.campo({22, 6, 22, 5}, QStringLiteral("MENSALIDADE")).tamanho(8).alinha(DireitaRelCoop);
    cliente.rodape.texto({50, 6, 22, 5}, QStringLiteral("Participação:")).tamanho(8);
    cliente.rodape.campo({72, 6, 22, 5}, QStringLiteral("PARTICIPACAO")).tamanho(8).alinha(DireitaRelCoop);
    cliente.rodape.texto({100, 6, 14, 5}, QStringLiteral("Total:")).negrito().tamanho(8);
    cliente.rodape.campo({114, 6, 24, 5}, QStringLiteral("VALORCONTA")).negrito().tamanho(8).alinha(DireitaRelCoop);
    Grupo placa;
    placa.campoQuebra = QStringLiteral("PLACA");
    placa.rodape.altura = 5;
    placa.rodape.texto({0, 0, 12, 4.5}, QStringLiteral("Placa:")).tamanho(8);
    placa.rodape.campo({12, 0, 20, 4.5}, QStringLiteral("PLACA")).tamanho(8);
    placa.rodape.soma({62, 0, 24, 4.5}, QStringLiteral("VALORPLACA"), Escopo::Grupo, QStringLiteral("#,##0.00"), 1).tamanho(8).alinha(DireitaRelCoop);
    // The outer level goes in first. Swapping these two lines would invert the nesting and no
    // longer fit the levels 0 and 1 used by the sums.
    d.grupos.push_back(cliente);
    d.grupos.push_back(placa);
    d.detalhe.altura = 4.5;
    // VALORPLACA is the one column kept as Currency here and so the one that needs a mask; the
    // other right-aligned columns were formatted when the row was added.
    for (const ColunaExtrato& c : colunas)
        d.detalhe.campo({c.x, 0, c.largura, 4.5}, QString::fromLatin1(c.campo), c.direita && QLatin1String(c.campo) == QLatin1String("VALORPLACA")
                                                                                   ? QStringLiteral("#,##0.00")
                                                                                   : QString())
            .tamanho(8)
            .alinha(c.direita ? DireitaRelCoop : Alinhamento::Esquerda);
    return d;
}

// Vehicles whose adhesion falls within the period, both ends included. A group of 0 or less does
// not restrict, and an `ordem` that is not a known column falls back to the adhesion date.
QList<LinhaAdesao> Adesoes(const QDate& de, const QDate& ate, FiltroAdesao filtro, int grupo, const QString& ordem)
{
    QString sql = QStringLiteral("SELECT CODCF, NOME, DTCADASTRO, PLACA, DTADESAO, MARCA, MODELO, DTSAIDA, CHASSIS, COR, VALORVEICULO, "
                                 "QTEMENSALIDADE, VALORADESAO, TIPOAGREGADO, VALORAGREGADO FROM VW_VEICULO "
                                 "WHERE DTADESAO >= ? AND DTADESAO <= ?");
    QVariantList v = {de, ate};
    // NULL is accepted explicitly because a comparison with NULL is not true in SQL, and such
    // vehicles would otherwise be missing from the new ones. A filter other than these two adds no
    // condition.
    if (filtro == FiltroAdesao::Novas) sql += QStringLiteral(" AND (SUBSTITUIDO <> 'S' OR SUBSTITUIDO IS NULL)");
    else if (filtro == FiltroAdesao::Substituidos) sql += QStringLiteral(" AND (SUBSTITUIDO = 'S' AND NOT SUBSTITUIDO IS NULL)");
    if (grupo > 0) {
        sql += QStringLiteral(" AND CODGRUVEICULO = ?");
        v << grupo;
    }
    // The order: a column the grid offers, else the adhesion date.
    static const QStringList ordenaveis = {QStringLiteral("CODCF"),  QStringLiteral("NOME"),    QStringLiteral("DTCADASTRO"), QStringLiteral("PLACA"),
                                           QStringLiteral("DTADESAO"), QStringLiteral("MARCA"), QStringLiteral("MODELO"),     QStringLiteral("DTSAIDA"),
                                           QStringLiteral("CHASSIS"), QStringLiteral("COR"),    QStringLiteral("VALORVEICULO"), QStringLiteral("QTEMENSALIDADE"),
                                           QStringLiteral("VALORADESAO"), QStringLiteral("TIPOAGREGADO"), QStringLiteral("VALORAGREGADO")};
    // The column name becomes part of the SQL text, since ORDER BY cannot take it as a bound
    // value, so just the names in the list above are let through.
    sql += QStringLiteral(" ORDER BY ") + (ordenaveis.contains(ordem) ? ordem : QStringLiteral("DTADESAO"));
    QSqlQuery q = ExecutaNoPainelSql(sql, v, true);
    QList<LinhaAdesao> r;
    // Values are fetched by position: a column inserted in the middle of the SELECT shifts the
    // indexes after it.
    while (q.next()) {
        LinhaAdesao l;
        l.codCf = q.value(0).toInt();
        l.proprietario = q.value(1).toString().trimmed();
        l.inscricao = q.value(2).toDate();
        l.placa = q.value(3).toString().trimmed();
        l.adesao = q.value(4).toDate();
        l.marca = q.value(5).toString().trimmed();
        l.modelo = q.value(6).toString().trimmed();
        l.saida = q.value(7).toDate();
        l.chassi = q.value(8).toString().trimmed();
        l.cor = q.value(9).toString().trimmed();
        l.valorVeiculo = MoedaDe(q.value(10));
        l.qtMensalidade = MoedaDe(q.value(11));
        l.valorAdesao = MoedaDe(q.value(12));
        l.tipoAgregado = q.value(13).toString().trimmed();
        l.valorAgregado = MoedaDe(q.value(14));
        r << l;
    }
    return r;
}

// Prints the rows it is given, in their order. The dates and `filtro` are used for the title alone
// and select nothing, so they must describe the same query that produced the rows.
Relatorio::Documento RelatorioAdesoes(const QList<LinhaAdesao>& linhas, const QDate& de, const QDate& ate, const QString& filtro)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("PROPRIETARIO"), QStringLiteral("PLACA"), QStringLiteral("VALOR"),
                                                             QStringLiteral("INSCRICAO"), QStringLiteral("ADESAO"), QStringLiteral("MARCA"),
                                                             QStringLiteral("VALORADESAO"), QStringLiteral("MODELO")});
    // The two blanks in front of the model match those of its heading and keep it apart from the
    // right-aligned amount before it.
    for (const LinhaAdesao& l : linhas)
        dados->acrescenta({l.proprietario, l.placa, QVariant::fromValue(l.valorVeiculo), dataRelCoop(l.inscricao, QStringLiteral("dd/MM/yy")),
                           dataRelCoop(l.adesao, QStringLiteral("dd/MM/yy")), l.marca, QVariant::fromValue(l.valorAdesao),
                           QStringLiteral("  ") + l.modelo});
    // The period month first, as the heading has always shown it.
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relatório de Adesões - Período de ") + dataRelCoop(de, QStringLiteral("MM/dd/yy")) +
                                            QStringLiteral(" a ") + dataRelCoop(ate, QStringLiteral("MM/dd/yy")) + QStringLiteral(" (") + filtro +
                                            QLatin1Char(')'),
                                        true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    const auto dir = DireitaRelCoop;
    // The first seven widths add up to 157 (45 + 16 + 20 + 18 + 16 + 20 + 22), and the model takes
    // the rest. Changing a width means changing that 157 as well.
    ModeloRelatorio::Colunas(d, {{"PROPRIETARIO", "Proprietário", 45}, {"PLACA", "Placa", 16}, {"VALOR", "Valor", 20, "#,##0.00", dir},
                                 {"INSCRICAO", "Inscrição", 18, "", Alinhamento::Centro}, {"ADESAO", "Dt.Adesão", 16}, {"MARCA", "Marca", 20},
                                 {"VALORADESAO", "Valor Adesão", 22, "#,##0.00", dir}, {"MODELO", "  Modelo", w - 157}});
    d.resumo.altura = 13;
    d.resumo.linha({0, 1}, {w, 1});
    d.resumo.texto({0, 2, 60, 5}, QStringLiteral("Vl.Total Veículos::")).negrito().tamanho(9);
    // The box ends at 81, the right edge of the vehicle value column (45 + 16 + 20), so the total
    // sits under the figures it adds.
    d.resumo.soma({45, 2, 36, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(dir);
    d.resumo.texto({0, 7, 60, 5}, QStringLiteral("Vl.Total Adesão:")).negrito().tamanho(9);
    d.resumo.soma({45, 7, 36, 5}, QStringLiteral("VALORADESAO"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(9).alinha(dir);
    return diagrama(d);
}

namespace {

// The member list read a row at a time (each vehicle with its extras), the totals of the foot
// added as the rows go by: the whole list and the preview read in packets share it.
class LeitorAssociados {
public:
    // Runs the main query and sets the title and subtitle at once; the rows are then fetched one
    // at a time by proxima.
    explicit LeitorAssociados(const FiltroAssociados& f);
    // The next row; false after the last, when the totals are complete.
    bool proxima(LinhaAssociado& l);
    Associados resumo;   // headings and totals; no rows

private:
    // Percentages of the vehicle's value, for the fee and for the fixed part. Zero turns the
    // computation off: the fee is then the stored one and the fixed part stays unset.
    double m_percMensalidade = 0, m_percFixo = 0;
    // The extra to be added up for each vehicle; 0 adds all of them.
    int m_adicional = 0;
    // Emptied after the last row, which also marks the reader as finished.
    std::optional<QSqlQuery> m_q;
    // Runs once per row with a new vehicle, so it is prepared once and kept for the life of the
    // reader.
    std::unique_ptr<ComandoPreparado> m_adicionais;
    // Member ids already met. A member with several vehicles appears on several rows but counts
    // once in the foot.
    QSet<int> m_membros;
};

LeitorAssociados::LeitorAssociados(const FiltroAssociados& f) : m_adicional(f.adicional)
{
    const ParametrosLidos p({QStringLiteral("CP_PERC_MENSALIDADE"), QStringLiteral("CP_PERC_VALFIXO")});
    m_percMensalidade = Currency::deTextoOuZero(p[QStringLiteral("CP_PERC_MENSALIDADE")].Texto()).toDouble();
    m_percFixo = Currency::deTextoOuZero(p[QStringLiteral("CP_PERC_VALFIXO")].Texto()).toDouble();
    // Inactive members are filtered by their exit date, whatever date kind was chosen.
    const QString coluna = f.inativos ? QStringLiteral("DTSAIDA") : f.porAdesao ? QStringLiteral("DTADESAO") : QStringLiteral("DTCADASTRO");
    // Members of kinds C and A with a vehicle, split by whether the exit date is filled. BETWEEN
    // includes both ends of the period.
    QString where = QStringLiteral(" WHERE NOT CODVEICULO IS NULL AND (TIPOCLIFOR = 'C' OR TIPOCLIFOR = 'A') AND ") +
                    (f.inativos ? QStringLiteral("(NOT DTSAIDA IS NULL)") : QStringLiteral("DTSAIDA IS NULL")) + QStringLiteral(" AND ") + coluna +
                    QStringLiteral(" BETWEEN ? AND ?");
    // Must stay in step with the placeholders in `where`: the two dates come first, and the
    // filters below append condition and value together.
    QVariantList v = {f.de, f.ate};
    QString titulo2;
    // Adds one optional filter to the condition, to the values and to the subtitle in the same
    // call, so the three cannot drift apart. A key of 0 or less means no filter. `campo` goes into
    // the SQL text and comes from the literals in the calls below.
    auto filtro = [&](int chave, const char* campo, const QString& rotulo, const QString& texto) {
        if (chave <= 0) return;
        where += QStringLiteral(" AND %1 = ?").arg(QLatin1String(campo));
        v << chave;
        titulo2 += rotulo + texto + QStringLiteral(" - ");
    };
    filtro(f.cliente, "ID_CLIFOR", QStringLiteral("Cliente:"), f.nomeCliente);
    filtro(f.modelo, "CODMODELO", QStringLiteral("Veículo:"), f.textoModelo);
    filtro(f.grupo, "CODGRUVEICULO", QStringLiteral("Grupo:"), f.nomeGrupo);
    filtro(f.vendedor, "CODVENDEDOR", QStringLiteral("Vendedor:"), f.apelidoVendedor);
    if (f.semSubstituidos) where += QStringLiteral(" AND (SUBSTITUIDO <> 'S' OR SUBSTITUIDO IS NULL) ");
    // The member kind of the register, beside the vehicle view.
    const QString fonte = QStringLiteral(" FROM (SELECT V.*, C.TIPO AS TIPOCLIFOR FROM VW_VEICULO V JOIN CLF_CLIFOR C ON C.ID_CLIFOR = V.ID_CLIFOR) V");
    // Sorted by name and code because the report breaks on those two together. Column positions in
    // this SELECT are the indexes used by proxima.
    m_q.emplace(ExecutaNoPainelSql(QStringLiteral("SELECT ID_CLIFOR, CODCF, NOME, PLACA, MODELO, MARCA, ANO, COR, TIPO, DTADESAO, DTSAIDA, COTAS, "
                                            "VALORADESAO, VALORAGREGADO, VALORVEICULO, QTEMENSALIDADE, VALORMENSALIDADE, CODVEICULO") +
                                 fonte + where + QStringLiteral(" ORDER BY NOME, CODCF, PLACA"),
                             v, true));
    // A SUM without GROUP BY returns one row even for a vehicle without extras, with NULL as its
    // value.
    QString sqlAdicional = QStringLiteral("SELECT SUM(VALOR) FROM COP_VALOR_ADICIONAL WHERE CODVEICULO = ?");
    if (m_adicional > 0) sqlAdicional += QStringLiteral(" AND CODADICIONAL = ?");
    m_adicionais = std::make_unique<ComandoPreparado>(dmSYS->SQLConn, sqlAdicional);
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // Dropping the first two letters of the column turns DTSAIDA into "saida", so the title reads
    // "Dt.saida entre" and names the date that was really filtered.
    resumo.titulo = (f.inativos ? QStringLiteral("Clientes Inativos") : QStringLiteral("Clientes Ativos")) + QStringLiteral(" - Dt.") +
                    coluna.toLower().mid(2) + QStringLiteral(" entre ") + f.de.toString(formato) + QStringLiteral(" e ") + f.ate.toString(formato);
    resumo.subtitulo = titulo2;
}

// Fills `l` and adds the row to the running totals. Reading the rows and totalling them are one
// step, so a caller that stops early leaves the totals partial and the member count and fixed part
// not set.
bool LeitorAssociados::proxima(LinhaAssociado& l)
{
    // Further calls after the end return false again and leave the totals as they are.
    if (!m_q) return false;
    // This reference points into m_q, so it must not be used once m_q has been reset below.
    QSqlQuery& q = *m_q;
    if (!q.next()) {
        // The last row: the member count and the fixed part of the vehicles' total.
        m_q.reset();
        // The number of distinct ids, not of rows. The fixed part that follows is a percentage of
        // the finished vehicle total, such as 1.5 percent of 200,000.00 giving 3,000.00, and
        // therefore cannot be worked out earlier.
        resumo.clientes = int(m_membros.size());
        if (m_percFixo > 0 && resumo.totalVeiculos > Currency())
            resumo.valorFixo = Currency::deDouble(resumo.totalVeiculos.toDouble() * m_percFixo / 100);
        return false;
    }
    // Callers reuse the same variable for successive rows, so it is cleared before being filled.
    l = LinhaAssociado();
    l.idCliFor = q.value(0).toInt();
    l.codCf = q.value(1).toInt();
    l.nome = q.value(2).toString().trimmed();
    l.placa = q.value(3).toString().trimmed();
    l.modelo = q.value(4).toString().trimmed();
    l.marca = q.value(5).toString().trimmed();
    l.ano = q.value(6).toString().trimmed();
    l.cor = q.value(7).toString().trimmed();
    l.tipo = q.value(8).toString().trimmed();
    l.adesao = q.value(9).toDate();
    l.saida = q.value(10).toDate();
    l.cotas = MoedaDe(q.value(11));
    l.valorAdesao = MoedaDe(q.value(12));
    l.valorAgregado = MoedaDe(q.value(13));
    l.valorVeiculo = MoedaDe(q.value(14));
    l.qtMensalidade = MoedaDe(q.value(15));
    // The fee: the stored one, or the percentage of the vehicle's value (not rounded).
    l.mensalidade = m_percMensalidade > 0 ? Currency::deDouble(l.valorVeiculo.toDouble() * m_percMensalidade / 100) : MoedaDe(q.value(16));
    // The vehicle first and then the chosen extra, following the placeholders; the second value
    // goes in under the same condition that added its placeholder in the constructor.
    QVariantList va = {q.value(17)};
    if (m_adicional > 0) va << m_adicional;
    // The result belongs to the shared statement, so it is read before the next row executes it
    // again.
    QSqlQuery& x = m_adicionais->executa(va);
    l.adicionais = x.next() ? MoedaDe(x.value(0)) : Currency();
    m_membros.insert(l.idCliFor);
    // For a vehicle worth 12,345.00 at 0.35 percent the row carries 43.2075, while the fee total
    // takes 43.21.
    resumo.totalVeiculos += l.valorVeiculo;
    // The fee total adds each vehicle's percentage cast to two decimals.
    resumo.totalMensalidade += m_percMensalidade > 0 ? Arredonda(l.mensalidade, 2, Desempate::LongeDoZero) : l.mensalidade;
    return true;
}

// The field order acrescentaAssociado writes in. Both data sources are created with it, so a new
// field has to be added here and there at the same position.
const QStringList CamposAssociados = {QStringLiteral("CHAVE"), QStringLiteral("CLIENTE"), QStringLiteral("PLACA"),  QStringLiteral("MODELO"),
                                      QStringLiteral("MARCA"), QStringLiteral("ANO"),     QStringLiteral("ADESAO"), QStringLiteral("SAIDA"),
                                      QStringLiteral("COR"),   QStringLiteral("COTAS"),   QStringLiteral("MENS"),   QStringLiteral("VALOR1"),
                                      QStringLiteral("VALOR2"), QStringLiteral("ADICIONAL"), QStringLiteral("QTMENS")};

void acrescentaAssociado(Relatorio::TabelaMemoria& t, const LinhaAssociado& l, bool comValores)
{
    // The group key joins name and code, so namesakes stay apart; the heading pads the code, 42
    // giving "00042 - " and the name. VALOR1 and VALOR2 carry extras and fee, or vehicle and
    // aggregate value, depending on `comValores`. ADICIONAL and QTMENS are not columns of the
    // layout: they feed the foot sums in either case.
    t.acrescenta({l.nome + QLatin1Char('|') + QString::number(l.codCf), QString::number(l.codCf).rightJustified(5, QLatin1Char('0')) +
                      QStringLiteral(" - ") + l.nome,
                  l.placa, l.modelo, l.marca, l.ano, dataRelCoop(l.adesao, QStringLiteral("dd/MM/yy")), dataRelCoop(l.saida, QStringLiteral("dd/MM/yy")),
                  l.cor, QVariant::fromValue(l.cotas), FormataFloat(QStringLiteral("#0"), l.qtMensalidade),
                  QVariant::fromValue(comValores ? l.adicionais : l.valorVeiculo), QVariant::fromValue(comValores ? l.mensalidade : l.valorAgregado),
                  QVariant::fromValue(l.adicionais), QVariant::fromValue(l.qtMensalidade)});
}

// The layout over the rows of `dados`; the foot's member count and totals are read from `resumo`
// when the foot is laid out, after the last row.
Relatorio::Definicao definicaoAssociados(std::shared_ptr<Relatorio::FonteDados> dados, std::shared_ptr<const Associados> resumo, bool comValores);

} // namespace

// Reads the whole list into memory. The rows are gathered apart from the reader, which keeps
// headings and totals alone.
Associados LeAssociados(const FiltroAssociados& f)
{
    LeitorAssociados leitor(f);
    QList<LinhaAssociado> linhas;
    LinhaAssociado l;
    while (leitor.proxima(l)) linhas << l;
    // Copied after the loop, because the totals are complete only when proxima has returned false.
    Associados a = leitor.resumo;
    a.linhas = linhas;
    return a;
}

Relatorio::Documento RelatorioAssociados(const Associados& a, bool comValores)
{
    return Relatorio::diagrama(DefinicaoAssociados(a, comValores));
}

// Builds the preview without reading the list first: rows are fetched as the source asks for them.
// The title and subtitle are ready at once, since the reader's constructor sets them; the totals
// are not.
Relatorio::Definicao DefinicaoAssociados(const FiltroAssociados& f)
{
    auto leitor = std::make_shared<LeitorAssociados>(f);
    const bool comValores = f.comValores;
    // The reader is captured by shared pointer, so it and its open query live as long as the data
    // source does.
    auto dados = std::make_shared<Relatorio::FontePacotes>(CamposAssociados, [leitor, comValores](Relatorio::TabelaMemoria& t) {
        LinhaAssociado l;
        // A packet has up to 200 rows, and the return value says whether more may follow. With 450
        // rows the packets are 200, 200 and 50, the last returning false with its rows already
        // added. With exactly 400, a third and empty packet ends the reading.
        for (int i = 0; i < 200; ++i) {
            if (!leitor->proxima(l)) return false;
            acrescentaAssociado(t, l, comValores);
        }
        return true;
    });
    // This pointer leads to the reader's own totals while sharing ownership of the whole reader.
    // The layout thus sees the figures grow as rows are read, where a copy taken now would keep
    // them at zero.
    return definicaoAssociados(dados, std::shared_ptr<const Associados>(leitor, &leitor->resumo), comValores);
}

// The same layout over a list already read, whose totals are final.
Relatorio::Definicao DefinicaoAssociados(const Associados& a, bool comValores)
{
    auto dados = std::make_shared<Relatorio::TabelaMemoria>(CamposAssociados);
    for (const LinhaAssociado& l : a.linhas) acrescentaAssociado(*dados, l, comValores);
    // The foot needs just the headings and totals, so the copy held by the report gives up its
    // rows, already converted into the data table.
    auto resumo = std::make_shared<Associados>(a);
    resumo->linhas.clear();
    return definicaoAssociados(dados, resumo, comValores);
}

namespace {

Relatorio::Definicao definicaoAssociados(std::shared_ptr<Relatorio::FonteDados> dados, std::shared_ptr<const Associados> a, bool comValores)
{
    using namespace Relatorio;
    // Title and subtitle are read immediately and must be set before this call; the counts and
    // totals are read later, through the functions in the foot.
    Definicao d = ModeloRelatorio::Novo(a->titulo, true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    if (!a->subtitulo.isEmpty()) {
        d.bandaTitulo.altura = 6;
        d.bandaTitulo.texto({0, 0, w, 5}, a->subtitulo).negrito().tamanho(9);
    }
    Grupo g;
    g.campoQuebra = QStringLiteral("CHAVE");
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0, w, 5}, QStringLiteral("CLIENTE")).negrito().tamanho(9);
    d.grupos.push_back(g);
    // The title is a QString and not a literal because two of the headings depend on `comValores`.
    struct ColunaAssociado {
        const char* campo;
        QString titulo;
        double x, largura;
        bool direita;
        const char* mascara;
    };
    // Columns common to both variants, ending at 143. The next amount starts at 152, and the 9
    // units between hold the fee count when values are shown and stay blank otherwise.
    std::vector<ColunaAssociado> colunas = {{"PLACA", QStringLiteral("Placa"), 0, 16, false, ""},
                                            {"MODELO", QStringLiteral("Descrição"), 16, 30, false, ""},
                                            {"MARCA", QStringLiteral("Marca"), 46, 20, false, ""},
                                            {"ANO", QStringLiteral("Ano/Modelo"), 66, 17, false, ""},
                                            {"ADESAO", QStringLiteral("Adesão"), 83, 15, false, ""},
                                            {"SAIDA", QStringLiteral("Dt.Saída"), 98, 15, false, ""},
                                            {"COR", QStringLiteral("Cor"), 113, 18, false, ""},
                                            {"COTAS", QStringLiteral("Cotas"), 131, 12, true, "#,##0.00"}};
    if (comValores) colunas.push_back({"MENS", QStringLiteral("Mens."), 143, 9, true, ""});
    // VALOR1 and VALOR2 keep their place in both variants; the heading changes here in step with
    // what acrescentaAssociado stored under those names.
    colunas.push_back({"VALOR1", comValores ? QStringLiteral("Vlr.Adicional") : QStringLiteral("Valor Veículo"), 152, 19, true, "#,##0.00"});
    colunas.push_back({"VALOR2", comValores ? QStringLiteral("Vlr.Mensalidade") : QStringLiteral("Valor Agregado"), 171, w - 171, true, "#,##0.00"});
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    for (const ColunaAssociado& c : colunas) {
        const auto al = c.direita ? DireitaRelCoop : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({c.x, 0, c.largura, 5}, c.titulo).negrito().tamanho(7.5).alinha(al);
        d.detalhe.campo({c.x, 0, c.largura, 4.5}, QString::fromLatin1(c.campo), QString::fromLatin1(c.mascara))
            .tamanho(comValores && QLatin1String(c.campo) == QLatin1String("VALOR1") ? 6.5 : 7.5)
            .alinha(al);
    }
    d.cabecalhoColunas.linha({0, 5.5}, {w, 5.5});
    Banda& r = d.resumo;
    r.altura = 24;
    r.linha({0, 1}, {w, 1});
    // Draws a foot label in a 40-wide box, which is why the values beside the labels start at 40
    // and at 140.
    auto rotulo = [&r](double x, double y, const QString& t) { r.texto({x, y, 40, 5}, t).negrito().tamanho(8.5); };
    rotulo(0, 2, QStringLiteral("Total de Veículos:"));
    r.contagem({40, 2, 20, 5}, Escopo::Relatorio).negrito().tamanho(8.5);
    rotulo(0, 7, QStringLiteral("Total de Cotas:"));
    r.soma({40, 7, 20, 5}, QStringLiteral("COTAS"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(8.5);
    rotulo(0, 12, QStringLiteral("Nº Clientes:"));
    // Evaluated when the foot is laid out, not now: in packet reading the count is still zero at
    // this point. Capturing the pointer by value also keeps the totals alive until then.
    r.expressao({40, 12, 20, 5}, [a](const Contexto&) { return QString::number(a->clientes); }).negrito().tamanho(8.5);
    rotulo(0, 17, QStringLiteral("Total Adicional:"));
    r.soma({40, 17, 20, 5}, QStringLiteral("ADICIONAL"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(8.5);
    if (comValores) {
        rotulo(100, 2, QStringLiteral("Valor Total:"));
        // Taken from the reader's total and not from a band sum, because that total adds each
        // percentage fee already rounded to the cent, while the column holds unrounded ones.
        r.expressao({140, 2, w - 140, 5}, [a](const Contexto&) { return valorRelCoop(a->totalMensalidade); }).negrito().tamanho(8.5).alinha(DireitaRelCoop);
        rotulo(100, 7, QStringLiteral("Qt.Mens.:"));
        r.soma({140, 7, w - 140, 5}, QStringLiteral("QTMENS"), Escopo::Relatorio, QStringLiteral("#0")).negrito().tamanho(8.5).alinha(DireitaRelCoop);
    } else {
        rotulo(100, 2, QStringLiteral("Vl.Total Veículos::"));
        r.expressao({140, 2, w - 140, 5}, [a](const Contexto&) { return valorRelCoop(a->totalVeiculos); }).negrito().tamanho(8.5).alinha(DireitaRelCoop);
        rotulo(100, 7, QStringLiteral("Valor Fixo:"));
        // Blank when the fixed part was not computed, that is, with a percentage or a vehicle
        // total that is not above zero.
        r.expressao({140, 7, w - 140, 5}, [a](const Contexto&) { return a->valorFixo ? valorRelCoop(*a->valorFixo) : QString(); })
            .negrito()
            .tamanho(8.5)
            .alinha(DireitaRelCoop);
    }
    return d;
}

} // namespace

} // namespace Cooperativa
