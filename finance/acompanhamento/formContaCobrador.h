#pragma once
// "Controle do Cobrador": the list of documents handed to the collector (new, change, delete,
// report, status), the record window of one document (an account of the system or a loose
// collection) and the collector report. Opened by "Controle do &Cobrador" of the Cobrança menu.

#include "finance/acompanhamento/ControleCobrador.h"
#include "platform/report/Pagina.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

// The collector report of the filtered list ("Relatório do Cobrador").
Relatorio::Documento RelatorioCobrador(const QList<ControleCobrador::Linha>& linhas);

class TformContaCobradorLista : public QDialog {
    Q_OBJECT
public:
    explicit TformContaCobradorLista(QWidget* parent = nullptr);

    QTableWidget* dbgCadastro;
    QPushButton *btnNovo, *btnAlterar, *btnExcluir, *btnImprimir, *btnStatus, *btnFechar;

    // n > 0 changes record n, 0 makes a new one, n < 0 deletes record -n after the question; the
    // list is read again on the record.
    void AbreControleCobrador(int n, ControleCobrador::Tipo tipo);
    void carrega(int idAtual = 0);

private:
    int atual() const;
    QList<ControleCobrador::Linha> m_linhas;
};

class TformContaCobrador : public QDialog {
    Q_OBJECT
public:
    TformContaCobrador(QWidget* parent, const ControleCobrador::Registro& registro, ControleCobrador::Tipo tipo);

    QLineEdit *edConta, *edVencimento, *edValor, *edCliente, *edEntrega;
    QPushButton *btnBuscaConta, *btnSalvar, *btnCancelar;
    QRadioButton *rbPendente, *rbDevolvido, *rbRecebido, *rbImpressoSim, *rbImpressoNao;
    QWidget* pnContas;
    QTableWidget* dbgContas;

    ControleCobrador::Registro registro;

    void btnSalvarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostraConta(const ControleCobrador::ContaEncontrada& c);
    void buscaPeloNumero();
    ControleCobrador::Tipo m_tipo;
    QList<ControleCobrador::ContaEncontrada> m_encontradas;
};

class TformContaCobradorRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformContaCobradorRelatorio(QWidget* parent = nullptr);

    QComboBox* cbFiltro;
    QPushButton *btnImprimir, *btnFechar;

    void btnImprimirClick();
};
