#pragma once
// "Curva ABC": the period's sales ranked by value or quantity over the keys the user ticks.

#include "sales/reports/CurvaABC.h"
#include "sales/reports/RelatorioVenda.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace JanelaRelatorioEstoque {
class CampoFornecedor;
}

class TformVendaRelCurvaABC : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelCurvaABC(QWidget* owner = nullptr);

    QComboBox* cbOrdem;
    QComboBox* cbTipoData;
    QCheckBox* cbPecasOS;
    QCheckBox* cbML;                  // "Sair ML"
    QComboBox* lcbGrupo;
    QComboBox* lcbSubgrupo;
    QComboBox* lcbFabricante;
    QComboBox* lcbClassificacao1;
    QComboBox* lcbClassificacao2;
    QLineEdit* edFornecedor;
    std::vector<QCheckBox*> cbChaves; // Grupo ... Cliente, then "Sair ítens de mercadoria"
    QLineEdit* edChaves;              // the keys in the order ticked
    QPushButton* btnCancelaFiltro;
    QPushButton* btnExcel;

protected:
    void imprime() override;

private:
    void marcou(CurvaABC::Chave chave, bool marcada);
    QList<CurvaABC::Chave> m_chaves;
    JanelaRelatorioEstoque::CampoFornecedor* m_fornecedor;
    bool m_excel = false;
};
