/*
 * Shows a searchable list of customers or suppliers, with the phones and addresses of the row in
 * use, and opens the full register from it. Opcoes gathers the choices on screen, MontaSQL turns
 * them into a statement and reloads cdsBuscaCliFor, and AtualizaDetalhes then refreshes the two
 * lower lists. The datasets belong to dmCLF and are shared, so state passes between windows
 * through their Tag values: 99 on the search list means a caller waits for a pick, and 100 means a
 * row was picked. The kind of record has to be set through PreparaBusca before the window is first
 * shown.
 */
#include "registers/clientes/formCliForBusca.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/Suporte.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Texto.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/clientes/IndiceNomesCliFor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Serves both as the window's object name and as the form name in the access checks, so the two
// cannot drift apart.
const QString kForm = QStringLiteral("formCliForBusca");

// Columns of the list: field, title, width.
struct ColunaLista {
    const char* campo;
    const char* titulo;
    int largura;
};
// Each field named here must be returned by the search statement, because MontaSQL looks every one
// up by name. The order of the rows is the order of the grid's columns.
const ColunaLista kColunasLista[] = {
    {"CODIGO", "Cód.", 40},     {"NOME", "Nome", 285},         {"NOMEFANTASIA", "Nome Fantasia", 180},
    {"CPFCNPJ", "CPF/CNPJ", 95}, {"DTNASCIMENTO", "Nascim.", 60}, {"ID_CLIFOR", "ID", 40},
};

// Adds the button to the end of the layout given, so the order of the calls is the order on
// screen. The parent widget owns it.
QPushButton* botao(QWidget* pai, const QString& texto, QBoxLayout* l)
{
    auto* b = new QPushButton(texto, pai);
    // Enter belongs to the text box and the list, never to a button the dialog would press.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

} // namespace

// Builds the widgets and connects them, but loads no data: that waits for the first showEvent,
// when the kind of record is known.
TformCliForBusca::TformCliForBusca(QWidget* parent) : FormBusca(parent)
{
    setObjectName(kForm);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    btnNovo = botao(this, QStringLiteral("&Novo"), topo);
    btnVisualizar = botao(this, QStringLiteral("&Visualizar"), topo);
    btnCC = botao(this, QStringLiteral("C&ontas"), topo);
    btnPlaca = botao(this, QStringLiteral("Placa"), topo);
    for (QPushButton* b : {btnNovo, btnVisualizar, btnCC, btnPlaca}) SetTag(b, 1);
    SetHint(btnPlaca, QStringLiteral("Filtrar cliente por Placa"));
    cbCamposBusca = new QComboBox(this);
    cbOpcoesBusca = new QComboBox(this);
    // The chosen text itself travels to the statement builder as the search mode, so rewording an
    // item also changes what BuscaCliFor receives.
    cbOpcoesBusca->addItems({QStringLiteral("COMECE COM"), QStringLiteral("CONTENHA"), QStringLiteral("IGUAL"),
                             QStringLiteral("QUALQUER TERMO"), QStringLiteral("TODOS OS TERMOS")});
    eTexto = new QLineEdit(this);
    topo->addWidget(cbCamposBusca);
    topo->addWidget(cbOpcoesBusca);
    topo->addWidget(eTexto, 1);
    btnBusca = botao(this, QStringLiteral("Filtrar"), topo);
    SetHint(btnBusca, QStringLiteral("Filtra Dados"));
    sbConcluido = botao(this, QStringLiteral("OK"), topo);
    SetHint(sbConcluido, QStringLiteral("Repassa Dados"));
    sbLimpaFiltro = botao(this, QStringLiteral("Limpar"), topo);   // clears the text and searches again (Esc closes)
    SetHint(sbLimpaFiltro, QStringLiteral("Cancela Filtro"));
    layout->addLayout(topo);
    dbgPadrao = new DBGrid(this);
    dbgPadrao->setObjectName(QStringLiteral("dbgPadrao"));
    layout->addWidget(dbgPadrao, 3);
    auto* detalhes = new QHBoxLayout;
    dbgTelefone = new DBGrid(this);
    dbgEndereco = new DBGrid(this);
    detalhes->addWidget(dbgTelefone, 1);
    detalhes->addWidget(dbgEndereco, 2);
    layout->addLayout(detalhes, 1);
    btnNovo->setObjectName(QStringLiteral("btnNovo"));
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnCC->setObjectName(QStringLiteral("btnCC"));
    btnPlaca->setObjectName(QStringLiteral("btnPlaca"));
    btnBusca->setObjectName(QStringLiteral("btnBusca"));
    sbConcluido->setObjectName(QStringLiteral("sbConcluido"));
    sbLimpaFiltro->setObjectName(QStringLiteral("sbLimpaFiltro"));
    cbCamposBusca->setObjectName(QStringLiteral("cbCamposBusca"));
    cbOpcoesBusca->setObjectName(QStringLiteral("cbOpcoesBusca"));
    eTexto->setObjectName(QStringLiteral("eTexto"));
    dbgTelefone->setObjectName(QStringLiteral("dbgTelefone"));
    // The lists only show: nothing is edited in their cells.
    for (DBGrid* g : {dbgPadrao, dbgTelefone, dbgEndereco}) g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEndereco->setObjectName(QStringLiteral("dbgEndereco"));
    layout->addWidget(new QLabel(QStringLiteral("[Duplo clique] Acessa cadastro completo     -     [F10] Repassa Cliente ou Fornecedor"), this));

    // The button handlers run inside ExecutaAcao, as do the keyboard paths that lead to the same
    // methods.
    connect(btnBusca, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnBuscaClick(); }); });
    connect(sbLimpaFiltro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbLimpaFiltroClick(); }); });
    connect(sbConcluido, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbConcluidoClick(); }); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnNovoClick(); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnVisualizarClick(); }); });
    connect(btnCC, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCCClick(); }); });
    connect(btnPlaca, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnPlacaClick(); }); });
    // textEdited fires for the user's typing only, so the setText below does not call this again.
    // setText moves the cursor to the end, hence the saved position: without it, a letter typed in
    // the middle of a word would throw the cursor out of place.
    connect(eTexto, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = eTexto->cursorPosition();
        eTexto->setText(t.toUpper());
        eTexto->setCursorPosition(pos);
        eTextoChange();
    });
    connect(eTexto, &QLineEdit::returnPressed, this, [this] { ExecutaAcao([this] { eTextoEnter(); }); });
    connect(dbgPadrao, &DBGrid::doubleClicked, this, [this] {
        if (btnVisualizar->isEnabled()) ExecutaAcao([this] { btnVisualizarClick(); });
    });
    connect(dbgPadrao, &DBGrid::clicked, this, [this] { AtualizaDetalhes(); });
    resize(900, 560);
}

// Must run before the window is first shown, since showEvent reads this tag once to set m_tipo.
void TformCliForBusca::PreparaBusca(const QString&, int tag)
{
    // The statement is built here from the view and the choices; only the kind is taken.
    SetTag(this, tag);
}

// Does its work on the first showing only; m_mostrada keeps a later show event from resetting the
// field box and reloading the list.
void TformCliForBusca::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrada) return;
    m_mostrada = true;
    // The names a contained-text search looks in are read while the user types.
    IndiceNomesCliFor::instancia().Prepara();
    ExecutaAcao([this] {
        const int tag = Tag(this);
        // Tag 1 gives "C", 2 gives "F", 3 gives "A", and other values leave the kind empty.
        // Opcoes, sbConcluidoClick and abreCadastro all depend on this letter.
        m_tipo = tag == 1 ? QStringLiteral("C") : tag == 2 ? QStringLiteral("F") : tag == 3 ? QStringLiteral("A") : QString();
        // Skips the first seven characters of the title and takes up to twenty more: a title
        // "Buscar Clientes" would give "Clientes", and the hint "Incluir Clientes".
        const QString nome = windowTitle().mid(7, 20);
        SetHint(btnNovo, QStringLiteral("Incluir ") + nome);
        SetHint(btnVisualizar, QStringLiteral("Visualizar ") + nome);
        SetHint(btnCC, QStringLiteral("Contas dos ") + nome);
        DefineFormularioAcesso(kForm);
        // The access right of a button is looked up by its hint, so the hints above have to be
        // final before this loop. The click handlers check again with the same hint.
        for (QPushButton* b : {btnNovo, btnVisualizar, btnCC, btnPlaca}) {
            const int s = PegaStatusAcesso(QStringLiteral("BOTAO"), Hint(b));
            if (s == 1) b->setEnabled(false);
        }
        // The first load happens before the field box has its items, so Opcoes passes an empty
        // field name here.
        MontaSQL();
        cbCamposBusca->clear();
        cbCamposBusca->addItems(BuscaCliFor::TitulosCampos());
        const int v = PegaParametro(windowTitle().contains(QLatin1String("Cliente")) ? QStringLiteral("CL_BUSCA_CLIENTE")
                                                                                     : QStringLiteral("FR_BUSCA_FOR"))
                          .Inteiro(0);
        // The stored number is an offset from the fourth title: 0 selects index 3, -3 selects
        // index 0. Values beyond either end stop at the first or last title. The clamp needs at
        // least one title in the box.
        cbCamposBusca->setCurrentIndex(std::clamp(v + 3, 0, cbCamposBusca->count() - 1));
        const QString ramo = PegaRamoAtividade().toUpper();
        btnPlaca->setVisible(ramo.contains(QLatin1String("PECAS")) || ramo.contains(QLatin1String("TRANSPORTE")) ||
                             ramo.contains(QLatin1String("COOPERATIVA")) || ramo.contains(QStringLiteral("ÓTICA")));
        // This caption is more than a label: btnPlacaClick and ProcuraPlaca compare it with
        // "Receita" to decide whether to search prescriptions or vehicles.
        if (ramo.contains(QStringLiteral("ÓTICA"))) btnPlaca->setText(QStringLiteral("Receita"));
        eTexto->setFocus();
        AtualizaDetalhes();
    });
    PreparaAoMostrar(this, [this] { BuscaCliFor::PreparaBuscas(Opcoes()); });
}

// Takes a fresh snapshot of the choices, the parameters and the shared tags on each call, so
// MontaSQL always works from what is on screen at that moment.
OpcoesBuscaCliFor TformCliForBusca::Opcoes() const
{
    OpcoesBuscaCliFor o;
    o.tipo = m_tipo;
    o.campo = cbCamposBusca->currentText();
    o.modo = cbOpcoesBusca->currentText();
    o.texto = eTexto->text().trimmed();
    // The list is asked to be empty only when the parameter is on and no text is left after
    // trimming; a text of blanks counts as none.
    o.listaVazia = PegaParametro(QStringLiteral("CF_VERCF_VAZIO")).Ligado() && o.texto.isEmpty();
    o.idsPlaca = m_placa;
    o.categoriaInativa = PegaParametro(QStringLiteral("CL_CATCLI_INATIVO")).Inteiro(0);
    o.somenteDesativados = dmCLF->dsClifor.Tag == 99;
    // One less than the value the counter gives: 501 would yield 500.
    o.ultimoId = dmSYS->PegaCodigo(QStringLiteral("ID_CLIFOR")) - 1;
    return o;
}

// Rebuilds and reopens the list from the current choices. Reopening loses the row in use, so a
// caller that wants to keep it must note its id first, as abreCadastro does.
void TformCliForBusca::MontaSQL()
{
    const ConsultaSql c = BuscaCliFor::MontaSQL(Opcoes());
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    ds->Close();
    ds->setConsulta(c);
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->setPlainText(c.texto());
    ds->Open();
    // Every field is hidden first and only those of kColunasLista are shown again. The others,
    // such as PESSOA, stay readable by code without appearing in the grid.
    for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i).setVisible(false);
    QStringList colunas;
    for (const ColunaLista& c : kColunasLista) {
        Campo& f = ds->FieldByName(QLatin1String(c.campo));
        f.setVisible(true);
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        colunas << f.FieldName();
    }
    ds->FieldByName(QStringLiteral("CODIGO")).setDisplayFormat(QStringLiteral("00000"));
    dbgPadrao->setDataSet(ds);
    dbgPadrao->modelo()->defineColunas(colunas);
    for (const ColunaLista& c : kColunasLista) dbgPadrao->defineLargura(QLatin1String(c.campo), c.largura);
    // Cuts the table prefix, since the grid knows only the field name: "C.NOME" becomes "NOME". A
    // name without a dot would give an empty string.
    dbgPadrao->modelo()->setColunaOrdem(BuscaCliFor::ColunaDoTitulo(cbCamposBusca->currentText()).section(QLatin1Char('.'), 1));
    btnVisualizar->setEnabled(!ds->IsEmpty());
    // Picking makes sense only when a caller waits for a row, which Tag 99 tells; otherwise OK
    // stays disabled.
    sbConcluido->setEnabled(ds->Tag == 99);
}

// A normal search always drops the plate filter left by ProcuraPlaca, so the two are never
// combined through this path.
void TformCliForBusca::btnBuscaClick()
{
    m_placa.clear();
    MontaSQL();
    AtualizaDetalhes();
    // Cleared only after MontaSQL has read it. The empty box also lets the next Enter confirm the
    // row when a caller waits, as eTextoEnter tests.
    eTexto->clear();
    GuardaComandoSql(QStringLiteral("CFO"), QStringLiteral("Filtro Cliente"), dmCLF->cdsBuscaCliFor->SQL());
}

void TformCliForBusca::sbLimpaFiltroClick()
{
    eTexto->clear();
    btnBuscaClick();
}

// Moves within the rows already loaded while the user types, without querying the database. It
// applies only to the two name fields; with CF_VERCF_VAZIO on, or with an empty box, it does
// nothing.
void TformCliForBusca::eTextoChange()
{
    if (PegaParametro(QStringLiteral("CF_VERCF_VAZIO")).Ligado() || eTexto->text().isEmpty()) return;
    const QString titulo = cbCamposBusca->currentText();
    if (titulo != QLatin1String("Nome") && titulo != QLatin1String("Nome Fantasia")) return;
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    if (!ds->Active()) return;
    const int k = ds->FieldByName(titulo == QLatin1String("Nome") ? QStringLiteral("NOME") : QStringLiteral("NOMEFANTASIA")).Index();
    // Both sides go through ChaveBusca, so the typed text and the names are compared in the same
    // form.
    const QString t = ChaveBusca(eTexto->text());
    for (int i = 0; i < ds->RecordCount(); ++i)
        if (ChaveBusca(ds->valorNaLinha(i, k).toString()).startsWith(t)) {
            // The loop counts rows from 0 while setRecNo counts from 1, so a match at i = 0
            // selects record 1. The first match wins, and with no match the row in use stays.
            ds->setRecNo(i + 1);
            AtualizaDetalhes();
            return;
        }
}

// Enter has two meanings. With text in the box it searches, which clears the box; a second Enter
// then finds it empty and, if a caller waits and the list has rows, picks the row in use.
void TformCliForBusca::eTextoEnter()
{
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    if (eTexto->text().isEmpty() && ds->Tag == 99 && ds->Active() && !ds->IsEmpty()) sbConcluidoClick();
    else btnBuscaClick();
}

void TformCliForBusca::sbConcluidoClick()
{
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    if (ds->Tag != 99 || !ds->Active() || ds->IsEmpty()) return;
    // Has to change before accept, because closing runs done, which reads this tag. The value 100
    // also makes a second call return at the test above.
    ds->Tag = 100;
    const QVariant id = ds->FieldByName(QStringLiteral("ID_CLIFOR")).Value();
    // Only "C" uses the customer picker list; the other kinds go to the supplier list. It is
    // repositioned only if already open.
    DataSet* sel = m_tipo == QLatin1String("C") ? dmCLF->cdsSelCliFor : dmCLF->cdsSelFor;
    if (sel->Active()) sel->Locate(QStringLiteral("ID_CLIFOR"), id);
    accept();
}

// Opens the register for one record; id 0 means a new one. If something was saved, the list is
// reloaded and placed on the right row afterwards.
void TformCliForBusca::abreCadastro(int id)
{
    // Only "F" opens as a supplier; "A" and an empty kind open as a customer.
    const QString tipoCad = m_tipo == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C");
    QString pessoa = QStringLiteral("F");
    // A new record starts as "F". For an existing one the first letter of PESSOA decides, and
    // anything but "J" is treated as "F".
    if (id != 0 && !dmCLF->cdsBuscaCliFor->IsEmpty())
        pessoa = dmCLF->cdsBuscaCliFor->FieldByName(QStringLiteral("PESSOA")).AsString().left(1) == QLatin1String("J")
                     ? QStringLiteral("J")
                     : QStringLiteral("F");
    {
        // The inner block destroys the register window before the list is reloaded.
        TformCliForCad cad(this);
        SetTag(&cad, Tag(this) == 2 ? 2 : 1);
        cad.SetTipoCliFor(tipoCad);
        cad.SetTipoPessoa(pessoa);
        cad.SetIdCliFor(id);
        Dialogos::Modal(cad);
    }
    if (estadoCliFor().ClienteGravado) {
        // The id is noted before MontaSQL, which reopens the dataset and loses the position. An
        // empty or closed list gives 0, and then no row is searched for.
        const int atual = dmCLF->cdsBuscaCliFor->Active() && !dmCLF->cdsBuscaCliFor->IsEmpty()
                              ? int(dmCLF->cdsBuscaCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger())
                              : 0;
        MontaSQL();
        // Tag 99 says a new record was saved, so its id is taken from cdsCliFor, which must still
        // hold that record after the window has closed. Otherwise the list returns to the row it
        // was on.
        const int novo = dmCLF->qryBuscaCliFor.Tag == 99 ? int(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger())
                                                         : atual;
        if (novo > 0) dmCLF->cdsBuscaCliFor->Locate(QStringLiteral("ID_CLIFOR"), novo);
        // Reset so that a later edit is not taken for another new record.
        dmCLF->qryBuscaCliFor.Tag = 0;
    }
    AtualizaDetalhes();
}

// Returns false when access is refused and true once the register was opened, even if the user
// saved nothing.
bool TformCliForBusca::btnNovoClick()
{
    if (!TemAcesso(btnNovo, kForm, QStringLiteral("BOTAO"), Hint(btnNovo))) return false;
    abreCadastro(0);
    return true;
}

// Reached from the button and from a double click on the list. The checks for an empty list and
// for access are made here, so both ways obey them.
bool TformCliForBusca::btnVisualizarClick()
{
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    if (!ds->Active() || ds->IsEmpty()) return false;
    if (!TemAcesso(btnVisualizar, kForm, QStringLiteral("BOTAO"), Hint(btnVisualizar))) return false;
    abreCadastro(int(ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()));
    return true;
}

void TformCliForBusca::btnCCClick()
{
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    if (!ds->Active() || ds->IsEmpty()) return;
    if (!TemAcesso(btnCC, kForm, QStringLiteral("BOTAO"), Hint(btnCC))) return;
    TformCliForCad::AbreContas(int(ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()),
                               m_tipo == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C"));
}

void TformCliForBusca::btnPlacaClick()
{
    // The full list is loaded first, which also drops any earlier plate filter. Cancelling the box
    // therefore leaves the unfiltered list on screen.
    eTexto->clear();
    btnBuscaClick();
    const bool receita = btnPlaca->text() == QLatin1String("Receita");
    const QString ramo = PegaRamoAtividade().toUpper();
    // Prescriptions and the vehicles of transport firms and cooperatives are searched without a
    // model, so that field and its label are hidden.
    const bool semModelo = receita || ramo.contains(QLatin1String("TRANSPORTE")) || ramo.contains(QLatin1String("COOPERATIVA"));
    QDialog caixa(this);
    caixa.setObjectName(QStringLiteral("pnlPlaca"));
    caixa.setWindowTitle(receita ? QStringLiteral("Receita") : QStringLiteral("Placa"));
    auto* f = new QFormLayout(&caixa);
    auto* edtPlaca = new QLineEdit(&caixa);
    auto* edtModelo = new QLineEdit(&caixa);
    edtPlaca->setObjectName(QStringLiteral("edtPlaca"));
    edtModelo->setObjectName(QStringLiteral("edtModelo"));
    f->addRow(receita ? QStringLiteral("Receita") : QStringLiteral("Placa"), edtPlaca);
    f->addRow(QStringLiteral("Modelo"), edtModelo);
    if (semModelo) {
        edtModelo->hide();
        f->labelForField(edtModelo)->hide();
    }
    auto* botoes = new QHBoxLayout;
    auto* confirma = new QPushButton(QStringLiteral("Confirma"), &caixa);
    auto* cancela = new QPushButton(QStringLiteral("Cancela"), &caixa);
    botoes->addWidget(confirma);
    botoes->addWidget(cancela);
    f->addRow(botoes);
    connect(confirma, &QPushButton::clicked, &caixa, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, &caixa, &QDialog::reject);
    if (Dialogos::Modal(caixa) != QDialog::Accepted) return;
    // A hidden model field is passed as empty, so ProcuraPlaca sees one criterion only.
    ProcuraPlaca(edtPlaca->text().trimmed().toUpper(), semModelo ? QString() : edtModelo->text().trimmed().toUpper());
}

// Finds the owners first and then filters the list by their ids. The table depends on the button's
// caption and the line of activity. Matching is by contained text: "BC1" finds the plate
// "ABC1D23".
void TformCliForBusca::ProcuraPlaca(const QString& placa, const QString& modelo)
{
    if (placa.isEmpty() && modelo.isEmpty()) return;
    const bool receita = btnPlaca->text() == QLatin1String("Receita");
    const QString ramo = PegaRamoAtividade().toUpper();
    QString sql;
    QVariantList valores;
    if (receita) {
        sql = QStringLiteral("SELECT ID_CLIFOR FROM OTC_RECEITA WHERE POSITION(? IN NUMRECEITA) > 0 GROUP BY ID_CLIFOR");
        valores << placa;
    } else if (ramo.contains(QLatin1String("TRANSPORTE")) || ramo.contains(QLatin1String("COOPERATIVA"))) {
        // Only one of two fixed table names is put into the text; what the user typed goes in as a
        // bound value. If the line of activity holds both words, TRANSPORTE wins.
        sql = QStringLiteral("SELECT V.ID_CLIFOR FROM %1 V WHERE POSITION(? IN V.PLACA) > 0 GROUP BY V.ID_CLIFOR")
                  .arg(ramo.contains(QLatin1String("TRANSPORTE")) ? QStringLiteral("TRA_VEICULO") : QStringLiteral("COP_VEICULO"));
        valores << placa;
    } else {
        // Conditions and values are appended in step so that each placeholder meets its own value.
        // At least one is present here, because the method returns early when both are empty.
        QStringList conds;
        if (!placa.isEmpty()) {
            conds << QStringLiteral("POSITION(? IN V.PLACA) > 0");
            valores << placa;
        }
        if (!modelo.isEmpty()) {
            conds << QStringLiteral("POSITION(? IN M.NOME) > 0");
            valores << modelo;
        }
        // The outer join keeps vehicles whose model has no row, so a plate search still finds
        // them. A condition on the model's name leaves them out, as their name is null.
        sql = QStringLiteral("SELECT V.ID_CLIFOR FROM VCL_CLIFORVEICULO V LEFT OUTER JOIN VCL_MODELO M ON M.CODMODELO = V.CODMODELO "
                             "WHERE ") +
              conds.join(QStringLiteral(" AND ")) + QStringLiteral(" GROUP BY V.ID_CLIFOR");
    }
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->appendPlainText(sql);
    QList<int> ids;
    QSqlQuery q = dmSYS->Executa(sql, valores);
    while (q.next()) ids << q.value(0).toInt();
    // With nothing found, the method stops before touching m_placa, so the list on screen stays as
    // it was.
    if (ids.isEmpty()) {
        Dialogos::Mensagem(receita ? QStringLiteral("Receita não encontrada!") : QStringLiteral("Placa não encontrada!"));
        return;
    }
    // The ids stay in force until btnBuscaClick clears them, so the reload after saving in the
    // register keeps the plate filter.
    m_placa = ids;
    MontaSQL();
    AtualizaDetalhes();
}

// Both accept and reject end here. The list is emptied only if the parameter asks for it and no
// pick is pending or made: with Tag 99 or 100 the rows are left for the caller.
void TformCliForBusca::done(int r)
{
    estadoCliFor().UltimoCliente = 0;
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    if (ds->Tag != 99 && ds->Tag != 100 && PegaParametro(QStringLiteral("CF_VERCF_VAZIO")).Ligado()) EsvaziaBuscaCliFor();
    FormBusca::done(r);
}

void TformCliForBusca::AtualizaDetalhes()
{
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    // With no row in use, -1 is passed as the customer's id in place of a real one.
    const QVariant id = ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("ID_CLIFOR")).Value() : QVariant(-1);
    DataSet* fones = dmCLF->cdsBuscaTelCliFor;
    if (!fones->Active()) fones->Open();
    // The grid is bound and its columns defined once; later calls only refresh the data.
    if (dbgTelefone->dataSet() != fones) {
        dbgTelefone->setDataSet(fones);
        dbgTelefone->modelo()->defineColunas({QStringLiteral("DDD"), QStringLiteral("NUMERO"), QStringLiteral("RAMAL"),
                                              QStringLiteral("TIPOTELEFONE")});
    }
    DataSet* ends = dmCLF->cdsEndClifor3;
    // The address list is closed and reopened so that the new id takes effect.
    ends->Close();
    ends->setParametro(QStringLiteral("ID"), id);
    ends->Open();
    if (dbgEndereco->dataSet() != ends) {
        dbgEndereco->setDataSet(ends);
        dbgEndereco->modelo()->defineColunas({QStringLiteral("ENDCOMPLETO2"), QStringLiteral("CIDADE")});
    }
    btnVisualizar->setEnabled(ds->Active() && !ds->IsEmpty());
}

void TformCliForBusca::keyPressEvent(QKeyEvent* e)
{
    // F10 is consumed even when there is nothing to pick, so it does not reach the dialog's own
    // handling.
    if (e->key() == Qt::Key_F10) {
        DataSet* ds = dmCLF->cdsBuscaCliFor;
        if (ds->Tag == 99 && ds->Active() && !ds->IsEmpty()) ExecutaAcao([this] { sbConcluidoClick(); });
        return;
    }
    // Enter picks only when the list has the focus; sbConcluidoClick ignores it if no caller
    // waits. Other keys go on to QDialog, where Esc closes the window.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && dbgPadrao->hasFocus()) {
        ExecutaAcao([this] { sbConcluidoClick(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

// Every opening works on the one cdsBuscaCliFor of dmCLF, so its rows, position and Tag are shared
// with whoever called.
void AbreBuscaCliFor(QWidget* owner, int tipo, const QString& legenda)
{
    AbreBusca<TformCliForBusca>(owner, dmCLF->cdsBuscaCliFor, tipo, dmCLF->cdsBuscaCliFor, legenda);
}
