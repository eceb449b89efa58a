#pragma once
// "Demonstrativo de Lucro em Serviços": per closed service order its values, costs and what is left.

#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QLineEdit;
namespace JanelaRelatorioEstoque {
class CampoFornecedor;
}

class TformVendaRelOSLucro : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelOSLucro(QWidget* owner = nullptr);

    QComboBox* cbOrdem;
    QComboBox* cbTipoNota;          // "Ordem de Serviço", "Venda de Peças", "Todas"
    QCheckBox* cbSomenteServicos;   // "Exibir no Relat.somente Serviços"
    QComboBox* lcbTipoLancamento;
    QCheckBox* cbComissao;
    QCheckBox* cbImpostos;
    QLineEdit* edCliente;

protected:
    void imprime() override;

private:
    JanelaRelatorioEstoque::CampoFornecedor* m_cliente;
};
