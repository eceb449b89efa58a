#pragma once
// "Relação de Indicação": the quick-sale notes of a period by referring customer and publicity
// channel, with the channel chart and totals; see RelacaoIndicacao.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace Relatorio {
class GraficoBarras;
}

class TformCliForRelIndicacao : public QDialog {
    Q_OBJECT
public:
    explicit TformCliForRelIndicacao(QWidget* parent = nullptr);

    QDateEdit *edtDataInicial, *edtDataFinal;
    QLineEdit *edtIndicou, *edtNomeCliente;
    QComboBox* cbDivulgacao;
    Relatorio::GraficoBarras* grafico;
    QTableWidget *grdTotais, *grdClientes;
    QGroupBox* gbClientes;
    QPushButton *btnSelecionar, *btnCancelar, *btnImprimir, *btnFechar;

    int IdIndicou() const { return m_indicou; }
    void Imprimir();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    int m_indicou = 0;
    void buscaClientes();
    void selecionaCliente();
};
