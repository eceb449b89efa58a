#pragma once
// "Lote Emissão Boleta": the receivable instalments waiting for their bank slips, one bank at a
// time: add, change, remove and empty rows, mark their status, renumber their documents, the
// plan-of-account summary, and the bank's remittance ("Gerar"). Opened by the collection menus
// with the lot kind (1 slip lot, 2 automatic-debit lot).

#include "finance/LoteBoleta.h"
#include "platform/data/DataSet.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>
#include <vector>

class DBGrid;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

class TformLoteBoleta : public QDialog {
    Q_OBJECT
public:
    explicit TformLoteBoleta(QWidget* owner = nullptr);
    ~TformLoteBoleta() override;

    // The lot kind of the next opening (shared by every opener; entries that do not set it keep
    // the last value).
    static int TipoBoleta;

    // What other packages plug in: the added values ("Adicionar").
    struct Ganchos {
        std::function<void(TformLoteBoleta&)> adicionar;
    };
    static Ganchos& ganchos();

    // --- toolbar ---
    QPushButton *btnNovo, *btnAlterar, *btnExcluir, *btnGerar, *btnEsvaziar, *btnImprimir, *btnBoleta, *btnConfig,
        *btnResumo, *btnFechar, *btnNum, *btnCC, *btnCli, *btnXML, *btnEmailMonitor;
    QWidget* pnlBotoes;
    QWidget* pnlPrincipal;
    // --- list ---
    QGroupBox* rgBanco;
    QGroupBox* rgBanco3;
    QButtonGroup* grupoBanco;
    QButtonGroup* grupoBanco3;
    QLabel* lblStatus;
    QComboBox* cbFiltro;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    DBGrid* dbgBusca;
    QLabel* lblTotalSelecionado;
    QLabel* lblNumContas;
    QStackedWidget* pcInstrucoes;   // read-only instructions under the list
    QLabel* lblDadosAdicionais;
    QMenu* pmStatus;
    // --- entry panel ---
    QGroupBox* pnlEntrada;
    QLineEdit* eCli;
    QComboBox* cbConta;
    QLabel* lblDadosConta;
    QGroupBox* rgBanco2;
    QButtonGroup* grupoBanco2;
    QStackedWidget* pcEntrada;      // pages "Default", "instrucao60", "instrucao40"
    std::array<QLineEdit*, 4> eInstrucao;
    QLineEdit* eInstrucao60;
    QLineEdit* eInstrucao40;
    QPushButton *btnSalvar, *btnCancelar;
    // --- boxes ---
    QGroupBox* gbNum;
    QLineEdit* eNumInicial;
    QPushButton *BitBtn1, *BitBtn2;
    QGroupBox* gbResumo;
    QTableWidget* dbgResumo;
    QGroupBox* gbBradesco;
    QComboBox* cbOcorrencia;
    QLineEdit* eSequencia;
    QRadioButton *rbEmissaoBradesco, *rbEmissaoCliente;
    QGroupBox* gbCEF;
    QLineEdit *eCodInicial, *eCodFinal;
    QGroupBox* gbBoleta;            // "Imprimir Boleta": the pre-printed forms
    QComboBox* cbBancoBoleta;

    // State
    int banco() const;              // the list's bank (0..7), -1 none
    int codBancoLista() const { return m_codBanco; }
    bool debitoAutomatico() const { return m_tipo == 2; }
    int tipo() const { return m_tipo; }
    int tipoDocumentoLembrado() const { return m_tipoDocumento; }
    DataSet* lista() const;
    QList<int> contasSelecionadas() const;   // ID_CONTA of the selected rows, in list order
    QList<int> contasListadas() const;       // every shown row

    void FormShow();
    void btnNovoClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void btnCancelarClick();
    void btnSalvarClick();
    void btnEsvaziarClick();
    void btnNumClick();
    void BitBtn1Click();
    void btnConfigClick();
    void btnResumoClick();
    void btnGerarClick();
    void btnGeraClick();            // "&Gerar" of the Bradesco box
    void btnConfOrcClick();         // "Confirma" of the Caixa box
    void ArquivosCaixa();           // the Caixa payer and title files ("Confirma" without CE_SIGCB, "&XML")
    void rgBancoClick();
    void rgBanco3Click();
    void cbFiltroClick();
    void AlteraStatusLote(const QString& status);
    void eCliExit();
    void AbreEnderecoBoleta();
    void Atualizar();
    void btnImprimirClick();
    void btnBoletaClick();
    void btnImpBolClick();
    LoteBoleta::CondicaoLote condicao() const;
    std::vector<Cobranca::TituloLote> titulosListados() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reabreLista();
    void mostraPaginas();
    void modoEntrada(bool entrando);
    void carregaContas(int idCliFor, int idConta = 0);
    void mostraSelecao();
    void mostraContaEscolhida();
    void resumo();
    void comandosMonitor();
    void reordenaPorNome();
    void fechaCaixaBoleta();
    void mensagemArquivos(const LoteBoleta::ResultadoRemessa& r, const QString& nomes);
    void vaiParaCodigo(int64_t codigo);
    int bancoEntrada() const;
    int m_tipo = 0;
    int m_codBanco = 0;
    int m_ordem = 0;
    int m_tipoDocumento = 0;
    int m_idCliFor = 0;
    bool m_alterando = false;
    int m_idContaEditada = 0;
    QString m_textoCliente;
    bool m_mostrado = false;
    bool m_filtroStatus = false;
    int m_ultimoComando = 0;
    DataSet::Instantaneo m_listaAntes;
};

// The buttons of a sale note's instalments list, for the note window's instalments page to call:
// "Enviar para Lote Boleta" is LoteBoleta::EnviaNotaAoLote(idMovimento); these are the other two.
// "Visualizar Lote Emissão Boleta": the slip lot window on the slip lot kind.
void VisualizaLoteBoleta(QWidget* owner = nullptr);
// "Visualisar Centro de Custo": the cost-centre split of the instalment in the grid register
// "Centro de Custo por Conta".
void CentroCustoDaConta(int idConta);

