#pragma once
// "Emissão de Carnês": a lot of receivable accounts (CNT_LOTECARNE) whose slips are printed as
// plain text on pre-printed continuous carnê forms in a dot-matrix printer (port or file of
// CO_PORTA_CARNE, CO_TOPO_CARNE blank lines on top of each 18-line slip). A printed account stays in
// the lot switched to "N", so it can be switched back and printed again.

#include "platform/core/Currency.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace LoteCarne {

struct Conta {
    int idConta = 0, idCliFor = 0, codigo = 0;
    QString nome, duplicata, emitir;
    QDate vencimento, emissao;
    Currency valor;
};

// The lot's rows (accounts not deleted), in due-date order.
QList<Conta> Le();
// The slip of one account: `topo` blank lines, the customer twice, the account, the value three
// times, the company, then blank lines up to 18 (SI and DC2 condense the names).
QStringList Slip(const Conta& conta, int topo, const QString& empresa, const QString& endereco);

} // namespace LoteCarne

class TformContaRelCarnes : public QDialog {
    Q_OBJECT
public:
    explicit TformContaRelCarnes(QWidget* parent = nullptr);

    QLineEdit* editConta;
    QPushButton *btnBusca, *btnAdicionar, *btnLimpa;
    QLabel *lblVencto, *lblValor, *lblNome;
    QLabel* lblProgresso;   // the slips written so far while a lot prints
    QTableWidget* dbgLote;
    QPushButton *btnImprimir, *btnEsvaziar, *btnExcluir, *btnStatus, *btnStatusGeral;

    void btnAdicionarClick();
    void btnImprimirClick();

private:
    void carrega(int idAtual = 0);
    bool escolheDigitada();
    void limpa();
    int atual() const;
    QList<LoteCarne::Conta> m_linhas;
    int m_escolhida = 0;
};
