#pragma once
// "Relatório do Apontamento": hours worked per worker or per service order against the estimate.
// The time-entry grid's print button opens it with AbreRelatorioApontamento.

#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QCheckBox;
class QLineEdit;

class TformVendaRelApontamento : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelApontamento(QWidget* owner = nullptr);

    QComboBox* cbSituacao;      // "Ativo" / "Encerrado"
    QComboBox* cbProdutivo;
    QLineEdit* edNumeroOS;
    QComboBox* cbAgrupar;
    QCheckBox* cbSaltarPagina;

protected:
    void imprime() override;
};

void AbreRelatorioApontamento(QWidget* dono);
