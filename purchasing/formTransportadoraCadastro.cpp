/*
 * Builds and runs the carriers window: a grid and an edit panel, both bound to the one shared data
 * set dmENT->cdsTransportadora. The typed fields go through bound editors into that data set, and
 * its signals drive the rest: button states, the CPF or CNPJ presentation and the state shown
 * beside the city. The button handlers hand the record steps to the common record functions and
 * add only what is particular to carriers. The constructor must finish the widgets before it
 * connects those signals, because the handlers write to the labels, radios and buttons.
 */
#include "purchasing/formTransportadoraCadastro.h"

#include "platform/core/ValidadorDocumento.h"

#include "framework/Registros.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "registers/CadastrosAuxiliares.h"
#include "purchasing/dmENT.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Read through dmENT at each call, so no copy of the pointer is kept in the form.
DataSet* transportadoras() { return dmENT->cdsTransportadora; }

// Gives "J" when the list is closed or has no row to read. A first record being inserted counts as
// a row even while the list is still empty, hence the emEdicao test before IsEmpty. A blank PESSOA
// comes back as an empty string, which MostraPessoa treats as "J".
QString pessoaAtual()
{
    DataSet* ds = transportadoras();
    if (!ds->Active() || (!ds->emEdicao() && ds->IsEmpty())) return QStringLiteral("J");
    return ds->FieldByName(QStringLiteral("PESSOA")).AsString().trimmed();
}

// Every typed letter in upper case (lower case for the site and the e-mail).
void caixaDigitada(DBEdit* e, bool minusculo)
{
    // QLineEdit emits textEdited for user edits and not for setText, so the rewrite below does not
    // call this handler again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e, minusculo](const QString& t) {
        const QString novo = minusculo ? t.toLower() : t.toUpper();
        if (novo == t) return;
        // setText moves the cursor to the end, so the position is taken first and put back. Typing
        // "b" between "A" and "C" gives "AbC" with the cursor at 2; the text becomes "ABC" and the
        // cursor stays at 2 instead of jumping to 3.
        const int pos = e->cursorPosition();
        e->setText(novo);
        e->setCursorPosition(pos);
    });
}

} // namespace

// Opens the list, sets up its fields, builds the grid and the panel, then connects the data set.
// The order matters: fields must be reachable before they are labelled, and widgets must exist
// before a signal handler uses them.
TformTransportadoraCadastro::TformTransportadoraCadastro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formTransportadoraCadastro"));
    setWindowTitle(QStringLiteral("Cadastro de Transportadoras"));
    DataSet* ds = transportadoras();
    if (!ds->Active()) ds->Open();
    // Hides every field first, so that the grid's columns are just the four listed below, whatever
    // other fields the query brings.
    for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i).setVisible(false);
    const struct {
        const char* campo;
        const char* rotulo;
    } grade[] = {{"NOME", "Nome"}, {"NOMEFANTASIA", "Nome Fantasia"}, {"CNPJ", "CNPJ"}, {"TELEFONE", "Telefone"}};
    for (const auto& g : grade) {
        Campo& c = ds->FieldByName(QLatin1String(g.campo));
        c.setVisible(true);
        c.setDisplayLabel(QString::fromUtf8(g.rotulo));
    }
    ds->FieldByName(QStringLiteral("CODTRANSPORTADORA")).setDisplayLabel(QStringLiteral("Código"));
    // The masks go on the fields before edit() binds the editors, since an editor takes its mask
    // when setCampo is called, as the rebinding in MostraPessoa shows.
    ds->FieldByName(QStringLiteral("FAX")).setEditMask(QStringLiteral("!\\(99\\) 0000-0000;0;_"));
    ds->FieldByName(QStringLiteral("TELEFONE")).setEditMask(QStringLiteral("!\\(99\\) 0000-0000;0;_"));
    dbgTransportadoras = new DBGrid(this);
    dbgTransportadoras->setObjectName(QStringLiteral("dbgTransportadoras"));
    dbgTransportadoras->setDataSet(ds);

    gbDados = new QGroupBox(QStringLiteral(" Dados da Transportadora "), this);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    auto* form = new QFormLayout(gbDados);
    // Creates one bound editor, named after its field: "NOME" gives "dbeNOME". Being a child of
    // gbDados it is also found by the findChildren call in btnSalvarClick, so editors made here
    // need no list of their own.
    auto edit = [&](const char* campo, bool minusculo = false) {
        auto* e = new DBEdit(gbDados);
        e->setObjectName(QStringLiteral("dbe") + QLatin1String(campo));
        e->setCampo(ds, QLatin1String(campo));
        caixaDigitada(e, minusculo);
        return e;
    };
    dbeCodigo = edit("CODTRANSPORTADORA");
    dbeCodigo->setReadOnly(true);
    // Without focus the code is skipped when Enter or Tab walks through the fields.
    dbeCodigo->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Código"), dbeCodigo);
    dbeNome = edit("NOME");
    form->addRow(QStringLiteral("Nome"), dbeNome);
    dbeNomeFantasia = edit("NOMEFANTASIA");
    form->addRow(QStringLiteral("Nome Fantasia"), dbeNomeFantasia);

    rbFisica = new QRadioButton(QStringLiteral("Física"), gbDados);
    rbJuridica = new QRadioButton(QStringLiteral("Jurídica"), gbDados);
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(rbFisica);
    grupo->addButton(rbJuridica);
    auto* pessoa = new QWidget(gbDados);
    auto* lp = new QHBoxLayout(pessoa);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(rbFisica);
    lp->addWidget(rbJuridica);
    lp->addStretch();
    form->addRow(QStringLiteral("Pessoa"), pessoa);
    // Uses clicked and not toggled: MostraPessoa checks these radios while the user scrolls, and
    // setChecked does not emit clicked, so showing a carrier never writes PESSOA back.
    connect(rbFisica, &QRadioButton::clicked, this, [this] { escolhePessoa(QStringLiteral("F")); });
    connect(rbJuridica, &QRadioButton::clicked, this, [this] { escolhePessoa(QStringLiteral("J")); });

    dbeCNPJ = edit("CNPJ");
    lblCNPJ = new QLabel(QStringLiteral("CNPJ"), gbDados);
    lblCNPJ->setObjectName(QStringLiteral("lblCNPJ"));
    form->addRow(lblCNPJ, dbeCNPJ);
    dbeInscricao = edit("INSCRICAOESTADUAL");
    lblInscricao = new QLabel(QStringLiteral("Inscrição Estadual"), gbDados);
    lblInscricao->setObjectName(QStringLiteral("lblInscricao"));
    form->addRow(lblInscricao, dbeInscricao);
    dbeLogradouro = edit("LOGRADOURO");
    form->addRow(QStringLiteral("Logradouro"), dbeLogradouro);
    dbeNumero = edit("NUMLOGRADOURO");
    form->addRow(QStringLiteral("Número"), dbeNumero);
    dbeComplemento = edit("COMPLEMENTO");
    form->addRow(QStringLiteral("Complemento"), dbeComplemento);

    dblBairro = new DBComboBox(gbDados);
    dblBairro->setCampo(ds, QStringLiteral("CODBAIRRO"));
    dblCidade = new DBComboBox(gbDados);
    dblCidade->setCampo(ds, QStringLiteral("CODCIDADE"));
    // The lists are filled here, before the first MostraPessoa and mostraUF at the end of the
    // constructor.
    carregaListas();
    btnCadBairro = new QPushButton(QStringLiteral("Cadastrar Bairros"), gbDados);
    btnCadCidade = new QPushButton(QStringLiteral("Cadastrar Cidades"), gbDados);
    btnCadBairro->setFocusPolicy(Qt::NoFocus);
    btnCadCidade->setFocusPolicy(Qt::NoFocus);
    connect(btnCadBairro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCadBairroClick(); }); });
    connect(btnCadCidade, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCadCidadeClick(); }); });
    // Puts a list and its register button in one form row; the list takes the spare width and
    // `extra`, when given, stands between them. The city row uses it for the state.
    auto comBotao = [&](QWidget* lista, QPushButton* botao, QWidget* extra = nullptr) {
        auto* w = new QWidget(gbDados);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(lista, 1);
        if (extra) l->addWidget(extra);
        l->addWidget(botao);
        return w;
    };
    form->addRow(QStringLiteral("Bairro"), comBotao(dblBairro, btnCadBairro));
    lblUF = new QLabel(gbDados);
    lblUF->setObjectName(QStringLiteral("lblUF"));
    lblUF->setMinimumWidth(30);
    auto* uf = new QWidget(gbDados);
    auto* lu = new QHBoxLayout(uf);
    lu->setContentsMargins(0, 0, 0, 0);
    lu->addWidget(new QLabel(QStringLiteral("UF"), uf));
    lu->addWidget(lblUF);
    form->addRow(QStringLiteral("Cidade"), comBotao(dblCidade, btnCadCidade, uf));

    dbeTelefone = edit("TELEFONE");
    form->addRow(QStringLiteral("Telefone"), dbeTelefone);
    dbeFax = edit("FAX");
    form->addRow(QStringLiteral("Fax"), dbeFax);
    dbeSite = edit("SITE", true);
    form->addRow(QStringLiteral("Site"), dbeSite);
    dbeEmail = edit("EMAIL", true);
    form->addRow(QStringLiteral("E-mail"), dbeEmail);
    dbeContato = edit("CONTATO");
    form->addRow(QStringLiteral("Contato"), dbeContato);
    dbeRNTC = edit("RNTC");
    form->addRow(QStringLiteral("RNTC"), dbeRNTC);

    // Takes a member function pointer, so the five record buttons share one creation path and
    // differ only in name, caption and handler.
    auto botao = [this](const char* nome, const QString& texto, void (TformTransportadoraCadastro::*acao)()) {
        return CriaBotao(this, nome, texto, [this, acao] { (this->*acao)(); });
    };
    btnNovo = botao("btnNovo", QStringLiteral("&Novo"), &TformTransportadoraCadastro::btnNovoClick);
    btnAlterar = botao("btnAlterar", QStringLiteral("&Alterar"), &TformTransportadoraCadastro::btnAlterarClick);
    btnSalvar = botao("btnSalvar", QStringLiteral("&Salvar"), &TformTransportadoraCadastro::btnSalvarClick);
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar"), &TformTransportadoraCadastro::btnCancelarClick);
    btnExcluir = botao("btnExcluir", QStringLiteral("&Excluir"), &TformTransportadoraCadastro::btnExcluirClick);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnFechar}) {
        // In a QDialog push buttons are auto-default, and Enter would press one of them; here
        // Enter belongs to keyPressEvent, which moves to the next field.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(botoes);
    layout->addWidget(dbgTransportadoras, 1);
    layout->addWidget(gbDados);

    connect(ds, &DataSet::estadoMudou, this, [this] { ajustaBotoes(); });
    // A reload may change both the current row and whether there is one at all, so the buttons are
    // adjusted along with the person type and the state.
    connect(ds, &DataSet::recarregado, this, [this] {
        ajustaBotoes();
        MostraPessoa(pessoaAtual());
        mostraUF();
    });
    connect(ds, &DataSet::rolou, this, [this] {
        MostraPessoa(pessoaAtual());
        mostraUF();
    });
    // The state is not a field of its own but follows from CODCIDADE, so it is refreshed as soon
    // as another city is picked, before the record is saved.
    connect(ds, &DataSet::campoAlterado, this, [this](Campo* c) {
        if (c && c->FieldName() == QStringLiteral("CODCIDADE")) mostraUF();
    });
    // The list was opened before the signals were connected, so the first display has to be asked
    // for by hand.
    ajustaBotoes();
    MostraPessoa(pessoaAtual());
    mostraUF();
    resize(640, 620);
}

void TformTransportadoraCadastro::carregaListas()
{
    EncheListaSql(dblBairro, QStringLiteral("SELECT CODBAIRRO, NOME FROM CLF_BAIRRO ORDER BY NOME"));
    // COALESCE keeps a city without a state in the list with a usable caption: in SQL, joining
    // text with NULL gives NULL. A city X in SP shows as "X - SP", one without a state as "X - ".
    EncheListaSql(dblCidade, QStringLiteral("SELECT CODCIDADE, NOME || ' - ' || COALESCE(SIGLAESTADO, '') FROM CLF_CIDADE ORDER BY NOME"));
}

void TformTransportadoraCadastro::mostraUF()
{
    DataSet* ds = transportadoras();
    // Same test as in pessoaAtual: a record being inserted counts as a row even in an empty list.
    // Without a row the label is cleared, so the state of the previous carrier does not linger.
    const bool temLinha = ds->Active() && (ds->emEdicao() || !ds->IsEmpty());
    lblUF->setText(temLinha ? EstadoDaCidade(ds->FieldByName(QStringLiteral("CODCIDADE")).Value()) : QString());
}

void TformTransportadoraCadastro::ajustaBotoes()
{
    AjustaBotoesRegistro(*transportadoras(), btnNovo, btnAlterar, btnExcluir, btnSalvar, btnCancelar, gbDados, dbgTransportadoras);
}

// Only shows the type; the field PESSOA is written by escolhePessoa and btnNovoClick. Any value
// but "F", including an empty one, is shown as a legal entity.
void TformTransportadoraCadastro::MostraPessoa(const QString& pessoa)
{
    const bool fisica = pessoa == QStringLiteral("F");
    (fisica ? rbFisica : rbJuridica)->setChecked(true);
    lblCNPJ->setText(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    lblInscricao->setText(fisica ? QStringLiteral("RG") : QStringLiteral("Inscrição Estadual"));
    DataSet* ds = transportadoras();
    Campo& cnpj = ds->FieldByName(QStringLiteral("CNPJ"));
    const QString mascara = fisica ? ValidadorDocumento::MascaraCPF : ValidadorDocumento::MascaraCNPJ;
    // The mask belongs to the shared field, not to the editor. Comparing first avoids rebinding
    // the editor on each scroll between carriers of the same type.
    if (cnpj.EditMask() != mascara) {
        cnpj.setEditMask(mascara);
        dbeCNPJ->setCampo(ds, QStringLiteral("CNPJ"));   // the editor takes the new mask
    }
}

void TformTransportadoraCadastro::escolhePessoa(const QString& pessoa)
{
    DataSet* ds = transportadoras();
    // PESSOA is written only while a record is being edited; otherwise just the labels and the
    // mask follow the click, until the next scroll or reload shows the stored type again.
    if (ds->emEdicao()) ds->FieldByName(QStringLiteral("PESSOA")).SetValue(pessoa);
    MostraPessoa(pessoa);
}

void TformTransportadoraCadastro::btnNovoClick()
{
    DataSet* ds = transportadoras();
    IncluiRegistro(*ds);
    // The new record needs a stored type, not just a checked radio: showing "J" through
    // MostraPessoa writes nothing, so a user who never touches the radios would otherwise save a
    // blank PESSOA.
    ds->FieldByName(QStringLiteral("PESSOA")).SetValue(QStringLiteral("J"));
    MostraPessoa(QStringLiteral("J"));
    mostraUF();
    dbeNome->setFocus();
}

void TformTransportadoraCadastro::btnAlterarClick()
{
    AlteraRegistro(*transportadoras(), dbeNome);
}

// Saves in three steps whose order counts: typed text into the fields, the trade name default,
// then the record. Outside editing it does nothing.
void TformTransportadoraCadastro::btnSalvarClick()
{
    DataSet* ds = transportadoras();
    if (!ds->emEdicao()) return;
    // A shortcut such as Alt+S can trigger the button without the focus leaving the editor, so
    // text still pending there is confirmed into its field first. The default below reads NOME and
    // would otherwise miss what was just typed.
    for (DBEdit* e : findChildren<DBEdit*>())
        if (e->ligacao()->pendente()) e->ligacao()->confirma();
    // A trade name that is empty or only spaces takes the name: NOME "ABC" with NOMEFANTASIA "  "
    // is saved with "ABC" in both.
    if (ds->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString().trimmed().isEmpty())
        ds->FieldByName(QStringLiteral("NOMEFANTASIA")).SetValue(ds->FieldByName(QStringLiteral("NOME")).Value());
    GravaRegistro(*ds);
}

void TformTransportadoraCadastro::btnCancelarClick()
{
    CancelaRegistro(*transportadoras());
    // Besides leaving the edit, the changes still held by the data set are dropped.
    transportadoras()->CancelUpdates();
    // The radios, labels and mask may still show the type clicked during the cancelled edit, so
    // they are set again from the current row.
    MostraPessoa(pessoaAtual());
}

void TformTransportadoraCadastro::btnExcluirClick() { ExcluiRegistro(*transportadoras()); }

void TformTransportadoraCadastro::btnCadBairroClick()
{
    CadastrosAuxiliares::Abre(QStringLiteral("actCadBairroExecute"));
    // The rows may have been added, renamed or removed in the register, and the combo box holds
    // its own copy from the query.
    carregaListas();
}

void TformTransportadoraCadastro::btnCadCidadeClick()
{
    CadastrosAuxiliares::Abre(QStringLiteral("actCadCidadeExecute"));
    carregaListas();
    // The current carrier's city may have been given another state in the register while CODCIDADE
    // stayed the same, so no field signal would refresh the label.
    mostraUF();
}

void TformTransportadoraCadastro::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // Enter first confirms the text of the bound editor in focus, if the focus is on one. When
        // the confirmation fails the focus stays there, so the user can correct the value.
        if (LigacaoCampo* l = LigacaoCampo::de(focusWidget())) {
            if (!ExecutaAcao([l] { l->confirma(); })) return;
        }
        focusNextChild();
        // Returning without calling QDialog keeps Enter from reaching the dialog's default button
        // handling.
        return;
    }
    QDialog::keyPressEvent(e);
}
