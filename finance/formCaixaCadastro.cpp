/*
 * Edits one CXA_CAIXA row in a dialog and puts that dialog behind the buttons of the generic
 * account list. The dialog fills its lists and fields on first show and saves with a single INSERT
 * or UPDATE in a transaction; m_codigo decides which, and takes the new code on an insert. The
 * functions in CadastroCaixas open the generic grid over shared dmCXA datasets, set up beforehand
 * and closed again afterwards. A callback registered at program start for cdsBuscaCaixa joins the
 * list, the dialog and those grids.
 */
#include "finance/formCaixaCadastro.h"

#include "finance/CadastrosFinanceiros.h"
#include "finance/dmCXA.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// textEdited fires for typing but not for setText, so the rewrite below does not call the handler
// again, and text loaded from the database keeps its case.
void maiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end, so the position is put back: typing "x" inside "AB"
        // gives "AxB" with the cursor at 2, and "AXB" keeps it at 2.
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
}

// Blank or non-numeric text becomes a null integer, so the column is stored as NULL and not as 0:
// " 15 " gives 15, while "" and "1a" give null.
QVariant inteiroOuNulo(const QString& t)
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? QVariant(v) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

// Only builds the widgets; the queries wait for the first show, when showEvent calls carrega.
TformCaixaCadastro::TformCaixaCadastro(QWidget* owner, int codCaixa) : QDialog(owner), m_codigo(codCaixa)
{
    setObjectName(QStringLiteral("formCaixaCadastro"));
    setWindowTitle(QStringLiteral("Conta/Caixa"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto campo = [this](const char* nome, int tamanho) {
        // A length of 0 leaves the editor at Qt's default limit.
        auto* e = Nomeado(new QLineEdit(this), nome);
        if (tamanho) e->setMaxLength(tamanho);
        return e;
    };
    eCodigo = campo("eCodigo", 0);
    eCodigo->setReadOnly(true);
    eCodigo->setFocusPolicy(Qt::NoFocus);
    eNome = campo("eNome", 40);
    maiusculas(eNome);
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    cbDataPadrao = Nomeado(new QComboBox(this), "cbDataPadrao");
    // The item order is part of the stored format: grava writes index 0 as "M" and index 1 as "V",
    // and carrega maps them back the same way.
    cbDataPadrao->addItems({QStringLiteral("Dt.Movto"), QStringLiteral("Dt.Vencto")});
    eDiasAnterior = campo("eDiasAnterior", 5);
    eDiasPosterior = campo("eDiasPosterior", 5);
    eMovimentoFinanceiro = campo("eMovimentoFinanceiro", 1);
    eAtivo = campo("eAtivo", 1);
    maiusculas(eMovimentoFinanceiro);
    maiusculas(eAtivo);
    cbBanco = Nomeado(new QComboBox(this), "cbBanco");
    eAgencia = campo("eAgencia", 10);
    eContaCorrente = campo("eContaCorrente", 10);
    eCliFor = campo("eCliFor", 0);
    f->addRow(QStringLiteral("Cod.Caixa"), eCodigo);
    f->addRow(QStringLiteral("Nome"), eNome);
    f->addRow(QStringLiteral("Tipo Caixa"), cbTipo);
    f->addRow(QStringLiteral("Dt.Padrão"), cbDataPadrao);
    f->addRow(QStringLiteral("Dias Ant."), eDiasAnterior);
    f->addRow(QStringLiteral("Dias Post."), eDiasPosterior);
    f->addRow(QStringLiteral("Mov.Financeiro?"), eMovimentoFinanceiro);
    f->addRow(QStringLiteral("Ativo?"), eAtivo);
    raiz->addLayout(f);
    auto* banco = new QGroupBox(QStringLiteral("Dados adicionais - Banco"), this);
    auto* fb = new QFormLayout(banco);
    fb->addRow(QStringLiteral("Banco Vinculado"), cbBanco);
    fb->addRow(QStringLiteral("Agência"), eAgencia);
    fb->addRow(QStringLiteral("C.Corrente"), eContaCorrente);
    fb->addRow(QStringLiteral("Vinculado ao Cadastro Cliente"), eCliFor);
    raiz->addWidget(banco);
    setMinimumWidth(560);
    auto* b = new QHBoxLayout;
    btnFuncionarios = CriaBotao(this, "btnFuncionarios", QStringLiteral("&Funcionários"), [this] { funcionarios(); });
    b->addWidget(btnFuncionarios);
    raiz->addLayout(b);
    // grava throws on a blank name, so accept is not reached and the dialog does not close as
    // saved.
    const BotoesGravacao g = AdicionaSalvarCancelar(this, raiz, [this] {
        grava();
        accept();
    }, [this] { reject(); });
    btnSalvar = g.salvar;
    btnCancelar = g.cancelar;
    // editingFinished comes on Enter as well as on leaving the field; confereCliFor returns at
    // once when the text is unchanged, so repeated signals cost no search.
    connect(eCliFor, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { confereCliFor(); }); });
}

TformCaixaCadastro::~TformCaixaCadastro() = default;

// Show events can come more than once, and carrega appends to the combo boxes and overwrites the
// editors, so it must run a single time. The flag is set before the load for that reason.
void TformCaixaCadastro::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] { carrega(); });
}

// Enter moves to the next field, as in the other entry windows, and does not reach QDialog, which
// would press the default button.
void TformCaixaCadastro::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The lists are filled first because findData can select only entries that already exist. Then
// come the defaults of a new account, and last the stored row, which overwrites them.
void TformCaixaCadastro::carrega()
{
    QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT CODTIPOCAIXA, NOME FROM CXA_TIPOCAIXA ORDER BY NOME"));
    while (t.next()) cbTipo->addItem(t.value(1).toString().trimmed(), t.value(0).toInt());
    // The blank entry with data 0 means no bank: a NULL CODBANCO reads as 0 and selects it, and
    // grava turns 0 back into NULL.
    cbBanco->addItem(QString(), 0);
    QSqlQuery b = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
    while (b.next()) cbBanco->addItem(b.value(1).toString().trimmed(), b.value(0).toInt());
    // A new account: a cash account, dated by movement, active and in the financial movement.
    cbTipo->setCurrentIndex(std::max(0, cbTipo->findData(1)));
    eAtivo->setText(QStringLiteral("S"));
    eMovimentoFinanceiro->setText(QStringLiteral("S"));
    // A new account stops here, with an empty code and the date choice at its first entry,
    // "Dt.Movto".
    if (m_codigo <= 0) return;
    // The LEFT JOIN keeps accounts that have no linked holder; their holder name is then NULL and
    // shows as blank.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.NOME, C.CODTIPOCAIXA, C.DATAPADRAO, C.DIASANTERIOR, C.DIASPOSTERIOR, C.MOVIMENTOFINANCEIRO, "
                                                "C.ATIVO, C.CODBANCO, C.AGENCIA, C.CONTACORRENTE, C.ID_CLIFOR, F.NOME FROM CXA_CAIXA C "
                                                "LEFT JOIN CLF_CLIFOR F ON F.ID_CLIFOR = C.ID_CLIFOR WHERE C.CODCAIXA = ?"),
                                 {m_codigo});
    if (!q.next()) return;
    eCodigo->setText(QString::number(m_codigo));
    eNome->setText(q.value(0).toString().trimmed());
    cbTipo->setCurrentIndex(std::max(0, cbTipo->findData(q.value(1).toInt())));
    // Both "M" and NULL select the first entry; any other value selects "Dt.Vencto".
    cbDataPadrao->setCurrentIndex(q.value(2).toString().trimmed() == QLatin1String("M") || q.value(2).isNull() ? 0 : 1);
    // NULL shows as blank and 0 as "0", so the two stay distinct when the account is saved again.
    eDiasAnterior->setText(q.value(3).isNull() ? QString() : q.value(3).toString());
    eDiasPosterior->setText(q.value(4).isNull() ? QString() : q.value(4).toString());
    eMovimentoFinanceiro->setText(q.value(5).toString().trimmed());
    eAtivo->setText(q.value(6).toString().trimmed());
    cbBanco->setCurrentIndex(std::max(0, cbBanco->findData(q.value(7).toInt())));
    eAgencia->setText(q.value(8).toString().trimmed());
    eContaCorrente->setText(q.value(9).toString().trimmed());
    m_idCliFor = q.value(10).toInt();
    eCliFor->setText(q.value(11).toString().trimmed());
    // Remembers the text that belongs to m_idCliFor; confereCliFor compares against it to see
    // whether the user changed the holder.
    m_textoCliFor = eCliFor->text();
}

// Turns the typed holder into m_idCliFor. Blank text gives id 0, which grava stores as NULL; a
// successful search replaces the text with the registered name; a failed one sends the focus back
// to the field.
void TformCaixaCadastro::confereCliFor()
{
    if (eCliFor->text() == m_textoCliFor) return;
    const int id = eCliFor->text().trimmed().isEmpty() ? 0 : ServicosCliFor::Acha(eCliFor->text().trimmed(), QStringLiteral("C"));
    if (id <= 0 && !eCliFor->text().trimmed().isEmpty()) {
        // With this marker remembered, the next call searches again even if the user puts the
        // former name back.
        m_textoCliFor = QStringLiteral("#");
        eCliFor->setFocus();
        return;
    }
    m_idCliFor = id;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    eCliFor->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    // The registered name may differ from what was typed, so it becomes the new reference text;
    // otherwise the next editingFinished would search for it again.
    m_textoCliFor = eCliFor->text();
}

// Returns the account's code. After a first save of a new account m_codigo is positive, so saving
// again from the same window updates that row and does not insert a second one.
int TformCaixaCadastro::grava()
{
    if (eNome->text().trimmed().isEmpty()) throw std::runtime_error("Informe o nome da Conta/Caixa!");
    // The order must match both statements below: the INSERT columns and the UPDATE assignments
    // list the same eleven fields, and CODCAIXA comes last in each, so one list plus the code
    // serves both.
    const QVariantList valores{eNome->text().trimmed(), cbTipo->currentData(), cbDataPadrao->currentIndex() == 1 ? QStringLiteral("V") : QStringLiteral("M"),
                               inteiroOuNulo(eDiasAnterior->text()), inteiroOuNulo(eDiasPosterior->text()),
                               eMovimentoFinanceiro->text().trimmed().left(1), eAtivo->text().trimmed().left(1),
                               cbBanco->currentData().toInt() > 0 ? cbBanco->currentData() : QVariant(QMetaType(QMetaType::Int)),
                               eAgencia->text().trimmed(), eContaCorrente->text().trimmed(),
                               m_idCliFor > 0 ? QVariant(m_idCliFor) : QVariant(QMetaType(QMetaType::Int))};
    Transacao t(dmSYS->SQLConn);
    if (m_codigo <= 0) {
        m_codigo = dmSYS->NovoCodigo(QStringLiteral("CODCAIXA"));
        dmSYS->Executa(QStringLiteral("INSERT INTO CXA_CAIXA (NOME, CODTIPOCAIXA, DATAPADRAO, DIASANTERIOR, DIASPOSTERIOR, MOVIMENTOFINANCEIRO, ATIVO, "
                                      "CODBANCO, AGENCIA, CONTACORRENTE, ID_CLIFOR, CODCAIXA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       valores + QVariantList{m_codigo});
    } else {
        dmSYS->Executa(QStringLiteral("UPDATE CXA_CAIXA SET NOME = ?, CODTIPOCAIXA = ?, DATAPADRAO = ?, DIASANTERIOR = ?, DIASPOSTERIOR = ?, "
                                      "MOVIMENTOFINANCEIRO = ?, ATIVO = ?, CODBANCO = ?, AGENCIA = ?, CONTACORRENTE = ?, ID_CLIFOR = ? WHERE CODCAIXA = ?"),
                       valores + QVariantList{m_codigo});
    }
    t.commit();
    // The window can stay open after a save, when the employees were asked for, so the new code is
    // shown at once.
    eCodigo->setText(QString::number(m_codigo));
    return m_codigo;
}

// Access rows need an account code, and a new account has none until it is saved. The save is
// committed here, so the account remains even if the dialog is cancelled afterwards.
void TformCaixaCadastro::funcionarios()
{
    grava();
    CadastroCaixas::AbreFuncionarios(this, m_codigo, eNome->text().trimmed());
}

namespace CadastroCaixas {

void AbreFuncionarios(QWidget*, int codCaixa, const QString& nome)
{
    if (codCaixa <= 0) return;
    DataSet* ds = dmCXA->cdsCaixaFunc;
    // The dataset is shared, so it is closed before the account parameter changes and opened once
    // the account and employee datasets are ready.
    ds->Close();
    ds->setParametro(QStringLiteral("CODCAIXA"), codCaixa);
    // New access rows take the account (the data module's rule reads it from cdsCaixa2).
    dmCXA->cdsCaixa2->Close();
    dmCXA->cdsCaixa2->setParametro(QStringLiteral("ID"), codCaixa);
    dmCXA->cdsCaixa2->Open();
    dmCXA->cdsFuncionarios->Close();
    dmCXA->cdsFuncionarios->Open();
    ds->Open();
    if (Campo* a = ds->FindField(QStringLiteral("ACESSOMOVCAIXA"))) a->setDisplayLabel(QStringLiteral("Acessar Movto.Caixa?"));
    AbreCadGrid(QStringLiteral("Acesso à Conta\\Caixa: \"%1\"").arg(nome), ds);
    ds->Close();
    dmCXA->cdsCaixa2->Close();
    dmCXA->cdsFuncionarios->Close();
}

// Opens the rates of the account's bank, not of the account itself: accounts linked to the same
// bank edit the same rows.
void AbreJuros(int codCaixa)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.CODBANCO, B.NOME FROM CXA_CAIXA C LEFT JOIN CLF_BANCO B ON B.CODBANCO = C.CODBANCO "
                                                "WHERE C.CODCAIXA = ?"),
                                 {codCaixa});
    // A NULL bank reads as 0, so an unknown account, a missing bank and a zero bank all end in the
    // same notice.
    if (!q.next() || q.value(0).toInt() <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Este caixa não esta vinculado com um banco, verifique o cadastro do caixa o campo banco!"));
        return;
    }
    const int banco = q.value(0).toInt();
    DataSet* ds = dmCXA->cdsJuros;
    ds->Close();
    ds->Open();
    ds->setFilter(QStringLiteral("codbanco = %1").arg(banco));
    ds->setFiltered(true);
    dmCXA->BancoJuros = banco;
    // The destructor undoes the filter and the bank on every way out, including an exception from
    // the grid, so the shared dataset is not left limited to one bank.
    struct Volta {
        DataSet* ds;
        ~Volta()
        {
            ds->setFiltered(false);
            ds->setFilter(QString());
            dmCXA->BancoJuros = 0;
            ds->Close();
        }
    } volta{ds};
    // Field names paired with their captions; the captions hold accented letters, so they are read
    // as UTF-8, and a field that is not found is skipped.
    const std::pair<const char*, const char*> titulos[] = {{"DIASINICIAL", "Dias Inicial"}, {"DIASFINAL", "Dias Final"}, {"JUROS", "Juros % Mês"},
                                                           {"TIPO", "Cheque ou Duplicata?"}};
    for (const auto& [campo, titulo] : titulos)
        if (Campo* c = ds->FindField(QString::fromLatin1(campo))) c->setDisplayLabel(QString::fromUtf8(titulo));
    AbreCadGrid(QStringLiteral("Tx.Juros Desc.Cheques - ") + q.value(1).toString().trimmed(), ds);
}

} // namespace CadastroCaixas

namespace {

// The account list of "Caixa > Conta\Caixa": its buttons open the account window, deletion takes
// the employee access rows with it, and the list shows active or inactive accounts.
const bool ajuste = [] {
    // The outer lambda runs during static initialisation, and ajuste only holds its result. The
    // inner one keeps references to the window and the dataset in its handlers, so the dataset
    // must outlive the window.
    TformCadGrid::registraAjuste(QStringLiteral("cdsBuscaCaixa"), [](TformCadGrid& janela, DataSet& ds) {
        ds.setFilter(QStringLiteral("ATIVO = 'S'"));
        ds.setFiltered(true);
        CadastrosFinanceiros::RotulaColunas(&ds);
        // The filter belongs to this window only, so the dataset gets its full row set back when
        // the window is destroyed.
        QObject::connect(&janela, &QObject::destroyed, &janela, [&ds] {
            ds.setFiltered(false);
            ds.setFilter(QString());
        });
        // Reads the list anew, labels the columns again and returns to the given account; code 0
        // skips the search.
        auto rele = [&ds](int codigo) {
            ds.Close();
            ds.Open();
            CadastrosFinanceiros::RotulaColunas(&ds);
            if (codigo > 0) ds.Locate(QStringLiteral("CODCAIXA"), codigo);
        };
        // Gives 0 for a closed or empty list, which is why the buttons test for a positive code
        // before acting.
        auto atual = [&ds] { return ds.Active() && !ds.IsEmpty() ? ds.FieldByName(QStringLiteral("CODCAIXA")).AsInteger() : 0; };
        // The list is reloaded whatever the dialog's result, because its employees button may have
        // saved the account before a cancel. CodCaixa then holds the new code, or 0 if nothing was
        // saved.
        auto abre = [&janela, rele](int codigo) {
            TformCaixaCadastro w(&janela, codigo);
            Dialogos::Modal(w);
            rele(w.CodCaixa());
        };
        // Removes every handler already tied to these clicks, so it has to come before the
        // connections below; otherwise the generic action would run beside the account's own.
        QObject::disconnect(janela.btnIncluir, &QPushButton::clicked, nullptr, nullptr);
        QObject::disconnect(janela.btnAlterar, &QPushButton::clicked, nullptr, nullptr);
        QObject::disconnect(janela.btnExcluir, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(janela.btnIncluir, &QPushButton::clicked, &janela, [abre] { ExecutaAcao([abre] { abre(0); }); });
        QObject::connect(janela.btnAlterar, &QPushButton::clicked, &janela, [abre, atual] {
            if (atual() > 0) ExecutaAcao([abre, atual] { abre(atual()); });
        });
        QObject::connect(janela.btnExcluir, &QPushButton::clicked, &janela, [rele, atual] {
            // The code is read once, so the account confirmed is the one deleted even if the list
            // moves meanwhile.
            const int codigo = atual();
            if (codigo <= 0 || !Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
            ExecutaAcao([&] {
                // The access rows go before the account they refer to, and one commit covers both
                // deletions.
                Transacao t(dmSYS->SQLConn);
                dmSYS->Executa(QStringLiteral("DELETE FROM CXA_CAIXA_FUNC WHERE CODCAIXA = ?"), {codigo});
                dmSYS->Executa(QStringLiteral("DELETE FROM CXA_CAIXA WHERE CODCAIXA = ?"), {codigo});
                t.commit();
            });
            rele(0);
        });
        auto* filtro = Nomeado(new QComboBox(janela.pnlExtra), "cbFiltrar");
        filtro->addItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
        filtro->setToolTip(QStringLiteral("Filtrar"));
        // activated reports only the user's choice, so the initial filter is set separately above
        // and must agree with the first entry, "Ativo".
        QObject::connect(filtro, &QComboBox::activated, &janela, [&ds](int i) {
            ds.setFilter(i == 0 ? QStringLiteral("ATIVO = 'S'") : QStringLiteral("ATIVO = 'N'"));
            CadastrosFinanceiros::RotulaColunas(&ds);
        });
        auto* funcionarios = CriaBotao(janela.pnlExtra, "btnFuncionarios", QStringLiteral("&Funcionários"), [&janela, &ds, atual] {
            if (atual() > 0) CadastroCaixas::AbreFuncionarios(&janela, atual(), ds.FieldByName(QStringLiteral("NOME")).AsString().trimmed());
        });
        auto* juros = CriaBotao(janela.pnlExtra, "btnJuros", QStringLiteral("Tx.&Juros"), [atual] {
            if (atual() > 0) CadastroCaixas::AbreJuros(atual());
        });
        // The new controls join the panel's existing layout, so pnlExtra must already have one.
        QLayout* l = janela.pnlExtra->layout();
        l->addWidget(filtro);
        l->addWidget(funcionarios);
        l->addWidget(juros);
    });
    return true;
}();

} // namespace
