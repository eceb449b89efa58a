// The note window's print command: a quote's validity asked first, the note stored with its
// totals, then the sale print form, or for a consignment note the settlement (every good, those
// wholly returned, or those from a date on).
#include "sales/formVendaImpressao.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaFaturamento.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/GanchosVenda.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>

namespace {

// Reads and writes go to the record the shared cdsMovimentoSaida stands on, so that dataset must
// already be on the note being printed.
Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

// Used both to fill dtImpressao and to parse it back, and it matches that editor's mask
// 99/99/9999. Change the mask and both uses together, or confirming the date will fail.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// Prints the settlement of a consignment note unless the database says it is another kind of note.
bool impressaoConsignacao()
{
    // Only answers the question and prints nothing. Both conditions must hold; zero in
    // VE_NOTA_CONSIGNADA still counts as consignment, and only a negative value sends the note to
    // the ordinary sale print.
    return RamoConsignado() &&
           PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro(0) >= 0;
}

} // namespace

// Being a QObject child of the window, this object is deleted with it, which keeps the m_janela
// reference valid. Both boxes are built once here and stay hidden until mostraCaixa().
ImpressaoJanelaVenda::ImpressaoJanelaVenda(TformVendaCadastro& janela) : QObject(&janela), m_janela(janela)
{
    // Builds one hidden box around an editor that arrives without a parent, and gives it to the
    // box. The object name also feeds the style sheet selector and the button names: "gbVal"
    // yields "gbValConfirma" and "gbValCancela".
    const auto monta = [this](const char* nome, const QString& titulo, QWidget* editor, const QString& rotulo,
                              std::function<void()> confirma) {
        auto* g = new QGroupBox(titulo, &m_janela);
        g->setObjectName(QLatin1String(nome));
        // Painted whole over what lies beneath, its title inside its frame.
        g->setStyleSheet(QStringLiteral("QGroupBox#%1 { background-color: palette(window); border: 1px solid palette(mid); "
                                        "margin-top: 0px; padding-top: 18px; }"
                                        "QGroupBox#%1::title { subcontrol-origin: padding; subcontrol-position: top left; left: 6px; top: 3px; }")
                             .arg(QLatin1String(nome)));
        auto* l = new QVBoxLayout(g);
        auto* linha = new QHBoxLayout;
        auto* r = new QLabel(rotulo, g);
        r->setBuddy(editor);
        editor->setParent(g);
        linha->addWidget(r);
        linha->addWidget(editor);
        l->addLayout(linha);
        auto* botoes = new QHBoxLayout;
        QPushButton* ok = CriaBotao(g, (QByteArray(nome) + "Confirma").constData(), QStringLiteral("Confirma"), std::move(confirma));
        QPushButton* cancela = CriaBotao(g, (QByteArray(nome) + "Cancela").constData(), QStringLiteral("Cancela"), [this, g] { m_janela.escondeCaixa(g); });
        for (QPushButton* b : {ok, cancela}) {
            // Inside a dialog, Qt makes push buttons autoDefault and Enter could press one of
            // them. Enter in the editor is handled by tecla() instead.
            b->setAutoDefault(false);
            botoes->addWidget(b);
        }
        l->addLayout(botoes);
        // The filter is the window, not this object; key events of the editors are meant to end up
        // in tecla().
        editor->installEventFilter(&m_janela);
        g->hide();
        return g;
    };
    speVal = new QSpinBox;
    speVal->setObjectName(QStringLiteral("speVal"));
    // A QSpinBox stops at 99 by default, so without this a stored validity of 120 days would be
    // shown, and then saved, as 99.
    speVal->setRange(0, 9999);
    gbVal = monta("gbVal", QStringLiteral(" Validade da proposta "), speVal, QStringLiteral("Dias:"), [this] { validadeConfirmada(); });
    dtImpressao = new QLineEdit;
    dtImpressao->setObjectName(QStringLiteral("dtImpressao"));
    dtImpressao->setInputMask(QStringLiteral("99/99/9999"));
    dtImpressao->setFixedWidth(100);
    gbData = monta("gbData", QStringLiteral(" Data da Impressão "), dtImpressao, QStringLiteral("A partir de:"), [this] { dataConfirmada(); });
}

// A box takes the window over until it is confirmed or cancelled: the window's buttons wait.
void TformVendaCadastro::mostraCaixa(QGroupBox* caixa, QWidget* foco)
{
    // The disabled panels also serve as the sign that a box is open: imprime() returns while
    // either is disabled, so a second print command cannot start over a pending question.
    pnlBotoes->setEnabled(false);
    pnFaturamento->setEnabled(false);
    caixa->adjustSize();
    // Needs the size settled by adjustSize(). A window 800 wide with a box 300 wide puts it at x =
    // 250.
    caixa->move((width() - caixa->width()) / 2, (height() - caixa->height()) / 2);
    caixa->raise();
    caixa->show();
    foco->setFocus();
}

// Every way out of a box must pass here, confirming included; otherwise the panels stay disabled
// and imprime() keeps refusing.
void TformVendaCadastro::escondeCaixa(QGroupBox* caixa)
{
    caixa->hide();
    pnlBotoes->setEnabled(true);
    pnFaturamento->setEnabled(true);
    AtualizaBotoesNota();
}

void ImpressaoJanelaVenda::imprime()
{
    TformVendaCadastro& j = m_janela;
    if (!j.pnlBotoes->isEnabled() || !j.pnFaturamento->isEnabled() || j.notaUnica() || j.linhaAberta() || j.editando()) return;
    if (j.nota().idMovimento() <= 0 || !j.direitoBotao(j.btnImprimir)) return;
    if (m_janela.nota().modo() == ModoNota::Orcamento && !PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado()) {
        const int dias = int(cab("VALIDADEPROPOSTA").AsInteger());
        // A quote with no validity stored (0) is offered 10 days; a stored 15 is offered as 15.
        speVal->setValue(dias == 0 ? 10 : dias);
        m_janela.mostraCaixa(gbVal, speVal);
        return;
    }
    imprimeNota();
}

void ImpressaoJanelaVenda::validadeConfirmada()
{
    // The box closes before the save, so the window is usable again even if the save is refused.
    // Printing then goes straight to imprimeNota(), since imprime() would ask the validity again.
    m_janela.escondeCaixa(gbVal);
    DataSet* c = dmENS->cdsMovimentoSaida;
    c->Edit();
    cab("VALIDADEPROPOSTA").SetValue(speVal->value());
    c->Post();
    if (c->ApplyUpdates(0) > 0) Abort();   // the database's refusal was shown; nothing is printed
    imprimeNota();
}

void ImpressaoJanelaVenda::imprimeNota()
{
    const int id = m_janela.nota().idMovimento();
    if (id <= 0) return;
    // The note is stored with its totals as its lines stand (fiscal coupons are printed as they are).
    if (m_janela.nota().modo() != ModoNota::Cupom) m_janela.nota().RecalculaTotais();
    m_janela.AbreItensNota();
    if (!impressaoConsignacao()) {
        ImprimeNotaVenda(id, m_janela.nota().modo());
        // The note is reloaded after printing, so the test for an open note below reads its
        // current state.
        m_janela.CarregaNota(id);
        // Offered only while "Faturar" is at hand (not while the completion stands in its place).
        if (m_janela.nota().aberta() && PegaParametro(QStringLiteral("VE_IMPRIME_FATURA")).Ligado() && m_janela.btnFaturar->isVisible() &&
            m_janela.btnFaturar->isEnabled() && Dialogos::Confirma(QStringLiteral("Deseja Faturar nota agora?")))
            m_janela.faturamento->fatura();
        return;
    }
    // Kept in a member because the date box may come between this answer and the print. Each run
    // sets it anew, so an answer left by a cancelled date box is not reused.
    m_agrupaFuncionario = PegaParametro(QStringLiteral("VE_MSG_AGRUPAR_FUN")).Ligado() &&
                          Dialogos::Confirma(QStringLiteral("Agrupar por funcionário e data de lançamento?"));
    const bool aberta = m_janela.nota().aberta();
    const Dialogos::Resposta r =
        Dialogos::Mensagem(aberta ? QStringLiteral("Imprimir todas as Mercadorias?") : QStringLiteral("Imprimir Mercadorias totalmente devolvidas?"),
                           QStringLiteral("Confirmação"), Dialogos::Icone::Pergunta, Dialogos::Botoes::SimNaoCancelar);
    if (r == Dialogos::Resposta::Cancelar) return;
    if (aberta && r == Dialogos::Resposta::Nao) {
        // Only the goods from a date on: the date is asked in its box.
        dtImpressao->setText((m_janela.nota().DataSessao.isValid() ? m_janela.nota().DataSessao : DataServidor()).toString(FormatoData));
        m_janela.mostraCaixa(gbData, dtImpressao);
        return;
    }
    // An open note gets here only with "Sim", so it prints every good. A closed note passes its
    // answer on as `todas`. No date was asked, so a fixed early start is used.
    imprimeConsignacao(r == Dialogos::Resposta::Sim, QDate(1980, 1, 1));
}

// "Confirma" of the print date: the settlement of every good from that date on.
void ImpressaoJanelaVenda::dataConfirmada()
{
    // The mask admits digits that form no date, such as 31/02/2024, and an unfilled field. Both
    // parse as invalid, and the box stays open for correction.
    const QDate inicio = QDate::fromString(dtImpressao->text(), FormatoData);
    if (!inicio.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Data inválida!"));
        dtImpressao->setFocus();
        return;
    }
    m_janela.escondeCaixa(gbData);
    imprimeConsignacao(true, inicio);
}

void ImpressaoJanelaVenda::imprimeConsignacao(bool todas, const QDate& inicio)
{
    ImpressaoConsignacao i;
    i.idMovimento = m_janela.nota().idMovimento();
    i.todas = todas;
    i.inicio = inicio;
    i.agrupaFuncionario = m_agrupaFuncionario;
    // Cleared once copied, so the grouping answer serves a single print.
    m_agrupaFuncionario = false;
    if (EmpresaAtendente()) ImprimeVendaConsignada(i);
    else ImprimeAcertoConsignacao(i);
    m_janela.AbreItensNota();
}

bool ImpressaoJanelaVenda::caixaDeImpressao(const QObject* alvo) const
{
    return alvo == speVal || alvo == dtImpressao;
}

bool ImpressaoJanelaVenda::tecla(QObject* alvo, QEvent* e)
{
    // False leaves the event to the caller's other handling; only key presses in the two box
    // editors are taken.
    if (!caixaDeImpressao(alvo) || e->type() != QEvent::KeyPress) return false;
    const int t = static_cast<QKeyEvent*>(e)->key();
    QGroupBox* g = alvo == speVal ? gbVal : gbData;
    if (t == Qt::Key_Escape) {
        ExecutaAcao([this, g] { m_janela.escondeCaixa(g); });
        return true;
    }
    if (t != Qt::Key_Return && t != Qt::Key_Enter) return false;
    ExecutaAcao([this, alvo] {
        if (alvo == speVal) validadeConfirmada();
        else dataConfirmada();
    });
    // Enter counts as taken even when the date is refused, so it does not go on to act elsewhere
    // in the window.
    return true;
}

bool ImpressaoJanelaVenda::cancelaCaixa()
{
    // Closes through escondeCaixa() without saving or printing. False tells the caller that no box
    // was showing.
    for (QGroupBox* caixa : {gbVal, gbData}) {
        if (caixa->isVisible()) {
            m_janela.escondeCaixa(caixa);
            return true;
        }
    }
    return false;
}
