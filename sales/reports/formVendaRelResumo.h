#pragma once
// The six "Resumo das Vendas" windows (by group/subgroup, seller, payment condition, day, product
// type and species): one filter panel, each member's extra filters and orders.

#include "sales/reports/RelatorioVenda.h"
#include "sales/reports/ResumoVendas.h"

class QCheckBox;
class QComboBox;

class TformVendaRelResumo : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    TformVendaRelResumo(QWidget* owner, ResumoVendas::Membro membro);

    ResumoVendas::Membro membro;
    QComboBox* cbTipoData;          // "Tipo de Data do Intervalo:"
    QComboBox* cbOrdem;
    QCheckBox* cbPecasOS = nullptr; // "Incluir Peças de OS"
    // By group (and the manufacturer also by seller).
    QComboBox* lcbGrupo = nullptr;
    QComboBox* lcbSubgrupo = nullptr;
    QComboBox* lcbFabricante = nullptr;
    QComboBox* cbAgrupar = nullptr;
    QComboBox* cbTotalizar = nullptr;
    // By seller.
    QComboBox* cbFiltro = nullptr;
    QCheckBox* cbCustoLucro = nullptr;
    // By product type.
    QComboBox* cbAgrupamento = nullptr;

protected:
    void imprime() override;

private:
    QString m_somenteVendedor;      // the user's own nickname when he may not see the others
    bool m_totais = true;
};
