#pragma once
// "Relatório de Contas": receivable or payable instalments chosen by the report's filters, turned
// into the detailed report, the per-customer collection summary (collection mode), the
// receipt-printer listing, the export of the selected instalments or the discount audit. Opened
// in collection mode ("Cobrança" of the menu) when the Tag of ModoCobranca is 2 (the menu entry
// sets it and puts it back to 0; the window resets it too when it closes).

#include "finance/RelatorioContas.h"
#include "platform/report/Pagina.h"

#include <QDialog>

#include <memory>

class DataSet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TformContaRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformContaRelatorio(QWidget* parent = nullptr);
    ~TformContaRelatorio() override;

    // 2 opens the window in collection mode (dmCNT.cdsBuscaConta.Tag of the menu entry).
    static int ModoCobranca;

    QGroupBox *gbTipo, *gbSituacao, *gbOutras, *Gbcob;
    QRadioButton *RBPagar, *RbReceber, *RbAberto, *RBBaixadas, *RBTodas;
    QComboBox *CbPeriodo, *cbPeriodo2, *CbOrdem;
    QLineEdit *dbeDtIniRel, *dbeDtFimRel, *dbeDtIni2, *dbeDtFim2, *eCli, *dbeDesc;
    QComboBox *DBlCobranca, *dblkcbTpDocumento, *dblClassificacao, *dblClassCli, *dblCentroCusto, *dblCidade, *dblRota, *dblUsu,
        *dblVen, *dblBaixou;
    QComboBox *rgEsp, *rgVen, *rgTipo, *rgAgru;
    QGroupBox* gbTipoContabil;
    QCheckBox *chbCredito, *cbJuros, *cbHist, *chbLocal, *chbFormaPG, *chbBob;
    QRadioButton *rbAgru, *rbDesag;
    // collection group
    QComboBox *Cbordem2, *DblCobranca2, *rgClas, *dblClas, *rgMod;
    QLineEdit *dbeDtIniCob, *dbeDtFimCob;
    QPushButton *btnImprimir, *btnExcel, *btnFechar;

    // The export's 31 fields (labels and formats); the export reads the instalments themselves
    // while it writes them.
    DataSet* cdsBuscaConta;
    DataSet* cdsAuditoria;

    void btnImprimirClick();
    void btnExcelClick();

    // The detailed report and the collection summary of the last run's rows.
    Relatorio::Documento Detalhado() const;
    Relatorio::Documento Resumo() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    bool cobranca() const { return m_cobranca; }
    RelatorioContas::Filtro filtro() const;
    bool leCliente();
    void defineCamposExportacao();
    void preencheAuditoria(const QList<RelatorioContas::LinhaAuditoria>& linhas);
    void imprimeBobina();
    void atualizaJuros();
    void atualizaAgrupar();

    bool m_cobranca = false;
    bool m_exporta = false;
    QString m_clienteDigitado;
    int m_idCliFor = 0;
    QString m_cabecalho, m_cidade;
    RelatorioContas::Filtro m_filtro;
    RelatorioContas::Opcoes m_opcoes;
    QList<RelatorioContas::Linha> m_linhas;
    QList<RelatorioContas::LinhaResumo> m_resumo;
};
