/*
 * Runs the services section of a sale note: a grid of the service lines stored for it, an entry
 * panel that adds or changes one line, and two dialogs, one sharing a line's commission among
 * employees and one booking the next service. The grid reads the database by note id; the panel's
 * boxes are gathered into a LinhaServico and written inside the window's EscreveNaNota. Whether
 * the panel is visible is the state shared by nearly everything here: while it is open the grid's
 * buttons are disabled, sorting is ignored and a changed note id is not followed. Opening it also
 * locks the note's own save and cancel buttons, and fechaPainel releases them.
 */
#include "sales/formVendaServicos.h"

#include "framework/Acesso.h"
#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/AgendamentoServico.h"
#include "sales/ComponentesVenda.h"
#include "sales/ListasContabeisVenda.h"
#include "sales/NotaVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/ServicosNota.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaNFServico.h"
#include "stock/dmENS.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A list box of (code, name) rows read at once, with an empty first item.
void preenche(QComboBox* cb, const QString& sql)
{
    cb->clear();
    // The empty item carries 0 as its data, so currentData().toInt() gives 0 when nothing is
    // chosen. The rest of the code tests for "no choice" with <= 0 on that basis.
    cb->addItem(QString(), 0);
    // Columns are taken by position: the query must return the code first and the text to show
    // second.
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) cb->addItem(q.value(1).toString().trimmed(), q.value(0));
}

// findData gives -1 for a code that is not in the list, and the max turns that into 0, the empty
// item. A code of 0 ends on the same item.
void escolhe(QComboBox* cb, int codigo) { cb->setCurrentIndex(std::max(0, cb->findData(codigo))); }

} // namespace

// Builds the grid and the hidden entry panel, fills the choice lists once, and then wires the
// signals. The object follows the window's notaMostrada signal and the state of the note's
// dataset, so m_janela and dmENS must both exist before it is created.
TpnServicos::TpnServicos(QWidget* pagina, TformVendaCadastro* janela) : QWidget(pagina), m_janela(janela)
{
    setObjectName(QStringLiteral("pnServicos"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // The name typed for a service without register comes before the registered one. VALORTOTAL is
    // price times quantity with the discount left out: 2 x 50.00 with a discount of 10.00 shows
    // 100.00. The :ID parameter gets its value in mostraNota, which is also where the query is
    // opened.
    m_servicos = new DataSet(dmSYS->SQLConn,
                             QStringLiteral("SELECT L.ID_SERVICOSOS, L.CODENSSERVICO, COALESCE(A.NOME, S.NOME) AS DESCRICAO, L.TIPO, "
                                            "CASE L.TIPO WHEN 'I' THEN 'Interno' WHEN 'S' THEN 'Interno S/C' WHEN 'X' THEN 'Externo' "
                                            "WHEN 'R' THEN 'Rateado' END AS TIPOLANCTO, COALESCE(F.APELIDO, T.NOME) AS EXECUTOR, L.QUANTIDADE, "
                                            "L.VALOR, L.DESCONTO, CAST(L.VALOR * L.QUANTIDADE AS NUMERIC(15,2)) AS VALORTOTAL, L.NUMERONF "
                                            "FROM ENS_SERVICOSOS L LEFT JOIN ENS_SERVICO S ON S.CODENSSERVICO = L.CODENSSERVICO "
                                            "LEFT JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = L.ID_SERVICOSOS "
                                            "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = L.ID_FUNCIONARIO "
                                            "LEFT JOIN ENS_TERCEIRO T ON T.CODTERCEIRO = L.CODTERCEIRO "
                                            "WHERE L.ID_MOVIMENTO = :ID ORDER BY L.ID_SERVICOSOS"),
                             this);
    auto* grupo = new QLabel(QStringLiteral("Serviços"), this);
    raiz->addWidget(grupo);
    dbgServicos = Nomeado(new DBGrid(this), "dbgServicos");
    dbgServicos->setDataSet(m_servicos);
    dbgServicos->modelo()->setSomenteLeitura(true);
    dbgServicos->setMinimumHeight(110);
    raiz->addWidget(dbgServicos, 1);
    auto* botoes = new QHBoxLayout;
    sbGridInsereServ = BotaoVenda(this, "sbGridInsereServ", QStringLiteral("Inserir"), QStringLiteral("Inserir um ítem de Serviço - Atalho: \"I\""));
    sbGridAlteraServ = BotaoVenda(this, "sbGridAlteraServ", QStringLiteral("Alterar"), QStringLiteral("Alterar um ítem de Serviço - Atalho: \"A\""));
    sbGridExcluiServ = BotaoVenda(this, "sbGridExcluiServ", QStringLiteral("Excluir"), QStringLiteral("Excluir um ítem de Serviço - Atalho: \"E\""));
    sbGridSerRateado = BotaoVenda(this, "sbGridSerRateado", QStringLiteral("Serviços Rateados"), QStringLiteral("Serviços Rateados"));
    sbGridSerNF = BotaoVenda(this, "sbGridSerNF", QStringLiteral("NF Serviço"), QStringLiteral("NF Serviço"));
    for (QPushButton* b : {sbGridInsereServ, sbGridAlteraServ, sbGridExcluiServ, sbGridSerRateado, sbGridSerNF}) botoes->addWidget(b);
    botoes->addStretch();
    raiz->addLayout(botoes);

    pnServico = Nomeado(new QWidget(this), "pnServico");
    auto* pl = new QHBoxLayout(pnServico);
    pl->setContentsMargins(0, 0, 0, 0);
    // Page 0 holds the registered services and page 1 the name, cost centre and account of a
    // service without register. The current page is what tells the two kinds apart when the line
    // is saved, so the order of the pages matters.
    nbServico = Nomeado(new QStackedWidget(pnServico), "nbServico");
    dblkcbServico = Nomeado(new QComboBox, "dblkcbServico");
    nbServico->addWidget(dblkcbServico);
    auto* semCadastro = new QWidget;
    auto* sl = new QHBoxLayout(semCadastro);
    sl->setContentsMargins(0, 0, 0, 0);
    dbeServicoNC = Nomeado(new QLineEdit, "dbeServicoNC");
    dbeServicoNC->setMaxLength(50);
    dblCCServ = Nomeado(new QComboBox, "dblCCServ");
    dblContaServ = Nomeado(new QComboBox, "dblContaServ");
    sl->addWidget(dbeServicoNC, 2);
    sl->addWidget(dblCCServ, 1);
    sl->addWidget(dblContaServ, 1);
    nbServico->addWidget(semCadastro);
    sbServicoNC = BotaoVenda(pnServico, "sbServicoNC", QStringLiteral("S/C"), QStringLiteral("Serviço sem cadastro"));
    // Services without register only where the business takes them.
    sbServicoNC->setEnabled(PegaParametro(QStringLiteral("VE_ACEITAR_SERV_SC")).Ligado());
    cbTipo = Nomeado(new QComboBox(pnServico), "cbTipo");
    // The position of each item is translated to and from the stored type by TipoServico::DoItem
    // and TipoServico::Item, so these entries can't be reordered on their own.
    cbTipo->addItems({QStringLiteral("Interno"), QStringLiteral("S/Comis."), QStringLiteral("Externo"), QStringLiteral("Rateado")});
    // Three pages, picked by tipoMudou: 0 for an employee, 1 for a third party with its cost
    // price, 2 for a plain label when the work is shared and the executors are given in the rateio
    // dialog.
    nbTipoMecanico = Nomeado(new QStackedWidget(pnServico), "nbTipoMecanico");
    dblMecanico = Nomeado(new QComboBox, "dblMecanico");
    auto* terceiro = new QWidget;
    auto* tl = new QHBoxLayout(terceiro);
    tl->setContentsMargins(0, 0, 0, 0);
    dblTerceiro = Nomeado(new QComboBox, "dblTerceiro");
    dbePrecoCustoServ = Nomeado(new QLineEdit, "dbePrecoCustoServ");
    dbePrecoCustoServ->setPlaceholderText(QStringLiteral("Pr.Custo Serv.Terceirizado:"));
    tl->addWidget(dblTerceiro, 2);
    tl->addWidget(dbePrecoCustoServ, 1);
    nbTipoMecanico->addWidget(dblMecanico);
    nbTipoMecanico->addWidget(terceiro);
    nbTipoMecanico->addWidget(new QLabel(QStringLiteral("Vários executores (rateio)")));
    dbeQteServico = Nomeado(new QLineEdit(pnServico), "dbeQteServico");
    dbeValorServico = Nomeado(new QLineEdit(pnServico), "dbeValorServico");
    dbeDescontoServ = Nomeado(new QLineEdit(pnServico), "dbeDescontoServ");
    btnSalvarServ = BotaoVenda(pnServico, "btnSalvarServ", QStringLiteral("Salvar"), QStringLiteral("Salvar a inclusão ou alteração"));
    btnCancelarServ = BotaoVenda(pnServico, "btnCancelarServ", QStringLiteral("Cancelar"), QStringLiteral("Cancelar a inclusão ou alteração"));
    auto* f = new QFormLayout;
    auto* linha1 = new QHBoxLayout;
    linha1->addWidget(nbServico, 1);
    linha1->addWidget(sbServicoNC);
    f->addRow(QStringLiteral("Serviço"), linha1);
    auto* linha2 = new QHBoxLayout;
    linha2->addWidget(cbTipo);
    linha2->addWidget(nbTipoMecanico, 1);
    f->addRow(QStringLiteral("Executado por"), linha2);
    auto* linha3 = new QHBoxLayout;
    for (auto [rotulo, caixa] : {std::pair{"Qte", dbeQteServico}, {"Valor", dbeValorServico}, {"Desconto", dbeDescontoServ}}) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), pnServico);
        l->setBuddy(caixa);
        linha3->addWidget(l);
        linha3->addWidget(caixa);
    }
    linha3->addWidget(btnSalvarServ);
    linha3->addWidget(btnCancelarServ);
    f->addRow(linha3);
    pl->addLayout(f);
    pnServico->setVisible(false);
    raiz->addWidget(pnServico);
    EnterComoTab(pnServico);

    // Employees with a dismissal date are left out. ORDER BY 2 sorts by the name actually shown,
    // nickname or full name.
    preenche(dblMecanico, QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY 2"));
    preenche(dblTerceiro, QStringLiteral("SELECT CODTERCEIRO, NOME FROM ENS_TERCEIRO ORDER BY NOME"));
    ListasContabeisVenda::PreencheCentros(dblCCServ);
    ListasContabeisVenda::PreencheContas(dblContaServ);
    // Only services booked under a cost centre and an account can be chosen.
    preenche(dblkcbServico, QStringLiteral("SELECT CODENSSERVICO, NOME FROM ENS_SERVICO WHERE CODCENTROCUSTO > 0 AND CODPLANOCONTA > 0 "
                                           "AND COALESCE(ATIVO, 'S') = 'S' ORDER BY NOME"));

    // The grid is watched for its letter shortcuts, the panel's boxes for Escape and for the focus
    // changes that look up a price, switch the kind of service or remember the former price.
    dbgServicos->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{dblkcbServico, dbeServicoNC, dbeQteServico, dbeValorServico, dbeDescontoServ, cbTipo,
                                                      dblMecanico, dblTerceiro})
        w->installEventFilter(this);
    // A click on a title orders the services shown by that column.
    connect(dbgServicos, &DBGrid::tituloClicado, this, [this](int coluna) {
        const QString campo = dbgServicos->campoDaColuna(coluna);
        // Sorting waits until the panel is closed, and a title without a field behind it is
        // ignored.
        if (campo.isEmpty() || !m_servicos->Active() || pnServico->isVisible()) return;
        m_servicos->ordena({campo});
        DestacaColunaOrdem(dbgServicos, campo);
    });
    connect(sbGridInsereServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abre(true); }); });
    connect(sbGridAlteraServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abre(false); }); });
    connect(sbGridExcluiServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridExcluiServClick(); }); });
    connect(sbGridSerRateado, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The grid can be empty when this runs, and then there is no current row to take an id
            // from.
            if (!m_servicos->IsEmpty()) rateio(int(m_servicos->FieldByName(QStringLiteral("ID_SERVICOSOS")).AsInteger()));
        });
    });
    connect(sbGridSerNF, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridSerNFClick(); }); });
    connect(sbServicoNC, &QPushButton::clicked, this, [this] { mostraSemCadastro(nbServico->currentIndex() == 0); });
    // activated is emitted for a choice made by the user, not for the setCurrentIndex calls that
    // abre makes while filling the panel.
    connect(dblkcbServico, &QComboBox::activated, this, [this] { escolheServico(); });
    // This signal also fires when code changes the index, but not when the index stays the same,
    // which is why abre calls tipoMudou itself.
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { tipoMudou(); });
    connect(btnSalvarServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarServClick(); }); });
    connect(btnCancelarServ, &QPushButton::clicked, this, [this] { fechaPainel(); });
    connect(m_janela, &TformVendaCadastro::notaMostrada, this, [this](int id) { mostraNota(id); });
    connect(dmENS->cdsMovimentoSaida, &DataSet::estadoMudou, this, [this] { atualizaBotoes(); });
    // A new edit of the note asks the services' password again.
    connect(m_janela, &TformVendaCadastro::edicaoIniciada, this, [this] { m_funcionarioServicos = 0; });
    // Has to come last: it may go on to mostraNota, which uses the query, the grid and the panel
    // created above.
    atualizaBotoes();
}

// Returns true just for the keys it has acted on; other events go on to their widget. The switch
// of the kind of service is posted with a zero timer, so it runs once the focus change in progress
// is over, because mostraSemCadastro moves the focus itself.
bool TpnServicos::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (alvo == dbgServicos) {
            // I, A and E press the matching button. If that button is disabled the key is not
            // consumed and the grid handles it as usual.
            QPushButton* b = k == Qt::Key_I ? sbGridInsereServ : k == Qt::Key_A ? sbGridAlteraServ : k == Qt::Key_E ? sbGridExcluiServ : nullptr;
            if (b && b->isEnabled()) {
                b->click();
                return true;
            }
        } else if (k == Qt::Key_Escape && pnServico->isVisible()) {
            // Escape drops the line being typed and is consumed here, so it does not travel on to
            // the surrounding window.
            fechaPainel();
            return true;
        }
    }
    // Covers a service selected from the keyboard and then left. escolheServico ignores a service
    // it has already priced, so leaving the box again changes nothing.
    if (alvo == dblkcbServico && e->type() == QEvent::FocusOut) escolheServico();
    // The quantity reached with no service chosen (or no name typed) switches between a registered
    // service and one without register.
    if (alvo == dbeQteServico && e->type() == QEvent::FocusIn && pnServico->isVisible() && sbServicoNC->isEnabled() &&
        (nbServico->currentIndex() == 0 ? dblkcbServico->currentData().toInt() <= 0 : dbeServicoNC->text().trimmed().isEmpty()))
        QTimer::singleShot(0, sbServicoNC, &QPushButton::click);
    // Taken on entry to the price box, before any typing; valorServicoLiberado compares the price
    // being saved with it.
    if (alvo == dbeValorServico && e->type() == QEvent::FocusIn) m_valorServicoAnterior = Currency::deTextoOuZero(dbeValorServico->text());
    return QWidget::eventFilter(alvo, e);
}

// The note may have changed while this page was hidden, so the buttons, and through them the list,
// are brought up to date when it appears.
void TpnServicos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    atualizaBotoes();
}

// Points the grid at another note, or reloads the same one after a change. It hides the panel
// without asking, so whatever was being typed there is no longer shown.
void TpnServicos::mostraNota(int idMovimento)
{
    // Set before the call to atualizaBotoes at the end. That method calls back here when the ids
    // differ, and the two would call each other without end if this were still the old id.
    m_idMovimento = idMovimento;
    pnServico->setVisible(false);
    // The query is closed and opened again so that it runs with the new id.
    m_servicos->Close();
    m_servicos->setParametro(QStringLiteral("ID"), idMovimento);
    m_servicos->Open();
    DefineColunasGrade(dbgServicos, m_servicos,
                       {{"CODENSSERVICO", "Código"}, {"DESCRICAO", "Descrição"}, {"TIPOLANCTO", "Tipo"}, {"EXECUTOR", "Executado por"},
                        {"QUANTIDADE", "Qte", "#,##0.00"}, {"VALOR", "Valor", "#,##0.00"}, {"DESCONTO", "Desconto", "#,##0.00"},
                        {"VALORTOTAL", "Vlr.Total", "#,##0.00"}, {"NUMERONF", "NF Serviço"}});
    // Column 1 is the description, by the order of the list above; a column put in front of it
    // would take this width instead.
    dbgServicos->setColumnWidth(1, 260);
    atualizaBotoes();
}

// Lines can be changed when the note is stored (its id is above 0), its dataset is in edit, the
// note is open and no other line is on the panel. All four must hold.
bool TpnServicos::podeEditar() const
{
    return m_idMovimento > 0 && dmENS->cdsMovimentoSaida->emEdicao() && m_janela->nota().aberta() && !pnServico->isVisible();
}

// Sets the buttons from the current state, and is also where a changed note id is noticed. Methods
// that act on a button's enabled state call it first, so they don't decide on an old state.
void TpnServicos::atualizaBotoes()
{
    // The note stored since it was shown (a new one saved): its lists follow.
    const int id = m_janela->nota().idMovimento();
    // With the panel open the id is left as it is, so a half-typed line isn't thrown away.
    // Otherwise mostraNota loads the other note and comes back here with equal ids, which sets the
    // buttons.
    if (id != m_idMovimento && !pnServico->isVisible()) return mostraNota(id);
    const bool pode = podeEditar();
    const bool tem = m_servicos->Active() && !m_servicos->IsEmpty();
    sbGridInsereServ->setEnabled(pode);
    sbGridAlteraServ->setEnabled(pode && tem);
    sbGridExcluiServ->setEnabled(pode && tem);
    sbGridSerRateado->setEnabled(pode && tem);
    // The service invoice doesn't need the note to be in edit: a stored note that isn't excluded
    // is enough, with the panel closed.
    sbGridSerNF->setEnabled(m_idMovimento > 0 && !pnServico->isVisible() && !m_janela->nota().excluida());
}

// The service invoice of the line on the cursor, with its own right.
void TpnServicos::sbGridSerNFClick()
{
    if (!m_servicos->Active() || m_servicos->IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Não nenhum serviço lançado!"));
        return;
    }
    if (!TemAcesso(sbGridSerNF, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("NF Serviço"))) return;
    // Kept before the dialog opens, since the reload after it loses the cursor position and Locate
    // needs the id to return to the same line.
    const int linha = int(m_servicos->FieldByName(QStringLiteral("ID_SERVICOSOS")).AsInteger());
    TformVendaNFServico caixa(this, m_idMovimento, linha);
    if (Dialogos::Modal(caixa) != QDialog::Accepted) return;
    mostraNota(m_idMovimento);
    m_servicos->Locate(QStringLiteral("ID_SERVICOSOS"), linha);
}

// Gives the engine code of the vehicle typed for this note, or 0 if the note has no such row.
// escolheServico passes it on to find the price.
int TpnServicos::motorDaNota() const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODMOTOR FROM ENS_VEICULOAVULSO WHERE ID_MOVIMENTO = ?"), {m_idMovimento});
    return q.next() ? q.value(0).toInt() : 0;
}

// Switches the panel between the two kinds of service and moves the focus to the first box of the
// page shown. What was entered on the other page stays there.
void TpnServicos::mostraSemCadastro(bool semCadastro)
{
    nbServico->setCurrentIndex(semCadastro ? 1 : 0);
    if (!semCadastro) {
        dblkcbServico->setFocus();
        return;
    }
    // The default cost centre and account come from parameters, and just where nothing is chosen
    // yet, so switching back and forth keeps a choice already made or loaded from a stored line.
    if (dblCCServ->currentData().toInt() <= 0) ListasContabeisVenda::MostraCentro(dblCCServ, PegaParametro(QStringLiteral("VE_CC_SERV_AVULSO")).Inteiro(0));
    if (dblContaServ->currentData().toInt() <= 0) ListasContabeisVenda::MostraConta(dblContaServ, PegaParametro(QStringLiteral("VE_PC_SERV_AVULSO")).Inteiro(0));
    dbeServicoNC->setFocus();
}

// Opens the panel for a new line or for the one under the cursor. The enabled state of the
// matching button serves as the check that the action is allowed, and the panel is shown last, so
// an early return leaves it closed.
void TpnServicos::abre(bool nova)
{
    atualizaBotoes();
    if (!(nova ? sbGridInsereServ : sbGridAlteraServ)->isEnabled()) return;
    // VE_PEDESENHA_SERV: who types the services of this edit is asked once (a cancelled prompt
    // opens nothing).
    if (nova && m_funcionarioServicos == 0 && PegaParametro(QStringLiteral("VE_PEDESENHA_SERV")).Ligado()) {
        m_funcionarioServicos = PedeSenha();
        if (m_funcionarioServicos <= 0) {
            // A cancelled prompt is kept as 0, so the next insertion asks again. A positive id
            // lasts until the note's edit starts anew.
            m_funcionarioServicos = 0;
            return;
        }
    }
    // 0 stands for a new line; the branch for a change puts the stored id here once the row has
    // been read.
    m_idServicoOS = 0;
    // Zero means there is no former price, which lets valorServicoLiberado accept whatever is
    // typed until the price box has been entered with a value in it.
    m_valorServicoAnterior = Currency();
    dbeServicoNC->clear();
    escolhe(dblCCServ, 0);
    escolhe(dblContaServ, 0);
    dbePrecoCustoServ->clear();
    if (nova) {
        escolhe(dblkcbServico, 0);
        cbTipo->setCurrentIndex(0);
        // With VE_MANTER_ULT_TEC on, the executor of the last line saved is offered again;
        // otherwise the box starts empty.
        escolhe(dblMecanico, PegaParametro(QStringLiteral("VE_MANTER_ULT_TEC")).Ligado() ? m_ultimoExecutor : 0);
        escolhe(dblTerceiro, 0);
        dbeQteServico->setText(QStringLiteral("1"));
        dbeValorServico->clear();
        dbeDescontoServ->setText(QStringLiteral("0,00"));
        nbServico->setCurrentIndex(0);
    } else {
        const int id = int(m_servicos->FieldByName(QStringLiteral("ID_SERVICOSOS")).AsInteger());
        // The row is read again by id because the grid's query shows names, not the codes of
        // employee and third party, and lacks the cost price, cost centre and account needed here.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.CODENSSERVICO, L.TIPO, L.ID_FUNCIONARIO, L.CODTERCEIRO, L.QUANTIDADE, L.VALOR, L.DESCONTO, "
                                                    "L.CADASTRADO, A.NOME, A.CODCENTROCUSTO, A.CODPLANOCONTA, L.PRECOCUSTO FROM ENS_SERVICOSOS L "
                                                    "LEFT JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = L.ID_SERVICOSOS WHERE L.ID_SERVICOSOS = ?"),
                                     {id});
        // The row may have gone since the grid was loaded; nothing opens then.
        if (!q.next()) return;
        m_idServicoOS = id;
        escolhe(dblkcbServico, q.value(0).toInt());
        cbTipo->setCurrentIndex(TipoServico::Item(q.value(1).toString()));
        escolhe(dblMecanico, q.value(2).toInt());
        escolhe(dblTerceiro, q.value(3).toInt());
        dbeQteServico->setText(FormataFloat(QStringLiteral("#0.##"), q.value(4).toDouble()));
        dbeValorServico->setText(FormataFloat(QStringLiteral("#0.00"), MoedaDe(q.value(5))));
        dbeDescontoServ->setText(FormataFloat(QStringLiteral("#0.00"), MoedaDe(q.value(6))));
        // A value other than S, null included, is treated as a service without register.
        const bool semCadastro = q.value(7).toString().trimmed() != QStringLiteral("S");
        dbeServicoNC->setText(q.value(8).toString().trimmed());
        ListasContabeisVenda::MostraCentro(dblCCServ, q.value(9).toInt());
        ListasContabeisVenda::MostraConta(dblContaServ, q.value(10).toInt());
        // A null cost price leaves the box blank, so "not given" stays distinct from a cost of
        // 0.00.
        if (!q.value(11).isNull()) dbePrecoCustoServ->setText(FormataFloat(QStringLiteral("#0.00"), MoedaDe(q.value(11))));
        nbServico->setCurrentIndex(semCadastro ? 1 : 0);
    }
    // Needed even though cbTipo is connected to it: no signal comes if the type set above equals
    // the one already there, and the executor page would then not be chosen afresh.
    tipoMudou();
    // A half-typed service keeps the note from being saved or cancelled.
    m_janela->btnSalvar->setEnabled(false);
    m_janela->btnCancelar->setEnabled(false);
    pnServico->setVisible(true);
    // Runs after the panel is shown, since it is that visibility which disables the grid's
    // buttons.
    atualizaBotoes();
    (nbServico->currentIndex() == 0 ? static_cast<QWidget*>(dblkcbServico) : dbeServicoNC)->setFocus();
}

// A service chosen: its price for the vehicle's engine type.
void TpnServicos::escolheServico()
{
    if (!pnServico->isVisible() || nbServico->currentIndex() != 0) return;
    const int cod = dblkcbServico->currentData().toInt();
    // The "escolhido" property holds the last service priced. Choosing a service, leaving the box
    // and saving all lead here; with 12 priced and still selected, the second call stops at this
    // line, and a price typed in between survives.
    if (cod <= 0 || dblkcbServico->property("escolhido").toInt() == cod) return;
    dblkcbServico->setProperty("escolhido", cod);
    dbeValorServico->setText(FormataFloat(QStringLiteral("#0.00"), PrecoServicoMotor(cod, motorDaNota())));
}

void TpnServicos::tipoMudou()
{
    // Decided by the stored type and not by the item's position. Both internal types, with and
    // without commission, fall to page 0, the employee.
    const QString tipo = TipoServico::DoItem(cbTipo->currentIndex());
    nbTipoMecanico->setCurrentIndex(tipo == TipoServico::Externo ? 1 : tipo == TipoServico::Rateado ? 2 : 0);
}

// A price typed over the one the box held when entered needs the right "Alterar valor do serviço"
// (which may ask an authorising password); refused, the former price comes back.
bool TpnServicos::valorServicoLiberado(Currency valor)
{
    // Nothing to authorise if the box was empty or zero on entry, or the price is the same: 80.00
    // on entry and 80.00 now passes, 80.00 changed to 70.00 goes on to the check below.
    if (m_valorServicoAnterior <= Currency() || valor == m_valorServicoAnterior) return true;
    // A negative result is the refusal; zero and above let the new price stand.
    if (VerificaAcessoFuncionario(sessao().CodPerfil, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Alterar valor do serviço")) >= 0)
        return true;
    dbeValorServico->setText(FormataFloat(QStringLiteral("#0.00"), m_valorServicoAnterior));
    Dialogos::Mensagem(QStringLiteral("Este usuário não tem permissão alterar valor do serviço!"));
    dbeValorServico->setFocus();
    return false;
}

// Gathers the panel into a LinhaServico, writes it and then offers the follow-up steps. A refusal
// comes back as a message and leaves the panel open for correction; an empty message means the
// line was written.
void TpnServicos::btnSalvarServClick()
{
    // Comes before the price is read, because it may fill the price box for a service that hasn't
    // been priced yet.
    escolheServico();
    if (!valorServicoLiberado(Currency::deTextoOuZero(dbeValorServico->text()))) return;
    LinhaServico l;
    l.idServicoOS = m_idServicoOS;
    l.idMovimento = m_idMovimento;
    // Code and name are both copied below whichever page is showing; this flag says which of them
    // counts.
    l.cadastrado = nbServico->currentIndex() == 0;
    l.codServico = dblkcbServico->currentData().toInt();
    l.nome = dbeServicoNC->text();
    l.codCentroCusto = dblCCServ->currentData().toInt();
    l.codPlanoConta = dblContaServ->currentData().toInt();
    l.tipo = TipoServico::DoItem(cbTipo->currentIndex());
    l.idFuncionario = dblMecanico->currentData().toInt();
    l.codTerceiro = dblTerceiro->currentData().toInt();
    double qtde = 0;
    // Text that can't be read as a number gives a quantity of 0.
    if (!LeNumeroDigitado(dbeQteServico->text(), qtde)) qtde = 0;
    l.quantidade = qtde;
    l.valor = Currency::deTextoOuZero(dbeValorServico->text());
    l.desconto = Currency::deTextoOuZero(dbeDescontoServ->text());
    // The cost price is passed on just for external work with something typed; a blank box leaves
    // the field at its default instead of setting it to zero.
    if (l.tipo == TipoServico::Externo && !dbePrecoCustoServ->text().trimmed().isEmpty())
        l.precoCusto = Currency::deTextoOuZero(dbePrecoCustoServ->text());
    // The person who gave the services' password is recorded as the one who entered the line;
    // without one, it is the user of the session.
    l.idLancou = m_funcionarioServicos > 0 ? m_funcionarioServicos : sessao().IdUsuario;
    l.data = m_janela->nota().DataSessao;
    RecusaVenda recusa;
    // The lambda takes l and recusa by reference, and both are read after this call, so it relies
    // on the write having finished by the time EscreveNaNota returns.
    m_janela->EscreveNaNota([&] { recusa = GravaServico(l, m_janela->nota().modo() == ModoNota::Orcamento); });
    if (!recusa.mensagem.isEmpty()) {
        // Nothing was written; the line typed is still on the panel.
        m_janela->btnSalvar->setEnabled(false);
        m_janela->btnCancelar->setEnabled(false);
        // The panel and the locks are put back as abre leaves them, whatever happened during the
        // write; mostraNota, for one, hides the panel.
        pnServico->setVisible(true);
        atualizaBotoes();
        MostraRecusa(recusa);
        (l.cadastrado ? static_cast<QWidget*>(dblkcbServico) : dbeServicoNC)->setFocus();
        return;
    }
    // Remembered for the next insertion. A line without an employee, such as one done by a third
    // party, keeps the earlier one.
    if (l.idFuncionario > 0) m_ultimoExecutor = l.idFuncionario;
    m_servicos->Locate(QStringLiteral("ID_SERVICOSOS"), l.idServicoOS);
    dbgServicos->setFocus();
    // The shares hang on the line's id, so the dialog can come up only once the line is stored.
    if (l.tipo == TipoServico::Rateado) rateio(l.idServicoOS);
    // The next service of a service that asks for it.
    const ServicoCadastrado s = l.cadastrado ? LeServico(l.codServico) : ServicoCadastrado{};
    // The question is put when the registered service asks for scheduling, has an interval in
    // months and the parameter allows it. A service without register isn't looked up at all.
    if (s.agenda && s.mesesAgendamento > 0 && PegaParametro(QStringLiteral("VE_AGENDA_SERVICO")).Ligado() &&
        Dialogos::Confirma(QStringLiteral("Deseja agendar este serviço?"))) {
        TformVendaAgendamento caixa(this, m_idMovimento, l.codServico);
        Dialogos::Modal(caixa);
    }
}

// Leaves the panel without writing and undoes the locks set by abre.
void TpnServicos::fechaPainel()
{
    pnServico->setVisible(false);
    m_janela->btnSalvar->setEnabled(true);
    m_janela->btnCancelar->setEnabled(true);
    // Forgotten here so that choosing the same service at the next opening looks its price up
    // again.
    dblkcbServico->setProperty("escolhido", 0);
    // The panel is hidden by now; called earlier, this would still find it open and keep the
    // buttons disabled.
    atualizaBotoes();
    dbgServicos->setFocus();
}

void TpnServicos::sbGridExcluiServClick()
{
    // The state is refreshed and the button checked before the question, so a note that is no
    // longer in edit isn't touched.
    atualizaBotoes();
    if (!sbGridExcluiServ->isEnabled()) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    // Read before the write and captured by value, so the deletion doesn't depend on where the
    // grid's cursor stands by then.
    const int id = int(m_servicos->FieldByName(QStringLiteral("ID_SERVICOSOS")).AsInteger());
    m_janela->EscreveNaNota([id] { ExcluiServico(id); });
}

// Reached from the button and right after a shared line is saved. It does nothing while the panel
// is open.
void TpnServicos::rateio(int idServicoOS)
{
    if (pnServico->isVisible()) return;
    TformVendaRateio caixa(this, idServicoOS);
    Dialogos::Modal(caixa);
}

// --- "Comissão Rateada" ---------------------------------------------------------------------------

TformVendaRateio::TformVendaRateio(QWidget* owner, int idServicoOS) : QDialog(owner), m_idServicoOS(idServicoOS)
{
    setObjectName(QStringLiteral("formVendaRateio"));
    setWindowTitle(QStringLiteral("Comissão Rateada"));
    resize(620, 300);
    auto* raiz = new QVBoxLayout(this);
    // linha fills these columns and grava reads them by number: 0 employee, 1 percentage of the
    // base, 2 commission percentage, 3 base amount, for display.
    dbgRateio = Nomeado(new QTableWidget(0, 4, this), "dbgRateio");
    dbgRateio->setHorizontalHeaderLabels({QStringLiteral("Funcionário"), QStringLiteral("% Base Cálculo"), QStringLiteral("% Comissão"),
                                          QStringLiteral("Base Cálculo")});
    dbgRateio->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    raiz->addWidget(dbgRateio, 1);
    auto* b = new QHBoxLayout;
    btnIncluir = BotaoVenda(this, "btnIncluir", QStringLiteral("&Incluir"));
    btnExcluir = BotaoVenda(this, "btnExcluir", QStringLiteral("&Excluir"));
    btnGravar = BotaoVenda(this, "btnGravar", QStringLiteral("&Gravar"));
    btnCancelar = BotaoVenda(this, "btnCancelar", QStringLiteral("&Cancelar"));
    b->addWidget(btnIncluir);
    b->addWidget(btnExcluir);
    b->addStretch();
    b->addWidget(btnGravar);
    b->addWidget(btnCancelar);
    raiz->addLayout(b);
    for (const ParteComissao& p : RateioComissao(idServicoOS))
        linha(p.idFuncionario, p.percentualBase, p.comissao, FormataFloat(QStringLiteral("#,##0.00"), p.base));
    connect(btnIncluir, &QPushButton::clicked, this, [this] { linha(0, 0, 0, QString()); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no row is current, for example in an empty table.
        if (dbgRateio->currentRow() >= 0) dbgRateio->removeRow(dbgRateio->currentRow());
    });
    connect(btnGravar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { grava(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Appends one row, either a stored share or, with zeros and an empty text, a blank one to be
// typed.
void TformVendaRateio::linha(int idFuncionario, double percentual, double comissao, const QString& base)
{
    const int r = dbgRateio->rowCount();
    dbgRateio->insertRow(r);
    auto* f = new QComboBox;
    preenche(f, QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY 2"));
    escolhe(f, idFuncionario);
    // The table takes ownership of the list box, and removing the row deletes it too.
    dbgRateio->setCellWidget(r, 0, f);
    // Zero is shown as an empty cell. Six decimals are allowed for so that a third of the base can
    // be held as 33.333333.
    dbgRateio->setItem(r, 1, new QTableWidgetItem(percentual > 0 ? FormataFloat(QStringLiteral("#0.######"), percentual) : QString()));
    dbgRateio->setItem(r, 2, new QTableWidgetItem(comissao > 0 ? FormataFloat(QStringLiteral("#0.##"), comissao) : QString()));
    auto* b = new QTableWidgetItem(base);
    // The base amount can't be edited, and grava doesn't read it back.
    b->setFlags(b->flags() & ~Qt::ItemIsEditable);
    dbgRateio->setItem(r, 3, b);
    dbgRateio->setCurrentCell(r, 1);
}

// Rebuilds the full list of shares from the table and hands it over in one call, not row by row. A
// refusal shows its message and keeps the dialog open with the rows as typed.
void TformVendaRateio::grava()
{
    QList<ParteComissao> partes;
    for (int r = 0; r < dbgRateio->rowCount(); ++r) {
        ParteComissao p;
        // Counts on linha having put a list box in each row; the cast gives null for a row added
        // some other way.
        p.idFuncionario = qobject_cast<QComboBox*>(dbgRateio->cellWidget(r, 0))->currentData().toInt();
        double v = 0;
        // An empty or unreadable cell leaves the field at its default, and so does a missing item,
        // which is read as an empty text.
        if (LeNumeroDigitado(dbgRateio->item(r, 1) ? dbgRateio->item(r, 1)->text() : QString(), v)) p.percentualBase = v;
        if (LeNumeroDigitado(dbgRateio->item(r, 2) ? dbgRateio->item(r, 2)->text() : QString(), v)) p.comissao = v;
        partes << p;
    }
    const RecusaVenda r = GravaRateioComissao(m_idServicoOS, partes);
    if (!r.mensagem.isEmpty()) return MostraRecusa(r);
    accept();
}

// --- scheduling of the next service -------------------------------------------------------------

TformVendaAgendamento::TformVendaAgendamento(QWidget* owner, int idMovimento, int codServico)
    : QDialog(owner), m_idMovimento(idMovimento), m_codServico(codServico)
{
    setObjectName(QStringLiteral("formVendaAgendamento"));
    setWindowTitle(QStringLiteral("Agendamento do próximo serviço"));
    const ServicoCadastrado s = LeServico(codServico);
    m_meses = s.mesesAgendamento;
    m_km = s.kmAgendamento;
    const DadosAgendamento d = PreparaAgendamento(idMovimento, codServico);
    m_placa = d.agendamento.placa;
    m_marca = d.agendamento.marca;
    m_modelo = d.agendamento.modelo;
    m_kmAtual = d.agendamento.kmAtual;
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Serviço"), new QLabel(QStringLiteral("%1 - %2").arg(codServico).arg(s.nome), this));
    lVeiculo = Nomeado(new QLabel(QStringLiteral("%1  %2 %3  Km %4").arg(m_placa, m_marca, m_modelo).arg(m_kmAtual), this), "lVeiculo");
    f->addRow(QStringLiteral("Veículo"), lVeiculo);
    f->addRow(QStringLiteral("Validade"), new QLabel(QStringLiteral("%1 meses ou %2 km").arg(m_meses).arg(m_km), this));
    // Shown without decimals, and the date is worked out from this text and not from the original
    // figure: an average of 1234.6 is used as 1235.
    editMediaKmRodadoMes = Nomeado(new QLineEdit(QString::number(d.mediaKmMes, 'f', 0), this), "editMediaKmRodadoMes");
    f->addRow(QStringLiteral("Média Km/mês"), editMediaKmRodadoMes);
    editCelularClienteAgendamento = Nomeado(new QLineEdit(d.agendamento.celular, this), "editCelularClienteAgendamento");
    // Room for a Brazilian mobile number with its area code, two digits plus nine, without
    // punctuation.
    editCelularClienteAgendamento->setMaxLength(11);
    f->addRow(QStringLiteral("Celular (com DDD)"), editCelularClienteAgendamento);
    dbeditDATA_AGENDAMENTO = Nomeado(new QLineEdit(this), "dbeditDATA_AGENDAMENTO");
    // The mask keeps the slashes in place, giving the dd/MM/yyyy form that salva parses.
    dbeditDATA_AGENDAMENTO->setInputMask(QStringLiteral("99/99/9999"));
    f->addRow(QStringLiteral("Data do agendamento"), dbeditDATA_AGENDAMENTO);
    cbZap = Nomeado(new QComboBox(this), "cbZap");
    // Sim must stay first, as salva takes index 0 for yes.
    cbZap->addItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    f->addRow(QStringLiteral("Contato por WhatsApp"), cbZap);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnSalvarAgendamentoServico = BotaoVenda(this, "btnSalvarAgendamentoServico", QStringLiteral("Salvar"), QStringLiteral("Salvar a inclusão ou alteração"));
    btnCancelarAgendamentoServico = BotaoVenda(this, "btnCancelarAgendamentoServico", QStringLiteral("Cancelar"), QStringLiteral("Cancelar a inclusão ou alteração"));
    b->addWidget(btnSalvarAgendamentoServico);
    b->addWidget(btnCancelarAgendamentoServico);
    raiz->addLayout(b);
    EnterComoTab(this);
    // Works out the proposed date from the server's date, the interval in months and km, and the
    // average in the box, with an unreadable average taken as 0. It replaces the whole date,
    // including one typed by hand.
    const auto data = [this] {
        double media = 0;
        if (!LeNumeroDigitado(editMediaKmRodadoMes->text(), media)) media = 0;
        dbeditDATA_AGENDAMENTO->setText(DataProximoServico(DataServidor(), m_meses, m_km, media).toString(QStringLiteral("dd/MM/yyyy")));
    };
    // Called once directly for the first proposal; after that it follows the editing of the
    // average.
    data();
    connect(editMediaKmRodadoMes, &QLineEdit::editingFinished, this, data);
    connect(btnSalvarAgendamentoServico, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    connect(btnCancelarAgendamentoServico, &QPushButton::clicked, this, &QDialog::reject);
    editCelularClienteAgendamento->setFocus();
}

// Puts the dialog's boxes together with the vehicle data read when it opened. It closes on
// success; a refusal keeps it open with the focus on the phone number.
void TformVendaAgendamento::salva()
{
    AgendamentoServico a;
    a.codServico = m_codServico;
    a.idMovimento = m_idMovimento;
    // An incomplete or impossible date, such as 31/02, becomes an invalid QDate and is passed on
    // like that to GravaAgendamento.
    a.dataAgendamento = QDate::fromString(dbeditDATA_AGENDAMENTO->text(), QStringLiteral("dd/MM/yyyy"));
    a.celular = editCelularClienteAgendamento->text();
    a.zap = cbZap->currentIndex() == 0;
    // This is the user of the session, even when the service itself was entered under another
    // person's password.
    a.idVendedor = sessao().IdUsuario;
    a.placa = m_placa;
    a.marca = m_marca;
    a.modelo = m_modelo;
    a.kmAtual = m_kmAtual;
    const RecusaVenda r = GravaAgendamento(a);
    if (!r.mensagem.isEmpty()) {
        MostraRecusa(r);
        editCelularClienteAgendamento->setFocus();
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Agendamento salvo com sucesso"));
    accept();
}
