#pragma once
// The freight consultation ("Lançamento de Frete"): freights by state, with a search on the owner,
// number, driver or plates, and the period for the states other than active; "&Novo" and
// "&Visualizar" (or a double click) open the freight window, after which the list is run again and
// the freight it left is selected.

#include "verticals/freight/ConsultaFrete.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TformTraFreteConsulta : public QDialog {
    Q_OBJECT
public:
    explicit TformTraFreteConsulta(QWidget* owner = nullptr);

    QRadioButton* rbAtivo;
    QRadioButton* rbEncerrado;
    QRadioButton* rbCancelado;
    QRadioButton* rbTodos;
    QComboBox* cbCampo;
    QComboBox* cbCriterio;
    QLineEdit* edtBusca;
    QLineEdit* dtInicial;
    QLineEdit* dtFinal;
    QPushButton* sbFiltra;
    QPushButton* btnCancelaFiltro;
    QTableWidget* dbgFrete;
    QPushButton* btnNovo;
    QPushButton* btnVisualizar;
    QPushButton* btnFechar;

    void Filtra();
    // The freight codes of the list, in order (the freight window walks them).
    QList<int> Codigos() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void abreFrete(bool novo);
    void selecionaFrete(int codFrete);
    QList<Frete::LinhaBusca> m_linhas;
    bool m_mostrada = false;
};
