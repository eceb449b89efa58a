// The sale note window's closing commands and its payment condition box.
#include "sales/formVendaFaturamento.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCabecalho.h"

#include "finance/dmCNT.h"
#include "finance/ContaNova.h"
#include "finance/formContaInclui.h"
#include "framework/AcessoBotoes.h"
#include "framework/MenuPrincipal.h"
#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliForCad.h"
#include "sales/ComandoDesconto.h"
#include "sales/ComandoFaturamento.h"
#include "sales/Faturamento.h"
#include "sales/RegrasVenda.h"
#include "sales/formVendaCondicao.h"
#include "sales/formVendaDataFaturamento.h"
#include "sales/formVendaDesconto.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Reads and writes the header row dmENS has loaded. After CarregaNota the same call gives the
// values of the row read again, so a value needed from before must be copied first.
Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

} // namespace

// --- "Faturar" -----------------------------------------------------------------------------------

FaturamentoJanelaVenda::FaturamentoJanelaVenda(TformVendaCadastro& janela, DataSet* condicoes)
    : QObject(&janela), m_janela(janela), m_condicoes(condicoes),
      m_tiposDevolucao(PegaParametro(QStringLiteral("VE_TIPONOTA_DEVOL")).Texto().trimmed() +
                       PegaParametro(QStringLiteral("VE_TIPONOTA_DEVOL2")).Texto().trimmed())
{
}

// Turns the window into a viewer with two buttons of its own, runs it modally and tells whether
// "Faturar" was pressed. Nothing is invoiced here; that is left to the caller.
bool FaturamentoJanelaVenda::visualizaParaFaturamento()
{
    m_janela.pnFaturamento->hide();
    m_janela.pnlBotoes->hide();
    auto* painel = new QWidget(&m_janela);
    painel->setObjectName(QStringLiteral("pnVisualizacao"));
    auto* l = new QHBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* faturar = new QPushButton(QStringLiteral("Fa&turar"), painel);
    faturar->setObjectName(QStringLiteral("btnFaturarVisualizacao"));
    faturar->setAutoDefault(false);
    // dmCNT is tested first because it may be null; in that case the button is shown.
    faturar->setVisible(!(dmCNT && dmCNT->cdsLoteBoleta->Tag == 99));
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), painel);
    fechar->setObjectName(QStringLiteral("btnFecharVisualizacao"));
    fechar->setAutoDefault(false);
    l->addWidget(faturar);
    l->addWidget(fechar);
    l->addStretch();
    // Relies on the window's main layout being a QVBoxLayout: with another kind the cast gives
    // null. Position 0 puts the two buttons above everything else.
    qobject_cast<QVBoxLayout*>(m_janela.layout())->insertWidget(0, painel);
    bool pedido = false;
    // The flag is a local captured by reference, which holds because Modal does not return before
    // the window closes. The click must not reach this handler after the method has ended.
    connect(faturar, &QPushButton::clicked, this, [this, &pedido] {
        pedido = true;
        m_janela.accept();
    });
    connect(fechar, &QPushButton::clicked, &m_janela, &QDialog::reject);
    Dialogos::Modal(m_janela);
    return pedido;
}

// A quote is approved and nothing more. Any other note goes through faturaNota, is read again and,
// only when it was really invoiced, goes on to printing, the instalments' forms and the stock
// balances, in that order.
void FaturamentoJanelaVenda::fatura()
{
    const int id = m_janela.nota().idMovimento();
    // Works on a stored note at rest: an open line or a header in edit holds values that the
    // database does not have yet.
    if (id <= 0 || m_janela.linhaAberta() || m_janela.editando()) return;
    if (m_janela.nota().modo() == ModoNota::Orcamento) {
        AprovaOrcamento(id);
        m_janela.CarregaNota(id);
        return;
    }
    Dialogos::Mensagem(QStringLiteral("ATENÇÃO - Não esqueça de tirar o documento fiscal! - ATENÇÃO"));
    // Cleared before the command, because faturaNota sets it only when the command returns; after
    // an exception a value from an earlier note would otherwise remain.
    m_parcelasDiversas = false;
    bool feito = false;
    {
        // The command reads the settings once, all together (the checks, the instalments and the
        // note shown again ask for dozens of them, many times).
        const ParametrosDaOperacao parametros;
        // The object above lives until the end of this block. Reading the note again falls inside
        // it, while printing, the instalments and the balances come after it has gone.
        ParametrosDaOperacao::leTodos();
        try {
            feito = faturaNota();
        } catch (...) {
            // Whatever failed left the database as it was: the note is shown again as stored.
            sessao().FuncionarioBaixa = 0;
            m_janela.CarregaNota(id);
            // Passing the exception on also keeps the steps below from running for a note that was
            // not invoiced.
            throw;
        }
        // Done also when the command ended without invoicing, since the answers given on the way
        // can already have changed the header shown.
        m_janela.CarregaNota(id);
    }
    if (!feito) return;
    if (PegaParametro(QStringLiteral("VE_FATURAR_IMPRIME")).Ligado() &&
        TemAcesso(nullptr, FormularioVenda, QStringLiteral("BOTAO"), m_janela.btnImprimir->toolTip()))
        ImprimeNotaVenda(id, m_janela.nota().modo());
    // "Diversas Formas": the instalments just written are opened for their forms to be set one by one.
    if (m_parcelasDiversas) {
        m_parcelasDiversas = false;
        abreParcelas();
    }
    // The balances of the note's goods (closing a note changes what they count).
    if (!PegaParametro(QStringLiteral("GE_TRABALHA_REQ")).Ligado()) {
        // DISTINCT gives a product sold on three lines one entry, so its balance is worked out
        // once. Lines without a product are left out because a null would turn into id 0.
        QList<int> produtos;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                    "AND ID_MERCADORIA IS NOT NULL"),
                                     {id});
        while (q.next()) produtos << q.value(0).toInt();
        ReprocessaSaldos(produtos);
    }
}

// Decides whether the note's customer can carry the chosen condition. A registered customer passes
// with both numbers untouched; a walk-in sale on instalments gets a substitute customer in one of
// them. The caller must hand both in as 0, because their sum is tested at the end.
bool FaturamentoJanelaVenda::checaCliente(int& clienteCheque, int& clienteCartao)
{
    const bool avulso = cab("CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N");
    const CondicaoFaturamento cond = CondicaoDoFaturamento(int(cab("CODCONDICAOPAGAMENTO").AsInteger()));
    if (!avulso && cab("ID_CLIFOR").AsInteger() <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Informe o Cliente!"));
        if (m_janela.pnCabecalho->edtCliente->isEnabled()) m_janela.pnCabecalho->edtCliente->setFocus();
        return false;
    }
    // A walk-in sale passes unasked with at most one instalment and entrada above zero. Three
    // instalments, or an entrada of 0, lead to the question below.
    if (!avulso || !(cond.parcelas > 1 || cond.entrada <= 0)) return true;
    const bool cheque = PegaParametro(QStringLiteral("VE_ACEITA_CH_SC")).Ligado();
    const bool cartao = PegaParametro(QStringLiteral("VE_ACEITA_CT_SC")).Ligado();
    if (cheque || cartao) {
        const QString texto = QStringLiteral("Tipo de Venda para \"CLIENTE SEM CADASTRO\"");
        int b = cheque && cartao ? Dialogos::Pergunta(QStringLiteral("Confirmação!"), texto, QStringLiteral("Venda Cheque"),
                                                      QStringLiteral("Venda Cartão"), QStringLiteral("Abandonar"))
                                 : Dialogos::Pergunta(QStringLiteral("Confirmação!"), texto,
                                                      cheque ? QStringLiteral("Venda Cheque") : QStringLiteral("Venda Cartão"),
                                                      QStringLiteral("Abandonar"));
        // Brings the two-button answers to the numbering of the three-button box: 1 cheque, 2
        // card, 3 abandon. With only cards accepted, button 1 becomes 2 and button 2 becomes 3.
        // The "else" matters: without it the card's 1, just turned into 2, would go on to become
        // 3.
        if (!(cheque && cartao) && b == 1) b = cheque ? 1 : 2;
        else if (!(cheque && cartao) && b == 2) b = 3;
        SetTag(m_janela.pnCabecalho->dbrCliCad, b);
        // The customer for the instalments comes from the settings, one for cheque sales and
        // another for card sales, with 0 when the setting has no number. Any other answer abandons
        // the invoicing.
        if (b == 1) clienteCheque = PegaParametro(QStringLiteral("VE_CLIENTE_CH_SC")).Inteiro(0);
        else if (b == 2) clienteCartao = PegaParametro(QStringLiteral("VE_CLIENTE_CT_SC")).Inteiro(0);
        else return false;
    } else {
        Dialogos::MostraAviso(QStringLiteral("Cliente sem cadastro!\r\rSomente para plano de pagamento à vista ou\rpara tipo de "
                                             "\"Lançamento\" e/ou \"Plano de Pagamento\"\rque não gerem parcelas."));
    }
    // Both are still 0 when neither kind of sale is accepted or when the setting names no
    // customer. Either way nobody can be charged for the instalments, so the invoicing stops and
    // the user is taken to the customer.
    if (clienteCheque + clienteCartao == 0) {
        if (m_janela.pnCabecalho->edtCliente->isEnabled()) m_janela.pnCabecalho->edtCliente->setFocus();
        return false;
    }
    return true;
}

// Fills the instalment form from the note and runs it in planning mode, so the answer is a plan
// handed back to the invoicing command. No value means that the user cancelled or left no
// instalment.
std::optional<PlanoParcelas> FaturamentoJanelaVenda::perguntaParcelas(const QDate& dataFaturamento, int clienteCheque, int clienteCartao)
{
    const int id = m_janela.nota().idMovimento();
    const bool servico = m_janela.nota().prestacaoServico();
    const Currency valorNota = cab("VALORNOTA").AsCurrency();
    const bool avulso = cab("CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N");
    TformContaInclui f(&m_janela);
    f.Planejar = true;
    // The sign of the note picks the kind of account, and the form then gets the value without its
    // sign. A note of -150.00 opens as "P" with 150.00, one of 150.00 as "R"; zero counts as "R".
    f.SetTipoConta(valorNota >= Currency() ? QStringLiteral("R") : QStringLiteral("P"));
    f.Origem.clear();
    f.IdMovimento = id;
    // The first that applies is taken: the registered customer, the cheque customer, the card
    // customer, and last the general walk-in customer of the settings.
    f.IdCliFor = !avulso ? int(cab("ID_CLIFOR").AsInteger())
                 : clienteCheque > 0 ? clienteCheque
                 : clienteCartao > 0 ? clienteCartao
                                     : PegaParametro(QStringLiteral("VE_CLIENTE_AVULSO")).Inteiro(0);
    f.DataEmissao = EmissaoParcelasNota(id, servico, dataFaturamento);
    f.DataFaturamento = dataFaturamento;
    f.TipoContabil = TipoNotaDoFaturamento(int(cab("CODTIPONOTA").AsInteger())).baixaSaldo;
    f.ValorNota = ArredondaMoeda(valorNota < Currency() ? -valorNota : valorNota);
    // A null condition is passed as -1, which keeps "none chosen" apart from a condition whose
    // code is 0.
    f.CodCondicao = cab("CODCONDICAOPAGAMENTO").IsNull() ? -1 : int(cab("CODCONDICAOPAGAMENTO").AsInteger());
    f.Documento = cab("NUMERO").AsString().trimmed();
    f.PercAcrescimo = PercentualAcrescimoNota(id, servico);
    f.SetCategoria(QStringLiteral("C"));
    // Filled by funcionarioDoFaturamento, so the employee has to be asked for before the
    // instalments.
    f.IdFuncionario = IdUsuarioFechamento;
    f.ModoVenda = true;
    // A walk-in cheque or card sale is paid only by the forms of that kind of sale.
    if (clienteCheque > 0) f.Especies = {1, 2, 5};
    else if (clienteCartao > 0) f.Especies = {1, 3, 4, 5};
    Dialogos::Modal(f);
    if (f.Cancelado || f.Plano.parcelas.isEmpty()) return std::nullopt;
    return f.Plano;
}

// Who invoices: the right must ask for a password, so that the employee is stamped on the note.
bool FaturamentoJanelaVenda::funcionarioDoFaturamento()
{
    // Cleared first, so that the number read after the check comes from this check and not from an
    // earlier one.
    sessao().TagFuncionario = 0;
    if (!TemAcesso(m_janela.btnFaturar, FormularioVenda, QStringLiteral("BOTAO"), m_janela.btnFaturar->toolTip())) return false;
    const int quem = sessao().TagFuncionario;
    // The master user has no employee to stamp, so even with the right granted the invoicing is
    // refused, with a text on how to set the button to ask for a password.
    if (quem == UsuarioMestre) {
        Dialogos::Mensagem(QStringLiteral("O botão de \"Faturar Nota\" tem que estar configurado\rpara \"Pedir Senha\", para que seja "
                                          "registrado o funcionário que\restá efetuando a operação!") + ComoConfigurarPedirSenha());
        return false;
    }
    // Zero means that the right was granted without identifying anyone, and nobody could be
    // stamped.
    if (quem == 0) return false;
    // Kept in two places: here for the instalment form, and in the note for its audit.
    IdUsuarioFechamento = quem;
    m_janela.nota().funcionarioAuditoria = quem;
    return true;
}

// The invoicing's questions, answered by the window's boxes.
struct FaturamentoJanelaVenda::Perguntas : PerguntasFaturamento {
    // Holds references to the commands and the window, so it must not outlive them; faturaNota
    // creates it on the stack for a single run.
    explicit Perguntas(FaturamentoJanelaVenda& f) : comandos(f), janela(f.m_janela) {}
    FaturamentoJanelaVenda& comandos;
    TformVendaCadastro& janela;

    void aviso(const QString& texto) override { Dialogos::MostraAviso(texto); }
    void mensagem(const QString& texto) override { Dialogos::Mensagem(texto); }
    // A refused credit also empties the customer, so that the user has to choose one again. Since
    // limpaCliente clears the name label, clienteMostrado answers false from then on.
    bool creditoDoCliente() override
    {
        if (VerificaCreditoCliente(QStringLiteral("A"), int(cab("ID_CLIFOR").AsInteger()), janela.nota().idMovimento(),
                                   int(cab("CODCONDICAOPAGAMENTO").AsInteger()), janela.Credito, janela.nota().perguntas))
            return true;
        comandos.limpaCliente();
        return false;
    }
    // Judged by the name on the screen and not by ID_CLIFOR, so a customer whose name was cleared
    // counts as not shown.
    bool clienteMostrado() override { return !janela.pnCabecalho->lblNomeCliente->text().trimmed().isEmpty(); }
    // The refusals of funcionarioDoFaturamento all become 0 here, so the command has one value to
    // test.
    int funcionario() override { return comandos.funcionarioDoFaturamento() ? comandos.IdUsuarioFechamento : 0; }
    bool faturaEmAtraso(int idCliFor) override
    {
        const int b = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Cliente em Atraso!!!"), QStringLiteral("Faturar"),
                                         QStringLiteral("Detalhar Atraso"), QStringLiteral("Cancelar"));
        // Looking at the overdue accounts does not go on with the invoicing: the answer is still
        // false, and the user has to start "Faturar" again.
        if (b == 2) TformCliForCad::AbreContas(idCliFor, QStringLiteral("R"));
        return b == 1;
    }
    bool clienteDasParcelas(int& clienteCheque, int& clienteCartao) override
    {
        return comandos.checaCliente(clienteCheque, clienteCartao);
    }
    std::optional<double> descontoPercentual(bool servico) override
    {
        OpcoesVenda& o = janela.Opcoes;
        // Loose goods are taken out of the value the discount is based on. With 500.00 of goods,
        // 80.00 of them loose, valorPecas is 420.00 and mercAvulsa 80.00.
        o.valorPecas = cab("VALORMERCADORIAS").AsCurrency() - janela.nota().mercAvulsa();
        o.mercAvulsa = janela.nota().mercAvulsa();
        o.descontoPercentual = cab("DESCONTOPERCENTUAL").AsFloat();
        o.descontoValor = cab("VALORDESCONTO").AsCurrency();
        o.modo = 0;
        o.automatico = false;
        o.servicos = servico;
        TformVendaDesconto d(&janela, o);
        Dialogos::Modal(d);
        if (!d.Confirmado) return std::nullopt;
        // Read back from the same options the box was given. Closing it without confirming gives
        // no value, which differs from a confirmed discount of 0.
        return o.descontoPercentual;
    }
    void notaMudou() override { janela.MostraCabecalho(); }
    std::optional<QDate> dataFaturamento() override
    {
        // The box starts from the server's date, so a wrong clock on the workstation does not
        // matter. An invalid date afterwards counts as no answer.
        TformVendaDataFaturamento d(&janela, DataServidor());
        Dialogos::Modal(d);
        return d.Data.isValid() ? std::optional<QDate>(d.Data) : std::nullopt;
    }
    // Whether anything was saved in this box is not reported back here, unlike in the discount
    // command's own revisaDescontos.
    void revisaDescontos(int idMovimento) override
    {
        TformVendaVerificaDesconto d(&janela, idMovimento);
        Dialogos::Modal(d);
    }
    bool confirma(const QString& texto) override { return Dialogos::Confirma(texto); }
    bool emitirNF() override
    {
        return Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Emitir NF:"), QStringLiteral("SIM"), QStringLiteral("NÃO")) == 1;
    }
    std::optional<PlanoParcelas> parcelas(const QDate& dataFaturamento, int clienteCheque, int clienteCartao) override
    {
        return comandos.perguntaParcelas(dataFaturamento, clienteCheque, clienteCartao);
    }
};

// Runs the command with the window as the one who answers. A refusal is shown here, the "Diversas
// Formas" mark is kept for fatura to act on after the note is read again, and the result tells
// whether the note was invoiced.
bool FaturamentoJanelaVenda::faturaNota()
{
    Perguntas perguntas(*this);
    const ResultadoComandoFaturamento r = FaturamentoNota(m_janela.nota(), perguntas, m_tiposDevolucao).executa();
    MostraRecusa(r.recusa);
    m_parcelasDiversas = r.diversasFormas;
    return r.faturada;
}

// --- "Ativar" ------------------------------------------------------------------------------------

void FaturamentoJanelaVenda::ativa()
{
    const int id = m_janela.nota().idMovimento();
    if (id <= 0 || m_janela.linhaAberta() || m_janela.editando()) return;
    // Fiscal coupons are turned away before any right or password is asked for.
    if (m_janela.nota().modo() == ModoNota::Cupom) {
        Dialogos::Mensagem(QStringLiteral("Impossível alteração de Cupons Fiscais!"));
        return;
    }
    const QDate hoje = DataServidor();
    // The closing date tells a closed note or an approved quote from an open one. It is taken once
    // and used both for the same-day exceptions and for the test further down.
    const bool fechada = !cab("DTFECHAMENTO").IsNull();
    sessao().TagFuncionario = 0;
    if (!TemAcesso(m_janela.btnAtivar, FormularioVenda, QStringLiteral("BOTAO"), m_janela.btnAtivar->toolTip())) {
        // On the note's own day the right may not be needed.
        const bool noDia = (PegaParametro(QStringLiteral("VE_ATIVAR_NO_DIA")).Ligado() && fechada && cab("DTEMISSAO").AsDate() == hoje) ||
                           (PegaParametro(QStringLiteral("VE_ATIVA_FECH_DIA")).Ligado() && fechada && cab("DTFECHAMENTO").AsDate() == hoje);
        // Without the right, a closed note still passes when one of two settings allows it: the
        // first compares the issue date with today, the second the closing date. A note issued on
        // the 10th and closed on the 12th passes on the 12th only by the second.
        if (!noDia) return;
    }
    // Handed to ReabreNota. It was cleared before the check, so it is 0 when the check identified
    // nobody.
    const int funcionario = sessao().TagFuncionario;
    // A settled instalment stops the command whatever the user answers. Yes opens the instalments,
    // and after changing them there "Ativar" has to be asked for again.
    if (const QString recusa = TdmENS::RecusaParcelaQuitada(id, true); !recusa.isEmpty()) {
        if (Dialogos::Confirma(recusa)) abreParcelas();
        return;
    }
    // Instalments taken into a negotiation cannot be undone from this note alone, so the user is
    // shown which negotiations hold them.
    const QList<NegociacaoParcela> negociacoes = NegociacoesNota(id);
    if (!negociacoes.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Impossível ativar esta nota!\r\rExiste uma negociação (duplicata ou acordo) envolvendo\r"
                                             "uma ou mais parcelas desta nota!\r\r") +
                              TextoNegociacoes(negociacoes));
        return;
    }
    // An open note has nothing to undo and ends here without a question.
    if (!fechada) return;
    const QString pergunta = m_janela.nota().modo() == ModoNota::Orcamento
                                 ? QStringLiteral("Orçamento Aprovado!!!\r\rPara modificá-lo é necessário desfazer a aprovação.\rConfirma ativação?")
                                 : QStringLiteral("Nota Encerrada!!!\r\rPara modificá-la é necessário desfazer o encerramento.\rCancelar Encerramento?");
    if (!Dialogos::Confirma(pergunta)) return;
    try {
        ReabreNota(id, funcionario);
    } catch (...) {
        // A failure may leave the window showing values that no longer match the database, so the
        // note is read again before the error goes on.
        m_janela.CarregaNota(id);
        throw;
    }
    m_janela.CarregaNota(id);
}

// --- "Desconto" ----------------------------------------------------------------------------------

// The discount command's questions, answered by the window.
struct FaturamentoJanelaVenda::PerguntasDesconto : ::PerguntasDesconto {
    // The base is written with a leading "::" because this nested struct has the same name as the
    // interface; inside the class the plain name means the nested one.
    explicit PerguntasDesconto(TformVendaCadastro& j) : janela(j) {}
    TformVendaCadastro& janela;

    void mensagem(const QString& texto) override { Dialogos::Mensagem(texto); }
    // No value means that the right was refused, while 0 means it was granted without identifying
    // anyone. Unlike the invoicing, a discount accepts that 0 at this point.
    std::optional<int> funcionario() override
    {
        sessao().TagFuncionario = 0;
        if (!TemAcesso(janela.btnDesconto, FormularioVenda, QStringLiteral("BOTAO"), janela.btnDesconto->toolTip())) return std::nullopt;
        return sessao().TagFuncionario;
    }
    std::optional<double> desconto(OpcoesVenda& opcoes) override
    {
        TformVendaDesconto d(&janela, opcoes);
        Dialogos::Modal(d);
        if (!d.Confirmado) return std::nullopt;
        // The answer is the percentage as the box showed it, not the one held in the options.
        // "10%" loses its sign and is read as 10. The text is copied first because remove changes
        // the string it is called on.
        double mostrado = 0;
        QString t = d.PercentualMostrado;
        LeNumeroDigitado(t.remove(QLatin1Char('%')), mostrado);
        return mostrado;
    }
    bool revisaDescontos(int idMovimento) override
    {
        TformVendaVerificaDesconto v(&janela, idMovimento);
        Dialogos::Modal(v);
        // Tells the command whether the review was saved, so that it can decide how to go on.
        return v.Gravado;
    }
};

void FaturamentoJanelaVenda::desconto()
{
    const int id = m_janela.nota().idMovimento();
    // Besides being stored and at rest, the note must still be open; a closed one has to go
    // through "Ativar" first.
    if (id <= 0 || m_janela.linhaAberta() || m_janela.editando() || !m_janela.nota().aberta()) return;
    PerguntasDesconto perguntas(m_janela);
    const ResultadoDesconto r = DescontoNota(m_janela.nota(), perguntas).executa();
    MostraRecusa(r.recusa);
    // Read again only if the command got as far as asking something; after an earlier refusal the
    // window is left as it stands.
    if (r.perguntou) m_janela.CarregaNota(id);
}

// --- instalments and payment condition ---------------------------------------------------------

void FaturamentoJanelaVenda::parcelas()
{
    if (m_janela.linhaAberta() || m_janela.editando()) return;
    // A quote's instalments are no right of their own.
    if (!m_janela.sbParcelas->toolTip().isEmpty() && !TemAcesso(m_janela.sbParcelas, FormularioVenda, QStringLiteral("BOTAO"), m_janela.sbParcelas->toolTip())) return;
    // The check of the right stays in this method because fatura and ativa call abreParcelas
    // directly, without asking for the right to this button.
    abreParcelas();
}

// Shared by the instalments button, by fatura for "Diversas Formas" and by ativa when an
// instalment is already settled.
void FaturamentoJanelaVenda::abreParcelas()
{
    const int id = m_janela.nota().idMovimento();
    if (ParcelasNota(id).isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Nota não possui parcelas vinculadas!"));
        return;
    }
    AbreParcelasNota(id);
    // The instalments may have changed the note, so it is read again, but not during an edit,
    // where that would throw away what the user has typed.
    if (id > 0 && !m_janela.editando()) m_janela.CarregaNota(id);
}

// The field is emptied only while the note is in edit, since it cannot be changed otherwise. The
// number and name on the screen are cleared in both cases.
void FaturamentoJanelaVenda::limpaCliente()
{
    if (m_janela.editando()) cab("ID_CLIFOR").SetValue(QVariant());
    m_janela.pnCabecalho->edtCliente->clear();
    m_janela.pnCabecalho->lblNomeCliente->clear();
    if (m_janela.pnCabecalho->edtCliente->isEnabled()) m_janela.pnCabecalho->edtCliente->setFocus();
}

// The condition box offers, while a condition is being chosen, the active conditions that are not
// card conditions; once left, every active condition.
void FaturamentoJanelaVenda::filtraCondicoes(bool escolhendo)
{
    m_condicoes->setFilter(escolhendo ? QStringLiteral("ATIVO = 'S' AND TIPO <> 'C'") : QStringLiteral("ATIVO = 'S'"));
    m_condicoes->setFiltered(true);
}

// The payment conditions' register: the list is closed while it is open and comes back with the
// active conditions that are not card conditions.
void FaturamentoJanelaVenda::cadastroCondicoes()
{
    // Used on both ways out of the register, so that an error there does not leave the condition
    // box with a closed list. The filter is set after the list is open again.
    const auto reabre = [this] {
        m_condicoes->Open();
        filtraCondicoes(true);
    };
    m_condicoes->Close();
    try {
        MenuPrincipal::Executa(QStringLiteral("actCadCondicaoPagamentoExecute"));
    } catch (...) {
        reabre();
        throw;
    }
    reabre();
}

// First half of a pair with planoSaiu: it notes the condition held on entering, for the comparison
// on leaving. In m_planoAnterior, -1 means that no choice is under way, 0 that the note had no
// condition, and a higher number is the old condition.
void FaturamentoJanelaVenda::planoEntrou()
{
    filtraCondicoes(true);
    if (!m_janela.editando()) return;
    // The condition is chosen for a seller: without one the seller comes first.
    if (cab("ID_USRVENDEDOR").AsInteger() <= 0) {
        // Marks the entry as refused: planoSaiu then only resets the filter, and escolheCondicaoF4
        // stops.
        m_planoAnterior = -1;
        Dialogos::Mensagem(QStringLiteral("Escolha o Vendedor!"));
        // Once the click or key that entered the box has ended (a click also opened its list).
        QTimer::singleShot(0, m_janela.pnCabecalho->dblVendedor, [this] {
            m_janela.pnCabecalho->dblcbPlano->hidePopup();
            if (m_janela.pnCabecalho->dblVendedor->isEnabled() && m_janela.pnCabecalho->dblVendedor->isVisible()) m_janela.pnCabecalho->dblVendedor->setFocus();
        });
        return;
    }
    m_planoAnterior = cab("CODCONDICAOPAGAMENTO").IsNull() ? 0 : int(cab("CODCONDICAOPAGAMENTO").AsInteger());
}

// Compares the condition now in the field with the one noted by planoEntrou. First the credit is
// checked and can put the old condition back, then the goods are re-priced, and last the mark is
// cleared and the full list returns.
void FaturamentoJanelaVenda::planoSaiu()
{
    if (!m_janela.editando() || m_planoAnterior < 0) {
        filtraCondicoes(false);
        return;
    }
    const int anterior = m_planoAnterior;
    const int atual = cab("CODCONDICAOPAGAMENTO").IsNull() ? 0 : int(cab("CODCONDICAOPAGAMENTO").AsInteger());
    const int cliente = int(cab("ID_CLIFOR").AsInteger());
    const int aVista = PegaParametro(QStringLiteral("VE_PLANO_AVISTA")).Inteiro(0);
    if (atual != anterior && cliente > 0 && aVista > 0 && anterior == aVista) {
        // Leaving the cash plan: the customer's credit is checked again.
        m_janela.Credito.clienteAnterior = 0;
        const bool passa = VerificaCreditoCliente(QStringLiteral("A"), cliente, m_janela.nota().idMovimento(), atual, m_janela.Credito, m_janela.nota().perguntas);
        // The change is undone when the credit is refused, and also when overdue customers are
        // blocked and nobody has released the limit. Going from cash plan 1 to plan 5, the field
        // returns to 1.
        if (!passa || (PegaParametro(QStringLiteral("VE_BLOQUEAR_ATRASO")).Inteiro(0) > 0 && m_janela.Credito.idLiberouLimite == 0)) {
            cab("CODCONDICAOPAGAMENTO").SetValue(anterior > 0 ? QVariant(anterior) : QVariant());
            // Set before the focus goes back, so that it cannot wipe out a condition noted by
            // entering the box again.
            m_planoAnterior = -1;
            m_janela.pnCabecalho->dblcbPlano->setFocus();
            return;
        }
    }
    // Conditions changed without re-pricing: the box keeps what it offered until it is entered again.
    if (PegaParametro(QStringLiteral("VE_MUDANCA_CPAGTO")).Igual(1)) return;
    // A first choice, from none (0) to 5, does not re-price; a change from 3 to 5 does, provided
    // the note has items and VE_TAXA_AVULSA is off.
    if (atual != anterior && !PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado() && anterior > 0 &&
        !dmENS->cdsItensVenda->IsEmpty())
        atualizaPrecosCondicao();
    m_planoAnterior = -1;
    filtraCondicoes(false);
}

// F4 (VE_GRADE_ALFA): the payment conditions with the note's gross value; the form and condition
// chosen go into the open note (re-priced as a condition or species change asks) and it is saved.
void FaturamentoJanelaVenda::escolheCondicaoF4()
{
    if (m_janela.linhaAberta()) return;
    const int id = m_janela.nota().idMovimento();
    // The value shown is built from gross prices, before any condition is applied: 2 at 10.50 and
    // 1 at 4.00 give 25.00.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(CAST(PRECOBRUTO * QUANTIDADE AS NUMERIC(18,4))) FROM ENS_ITENSMOVIMENTO "
                                                "WHERE ID_MOVIMENTO = ? AND PRECOBRUTO <> 0 AND QUANTIDADE <> 0"),
                                 {id});
    const Currency bruto = q.next() ? ArredondaMoeda(MoedaDe(q.value(0))) : Currency();
    TformVendaCondicao condicoes(&m_janela, bruto);
    Dialogos::Modal(condicoes);
    // The form is a position that starts at 0 and the condition a code that starts at 1, hence the
    // different tests. Leaving the box without both changes nothing.
    if (condicoes.FormaEscolhida < 0 || condicoes.CondicaoEscolhida <= 0 || !m_janela.nota().aberta()) return;
    if (!m_janela.editando()) {
        // The edit can be refused, so the state is tested again before a field is written.
        m_janela.btnAlterarClick();
        if (!m_janela.editando()) return;
    }
    static const int especies[] = {1, 2, 3, 6};   // Dinheiro, Cheque, Cartão, Crediário
    const int especieAnterior = int(cab("CODESPECIE").AsInteger());
    // Turns the position in the box into the species code: position 1 gives 2, position 3 gives 6.
    // The clamp keeps a higher position within the table.
    const int especie = especies[std::clamp(condicoes.FormaEscolhida, 0, 3)];
    // Called by hand because the box was not entered. It must come before the new condition is
    // written, or the old one would be lost for the comparison in planoSaiu.
    planoEntrou();
    if (m_planoAnterior < 0) return;   // refused (no seller yet): the user was told
    // Worked out before planoSaiu, which resets m_planoAnterior.
    const bool mesmaCondicao = m_planoAnterior == condicoes.CondicaoEscolhida;
    cab("CODESPECIE").SetValue(especie);
    cab("CODCONDICAOPAGAMENTO").SetValue(condicoes.CondicaoEscolhida);
    // Runs the same credit check and re-pricing as a condition chosen by hand in the header.
    planoSaiu();
    if (!m_janela.editando()) return;
    // A species changed under the same condition re-prices too (a new condition re-priced above).
    if (mesmaCondicao && PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado() && !PegaParametro(QStringLiteral("VE_MUDANCA_CPAGTO")).Igual(1) &&
        especieAnterior > 0 && especieAnterior != especie && !dmENS->cdsItensVenda->IsEmpty())
        atualizaPrecosCondicao();
    // Saving goes through the button, so it follows the same path as a click by the user and is
    // skipped while the button is disabled.
    if (m_janela.btnSalvar->isEnabled()) m_janela.btnSalvar->click();
}

// Stores the header and works out the price of the note's goods lines again for the condition,
// species and table now in the header. planoSaiu calls it after a change of condition and
// escolheCondicaoF4 after a change of species alone.
void FaturamentoJanelaVenda::atualizaPrecosCondicao()
{
    // With 2 the user is asked and can keep the old prices; with 3 the user is only told. The
    // callers do not come here with 1.
    const ValorParametro mudanca = PegaParametro(QStringLiteral("VE_MUDANCA_CPAGTO"));
    if (mudanca.Igual(2) && !Dialogos::Confirma(QStringLiteral("A condição de pagamento foi alterada!\rAlterar os preços das mercadorias "
                                                               "conforme a nova condição?")))
        return;
    if (mudanca.Igual(3))
        Dialogos::Mensagem(QStringLiteral("A condição de pagamento foi alterada!\rOs preços serão alterados automaticamente!"));
    const int id = m_janela.nota().idMovimento();
    if (id <= 0) return;
    DataSet* c = dmENS->cdsMovimentoSaida;
    const int condicao = int(cab("CODCONDICAOPAGAMENTO").AsInteger());
    const int especie = int(cab("CODESPECIE").AsInteger());
    const int tabela = int(cab("CODTAXA").AsInteger());
    // The header (with its new condition) is stored with the new prices.
    Transacao t(dmSYS->SQLConn);
    // Posted inside the transaction, so the new condition and the new prices are kept or dropped
    // together. If the header cannot be applied, Abort leaves before any price is changed.
    if (c->emEdicao()) {
        c->Post();
        if (c->ApplyUpdates(0) > 0) Abort();
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.ID_MERCADORIA, I.QUANTIDADE, I.PRECOBRUTO, I.ID_MOVIMENTOORIGEM, "
                                                "M.PRECOVENDA FROM ENS_ITENSMOVIMENTO I JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M'"),
                                 {id});
    while (q.next()) {
        const Currency bruto = MoedaDe(q.value(3));
        // A line that came from another note keeps its own gross price as the base; other lines
        // start again from the register's sale price. With PRECOBRUTO 12.00 and PRECOVENDA 15.00,
        // a line with an origin starts from 12.00 and one without from 15.00.
        const Currency base = bruto > Currency() && q.value(4).toInt() > 0 ? bruto : MoedaDe(q.value(5));
        const Currency preco = CalculaPrecoCondicao(q.value(1).toInt(), base, condicao, especie, tabela);
        // The unit price is stored with four decimals and the line's total with two: 10.5000 for a
        // quantity of 3 gives 31.50.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = ?, VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {preco.paraTextoSql(4), MoedaVezes(preco, q.value(2).toDouble()).paraTextoSql(2), q.value(0).toInt()});
    }
    // The totals depend on the lines just updated, and they are worked out before the commit so
    // that lines and totals are stored together.
    m_janela.nota().RecalculaTotais();
    t.commit();
    // Post ended the edit, and the user was still in the middle of it. Without this the rest of
    // planoSaiu and the saving in escolheCondicaoF4 would find the note out of edit.
    if (!c->emEdicao()) c->Edit();
    // The lines were changed by SQL, past the data set on the screen, so they are read again
    // before the header and the buttons are refreshed.
    m_janela.AbreItensNota();
    m_janela.MostraCabecalho();
    m_janela.AtualizaBotoesNota();
}
