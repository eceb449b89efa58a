/*
 * Fills the customer and vehicle of the note being written from a vehicle's plate. mostra opens
 * the panel, and from there donoDaPlaca takes the plate's owner directly, while servicosDaPlaca
 * lists earlier services for servicoEscolhido to copy one. Both routes write into the dmENS
 * datasets rather than the boxes and then call MostraCabecalho so the header shows the result. The
 * keys are handled in filtra, which relies on the note window, installed as the event filter, to
 * hand it the events.
 */
#include "sales/formVendaPlaca.h"
#include "sales/formVendaCabecalho.h"
#include "sales/formVendaCadastro.h"

#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/BuscaPlaca.h"
#include "sales/ComponentesVenda.h"
#include "stock/dmENS.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A companion row of the note (vehicle, walk-in customer) ready to take values.
void editaCompanheiraPlaca(DataSet* ds)
{
    // A row already in edit keeps its pending values. Otherwise an empty dataset gets its first
    // row and a filled one has its current row changed, so repeated searches do not pile up rows.
    if (ds->emEdicao()) return;
    if (ds->IsEmpty()) ds->Append();
    else ds->Edit();
}

// Does not put the note in edit; the callers check editando() before they write through it.
Campo& campoNotaPlaca(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

} // namespace

BuscaPlacaNota::BuscaPlacaNota(TformVendaCadastro* janela) : QObject(janela), m_janela(janela)
{
    // The plate panel, over the window's left edge.
    auto* painel = new QGroupBox(QStringLiteral(" Buscar Cliente pela Placa "), janela);
    pnlBuscaClientePlaca = painel;
    painel->setObjectName(QStringLiteral("pnlBuscaClientePlaca"));
    auto* pv = new QVBoxLayout(painel);
    pv->setContentsMargins(4, 2, 4, 2);
    pv->setSpacing(2);
    auto* pl = new QHBoxLayout;
    editPlacaBusca = new QLineEdit(painel);
    editPlacaBusca->setObjectName(QStringLiteral("editPlacaBusca"));
    editPlacaBusca->setMaxLength(10);
    auto* rotuloPlaca = new QLabel(QStringLiteral("Placa:"), painel);
    rotuloPlaca->setBuddy(editPlacaBusca);
    pl->addWidget(rotuloPlaca);
    pl->addWidget(editPlacaBusca, 1);
    pv->addLayout(pl);
    auto* bl = new QHBoxLayout;
    sbFiltra = BotaoVenda(painel, "sbFiltra", QStringLiteral("Cliente"), QStringLiteral("Buscar o cliente dono da placa"));
    btnFiltrarENS_VEICULOAVULSO =
        BotaoVenda(painel, "btnFiltrarENS_VEICULOAVULSO", QStringLiteral("Serviços"), QStringLiteral("Buscar os serviços feitos nesta placa"));
    sbLimpaFiltro = BotaoVenda(painel, "sbLimpaFiltro", QStringLiteral("Cancela Filtro"));
    for (QPushButton* b : {sbFiltra, btnFiltrarENS_VEICULOAVULSO, sbLimpaFiltro}) bl->addWidget(b);
    pv->addLayout(bl);
    // The filter is the note window, not this object, so filtra sees these events only when the
    // window passes them on.
    editPlacaBusca->installEventFilter(janela);
    // The panel lies over other widgets, outside any layout; without a filled background they
    // would show through.
    painel->setAutoFillBackground(true);
    painel->hide();

    // The plate's earlier services.
    groupServicosPlaca = new QGroupBox(QStringLiteral(" Serviços desta placa - Duplo-clique ou ENTER para selecionar "), janela);
    groupServicosPlaca->setObjectName(QStringLiteral("groupServicosPlaca"));
    groupServicosPlaca->setAutoFillBackground(true);
    auto* gl = new QVBoxLayout(groupServicosPlaca);
    gl->setContentsMargins(4, 2, 4, 4);
    // Created closed: it has no plate to search for until servicosDaPlaca sets the parameter and
    // opens it.
    m_servicosPlaca = new DataSet(dmSYS->SQLConn, SqlServicosDaPlaca, this);
    dbGridENS_VEICULOAVULSO = new DBGrid(groupServicosPlaca);
    dbGridENS_VEICULOAVULSO->setObjectName(QStringLiteral("dbGridENS_VEICULOAVULSO"));
    dbGridENS_VEICULOAVULSO->setDataSet(m_servicosPlaca);
    dbGridENS_VEICULOAVULSO->modelo()->setSomenteLeitura(true);
    dbGridENS_VEICULOAVULSO->installEventFilter(janela);
    gl->addWidget(dbGridENS_VEICULOAVULSO);
    groupServicosPlaca->hide();

    connect(sbFiltra, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { donoDaPlaca(); }); });
    connect(btnFiltrarENS_VEICULOAVULSO, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { servicosDaPlaca(); }); });
    connect(sbLimpaFiltro, &QPushButton::clicked, this, [this] { limpa(); });
    connect(dbGridENS_VEICULOAVULSO, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { servicoEscolhido(); }); });
}

void BuscaPlacaNota::mostra(int topo)
{
    // Sits 40 pixels below topo: with topo 100 it covers y 140 to 219. raise() then puts it above
    // the sibling widgets it overlaps.
    pnlBuscaClientePlaca->setGeometry(0, topo + 40, 265, 80);
    pnlBuscaClientePlaca->raise();
    pnlBuscaClientePlaca->show();
    editPlacaBusca->clear();
    editPlacaBusca->setFocus();
}

void BuscaPlacaNota::esconde()
{
    pnlBuscaClientePlaca->hide();
    groupServicosPlaca->hide();
}

bool BuscaPlacaNota::filtra(QObject* alvo, QEvent* e)
{
    // False means the event was not used and goes on its normal way; true stops it from reaching
    // the box or the grid.
    if (alvo != editPlacaBusca && alvo != dbGridENS_VEICULOAVULSO) return false;
    if (alvo == editPlacaBusca && e->type() == QEvent::FocusOut) editPlacaBusca->setText(editPlacaBusca->text().toUpper());
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (alvo == dbGridENS_VEICULOAVULSO) {
        // Esc in the list closes both boxes, while in the plate box it closes only the panel. The
        // key is consumed, so it does not go on to the window.
        if (k == Qt::Key_Escape) {
            groupServicosPlaca->hide();
            pnlBuscaClientePlaca->hide();
            return true;
        }
        // Only Enter is kept from the grid; arrows and the other keys still reach it to move
        // through the rows.
        if (enter) ExecutaAcao([this] { servicoEscolhido(); });
        return enter;
    }
    if (k == Qt::Key_Escape) {
        pnlBuscaClientePlaca->hide();
        return true;
    }
    if (enter) {
        // Enter arrives while the box still has the focus, so the upper-casing done on FocusOut
        // has not happened yet.
        editPlacaBusca->setText(editPlacaBusca->text().toUpper());
        ExecutaAcao([this] { servicosDaPlaca(); });
        return true;
    }
    return false;
}

// The plate's registered owner becomes the note's customer, the plate the note's vehicle's.
void BuscaPlacaNota::donoDaPlaca()
{
    if (!m_janela->editando()) return;
    const QString placa = PlacaDeBusca(editPlacaBusca->text());
    // An empty plate skips the lookup and gets the same answer as an unknown one, with nothing
    // written to the note.
    const std::optional<DonoPlaca> dono = placa.isEmpty() ? std::nullopt : DonoDaPlaca(placa);
    if (!dono) {
        Dialogos::Mensagem(QStringLiteral("Cliente não encontrado!"));
        editPlacaBusca->setFocus();
        return;
    }
    // The vehicle row must be in edit before it takes the plate. It comes after the owner is
    // found, so a failed search leaves the row as it was.
    editaCompanheiraPlaca(dmENS->cdsVeiculoAvulso);
    dmENS->cdsVeiculoAvulso->FieldByName(QStringLiteral("PLACA")).SetValue(placa);
    Dialogos::Mensagem(QStringLiteral("Cliente encontrado: ") + dono->nome);
    // The "S" goes together with the customer's id; servicoEscolhido writes "N" here for a walk-in
    // customer.
    campoNotaPlaca("CLIENTECADASTRADO").SetValue(QStringLiteral("S"));
    campoNotaPlaca("ID_CLIFOR").SetValue(dono->idCliFor);
    m_janela->MostraCabecalho();
    // Hidden before the focus is set, because hiding a box that holds the cursor makes Qt pass the
    // focus to a widget of its own choice.
    pnlBuscaClientePlaca->hide();
    m_janela->pnCabecalho->dbeComprador->setFocus();
}

void BuscaPlacaNota::limpa()
{
    pnlBuscaClientePlaca->hide();
    groupServicosPlaca->hide();
    // Restores the size and the left edge only; the height on the window stays where mostra put
    // it.
    pnlBuscaClientePlaca->resize(265, 80);
    pnlBuscaClientePlaca->move(0, pnlBuscaClientePlaca->y());
    editPlacaBusca->clear();
}

void BuscaPlacaNota::servicosDaPlaca()
{
    const QString placa = PlacaDeBusca(editPlacaBusca->text());
    // Closed first so that Open runs the query with the new plate. The rows of the previous search
    // are gone even when this one finds nothing.
    m_servicosPlaca->Close();
    m_servicosPlaca->setParametro(QStringLiteral("PLACA"), placa);
    m_servicosPlaca->Open();
    if (placa.isEmpty() || m_servicosPlaca->IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Nenhum serviço encontrado para esta placa"));
        editPlacaBusca->setFocus();
        return;
    }
    DefineColunasGrade(dbGridENS_VEICULOAVULSO, m_servicosPlaca,
                       {{"DTEMISSAO", "Data"}, {"NUMERO", "Número"}, {"NOME", "Cliente"}, {"NOMEAVULSO", "Cliente não cadastrado"},
                        {"PLACA", "Placa"}, {"MARCA", "Marca"}, {"MODELO", "Modelo"}, {"COR", "Cor"}, {"ANO", "Ano"},
                        {"KMATUAL", "Km", "#,##0"}, {"CPFCNPJ", "CPF/CNPJ"}, {"TELEFONE", "Telefone"}});
    // Columns count from 0, so 2 is NOME, the customer, in the list above; moving the entries
    // means changing this number too.
    dbGridENS_VEICULOAVULSO->setColumnWidth(2, 220);
    // Leaves 5 pixels on each side up to a width of 900: a window 800 wide gives 790, one 1000
    // wide gives 900.
    groupServicosPlaca->setGeometry(5, 156, std::min(m_janela->width() - 10, 900), 240);
    groupServicosPlaca->raise();
    groupServicosPlaca->show();
    // With the cursor in the list, Enter and Esc take the grid's branch in filtra.
    dbGridENS_VEICULOAVULSO->setFocus();
}

// The chosen earlier service: its vehicle and its customer (registered, or walk-in by name) on the
// note being written.
void BuscaPlacaNota::servicoEscolhido()
{
    // A double click or Enter can come with the note out of edit or the list empty, and then there
    // is no row to copy or nowhere to write it.
    if (!m_janela->editando() || !m_servicosPlaca->Active() || m_servicosPlaca->IsEmpty()) return;
    const auto valor = [this](const char* n) { return m_servicosPlaca->FieldByName(QLatin1String(n)).Value(); };
    DataSet* v = dmENS->cdsVeiculoAvulso;
    editaCompanheiraPlaca(v);
    // The model, engine and colour go over as codes. All six fields are written without testing
    // for a value, so the vehicle is taken whole and not merged with what was typed.
    for (const char* c : {"CODMODELO", "CODMOTOR", "CODCOR", "PLACA", "ANO", "KMATUAL"}) v->FieldByName(QLatin1String(c)).SetValue(valor(c));
    // Trimmed so that a name made only of blanks does not count as a walk-in customer.
    const QString avulso = valor("NOMEAVULSO").toString().trimmed();
    DataSet* a = dmENS->cdsClienteAvulso;
    editaCompanheiraPlaca(a);
    // Written even when empty, so the name of an earlier walk-in customer does not stay behind
    // when the service belongs to a registered one.
    a->FieldByName(QStringLiteral("NOME")).SetValue(avulso);
    if (!avulso.isEmpty()) campoNotaPlaca("CLIENTECADASTRADO").SetValue(QStringLiteral("N"));
    campoNotaPlaca("ID_CLIFOR").SetValue(valor("ID_CLIFOR"));
    // The values went into the datasets, so the header has to be refreshed before the cursor moves
    // on to the buyer.
    m_janela->MostraCabecalho();
    groupServicosPlaca->hide();
    pnlBuscaClientePlaca->hide();
    m_janela->pnCabecalho->dbeComprador->setFocus();
}
