#pragma once
// "Emissão de Nota Fiscal": the emission batch. Lists the outgoing notes waiting to be printed on
// the pre-printed form or exported to the municipal service-invoice file (GE_NFSE), numbered ones
// or the pending ones of a month; cycles a note's batch status, removes notes from the batch,
// edits the observation and ISS rate of one or every listed note, shows the customer's addresses
// and opens the invoice window on a note.

#include "fiscal/invoices/EmissaoLoteNota.h"

#include <QDialog>
#include <functional>

class DBGrid;
class DataSet;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TformEstoqueLoteEmissaoNF : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueLoteEmissaoNF(QWidget* owner = nullptr);
    ~TformEstoqueLoteEmissaoNF() override;

    DBGrid* dbgLote;
    DataSet* cdsLote;
    QPushButton *btnVisualisar, *btnStatus, *btnExcluir, *btnEsvaziar, *btnObs, *btnImprimir, *btnFechar;
    QRadioButton *rbNormal, *rbPendenteManual, *rbPendenteAutom;
    QRadioButton *rbdentro, *rbFora, *rbtodaregiao;
    // emission panel
    QGroupBox* gbImp;
    QRadioButton *rbSel, *rbTodos;
    QSpinBox* speQte;
    QPushButton *btnConfOrc, *btnCanOrc;
    // pending panel
    QGroupBox* gbPen;
    QLineEdit* MEMesAno;
    QRadioButton *rbJuridica, *rbFisica, *rbAmbos;
    QPushButton *BitBtn3, *BitBtn4;
    // observation and ISS panel
    QGroupBox* gbObs;
    QTabWidget* pcObs;
    QPlainTextEdit* mmObs;
    QLineEdit* eISS;
    QPushButton *btnG, *btnGT, *BitBtn2, *btnEnd;
    QListWidget* lbEndereco;

    // The output the printout goes to ("Impressora" → LPT1, "Vídeo" → C:\REL.TXT); replaceable in tests.
    static QString DestinoImpressora;

    void btnVisualisarClick();
    void btnStatusClick();
    void btnExcluirClick();
    void btnEsvaziarClick();
    void btnObsClick();
    void btnImprimirClick();
    void btnConfOrcClick();
    void ImprimeNotaFormulario();
    void ExportaLoteNFSe();

private:
    enum class Vista { Normal, Manual, Automatica };
    void abreLista();
    void vistaNormal();
    void confirmaPendente();
    void regiao(int modo);   // 1 inside the city, 2 outside, 0 all
    void ordena(int coluna);
    void gravaObs(bool todas);
    int idAtual() const;
    QList<EmissaoLoteNota::NotaLote> notasDaLista(bool aPartirDaAtual) const;
    EmissaoLoteNota::Pedido pedido() const;

    Vista m_vista = Vista::Normal;
    QString m_filtroStatus;
    QVariantMap m_valoresStatus;
    QString m_filtroRegiao;
    QVariantMap m_valoresRegiao;
    QString m_ordem = QStringLiteral("NUMERO");
    int m_notaObs = 0;
};

// The notes of a batch list with their status words, from its first row or from the current one,
// leaving the list on the row it was on.
QList<EmissaoLoteNota::NotaLote> NotasDaListaLote(DataSet& lista, bool aPartirDaAtual);

// "Gravar" and "Grava em Todas" of a batch window's observation and ISS panel: asks what to write
// (observation, ISS or both), checks the rate typed in `eISS` (showing the ISS page `paginaIss`
// of `paginas` when it is wrong) and writes it to the note `nota` or to every note of `todas`.
// False when the user stopped or the rate was refused.
bool GravaObservacaoIssLote(QTabWidget* paginas, int paginaIss, QLineEdit* eISS, const QString& observacao, int nota, const QList<int>* todas);

// Prints the one note open in its issuing window on the pre-printed form (the transport window's
// "Im&primir" with GE_CODIGO_IMP_NF 5 or 6).
void ImprimeNotaFormularioUnica(QWidget* dono, int idMovimento, const QStringList& observacao);
