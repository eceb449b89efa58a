// The note window's boxes for particular trades: the event of a photography business checked
// against the day's appointments, and the buyer's name of a stored note changed without editing
// the note.
#include "sales/formVendaEvento.h"
#include "sales/formVendaCabecalho.h"
#include "sales/formVendaCadastro.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "sales/ComponentesVenda.h"
#include "sales/EventoVenda.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Works on whichever note header dmENS holds at the moment, so a caller must be sure that the
// right note is loaded before it reads a field here.
Campo& campoNotaEvento(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

// A list of keys and names for the event box's lookups, read again after their registers.
DataSet* listaEvento(QObject* dono, const QString& sql)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, dono);
    ds->Open();
    return ds;
}

// A lookup with its register button beside it.
QHBoxLayout* linhaComBotaoEvento(QWidget* caixa, QPushButton* b)
{
    // The stretch of 1 gives the lookup the spare width, while the button keeps its fixed 26
    // pixels.
    auto* l = new QHBoxLayout;
    l->setSpacing(2);
    l->addWidget(caixa, 1);
    b->setFixedWidth(26);
    // The click handler below tests whether the lookup has the focus. A button that took the focus
    // when clicked would make that test fail, and the register would open without picking a row
    // for the event.
    b->setFocusPolicy(Qt::NoFocus);
    l->addWidget(b);
    return l;
}

} // namespace

// --- the event of a photography business ---------------------------------------------------------

CaixasEventoNota::CaixasEventoNota(TformVendaCadastro* janela) : QObject(janela), m_janela(janela)
{
    // The box's editors are tied to the event's own data set and not to the note header, which is
    // why mostraEvento puts this data set into edit before it shows the box.
    DataSet* ev = dmENS->cdsMovimentoEvento;
    gbEvento = new QGroupBox(QStringLiteral("Dados do Evento"), janela);
    gbEvento->setObjectName(QStringLiteral("gbEvento"));
    // The box lies over the window's other controls, so it paints its own background; without it
    // they would show through.
    gbEvento->setAutoFillBackground(true);
    auto* f = new QFormLayout(gbEvento);
    const auto texto = [&](const char* nome, const char* coluna, int largura) {
        auto* e = new DBEdit(gbEvento);
        e->setObjectName(QLatin1String(nome));
        e->setCampo(ev, QLatin1String(coluna));
        // A width of 0 leaves the size to the form layout, as for the event's name; the date
        // passes 100 and is fixed at that.
        if (largura > 0) e->setFixedWidth(largura);
        return e;
    };
    // Two columns take part: chave is the key in the list and coluna the event's field that
    // receives it. For dblCerimonia the CODSALAOEVENTO picked is stored in CODLOCAL1.
    const auto consulta = [&](const char* nome, DataSet* itens, const char* chave, const char* coluna) {
        auto* c = new DBLookupComboBox(gbEvento);
        c->setObjectName(QLatin1String(nome));
        c->setLista(itens, QLatin1String(chave), QStringLiteral("NOME"));
        c->setCampo(ev, QLatin1String(coluna));
        c->setMinimumWidth(220);
        return c;
    };
    DataSet* tipos = listaEvento(this, QStringLiteral("SELECT CODTIPOEVENTO, NOME FROM PRO_TIPOEVENTO ORDER BY NOME"));
    // One list serves both the ceremony and the party lookups, so a refresh after the register was
    // opened from either of them renews both.
    DataSet* saloes = listaEvento(this, QStringLiteral("SELECT CODSALAOEVENTO, NOME FROM PRO_SALAOEVENTO ORDER BY NOME"));
    DataSet* promoters = listaEvento(this, QStringLiteral("SELECT CODPROMOTER, NOME FROM PRO_PROMOTER ORDER BY NOME"));
    dbeDtEvento = texto("dbeDtEvento", "DTEVENTO", 100);
    f->addRow(QStringLiteral("Data do Evento:"), dbeDtEvento);
    f->addRow(QStringLiteral("Hora:"), texto("dbeHrEvento", "HREVENTO", 70));
    f->addRow(QStringLiteral("Tipo de Evento:"), consulta("dblTipoEvento", tipos, "CODTIPOEVENTO", "CODTIPOEVENTO"));
    f->addRow(QStringLiteral("Evento:"), texto("dbeEvento", "EVENTO", 0));
    // One entry describes a lookup with its button. Column and key are held apart because the two
    // halls share the key CODSALAOEVENTO but are stored in CODLOCAL1 and CODLOCAL2.
    struct Local {
        const char* nome;
        const char* coluna;
        const char* chave;
        const char* botao;
        QString rotulo;
        DataSet* lista;
        const char* acao;
        QString dica;
    };
    const QString salao = QStringLiteral("Salão de Festas/Igrejas");
    for (const Local& l : {Local{"dblCerimonia", "CODLOCAL1", "CODSALAOEVENTO", "sbCerimonia", QStringLiteral("Cerimônia:"), saloes,
                                 "SalaoFestas1Click", salao},
                           Local{"dblFesta", "CODLOCAL2", "CODSALAOEVENTO", "sbFesta", QStringLiteral("Festa:"), saloes, "SalaoFestas1Click", salao},
                           Local{"dblPromoter", "CODPROMOTER", "CODPROMOTER", "sbPromoter", QStringLiteral("Promoter:"), promoters,
                                 "Promoter1Click", QStringLiteral("Promoter")}}) {
        auto* c = consulta(l.nome, l.lista, l.chave, l.coluna);
        QPushButton* b = BotaoVenda(gbEvento, l.botao, QStringLiteral("..."), l.dica);
        f->addRow(l.rotulo, linhaComBotaoEvento(c, b));
        // The entry l belongs to a temporary list that is gone when the button is clicked, so the
        // handler copies what it needs. The QLatin1String copies point at string literals, which
        // live as long as the program.
        connect(b, &QPushButton::clicked, this,
                [this, c, coluna = QLatin1String(l.coluna), chave = QLatin1String(l.chave), lista = l.lista, acao = QLatin1String(l.acao)] {
                    ExecutaAcao([&] {
                        // The hall's or promoter's register: from its box it picks the row for the event.
                        if (c->hasFocus() && m_janela->editando() && dmENS->cdsMovimentoEvento->Active())
                            CadastrosAuxiliares::Escolhe(acao, *dmENS->cdsMovimentoEvento, coluna, chave);
                        else CadastrosAuxiliares::Abre(acao);
                        // Read again after either way of opening the register, so that a row added
                        // there can be chosen at once.
                        lista->Refresh();
                    });
                });
    }
    BitBtn5 = BotaoVenda(gbEvento, "BitBtn5", QStringLiteral("Confirma"));
    f->addRow(BitBtn5);
    gbEvento->hide();
    connect(BitBtn5, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirmaEvento(); }); });

    // "Alteração do comprador".
    gbComprador = new QGroupBox(QStringLiteral("Alteração do comprador"), janela);
    gbComprador->setObjectName(QStringLiteral("gbComprador"));
    gbComprador->setAutoFillBackground(true);
    auto* cl = new QHBoxLayout(gbComprador);
    // A plain line edit, not one tied to a field: the note is not in edit while this box is open,
    // so the text stays apart from the note until gravaComprador writes it.
    dbComprador2 = new QLineEdit(gbComprador);
    dbComprador2->setObjectName(QStringLiteral("dbComprador2"));
    dbComprador2->setMaxLength(50);
    dbComprador2->setMinimumWidth(280);
    QPushButton* confirma = BotaoVenda(gbComprador, "BitBtn6", QStringLiteral("Confirma"));
    QPushButton* cancela = BotaoVenda(gbComprador, "BitBtn7", QStringLiteral("Cancela"));
    cl->addWidget(dbComprador2, 1);
    cl->addWidget(confirma);
    cl->addWidget(cancela);
    gbComprador->hide();
    // The button belongs to the header panel, so the window must have created pnCabecalho before
    // it creates this object.
    connect(janela->pnCabecalho->SpeedButton11, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { pedeComprador(); }); });
    connect(confirma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { gravaComprador(); }); });
    // Hiding is enough to cancel: the typed text has touched no field, and pedeComprador fills the
    // box afresh the next time.
    connect(cancela, &QPushButton::clicked, this, [this] { m_janela->escondeCaixa(gbComprador); });
}

// Leaving the buyer in a photography business: the event's data, on a note that is not a service
// note.
void CaixasEventoNota::mostraEvento()
{
    // With the box already visible nothing is done, so leaving the buyer again does not start the
    // event's edit a second time.
    if (!m_janela->editando() || gbEvento->isVisible() || m_janela->nota().prestacaoServico()) return;
    // The trade is matched by a part of its text in capitals, so "Estúdio de Fotografia" passes as
    // well as "FOTOGRAFIA".
    if (!PegaRamoAtividade().toUpper().contains(QStringLiteral("FOTOGRAFIA"))) return;
    DataSet* ev = dmENS->cdsMovimentoEvento;
    if (!ev->Active()) return;
    // A row already in edit is left as it is, so what was typed before stays. Otherwise a note
    // without an event gets a new row and one with an event has its row edited.
    if (!ev->emEdicao()) {
        if (ev->IsEmpty()) ev->Append();
        else ev->Edit();
    }
    m_janela->mostraCaixa(gbEvento, dbeDtEvento);
}

// "Confirma": a day that already has appointments is shown with them; the date is emptied to be
// chosen again, except on a quote.
void CaixasEventoNota::confirmaEvento()
{
    // The check below reads the field and not the box, so the date just typed has to reach the
    // field first.
    dbeDtEvento->ligacao()->confirma();
    DataSet* ev = dmENS->cdsMovimentoEvento;
    // The field is read only when there is a row behind it, stored or still in edit. Otherwise the
    // day is an invalid QDate, the list of appointments stays empty and the box simply closes.
    const QDate dia = ev->Active() && (ev->emEdicao() || !ev->IsEmpty()) ? ev->FieldByName(QStringLiteral("DTEVENTO")).AsDate() : QDate();
    const QString agenda = dia.isValid() ? AgendamentosDoDia(dia) : QString();
    if (agenda.isEmpty()) {
        m_janela->escondeCaixa(gbEvento);
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Já existem agendamentos para esta data! Confira!!!\r\r") + agenda);
    if (m_janela->nota().modo() == ModoNota::Orcamento) {
        m_janela->escondeCaixa(gbEvento);
        return;
    }
    // The box stays open with the focus on the emptied date. The next "Confirma" runs the same
    // check on the new day.
    ev->FieldByName(QStringLiteral("DTEVENTO")).Clear();
    dbeDtEvento->setFocus();
}

// --- the buyer's name of a stored note -------------------------------------------------------------

void CaixasEventoNota::pedeComprador()
{
    // Refused without a message while the note or a line is being edited, or when no stored note
    // is loaded (id 0 or below), since the name is written straight to a stored note.
    if (m_janela->editando() || m_janela->linhaAberta() || m_janela->nota().idMovimento() <= 0) return;
    if (campoNotaEvento("STATUS").AsString().trimmed() == QStringLiteral("E")) return;
    if (!Dialogos::Confirma(QStringLiteral("Alterar nome do comprador?"))) return;
    dbComprador2->setText(campoNotaEvento("COMPRADOR").AsString().trimmed());
    m_janela->mostraCaixa(gbComprador, dbComprador2);
}

// "Confirma": the name written at once and the note read again.
void CaixasEventoNota::gravaComprador()
{
    const int id = m_janela->nota().idMovimento();
    // If the write throws, the lines after it do not run: the box stays open with the typed name
    // and the note is not read again.
    GravaComprador(id, dbComprador2->text());
    m_janela->escondeCaixa(gbComprador);
    // The name was written past the header's data set, which still holds the old one; without this
    // reading the window and the next pedeComprador would show the old name.
    m_janela->CarregaNota(id);
}
