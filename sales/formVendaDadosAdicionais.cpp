// The note window's second page, "&2 - Dados Adicionais": the invoices issued for the note, its
// closing, its remarks, the instalments, the credit release with the publicity channel, the
// consignment figures with the special cash discount "DE*", and the delivery address.
#include "sales/formVendaDadosAdicionais.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCaixasCadastro.h"

#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/ComponentesVenda.h"
#include "sales/DescontoVenda.h"
#include "sales/EventoVenda.h"
#include "sales/ParcelasNotaVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/formVendaAgrupaKit.h"
#include "stock/dmENS.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Pages of the lower notebook.
constexpr int PaginaParcelas = 0;
// The page numbers must follow the order in which the constructor inserts the pages. This one is
// shown by the second tab when the business does not work on consignment.
constexpr int PaginaLiberacao = 1;
// Takes the place of the credit release under the same second tab in a consignment business.
constexpr int PaginaConsignacao = 2;
constexpr int PaginaEntrega = 3;
// Tab and page numbers differ here: tab 2 is the delivery address, while page 2 is the
// consignment. mostraAba() translates between them, so a tab index must not be passed straight to
// the stack.
constexpr int AbaEntrega = 2;   // the tab of the delivery address under the pages

// Field of the current record of the shared note dataset, by reference, so setting or clearing it
// changes the note itself. The dataset has to be open with a record; callers test that first or
// work while the note is in edit.
Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

// A read-only box for display. It takes the focus by mouse, so its text can be selected and
// copied, but the Tab key passes over it. A width of 0 leaves the size to the layout.
QLineEdit* leitura(QWidget* dono, const char* nome, int largura = 0)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    if (largura > 0) e->setFixedWidth(largura);
    return e;
}

// A list of keys and names for the page's lookups.
DataSet* listaDaPagina(QObject* dono, const QString& sql)
{
    // The list belongs to the given owner and is opened at once, so it holds the rows of that
    // moment until something reads it again.
    auto* ds = new DataSet(dmSYS->SQLConn, sql, dono);
    ds->Open();
    return ds;
}

// The texts of the release types (TIPOLIBERADO "1" to "4").
const QStringList& tiposLiberacao()
{
    // The order is the meaning: type 1 is at index 0 and type 4 at index 3. Inserting a text in
    // the middle would shift the types after it.
    static const QStringList t{QStringLiteral("Somente à Vista (Dinheiro ou Cartão)"), QStringLiteral("Somente à Vista (Dinheiro, Cartão ou Cheque)"),
                               QStringLiteral("Dinheiro, Cartão ou Cheque Pré-datado"), QStringLiteral("Liberado")};
    return t;
}

// The credit release shown for the note: its release row; where the grade is typed by name
// (VE_GRADE_ALFA) the store-credit release asked at the counter (ENS_LIBERACAO, the newest of the
// note), which has no release type.
struct LiberacaoNota {
    // Tells a note without a release from one released with value zero: in the first case the
    // value box stays blank, in the second it shows the zero.
    bool tem = false;
    // 0 stands for no release type and shows an empty status, which is what the store-credit
    // branch leaves here.
    int tipo = 0;
    Currency valor;
    int liberou = 0;
    QString motivo;
};

// Reads the release from one of two sources, chosen by VE_GRADE_ALFA, and returns an empty
// structure when there is none. The first source is queried by the note's id; the second is the
// release dataset already loaded for the note on screen, so there the id is not used.
LiberacaoNota leLiberacaoNota(int idMovimento)
{
    LiberacaoNota l;
    if (PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado()) {
        // A note not yet stored has no id, so there is nothing to look up.
        if (idMovimento <= 0) return l;
        // The highest ID_LIBERACAO comes first, so of several requests for the same note the last
        // one recorded is shown.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 VALORLIBERADO, ID_FUNCIONARIO, MOTIVOBLOQUEIO FROM ENS_LIBERACAO "
                                                    "WHERE ID_MOVIMENTO = ? ORDER BY ID_LIBERACAO DESC"),
                                     {idMovimento});
        if (!q.next()) return l;
        l.tem = true;
        l.valor = MoedaDe(q.value(0));
        l.liberou = q.value(1).toInt();
        l.motivo = q.value(2).toString().trimmed();
        return l;
    }
    DataSet* lib = dmENS->cdsMovimentoLib;
    if (!lib->Active() || lib->IsEmpty()) return l;
    l.tem = true;
    // The stored type is text; blank or non-numeric text converts to 0, which is the value for no
    // type.
    l.tipo = lib->FieldByName(QStringLiteral("TIPOLIBERADO")).AsString().trimmed().toInt();
    l.valor = lib->FieldByName(QStringLiteral("VALORLIBERADO")).AsCurrency();
    l.liberou = int(lib->FieldByName(QStringLiteral("CODLIBEROU")).AsInteger());
    l.motivo = lib->FieldByName(QStringLiteral("MOTIVOBLOQUEIO")).AsString().trimmed();
    return l;
}

} // namespace

// Builds the whole page and binds its boxes to the shared note and delivery datasets. The window,
// the instalment list and the district and city lists come from the caller. The window's
// caixasCadastro must already exist, because the code boxes are registered with it at the end.
TpnDadosAdicionaisNota::TpnDadosAdicionaisNota(QWidget* dono, TformVendaCadastro* janela, TgbParcelasNota* parcelas, DataSet* bairros,
                                               DataSet* cidades)
    : QWidget(dono), m_janela(janela), m_parcelas(parcelas), m_bairros(bairros), m_cidades(cidades)
{
    setObjectName(QStringLiteral("tsDadosAdicionais"));
    QWidget* adicionais = this;
    auto* al = new QVBoxLayout(adicionais);
    auto* nf = new QHBoxLayout;
    eNF = leitura(adicionais, "eNF");
    auto* rotuloNF = new QLabel(QStringLiteral("Nota Fiscal:"), adicionais);
    rotuloNF->setBuddy(eNF);
    nf->addWidget(rotuloNF);
    nf->addWidget(eNF, 1);
    // The closing, or a consignment note's balance observation while it is open.
    lblFechamento = new QLabel(QStringLiteral("Fechamento:"), adicionais);
    lblFechamento->setObjectName(QStringLiteral("lblFechamento"));
    dbeDtFecha = leitura(adicionais, "dbeDtFecha", 80);
    dbeHoraFecha = leitura(adicionais, "dbeHoraFecha", 50);
    dblResp = leitura(adicionais, "dblResp", 130);
    dbeDtFecha->setToolTip(QStringLiteral("Data do Fechamento"));
    dbeHoraFecha->setToolTip(QStringLiteral("Hora do Fechamento"));
    dblResp->setToolTip(QStringLiteral("Responsável Fechamento"));
    // The buddy is set again in mostraFechamento(), because this label also serves the balance
    // observation, which has its own widget.
    lblFechamento->setBuddy(dbeDtFecha);
    lblObsBalanco = new QLabel(adicionais);
    lblObsBalanco->setObjectName(QStringLiteral("lblObsBalanco"));
    lblObsBalanco->setMinimumWidth(200);
    nf->addSpacing(12);
    nf->addWidget(lblFechamento);
    // The casts give the list a single element type; without them the loop could not mix line
    // edits with a label.
    for (QWidget* w : {static_cast<QWidget*>(dbeDtFecha), static_cast<QWidget*>(dbeHoraFecha), static_cast<QWidget*>(dblResp),
                       static_cast<QWidget*>(lblObsBalanco)})
        nf->addWidget(w);
    al->addLayout(nf);

    // The remarks, typed only while the note is in edit; Enter breaks the line, Tab moves on.
    auto* observacoes = new QHBoxLayout;
    // Makes one remark box bound to a column of the note and puts it in the shared row; both
    // remarks get the same settings from here.
    auto memo = [&](const char* nome, const char* coluna, const QString& titulo) {
        auto* grupo = new QGroupBox(titulo, adicionais);
        auto* gl = new QVBoxLayout(grupo);
        gl->setContentsMargins(4, 2, 4, 4);
        auto* m = new DBMemo(grupo);
        m->setObjectName(QLatin1String(nome));
        m->setCampo(dmENS->cdsMovimentoSaida, QLatin1String(coluna));
        m->setTabChangesFocus(true);
        m->setFixedHeight(78);
        // Typing must not put the note into edit by itself: the note is opened for editing
        // elsewhere, and habilita() unlocks the boxes then.
        m->ligacao()->AutoEdit = false;
        gl->addWidget(m);
        observacoes->addWidget(grupo, 1);
        return m;
    };
    dbmOBS = memo("dbmOBS", "OBSERVACAO", QStringLiteral(" Observações Internas "));
    dbmTR = memo("dbmTR", "TERMORESPONSA", QStringLiteral(" Observações Impressas / Termo de Responsabilidade "));
    al->addLayout(observacoes);
    // Read once when the page is built, since teclaObservacao() consults it at every key. A change
    // of the parameter takes effect when the page is built again.
    m_obsMaiuscula = PegaParametro(QStringLiteral("VE_OBS_RESP_MAIUSC")).Ligado();

    tsParcOrcto = new QTabBar(adicionais);
    tsParcOrcto->setObjectName(QStringLiteral("tsParcOrcto"));
    tsParcOrcto->setShape(QTabBar::RoundedSouth);
    tsParcOrcto->addTab(QStringLiteral("Parcelas"));
    tsParcOrcto->addTab(QStringLiteral("Informações Complementares"));
    // The delivery address only where the business delivers (VE_EXIBIR_ENTREGA).
    // Shown while the key is not stored, as before the key existed.
    const ValorParametro entrega = PegaParametro(QStringLiteral("VE_EXIBIR_ENTREGA"));
    // The address tab comes last, so leaving it out does not move the other two. Its page is built
    // in any case, and the code that uses the address boxes needs no test for it.
    if (entrega.Vazio() || entrega.Ligado()) tsParcOrcto->addTab(QStringLiteral("Endereço de Entrega"));
    pcParcOrcto = new QStackedWidget(adicionais);
    pcParcOrcto->setObjectName(QStringLiteral("pcParcOrcto"));

    // Instalments: the list the window keeps of the invoiced note.
    pcParcOrcto->insertWidget(PaginaParcelas, parcelas);

    // Credit release of the note.
    auto* liberacao = new QGroupBox(QStringLiteral("Liberação de Venda"), pcParcOrcto);
    auto* ll = new QFormLayout(liberacao);
    eTipoLiberado = leitura(liberacao, "eTipoLiberado");
    eValorLiberado = leitura(liberacao, "eValorLiberado", 110);
    eLiberou = leitura(liberacao, "eLiberou");
    eMotivoBloqueio = leitura(liberacao, "eMotivoBloqueio");
    ll->addRow(QStringLiteral("Status:"), eTipoLiberado);
    ll->addRow(QStringLiteral("Valor Liberado:"), eValorLiberado);
    ll->addRow(QStringLiteral("Liberado por:"), eLiberou);
    ll->addRow(QStringLiteral("Motivo(s) do Bloqueio:"), eMotivoBloqueio);
    // Adds the publicity channel to the same form and creates its widgets, which the registration
    // table further down needs.
    montaIndicacao(liberacao, ll);
    pcParcOrcto->insertWidget(PaginaLiberacao, liberacao);

    // The pages go in by rising number. An index beyond the current count is simply appended, so
    // inserting them in another order would leave the constants pointing at the wrong pages.
    pcParcOrcto->insertWidget(PaginaConsignacao, montaConsignacao(pcParcOrcto));
    gbEntrega = montaEntrega(pcParcOrcto);
    pcParcOrcto->insertWidget(PaginaEntrega, gbEntrega);

    al->addWidget(pcParcOrcto, 1);
    al->addWidget(tsParcOrcto);

    DataSet* entregaDs = dmENS->cdsEnderecoEntrega;
    // Pairs each box with its button, the dataset it writes to and the column of its code. The
    // street has no column, since it is free text and not a code. The table must come after the
    // pages are built: before that the pointers in it are not set.
    const struct {
        QWidget* caixa;
        QPushButton* botao;
        DataSet* ds;
        const char* coluna;
    } codigos[] = {{dblDivulgacao, sbDivulgacao, dmENS->cdsMovimentoSaida, "CODDIVULGACAO"}, {dbeRuaE, sbRuaE, entregaDs, nullptr},
                   {dblBairroE, sbBairroE, entregaDs, "CODBAIRRO"}, {dblCidadeE, sbCidadeE, entregaDs, "CODCIDADE"},
                   {dblVeiculoE, sbVeiculoE, entregaDs, "CODVEICULO"}, {dblTransportadora, sbTransportadora, entregaDs, "CODTRANSPORTADORA"}};
    for (const auto& c : codigos) m_janela->caixasCadastro->registra(c.caixa, c.botao, c.ds, c.coluna);
    connect(tsParcOrcto, &QTabBar::currentChanged, this, [this](int aba) { mostraAba(aba); });
    // Reacts to the user's click and not to every change of the box, because mostra() and the
    // refusals set the tick from code and must not start the checks again.
    connect(dbcDesc, &QCheckBox::clicked, this, [this] { ExecutaAcao([this] { descontoEspecialClicado(); }); });
    // Choosing another payment species repeats the checks, since a discount already ticked may not
    // be allowed with the new one. The signal comes for a choice by the user, not when the dataset
    // changes the box.
    connect(dblEspecie2, &QComboBox::activated, this, [this] { ExecutaAcao([this] { descontoEspecialClicado(); }); });
}

// The consignment figures of a consignment note (goods, accessories and total; the special cash
// discount where VE_DESC_ADIC gives it).
QWidget* TpnDadosAdicionaisNota::montaConsignacao(QWidget* dono)
{
    // Grid rows: 0 has the headings, 1 to 3 the figures, 4 the special discount, 5 the movement of
    // the goods, and 6 takes the spare height.
    auto* consignacao = new QWidget(dono);
    auto* cg = new QGridLayout(consignacao);
    const QStringList colunas{QStringLiteral("Geral"), QStringLiteral("Acessórios"), QStringLiteral("Total Geral")};
    for (int c = 0; c < colunas.size(); ++c) cg->addWidget(new QLabel(colunas[c], consignacao), 0, c + 1, Qt::AlignCenter);
    // Each entry holds the addresses of the member pointers, so one loop creates the nine boxes
    // and stores them in their members.
    struct Linha {
        const char* rotulo;
        QLineEdit** caixas[3];
        const char* nomes[3];
    } linhas[] = {{"Total dos Produtos", {&eVendaG, &eVendaA, &eVendaT}, {"eVendaG", "eVendaA", "eVendaT"}},
                  {"Valor do desconto", {&eDescG, &edescA, &eDescT}, {"eDescG", "edescA", "eDescT"}},
                  {"Valor líquido", {&eLiqG, &eLiqA, &eLiqT}, {"eLiqG", "eLiqA", "eLiqT"}}};
    // The figure in line l and column c goes to grid cell (l + 1, c + 1), as row 0 has the
    // headings and column 0 the captions. "Valor líquido" under "Total Geral" is l = 2, c = 2, so
    // cell (3, 3).
    for (int l = 0; l < 3; ++l) {
        cg->addWidget(new QLabel(QString::fromUtf8(linhas[l].rotulo) + QLatin1Char(':'), consignacao), l + 1, 0);
        for (int c = 0; c < 3; ++c) {
            QLineEdit* e = leitura(consignacao, linhas[l].nomes[c], 150);
            e->setAlignment(Qt::AlignRight);
            *linhas[l].caixas[c] = e;
            cg->addWidget(e, l + 1, c + 1);
        }
    }
    // How the goods went: what left, what was guaranteed sold, what stayed after the returns of the
    // first week, and the note's shares of them.
    auto* movimento = new QGridLayout;
    // Same method as the table above, for the five figures of how the goods went; here the caption
    // stands over its box.
    const struct {
        const char* rotulo;
        QLineEdit** caixa;
        const char* nome;
    } figuras[] = {{"Valor Saída", &eValorSaida, "eValorSaida"},      {"Venda Garantida", &eVendaGarantida, "eVendaGarantida"},
                   {"Valor Médio", &eValorMedio, "eValorMedio"},      {"% s/ Médio", &ePercentual, "ePercentual"},
                   {"% s/ Saída", &ePercentual2, "ePercentual2"}};
    int coluna = 0;
    for (const auto& f : figuras) {
        QLineEdit* e = leitura(consignacao, f.nome, 100);
        e->setAlignment(Qt::AlignRight);
        *f.caixa = e;
        auto* r = new QLabel(QString::fromUtf8(f.rotulo) + QLatin1Char(':'), consignacao);
        r->setBuddy(e);
        movimento->addWidget(r, 0, coluna);
        // The column moves on only after the box is placed, so the caption in row 0 and the box in
        // row 1 share it.
        movimento->addWidget(e, 1, coluna++);
    }
    cg->addLayout(movimento, 5, 0, 1, 5);
    auto* especial = new QHBoxLayout;
    dbcDesc = new QCheckBox(QStringLiteral("DE*"), consignacao);
    dbcDesc->setObjectName(QStringLiteral("dbcDesc"));
    dbcDesc->setToolTip(QStringLiteral("DA=Desconto Especial à vista (35%)"));
    m_especies = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODESPECIE, NOME FROM GER_ESPECIE ORDER BY NOME"), this);
    m_especies->Open();
    dblEspecie2 = new DBLookupComboBox(consignacao);
    dblEspecie2->setObjectName(QStringLiteral("dblEspecie2"));
    dblEspecie2->setLista(m_especies, QStringLiteral("CODESPECIE"), QStringLiteral("NOME"));
    // The species is the note's own CODESPECIE, so a choice made here changes the note and not
    // just this page.
    dblEspecie2->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODESPECIE"));
    dblEspecie2->setMinimumWidth(160);
    auto* rotuloEspecie = new QLabel(QStringLiteral("Espécie:"), consignacao);
    rotuloEspecie->setBuddy(dblEspecie2);
    especial->addWidget(rotuloEspecie);
    especial->addWidget(dblEspecie2);
    especial->addWidget(dbcDesc);
    especial->addStretch();
    cg->addLayout(especial, 4, 0, 1, 4);
    cg->setRowStretch(6, 1);
    cg->setColumnStretch(4, 1);
    // The special cash discount is offered only where the parameter gives it.
    const bool especialVisivel = PegaParametro(QStringLiteral("VE_DESC_ADIC")).Ligado();
    // The widgets are created even when the discount is not offered and are only hidden, so
    // habilita() and mostra() can use them without testing the parameter.
    for (QWidget* w : {static_cast<QWidget*>(dbcDesc), static_cast<QWidget*>(dblEspecie2), static_cast<QWidget*>(rotuloEspecie)})
        w->setVisible(especialVisivel);
    return consignacao;
}

// Turns a tab into a page. Tab 0 shows page 0 and tab 2 shows page 3. Tab 1 shows page 1 in an
// ordinary business and page 2 in a consignment one, so there the credit release page is not
// reached from the tabs.
void TpnDadosAdicionaisNota::mostraAba(int aba)
{
    if (aba == AbaEntrega) return pcParcOrcto->setCurrentIndex(PaginaEntrega);
    pcParcOrcto->setCurrentIndex(aba != PaginaParcelas && RamoConsignado() ? PaginaConsignacao : aba);
}

// Blanks the consignment figures. mostra() calls it before it computes new ones, so a note without
// such figures does not keep those of the note shown before.
void TpnDadosAdicionaisNota::limpaConsignacao()
{
    for (QLineEdit* e : {eVendaG, eVendaA, eVendaT, edescA, eDescG, eDescT, eLiqG, eLiqA, eLiqT, eValorSaida, eVendaGarantida, eValorMedio,
                         ePercentual, ePercentual2})
        e->clear();
}

// Locks or unlocks what can be typed on this page, with ed true while the note is in edit. The
// remarks become read-only instead of disabled, so they can still be scrolled and copied, and
// teclaObservacao() relies on that state. Disabling the delivery group disables the boxes and
// buttons inside it.
void TpnDadosAdicionaisNota::habilita(bool ed)
{
    dbmOBS->setReadOnly(!ed);
    dbmTR->setReadOnly(!ed);
    dbcDesc->setEnabled(ed);
    dblEspecie2->setEnabled(ed);
    gbEntrega->setEnabled(ed);
    dblDivulgacao->setEnabled(ed);
    sbDivulgacao->setEnabled(ed);
}

// This page's share of the event filter. It returns true only when a remark key was already
// handled and must go no further; the two focus cases just react and let the event pass.
bool TpnDadosAdicionaisNota::filtra(QObject* alvo, QEvent* e)
{
    if ((alvo == dbmOBS || alvo == dbmTR) && teclaObservacao(alvo, e)) return true;
    // Fills the customer list as soon as the search box gets the focus, before anything is typed.
    if (e->type() == QEvent::FocusIn && alvo == editBuscaClienteIndicacao) ExecutaAcao([this] { buscaClienteIndicacao(); });
    // Remembers the channel held on entry, for divulgacaoSaiu() to compare. A negative value means
    // nothing is remembered, and 0 means no channel was chosen. The focus can come back before the
    // field is really left, for instance when its drop-down closes, so a value already kept is not
    // overwritten.
    if (e->type() == QEvent::FocusIn && alvo == dblDivulgacao && m_janela->editando() && m_divulgacaoAnterior < 0)
        m_divulgacaoAnterior = dblDivulgacao->currentIndex() >= 0 ? dblDivulgacao->currentData().toInt() : 0;
    return false;
}

// With VE_OBS_RESP_MAIUSC the remarks are typed in upper case, accented letters too (a typed
// key or a composed one); Enter stays a line break. True when the key was taken.
bool TpnDadosAdicionaisNota::teclaObservacao(QObject* alvo, QEvent* e)
{
    // The cast relies on the caller, which comes here only for the two remark boxes.
    auto* memo = static_cast<DBMemo*>(alvo);
    if (!m_obsMaiuscula || memo->isReadOnly()) return false;
    // Composed text, such as an accented letter made with a dead key, arrives this way. It is
    // rewritten inside the event, and false is returned so that the memo inserts it as usual,
    // once.
    if (e->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(e);
        if (!im->commitString().isEmpty())
            im->setCommitString(MaiusculaTexto(im->commitString()), im->replacementStart(), im->replacementLength());
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const QString texto = k->text();
    // Enter and Tab carry a control character that is not printable, so they pass on to the memo.
    // So do the shortcuts with Ctrl or Alt, which must not be typed as letters.
    if (texto.isEmpty() || !texto.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QString maiuscula = MaiusculaTexto(texto);
    // Digits, signs and letters already in upper case need no change and follow the normal path.
    if (maiuscula == texto) return false;
    // Taking the key here hides it from the window's own filter, so that filter is called by hand
    // first. If it uses the key, nothing is inserted.
    if (m_janela->filtroBase(alvo, e)) return true;   // the window's keys and key memory first
    // Inserts at the cursor and replaces a selection, as typing would. True is returned
    // afterwards, or the memo would add the lower-case letter as well.
    memo->insertPlainText(maiuscula);
    memo->ensureCursorVisible();
    return true;
}

// The closing date, time and the nickname of who closed the note ("Aprovado" on a quote). In a
// consignment business an open note shows instead its balance observation and date (the note
// list's BALANCO and DTBALANCO): blue while it reads "VENCE…", red for any other text.
void TpnDadosAdicionaisNota::mostraFechamento()
{
    DataSet* c = dmENS->cdsMovimentoSaida;
    // A new note that is still being typed may count as empty, so being in edit is enough for
    // there to be a note on screen.
    const bool tem = c->Active() && (!c->IsEmpty() || c->emEdicao());
    const bool fechada = tem && !cab("DTFECHAMENTO").IsNull();
    // With no note on screen a consignment business also gets this layout, with an empty text.
    const bool balanco = RamoConsignado() && !fechada;
    // A quote's closing is its approval.
    const QString rotulo = m_janela->nota().modo() == ModoNota::Orcamento ? QStringLiteral("Aprovado:") : QStringLiteral("Fechamento:");
    lblFechamento->setText(balanco ? QStringLiteral("Obs Balanço:") : rotulo);
    // The two layouts share the same row: either the three closing boxes or the observation is
    // visible, and the label's buddy changes with them.
    for (QWidget* w : {dbeDtFecha, dbeHoraFecha, dblResp}) w->setVisible(!balanco);
    lblObsBalanco->setVisible(balanco);
    lblFechamento->setBuddy(balanco ? static_cast<QWidget*>(lblObsBalanco) : dbeDtFecha);
    dbeDtFecha->setText(fechada ? cab("DTFECHAMENTO").AsDate().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    dbeHoraFecha->setText(fechada ? cab("HORA_FECHOU").AsTime().toString(QStringLiteral("hh:mm")) : QString());
    QString quem;
    const int idFechou = fechada ? int(cab("ID_USRFECHOU").AsInteger()) : 0;
    if (idFechou > 0) {
        // A nickname that is null or only spaces falls back to the employee's full name.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE(NULLIF(TRIM(APELIDO), ''), NOME) FROM USR_FUNCIONARIO "
                                                    "WHERE ID_FUNCIONARIO = ?"),
                                     {idFechou});
        if (q.next()) quem = q.value(0).toString().trimmed();
    }
    dblResp->setText(quem);

    QString texto;
    QString observacao;
    // The observation is read from the database by the note's id, so a note not yet stored shows
    // none.
    if (balanco && tem && m_janela->nota().idMovimento() > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT BALANCO, DTBALANCO FROM VW_NOTAFISCAL WHERE ID_MOVIMENTO = ?"),
                                     {m_janela->nota().idMovimento()});
        if (q.next()) {
            observacao = q.value(0).toString().trimmed();
            const QDate data = q.value(1).toDate();
            // The text is built in two optional parts. "VENCE" with a date reads " VENCE
            // (dd/MM/yyyy)" with the date filled in; a date alone shows just the brackets, and
            // neither leaves the label empty.
            if (!observacao.isEmpty()) texto = QLatin1Char(' ') + observacao;
            if (data.isValid()) texto += QStringLiteral(" (") + data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
        }
    }
    lblObsBalanco->setText(texto);
    // Starts from the palette of the neighbouring label, not from its own, so the blue or red of
    // the previous note does not stay. A date without an observation keeps the normal colour.
    QPalette p = lblFechamento->palette();
    if (!observacao.isEmpty())
        p.setColor(QPalette::WindowText, observacao.startsWith(QStringLiteral("VENCE")) ? QColor(Qt::blue) : QColor(Qt::red));
    lblObsBalanco->setPalette(p);
}

// What the second page shows of the note on screen.
void TpnDadosAdicionaisNota::mostra()
{
    // Everything is worked out anew from the note on screen. The note, release, consignment and
    // instalment datasets must already be loaded for it, since this method reads them and does not
    // open them.
    DataSet* c = dmENS->cdsMovimentoSaida;
    const bool tem = c->Active() && (!c->IsEmpty() || c->emEdicao());
    // 0 means no note, or one not stored yet; the steps below that query by id are then skipped,
    // and their boxes are left blank.
    const int id = tem ? m_janela->nota().idMovimento() : 0;

    // Invoices issued for the note: its number, or a loose number with its date.
    QStringList notas;
    if (id > 0) {
        // The left join keeps invoices typed as a loose number, which have no movement of their
        // own and so no M.NUMERO. Those show NUMEROAVULSO and the issue date instead.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, O.NUMEROAVULSO, O.DTEMISSAO FROM ENS_NOTAFISCAL_OS O "
                                                    "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = O.ID_MOVIMENTO "
                                                    "WHERE O.ID_MOVIMENTO_OS = ? ORDER BY O.DTEMISSAO, O.ID_MOVIMENTO"),
                                     {id});
        while (q.next()) {
            const QString numero = q.value(0).toString().trimmed();
            if (!numero.isEmpty()) notas << numero;
            else
                notas << q.value(1).toString() + QStringLiteral(" Dt:") + q.value(2).toDate().toString(QStringLiteral("dd/MM/yy"));
        }
    }
    // Two invoices numbered 120 and 121 read "NF: 120/121"; without invoices the box stays empty,
    // prefix included.
    eNF->setText(notas.isEmpty() ? QString() : QStringLiteral("NF: ") + notas.join(QLatin1Char('/')));
    id_CLIFOR_INDICOU->setText(QString::number(tem ? cab("ID_CLIFOR_INDICOU").AsInteger() : 0));

    DataSet* contas = m_parcelas->cdsContas;
    const bool temParcelas = contas->Active() && !contas->IsEmpty();

    // The credit release of the note.
    const LiberacaoNota lib = tem ? leLiberacaoNota(id) : LiberacaoNota{};
    // A type outside 1 to 4 shows an empty status instead of reading past the list. Type 2 takes
    // index 1, "Somente à Vista (Dinheiro, Cartão ou Cheque)".
    eTipoLiberado->setText(lib.tipo >= 1 && lib.tipo <= tiposLiberacao().size() ? tiposLiberacao().at(lib.tipo - 1) : QString());
    eValorLiberado->setText(lib.tem ? FormataFloat(QStringLiteral("#,##0.00"), lib.valor) : QString());
    QString quem;
    // Only the employee's code is kept with the release, so the name is looked up. An employee no
    // longer found leaves the box empty.
    if (lib.liberou > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {lib.liberou});
        if (q.next()) quem = q.value(0).toString().trimmed();
    }
    eLiberou->setText(quem);
    eMotivoBloqueio->setText(lib.motivo);

    // Consignment: the ranges shown as the note stands (applied only where the discount is automatic).
    limpaConsignacao();
    const bool consignacao = RamoConsignado();
    if (consignacao && id > 0) {
        // The second argument tells the calculation whether this kind of note gets its discount
        // automatically; the totals and discounts of the three columns then come from one result.
        const DescontoConsignacao d = CalculaDescontoConsignacao(id, DescontoAutomatico(int(cab("CODTIPONOTA").AsInteger())));
        // The first pair is written with its type so that the list has one; the letter picks the
        // column of the result, G, A or T, as in the names of the boxes.
        for (auto [e, col] : {std::pair{eVendaG, 'G'}, {eVendaA, 'A'}, {eVendaT, 'T'}}) e->setText(d.textoVenda(col));
        for (auto [e, col] : {std::pair{eDescG, 'G'}, {edescA, 'A'}, {eDescT, 'T'}}) e->setText(d.textoDesconto(col));
        for (auto [e, col] : {std::pair{eLiqG, 'G'}, {eLiqA, 'A'}, {eLiqT, 'T'}}) e->setText(d.textoLiquido(col));
        const MovimentoConsignacao m = MovimentoDaConsignacao(id);
        const auto valor = [](Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); };
        // A share that could not be worked out is left blank, which is different from a share of
        // 0.00%.
        const auto percentual = [](std::optional<double> p) { return p ? FormataFloat(QStringLiteral("#0.00"), *p) + QLatin1Char('%') : QString(); };
        eValorSaida->setText(valor(m.saida));
        eVendaGarantida->setText(valor(m.vendaGarantida));
        eValorMedio->setText(valor(m.medio));
        ePercentual->setText(percentual(m.percentual));
        ePercentual2->setText(percentual(m.percentual2));
    }
    DataSet* k = dmENS->cdsConsignacao;
    // Ticked only when the note has a consignment row with DESCONTOADICIONAL at 1; a missing row
    // counts as no discount.
    dbcDesc->setChecked(tem && k->Active() && !k->IsEmpty() && k->FieldByName(QStringLiteral("DESCONTOADICIONAL")).AsInteger() == 1);

    // The tab set: the instalments when there are any, else the complementary information.
    const int aba = temParcelas ? PaginaParcelas : PaginaLiberacao;
    {
        // The signal is blocked so that the page is not switched twice. It would not come at all
        // if the tab were already the current one, so mostraAba() is called directly afterwards
        // and the page is right in both cases.
        const QSignalBlocker b(tsParcOrcto);
        tsParcOrcto->setCurrentIndex(aba);
    }
    mostraAba(aba);
}

// "DE*": the special cash discount of a consignment note (35 % of its general goods, applied by
// the ranges at the save). Ticking it is refused, and the box cleared, outside the consignment
// kind, without a cash or cheque species or below the minimum goods total; a cheque needs the
// release right.
void TpnDadosAdicionaisNota::descontoEspecialClicado()
{
    // Clicks before the window has finished starting, or while the note is not in edit, must not
    // change the consignment row.
    if (!m_janela->iniciada() || !m_janela->editando()) return;
    DataSet* k = dmENS->cdsConsignacao;
    // Writes the flag on the consignment row and creates the row when the note has none. A row
    // already in edit is used as it is: a second Append or Edit is not wanted there.
    auto grava = [&](int valor) {
        if (!k->Active()) return;
        if (!k->emEdicao() && k->IsEmpty()) {
            k->Append();
            // A note not yet stored has no id to give, so the field is left unset here.
            if (m_janela->nota().idMovimento() > 0) k->FieldByName(QStringLiteral("ID_MOVIMENTO")).SetValue(m_janela->nota().idMovimento());
        } else if (!k->emEdicao()) {
            k->Edit();
        }
        k->FieldByName(QStringLiteral("DESCONTOADICIONAL")).SetValue(valor);
    };
    // Removing the tick needs no checks. A change of species with the box unticked also ends here
    // and writes 0.
    if (!dbcDesc->isChecked()) {
        grava(0);
        return;
    }
    // The flag is written before the checks, so each refusal below has to put it back to 0 as well
    // as clear the box.
    grava(1);
    // Common end of a refusal: warns, undoes flag and tick, and moves the focus when there is a
    // box to correct. Clearing the tick from code does not call this method again.
    auto recusa = [&](const QString& mensagem, QWidget* foco) {
        Dialogos::MostraAviso(mensagem);
        grava(0);
        dbcDesc->setChecked(false);
        if (foco) foco->setFocus();
    };
    if (!PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Igual(int(cab("CODTIPONOTA").AsInteger())))
        return recusa(QStringLiteral("Desconto válido somente para CONSIGNAÇÃO!"), nullptr);
    // The second test catches a stored species that is no longer in the list: its name is needed
    // for the cash or cheque check below.
    if (cab("CODESPECIE").IsNull() || dblEspecie2->currentIndex() < 0)
        return recusa(QStringLiteral("Escolha a espécie!"), dblEspecie2);
    const Currency minimo = Currency::deDouble(PegaParametro(QStringLiteral("VE_MIN_DESC_ADIC")).Numero(0));
    // A total equal to the minimum is accepted. Without the parameter the minimum is 0, so a total
    // of zero or more passes.
    if (cab("VALORMERCADORIAS").AsCurrency() < minimo)
        return recusa(QStringLiteral("Valor mínimo para desconto = ") + FormataFloat(QStringLiteral("#0.00"), minimo), nullptr);
    const QString especie = dblEspecie2->currentText().trimmed().toUpper();
    // The species is recognised by the first three letters of its registered name, DIN or CHE, not
    // by its code. Renaming a species can therefore stop the discount from being accepted.
    if (!especie.startsWith(QStringLiteral("DIN")) && !especie.startsWith(QStringLiteral("CHE")))
        return recusa(QStringLiteral("Espécie de pagamento inválida para desconto!"), nullptr);
    if (especie.startsWith(QStringLiteral("CHE"))) {
        Dialogos::MostraAviso(QStringLiteral("Desconto para esta espécie somente com senha de autorização!"));
        // Cash is finished by now; a cheque also needs the right to release purchases above the
        // limit. Without it the flag and the tick are undone here, with no further message.
        if (!TemAcesso(nullptr, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"))) {
            grava(0);
            dbcDesc->setChecked(false);
        }
    }
}

// --- publicity channel and the customer who recommended the sale ---------------------------------

void TpnDadosAdicionaisNota::montaIndicacao(QWidget* pagina, QFormLayout* layout)
{
    // The channel list is kept in a member because the register button below passes it on together
    // with the box it feeds.
    m_divulgacoes = listaDaPagina(this, QStringLiteral("SELECT CODDIVULGACAO, NOME FROM GER_DIVULGACAO ORDER BY NOME"));
    dblDivulgacao = new DBLookupComboBox(pagina);
    dblDivulgacao->setObjectName(QStringLiteral("dblDivulgacao"));
    dblDivulgacao->setLista(m_divulgacoes, QStringLiteral("CODDIVULGACAO"), QStringLiteral("NOME"));
    dblDivulgacao->setCampo(dmENS->cdsMovimentoSaida, QStringLiteral("CODDIVULGACAO"));
    dblDivulgacao->setMinimumWidth(180);
    // The window filters this box's events; the focus-in handled in filtra() is how the channel
    // held on entry becomes known.
    dblDivulgacao->installEventFilter(m_janela);
    sbDivulgacao = BotaoVenda(pagina, "sbDivulgacao", QStringLiteral("..."), QStringLiteral("Tipo de Divulgação"));
    sbDivulgacao->setFixedWidth(26);
    // The button does not take the focus, so clicking it does not count as leaving the channel
    // box.
    sbDivulgacao->setFocusPolicy(Qt::NoFocus);
    id_CLIFOR_INDICOU = new QLabel(QStringLiteral("0"), pagina);
    id_CLIFOR_INDICOU->setObjectName(QStringLiteral("id_CLIFOR_INDICOU"));
    auto* linha = new QHBoxLayout;
    linha->addWidget(dblDivulgacao);
    linha->addWidget(sbDivulgacao);
    linha->addSpacing(12);
    linha->addWidget(new QLabel(QStringLiteral("Cliente que indicou:"), pagina));
    linha->addWidget(id_CLIFOR_INDICOU);
    linha->addStretch();
    // The notes grouped into this one.
    sbAgrupamento = new QPushButton(QStringLiteral("Movimento Relacionado"), pagina);
    sbAgrupamento->setObjectName(QStringLiteral("sbAgrupamento"));
    sbAgrupamento->setAutoDefault(false);
    sbAgrupamento->setFocusPolicy(Qt::NoFocus);
    connect(sbAgrupamento, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // A note without an id has no related movements to show, so the button does nothing on
            // an unsaved one.
            if (m_janela->nota().idMovimento() > 0) MostraMovimentoRelacionado(m_janela, m_janela->nota().idMovimento());
        });
    });
    linha->addWidget(sbAgrupamento);
    layout->addRow(QStringLiteral("Divulgação:"), linha);

    // A child of the window and not of this page, so it can lie over the whole note. It has no
    // layout to place it: the window shows and hides it, and the filled background keeps the note
    // from showing through.
    gbIndicacaoVenda = new QGroupBox(QStringLiteral(" Clientes Indicação "), m_janela);
    gbIndicacaoVenda->setObjectName(QStringLiteral("gbIndicacaoVenda"));
    gbIndicacaoVenda->setAutoFillBackground(true);
    gbIndicacaoVenda->setMinimumSize(460, 300);
    auto* gl = new QVBoxLayout(gbIndicacaoVenda);
    editBuscaClienteIndicacao = new QLineEdit(gbIndicacaoVenda);
    editBuscaClienteIndicacao->setObjectName(QStringLiteral("editBuscaClienteIndicacao"));
    editBuscaClienteIndicacao->setPlaceholderText(QStringLiteral("Informe o nome do cliente"));
    editBuscaClienteIndicacao->installEventFilter(m_janela);
    gl->addWidget(editBuscaClienteIndicacao);
    // Only prepared here: the query needs its NOME parameter, which buscaClienteIndicacao() sets
    // before each opening.
    m_clientesIndicacao = new DataSet(dmSYS->SQLConn, SqlClientesIndicacao, this);
    dbGridClienteSelecionou = new DBGrid(gbIndicacaoVenda);
    dbGridClienteSelecionou->setObjectName(QStringLiteral("dbGridClienteSelecionou"));
    dbGridClienteSelecionou->setDataSet(m_clientesIndicacao);
    dbGridClienteSelecionou->modelo()->setSomenteLeitura(true);
    gl->addWidget(dbGridClienteSelecionou, 1);
    auto* bl = new QHBoxLayout;
    btnSalvarClienteIndicacao = BotaoVenda(gbIndicacaoVenda, "btnSalvarClienteIndicacao", QStringLiteral("Salvar"));
    btnCancelarIndicacao = BotaoVenda(gbIndicacaoVenda, "btnCancelarIndicacao", QStringLiteral("Cancelar"));
    bl->addStretch();
    bl->addWidget(btnSalvarClienteIndicacao);
    bl->addWidget(btnCancelarIndicacao);
    gl->addLayout(bl);
    gbIndicacaoVenda->hide();

    connect(sbDivulgacao, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            m_janela->caixasCadastro->cadastro(dblDivulgacao, QStringLiteral("actCadDivulgacaoExecute"), dmENS->cdsMovimentoSaida, QStringLiteral("CODDIVULGACAO"),
                            m_divulgacoes);
        });
    });
    // Follows typing by the user only. The search rewrites the text in upper case, and a signal
    // that also came from code would start it again.
    connect(editBuscaClienteIndicacao, &QLineEdit::textEdited, this, [this] { ExecutaAcao([this] { buscaClienteIndicacao(); }); });
    connect(dbGridClienteSelecionou, &QAbstractItemView::clicked, this, [this] { clienteIndicacaoEscolhido(); });
    connect(dbGridClienteSelecionou, &QAbstractItemView::doubleClicked, this, [this] { clienteIndicacaoEscolhido(); });
    // Takes the row the grid is on, so a customer can be accepted by "Salvar" without first
    // clicking the row.
    connect(btnSalvarClienteIndicacao, &QPushButton::clicked, this, [this] {
        clienteIndicacaoEscolhido();
        escondeIndicacao();
    });
    connect(btnCancelarIndicacao, &QPushButton::clicked, this, [this] { escondeIndicacao(); });
}

// Leaving the channel changed: "CLIENTE" asks who recommended the sale; any other channel has
// nobody.
void TpnDadosAdicionaisNota::divulgacaoSaiu()
{
    // The remembered channel is taken and reset before any test, so the next entry into the box
    // records a fresh one even when this method returns early.
    const int anterior = m_divulgacaoAnterior;
    m_divulgacaoAnterior = -1;
    // Opening the recommendation box takes the focus from the channel; while it is visible the
    // change is already being dealt with, and asking again would repeat the message.
    if (!m_janela->editando() || gbIndicacaoVenda->isVisible()) return;
    // No channel counts as 0, the same as on entry, so passing through an empty box changes
    // nothing.
    if (anterior == (dblDivulgacao->currentIndex() >= 0 ? dblDivulgacao->currentData().toInt() : 0)) return;
    // The channel is recognised by its registered name, without regard to case or outer spaces, so
    // renaming that entry would stop the question.
    if (dblDivulgacao->currentText().trimmed().toUpper() == QStringLiteral("CLIENTE")) {
        Dialogos::Mensagem(QStringLiteral("Informe o cliente que indicou esta venda"));
        editBuscaClienteIndicacao->clear();
        m_janela->mostraCaixa(gbIndicacaoVenda, editBuscaClienteIndicacao);
        // Run explicitly because clear() does not raise the signal of typed text; the list then
        // starts from the empty search.
        buscaClienteIndicacao();
        return;
    }
    id_CLIFOR_INDICOU->setText(QStringLiteral("0"));
    // Cleared only when there is something to clear, so the field is not written to without need.
    if (!cab("ID_CLIFOR_INDICOU").IsNull()) cab("ID_CLIFOR_INDICOU").Clear();
}

// Runs the customer search for the text typed so far. The dataset is closed before the parameter
// changes and then opened, and the columns are defined again after each opening.
void TpnDadosAdicionaisNota::buscaClienteIndicacao()
{
    editBuscaClienteIndicacao->setText(editBuscaClienteIndicacao->text().toUpper());
    m_clientesIndicacao->Close();
    m_clientesIndicacao->setParametro(QStringLiteral("NOME"), PadraoBuscaIndicacao(editBuscaClienteIndicacao->text()));
    m_clientesIndicacao->Open();
    // ID_CLIFOR is read by the choice below although it is not shown; the grid displays CODCF,
    // which is not the key stored on the note.
    DefineColunasGrade(dbGridClienteSelecionou, m_clientesIndicacao, {{"CODCF", "Cód"}, {"NOME", "Cliente"}});
    dbGridClienteSelecionou->setColumnWidth(1, 320);
}

// The row of the grid is the customer who recommended the sale, kept on the note.
void TpnDadosAdicionaisNota::clienteIndicacaoEscolhido()
{
    // A search without results leaves no row to choose, so the customer already on the note is
    // kept.
    if (!m_clientesIndicacao->Active() || m_clientesIndicacao->IsEmpty()) return;
    const QVariant id = m_clientesIndicacao->FieldByName(QStringLiteral("ID_CLIFOR")).Value();
    id_CLIFOR_INDICOU->setText(QString::number(id.toInt()));
    // The label follows the row in any case, but the note is written only while it is in edit.
    if (m_janela->editando()) cab("ID_CLIFOR_INDICOU").SetValue(id);
}

// Closes the recommendation box for both buttons and leaves the focus on the internal remarks, so
// that it does not stay in a hidden box.
void TpnDadosAdicionaisNota::escondeIndicacao()
{
    editBuscaClienteIndicacao->clear();
    m_janela->escondeCaixa(gbIndicacaoVenda);
    dbmOBS->setFocus();
}

// Builds the delivery address, bound to the delivery dataset and not to the note's own fields. The
// district and city lists are the ones received from the window; vehicles and carriers are opened
// here and belong to the page.
QGroupBox* TpnDadosAdicionaisNota::montaEntrega(QWidget* pagina)
{
    DataSet* e = dmENS->cdsEnderecoEntrega;
    auto* g = new QGroupBox(QStringLiteral(" Endereço de Entrega "), pagina);
    g->setObjectName(QStringLiteral("gbEntrega"));
    auto* l = new QGridLayout(g);
    l->setContentsMargins(4, 2, 4, 4);
    l->setVerticalSpacing(2);
    // Makes a box bound to a column of the delivery record; a width of 0 lets the layout stretch
    // it, as for the street.
    auto texto = [&](const char* nome, const char* coluna, int largura) {
        auto* t = new DBEdit(g);
        t->setObjectName(QLatin1String(nome));
        t->setCampo(e, QLatin1String(coluna));
        if (largura > 0) t->setFixedWidth(largura);
        return t;
    };
    // Makes a lookup that stores the code from the list in the delivery record and shows the name.
    auto lista = [&](const char* nome, const char* coluna, DataSet* itens, const char* chave, const char* exibe) {
        auto* c = new DBLookupComboBox(g);
        c->setObjectName(QLatin1String(nome));
        c->setLista(itens, QLatin1String(chave), QLatin1String(exibe));
        c->setCampo(e, QLatin1String(coluna));
        c->setMinimumWidth(160);
        return c;
    };
    auto botaoEntrega = [&](const char* nome, const QString& dica) {
        QPushButton* b = BotaoVenda(g, nome, QStringLiteral("..."), dica);
        b->setFixedWidth(26);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* veiculos = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODVEICULO, NOME FROM GER_VEICULO ORDER BY NOME"), this);
    veiculos->Open();
    auto* transportadoras = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT CODTRANSPORTADORA, NOME FROM ENT_TRANSPORTADORA ORDER BY NOME"), this);
    transportadoras->Open();
    dbeRuaE = texto("dbeRuaE", "LOGRADOURO", 0);
    sbRuaE = botaoEntrega("sbRuaE", QStringLiteral("Cadastro de Endereços"));
    dbeNumeroE = texto("dbeNumeroE", "NUMERO", 60);
    dbeComplementoE = texto("dbeComplementoE", "COMPLEMENTO", 140);
    dblBairroE = lista("dblBairroE", "CODBAIRRO", m_bairros, "CODBAIRRO", "NOME");
    sbBairroE = botaoEntrega("sbBairroE", QStringLiteral("Cadastro de Bairros"));
    dblCidadeE = lista("dblCidadeE", "CODCIDADE", m_cidades, "CODCIDADE", "NOME");
    sbCidadeE = botaoEntrega("sbCidadeE", QStringLiteral("Cadastro de Cidades"));
    dblVeiculoE = lista("dblVeiculoE", "CODVEICULO", veiculos, "CODVEICULO", "NOME");
    sbVeiculoE = botaoEntrega("sbVeiculoE", QStringLiteral("Veículos de Entrega"));
    dblTransportadora = lista("dblTransportadora", "CODTRANSPORTADORA", transportadoras, "CODTRANSPORTADORA", "NOME");
    sbTransportadora = botaoEntrega("sbTransportadora", QStringLiteral("Cadastro de Transportadoras"));
    // Each entry gives the row and first column: caption there, box one column on, button two on.
    // "Cidade" at (1, 3) uses columns 3, 4 and 5. The number has no button, so its third column is
    // free for the caption of "Compl." at (0, 5).
    const struct {
        const char* rotulo;
        QWidget* caixa;
        QPushButton* botao;
        int linha, coluna;
    } caixas[] = {{"Rua:", dbeRuaE, sbRuaE, 0, 0},         {"Nº:", dbeNumeroE, nullptr, 0, 3},
                  {"Compl.:", dbeComplementoE, nullptr, 0, 5}, {"Bairro:", dblBairroE, sbBairroE, 1, 0},
                  {"Cidade:", dblCidadeE, sbCidadeE, 1, 3},   {"Veículo:", dblVeiculoE, sbVeiculoE, 2, 0},
                  {"Transportadora:", dblTransportadora, sbTransportadora, 2, 3}};
    for (const auto& c : caixas) {
        auto* r = new QLabel(QString::fromUtf8(c.rotulo), g);
        r->setBuddy(c.caixa);
        l->addWidget(r, c.linha, c.coluna);
        l->addWidget(c.caixa, c.linha, c.coluna + 1);
        if (c.botao) l->addWidget(c.botao, c.linha, c.coluna + 2);
        // Lets the window see the keys and focus changes of these boxes, as with the channel box.
        c.caixa->installEventFilter(m_janela);
    }
    l->setColumnStretch(1, 1);
    l->setColumnStretch(4, 1);

    // The number box is handed over with the street, as it is the next thing to fill in after a
    // street is chosen.
    connect(sbRuaE, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { m_janela->caixasCadastro->escolheRua(dbeRuaE, dmENS->cdsEnderecoEntrega, dbeNumeroE); }); });
    // Registers that give a code back to the address: the action opens the register, and the
    // column and list tell where the code goes and which lookup it belongs to.
    const struct {
        QPushButton* botao;
        QWidget* caixa;
        const char* acao;
        const char* coluna;
        DataSet* lista;
    } registros[] = {{sbBairroE, dblBairroE, "actCadBairroExecute", "CODBAIRRO", m_bairros},
                     {sbCidadeE, dblCidadeE, "actCadCidadeExecute", "CODCIDADE", m_cidades},
                     {sbVeiculoE, dblVeiculoE, "actCadVeiculoEntregaExecute", "CODVEICULO", veiculos}};
    for (const auto& r : registros)
        connect(r.botao, &QPushButton::clicked, this, [this, r] {
            // The entry is captured by value, since the table is local and gone by the time a
            // button is clicked. The datasets it points to live as long as the page or are held by
            // the window.
            ExecutaAcao([this, r] {
                m_janela->caixasCadastro->cadastro(r.caixa, QLatin1String(r.acao), dmENS->cdsEnderecoEntrega, QLatin1String(r.coluna), r.lista);
            });
        });
    // The carriers' register only opens: nothing comes back from it.
    connect(sbTransportadora, &QPushButton::clicked, this, [transportadoras] {
        // The list is read again after the action, so that a carrier added in the register can be
        // picked; the choice itself is left to the user.
        ExecutaAcao([transportadoras] {
            MenuPrincipal::Executa(QStringLiteral("actCadTransportadoraExecute"));
            transportadoras->Refresh();
        });
    });
    return g;
}
