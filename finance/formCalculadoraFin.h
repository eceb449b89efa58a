#pragma once
// "Calculadora Financeira": the instalment of a financed sale (mode 1) and a value under compound
// interest (mode 2). Reads and writes nothing in the database.

#include <QDialog>
#include <QString>

#include <variant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace CalculadoraFin {

struct Parcelamento {
    int parcelas = 0;        // m: the instalments after the down payment
    double parcela = 0;      // rounded to cents, ties to even
    double total = 0;        // parcela × m + down payment
};
// What was refused and which field to go back to ("VALOR", "NUMPRESTACAO", "TAXA", "ENTRADA").
struct Recusa {
    QString mensagem;
    QString campo;
};

// Mode 1: the average of the m equal shares of the financed balance, each carried at compound
// interest to its own month (not the fixed-payment annuity): (V − E) × (g + g² + … + gᵐ) / m²,
// g = 1 + taxa / 100, m = n − 1 when a down payment is given (it is the first instalment).
std::variant<Parcelamento, Recusa> Parcela(double valor, int prestacoes, double taxa, double entrada);
// Mode 2: the value after `meses` months at `taxa` per cent a month, not rounded.
std::variant<double, Recusa> JurosCompostos(double valor, int meses, double taxa);

} // namespace CalculadoraFin

class TformCalculadoraFin : public QDialog {
    Q_OBJECT
public:
    // modo 1: instalments; 2: compound interest.
    TformCalculadoraFin(QWidget* parent, int modo);

    QLineEdit *edtValor, *edtNumPrestacao, *edtTaxa, *edtEntrada, *edtValorParcela, *edtTotal;
    QLabel *lblNumPrestacao, *lblTaxa, *lblEntrada, *lblValorParcela;
    QPushButton *BitBtn1, *BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();

private:
    int m_modo;
};
