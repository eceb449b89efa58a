#pragma once
// "Apuração de Resultado": the results of a period by the chart of accounts. The plan-account and
// cost-centre shares of the money entries (VW_PCCC_COMPLETA) are summed up the account hierarchy
// (an account's code is the prefix of its sub-accounts' codes) in memory, and the balances are
// then stored in GER_PLANOCONTA in one short transaction, so that the printed figures are those
// stored. Four reports: synthetic, synthetic with the 30-day average, month by month, analytic.

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QLabel;

namespace Apuracao {

enum class TipoRelatorio { Geral, MediaMensal, MesAMes, Analitico };
enum class Situacao { Aberto, Baixados, Todos };
enum class Classe { Fixa, Variavel, Todas };
// Date columns of the periods, in the order of the window's lists.
enum Data { Emissao, Lancamento, Pagamento, Vencimento, Compensacao };

struct Filtro {
    TipoRelatorio tipo = TipoRelatorio::Geral;
    Situacao situacao = Situacao::Baixados;
    int data = Pagamento;
    QDate inicio, fim;
    int data2 = -1;                 // second period's column; -1 = none
    QDate inicio2, fim2;
    int codCentroCusto = -1;
    int codPlanoConta = -1;         // branch of the chart; -1 = all
    Classe classe = Classe::Todas;
    int ordem = Pagamento;          // analytic order; -1 = none
    int totRec = 0;                 // CO_TOT_REC
    bool sintetico() const { return tipo != TipoRelatorio::Analitico; }
    int dias() const { return int(inicio.daysTo(fim)) + 1; }
};

// One plan-account and cost-centre share of an entry.
struct Rateio {
    QString codpc, planoConta, tipo, numeroDocumento, historico, cliFor, fonte;
    int codPlanoConta = 0;
    Currency real, pago, aberto, valor;
    QDate emissao, vencimento, pagamento, compensacao;
};
// The shares of the filter (the analytic report's order when it is the analytic one).
QList<Rateio> Rateios(const Filtro& f);

struct Linha {
    int codPlanoConta = 0;          // 0 for a statement line
    QString codpc, nome, nivel, ativo, classificacao;
    Currency saldo;
    std::array<Currency, 12> meses{};
    double pReceita = 0, pDespesa = 0;
    std::optional<Currency> media;
};

// Shares and average of a line: its share of R and of D, and its 30-day average over n days.
void Indices(Linha& l, Currency receita, Currency despesa, int dias, bool mediaSempre);

struct Resultado {
    QList<Linha> contas;            // the accounts to print, in code order
    Currency receita, despesa;      // R and D
    bool demonstrativo = false;     // the statement lines are on
    std::optional<Linha> primeira;  // the first account with a balance, before the branch is cut
};

// Stores "G" as the class of every account that has neither "F" nor "V", sums the shares up the
// hierarchy (an inactive account gets nothing; the month report also into the emission month's
// column) and stores every account's balances in one transaction. Returns the accounts with a
// balance (active ones only for the two first reports), limited to the chosen branch when the
// total-expenses account `totDespesas` is chosen.
Resultado Apura(const Filtro& f, const QList<Rateio>& rateios, int totDespesas, int totReceitas);

struct Vendas {
    std::array<Currency, 12> receita{}, lucro{};
};
// The period's sales by month: revenue (goods, services and external) and gross profit, less the
// consumption material (choice 1 or 2) and the third-party service cost (choice 2).
Vendas VendasDoPeriodo(const QDate& inicio, const QDate& fim, int custoServico);

struct Demonstrativo {
    Linha receita, lucro, despesa, resultado;
};
// Builds the four statement lines from the sales (CO_TOT_REC 1) or the first account listed (2);
// any other choice keeps the revenue and gross-profit lines of `d`. With 1, R becomes the sales
// revenue. Then every account's shares and average are worked out against R and D.
void MontaDemonstrativo(Demonstrativo& d, Resultado& r, const Filtro& f, const Vendas& v);

} // namespace Apuracao

class TformContaRelApuracao : public QDialog {
    Q_OBJECT
public:
    explicit TformContaRelApuracao(QWidget* parent = nullptr);

    QComboBox *rgTipoRel, *cbDatas, *cbdatas2, *rgSituacao, *dblkcbPlanoConta, *dblkcbCentroCusto, *cbOrdem;
    QDateEdit *dbeDtInicial, *dbDtFim, *dbeini, *dbefim;
    QRadioButton *rbFixa, *rbVariavel, *rbGeral;
    QPushButton *btnImprimir, *btnCancelar;
    QLabel* lbAguarde;
    QPlainTextEdit* meProgresso;

    void btnImprimirClick();

private:
    void executa();
    Relatorio::Documento Sintetico(const Apuracao::Filtro& f, const Apuracao::Resultado& r, const QString& periodo) const;
    Relatorio::Documento MesAMes(const Apuracao::Filtro& f, const Apuracao::Resultado& r, const QString& periodo) const;
    Relatorio::Documento Analitico(const QList<Apuracao::Rateio>& rateios, const QString& periodo) const;

    Apuracao::Demonstrativo m_demonstrativo;   // kept from run to run
};
