/*
 * Browses and edits the manufacturers held in the shared dataset dmEST->cdsFabricante, with a grid
 * and an entry form on the same current row. The buttons only move the dataset between browsing
 * and editing; its signals then do the rest. A change of state or a reload adjusts the buttons,
 * and a move to another row or a changed field refreshes the state shown beside the city. Saving
 * and cancelling end an edit, while deletion needs only a confirmation.
 */
#include "stock/formEstoqueFabricante.h"

#include "framework/Registros.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmEST.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A function rather than a stored pointer, so dmEST is read at the moment of use and not during
// static initialisation.
DataSet* fabricantes() { return dmEST->cdsFabricante; }
} // namespace

TformEstoqueFabricante::TformEstoqueFabricante(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueFabricante"));
    setWindowTitle(QStringLiteral("Cadastro de Fabricantes"));
    DataSet* ds = fabricantes();
    if (!ds->Active()) ds->Open();
    // Drives the form: the order here is the order of the rows, and minusculo marks the fields
    // kept in lower case. A new plain text field needs only an entry in this table.
    const struct {
        const char* campo;
        const char* rotulo;
        bool minusculo;
    } campos[] = {
        {"CODFABRICANTE", "Código", false}, {"NOME", "Nome", false},          {"NOMEFANTASIA", "Nome Fantasia", false},
        {"CNPJ", "CNPJ", false},            {"INSCRICAOESTADUAL", "Inscrição Estadual", false},
        {"TELEFONE", "Telefone", false},    {"FAX", "Fax", false},            {"LOGRADOURO", "Logradouro", false},
        {"NUMLOGRADOURO", "Número", false}, {"COMPLEMENTO", "Complemento", false},
        {"SITE", "Site", true},
        {"EMAIL", "E-mail", true},          {"CONTATO", "Contato", false},
    };
    // Everything is hidden first and four columns are then shown again, so a field added to the
    // query later does not appear in the grid by itself. These flags belong to the shared dataset,
    // not to this window.
    for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i).setVisible(false);
    for (const char* c : {"NOME", "NOMEFANTASIA", "CNPJ", "TELEFONE"}) ds->FieldByName(QLatin1String(c)).setVisible(true);
    ds->FieldByName(QStringLiteral("NOME")).setDisplayLabel(QStringLiteral("Nome"));
    ds->FieldByName(QStringLiteral("NOMEFANTASIA")).setDisplayLabel(QStringLiteral("Nome Fantasia"));
    ds->FieldByName(QStringLiteral("TELEFONE")).setDisplayLabel(QStringLiteral("Telefone"));
    dbgFabricantes = new DBGrid(this);
    dbgFabricantes->setDataSet(ds);
    gbDados = new QGroupBox(QStringLiteral(" Dados do Fabricante "), this);
    auto* form = new QFormLayout(gbDados);
    for (const auto& c : campos) {
        auto* e = new DBEdit(this);
        e->setCampo(ds, QLatin1String(c.campo));
        const QString nome = QLatin1String(c.campo);
        if (nome == QStringLiteral("CODFABRICANTE")) e->setReadOnly(true);
        // Typed in upper case, except the site and the e-mail.
        connect(e, &QLineEdit::textEdited, e, [e, minusculo = c.minusculo](const QString& t) {
            // textEdited is emitted for typing but not for setText, so rewriting the text here
            // does not call this handler again. setText moves the cursor to the end, hence the
            // saved position: typing "b" inside "AC" gives "AbC" with the cursor at 2, which
            // becomes "ABC" with the cursor still at 2.
            const int pos = e->cursorPosition();
            e->setText(minusculo ? t.toLower() : t.toUpper());
            e->setCursorPosition(pos);
        });
        form->addRow(QString::fromUtf8(c.rotulo), e);
        // Only these editors are kept as members; the others are reached through the dataset field
        // they are bound to.
        if (nome == QStringLiteral("NOME")) dbeNome = e;
        else if (nome == QStringLiteral("NOMEFANTASIA")) dbeNomeFantasia = e;
        else if (nome == QStringLiteral("CNPJ")) dbeCNPJ = e;
        else if (nome == QStringLiteral("SITE")) dbeSite = e;
        else if (nome == QStringLiteral("EMAIL")) dbeEmail = e;
    }
    // District and city come from the customer register's lists; the state follows the city.
    auto lista = [&](const char* campo, const QString& sql) {
        auto* c = new DBComboBox(this);
        c->setCampo(ds, QLatin1String(campo));
        EncheListaSql(c, sql);
        return c;
    };
    dblBairro = lista("CODBAIRRO", QStringLiteral("SELECT CODBAIRRO, NOME FROM CLF_BAIRRO ORDER BY NOME"));
    // In SQL, joining text with NULL gives NULL, so without COALESCE a city that has no state
    // would lose its whole caption. With it, such a city shows its name followed by " - ".
    dblCidade = lista("CODCIDADE", QStringLiteral("SELECT CODCIDADE, NOME || ' - ' || COALESCE(SIGLAESTADO, '') FROM CLF_CIDADE ORDER BY NOME"));
    lblUF = new QLabel(this);
    form->addRow(QStringLiteral("Bairro"), dblBairro);
    form->addRow(QStringLiteral("Cidade"), dblCidade);
    form->addRow(QStringLiteral("UF"), lblUF);
    auto mostraUF = [this, ds] {
        // A record being added to an empty table counts as a row too, which is why the edit state
        // is tested before IsEmpty(). With no row the label is cleared rather than left with an
        // old state.
        const bool temLinha = ds->Active() && (ds->emEdicao() || !ds->IsEmpty());
        lblUF->setText(temLinha ? EstadoDaCidade(ds->FieldByName(QStringLiteral("CODCIDADE")).Value()) : QString());
    };
    // Both signals are needed: this one covers moving to another manufacturer, the next one
    // choosing another city within the same record.
    connect(ds, &DataSet::rolou, this, mostraUF);
    connect(ds, &DataSet::campoAlterado, this, mostraUF);
    // The signals report only later changes, so the first row is shown by a direct call.
    mostraUF();
    auto botao = [this](const char* nome, const QString& texto, void (TformEstoqueFabricante::*acao)()) {
        return CriaBotao(this, nome, texto, [this, acao] { (this->*acao)(); });
    };
    btnNovo = botao("btnNovo", QStringLiteral("&Novo"), &TformEstoqueFabricante::btnNovoClick);
    btnAlterar = botao("btnAlterar", QStringLiteral("&Alterar"), &TformEstoqueFabricante::btnAlterarClick);
    btnSalvar = botao("btnSalvar", QStringLiteral("&Salvar"), &TformEstoqueFabricante::btnSalvarClick);
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar"), &TformEstoqueFabricante::btnCancelarClick);
    btnExcluir = botao("btnExcluir", QStringLiteral("&Excluir"), &TformEstoqueFabricante::btnExcluirClick);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnFechar}) botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgFabricantes, 1);
    layout->addWidget(gbDados);
    layout->addLayout(botoes);
    // The dataset outlives this window. Using the window as context ends these connections when it
    // is destroyed, so later changes do not reach a dead object.
    connect(ds, &DataSet::estadoMudou, this, [this] { ajustaBotoes(); });
    connect(ds, &DataSet::recarregado, this, [this] { ajustaBotoes(); });
    ajustaBotoes();
}

void TformEstoqueFabricante::ajustaBotoes()
{
    // The single place where the buttons, the form group and the grid are matched to the dataset
    // state. The click handlers do not touch them and rely on the signals to get here.
    AjustaBotoesRegistro(*fabricantes(), btnNovo, btnAlterar, btnExcluir, btnSalvar, btnCancelar, gbDados, dbgFabricantes);
}

void TformEstoqueFabricante::btnNovoClick()
{
    fabricantes()->Append();
    // Focus is set after Append so that the dataset has already changed state and its signal has
    // adjusted the form.
    dbeNome->setFocus();
}

void TformEstoqueFabricante::btnAlterarClick()
{
    // Without a current record there is nothing to change, and Edit is not attempted.
    if (fabricantes()->IsEmpty()) return;
    fabricantes()->Edit();
    dbeNome->setFocus();
}

void TformEstoqueFabricante::btnSalvarClick()
{
    try {
        // Only EAbort is absorbed here; another kind of exception passes on to the caller.
        fabricantes()->Post();
    } catch (const EAbort&) {
        // The refusal was shown; the record stays in edit with what was typed.
    }
}

void TformEstoqueFabricante::btnCancelarClick()
{
    // Cancel ends the edit in progress; CancelUpdates then drops changes still pending in the
    // dataset.
    fabricantes()->Cancel();
    fabricantes()->CancelUpdates();
}

void TformEstoqueFabricante::btnExcluirClick()
{
    if (fabricantes()->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    try {
        fabricantes()->Delete();
    } catch (const EAbort&) {
        // The deletion was refused, so the pending change is dropped and the record returns to the
        // list.
        fabricantes()->CancelUpdates();
    }
}
