#pragma once
// The printed lists of authorised fiscal notes of a period (NF-e and NFC-e alike): "Relatório NFC-e
// por usuário" (the notes closed by one user, with their total) and "Relatorio NFCe Forma PGTO"
// (the period's totals by payment form).

#include "platform/report/Definicao.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace RelatorioNFCe {

// The report by user: one line per authorised note whose movement (not deleted) was issued in the
// period and closed by `idFuncionario`, and the general total.
Relatorio::Definicao PorUsuario(const QDate& inicial, const QDate& final_, int idFuncionario);
// The report by payment form: the five sums of the period's authorised notes and their total.
Relatorio::Definicao PorFormaPagamento(const QDate& inicial, const QDate& final_);

} // namespace RelatorioNFCe

class TformRelatorioNFCeUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TformRelatorioNFCeUsuario(QWidget* owner = nullptr);
    QDateEdit *dtInicial, *dtFinal;
    QComboBox* cbUsuario;
    QPushButton* btnImprimir;
    void btnImprimirClick();
};

class TformRelatorioNFCeFormaPGTO : public QDialog {
    Q_OBJECT
public:
    explicit TformRelatorioNFCeFormaPGTO(QWidget* owner = nullptr);
    QDateEdit *dtInicial, *dtFinal;
    QPushButton* btnImprimir;
    void btnImprimirClick();
};
