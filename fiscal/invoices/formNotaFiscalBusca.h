#pragma once
// "Consulta de Notas Fiscais": the invoices of one direction (outgoing "S", incoming "E", and the
// loans of each, "SE" and "EE"), open, closed, all or cancelled, by period, stock kind, model and a
// text criterion on number, name, trade name, series or value; opens the invoice window on the
// chosen note ("&Visualizar", double click), which can then move through this list, or on a new
// one ("&Novo"). Beside the list: the NF-e data of the current note, the count and sum of the rows
// selected, and the NF-e housekeeping of the pop-up menu (DANFE through the command monitor, an
// XML file or an access key attached, a wrong key or file cleared). On the outgoing side, about a
// second after opening, the billing queue is offered when sales wait to be invoiced.

#include "fiscal/invoices/BuscaNotaFiscal.h"

#include <QDialog>

#include <functional>

class DBGrid;
class DataSet;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

// The billing queue's window, installed by the package that builds it: shows the queue modally and
// returns the id of the invoice it created (0 when none). While it is not installed the queue is
// only told to the user.
using JanelaFaturamento = std::function<int(QWidget* dono)>;
JanelaFaturamento& janelaFaturamento();

class TformNotaFiscalBusca : public QDialog {
    Q_OBJECT
public:
    // `modo`: "S" outgoing notes, "E" incoming notes (loans left out), "SE" and "EE" their loans.
    explicit TformNotaFiscalBusca(const QString& modo, QWidget* owner = nullptr);
    ~TformNotaFiscalBusca() override;

    DBGrid* dbgBusca;
    QRadioButton *rbAtiva, *rbEncerrada, *rbTodas, *rbCancelada;
    QLineEdit *dtpi, *dtpf;
    QComboBox* cbData;          // "Emissão", "Fechamento"
    QLabel* lblTipo;
    QComboBox* cbTipo;          // "Cont.": "Sim", "Não", "Todas"
    QComboBox* dblMod;          // the note models (first item empty)
    QComboBox* cbCamposBusca;   // "NOME FANTASIA", "NOME/RAZÃO", "NUMERO", "SÉRIE", "VALOR DA NOTA"
    QComboBox* cbOpcoesBusca;   // "COMECE COM" ... "TODOS OS TERMOS"
    QLineEdit* eTexto;
    QPushButton *btnFiltro, *btnCancelaFiltro, *btnNovo, *btnVisualizar, *btnFaturamento, *btnFechar;
    // NF-e panel of the current note and the selection summary.
    QLineEdit *editChave, *editModeloNFE, *editCaminhoXML, *editChaveCancelamento, *editSituacaoNFe, *editLeituraXML;
    QLineEdit *eQte, *eSelecao;
    QMenu* pmBusca;
    // " Anexar XML a Nota Fiscal ".
    QGroupBox* gbAnexar;
    QLineEdit *editChaveNFe, *ediCaminhoXML, *editpasta;
    QLabel* lblCaminhoXML;
    QPushButton *btnProcuraXML, *btnAnexar, *btnCancelaAnexo;
    QRadioButton *rbNFDT, *rbNF;
    QTimer* Timer;

    // `naUltima`: the list opens on its last row, read from its end (the newest notes at once).
    void Filtra(bool naUltima = false);
    void CancelaFiltro();
    // Opens the invoice window: on the current row (`nova` false) or on a new note.
    void AbreNota(bool nova);
    // The billing queue: the timer's one tick and "Faturamento".
    void VerificaFaturamento(bool doBotao);
    void AtualizaResumo();
    void ImprimirNFe();
    void AnexarXML();
    void InformarChave();
    void Limpar();
    void ProcuraXML();
    void Anexa();
    void FechaAnexo();

    // The file chooser of "..." (title, starting folder, filter; empty when cancelled). Tests put a
    // scripted choice here.
    static std::function<QString(QWidget*, const QString&, const QString&, const QString&)> EscolheArquivo;
    // The monitor's XML folder: its PathNFe setting, or <PathNFe>\<CNPJ>\nfe when that exists.
    static QString PastaXmlMonitor();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    DataSet* lista() const;
    void situacao(int diasParametro, bool fechamento, bool ultima);
    void ordena(int coluna);
    void resumoAdiado();
    void mostraAnexo(bool arquivo);
    bool entrada() const { return m_modo.startsWith(QLatin1Char('E')); }
    bool emprestimo() const { return m_modo.size() == 2; }
    int idAtual() const;
    void comandoDanfe(int id, const QString& arquivo);
    QString m_modo;
    BuscaNotaFiscal::Filtro filtroBase() const;
    void abreLista(const BuscaNotaFiscal::Filtro& f);
    BuscaNotaFiscal::Filtro m_filtro;
};
