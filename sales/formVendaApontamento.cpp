/*
 * Windows for time entries on service orders and for customer arrivals, with the functions that
 * open them and the list of open entries. A window works on its own copy of the record;
 * TformVendaApontamento::Salvar reads the boxes into a second copy and keeps it only once
 * GravaApontamento accepts. AbreApontamento and AbreAtendimento turn the id they get into a new,
 * edited or deleted record and return the id written. The list opened by AbreListaApontamentos
 * runs in the generic grid window, whose buttons are rewired at start-up through an adjustment
 * found by the data set's name.
 */
#include "sales/formVendaApontamento.h"

#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/formPrincipal.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/reports/formVendaRelApontamento.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

namespace {

// Used both to fill the boxes and to read them back, so the two formats must keep the shape of the
// input masks below.
const QString FormatoDataApontamento = QStringLiteral("dd/MM/yyyy");
const QString FormatoHoraApontamento = QStringLiteral("hh:mm");

// The mask keeps the slashes in place and admits digits only. It does not check the date itself:
// 99/99/9999 can be typed, and leDataApontamento turns it down.
QLineEdit* campoDataApontamento(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    return e;
}

QLineEdit* campoHoraApontamento(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setInputMask(QStringLiteral("99:99;_"));
    return e;
}

// A date or time box read back: empty when nothing was typed; false when what was typed is no date
// or time.
bool leDataApontamento(const QLineEdit* e, QDate& data)
{
    data = {};
    // An untouched masked box still returns its separators, "//", so they are removed before the
    // test for emptiness.
    if (QString(e->text()).remove(QLatin1Char('/')).trimmed().isEmpty()) return true;
    data = QDate::fromString(e->text(), FormatoDataApontamento);
    // A half-filled date does not match the format and ends here as false.
    return data.isValid();
}

// Works as leDataApontamento does: an empty box gives a null time and true, while "25:00" gives
// false.
bool leHoraApontamento(const QLineEdit* e, QTime& hora)
{
    hora = {};
    if (QString(e->text()).remove(QLatin1Char(':')).trimmed().isEmpty()) return true;
    hora = QTime::fromString(e->text(), FormatoHoraApontamento);
    return hora.isValid();
}

// Creates the two buttons for either window. They come back through the reference parameters into
// that window's own members, so this must run before the members are connected.
QHBoxLayout* rodapeApontamento(QWidget* dono, QPushButton*& salvar, QPushButton*& cancelar)
{
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    salvar = Nomeado(new QPushButton(QStringLiteral("&Salvar"), dono), "btnSalvar");
    cancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), dono), "btnCancelar");
    for (QPushButton* b : {salvar, cancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    return botoes;
}

} // namespace

// --- time entry -----------------------------------------------------------------------------------

TformVendaApontamento::TformVendaApontamento(QWidget* owner, const Apontamento& registro, bool fechamento)
    : QDialog(owner), m_registro(registro)
{
    setObjectName(QStringLiteral("formVendaApontamento"));
    setWindowTitle(QStringLiteral("Apontamento"));
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    eDtInicio = campoDataApontamento(this, "eDtInicio");
    eHrInicio = campoHoraApontamento(this, "eHrInicio");
    eOS = Nomeado(new QLineEdit(this), "eOS");
    eOS->setMaxLength(10);
    lblCliente = Nomeado(new QLabel(this), "lblCliente");
    dblVendedor = Nomeado(new QComboBox(this), "dblVendedor");
    dblSer = Nomeado(new QComboBox(this), "dblSer");
    eDtFim = campoDataApontamento(this, "eDtFim");
    // The end date cannot be typed. It comes from the record or from FechaApontamento, and "Limpa
    // Dt.Fim" empties it.
    eDtFim->setReadOnly(true);
    eHrFim = campoHoraApontamento(this, "eHrFim");
    btnLimpaFim = Nomeado(new QPushButton(QStringLiteral("&Limpa Dt.Fim"), this), "btnLimpaFim");
    btnLimpaFim->setAutoDefault(false);
    f->addRow(QStringLiteral("Dt.Início"), eDtInicio);
    f->addRow(QStringLiteral("Hr.Início"), eHrInicio);
    f->addRow(QStringLiteral("Nº OS"), eOS);
    f->addRow(QStringLiteral("Cliente da OS"), lblCliente);
    f->addRow(QStringLiteral("Produtivo"), dblVendedor);
    f->addRow(QStringLiteral("Serviço"), dblSer);
    f->addRow(QStringLiteral("Dt.Fim"), eDtFim);
    auto* fim = new QHBoxLayout;
    fim->addWidget(eHrFim);
    fim->addWidget(btnLimpaFim);
    f->addRow(QStringLiteral("Hr.Fim"), fim);
    layout->addLayout(f);
    layout->addLayout(rodapeApontamento(this, btnSalvar, btnCancelar));

    // The active employees, and the entry's own employee when dismissed since.
    dblVendedor->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL OR ID_FUNCIONARIO = ? "
                                                "ORDER BY APELIDO"),
                                 {m_registro.idFuncionario});
    while (q.next()) dblVendedor->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    // findData gives -1 for an employee not in the list; qMax turns that into 0, the blank row.
    dblVendedor->setCurrentIndex(qMax(0, dblVendedor->findData(m_registro.idFuncionario)));
    dblVendedor->installEventFilter(this);

    // Must come before the boxes are filled, as they show the end that this puts into m_registro.
    if (fechamento) FechaApontamento(m_registro);
    eDtInicio->setText(m_registro.dtInicio.toString(FormatoDataApontamento));
    eHrInicio->setText(m_registro.hrInicio.toString(FormatoHoraApontamento));
    eDtFim->setText(m_registro.dtFinal.toString(FormatoDataApontamento));
    eHrFim->setText(m_registro.hrFinal.toString(FormatoHoraApontamento));
    mostraOrdem();
    // Has to follow mostraOrdem, which fills the list of services this searches.
    dblSer->setCurrentIndex(qMax(0, dblSer->findData(m_registro.idServicosOs)));

    // editingFinished comes when Enter is pressed or the box loses focus, so the order is looked
    // up once per entry and not at each digit.
    connect(eOS, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { saiOS(); }); });
    // activated fires for a choice made by the user, not for setCurrentIndex, so filling the
    // window does not set off the check on the employee.
    connect(dblVendedor, &QComboBox::activated, this, [this] {
        m_registro.idFuncionario = dblVendedor->currentData().toInt();
        confereFuncionario();
    });
    // Changes the boxes only; m_registro keeps its end until Salvar reads them.
    connect(btnLimpaFim, &QPushButton::clicked, this, [this] {
        eDtFim->clear();
        eHrFim->clear();
    });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Salvar(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    (fechamento ? eHrFim : eDtInicio)->setFocus();
}

// Shows the order of m_registro and offers that order's services. Refilling leaves the blank row
// current, so a caller that wants a service selected does so afterwards, as the constructor does.
void TformVendaApontamento::mostraOrdem()
{
    const auto [numero, cliente] = NumeroEClienteDaOrdem(m_registro.idMovimento);
    eOS->setText(numero);
    lblCliente->setText(cliente);
    dblSer->clear();
    dblSer->addItem(QString(), 0);
    for (const auto& [id, descricao] : ServicosDaOrdem(m_registro.idMovimento)) dblSer->addItem(descricao, id);
}

// Turns the typed number into an order and shows it.
void TformVendaApontamento::saiOS()
{
    const QString numero = eOS->text().trimmed();
    // Leaving the box with its number unchanged must stop here, since going on would clear the
    // chosen service.
    if (numero.isEmpty() || numero == NumeroEClienteDaOrdem(m_registro.idMovimento).first) return;
    const int ordem = OrdemDoNumero(numero);
    if (ordem < 1) {
        Dialogos::Mensagem(QStringLiteral("OS não encontrada!"));
        eOS->setFocus();
        return;
    }
    m_registro.idMovimento = ordem;
    // A service belongs to its order, so the one chosen for the previous order cannot be kept.
    m_registro.idServicosOs = 0;
    mostraOrdem();
    confereFuncionario();
}

// Both callers ignore the result, so this warns and moves the focus but undoes neither the
// employee nor the order. The entry's own id goes into the query along with the employee and the
// order.
bool TformVendaApontamento::confereFuncionario()
{
    if (eOS->text().trimmed().isEmpty() || !FuncionarioApontadoEmOutraOS(m_registro.idFuncionario, m_registro.idMovimento, m_registro.id))
        return true;
    Dialogos::Mensagem(QStringLiteral("Funcionário já apontado para outra OS!"));
    eOS->setFocus();
    return false;
}

// Works on a copy, so a failed check or a refusal leaves m_registro as it was and the window open.
void TformVendaApontamento::Salvar()
{
    Apontamento a = m_registro;
    a.idFuncionario = dblVendedor->currentData().toInt();
    a.idServicosOs = dblSer->currentData().toInt();
    // An empty box reads as true with a null date, hence the second test: the start date is
    // required.
    if (!leDataApontamento(eDtInicio, a.dtInicio) || !a.dtInicio.isValid()) {
        Dialogos::Mensagem(QStringLiteral("Data de início inválida!"));
        eDtInicio->setFocus();
        return;
    }
    // The start time may be left empty; only text that is no time is refused.
    if (!leHoraApontamento(eHrInicio, a.hrInicio)) {
        Dialogos::Mensagem(QStringLiteral("Hora de início inválida!"));
        eHrInicio->setFocus();
        return;
    }
    // Empty end boxes pass as null values, which is how an entry is saved without an end.
    if (!leDataApontamento(eDtFim, a.dtFinal) || !leHoraApontamento(eHrFim, a.hrFinal)) {
        Dialogos::Mensagem(QStringLiteral("Hora final inválida!"));
        eHrFim->setFocus();
        return;
    }
    // saiOS returns early on an empty number and leaves the old order in m_registro, so it is
    // dropped from the copy here.
    if (eOS->text().trimmed().isEmpty()) a.idMovimento = 0;
    const RecusaVenda r = GravaApontamento(a);
    if (!r.mensagem.isEmpty()) {
        // The focus depends on the wording: a message containing "OS", in capitals, leads to the
        // order number, and other messages lead to the end time.
        Dialogos::Mensagem(r.mensagem);
        (r.mensagem.contains(QStringLiteral("OS")) ? eOS : eHrFim)->setFocus();
        return;
    }
    // Kept for AbreApontamento, which returns registro().id after the window closes.
    m_registro = a;
    accept();
}

bool TformVendaApontamento::eventFilter(QObject* alvo, QEvent* e)
{
    // Backspace or Delete in "Produtivo" leaves it without an employee.
    if (alvo == dblVendedor && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Delete) {
            // setCurrentIndex does not emit activated, so the employee in m_registro has to be
            // cleared by hand as well.
            dblVendedor->setCurrentIndex(0);
            m_registro.idFuncionario = 0;
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TformVendaApontamento::keyPressEvent(QKeyEvent* e)
{
    // Enter walks through the boxes like Tab and never reaches QDialog, which would look for a
    // default button to press.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- attendance -----------------------------------------------------------------------------------

TformVendaAtendimento::TformVendaAtendimento(QWidget* owner, const Atendimento& registro) : QDialog(owner), m_registro(registro)
{
    setObjectName(QStringLiteral("formVendaAtendimento"));
    setWindowTitle(QStringLiteral("Controle do Atendimento"));
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    eCliente = Nomeado(new QLineEdit(this), "eCliente");
    eCliente->setMaxLength(30);
    eDtChegada = Nomeado(new QLineEdit(m_registro.dtChegada.toString(FormatoDataApontamento), this), "eDtChegada");
    eHrChegada = Nomeado(new QLineEdit(m_registro.hrChegada.toString(FormatoHoraApontamento), this), "eHrChegada");
    for (QLineEdit* e : {eDtChegada, eHrChegada}) {
        e->setReadOnly(true);
        // Without focus the arrival boxes are skipped when Enter moves on. Their values come from
        // the record and are not read back on saving.
        e->setFocusPolicy(Qt::NoFocus);
    }
    f->addRow(QStringLiteral("Cliente"), eCliente);
    f->addRow(QStringLiteral("Dt.Chegada"), eDtChegada);
    f->addRow(QStringLiteral("Hr.Chegada"), eHrChegada);
    layout->addLayout(f);
    layout->addLayout(rodapeApontamento(this, btnSalvar, btnCancelar));
    eCliente->setText(m_registro.nomeCliente);
    connect(btnSalvar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            m_registro.nomeCliente = eCliente->text();
            GravaAtendimento(m_registro);
            // Comes last, so it is not reached if GravaAtendimento throws.
            accept();
        });
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    eCliente->setFocus();
}

void TformVendaAtendimento::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- openers --------------------------------------------------------------------------------------

int AbreApontamento(int id, bool fechamento)
{
    // An id of -7 asks, then deletes entry 7. The result is 0 whether or not the user agreed, so
    // callers cannot tell the two apart by it.
    if (id < 0) {
        if (Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) ExcluiApontamento(-id);
        return 0;
    }
    const std::optional<Apontamento> existente = id > 0 ? LeApontamento(id) : std::nullopt;
    // The entry can be gone by the time it is opened; no window appears then.
    if (id > 0 && !existente) return 0;
    // A new entry is never opened as closing, even when `fechamento` is true, because `existente`
    // is empty for id 0.
    TformVendaApontamento janela(formPrincipal, existente ? *existente : NovoApontamento(), fechamento && existente);
    return Dialogos::Modal(janela) == QDialog::Accepted ? janela.registro().id : 0;
}

// Follows the same id rules as AbreApontamento, with `codigo` as the key returned.
int AbreAtendimento(int id)
{
    if (id < 0) {
        if (Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) ExcluiAtendimento(-id);
        return 0;
    }
    const std::optional<Atendimento> existente = id > 0 ? LeAtendimento(id) : std::nullopt;
    if (id > 0 && !existente) return 0;
    TformVendaAtendimento janela(formPrincipal, existente ? *existente : NovoAtendimento());
    return Dialogos::Modal(janela) == QDialog::Accepted ? janela.registro().codigo : 0;
}

namespace {

// A column the data set lacks is passed over. The titles hold accented letters, hence fromUtf8 for
// them, while the plain field names do with QLatin1String.
void rotulaApontamentos(DataSet& lista)
{
    for (const auto& [campo, titulo] : {std::pair{"NUMERO", "Nº OS"}, {"NOME", "Cliente"}, {"FUNCIONARIO", "Produtivo"}, {"SERVICO", "Serviço"},
                                        {"DTINICIO", "Dt.Início"}, {"HRINICIO", "Hr.Início"}, {"DTFINAL", "Dt.Fim"}, {"HRFINAL", "Hr.Fim"},
                                        {"TEMPOSERVICO", "Tempo Previsto"}})
        if (Campo* c = lista.FindField(QLatin1String(campo))) c->setDisplayLabel(QString::fromUtf8(titulo));
}

// The time-entry list's buttons open the time-entry window; "Alterar" closes the entry at the
// server's time. The list is read again after each and kept on the row.
const bool ajusteListaApontamentos = [] {
    // Registered while the program starts, before any window exists. The key must equal the object
    // name that AbreListaApontamentos gives its data set. The handlers keep references to `ds`, so
    // the data set must outlive the window's buttons.
    TformCadGrid::registraAjuste(QStringLiteral("cdsBuscaAponta"), [](TformCadGrid& janela, DataSet& ds) {
        // Gives 0 for a closed or empty list, which the handlers below take as nothing to do.
        auto atual = [&ds] { return ds.Active() && !ds.IsEmpty() ? int(ds.FieldByName(QStringLiteral("ID_APONTAMENTO")).AsInteger()) : 0; };
        auto abre = [&ds](int id, bool fechamento) {
            const int gravado = AbreApontamento(id, fechamento);
            ds.Refresh();
            rotulaApontamentos(ds);
            // After a cancelled edit of entry 7 `gravado` is 0 and the row sought is 7 again. A
            // delete passes -7, and abs makes the same 7 of it. A cancelled new entry leaves 0,
            // and no row is sought.
            const int manter = gravado > 0 ? gravado : std::abs(id);
            if (manter > 0) ds.Locate(QStringLiteral("ID_APONTAMENTO"), manter);
        };
        // Removes the generic window's own click handlers. This must come before the new
        // connections, because it cuts whatever is connected to the signal at that moment.
        for (QPushButton* b : {janela.btnIncluir, janela.btnAlterar, janela.btnExcluir}) QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        // `abre` is captured by value, as the handlers run long after this function has returned.
        QObject::connect(janela.btnIncluir, &QPushButton::clicked, &janela, [abre] { ExecutaAcao([abre] { abre(0, false); }); });
        QObject::connect(janela.btnAlterar, &QPushButton::clicked, &janela, [abre, atual] {
            if (atual() > 0) ExecutaAcao([abre, atual] { abre(atual(), true); });
        });
        // The minus sign is what makes AbreApontamento delete.
        QObject::connect(janela.btnExcluir, &QPushButton::clicked, &janela, [abre, atual] {
            if (atual() > 0) ExecutaAcao([abre, atual] { abre(-atual(), false); });
        });
        janela.defineImpressaoPropria([&janela] { AbreRelatorioApontamento(&janela); });
    });
    return true;
}();

} // namespace

void AbreListaApontamentos()
{
    // Reads entries without an end, so one that has been closed drops out at the next Refresh.
    DataSet lista(dmSYS->SQLConn, QStringLiteral("SELECT * FROM VW_APONTAMENTO WHERE DTFINAL IS NULL ORDER BY DTINICIO, HRINICIO"));
    lista.setObjectName(QStringLiteral("cdsBuscaAponta"));
    lista.Open();
    rotulaApontamentos(lista);
    AbreCadGrid(QStringLiteral("Apontamento"), &lista);
}
