#pragma once
// "Demonstrativo de Resultado": the income statement of a period laid out by the statement groups
// of GER_DRE. A group lists either the plan accounts assigned to it (their balances summed up the
// account hierarchy) or a formula over earlier groups ("A-B-C"); the first group carries the
// period's sales and the group of code 5 their cost. The balances are worked out in memory and
// stored in GER_PLANOCONTA.SALDO in one transaction at the end, so the statement shows the figures
// of its own run and a run that fails leaves the previous ones.

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace DemonstrativoResultado {

enum class CustoServico { MaterialConsumo, ConsumoETerceiros, Nenhum };
// Date columns of the expenses, in the order of the window's list.
enum DataDespesas { Emissao, Vencimento, Pagamento, PlanoContas };

struct Opcoes {
    QDate inicio, fim;
    bool vendasPorEmissao = false;          // "Dt.Emissão"; else "Dt.Fechamento"
    int dataDespesas = Emissao;
    bool vistaEPrazo = false;               // "Total à vista e à prazo"
    CustoServico custoServico = CustoServico::MaterialConsumo;
};

// One line of the statement.
struct Linha {
    QString idDre, nomeDre, tipoDre;        // the group's identifier, title and kind ("G"/"F")
    QString codpc;                          // the account's code, for account lines
    QString planoConta;                     // the line's text; empty on a formula group's row
    std::optional<Currency> valor, valorTotal;
    double percentual1 = 0, percentual2 = 0;   // share of the group's total, of the gross revenue
    bool contada = false;                   // counts towards its group's total (not a subtotal)
};

struct Demonstrativo {
    QList<Linha> linhas;
    Currency receitaBruta;
    // The group's total and its share of the gross revenue (none when the revenue is not above 0).
    Currency totalDoGrupo(const QString& idDre) const;
    std::optional<double> percentualDoGrupo(const QString& idDre) const;
};

// The run: reads the period's figures, stores the chart's balances (one transaction, retried when
// another workstation stored them meanwhile) and lays out the statement lines. `progresso` is told
// of each step. `hoje` is the date of the monthly depreciation.
Demonstrativo Apura(const Opcoes& o, const QDate& hoje, const std::function<void(const QString&)>& progresso = {});

} // namespace DemonstrativoResultado

class TformRelDRE : public QDialog {
    Q_OBJECT
public:
    explicit TformRelDRE(QWidget* parent = nullptr);

    QDateEdit *dtpDatai, *dtpDataf;
    QComboBox *cbData, *cbData2, *rgVen, *rgCS;
    QCheckBox* chbLogo;
    QPlainTextEdit* meProc;
    QPushButton *btnImprimir, *btnFechar;

    void btnImprimirClick();

private:
    Relatorio::Documento Relatorio(const DemonstrativoResultado::Demonstrativo& d, const DemonstrativoResultado::Opcoes& o) const;
};
