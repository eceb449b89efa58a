#pragma once
// "Pré-Venda" print form: the one window through which a sale, quote or service order is printed.
// The caller puts the sale's texts into the window and shows it modally on the movement it names;
// the list "Tipo de Documento" chooses the document and "Imprimir" hands it to its writer. The
// choice "NFC-e" opens the NFC-e group: "Gerar NFC-e" makes the sale's fiscal copy, hands its
// document to the command monitor and follows the monitor's answer every 9 seconds.

#include "fiscal/issuing/RespostaNFe.h"
#include "platform/report/Pagina.h"
#include "sales/ImpressoVenda.h"

#include "platform/core/Currency.h"

#include <QDialog>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QWidget;

// Where the print form was opened from: "VR" the quick sale, "F7" the sale entry, empty otherwise
// (the invoice window). Set by the callers, cleared when the print form closes.
QString& OrigemImpressao();
// The main program's form of issue of the NFC-e ("1-Normal" … "9-OffLine", index 0-8): the print
// form starts from it and sets it to offline after a contingency answer.
int& FormaEmissaoNFCe();

class TformVendaImpVenda;

// Writers of the documents that other areas print (carnê, promissory notes, the page note, the
// sale-note text, labels, coupons, survey, reconciliation, fiscal-coupon export), installed by
// them. A writer asks what it needs through `perguntas` (the print form's questions) and hands
// back what the print form is to show and ask next.
using EscritorDocumentoVenda = std::function<ImpressoVenda(TformVendaImpVenda& form, const PerguntasVenda& perguntas)>;
void DefineDocumentoVenda(DocumentoVenda documento, EscritorDocumentoVenda escritor);

class TformVendaImpVenda : public QDialog {
    Q_OBJECT
public:
    // `idMovimento`: the sale (or quote, or service order) to print.
    TformVendaImpVenda(QWidget* parent, int idMovimento);
    ~TformVendaImpVenda() override;

    // Opens the window from the sale entry on a note (origin "F7"), in the entry's mode (1 sale
    // notes, 2 quotes, 5 fiscal coupons).
    static void AbreDaVenda(QWidget* parent, int idMovimento, int modo = 1);

    // --- set by the caller before showing ----------------------------------------------------
    QString NomeCliente, TipoNota, CondicaoPagamento, NomeVendedor, NomeComprador, LocalEntrega;
    bool VendaRapida = false;
    bool CartaoVendaRapida = false;   // the quick sale was paid by card
    Currency ValorPago, ValorTroco;
    int Tag = 0;                      // quick sale: the movement's TIPO; sale entry: its mode (2 = quote)
    int idMovimento() const { return m_id; }

    // --- controls --------------------------------------------------------------------------------
    QGroupBox* gbImpressao;
    QComboBox* cbImpressao;
    QSpinBox* seCopia;
    QButtonGroup* rgImpressao;
    QRadioButton *rbMatricial, *rbJatoTinta, *rbMatricialVideo;
    QButtonGroup* rgCodigo;
    QRadioButton *rbCodSistema, *rbCodFabricante;
    QComboBox* cbTipo;
    QCheckBox *chKit, *chkCadaParcela, *chkEmissao, *chkVencto;
    QPushButton *btnImprimir, *btnCanImp;
    // NFC-e group.
    QGroupBox* groupNFCE;
    QComboBox *cbCFOP, *cbCST, *cbAliquota, *cbFormaEmissao, *cbPresenciClienteNFe, *cbFinalidadeOperacao, *cbFormaPagamento;
    QWidget* pnlFormasPagamento;
    QLineEdit *editTotalDinheiro, *editTotalCartaoCredito, *editTotalCartaoDebito, *editTotalCheque, *editTotalCrediario;
    QPushButton *btnConfirmar, *btnNFCE;
    QLabel *lblRespostaServidor, *lblID_MOVIMENTO, *Label_Carga;
    QLineEdit* editPesquisa;
    QPlainTextEdit* memoRetornoSaiTXT;
    QProgressBar* Gauge1;
    QTimer *Timer1, *Timer_Splash, *TimerHint;
    // The quote e-mail panel ("Email cliente"), shown after a quote's page note.
    QWidget* pnlEnviarEmail;
    QLineEdit* editEmail;
    QPushButton *btnEnviarEmail, *btnCancelar, *Button1;

    int tipoImpressao() const;   // 0 Matricial, 1 J.Tinta/Laser, 2 Matricial/Vídeo
    int tipoCodigo() const;      // 0 system code, 1 standard code

    void btnImprimirClick();
    void btnNFCEClick();
    void Timer1Timer();
    // Hands the sale to the writer of `documento` (a notice when none is installed), then shows
    // what it gave back, asks the questions that follow it and prints the documents answered
    // "Sim"; false when the window must stay open.
    bool escreve(DocumentoVenda documento);
    // After a quote's page note: its pages saved to "temp\" as pictures and the e-mail panel shown
    // with the customer's registered address ("Cliente não possui e-mail no cadastro" when none).
    void mostraEmailOrcamento(const Relatorio::Documento& documento);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void montaGrupoNFCe();
    void FormShow();
    void cbImpressaoClick();
    void rgImpressaoClick();
    void cbFormaPagamentoChange(int indice);
    void cbFormaEmissaoChange(int indice);
    void btnConfirmarClick();
    void Timer_SplashTimer();
    void Button1Click();
    void status(const QString& texto, const char* cor);
    void fechaTick();
    RespostaNFe::Janela janelaResposta();
    int notaNFCe() const;
    QString numeroNFCe() const;
    void abreLookups();
    bool mostra(const ImpressoVenda& impresso, const PerguntasVenda& perguntas);
    void mostraLinhasPequenas(const ImpressoVenda::LinhasPequenas& l);

    int m_id = 0;
    bool m_mostrada = false;
    bool m_entrada = false;   // the entry-note marker when shown
};
