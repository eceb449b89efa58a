#pragma once
// "Livro de Entrada de Serviços": prints the service register book of a period and stores its page
// and register range so that the next period carries on.

#include <QDialog>

class DataSet;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TformEstoqueLivroServico : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueLivroServico(QWidget* parent = nullptr);

    QDateEdit *dtpDatai, *dtpDataf;
    QSpinBox *spePag, *speReg;
    QCheckBox *chbMod, *chbEnd, *chbValor;
    QButtonGroup* rgfonte;
    QTableWidget* grdFonte;
    QPushButton *btnImprimir, *btnGrava, *btnPag, *btnCancelar;

    void dtpDataiExit();
    void btnImprimirClick();
    void btnGravaClick();
    void btnPagClick();

private:
    bool m_impresso = false;
    int m_paginaAtual = 0, m_registroAtual = 0;
    DataSet* m_paginas = nullptr;
};
