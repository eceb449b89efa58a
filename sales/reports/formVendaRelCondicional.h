#pragma once
// "Relatório das Vendas Consignadas": the open consignment notes of a period.

#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QPushButton;

class TformVendaRelCondicional : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelCondicional(QWidget* owner = nullptr);

    QPushButton* sbLimpaData;     // "Limpar Data"
    QComboBox* cbOrdem;
    QComboBox* cbSituacao;        // shown with VE_BOTAO_ENCERRAR

protected:
    void imprime() override;

private:
    bool m_lojaConsignada;
};
