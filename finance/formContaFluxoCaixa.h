#pragma once
// "Fluxo de Caixa": the cash flow projected from the instalments — per day (or per month) of a
// period the amounts to pay and to receive with a running balance, and the open amounts due
// before and after the period in bands of days — printed through the generic text report or
// exported for a spreadsheet.

#include "platform/core/Currency.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>

class DataSet;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace FluxoCaixaContas {

// "Tipo de Data": due date and emission list the open instalments; payment the paid ones.
enum class TipoData { Vencimento, Emissao, Pagamento };

struct Dia {
    QDate data;
    Currency pagar, receber;
};
// One row per date of the period that has instalments; `codClassificacao` 0 = every customer.
QList<Dia> Dias(TipoData tipo, const QDate& inicio, const QDate& fim, int codClassificacao);

struct Mes {
    QString mes;   // "mm/yyyy"
    Currency receber, pagar;
};
// The days summed by month, in the order the months are met.
QList<Mes> Meses(const QList<Dia>& dias);

// The open instalments due outside the period by direction and band of days: "RC"/"PG", "_" when
// due before the start, then "10", "30", "180" or "180MAIS" (all sixteen names present).
QHash<QString, Currency> Faixas(const QDate& inicio, const QDate& fim, int codClassificacao);
// The band an instalment due on `vencimento` falls in ("" inside the period).
QString Faixa(const QDate& vencimento, const QDate& inicio, const QDate& fim);

} // namespace FluxoCaixaContas

class TformContaFluxoCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TformContaFluxoCaixa(QWidget* parent = nullptr);

    QDateEdit *dtpInicial, *dtpFinal;
    QComboBox *CbPeriodo, *dblClas;
    QCheckBox *chbPeriodo, *chbSaldo, *chbMes;
    QPushButton *btnImprimir, *btnExcel, *btnFechar;

    DataSet* cdsDias;
    DataSet* cdsMes;

    void btnImprimirClick(bool exporta = false);

private:
    QString prepara();
};
