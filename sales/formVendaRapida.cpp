/*
 * Runs a quick sale window around one open movement, held in m_venda. IniciaVenda opens the
 * movement, btnConfirmaClick fills its header and unlocks the entry line, LancaItem stores lines,
 * and FechaVenda closes it before the print box or the next sale. The steps share state: m_produto
 * is the product waiting on the entry line, and FechamentoEmAndamento makes the other buttons
 * refuse while a closing is under way. The event filter turns keys and focus changes into these
 * calls, so much of the control flow starts at the end of the code.
 */
#include "sales/formVendaRapida.h"
#include "sales/PainelFechamentoRapida.h"
#include "sales/PainelImpressaoRapida.h"

#include "framework/AcessoBotoes.h"
#include "finance/dmCNT.h"
#include "finance/formContaInclui.h"
#include "framework/Acesso.h"
#include "framework/LeituraBalanca.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "finance/formCadCondicaoPagamento.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "sales/CreditoVenda.h"
#include "sales/NotaVenda.h"
#include "sales/RecusaVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/formVendaImpVenda.h"
#include "sales/formVendaQuantidade.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString Formulario = QStringLiteral("formVendaRapida");
const QString CategoriaSoAVista = QStringLiteral("Plano de pagamento ou espécie inválida para este cliente!\r\rCliente com categoria para "
                                                 "plano de pagamento \"à vista\"\rou espécie \"cartão\"!");

bool pl(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Ligado(); }
int pi(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(0); }
QString dinheiro(Currency c) { return c.formatado(2, false); }
} // namespace

// Answers 1 for a sale, 2 for a conditional, 3 for a quote and 0 when no choice was made. With
// both extra modes switched off it answers 1 without asking.
int PerguntaModoVendaRapida()
{
    const bool orcamento = pl("VE_TRABALHA_ORCTO"), condicional = pl("VE_TRABALHA_COND");
    if (!orcamento && !condicional) return 1;
    // The second button carries whichever extra mode is on, the conditional first. With only
    // quotes on, it reads "Orçamento" although its answer is 2, and the test below turns that 2
    // into 3.
    const QString b2 = condicional ? QStringLiteral("Condicional") : QStringLiteral("Orçamento");
    const QString b3 = orcamento && condicional ? QStringLiteral("Orçamento") : QStringLiteral("*");
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"),
                                     PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Texto().trimmed(), b2, b3);
    if (r == 2 && !condicional) return 3;
    return r < 1 ? 0 : r;
}

// No movement is created here: m_venda stays null until showEvent reaches IniciaVenda, which is
// why the focus handlers test it before using it.
TformVendaRapida::TformVendaRapida(QWidget* owner) : QDialog(owner)
{
    setObjectName(Formulario);
    setWindowTitle(QStringLiteral("Orçamento Rápido"));
    auto* raiz = new QVBoxLayout(this);
    montaOutros(raiz);
    montaProdutos(raiz);
    montaAltera(raiz);
    montaFechamento(raiz);
    montaImpressao(raiz);
    montaBarra(raiz);
    conectaSinais();
    abreListas();
    resize(1000, 680);
}

TformVendaRapida::~TformVendaRapida()
{
    // Fields left as the window goes must not reach the movement already gone.
    for (QWidget* w : findChildren<QWidget*>()) w->removeEventFilter(this);
    gbImprimir->desliga();
}

void TformVendaRapida::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can be shown more than once, for instance after being minimised; only the first
    // time may start a sale, or the one in progress would be replaced.
    if (m_mostrada) return;
    m_mostrada = true;
    // The minus sign marks a mode chosen beforehand. With ModoInicial at 2, m_modo is -2 here,
    // IniciaVenda turns it into 2 without a question, and the next IniciaVenda finds it positive
    // and asks.
    m_modo = -ModoInicial;
    dbePVAltera->setReadOnly(precoTravado());
    AplicaAcessoBotoes(Formulario, this);
    DesabilitaBotoesBloqueados(this);
    // With any other value the window comes up without a movement, so m_venda is still null and
    // btnSairClick has to allow for that.
    if (SemNovaVenda == 0) IniciaVenda();
}

// Clears the window and opens a fresh movement. It serves the first showing, the sale after a
// closed one (proximaVenda) and the one after a cancellation, so it must undo whatever the
// previous sale left in the fields.
void TformVendaRapida::IniciaVenda()
{
    FechamentoEmAndamento = false;
    gbEntrega->hide();
    gbImprimir->hide();
    if (m_modo < 0) {
        m_modo = -m_modo;
    } else {
        m_modo = PerguntaModoVendaRapida();
        if (m_modo < 1) {
            // The movement just closed or cancelled is no open note to keep the window.
            m_venda.reset();
            MostraItens();
            // The caller may be showEvent or a button's handler still running, so the window
            // closes only once control is back in the event loop.
            QTimer::singleShot(0, this, [this] { QDialog::reject(); });
            return;
        }
    }
    // Assigning the pointer destroys the previous movement object. The condition and price table
    // selected further down are the ones the new object starts with.
    m_venda = std::make_unique<VendaRapida>(ModoVendaRapida(m_modo), IdOperador);
    eCli->clear();
    edtComprador->clear();
    dblDependente->clear();
    for (QLineEdit* e : {dbeDtEvento, dbeHrEvento, dbeEvento}) e->clear();
    dblTipoEvento->setCurrentIndex(0);
    // Zero means that no customer's dependants are loaded. Without this, eCliExit would take the
    // same customer in the next sale for already listed and leave the cleared box empty.
    m_idCliDependentes = 0;
    m_idCliEscolhido = 0;
    lEndereco->clear();
    // The sellers still employed, for the note and for its lines.
    for (QComboBox* c : {dblVen, dblVendedor}) {
        c->clear();
        c->addItem(QString(), 0);
    }
    QSqlQuery vendedores = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL "
                                                         "ORDER BY APELIDO"));
    while (vendedores.next())
        for (QComboBox* c : {dblVen, dblVendedor}) c->addItem(vendedores.value(1).toString().trimmed(), vendedores.value(0).toInt());
    SelecionaCodigo(dblcbPlano, m_venda->codCondicao);
    SelecionaCodigo(dblPreco, m_venda->codTaxa);
    gbImprimir->Limpa();
    LimpaEntrada();
    MostraItens();
    Caption(false);
    gbOutros->show();
    // The entry line and the grid stay locked until btnConfirmaClick has accepted the header.
    pnProdutos->setEnabled(false);
    dbgProdutos->setEnabled(false);
    // This comes last because LimpaEntrada has just put the focus on the entry line.
    dblcbPlano->setFocus();
}

void TformVendaRapida::Caption(bool comCondicao)
{
    // Any mode other than 1 and 2 is titled as a quick quote.
    const QString modo = m_modo == 1   ? PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Texto().trimmed()
                         : m_modo == 2 ? QStringLiteral("Condicional")
                                       : QStringLiteral("Orçamento Rápido");
    QString t = TituloBase + QStringLiteral(" - ") + modo;
    if (comCondicao) {
        t += QStringLiteral(" - ") + dblcbPlano->currentText();
        if (!eCli->text().trimmed().isEmpty()) t += QStringLiteral(" - ") + eCli->text().trimmed();
    }
    setWindowTitle(t);
}

// VE_PRECO_VRAPIDA: only the profile VE_PERFIL_PRC_AUTO changes the prices of the quick sale.
bool TformVendaRapida::precoTravado() const
{
    if (!pl("VE_PRECO_VRAPIDA")) return false;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPERFIL FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {IdOperador});
    // An operator without an employee row counts as locked, just like one with another profile.
    return !q.next() || q.value(0).toInt() != pi("VE_PERFIL_PRC_AUTO");
}

// Guard for the actions that must not touch the movement during a closing. True means the operator
// has been told and the caller must stop.
bool TformVendaRapida::emAndamento()
{
    if (!FechamentoEmAndamento) return false;
    Dialogos::MostraAviso(QStringLiteral("Fechamento em andamento!"));
    return true;
}

// --- Outros Dados ------------------------------------------------------------------------------

void TformVendaRapida::btnOutrosClick()
{
    if (emAndamento()) return;
    if (!TemAcesso(btnOutros, Formulario, QStringLiteral("BOTAO"), btnOutros->toolTip())) return;
    gbOutros->show();
    // The same lock as at the start of a sale: once the header is open for change, lines can be
    // entered again only after btnConfirmaClick has checked it anew.
    pnProdutos->setEnabled(false);
    dbgProdutos->setEnabled(false);
    dblcbPlano->setFocus();
}

// The customer the text names: the one chosen while its name is shown, its code, or (with
// `primeiroPorNome`) the first whose name begins with it; 0 none.
int TformVendaRapida::clienteDoTexto(QString* nome, int* categoria, bool primeiroPorNome) const
{
    const QString texto = eCli->text().trimmed();
    if (texto.isEmpty()) return 0;
    if (m_idCliEscolhido > 0) {
        // The customer picked in the search, while the field shows its name.
        QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT NOME, CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_idCliEscolhido});
        // The stored name is compared with the field each time, so the earlier pick stops counting
        // as soon as the text is edited. It also settles which customer is meant when two share a
        // name.
        if (e.next() && e.value(0).toString().trimmed() == texto) {
            if (nome) *nome = texto;
            if (categoria) *categoria = e.value(1).toInt();
            return m_idCliEscolhido;
        }
    }
    bool numero = false;
    // Text that is wholly a number, such as 125, is looked up as a code only, never as the
    // beginning of a name.
    const int codigo = texto.toInt(&numero);
    // A caller that must not guess passes false and gets 0 for a name; btnConfirmaClick then goes
    // to AchaCliFor instead of taking the first match.
    if (!numero && !primeiroPorNome) return 0;
    QSqlQuery q = numero ? dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, NOME, CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {codigo})
                         : dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_CLIFOR, NOME, CODCATEGORIA FROM CLF_CLIFOR "
                                                         "WHERE NOME STARTING WITH ? ORDER BY NOME"),
                                          {texto.toUpper()});
    if (!q.next()) return 0;
    if (nome) *nome = q.value(1).toString().trimmed();
    if (categoria) *categoria = q.value(2).toInt();
    return q.value(0).toInt();
}

void TformVendaRapida::sbCliforClick()
{
    const int id = ServicosCliFor::EscolheId(this, 1, QStringLiteral("Buscar Clientes"));
    if (id <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    if (!q.next()) return;
    // The id goes in together with the exact name from the table, trimmed as clienteDoTexto trims
    // it; the two must agree or the pick is ignored.
    m_idCliEscolhido = id;
    eCli->setText(q.value(0).toString().trimmed());
    MostraCliente(id);
    eCli->setFocus();
}

void TformVendaRapida::sbPlanoClick()
{
    // Remembered before the lists are emptied, so that the plan selected now can be selected again
    // after the refill.
    const int atual = dblcbPlano->currentData().toInt();
    AbreFormModal<TformCadCondicaoPagamento>(this);
    // The list again, with what the register changed.
    for (QComboBox* c : {dblcbPlano, gbImprimir->dblcbPlano2}) c->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO WHERE ATIVO = 'S' "
                                                "AND TIPO <> 'V' ORDER BY NOME"));
    while (q.next())
        for (QComboBox* c : {dblcbPlano, gbImprimir->dblcbPlano2}) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    SelecionaCodigo(dblcbPlano, atual);
    SelecionaCodigo(gbImprimir->dblcbPlano2, atual);
    dblcbPlano->setFocus();
}

// The customer's name and address under the customer field.
void TformVendaRapida::MostraCliente(int idCliFor)
{
    // Cleared first, so a customer without an address does not keep the previous one's on screen.
    lEndereco->clear();
    if (idCliFor <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ENDERECO, NUMERORUA, COMPLEMENTO, BAIRRO FROM VW_CLIFORENDERECO "
                                                "WHERE ID_CLIFOR = ?"),
                                 {idCliFor});
    if (!q.next()) return;
    QStringList partes;
    // Null and blank parts are skipped, which keeps stray spaces out of the joined line.
    for (int i = 0; i < 4; ++i)
        if (!q.value(i).isNull() && !q.value(i).toString().trimmed().isEmpty()) partes << q.value(i).toString().trimmed();
    lEndereco->setText(partes.join(QLatin1Char(' ')));
}

// Leaving the customer: its address shown; the customer's authorised dependants are offered as
// buyers.
void TformVendaRapida::eCliExit()
{
    // An edited text drops the earlier pick. The second look-up below then reads the text itself,
    // as a code or as the beginning of a name.
    if (m_idCliEscolhido > 0 && clienteDoTexto() != m_idCliEscolhido) m_idCliEscolhido = 0;
    const int id = clienteDoTexto();
    MostraCliente(id);
    // Index 1 is the page of the dependants; on another page, or with the pages hidden, the list
    // is not loaded.
    if (pcComprador->isHidden() || pcComprador->currentIndex() != 1) return;
    // The same customer keeps the list and with it the dependant already selected. That matters
    // because btnConfirmaClick runs this method again just before reading the selection.
    if (id == m_idCliDependentes) return;
    m_idCliDependentes = id;
    dblDependente->clear();
    dblDependente->addItem(QString(), 0);
    for (const VendaRapida::Dependente& d : VendaRapida::DependentesAutorizados(id)) dblDependente->addItem(d.nome, d.codigo);
}

// Leaving the condition: a new condition reprices the lines already stored.
void TformVendaRapida::dblcbPlanoExit()
{
    if (!m_venda) return;
    // A customer who buys only in cash keeps the cash plan: the condition in force comes back.
    const int nova = dblcbPlano->currentData().toInt();
    // The cash check is needed only for a real change to a plan other than the cash one; going to
    // VE_PLANO_AVISTA is open to everyone.
    if (nova != m_venda->codCondicao && nova != pi("VE_PLANO_AVISTA")) {
        int categoria = 0;
        // The customer already confirmed counts while the field holds text. Otherwise the text is
        // looked up without guessing by name, so an unfinished name raises no refusal.
        const int cliente = m_venda->idCliFor > 0 && !eCli->text().trimmed().isEmpty() ? m_venda->idCliFor : clienteDoTexto(nullptr, nullptr, false);
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {cliente});
        if (c.next()) categoria = c.value(0).toInt();
        // Category 0 is left out so that a customer without a category cannot match a setting that
        // reads 0.
        if (cliente > 0 && categoria != 0 && categoria == pi("VE_CAT_AVISTA")) {
            Dialogos::MostraErro(CategoriaSoAVista);
            SelecionaCodigo(dblcbPlano, m_venda->codCondicao);
            // The focus is still on its way to the next field while this runs, so taking it back
            // has to wait for the event loop.
            QTimer::singleShot(0, dblcbPlano, [this] { dblcbPlano->setFocus(); });
            return;
        }
    }
    // This is called for an unchanged condition too; the grid is redrawn only when TrocaCondicao
    // answers true.
    if (m_venda->TrocaCondicao(dblcbPlano->currentData().toInt(), PerguntasDaJanela(this))) MostraItens();
    // The print box's list is set from the movement, not from this list, so it shows whatever
    // condition TrocaCondicao left in force.
    SelecionaCodigo(gbImprimir->dblcbPlano2, m_venda->codCondicao);
    gbImprimir->HabilitaVencimentos();
}

// Leaving the price table: another table reprices the lines already stored.
void TformVendaRapida::dblPrecoExit()
{
    if (!m_venda) return;
    if (m_venda->TrocaTaxa(dblPreco->currentData().toInt(), PerguntasDaJanela(this))) MostraItens();
}

// The customer's credit: the customer's information window (VE_OBS_CLIENTE, for a customer with an
// observation or a limit), the receivables window (VE_CHECA_CONTAS: 1 with anything open, 2 when
// overdue); over the limit (VE_TESTAR_LIMITE), or overdue beyond VE_BLOQUEAR_ATRASO, the warning
// and the right "Liberar compras acima do Limite". False when it was refused.
bool TformVendaRapida::VerificaCreditoCliente()
{
    VendaRapida& v = *m_venda;
    // Starts at 0, which stays when nobody had to release the sale. It becomes an employee's id on
    // a release and -1 on a refusal, the value dblcbPlano2Exit tests.
    v.idLiberou = 0;
    // Only mode 1, to a registered customer on a plan other than the cash one, goes through the
    // checks; the customer of VE_CLIENTE_AVULSO passes as well.
    if (m_modo != 1 || v.idCliFor <= 0 || v.idCliFor == pi("VE_CLIENTE_AVULSO") || v.codCondicao == pi("VE_PLANO_AVISTA")) return true;
    v.motivoLimite.clear();
    v.motivoAtraso.clear();
    v.limite = LimiteCreditoCliente(v.idCliFor);
    const PerguntasVenda perguntas = PerguntasDaJanela(this);
    if (MostraInfCliente(v.idCliFor)) perguntas.informacoesCliente(v.idCliFor);
    const int atraso = PegaMaiorAtraso(v.idCliFor);
    v.limiteUsado = PegaValorAberto(v.idCliFor, -1);
    QString texto;
    // A limit of zero means none is tested. Being exactly at the limit passes: with a limit of
    // 500,00, an open amount of 500,00 gives no warning and 500,01 does.
    if (pl("VE_TESTAR_LIMITE") && v.limite > Currency() && v.limiteUsado > v.limite) {
        texto = QStringLiteral("Limite Estourado!!!  Limite:") + dinheiro(v.limite) + QStringLiteral(" - Em Aberto:") + dinheiro(v.limiteUsado) +
                QStringLiteral("\r\r");
        v.motivoLimite = QStringLiteral("LIMITE ESTOURADO - ");
    }
    const int bloqueio = pi("VE_BLOQUEAR_ATRASO");
    const int checa = pi("VE_CHECA_CONTAS");
    // The delay is judged only inside this branch, so VE_BLOQUEAR_ATRASO has an effect only with
    // VE_CHECA_CONTAS at 1 or 2 and its condition met.
    if ((checa == 1 && v.limiteUsado > Currency()) || (checa == 2 && atraso > 0)) {
        perguntas.contasCliente(v.idCliFor);
        // The bound is inclusive: with VE_BLOQUEAR_ATRASO at 30, a delay of 29 days passes and one
        // of 30 adds the warning. Zero turns the test off.
        if (bloqueio > 0 && atraso >= bloqueio) {
            texto += QStringLiteral("Cliente em Atraso!!!  Maior Atraso: ") + QString::number(atraso) + QStringLiteral(" dia(s)");
            v.motivoAtraso = QStringLiteral("CLIENTE EM ATRASO");
        }
    }
    if (texto.isEmpty()) return true;
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {v.idCliFor});
    const int categoria = c.next() ? c.value(0).toInt() : 0;
    // A category spared the limit warning still meets the limit line by line.
    if (v.motivoAtraso.isEmpty() && categoria != 0 && categoria == pi("VE_INIBIR_LIM_CAT")) {
        // Reached only without an overdue reason, since the category excuses the limit but not the
        // delay.
        v.motivoLimite.clear();
        return true;
    }
    Dialogos::MostraAviso(texto);
    // Emptied first, so that only an id set while TemAcesso runs counts as the person who
    // released. With none, or with UsuarioMestre, the current operator is recorded.
    sessao().TagFuncionario = 0;
    if (TemAcesso(nullptr, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"))) {
        v.idLiberou = sessao().TagFuncionario > 0 && sessao().TagFuncionario != UsuarioMestre ? sessao().TagFuncionario : IdOperador;
        return true;
    }
    v.idLiberou = -1;
    return false;
}

// Carries the header panel into the movement. Each check that fails returns with the panel still
// open, so the entry line is unlocked only after all of them have passed.
void TformVendaRapida::btnConfirmaClick()
{
    VendaRapida& v = *m_venda;
    // The exit steps run again here, so that the condition, price table and customer used below
    // are those on screen, whichever field had the focus.
    dblcbPlanoExit();
    dblPrecoExit();
    // The buyer: a name, a dependant of the customer (the closing names the note's buyer after it)
    // or the event.
    eCliExit();
    // Index 0 is a typed name, 1 a dependant and 2 an event. The pages not in use are written as
    // empty, so nothing stays from an earlier confirmation of the same movement.
    v.comprador = pcComprador->currentIndex() == 0 && !pcComprador->isHidden() ? edtComprador->text().trimmed() : QString();
    v.idDependente = pcComprador->currentIndex() == 1 && !pcComprador->isHidden() ? dblDependente->currentData().toInt() : 0;
    v.evento.reset();
    if (pcComprador->currentIndex() == 2 && !pcComprador->isHidden()) {
        VendaRapida::Evento ev;
        ev.data = QDate::fromString(dbeDtEvento->text(), QStringLiteral("dd/MM/yyyy"));
        ev.hora = QTime::fromString(dbeHrEvento->text(), QStringLiteral("HH:mm"));
        ev.codTipo = dblTipoEvento->currentData().toInt();
        ev.texto = dbeEvento->text().trimmed();
        // An empty mask is accepted as no date; only something typed that makes no date, such as
        // 31/02/2020, stops the confirmation.
        if (!DataMascaradaVazia(dbeDtEvento->text()) && !ev.data.isValid()) {
            Dialogos::MostraAviso(QStringLiteral("Data do evento inválida!"));
            dbeDtEvento->setFocus();
            return;
        }
        // One filled field is enough for an event; with none the movement keeps no event at all.
        if (ev.data.isValid() || ev.hora.isValid() || ev.codTipo > 0 || !ev.texto.isEmpty()) v.evento = ev;
    }
    // The customer: the one chosen, its code, or by name (one is taken, several open the picker;
    // none is told).
    v.idCliFor = 0;
    if (!eCli->text().trimmed().isEmpty()) {
        QString nome;
        int categoria = 0;
        int id = clienteDoTexto(&nome, &categoria, false);
        if (id <= 0) {
            const int achado = AchaCliFor(eCli->text().trimmed(), QStringLiteral("C"));
            if (achado > 0) {
                QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {achado});
                if (n.next()) {
                    m_idCliEscolhido = achado;
                    eCli->setText(n.value(0).toString().trimmed());
                    // Asked again now that the text and the pick agree, which fills in the name
                    // and the category the checks below need.
                    id = clienteDoTexto(&nome, &categoria, false);
                }
            }
        }
        if (id <= 0) {
            eCli->setFocus();
            return;
        }
        v.idCliFor = id;
        eCli->setText(nome);
        MostraCliente(id);   // the address of the customer taken, not of the text's first match
        // The condition was settled by dblcbPlanoExit above, so here it is the customer that gives
        // way: the field is cleared and the movement goes back to having none.
        if (categoria != 0 && categoria == pi("VE_CAT_AVISTA") && v.codCondicao != pi("VE_PLANO_AVISTA")) {
            Dialogos::MostraErro(CategoriaSoAVista);
            eCli->clear();
            v.idCliFor = 0;
            eCli->setFocus();
            return;
        }
        // This category is stopped for sales only; in the other modes the customer goes through.
        if (m_modo == 1 && categoria != 0 && categoria == pi("VE_BLOQUEAR_CAT")) {
            Dialogos::MostraAviso(QStringLiteral("Vendas bloqueadas para este cliente!"));
            eCli->setFocus();
            return;
        }
    }
    // Must come after idCliFor and the condition are set in the movement, as the credit check
    // reads both from there.
    if (!VerificaCreditoCliente()) {
        eCli->setFocus();
        return;
    }
    // A note without a customer is possible only on the cash plan. FechaVenda repeats this test,
    // since the condition can change before the closing.
    if (v.idCliFor <= 0 && v.codCondicao != pi("VE_PLANO_AVISTA")) {
        Dialogos::MostraAviso(QStringLiteral("Para venda à prazo, escolha o cliente!"));
        eCli->setFocus();
        return;
    }
    // With the seller panel the note names its seller, and every line takes it.
    v.idVendedor = pl("VE_VEND_VRAPIDA") ? dblVen->currentData().toInt() : 0;
    if (pl("VE_VEND_VRAPIDA") && v.idVendedor <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Vendedor Inválido!"));
        dblVen->setFocus();
        return;
    }
    // Selling by price type: the type the lines are priced by.
    if (pl("VE_PRECO_AVULSO")) {
        TformVendaEscolheTpPreco escolha(this);
        // Cancelling, or a type of 0, leaves the header panel open, and the operator has to
        // confirm again.
        if (Dialogos::Modal(escolha) != QDialog::Accepted || TipoPrecoEscolhido() == 0) return;
        v.tipoPreco = TipoPrecoEscolhido();
    }
    // findData gives -1 for a seller who is not in the list; qMax turns that into 0, the blank
    // first entry.
    dblVendedor->setCurrentIndex(qMax(0, dblVendedor->findData(v.idVendedor)));
    gbOutros->hide();
    pnProdutos->setEnabled(true);
    dbgProdutos->setEnabled(true);
    Caption(true);
    LimpaEntrada();
}

// --- entry line --------------------------------------------------------------------------------

void TformVendaRapida::LimpaEntrada()
{
    // An empty product is how the line says that nothing is waiting: LancaItem and dbeQuantEnter
    // do nothing while its idMercadoria is not positive.
    m_produto = {};
    m_pesoLido = false;
    m_codGrade = 0;
    dblGrade->clear();
    edtCodigo->clear();
    dbeProduto->clear();
    dbePV->clear();
    lMensagem->clear();
    // With VE_QTE_ZERADA the field starts empty and LancaItem would read it as 0, so the operator
    // has to give a quantity.
    dbeQuant->setText(pl("VE_QTE_ZERADA") ? QString() : QStringLiteral("1"));
    // A placeholder for no description known yet, so that BuscaPorDescricao takes a typed one as
    // new.
    m_descricaoNaEntrada = QStringLiteral("xxx");
    (pi("VE_FOCO_PREFERIDO") == 2 ? dbeProduto : edtCodigo)->setFocus();
}

double TformVendaRapida::pesoDaBalanca() { return PesoEmQuilos(LePesoBalanca(), pi("TL_PESOMINIMO")); }

// A whole-unit product shows its quantity without decimals; a fraction typed for it ("1,5*<code>")
// stays as typed, to be refused on confirmation, never rounded to another quantity.
QString TformVendaRapida::quantidade(double q, bool fracionado)
{
    // Quantity 2 gives "2" for a whole-unit product and "2,000" for one sold by weight, while 1.5
    // gives "1,500" for either.
    const bool inteira = !fracionado && std::floor(q) == q;
    return QString::number(q, 'f', inteira ? 0 : 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

void TformVendaRapida::LocalizaProduto()
{
    // The quantity before the asterisk is optional: "3*789" holds the quantity 3 and the code 789,
    // while plain "789" leaves the quantity field as it is.
    const CodigoDigitado d = SeparaQuantidade(edtCodigo->text());
    if (d.codigo.isEmpty()) return;
    // The leading :: reaches the free function of the same name; without it the call would mean
    // this method.
    ProdutoEncontrado p = ::LocalizaProduto(d.codigo);
    if (p.varios) {
        // Several standard codes begin with it: the one the user picks, whose code replaces the
        // typed one (the first in code order when the finder gives none).
        const int achou = AchaMercadoria(d.codigo, QStringLiteral("C"));
        // A negative answer leaves the typed code for correction. A positive one leaves the id in
        // the Tag of cdsCodigoPadrao, which must be read before another search changes it.
        if (achou < 0) {
            edtCodigo->setFocus();
            return;
        }
        if (achou > 0) {
            p.idMercadoria = dmEST->cdsCodigoPadrao->Tag;
            // Only the part after the asterisk is replaced: "3*78" keeps "3*" and gets the full
            // code, so a later reading of the field still finds the quantity.
            const int asterisco = edtCodigo->text().indexOf(QLatin1Char('*'));
            edtCodigo->setText((asterisco >= 0 ? edtCodigo->text().left(asterisco + 1) : QString()) +
                               dmEST->CodigoDoTipo(p.idMercadoria, TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"))).trimmed());
        } else {
            p.idMercadoria = PrimeiraMercadoriaPorCodigoPadrao(d.codigo);
        }
    }
    // The code stays selected, so the next typing or scan replaces it. The message appears only
    // when the search gave a reason.
    if (p.idMercadoria <= 0) {
        if (!p.recusa.isEmpty()) Dialogos::MostraAviso(p.recusa);
        edtCodigo->setFocus();
        edtCodigo->selectAll();
        return;
    }
    // The grade is settled before the product is loaded, so a grade the product has not brings no
    // product onto the line.
    if (!preparaGrade(p.idMercadoria, d.codigo)) return;
    m_produto = CarregaProduto(p.idMercadoria, m_venda->codCondicao, m_venda->codTaxa, DataServidor(), false, m_venda->tipoPreco);
    dbeProduto->setText(m_produto.descricao);
    m_descricaoNaEntrada = m_produto.descricao;
    dbePV->setText(dinheiro(m_produto.preco));
    if (d.quantidade) dbeQuant->setText(quantidade(*d.quantidade, m_produto.fracionado));
    // A weight taken before the code counts for goods sold by weight only.
    if (m_pesoLido && !m_produto.fracionado) {
        m_pesoLido = false;
        dbeQuant->setText(pl("VE_QTE_ZERADA") ? QString() : QStringLiteral("1"));
    }
    // With grade codes the grade box comes next, else the quantity.
    if (UsaCodigoGrade() && !dblGrade->isHidden()) {
        // The line stops here until Enter in the grade box, where teclaDaEntrada calls
        // FocaAposProduto in its turn.
        dblGrade->setFocus();
        return;
    }
    FocaAposProduto();
}

// The grade of the product found: named by the code, or the product's only one; the box lists the
// product's grades and the code is rewritten with the grade found. False when the code names a
// grade the product has not (told, the code focused).
bool TformVendaRapida::preparaGrade(int idMercadoria, const QString& codigo)
{
    m_codGrade = 0;
    // With no grade codes and no grade box there is nothing to resolve, and m_codGrade stays 0.
    if (!UsaCodigoGrade() && dblGrade->isHidden()) return true;
    const GradeResolvida g = ResolveGrade(idMercadoria, codigo);
    if (!g.recusa.isEmpty()) {
        Dialogos::MostraAviso(g.recusa);
        edtCodigo->setFocus();
        edtCodigo->selectAll();
        return false;
    }
    dblGrade->clear();
    dblGrade->addItem(QString(), 0);
    for (const GradeVenda& gv : GradesParaVenda(idMercadoria)) dblGrade->addItem(gv.nome, gv.codGrade);
    // Kept besides the box because LancaItem takes the grade from here when the box is hidden.
    m_codGrade = g.codGrade;
    SelecionaCodigo(dblGrade, g.codGrade);
    if (!g.codigo.isEmpty()) {
        // A quantity typed before the asterisk survives the rewriting of the code.
        const int asterisco = edtCodigo->text().indexOf(QLatin1Char('*'));
        edtCodigo->setText((asterisco >= 0 ? edtCodigo->text().left(asterisco + 1) : QString()) + g.codigo);
    }
    return true;
}

// A description typed on the entry line: the product it begins (several: the product finder's
// choice; the choice cancelled clears the line).
void TformVendaRapida::BuscaPorDescricao()
{
    const QString descricao = dbeProduto->text().trimmed();
    // An unchanged description is no new search: with a product loaded Enter just moves on, and
    // with none it does nothing.
    if (descricao.isEmpty() || descricao == m_descricaoNaEntrada) {
        if (m_produto.idMercadoria > 0) {
            FocaAposProduto();
        }
        return;
    }
    const int achado = MercadoriaPorDescricao(descricao);
    // With VE_BUSCA_MERC_VR at "*" the finder below opens even when MercadoriaPorDescricao found
    // nothing; with another value the search ends here.
    if (achado <= 0 && PegaParametro(QStringLiteral("VE_BUSCA_MERC_VR")).Texto().trimmed() != QStringLiteral("*")) {
        Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
        edtCodigo->setFocus();
        return;
    }
    int id = achado;
    // The finder is asked even when a product was found. A positive answer replaces that product,
    // 0 keeps it, and a negative one clears the line.
    const int r = AchaMercadoria(descricao, QStringLiteral("D"));
    if (r < 0) {
        LimpaEntrada();
        dbeProduto->setFocus();
        return;
    }
    if (r > 0) id = dmEST->cdsCodigoPadrao->Tag;
    if (id <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
        edtCodigo->setFocus();
        return;
    }
    m_produto = CarregaProduto(id, m_venda->codCondicao, m_venda->codTaxa, DataServidor(), false, m_venda->tipoPreco);
    m_descricaoNaEntrada = m_produto.descricao;
    dbeProduto->setText(m_produto.descricao);
    dbePV->setText(dinheiro(m_produto.preco));
    // The code the product is typed by.
    const int preferido = pi("VE_CODIGO_PREFERIDO");
    // The id 42 becomes 000042 under a mask of six characters. With grade codes it becomes
    // 00042000: five digits for the product and three zeros for no grade named yet.
    if (preferido == 1)
        edtCodigo->setText(QString::number(id).rightJustified(int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size()), u'0'));
    else if (UsaCodigoGrade())
        edtCodigo->setText(QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')) + QStringLiteral("000"));
    else
        edtCodigo->setText(dmEST->CodigoDoTipo(id, TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"))).trimmed());
    // The description names no grade: the product's only one, or the box.
    if (!preparaGrade(id, QString())) return;
    if (UsaCodigoGrade() && !dblGrade->isHidden()) {
        dblGrade->setFocus();
        return;
    }
    FocaAposProduto();
}

// After the product: the quantity, or the price when the line has no quantity (VE_QUANT_VRAPIDA off).
void TformVendaRapida::FocaAposProduto()
{
    if (!dbeQuant->isHidden()) {
        dbeQuant->setFocus();
        // Called directly, since campoEntrado has no case for the quantity field. It may open the
        // price choice and, if that is cancelled, clear the whole line.
        dbeQuantEnter();
        return;
    }
    dbePV->setFocus();
    dbePV->selectAll();
    // A price the operator may not change is taken as it stands.
    if (precoTravado() && ValorDigitado(dbePV) > Currency()) LancaItem();
}

// Entering the quantity: the weight from the scale for goods sold by weight; the promotion
// leaflet's price or the choice among the product's prices (VE_ESCOLHE_PRECO).
void TformVendaRapida::dbeQuantEnter()
{
    if (m_produto.idMercadoria <= 0) return;
    // A weight read already by "*" in the code field stays.
    if (pl("GE_TRABALHA_BALANCA") && m_produto.fracionado && !m_pesoLido) dbeQuant->setText(quantidade(pesoDaBalanca(), true));
    if (pl("VE_ESCOLHE_PRECO")) {
        // A leaflet price is taken without a question; the choice window opens only when
        // PrecoFolheto gives none.
        if (const std::optional<Currency> folheto = PrecoFolheto(m_produto.idMercadoria, DataServidor())) {
            lMensagem->setText(QStringLiteral("Mercadoria do folheto, preço especial"));
            m_produto.preco = m_produto.precoOriginal = *folheto;
            m_produto.folheto = true;
        } else {
            TformVendaEscolhePreco escolha(this, m_produto.idMercadoria);
            // Leaving without a price, or with one that is not above zero, gives the product up:
            // the line is cleared and nothing can be stored from it.
            if (Dialogos::Modal(escolha) != QDialog::Accepted || escolha.PrecoEscolhido <= Currency()) {
                LimpaEntrada();
                return;
            }
            m_produto.preco = m_produto.precoOriginal = escolha.PrecoEscolhido;
        }
        dbePV->setText(dinheiro(m_produto.preco));
    }
    dbeQuant->selectAll();
}

void TformVendaRapida::LancaItem()
{
    // Enter in the price field comes here even with no product on the line.
    if (m_produto.idMercadoria <= 0) return;
    VendaRapida::Linha l;
    l.produto = m_produto;
    double q = 0;
    // A quantity that cannot be read goes on as 0, and the movement's LancaItem decides whether to
    // take the line.
    l.quantidade = LeNumeroDigitado(dbeQuant->text(), q) ? q : 0;
    l.preco = ValorDigitado(dbePV);
    // A visible box is what the operator last saw and may have changed, so it wins over the grade
    // resolved from the code.
    l.codGrade = dblGrade->isHidden() ? m_codGrade : dblGrade->currentData().toInt();
    // The seller picked on the entry line counts only with the seller panel in use; otherwise, or
    // with the blank entry, the line takes the note's seller.
    l.idVendedor = pl("VE_VEND_VRAPIDA") && dblVendedor->currentData().toInt() > 0 ? dblVendedor->currentData().toInt() : m_venda->idVendedor;
    const VendaRapida::Recusa r = m_venda->LancaItem(l, PerguntasDaJanela(this));
    if (r.recusada()) {
        if (!r.mensagem.isEmpty()) Dialogos::MostraAviso(r.mensagem);
        if (r.campo == QStringLiteral("GRADE")) {
            (dblGrade->isHidden() ? static_cast<QWidget*>(edtCodigo) : dblGrade)->setFocus();
            return;
        }
        // Any refusal that names neither the grade nor the quantity puts the focus on the price.
        // The product stays on the line, so the operator corrects one field and tries again.
        QLineEdit* campo = r.campo == QStringLiteral("QUANTIDADE") ? dbeQuant : dbePV;
        campo->setFocus();
        campo->selectAll();
        return;
    }
    MostraItens();
    LimpaEntrada();
}

void TformVendaRapida::MostraItens()
{
    // Without a movement the grid empties and the total is zero, which IniciaVenda relies on when
    // no mode is chosen.
    const QList<VendaRapida::Item> itens = m_venda ? m_venda->Itens() : QList<VendaRapida::Item>();
    dbgProdutos->setRowCount(int(itens.size()));
    Currency total;
    for (int i = 0; i < itens.size(); ++i) {
        const VendaRapida::Item& it = itens[i];
        // The order matters beyond the display: btnAlterarClick reads the description, quantity
        // and price back from columns 3, 4 and 5, and columns 4 to 6 are aligned right.
        const QStringList celulas {QString::number(it.idMercadoria), it.grade, it.codigoPadrao, it.descricao,
                                   QString::number(it.quantidade, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')), dinheiro(it.valor),
                                   dinheiro(it.total), it.localizacao};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* item = new QTableWidgetItem(celulas[c]);
            // The item's id travels with the cells, so itemEscolhido can tell the stored line from
            // the row without counting positions.
            item->setData(Qt::UserRole, it.idItem);
            if (c >= 4 && c <= 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbgProdutos->setItem(i, c, item);
        }
        total += it.total;
    }
    if (!itens.isEmpty()) dbgProdutos->setCurrentCell(int(itens.size()) - 1, 0);
    lTotal->setText(QStringLiteral("Total: ") + dinheiro(total));
}

void TformVendaRapida::ExcluiItem(int idItem)
{
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do ítem?"))) return;
    m_venda->ExcluiItem(idItem);
    MostraItens();
    LimpaEntrada();
}

// The line chosen in the grid for a button of the grid's lines (its right checked); 0 when none.
int TformVendaRapida::itemEscolhido(QPushButton* b)
{
    if (emAndamento()) return 0;
    const QTableWidgetItem* atual = dbgProdutos->currentRow() >= 0 ? dbgProdutos->item(dbgProdutos->currentRow(), 0) : nullptr;
    if (!atual) {
        Dialogos::MostraAviso(QStringLiteral("Não há lançamento selecionado!"));
        return 0;
    }
    // The right is asked for only once a line is selected, so nobody is asked for a release with
    // nothing to act on.
    if (!TemAcesso(b, Formulario, QStringLiteral("BOTAO"), b->toolTip())) return 0;
    return atual->data(Qt::UserRole).toInt();
}

void TformVendaRapida::btnExcluirClick()
{
    if (const int item = itemEscolhido(btnExcluir)) ExcluiItem(item);
}

void TformVendaRapida::btnAlterarClick()
{
    const int item = itemEscolhido(btnAlterar);
    if (item == 0) return;
    const int linha = dbgProdutos->currentRow();
    // Tells btnConfirmaProdClick which line to change. The grid is disabled while the box is open,
    // so the row read below stays the one being edited.
    m_itemAltera = item;
    lProdutoAltera->setText(dbgProdutos->item(linha, 3)->text());
    dbeQtdeAltera->setText(dbgProdutos->item(linha, 4)->text());
    dbePVAltera->setText(dbgProdutos->item(linha, 5)->text());
    gbAltera->show();
    pnProdutos->setEnabled(false);
    dbgProdutos->setEnabled(false);
    dbeQtdeAltera->setFocus();
    dbeQtdeAltera->selectAll();
}

void TformVendaRapida::btnConfirmaProdClick()
{
    double quantidade = 0;
    // As on the entry line, an unreadable quantity goes on as 0 and AlteraItem judges it.
    if (!LeNumeroDigitado(dbeQtdeAltera->text(), quantidade)) quantidade = 0;
    const VendaRapida::Recusa r = m_venda->AlteraItem(m_itemAltera, quantidade, ValorDigitado(dbePVAltera), PerguntasDaJanela(this));
    if (r.recusada()) {
        if (!r.mensagem.isEmpty()) Dialogos::MostraAviso(r.mensagem);
        QLineEdit* campo = r.campo == QStringLiteral("QUANTIDADE") ? dbeQtdeAltera : dbePVAltera;
        campo->setFocus();
        campo->selectAll();
        return;
    }
    MostraItens();
    // Confirming ends the way cancelling does: the box is hidden, m_itemAltera forgotten and the
    // entry line unlocked. A refused change has returned above and keeps the box open.
    btnCancelaProdClick();
}

void TformVendaRapida::btnCancelaProdClick()
{
    m_itemAltera = 0;
    gbAltera->hide();
    pnProdutos->setEnabled(true);
    dbgProdutos->setEnabled(true);
    edtCodigo->setFocus();
}

void TformVendaRapida::btnExcluirUltimoClick()
{
    if (emAndamento()) return;
    const QList<VendaRapida::Item> itens = m_venda->Itens();
    if (itens.isEmpty()) return;
    // The last line is taken from the movement, not from the row selected in the grid. ExcluiItem
    // still asks before removing it.
    ExcluiItem(itens.last().idItem);
}

// --- closing -----------------------------------------------------------------------------------

void TformVendaRapida::btnFinalizarClick()
{
    if (emAndamento()) return;
    if (m_venda->Itens().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Orçamento não possui ítens!"));
        return;
    }
    // Stays true through the print box as well, so the other buttons refuse until the closing is
    // cancelled, FechaVenda backs out or IniciaVenda begins the next sale.
    FechamentoEmAndamento = true;
    gbEntrega->Prepara(IdOperador);
    // A dependant who buys has the goods delivered at their address.
    gbImprimir->dbeLogradouro->clear();
    if (m_venda->idDependente > 0)
        for (const VendaRapida::Dependente& d : VendaRapida::DependentesAutorizados(m_venda->idCliFor))
            if (d.codigo == m_venda->idDependente) gbImprimir->dbeLogradouro->setText(d.complemento);
    gbEntrega->Mostra();
}

// F8 in the closing box: with an amount still uncovered and receivables to make, the focused
// value field takes what is missing; otherwise the closing is confirmed.
void TformVendaRapida::F8Fechamento()
{
    if (!gbEntrega->CompletaFalta()) btnConfirmaFechaClick();
}

void TformVendaRapida::btnCancelaFechaClick()
{
    FechamentoEmAndamento = false;
    gbEntrega->hide();
    edtCodigo->setFocus();
}

void TformVendaRapida::btnConfirmaFechaClick()
{
    if (gbEntrega->Confere()) FechaVenda();
}

// Collects the amounts from the closing box and, for a billed sale, the instalments, then has the
// movement closed. The closing is stored only by v.FechaVenda near the end, so each return before
// it leaves the movement open with its lines.
void TformVendaRapida::FechaVenda()
{
    VendaRapida& v = *m_venda;
    if (!TemAcesso(btnFinalizar, Formulario, QStringLiteral("BOTAO"), btnFinalizar->toolTip())) return;
    if (v.idCliFor < 1 && v.codCondicao != pi("VE_PLANO_AVISTA")) {
        Dialogos::MostraAviso(QStringLiteral("Para venda à prazo, escolha o cliente!"));
        gbEntrega->hide();
        // Must be lowered before btnOutrosClick, which would otherwise stop at emAndamento and
        // leave the header panel shut.
        FechamentoEmAndamento = false;
        btnOutrosClick();
        return;
    }
    const Currency nota = gbEntrega->valorNota();
    const Currency avista = gbEntrega->aVista(), restante = gbEntrega->restante();
    const int especie1 = gbEntrega->especieAVista(), especie2 = gbEntrega->especieRestante();
    VendaRapida::Fechamento f;
    f.desconto = gbEntrega->desconto();
    f.acrescimo = gbEntrega->acrescimo();
    f.valorNota = nota;
    // The kind used for the remainder wins: with 30,00 down and 70,00 remaining, the note takes
    // especie2. With neither amount above zero it takes 0.
    f.codEspecie = restante > Currency() ? especie2 : avista > Currency() ? especie1 : 0;
    f.data = DataServidor();
    f.numero = VendaRapida::NovoNumero();
    // Mode 1 alone does not make a sale; the note type must also differ from the conditional and
    // the quick quote types.
    const bool venda = m_modo == 1 && v.codTipoNota() != pi("VE_CONDICIONAL") && v.codTipoNota() != pi("VE_TIPOORC_RAPIDA");
    if (venda && pl("VE_FATURA_VRAPIDA")) {
        // The receivables are asked now, before anything is written.
        TformContaInclui c(this);
        c.Planejar = true;
        // The sign is carried by the type alone: a note of -50,00 goes in as "P" with the amount
        // 50,00.
        c.SetTipoConta(nota >= Currency() ? QStringLiteral("R") : QStringLiteral("P"));
        c.IdMovimento = v.idMovimento();
        // The window gets the customer of VE_CLIENTE_AVULSO when the note names none, as a cash
        // sale may.
        c.IdCliFor = v.idCliFor > 0 ? v.idCliFor : pi("VE_CLIENTE_AVULSO");
        c.DataEmissao = f.data;
        c.DataFaturamento = f.data;
        c.ValorNota = nota < Currency() ? -nota : nota;
        c.CodCondicao = v.codCondicao > 0 ? v.codCondicao : -1;
        c.Documento = f.numero;
        const Currency mercadorias = v.ValorMercadorias();
        // The surcharge is turned into a percentage of the goods: 5,00 on 200,00 is 2,5 percent.
        c.PercAcrescimo = PercentualDe(f.acrescimo, mercadorias, 8, Desempate::LongeDoZero);
        c.SetCategoria(QStringLiteral("C"));
        c.IdFuncionario = IdOperador;
        c.ModoVenda = true;
        c.VendaRapida = true;
        // Change handed back is no payment: 100,00 received with 20,00 of change counts as a down
        // payment of 80,00.
        const Currency troco = gbEntrega->troco(), entrada = troco > Currency() ? avista - troco : avista;
        c.ValorEntrada = entrada;
        c.ValorRestante = restante;
        // A kind other than 1, 2 and 3 falls to VE_FORMA_CREDIARIO.
        auto forma = [](int especie) {
            return pi(especie == 1   ? "VE_FORMA_DINHEIRO"
                      : especie == 2 ? "VE_FORMA_CHEQUE"
                      : especie == 3 ? "VE_FORMA_CARTAO"
                                     : "VE_FORMA_CREDIARIO");
        };
        if (entrada > Currency()) c.FormaEntrada = forma(especie1);
        if (restante > Currency()) c.FormaRestante = forma(especie2);
        c.CodCaixaEntrada = gbEntrega->dblCaixa1->currentData().toInt();
        c.CodCaixaRestante = gbEntrega->dblCaixa2->currentData().toInt();
        const bool cartao = pl("VE_PARAR_CARTAO"), cheque = pl("VE_PARAR_CHEQUE");
        auto para = [&](int especie) { return (cartao && especie == 3) || (cheque && especie == 2); };
        // The down payment is tried first: with VE_PARAR_CHEQUE on and kind 2 used for both
        // amounts the answer is 1. It is 2 when only the remainder qualifies and 0 when neither
        // does.
        c.CampoParada = entrada > Currency() && para(especie1) ? 1 : restante > Currency() && para(especie2) ? 2 : 0;
        Dialogos::Modal(c);
        // A plan without instalments counts as a cancellation, so a billed sale is not closed
        // without one.
        if (c.Cancelado || c.Plano.parcelas.isEmpty()) {
            // The movement stays open with its lines, ready for more.
            FechamentoEmAndamento = false;
            gbEntrega->hide();
            edtCodigo->setFocus();
            return;
        }
        f.parcelas = c.Plano;
        // Only a billed sale sets this and hands over instalments; the others are closed with what
        // Fechamento starts with.
        f.fecha = true;
    }
    // The number and the amount paid are kept in members because proximaVenda and btnImprimirClick
    // use them after this method has returned.
    m_numero = v.FechaVenda(f);
    m_pago = avista + restante;
    gbEntrega->hide();
    MostraItens();
    if (pl("VE_IMPRIME_VRAPIDA")) {
        // The next sale waits: the print box needs the movement still in m_venda, and
        // btnFecharImpClick calls proximaVenda once it is done.
        gbImprimir->show();
        gbImprimir->dbeLogradouro->setFocus();
        return;
    }
    proximaVenda();
}

void TformVendaRapida::proximaVenda()
{
    if (pl("VE_EXIBENUM_VRAPIDA"))
        Dialogos::Pergunta(QStringLiteral("Atenção!"), QStringLiteral("Anote o número da última venda:"), m_numero);
    IniciaVenda();
}

void TformVendaRapida::btnImprimirClick()
{
    // Due dates that do not pass keep the print box open, before anything is stored or printed.
    if (!gbImprimir->vencimentosValidos()) return;
    // The due dates typed, printed on the note.
    const QString termo = gbImprimir->termo();
    gbImprimir->hide();
    // Stored in the movement before the print window is created, because the note prints it.
    if (!termo.isEmpty()) m_venda->GravaTermo(termo);
    TformVendaImpVenda imp(this, m_venda->idMovimento());
    imp.NomeCliente = (eCli->text().trimmed().isEmpty() ? QStringLiteral("A VISTA") : eCli->text().trimmed()).leftJustified(37, QLatin1Char(' '));
    imp.NomeVendedor = pl("VE_VEND_VRAPIDA") ? dblVen->currentText() : TituloBase.mid(6).left(30);
    imp.NomeComprador = m_venda->comprador;
    imp.TipoNota = m_venda->TipoNotaImpressao();
    imp.CondicaoPagamento = dblcbPlano->currentText();
    imp.LocalEntrega = gbImprimir->local();
    imp.VendaRapida = true;
    imp.ValorPago = m_pago;
    // The change is still read from the closing box, which is only hidden at this point and keeps
    // its amounts.
    imp.ValorTroco = gbEntrega->troco();
    imp.Tag = 3;
    imp.gbImpressao->setTitle(QStringLiteral("VENDA RAPIDA"));
    // Marks the origin for as long as the print window is open and is emptied right after;
    // closeEvent empties it again when the window goes.
    OrigemImpressao() = QStringLiteral("VR");
    Dialogos::Modal(imp);
    OrigemImpressao().clear();
    // Printing ends like closing the box unprinted, by the same path to the next sale.
    btnFecharImpClick();
}

void TformVendaRapida::btnFecharImpClick()
{
    if (!gbImprimir->vencimentosValidos()) return;
    gbImprimir->hide();
    proximaVenda();
}

// Leaving the print box's condition: a changed condition passes the customer's credit again and
// may reprice the lines; the due dates follow it.
void TformVendaRapida::dblcbPlano2Exit()
{
    if (!m_venda) return;
    QComboBox* dblcbPlano2 = gbImprimir->dblcbPlano2;
    const int nova = dblcbPlano2->currentData().toInt();
    // m_condicaoImpressao was taken by campoEntrado when the list got the focus. Zero means there
    // is no entry to compare with, so nothing is checked or repriced.
    if (nova != m_condicaoImpressao && m_condicaoImpressao > 0) {
        const int anterior = m_venda->codCondicao;
        // Lent to the movement for the check only, because VerificaCreditoCliente reads the
        // condition from there.
        m_venda->codCondicao = nova;
        if (!VerificaCreditoCliente() && m_venda->idLiberou == -1) {
            m_venda->codCondicao = anterior;
            SelecionaCodigo(gbImprimir->dblcbPlano2, anterior);
            QTimer::singleShot(0, dblcbPlano2, [dblcbPlano2] { dblcbPlano2->setFocus(); });
            return;
        }
        // Put back before TrocaCondicao, which has to meet the old condition in order to see a
        // change and reprice the lines.
        m_venda->codCondicao = anterior;
        if (m_venda->TrocaCondicao(nova, PerguntasDaJanela(this))) MostraItens();
        SelecionaCodigo(dblcbPlano, nova);
    }
    // Forgotten until the list is entered again, so a second exit does not repeat the credit
    // check.
    m_condicaoImpressao = 0;
    gbImprimir->HabilitaVencimentos();
}

// F10 on the code: the product register; the product left there is typed in as a code and
// resolved, a quantity typed before the asterisk kept.
void TformVendaRapida::CadastroMercadoria()
{
    // The Tag carries the product back from the register. It is emptied before, so that leaving
    // without a choice is not taken for an earlier product, and again after reading.
    dmEST->cdsMercadoria->Tag = 0;
    MenuPrincipal::Executa(QStringLiteral("actCadMercadoria"));
    const int id = dmEST->cdsMercadoria->Tag;
    dmEST->cdsMercadoria->Tag = 0;
    if (id <= 0) return;
    const QString texto = edtCodigo->text();
    const int asterisco = texto.indexOf(QLatin1Char('*'));
    const QString prefixo = asterisco >= 0 ? texto.left(asterisco + 1) : QString();
    QString codigo;
    // The id 42 becomes 000042 in case 1 with a mask of six characters and 00042000 in case 3. Any
    // other setting keeps the code as typed.
    switch (pi("VE_CODIGO_PREFERIDO")) {
    case 1: codigo = QString::number(id).rightJustified(int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size()), u'0'); break;
    case 2: codigo = dmEST->CodigoDoTipo(id, TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"))).trimmed(); break;
    case 3: codigo = QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')) + QStringLiteral("%1").arg(0, 3, 10, QLatin1Char('0')); break;
    default: codigo = texto.mid(prefixo.size()); break;
    }
    edtCodigo->setText(prefixo + codigo);
    edtCodigo->setFocus();
    LocalizaProduto();
}

void TformVendaRapida::AbreQuantidade()
{
    TformVendaQuantidade caixa(this, dbeQuant->text());
    Dialogos::Modal(caixa);
    // The text is taken back however the box was closed, since the answer of Modal is not looked
    // at.
    dbeQuant->setText(caixa.Quantidade());
}

// --- cancellation and leaving ------------------------------------------------------------------

void TformVendaRapida::btnCancelarClick()
{
    if (emAndamento()) return;
    if (m_venda->Itens().isEmpty()) return;
    // As in the credit check, only an id set while TemAcesso runs names the person who cancels;
    // otherwise the current operator does.
    sessao().TagFuncionario = 0;
    if (!TemAcesso(btnCancelar, Formulario, QStringLiteral("BOTAO"), btnCancelar->toolTip())) return;
    const int quem = sessao().TagFuncionario > 0 && sessao().TagFuncionario != UsuarioMestre ? sessao().TagFuncionario : IdOperador;
    if (!Dialogos::Confirma(QStringLiteral("Cancelar Orçamento?"))) return;
    FechamentoEmAndamento = false;
    m_venda->CancelaVenda(quem);
    IniciaVenda();
    Dialogos::Mensagem(QStringLiteral("Cupom cancelado com sucesso!"));
}

void TformVendaRapida::btnSairClick()
{
    if (emAndamento()) return;
    // m_venda is null when the window was shown without starting a sale, so it is tested before
    // its lines are.
    if (!m_venda || m_venda->Itens().isEmpty()) {
        if (Dialogos::Confirma(QStringLiteral("Sair do Orçamento?"))) {
            m_venda.reset();
            QDialog::reject();
        }
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Orçamento não finalizado!\r\rDeseja cancelar os lançamentos?"))) return;
    m_venda->CancelaVenda(IdOperador);
    // Dropped before the window closes, so that exit handlers set off by the lost focus find no
    // movement and return.
    m_venda.reset();
    QDialog::reject();
}

// Escape: "Cancelar" of the closing box, "Fechar" of the print box, "Cancelar" of the change box;
// otherwise it closes the window, unless the operator is typing on the entry line.
void TformVendaRapida::keyPressEvent(QKeyEvent* e)
{
    // Handled here and not passed on, because QDialog would answer Escape with reject() even while
    // a box is open or a line is being typed.
    if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier) return QDialog::keyPressEvent(e);
    if (gbEntrega->isVisible()) ExecutaAcao([this] { btnCancelaFechaClick(); });
    else if (gbImprimir->isVisible()) ExecutaAcao([this] { btnFecharImpClick(); });
    else if (gbAltera->isVisible()) btnCancelaProdClick();
    else if (const QWidget* f = focusWidget(); f != edtCodigo && f != dbeProduto && f != dbeQuant && f != dbePV) close();
}

// Closing the window (Escape, its close button): never with a movement in progress that has lines.
void TformVendaRapida::reject()
{
    // Refusing is enough to keep the lines: btnSairClick and btnCancelarClick are the ways to give
    // them up, and both ask first.
    if (m_venda && m_venda->idMovimento() > 0 && !m_venda->Itens().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Nota em aberto!"));
        return;
    }
    QDialog::reject();
}

void TformVendaRapida::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);   // through reject(), which may keep the window open
    // The event comes back ignored when reject() kept the window open, and then the print origin
    // must stay.
    if (e->isAccepted()) OrigemImpressao().clear();
}

void TformVendaRapida::campoDeixado(QObject* alvo)
{
    if (alvo == dblcbPlano) ExecutaAcao([this] { dblcbPlanoExit(); });
    else if (alvo == dblPreco) ExecutaAcao([this] { dblPrecoExit(); });
    else if (alvo == gbImprimir->dblcbPlano2) ExecutaAcao([this] { dblcbPlano2Exit(); });
    else if (alvo == eCli) ExecutaAcao([this] { eCliExit(); });
}

bool TformVendaRapida::campoEntrado(QObject* alvo)
{
    // The condition at the moment of entry is what dblcbPlano2Exit later compares the choice with.
    if (alvo == gbImprimir->dblcbPlano2) m_condicaoImpressao = m_venda ? m_venda->codCondicao : 0;
    // Entering the description: a code typed is resolved first; only a description typed anew searches.
    if (alvo == dbeProduto) {
        if (!edtCodigo->text().trimmed().isEmpty() && m_produto.idMercadoria <= 0) {
            // LocalizaProduto moves the focus itself, so it waits until this focus change is over.
            QTimer::singleShot(0, this, [this] { ExecutaAcao([this] { LocalizaProduto(); }); });
            // The answer does not swallow the event: eventFilter returns false on it and the field
            // still gets the focus. It only leaves m_descricaoNaEntrada unchanged.
            return true;
        }
        m_descricaoNaEntrada = dbeProduto->text().trimmed();
    }
    return false;
}

// The program's global keys the quick sale does not use (F5, F6, F11, Ctrl+L), on release: the
// main menu's entry with that shortcut.
bool TformVendaRapida::teclaDoMenu(QObject* alvo, QKeyEvent* k)
{
    if (alvo != this && !alvo->isWidgetType()) return false;
    const bool global = (k->modifiers() == Qt::NoModifier && (k->key() == Qt::Key_F5 || k->key() == Qt::Key_F6 || k->key() == Qt::Key_F11)) ||
                        (k->modifiers() == Qt::ControlModifier && k->key() == Qt::Key_L);
    // A key held down sends repeated releases too; without this test the menu entry would run once
    // for each of them.
    if (!global || k->isAutoRepeat()) return false;
    const QKeySequence atalho(k->keyCombination());
    for (const EntradaMenu& entrada : MenuPrincipal::Entradas())
        if (entrada.atalho == atalho && !entrada.nome.isEmpty()) {
            const QString nome = entrada.nome;
            ExecutaAcao([nome] { MenuPrincipal::Executa(nome); });
            return true;
        }
    return false;
}

// The answer has three states, shared with teclaDaEntrada and the closing box's tecla: true
// swallows the key, false lets the field have it and ends the search, and no value passes it to
// the next handler.
std::optional<bool> TformVendaRapida::teclaDaJanela(QObject* alvo, QKeyEvent* k)
{
    if (TeclaPerfilBotoes(*k, Formulario, this)) return true;
    // Ctrl+S: the program's exit shortcut.
    if (k->key() == Qt::Key_S && k->modifiers() == Qt::ControlModifier) {
        // 19 is the control character that Ctrl+S stands for.
        ExecutaAcao([] { VerificaAtalhoSair(QChar(19)); });
        return true;
    }
    if (alvo != this && !alvo->isWidgetType()) return std::nullopt;
    switch (k->key()) {
    case Qt::Key_F2:
        // With the header panel open the key does nothing, but it is swallowed all the same; F3
        // and F8 are treated alike.
        if (!gbOutros->isVisible()) ExecutaAcao([this] { btnOutrosClick(); });
        return true;
    case Qt::Key_F3:
        if (!gbOutros->isVisible()) ExecutaAcao([this] { btnExcluirUltimoClick(); });
        return true;
    case Qt::Key_F8:
        // In the closing box F8 completes the amount or confirms; outside it, it opens the
        // closing, unless the header panel is still unconfirmed.
        if (gbEntrega->isVisible()) ExecutaAcao([this] { F8Fechamento(); });
        else if (!gbOutros->isVisible()) ExecutaAcao([this] { btnFinalizarClick(); });
        return true;
    case Qt::Key_F9:
        ExecutaAcao([this] { btnSairClick(); });
        return true;
    default:
        return std::nullopt;
    }
}

std::optional<bool> TformVendaRapida::teclaDaEntrada(QObject* alvo, QKeyEvent* k)
{
    const int tecla = k->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    const bool linhaDeEntrada = alvo == edtCodigo || alvo == dbeProduto || alvo == dbeQuant || alvo == dbePV;
    // F10 in the customer: the customer search; in the plan: the conditions' register.
    if (alvo == eCli && tecla == Qt::Key_F10) {
        ExecutaAcao([this] { sbCliforClick(); });
        return true;
    }
    if (alvo == dblcbPlano && tecla == Qt::Key_F10) {
        ExecutaAcao([this] { sbPlanoClick(); });
        return true;
    }
    // F10 in the code or the description: the product register; the product chosen is typed in.
    if ((alvo == edtCodigo || alvo == dbeProduto) && tecla == Qt::Key_F10) {
        ExecutaAcao([this] { CadastroMercadoria(); });
        return true;
    }
    // "+" on the entry line: the large quantity box.
    if (linhaDeEntrada && k->text() == QStringLiteral("+")) {
        ExecutaAcao([this] { AbreQuantidade(); });
        return true;
    }
    // "*" opening the code: the weight on the scale becomes the quantity, the code follows it.
    if (alvo == edtCodigo && k->text() == QStringLiteral("*") &&
        (edtCodigo->text().trimmed().isEmpty() || edtCodigo->selectedText() == edtCodigo->text()) && pl("GE_TRABALHA_BALANCA")) {
        // m_pesoLido keeps dbeQuantEnter from weighing a second time and lets LocalizaProduto
        // discard the weight if the product turns out not to be sold by weight.
        ExecutaAcao([this] {
            dbeQuant->clear();
            dbeQuant->setText(quantidade(pesoDaBalanca(), true));
            m_pesoLido = true;
        });
        return false;   // the asterisk is typed as well
    }
    if (alvo == edtCodigo && enter) {
        ExecutaAcao([this] { LocalizaProduto(); });
        return true;
    }
    if (alvo == dblGrade && enter) {
        // The way on that LocalizaProduto left open when it stopped at the grade box.
        ExecutaAcao([this] { FocaAposProduto(); });
        return true;
    }
    if (alvo == dbeProduto && enter) {
        ExecutaAcao([this] { BuscaPorDescricao(); });
        return true;
    }
    if (alvo == dbeQuant && enter) {
        dbePV->setFocus();
        dbePV->selectAll();
        // A price the operator may not change is taken as it stands.
        if (precoTravado() && ValorDigitado(dbePV) > Currency()) ExecutaAcao([this] { LancaItem(); });
        return true;
    }
    if (alvo == dbeQuant && tecla == Qt::Key_F10 && pl("GE_TRABALHA_BALANCA") && m_produto.fracionado) {
        // F10 weighs again and replaces the quantity, even one read earlier.
        ExecutaAcao([this] { dbeQuant->setText(quantidade(pesoDaBalanca(), true)); });
        return true;
    }
    // The decimal mark is the comma, and only for goods sold by weight; the period is swallowed
    // for every product.
    if (alvo == dbeQuant && (tecla == Qt::Key_Period || (tecla == Qt::Key_Comma && !m_produto.fracionado))) return true;
    if (alvo == dbeQtdeAltera && enter) {
        dbePVAltera->setFocus();
        dbePVAltera->selectAll();
        return true;
    }
    if (alvo == dbePVAltera && enter) {
        ExecutaAcao([this] { btnConfirmaProdClick(); });
        return true;
    }
    if (alvo == dbePV && enter) {
        ExecutaAcao([this] { LancaItem(); });
        return true;
    }
    return std::nullopt;
}

bool TformVendaRapida::eventFilter(QObject* alvo, QEvent* e)
{
    // Leaving a field for another field (not for its list or another window).
    if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason) {
        // The false that follows lets the field process its own loss of focus as usual.
        campoDeixado(alvo);
        return false;
    }
    if (e->type() == QEvent::FocusIn && campoEntrado(alvo)) return false;
    if (e->type() == QEvent::KeyRelease && teclaDoMenu(alvo, static_cast<QKeyEvent*>(e))) return true;
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // The first handler with an answer wins, so the window's keys come before those of the entry
    // line, and the closing box is asked last.
    if (const std::optional<bool> r = teclaDaJanela(alvo, k)) return *r;
    if (const std::optional<bool> r = teclaDaEntrada(alvo, k)) return *r;
    if (const std::optional<bool> r = gbEntrega->tecla(alvo, k)) return *r;
    // Enter walks the fields of Outros Dados and of the print box.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (alvo == this || alvo->isWidgetType())) {
        QWidget* f = focusWidget();
        // Buttons are left out so that Enter still presses them. The entry line's fields never get
        // this far with Enter, as teclaDaEntrada has taken it.
        if (f && !qobject_cast<QPushButton*>(f) && (gbOutros->isAncestorOf(f) || gbImprimir->isAncestorOf(f))) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}
