#pragma once
// The accounts report's rules without its window: the selection of instalments from the report's
// filters (one fixed statement, every value bound), each row's figures (days overdue, value with
// charges, the cost-centre share, the open, paid, discounted and running values), the group and
// report totals, the totals by collection place or payment form, the discount audit, the
// receipt-printer listing and the per-customer collection summary.

#include "finance/BaixaContas.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace RelatorioContas {

enum class Situacao { Aberto, Baixadas, Todas };
// "Ordem:" in the order of its list.
enum class Ordem { Nome, Vencimento, Emissao, Pagamento, NumeroConta, Valor, ValorPago, Cidade };
// "Tipo de Data": due date, emission, payment, compensation.
enum class TipoData { Vencimento, Emissao, Pagamento, Compensado };

struct Filtro {
    QString tipo = QStringLiteral("R");
    Situacao situacao = Situacao::Aberto;
    TipoData tipoData = TipoData::Vencimento;
    QDate inicio, fim;                     // no start: no lower bound; no end: nothing selected
    std::optional<TipoData> tipoData2;     // the optional second period (compensation not offered)
    QDate inicio2, fim2;
    int idCliFor = 0;
    int codBanco = 0;                      // collection place
    int codTipoDocumento = 0;
    int codClassificacao = 0;              // account classification
    int codClassificacaoCliFor = 0;        // customer classification
    int codCentroCusto = 0;
    int codCidade = 0;
    QList<int> cidadesRota;                // the cities of a city route ("C")
    int usuario = 0, vendedor = 0, baixou = 0;
    int especie = 3;                       // 0 cash, 1 card, 2 cheque, 3 all
    int tipoVenda = 2;                     // 0 cash sale (emission = due date), 1 credit, 2 all
    int tipoContabil = 2;                  // 0 yes, 1 no, 2 all
    bool notaCredito = false;              // credit notes included
    double desconto = 0;                   // "Desconto >" in per cent: the discount audit's threshold
    int codClassificacaoCobranca = 0;      // collection mode's classification
    bool sairClassificacaoCobranca = false;
    Ordem ordem = Ordem::Vencimento;

    bool auditoria() const { return situacao == Situacao::Baixadas && desconto > 0; }
};

struct Comando {
    QString sql;
    QVariantList valores;
    // The rows come in due-date order alone and the reading puts each day's rows in customer-name
    // order, then by instalment: sorted by the engine, every row would carry its name's long
    // collation key.
    bool nomesNoDia = false;
};
// The instalments' statement (the credit-note type VE_NOTACREDITO leaves credit notes out unless
// ticked; none configured leaves nothing out).
Comando MontaComando(const Filtro& f, int codNotaCredito);
// The collection summary's statement: receivables of the collection place, city or route,
// situation, periods and collection classification, one row per instalment.
Comando MontaComandoResumo(const Filtro& f);
// "Ordem: ..." of the heading.
QString TextoOrdem(Ordem o);
// The heading: "Rel.das Contas - Ordem: Nome - Período: 01/01/2026 à 31/01/2026", or "... - Vencidas
// até <end>" without a start; then " - Vend: <seller>" and " - CC: <centre>" when chosen.
QString Cabecalho(const Filtro& f, const QString& vendedor, const QString& centroCusto);

// What the rows are worked out with.
struct Opcoes {
    TaxasEncargo taxas;            // the server date and the charge rates
    int codNotaCredito = 0;        // VE_NOTACREDITO
    int codDescontoDuplicata = 0;  // CO_DOC_DESC_DUP
    bool sairJuros = false;        // "Sair Juros" ticked (and enabled), or collection mode
    bool consignada = false;       // the line of activity is a consignment shop
};

struct Linha {
    int idConta = 0, idCliFor = 0, codTipoDocumento = 0, idFuncBaixa = 0, idCheque = 0, tipoContabil = 0, referencia = 0;
    QString cliFor, ddd, numeroFone, lembrete, cidade, docOriginal, duplicata, localCobranca, formaPagamento,
        condicaoPagamento, tipoDocumento, historico, caixa, tipoPagamento, tipo, nossoNumero, categoria, funcBaixa;
    QDate dtEmissao, dtVencimento, dtPagamento, dtLancamento;
    Currency valor, juros, multa, desconto, totalLiquido, valorPago;
    Currency valorMercadorias, valorDesconto, valorAcessorio, descontoAcessorio;
    Currency percentual = Currency(100);   // the chosen cost centre's share, per cent
    // Worked out for the report.
    int diasAtraso = 0;
    Currency valorAtraso;
    QString formaPagamento2;
    std::optional<Currency> valor2;          // open instalments only
    Currency valorPago2;
    Currency descontada;                     // discounted duplicates
    std::optional<Currency> valorAcumulado;  // all but discounted duplicates
    std::optional<Currency> valorAcessorio2; // consignment shops' receivables

    bool paga() const { return dtPagamento.isValid(); }
};

// Works out a row's figures (above the line "Worked out").
void Calcula(Linha& l, const Opcoes& o);
// Runs the statement and works out every row.
QList<Linha> Carrega(const Comando& c, const Opcoes& o);

// The statement's rows one at a time, each worked out, none kept: a long selection (the export)
// is written as it is read. The statement runs when the reading is made.
class Leitura {
public:
    Leitura(const Comando& c, const Opcoes& o);
    ~Leitura();
    Leitura(const Leitura&) = delete;
    Leitura& operator=(const Leitura&) = delete;
    // The next row into `l`; false after the last.
    bool proxima(Linha& l);

private:
    struct Cursor;
    std::unique_ptr<Cursor> m_cursor;
    Opcoes m_opcoes;
};

// The totals of a group or of the report.
struct Totais {
    Currency aberto;          // "Aberto:" (sum of the open values), or "Aces.:" (accessories)
    Currency baixado;         // "Baixado:" / "Total c/juros:"
    Currency total;           // "Total:"
    Currency descontadas;     // "Dup.Desc.:"
    Currency semDescontadas;  // "Tot.s/Dup.Desc.:"
};
// `comJuros`: collection mode or "Sair Juros"; `acessorio`: the open total sums the accessories.
Totais Soma(const QList<const Linha*>& linhas, bool comJuros, bool acessorio);

// The summary lines of the totals by collection place (or by payment form, FORMAPAGAMENTO2): the
// name in 30, the sum right-aligned in 15 and its share of the whole in 8, in order of appearance.
QStringList TotaisPorLocal(const QList<Linha>& linhas, bool porForma);

// One line of the discount audit.
struct LinhaAuditoria {
    QString cliente, conta, caixa;
    QDate vencimento, pagamento;
    Currency valor, valorPago, desconto, percentual;
};
// The settled instalments whose shortfall exceeds `desconto` per cent of their value.
QList<LinhaAuditoria> Auditoria(const QList<Linha>& linhas, double desconto);

// The receipt-printer listing: 58 columns condensed, 39 normal; the control characters included.
struct Empresa {
    QString nome, endereco, cidade, telefone;
};
QStringList Bobina(const QList<Linha>& linhas, bool baixadas, bool agrupado, const Empresa& empresa);

// One customer of the collection summary.
struct LinhaResumo {
    QString cliFor, numeroFone, ddd;
    Currency valor, valorAtraso;
    int maiorAtraso = 0;
};
// Sums the summary's instalments by customer and phone, in name order, with the fixed collection
// rates (0.1 % a day, a 2 % fine, no early discount) and the grace days of `taxas`.
QList<LinhaResumo> ResumoCobranca(const Comando& c, const TaxasEncargo& taxas, int codNotaCredito);

// The detailed report's grouping.
enum class Agrupamento { Nenhum, Cliente, Cidade, Dia, Mes };
// `agruparPor`: 0 day, 1 month, 2 none ("Agrupar por", enabled only with the order by due date).
Agrupamento AgrupamentoDe(const Filtro& f, int agruparPor);

} // namespace RelatorioContas
