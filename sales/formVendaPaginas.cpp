// How the note window arranges itself for the note on screen: the service order's vehicle page on
// the main page, the page changes and the boxes left out of the required-field check.
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCabecalho.h"
#include "sales/formVendaDadosAdicionais.h"
#include "sales/formVendaItens.h"
#include "sales/ParcelasNotaVenda.h"
#include "sales/formVendaProdutos.h"
#include "sales/formVendaTotais.h"
#include "sales/formVendaVeiculo.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace {

// The pages' scroll area: the box with the cursor is kept in view, when the cursor moves and when
// the pages grow (a panel opening with the cursor in it), once their boxes have taken their places.
class RolagemPaginas : public QScrollArea {
public:
    explicit RolagemPaginas(QWidget* dono) : QScrollArea(dono)
    {
        setObjectName(QStringLiteral("sbPaginas"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);   // a click beside a box leaves the cursor where it is
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
            if (agora && widget() && widget()->isAncestorOf(agora)) QTimer::singleShot(0, this, [this] { mostraFoco(); });
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool r = QScrollArea::eventFilter(o, e);
        if (o == widget() && e->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { mostraFoco(); });
        return r;
    }

private:
    void mostraFoco()
    {
        QWidget* foco = window()->focusWidget();
        // With room around it for the boxes of its row and panel.
        if (foco && widget() && widget()->isAncestorOf(foco)) ensureWidgetVisible(foco, 0, 100);
    }
};

} // namespace

// The pages: the main page takes what the window shows above its totals (and the instalments, which
// the additional data show), the additional data come second; the pages scroll.
void TformVendaCadastro::montaPaginas()
{
    auto* raiz = qobject_cast<QVBoxLayout*>(pnlDados->layout());
    pageControl1 = new QTabWidget(pnlDados);
    pageControl1->setObjectName(QStringLiteral("pageControl1"));
    // The first page takes what the window shows above its totals.
    auto* principal = new QWidget(pageControl1);
    principal->setObjectName(QStringLiteral("tsPrincipal"));
    auto* pl = new QVBoxLayout(principal);
    pl->setContentsMargins(4, 4, 4, 4);
    QWidget* totais = pnlDados->findChild<QWidget*>(QStringLiteral("pnTotais"), Qt::FindDirectChildrenOnly);
    raiz->removeWidget(gbParcelas);
    for (int i = 0; i < raiz->count();) {
        QWidget* w = raiz->itemAt(i)->widget();
        if (!w || w == totais) {
            ++i;
            continue;
        }
        const int estica = raiz->stretch(i);
        raiz->takeAt(i);
        w->setParent(principal);
        pl->addWidget(w, estica);
    }
    pageControl1->addTab(principal, QStringLiteral("&1- Principal"));

    pnDadosAdicionais = new TpnDadosAdicionaisNota(pageControl1, this, gbParcelas, m_bairros, m_cidades);
    pageControl1->addTab(pnDadosAdicionais, QStringLiteral("&2 - Dados Adicionais"));
    // On a screen too short for a page (a service order with its vehicle, the goods-line panel and
    // the measure box), the pages scroll instead of the window growing past the screen; the box
    // the cursor goes to is brought into view.
    auto* rolagem = new RolagemPaginas(pnlDados);
    rolagem->setWidget(pageControl1);
    raiz->insertWidget(0, rolagem, 1);
}

// The window follows the note's kind and the page shown.
void TformVendaCadastro::ConfiguraTelaNota()
{
    atualizaCaption();
    const bool servico = m_nota.prestacaoServico();
    // Pages beyond the second serve service notes only.
    if (!servico && pageControl1->currentIndex() > 1) {
        const QSignalBlocker bloqueio(pageControl1);
        pageControl1->setCurrentIndex(1);
    }
    mostraAbasServico(servico);
    posicionaItens();   // the goods group, its lines, columns and total follow the page
    pcServico->mostra(servico);
    MarcaCamposNaoExigidos();
    pnDadosAdicionais->mostraFechamento();
}

// The pages of a service note (parts and services, consumption, measurements, costs, check list)
// are offered only while the note is one, each as the business's parameters allow.
void TformVendaCadastro::mostraAbasServico(bool servico)
{
    const QSignalBlocker bloqueio(pageControl1);
    for (int i = 2; i < pageControl1->count(); ++i) {
        QWidget* p = pageControl1->widget(i);
        pageControl1->setTabVisible(i, servico && m_abasDoNegocio.value(p, true));
    }
}

// Boxes the note does not use are left out of the user-defined required-field check (Tag -10):
// the vehicle and equipment boxes unless a service note shows their page, the walk-in boxes
// while the customer is a registered one, the buyer for a walk-in customer, the goods discount
// and surcharge of a service note.
void TformVendaCadastro::MarcaCamposNaoExigidos()
{
    const auto marca = [](QWidget* w, bool fora) { SetTag(w, fora ? -10 : 0); };
    const bool servico = m_nota.prestacaoServico();
    pcServico->marcaNaoExigidos(servico);
    const bool avulso = pnCabecalho->pcCliente->currentIndex() == 1;
    for (QWidget* w : pnCabecalho->camposAvulso) marca(w, !avulso);
    marca(pnCabecalho->dbeComprador, avulso);
    for (QWidget* w : {pnTotais->dbeDescPerc, pnTotais->dbeDesconto, pnTotais->dbeAcrescimo}) marca(w, servico);
}

// Changing the page: while a goods line is open its page stays; otherwise the layout follows and,
// while the note is in edit, the cursor goes to the page's first box.
void TformVendaCadastro::pageControl1Change(int pagina)
{
    if (m_mudandoPagina) return;
    if (linhaAberta() && pagina != pnLinha->paginaDaLinha()) {
        const QSignalBlocker bloqueio(pageControl1);
        pageControl1->setCurrentIndex(pnLinha->paginaDaLinha());
        return;
    }
    m_mudandoPagina = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_mudandoPagina};
    ConfiguraTelaNota();
    if (btnSalvar->isEnabled()) FocaPaginaAtiva();
}

// The page's first box while the note is in edit: the kind (else the goods) on the main page, the
// internal remarks on the additional data, the goods on the parts and consumption pages (the kind
// box stays on the main page).
void TformVendaCadastro::FocaPaginaAtiva()
{
    QWidget* p = pageControl1->currentWidget();
    if (p == tsPrincipal) {
        if (pnCabecalho->dblcbTipoLan->isEnabled()) pnCabecalho->dblcbTipoLan->setFocus();
        else gbItens->dbgProdutos->setFocus();
    } else if (p == tsDadosAdicionais) {
        pnDadosAdicionais->dbmOBS->setFocus();
    } else if (p == tsServicos || p == tsConsumo) {
        gbItens->dbgProdutos->setFocus();
    }
}
