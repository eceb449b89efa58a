// The approval of a quote: its copy into a new note or an open service order, the procedures of
// its products, the quote linked and closed; the questions asked before it writes.
#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/AprovacaoOrcamento.h"
#include "tests/sales/CenarioJanelaVenda.h"
#include "tests/support/AmbienteFramework.h"

#include <gtest/gtest.h>

namespace {

struct AprovacaoOrcamento : ::testing::Test {
    AmbienteVenda a;
    int tipoOrc = a.tipoNota(QStringLiteral("ORCAMENTO"), true);
    int tipoOs = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    int cli = a.cliente(QStringLiteral("MARIA SOUZA"));
    int filtro = a.mercadoria(QStringLiteral("FILTRO DE OLEO"), 30);
    int mecanico = a.criaUsuario(QStringLiteral("MECANICO"), QStringLiteral("mec-1"), 1);

    void SetUp() override
    {
        a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {tipoOs});
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_PROCEDIMENTO (ID_MERCADORIA, ID_ORDEM, CODPROCEDIMENTO) VALUES (?, 1, 7)"), {filtro});
        a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_PROCEDIMENTO (ID_MERCADORIA, ID_ORDEM, CODPROCEDIMENTO) VALUES (?, 2, 8)"), {filtro});
    }

    // A quote of a registered customer: a registered service of 100,00 and a walk-in one of
    // 50,00 (2 × 25,00), an event, its service order (service 150,00, discount 10 %/15,00, outside
    // 20,00), a filter (2 × 30,00) and a walk-in good (1 × 12,50); goods discount 5,00.
    int orcamento()
    {
        const int q = a.nota(tipoOrc, cli, 0);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = 'S', COMPRADOR = 'JOSE', VALORMERCADORIAS = 72.5, "
                                 "VALORDESCONTO = 5, DESCONTOPERCENTUAL = 6.896552, VALORACRESCIMO = 1, ID_USRVENDEDOR = ? WHERE ID_MOVIMENTO = ?"),
                  {a.usuario, q});
        servico(q, 100, 1, QStringLiteral("S"));
        const int avulso = servico(q, 25, 2, QStringLiteral("N"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOAVULSO (ID_SERVICOSOS, ID_MOVIMENTO, NOME, CODCENTROCUSTO, CODPLANOCONTA) "
                                 "VALUES (?, ?, 'ALINHAMENTO', 3, 4)"),
                  {avulso, q});
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_EVENTO (ID_MOVIMENTO, EVENTO, DTEVENTO) VALUES (?, 'REVISÃO', CURRENT_DATE)"), {q});
        a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, DESCPERCENTUALSERV, VALORDESCONTOSERVICO, "
                                 "VALOREXTERNO) VALUES (?, 150, 10, 15, 20)"),
                  {q});
        a.item(q, filtro, 2, 30);
        const int item = a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORMERCADORIA, "
                                 "VALORTOTAL) VALUES (?, ?, 1, 'A', 12.5, 12.5)"),
                  {item, q});
        a.executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, DESCRICAO) "
                                 "VALUES (?, ?, ?, 'JUNTA')"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_MERCADORIAAVULSA")), item, q});
        return q;
    }
    int servico(int mov, double valor, double qtde, const QString& cadastrado)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, TIPO, ID_FUNCIONARIO, VALOR, QUANTIDADE, "
                                 "CADASTRADO, DESCONTO) VALUES (?, ?, 'I', ?, ?, ?, ?, 0)"),
                  {id, mov, mecanico, valor, qtde, cadastrado});
        return id;
    }
    PedidoAprovacao pedido(int q, bool mercadorias)
    {
        PedidoAprovacao p;
        p.idOrcamento = q;
        p.codTipoNota = tipoOs;
        p.comMercadorias = mercadorias;
        p.data = QDate(2026, 12, 15);
        p.idUsuarioFechou = a.usuario;
        return p;
    }
    int conta(const QString& sql, int id) { return a.valor(sql, {id}).toInt(); }
};

struct AprovacaoJanela : CenarioJanelaVenda {};

} // namespace

// "Nova OS" with the goods: a new open note of the chosen kind with the quote's customer,
// services (the walk-in one with its row), event, service-order figures, goods (the walk-in one
// with its row), its value, and the product's procedures; the quote closed and linked to it.
TEST_F(AprovacaoOrcamento, NovaOrdemComMercadoriasCopiaTudoEFechaOOrcamento)
{
    a.parametro(QStringLiteral("VE_NUM_NOTA"), QStringLiteral("2"));
    const int q = orcamento();
    const ResultadoAprovacao r = GravaAprovacaoOrcamento(pedido(q, true));
    ASSERT_TRUE(r.aprovado) << r.recusa.mensagem.toStdString();
    const int os = r.idDestino;
    ASSERT_GT(os, q);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODTIPONOTA || '|' || ID_CLIFOR || '|' || COMPRADOR || '|' || VALORMERCADORIAS || '|' || "
                                     "VALORDESCONTO || '|' || VALORACRESCIMO || '|' || VALORNOTA || '|' || DTEMISSAO || '|' || "
                                     "COALESCE(DTFECHAMENTO, 'aberta') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {os}),
              QStringLiteral("%1|%2|JOSE|72.50|5.00|1.00|223.50|2026-12-15|aberta").arg(tipoOs).arg(cli));
    EXPECT_FALSE(a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {os}).isEmpty());
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(S.VALOR || 'x' || S.QUANTIDADE || ':' || COALESCE(A.NOME, '-'), ' ') FROM "
                                     "(SELECT * FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? ORDER BY ID_SERVICOSOS) S "
                                     "LEFT JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = S.ID_SERVICOSOS"),
                      {os}),
              QStringLiteral("100.00x1.00:- 25.00x2.00:ALINHAMENTO"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORSERVICO || '|' || DESCPERCENTUALSERV || '|' || VALORDESCONTOSERVICO || '|' || VALOREXTERNO "
                                     "FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"),
                      {os}),
              QStringLiteral("150.00|10.00000000|15.00|20.00"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT EVENTO FROM ENS_MOVIMENTO_EVENTO WHERE ID_MOVIMENTO = ?"), {os}), QStringLiteral("REVISÃO"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), os), 2);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT A.DESCRICAO FROM ENS_MERCADORIAAVULSA A JOIN ENS_ITENSMOVIMENTO I "
                                     "ON I.ID_ITENSMOVIMENTO = A.ID_ITENSMOVIMENTO WHERE I.ID_MOVIMENTO = ?"),
                      {os}),
              QStringLiteral("JUNTA"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODPROCEDIMENTO || '/' || ID_ORDEM, ' ') FROM "
                                     "(SELECT * FROM PRO_PROCEDIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ORDEM)"),
                      {os}),
              QStringLiteral("7/1 8/2"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ID_MOVIMENTOAPROVACAO || '|' || DTFECHAMENTO || '|' || ID_USRFECHOU || '|' || "
                                     "IIF(HORA_FECHOU IS NULL, 'sem hora', 'hora') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {q}),
              QStringLiteral("%1|2026-12-15|%2|hora").arg(os).arg(a.usuario));
    // The quote keeps its rows.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"), q), 2);

    // Approved once: a second approval (another workstation's late click) writes nothing.
    const ResultadoAprovacao de_novo = GravaAprovacaoOrcamento(pedido(q, true));
    EXPECT_FALSE(de_novo.aprovado);
    EXPECT_EQ(de_novo.recusa.mensagem, QStringLiteral("Este orçamento já foi aprovado (ou encerrado) em outra estação!"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO > ?"), os), 0);
}

// Into an existing order, without the goods: the services and events added, the order's figures
// summed (the discount percentage replaced by the quote's), no goods and the order's own goods
// discount kept; procedures only once per product, also for a product the order already had.
TEST_F(AprovacaoOrcamento, OrdemExistenteSemMercadoriasSomaOsValores)
{
    const int q = orcamento();
    const int os = a.nota(tipoOs, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = 2, VALORACRESCIMO = 0 WHERE ID_MOVIMENTO = ?"), {os});
    a.item(os, filtro, 1, 30);
    a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, DESCPERCENTUALSERV, VALORDESCONTOSERVICO, "
                             "VALOREXTERNO) VALUES (?, 40, 2, 0.8, 5)"),
              {os});
    servico(os, 40, 1, QStringLiteral("S"));
    PedidoAprovacao p = pedido(q, false);
    p.destino = DestinoAprovacao::OrdemExistente;
    p.idOrdemExistente = os;
    const ResultadoAprovacao r = GravaAprovacaoOrcamento(p);
    ASSERT_TRUE(r.aprovado) << r.recusa.mensagem.toStdString();
    EXPECT_EQ(r.idDestino, os);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"), os), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), os), 1);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORSERVICO || '|' || DESCPERCENTUALSERV || '|' || VALORDESCONTOSERVICO || '|' || VALOREXTERNO "
                                     "FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"),
                      {os}),
              QStringLiteral("190.00|10.00000000|15.80|25.00"));
    // 30,00 of goods - 2,00 + 190,00 + 25,00 - 15,80.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORMERCADORIAS || '|' || VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {os}),
              QStringLiteral("30.00|2.00|227.20"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PRO_PROCEDIMENTO WHERE ID_MOVIMENTO = ?"), os), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT ID_MOVIMENTOAPROVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), q), os);

    // A second quote with goods into the same order: the filter's procedures once.
    const int q2 = orcamento();
    p = pedido(q2, true);
    p.destino = DestinoAprovacao::OrdemExistente;
    p.idOrdemExistente = os;
    ASSERT_TRUE(GravaAprovacaoOrcamento(p).aprovado);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PRO_PROCEDIMENTO WHERE ID_MOVIMENTO = ?"), os), 2);

    // A closed order takes nothing.
    const int q3 = orcamento();
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {os});
    p = pedido(q3, true);
    p.destino = DestinoAprovacao::OrdemExistente;
    p.idOrdemExistente = os;
    const ResultadoAprovacao fechada = GravaAprovacaoOrcamento(p);
    EXPECT_FALSE(fechada.aprovado);
    EXPECT_EQ(fechada.recusa.mensagem, QStringLiteral("OS já encerrada!"));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {q3}).isNull());
}

// A walk-in customer's quote brings the name and address into the new note; without the goods the
// new header's goods figures are 0; "Não vincular" only closes the quote.
TEST_F(AprovacaoOrcamento, ClienteAvulsoSemMercadoriasENaoVincular)
{
    const int q = orcamento();
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = 'N' WHERE ID_MOVIMENTO = ?"), {q});
    a.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME, LOGRADOURO, NUMERO, TELEFONE) "
                             "VALUES (?, 'PEDRO AVULSO', 'RUA A', 10, '1133334444')"),
              {q});
    const ResultadoAprovacao r = GravaAprovacaoOrcamento(pedido(q, false));
    ASSERT_TRUE(r.aprovado);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(M.ID_CLIFOR, 0) || '|' || A.NOME || '|' || A.LOGRADOURO || '|' || A.NUMERO || '|' || "
                                     "M.VALORMERCADORIAS || '|' || M.VALORDESCONTO || '|' || M.DESCONTOPERCENTUAL FROM ENS_MOVIMENTO M "
                                     "JOIN ENS_CLIENTEAVULSO A ON A.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {r.idDestino}),
              QStringLiteral("0|PEDRO AVULSO|RUA A|10|0.00|0.00|0.000000"));

    const int q2 = orcamento();
    PedidoAprovacao p = pedido(q2, false);
    p.destino = DestinoAprovacao::SemVinculo;
    const int antes = a.ultimaNota();
    const ResultadoAprovacao s = GravaAprovacaoOrcamento(p);
    EXPECT_TRUE(s.aprovado);
    EXPECT_EQ(s.idDestino, 0);
    EXPECT_EQ(a.ultimaNota(), antes);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT ID_MOVIMENTOAPROVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {q2}).isNull());
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {q2}).isNull());
}

// The questions of "Confirma": the customer required, where the quote goes and whether the goods
// go, by VE_PASSAR_PECAS; a value outside 1-3 refuses instead of closing the quote uncopied.
TEST_F(AprovacaoOrcamento, PerguntasAntesDeGravar)
{
    const int q = orcamento();
    struct Caso {
        const char* passar;
        int destino;                       // button: 1 existing, 2 new, 0 closed
        std::optional<bool> responde;      // the goods question, when asked
        bool prepara;
        bool mercadorias;
        const char* recusa;
    } casos[] = {
        {"1", 2, {}, true, false, ""},
        {"2", 2, true, true, true, ""},
        {"2", 2, false, true, false, ""},
        {"3", 2, {}, true, true, ""},
        {"0", 2, {}, false, false, "Orçamento não aprovado: o parâmetro VE_PASSAR_PECAS deve ser 1"},
        {"3", 0, {}, false, false, ""},
        {"3", 1, {}, false, false, ""},   // the order box cancelled
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.passar) + " " + std::to_string(c.destino));
        a.parametro(QStringLiteral("VE_PASSAR_PECAS"), QString::fromLatin1(c.passar));
        a.dialogos.escolhe(c.destino);
        if (c.responde) a.dialogos.responde(*c.responde ? Dialogos::Resposta::Sim : Dialogos::Resposta::Nao);
        PedidoAprovacao p = pedido(q, false);
        RecusaVenda recusa;
        const bool ok = PreparaAprovacao(p, {PerguntasDaJanela(), [] { return -1; }}, recusa);
        EXPECT_EQ(ok, c.prepara);
        EXPECT_EQ(p.comMercadorias, c.mercadorias);
        EXPECT_EQ(recusa.mensagem.left(QString::fromUtf8(c.recusa).size()), QString::fromUtf8(c.recusa));
        if (ok) {
            EXPECT_EQ(p.destino, DestinoAprovacao::NovaNota);
        }
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    }
    EXPECT_EQ(a.dialogos.textos().filter(QStringLiteral("Repassar Peças para a Ordem de Serviço?")).size(), 2);
    // A quote without a customer, where one is required.
    a.parametro(QStringLiteral("VE_NV_CLIOBRIGATORIO"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = NULL WHERE ID_MOVIMENTO = ?"), {q});
    PedidoAprovacao p = pedido(q, false);
    RecusaVenda recusa;
    EXPECT_FALSE(PreparaAprovacao(p, {PerguntasDaJanela(), {}}, recusa));
    EXPECT_EQ(recusa.mensagem, QStringLiteral("Cliente obrigatório!"));
}

// The quote window as the menu opens it: a quote typed and saved, "Aprovar" opens the approval box
// installed in the program; "Confirma" into a new service order with the goods (VE_PASSAR_PECAS 3)
// writes the order and shows the quote closed.
TEST_F(AprovacaoJanela, OrcamentoAprovadoPelaJanelaViraOrdemDeServico)
{
    const int tipoOrc = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    const int tipoOs = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.parametro(QStringLiteral("VE_TRABALHA_ORCTO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PASSAR_PECAS"), QStringLiteral("3"));
    a.parametro(QStringLiteral("VE_TIPONOTA_OS"), QString::number(tipoOs));
    PrincipalTeste principal(a);
    a.dialogos.escolhe(2);   // "Orçamento"
    NovaNotaPelaLista(a.dialogos);   // F7 opens the sale list first
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dblcbTipoLan")), QStringLiteral("ORÇAMENTO"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_I);
        linha(t, QString::number(caneta), QString(), QStringLiteral("4"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(t.habilitado(QStringLiteral("btnFaturar")));
        EXPECT_EQ(t.texto(QStringLiteral("btnFaturar")), QStringLiteral("Aprovar"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& caixa) {
            EXPECT_EQ(caixa.janela()->windowTitle(), QStringLiteral("Aprovação do orçamento"));
            // Kinds that move stock or make instalments, the service order's proposed.
            EXPECT_EQ(caixa.texto(QStringLiteral("dblLanc")), QStringLiteral("ORDEM DE SERVIÇO"));
            EXPECT_FALSE(caixa.itens(QStringLiteral("dblLanc")).contains(QStringLiteral("ORÇAMENTO")));
            a.dialogos.escolhe(2);   // "Nova OS"
            caixa.clica(QStringLiteral("btnConfOrc"));
            return 0;
        }));
        t.clica(QStringLiteral("btnFaturar"));
        EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Orçamento Aprovado com Sucesso!")));
        // The quote is shown again, closed: no second approval.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnFaturar")));
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    const int orc = a.valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE CODTIPONOTA = ?"), {tipoOrc}).toInt();
    ASSERT_GT(orc, 0);
    const int os = a.valor(QStringLiteral("SELECT ID_MOVIMENTOAPROVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {orc}).toInt();
    ASSERT_GT(os, 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT M.CODTIPONOTA || '|' || M.ID_CLIFOR || '|' || I.ID_MERCADORIA || '|' || I.QUANTIDADE || '|' || "
                                     "M.VALORNOTA FROM ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                     "WHERE M.ID_MOVIMENTO = ?"),
                      {os}),
              QStringLiteral("%1|%2|%3|4.00000|10.00").arg(tipoOs).arg(cli).arg(caneta));
    EXPECT_FALSE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {orc}).isNull());
}
