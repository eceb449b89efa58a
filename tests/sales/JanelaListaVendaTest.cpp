// The sale list and the credit desk as the user meets them: the list opened by "Pré-Venda" (F7),
// searched with a quote in the text, its selection summed and a saved note opened again; the main
// window's "ANÁLISE PENDENTE" panel opening the release window, where a request is taken and
// released under the cash password; the counter sale asking for and then using a release; a company
// pre-registered from the customers menu; the stock history opening a sale line's note; the lost
// sale offered at the minimum stock and one of goods without a register.
#include "framework/formPrincipal.h"
#include "platform/core/Espera.h"
#include "registers/clientes/dmCLF.h"
#include "sales/LiberacaoCrediario.h"
#include "sales/VendaPerdida.h"
#include "sales/formVendaBusca.h"
#include "sales/formVendaRapida2.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueMovimento.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QAbstractItemView>
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct JanelaListaVenda : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int davila = a.cliente(QStringLiteral("JOAO D'AVILA"));
    int silva = a.cliente(QStringLiteral("MARIA SILVA"));
    void SetUp() override
    {
        a.parametro(QStringLiteral("VE_TITULO_VENDA"), QStringLiteral("Nota de Venda"));
        a.parametro(QStringLiteral("VE_PERIODO_NV_ATIVA"), QStringLiteral("5"));
    }
    void TearDown() override { Espera::modoInstantaneo(false); }
};

TEST_F(JanelaListaVenda, PreVendaAbreAListaQueBuscaSomaEAbreANotaSalva)
{
    const int n1 = a.nota(venda, davila, 100);
    const int n2 = a.nota(venda, silva, 50.5);
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Nota de Venda"));
        t.clica(QStringLiteral("rbAtiva"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nome/Razão Social")),
                  (QStringList{QStringLiteral("JOAO D'AVILA"), QStringLiteral("MARIA SILVA")}));
        // A quote in the text is a value like any other.
        t.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("NOME/RAZÃO"));
        t.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("CONTENHA"));
        t.digita(QStringLiteral("eTexto"), QStringLiteral("D'AV"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Número")), QStringList{QString::number(n1)});
        t.clica(QStringLiteral("sbLimpaFiltro"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgBusca")), 2);
        // Both rows selected: their count and total in the footer.
        t.widget<QAbstractItemView>(QStringLiteral("dbgBusca"))->selectAll();
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("eQte")), QStringLiteral("2"));
        EXPECT_EQ(t.texto(QStringLiteral("eSelecao")), QStringLiteral("R$ 150,50"));
        // A double click opens the saved note in the note window.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& nota) {
            EXPECT_EQ(nota.texto(QStringLiteral("dbeNumero")), QString::number(n2));
            nota.tecla(Qt::Key_Escape);
        }));
        t.clicaCelula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Número"), 2);
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    }));
    principal.tecla(Qt::Key_F7);
    EXPECT_EQ(a.dialogos.janelas().value(0), QStringLiteral("formVendaBusca"));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

TEST_F(JanelaListaVenda, PainelDeAnalisePendenteAbreALiberacaoQueAssumeELibera)
{
    a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa"), 2);
    a.criaUsuario(QStringLiteral("ANA"), QStringLiteral("ana-1"), 1);
    SolicitacaoLiberacao s;
    s.idCliFor = davila;
    s.idVendedor = a.usuario;
    s.valor = Currency(100);
    s.motivo = QStringLiteral("LIMITE DE CREDITO ESTOURADO");
    s.especie = FormaBalcao::Crediario;
    const int id = GravaSolicitacaoLiberacao(s);

    Espera::modoInstantaneo(true);
    PrincipalTeste principal(a);
    auto* painel = principal.janela().findChild<QPushButton*>(QStringLiteral("pnLiberar"));
    ASSERT_NE(painel, nullptr);
    QTest::qWait(30);   // the pending check's tick
    ASSERT_TRUE(painel->isVisibleTo(&principal.janela()));

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLiberacao"), QStringLiteral("Nome do Cliente")), QStringList{QStringLiteral("JOAO D'AVILA")});
        t.clica(QStringLiteral("btnAceitar"));
        EXPECT_EQ(a.texto(QStringLiteral("SELECT SITUACAO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {id}), QStringLiteral("A"));
        EXPECT_EQ(t.texto(QStringLiteral("eValorLiberar")), QStringLiteral("100,00"));
        EXPECT_EQ(t.texto(QStringLiteral("MOTIVOBLOQUEIO")), QStringLiteral("LIMITE DE CREDITO ESTOURADO"));
        t.marca(QStringLiteral("chkCheque"), false);
        a.dialogos.digita(QStringLiteral("ana-1"));
        t.clica(QStringLiteral("btnLiberar"));
    }));
    painel->click();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Operação efetuada!")));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SITUACAO || '|' || CAST(VALORLIBERADO AS INTEGER) || '|' || CONDICAOLIBERADA || '|' || F.APELIDO "
                                     "FROM ENS_LIBERACAO L JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = L.ID_FUNCIONARIO "
                                     "WHERE ID_LIBERACAO = ?"),
                      {id}),
              QStringLiteral("L|100|Dinheiro/Cartão/Crediário|ANA"));
    EXPECT_FALSE(painel->isVisibleTo(&principal.janela()));

    // A request taken and left without a decision goes back to pending.
    const int outra = GravaSolicitacaoLiberacao(s);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnAceitar"));
        t.tecla(Qt::Key_Escape);
    }));
    painel->click();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SITUACAO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {outra}), QStringLiteral("P"));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

TEST_F(JanelaListaVenda, VendaDeBalcaoSolicitaLiberacaoEVendeComOValorLiberado)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_BLOQUEAR_CAT"), QStringLiteral("4"));
    a.parametro(QStringLiteral("VE_TIPONOTA_RAPIDA"), QString::number(venda));
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (4, 'BLOQUEADO')"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 4 WHERE ID_CLIFOR = ?"), {davila});
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (5, 'CREDIARIO 30', 1)"));
    for (int especie : {1, 2, 6})
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (5, ?, 0)"), {especie});
    a.parametro(QStringLiteral("VE_PLANO_NV"), QStringLiteral("5"));
    const int camisa = a.mercadoria(QStringLiteral("CAMISA"), 50);
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (901, 'UN', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE) VALUES (?, 901)"), {camisa});
    const QString codigo = QString::number(camisa) + QStringLiteral("UN");
    const int vendedor = a.valor(QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {a.usuario}).toInt();
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        for (int i = 0; i < 2; ++i) {   // one unit per scan
            t.digita(QStringLiteral("edtCodigo"), codigo);
            t.tecla(Qt::Key_Return);
        }
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.texto(QStringLiteral("eLiquido")), QStringLiteral("100,00"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("JOAO D"));
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(a.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("CLIENTE BLOQUEADO")));
        t.escolhe(QStringLiteral("dblVen"), a.texto(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {vendedor}));
        // Store credit for a blocked customer: refused until the credit desk answers.
        a.dialogos.escolhe(1);   // kind: sale
        t.clica(QStringLiteral("btnSolicitar"));
        EXPECT_EQ(t.texto(QStringLiteral("lblStatus")), QStringLiteral("PENDENTE"));
        t.clica(QStringLiteral("btnVender"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Venda ainda não foi analisada pelo Crediário!"));
        auto* tela = static_cast<TformVendaRapida2*>(t.janela());
        const int pedido = tela->idLiberacao();
        ASSERT_TRUE(AssumeLiberacao(pedido));
        ASSERT_TRUE(DecideLiberacao(pedido, {QLatin1Char('L'), vendedor, QStringLiteral("CAIXA"), Currency(100), false, true}));
        tela->ConfereSituacao();
        EXPECT_TRUE(t.texto(QStringLiteral("lblStatus")).startsWith(QStringLiteral("LIBERADA")));
        t.clica(QStringLiteral("btnVender"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);   // written: the screen starts again
        EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {pedido}).toInt(), a.ultimaNota());
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair desta tela?"
        t.tecla(Qt::Key_F8);
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const int nota = a.ultimaNota();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toDouble(), 100.0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND CODGRADE = 901"), {nota}).toInt(), 2);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(), venda);
}

TEST_F(JanelaListaVenda, PreCadastroDeEmpresaRecusaCnpjDeOutroCliente)
{
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (3, 'A VISTA')"));
    a.executa(QStringLiteral("INSERT INTO CLF_TIPOTELEFONE (CODTIPOTELEFONE, NOME) VALUES (77, 'COMERCIAL TESTE')"));
    a.parametro(QStringLiteral("VE_CAT_AVISTA"), QStringLiteral("3"));
    a.parametro(QStringLiteral("CF_VALIDA_CPFCNPJ"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET PESSOA = 'J' WHERE ID_CLIFOR = ?"), {silva});
    a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, '11222333000181')"), {silva});
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("eNome"), QStringLiteral("loja nova"));
        EXPECT_EQ(t.texto(QStringLiteral("eNome")), QStringLiteral("LOJA NOVA"));
        t.digita(QStringLiteral("eCNPJ"), QStringLiteral("11222333000181"));
        t.foca(QStringLiteral("eFone1"));
        Tela::processa();
        EXPECT_EQ(a.dialogos.textos().value(0), QStringLiteral("CNPJ já cadastrado!"));
        EXPECT_EQ(t.focado(), QStringLiteral("eCNPJ"));
        // Saved as it stands, the duplicate is refused again and nothing is written.
        t.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(a.dialogos.textos().value(1), QStringLiteral("CNPJ já cadastrado!"));
        t.digita(QStringLiteral("eCNPJ"), QStringLiteral("11444777000161"));
        t.digita(QStringLiteral("eDDD1"), QStringLiteral("31"));
        t.digita(QStringLiteral("eFone1"), QStringLiteral("33334444"));
        t.escolhe(QStringLiteral("cbTipoFone1"), QStringLiteral("COMERCIAL TESTE"));
        t.digita(QStringLiteral("eFone2"), QStringLiteral("9"));   // one character: not a phone
        t.digita(QStringLiteral("eRua"), QStringLiteral("rua das flores"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Pré-cadastro")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const int novo = a.valor(QStringLiteral("SELECT ID_CLIFOR FROM CLF_CLIFOR WHERE NOME = 'LOJA NOVA'")).toInt();
    ASSERT_GT(novo, 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT C.PESSOA || '|' || C.CODCATEGORIA || '|' || J.CNPJ || '|' || E.LOGRADOURO FROM CLF_CLIFOR C "
                                     "JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
                                     "JOIN CLF_CLIFORENDERECO E ON E.ID_CLIFOR = C.ID_CLIFOR WHERE C.ID_CLIFOR = ?"),
                      {novo}),
              QStringLiteral("J|3|11444777000161|RUA DAS FLORES"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(DDD || NUMERO || PRINCIPAL) FROM CLF_TELEFONEJURIDICA WHERE ID_CLIFOR = ?"), {novo}),
              QStringLiteral("31333344441"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CLF_TELEFONE WHERE ID_CLIFOR = ?"), {novo}).toInt(), 0);
}

TEST_F(JanelaListaVenda, HistoricoDeEstoqueAbreANotaDaLinhaDeVenda)
{
    const int n1 = a.nota(venda, davila, 100);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& nota) {
        EXPECT_EQ(nota.texto(QStringLiteral("dbeNumero")), QString::number(n1));
        nota.tecla(Qt::Key_Escape);
    }));
    ASSERT_TRUE(TformEstoqueMovimento::AbreDocumento);
    TformEstoqueMovimento::AbreDocumento(nullptr, n1, QStringLiteral("3"), QStringLiteral("ORCAMENTO"));
    EXPECT_EQ(a.dialogos.janelas(), QStringList{QStringLiteral("formVendaCadastro")});
}

TEST_F(JanelaListaVenda, VendaPerdidaOferecidaEDeMercadoriaSemCadastro)
{
    const int camisa = a.mercadoria(QStringLiteral("CAMISA"), 50);
    ASSERT_TRUE(OfereceVendaPerdida);
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Lançar este produto na venda perdida?"
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("CAMISA"));
        EXPECT_EQ(t.texto(QStringLiteral("eMotivo")), QStringLiteral("SEM ESTOQUE"));
        t.digita(QStringLiteral("eQuantidade"), QStringLiteral("3"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    OfereceVendaPerdida(camisa, 0);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.tecla(Qt::Key_Return);
        t.marca(QStringLiteral("chkSemCadastro"), true);
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("bicicleta aro 29"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    AbreVendaPerdida(0);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(COALESCE(ID_MERCADORIA, 0) || ':' || DESCRICAO || ':' || CAST(QUANTIDADE AS INTEGER) || ':' || "
                                     "COALESCE(ID_CLIFOR, 0) || ':' || MOTIVO, '|') FROM (SELECT * FROM ENS_VENDAPERDIDA ORDER BY CODVENDAPERDIDA)")),
              QStringLiteral("%1:CAMISA:3:0:SEM ESTOQUE|0:BICICLETA ARO 29:1:%2:SEM ESTOQUE").arg(camisa).arg(silva));
}

TEST_F(JanelaListaVenda, AgendamentoDeEntregaFeitoUmaVezPorVenda)
{
    const int mesa = a.mercadoria(QStringLiteral("MESA"), 300);
    const int n1 = a.nota(venda, davila, 300);
    a.item(n1, mesa, 1, 300);
    const auto agenda = [&](const std::function<void(Tela&)>& passos) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.clica(QStringLiteral("rbAtiva"));
            a.dialogos.naJanela(Tela::roteiro(passos));
            t.janela()->findChild<QAction*>(QStringLiteral("AgendarEntregaMontagem1"))->trigger();   // the grid's pop-up entry
        }));
        AbreFormModal<TformVendaBusca>(nullptr, ModoBuscaVenda::Vendas);
    };
    agenda([&](Tela& s) {
        EXPECT_EQ(s.coluna(QStringLiteral("dbgAgendamento"), QStringLiteral("Mercadoria")), QStringList{QStringLiteral("MESA")});
        s.clicaCelula(QStringLiteral("dbgAgendamento"), 0, QStringLiteral("Mercadoria"));
        s.digita(QStringLiteral("eMontagem"), QStringLiteral("20122026"));
        s.marca(QStringLiteral("chkClienteLevou"), true);
        s.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(s.celula(QStringLiteral("dbgAgendamento"), 0, QStringLiteral("Dt.Montagem")), QStringLiteral("20/12/2026"));
    });
    // A second time: the message, and the same row (no new one).
    agenda([&](Tela& s) { EXPECT_EQ(s.linhas(QStringLiteral("dbgAgendamento")), 1); });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Esta venda já possui um agendamento de entrega/montagem")));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CLIENTE_LEVOU || DATA_MONTAGEM) FROM ENS_AGENDAMENTO WHERE ID_MOVIMENTO = ?"), {n1}),
              QStringLiteral("S2026-12-20"));
}

} // namespace
