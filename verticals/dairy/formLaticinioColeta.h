#pragma once
// "Lançamento da Coleta": the litres each supplier delivered on a day, one row per supplier and
// day, entered by supplier number or picked by name; the day's list, changed, deleted and printed
// as milk vouchers.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformLaticinioColeta : public QDialog {
    Q_OBJECT
public:
    explicit TformLaticinioColeta(QWidget* owner = nullptr);

    QLineEdit* eMatricula;
    QComboBox* cbFornecedor;
    QLineEdit* eQtde;
    QDateEdit* dtDia;
    QPushButton* btnSalvar;
    QPushButton* btnLimpar;
    QTableWidget* dbgColeta;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnImprimir;

private:
    void carregaDia(int idCliForPosicao = 0);
    void procuraMatricula();
    void salva();
    void altera();
    void exclui();
    void imprime();
    void limpa();
    int m_idLancamento = 0;   // the row being changed, 0 for a new one
};

// The collection report of a closing (the suppliers' litres, prices and amounts), through the
// generic print.
void ImprimeColetaLeite(int idFechamento);
