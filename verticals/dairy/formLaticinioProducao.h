#pragma once
// The dairy's own production ("Produção": the finished products made with the litres of milk
// used, and its report by product for a date range) and the register of milk types.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformLaticinioProducao : public QDialog {
    Q_OBJECT
public:
    explicit TformLaticinioProducao(QWidget* owner = nullptr);

    QTableWidget* dbgProducao;
    QPushButton *btnNovo, *btnAlterar, *btnExcluir;
    QGroupBox* gbProducao;
    QComboBox* cbProduto;
    QDateEdit* dtData;
    QLineEdit *edtQuantidade, *edtPeso, *edtLitros;
    QPushButton *btnSalvar, *btnCancelar;

private:
    void carrega(int idPosicao = 0);
    void edita(int id);
    void salva();
    int m_id = 0;
};

class TformLaticinioRelProducao : public QDialog {
    Q_OBJECT
public:
    explicit TformLaticinioRelProducao(QWidget* owner = nullptr);
    QDateEdit *dtInicial, *dtFinal;
    QPushButton *btnImprimir, *btnFechar;
};

class TformTipoLeite : public QDialog {
    Q_OBJECT
public:
    explicit TformTipoLeite(QWidget* owner = nullptr);
    QTableWidget* dbgTipos;
    QLineEdit* edtNome;
    QPushButton *btnSalvar, *btnExcluir;

private:
    void carrega();
    int m_codigo = 0;
};
