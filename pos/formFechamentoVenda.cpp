/*
 * Builds the payment window of an open sale and turns its adjustments and payment amounts into
 * what the customer owes, the change and an issued NFC-e. The first showing fixes the base total.
 * Each confirmed discount or surcharge is worked out from that base and sets the amount payable,
 * which the payment buttons and the change calculation then read. The amounts live as text in the
 * fields and are parsed when an action needs them, so a bad text stops that action by exception.
 * The conclusion runs in a fixed order: NFC-e, change, stock window, then the sale screen's own
 * closing.
 */
#include "pos/formFechamentoVenda.h"

#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "pos/GanchosECF.h"
#include "pos/Gravando.h"
#include "pos/PagamentoECF.h"
#include "pos/dmECF2.h"
#include "pos/formConfiguracaoNFCe.h"
#include "pos/formEstoqueReprocessaSaldo.h"
#include "pos/formPrincipal.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace Ecf {

namespace {

// Resets a payment or adjustment field that is not in use; it has to stay a text that numero() can
// parse, because the fields are read back as amounts.
const QString kZero = QStringLiteral("0,00");

QString mostrado(Currency v) { return FormataFloat(QStringLiteral("###.00"), v); }

// The general number format: no thousands separator, no trailing zeros ("7,5", "42").
QString geral(Currency v)
{
    // Starts from four decimals and strips from the right: "7,5000" becomes "7,5", and "42,0000"
    // loses its zeros and then the comma. The test for a comma ends the loop there, so "40,0000"
    // stops at "40" and does not shrink to "4".
    QString t = v.formatado(4, false);
    while (t.contains(QLatin1Char(',')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char(','))))
        t.chop(1);
    return t;
}

// The amount of a field; a text that is not a number stops the action with the conversion error.
Currency numero(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    const std::optional<Currency> v = Currency::deTexto(t);
    if (!v) throw std::runtime_error(QStringLiteral("'%1' não é um valor numérico válido").arg(e->text()).toStdString());
    return *v;
}

// Same rule for amounts kept as text outside a field, such as m_totalBase and m_totalAPagar.
Currency numero(const QString& t)
{
    const std::optional<Currency> v = Currency::deTexto(t.trimmed());
    if (!v) throw std::runtime_error(QStringLiteral("'%1' não é um valor numérico válido").arg(t).toStdString());
    return *v;
}

QLineEdit* valor(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(kZero, pai);
    e->setObjectName(QLatin1String(nome));
    e->setAlignment(Qt::AlignRight);
    // The validator keeps out signs, points and letters while typing, but still lets through an
    // empty text or "1,2,3". Whether the text is an amount is decided by numero() when it is read.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), e));
    return e;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // In a QDialog push buttons are auto-default, so Enter in a field could press one. Turning
    // that off leaves Enter free for the preview in eventFilter.
    b->setAutoDefault(false);
    return b;
}

QRadioButton* opcao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* r = new QRadioButton(texto, pai);
    r->setObjectName(QLatin1String(nome));
    return r;
}

} // namespace

TformFechamentoVenda::TformFechamentoVenda(TformPrincipal& tela, Currency desconto, Currency dinheiro, QWidget* parent)
    : QDialog(parent), m_tela(tela)
{
    setObjectName(QStringLiteral("formFechamentoVenda"));
    setWindowTitle(QStringLiteral("Fechamento da NFCe"));
    setMinimumWidth(560);
    // The id is kept for every later write of this window, and the movement is opened before its
    // header is read. With no header row m_valorNota stays zero.
    m_idMovimento = tela.IdMovimento();
    dmECF2->AbreMovimento(m_idMovimento);
    if (!dmECF2->cdsENS_MOVIMENTO->IsEmpty())
        m_valorNota = dmECF2->cdsENS_MOVIMENTO->FieldByName(QStringLiteral("VALORNOTA")).AsCurrency();

    auto* raiz = new QVBoxLayout(this);

    // The surcharge on the whole sale (reached with the keyboard in the old layout; here on top).
    auto* linhaAcrescimo = new QHBoxLayout;
    rbAcrescimoValor = opcao(this, "rbAcrescimoValor", QStringLiteral("R$"));
    rbAcrescimoPercentual = opcao(this, "rbAcrescimoPercentual", QStringLiteral("%"));
    // All the radio buttons share this dialog as parent, so without separate groups Qt would make
    // the four of them mutually exclusive, and choosing "%" for the discount would uncheck the
    // surcharge's choice.
    auto* grupoAcrescimo = new QButtonGroup(this);
    grupoAcrescimo->setObjectName(QStringLiteral("groupAcrescimo"));
    grupoAcrescimo->addButton(rbAcrescimoValor, 0);
    grupoAcrescimo->addButton(rbAcrescimoPercentual, 1);
    rbAcrescimoValor->setChecked(true);
    editAcrescimo = valor(this, "editAcrescimo");
    // The window opens with the discount as the active adjustment; alternaAjuste and the radio
    // buttons swap which of the two fields is enabled.
    editAcrescimo->setEnabled(false);
    btnConfirmarAcrescimo = botao(this, "btnConfirmarAcrescimo", QStringLiteral("Confirmar acrescimo"));
    linhaAcrescimo->addWidget(rbAcrescimoValor);
    linhaAcrescimo->addWidget(rbAcrescimoPercentual);
    linhaAcrescimo->addWidget(editAcrescimo);
    linhaAcrescimo->addWidget(btnConfirmarAcrescimo);
    raiz->addLayout(linhaAcrescimo);

    auto* linhaDesconto = new QHBoxLayout;
    rbDescontoValor = opcao(this, "rbDescontoValor", QStringLiteral("R$"));
    rbDescontoPercentual = opcao(this, "rbDescontoPercentual", QStringLiteral("%"));
    auto* grupoDesconto = new QButtonGroup(this);
    grupoDesconto->setObjectName(QStringLiteral("groupDesconto"));
    grupoDesconto->addButton(rbDescontoValor, 0);
    grupoDesconto->addButton(rbDescontoPercentual, 1);
    rbDescontoValor->setChecked(true);
    editDesconto = valor(this, "editDesconto");
    // This is only the starting text. A discount above zero is applied at the first showing, once
    // the base total has been fixed.
    editDesconto->setText(desconto.isZero() ? QStringLiteral("0") : geral(desconto));
    btnConfirmarDesconto = botao(this, "btnConfirmarDesconto", QStringLiteral("Confirmar desconto"));
    linhaDesconto->addWidget(rbDescontoValor);
    linhaDesconto->addWidget(rbDescontoPercentual);
    linhaDesconto->addWidget(editDesconto);
    linhaDesconto->addWidget(btnConfirmarDesconto);
    raiz->addLayout(linhaDesconto);

    auto* alterna = new QHBoxLayout;
    btnDesconto = botao(this, "btnDesconto", QStringLiteral(" Desconto"));
    btnAcrescimo = botao(this, "btnAcrescimo", QStringLiteral(" Acréscimo"));
    alterna->addWidget(btnDesconto);
    alterna->addWidget(btnAcrescimo);
    alterna->addStretch();
    raiz->addLayout(alterna);

    auto* formas = new QHBoxLayout;
    formas->addWidget(new QLabel(QStringLiteral("Formas de Pagamento:"), this));
    dbFormasPagamento = new QComboBox(this);
    dbFormasPagamento->setObjectName(QStringLiteral("dbFormasPagamento"));
    // The position in this list is what Pagamento() hands over, counted from 0: "1 Forma de
    // pagamento" is 0 and "5 Formas de pagamento" is 4. Reordering the entries changes the value
    // sent.
    dbFormasPagamento->addItems({QStringLiteral("1 Forma de pagamento"), QStringLiteral("2 Formas de pagamento"),
                                 QStringLiteral("3 Formas de pagamento"), QStringLiteral("4 Formas de pagamento"),
                                 QStringLiteral("5 Formas de pagamento")});
    formas->addWidget(dbFormasPagamento);
    formas->addStretch();
    raiz->addLayout(formas);

    auto* grade = new QGridLayout;
    editTotalDinheiro = valor(this, "editTotalDinheiro");
    editTotalDinheiro->setText(mostrado(dinheiro));
    editTotalCheque = valor(this, "editTotalCheque");
    editTotalCartao = valor(this, "editTotalCartao");
    editTotalCartaoDebito = valor(this, "editTotalCartaoDebito");
    editTotalCrediario = valor(this, "editTotalCrediario");
    btnDinheiro = botao(this, "btnDinheiro", QStringLiteral("R$ Dinheiro"));
    btnCheque = botao(this, "btnCheque", QStringLiteral("Cheque"));
    btnCartao = botao(this, "btnCartao", QStringLiteral("Cartão crédito"));
    btnCartaoDebito = botao(this, "btnCartaoDebito", QStringLiteral("Cartão débito"));
    sSpeedButton1 = botao(this, "sSpeedButton1", QStringLiteral("Crediário"));
    const QList<QPair<QPushButton*, QLineEdit*>> pares = {{btnDinheiro, editTotalDinheiro}, {btnCheque, editTotalCheque},
                                                         {btnCartao, editTotalCartao}, {btnCartaoDebito, editTotalCartaoDebito},
                                                         {sSpeedButton1, editTotalCrediario}};
    int linha = 0;
    for (const auto& [b, e] : pares) {
        grade->addWidget(b, linha, 0);
        grade->addWidget(e, linha, 1);
        // A plain pointer is copied because e is a structured binding, which a lambda cannot
        // portably capture before C++20.
        QLineEdit* campo = e;
        connect(b, &QPushButton::clicked, this, [this, campo] { pagaCom(campo); });
        ++linha;
    }
    grade->addWidget(new QLabel(QStringLiteral("R$ + Acrescimo"), this), linha, 0);
    editAdicionarAcrescimo = valor(this, "editAdicionarAcrescimo");
    grade->addWidget(editAdicionarAcrescimo, linha, 1);
    raiz->addLayout(grade);

    btnConcluirVenda = botao(this, "btnConcluirVenda", QStringLiteral("F8 - Concluir Venda"));
    raiz->addWidget(btnConcluirVenda);

    // Actions that parse fields or write to the database run inside ExecutaAcao, since numero()
    // reports a bad amount by throwing, and an exception must not escape from a Qt slot.
    connect(btnConfirmarDesconto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ConfirmarDesconto(); }); });
    connect(btnConfirmarAcrescimo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ConfirmarAcrescimo(); }); });
    connect(btnDesconto, &QPushButton::clicked, this, [this] { alternaAjuste(true); });
    connect(btnAcrescimo, &QPushButton::clicked, this, [this] { alternaAjuste(false); });
    // The connections below take a copy of this lambda, because they outlive the constructor in
    // which it is a local. They listen to clicked, which setChecked does not emit, so choosing an
    // option in code leaves the fields as they are.
    const auto ativaDesconto = [this](bool desconto) {
        editDesconto->setEnabled(desconto);
        editAcrescimo->setEnabled(!desconto);
        (desconto ? editDesconto : editAcrescimo)->setFocus();
    };
    for (QRadioButton* r : {rbDescontoValor, rbDescontoPercentual})
        connect(r, &QRadioButton::clicked, this, [ativaDesconto] { ativaDesconto(true); });
    for (QRadioButton* r : {rbAcrescimoValor, rbAcrescimoPercentual})
        connect(r, &QRadioButton::clicked, this, [ativaDesconto] { ativaDesconto(false); });
    connect(btnConcluirVenda, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { ConcluirVenda(); }); });
    // Only the two adjustment fields are filtered, which lets eventFilter treat any watched object
    // other than editDesconto as the surcharge.
    editDesconto->installEventFilter(this);
    editAcrescimo->installEventFilter(this);
}

TformFechamentoVenda::~TformFechamentoVenda() = default;

// The base is set at the first showing, so whatever calls this has to run after it.
Currency TformFechamentoVenda::totalBase() const { return numero(m_totalBase); }

void TformFechamentoVenda::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can receive further show events, for instance after being hidden. Running this
    // again would take an already discounted amount as the base and undo the adjustments confirmed
    // meanwhile.
    if (m_mostrada) return;
    m_mostrada = true;
    // Before any confirmation the base and the amount payable are the same text. Both must be in
    // place before ConfirmarDesconto runs below, since it computes from the base.
    m_totalAPagar = m_totalBase = editTotalDinheiro->text();
    editAdicionarAcrescimo->setText(QStringLiteral("0"));
    // What an earlier opening spread to the lines is taken back: only this opening's
    // confirmations count.
    Gravando([&] { DesfazAjustesVenda(m_idMovimento); });
    editTotalDinheiro->setFocus();
    editTotalDinheiro->selectAll();
    const std::optional<Currency> desconto = Currency::deTexto(editDesconto->text().trimmed());
    // The "R$" option is checked at this point, so a discount handed to the constructor counts as
    // money and not as a percentage.
    if (desconto && *desconto > Currency()) ExecutaAcao([this] { ConfirmarDesconto(); });
}

void TformFechamentoVenda::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F8) {
        ExecutaAcao([this] { ConcluirVenda(); });
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter is swallowed here for the whole window, so it never reaches QDialog's handling of
    // default buttons.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;   // no default button
    QDialog::keyPressEvent(e);
}

bool TformFechamentoVenda::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            const bool desconto = alvo == editDesconto;
            ExecutaAcao([this, desconto] { previa(desconto); });
            // Returning true consumes the key, so neither the field nor the dialog sees it. Other
            // keys go on to normal editing.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Puts the whole amount payable into one field and clears the other four. It copies the text of
// the last confirmation, so a sale of 200,00 with 10% confirmed puts 180,00 into the chosen field.
void TformFechamentoVenda::pagaCom(QLineEdit* campo)
{
    for (QLineEdit* e : {editTotalDinheiro, editTotalCheque, editTotalCartao, editTotalCartaoDebito, editTotalCrediario})
        e->setText(e == campo ? m_totalAPagar : kZero);
}

// Switches between discount and surcharge: the chosen field restarts at 0, the other is cleared
// and locked, and the cash field returns to the base so that a previewed figure of the other kind
// does not linger.
void TformFechamentoVenda::alternaAjuste(bool desconto)
{
    QLineEdit* ativo = desconto ? editDesconto : editAcrescimo;
    QLineEdit* outro = desconto ? editAcrescimo : editDesconto;
    ativo->setText(QStringLiteral("0"));
    editTotalDinheiro->setText(m_totalBase);
    for (QLineEdit* e : {editTotalCheque, editTotalCartao, editTotalCartaoDebito}) e->setText(kZero);
    ativo->setEnabled(true);
    ativo->setFocus();
    outro->setEnabled(false);
    outro->setText(kZero);
}

// Enter in the discount or surcharge field: the cash the customer would pay; nothing is written.
void TformFechamentoVenda::previa(bool desconto)
{
    QLineEdit* campo = desconto ? editDesconto : editAcrescimo;
    const Currency v = numero(campo);
    campo->setText(mostrado(v));
    const bool percentual = desconto ? rbDescontoPercentual->isChecked() : rbAcrescimoPercentual->isChecked();
    const Currency base = totalBase();
    // A percentage is taken of the base: 10 on 200,00 gives an adjustment of 20,00, hence 180,00
    // as a discount or 220,00 as a surcharge. In "R$" the typed amount is the adjustment itself.
    // m_totalAPagar is left alone, so the payment buttons go on using the last confirmed figure.
    const Currency ajuste = percentual ? base * (v.toDouble() / 100.0) : v;
    editTotalDinheiro->setText(mostrado(desconto ? base - ajuste : base + ajuste));
    for (QLineEdit* e : {editTotalCheque, editTotalCartao, editTotalCartaoDebito}) e->setText(kZero);
}

void TformFechamentoVenda::ConfirmarDesconto()
{
    // The field is parsed before anything on screen changes, so a bad text leaves amounts and
    // database untouched.
    const Currency d = numero(editDesconto);
    const bool percentual = rbDescontoPercentual->isChecked();
    const Currency base = totalBase();
    editDesconto->setText(mostrado(d));
    // The calculation starts from the base and not from the figure on screen. Confirming 10% twice
    // on 200,00 shows 180,00 both times, not 162,00.
    editTotalDinheiro->setText(mostrado(base - (percentual ? base * (d.toDouble() / 100.0) : d)));
    for (QLineEdit* e : {editTotalCheque, editTotalCartao, editTotalCartaoDebito}) e->setText(kZero);
    // From here on the payment buttons and the change calculation use the discounted amount.
    m_totalAPagar = editTotalDinheiro->text();
    Gravando([&] {
        // The typed figure goes along with its kind, together with the base and the note value
        // read at opening; spreading it over the sale is left to the called function, inside the
        // same Gravando block.
        ConfirmaDescontoVenda(m_idMovimento, percentual ? FormaAjusteVenda::Percentual : FormaAjusteVenda::Valor, d, base, m_valorNota);
    });
}

// Mirrors ConfirmarDesconto with the adjustment added: 5% on 200,00 makes 210,00 payable.
void TformFechamentoVenda::ConfirmarAcrescimo()
{
    const Currency a = numero(editAcrescimo);
    const bool percentual = rbAcrescimoPercentual->isChecked();
    const Currency base = totalBase();
    editAcrescimo->setText(mostrado(a));
    editTotalDinheiro->setText(mostrado(base + (percentual ? base * (a.toDouble() / 100.0) : a)));
    for (QLineEdit* e : {editTotalCheque, editTotalCartao, editTotalCartaoDebito}) e->setText(kZero);
    m_totalAPagar = editTotalDinheiro->text();
    Gravando([&] {
        ConfirmaAcrescimoVenda(m_idMovimento, percentual ? FormaAjusteVenda::Percentual : FormaAjusteVenda::Valor, a, base, m_valorNota);
    });
    // A surcharge in money shows the note value read at opening plus the surcharge, in the general
    // format: 7,50 over a note of 200,00 appears as "207,5". m_totalAPagar was taken earlier and
    // keeps base plus surcharge.
    if (!percentual) editTotalDinheiro->setText(geral(a + m_valorNota));
}

// Reads the fields afresh at each call, so the result reflects what Zera has cleared in between. A
// discount text that is not a number counts as zero, whereas one in a payment field throws.
PagamentoNFCe TformFechamentoVenda::Pagamento() const
{
    PagamentoNFCe p;
    p.tipoDesconto = rbDescontoPercentual->isChecked() ? 1 : 0;
    p.desconto = Currency::deTextoOuZero(editDesconto->text());
    // This surcharge comes from the "R$ + Acrescimo" field beside the payments, not from the one
    // confirmed with ConfirmarAcrescimo.
    p.acrescimo = numero(editAdicionarAcrescimo);
    p.dinheiro = numero(editTotalDinheiro);
    p.cheque = numero(editTotalCheque);
    p.cartao = numero(editTotalCartao);
    p.cartaoDebito = numero(editTotalCartaoDebito);
    p.crediario = numero(editTotalCrediario);
    p.formas = dbFormasPagamento->currentIndex();
    p.troco = Troco;
    return p;
}

void TformFechamentoVenda::Zera(const PagamentoNFCe& restante)
{
    const QList<QPair<QLineEdit*, Currency>> campos = {{editTotalDinheiro, restante.dinheiro}, {editTotalCheque, restante.cheque},
                                                      {editTotalCartao, restante.cartao}, {editTotalCartaoDebito, restante.cartaoDebito},
                                                      {editTotalCrediario, restante.crediario}};
    for (const auto& [e, v] : campos)
        if (v.isZero() && !numero(e).isZero()) e->setText(QStringLiteral("0"));
}

void TformFechamentoVenda::ConcluirVenda()
{
    const Currency acrescimo = numero(editAdicionarAcrescimo);
    if (acrescimo > Currency()) Gravando([&] { GravaAcrescimoConclusao(m_idMovimento, acrescimo); });
    // The change goes into the NFC-e; it is told only once the NFC-e is issued.
    Troco = Currency();
    const Currency dinheiro = numero(editTotalDinheiro);
    const Currency aPagar = numero(m_totalAPagar);
    // Only cash gives change: 100,00 in cash for 87,50 payable leaves 12,50. Troco is zeroed first
    // so that an earlier attempt's change cannot survive when the cash no longer exceeds the
    // amount.
    if (dinheiro > aPagar) Troco = dinheiro - aPagar;
    // The results are dropped on purpose: parsing alone makes a bad amount throw here, before the
    // NFC-e window opens.
    for (const QLineEdit* e : {editTotalCheque, editTotalCartao, editTotalCartaoDebito, editTotalCrediario}) numero(e);

    DesfechoNFCe desfecho;
    {
        // The NFC-e window receives this dialog as the source of the payment. The outcome is
        // copied out before the block ends, because the window is destroyed there, ahead of the
        // next one opening.
        TformConfiguracaoNFCe nfce(m_tela, this, 0, this);
        Dialogos::Modal(nfce);
        desfecho = nfce.Desfecho();
    }
    if (!desfecho.emitida) {
        // No NFC-e, no sale done: the sale stays on the screen, to be concluded again once the
        // reason is put right (it is pending for the main program meanwhile).
        Dialogos::MostraAviso(QStringLiteral("A NFC-e não foi emitida: %1\n\nA venda continua na tela; corrija e conclua de novo (F8).")
                                  .arg(desfecho.motivo.trimmed()),
                              QStringLiteral("NFC-e não emitida"));
        reject();
        return;
    }
    if (Troco > Currency()) Dialogos::MostraAviso(QStringLiteral("TROCO: ") + Troco.formatado(2), QStringLiteral("Troco"));
    {
        TformEstoqueReprocessaSaldo estoque(m_idMovimento, this);
        Dialogos::Modal(estoque);
    }
    for (QLineEdit* e : {editAcrescimo, editDesconto, editTotalDinheiro, editTotalCheque, editTotalCartao, editTotalCartaoDebito})
        e->setText(kZero);
    // accept() only marks the dialog as finished; the object lives until Modal returns in the
    // caller, so the lines after it may still use its members. ConcluiVenda is reached on this
    // path alone, never after a refusal.
    accept();
    m_tela.ConcluiVenda();
    editAdicionarAcrescimo->setText(QStringLiteral("0"));
}

// Fills the two hooks through which the sale screen opens these windows, so it has to run before
// either hook is called. Each window lives on the stack for the length of its modal run.
void InstalaNFCe()
{
    FechamentoVenda = [](TformPrincipal& tela, Currency desconto, Currency dinheiro) {
        TformFechamentoVenda fechamento(tela, desconto, dinheiro, &tela);
        Dialogos::Modal(fechamento);
    };
    ConfiguracaoNFCe = [](TformPrincipal& tela, int tag) {
        // Opened this way the NFC-e window has no payment dialog behind it, hence the null
        // pointer; the tag comes from the caller, while ConcluirVenda passes 0.
        TformConfiguracaoNFCe nfce(tela, nullptr, tag, &tela);
        Dialogos::Modal(nfce);
    };
}

} // namespace Ecf
