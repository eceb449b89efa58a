#pragma once
// "Sintegra": the month's Sintegra file of the company, the list of invoices and NFC-e that would
// be missing from it or stand in a doubtful state (printable), the emitter's data (the single row
// of ECF_CONFIGURACAO) and the doors to the SPED windows and to the XML numbering check.
// Opened with `SomenteConfiguracao` it shows only the emitter's data and closes on its buttons.

#include <QDate>
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TformEstoqueSintegra : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueSintegra(QWidget* parent = nullptr, bool somenteConfiguracao = false);

    // The SPED windows (built elsewhere) opened by the two SPED buttons.
    static inline std::function<void(QWidget*)> AbreSpedFiscal, AbreSpedPisCofins;

    QGroupBox *gbImporta, *gbErro, *gbMer, *gbDados;
    QLineEdit* ePasta;
    QDateEdit *dtpDatai, *dtpDataf, *dtInventario;
    QCheckBox* chbInv;
    QLabel *lTotal74, *pnRod, *lblValorTotalNFe, *lblValorTotalNFCe, *lblQtdNFCe;
    QPushButton *btnConfirmar, *btnCancelar, *btnConfig, *btnVerificarXML, *btnSped, *btnSpedPisCofins, *btnImprimir;
    QPlainTextEdit *meLog, *meErro;
    QComboBox *cbPreco, *cbAtiva, *cbTipo;
    QPushButton *BitBtn1, *BitBtn2, *btnConfirma2, *btnCancela2;
    QLineEdit *eRazao, *eRazaoNFe, *eFantasia, *eEndereco, *eNumero, *eComplemento, *eBairro, *eCidade, *eUF, *eCEP,
        *eResponsavel, *eCNPJ, *eInscricao, *eCNAE, *eInscMunicipal, *eTelefone, *eFax, *eModeloECF, *eOrdemECF,
        *eCRNTRC, *eIBGE;

    static QString TextoAviso();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void confirmar();
    void geraArquivo();
    void mostraConfiguracao();
    void gravaConfiguracao();
    void cancelaConfiguracao();
    void imprimir();
    void verificarXml();
    void avisos(int registro, bool nfce);

    bool m_somenteConfiguracao;
};
