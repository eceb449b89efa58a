// The note window's commands around the closing of a note: "Faturar" (the note becomes a sale with
// its instalments, all written in one transaction), "Ativar" (the closing undone), "Desconto" (a
// discount authorised and stamped), the instalments and the payment condition box.
#include "sales/formVendaCadastro.h"
#include "sales/formVendaCabecalho.h"

#include "finance/dmCNT.h"
#include "finance/ContaNova.h"
#include "finance/formContaInclui.h"
#include "framework/AcessoBotoes.h"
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

Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

} // namespace

// --- "Faturar" -----------------------------------------------------------------------------------

bool TformVendaCadastro::VisualizaParaFaturamento()
{
    pnFaturamento->hide();
    pnlBotoes->hide();
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("pnVisualizacao"));
    auto* l = new QHBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* faturar = new QPushButton(QStringLiteral("Fa&turar"), painel);
    faturar->setObjectName(QStringLiteral("btnFaturarVisualizacao"));
    faturar->setAutoDefault(false);
    faturar->setVisible(!(dmCNT && dmCNT->cdsLoteBoleta->Tag == 99));
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), painel);
    fechar->setObjectName(QStringLiteral("btnFecharVisualizacao"));
    fechar->setAutoDefault(false);
    l->addWidget(faturar);
    l->addWidget(fechar);
    l->addStretch();
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(0, painel);
    bool pedido = false;
    connect(faturar, &QPushButton::clicked, this, [this, &pedido] {
        pedido = true;
        accept();
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    Dialogos::Modal(*this);
    return pedido;
}

void TformVendaCadastro::btnFaturarClick()
{
    const int id = m_nota.idMovimento();
    if (id <= 0 || linhaAberta() || editando()) return;
    if (m_nota.modo() == ModoNota::Orcamento) {
        AprovaOrcamento(id);
        CarregaNota(id);
        return;
    }
    Dialogos::Mensagem(QStringLiteral("ATENÇÃO - Não esqueça de tirar o documento fiscal! - ATENÇÃO"));
    m_parcelasDiversas = false;
    bool feito = false;
    {
        // The command reads the settings once, all together (the checks, the instalments and the
        // note shown again ask for dozens of them, many times).
        const ParametrosDaOperacao parametros;
        ParametrosDaOperacao::leTodos();
        try {
            feito = faturaNota();
        } catch (...) {
            // Whatever failed left the database as it was: the note is shown again as stored.
            sessao().FuncionarioBaixa = 0;
            CarregaNota(id);
            throw;
        }
        CarregaNota(id);
    }
    if (!feito) return;
    if (PegaParametro(QStringLiteral("VE_FATURAR_IMPRIME")).Ligado() &&
        TemAcesso(nullptr, FormularioVenda, QStringLiteral("BOTAO"), btnImprimir->toolTip()))
        ImprimeNotaVenda(id, m_nota.modo());
    // "Diversas Formas": the instalments just written are opened for their forms to be set one by one.
    if (m_parcelasDiversas) {
        m_parcelasDiversas = false;
        sbGridAlteraParcClick();
    }
    // The balances of the note's goods (closing a note changes what they count).
    if (!PegaParametro(QStringLiteral("GE_TRABALHA_REQ")).Ligado()) {
        QList<int> produtos;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                    "AND ID_MERCADORIA IS NOT NULL"),
                                     {id});
        while (q.next()) produtos << q.value(0).toInt();
        ReprocessaSaldos(produtos);
    }
}

bool TformVendaCadastro::checaClienteFaturamento(int& clienteCheque, int& clienteCartao)
{
    const bool avulso = cab("CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N");
    const CondicaoFaturamento cond = CondicaoDoFaturamento(int(cab("CODCONDICAOPAGAMENTO").AsInteger()));
    if (!avulso && cab("ID_CLIFOR").AsInteger() <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Informe o Cliente!"));
        if (pnCabecalho->edtCliente->isEnabled()) pnCabecalho->edtCliente->setFocus();
        return false;
    }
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
        if (!(cheque && cartao) && b == 1) b = cheque ? 1 : 2;
        else if (!(cheque && cartao) && b == 2) b = 3;
        SetTag(pnCabecalho->dbrCliCad, b);
        if (b == 1) clienteCheque = PegaParametro(QStringLiteral("VE_CLIENTE_CH_SC")).Inteiro(0);
        else if (b == 2) clienteCartao = PegaParametro(QStringLiteral("VE_CLIENTE_CT_SC")).Inteiro(0);
        else return false;
    } else {
        Dialogos::MostraAviso(QStringLiteral("Cliente sem cadastro!\r\rSomente para plano de pagamento à vista ou\rpara tipo de "
                                             "\"Lançamento\" e/ou \"Plano de Pagamento\"\rque não gerem parcelas."));
    }
    if (clienteCheque + clienteCartao == 0) {
        if (pnCabecalho->edtCliente->isEnabled()) pnCabecalho->edtCliente->setFocus();
        return false;
    }
    return true;
}

std::optional<PlanoParcelas> TformVendaCadastro::perguntaParcelas(const QDate& dataFaturamento, int clienteCheque, int clienteCartao)
{
    const int id = m_nota.idMovimento();
    const bool servico = m_nota.prestacaoServico();
    const Currency valorNota = cab("VALORNOTA").AsCurrency();
    const bool avulso = cab("CLIENTECADASTRADO").AsString().trimmed() == QStringLiteral("N");
    TformContaInclui f(this);
    f.Planejar = true;
    f.SetTipoConta(valorNota >= Currency() ? QStringLiteral("R") : QStringLiteral("P"));
    f.Origem.clear();
    f.IdMovimento = id;
    f.IdCliFor = !avulso ? int(cab("ID_CLIFOR").AsInteger())
                 : clienteCheque > 0 ? clienteCheque
                 : clienteCartao > 0 ? clienteCartao
                                     : PegaParametro(QStringLiteral("VE_CLIENTE_AVULSO")).Inteiro(0);
    f.DataEmissao = EmissaoParcelasNota(id, servico, dataFaturamento);
    f.DataFaturamento = dataFaturamento;
    f.TipoContabil = TipoNotaDoFaturamento(int(cab("CODTIPONOTA").AsInteger())).baixaSaldo;
    f.ValorNota = ArredondaMoeda(valorNota < Currency() ? -valorNota : valorNota);
    f.CodCondicao = cab("CODCONDICAOPAGAMENTO").IsNull() ? -1 : int(cab("CODCONDICAOPAGAMENTO").AsInteger());
    f.Documento = cab("NUMERO").AsString().trimmed();
    f.PercAcrescimo = PercentualAcrescimoNota(id, servico);
    f.SetCategoria(QStringLiteral("C"));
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
bool TformVendaCadastro::funcionarioDoFaturamento()
{
    sessao().TagFuncionario = 0;
    if (!TemAcesso(btnFaturar, FormularioVenda, QStringLiteral("BOTAO"), btnFaturar->toolTip())) return false;
    const int quem = sessao().TagFuncionario;
    if (quem == UsuarioMestre) {
        Dialogos::Mensagem(QStringLiteral("O botão de \"Faturar Nota\" tem que estar configurado\rpara \"Pedir Senha\", para que seja "
                                          "registrado o funcionário que\restá efetuando a operação!") + ComoConfigurarPedirSenha());
        return false;
    }
    if (quem == 0) return false;
    IdUsuarioFechamento = quem;
    m_nota.funcionarioAuditoria = quem;
    return true;
}

// The invoicing's questions, answered by the window's boxes.
struct TformVendaCadastro::PerguntasFaturamentoJanela : PerguntasFaturamento {
    explicit PerguntasFaturamentoJanela(TformVendaCadastro& j) : janela(j) {}
    TformVendaCadastro& janela;

    void aviso(const QString& texto) override { Dialogos::MostraAviso(texto); }
    void mensagem(const QString& texto) override { Dialogos::Mensagem(texto); }
    bool creditoDoCliente() override
    {
        if (VerificaCreditoCliente(QStringLiteral("A"), int(cab("ID_CLIFOR").AsInteger()), janela.m_nota.idMovimento(),
                                   int(cab("CODCONDICAOPAGAMENTO").AsInteger()), janela.Credito, janela.m_nota.perguntas))
            return true;
        janela.limpaCliente();
        return false;
    }
    bool clienteMostrado() override { return !janela.pnCabecalho->lblNomeCliente->text().trimmed().isEmpty(); }
    int funcionario() override { return janela.funcionarioDoFaturamento() ? janela.IdUsuarioFechamento : 0; }
    bool faturaEmAtraso(int idCliFor) override
    {
        const int b = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Cliente em Atraso!!!"), QStringLiteral("Faturar"),
                                         QStringLiteral("Detalhar Atraso"), QStringLiteral("Cancelar"));
        if (b == 2) TformCliForCad::AbreContas(idCliFor, QStringLiteral("R"));
        return b == 1;
    }
    bool clienteDasParcelas(int& clienteCheque, int& clienteCartao) override
    {
        return janela.checaClienteFaturamento(clienteCheque, clienteCartao);
    }
    std::optional<double> descontoPercentual(bool servico) override
    {
        OpcoesVenda& o = janela.Opcoes;
        o.valorPecas = cab("VALORMERCADORIAS").AsCurrency() - janela.m_nota.mercAvulsa();
        o.mercAvulsa = janela.m_nota.mercAvulsa();
        o.descontoPercentual = cab("DESCONTOPERCENTUAL").AsFloat();
        o.descontoValor = cab("VALORDESCONTO").AsCurrency();
        o.modo = 0;
        o.automatico = false;
        o.servicos = servico;
        TformVendaDesconto d(&janela, o);
        Dialogos::Modal(d);
        if (!d.Confirmado) return std::nullopt;
        return o.descontoPercentual;
    }
    void notaMudou() override { janela.MostraCabecalho(); }
    std::optional<QDate> dataFaturamento() override
    {
        TformVendaDataFaturamento d(&janela, DataServidor());
        Dialogos::Modal(d);
        return d.Data.isValid() ? std::optional<QDate>(d.Data) : std::nullopt;
    }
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
        return janela.perguntaParcelas(dataFaturamento, clienteCheque, clienteCartao);
    }
};

bool TformVendaCadastro::faturaNota()
{
    PerguntasFaturamentoJanela perguntas(*this);
    const ResultadoComandoFaturamento r = FaturamentoNota(m_nota, perguntas, m_tiposDevolucao).executa();
    MostraRecusa(r.recusa);
    m_parcelasDiversas = r.diversasFormas;
    return r.faturada;
}

// --- "Ativar" ------------------------------------------------------------------------------------

void TformVendaCadastro::btnAtivarClick()
{
    const int id = m_nota.idMovimento();
    if (id <= 0 || linhaAberta() || editando()) return;
    if (m_nota.modo() == ModoNota::Cupom) {
        Dialogos::Mensagem(QStringLiteral("Impossível alteração de Cupons Fiscais!"));
        return;
    }
    const QDate hoje = DataServidor();
    const bool fechada = !cab("DTFECHAMENTO").IsNull();
    sessao().TagFuncionario = 0;
    if (!TemAcesso(btnAtivar, FormularioVenda, QStringLiteral("BOTAO"), btnAtivar->toolTip())) {
        // On the note's own day the right may not be needed.
        const bool noDia = (PegaParametro(QStringLiteral("VE_ATIVAR_NO_DIA")).Ligado() && fechada && cab("DTEMISSAO").AsDate() == hoje) ||
                           (PegaParametro(QStringLiteral("VE_ATIVA_FECH_DIA")).Ligado() && fechada && cab("DTFECHAMENTO").AsDate() == hoje);
        if (!noDia) return;
    }
    const int funcionario = sessao().TagFuncionario;
    if (const QString recusa = TdmENS::RecusaParcelaQuitada(id, true); !recusa.isEmpty()) {
        if (Dialogos::Confirma(recusa)) sbGridAlteraParcClick();
        return;
    }
    const QList<NegociacaoParcela> negociacoes = NegociacoesNota(id);
    if (!negociacoes.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Impossível ativar esta nota!\r\rExiste uma negociação (duplicata ou acordo) envolvendo\r"
                                             "uma ou mais parcelas desta nota!\r\r") +
                              TextoNegociacoes(negociacoes));
        return;
    }
    if (!fechada) return;
    const QString pergunta = m_nota.modo() == ModoNota::Orcamento
                                 ? QStringLiteral("Orçamento Aprovado!!!\r\rPara modificá-lo é necessário desfazer a aprovação.\rConfirma ativação?")
                                 : QStringLiteral("Nota Encerrada!!!\r\rPara modificá-la é necessário desfazer o encerramento.\rCancelar Encerramento?");
    if (!Dialogos::Confirma(pergunta)) return;
    try {
        ReabreNota(id, funcionario);
    } catch (...) {
        CarregaNota(id);
        throw;
    }
    CarregaNota(id);
}

// --- "Desconto" ----------------------------------------------------------------------------------

// The discount command's questions, answered by the window.
struct TformVendaCadastro::PerguntasDescontoJanela : PerguntasDesconto {
    explicit PerguntasDescontoJanela(TformVendaCadastro& j) : janela(j) {}
    TformVendaCadastro& janela;

    void mensagem(const QString& texto) override { Dialogos::Mensagem(texto); }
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
        double mostrado = 0;
        QString t = d.PercentualMostrado;
        LeNumeroDigitado(t.remove(QLatin1Char('%')), mostrado);
        return mostrado;
    }
    bool revisaDescontos(int idMovimento) override
    {
        TformVendaVerificaDesconto v(&janela, idMovimento);
        Dialogos::Modal(v);
        return v.Gravado;
    }
};

void TformVendaCadastro::btnDescontoClick()
{
    const int id = m_nota.idMovimento();
    if (id <= 0 || linhaAberta() || editando() || !m_nota.aberta()) return;
    PerguntasDescontoJanela perguntas(*this);
    const ResultadoDesconto r = DescontoNota(m_nota, perguntas).executa();
    MostraRecusa(r.recusa);
    if (r.perguntou) CarregaNota(id);
}

// --- instalments and payment condition ---------------------------------------------------------

void TformVendaCadastro::sbParcelasClick()
{
    if (linhaAberta() || editando()) return;
    // A quote's instalments are no right of their own.
    if (!sbParcelas->toolTip().isEmpty() && !TemAcesso(sbParcelas, FormularioVenda, QStringLiteral("BOTAO"), sbParcelas->toolTip())) return;
    sbGridAlteraParcClick();
}

void TformVendaCadastro::sbGridAlteraParcClick()
{
    const int id = m_nota.idMovimento();
    if (ParcelasNota(id).isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Nota não possui parcelas vinculadas!"));
        return;
    }
    AbreParcelasNota(id);
    if (id > 0 && !editando()) CarregaNota(id);
}

void TformVendaCadastro::limpaCliente()
{
    if (editando()) cab("ID_CLIFOR").SetValue(QVariant());
    pnCabecalho->edtCliente->clear();
    pnCabecalho->lblNomeCliente->clear();
    if (pnCabecalho->edtCliente->isEnabled()) pnCabecalho->edtCliente->setFocus();
}

// The condition box offers, while a condition is being chosen, the active conditions that are not
// card conditions; once left, every active condition.
void TformVendaCadastro::filtraCondicoes(bool escolhendo)
{
    m_condicoes->setFilter(escolhendo ? QStringLiteral("ATIVO = 'S' AND TIPO <> 'C'") : QStringLiteral("ATIVO = 'S'"));
    m_condicoes->setFiltered(true);
}

void TformVendaCadastro::planoEntrou()
{
    filtraCondicoes(true);
    if (!editando()) return;
    // The condition is chosen for a seller: without one the seller comes first.
    if (cab("ID_USRVENDEDOR").AsInteger() <= 0) {
        m_planoAnterior = -1;
        Dialogos::Mensagem(QStringLiteral("Escolha o Vendedor!"));
        // Once the click or key that entered the box has ended (a click also opened its list).
        QTimer::singleShot(0, pnCabecalho->dblVendedor, [this] {
            pnCabecalho->dblcbPlano->hidePopup();
            if (pnCabecalho->dblVendedor->isEnabled() && pnCabecalho->dblVendedor->isVisible()) pnCabecalho->dblVendedor->setFocus();
        });
        return;
    }
    m_planoAnterior = cab("CODCONDICAOPAGAMENTO").IsNull() ? 0 : int(cab("CODCONDICAOPAGAMENTO").AsInteger());
}

void TformVendaCadastro::planoSaiu()
{
    if (!editando() || m_planoAnterior < 0) {
        filtraCondicoes(false);
        return;
    }
    const int anterior = m_planoAnterior;
    const int atual = cab("CODCONDICAOPAGAMENTO").IsNull() ? 0 : int(cab("CODCONDICAOPAGAMENTO").AsInteger());
    const int cliente = int(cab("ID_CLIFOR").AsInteger());
    const int aVista = PegaParametro(QStringLiteral("VE_PLANO_AVISTA")).Inteiro(0);
    if (atual != anterior && cliente > 0 && aVista > 0 && anterior == aVista) {
        // Leaving the cash plan: the customer's credit is checked again.
        Credito.clienteAnterior = 0;
        const bool passa = VerificaCreditoCliente(QStringLiteral("A"), cliente, m_nota.idMovimento(), atual, Credito, m_nota.perguntas);
        if (!passa || (PegaParametro(QStringLiteral("VE_BLOQUEAR_ATRASO")).Inteiro(0) > 0 && Credito.idLiberouLimite == 0)) {
            cab("CODCONDICAOPAGAMENTO").SetValue(anterior > 0 ? QVariant(anterior) : QVariant());
            m_planoAnterior = -1;
            pnCabecalho->dblcbPlano->setFocus();
            return;
        }
    }
    // Conditions changed without re-pricing: the box keeps what it offered until it is entered again.
    if (PegaParametro(QStringLiteral("VE_MUDANCA_CPAGTO")).Igual(1)) return;
    if (atual != anterior && !PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado() && anterior > 0 &&
        !dmENS->cdsItensVenda->IsEmpty())
        AtualizaPrecosCondicao();
    m_planoAnterior = -1;
    filtraCondicoes(false);
}

// F4 (VE_GRADE_ALFA): the payment conditions with the note's gross value; the form and condition
// chosen go into the open note (re-priced as a condition or species change asks) and it is saved.
void TformVendaCadastro::escolheCondicaoF4()
{
    if (linhaAberta()) return;
    const int id = m_nota.idMovimento();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(CAST(PRECOBRUTO * QUANTIDADE AS NUMERIC(18,4))) FROM ENS_ITENSMOVIMENTO "
                                                "WHERE ID_MOVIMENTO = ? AND PRECOBRUTO <> 0 AND QUANTIDADE <> 0"),
                                 {id});
    const Currency bruto = q.next() ? ArredondaMoeda(MoedaDe(q.value(0))) : Currency();
    TformVendaCondicao condicoes(this, bruto);
    Dialogos::Modal(condicoes);
    if (condicoes.FormaEscolhida < 0 || condicoes.CondicaoEscolhida <= 0 || !m_nota.aberta()) return;
    if (!editando()) {
        btnAlterarClick();
        if (!editando()) return;
    }
    static const int especies[] = {1, 2, 3, 6};   // Dinheiro, Cheque, Cartão, Crediário
    const int especieAnterior = int(cab("CODESPECIE").AsInteger());
    const int especie = especies[std::clamp(condicoes.FormaEscolhida, 0, 3)];
    planoEntrou();
    if (m_planoAnterior < 0) return;   // refused (no seller yet): the user was told
    const bool mesmaCondicao = m_planoAnterior == condicoes.CondicaoEscolhida;
    cab("CODESPECIE").SetValue(especie);
    cab("CODCONDICAOPAGAMENTO").SetValue(condicoes.CondicaoEscolhida);
    planoSaiu();
    if (!editando()) return;
    // A species changed under the same condition re-prices too (a new condition re-priced above).
    if (mesmaCondicao && PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado() && !PegaParametro(QStringLiteral("VE_MUDANCA_CPAGTO")).Igual(1) &&
        especieAnterior > 0 && especieAnterior != especie && !dmENS->cdsItensVenda->IsEmpty())
        AtualizaPrecosCondicao();
    if (btnSalvar->isEnabled()) btnSalvar->click();
}

void TformVendaCadastro::AtualizaPrecosCondicao()
{
    const ValorParametro mudanca = PegaParametro(QStringLiteral("VE_MUDANCA_CPAGTO"));
    if (mudanca.Igual(2) && !Dialogos::Confirma(QStringLiteral("A condição de pagamento foi alterada!\rAlterar os preços das mercadorias "
                                                               "conforme a nova condição?")))
        return;
    if (mudanca.Igual(3))
        Dialogos::Mensagem(QStringLiteral("A condição de pagamento foi alterada!\rOs preços serão alterados automaticamente!"));
    const int id = m_nota.idMovimento();
    if (id <= 0) return;
    DataSet* c = dmENS->cdsMovimentoSaida;
    const int condicao = int(cab("CODCONDICAOPAGAMENTO").AsInteger());
    const int especie = int(cab("CODESPECIE").AsInteger());
    const int tabela = int(cab("CODTAXA").AsInteger());
    // The header (with its new condition) is stored with the new prices.
    Transacao t(dmSYS->SQLConn);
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
        const Currency base = bruto > Currency() && q.value(4).toInt() > 0 ? bruto : MoedaDe(q.value(5));
        const Currency preco = CalculaPrecoCondicao(q.value(1).toInt(), base, condicao, especie, tabela);
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = ?, VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {preco.paraTextoSql(4), MoedaVezes(preco, q.value(2).toDouble()).paraTextoSql(2), q.value(0).toInt()});
    }
    m_nota.RecalculaTotais();
    t.commit();
    if (!c->emEdicao()) c->Edit();
    AbreItensNota();
    MostraCabecalho();
    AtualizaBotoesNota();
}
