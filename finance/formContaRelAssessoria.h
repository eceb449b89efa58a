#pragma once
// "Relatório Assessoria": every customer handed over to a collection agency (reminder text exactly
// "ASSESSORIA") with their identification, personal data and up to five phones, followed by their
// open accounts, on a sheet to give the agency.

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

class QPushButton;

namespace RelatorioAssessoria {

struct Conta {
    QString duplicata;
    QDate emissao, vencimento;
    Currency valor;
};
struct Cliente {
    int idCliFor = 0;
    QString codigo;
    // (label, value) in the sheet's order.
    QList<std::pair<QString, QString>> dados;
    QStringList telefones;   // the first five, "(DDD)NUMERO TIPO"
    QList<Conta> contas;
};
// The customers handed over that have open accounts, by name, their accounts by due date.
QList<Cliente> Le();
Relatorio::Documento Imprime(const QList<Cliente>& clientes);

} // namespace RelatorioAssessoria

class TformContaRelAssessoria : public QDialog {
    Q_OBJECT
public:
    explicit TformContaRelAssessoria(QWidget* parent = nullptr);
    QPushButton *btnImprimir, *btnCancelar;
    void btnImprimirClick();
};
