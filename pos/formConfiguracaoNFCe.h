#pragma once
// "Configuração emissão de NFC-e": the NF-e engine of the point-of-sale program on one window, in
// three modes chosen by its tag when opened:
//  0 (payment closing): invisible; composes, sends, prints and records the current sale's NFC-e,
//    then closes;
//  1 ("F10 - ADM"): the settings pages (ECF.ini) and the tool pages, used interactively;
//  2 (sale screen shown, "Verificar WS"): invisible; asks the service status, sets the form of
//    issue from the answer (107: normal; anything else: offline contingency) and closes.
// Each opening applies the whole settings file to a fresh engine.

#include "pos/ConfiguracaoECF.h"
#include "pos/NFCeECF.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

namespace nfe {
class TFisNFe;
namespace danfe {
class MotorFisNFe;
class TFisNFeDANFeRL;
class TFisNFeDANFCeRelatorio;
class TFisNFeDANFeESCPOS;
} // namespace danfe
} // namespace nfe
class TFisPosPrinter;

namespace Ecf {

class TformPrincipal;
class TformFechamentoVenda;

class TformConfiguracaoNFCe : public QDialog {
    Q_OBJECT
public:
    TformConfiguracaoNFCe(TformPrincipal& tela, TformFechamentoVenda* fechamento, int tag, QWidget* parent = nullptr);
    ~TformConfiguracaoNFCe() override;

    int Tag() const { return m_tag; }
    // What the last "Imprimir NFCe" came to.
    const DesfechoNFCe& Desfecho() const { return m_desfecho; }

    QWidget* Panel1 = nullptr;
    QPushButton* btnSalvarConfig = nullptr;
    QPushButton* btnStatusServ = nullptr;
    QPushButton* btnCriarEnviarNFCe = nullptr;
    QTabWidget* pgRespostas = nullptr;
    QPlainTextEdit* MemoResp = nullptr;
    QPlainTextEdit* WBResposta = nullptr;      // "XML Resposta": the XML as text
    QPlainTextEdit* memoLog = nullptr;
    QPlainTextEdit* memoNFe = nullptr;
    QPlainTextEdit* memoRespWS = nullptr;
    QPlainTextEdit* memoDados = nullptr;
    QTimer* timerFecharTela = nullptr;

    // "Certificado" page: pickers and the certificate tools (through the engine's security layer).
    QPushButton* sbtnCaminho = nullptr;      // certificate file
    QPushButton* sbtnGetCert = nullptr;      // choice of a store certificate
    QPushButton* SpeedButton1 = nullptr;     // list of the store's certificates
    QPushButton* sbtnLogoMarca = nullptr;    // logo file of the DANFE
    QPushButton* btnDataValidade = nullptr;
    QPushButton* btnNumSerie = nullptr;
    QPushButton* btnSubName = nullptr;
    QPushButton* btnCNPJ = nullptr;
    QPushButton* btnIssuerName = nullptr;
    QLineEdit* edtHash = nullptr;
    QCheckBox* cbAssinar = nullptr;
    QPushButton* btnSha256 = nullptr;
    QPushButton* btnHTTPS = nullptr;
    QPushButton* btnX509 = nullptr;
    // The public postal-code SOAP service the "HTTPS sem Certificado" button calls.
    QString UrlTesteHttps = QStringLiteral("https://apps.correios.com.br/SigepMasterJPA/AtendeClienteService/AtendeCliente");

    std::unique_ptr<nfe::TFisNFe> FisNFe1;
    std::unique_ptr<nfe::danfe::TFisNFeDANFeRL> FisNFeDANFeRL1;
    std::unique_ptr<nfe::danfe::TFisNFeDANFCeRelatorio> FisNFeDANFCeRelatorio1;
    std::unique_ptr<TFisPosPrinter> FisPosPrinter1;
    std::unique_ptr<nfe::danfe::TFisNFeDANFeESCPOS> FisNFeDANFeESCPOS1;

    // The settings: controls → file, and file → controls → engine.
    void GravarConfiguracao();
    void LerConfiguracao();
    void btnSalvarConfigClick();
    void btnStatusServClick();
    void btnCriarEnviarNFCeClick();
    // Folder picker starting at the edit's folder (the program folder when empty); the chosen
    // folder goes into the edit. A folder typed into the edit that does not exist is created
    // when the user agrees.
    void PathClick(QLineEdit* edit);
    // The control of a settings key (by its control name, e.g. "cbFormaEmissao").
    QWidget* Controle(const QString& nome) const { return m_controles.value(nome); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void montaPaginas();
    QString valorDe(const ChaveECF& k) const;
    void mostraValor(const ChaveECF& k, const QString& valor);
    void ligaDanfe(int modelo);
    void statusMotor();
    void montaFerramentasCertificado(QFormLayout* pagina);
    void mostraDoCertificado(const std::function<QString()>& texto);
    void escolheArquivo(QLineEdit* edit, const QString& titulo, const QString& filtros);
    void escolheCertificadoDoRepositorio();
    void httpsSemCertificado();
    void leituraX509();
    void respostas(const QStringList& linhas);
    void fecha();
    TformPrincipal& m_tela;
    TformFechamentoVenda* m_fechamento;
    int m_tag;
    bool m_mostrada = false;
    bool m_configurado = false;   // the settings file was read and applied
    QString m_erroConfiguracao;
    DesfechoNFCe m_desfecho;
    QHash<QString, QWidget*> m_controles;
    std::unique_ptr<nfe::danfe::MotorFisNFe> m_ligacao;
};

} // namespace Ecf
