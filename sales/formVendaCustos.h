#pragma once
// "Custos por Mercadoria": the note's goods and services with their sale and cost prices, where
// the cost of one goods line or of one outside service is corrected on the stored note; "&Lucro"
// opens "Lucro na Nota", the note's gross and net profit for goods, services and in total.

#include <QDialog>

class DataSet;
class DBGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TformVendaCustos : public QDialog {
    Q_OBJECT
public:
    TformVendaCustos(QWidget* owner, int idMovimento);
    QTabWidget* pcCustos;          // "Mercadoria", "Serviço"
    DBGrid* dbgProdutos;
    DBGrid* dbgServ;
    QPushButton* btnAlterar;
    QPushButton* btnLucro;
    QPushButton* btnFechar;
    QGroupBox* gbAlteraCusto;      // "Alterar preço de custo"
    QLineEdit* ePrecoCusto;
    QPushButton* btnConfirmaNovoPreco;
    QPushButton* btnCancelaNovoPreco;

private:
    void abre();
    void btnAlterarClick();
    void btnConfirmaNovoPrecoClick();
    int m_idMovimento;
    DataSet* m_itens;
    DataSet* m_servicos;
};

class TformVendaCustosTotal : public QDialog {
    Q_OBJECT
public:
    TformVendaCustosTotal(QWidget* owner, int idMovimento);
    // The figures as shown, by the name of their field ("LUCROB_MERC", "PLUCROB_MERC" ...).
    QLabel* valor(const QString& campo) const;
};
