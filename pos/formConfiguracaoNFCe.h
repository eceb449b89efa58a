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
#include <optional>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace Email {
struct Conta;
}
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
    QTreeWidget* trvwNFe = nullptr;                    // "NFe": the loaded documents' fields
    QPlainTextEdit* memoRespWS = nullptr;
    QPlainTextEdit* memoDados = nullptr;
    QTreeWidget* TreeViewRetornoConsulta = nullptr;     // a consultation answer node by node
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

    // Tool panel of the "NF-e" page: each button works on XML files the operator picks or on values
    // typed into input boxes, never on the database, and shows the services' answers in the
    // response pages.
    // The XML text saved as "temp.xml" in the program's folder (replacing it) and shown in "XML
    // Resposta"; "Empresa: " and the first loaded document's emitter added to "Respostas".
    void CarregaXMLResposta(const QString& xml);
    // The consultation answer as a tree (signatures left out).
    void CarregaRetornoConsulta(const QString& xml);
    // The fixed sample NF-e (model 55, homologation) the create buttons compose, numbered `numero`.
    void GerarNFeExemplo(int numero);
    void btnImportarXMLClick();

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
    void montaFerramentasNFe(QVBoxLayout* pagina);
    // Loads the certificate and compiles the schemas the panel's documents and events are checked
    // against, when the panel opens, so its first operation does not wait for them.
    void preparaFerramentasNFe();
    // An NF-e file chosen by the operator (empty when the dialog is cancelled), from the engine's
    // folder of saved files; `filtro` the dialog's filters.
    QString escolheXml(const QString& titulo, const QString& filtro = QString());
    // Clears the document list and loads the chosen NF-e file into it; false when none was chosen.
    bool abreNFe();
    // An input box's answer; nullopt when cancelled.
    std::optional<QString> pede(const QString& titulo, const QString& rotulo, const QString& inicial = QString());
    void mostraResposta(const QString& resposta, const QString& respostaCompleta);
    void dados(const QStringList& linhas);
    void linhasEnvio();
    void enviaEventos(int lote);
    // The key (digits kept), the event batch id (default 1) and the author (default the key's CNPJ
    // when `autorDaChave`, else empty), asked in turn; false when one is cancelled.
    bool pedeChaveLoteAutor(const QString& titulo, bool autorDaChave, QString& chave, int& lote, QString& autor);
    void criarEnviar();
    void gerarNFe();
    void gerarTXT();
    void consultarXML();
    void consultarChave();
    void consultarRecibo();
    void consultaCadastro();
    void inutilizar();
    void inutilizarImprimir();
    void cancelarXML();
    void cancelarChave();
    void cartaCorrecao();
    void manifestacao();
    void imprimirEvento();
    void enviarEventoEmail();
    void distribuicao();
    void imprimirDanfe();
    void gerarPDF();
    void enviarNFeEmail();
    void validarXML();
    void validarAssinatura();
    void validarRegrasNegocio();
    void adicionarProtocolo();
    void carregarXMLEnviar();
    // The mail account of the "Email" page.
    void contaEmail();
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
    std::unique_ptr<Email::Conta> m_conta;
};

} // namespace Ecf
