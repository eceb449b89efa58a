/*
 * Approves a quote as a sale. A hook set at start-up opens TformVendaAprovacao, where the user
 * picks the kind of note; btnConfOrcClick then either converts a consignment quote directly or
 * builds a request, has PreparaAprovacao complete it with questions, and saves it. One of those
 * questions can open TformVendaAprovaOrcamento, which finds an open service order by number and
 * returns its id.
 */
#include "sales/formVendaAprovaOrcamento.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/AprovacaoOrcamento.h"
#include "sales/ComponentesVenda.h"
#include "sales/GanchosVenda.h"
#include "sales/RegrasVenda.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The quote's "Aprovar" opens the approval box.
const bool ligado = [] {
    // Runs during static initialisation and just stores the function. The active window is looked
    // up at each call, so the box gets whichever window is in front then as its owner.
    DefineAprovacaoOrcamento([](int idOrcamento) {
        TformVendaAprovacao caixa(QApplication::activeWindow(), idOrcamento);
        Dialogos::Modal(caixa);
    });
    return true;
}();

} // namespace

// --- "Vincular Orçamento à OS" ------------------------------------------------------------------

TformVendaAprovaOrcamento::TformVendaAprovaOrcamento(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaAprovaOrcamento"));
    setWindowTitle(QStringLiteral("Vincular Orçamento à OS"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    eOS = Nomeado(new QLineEdit(this), "eOS");
    eCli = Nomeado(new QLineEdit(this), "eCli");
    eCli->setReadOnly(true);
    eCli->setFocusPolicy(Qt::NoFocus);
    eCli->setMinimumWidth(300);
    f->addRow(QStringLiteral("Número da OS"), eOS);
    f->addRow(QStringLiteral("Cliente"), eCli);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConfirma = BotaoVenda(this, "btnConfirma", QStringLiteral("&Confirma"));
    btnCancela = BotaoVenda(this, "btnCancela", QStringLiteral("C&ancela"));
    b->addWidget(btnConfirma);
    b->addWidget(btnCancela);
    raiz->addLayout(b);
    EnterComoTab(this);
    // Shows the customer as soon as the number is entered, so the user can check it before
    // confirming.
    connect(eOS, &QLineEdit::editingFinished, this, [this] { procura(); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { confirma(); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] {
        IdEscolhido = -1;
        reject();
    });
    eOS->setFocus();
}

// Overwrites the id, the closed flag and the name together, so a failed search leaves nothing of
// the previous order behind.
void TformVendaAprovaOrcamento::procura()
{
    const OrdemPorNumero o = ProcuraOrdemPorNumero(eOS->text());
    m_encontrado = o.idMovimento;
    m_encerrada = o.encerrada;
    eCli->setText(o.nome);
}

void TformVendaAprovaOrcamento::confirma()
{
    // Searches again, so the decision rests on the number now in the box and on the order's
    // present state.
    procura();
    QString erro;
    // The closed flag counts only for an order that was found; otherwise the second message
    // applies.
    if (m_encontrado > 0 && m_encerrada) erro = QStringLiteral("OS já encerrada!");
    else if (m_encontrado <= 0) erro = QStringLiteral("Os não encontrada!");
    if (!erro.isEmpty()) {
        Dialogos::Mensagem(erro);
        eOS->setFocus();
        return;
    }
    IdEscolhido = m_encontrado;
    accept();
}

// Returns IdEscolhido however the box was closed; the Cancel button makes it -1.
int TformVendaAprovaOrcamento::Escolhe(QWidget* owner)
{
    TformVendaAprovaOrcamento caixa(owner);
    Dialogos::Modal(caixa);
    return caixa.IdEscolhido;
}

// --- "Aprovação do orçamento" -------------------------------------------------------------------

TformVendaAprovacao::TformVendaAprovacao(QWidget* owner, int idOrcamento) : QDialog(owner), m_idOrcamento(idOrcamento)
{
    setObjectName(QStringLiteral("formVendaAprovacao"));
    setWindowTitle(QStringLiteral("Aprovação do orçamento"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dblLanc = Nomeado(new QComboBox(this), "dblLanc");
    dblLanc->setMinimumWidth(260);
    // The kinds a quote becomes: those that move stock or create instalments.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE MODULO = 'V' AND COALESCE(ATIVO, 'S') = 'S' "
                                                "AND (BAIXASALDO <> 'N' OR BAIXAGRADE <> 'N' OR GERAPARCELA <> 'N') ORDER BY NOME"));
    while (q.next()) dblLanc->addItem(q.value(1).toString().trimmed(), q.value(0));
    const int os = PegaParametro(QStringLiteral("VE_TIPONOTA_OS")).Inteiro(0);
    // The configured kind is preselected. When it is not set or not in the list, findData gives -1
    // and the first row is taken.
    dblLanc->setCurrentIndex(std::max(0, dblLanc->findData(os)));
    f->addRow(QStringLiteral("Tipo de Lançamento"), dblLanc);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnConfOrc = BotaoVenda(this, "btnConfOrc", QStringLiteral("&Confirma"));
    btnCanOrc = BotaoVenda(this, "btnCanOrc", QStringLiteral("C&ancela"));
    b->addWidget(btnConfOrc);
    b->addWidget(btnCanOrc);
    raiz->addLayout(b);
    connect(btnConfOrc, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfOrcClick(); }); });
    connect(btnCanOrc, &QPushButton::clicked, this, &QDialog::reject);
    dblLanc->setFocus();
}

void TformVendaAprovacao::btnConfOrcClick()
{
    // An empty list has no current data, which converts to 0 and is stopped by the test below.
    const int tipo = dblLanc->currentData().toInt();
    if (tipo <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o Tipo de Lançamento!"));
        dblLanc->setFocus();
        return;
    }
    ResultadoAprovacao r;
    // The consignment branch skips the request and its questions: quote and kind of note are all
    // it passes on.
    if (RamoConsignado()) {
        r = ConverteOrcamentoConsignado(m_idOrcamento, tipo);
    } else {
        PedidoAprovacao p;
        p.idOrcamento = m_idOrcamento;
        p.codTipoNota = tipo;
        p.data = DataServidor();
        p.idUsuarioFechou = sessao().IdUsuario;
        // The second member lets PreparaAprovacao ask for a service order without knowing this
        // window.
        PerguntasAprovacao pa{PerguntasDaJanela(this), [this] { return TformVendaAprovaOrcamento::Escolhe(this); }};
        RecusaVenda recusa;
        // A refusal here comes before the approval is saved and leaves the box open, so another
        // kind can be chosen.
        if (!PreparaAprovacao(p, pa, recusa)) {
            MostraRecusa(recusa);
            return;
        }
        r = GravaAprovacaoOrcamento(p);
        // Success is announced when the approval has a destination and came back without a
        // message; otherwise MostraRecusa below is left to speak.
        if (r.aprovado && p.destino != DestinoAprovacao::SemVinculo && r.recusa.mensagem.isEmpty())
            Dialogos::Mensagem(QStringLiteral("Orçamento Aprovado com Sucesso!"));
    }
    MostraRecusa(r.recusa);
    // The box closes with accept() even when the approval did not go through, so the outcome must
    // be read from Aprovado and not from the dialog's result.
    Aprovado = r.aprovado;
    accept();
}
