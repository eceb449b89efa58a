#pragma once
// "Emissão Notas Fiscais" of occupational medicine: generates the service notes of the
// instalments of a period (or of one instalment), and keeps the issue batch: status, removal,
// definitive exclusion of pending notes, observation and ISS, printing and the NFS-e batch file.

#include <QDialog>

class DBGrid;
class DataSet;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class TformMedTrabLoteEmissaoNF : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabLoteEmissaoNF(QWidget* owner = nullptr);
    ~TformMedTrabLoteEmissaoNF() override;

    DataSet* cdsLote;
    DBGrid* dbgLote;
    QPushButton *btnGerar, *btnIncluir, *btnVisualizar, *btnStatus, *btnExcluir, *btnEsvaziar, *btnObs, *btnImprimir, *btnExclusao,
        *btnFechar;
    // "Gerar notas"
    QGroupBox* gbGerar;
    QDateEdit *dtInicial, *dtFinal;
    QPlainTextEdit* mmProcessamento;
    QPushButton *btnConfirmaGerar, *btnCancelaGerar;
    // one instalment
    QGroupBox* gbIncluir;
    QLineEdit *edtCliente, *edtVencimento, *edtValor, *edtEmissao;
    QTableWidget* dbgParcelas;
    QPushButton *btnSalvar, *btnCancelar;
    // observation and ISS
    QGroupBox* gbObs;
    QTabWidget* pcObs;
    QLineEdit* eISS;
    QPlainTextEdit* mmObs;
    QPushButton *btnGravaObs, *btnGravaTodas, *btnCancelaObs;
    // printing and the NFS-e file
    QGroupBox* gbEmissao;
    QRadioButton *rbSelecionado, *rbTodas;
    QSpinBox* speQte;
    QPushButton *btnConfirmaEmissao, *btnCancelaEmissao, *btnLoteNfse;

    // Where "Impressora" prints and the folder of the NFS-e file (replaceable in tests).
    static QString DestinoImpressora;
    static QString PastaLoteNfse;

    void geraNotas();
    void salvaParcela();
    void exclusaoDefinitiva();
    void imprimeNotas();
    void geraLoteNfse();

private:
    void abreLista();
    int idAtual() const;
    QList<int> notasDaLista(bool aPartirDaAtual, QList<QString>* status = nullptr) const;
    void buscaCliente();
    void mostraParcela();
    void abreObs();
    void gravaObs(bool todas);
    void mostraToolbar(bool ligada);
    QString m_ordem = QStringLiteral("N.NUMERO, NOME");
    int m_notaObs = 0;
    QList<int> m_parcelas;
};
