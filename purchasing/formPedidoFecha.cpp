/*
 * Asks for the invoice number and arrival date of the purchase order current in dmENT->cdsPedido
 * and records its receipt. Confirming validates both fields, looks for an invoice already entered
 * under that number and passes a filled Recebimento to RegrasPedido::RecebePedido. The lookup must
 * run before the record is filled, because it leaves its findings in m_notaExistente and
 * m_notaEncerrada. If the receipt splits off a new order, its forecast payables are entered in a
 * second modal window before this one closes. The outcome stays in Confirmado and PedidoNovo.
 */
#include "purchasing/formPedidoFecha.h"

#include "finance/formContaInclui.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "purchasing/RegrasPedido.h"
#include "purchasing/dmENT.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// Both helpers read the dataset's current record at the moment of the call, so neither result
// should be expected to survive a later AbrePedido.
int codPedido() { return int(dmENT->cdsPedido->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger()); }
int fornecedor() { return int(dmENT->cdsPedido->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()); }
} // namespace

TformPedidoFecha::TformPedidoFecha(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPedidoFecha"));
    setWindowTitle(QStringLiteral("Baixar Pedido"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtNumero = new QLineEdit(this);
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    edtNumero->setMaxLength(10);
    edtNumero->installEventFilter(this);
    edtChegada = new QLineEdit(this);
    edtChegada->setObjectName(QStringLiteral("edtChegada"));
    edtChegada->setInputMask(QStringLiteral("99/99/9999;_"));
    form->addRow(QStringLiteral("Nº Nota Fiscal"), edtNumero);
    form->addRow(QStringLiteral("Dt.Chegada"), edtChegada);
    layout->addLayout(form);
    auto* grupo = new QGroupBox(QStringLiteral("Desdobrar pedido restante"), this);
    auto* lg = new QHBoxLayout(grupo);
    rbSim = new QRadioButton(QStringLiteral("Sim"), grupo);
    rbSim->setObjectName(QStringLiteral("rbSim"));
    rbNao = new QRadioButton(QStringLiteral("Não"), grupo);
    rbNao->setObjectName(QStringLiteral("rbNao"));
    rbSim->setChecked(true);
    lg->addWidget(rbSim);
    lg->addWidget(rbNao);
    layout->addWidget(grupo);
    layout->addWidget(new QLabel(QStringLiteral("Processamento"), this));
    mmProcessamento = new QPlainTextEdit(this);
    mmProcessamento->setObjectName(QStringLiteral("mmProcessamento"));
    mmProcessamento->setReadOnly(true);
    layout->addWidget(mmProcessamento, 1);
    auto* botoes = new QHBoxLayout;
    btnConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnCancela = new QPushButton(QStringLiteral("Cancela"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    // Push buttons in a QDialog are auto-default, so Return could click one; turning that off
    // leaves the key to keyPressEvent.
    for (QPushButton* b : {btnConfirma, btnCancela}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    connect(btnConfirma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaClick(); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
    layout->addLayout(botoes);
    edtChegada->setText(DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    resize(330, 236);
    edtNumero->setFocus();
}

// Returns true for an open and for a closed invoice alike; the caller tells them apart by
// m_notaEncerrada. The user has already been told by then.
bool TformPedidoFecha::VerificaNota()
{
    // Cleared first, so that a number typed after an earlier match does not inherit that invoice's
    // key.
    m_notaExistente = 0;
    m_notaEncerrada = false;
    const QString numero = edtNumero->text().trimmed();
    if (numero.isEmpty()) return false;
    const RegrasPedido::NotaEntrada n = RegrasPedido::ProcuraNota(numero, fornecedor());
    if (n.idMovimento == 0) return false;
    if (n.encerrada) Dialogos::MostraErro(QStringLiteral("Nota já encerrada!"));
    else Dialogos::Mensagem(QStringLiteral("Número \"") + numero + QStringLiteral("\" repetido!"));
    m_notaExistente = n.idMovimento;
    m_notaEncerrada = n.encerrada;
    return true;
}

void TformPedidoFecha::btnCancelaClick()
{
    Confirmado = false;
    reject();
}

void TformPedidoFecha::btnConfirmaClick()
{
    const QString numero = edtNumero->text().trimmed();
    if (numero.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Digite o número da NF!"));
        edtNumero->setFocus();
        return;
    }
    // The mask only forces digits into place: 31/02/2024 fits it but gives an invalid QDate, as
    // does a half-filled date.
    const QDate chegada = QDate::fromString(edtChegada->text(), QStringLiteral("dd/MM/yyyy"));
    if (!chegada.isValid()) {
        Dialogos::MostraErro(QStringLiteral("Data de chegada inválida!"));
        edtChegada->setFocus();
        return;
    }
    // Repeated here even if leaving the field already ran it, since the receipt depends on the
    // result for the number as it stands now. A closed invoice ends the attempt; an open one needs
    // consent, and its key then goes into r.notaExistente. With no match that key is 0.
    if (VerificaNota()) {
        if (m_notaEncerrada) return;
        if (!Dialogos::Confirma(QStringLiteral("Acrescentar ítens deste pedido nesta Nota Fiscal?"))) return;
    }
    RegrasPedido::Recebimento r;
    r.codPedido = codPedido();
    r.numeroNota = numero;
    r.chegada = chegada;
    r.desdobra = rbSim->isChecked();
    r.notaExistente = m_notaExistente;
    r.trabalhaGrade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    RegrasPedido::ResultadoRecebimento res;
    // On an exception the dialog stays open with the typed values, and Confirmado is not set.
    try {
        res = RegrasPedido::RecebePedido(r);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QStringLiteral("A nota não foi gerada; nada foi gravado.\n") + QString::fromUtf8(e.what()));
        return;
    }
    Confirmado = true;
    Dialogos::Mensagem(QStringLiteral("Nota Gerada com Sucesso!"));
    if (res.semSaldo) Dialogos::Mensagem(QStringLiteral("Näo há saldo deste pedido a ser desdobrado!"));
    for (const QString& l : res.log) mmProcessamento->appendPlainText(l);
    PedidoNovo = res.pedidoNovo;
    if (res.pedidoNovo > 0) {
        // The forecast payables of the order split off.
        dmENT->AbrePedido(res.pedidoNovo);
        DataSet* p = dmENT->cdsPedido;
        // The expected date is queried by r.codPedido, the order just received, not the new one.
        // Without a row the date is null.
        const QDate previsao = [&] {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTPREVISAO FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {r.codPedido});
            return q.next() ? q.value(0).toDate() : QDate();
        }();
        TformContaInclui conta(this);
        conta.SetTipoConta(QStringLiteral("P"));
        conta.SetCategoria(QStringLiteral("C"));
        // The forecast belongs to no movement; Origem, built from the new order's key, links it
        // instead.
        conta.IdMovimento = 0;
        conta.IdCliFor = int(p->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
        conta.DataEmissao = previsao;
        conta.TipoContabil = false;
        conta.ValorNota = res.totalPedidoNovo;
        conta.CodCondicao = int(p->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).AsInteger());
        conta.Documento = p->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
        conta.Origem = TdmENT::DocumentoPrevisao(res.pedidoNovo);
        // The result is not examined: the receipt is already done, and this dialog accepts however
        // that window is left.
        Dialogos::Modal(conta);
    }
    accept();
}

bool TformPedidoFecha::eventFilter(QObject* alvo, QEvent* e)
{
    // An empty number is let through so the user can leave the field or cancel, and the visibility
    // test skips focus changes while the dialog is hidden. The event still goes on to the field.
    if (alvo == edtNumero && e->type() == QEvent::FocusOut && !edtNumero->text().trimmed().isEmpty() && isVisible())
        ExecutaAcao([this] { VerificaNota(); });
    return QDialog::eventFilter(alvo, e);
}

void TformPedidoFecha::keyPressEvent(QKeyEvent* e)
{
    // Plain Return moves on like Tab. Other keys reach QDialog, where Escape rejects the dialog
    // without passing through btnCancelaClick.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
