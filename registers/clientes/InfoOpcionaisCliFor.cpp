/*
 * Builds a grid of a customer's optional informations and a small editor panel under it, and
 * carries one row at a time through typing, saving or cancelling. ListaCadastro takes the grid's
 * buttons and keys and calls inclui or altera here, which put the shared dataset
 * dmCLF->cdsBuscaInfo in insertion or edit and then show the panel. From there salva posts the row
 * or Cancela drops it, and both hide the panel again. The dataset changes state before the panel
 * does, so whoever hears estadoMudou finds the two in agreement.
 */
#include "registers/clientes/InfoOpcionaisCliFor.h"

#include "framework/geFuncoes.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/ListaCadastro.h"
#include "registers/clientes/dmCLF.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAcaoTitulosInfo = QStringLiteral("actCadTitInfoOpcionaisExecute");
}

// Everything built here has a Qt parent under `pagina`, so the page destroys it all and nothing is
// deleted by hand. The group is not put in a layout here; that is left to whoever owns the page.
InfoOpcionaisCliFor::InfoOpcionaisCliFor(QWidget* pagina) : QObject(pagina)
{
    DataSet* ds = dmCLF->cdsBuscaInfo;
    auto* gb = new QGroupBox(QStringLiteral("Informações Opcionais"), pagina);
    gb->setObjectName(QStringLiteral("gbInfo"));
    gbInfo = gb;
    auto* l = new QVBoxLayout(gb);
    dbgInfo = new DBGrid(gb);
    dbgInfo->setObjectName(QStringLiteral("dbgInfo"));
    dbgInfo->setDataSet(ds);
    dbgInfo->modelo()->defineColunas({QStringLiteral("TITULO"), QStringLiteral("DESCRICAO")});
    dbgInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);   // typed in the panel
    l->addWidget(dbgInfo);
    auto* b = new QHBoxLayout;
    QPushButton* botoes[3];
    const char* nomes[] = {"btnIncluiInfo", "btnAlteraInfo", "btnExcluiInfo"};
    // The captions come from the letters of "IAE" by position (0 gives "I", 1 gives "A", 2 gives
    // "E"), so that text, `nomes` and the order in which the buttons go to ListaCadastro must stay
    // in step.
    for (int i = 0; i < 3; ++i) {
        botoes[i] = new QPushButton(QString(QLatin1Char("IAE"[i])), gb);
        botoes[i]->setObjectName(QLatin1String(nomes[i]));
        b->addWidget(botoes[i]);
    }
    auto* rodape = new QLabel(gb);
    rodape->setObjectName(QStringLiteral("lblRodapeInfo"));
    b->addWidget(rodape, 1);
    l->addLayout(b);
    lstInfo = new ListaCadastro(dbgInfo, ds, QStringLiteral("uma Informação Opcional!"), botoes[0], botoes[1], botoes[2], rodape);
    // With these two set, ListaCadastro skips its own editing in the grid. No aoExcluir is given,
    // so deletion follows the list's standard path.
    lstInfo->aoIncluir = [this] { inclui(); };
    lstInfo->aoAlterar = [this] { altera(); };

    pnInfo = new QWidget(gb);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    auto* f = new QFormLayout(pnInfo);
    f->setContentsMargins(0, 0, 0, 0);
    dblTitInfo = new DBLookupComboBox(pnInfo);
    dblTitInfo->setObjectName(QStringLiteral("dblTitInfo"));
    dblTitInfo->setCampo(ds, QStringLiteral("CODTITINFOOPCIONAIS"));
    dblTitInfo->setLista(dmCLF->cdsTitInfo, QStringLiteral("CODTITINFOOPCIONAIS"), QStringLiteral("NOME"));
    // ComBotao fills in btnTitInfo, so this row has to be made before the button is named or
    // connected.
    f->addRow(QStringLiteral("Título:"), CadastrosAuxiliares::ComBotao(dblTitInfo, btnTitInfo, QStringLiteral("Títulos de Informações Opcionais")));
    btnTitInfo->setObjectName(QStringLiteral("btnTitInfo"));
    dbeInfo = new DBEdit(pnInfo);
    dbeInfo->setObjectName(QStringLiteral("dbeInfo"));
    dbeInfo->setCampo(ds, QStringLiteral("DESCRICAO"));
    f->addRow(QStringLiteral("Informação:"), dbeInfo);
    auto* bp = new QHBoxLayout;
    btnSalvaInfo = new QPushButton(QStringLiteral("Salvar"), pnInfo);
    btnSalvaInfo->setObjectName(QStringLiteral("btnSalvaInfo"));
    btnCancelaInfo = new QPushButton(QStringLiteral("Cancelar"), pnInfo);
    btnCancelaInfo->setObjectName(QStringLiteral("btnCancelaInfo"));
    bp->addStretch();
    bp->addWidget(btnSalvaInfo);
    bp->addWidget(btnCancelaInfo);
    f->addRow(bp);
    l->addWidget(pnInfo);
    // Hidden from the start, which makes Editando() false until a row is typed.
    pnInfo->hide();

    connect(btnSalvaInfo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    connect(btnCancelaInfo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Cancela(); }); });
    connect(btnTitInfo, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            DataSet* d = dmCLF->cdsBuscaInfo;
            // While a row is typed the register opens as a picker for its title field; otherwise
            // it is just opened.
            if (d->emEdicao()) CadastrosAuxiliares::Escolhe(kAcaoTitulosInfo, *d, QStringLiteral("CODTITINFOOPCIONAIS"),
                                                            QStringLiteral("CODTITINFOOPCIONAIS"));
            else CadastrosAuxiliares::Abre(kAcaoTitulosInfo);
        });
    });
    for (QWidget* w : {static_cast<QWidget*>(dblTitInfo), static_cast<QWidget*>(dbeInfo)}) w->installEventFilter(this);
}

// isHidden() tells whether the panel itself was hidden, whereas isVisible() would also be false
// when the page is merely out of sight, with a row still being typed.
bool InfoOpcionaisCliFor::Editando() const { return !pnInfo->isHidden(); }

void InfoOpcionaisCliFor::mostraPainel(bool mostra)
{
    // The panel's keys come before the window's (which would take Enter on to the next box).
    if (mostra)
        for (QWidget* w : {static_cast<QWidget*>(dblTitInfo), static_cast<QWidget*>(dbeInfo)}) {
            // Qt calls the filter installed last first, so installing it again at each showing
            // puts it ahead of those added after the constructor ran.
            w->removeEventFilter(this);
            w->installEventFilter(this);
        }
    pnInfo->setVisible(mostra);
    // Besides keeping the user on the row being typed, the disabled grid cannot take the focus:
    // ListaCadastro::Inclui calls setFocus() on it right after aoIncluir, and that would otherwise
    // pull the cursor out of the panel.
    dbgInfo->setEnabled(!mostra);
    emit estadoMudou();
}

void InfoOpcionaisCliFor::inclui()
{
    DataSet* ds = dmCLF->cdsBuscaInfo;
    if (Editando()) return;
    if (!ds->Active()) ds->Open();
    ds->Last();
    ds->Append();
    mostraPainel(true);
    dblTitInfo->setFocus();
}

void InfoOpcionaisCliFor::altera()
{
    DataSet* ds = dmCLF->cdsBuscaInfo;
    if (Editando()) return;
    // ListaCadastro::Altera has already checked that the dataset is open and has a row.
    ds->Edit();
    mostraPainel(true);
    dbeInfo->setFocus();
}

void InfoOpcionaisCliFor::salva()
{
    DataSet* ds = dmCLF->cdsBuscaInfo;
    if (!ds->emEdicao()) return;
    // What the editors hold goes into the row first, the text in upper case.
    dbeInfo->ligacao()->confirma();
    Campo& texto = ds->FieldByName(QStringLiteral("DESCRICAO"));
    // Trimming comes before the blank test below, so a text of spaces alone counts as empty, and "
    // vip " is stored as "VIP".
    texto.SetValue(MaiusculaTexto(texto.AsString().trimmed()));
    if (ds->FieldByName(QStringLiteral("CODTITINFOOPCIONAIS")).IsNull() || ds->FieldByName(QStringLiteral("DESCRICAO")).AsString().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Campo necessário em branco!"));
        (ds->FieldByName(QStringLiteral("CODTITINFOOPCIONAIS")).IsNull() ? static_cast<QWidget*>(dblTitInfo) : dbeInfo)->setFocus();
        // Leaves before Post and before the panel is hidden, so the row stays in edit with the
        // focus on the first blank field.
        Abort();
    }
    ds->Post();
    mostraPainel(false);
    dbgInfo->setFocus();
}

// The row and the panel are tested apart, so this may be called in any state, even with the
// dataset closed or nothing being typed.
void InfoOpcionaisCliFor::Cancela()
{
    DataSet* ds = dmCLF->cdsBuscaInfo;
    if (ds->Active() && ds->emEdicao()) ds->Cancel();
    if (Editando()) mostraPainel(false);
}

bool InfoOpcionaisCliFor::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Escape) {
            ExecutaAcao([this] { Cancela(); });
            return true;
        }
        // Enter goes from the title to the text, and from the text it saves. Returning true keeps
        // the key from going any further.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == dblTitInfo) dbeInfo->setFocus();
            else ExecutaAcao([this] { salva(); });
            return true;
        }
        if (k == Qt::Key_F10 && alvo == dblTitInfo) {
            btnTitInfo->click();
            return true;
        }
    }
    return QObject::eventFilter(alvo, e);
}
