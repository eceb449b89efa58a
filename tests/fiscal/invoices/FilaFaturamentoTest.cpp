// The billing queue: a sale queued by "Faturar" billed from the invoice search's "Faturamento"
// into a numbered outgoing invoice with the CFOP of the customer's state; a measured sale billed
// with what is left of its goods (sold less returned) and the Simples Nacional codes, or with its
// measured services on a pending invoice; a row billed once only.
#include "fiscal/invoices/CapturaOS.h"
#include "fiscal/invoices/FilaFaturamento.h"
#include "fiscal/issuing/dmNFE.h"
#include "registers/clientes/dmCLF.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shared setup for the billing tests. Members are initialised in the order they are declared, so
// `a` has to stay first: the note types below are created through it.
struct Faturamento : ::testing::Test {
    AmbienteVenda a;
    int tipoVenda = a.tipoNota(QStringLiteral("VENDA"));
    int tipoNF = a.tipoNota(QStringLiteral("NF SAIDA"));
    // Filled in by the constructor with codes drawn at run time, which is why the tests build
    // their expected texts from these fields instead of fixed numbers.
    int mg = 0, sp = 0, dentro = 0, fora = 0;

    // Sets up one city in each of two states and one CFOP for each case. The default city is the
    // one in MG, so a customer in `mg` should be billed with `dentro` and one in `sp` with `fora`.
    // Tests compare against these codes, not against the printed 5102 or 6102.
    Faturamento()
    {
        mg = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        sp = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'BELO HORIZONTE', 'MG')"), {mg});
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'SAO PAULO', 'SP')"), {sp});
        dentro = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
        fora = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
        a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, '5102', 'VENDA')"), {dentro});
        a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, '6102', 'VENDA FORA')"), {fora});
        a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QString::number(mg));
        a.parametro(QStringLiteral("ES_CFOP_SAI_DENTRO"), QString::number(dentro));
        a.parametro(QStringLiteral("ES_CFOP_SAI_FORA"), QString::number(fora));
        a.parametro(QStringLiteral("ES_TIPO_NF_SAIDA"), QString::number(tipoNF));
        // The measured services below are inserted without a rate; their invoice lines are
        // expected to carry 5.00, which is this value.
        a.parametro(QStringLiteral("ES_ISS_PADRAO"), QStringLiteral("5"));
    }
    // Makes a customer whose main address is in the given city. The state is reached only through
    // that city's row, so `cidade` is what decides the expected CFOP. `credito` becomes 'S' or 'N'
    // and selects between the Simples codes, for example 101 or 102 for CST 000.
    int cliente(const QString& nome, int cidade, bool credito = false)
    {
        const int id = a.cliente(nome);
        a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CREDITO_ICMS = ? WHERE ID_CLIFOR = ?"), {credito ? QStringLiteral("S") : QStringLiteral("N"), id});
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, CODCIDADE, PRINCIPAL) "
                                 "VALUES (?, ?, 'RUA A', ?, 1)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, cidade});
        return id;
    }
    // Creates a sale and puts it in the queue by inserting its id in ENS_FATURAMENTO. No goods are
    // added, so a test that needs them calls `a.item` itself. A sale made with `a.nota` alone is
    // not queued.
    int venda(int cli, double valor)
    {
        const int id = a.nota(tipoVenda, cli, valor);
        a.executa(QStringLiteral("INSERT INTO ENS_FATURAMENTO (ID_MOVIMENTO) VALUES (?)"), {id});
        return id;
    }
    // Reads one text by movement id. Callers join several columns with '|' to check them in one
    // comparison; in SQL a null in any of them makes the whole text null, so a missing value fails
    // the check too.
    QString campo(const QString& sql, int id) { return a.texto(sql, {id}); }
};

TEST(CstSimplesNacional, TabelaDeConversao)
{
    // Only CST 000 is tried with both values of `credito`: 101 with credit, 102 without. The last
    // row, 010, has no conversion and is expected back unchanged.
    const struct {
        const char* cst;
        bool credito;
        const char* csosn;
    } casos[] = {{"000", true, "101"}, {"000", false, "102"}, {"020", true, "101"}, {"030", false, "203"}, {"040", false, "103"},
                 {"041", false, "400"}, {"060", false, "500"}, {"070", false, "500"}, {"090", false, "900"}, {"010", true, "010"}};
    for (const auto& c : casos)
        EXPECT_EQ(FilaFaturamento::CstSimples(QLatin1String(c.cst), c.credito), QLatin1String(c.csosn)) << c.cst;
}

// From the outgoing notes' search, as its menu opens it: "Faturamento" shows the queue, "Faturar"
// makes the invoice, which the search then opens; the other sale, of another state, takes the
// CFOP for outside the state; a row billed is billed once.
TEST_F(Faturamento, VendaDaFilaViraNotaPelaBusca)
{
    // Declared before `principal`, so both outlive the main window and whatever it opens.
    TdmCLF clf;
    TDMNFE nfe;
    const int local = venda(cliente(QStringLiteral("ANA LOCAL"), mg), 150);
    const int paulista = venda(cliente(QStringLiteral("BRUNO PAULISTA"), sp), 80);
    // Reads the next invoice number without using it up: the invoice made below is expected to
    // carry this same number.
    const int numero = a.sys.PegaCodigo(QStringLiteral("CODNOTAFISCAL"));
    PrincipalTeste principal(a);
    // The handlers are prepared before the windows they serve, and run inside the `principal.menu`
    // call further down. Each one sets up what the next click will open, because that click does
    // not get past a window or question until it has been dealt with.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& fila) {
            EXPECT_EQ(fila.janela()->windowTitle(), QStringLiteral("Faturamento"));
            EXPECT_EQ(fila.coluna(QStringLiteral("dbgFaturamento"), QStringLiteral("Nome/Razão Social")),
                      (QStringList{QStringLiteral("ANA LOCAL"), QStringLiteral("BRUNO PAULISTA")}));
            // Row 0 is ANA LOCAL, as the list just checked shows, so this selects the sale `local`
            // for billing.
            fila.clicaCelula(QStringLiteral("dbgFaturamento"), 0, QStringLiteral("Número"));
            // The answer has to be waiting before "Faturar" is clicked, since the question comes
            // up during the click.
            a.dialogos.responde(Dialogos::Resposta::Sim);
            fila.clica(QStringLiteral("btnFaturar"));
        }));
        // Set up after the queue's handler because the invoice window opens second, once the row
        // has been billed.
        a.dialogos.naJanela([&](QDialog& nota) {
            EXPECT_EQ(nota.objectName(), QStringLiteral("formNotaFiscalCadastro"));
            return 0;
        });
        busca.clica(QStringLiteral("btnFaturamento"));
        busca.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Saída")});
    // ENS_NOTAFISCAL_OS ties the invoice (ID_MOVIMENTO) to the sale it came from
    // (ID_MOVIMENTO_OS). With no such row the value converts to 0, and the ASSERT stops the test
    // before the queries that depend on `nova`.
    const int nova = a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {local}).toInt();
    ASSERT_GT(nova, 0);
    // The number is stored padded with zeros to six digits: 42 would be expected as 000042.
    EXPECT_EQ(campo(QStringLiteral("SELECT TIPO || '|' || TRIM(NUMERO) || '|' || CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), nova),
              QStringLiteral("1|%1|%2").arg(QString::number(numero).rightJustified(6, '0')).arg(tipoNF));
    EXPECT_EQ(campo(QStringLiteral("SELECT CODCFOP || '|' || CODTIPOFRETE || '|' || ALTERARPRECOS FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), nova),
              QStringLiteral("%1|2|1").arg(dentro));
    // The sale was made without goods, so this shows that billing adds no line of its own.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {nova}).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_FATURAMENTO WHERE ID_MOVIMENTO = ?"), {local}).toInt(), 0);
    // The search, the queue and the invoice; the yes/no question is not counted among the windows.
    EXPECT_EQ(a.dialogos.janelas().size(), 3);

    // The second sale is billed by calling the queue's function directly, with only the sale and
    // customer filled in. The `false` marks ordinary billing; the measurement test passes `true`.
    FilaFaturamento::Linha l;
    l.idMovimento = paulista;
    l.idCliFor = a.valor(QStringLiteral("SELECT ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {paulista}).toInt();
    const int outra = FilaFaturamento::Fatura(l, false);
    EXPECT_EQ(campo(QStringLiteral("SELECT CODCFOP FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), outra), QString::number(fora));
    // A refused second billing must not use up an invoice number, or the numbering would have a
    // gap. The next number is therefore read before and after the exception and has to match.
    const int proximo = a.sys.PegaCodigo(QStringLiteral("CODNOTAFISCAL"));
    EXPECT_THROW(FilaFaturamento::Fatura(l, false), FilaFaturamento::JaFaturada);
    EXPECT_EQ(a.sys.PegaCodigo(QStringLiteral("CODNOTAFISCAL")), proximo);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {paulista}).toInt(), 1);
}

// With the capture window chosen, the invoice the queue makes for a sale opens with the sale's
// goods in it, stored: the window adds and captures the handed-over sale by itself and closes.
TEST_F(Faturamento, VendaDaFilaCapturadaNaNota)
{
    TdmCLF clf;
    TDMNFE nfe;
    // This is what brings up the capture window; the previous test leaves it unset and sees only
    // three windows.
    a.parametro(QStringLiteral("GE_CAPTURAR_MERC"), QStringLiteral("2"));
    const int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 100);
    const int sale = venda(cliente(QStringLiteral("ANA LOCAL"), mg), 30);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '7001', DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {sale});
    // Three at 10 give the 30,00 expected as the invoice total. The goods themselves were created
    // with 2.5, which would give 7,50, so the total also shows that the sale's price is the one
    // kept.
    a.item(sale, caneta, 3, 10);
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& fila) {
            fila.clicaCelula(QStringLiteral("dbgFaturamento"), 0, QStringLiteral("Número"));
            a.dialogos.responde(Dialogos::Resposta::Sim);
            fila.clica(QStringLiteral("btnFaturar"));
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& nota) {
            // Lets pending events run first, so that the capture has put its goods in the invoice
            // before the grid is read.
            Tela::processa();
            EXPECT_EQ(nota.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qtidade")), QStringList{QStringLiteral("3,00")});
            EXPECT_EQ(nota.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("30,00"));
            // A disabled "Salvar" means the captured goods are already stored, with nothing left
            // to save when Escape closes the window.
            EXPECT_FALSE(nota.habilitado(QStringLiteral("Salvar")));
            nota.tecla(Qt::Key_Escape);
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& captura) {
            EXPECT_EQ(captura.janela()->windowTitle(), QStringLiteral("Capturar OS"));
            // Nothing is clicked here, as the window has to finish by itself. The wait keeps
            // events running and ends as soon as the window is hidden, or after 40 rounds of 100
            // ms, about 4 seconds.
            for (int i = 0; i < 40 && captura.janela()->isVisible(); ++i) QTest::qWait(100);
            EXPECT_FALSE(captura.janela()->isVisible());
        }));
        busca.clica(QStringLiteral("btnFaturamento"));
        busca.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Saída")});
    const int nova = a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {sale}).toInt();
    ASSERT_GT(nova, 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ID_MERCADORIA || ':' || CAST(QUANTIDADE AS NUMERIC(15,2)) || ':' || CODCFOP FROM ENS_ITENSMOVIMENTO "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {nova}),
              QStringLiteral("%1:3.00:%2").arg(caneta).arg(dentro));
    // Billing and capture both deal with this sale, yet it must be linked to the invoice once, not
    // twice.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {sale}).toInt(), 1);
    // The sale handed over by the queue must be cleared after use; being reached without any
    // window object, it would otherwise still be there for a later capture.
    EXPECT_TRUE(CapturaOS::NumeroFila().isEmpty());
}

// "Visualizar" (and a double click) shows the queued sale in the sale window, which offers only
// "Faturar" and "Fechar": "Fechar" leaves the queue as it was, "Faturar" bills the row at once
// (after the queue's question) and the search opens the new invoice.
TEST_F(Faturamento, VisualizarMostraAVendaEFaturaDela)
{
    TdmCLF clf;
    TDMNFE nfe;
    const int vendida = venda(cliente(QStringLiteral("ANA LOCAL"), mg), 150);
    const QString numeroVenda = campo(QStringLiteral("SELECT TRIM(NUMERO) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), vendida);
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& fila) {
            // First viewing: the window is closed without billing, and the row count after it must
            // still be 1.
            a.dialogos.naJanela(Tela::roteiro([&](Tela& v) {
                EXPECT_EQ(v.janela()->objectName(), QStringLiteral("formVendaCadastro"));
                EXPECT_EQ(v.texto(QStringLiteral("dbeNumero")).trimmed(), numeroVenda);
                EXPECT_TRUE(v.visivel(QStringLiteral("btnFaturarVisualizacao")));
                for (const char* oculto : {"pnlBotoes", "pnFaturamento"}) EXPECT_FALSE(v.visivel(QLatin1String(oculto))) << oculto;
                v.clica(QStringLiteral("btnFecharVisualizacao"));
            }));
            fila.clica(QStringLiteral("btnVisualizar"));
            EXPECT_EQ(fila.linhas(QStringLiteral("dbgFaturamento")), 1);
            // Second viewing. The sale window, the answer and the invoice window are all prepared
            // before the double click below, which sets off the whole chain.
            a.dialogos.naJanela(Tela::roteiro([](Tela& v) { v.clica(QStringLiteral("btnFaturarVisualizacao")); }));
            a.dialogos.responde(Dialogos::Resposta::Sim);
            a.dialogos.naJanela([&](QDialog& nota) {
                EXPECT_EQ(nota.objectName(), QStringLiteral("formNotaFiscalCadastro"));
                return 0;
            });
            // The final 2 makes it a double click, the other way of opening the sale besides
            // "Visualizar".
            fila.clicaCelula(QStringLiteral("dbgFaturamento"), 0, QStringLiteral("Número"), 2);
        }));
        busca.clica(QStringLiteral("btnFaturamento"));
        busca.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Saída")});
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {vendida}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_FATURAMENTO WHERE ID_MOVIMENTO = ?"), {vendida}).toInt(), 0);
    // This tag lives in the shared `a.ens`, not in the window, so it has to be 0 once viewing and
    // billing are over.
    EXPECT_EQ(a.ens->dspMovimentoSaidaTag, 0);
}

// Billing by measurement: the products kind copies what is left of each product (5 sold and 2
// returned leave 3; one returned whole leaves nothing) with the Simples Nacional code; the
// services kind makes a pending invoice of the measured services; the measurements point to it.
TEST_F(Faturamento, MedicaoDeProdutosEServicos)
{
    // The customer has ICMS credit, so TINTA, with CST 000, is expected to come out as 101 and not
    // 102.
    const int cli = cliente(QStringLiteral("CONSTRUTORA"), mg, true);
    const int os = a.nota(tipoVenda, cli, 500);
    // These differ on purpose from the goods left, which add up to 3 x 10 + 30 = 60. The 40.00,
    // 4.00 and 36.00 expected on the invoice can then only come from the sale's own totals.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = 40, VALORDESCONTO = 4 WHERE ID_MOVIMENTO = ?"), {os});
    const int cimento = a.mercadoria(QStringLiteral("CIMENTO"), 10);
    const int areia = a.mercadoria(QStringLiteral("AREIA"), 7);
    const int tinta = a.mercadoria(QStringLiteral("TINTA"), 30);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCST = '060' WHERE ID_MERCADORIA = ?"), {cimento});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCST = '000' WHERE ID_MERCADORIA = ?"), {tinta});
    // A return is a line with negative quantity. CIMENTO is left with 5 - 2 = 3 and AREIA with 1 -
    // 1 = 0, so AREIA should not reach the invoice at all.
    a.item(os, cimento, 5, 10);
    a.item(os, cimento, -2, 10);
    a.item(os, areia, 1, 7);
    a.item(os, areia, -1, 7);
    a.item(os, tinta, 1, 30);
    const int servico = a.sys.NovoCodigo(QStringLiteral("CODENSSERVICO"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME) VALUES (?, 'MAO DE OBRA')"), {servico});
    const int linhaServico = a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, QUANTIDADE) VALUES (?, ?, ?, 400, 1)"),
              {linhaServico, os, servico});
    // Records one measurement of the sale. Only kind "S" points to the service line; for "P" a
    // null of integer type is bound instead. The value goes as text with two decimals.
    auto medicao = [&](const QString& tipo, double valor) {
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_MEDICAO (ID_MEDICAO, ID_MOVIMENTO, DTMEDICAO, VALOR, ID_SERVICOSOS, TIPO) "
                                 "VALUES (?, ?, CURRENT_DATE, ?, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_MEDICAO")), os, QString::number(valor, 'f', 2), tipo == "S" ? QVariant(linhaServico) : QVariant(QMetaType(QMetaType::Int)),
                   tipo});
    };
    medicao(QStringLiteral("P"), 60);
    medicao(QStringLiteral("S"), 150);
    medicao(QStringLiteral("S"), 100);

    // The fields are given by position, so the order in `Linha` matters here: sale, customer, a
    // text left empty, kind and value.
    FilaFaturamento::Linha p{os, cli, QString(), QStringLiteral("P"), Currency(60)};
    const int notaP = FilaFaturamento::Fatura(p, true);
    QSqlQuery q = a.sys.Executa(QStringLiteral("SELECT ID_MERCADORIA || '|' || QUANTIDADE || '|' || VALORMERCADORIA || '|' || VALORTOTAL || '|' || "
                                               "TRIM(CODCST) || '|' || CODCFOP || '|' || TRIM(TIPO) "
                                               "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO"),
                                {notaP});
    QStringList itens;
    while (q.next()) itens << q.value(0).toString();
    // CIMENTO: 3 at 10 is 30.00, and CST 060 becomes 500. TINTA: 1 at 30 is 30.00, with code 101.
    // The query is ordered by line id, so the two must also come in the order they were sold.
    EXPECT_EQ(itens, (QStringList{QStringLiteral("%1|3.00000|10.00000|30.00|500|%2|M").arg(cimento).arg(dentro),
                                  QStringLiteral("%1|1.00000|30.00000|30.00|101|%2|M").arg(tinta).arg(dentro)}));
    EXPECT_EQ(campo(QStringLiteral("SELECT VALORMERCADORIAS || '|' || VALORDESCONTO || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), notaP),
              QStringLiteral("40.00|4.00|36.00"));

    // One row stands for both service measurements, 150 + 100 = 250, which is also the ISS base
    // expected below. The full service is worth 400, so only the measured part is billed.
    FilaFaturamento::Linha s{os, cli, QString(), QStringLiteral("S"), Currency(250)};
    const int notaS = FilaFaturamento::Fatura(s, true);
    EXPECT_EQ(campo(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), notaS), QStringLiteral("PENDENTE"));
    EXPECT_EQ(campo(QStringLiteral("SELECT M.VALORNOTA || '|' || N.BASECALCULOISS FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL N "
                                   "ON N.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                    notaS),
              QStringLiteral("250.00|250.00"));
    // Each measurement gives its own service line instead of one line of 250. The inner ORDER BY
    // fixes the order in which LIST joins them.
    EXPECT_EQ(campo(QStringLiteral("SELECT LIST(VALOR || '/' || ALIQUOTAISS || '/' || CODENSSERVICO, ' ') FROM "
                                   "(SELECT VALOR, ALIQUOTAISS, CODENSSERVICO FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? ORDER BY ID_SERVICOSOS)"),
                    notaS),
              QStringLiteral("150.00/5.00/%1 100.00/5.00/%1").arg(servico));
    // No measurement may stay unbilled. Two of the three point to the services invoice, so the
    // products one must point to a different invoice.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTO = ? AND ID_MOVIMENTONF IS NULL"), {os}).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTONF = ?"), {notaS}).toInt(), 2);
}

} // namespace
