#pragma once
// The totals row of the sale note window: the goods total (on the consumption page the
// consumption materials' total in its place, under its own caption), the note discount as a
// percentage and as a value, the surcharge and the note total, each caption over its box.
//
// The row only shows figures and holds the boxes the user types the discount and surcharge in;
// what a typed value does to the note is the window's (its key handling reads these boxes).
// Showing figures never marks a box as changed by the user.

#include "platform/core/Currency.h"

#include <QWidget>

class QLabel;
class QLineEdit;

// The figures the row shows: the note header's, and the service order's consumption.
struct TotaisNotaVenda {
    Currency mercadorias, desconto, acrescimo, nota;
    double percentual = 0;   // DESCONTOPERCENTUAL
};

class TpnTotaisNota : public QWidget {
    Q_OBJECT
public:
    explicit TpnTotaisNota(QWidget* dono);

    QLineEdit* dbeTotalMercadorias;
    QLineEdit* dbeTotalConsumo;           // in the goods total's place on the consumption page
    QLineEdit* dbeDescPerc;
    QLineEdit* dbeDesconto;
    QLineEdit* dbeAcrescimo;
    QLineEdit* dbeTotalNota;

    // Every figure in its box ("#,##0.00"; the percentage "#0.00##"); the typed boxes lose their
    // changed mark.
    void mostra(const TotaisNotaVenda& t);
    // The discount's two boxes alone, as the note holds it.
    void mostraDesconto(double percentual, Currency desconto);
    // A discount proposed from a typed percentage, shown in the value box to be confirmed there.
    void propoeDesconto(Currency desconto);
    // On the consumption page the service order's consumption total, under "Total Mat.Consumo:",
    // stands in the goods total's place; elsewhere the goods total under "Total Peças:".
    void mostraConsumo(bool consumo, Currency valorConsumo);
    // What the parameters change when the window opens: without the discount's percentage
    // (VE_INIBIR_DESCGERAL) only its value is typed, under "Total do desconto"; with the discount
    // blocked (VE_BLOQUEAR_DESCONTO) neither box shows.
    void aplicaParametros(bool semPercentual, bool semDesconto);

private:
    QLabel* rotulo(QWidget* caixa) const;
    QLabel* m_rotuloTotal = nullptr;   // "Total Peças:", or "Total Mat.Consumo:" on the consumption page
};
