#pragma once
// "Emissao de NF-e": issues the NF-e of an invoice or the NFC-e of a counter sale through the
// command monitor, follows the monitor's answer and carries the follow-up commands of an issued
// note (DANFE, consultation, cancellation, correction letter, e-mail, form of issue).
//
// Two ways in:
//  - invoice mode (the invoice window, through its transport window): AbreDaNotaFiscal, with the
//    note's direction, its return keys, linked coupons, observation and freight choice;
//  - sale mode (the sale print window): AbreDaVenda with the NFC-e movement and the sale.
// The answer timer polls "sai.txt" every 9 s (through the wait service) until a rule settles it.

#include "fiscal/issuing/DadosNFe.h"
#include "fiscal/issuing/RespostaNFe.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;
class PainelInutilizacao;

struct EntradaEmissaoNFe {
    OrigemNFe origem;
    bool entrada = false;     // direction tag 1: an incoming note
    int frete = -1;           // 0 or 1 from the transport window; -1 keeps "9-Sem frete"
};

class TformEmissaoNFE : public QDialog {
    Q_OBJECT
public:
    TformEmissaoNFE(QWidget* parent, const EntradaEmissaoNFe& entrada);
    ~TformEmissaoNFE() override;

    // Invoice mode: the invoice window's movement, direction and transport data.
    static int AbreDaNotaFiscal(QWidget* parent, const EntradaEmissaoNFe& entrada);
    // Sale mode: the NFC-e movement the sale print window created, and the sale itself.
    static int AbreDaVenda(QWidget* parent, int idNFCe, int idVenda);

    // --- controls (named as the tests and the other windows address them) ----------------------
    QLineEdit* editPesquisa;
    QPushButton *btnPesquisar, *btnEnviarNFe2, *Teste, *btnImprimirNFe2, *btnImprimirNFe, *btnConsultarSefaz,
        *btnCancelarNFe, *btnCartaCorrecao, *btnEnviarEmail, *btnInutilizarNFe;
    QLabel *lblRespostaServidor, *lblChave, *lblArquivo, *lprov;
    QPlainTextEdit* memoRetornoSaiTXT;
    // Preview: the document created and validated by the monitor without sending, then its DANFE.
    QPushButton* btnPreVisualiarDanfe;
    QTimer* timerVizualizarDANFE;
    QComboBox *cbFinalidadeOperacao, *cbFormaEmissao, *cbConsumidorFinal, *cbPresenciClienteNFe, *cbFreteNFe,
        *cbDestacarICMS, *cbIndicadorIEdestinatario, *cbDtSaidaEmBranco, *cbFormaPagamento;
    QLineEdit *editNumeroEmpenho, *editComplementoEmpenho, *editCancelamentoExteporanio;
    QLabel* lblCancelamentoExteporanio;
    // Notice panel.
    QWidget* pnlAtencao;
    QCheckBox* CheckBox1;
    QPushButton* btnContinuar;
    // Per-kind payment totals.
    QWidget* pnlFormasPagamento;
    QLineEdit *editTotalDinheiro, *editTotalCartaoCredito, *editTotalCartaoDebito, *editTotalCheque, *editTotalCrediario;
    QPushButton* btnConfirmar;
    // Cancellation, correction letter and e-mail panels.
    QWidget* pnlJustificativa;
    QLineEdit* editJustiticativa;
    QPushButton *btnEnviarCancelamento, *btnSairCancelamento;
    QWidget* pnlCartaCorrecao;
    QLineEdit *editCartaCorrecao, *editNumeroEvento;
    QPushButton *btnEnviarCartaCorrecao, *btnSairCartaCorrecao;
    QWidget* pnlEnviarEmailNFe;
    QLineEdit *editEmailCliente, *editAssunto, *DBEdit2;
    QPushButton *btnEnviarEmailNFe, *btnSairEnviarEmailNFe;
    QTimer* Timer1;
    PainelInutilizacao* pnlInutilizacao;

    // The main window's pending panel is refreshed through this after every answer (set by the
    // main window's side; empty in tests that have no main window).
    static inline std::function<void()> AtualizaPendentes;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    EntradaEmissaoNFe m_entrada;
    int idNota() const { return m_entrada.origem.idNota; }
    QString pasta() const;

    void mostra();
    void pesquisar();
    void enviar();
    void imprimir();
    void tick();
    void previsualizar();
    void tickPrevia();
    OpcoesNFe opcoesEmissao(bool previa);
    std::optional<ComposicaoNFe> componhe(const OpcoesNFe& o, const QString& pasta);
    void cancelar();
    void enviarCancelamento();
    void cartaCorrecao();
    void enviarCartaCorrecao();
    void consultar();
    void abreEmail();
    void enviarEmailNFe();
    void formaEmissaoMudou();
    void finalidadeMudou();
    void formaPagamentoMudou();
    void confirmarPagamento();
    void lprovClick();

    void status(const QString& texto, const char* cor);
    void mostraResposta(const QStringList& linhas, int aPartirDe);
    OpcoesNFe opcoes() const;
    double valorNota() const;
    QString numeroNota() const;
    void atualizaPendentes();
    void notaCancelada();
    RespostaNFe::Janela janelaResposta();
    QString campoNota(const QString& campo) const;
};

// ExtraiTextoEntre: the text between the first opening marker and the first closing marker.
QString ExtraiTextoEntre(const QString& texto, const QString& abre, const QString& fecha);
