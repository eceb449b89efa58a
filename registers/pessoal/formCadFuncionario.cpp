/*
 * Edits the staff register through controls bound to the shared dataset cdsFuncionario, whose
 * current row is the state that both windows work on. Typed values go into the pending row and are
 * kept or dropped by Post or Cancel, while the dataset's signals refresh the buttons and the
 * photo. The companion lists, the working hours and the fingerprint enrolment start from the
 * current stored row, so their buttons are enabled only while browsing. The hours dialog and the
 * enrolment do their own Edit and Post on that same row. The data modules dmUSR, dmCLF and dmGER
 * must exist before the staff window is built.
 */
#include "registers/pessoal/formCadFuncionario.h"

#include "framework/MenuPrincipal.h"
#include "framework/formCadGrid.h"
#include "framework/formCalculadora.h"
#include "framework/geFuncoes.h"
#include "framework/dmGER.h"
#include "platform/core/Abort.h"
#include "platform/data/Editores.h"
#include "platform/devices/LeitorBiometrico.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/clientes/dmCLF.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/pessoal/dmUSR.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Reads dmUSR at each call instead of keeping a pointer, so dmUSR must not be null; the destructor
// tests it before coming here.
DataSet* func() { return dmUSR->cdsFuncionario; }

// Creates a line edit bound to one column of the staff dataset. Without a mask the text is free;
// with one, the character after the semicolon is what Qt shows in unfilled positions.
DBEdit* edit(QWidget* dono, const char* nome, const char* campo, const QString& mascara = {})
{
    auto* e = Nomeado(new DBEdit(dono), nome);
    e->setCampo(func(), QLatin1String(campo));
    if (!mascara.isEmpty()) e->setInputMask(mascara);
    return e;
}

// campo is the staff column that receives the choice and chave is the key column of the list,
// while the list shows NOME. The two may differ: the birthplace stores the CODCIDADE of a city in
// CODNATURAL.
DBLookupComboBox* lookup(QWidget* dono, const char* nome, const char* campo, DataSet* lista, const char* chave)
{
    auto* l = Nomeado(new DBLookupComboBox(dono), nome);
    l->setCampo(func(), QLatin1String(campo));
    l->setLista(lista, QLatin1String(chave), QStringLiteral("NOME"));
    return l;
}

// Cities for the city of birth or the city: the register as a picker.
void escolheCidade(const QString& campo)
{
    // The picker returns the same city key for either use; only the receiving staff column,
    // CODNATURAL or CODCIDADE, changes.
    CadastrosAuxiliares::Escolhe(QStringLiteral("actCadCidadeExecute"), *func(), campo, QStringLiteral("CODCIDADE"));
}

// The cost-centre register (it shows every centre and puts the lookups' filter back when it closes).
void abreCentrosCusto() { MenuPrincipal::Executa(QStringLiteral("actCadCentroCustoExecute")); }

// Returns a null time both for a blank field and for an impossible one, so a caller that must tell
// them apart has to look at the text too. With the mask 99:99 a blank field reads as ":". For
// example, "07:30" gives 07:30, while ":" and "25:10" both give a null time.
QTime horaDoTexto(const QString& texto)
{
    if (texto.trimmed() == QLatin1String(":")) return {};
    return QTime::fromString(texto, QStringLiteral("HH:mm"));
}

} // namespace

TFormCadFuncionario::TFormCadFuncionario(QWidget* owner) : TformPadraoCad(owner)
{
    setObjectName(QStringLiteral("FormCadFuncionario"));
    setWindowTitle(QStringLiteral("Cadastro de Funcionários"));
    // The lists behind the lookups are opened before the controls are bound to them; one that is
    // already open is left as it is.
    for (DataSet* l : {dmCLF->cdsCidade, dmCLF->cdsBairro, dmCLF->cdsEstadoCivil, dmUSR->cdsSetor, dmGER->cdsCentroCusto})
        if (!l->Active()) l->Open();
    // The filter sits on the shared cost-centre dataset, not on this window's lookup, so other
    // users of cdsCentroCusto see the reduced list as well while the window is open. The
    // destructor switches it off again.
    dmGER->cdsCentroCusto->setFilter(QStringLiteral("nivel = 'A' and ativo = 'S'"));
    dmGER->cdsCentroCusto->setFiltered(true);
    DataSet* ds = func();
    if (!ds->Active()) ds->Open();
    setDataSetCadastro(ds);

    auto* abas = new QTabWidget(pnlDados);
    pnlDados->layout()->addWidget(abas);
    auto* pessoais = new QWidget(abas);
    auto* g = new QGridLayout(pessoais);
    auto* f1 = new QFormLayout;
    auto* f2 = new QFormLayout;
    g->addLayout(f1, 0, 0);
    g->addLayout(f2, 0, 1);
    dbeCodigo = edit(pessoais, "dbeCodigo", "ID_FUNCIONARIO");
    // The key is drawn by the dataset on insert, so it is shown here but not typed.
    dbeCodigo->setReadOnly(true);
    SetTag(dbeCodigo, -1);
    dbeNome = edit(pessoais, "dbeNome", "NOME");
    SetTag(dbeNome, 99);
    dbeApelido = edit(pessoais, "dbeApelido", "APELIDO");
    // The dots and the hyphen belong to the text the control returns, which is why dbeCPFExit
    // strips them before checking the digits.
    dbeCPF = edit(pessoais, "dbeCPF", "CPF", QStringLiteral("999.999.999-99;_"));
    dbeRG = edit(pessoais, "dbeRG", "RG");
    dbeOrgExp = edit(pessoais, "dbeOrgExp", "ORGEXP");
    dbeCTPS = edit(pessoais, "dbeCTPS", "CTPS");
    dbeSerie = edit(pessoais, "dbeSerie", "SERIE");
    dbePIS = edit(pessoais, "dbePIS", "PIS");
    dbeCNH = edit(pessoais, "dbeCNH", "CNH");
    // The > in the mask turns the letters to upper case, so typing "ab" gives "AB".
    dbeCategoriaCNH = edit(pessoais, "dbeCategoriaCNH", "CATEGORIACNH", QStringLiteral(">AA;_"));
    dbeVencimentoCNH = edit(pessoais, "dbeVencimentoCNH", "DTVENCIMENTO_CNH");
    dbeNascimento = edit(pessoais, "dbeNascimento", "DTNASCIMENTO");
    dblNatural = lookup(pessoais, "dblNatural", "CODNATURAL", dmCLF->cdsCidade, "CODCIDADE");
    dblEstadoCivil = lookup(pessoais, "dblEstadoCivil", "CODESTADOCIVIL", dmCLF->cdsEstadoCivil, "CODESTADOCIVIL");
    dbcSexo = Nomeado(new DBComboBox(pessoais), "dbcSexo");
    // The first list holds the captions and the second the codes kept in SEXO, matched by
    // position: "Masculino" goes with M. Keep both lists in the same order.
    dbcSexo->setItens({QStringLiteral("Masculino"), QStringLiteral("Feminino")}, {QStringLiteral("M"), QStringLiteral("F")});
    dbcSexo->setCampo(ds, QStringLiteral("SEXO"));
    dbePai = edit(pessoais, "dbePai", "PAI");
    dbeMae = edit(pessoais, "dbeMae", "MAE");
    f1->addRow(QStringLiteral("Código"), dbeCodigo);
    f1->addRow(QStringLiteral("Nome"), dbeNome);
    f1->addRow(QStringLiteral("Apelido"), dbeApelido);
    f1->addRow(QStringLiteral("CPF"), dbeCPF);
    f1->addRow(QStringLiteral("RG"), dbeRG);
    f1->addRow(QStringLiteral("Org.Exp."), dbeOrgExp);
    f1->addRow(QStringLiteral("CTPS"), dbeCTPS);
    f1->addRow(QStringLiteral("Série"), dbeSerie);
    f1->addRow(QStringLiteral("PIS"), dbePIS);
    f2->addRow(QStringLiteral("CNH"), dbeCNH);
    f2->addRow(QStringLiteral("Categoria"), dbeCategoriaCNH);
    f2->addRow(QStringLiteral("Venc.CNH"), dbeVencimentoCNH);
    f2->addRow(QStringLiteral("Dt.Nascimento"), dbeNascimento);
    // One variable serves all the lookup buttons: ComBotao hands the new button back in b and the
    // next call replaces it. Each ligaBotao must therefore follow its own ComBotao directly, or
    // the action would be tied to another lookup's button.
    QPushButton* b = nullptr;
    f2->addRow(QStringLiteral("Naturalidade"), CadastrosAuxiliares::ComBotao(dblNatural, b, QStringLiteral("Cadastro de Cidades")));
    ligaBotao(dblNatural, b, [] { escolheCidade(QStringLiteral("CODNATURAL")); });
    f2->addRow(QStringLiteral("Estado Civil"), dblEstadoCivil);
    f2->addRow(QStringLiteral("Sexo"), dbcSexo);
    f2->addRow(QStringLiteral("Pai"), dbePai);
    f2->addRow(QStringLiteral("Mãe"), dbeMae);
    // The photo beside the personal data.
    auto* foto = new QVBoxLayout;
    imgFoto = Nomeado(new QLabel(pessoais), "imgFoto");
    // carregaFoto scales the stored picture to this same 133 x 219, so change both places
    // together.
    imgFoto->setFixedSize(133, 219);
    imgFoto->setFrameShape(QFrame::Box);
    imgFoto->setAlignment(Qt::AlignCenter);
    btnFoto = CriaBotao(pessoais, "btnFoto", QStringLiteral("Foto"), [this] { carregaFoto(); });
    // The photo is cleared in the pending row only, so Cancel brings it back. The redraw is called
    // by hand because the connections made further down redraw it on row moves and reloads, not
    // when a field changes.
    btnLimpaFoto = CriaBotao(pessoais, "btnLimpaFoto", QStringLiteral("Limpar"), [this] {
        if (func()->emEdicao()) func()->FieldByName(QStringLiteral("FOTO")).Clear();
        mostraFoto();
    });
    foto->addWidget(imgFoto);
    foto->addWidget(btnFoto);
    foto->addWidget(btnLimpaFoto);
    foto->addStretch();
    g->addLayout(foto, 0, 2);
    abas->addTab(pessoais, QStringLiteral("Dados Pessoais"));

    auto* endereco = new QWidget(abas);
    auto* fe = new QFormLayout(endereco);
    dbeLogradouro = edit(endereco, "dbeLogradouro", "LOGRADOURO");
    dbeNumero = edit(endereco, "dbeNumero", "NUMERO");
    dbeComplemento = edit(endereco, "dbeComplemento", "COMPLEMENTO");
    dbeCEP = edit(endereco, "dbeCEP", "CEP", QStringLiteral("99999-999;_"));
    dblBairro = lookup(endereco, "dblBairro", "CODBAIRRO", dmCLF->cdsBairro, "CODBAIRRO");
    dblCidade = lookup(endereco, "dblCidade", "CODCIDADE", dmCLF->cdsCidade, "CODCIDADE");
    dbeTelefone = edit(endereco, "dbeTelefone", "TELEFONE", QStringLiteral("(99)9999-9999;_"));
    dbeCelular = edit(endereco, "dbeCelular", "CELULAR", QStringLiteral("(99)9999-9999;_"));
    dbcCamisa = Nomeado(new DBComboBox(endereco), "dbcCamisa");
    dbcCamisa->setItens({QStringLiteral("PP"), QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG"),
                         QStringLiteral("EG")});
    dbcCamisa->setCampo(ds, QStringLiteral("CAMISA"));
    dbeManequim = edit(endereco, "dbeManequim", "MANEQUIM");
    dbeSapato = edit(endereco, "dbeSapato", "SAPATO");
    fe->addRow(QStringLiteral("Logradouro"), dbeLogradouro);
    fe->addRow(QStringLiteral("Número"), dbeNumero);
    fe->addRow(QStringLiteral("Complemento"), dbeComplemento);
    fe->addRow(QStringLiteral("CEP"), dbeCEP);
    fe->addRow(QStringLiteral("Bairro"), CadastrosAuxiliares::ComBotao(dblBairro, b, QStringLiteral("Cadastro de Bairros")));
    ligaBotao(dblBairro, b, [] {
        CadastrosAuxiliares::Escolhe(QStringLiteral("actCadBairroExecute"), *func(), QStringLiteral("CODBAIRRO"), QStringLiteral("CODBAIRRO"));
    });
    fe->addRow(QStringLiteral("Cidade"), CadastrosAuxiliares::ComBotao(dblCidade, b, QStringLiteral("Cadastro de Cidades")));
    ligaBotao(dblCidade, b, [] { escolheCidade(QStringLiteral("CODCIDADE")); });
    fe->addRow(QStringLiteral("Telefone"), dbeTelefone);
    fe->addRow(QStringLiteral("Celular"), dbeCelular);
    fe->addRow(QStringLiteral("Camisa"), dbcCamisa);
    fe->addRow(QStringLiteral("Manequim"), dbeManequim);
    fe->addRow(QStringLiteral("Sapato"), dbeSapato);
    abas->addTab(endereco, QStringLiteral("Endereço"));

    auto* trabalho = new QWidget(abas);
    auto* ft = new QFormLayout(trabalho);
    dbeCargo = edit(trabalho, "dbeCargo", "CARGO");
    dbeSalario = edit(trabalho, "dbeSalario", "SALARIO");
    dbeAbono = edit(trabalho, "dbeAbono", "ABONO");
    dbeComissaoPeca = edit(trabalho, "dbeComissaoPeca", "COMISSAOPECA");
    dbeComissaoServico = edit(trabalho, "dbeComissaoServico", "COMISSAOSERVICO");
    dbeCustoHomemHora = edit(trabalho, "dbeCustoHomemHora", "CUSTO_HOMEM_HORA");
    dbeAdmissao = edit(trabalho, "dbeAdmissao", "DTADMISSAO");
    dbeDemissao = edit(trabalho, "dbeDemissao", "DTDEMISSAO");
    // Clears the date in the pending row; the readmission takes effect when the record is saved.
    btnReadmite = CriaBotao(trabalho, "btnReadmite", QStringLiteral("X"), [] {
        if (func()->emEdicao()) func()->FieldByName(QStringLiteral("DTDEMISSAO")).Clear();
    });
    SetHint(btnReadmite, QStringLiteral("Limpar a data de demissão (readmissão)"));
    auto* demissao = new QHBoxLayout;
    demissao->addWidget(dbeDemissao);
    demissao->addWidget(btnReadmite);
    dblCentroCusto = lookup(trabalho, "dblCentroCusto", "CODCENTROCUSTO", dmGER->cdsCentroCusto, "CODCENTROCUSTO");
    dblSetor = lookup(trabalho, "dblSetor", "CODSETOR", dmUSR->cdsSetor, "CODSETOR");
    dbeOperadorECF = edit(trabalho, "dbeOperadorECF", "OPERADOR_ECF");
    dbeVendedorECF = edit(trabalho, "dbeVendedorECF", "VENDEDOR_ECF");
    // The front end finds its operators and sellers by these numbers.
    for (DBEdit* e : {dbeOperadorECF, dbeVendedorECF})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), e));
    dbmObservacao = Nomeado(new DBMemo(trabalho), "dbmObservacao");
    dbmObservacao->setCampo(ds, QStringLiteral("OBSERVACAO"));
    ft->addRow(QStringLiteral("Cargo"), dbeCargo);
    ft->addRow(QStringLiteral("Salário"), dbeSalario);
    ft->addRow(QStringLiteral("Abono"), dbeAbono);
    ft->addRow(QStringLiteral("Comissão Peças %"), dbeComissaoPeca);
    ft->addRow(QStringLiteral("Comissão Serviços %"), dbeComissaoServico);
    ft->addRow(QStringLiteral("Custo Homem/Hora"), dbeCustoHomemHora);
    ft->addRow(QStringLiteral("Admissão"), dbeAdmissao);
    ft->addRow(QStringLiteral("Demissão"), demissao);
    ft->addRow(QStringLiteral("Centro de Custo"), CadastrosAuxiliares::ComBotao(dblCentroCusto, b, QStringLiteral("Cadastro de Centro de Custos")));
    ligaBotao(dblCentroCusto, b, [] { abreCentrosCusto(); });
    ft->addRow(QStringLiteral("Setor"), CadastrosAuxiliares::ComBotao(dblSetor, b, QStringLiteral("Cadastro de Setores")));
    // ligaBotao also registers this action for F10, but the insert that follows replaces that
    // entry, as a QHash keeps one value per key. The button thus opens the sectors and F10 the
    // cost centres. The insert must stay after this call, or F10 would open the sectors too.
    ligaBotao(dblSetor, b, [] {
        CadastrosAuxiliares::Escolhe(QStringLiteral("Setores1Click"), *func(), QStringLiteral("CODSETOR"), QStringLiteral("CODSETOR"));
    });
    // F10 in the sector opens the cost centres, as in the cost centre itself.
    m_f10.insert(dblSetor, [] { abreCentrosCusto(); });
    ft->addRow(QStringLiteral("Oper.ECF"), dbeOperadorECF);
    ft->addRow(QStringLiteral("Vend.ECF"), dbeVendedorECF);
    ft->addRow(QStringLiteral("Observação"), dbmObservacao);
    abas->addTab(trabalho, QStringLiteral("Dados Funcionais"));

    // The window's own toolbar and the search panel.
    auto* barra = new QHBoxLayout;
    btnDependentes = CriaBotao(this, "btnDependentes", QStringLiteral("&Dependentes"), [this] { btnDependentesClick(); });
    btnHorario = CriaBotao(this, "btnHorario", QStringLiteral("&Horário"), [this] { btnHorarioClick(); });
    btnRotas = CriaBotao(this, "btnRotas", QStringLiteral("&Rotas"), [this] { btnRotasClick(); });
    btnSetores = CriaBotao(this, "btnSetores", QStringLiteral("Setores"), [this] { btnSetoresClick(); });
    btnBiometria = CriaBotao(this, "btnBiometria", QStringLiteral("Biometria"), [this] { btnBiometriaClick(); });
    for (QPushButton* x : {btnDependentes, btnHorario, btnRotas, btnSetores, btnBiometria}) barra->addWidget(x);
    barra->addStretch();
    auto* localizar = new QGroupBox(QStringLiteral("Localizar por"), this);
    auto* ll = new QHBoxLayout(localizar);
    rbCodigo = Nomeado(new QRadioButton(QStringLiteral("Código"), localizar), "rbCodigo");
    rbNome = Nomeado(new QRadioButton(QStringLiteral("Nome do funcionário"), localizar), "rbNome");
    rbNome->setChecked(true);
    edtLocalizar = Nomeado(new QLineEdit(localizar), "edtLocalizar");
    ll->addWidget(rbCodigo);
    ll->addWidget(rbNome);
    ll->addWidget(edtLocalizar, 1);
    // Switching the criterion empties the search, since text typed as a name makes no sense as a
    // code. Clearing fires textChanged with an empty text, which edtLocalizarChange ignores, so
    // the current row stays where it is.
    for (QRadioButton* r : {rbCodigo, rbNome})
        connect(r, &QRadioButton::clicked, this, [this] {
            edtLocalizar->clear();
            edtLocalizar->setFocus();
        });
    connect(edtLocalizar, &QLineEdit::textChanged, this, [this](const QString& t) { ExecutaAcao([&] { edtLocalizarChange(t); }); });
    barra->addWidget(localizar, 1);
    // Position 1 puts the bar right below the first item of the base window's layout; a layout
    // that is not vertical gets it appended instead.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(1, barra);
    else layout()->addItem(barra);

    connect(dbeCPF, &QLineEdit::editingFinished, this, [this] { dbeCPFExit(); });
    // Passing this as context ends these connections together with the window, which matters
    // because the dataset belongs to dmUSR and can outlive it.
    connect(ds, &DataSet::estadoMudou, this, [this] { Botoes(); });
    connect(ds, &DataSet::rolou, this, [this] { mostraFoto(); });
    connect(ds, &DataSet::recarregado, this, [this] { mostraFoto(); Botoes(); });

    // On a reader workstation the identification index is rebuilt each time the window opens, so
    // it takes in the prints stored since the last time. Elsewhere the button stays hidden and the
    // reader is not touched.
    const bool biometrico = TerminalBiometrico();
    btnBiometria->setVisible(biometrico);
    if (biometrico) {
        setWindowTitle(windowTitle() + QStringLiteral(" - BSP Version : v") + LeitoresBiometricos::atual().versao());
        IndexaDigitais(LeitoresBiometricos::atual());
    }
    resize(900, 540);
    // The dataset was opened before its signals were connected, so the first photo and button
    // states have to be set by hand.
    mostraFoto();
    Botoes();
}

// The dataset is shared, so a change still pending when the window closes is cancelled rather than
// left open for the next user of the dataset. The pointer tests cover a data module that is
// already gone.
TFormCadFuncionario::~TFormCadFuncionario()
{
    if (dmUSR && func()->emEdicao()) func()->Cancel();
    if (dmGER) dmGER->cdsCentroCusto->setFiltered(false);
}

// Registers one action twice: for the button's click and, keyed by the lookup widget, for F10 in
// eventFilter. The click handler must take its copy before acao is moved into the table, since the
// moved-from function can no longer be relied on.
void TFormCadFuncionario::ligaBotao(QWidget* lookup, QPushButton* botao, std::function<void()> acao)
{
    connect(botao, &QPushButton::clicked, this, [acao] { ExecutaAcao(acao); });
    m_f10.insert(lookup, std::move(acao));
    lookup->installEventFilter(this);
}

// Runs the action registered for the widget that has the focus and returns true, so F10 goes no
// further. Other keys, and F10 in a widget without an entry, pass on to the base window.
bool TFormCadFuncionario::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10) {
        const auto acao = m_f10.constFind(alvo);
        if (acao != m_f10.constEnd()) {
            ExecutaAcao(*acao);
            return true;
        }
    }
    return TformPadraoCad::eventFilter(alvo, e);
}

// Sets the controls for three situations: editing, browsing a row, and neither, when the dataset
// is closed or empty. In the last one both flags are false, so the companion buttons, the search
// and the photo buttons are all disabled. The companions must stay off during an edit because the
// hours dialog and the enrolment call Post themselves and would save the half-finished record with
// their own change.
void TFormCadFuncionario::Botoes()
{
    AtualizaBotoes();
    const bool editando = func()->emEdicao();
    const bool navegando = !editando && func()->Active() && !func()->IsEmpty();
    for (QPushButton* x : {btnDependentes, btnHorario, btnRotas, btnSetores, btnBiometria}) x->setEnabled(navegando);
    edtLocalizar->setEnabled(navegando);
    for (QPushButton* x : {btnFoto, btnLimpaFoto, btnReadmite}) x->setEnabled(editando);
    ColoreCampos(pnlDados, editando ? CorEdicao : CorNavegacao);
}

// The base handler runs first and may already have put the dataset in insert state; the test keeps
// a second Append from following. The change, save and cancel handlers use the same pattern.
void TFormCadFuncionario::btnNovoClick()
{
    TformPadraoCad::btnNovoClick();
    if (!func()->emEdicao()) func()->Append();
    Botoes();
    dbeNome->setFocus();
}

void TFormCadFuncionario::btnAlterarClick()
{
    TformPadraoCad::btnAlterarClick();
    if (!func()->emEdicao()) func()->Edit();
    Botoes();
    dbeNome->setFocus();
}

void TFormCadFuncionario::btnSalvarClick()
{
    // Post is skipped when the base handler has already ended the edit.
    TformPadraoCad::btnSalvarClick();
    if (func()->emEdicao()) func()->Post();
    Botoes();
}

void TFormCadFuncionario::btnCancelarClick()
{
    TformPadraoCad::btnCancelarClick();
    if (func()->emEdicao()) func()->Cancel();
    Botoes();
}

// Unlike the other button handlers, this one does not call the base handler: it shows the refusal
// and leaves the row alone.
void TFormCadFuncionario::btnExcluirClick()
{
    Dialogos::Mensagem(QStringLiteral("Exclusão não autorizada!"));
    Botoes();
}

// Checks the digits only, so "111.222.333-44" is passed on as "11122233344". A blank CPF is
// accepted: its mask leaves just punctuation, which strips to an empty text. Nothing is checked
// while browsing.
void TFormCadFuncionario::dbeCPFExit()
{
    QString cpf = dbeCPF->text();
    cpf.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (!cpf.isEmpty() && func()->emEdicao()) ValidaCPF(cpf);
}

// Runs at each change of the search text, so typing 125 as a code looks for 1, then 12, then 125.
// By code the text must be a whole number that fits an int; letters or a larger number bring the
// message and empty the field. That clear calls this method again with an empty text, which
// returns at once.
void TFormCadFuncionario::edtLocalizarChange(const QString& texto)
{
    if (texto.isEmpty()) return;
    if (rbCodigo->isChecked()) {
        bool ok = false;
        const int id = texto.toInt(&ok);
        if (!ok) {
            Dialogos::Mensagem(QStringLiteral("\"%1\" não é um número inteiro válido!").arg(texto), QStringLiteral("Erro"),
                               Dialogos::Icone::Erro);
            edtLocalizar->clear();
            return;
        }
        func()->Locate(QStringLiteral("ID_FUNCIONARIO"), id);
    } else {
        func()->Locate({QStringLiteral("NOME")}, {texto}, true, true);
    }
}

namespace {
// The companion datasets hold the rows of one staff member at a time, so they are reopened for the
// current one before the grid shows them; otherwise the grid would list whoever was loaded last.
void abreCompanheiro(DataSet* ds, const QString& legenda)
{
    dmUSR->AbreCompanheiros(int(func()->FieldByName(QStringLiteral("ID_FUNCIONARIO")).AsInteger()));
    AbreCadGrid(legenda, ds);
}
} // namespace

void TFormCadFuncionario::btnDependentesClick()
{
    // The kinship register is opened beforehand for the dependants' kinship. Without dmCNF this
    // step is skipped and the grid still opens.
    if (dmCNF && !dmCNF->cdsParentesco->Active()) dmCNF->cdsParentesco->Open();
    abreCompanheiro(dmUSR->cdsFunc_Dependente, QStringLiteral("Cadastro de Dependentes"));
}

void TFormCadFuncionario::btnRotasClick()
{
    if (!dmUSR->cdsRota->Active()) dmUSR->cdsRota->Open();
    abreCompanheiro(dmUSR->cdsFunc_Rota, QStringLiteral("Rotas do Funcionário"));
}

void TFormCadFuncionario::btnSetoresClick()
{
    abreCompanheiro(dmUSR->cdsFunc_Setor, QStringLiteral("Setores do Funcionário"));
}

void TFormCadFuncionario::btnHorarioClick()
{
    AbreFormModal<TformCadHorario>(this);
    // The dialog edits the same current row, so the button states are worked out again after it
    // closes.
    Botoes();
}

// Enrolment goes through sensor, identification index and staff row, in that order, and stops with
// a message at the first reader call that does not return 0. The row is changed only after the
// index has accepted the template, so a failed reading leaves the stored fingerprint as it was.
// Botoes enables the button only while browsing a row, so the Edit and Post here carry no other
// pending change.
void TFormCadFuncionario::btnBiometriaClick()
{
    LeitorBiometrico& leitor = LeitoresBiometricos::atual();
    const int id = int(func()->FieldByName(QStringLiteral("ID_FUNCIONARIO")).AsInteger());
    if (leitor.abre() != 0) {
        Dialogos::Mensagem(QStringLiteral("Falha ao abrir o sensor biométrico !"));
        return;
    }
    const LeitorBiometrico::Leitura l = leitor.cadastra(id);
    // The sensor is closed before the result is looked at, so a failed reading does not leave it
    // open.
    leitor.fecha();
    if (l.erro != 0) {
        Dialogos::Mensagem(QStringLiteral("Registro falhou!"));
        return;
    }
    if (leitor.adicionaModelo(l.modelo, id) != 0) {
        Dialogos::Mensagem(QStringLiteral("Falha na gravação!"));
        return;
    }
    func()->Edit();
    func()->FieldByName(QStringLiteral("BIOMETRIA")).SetValue(l.modelo);
    func()->Post();
    Dialogos::Mensagem(QStringLiteral("Leitura biométrica gravada com sucesso!"));
    Botoes();
}

// An empty register, a row without a photo and bytes that are not a readable image all leave the
// pixmap null, and the label is then blanked instead of keeping the previous person's picture. The
// picture is stretched to the label without keeping its proportions.
void TFormCadFuncionario::mostraFoto()
{
    QPixmap p;
    if (func()->Active() && !func()->IsEmpty()) p.loadFromData(func()->FieldByName(QStringLiteral("FOTO")).Value().toByteArray());
    imgFoto->setPixmap(p.isNull() ? QPixmap() : p.scaled(imgFoto->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Stores a reduced copy of the chosen picture, not the file itself: an 800 x 600 PNG becomes a 133
// x 219 JPEG, with its proportions changed. The bytes stay in the pending row until it is saved.
// Outside an edit, or when the file choice is cancelled, nothing changes.
void TFormCadFuncionario::carregaFoto()
{
    if (!func()->emEdicao()) return;
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Foto"), QString(),
                                                         QStringLiteral("Imagens (*.jpg *.jpeg *.bmp *.png)"));
    if (arquivo.isEmpty()) return;
    QImage img(arquivo);
    if (img.isNull()) {
        Dialogos::MostraErro(QStringLiteral("Não foi possível ler a imagem."));
        return;
    }
    // The buffer writes straight into bytes, so the array must outlive it and holds the complete
    // JPEG once save returns.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.scaled(133, 219, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buf, "JPG");
    func()->FieldByName(QStringLiteral("FOTO")).SetValue(bytes);
    mostraFoto();
}

// --- working hours ---------------------------------------------------------------------------

TformCadHorario::TformCadHorario(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCadHorario"));
    setWindowTitle(QStringLiteral("Horário de Trabalho"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    // This table builds the six fields: each entry gives the member to fill, the object name, the
    // caption and the staff column. Its order is also the order of m_edits, and so the path that
    // Enter and the arrow keys follow.
    const struct {
        QLineEdit** e;
        const char* nome;
        const char* rotulo;
        const char* campo;
    } campos[] = {{&edtEntrada1, "edtEntrada1", "1ª Entrada", "HRENTRADA1"},      {&edtSaida1, "edtSaida1", "1ª Saída", "HRSAIDA1"},
                  {&edtEntrada2, "edtEntrada2", "2ª Entrada", "HRENTRADA2"},      {&edtSaida2, "edtSaida2", "2ª Saida", "HRSAIDA2"},
                  {&edtEntradaSabado, "edtEntradaSabado", "Entrada Sábado", "HRENTRADAS"}, {&edtSaidaSabado, "edtSaidaSabado", "Saída Sábado", "HRSAIDAS"}};
    for (const auto& c : campos) {
        auto* e = Nomeado(new QLineEdit(this), c.nome);
        e->setInputMask(QStringLiteral("99:99;_"));
        const QTime t = func()->FieldByName(QLatin1String(c.campo)).AsTime();
        // A column without a time leaves the field blank, so it is not shown as 00:00.
        if (t.isValid()) e->setText(t.toString(QStringLiteral("HH:mm")));
        // The column name travels with the control, so btnSalvarClick can write each time back
        // without this table.
        e->setProperty("campo", QLatin1String(c.campo));
        e->installEventFilter(this);
        f->addRow(QString::fromUtf8(c.rotulo), e);
        *c.e = e;
        m_edits << e;
    }
    const BotoesGravacao botoes = AdicionaSalvarCancelar(this, v, [this] { btnSalvarClick(); }, [this] { btnCancelarClick(); });
    btnSalvar = botoes.salvar;
    btnCancelar = botoes.cancelar;
    LigaCalculadora(this);
    edtEntrada1->setFocus();
}

void TformCadHorario::btnSalvarClick()
{
    // All six fields are checked before the row is touched, so one bad time stops the save with
    // nothing written. A blank field passes, as its text is just ":"; "25:10" and a half-typed
    // "07:" are refused and get the focus.
    for (QLineEdit* e : m_edits) {
        const QString texto = e->text();
        const QTime t = horaDoTexto(texto);
        if (!t.isValid() && texto.trimmed() != QLatin1String(":")) {
            e->setFocus();
            Dialogos::MostraErro(QStringLiteral("Horário inválido: ") + texto);
            Abort();
        }
    }
    func()->Edit();
    for (QLineEdit* e : m_edits) {
        const QTime t = horaDoTexto(e->text());
        Campo& c = func()->FieldByName(e->property("campo").toString());
        // A blank field empties the column, while 00:00 is a valid time and is stored as midnight.
        if (t.isValid()) c.SetValue(t);
        else c.Clear();
    }
    func()->Post();
    accept();
}

void TformCadHorario::btnCancelarClick()
{
    // The row enters edit only during a save, so this matters when a save stopped between Edit and
    // Post; the pending times are then dropped.
    if (func()->emEdicao()) func()->Cancel();
    reject();
}

// Makes the six fields work like a list: Enter and Down go forward, Up goes back and stays put on
// the first field. These keys and Escape are consumed here because QDialog would otherwise press
// its default button on Enter and close on Escape. Escape instead blanks the field, which the next
// save stores as no time.
bool TformCadHorario::eventFilter(QObject* alvo, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(alvo);
    if (edit && e->type() == QEvent::KeyPress) {
        const int i = int(m_edits.indexOf(edit));
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Escape:
            edit->clear();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // From the last field, index 5 of 6, the test 6 < 6 fails and the focus goes to the
            // save button.
            if (i + 1 < m_edits.size()) m_edits[i + 1]->setFocus();
            else btnSalvar->setFocus();
            return true;
        case Qt::Key_Up:
            if (i > 0) m_edits[i - 1]->setFocus();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(alvo, e);
}
