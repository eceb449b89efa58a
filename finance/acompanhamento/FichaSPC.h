#pragma once
// "Ficha de SPC": the registration / cancellation / collection sheets handed in at the credit
// bureau, one per customer record still to be printed (CLF_SPC.IMPRIMIR "S") and copy, with the
// customer's unpaid debts due before the registration, and the window that prints them.

#include "platform/report/Definicao.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;
class QSpinBox;

namespace FichaSPC {

// One row of a sheet; filler rows carry only the name and the copy.
struct Linha {
    int codigoSPC = 0;
    int copia = 0;
    QString usuario, codigo, inclusao, exclusao, cobranca, nome, nascimento, endereco, cidade, mae, cpf, cnpj, sexo, fone, ufCep, bairro;
    QString vencimento, valor, contrato, cheque, banco, agencia, alinea, comprador, pessoa;
};
// Every sheet of every record to print, each customer's copies one after the other; a sheet has
// one row per debt, filled with empty rows to 6 rows, or to 22 when it has more than 6.
QList<Linha> Linhas(int copias);
// The sheets laid out for the preview (A4 portrait, one sheet a page), headed by the three lines.
Relatorio::Definicao Definicao(const QList<Linha>& linhas, const QStringList& cabecalho);
// After the user confirmed the sheets came out: these records are printed ("N").
void MarcaImpressos(const QList<int>& codigosSPC);

} // namespace FichaSPC

class TformCliforFichaSPC : public QDialog {
    Q_OBJECT
public:
    explicit TformCliforFichaSPC(QWidget* parent = nullptr);

    QSpinBox* edtCopias;
    QListWidget* lbProcessamento;
    QPushButton *btnImprimir, *btnFechar;

    void btnImprimirClick();
};
