// The quick sale ("Orçamento Rápido") as the operator meets it from the main menu: the password
// that names the operator, "3*<barcode>", a weighed product from the scale emulator, closing paid
// now, closing with receivables through the instalment form and a credit release, the discount
// refused beyond the maximum, cancellation; and the rules of the entry line (quantity prefix,
// product lookup, leaflet price).
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "finance/formContaInclui.h"
#include "framework/formPrincipal.h"
#include "framework/formusCadPerfil.h"
#include "framework/dmGER.h"
#include "platform/devices/Balanca.h"
#include "registers/clientes/dmCLF.h"
#include "sales/NotaVenda.h"
#include "sales/VendaRapida.h"
#include "sales/formVendaImpVenda.h"
#include "sales/formVendaRapida.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/EmuladorBalanca.h"
#include "tests/support/Tela.h"

#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

struct VendaRapidaTela : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    EmuladorBalanca balanca;
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int unidade = 3, caixaLoja = 0, operador = 0, gerente = 0;
    int aVista = 6, umMaisDois = 5, dinheiro = 11, crediario = 13;
    int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 100, QStringLiteral("7891234567895"));
    int queijo = a.mercadoria(QStringLiteral("QUEIJO MINAS KG"), 40, 20, QStringLiteral("2000001"));
    int cli = a.cliente(QStringLiteral("MARIA DA SILVA"), 50);

    VendaRapidaTela()
    {
        a.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, FRACIONADO) VALUES (?, 'UN', 'N')"), {unidade});
        a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODUNIDADE = ? WHERE ID_MERCADORIA = ?"), {unidade, caneta});
        a.criaPerfil(2, QStringLiteral("GERENCIA"), 20);
        operador = a.criaUsuario(QStringLiteral("CAIXA1"), QStringLiteral("cx-1"), 1);
        gerente = a.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("ger-9"), 2);
        caixaLoja = a.sys.NovoCodigo(QStringLiteral("CODCAIXA"));
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (?, 'CAIXA LOJA', 1)"), {caixaLoja});
        a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {caixaLoja, operador});
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'DINHEIRO', 1)"), {dinheiro});
        a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (?, 'CREDIÁRIO', 6)"), {crediario});
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (?, 'A VISTA', 1, 1)"),
                  {aVista});
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, INTERVALO) "
                                 "VALUES (?, '1+2', 3, 1, 30)"),
                  {umMaisDois});
        for (const auto& [chave, valor] : std::initializer_list<std::pair<const char*, QString>> {
                 {"VE_CODIGO_PREFERIDO", QStringLiteral("4")},
                 {"VE_CODIGO_BARRA", QString::number(a.tipoCodigoBarras)},
                 {"VE_TIPONOTA_RAPIDA", QString::number(venda)},
                 {"VE_PLANO_NV", QString::number(aVista)},
                 {"VE_PLANO_AVISTA", QString::number(aVista)},
                 {"VE_FORMA_DINHEIRO", QString::number(dinheiro)},
                 {"VE_FORMA_CREDIARIO", QString::number(crediario)},
                 {"VE_CTACXA_RAPIDA", QString::number(caixaLoja)},
                 {"VE_TITULO_VENDA", QStringLiteral("Venda")},
                 {"GE_TRABALHA_BALANCA", QStringLiteral("SIM")},
                 {"TL_PORTA", QStringLiteral("2")},
                 {"TL_DATABITS", QStringLiteral("2")}})
            a.parametro(QString::fromLatin1(chave), valor);
        Balanca::defineDispositivo(2, balanca.dispositivo());
        Balanca::defineEsperaMs(300);
        // The quick sale names its operator by password.
        a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Cadastros"), QStringLiteral("Orçamento Rápido"), 2);
    }
    ~VendaRapidaTela() override { Balanca::defineEsperaMs(1000); }

    // A line: the code (maybe with a quantity prefix), then Enter through quantity and price.
    static void linha(Tela& t, const QString& codigo, const QString& quantidade = QString())
    {
        t.digita(QStringLiteral("edtCodigo"), codigo);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.focado(), QStringLiteral("dbeQuant"));
        if (!quantidade.isEmpty()) t.digita(QStringLiteral("dbeQuant"), quantidade);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.focado(), QStringLiteral("dbePV"));
        t.tecla(Qt::Key_Return);
    }
    int ultimoMovimento() { return a.valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE TIPO = '3'")).toInt(); }
};

TEST_F(VendaRapidaTela, CodigoComQuantidadePesoDaBalancaEFechamentoAVista)
{
    // The grid shows the standard code and where the product is kept.
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(a.tipoCodigoBarras));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET LOCALIZACAO = 'PRATELEIRA 3' WHERE ID_MERCADORIA = ?"), {caneta});
    PrincipalTeste principal(a);
    balanca.respondeP05("01250");
    a.dialogos.digita(QStringLiteral("cx-1"));   // the operator's password
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("edtCodigo")));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QStringLiteral("A VISTA"));
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Func: CAIXA1 - Venda - A VISTA"));

        // "3*<barcode>": three pens (a whole-unit product: the scale is not read).
        linha(t, QStringLiteral("3*7891234567895"));
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Qte")), QStringLiteral("3,000"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Total")), QStringLiteral("7,50"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Cód. Produto")), QStringLiteral("7891234567895"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Localização")), QStringLiteral("PRATELEIRA 3"));
        // Cheese by weight: "01250" from the scale is 1,250 kg.
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2000001"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("1,250"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Total")), QStringLiteral("50,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 57,50"));
        // Both lines are in the database at once, in an open movement.
        const int id = ultimoMovimento();
        EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("57.5"));
        EXPECT_EQ(a.saldo(caneta), 97);

        // A weight below the minimum gives no quantity, refused on confirmation.
        a.parametro(QStringLiteral("TL_PESOMINIMO"), QStringLiteral("400"));
        balanca.respondeP05("00350");
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2000001"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("0,000"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQuant"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);

        // Closing paid now in cash.
        t.tecla(Qt::Key_F8);
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor1")), QStringLiteral("57,50"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbeValor2")));
        // The cash tendered, left by Tab: the change shows at once.
        t.digita(QStringLiteral("dbeValor1"), QStringLiteral("60,00"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("lTroco")), QStringLiteral("2,50"));
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);   // the next movement started
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Qte Inválida!"))) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    const int id = ultimoMovimento();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TRIM(NUMERO) || '|' || CODESPECIE || '|' || VALORNOTA || '|' || ID_USRABRIU || '|' || "
                                     "COALESCE(DTFECHAMENTO, '') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("000001|1|57.50|%1|").arg(operador));
}

TEST_F(VendaRapidaTela, FechamentoComContasLiberacaoEProcedimentos)
{
    a.parametro(QStringLiteral("VE_FATURA_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(a.cliente(QStringLiteral("CONSUMIDOR"))));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 2);
    a.conta(cli, a.nota(venda, cli, 60), 60);   // 60,00 open against a limit of 50,00
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_PROCEDIMENTO (ID_MERCADORIA, ID_ORDEM, CODPROCEDIMENTO) VALUES (?, 1, 7)"), {caneta});
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_PROCEDIMENTO (ID_MERCADORIA, ID_ORDEM, CODPROCEDIMENTO) VALUES (?, 2, 8)"), {caneta});
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        a.dialogos.digita(QStringLiteral("ger-9"));   // the manager releases the customer over the limit
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("MARIA DA SILVA"));
        linha(t, QStringLiteral("12*7891234567895"));
        t.tecla(Qt::Key_F8);
        // 30,00 on "1+2": the first of three instalments now.
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor1")), QStringLiteral("10,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor2")), QStringLiteral("20,00"));
        // F8 with 15,00 uncovered fills the focused field instead of confirming.
        t.digita(QStringLiteral("dbeValor2"), QStringLiteral("5,00"));
        t.tecla(Qt::Key_F8);
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor2")), QStringLiteral("20,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lTroco")), QStringLiteral("0,00"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            // The payment was chosen in the closing box: the form confirms itself.
            EXPECT_EQ(f.texto("lValorNota"), QStringLiteral("30,00"));
            Tela::processa();
        }));
        a.dialogos.naJanela([](QDialog& revisao) {
            revisao.accept();
            return int(QDialog::Accepted);
        });
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    const int id = ultimoMovimento();
    EXPECT_TRUE(a.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("Limite Estourado!!!  Limite:50,00 - Em Aberto:60,00")))
        << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(a.texto(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isEmpty());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 3);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SUM(VALOR) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("30"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODLIBEROU || '|' || TIPOLIBERADO || '|' || MOTIVOBLOQUEIO FROM ENS_MOVIMENTOLIBERACAO "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("%1|4|LIMITE ESTOURADO -").arg(gerente));   // read back trimmed
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODPROCEDIMENTO, ',') FROM (SELECT CODPROCEDIMENTO FROM PRO_PROCEDIMENTO "
                                     "WHERE ID_MOVIMENTO = ? ORDER BY ID_ORDEM)"),
                      {id}),
              QStringLiteral("7,8"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODESPECIE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("6"));
}

// The instalment form cancelled: nothing of the closing is written (no number, no accounts, no
// closing date) and the window takes more lines of the same movement.
TEST_F(VendaRapidaTela, FormularioDeParcelasCanceladoDeixaAVendaAberta)
{
    a.parametro(QStringLiteral("VE_FATURA_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("2*7891234567895"));
        t.tecla(Qt::Key_F8);
        a.dialogos.naJanela([](QDialog& parcelas) {
            parcelas.reject();
            return int(QDialog::Rejected);
        });
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        linha(t, QStringLiteral("7891234567895"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 7,50"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Orçamento não finalizado! ... cancelar os lançamentos?"
        t.clica(QStringLiteral("btnSair"));
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    const int id = ultimoMovimento();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(TRIM(NUMERO), '-') || '|' || COALESCE(DTFECHAMENTO, '-') || '|' || VALORNOTA FROM ENS_MOVIMENTO "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("-|-|7.50"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 0);
}

// A customer of the category spared the limit warning (VE_INIBIR_LIM_CAT), over the limit: no
// warning on "Confirmar", but the line that takes the note past the limit is told and released by
// password; the movement's later lines are not tested again.
TEST_F(VendaRapidaTela, CategoriaSemAvisoDeLimiteTestadaPorLinha)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (6, 'SEM AVISO')"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 6 WHERE ID_CLIFOR = ?"), {cli});
    a.parametro(QStringLiteral("VE_INIBIR_LIM_CAT"), QStringLiteral("6"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 2);
    a.conta(cli, a.nota(venda, cli, 60), 60);   // 60,00 open against a limit of 50,00
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_TRUE(a.dialogos.textos().filter(QStringLiteral("Limite")).isEmpty());
        a.dialogos.digita(QStringLiteral("ger-9"));
        linha(t, QStringLiteral("4*7891234567895"));
        linha(t, QStringLiteral("7891234567895"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.textos().filter(QStringLiteral("Limite")),
              QStringList {QStringLiteral("Limite Estourado!!!  Limite:50,00 - Valor Atual:70,00\r\rValor Estourado:20,00")});
}

// A customer with an observation and an overdue account: on "Confirmar" the customer's
// information window, then the receivables, then the overdue warning that the manager releases;
// with nothing to show (no observation, no limit, nothing overdue) neither window opens.
TEST_F(VendaRapidaTela, ClienteComObservacaoMostraAsInformacoesEAsContasEmAtraso)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_OBS_CLIENTE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_CHECA_CONTAS"), QStringLiteral("2"));
    a.parametro(QStringLiteral("VE_BLOQUEAR_ATRASO"), QStringLiteral("5"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 2);
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET OBSERVACAO = 'PAGA NO DIA 10' WHERE ID_CLIFOR = ?"), {cli});
    const int atrasada = a.conta(cli, a.nota(venda, cli, 40), 40);
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTVENCIMENTO = CURRENT_DATE - 12 WHERE ID_CONTA = ?"), {atrasada});
    const int jose = a.cliente(QStringLiteral("JOSE PONTUAL"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& info) {
            EXPECT_EQ(info.janela()->windowTitle(), QStringLiteral("Informações Complementares"));
            EXPECT_EQ(info.texto(QStringLiteral("lNome")), QStringLiteral("MARIA DA SILVA"));
            EXPECT_EQ(info.texto(QStringLiteral("dbmObservacao")), QStringLiteral("PAGA NO DIA 10"));
            EXPECT_EQ(info.texto(QStringLiteral("lLimite")), QStringLiteral("Limite: 50,00"));
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& contas) { EXPECT_EQ(contas.linhas(QStringLiteral("dbgConta")), 1); }));
        a.dialogos.digita(QStringLiteral("ger-9"));   // the manager releases the overdue customer
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(a.dialogos.janelas().mid(1), (QStringList {QStringLiteral("formvendaInfCliente"), QStringLiteral("formContaCadastro")}));

        // A customer with nothing to show: no window, no warning.
        t.tecla(Qt::Key_F2);
        t.digita(QStringLiteral("eCli"), QString::number(jose));
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(a.dialogos.janelas().size(), 3);
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_TRUE(a.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("Cliente em Atraso!!!  Maior Atraso: 12 dia(s)")))
        << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}

// A profile that only sells (VE_SO_VENDA): the quick sale opens right after start-up and leaving it
// closes the program; another profile's start-up opens nothing.
TEST_F(VendaRapidaTela, PerfilSoVendaAbreAVendaAoEntrarEFechaOPrograma)
{
    PrincipalTeste principal(a);
    a.parametro(QStringLiteral("VE_SO_VENDA"), QStringLiteral("2"));
    principal.janela().timerPrincipalTimer();
    EXPECT_TRUE(a.dialogos.janelas().isEmpty());
    a.parametro(QStringLiteral("VE_SO_VENDA"), QStringLiteral("1"));
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.janela().timerPrincipalTimer();
    EXPECT_EQ(a.dialogos.janelas(), QStringList {QStringLiteral("formVendaRapida")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_FALSE(principal.janela().isVisible());
}

// The seller of Outros Dados (VE_VEND_VRAPIDA): required on "Confirmar", written on the note and
// taken by the lines, each of which may name its own on the entry line.
TEST_F(VendaRapidaTela, VendedorDosOutrosDadosNaNotaENasLinhas)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_VEND_VRAPIDA"), QStringLiteral("SIM"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.visivel(QStringLiteral("dblVen")));
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Vendedor Inválido!"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        t.escolhe(QStringLiteral("dblVen"), QStringLiteral("GERENTE"));
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(t.texto(QStringLiteral("dblVendedor")), QStringLiteral("GERENTE"));
        linha(t, QStringLiteral("2*7891234567895"));
        // The next line sold by another seller.
        t.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("CAIXA1"));
        linha(t, QStringLiteral("7891234567895"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    const int id = ultimoMovimento();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_USRVENDEDOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), gerente);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_VENDEDOR, ',') FROM (SELECT ID_VENDEDOR FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                     "ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("%1,%2").arg(gerente).arg(operador));
}

// The quick sale's buttons under the profile's rights: one refused to the profile is off; Ctrl+P
// opens the rights editor on the window's buttons.
TEST_F(VendaRapidaTela, BotoesPeloPerfilECtrlP)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.defineDireito(1, QStringLiteral("formVendaRapida"), QStringLiteral("BOTAO"), QStringLiteral("Excluir Último"), 1);
    QStringList itens;
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnExcluirUltimo")) && t.visivel(QStringLiteral("btnExcluirUltimo")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnFinalizar")));
        a.dialogos.naJanela([&](QDialog& j) {
            auto* perfil = qobject_cast<TformusCadPerfil*>(&j);
            if (!perfil) {
                ADD_FAILURE() << "abriu " << j.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            perfil->SelecionaPerfil(1);
            for (int r = 0; r < perfil->grdDireitos->rowCount(); ++r) itens << perfil->grdDireitos->item(r, TformusCadPerfil::ColItem)->text();
            return int(QDialog::Rejected);
        });
        t.tecla(Qt::Key_P, Qt::ControlModifier);
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    for (const char* item : {"Plano/Cliente", "Alterar Ítem", "Excluir Ítem", "Excluir Último", "Finalizar Venda"})
        EXPECT_TRUE(itens.contains(QString::fromUtf8(item))) << item << " em " << itens.join(", ").toStdString();
}

TEST_F(VendaRapidaTela, CancelamentoDesfazOEstoqueEGuardaAAuditoria)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("5*7891234567895"));
        EXPECT_EQ(a.saldo(caneta), 95);
        // A line deleted from the grid: its stock back, the totals without it.
        linha(t, QStringLiteral("2*7891234567895"));
        EXPECT_EQ(a.saldo(caneta), 93);
        t.clicaCelula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Produto"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma exclusão do ítem?"
        t.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 12,50"));
        EXPECT_EQ(a.saldo(caneta), 95);
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    const int id = ultimoMovimento();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Cupom cancelado com sucesso!")));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("E"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ?"), {id}).toInt(), 1);
    EXPECT_EQ(a.saldo(caneta), 100);
}

TEST_F(VendaRapidaTela, DescontoDaNotaAlemDoMaximo)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("10"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("4*7891234567895"));   // 10,00: at most 1,00 of discount
        t.tecla(Qt::Key_F8);
        t.digita(QStringLiteral("dbeDesconto"), QStringLiteral("2,00"));
        a.dialogos.escolhe(2);   // "Desc.Máx.:R$ 1,00"
        t.tecla(Qt::Key_Return);
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("1,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDescPerc")), QStringLiteral("10,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lValorNota")), QStringLiteral("9,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor1")), QStringLiteral("9,00"));   // the part paid now follows the total
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    ASSERT_FALSE(a.dialogos.mensagens().isEmpty());
    QStringList botoes;
    for (const auto& m : a.dialogos.mensagens())
        if (m.texto == QStringLiteral("Desconto máximo ultrapassado!")) botoes = m.legendas;
    EXPECT_EQ(botoes.mid(0, 3), (QStringList {QStringLiteral("Manter Desconto"), QStringLiteral("Desc.Máx.:R$ 1,00"), QStringLiteral("Sem Desconto")}))
        << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}),
              QStringLiteral("1.00|9.00"));
}

// "Manter Desconto" beyond the note's room: the password names who authorises it, and that
// employee's profile maximum takes the place of the shop's. A profile below the shop's maximum, or
// a discount beyond the room its maximum gives, is refused and told; a discount kept is not asked
// about again when the closing is confirmed.
TEST_F(VendaRapidaTela, DescontoDaNotaMantidoPeloPerfilDeQuemAutoriza)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("10"));
    a.criaPerfil(3, QStringLiteral("SUPERVISAO"), 5);
    a.criaUsuario(QStringLiteral("SUPERV"), QStringLiteral("sup-5"), 3);
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Dar desconto além do permitido"), 2);
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    int perguntas = 0;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("4*7891234567895"));   // 10,00: room 1,00 at 10 %, 2,00 at the manager's 20 %
        t.tecla(Qt::Key_F8);
        const struct { const char* desconto; const char* senha; const char* mensagem; const char* fica; } casos[] = {
            {"3,00", "ger-9", "Desconto não permitido!", ""},       // beyond the manager's 2,00
            {"1,50", "sup-5", "Desconto não permitido!", ""},       // a profile of 5 % under the shop's 10 %
            {"1,50", "ger-9", "", "1,50"},
        };
        for (const auto& c : casos) {
            const int antes = int(a.dialogos.textos().size());
            t.digita(QStringLiteral("dbeDesconto"), QString::fromLatin1(c.desconto));
            a.dialogos.escolhe(1);   // "Manter Desconto"
            a.dialogos.digita(QString::fromLatin1(c.senha));
            t.tecla(Qt::Key_Return);
            ++perguntas;
            const QStringList novos = a.dialogos.textos().mid(antes);
            EXPECT_EQ(novos.contains(QString::fromUtf8(c.mensagem)), *c.mensagem != 0) << c.senha << " " << novos.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QString::fromLatin1(c.fica)) << c.senha;
            EXPECT_EQ(t.focado(), *c.mensagem ? QStringLiteral("dbeDescPerc") : QStringLiteral("dbeAcrescimo")) << c.senha;
        }
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor1")), QStringLiteral("8,50"));
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(int(a.dialogos.textos().filter(QStringLiteral("Desconto máximo ultrapassado!")).size()), perguntas)
        << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}),
              QStringLiteral("1.50|8.50"));
}

// The closing box's parts follow a surcharge in the proportion they had; the remaining part is
// never more than the note, nor less when it is the only part.
TEST_F(VendaRapidaTela, PartesDoFechamentoSeguemOAcrescimoEConferemORestante)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    const int trintaDias = 7;
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, INTERVALO) "
                             "VALUES (?, '30 DIAS', 1, 0, 30)"),
              {trintaDias});
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        linha(t, QStringLiteral("12*7891234567895"));   // 30,00: 10,00 now and 20,00 later
        t.tecla(Qt::Key_F8);
        t.digita(QStringLiteral("dbeAcrescPerc"), QStringLiteral("10"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeAcrescimo")), QStringLiteral("3,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lValorNota")), QStringLiteral("33,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor1")), QStringLiteral("11,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor2")), QStringLiteral("22,00"));
        t.digita(QStringLiteral("dbeAcrescimo"), QStringLiteral("6,00"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeAcrescPerc")), QStringLiteral("20,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor1")), QStringLiteral("12,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor2")), QStringLiteral("24,00"));
        t.digita(QStringLiteral("dbeValor2"), QStringLiteral("40,00"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Valor maior que o Total da Nota!"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeValor2"));
        t.clica(QStringLiteral("btnCancelaFecha"));
        // Nothing paid now: the remaining part is the whole note.
        t.clica(QStringLiteral("btnOutros"));
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("30 DIAS"));
        t.clica(QStringLiteral("btnConfirma"));
        t.tecla(Qt::Key_F8);
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbeValor1")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValor2")), QStringLiteral("30,00"));
        t.digita(QStringLiteral("dbeValor2"), QStringLiteral("25,00"));
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Valor menor que o Total da Nota!"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEntrega")));
        t.clica(QStringLiteral("btnCancelaFecha"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_TRUE(a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}).trimmed().isEmpty());
}

TEST_F(VendaRapidaTela, AlterarItemComOsTestesDePrecoEDesconto)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_DESCONTO_ITENS_VE"), QStringLiteral("2"));
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("10"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("4*7891234567895"));
        linha(t, QStringLiteral("2000001"), QStringLiteral("1"));
        EXPECT_EQ(a.saldo(caneta), 96);
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        t.clica(QStringLiteral("btnAlterar"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbAltera")));
        EXPECT_EQ(t.texto(QStringLiteral("lProdutoAltera")), QStringLiteral("CANETA AZUL"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQtdeAltera"));
        // Refused: a price of nothing, then a quantity of nothing; the box stays, nothing written.
        const struct { const char* qte; const char* preco; const char* mensagem; const char* foco; } recusas[] = {
            {"5", "0", "Preço de venda incompatível com o custo!", "dbePVAltera"},
            {"0", "2,50", "Qte Inválida!", "dbeQtdeAltera"},
        };
        for (const auto& r : recusas) {
            t.digita(QStringLiteral("dbeQtdeAltera"), QString::fromLatin1(r.qte));
            t.tecla(Qt::Key_Return);
            t.digita(QStringLiteral("dbePVAltera"), QString::fromLatin1(r.preco));
            t.tecla(Qt::Key_Return);
            EXPECT_TRUE(t.visivel(QStringLiteral("gbAltera"))) << r.mensagem;
            EXPECT_EQ(a.dialogos.textos().last(), QString::fromUtf8(r.mensagem));
            EXPECT_EQ(t.focado(), QString::fromLatin1(r.foco)) << r.mensagem;
        }
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 50,00"));
        // 2,00 is 20 % off 2,50 against a maximum of 10 %: the minimum price is taken.
        t.digita(QStringLiteral("dbeQtdeAltera"), QStringLiteral("5"));
        t.digita(QStringLiteral("dbePVAltera"), QStringLiteral("2,00"));
        a.dialogos.escolhe(2);   // "Pr.Mín.:R$ 2,25"
        t.clica(QStringLiteral("btnConfirmaProd"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbAltera")));
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Qte")), QStringLiteral("5,000"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Valor")), QStringLiteral("2,25"));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 51,25"));
        EXPECT_EQ(a.saldo(caneta), 95);
        // Escape leaves the box with the line as it was.
        t.clicaCelula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Produto"));
        t.clica(QStringLiteral("btnAlterar"));
        t.digita(QStringLiteral("dbeQtdeAltera"), QStringLiteral("9"));
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbAltera")));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 51,25"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    const int id = ultimoMovimento();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Desconto máximo (10,00%) ultrapassado!"))) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT QUANTIDADE || '|' || VALORMERCADORIA || '|' || VALORTOTAL || '|' || PVORIGINAL FROM ENS_ITENSMOVIMENTO "
                                     "WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                      {id, caneta}),
              QStringLiteral("5.00000|2.25000|11.25|2.50000"));
}

// Item discount in mode 1: beyond the maximum, while no line of the note has a discount yet, the
// right alone decides (no question); once a line has one, the question comes as in mode 2; within
// the maximum it passes.
TEST_F(VendaRapidaTela, DescontoDeItemNoModoUm)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_DESCONTO_ITENS_VE"), QStringLiteral("1"));
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("10"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Dar desconto além do permitido"), 2);
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        auto comPreco = [&](const QString& preco) {
            t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891234567895"));
            t.tecla(Qt::Key_Return);
            t.tecla(Qt::Key_Return);
            t.digita(QStringLiteral("dbePV"), preco);
            t.tecla(Qt::Key_Return);
        };
        a.dialogos.digita(QStringLiteral("ger-9"));
        comPreco(QStringLiteral("2,00"));   // 20 %, no line discount yet: the manager's password, no question
        a.dialogos.escolhe(2);              // now the note has one: "Pr.Mín.:R$ 2,25"
        comPreco(QStringLiteral("2,00"));
        comPreco(QStringLiteral("2,40"));   // 4 %: within the maximum
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Valor")),
                  (QStringList {QStringLiteral("2,00"), QStringLiteral("2,25"), QStringLiteral("2,40")}));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(int(a.dialogos.textos().filter(QStringLiteral("ultrapassado")).size()), 1) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}

// A customer whose category buys in cash only: typed with an instalment plan, refused and cleared
// on "Confirmar"; once confirmed on the cash plan, another plan chosen in Outros Dados is refused
// on leaving it (Enter walks to the next field) and the cash plan comes back.
TEST_F(VendaRapidaTela, ClienteSoAVistaFicaNoPlanoAVista)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (5, 'SO A VISTA')"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 5 WHERE ID_CLIFOR = ?"), {cli});
    a.parametro(QStringLiteral("VE_CAT_AVISTA"), QStringLiteral("5"));
    const QString recusa = QStringLiteral("Plano de pagamento ou espécie inválida para este cliente!\r\rCliente com categoria para plano de "
                                          "pagamento \"à vista\"\rou espécie \"cartão\"!");
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(a.dialogos.textos().last(), recusa);
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QString());

        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("A VISTA"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("eCli"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        const int antes = int(a.dialogos.textos().size());
        t.tecla(Qt::Key_F2);
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbPlano"));
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().mid(antes), QStringList {recusa});
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QStringLiteral("A VISTA"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbPlano"));
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Func: CAIXA1 - Venda - A VISTA - MARIA DA SILVA"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
}

// The three kinds of movement: the first takes the mode chosen before the window opened, each
// next one asks again, and closing the question closes the window. A conditional sale needs no
// cash account and stays open (numbered, no closing date); a quote's kind moves no stock; a
// movement with lines may not be closed but by "Sair", which cancels it.
TEST_F(VendaRapidaTela, CondicionalOrcamentoEAPerguntaDoModo)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_TRABALHA_COND"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_TRABALHA_ORCTO"), QStringLiteral("SIM"));
    const int condicional = a.tipoNota(QStringLiteral("CONDICIONAL"));
    const int orcamento = a.tipoNota(QStringLiteral("ORCAMENTO"), true);
    a.parametro(QStringLiteral("VE_CONDICIONAL"), QString::number(condicional));
    a.parametro(QStringLiteral("VE_TIPOORC_RAPIDA"), QString::number(orcamento));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.escolhe(2);   // "Condicional", asked before the window opens
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Func: CAIXA1 - Condicional"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("2*7891234567895"));
        t.tecla(Qt::Key_F8);
        t.escolhe(QStringLiteral("dblCaixa1"), QString());
        a.dialogos.escolhe(3);   // the next movement: "Orçamento"
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Func: CAIXA1 - Orçamento Rápido"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("7891234567895"));
        EXPECT_EQ(a.saldo(caneta), 98);   // the quote's line took nothing from stock
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota em aberto!"));
        ASSERT_TRUE(t.janela()->isVisible());
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Orçamento não finalizado! ... cancelar os lançamentos?"
        t.clica(QStringLiteral("btnSair"));
        EXPECT_FALSE(t.janela()->isVisible());
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    const int quote = ultimoMovimento();
    const int cond = a.valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE TIPO = '3' AND ID_MOVIMENTO < ?"), {quote}).toInt();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODTIPONOTA || '|' || TRIM(NUMERO) || '|' || CODESPECIE || '|' || COALESCE(DTFECHAMENTO, '-') "
                                     "FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {cond}),
              QStringLiteral("%1|000001|1|-").arg(condicional));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODTIPONOTA || '|' || STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {quote}),
              QStringLiteral("%1|E").arg(orcamento));

    // A sale, then the question of the next movement closed: the window closes.
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.escolhe(1);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_F8);
        a.dialogos.escolhe(0);
        t.clica(QStringLiteral("btnConfirmaFecha"));
        Tela::processa();
        EXPECT_FALSE(t.janela()->isVisible());
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TRIM(NUMERO) || '|' || CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}),
              QStringLiteral("000002|%1").arg(venda));
}

TEST_F(VendaRapidaTela, AsteriscoNoCodigoLeOPesoDaBalanca)
{
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        // The weight is read when "*" is typed; the scale is not read again for the product.
        balanca.respondeP05("01250");
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("*"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("1,250"));
        balanca.respondeP05("02000");
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2000001"), false);
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QStringLiteral("*2000001"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("1,250"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Total")), QStringLiteral("50,00"));
        // A whole-unit product does not take the weight.
        balanca.respondeP05("00500");
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("*7891234567895"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("1"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Total")), QStringLiteral("2,50"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
}

TEST_F(VendaRapidaTela, TrocaDaCondicaoRecalculaOsPrecosDasLinhas)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_MUDANCA_CPAGTO"), QStringLiteral("2"));
    // On "1+2" the pen has a price of its own; the cheese takes its base price.
    a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, ?, 1, 2.80)"),
              {caneta, umMaisDois});
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("4*7891234567895"));
        linha(t, QStringLiteral("2000001"), QStringLiteral("0,5"));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 30,00"));
        t.tecla(Qt::Key_F2);
        ASSERT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Alterar os preços ...?"
        t.foca(QStringLiteral("eCli"));                 // leaving the condition
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Valor")), QStringLiteral("2,80"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Total")), QStringLiteral("11,20"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Total")), QStringLiteral("20,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 31,20"));
        // Back to cash, the question declined: the condition changes, the prices stay.
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("A VISTA"));
        a.dialogos.responde(Dialogos::Resposta::Nao);
        t.foca(QStringLiteral("eCli"));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 31,20"));
        t.clica(QStringLiteral("btnConfirma"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
        t.clica(QStringLiteral("btnSair"));
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    const int id = ultimoMovimento();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ? AND VALORNOTA = 31.20"), {id}).toInt(), 1);
    // The price before any discount stays the one the line was entered with.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PVORIGINAL || '|' || VALORMERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                     "AND ID_MERCADORIA = ?"),
                      {id, caneta}),
              QStringLiteral("2.50000|2.80000"));

    // By VE_MUDANCA_CPAGTO: 0 and 1 never reprice; 3 tells and reprices.
    const struct { const char* mudanca; bool reprecifica; } casos[] = {{"0", false}, {"1", false}, {"3", true}};
    for (const auto& c : casos) {
        a.parametro(QStringLiteral("VE_MUDANCA_CPAGTO"), QString::fromLatin1(c.mudanca));
        const qsizetype antes = a.dialogos.mensagens().size();
        VendaRapida v(ModoVendaRapida::Venda, operador);
        VendaRapida::Linha l;
        l.produto = CarregaProduto(caneta, aVista, 0, QDate::currentDate(), false);
        l.preco = l.produto.preco;
        l.quantidade = 2;
        ASSERT_FALSE(v.LancaItem(l, PerguntasDaJanela()).recusada());
        EXPECT_EQ(v.TrocaCondicao(umMaisDois, PerguntasDaJanela()), c.reprecifica) << c.mudanca;
        EXPECT_EQ(v.ValorMercadorias(), c.reprecifica ? Currency::deCentavos(560) : Currency::deCentavos(500)) << c.mudanca;
        EXPECT_EQ(a.valor(QStringLiteral("SELECT CODCONDICAOPAGAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {v.idMovimento()}).toInt(),
                  c.reprecifica ? umMaisDois : aVista)
            << c.mudanca;
        EXPECT_EQ(a.dialogos.mensagens().size() - antes, c.reprecifica ? 1 : 0) << c.mudanca;
        EXPECT_TRUE(!c.reprecifica || a.dialogos.mensagens().last().texto.endsWith(QStringLiteral("Os preços serão alterados automaticamente!")))
            << c.mudanca;
        v.CancelaVenda(operador);
    }
}

// Outros Dados' price table (VE_TAXA_AVULSA): the lines priced by its rate, and repriced when
// another table is chosen whatever VE_MUDANCA_CPAGTO says; then the entry line's other ways in: a
// description typed, the large quantity box on "+", and F10's product register.
TEST_F(VendaRapidaTela, TabelaDePrecoDescricaoQuantidadeECadastro)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_TAXA_AVULSA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_TAXA_PADRAO"), QStringLiteral("1"));
    a.executa(QStringLiteral("INSERT INTO EST_TAXA (CODTAXA, NOME, TAXA) VALUES (1, 'BALCAO', 0)"));
    a.executa(QStringLiteral("INSERT INTO EST_TAXA (CODTAXA, NOME, TAXA) VALUES (2, 'MAIS 10', 10)"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dblPreco")), QStringLiteral("BALCAO"));
        t.escolhe(QStringLiteral("dblPreco"), QStringLiteral("MAIS 10"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("4*7891234567895"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Valor")), QStringLiteral("2,75"));
        t.tecla(Qt::Key_F2);
        t.escolhe(QStringLiteral("dblPreco"), QStringLiteral("BALCAO"));
        t.foca(QStringLiteral("eCli"));   // leaving the table
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Valor")), QStringLiteral("2,50"));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 10,00"));
        t.clica(QStringLiteral("btnConfirma"));

        // A description typed: the product it begins; "+" opens the large quantity box, which
        // will not close on a negative quantity nor take one of no whole unit.
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("QUEIJO"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQuant"));
        EXPECT_EQ(t.texto(QStringLiteral("dbePV")), QStringLiteral("40,00"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& q) {
            EXPECT_EQ(q.janela()->windowTitle(), QStringLiteral("Quantidade"));
            q.digita(QStringLiteral("dbeQuant"), QStringLiteral("-1"));
            q.tecla(Qt::Key_Escape);
            EXPECT_TRUE(q.janela()->isVisible());
            q.digita(QStringLiteral("dbeQuant"), QStringLiteral("0,4"));
            q.clica(QStringLiteral("btnOk"));
            EXPECT_TRUE(q.janela()->isVisible());
            q.digita(QStringLiteral("dbeQuant"), QStringLiteral("1,5"));
            q.tecla(Qt::Key_Return);
            EXPECT_EQ(q.focado(), QStringLiteral("btnOk"));
            q.tecla(Qt::Key_Return);
            EXPECT_FALSE(q.janela()->isVisible());
        }));
        t.digita(QStringLiteral("dbeQuant"), QStringLiteral("+"), false);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("1,5"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 1, QStringLiteral("Total")), QStringLiteral("60,00"));
        // A description no product begins.
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("XAROPE"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Mercadoria não encontrada!"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));

        // F10 on the code: the product chosen in the register is typed after the quantity.
        a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("1"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            busca.digita(QStringLiteral("edtTexto"), QStringLiteral("CANETA"));
            busca.tecla(Qt::Key_Return);
            busca.tecla(Qt::Key_F10);
        }));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2*"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QStringLiteral("2*%1").arg(caneta));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("CANETA AZUL"));
        ASSERT_NE(t.janela()->focusWidget(), nullptr);
        EXPECT_EQ(t.janela()->focusWidget()->objectName(), QStringLiteral("dbeQuant"));
        t.foca(QStringLiteral("dbeQuant"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 3);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 2, QStringLiteral("Total")), QStringLiteral("5,00"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODTAXA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}).toInt(), 1);
}

// A sale left to be invoiced (no VE_FATURA_VRAPIDA) with VE_VENC_AVULSO_VRAP: the closing box's
// cash accounts follow the payment forms; the print box opens the due dates the condition has
// (instalments less the down payment), refuses one beyond VE_PRZ_VEN_AVU_VRAP, and "Imprimir"
// stores the delivery place and the dates printed on the note; without dates nothing is stored.
TEST_F(VendaRapidaTela, CaixaDeImpressaoComVencimentosEContasDoFechamento)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_IMPRIME_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_VENC_AVULSO_VRAP"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PRZ_VEN_AVU_VRAP"), QStringLiteral("30"));
    const int cartao = a.sys.NovoCodigo(QStringLiteral("CODCAIXA"));
    a.executa(QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (?, 'CARTOES', 1)"), {cartao});
    a.executa(QStringLiteral("INSERT INTO CXA_CAIXA_FUNC (CODCAIXA, ID_FUNCIONARIO) VALUES (?, ?)"), {cartao, operador});
    a.parametro(QStringLiteral("VE_CTACXACT_RAPIDA"), QString::number(cartao));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, INTERVALO) "
                             "VALUES (7, '4 SEM ENTRADA', 4, 0, 30)"));
    const QDate hoje = QDate::currentDate();
    const auto data = [&](int dias) { return hoje.addDays(dias).toString(QStringLiteral("ddMMyy")); };   // typed into the mask
    QStringList tiposNota;
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("4*7891234567895"));
        t.tecla(Qt::Key_F8);
        EXPECT_EQ(t.texto(QStringLiteral("dblCaixa1")), QStringLiteral("CAIXA LOJA"));
        t.clica(QStringLiteral("rbCar1"));
        EXPECT_EQ(t.texto(QStringLiteral("dblCaixa1")), QStringLiteral("CARTOES"));
        EXPECT_EQ(t.texto(QStringLiteral("dblCaixa2")), QStringLiteral("CAIXA LOJA"));   // store credit keeps the sale's account
        t.foca(QStringLiteral("dbeValor1"));
        t.tecla(Qt::Key_Down);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeValor2"));
        t.tecla(Qt::Key_Up);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeValor1"));
        t.clica(QStringLiteral("btnConfirmaFecha"));

        ASSERT_TRUE(t.visivel(QStringLiteral("gbImprimir")));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnVencimentos")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("dbeVenc1")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("dbeVenc2")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbeVenc3")));
        // A date beyond the 30 days is refused on leaving it, and again by "Imprimir".
        t.digita(QStringLiteral("dbeVenc1"), data(31));
        t.foca(QStringLiteral("dbeVenc2"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Data menor que dt.hoje ou maior que prazo máximo!\rPrazo máximo: 30 dia(s)"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeVenc1"));
        const qsizetype avisos = a.dialogos.textos().size();
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(a.dialogos.textos().size(), avisos + 1);
        EXPECT_TRUE(t.visivel(QStringLiteral("gbImprimir")));
        t.digita(QStringLiteral("dbeVenc1"), data(10));
        t.digita(QStringLiteral("dbeVenc2"), data(30));
        t.digita(QStringLiteral("dbeLogradouro"), QStringLiteral("RUA DAS FLORES 10"));
        a.dialogos.naJanela([&](QDialog& j) {
            if (auto* imp = qobject_cast<TformVendaImpVenda*>(&j)) tiposNota << imp->TipoNota << imp->LocalEntrega << imp->gbImpressao->title();
            return int(QDialog::Rejected);
        });
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));   // the next movement

        // No down payment and four instalments: no date to type; "Imprimir" stores nothing.
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("4 SEM ENTRADA"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_F8);
        t.clica(QStringLiteral("btnConfirmaFecha"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbImprimir")));
        for (const char* campo : {"dbeVenc1", "dbeVenc2", "dbeVenc3"}) EXPECT_FALSE(t.habilitado(QString::fromLatin1(campo))) << campo;
        t.digita(QStringLiteral("dbeLogradouro"), QStringLiteral("RUA B"));
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    const int segunda = ultimoMovimento();
    const int primeira = a.valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE TIPO = '3' AND ID_MOVIMENTO < ?"), {segunda}).toInt();
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    EXPECT_EQ(a.valor(QStringLiteral("SELECT TERMORESPONSA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {primeira}).toString(),
              QStringLiteral("Loc.Entrega: RUA DAS FLORES 10\r1ª parcela: %1 - 2ª parcela: %2\r")
                  .arg(hoje.addDays(10).toString(fmt), hoje.addDays(30).toString(fmt)));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT TERMORESPONSA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {segunda}).isNull());
    // Left to be invoiced: numbered, not closed.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TRIM(NUMERO) || '|' || COALESCE(DTFECHAMENTO, '') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {primeira}),
              QStringLiteral("000001|"));
    ASSERT_EQ(tiposNota.size(), 3);
    EXPECT_EQ(tiposNota[2], QStringLiteral("VENDA RAPIDA"));
    EXPECT_EQ(tiposNota[0].left(6), QStringLiteral("VENDA/"));
    EXPECT_EQ(tiposNota[0].size(), 36);
    EXPECT_EQ(tiposNota[0].mid(30), QStringLiteral("CAIXA1"));
    EXPECT_EQ(tiposNota[1], QStringLiteral("RUA DAS FLORES 10"));
}

// The walk-in vehicle of the print box (VE_PEDIR_DADOSVEIC): stored when the plate is left, always
// with the default city; a plate sold before is asked about before it is stored, "Não" keeps the
// focus on it.
TEST_F(VendaRapidaTela, VeiculoAvulsoNaCaixaDeImpressao)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_IMPRIME_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PEDIR_DADOSVEIC"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990077, 'LONDRINA', 'PR')"));
    a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("990077"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        for (int venda = 0; venda < 2; ++venda) {
            t.clica(QStringLiteral("btnConfirma"));
            linha(t, QStringLiteral("7891234567895"));
            t.tecla(Qt::Key_F8);
            t.clica(QStringLiteral("btnConfirmaFecha"));
            ASSERT_TRUE(t.visivel(QStringLiteral("pnPlaca")));
            EXPECT_FALSE(t.visivel(QStringLiteral("pnVencimentos")));
            EXPECT_EQ(t.texto(QStringLiteral("dbeCidade")), QStringLiteral("LONDRINA"));
            EXPECT_EQ(t.texto(QStringLiteral("lEstado")), QStringLiteral("PR"));
            t.digita(QStringLiteral("dbeRenavam"), QStringLiteral("12345678901"));
            t.digita(QStringLiteral("dbePlaca"), QStringLiteral("abc1d23"));
            if (venda == 1) {
                // Asked before anything is stored: "Não" returns to the plate, then "Sim" stores it.
                a.dialogos.responde(Dialogos::Resposta::Nao);   // "Placa já lançada! ..."
                t.foca(QStringLiteral("dbeLogradouro"));
                EXPECT_EQ(t.focado(), QStringLiteral("dbePlaca"));
                EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_VEICULOAVULSO")).toInt(), 1);
                a.dialogos.responde(Dialogos::Resposta::Sim);
            }
            t.foca(QStringLiteral("dbeLogradouro"));
            EXPECT_EQ(t.focado(), QStringLiteral("dbeLogradouro"));
            t.clica(QStringLiteral("btnFecharImp"));
        }
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
        t.clica(QStringLiteral("btnSair"));
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.dialogos.textos().count(QStringLiteral("Placa já lançada! Prosseguir mesmo assim?")), 2);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(PLACA || '/' || RENAVAM || '/' || CODCIDADE, ',') FROM ENS_VEICULOAVULSO")),
              QStringLiteral("ABC1D23/12345678901/990077,ABC1D23/12345678901/990077"));
}

// The buyer of Outros Dados by VE_COMPRADOR_VRAPIDA: 2 offers the customer's authorised dependants
// (the one chosen named as the note's buyer, the goods delivered at their address); 3 stores the
// event of the sale.
TEST_F(VendaRapidaTela, DependenteCompradorEEventoDaVenda)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_IMPRIME_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_COMPRADOR_VRAPIDA"), QStringLiteral("2"));
    a.executa(QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO, AUTORIZADO, COMPLEMENTO) "
                             "VALUES (1, ?, 'PEDRO DA SILVA', 1, 'N', 'RUA A')"),
              {cli});
    a.executa(QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO, AUTORIZADO, COMPLEMENTO) "
                             "VALUES (2, ?, 'ANA DA SILVA', 1, 'S', 'RUA DO COLEGIO 5')"),
              {cli});
    a.executa(QStringLiteral("INSERT INTO PRO_TIPOEVENTO (CODTIPOEVENTO, NOME) VALUES (3, 'CASAMENTO')"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("edtComprador")));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.foca(QStringLiteral("dblDependente"));
        EXPECT_EQ(t.itens(QStringLiteral("dblDependente")), (QStringList {QString(), QStringLiteral("ANA DA SILVA")}));
        t.escolhe(QStringLiteral("dblDependente"), QStringLiteral("ANA DA SILVA"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_F8);
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeLogradouro")), QStringLiteral("RUA DO COLEGIO 5"));
        t.clica(QStringLiteral("btnFecharImp"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COMPRADOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}),
              QStringLiteral("ANA DA SILVA"));

    a.parametro(QStringLiteral("VE_COMPRADOR_VRAPIDA"), QStringLiteral("3"));
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dbeDtEvento"), QStringLiteral("31022027"));
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Data do evento inválida!"));
        t.digita(QStringLiteral("dbeDtEvento"), QStringLiteral("20032027"));
        t.digita(QStringLiteral("dbeHrEvento"), QStringLiteral("1930"));
        t.escolhe(QStringLiteral("dblTipoEvento"), QStringLiteral("CASAMENTO"));
        t.digita(QStringLiteral("dbeEvento"), QStringLiteral("JOANA E PAULO"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_F8);
        t.clica(QStringLiteral("btnConfirmaFecha"));
        t.clica(QStringLiteral("btnFecharImp"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT DTEVENTO || '|' || HREVENTO || '|' || CODTIPOEVENTO || '|' || EVENTO FROM ENS_MOVIMENTO_EVENTO "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {ultimoMovimento()}),
              QStringLiteral("2027-03-20|19:30:00.0000|3|JOANA E PAULO"));
}

// Grades (GE_TRABALHA_GRADE) with grade codes (VE_CODIGO_PREFERIDO 3: five digits of product, three
// of grade): the code names the grade, rewritten with it; a product code alone leaves the grade
// box to choose, required on confirmation; a grade the product has not is refused.
TEST_F(VendaRapidaTela, GradePeloCodigoEPelaCaixa)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("3"));
    a.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (901, 'P', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (902, 'M', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (903, 'G', 'S')"));
    const int camisa = a.mercadoria(QStringLiteral("CAMISA POLO"), 30);
    for (int g : {901, 902}) a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 5)"), {camisa, g});
    const QString produto = QStringLiteral("%1").arg(camisa, 5, 10, QLatin1Char('0'));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_TRUE(t.visivel(QStringLiteral("dblGrade")));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2*") + produto + QStringLiteral("902"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QStringLiteral("M"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblGrade"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeQuant"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Grade")), QStringLiteral("M"));
        // The product alone: the grade chosen in the box, required.
        t.digita(QStringLiteral("edtCodigo"), produto);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.itens(QStringLiteral("dblGrade")), (QStringList {QString(), QStringLiteral("M"), QStringLiteral("P")}));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Grade obrigatória!!!"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblGrade"));
        t.escolhe(QStringLiteral("dblGrade"), QStringLiteral("P"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        // A grade the product has not.
        t.digita(QStringLiteral("edtCodigo"), produto + QStringLiteral("903"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Grade não encontrada para esta mercadoria!"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        // Found by its description: the grade box offers the product's grades.
        t.digita(QStringLiteral("edtCodigo"), QString());
        t.tecla(Qt::Key_Backspace);
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("CAMISA"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dblGrade"));
        EXPECT_EQ(t.itens(QStringLiteral("dblGrade")), (QStringList {QString(), QStringLiteral("M"), QStringLiteral("P")}));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODGRADE || 'x' || QUANTIDADE, ',') FROM (SELECT CODGRADE, CAST(QUANTIDADE AS INTEGER) AS QUANTIDADE "
                                     "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {ultimoMovimento()}),
              QStringLiteral("902x2,901x1"));
}

// A name two customers begin: the picker. F10 in the customer field: the customer search, its
// choice kept by the shown name (a namesake that sorts first is not taken), the address under it. With VE_PRECO_VRAPIDA only the profile of
// VE_PERFIL_PRC_AUTO changes prices: the operator's line is taken at its price from the quantity,
// and the change box's price cannot be typed.
TEST_F(VendaRapidaTela, ClientePelaBuscaEPrecoTravado)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_PRECO_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PERFIL_PRC_AUTO"), QStringLiteral("2"));
    const int outra = a.cliente(QStringLiteral("MARIA DA SILVA"));   // a namesake registered later
    a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO) "
                             "VALUES (1, ?, 'RUA DOS PINHEIROS', 45, 'FUNDOS')"),
              {outra});
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Two customers begin with the name typed: the picker opens; cancelled, the panel stays.
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formCliforSeleciona"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        // The one registered first (no address) picked: the address shown is its own.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& escolha) {
            escolha.clicaCelula(QStringLiteral("dbgPadrao"), 0, QStringLiteral("NOME"), 2);
        }));
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(t.texto(QStringLiteral("lEndereco")), QString());
        t.tecla(Qt::Key_F2);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("Nome"));
            busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
            busca.digita(QStringLiteral("eTexto"), QStringLiteral("MARIA"));
            busca.tecla(Qt::Key_Return);   // searches
            ASSERT_EQ(busca.linhas(QStringLiteral("dbgPadrao")), 2);
            // The namesake's row, by its code.
            for (const QString& titulo : busca.titulos(QStringLiteral("dbgPadrao"))) {
                const int linha = int(busca.coluna(QStringLiteral("dbgPadrao"), titulo).indexOf(QString::number(outra)));
                if (linha < 0) continue;
                busca.clicaCelula(QStringLiteral("dbgPadrao"), linha, titulo);
                break;
            }
            busca.tecla(Qt::Key_Return);   // picks the row
        }));
        t.foca(QStringLiteral("eCli"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("MARIA DA SILVA"));
        EXPECT_EQ(t.texto(QStringLiteral("lEndereco")), QStringLiteral("RUA DOS PINHEIROS 45 FUNDOS"));
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2*7891234567895"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);   // from the quantity the line is confirmed at its price
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Total")), QStringLiteral("5,00"));
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        t.clica(QStringLiteral("btnAlterar"));
        EXPECT_TRUE(t.widget<QLineEdit>(QStringLiteral("dbePVAltera"))->isReadOnly());
        t.tecla(Qt::Key_Escape);
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
        t.clica(QStringLiteral("btnSair"));
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}).toInt(), outra);
}

// VE_QUANT_VRAPIDA set off: no quantity field; the product goes straight to the price, its
// quantity the one typed before the asterisk (1 without it). F6, a global key, opens the products.
TEST_F(VendaRapidaTela, SemCampoDeQuantidade)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_QUANT_VRAPIDA"), QStringLiteral("NÃO"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_FALSE(t.visivel(QStringLiteral("dbeQuant")));
        for (const char* codigo : {"3*7891234567895", "7891234567895"}) {
            t.digita(QStringLiteral("edtCodigo"), QString::fromLatin1(codigo));
            t.tecla(Qt::Key_Return);
            EXPECT_EQ(t.focado(), QStringLiteral("dbePV")) << codigo;
            t.tecla(Qt::Key_Return);
        }
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qte")), (QStringList {QStringLiteral("3,000"), QStringLiteral("1,000")}));
        // A global key the quick sale does not use: the main menu's entry with that shortcut.
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.tecla(Qt::Key_F6);
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formEstoqueBusca"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
        t.clica(QStringLiteral("btnSair"));
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// Standard codes (VE_CODIGO_PREFERIDO 2): the one code that begins with the typed text is taken;
// several open the finder, and the code picked replaces the typed one after the quantity; the
// finder cancelled leaves the code to correct. With group-sequence codes only a code typed whole
// names a product.
TEST_F(VendaRapidaTela, CodigoPadraoUnicoEscolhidoEntreVariosOuInteiro)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("2"));
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(a.tipoCodigoBarras));
    const int vermelha = a.mercadoria(QStringLiteral("CANETA VERMELHA"), 3, 50, QStringLiteral("7891234567000"));
    auto escolhe = [&](const QString& descricao) {
        a.dialogos.naJanela(Tela::roteiro([&, descricao](Tela& u) {
            const QStringList descricoes = u.coluna(QStringLiteral("dbgMercadorias"), QStringLiteral("DESCRICAO"));
            EXPECT_EQ(descricoes.size(), 2);
            if (descricao.isEmpty()) {
                u.tecla(Qt::Key_Escape);
                return;
            }
            u.clicaCelula(QStringLiteral("dbgMercadorias"), int(descricoes.indexOf(descricao)), QStringLiteral("DESCRICAO"));
            u.tecla(Qt::Key_Return);
        }));
    };
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        // One code begins with it.
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("20000"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("QUEIJO MINAS KG"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        // Two begin with it: the finder; cancelled, the code stays to be corrected.
        escolhe(QString());
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891234567"));
        t.tecla(Qt::Key_Return);
        ASSERT_NE(t.janela()->focusWidget(), nullptr);   // the window gets its focus back once the finder is closed
        EXPECT_EQ(t.janela()->focusWidget()->objectName(), QStringLiteral("edtCodigo"));
        EXPECT_TRUE(t.texto(QStringLiteral("dbeProduto")).isEmpty());
        // The one picked, after the quantity.
        escolhe(QStringLiteral("CANETA VERMELHA"));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2*7891234567"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QStringLiteral("2*7891234567000"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("CANETA VERMELHA"));
        ASSERT_NE(t.janela()->focusWidget(), nullptr);
        EXPECT_EQ(t.janela()->focusWidget()->objectName(), QStringLiteral("dbeQuant"));
        t.foca(QStringLiteral("dbeQuant"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Total")), (QStringList{QStringLiteral("40,00"), QStringLiteral("6,00")}));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
        t.clica(QStringLiteral("btnSair"));
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formEstoqueCodigoSemelhante")), 2);

    // Group-sequence codes: the code typed whole, or none.
    a.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("SIM"));
    EXPECT_EQ(LocalizaProduto(QStringLiteral("7891234567000")).idMercadoria, vermelha);
    const ProdutoEncontrado parte = LocalizaProduto(QStringLiteral("7891234567"));
    EXPECT_FALSE(parte.varios);
    EXPECT_EQ(parte.recusa, QStringLiteral("Código não encontrado!"));
}

// Outros Dados keeps the items closed: an instalment plan without a customer, a customer of the
// blocked category in a sale, a price type not chosen (VE_PRECO_AVULSO); each is told with the
// panel up. "Limpar" takes the customer away and puts the cash plan back.
TEST_F(VendaRapidaTela, OutrosDadosRecusasELimpar)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (7, 'BLOQUEADO')"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 7 WHERE ID_CLIFOR = ?"), {cli});
    a.parametro(QStringLiteral("VE_BLOQUEAR_CAT"), QStringLiteral("7"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const struct { const char* plano; const char* cliente; const char* mensagem; } recusas[] = {
            {"1+2", "", "Para venda à prazo, escolha o cliente!"},
            {"A VISTA", "MARIA", "Vendas bloqueadas para este cliente!"},
        };
        for (const auto& r : recusas) {
            t.escolhe(QStringLiteral("dblcbPlano"), QString::fromUtf8(r.plano));
            if (*r.cliente) t.digita(QStringLiteral("eCli"), QString::fromUtf8(r.cliente));
            t.clica(QStringLiteral("btnConfirma"));
            EXPECT_EQ(a.dialogos.textos().last(), QString::fromUtf8(r.mensagem));
            EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros"))) << r.mensagem;
            EXPECT_EQ(t.focado(), QStringLiteral("eCli")) << r.mensagem;
        }
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.clica(QStringLiteral("btnCancela"));
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QString());
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QStringLiteral("A VISTA"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbPlano"));
        // Selling by price type: no type chosen, no items.
        a.parametro(QStringLiteral("VE_PRECO_AVULSO"), QStringLiteral("SIM"));
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formVendaEscolheTpPreco"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("edtCodigo")));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// The line's checks on confirmation, each told with the focus on the field to correct and nothing
// written: a price under the cost (allowed with VE_VEN_ABAIXO_PC), a price of nothing, a fraction of
// a whole-unit product typed before the asterisk (kept as typed, not rounded to another quantity).
// A line beyond the stock is only told.
TEST_F(VendaRapidaTela, ConferenciasDaLinhaDeEntrada)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        const struct { const char* abaixoDoCusto; const char* codigo; const char* preco; const char* mensagem; const char* foco; } casos[] = {
            {"NÃO", "7891234567895", "1,00", "Preço de venda incompatível com o custo!", "dbePV"},   // the pen costs 1,25
            {"SIM", "7891234567895", "0", "Preço Inválido!", "dbePV"},
            {"NÃO", "1,5*7891234567895", "", "Quantidade inválida!!!", "dbeQuant"},
        };
        for (const auto& c : casos) {
            a.parametro(QStringLiteral("VE_VEN_ABAIXO_PC"), QString::fromUtf8(c.abaixoDoCusto));
            t.digita(QStringLiteral("edtCodigo"), QString::fromLatin1(c.codigo));
            t.tecla(Qt::Key_Return);
            t.tecla(Qt::Key_Return);
            if (*c.preco) t.digita(QStringLiteral("dbePV"), QString::fromLatin1(c.preco));
            t.tecla(Qt::Key_Return);
            EXPECT_EQ(a.dialogos.textos().last(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(t.focado(), QString::fromLatin1(c.foco)) << c.mensagem;
            EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0) << c.mensagem;
        }
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("1,500"));
        // Under the cost where the shop allows it.
        a.parametro(QStringLiteral("VE_VEN_ABAIXO_PC"), QStringLiteral("SIM"));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2*7891234567895"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbePV"), QStringLiteral("1,00"));
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Total")), QStringLiteral("2,00"));
        // Beyond the grade's stock (98 left): told, and sold (the quick sale needs no right for it).
        linha(t, QStringLiteral("200*7891234567895"));
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Estoque grade ficará negativo!"))) << a.dialogos.textos().last().toStdString();
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// The closing box: nothing to close without lines; while it is open the item keys answer
// "Fechamento em andamento!" and Escape is its "Cancelar"; VE_FOCO_FECHA_NF 1 opens it on the
// discount; with VE_EXIBIR_DESCONTO a discount within the room asks only the right "Efetuar
// Desconto na Nota"; the two parts must make the note (more and less told apart); the first part's
// cash account is required; VE_EXIBENUM_VRAPIDA shows the number stored.
TEST_F(VendaRapidaTela, CaixaDeFechamentoRecusasEAvisos)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_EXIBIR_DESCONTO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_DESC_MAX_MERC"), QStringLiteral("10"));
    a.parametro(QStringLiteral("VE_FOCO_FECHA_NF"), QStringLiteral("1"));
    a.parametro(QStringLiteral("VE_EXIBENUM_VRAPIDA"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Efetuar Desconto na Nota"), 2);
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        t.tecla(Qt::Key_F8);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Orçamento não possui ítens!"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        linha(t, QStringLiteral("12*7891234567895"));   // 30,00: room of 3,00 at 10 %
        t.tecla(Qt::Key_F8);
        ASSERT_TRUE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDescPerc"));
        for (const int tecla : {int(Qt::Key_F3), int(Qt::Key_F9)}) {
            const qsizetype antes = a.dialogos.textos().size();
            t.tecla(tecla);
            EXPECT_EQ(a.dialogos.textos().mid(antes), QStringList {QStringLiteral("Fechamento em andamento!")}) << tecla;
        }
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        t.tecla(Qt::Key_F8);
        a.dialogos.digita(QStringLiteral("ger-9"));   // the right to discount the note
        t.digita(QStringLiteral("dbeDesconto"), QStringLiteral("2,00"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("2,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lValorNota")), QStringLiteral("28,00"));
        const struct { const char* avista; const char* mensagem; } somas[] = {
            {"20,00", "Soma dos Valores maior que o Valor da Nota!"},
            {"5,00", "Soma dos Valores menor que o Valor da Nota!"},
        };
        const QString restante = t.texto(QStringLiteral("dbeValor2"));
        for (const auto& c : somas) {
            t.digita(QStringLiteral("dbeValor1"), QString::fromLatin1(c.avista));
            t.digita(QStringLiteral("dbeValor2"), restante);
            t.clica(QStringLiteral("btnConfirmaFecha"));
            EXPECT_EQ(a.dialogos.textos().last(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(t.focado(), QStringLiteral("dbeValor1"));
            EXPECT_TRUE(t.visivel(QStringLiteral("gbEntrega")));
        }
        t.digita(QStringLiteral("dbeValor1"), QStringLiteral("9,33"));
        t.escolhe(QStringLiteral("dblCaixa1"), QString());
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe a Conta Caixa!"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblCaixa1"));
        t.escolhe(QStringLiteral("dblCaixa1"), QStringLiteral("CAIXA LOJA"));
        a.dialogos.escolhe(1);   // "Anote o número da última venda:"
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega")));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));   // the next movement
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_TRUE(a.dialogos.textos().filter(QStringLiteral("Desconto máximo ultrapassado!")).isEmpty());
    const QString numero = a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()});
    EXPECT_EQ(numero, QStringLiteral("000001"));
    QStringList anotado;
    for (const auto& m : a.dialogos.mensagens())
        if (m.texto == QStringLiteral("Anote o número da última venda:")) anotado = m.legendas.mid(0, 1);
    EXPECT_EQ(anotado, QStringList {numero});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}),
              QStringLiteral("2.00|28.00"));
}

// The print box with one due date (a condition of one instalment after the down payment): a date
// before today is refused like one beyond the term; "Imprimir" with that date and no delivery place
// stores "Vencimento: <date>" and a line break. Escape is "Fechar"; with VE_EXIBENUM_VRAPIDA the
// number is shown before each next movement.
TEST_F(VendaRapidaTela, CaixaDeImpressaoComUmVencimentoEEscape)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_IMPRIME_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_VENC_AVULSO_VRAP"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PRZ_VEN_AVU_VRAP"), QStringLiteral("30"));
    a.parametro(QStringLiteral("VE_EXIBENUM_VRAPIDA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, INTERVALO) "
                             "VALUES (8, '1+1', 2, 1, 30)"));
    const QDate hoje = QDate::currentDate();
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        for (int venda = 0; venda < 2; ++venda) {
            t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+1"));
            t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
            t.clica(QStringLiteral("btnConfirma"));
            linha(t, QStringLiteral("4*7891234567895"));
            t.tecla(Qt::Key_F8);
            t.clica(QStringLiteral("btnConfirmaFecha"));
            ASSERT_TRUE(t.visivel(QStringLiteral("gbImprimir")));
            EXPECT_TRUE(t.habilitado(QStringLiteral("dbeVenc1")));
            EXPECT_FALSE(t.habilitado(QStringLiteral("dbeVenc2")));
            a.dialogos.escolhe(1);   // "Anote o número da última venda:"
            if (venda == 1) {
                t.tecla(Qt::Key_Escape);
                break;
            }
            t.digita(QStringLiteral("dbeVenc1"), hoje.addDays(-1).toString(QStringLiteral("ddMMyy")));
            t.clica(QStringLiteral("btnImprimir"));
            EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Data menor que dt.hoje ou maior que prazo máximo!")));
            EXPECT_TRUE(t.visivel(QStringLiteral("gbImprimir")));
            t.digita(QStringLiteral("dbeVenc1"), hoje.addDays(5).toString(QStringLiteral("ddMMyy")));
            a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });   // the print form
            t.clica(QStringLiteral("btnImprimir"));
            EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        }
        EXPECT_FALSE(t.visivel(QStringLiteral("gbImprimir")));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.dialogos.textos().count(QStringLiteral("Anote o número da última venda:")), 2);
    const int segunda = ultimoMovimento();
    const int primeira = a.valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE TIPO = '3' AND ID_MOVIMENTO < ?"), {segunda}).toInt();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT TERMORESPONSA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {primeira}).toString(),
              QStringLiteral("Vencimento: %1\r").arg(hoje.addDays(5).toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT TERMORESPONSA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {segunda}).isNull());
}

// Keys of the entry line: "." never reaches the quantity, nor "," that of a whole-unit product; F10
// in the quantity of a product sold by weight reads the scale again. F3 deletes the last line (its
// stock back); the movement left without lines totals nothing, is not cancelled, and the window
// closes on Escape without "Nota em aberto!".
TEST_F(VendaRapidaTela, TeclasDaLinhaEExcluirUltimo)
{
    PrincipalTeste principal(a);
    balanca.respondeP05("01250");
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbeQuant"), QStringLiteral("2,5."));
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("25"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2000001"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("1,250"));
        balanca.respondeP05("00800");
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("0,800"));
        t.digita(QStringLiteral("dbeQuant"), QStringLiteral("0,5."));
        EXPECT_EQ(t.texto(QStringLiteral("dbeQuant")), QStringLiteral("0,5"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Total")), (QStringList {QStringLiteral("62,50"), QStringLiteral("20,00")}));
        EXPECT_EQ(a.saldo(caneta), 75);
        for (int i = 0; i < 2; ++i) {
            a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma exclusão do ítem?"
            t.tecla(Qt::Key_F3);
        }
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total: 0,00"));
        t.foca(QStringLiteral("dbgProdutos"));
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.janela()->isVisible());
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_FALSE(a.dialogos.textos().contains(QStringLiteral("Nota em aberto!")));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALORNOTA || '|' || COALESCE(STATUS, '-') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}),
              QStringLiteral("0.00|-"));
    EXPECT_EQ(a.saldo(caneta), 100);
    EXPECT_EQ(a.saldo(queijo), 20);
}

// The closing and the cancellation are each one transaction: the database refusing their last
// write (a procedure row; the "E" of the movement) leaves the sale open, unnumbered, without
// receivables nor closing date, or not cancelled and without its audit row; the window keeps the
// lines, and the sale is cancelled once the database takes it.
TEST_F(VendaRapidaTela, FalhaNoFechamentoOuNoCancelamentoNaoGravaNada)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_FATURA_VRAPIDA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_PROCEDIMENTO (ID_MERCADORIA, ID_ORDEM, CODPROCEDIMENTO) VALUES (?, 1, 7)"), {caneta});
    // The database refuses while T_VR_RECUSA has a row.
    a.executa(QStringLiteral("CREATE TABLE T_VR_RECUSA (X INTEGER)"));
    a.executa(QStringLiteral("INSERT INTO T_VR_RECUSA VALUES (1)"));
    a.executa(QStringLiteral("CREATE EXCEPTION E_VR_TESTE 'gravacao recusada'"));
    a.executa(QStringLiteral("CREATE TRIGGER T_VR_PROCEDIMENTO FOR PRO_PROCEDIMENTO BEFORE INSERT AS BEGIN "
                             "IF (EXISTS (SELECT 1 FROM T_VR_RECUSA)) THEN EXCEPTION E_VR_TESTE; END"));
    a.executa(QStringLiteral("CREATE TRIGGER T_VR_CANCELA FOR ENS_MOVIMENTO BEFORE UPDATE AS BEGIN "
                             "IF (NEW.STATUS = 'E' AND EXISTS (SELECT 1 FROM T_VR_RECUSA)) THEN EXCEPTION E_VR_TESTE; END"));
    int id = 0;
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("btnConfirma"));
        linha(t, QStringLiteral("12*7891234567895"));
        id = ultimoMovimento();
        t.tecla(Qt::Key_F8);
        a.dialogos.naJanela(Tela::roteiro([](Tela&) { Tela::processa(); }));   // the instalments, as the closing box gave them
        a.dialogos.naJanela([](QDialog& revisao) {
            revisao.accept();
            return int(QDialog::Accepted);
        });
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("gravacao recusada"))) << a.dialogos.textos().last().toStdString();
        EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(TRIM(NUMERO), '-') || '|' || COALESCE(DTFECHAMENTO, '-') || '|' || COALESCE(CODESPECIE, 0) "
                                         "FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                          {id}),
                  QStringLiteral("-|-|0"));
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 0);
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM PRO_PROCEDIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 0);
        t.clica(QStringLiteral("btnCancelaFecha"));

        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("gravacao recusada")));
        EXPECT_TRUE(a.valor(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ?"), {id}).toInt(), 0);
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(a.saldo(caneta), 88);

        a.executa(QStringLiteral("DELETE FROM T_VR_RECUSA"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Orçamento não finalizado! ... cancelar os lançamentos?"
        t.clica(QStringLiteral("btnSair"));
        EXPECT_FALSE(t.janela()->isVisible());
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS || '|' || COALESCE(TRIM(NUMERO), '-') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("E|-"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ?"), {id}).toInt(), 1);
    EXPECT_EQ(a.saldo(caneta), 100);
}

// What the closing hands the instalment form (sale with VE_FATURA_VRAPIDA): the part paid now less
// the change and its form, the rest and its form, the surcharge as a percentage, the number, and
// where it stops for card or cheque by VE_PARAR_CARTAO / VE_PARAR_CHEQUE (1 the part paid now, 2 the
// rest). The form cancelled, nothing is written.
TEST_F(VendaRapidaTela, FormularioDeParcelasRecebeAsPartesDoFechamento)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_FATURA_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_FORMA_CHEQUE"), QStringLiteral("12"));
    a.parametro(QStringLiteral("VE_FORMA_CARTAO"), QStringLiteral("14"));
    struct Recebido {
        QString tipo, documento;
        double entrada = 0, restante = 0, acrescimo = 0;
        int formaEntrada = 0, formaRestante = 0, parada = 0;
    };
    const struct Caso {
        const char* plano; const char* avista; const char* acrescimo; const char* botao1; const char* botao2; const char* parar;
        double entrada, restante, perc; int forma1, forma2, parada;
    } casos[] = {
        // 50,00 handed for 30,00 in cash: 20,00 of change, the entry is the note.
        {"A VISTA", "50,00", "", "rbDin1", "", "", 30, 0, 0, 11, 0, 0},
        {"1+2", "", "", "rbCar1", "rbChe2", "VE_PARAR_CARTAO", 10, 20, 0, 14, 12, 1},
        {"1+2", "", "3,00", "rbDin1", "rbChe2", "VE_PARAR_CHEQUE", 11, 22, 10, 11, 12, 2},
        {"1+2", "", "", "rbDin1", "rbCre2", "VE_PARAR_CARTAO", 10, 20, 0, 11, 13, 0},
    };
    QList<Recebido> recebidos;
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        for (const Caso& c : casos) {
            for (const char* chave : {"VE_PARAR_CARTAO", "VE_PARAR_CHEQUE"})
                a.parametro(QString::fromLatin1(chave), qstrcmp(chave, c.parar) == 0 ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
            t.tecla(Qt::Key_F2);
            t.escolhe(QStringLiteral("dblcbPlano"), QString::fromLatin1(c.plano));
            t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
            t.clica(QStringLiteral("btnConfirma"));
            if (t.linhas(QStringLiteral("dbgProdutos")) == 0) linha(t, QStringLiteral("12*7891234567895"));   // 30,00
            t.tecla(Qt::Key_F8);
            if (*c.acrescimo) {
                t.digita(QStringLiteral("dbeAcrescimo"), QString::fromLatin1(c.acrescimo));
                t.tecla(Qt::Key_Return);
            }
            if (*c.avista) t.digita(QStringLiteral("dbeValor1"), QString::fromLatin1(c.avista));
            t.clica(QString::fromLatin1(c.botao1));
            if (*c.botao2) t.clica(QString::fromLatin1(c.botao2));
            a.dialogos.naJanela([&](QDialog& j) {
                if (auto* f = qobject_cast<TformContaInclui*>(&j))
                    recebidos << Recebido {f->GetTipoConta(), f->Documento, f->ValorEntrada.toDouble(), f->ValorRestante.toDouble(), f->PercAcrescimo,
                                           f->FormaEntrada, f->FormaRestante, f->CampoParada};
                return int(QDialog::Rejected);
            });
            t.clica(QStringLiteral("btnConfirmaFecha"));
            EXPECT_FALSE(t.visivel(QStringLiteral("gbEntrega"))) << c.plano;
        }
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    ASSERT_EQ(recebidos.size(), std::size(casos));
    for (int i = 0; i < recebidos.size(); ++i) {
        const Recebido& r = recebidos[i];
        const Caso& c = casos[i];
        EXPECT_EQ(r.tipo, QStringLiteral("R")) << i;
        EXPECT_EQ(r.documento.size(), 6) << i;
        EXPECT_DOUBLE_EQ(r.entrada, c.entrada) << i;
        EXPECT_DOUBLE_EQ(r.restante, c.restante) << i;
        EXPECT_NEAR(r.acrescimo, c.perc, 1e-9) << i;
        EXPECT_EQ(r.formaEntrada, c.forma1) << i;
        EXPECT_EQ(r.formaRestante, c.forma2) << i;
        EXPECT_EQ(r.parada, c.parada) << i;
    }
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")).toInt(), 0);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}).isNull());
}

// A customer over the limit whose release is refused (the password prompt cancelled) stays in
// Outros Dados; on the cash plan there is no check. In the print box, the condition changed to an
// instalment plan checks the credit again: refused, the former condition comes back with the focus;
// released, the due dates follow the new condition.
TEST_F(VendaRapidaTela, CreditoRecusadoEnaCondicaoDaCaixaDeImpressao)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_IMPRIME_VRAPIDA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_VENC_AVULSO_VRAP"), QStringLiteral("SIM"));
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 2);
    a.conta(cli, a.nota(venda, cli, 60), 60);   // 60,00 open against a limit of 50,00
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("1+2"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        a.dialogos.digita(std::nullopt);   // the release's password prompt cancelled
        t.clica(QStringLiteral("btnConfirma"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        EXPECT_EQ(t.focado(), QStringLiteral("eCli"));
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("A VISTA"));
        t.clica(QStringLiteral("btnConfirma"));
        ASSERT_FALSE(t.visivel(QStringLiteral("gbOutros")));
        linha(t, QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_F8);
        t.clica(QStringLiteral("btnConfirmaFecha"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbImprimir")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbeVenc1")));
        const qsizetype antes = a.dialogos.textos().size();
        a.dialogos.digita(std::nullopt);
        t.foca(QStringLiteral("dblcbPlano2"));
        t.escolhe(QStringLiteral("dblcbPlano2"), QStringLiteral("1+2"));
        t.foca(QStringLiteral("dbeLogradouro"));
        EXPECT_EQ(a.dialogos.textos().mid(antes).filter(QStringLiteral("Limite Estourado!!!")).size(), 1);
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano2")), QStringLiteral("A VISTA"));
        EXPECT_EQ(t.focado(), QStringLiteral("dblcbPlano2"));
        a.dialogos.digita(QStringLiteral("ger-9"));
        t.escolhe(QStringLiteral("dblcbPlano2"), QStringLiteral("1+2"));
        t.foca(QStringLiteral("dbeLogradouro"));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano2")), QStringLiteral("1+2"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("dbeVenc1")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("dbeVenc2")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbeVenc3")));
        t.clica(QStringLiteral("btnFecharImp"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbOutros")));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// A photography studio's quick sale prints a contract delivered at the event's place; F10 on the
// plan opens the conditions' register; F9 with no lines asks "Sair do Orçamento?" and closes.
TEST_F(VendaRapidaTela, FotografiaRegistroDeCondicoesESairPeloF9)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (9, 'FOTOGRAFIA E EVENTOS')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.widget<QGroupBox>(QStringLiteral("gbImprimir"))->title(), QStringLiteral("Imprimir Contrato"));
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.foca(QStringLiteral("dblcbPlano"));
        t.tecla(Qt::Key_F10);
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formCadCondicaoPagamento"));
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QStringLiteral("A VISTA"));
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
        t.tecla(Qt::Key_F9);
        EXPECT_FALSE(t.janela()->isVisible());
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Sair do Orçamento?"));
}

// The leaflet on the entry line (VE_ESCOLHE_PRECO): a product on an active leaflet covering the day
// is told "Mercadoria do folheto, preço especial" and sold at its price, which is also its original
// price (no discount counted); another product opens the price choice, and cancelling it clears the
// line; a leaflet set inactive no longer gives its price.
TEST_F(VendaRapidaTela, PrecoDoFolhetoNaLinhaDeEntrada)
{
    a.parametro(QStringLiteral("GE_TRABALHA_BALANCA"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("VE_ESCOLHE_PRECO"), QStringLiteral("SIM"));
    const QDate hoje = QDate::currentDate();
    a.executa(QStringLiteral("INSERT INTO EST_FOLHETO (ID_FOLHETO, NOME, DATA_INICIO, DATA_FIM, STATUS) VALUES (1, 'OFERTAS', ?, ?, 'S')"),
              {hoje.addDays(-1), hoje.addDays(5)});
    a.executa(QStringLiteral("INSERT INTO EST_FOLHETO_ITENS (ID_FOLHETO_ITENS, ID_FOLHETO, ID_MERCADORIA, PRECO_PRODUTO, DATA_INICIO, DATA_FIM) "
                             "VALUES (1, 1, ?, '1.99', ?, ?)"),
              {caneta, hoje.addDays(-1), hoje.addDays(5)});
    PrincipalTeste principal(a);
    a.dialogos.digita(QStringLiteral("cx-1"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnConfirma"));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2*7891234567895"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("lMensagem")), QStringLiteral("Mercadoria do folheto, preço especial"));
        EXPECT_EQ(t.texto(QStringLiteral("dbePV")), QStringLiteral("1,99"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Total")), QStringLiteral("3,98"));
        // Not on the leaflet: the price choice; cancelled, the line is cleared.
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("2000001"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formVendaEscolhePreco"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QString());
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QString());
        // The leaflet set inactive: the pen goes to the price choice as well.
        a.executa(QStringLiteral("UPDATE EST_FOLHETO SET STATUS = 'N' WHERE ID_FOLHETO = 1"));
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formVendaEscolhePreco")), 2);
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Cancelar Orçamento?"
        t.clica(QStringLiteral("btnCancelar"));
        t.clica(QStringLiteral("btnSair"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair do Orçamento?"
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PVORIGINAL || '|' || VALORMERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {ultimoMovimento()}),
              QStringLiteral("1.99000|1.99000"));
}

TEST_F(VendaRapidaTela, RegrasDaLinhaDeEntrada)
{
    const struct { const char* texto; std::optional<double> quantidade; const char* codigo; } casos[] = {
        {"3*789", 3.0, "789"}, {"1,5*2000001", 1.5, "2000001"}, {"789", std::nullopt, "789"}, {"*789", std::nullopt, "789"},
        {"2*123456789012345678901234", 2.0, "12345678901234567890"},
    };
    for (const auto& c : casos) {
        const CodigoDigitado d = SeparaQuantidade(QString::fromLatin1(c.texto));
        EXPECT_EQ(d.quantidade, c.quantidade) << c.texto;
        EXPECT_EQ(d.codigo, QString::fromLatin1(c.codigo)) << c.texto;
    }
    EXPECT_EQ(LocalizaProduto(QStringLiteral("7891234567895")).idMercadoria, caneta);
    EXPECT_EQ(LocalizaProduto(QStringLiteral("789' OR '1'='1")).recusa, QStringLiteral("Código de Barra Inválido!"));
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("6"));
    EXPECT_EQ(LocalizaProduto(QString::number(queijo)).idMercadoria, queijo);
    EXPECT_EQ(LocalizaProduto(QStringLiteral("99999")).recusa, QStringLiteral("Código não encontrado!"));

    // A leaflet item sells at its price on the days it covers; price and original alike, so no
    // discount is counted for it.
    const QDate hoje = QDate::currentDate();
    a.executa(QStringLiteral("INSERT INTO EST_FOLHETO (ID_FOLHETO, NOME, DATA_INICIO, DATA_FIM, STATUS) VALUES (1, 'OFERTAS', ?, ?, 'S')"),
              {hoje.addDays(-1), hoje.addDays(5)});
    a.executa(QStringLiteral("INSERT INTO EST_FOLHETO_ITENS (ID_FOLHETO_ITENS, ID_FOLHETO, ID_MERCADORIA, PRECO_PRODUTO, DATA_INICIO, DATA_FIM) "
                             "VALUES (1, 1, ?, '1.99', ?, ?)"),
              {caneta, hoje.addDays(-1), hoje.addDays(5)});
    const ProdutoLinha p = CarregaProduto(caneta, aVista, 0, hoje, true);
    EXPECT_TRUE(p.folheto);
    EXPECT_EQ(p.preco, Currency::deCentavos(199));
    EXPECT_EQ(p.precoOriginal, p.preco);
    EXPECT_FALSE(p.fracionado);
    EXPECT_FALSE(CarregaProduto(caneta, aVista, 0, hoje.addDays(6), true).folheto);
    EXPECT_EQ(CarregaProduto(caneta, aVista, 0, hoje, false).preco, Currency::deCentavos(250));
    // A leaflet set inactive is over, though its items' dates still cover the day.
    a.executa(QStringLiteral("UPDATE EST_FOLHETO SET STATUS = 'N' WHERE ID_FOLHETO = 1"));
    EXPECT_FALSE(PrecoFolheto(caneta, hoje));
    EXPECT_EQ(CarregaProduto(caneta, aVista, 0, hoje, true).preco, Currency::deCentavos(250));
}

} // namespace
