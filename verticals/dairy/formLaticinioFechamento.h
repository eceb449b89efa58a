#pragma once
// "Fechamento da Coleta": the dairy's period closings, a new period closed (optionally for one
// route), deleted while pending, printed; and "Detalhe do Fechamento": a closing's suppliers with
// their litres and amounts, adjusted, given receipts and statements, and ended into payables.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformLaticinioFechamento : public QDialog {
    Q_OBJECT
public:
    explicit TformLaticinioFechamento(QWidget* owner = nullptr);

    QPushButton* btnNovo;
    QPushButton* btnDetalhamento;
    QPushButton* btnImprimir;
    QPushButton* btnExcluir;
    QTableWidget* dbgFechamento;
    QGroupBox* gbFecharPeriodo;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QComboBox* cbCategoria;
    QPushButton* btnConfirma;
    QPushButton* btnCancela;

    int fechamentoAtual() const;
    void carrega(int idPosicao = 0);

private:
    bool direito(QPushButton* b);
    void confirma();
    void exclui();
    void detalha();
};

class TformLaticinioDetalhe : public QDialog {
    Q_OBJECT
public:
    TformLaticinioDetalhe(QWidget* owner, int idFechamento);

    QLineEdit* edtPeriodoIni;
    QLineEdit* edtPeriodoFim;
    QTableWidget* dbgDetalhe;
    QTableWidget* dbgDias;
    QPushButton* btnAlterar;
    QPushButton* btnRecibo;
    QPushButton* btnExtrato;
    QPushButton* btnRelatorio;
    QPushButton* btnQuitacao;
    QPushButton* btnEncerramento;
    QPushButton* btnFechar;
    QLineEdit* edtTotalLitros;
    QLineEdit* edtValorTotal;
    // "Alterar valores"
    QGroupBox* gbAlterar;
    QLineEdit* edtPrUnit;
    QLineEdit* edtDesconto;
    QLineEdit* edtFrete;
    QLineEdit* edtNumCheque;
    QDateEdit* dtVencCheque;
    QComboBox* cbFormaPagto;
    // "Fechamento"
    QGroupBox* gbEncerrar;
    QDateEdit* dtEmissao;
    QDateEdit* dtVencto;

    void carrega(int idCliForPosicao = 0);

private:
    int fornecedorAtual() const;
    void mostraDias();
    void altera();
    void confirmaAlteracao();
    void imprimeTexto(bool extrato);
    void encerra();
    int m_id;
};
