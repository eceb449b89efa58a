#pragma once
// "Relatório de Comissão de Serviços" and its two other modes: the goods-notes commission
// ("Relatório de Comissão") and the orders per seller without commission.

#include "sales/reports/ComissaoServicos.h"
#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QListWidget;
class QRadioButton;

class TformVendaRelOsComissao : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    TformVendaRelOsComissao(QWidget* owner, ComissaoServicos::Modo modo);

    QComboBox* cbOrdem;
    QComboBox* lcbFuncionario;
    QComboBox* cbModelo;
    QComboBox* cbSobrePecas;        // "Em caso de comissão sobre peças"
    QCheckBox *cbCabecalho, *cbSaltaPagina, *cbTotalGeral, *cbPercentual, *cbTotalNota;
    QComboBox* lcbCondicao;
    QPushButton *btnAdicionar, *btnLimpaSelecao;
    QListWidget* lstCondicoes;
    QRadioButton *rbCondNaoSair, *rbCondSairApenas;
    QComboBox* lcbClassificacao;
    QRadioButton *rbClassNaoSair, *rbClassSairApenas;
    QComboBox* lcbTipoNota;

protected:
    void imprime() override;

private:
    ComissaoServicos::Modo m_modo;
};
