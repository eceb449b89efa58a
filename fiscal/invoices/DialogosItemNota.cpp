/*
 * Edits extra tax data of one saved invoice line in small modal windows. CompletaItemNota picks
 * the windows from the line's tax codes, and for each one builds it, loads the line with AbreItem
 * and shows it. The base class carries the cycle: showing puts the row in edit, grava writes it
 * and accepts, and any other way of closing ends in done, which drops the changes. The derived
 * classes only build their editors on the shared dataset, connect the buttons and set m_primeiro,
 * the editor that takes the focus.
 */
#include "fiscal/invoices/DialogosItemNota.h"

#include "framework/GravacaoDados.h"
#include "platform/core/Abort.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DialogoItemNota::DialogoItemNota(QWidget* owner, const QString& nome, const QString& titulo) : QDialog(owner)
{
    setObjectName(nome);
    setWindowTitle(titulo);
    lblID_ITENSMOVIMENTO = new QLabel(QStringLiteral("0"), this);
    lblID_ITENSMOVIMENTO->setObjectName(QStringLiteral("lblID_ITENSMOVIMENTO"));
    lblID_ITENSMOVIMENTO->hide();
    cdsItem = NovoDataSet(this, QStringLiteral("SELECT * FROM ENS_ITENSMOVIMENTO\nWHERE\nID_ITENSMOVIMENTO = :pID_ITENSMOVIMENTO"),
                          QStringLiteral("cdsItem"));
    // The SELECT is by one id and the key is that same column, so a write reaches just the row
    // that was opened.
    cdsItem->setTabelaAtualizacao(QStringLiteral("ENS_ITENSMOVIMENTO"));
    cdsItem->setCamposChave({QStringLiteral("ID_ITENSMOVIMENTO")});
    ConfiguraGravacao(*cdsItem);
}

DialogoItemNota::~DialogoItemNota() = default;

void DialogoItemNota::AbreItem(int idItensMovimento)
{
    lblID_ITENSMOVIMENTO->setText(QString::number(idItensMovimento));
    // The dataset is closed first so that Open runs the query again with the new id; a window used
    // for a second line would otherwise still hold the first.
    cdsItem->Close();
    cdsItem->setParametro(QStringLiteral("pID_ITENSMOVIMENTO"), idItensMovimento);
    cdsItem->Open();
}

void DialogoItemNota::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show event can come more than once while the window is open, so a row already in edit is
    // left alone. When the id matched no row there is nothing to edit and the editors just stay
    // empty.
    if (cdsItem->Active() && !cdsItem->IsEmpty() && !cdsItem->emEdicao()) cdsItem->Edit();
    if (m_primeiro) m_primeiro->setFocus();
}

// Accept, reject, Esc and the window's close button all end here, which makes it the one place
// that drops unsaved changes. After grava the row is already posted, so there is nothing left to
// cancel.
void DialogoItemNota::done(int r)
{
    lblID_ITENSMOVIMENTO->setText(QStringLiteral("0"));
    if (cdsItem->emEdicao()) cdsItem->Cancel();
    cdsItem->Close();
    QDialog::done(r);
}

void DialogoItemNota::grava()
{
    try {
        // An editor may still hold typed text that has not reached its field. These are confirmed
        // before Post, which writes only what the fields hold; without this the last value typed
        // could be lost.
        for (auto* e : findChildren<QWidget*>())
            if (LigacaoCampo* l = LigacaoCampo::de(e); l && l->pendente()) l->confirma();
        if (cdsItem->emEdicao()) cdsItem->Post();
    } catch (const EAbort&) {
        return;   // refused: already shown, the typed values stay
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    // Reached only when the confirmations and Post went through, or when there was no row in edit
    // to write. Both failure paths return earlier and keep the window open.
    accept();
}

namespace {

DBEdit* edita(QWidget* dono, DataSet* ds, const char* campo)
{
    auto* e = new DBEdit(dono);
    // The object name comes from the column, not from the member: dbeLocal, for instance, is named
    // "dbeXLOCDESEMB".
    e->setObjectName(QStringLiteral("dbe") + QLatin1String(campo));
    e->setCampo(ds, QLatin1String(campo));
    return e;
}

} // namespace

TformRegimeTributacaoProduto::TformRegimeTributacaoProduto(QWidget* owner)
    : DialogoItemNota(owner, QStringLiteral("formRegimeTributacaoProduto"), QStringLiteral("Regime Tributacao Produto"))
{
    auto* gb = new QGroupBox(QStringLiteral(" ICMS "), this);
    dbeValorDesonerado = edita(gb, cdsItem, "VALORICMS_DESONERADO");
    dbcMotivo = new DBComboBox(gb);
    dbcMotivo->setObjectName(QStringLiteral("dbcMotivo"));
    const QStringList motivos{QStringLiteral("1 - "),
                              QStringLiteral("2 - Táxi"),
                              QStringLiteral("3 - Produtor Agropecuário"),
                              QStringLiteral("4 - Frotista/Locadora"),
                              QStringLiteral("5 - Diplomático/Consular"),
                              QStringLiteral("6 - Utilit. e Motoc. da Amazônia Ocid. e Áreas de Livre Comércio"),
                              QStringLiteral("7 - SUFRAMA"),
                              QStringLiteral("8 - Venda a Órgãos Públicos")};
    QStringList codigos;
    // The code stored is the first character of each label ("2 - Táxi" gives "2"), which keeps the
    // two lists in step. A label with a code of two digits would be stored cut short.
    for (const QString& m : motivos) codigos << m.left(1);
    dbcMotivo->setItens(motivos, codigos);
    dbcMotivo->setCampo(cdsItem, QStringLiteral("MOTIVO_DESONERACAO_ICMS"));
    auto* f = new QFormLayout(gb);
    f->addRow(QStringLiteral("Valor ICMS Desonerado"), dbeValorDesonerado);
    f->addRow(QStringLiteral("Motivo da desoneração do ICMS"), dbcMotivo);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gb);
    l->addLayout(b);
    m_primeiro = dbeValorDesonerado;
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { grava(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TformDadoExportacaoProduto::TformDadoExportacaoProduto(QWidget* owner)
    : DialogoItemNota(owner, QStringLiteral("formDadoExportacaoProduto"), QStringLiteral("Dados de Importação do Produto"))
{
    auto* gb = new QGroupBox(QStringLiteral(" Dados de Importação "), this);
    dbeNDI = edita(gb, cdsItem, "NDI");
    dbeDDI = edita(gb, cdsItem, "DDI");
    dbeLocal = edita(gb, cdsItem, "XLOCDESEMB");
    dbeUF = edita(gb, cdsItem, "UFDESEMB");
    dbeDataDesembarque = edita(gb, cdsItem, "DDESEMB");
    dbeVia = edita(gb, cdsItem, "TPVIATRANSP");
    dbeAFRMM = edita(gb, cdsItem, "VAFRMM");
    dbeIntermedio = edita(gb, cdsItem, "TPINTERMEDIO");
    auto* f = new QFormLayout(gb);
    f->addRow(QStringLiteral("Nº DI"), dbeNDI);
    f->addRow(QStringLiteral("Data DI"), dbeDDI);
    f->addRow(QStringLiteral("Local de desembarque"), dbeLocal);
    f->addRow(QStringLiteral("UF"), dbeUF);
    f->addRow(QStringLiteral("Dt.Desembarque"), dbeDataDesembarque);
    f->addRow(QStringLiteral("Tipo Via Transporte"), dbeVia);
    f->addRow(QStringLiteral("Valor AFRMM"), dbeAFRMM);
    f->addRow(QStringLiteral("Tipo Intermedio"), dbeIntermedio);
    btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnSalvar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gb);
    l->addLayout(b);
    // There is no cancel button here: closing the window or pressing Esc rejects it, and done then
    // drops what was typed.
    m_primeiro = dbeNDI;
    connect(btnSalvar, &QPushButton::clicked, this, [this] { grava(); });
}

void CompletaItemNota(QWidget* dono, int idItensMovimento, const QString& cst, const QString& cfop)
{
    if (idItensMovimento <= 0) return;
    // The CST needs its three characters: "040" gives "40" and opens the window, while a bare "40"
    // gives "0" and does not.
    if (cst.trimmed().mid(1, 2) == QStringLiteral("40")) {
        TformRegimeTributacaoProduto janela(dono);
        janela.AbreItem(idItensMovimento);
        Dialogos::Modal(janela);
    }
    // Tested on its own, whatever the first window returned, so a line with CST "040" and CFOP
    // "3102" gets both windows in turn. The first is closed and destroyed by then, and the second
    // reads the line afresh.
    if (cfop.trimmed().startsWith(QLatin1Char('3'))) {
        TformDadoExportacaoProduto janela(dono);
        janela.AbreItem(idItensMovimento);
        Dialogos::Modal(janela);
    }
}
