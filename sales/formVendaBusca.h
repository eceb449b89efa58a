#pragma once
// The sale list: sale notes, quotes or fiscal coupons by situation, period, note kind and a text
// criterion, with the count and total of the selected rows and the NFC-e number of the current
// one. Opens a note (or a new one) in the sale note window; its pop-up menu groups the selected
// notes into one, prints the goods of the selected notes to be loaded, searches sales by plate,
// schedules the delivery and assembly of the current sale and sends its NFC-e through the command
// monitor.

#include "sales/BuscaVenda.h"

#include <QDialog>
#include <optional>

class DBGrid;
class DataSet;
class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QTableWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

inline const QString MensagemVendaSemCopiaFiscal =
    QStringLiteral("Esta venda não tem a cópia fiscal da NFC-e: gere a NFC-e pela impressão da venda.");

class TformVendaBusca : public QDialog {
    Q_OBJECT
public:
    explicit TformVendaBusca(QWidget* owner, ModoBuscaVenda modo);
    ~TformVendaBusca() override;

    ModoBuscaVenda modo() const { return m_modo; }

    DBGrid* dbgBusca;
    QComboBox* cbCamposBusca;
    QComboBox* cbOpcoesBusca;
    QLineEdit* eTexto;
    QPushButton* sbFiltra;
    QPushButton* sbLimpaFiltro;
    QComboBox* dblcbTipoLan;         // note kinds of the mode (first item: every kind)
    QLabel* lblSituacao;
    QRadioButton *rbAtiva, *rbEncerrada, *rbTodas, *rbCancelada;
    QLineEdit *dtpi, *dtpf;
    QComboBox* cbData;               // "Emissão", "Fechamento" ("Aprovação" for quotes), "Cancelamento"
    QCheckBox* chbCan;               // coupons only
    QPushButton *btnNovo, *btnVisualizar, *btnAtualizar, *btnVerTotal, *btnEncerrada, *btnFechar;
    QLineEdit *editNFCe, *eSelecao, *eQte;
    QMenu* PopupMenu1;
    QTimer* TimerHint;               // the first load, once, right after the window is shown

    void Filtra();
    void LimpaFiltro();
    // Situation handlers: the period of the situation, then the filter.
    void SituacaoClick(SituacaoBuscaVenda s);
    void AtualizaSelecao();
    // Opens the current row's note (`nova` false) or a new note in the sale note window.
    void AbreNota(bool nova);
    void AgruparNotasSelecionadas();
    // "Agendar Entrega/Montagem" of the current row.
    void AgendarEntrega();
    // "Imprimir Ítens Agrupado": the goods of the selected notes to be loaded.
    void ImprimirItensAgrupado();
    // "Solicitar peças": the parts request of the current order, for the employee who types his
    // password.
    void SolicitarPecas();
    // "Pesquisa Placa DETRAN" (with VE_CLASSIF_PLACA): the plate panel; "Buscar placa" lists the
    // sales of the plate and a double click on one searches its number in the list.
    void PesquisaPlaca();
    void BuscaPlaca();

    QGroupBox* gbPlaca;
    QLineEdit* ePlaca;
    QPushButton *btnBuscarPlaca, *btnFecharPlaca;
    QTableWidget* dbgPlaca;

    // "Gerar NFC-e" of the current sale: the NFC-e panel for its fiscal copy (a copy that already
    // has its NFC-e gets its DANFC-e printed again). "Enviar NFCe" sends the copy's document to the
    // monitor in its fixed folder and the answer timer follows the answer.
    void GerarNFCe();
    void EnviarNFCe();
    QGroupBox* pnlLogSEFAZ;
    QComboBox *cbPresenciClienteNFe, *cbFormaEmissao, *cbFinalidadeOperacao, *cbFormaPagamento;
    QLabel* lblRespostaServidor;
    QPlainTextEdit* memoRetornoSaiTXT;
    QLineEdit* editPesquisa;   // hidden: the number of the NFC-e being sent
    QPushButton *btnEnviarNFCe, *btnFecharLogSEFAZ;
    QTimer* Timer1;            // the answer timer

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    DataSet* lista() const;
    int idAtual() const;
    QList<int> linhasSelecionadas() const;
    void primeiraCarga();
    void defineColunas();
    void ordena(int coluna);
    QLabel* montaFiltros(QBoxLayout* layout);
    void montaLista(QBoxLayout* layout);
    void montaBotoes(QBoxLayout* layout);
    void conectaSinais();
    void aplicaModo(QLabel* lblTipo);
    void montaBuscaPlaca(QBoxLayout* layout);
    void montaPainelNFCe(QBoxLayout* layout);
    bool nfceJaVinculada(int venda);
    void Timer1Timer();
    int m_vendaNFCe = 0;   // the sale whose NFC-e the panel sends
    int m_notaNFCe = 0;    // its fiscal copy
    ModoBuscaVenda m_modo;
    bool m_carregada = false;
    QString m_colunaOrdem = QStringLiteral("NUMERO");
    // The list's statement, and its count and total once every row read was selected before the
    // list was read to its end (the rows read later join the selection).
    ConsultaBuscaVenda m_consulta;
    std::optional<TotalBuscaVenda> m_totalLista;
    void selecionaNovasLinhas(const QModelIndex&, int primeira, int ultima);
};
