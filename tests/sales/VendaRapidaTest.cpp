// The quick sale ("Orçamento Rápido") as the operator meets it from the main menu: the password
// that names the operator, "3*<barcode>", a weighed product from the scale emulator, closing paid
// now, closing with receivables through the instalment form and a credit release, the discount
// refused beyond the maximum, cancellation; and the rules of the entry line (quantity prefix,
// product lookup, leaflet price).
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/formPrincipal.h"
#include "framework/formusCadPerfil.h"
#include "framework/dmGER.h"
#include "platform/devices/Balanca.h"
#include "registers/clientes/dmCLF.h"
#include "sales/NotaVenda.h"
#include "sales/VendaRapida.h"
#include "sales/formVendaRapida.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/EmuladorBalanca.h"
#include "tests/support/Tela.h"

#include <QDate>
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
        t.clica(QStringLiteral("btnConfirmaFecha"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEntrega")));   // the figures changed: shown before confirming again
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("1,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lValorNota")), QStringLiteral("9,00"));
        t.digita(QStringLiteral("dbeValor1"), QStringLiteral("9,00"));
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
}

} // namespace
