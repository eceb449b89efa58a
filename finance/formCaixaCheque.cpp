/*
 * Enters or shows one cheque on the shared dataset cdsCheque and settles the change when the
 * cheque exceeds what it pays. The caller sets the public fields first; the first show runs
 * prepara, which opens and prefills the row, then confirma checks it and grava posts it. For a
 * cheque from "CONTAS" that is too large, a question decides between change in cash and the second
 * dialog, where held cheques are picked. Results return in public members, such as Gravou, Troco
 * and MovimentosTroco. The second dialog can also just list the cheques already tied to a
 * settlement.
 */
#include "finance/formCaixaCheque.h"

#include "finance/dmCNT.h"
#include "framework/GravacaoDados.h"
#include "framework/MenuPrincipal.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formCalculadora.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Qt makes push buttons in a dialog auto-default; switching that off keeps Enter in a field from
// pressing one, since Enter moves between fields here.
QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// An editor bound to the cheque row; text fields are kept in upper case.
DBEdit* campo(QWidget* dono, const char* nome, const char* coluna, bool maiusculas = false)
{
    auto* e = new DBEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    e->setCampo(dmCNT->cdsCheque, QString::fromLatin1(coluna));
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText does not raise textEdited, so the handler is not entered again; it does move
            // the cursor, which is why the position is restored.
            if (t == t.toUpper()) return;
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    return e;
}

QString dinheiro(Currency v) { return QStringLiteral("R$ ") + v.arredondado(2).formatado(2, false); }

} // namespace

// Words the note kept with the cheque. Change of 50 with no third-party cheques is all cash, with
// 50 in cheques all cheques, and with 30 in cheques it is written as 30 in cheques and 20 in cash.
// The cheque total must not exceed the change, or the cash part would turn negative.
QString ObservacaoTroco(Currency troco, Currency totalTerceiros)
{
    // Both amounts are rounded to cents first, so the tests for zero and for equality are not
    // upset by smaller fractions.
    troco = troco.arredondado(2);
    totalTerceiros = totalTerceiros.arredondado(2);
    if (totalTerceiros.isZero()) return QStringLiteral("TROCO DE ") + dinheiro(troco) + QStringLiteral(" EM DINHEIRO");
    if (totalTerceiros == troco) return QStringLiteral("TROCO DE ") + dinheiro(troco) + QStringLiteral(" EM CH.TERCEIROS");
    return QStringLiteral("TROCO CH.TERCEIROS:") + totalTerceiros.formatado(2, false) + QStringLiteral(" - DINHEIRO:")
           + (troco - totalTerceiros).formatado(2, false);
}

// --- the cheque ------------------------------------------------------------------------------------

TformCaixaCheque::TformCaixaCheque(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaCheque"));
    setWindowTitle(QStringLiteral("Cadastro de Cheque"));
    DataSet* ds = dmCNT->cdsCheque;
    // Created here but opened only in prepara, so constructing the window does not read the banks.
    m_bancos = NovoDataSet(this, QStringLiteral("SELECT CODBANCO, NUMERO FROM CLF_BANCO ORDER BY NUMERO"));

    auto* raiz = new QVBoxLayout(this);
    auto* pnDados = new QWidget(this);
    pnDados->setObjectName(QStringLiteral("pnDados"));
    auto* g = new QGridLayout(pnDados);
    auto rotulo = [&](const QString& texto, QWidget* buddy, int linha, int coluna) {
        auto* l = new QLabel(texto, pnDados);
        l->setBuddy(buddy);
        g->addWidget(l, linha, coluna);
        return l;
    };
    dblkcbBanco = new DBLookupComboBox(pnDados);
    dblkcbBanco->setObjectName(QStringLiteral("dblkcbBanco"));
    dblkcbBanco->setCampo(ds, QStringLiteral("CODBANCO"));
    sbBanco = botao(pnDados, "sbBanco", QStringLiteral("..."));
    // Without focus, the button stays out of the Enter sequence and a click does not pull the
    // focus from the field being typed in.
    sbBanco->setFocusPolicy(Qt::NoFocus);
    sbBanco->setToolTip(QStringLiteral("Cadastro de Bancos (F10)"));
    dbeAgencia = campo(pnDados, "dbeAgencia", "AGENCIA", true);
    dbeNumero = campo(pnDados, "dbeNumero", "NUMERO", true);
    dbeValor = campo(pnDados, "dbeValor", "VALOR");
    dbeEmissao = campo(pnDados, "dbeEmissao", "DTEMISSAO");
    dbeVencimento = campo(pnDados, "dbeVencimento", "DTVENCIMENTO");
    // Not bound to the row, which holds only ID_CLIFOR: mostraNome looks the name up for display
    // and saiNome turns typed text into the id.
    eNome = new QLineEdit(pnDados);
    eNome->setObjectName(QStringLiteral("eNome"));
    dbeEmitente = campo(pnDados, "dbeEmitente", "EMITENTE", true);
    dbeObservacao = campo(pnDados, "dbeObservacao", "OBSERVACAO", true);
    dbeHistorico = campo(pnDados, "dbeHistorico", "HISTORICO");
    dbeDtBaixa = campo(pnDados, "dbeDtBaixa", "DTBAIXA");
    dbeHistorico->setReadOnly(true);
    dbeDtBaixa->setReadOnly(true);
    dbeHistorico->setFocusPolicy(Qt::NoFocus);
    dbeDtBaixa->setFocusPolicy(Qt::NoFocus);

    rotulo(QStringLiteral("Nº Banco"), dblkcbBanco, 0, 0);
    auto* banco = new QHBoxLayout;
    banco->addWidget(dblkcbBanco, 1);
    banco->addWidget(sbBanco);
    g->addLayout(banco, 0, 1);
    rotulo(QStringLiteral("Agência"), dbeAgencia, 0, 2);
    g->addWidget(dbeAgencia, 0, 3);
    rotulo(QStringLiteral("Nº Cheque"), dbeNumero, 1, 0);
    g->addWidget(dbeNumero, 1, 1);
    rotulo(QStringLiteral("Valor"), dbeValor, 1, 2);
    g->addWidget(dbeValor, 1, 3);
    rotulo(QStringLiteral("Emissão"), dbeEmissao, 2, 0);
    g->addWidget(dbeEmissao, 2, 1);
    rotulo(QStringLiteral("Vencimento"), dbeVencimento, 2, 2);
    g->addWidget(dbeVencimento, 2, 3);
    rotulo(QStringLiteral("Razão Social/Nome"), eNome, 3, 0);
    g->addWidget(eNome, 3, 1, 1, 3);
    rotulo(QStringLiteral("Emitente"), dbeEmitente, 4, 0);
    g->addWidget(dbeEmitente, 4, 1, 1, 3);
    rotulo(QStringLiteral("Observações"), dbeObservacao, 5, 0);
    g->addWidget(dbeObservacao, 5, 1, 1, 3);
    lHistorico = rotulo(QStringLiteral("Histórico da Baixa"), dbeHistorico, 6, 0);
    g->addWidget(dbeHistorico, 6, 1);
    lDtBaixa = rotulo(QStringLiteral("Dt.Baixa"), dbeDtBaixa, 6, 2);
    g->addWidget(dbeDtBaixa, 6, 3);
    raiz->addWidget(pnDados);

    auto* b = new QHBoxLayout;
    btnConfirmar = botao(this, "btnConfirmar", QStringLiteral("&Confirmar"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    b->addStretch();
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    b->addWidget(btnFechar);
    raiz->addLayout(b);

    // The window watches two events on its fields: the focus leaving the name, which starts the
    // search, and F10 on the bank.
    eNome->installEventFilter(this);
    dblkcbBanco->installEventFilter(this);
    connect(sbBanco, &QPushButton::clicked, this, [this] { abreBancos(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirma(); }); });
    // The dataset is shared and outlives the window, so an append or edit still open is undone
    // before closing.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        DataSet* c = dmCNT->cdsCheque;
        if (c->Active() && c->emEdicao()) c->Cancel();
        c->Tag = -1;
        reject();
    });
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
}

TformCaixaCheque::~TformCaixaCheque() = default;

// prepara reopens the row and prefills it, so running it again on a later show would discard what
// was typed.
void TformCaixaCheque::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] { prepara(); });
}

// Brings the dataset into the state the caller asked for, prefills it if PreencheCheque is set,
// then shows the holder and chooses the first field. IdCheque selects the row: 0 appends, a
// positive id edits that cheque.
void TformCaixaCheque::prepara()
{
    DataSet* ds = dmCNT->cdsCheque;
    m_bancos->Open();
    dblkcbBanco->setLista(m_bancos, QStringLiteral("CODBANCO"), QStringLiteral("NUMERO"));
    const bool contas = OrigemCheque == QLatin1String("CONTAS");
    // The holder cannot be changed in a settlement: it is the instalments' customer.
    eNome->setReadOnly(contas);
    // In read-only use a positive id loads that cheque; with any other id the dataset is shown as
    // it stands.
    if (SomenteLeitura) {
        if (IdCheque > 0) {
            ds->setParametro(QStringLiteral("ID"), IdCheque);
            ds->Open();
        }
        // Disabling the panel disables every editor in it at once, so none needs its own read-only
        // setting.
        findChild<QWidget*>(QStringLiteral("pnDados"))->setEnabled(false);
        btnCancelar->hide();
        btnConfirmar->setEnabled(false);
    } else {
        // A negative id matches neither branch, so the dataset keeps the state the caller left it
        // in.
        if (IdCheque == 0) {
            ds->Close();
            ds->setParametro(QStringLiteral("ID"), 0);
            ds->Open();
            ds->Append();
        } else if (IdCheque > 0) {
            ds->Close();
            ds->setParametro(QStringLiteral("ID"), IdCheque);
            ds->Open();
            ds->Edit();
        }
        if (PreencheCheque) {
            // A cheque from a cash movement takes the movement's number and value, and uses its
            // date both as issue and as due date.
            if (!contas) {
                ds->FieldByName(QStringLiteral("NUMERO")).SetAsString(NumeroCheque);
                ds->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(ValorMovimento);
                ds->FieldByName(QStringLiteral("DTEMISSAO")).SetAsDate(DataMovimento);
                ds->FieldByName(QStringLiteral("DTVENCIMENTO")).SetAsDate(DataMovimento);
                ds->FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("R"));
                // The cheque is the movement's money: its value is not the cheque window's to change.
                dbeValor->setReadOnly(true);
            } else {
                // The holder id must be in the row before mostraNome runs, since that reads it to
                // find the name.
                if (IdCliFor > 0) ds->FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(IdCliFor);
                ds->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(ValorBaixa);
                // The issue date is the server's, not the workstation's, while the due date is
                // that of the settlement.
                ds->FieldByName(QStringLiteral("DTEMISSAO")).SetAsDate(DataServidor());
                ds->FieldByName(QStringLiteral("DTVENCIMENTO")).SetAsDate(DataBaixa);
                ds->FieldByName(QStringLiteral("TIPO")).SetAsString(TipoCheque);
                // Fills eNome early because the next line takes the drawer from it, cut to 50
                // characters.
                mostraNome();
                ds->FieldByName(QStringLiteral("EMITENTE")).SetAsString(eNome->text().left(50));
            }
        }
    }
    // Repeated for the paths that skipped the prefill; it also sets m_nomeAnterior, so leaving the
    // field untouched starts no search.
    mostraNome();
    // The settlement labels look active only when the cheque has a history text; a closed dataset
    // counts as having none.
    const bool historico = ds->Active() && !ds->FieldByName(QStringLiteral("HISTORICO")).AsString().trimmed().isEmpty();
    lHistorico->setEnabled(historico);
    lDtBaixa->setEnabled(historico);
    // The focus goes to what most likely needs typing: the due date for type "P", otherwise the
    // bank if it is missing, then the number, and the bank again when both are filled.
    if (SomenteLeitura) {
        btnFechar->setFocus();
    } else if (TipoCheque == QLatin1String("P")) {
        dbeVencimento->setFocus();
    } else if (ds->FieldByName(QStringLiteral("CODBANCO")).IsNull()) {
        dblkcbBanco->setFocus();
    } else if (ds->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed().isEmpty()) {
        dbeNumero->setFocus();
    } else {
        dblkcbBanco->setFocus();
    }
}

// Shows the name behind ID_CLIFOR. A closed dataset, an id of 0 or an id without a row leaves the
// field blank.
void TformCaixaCheque::mostraNome()
{
    DataSet* ds = dmCNT->cdsCheque;
    QString nome;
    if (ds->Active()) {
        const qint64 id = ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger();
        if (id > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
            if (q.next()) nome = q.value(0).toString().trimmed();
        }
    }
    eNome->setText(nome);
    // Kept equal to the text shown, so saiNome can tell typed changes from a mere pass through the
    // field.
    m_nomeAnterior = nome;
}

// Runs whenever the name loses focus. Changed text is searched, its id goes into the row and the
// registered name replaces what was typed; after that a blank drawer is filled from the holder.
void TformCaixaCheque::saiNome()
{
    if (eNome->isReadOnly() || SomenteLeitura) return;
    DataSet* ds = dmCNT->cdsCheque;
    const QString texto = eNome->text().trimmed();
    if (!texto.isEmpty() && texto != m_nomeAnterior) {
        // Received cheques belong to customers, own cheques to suppliers.
        const bool cliente = TipoCheque == QLatin1String("R")
                             || (OrigemCheque == QLatin1String("CAIXA") && ds->FieldByName(QStringLiteral("TIPO")).AsString() != QLatin1String("P"));
        const int id = ServicosCliFor::Acha(texto, cliente ? QStringLiteral("C") : QStringLiteral("F"));
        if (id <= 0) {
            // With the marker remembered, the next exit searches again even if the former name is
            // typed back.
            m_nomeAnterior = QStringLiteral("#");
            // The focus is still moving while FocusOut is handled, so taking it back at once could
            // be overridden; a zero timer does it after the event. With eNome as context, the call
            // is dropped if the field is gone.
            QTimer::singleShot(0, eNome, [this] { eNome->setFocus(); });
            return;
        }
        // An appended row is already being edited, so Edit is called only for a row that is merely
        // open.
        if (!ds->emEdicao()) ds->Edit();
        ds->FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(id);
        mostraNome();
    }
    // Only a blank drawer is filled: a cheque may be drawn by someone other than the holder, and a
    // name already entered stays.
    if (ds->FieldByName(QStringLiteral("EMITENTE")).AsString().trimmed().isEmpty() && ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger() > 0) {
        if (!ds->emEdicao()) ds->Edit();
        ds->FieldByName(QStringLiteral("EMITENTE")).SetAsString(eNome->text().trimmed().left(50));
    }
}

// Used by both the button and F10. The refresh after the bank register makes a newly added bank
// available in the list.
void TformCaixaCheque::abreBancos()
{
    ExecutaAcao([this] {
        MenuPrincipal::Executa(QStringLiteral("actCadBancoExecute"));
        m_bancos->Refresh();
    });
}

// Leaves without posting at the first check that fails, so the window stays open with the row
// still in edit. Only a cheque from "CONTAS" goes through the comparison with ValorBaixa; each
// successful path ends in grava.
void TformCaixaCheque::confirma()
{
    DataSet* ds = dmCNT->cdsCheque;
    // What is typed and not yet confirmed goes into the row first.
    for (DBEdit* e : findChildren<DBEdit*>())
        if (e->ligacao()->pendente()) e->ligacao()->confirma();
    // Blank text counts as missing just like null, so spaces do not satisfy a required field.
    auto vazio = [ds](const char* c) {
        const Campo& f = ds->FieldByName(QString::fromLatin1(c));
        return f.IsNull() || f.AsString().trimmed().isEmpty();
    };
    if (vazio("NUMERO") || vazio("VALOR") || vazio("ID_CLIFOR") || vazio("DTEMISSAO") || vazio("DTVENCIMENTO") || vazio("CODBANCO")
        || vazio("AGENCIA")) {
        Dialogos::MostraAviso(QStringLiteral("Alguns campos deste formulário são obrigatórios:\nBanco, Agência, Num.Cheque, Valor, Datas, Nome do Cliente!"));
        return;
    }
    // Outside a settlement there is no amount to compare with, so the row is posted at once.
    if (OrigemCheque != QLatin1String("CONTAS")) {
        grava();
        return;
    }
    // Both sides are rounded to cents, so 100.004 against 100.00 counts as equal and gives no
    // change.
    const Currency valor = ds->FieldByName(QStringLiteral("VALOR")).AsCurrency().arredondado(2);
    const Currency pago = ValorBaixa.arredondado(2);
    if (valor < pago) {
        Dialogos::MostraAviso(QStringLiteral("Valor do Cheque não pode ser menor que o valor da baixa!"));
        dbeValor->setFocus();
        return;
    }
    // An earlier attempt may have left results behind: 150 against 100 sets Troco to 50, and if
    // the user then backs out and corrects the cheque to 100, the old change must not reach the
    // caller.
    if (valor == pago) {
        Troco = Currency();
        MovimentosTroco.clear();
        grava();
        return;
    }
    // A cheque of 150 for a settlement of 120 gives a change of 30, which the question below shows
    // beside both amounts.
    const Currency troco = (valor - pago).arredondado(2);
    const Dialogos::Resposta r =
        Dialogos::Mensagem(QStringLiteral("Valor do Cheque é maior que o valor da Quitação!\n\nValor Pago:") + pago.formatado(2, false)
                               + QStringLiteral("\nValor Cheque:") + valor.formatado(2, false) + QStringLiteral("\n\nValor Troco:")
                               + troco.formatado(2, false) + QStringLiteral("\n\nO valor do TROCO é somente \"DINHEIRO\"?"),
                           QStringLiteral("Confirmação"), Dialogos::Icone::Pergunta, Dialogos::Botoes::SimNaoCancelar);
    // Anything but a plain yes or no returns to the value without touching Troco or the note.
    if (r == Dialogos::Resposta::Cancelar || r == Dialogos::Resposta::Ok) {
        dbeValor->setFocus();
        return;
    }
    Troco = troco;
    MovimentosTroco.clear();
    // Yes means cash only: MovimentosTroco stays empty and the note is worded with a cheque total
    // of zero.
    if (r == Dialogos::Resposta::Sim) {
        ds->FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(ObservacaoTroco(troco, Currency()));
        grava();
        return;
    }
    TformCaixaChequeTroco escolha(this);
    // The amount and the account must be set before the window is shown, because its first show
    // loads the list from them.
    escolha.ValorTroco = troco;
    escolha.CodCaixa = CodCaixa;
    Dialogos::Modal(escolha);
    // Closing the choice without confirming posts nothing; the user returns to the value and can
    // confirm again.
    if (!escolha.Confirmado) {
        dbeValor->setFocus();
        return;
    }
    // The caller receives the ids of the cash movements handed over, while the note records how
    // the change splits between cheques and cash.
    MovimentosTroco = escolha.Movimentos;
    ds->FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(ObservacaoTroco(troco, escolha.Total));
    grava();
}

// Gravou is set only after Post returns, so a failing Post neither reports success nor closes the
// window.
void TformCaixaCheque::grava()
{
    DataSet* ds = dmCNT->cdsCheque;
    ds->Post();
    Gravou = true;
    accept();
}

void TformCaixaCheque::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        TformCalculadora calculadora(this);
        Dialogos::Modal(calculadora);
        return;
    }
    // Enter advances through the fields, except on a button, where the key is left to QDialog.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The FocusOut is only observed and still reaches the editor, whereas F10 on the bank is consumed
// so the combo box does not act on it too.
bool TformCaixaCheque::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == eNome && e->type() == QEvent::FocusOut) ExecutaAcao([this] { saiNome(); });
    if (alvo == dblkcbBanco && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10 && !SomenteLeitura) {
        abreBancos();
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

// Both accept and reject pass through here, so the lock prepara may have put on the value is
// released however the window closes.
void TformCaixaCheque::done(int r)
{
    dbeValor->setReadOnly(false);
    QDialog::done(r);
}

// --- held cheques ----------------------------------------------------------------------------------

TformCaixaChequeTroco::TformCaixaChequeTroco(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCaixaChequeTroco"));
    setWindowTitle(QStringLiteral("Troco com Cheques de Terceiros"));
    auto* raiz = new QVBoxLayout(this);
    dbgCheques = new QTableWidget(0, 7, this);
    dbgCheques->setObjectName(QStringLiteral("dbgCheques"));
    dbgCheques->setHorizontalHeaderLabels({QStringLiteral("Cliente"), QStringLiteral("Emitente"), QStringLiteral("Nº Cheque"), QStringLiteral("Agência"),
                                           QStringLiteral("Banco"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    dbgCheques->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgCheques->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode each click toggles a row by itself, so several cheques can be picked without
    // holding a key.
    dbgCheques->setSelectionMode(QAbstractItemView::MultiSelection);
    dbgCheques->verticalHeader()->hide();
    dbgCheques->horizontalHeader()->setStretchLastSection(true);
    dbgCheques->setMinimumWidth(640);
    dbgCheques->installEventFilter(this);
    raiz->addWidget(dbgCheques, 1);

    auto* g = new QGridLayout;
    // Builds one labelled read-only amount. The label comes back through the reference so carrega
    // can retitle it, and its object name swaps the first letter: "eTotal" gives "lTotal".
    auto caixa = [&](const char* nome, const QString& titulo, int col, QLabel*& rotulo) {
        rotulo = new QLabel(titulo, this);
        rotulo->setObjectName(QStringLiteral("l") + QString::fromLatin1(nome).mid(1));
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        rotulo->setBuddy(e);
        g->addWidget(rotulo, 0, col);
        g->addWidget(e, 1, col);
        return e;
    };
    eTotal = caixa("eTotal", QStringLiteral("Total Selecionado"), 0, lTotal);
    eValorTroco = caixa("eValorTroco", QStringLiteral("Valor Troco"), 1, lValorTroco);
    eTrocoDinheiro = caixa("eTrocoDinheiro", QStringLiteral("Troco em Dinheiro"), 2, lTrocoDinheiro);
    raiz->addLayout(g);
    auto* b = new QHBoxLayout;
    btnConfirmar = botao(this, "btnConfirmar", QStringLiteral("&Confirmar"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    b->addStretch();
    b->addWidget(btnConfirmar);
    b->addWidget(btnFechar);
    raiz->addLayout(b);
    // Each change of selection recalculates the amounts; carrega mutes this signal while it fills
    // the table.
    connect(dbgCheques->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { soma(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirma(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        Confirmado = false;
        reject();
    });
}

// The caller's settings are read at the first show only, so they must be in place by then; loading
// again would also drop the selection.
void TformCaixaChequeTroco::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    ExecutaAcao([this] { carrega(); });
}

// Fills the table in one of two ways: with ConsultaTroco, the cheques tied to IdBaixa, for viewing
// only; otherwise the cheques held in CodCaixa, for picking. PagamentoTerceiros changes just the
// titles here, while its stricter rule sits in confirma.
void TformCaixaChequeTroco::carrega()
{
    Confirmado = false;
    Movimentos.clear();
    QSqlQuery q;
    if (ConsultaTroco) {
        btnConfirmar->hide();
        lTotal->setText(QStringLiteral("Total Cheques"));
        if (PagamentoTerceiros) {
            lValorTroco->setText(QStringLiteral("Valor Quitação"));
            lTrocoDinheiro->setText(QStringLiteral("Saldo"));
            setWindowTitle(QStringLiteral("Pagamento efetuado com Cheque de Terceiros"));
        }
        // Both queries return the same eight columns in the same order, seven for display and the
        // movement id last, because the loop below reads them by position.
        q = dmSYS->Executa(QStringLiteral("SELECT CX.NOMECLIFOR, CX.EMITENTECHEQUE, CX.NUMEROCHEQUE, CX.AGENCIACHEQUE, CX.BANCOCHEQUE, "
                                          "CX.DTVENCHEQUE, CX.VALOR, CX.ID_CAIXAMOVIMENTO "
                                          "FROM CXA_CAIXACHEQUETROCO TR "
                                          "LEFT OUTER JOIN VW_CAIXAMOVIMENTO CX ON CX.ID_CAIXAMOVIMENTO = TR.ID_CAIXAMOVIMENTO "
                                          "WHERE TR.ID_BAIXA = ? ORDER BY CX.DTVENCHEQUE"),
                           {IdBaixa});
    } else {
        btnConfirmar->show();
        lTotal->setText(QStringLiteral("Total Selecionado"));
        if (PagamentoTerceiros) {
            lValorTroco->setText(QStringLiteral("Valor Quitação"));
            lTrocoDinheiro->setText(QStringLiteral("Saldo"));
            setWindowTitle(QStringLiteral("Pagamento com Cheque de Terceiros"));
        }
        // Customers' cheques still in the account: entries not compensated (or pending in it).
        q = dmSYS->Executa(QStringLiteral("SELECT CX.NOMECLIFOR, CX.EMITENTECHEQUE, CX.NUMEROCHEQUE, CX.AGENCIACHEQUE, CX.BANCOCHEQUE, "
                                          "CX.DTVENCHEQUE, CX.VALOR, CX.ID_CAIXAMOVIMENTO "
                                          "FROM VW_CAIXAMOVIMENTO CX "
                                          "WHERE CX.CODCAIXA = ? AND CX.ID_CHEQUE > 0 AND CX.ESPECIE = 'CHEQUE' "
                                          "AND (CX.LETRASTATUS = 'N' OR CX.LETRASTATUS = 'P') AND CX.TIPO = 'ENTRADA' "
                                          "ORDER BY CX.DTVENCHEQUE, CX.ID_CAIXAMOVIMENTO"),
                           {CodCaixa});
    }
    // Keeps soma from running while rows are half built; it is called once explicitly at the end.
    const QSignalBlocker bloqueio(dbgCheques->selectionModel());
    dbgCheques->setRowCount(0);
    Currency total;
    while (q.next()) {
        const int linha = dbgCheques->rowCount();
        dbgCheques->insertRow(linha);
        // Each value is rounded before it is added, so the total equals the sum of the amounts
        // shown.
        const Currency valor = Currency::deTextoOuZero(q.value(6).toString()).arredondado(2);
        const QStringList textos = {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                                    q.value(3).toString().trimmed(), q.value(4).toString().trimmed(),
                                    q.value(5).toDate().toString(QStringLiteral("dd/MM/yyyy")), valor.formatado(2, true)};
        for (int c = 0; c < textos.size(); ++c) {
            auto* it = new QTableWidgetItem(textos[c]);
            if (c == 6) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgCheques->setItem(linha, c, it);
        }
        // The first cell carries the row's data: confirma reads the movement id from here, and
        // soma reads the value from the next role.
        dbgCheques->item(linha, 0)->setData(Qt::UserRole, q.value(7).toInt());
        // Stored as plain two-decimal text, apart from the display format, so soma can parse it
        // back without loss.
        dbgCheques->item(linha, 0)->setData(Qt::UserRole + 1, QVariant::fromValue(valor.paraTextoSql(2)));
        total += valor;
    }
    dbgCheques->resizeColumnsToContents();
    dbgCheques->clearSelection();
    // Here the total covers every listed cheque, and soma leaves it alone in this mode, so
    // selecting a row does not change it.
    if (ConsultaTroco) {
        dbgCheques->setSelectionMode(QAbstractItemView::SingleSelection);
        Total = total;
    }
    soma();
}

// Adds the selected rows and shows what is left: change of 50 with 30 selected leaves 20 in cash.
// Picking 60 shows -10, which confirma then refuses.
void TformCaixaChequeTroco::soma()
{
    if (!ConsultaTroco) {
        Total = Currency();
        for (const QModelIndex& i : dbgCheques->selectionModel()->selectedRows())
            Total += Currency::deTextoOuZero(dbgCheques->item(i.row(), 0)->data(Qt::UserRole + 1).toString());
    }
    const QString simbolo = QStringLiteral("R$ ");
    eTotal->setText(simbolo + Total.formatado(2, true));
    eValorTroco->setText(simbolo + ValorTroco.arredondado(2).formatado(2, true));
    eTrocoDinheiro->setText(simbolo + (ValorTroco.arredondado(2) - Total).formatado(2, true));
}

void TformCaixaChequeTroco::confirma()
{
    // Viewing has nothing to confirm, so Movimentos and Confirmado keep the values carrega gave
    // them.
    if (ConsultaTroco) return;
    soma();
    const Currency alvo = ValorTroco.arredondado(2);
    // Paying with third-party cheques needs an exact match, as no cash makes up a difference: for
    // 50, both 30 and 60 are refused.
    if (PagamentoTerceiros && Total != alvo) {
        Dialogos::MostraAviso(QStringLiteral("Valor da Quitação tem que ser igual ao valor dos cheques selecionados!\n\n"
                                             "Se necessário, volte à tela anterior e mude o valor da quitação!"));
        return;
    }
    // As change, cheques may cover part of the amount but not exceed it: for 50, selecting 30
    // passes and 60 does not. Selecting none also passes and leaves the whole change in cash.
    if (!PagamentoTerceiros && Total > alvo) {
        Dialogos::MostraAviso(QStringLiteral("Valor Selecionado ultrapassou o valor do troco!"));
        return;
    }
    QList<int> linhas;
    for (const QModelIndex& i : dbgCheques->selectionModel()->selectedRows()) linhas << i.row();
    // The selection follows the order of the clicks; sorting by row returns the movements in the
    // list's order, by due date.
    std::sort(linhas.begin(), linhas.end());
    Movimentos.clear();
    for (int l : linhas) Movimentos << dbgCheques->item(l, 0)->data(Qt::UserRole).toInt();
    Confirmado = true;
    accept();
}

// Delete, Shift and Control are consumed before the table sees them, so these key presses have no
// effect on the list or its selection.
bool TformCaixaChequeTroco::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == dbgCheques && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Delete || k == Qt::Key_Shift || k == Qt::Key_Control) return true;
    }
    return QDialog::eventFilter(alvo, e);
}
