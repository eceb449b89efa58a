#pragma once
// The reports of a service business: "Relação dos Serviços" (the price table), "Relação de Ordem de
// Serviço" (or, opened as "Relatório analítico II", of every sale note) and "Relatório por
// Cliente" (orders or notes by customer or plate).

#include "sales/reports/OrdensServico.h"
#include "sales/reports/RelatorioVenda.h"

namespace JanelaRelatorioEstoque { class CampoFornecedor; }

class TformVendaRelServicos : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelServicos(QWidget* owner = nullptr);
    QCheckBox* cbComValor;   // "Apenas Serviços com Valor > 0"

protected:
    void imprime() override;
};

// A filter window whose dates start empty and may be cleared ("Limpar Datas").
class JanelaRelatorioOS : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    JanelaRelatorioOS(QWidget* owner, const QString& nome, const QString& legenda);
    QPushButton* sbLimparDatas;
};

class TformVendaRelOS : public JanelaRelatorioOS {
    Q_OBJECT
public:
    // `modoNota`: opened as "Relatório analítico II".
    TformVendaRelOS(QWidget* owner, bool modoNota);

    QComboBox *cbOrdem, *cbSituacao, *dblPlano, *dblTipoNota, *cbDataFiltro, *dblVendedor;
    QCheckBox *chbAgrupaPlano, *chbNotaVenda, *chbSomenteTotais;

protected:
    void imprime() override;

private:
    bool m_modoNota;
};

class TformVendaRelCliente : public JanelaRelatorioOS {
    Q_OBJECT
public:
    // `modo`: "OS" (service orders) or "NV" (sale notes).
    TformVendaRelCliente(QWidget* owner, const QString& modo);

    QComboBox *cbOrdem, *cbSituacao, *cbTipoNota, *cbAgrupar, *cbCidade;
    QLineEdit *eCliente, *edPlaca;

protected:
    void imprime() override;

private:
    JanelaRelatorioEstoque::CampoFornecedor* m_cliente;
    bool m_consignada = false;
};
