/*
 * Runs the closing box of the quick sale: discount, surcharge, the part paid now, the remaining
 * part, their payment forms and cash accounts, and the change. The boxes' text is the state: the
 * totals are worked out from it on demand, and beside it the panel keeps the total last shown, the
 * change and the discount last checked. Prepara fills the box from the payment condition and must
 * run before Mostra, which shows it and sets the first total. From then on tecla recalculates as
 * Enter leaves a field, and Confere repeats the checks before the sale is accepted.
 */
#include "sales/PainelFechamentoRapida.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/RecusaVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/VendaRapida.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

namespace {

bool ligadoPF(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Ligado(); }
// 0 is the default, and the users of account parameters take it as "none set".
int inteiroPF(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(0); }
QString dinheiroPF(Currency c) { return c.formatado(2, false); }
// A part's percentage of a base, 2 decimals ("5,25"); empty unless both are above zero.
QString percentualPF(Currency parte, Currency base)
{
    if (parte <= Currency() || base <= Currency()) return {};
    return QString::number(PercentualDe(parte, base, 2, Desempate::LongeDoZero), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Text that cannot be read counts as zero, so the sums built on it go on without an error; what is
// read is rounded to money.
Currency ValorDigitado(const QLineEdit* campo)
{
    Currency c;
    return LeValorDigitado(campo->text(), c) ? ArredondaMoeda(c) : Currency();
}

// A code missing from the list falls back to the entry with data 0, the blank one Prepara puts
// first. A list without that entry ends with nothing selected.
void SelecionaCodigo(QComboBox* lista, int codigo)
{
    const int i = lista->findData(codigo);
    lista->setCurrentIndex(i >= 0 ? i : lista->findData(0));
}

// `venda` is called each time the sale is needed, so the panel keeps no pointer that could go
// stale. It must give a sale whenever the box is prepared, shown or calculated, as its result is
// used without a null test.
PainelFechamentoRapida::PainelFechamentoRapida(QWidget* janela, std::function<VendaRapida*()> venda)
    : QGroupBox(QStringLiteral("Fechamento"), janela), m_venda(std::move(venda))
{
    setObjectName(QStringLiteral("gbEntrega"));
    auto* fe = new QGridLayout(this);
    dbeDescPerc = Nomeado(new QLineEdit(this), "dbeDescPerc");
    dbeDesconto = Nomeado(new QLineEdit(this), "dbeDesconto");
    dbeAcrescimo = Nomeado(new QLineEdit(this), "dbeAcrescimo");
    dbeAcrescPerc = Nomeado(new QLineEdit(this), "dbeAcrescPerc");
    lValorNota = Nomeado(new QLabel(this), "lValorNota");
    dbeValor1 = Nomeado(new QLineEdit(this), "dbeValor1");
    dbeValor2 = Nomeado(new QLineEdit(this), "dbeValor2");
    lTroco = Nomeado(new QLabel(this), "lTroco");
    fe->addWidget(new QLabel(QStringLiteral("Desconto %"), this), 0, 0);
    fe->addWidget(dbeDescPerc, 0, 1);
    fe->addWidget(new QLabel(QStringLiteral("Desconto"), this), 0, 2);
    fe->addWidget(dbeDesconto, 0, 3);
    fe->addWidget(new QLabel(QStringLiteral("Acréscimo"), this), 0, 4);
    fe->addWidget(dbeAcrescimo, 0, 5);
    fe->addWidget(new QLabel(QStringLiteral("Total da Nota"), this), 1, 0);
    fe->addWidget(lValorNota, 1, 1);
    fe->addWidget(new QLabel(QStringLiteral("Acréscimo %"), this), 1, 4);
    fe->addWidget(dbeAcrescPerc, 1, 5);
    fe->addWidget(new QLabel(QStringLiteral("Valor à Vista"), this), 2, 0);
    fe->addWidget(dbeValor1, 2, 1);
    // Radio buttons exclude each other among those of the same parent. Each part has its own
    // container so that choosing a form for the remaining part does not uncheck the form of the
    // part paid now.
    auto* f1 = new QWidget(this);
    auto* lf1 = new QHBoxLayout(f1);
    rbDin1 = Nomeado(new QRadioButton(QStringLiteral("Dinheiro"), f1), "rbDin1");
    rbChe1 = Nomeado(new QRadioButton(QStringLiteral("Cheque"), f1), "rbChe1");
    rbCar1 = Nomeado(new QRadioButton(QStringLiteral("Cartão"), f1), "rbCar1");
    for (QRadioButton* r : {rbDin1, rbChe1, rbCar1}) lf1->addWidget(r);
    fe->addWidget(f1, 2, 2, 1, 3);
    dblCaixa1 = Nomeado(new QComboBox(this), "dblCaixa1");
    fe->addWidget(dblCaixa1, 2, 5);
    fe->addWidget(new QLabel(QStringLiteral("Valor Restante"), this), 3, 0);
    fe->addWidget(dbeValor2, 3, 1);
    auto* f2 = new QWidget(this);
    auto* lf2 = new QHBoxLayout(f2);
    rbChe2 = Nomeado(new QRadioButton(QStringLiteral("Cheque"), f2), "rbChe2");
    rbCar2 = Nomeado(new QRadioButton(QStringLiteral("Cartão"), f2), "rbCar2");
    rbCre2 = Nomeado(new QRadioButton(QStringLiteral("Crediário"), f2), "rbCre2");
    for (QRadioButton* r : {rbChe2, rbCar2, rbCre2}) lf2->addWidget(r);
    fe->addWidget(f2, 3, 2, 1, 3);
    dblCaixa2 = Nomeado(new QComboBox(this), "dblCaixa2");
    fe->addWidget(dblCaixa2, 3, 5);
    // A change of form toggles two buttons, one off and one on; answering just the checked one
    // updates the accounts once.
    for (QRadioButton* r : {rbDin1, rbChe1, rbCar1, rbChe2, rbCar2, rbCre2})
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado) AtualizaFormasPagamento();
        });
    fe->addWidget(new QLabel(QStringLiteral("Troco"), this), 4, 0);
    fe->addWidget(lTroco, 4, 1);
    auto* bf = new QHBoxLayout;
    for (auto [botao, texto, nome] : {std::tuple{&btnConfirmaFecha, QStringLiteral("Confirmar"), "btnConfirmaFecha"},
                                      std::tuple{&btnCancelaFecha, QStringLiteral("Cancelar"), "btnCancelaFecha"}}) {
        *botao = Nomeado(new QPushButton(texto, this), nome);
        (*botao)->setAutoDefault(false);
        bf->addWidget(*botao);
    }
    fe->addLayout(bf, 5, 0, 1, 6);
    hide();
    // Leaving the part paid now by Tab or the mouse settles the rest and the change as Enter does.
    connect(dbeValor1, &QLineEdit::editingFinished, this, [this] {
        // The field may also lose focus while the box is hidden, and nothing must be recalculated
        // then. After Enter this can run a second time, with the same result, since the rest
        // depends on just the total and the part paid now.
        if (isVisible()) ExecutaAcao([this] { SaiValorAVista(); });
    });
}

// Resets the box for the current sale. The discount and surcharge are emptied first, so the goods
// total is the whole note when the two parts are filled in.
void PainelFechamentoRapida::Prepara(int idOperador)
{
    VendaRapida& v = *m_venda();
    for (QLineEdit* e : {dbeDescPerc, dbeDesconto, dbeAcrescimo, dbeAcrescPerc, dbeValor1, dbeValor2}) e->clear();
    m_descontoVerificado.reset();
    const Currency nota = v.ValorMercadorias();
    // A condition that is not found keeps these values and so is treated as one without a down
    // payment.
    int entrada = 0, parcelas = 1;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ENTRADA, PARCELAS FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = ?"),
                                 {v.codCondicao});
    if (q.next()) {
        entrada = q.value(0).toInt();
        parcelas = q.value(1).toInt();
    }
    const QList<QWidget*> parteAVista {dbeValor1, rbDin1, rbChe1, rbCar1}, parteRestante {dbeValor2, rbChe2, rbCar2, rbCre2};
    // The condition of the sale before may have disabled some of them.
    for (QWidget* w : parteAVista + parteRestante) w->setEnabled(true);
    // ENTRADA 0 puts the whole note in the remaining part and is tested first, so it wins even for
    // the cash plan. The cash plan puts everything in the part paid now. Conditions that match no
    // branch leave both values empty for the user to type.
    if (entrada == 0) {
        for (QWidget* w : parteAVista) w->setEnabled(false);
        dbeValor2->setText(dinheiroPF(nota));
    } else if (v.codCondicao == inteiroPF("VE_PLANO_AVISTA")) {
        for (QWidget* w : parteRestante) w->setEnabled(false);
        dbeValor1->setText(dinheiroPF(nota));
    } else if (parcelas > 1 && entrada == 1) {
        // The first instalment is paid now and the rest is found by subtraction, so the two add up
        // to the note to the cent: 100,00 in 3 gives 33,33 and 66,67.
        const Currency primeira = Proporcional(nota, 1, parcelas, 2, Desempate::Par);
        dbeValor1->setText(dinheiroPF(primeira));
        dbeValor2->setText(dinheiroPF(nota - primeira));
    }
    for (QComboBox* c : {dblCaixa1, dblCaixa2}) {
        c->clear();
        // The blank entry, data 0, is what SelecionaCodigo falls back to and what Confere refuses
        // as no account.
        c->addItem(QString(), 0);
    }
    QSqlQuery contas = dmSYS->Executa(QStringLiteral("SELECT CODCAIXA, NOME FROM VW_CONTACAIXA WHERE ID_FUNCIONARIO = ? ORDER BY NOME"),
                                      {idOperador});
    int quantas = 0, unica = 0;
    while (contas.next()) {
        ++quantas;
        unica = contas.value(0).toInt();
        for (QComboBox* c : {dblCaixa1, dblCaixa2}) c->addItem(contas.value(1).toString().trimmed(), unica);
    }
    // An operator with a single account gets it at once; with none or several, the quick sale's
    // account is proposed, and it shows as blank if it is not among the operator's.
    const int caixa = quantas == 1 ? unica : inteiroPF("VE_CTACXA_RAPIDA");
    SelecionaCodigo(dblCaixa1, caixa);
    SelecionaCodigo(dblCaixa2, caixa);
    rbDin1->setChecked(true);
    rbCre2->setChecked(true);
    // Checking a button that is already checked sends no signal, so on a second opening the
    // accounts would not follow the forms without this call. It comes after the lists are filled
    // because it selects entries in them.
    AtualizaFormasPagamento();
}

void PainelFechamentoRapida::Mostra()
{
    show();
    // Also records the total shown, which RecalculaTotais needs as the base of its proportion.
    CalculaTroco();
    // Parameter value 1 starts at the discount; otherwise the focus goes to the first part the
    // condition left enabled.
    if (inteiroPF("VE_FOCO_FECHA_NF") == 1) dbeDescPerc->setFocus();
    else if (dbeValor1->isEnabled()) dbeValor1->setFocus();
    else dbeValor2->setFocus();
}

// Worked out from the boxes at each call: goods of 200,00 with 10,00 discount and 5,00 surcharge
// give 195,00.
Currency PainelFechamentoRapida::valorNota() const { return ArredondaMoeda(m_venda()->ValorMercadorias() - desconto() + acrescimo()); }
Currency PainelFechamentoRapida::desconto() const { return ValorDigitado(dbeDesconto); }
Currency PainelFechamentoRapida::acrescimo() const { return ValorDigitado(dbeAcrescimo); }
Currency PainelFechamentoRapida::aVista() const { return ValorDigitado(dbeValor1); }
Currency PainelFechamentoRapida::restante() const { return ValorDigitado(dbeValor2); }
// Species codes: 1 cash, 2 cheque, 3 card, 6 store credit. Cash and store credit are also the
// answer when no button of their group is checked.
int PainelFechamentoRapida::especieAVista() const { return rbCar1->isChecked() ? 3 : rbChe1->isChecked() ? 2 : 1; }
int PainelFechamentoRapida::especieRestante() const { return rbCar2->isChecked() ? 3 : rbChe2->isChecked() ? 2 : 6; }

// A new discount or surcharge: the note's total again, and the two parts follow it (in the
// proportion they had when both were filled, else the part filled takes the whole).
void PainelFechamentoRapida::RecalculaTotais()
{
    // Both parts are read before a box is rewritten, and m_notaMostrada still holds the total they
    // were split from; CalculaTroco replaces it at the end, so it has to stay last.
    const Currency avista = aVista(), resto = restante();
    const bool proporcional = avista > Currency() && resto > Currency() && m_notaMostrada > Currency();
    const Currency nota = valorNota();
    // A note of 100,00 split 40,00 and 60,00 that drops to 90,00 gives 90 x 40 / 100 = 36,00 here,
    // and 54,00 for the rest.
    if (proporcional) dbeValor1->setText(dinheiroPF(Proporcional(nota, avista, m_notaMostrada, 2, Desempate::Par)));
    else if (avista > Currency()) dbeValor1->setText(dinheiroPF(nota));
    // The part paid now is read again after its rewrite, so the rounding falls on the rest and the
    // sum stays exact.
    if (resto > Currency()) dbeValor2->setText(dinheiroPF(nota - aVista()));
    CalculaTroco();
}

// The total shown, and the change of what is paid beyond it.
void PainelFechamentoRapida::CalculaTroco()
{
    const Currency nota = valorNota();
    m_notaMostrada = nota;
    lValorNota->setText(dinheiroPF(nota));
    const Currency pago = aVista() + restante();
    // The change is not negative: 100,00 paid on 87,50 gives 12,50, and a payment that falls short
    // gives zero.
    m_troco = pago > nota ? pago - nota : Currency();
    lTroco->setText(dinheiroPF(m_troco));
}

// The part paid now: the remaining part takes the rest of the note, and the change follows.
void PainelFechamentoRapida::SaiValorAVista()
{
    // With the remaining part disabled, what is paid beyond the note is just change. With it
    // enabled the rest stops at zero: 100,00 on a note of 80,00 leaves 0,00.
    if (dbeValor2->isEnabled()) {
        const Currency resto = valorNota() - aVista();
        dbeValor2->setText(dinheiroPF(resto > Currency() ? resto : Currency()));
    }
    CalculaTroco();
}

// The discount typed against the room the lines leave; refused, the note goes without one.
bool PainelFechamentoRapida::VerificaDescontoNota()
{
    VendaRapida& v = *m_venda();
    Currency valor = desconto();
    const VendaRapida::Recusa r = v.VerificaDescontoNota(valor, PerguntasDaJanela(window()));
    // A refusal may come without a message, and then no warning is shown; the discount is dropped
    // either way.
    if (r.recusada()) {
        if (!r.mensagem.isEmpty()) Dialogos::MostraAviso(r.mensagem);
        valor = Currency();
    }
    const Currency mercadorias = v.ValorMercadorias();
    // Both boxes are written again from the accepted value so that they agree: 10,00 on goods of
    // 200,00 shows 5,00 %.
    dbeDesconto->setText(valor > Currency() ? dinheiroPF(valor) : QString());
    dbeDescPerc->setText(percentualPF(valor, mercadorias));
    // Kept for a refusal too, as zero, so Confere does not check the emptied box again.
    m_descontoVerificado = valor;
    RecalculaTotais();
    if (r.recusada()) dbeDescPerc->setFocus();
    return !r.recusada();
}

// Leaving the remaining part: never more than the note, nor less when it is the only part.
bool PainelFechamentoRapida::ConfereValorRestante()
{
    const Currency nota = valorNota(), resto = restante();
    QString aviso;
    // Less than the note is refused just when the part paid now is disabled; otherwise that part
    // may cover the difference, and Confere compares the sum.
    if (resto > nota) aviso = QStringLiteral("Valor maior que o Total da Nota!");
    else if (resto < nota && !dbeValor1->isEnabled()) aviso = QStringLiteral("Valor menor que o Total da Nota!");
    // Done before the verdict, so the change shown matches what was typed even when it is refused.
    CalculaTroco();
    if (aviso.isEmpty()) return true;
    Dialogos::MostraAviso(aviso);
    dbeValor2->setFocus();
    dbeValor2->selectAll();
    return false;
}

// With VE_FATURA_VRAPIDA on and the two parts short of the note, gives the missing amount to the
// focused value box: a note of 100,00 with 30,00 paid now puts 70,00 in the remaining part. True
// means that something was missing, even when the focus was elsewhere and no box was filled; an
// exact or larger payment returns false.
bool PainelFechamentoRapida::CompletaFalta()
{
    const Currency nota = valorNota();
    const Currency avista = aVista(), resto = restante();
    if (nota - avista - resto <= Currency() || !ligadoPF("VE_FATURA_VRAPIDA")) return false;
    const QWidget* f = window()->focusWidget();
    if (f == dbeValor1 && dbeValor1->isEnabled()) dbeValor1->setText(dinheiroPF(nota - resto));
    else if (f == dbeValor2 && dbeValor2->isEnabled()) dbeValor2->setText(dinheiroPF(nota - avista));
    CalculaTroco();
    return true;
}

// The accounts follow the payment forms: the card's and the cheque's own accounts, the quick sale's
// account for store credit.
void PainelFechamentoRapida::AtualizaFormasPagamento()
{
    const int cartao = inteiroPF("VE_CTACXACT_RAPIDA"), cheque = inteiroPF("VE_CTACXACH_RAPIDA"), crediario = inteiroPF("VE_CTACXA_RAPIDA");
    // An account parameter of 0 leaves the list as it is, and cash has no line here, so choosing
    // it keeps the account already shown. A configured account outside the operator's list selects
    // the blank entry.
    if (cartao > 0 && rbCar1->isChecked()) SelecionaCodigo(dblCaixa1, cartao);
    if (cartao > 0 && rbCar2->isChecked()) SelecionaCodigo(dblCaixa2, cartao);
    if (cheque > 0 && rbChe1->isChecked()) SelecionaCodigo(dblCaixa1, cheque);
    if (cheque > 0 && rbChe2->isChecked()) SelecionaCodigo(dblCaixa2, cheque);
    if (crediario > 0 && rbCre2->isChecked()) SelecionaCodigo(dblCaixa2, crediario);
}

// The final check before the sale is accepted. The discount comes first because its check can
// change the total and both parts, which the later tests compare. A refused discount stops the
// confirmation although it was already removed; confirming again goes on without it.
bool PainelFechamentoRapida::Confere()
{
    // A discount typed and not yet checked (the box confirmed straight from its field).
    if (desconto() != m_descontoVerificado.value_or(Currency()) && !VerificaDescontoNota()) return false;
    if (dbeValor2->isEnabled() && !ConfereValorRestante()) return false;
    CalculaTroco();
    // The account of the first part is required even when its value box is disabled; notes of the
    // VE_CONDICIONAL kind are exempt.
    if (m_venda()->codTipoNota() != inteiroPF("VE_CONDICIONAL") && dblCaixa1->currentData().toInt() <= 0) {
        Dialogos::MostraErro(QStringLiteral("Informe a Conta Caixa!"));
        dblCaixa1->setFocus();
        return false;
    }
    const Currency nota = valorNota(), pago = aVista() + restante();
    // With both parts in use they must add up to the note exactly, so change can come only from a
    // payment with one part disabled.
    if (dbeValor1->isEnabled() && dbeValor2->isEnabled() && ArredondaMoeda(pago) != nota) {
        Dialogos::MostraAviso(pago > nota ? QStringLiteral("Soma dos Valores maior que o Valor da Nota!")
                                          : QStringLiteral("Soma dos Valores menor que o Valor da Nota!"));
        dbeValor1->setFocus();
        return false;
    }
    return true;
}

// Handles a key pressed in one of the box's fields: true when the key was used here, no value when
// it should follow its normal course.
std::optional<bool> PainelFechamentoRapida::tecla(QObject* alvo, QKeyEvent* k)
{
    const int t = k->key();
    const bool enter = t == Qt::Key_Return || t == Qt::Key_Enter;
    // Arrows walk the box's fields.
    if ((alvo == dbeDescPerc || alvo == dbeDesconto || alvo == dbeAcrescimo || alvo == dbeAcrescPerc || alvo == dbeValor1 || alvo == dbeValor2) &&
        (t == Qt::Key_Down || t == Qt::Key_Up)) {
        // Arrows move the focus without the calculations of Enter; a discount value left this way
        // is checked later by Confere.
        focusNextPrevChild(t == Qt::Key_Down);
        return true;
    }
    if (!enter) return std::nullopt;
    // The discount: the percentage gives the value; the value gives the percentage and is checked.
    if (alvo == dbeDescPerc) {
        ExecutaAcao([this] {
            double perc = 0;
            // 5 % on goods of 200,00 writes 10,00; zero, a negative or unreadable text empties the
            // discount. The limit is not checked yet: the focus moves to the value, and Enter
            // there does it.
            dbeDesconto->setText(LeNumeroDigitado(dbeDescPerc->text(), perc) && perc > 0
                                     ? dinheiroPF(MoedaVezes(m_venda()->ValorMercadorias(), perc / 100))
                                     : QString());
            RecalculaTotais();
            dbeDesconto->setFocus();
            dbeDesconto->selectAll();
        });
        return true;
    }
    if (alvo == dbeDesconto) {
        ExecutaAcao([this] {
            // On a refusal the focus stays where VerificaDescontoNota put it, on the percentage.
            if (VerificaDescontoNota()) focusNextChild();
        });
        return true;
    }
    // The surcharge, by value or percentage, has no limit.
    if (alvo == dbeAcrescimo || alvo == dbeAcrescPerc) {
        ExecutaAcao([this, alvo] {
            const Currency mercadorias = m_venda()->ValorMercadorias();
            double perc = 0;
            // Just the other box of the pair is written, so what was typed stays as it is. The
            // percentage is taken on the goods before the discount: 5 % on 200,00 is 10,00 even
            // with a discount given.
            if (alvo == dbeAcrescPerc)
                dbeAcrescimo->setText(LeNumeroDigitado(dbeAcrescPerc->text(), perc) && perc > 0
                                          ? dinheiroPF(MoedaVezes(mercadorias, perc / 100))
                                          : QString());
            else
                dbeAcrescPerc->setText(percentualPF(acrescimo(), mercadorias));
            RecalculaTotais();
            focusNextChild();
        });
        return true;
    }
    if (alvo == dbeValor1) {
        ExecutaAcao([this] {
            SaiValorAVista();
            focusNextChild();
        });
        return true;
    }
    if (alvo == dbeValor2) {
        ExecutaAcao([this] {
            // A refused value keeps the focus with its text selected, ready to be typed over.
            if (ConfereValorRestante()) focusNextChild();
        });
        return true;
    }
    // Enter on other controls, such as the lists and buttons, is left to them.
    return std::nullopt;
}
