/*
 * Lists the released sales whose block date falls within a chosen period and opens the note of the
 * selected one for viewing. The constructor only prepares the query and the grid; nothing is read
 * until "Filtrar" sets the two dates and opens the list. Viewing passes the note to the sale
 * window through state shared with the rest of the program, which must be put back however that
 * window ends. The last block adds the window to the main menu when the program starts.
 */
#include "sales/formVendaLibAuditoria.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/formVendaCadastro.h"
#include "stock/dmENS.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the window by hand, without reading any release. The buttons go through ExecutaAcao,
// except the closing one, which just closes the list and accepts.
TFormVendaLibAuditoria::TFormVendaLibAuditoria(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormVendaLibAuditoria"));
    setWindowTitle(QStringLiteral("Auditoria de Liberação de Venda"));
    resize(1000, 560);
    auto* raiz = new QVBoxLayout(this);
    auto* filtro = new QHBoxLayout;
    dtpInicial = new QDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new QDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    for (QDateEdit* d : {dtpInicial, dtpFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    // The server's date, so a workstation with a wrong clock still proposes the right period:
    // yesterday and today.
    const QDate hoje = DataServidor();
    dtpInicial->setDate(hoje.addDays(-1));
    dtpFinal->setDate(hoje);
    sbFiltra = new QPushButton(QStringLiteral("Filtrar"), this);
    sbFiltra->setObjectName(QStringLiteral("sbFiltra"));
    // In a dialog, push buttons become candidates for the Enter key by default. Switching that off
    // here and on the lower buttons keeps Enter in a date box from pressing one of them.
    sbFiltra->setAutoDefault(false);
    filtro->addWidget(new QLabel(QStringLiteral("Período de Bloqueio:"), this));
    filtro->addWidget(dtpInicial);
    filtro->addWidget(new QLabel(QStringLiteral("até"), this));
    filtro->addWidget(dtpFinal);
    filtro->addWidget(sbFiltra);
    filtro->addStretch();
    raiz->addLayout(filtro);
    auto* aviso = new QLabel(QStringLiteral("IMPORTANTE: Os dados e valores abaixo são referente à data do bloqueio."), this);
    aviso->setObjectName(QStringLiteral("lAviso"));
    raiz->addWidget(aviso);

    // The outer joins keep a release in the list even when its customer, cashier or note is not
    // found; those columns are then empty. Both dates are included, and only rows with situation L
    // appear, so pending and refused requests stay out.
    m_lista = new DataSet(dmSYS->SQLConn,
                          QStringLiteral("SELECT L.*, C.NOME AS CLIENTE, F.APELIDO AS CAIXA, M.NUMERO FROM ENS_LIBERACAO L "
                                         "LEFT OUTER JOIN CLF_CLIFOR C ON C.ID_CLIFOR = L.ID_CLIFOR "
                                         "LEFT OUTER JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = L.ID_FUNCIONARIO "
                                         "LEFT OUTER JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = L.ID_MOVIMENTO "
                                         "WHERE L.DTBLOQUEIO >= :DTI AND L.DTBLOQUEIO <= :DTF AND L.SITUACAO = 'L' "
                                         "ORDER BY L.DTBLOQUEIO, L.HRBLOQUEIO, L.ID_LIBERACAO"),
                          this);
    dbgLiberacao = new DBGrid(this);
    dbgLiberacao->setObjectName(QStringLiteral("dbgLiberacao"));
    dbgLiberacao->setDataSet(m_lista);
    // An audit list: its rows are for looking at and cannot be edited in the grid.
    dbgLiberacao->modelo()->setSomenteLeitura(true);
    raiz->addWidget(dbgLiberacao, 1);

    auto* botoes = new QHBoxLayout;
    btnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnVisualizar->setToolTip(QStringLiteral("Visualizar Nota"));
    btnImprimir = new QPushButton(QStringLiteral("Im&primir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setToolTip(QStringLiteral("Imprimir Extrato"));
    btnImprimir->setEnabled(false);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnVisualizar, btnImprimir, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);
    connect(sbFiltra, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbFiltraClick(); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnVisualizarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        m_lista->Close();
        accept();
    });
}

// Closes the list, gives it the dates and opens it again, so each click reads the releases anew. A
// start date after the end date simply finds nothing.
void TFormVendaLibAuditoria::sbFiltraClick()
{
    m_lista->Close();
    m_lista->setParametro(QStringLiteral("DTI"), dtpInicial->date());
    m_lista->setParametro(QStringLiteral("DTF"), dtpFinal->date());
    m_lista->Open();
    // Column order in the grid, with caption and number format. A null format leaves the field's
    // own display. Each name must exist in the query, since all of them are looked up below.
    const struct {
        const char* campo;
        const char* titulo;
        const char* formato;
    } colunas[] = {{"ID_LIBERACAO", "ID Lib", nullptr},         {"NUMERO", "Nº Nota", nullptr},
                   {"DTBLOQUEIO", "Data", nullptr},            {"HRBLOQUEIO", "Hora", nullptr},
                   {"CAIXA", "Caixa", nullptr},                {"CLIENTE", "Cliente", nullptr},
                   {"VALORBLOQUEIO", "Valor Bloq.", "#,##0.00"}, {"MOTIVOBLOQUEIO", "Motivo Bloqueio", nullptr},
                   {"CONDICAOBLOQUEIO", "Condição no Bloqueio", nullptr}, {"FORMABLOQUEIO", "Forma Bloqueio", nullptr},
                   {"VALORLIBERADO", "Valor Lib.", "#,##0.00"}, {"CONDICAOLIBERADA", "Condicao Liberada", nullptr},
                   {"TIPODENOTA", "Tipo de Nota", nullptr},    {"LIMITECREDITO", "Lim.Crédito", "#,##0.00"},
                   {"VALORATRASO", "Valor Atraso", "#,##0.00"}, {"DIASATRASO", "Dias Atraso", nullptr},
                   {"DIASINATIVO", "Dias Inativo", nullptr},   {"VALORABERTO", "Valor em Aberto", "#,##0.00"}};
    QStringList campos;
    for (const auto& c : colunas) {
        Campo& f = m_lista->FieldByName(QLatin1String(c.campo));
        // The captions hold accented letters and are read as UTF-8; as Latin-1, "Nº Nota" would
        // show a stray character. The field names are plain ASCII.
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        if (c.formato) f.setDisplayFormat(QLatin1String(c.formato));
        campos << QLatin1String(c.campo);
    }
    // L.* brings more columns than the table names; this call limits the grid to the listed ones,
    // in that order.
    dbgLiberacao->modelo()->defineColunas(campos);
}

// Opens the note of the selected release. Nothing happens with a closed or empty list, or when the
// release carries no note number.
void TFormVendaLibAuditoria::btnVisualizarClick()
{
    if (!m_lista->Active() || m_lista->IsEmpty()) return;
    const int id = int(m_lista->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    if (id <= 0) return;
    // The note alone, for inspection: no invoicing from here.
    OcultaFaturamentoNota(true);
    // The window's constructor takes no note, so the number travels in this shared tag, negated:
    // note 350 goes as -350. It must be set before the window is created.
    dmENS->dspMovimentoSaidaTag = -id;
    // The window is destroyed at the end of this block, before the tag and the hidden invoicing
    // are reset. The handler does the same reset and throws on; without it, an error here would
    // leave later sale windows with this note and without invoicing.
    try {
        TformVendaCadastro nota(this);
        Dialogos::Modal(nota);
    } catch (...) {
        dmENS->dspMovimentoSaidaTag = 0;
        OcultaFaturamentoNota(false);
        throw;
    }
    dmENS->dspMovimentoSaidaTag = 0;
    OcultaFaturamentoNota(false);
}

namespace {

// Runs during start-up, before main, just to register the menu entry; the constant's value is not
// used. The inner function runs only when the entry is chosen, so formPrincipal is read then and
// not at start-up.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Vendas"), QStringLiteral("Auditoria de Venda")}, QStringLiteral("Arquivos"),
                             QStringLiteral("Auditoria de Venda"),
                             [] {
                                 TFormVendaLibAuditoria janela(formPrincipal);
                                 // Adds the maximized flag to the current state, so the size given
                                 // in the constructor serves only once the window is restored.
                                 janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
                                 Dialogos::Modal(janela);
                             },
                             {}, QKeySequence(), QStringLiteral("actAuditoriaVenda")});
    return true;
}();

} // namespace
