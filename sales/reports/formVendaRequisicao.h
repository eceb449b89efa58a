#pragma once
// "Requisições": the period's requisitions with the items of the one selected; the period's list
// printed, or one requisition on the requisition printer.

#include "sales/reports/ListaRequisicoes.h"
#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QTableWidget;

class TformVendaRequisicao : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRequisicao(QWidget* owner = nullptr);

    QPushButton* btnFiltro;        // "Executar filtro"
    QPushButton* btnAtualizar;
    QComboBox* cbVisualisar;
    QTableWidget* grdRequisicoes;
    QTableWidget* grdItens;

protected:
    void imprime() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void filtra();
    void mostraLinhas();
    void mostraItens();
    std::vector<ListaRequisicoes::Requisicao> m_requisicoes;
    std::vector<const ListaRequisicoes::Requisicao*> m_visiveis;
    ListaRequisicoes::Ordem m_ordem = ListaRequisicoes::Ordem::Requisicao;
};
