#pragma once
// "Folheto": the promotion leaflets and their products. The list shows the active leaflets; the
// fields edit the current one under the register buttons; a double click on a leaflet opens its
// items panel, where products are searched and added at the leaflet's price.

#include "stock/Folheto.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformFolheto : public QDialog {
    Q_OBJECT
public:
    explicit TformFolheto(QWidget* owner = nullptr);

    QTableWidget* dbgFolheto;
    QLineEdit *dbeCodigo, *dbeNome, *dbeDataInicio, *dbeDataFim;
    QComboBox* dbcStatus;
    QPushButton *btnNovo, *btnAlterar, *btnSalvar, *btnCancelar, *btnExcluir, *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo,
        *btnFechar;
    QGroupBox* gbItens;
    QTableWidget* dbgItens;
    QComboBox* cbCampo;
    QLineEdit* edtPesquisa;
    QPushButton* btnPesquisar;
    QGroupBox* gbPesquisa;
    QTableWidget* dbgPesquisa;
    QLineEdit* edtPreco;
    QPushButton *btnIncluir, *btnCancelaPesquisa, *btnExcluirItem;

private:
    void carregaLista(int selecionar = 0);
    void mostraAtual();
    void carregaItens(bool mostrar);
    void estado(bool editando);
    void move(int linha);
    void salva();
    void pesquisa();
    void inclui();
    Folheto atual() const;
    QList<Folheto> m_folhetos;
    QList<int> m_itens;
    QList<int> m_pesquisados;
    bool m_editando = false;
    bool m_novo = false;
};
