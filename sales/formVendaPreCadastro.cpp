/*
 * Lets the user type a new customer's data into a modal form and hands it over to be written. The
 * constructor builds the boxes, fills the lists from the database and sets the defaults. While the
 * user types, `eventFilter` passes the CPF or CNPJ box being left to `confereDocumento`, which
 * decides whether the cursor may go. `Salvar` gathers the boxes into a `PreCadastro` for
 * `GravaPreCadastro`, and the form closes only when no refusal message comes back. `IdCliFor`
 * links these steps, since a value above 0 ends the document checks. The form also registers its
 * own menu entry, with F11 as shortcut.
 */
#include "sales/formVendaPreCadastro.h"

#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/geFuncoes.h"
#include "platform/core/Texto.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/PreCadastro.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// `textEdited` fires for the user's typing but not for `setText`, so rewriting the text here does
// not call the handler again. `setText` moves the cursor to the end, so its place is read first
// and put back; otherwise a letter typed mid-word would throw the cursor out of the word.
void maiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int pos = e->cursorPosition();
        if (t != t.toUpper()) e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
}

// The query must give the key in its first column and the name in its second. The blank first item
// carries key 0, so a list left untouched reads as 0 in `Salvar`.
void preenche(QComboBox* cb, const QString& sql)
{
    cb->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) cb->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

} // namespace

TformVendaPreCadastro::TformVendaPreCadastro(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaPreCadastro"));
    setWindowTitle(QStringLiteral("Pré-Cadastro"));
    auto* layout = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int linha = 0;
    // `linha` is captured by reference, so each `++linha` below moves the boxes that follow to the
    // next grid row. The label takes `coluna` and the box the column after it.
    const auto campo = [&](const char* nome, const char* rotulo, int coluna = 0) {
        auto* e = Nomeado(new QLineEdit(this), nome);
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(e);
        g->addWidget(l, linha, coluna);
        g->addWidget(e, linha, coluna + 1);
        e->installEventFilter(this);
        return e;
    };
    const auto caixa = [&](const char* nome, const char* rotulo, int coluna) {
        auto* c = Nomeado(new QComboBox(this), nome);
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(c);
        g->addWidget(l, linha, coluna);
        g->addWidget(c, linha, coluna + 1);
        return c;
    };
    eNome = campo("eNome", "Nome");
    eNome->setMaxLength(50);
    ++linha;
    eCPF = campo("eCPF", "CPF");
    // With a mask, `text()` returns the dots and dash even when nothing was typed, so the document
    // boxes and the CEP are read through `SoNumeros` and never tested directly for emptiness.
    eCPF->setInputMask(QStringLiteral("000.000.000-00;_"));
    eCNPJ = campo("eCNPJ", "CNPJ", 2);
    eCNPJ->setInputMask(QStringLiteral("00.000.000/0000-00;_"));
    ++linha;
    eDDD1 = campo("eDDD1", "DDD");
    eFone1 = campo("eFone1", "Telefone", 2);
    cbTipoFone1 = caixa("cbTipoFone1", "Tipo", 4);
    ++linha;
    eDDD2 = campo("eDDD2", "DDD");
    eFone2 = campo("eFone2", "Telefone", 2);
    cbTipoFone2 = caixa("cbTipoFone2", "Tipo", 4);
    ++linha;
    eEmail = campo("eEmail", "E-mail");
    eEmail->setMaxLength(100);
    eLimite = campo("eLimite", "Limite Crédito", 2);
    // `caixa` and `campo` return only the editor, so the label is fetched back from its grid cell.
    // This has to run before `++linha`, while `linha` is still the limit's row.
    lblLimite = qobject_cast<QLabel*>(g->itemAtPosition(linha, 2)->widget());
    ++linha;
    eRua = campo("eRua", "Rua");
    eRua->setMaxLength(50);
    eNumero = campo("eNumero", "Número", 2);
    eNumero->setValidator(new QIntValidator(0, 32767, eNumero));
    ++linha;
    eComplemento = campo("eComplemento", "Complemento");
    eComplemento->setMaxLength(20);
    eCEP = campo("eCEP", "CEP", 2);
    eCEP->setInputMask(QStringLiteral("00000-000;_"));
    ++linha;
    cbBairro = caixa("cbBairro", "Bairro", 0);
    cbCidade = caixa("cbCidade", "Cidade", 2);
    lblUF = Nomeado(new QLabel(this), "lblUF");
    g->addWidget(lblUF, linha, 4);
    g->setColumnMinimumWidth(1, 260);
    g->setColumnMinimumWidth(3, 200);
    layout->addLayout(g);
    for (QLineEdit* e : {eFone1, eFone2}) e->setMaxLength(9);
    for (QLineEdit* e : {eNome, eRua, eComplemento}) maiusculas(e);
    connect(eEmail, &QLineEdit::textEdited, eEmail, [this](const QString& t) {
        const int pos = eEmail->cursorPosition();
        if (t != t.toLower()) eEmail->setText(t.toLower());
        eEmail->setCursorPosition(pos);
    });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("&Salvar"), this), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");
    for (QPushButton* b : {btnSalvar, btnCancelar}) {
        // Buttons in a dialog are auto-default unless told otherwise. Turned off, neither becomes
        // the default button that Enter would click, as Enter moves through the boxes here.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, &TformVendaPreCadastro::Salvar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    preenche(cbTipoFone1, QStringLiteral("SELECT CODTIPOTELEFONE, NOME FROM CLF_TIPOTELEFONE ORDER BY NOME"));
    preenche(cbTipoFone2, QStringLiteral("SELECT CODTIPOTELEFONE, NOME FROM CLF_TIPOTELEFONE ORDER BY NOME"));
    preenche(cbBairro, QStringLiteral("SELECT CODBAIRRO, NOME FROM CLF_BAIRRO ORDER BY NOME"));
    preenche(cbCidade, QStringLiteral("SELECT CODCIDADE, NOME FROM CLF_CIDADE ORDER BY NOME"));
    // Connected after the list is filled, so filling it runs no state query, and before the
    // default city is set, so that choice already shows its state.
    connect(cbCidade, &QComboBox::currentIndexChanged, this, [this] {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"), {cbCidade->currentData().toInt()});
        lblUF->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    });
    // `findData` gives -1 for a city that is not in the list; `qMax` turns that into 0, the blank
    // item.
    cbCidade->setCurrentIndex(qMax(0, cbCidade->findData(PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro())));
    const bool limite = PegaParametro(QStringLiteral("VE_LIM_PRECAD")).Ligado();
    eLimite->setVisible(limite);
    lblLimite->setVisible(limite);
    eNome->setFocus();
}

// True lets the cursor leave the box. The length is tested before the check digits: a CPF of 10
// digits is invalid without calling `ValidaCPF`. An invalid document holds the cursor, with no
// message, only when CF_VALIDA_CPFCNPJ is on; when it is off, it passes without the duplicate
// lookup.
bool TformVendaPreCadastro::confereDocumento(QLineEdit* e)
{
    const QString digitos = SoNumeros(e->text());
    if (digitos.isEmpty() || IdCliFor > 0 || !isVisible()) return true;   // nothing typed, or already saved
    const bool cpf = e == eCPF;
    const bool valido = cpf ? digitos.size() == 11 && ValidaCPF(digitos) : digitos.size() == 14 && ValidaCNPJ(digitos);
    if (!valido) return !PegaParametro(QStringLiteral("CF_VALIDA_CPFCNPJ")).Ligado();
    if (const QString dup = DocumentoDuplicado(digitos); !dup.isEmpty()) {
        Dialogos::Mensagem(dup);
        return false;
    }
    return true;
}

bool TformVendaPreCadastro::eventFilter(QObject* alvo, QEvent* e)
{
    if ((alvo == eCPF || alvo == eCNPJ) && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Either key empties the whole box. Taking the event also keeps Esc from reaching the
        // dialog, which would close it.
        if (k == Qt::Key_Escape || k == Qt::Key_Backspace) {
            static_cast<QLineEdit*>(alvo)->clear();
            return true;
        }
    }
    if ((alvo == eCPF || alvo == eCNPJ) && e->type() == QEvent::FocusOut) {
        auto* campo = static_cast<QLineEdit*>(alvo);
        // The focus is still changing hands during `FocusOut`, so the return to the box is queued
        // until that ends. With `campo` as the context object, the call is dropped if the box is
        // destroyed first.
        if (!confereDocumento(campo)) QMetaObject::invokeMethod(campo, [campo] { campo->setFocus(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(alvo, e);
}

void TformVendaPreCadastro::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TformVendaPreCadastro::Salvar()
{
    PreCadastro p;
    p.nome = eNome->text();
    p.cpf = SoNumeros(eCPF->text());
    p.cnpj = SoNumeros(eCNPJ->text());
    p.fone1 = {SoNumeros(eDDD1->text()), SoNumeros(eFone1->text()), cbTipoFone1->currentData().toInt()};
    p.fone2 = {SoNumeros(eDDD2->text()), SoNumeros(eFone2->text()), cbTipoFone2->currentData().toInt()};
    p.email = eEmail->text();
    p.limite = Currency::deTextoOuZero(eLimite->text());
    p.rua = eRua->text();
    // An empty number box gives 0.
    p.numero = eNumero->text().toInt();
    p.complemento = eComplemento->text();
    p.cep = SoNumeros(eCEP->text());
    p.codBairro = cbBairro->currentData().toInt();
    p.codCidade = cbCidade->currentData().toInt();
    const RecusaVenda r = GravaPreCadastro(p, IdCliFor);
    if (!r.mensagem.isEmpty()) {
        Dialogos::Mensagem(r.mensagem);
        // The box to correct is chosen by how the message begins, so rewording a refusal can send
        // the cursor to the CPF, the fallback.
        if (r.mensagem.startsWith(QStringLiteral("Nome"))) eNome->setFocus();
        else if (r.mensagem.startsWith(QStringLiteral("CNPJ"))) eCNPJ->setFocus();
        else if (r.mensagem.startsWith(QStringLiteral("Informe o tipo"))) cbTipoFone1->setFocus();
        else eCPF->setFocus();
        return;
    }
    accept();
}

namespace {

// The constant exists for its initialiser, which registers the entry during static initialisation.
// `formPrincipal` is read only when the entry is used, so the main window need not exist yet.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Clientes"), QStringLiteral("Pré-cadastro")}, QStringLiteral("Clientes"),
                             QStringLiteral("Pré-cadastro"), [] { AbreFormModal<TformVendaPreCadastro>(formPrincipal); }, {},
                             QKeySequence(Qt::Key_F11), QStringLiteral("actPreCadastro")});
    return true;
}();

} // namespace
