#pragma once
// "Lote de Emissão de Extrato de Cobrança": the statement lot by customer, its upkeep, each
// customer's collection tuning (message, ignore date, classification, interest date, credit
// bureau) and the statements printed from it. Opened by "Extrato de Cobrança" of the Cobrança menu.

#include <QDialog>

#include <memory>

namespace ComponentesCobranca {
class CampoCliente;
}

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

class TformContaExtratoCob : public QDialog {
    Q_OBJECT
public:
    explicit TformContaExtratoCob(QWidget* parent = nullptr);
    ~TformContaExtratoCob() override;

    QLineEdit *edDe, *edAte, *edCliente;
    QPushButton* btnFiltrar;
    QTableWidget *dbgLote, *dbgContas;
    QPlainTextEdit* memProgresso;
    QPushButton *btnAdicionar, *btnAtualizar, *btnExcluir, *btnEsvaziar, *btnStatus, *btnIgnorar, *btnMensagem, *btnClassificacao, *btnDtJuros,
        *btnContas, *btnCliente, *btnCarta, *btnHistorico, *btnSPC, *btnImprimir, *btnFechar;
    // Message and ignore date, classification, interest date panels.
    QWidget *pnMensagem, *pnClassificacao, *pnJuros;
    QLineEdit *edMensagem, *edIgnorar, *edJuros;
    QComboBox* cbClassificacao;
    QPushButton *btnOKMensagem, *btnCancelaMensagem, *btnOKClassificacao, *btnCancelaClassificacao, *btnOKJuros, *btnCancelaJuros;

    void btnFiltrarClick();
    void btnImprimirClick();
    void btnSPCClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void carrega(int idCliFor = -1);
    void carregaContas();
    int clienteAtual() const;
    QList<int> contasAtuais() const;
    void mostraPainel(QWidget* painel);
    void progresso(const QString& linha);
    QList<int> m_clientes;
    QList<int> m_contas;
    std::unique_ptr<ComponentesCobranca::CampoCliente> m_cliente;
};
