// The invoice window as the user meets it: outgoing and incoming notes typed through their boxes,
// goods found by code and by description with their fiscal defaults, services with ISS, the
// conference-total question, the number given back on Cancel, the audited delete, the cost update
// of an incoming note, and the transport window with its volumes, return keys and NF-e launch.
#include "fiscal/invoices/NotaFiscal.h"
#include "fiscal/invoices/CapturaOS.h"
#include "finance/dmCNT.h"
#include "finance/formContaInclui.h"
#include "fiscal/invoices/formNotaFiscalBusca.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "purchasing/RegrasPedido.h"
#include "fiscal/invoices/formNotaFiscalTransportadoraCad.h"
#include "stock/AreaTransferenciaMercadorias.h"
#include "fiscal/issuing/dmNFE.h"
#include "framework/formRelVideo.h"
#include "framework/geFuncoes.h"
#include "registers/clientes/dmCLF.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueReprocessaSaldo.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Common ground for the invoice window tests: a sales environment, the data modules the window
// needs, and a small register of kinds, parties, products, CFOPs and one 18 % rate. The members
// are initialised in declaration order, so `a` has to stay first: the kinds, customer and products
// below are created through it. The ids that start at 0 are filled by the constructor.
struct JanelaNotaFiscal : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    TDMNFE nfe;
    int tipoSaida = a.tipoNota(QStringLiteral("VENDA NF"));
    int tipoEntrada = a.tipoNota(QStringLiteral("COMPRA"));
    int cli = a.cliente(QStringLiteral("MERCADO CENTRAL"));
    int forn = 0;
    int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 100);
    int caderno = a.mercadoria(QStringLiteral("CADERNO UNIVERSITARIO"), 20, 50);
    int cfop5102 = 0, cfop1102 = 0, aliq18 = 0, modelo55 = 0, mg = 0;

    // Seeds the register in dependency order: the city before the parameter naming it, the CFOPs
    // and the rate before the CST row that stores their ids. The settings at the end are the
    // common starting point; a test that needs another behaviour overwrites a parameter, sometimes
    // while the window is already open.
    JanelaNotaFiscal()
    {
        mg = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        a.executa(QStringLiteral("UPDATE CLF_ESTADO SET ALIQ_INTERNA = 18, ALIQ_EXTERNA = 12 WHERE SIGLA = 'MG'"));
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'BELO HORIZONTE', 'MG')"), {mg});
        a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QString::number(mg));
        int cod = 0;
        // All four CFOPs are inserted, but only the ids of 5102 and 1102 are kept in members. A
        // test that needs the out-of-state purchase CFOP looks 2102 up by its text. Only the first
        // pair spells out its type; the other braces are converted to it.
        for (const auto& [cfop, natureza] : {std::pair{"5102", "VENDA"}, {"6102", "VENDA FORA"}, {"1102", "COMPRA"}, {"2102", "COMPRA FORA"}}) {
            cod = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
            a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, ?, ?)"),
                      {cod, QLatin1String(cfop), QLatin1String(natureza)});
            // The loop variable is a plain character pointer, so both sides are wrapped to compare
            // the text and not the addresses.
            if (QLatin1String(cfop) == QLatin1String("5102")) cfop5102 = cod;
            if (QLatin1String(cfop) == QLatin1String("1102")) cfop1102 = cod;
        }
        aliq18 = a.sys.NovoCodigo(QStringLiteral("CODALIQUOTA"));
        a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA, ABREVIACAO) VALUES (?, 'DEZOITO', 18, '18%')"), {aliq18});
        // CST 000 carries the in-state CFOPs and the purchase rate, so it has to follow both
        // inserts. CST 060 below is written without them.
        a.executa(QStringLiteral("INSERT INTO EST_CST (CODCST, DESCRICAO, BASEICMS, CFOP_SAIDA_DENTRO, CFOP_ENTRADA_DENTRO, CODALIQUOTA_COMPRA) "
                                 "VALUES ('000', 'TRIBUTADA', 'S', ?, ?, ?)"),
                  {cfop5102, cfop1102, aliq18});
        a.executa(QStringLiteral("INSERT INTO EST_CST (CODCST, DESCRICAO, BASEICMS) VALUES ('060', 'ST', 'N')"));
        // There is no WHERE, so this reaches the products that exist at this moment, the pen and
        // the notebook among them. A product that a test creates later is not touched by it and
        // does not get the 18 % rate or CST 000 from here.
        a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODALIQUOTA = ?, CODCST = '000'"), {aliq18});
        modelo55 = a.sys.NovoCodigo(QStringLiteral("CODMODELONF"));
        a.executa(QStringLiteral("INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (?, '55 - NF-e', '55')"), {modelo55});
        // The supplier gets one new id for both ID_CLIFOR and CODCF, plus its legal-entity row. No
        // address or city is recorded, which matters to the tests that receive a note from a
        // purchase order: they must set the out-of-state entry CFOP.
        forn = a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'F', 'J', 'DISTRIBUIDORA NORTE')"),
                  {forn, forn});
        a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR) VALUES (?)"), {forn});
        a.parametro(QStringLiteral("ES_TIPO_NF_SAIDA"), QString::number(tipoSaida));
        a.parametro(QStringLiteral("ES_NF_SAIDA_SEQ"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("ES_SOMA_ICMS"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
        a.parametro(QStringLiteral("ES_CFOP_SAI_DENTRO"), QString::number(cfop5102));
        a.parametro(QStringLiteral("ES_CFOP_ENT_DENTRO"), QString::number(cfop1102));
        a.parametro(QStringLiteral("ES_TESTA_LOC"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("GE_NF_FORMULARIO"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("SIM"));
    }

    // Opens the invoice window for a direction on a note (0: a new one) and runs `passos` in it.
    void janela(const QString& tipo, int id, std::function<void(Tela&)> passos)
    {
        // The script is queued before the window is opened, because the modal call below does not
        // come back until the window is done. It holds `passos` by reference, which is sound only
        // because it runs inside that call, before this method returns.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            Tela::processa();
            passos(t);
        }));
        TformNotaFiscalCadastro j(nullptr);
        // Direction and note id are both set before the window is shown: "C" is used for outgoing
        // notes and "F" for incoming ones, and id 0 makes the window start a new note by itself.
        j.SetTipoCliFor(tipo);
        j.IdMovimento = id;
        Dialogos::Modal(j);
    }
    // A goods row typed in the editor: code or description, quantity, then "Ok".
    static void linha(Tela& t, const QString& codigo, const QString& descricao, const QString& quantidade, const QString& valor = {})
    {
        if (!codigo.isEmpty()) t.digita(QStringLiteral("edtCodigo"), codigo);
        else t.digita(QStringLiteral("dbeProduto3"), descricao);
        t.digita(QStringLiteral("dbeQtdeProduto"), quantidade);
        if (!valor.isEmpty()) t.digita(QStringLiteral("dbeValorProduto"), valor);
        // The focus moves walk out of the quantity and value boxes before the row is saved, so
        // that whatever those boxes do on being left has happened by then.
        t.foca(QStringLiteral("dblCST"));
        t.foca(QStringLiteral("dbeBaseICMS2"));
        t.clica(QStringLiteral("btnSalvarProd"));
    }
    // An incoming note received from a purchase order of `quantidade` notebooks at 10,00: open, with its goods.
    int notaRecebida(const QString& numeroPedido, const QString& numeroNota, double quantidade)
    {
        const int pedido = a.sys.NovoCodigo(QStringLiteral("CODPEDIDO"));
        a.executa(QStringLiteral("INSERT INTO ENT_PEDIDO (CODPEDIDO, ID_CLIFOR, NUMERO, DTPEDIDO, DTPREVISAO, SITUACAO, CODTIPOFRETE, "
                                 "VALORFRETE, DESCONTO, DESPESA, TOTAL) VALUES (?, ?, ?, CURRENT_DATE, CURRENT_DATE, 0, 2, 0, 0, 0, ?)"),
                  {pedido, forn, numeroPedido, quantidade * 10});
        // ATENDIDO gets the same figure as QUANTIDADE, so the whole ordered amount is received: an
        // order of 10 shows up later as 100,00 of goods on the note.
        a.executa(QStringLiteral("INSERT INTO ENT_ITENSPEDIDO (CODITENSPEDIDO, CODPEDIDO, TIPO, ID_MERCADORIA, QUANTIDADE, VALOR, ATENDIDO) "
                                 "VALUES (?, ?, 'C', ?, ?, 10, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODITENSPEDIDO")), pedido, caderno, quantidade, quantidade});
        RegrasPedido::Recebimento r;
        r.codPedido = pedido;
        r.numeroNota = numeroNota;
        r.chegada = DataServidor();
        r.desdobra = false;
        return RegrasPedido::RecebePedido(r).idMovimento;
    }
    // The highest movement id below 9999998; ids from there up are left out. It identifies a note
    // only while nothing newer has been stored, so call it right after the save in question. It
    // works inside a window script too, once the note has been written.
    int ultimaNota() { return a.valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO < 9999998")).toInt(); }
};

// One outgoing note from typing to deletion. The same window object fills, saves and closes the
// note; after that the tables are read directly, so the test separates what the screen shows from
// what was stored. The note number is followed the whole way: preset, stored, given back by the
// delete, and given back again by a cancelled new note.
TEST_F(JanelaNotaFiscal, SaidaComMercadoriasTotaisCancelarEExcluir)
{
    // Reading the counter here does not use the number up: the window opened next presets this
    // same number, and the checks after the delete and after Cancel expect to read it again.
    const int numero = a.sys.PegaCodigo(QStringLiteral("CODNOTAFISCAL"));
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        // New: an outgoing note with its number, kind and CFOP preset once the customer is chosen.
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        // The number is shown with six digits and leading zeros, so 1 would read 000001. The
        // stored NUMERO is compared in the same form further down.
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(t.texto(QStringLiteral("dblTipoLan")), QStringLiteral("VENDA NF"));
        t.digita(QStringLiteral("dbSerie"), QStringLiteral("1"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MERCADO"));
        // Leaving the customer box is what completes the party and presets the CFOP, and the
        // series typed as 1 has become 001. Checking any of these before the focus moves would
        // read the raw typed text.
        t.foca(QStringLiteral("dbeFatura"));
        EXPECT_EQ(t.texto(QStringLiteral("dbSerie")), QStringLiteral("001"));
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("MERCADO CENTRAL"));
        // This is the CFOP whose id the fixture put in ES_CFOP_SAI_DENTRO; its nature text comes
        // along from the ENS_CFOP row.
        EXPECT_EQ(t.texto(QStringLiteral("dblkcbCFOP")), QStringLiteral("5102"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNaturezaOP")), QStringLiteral("VENDA"));

        // Goods: by code, then by the beginning of the description; the next row starts by itself.
        t.tecla(Qt::Key_2, Qt::AltModifier);
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
        // While a goods row is being edited the note itself cannot be saved. The button comes back
        // only after the row editor is left.
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        linha(t, QString::number(caneta), {}, QStringLiteral("4"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QString());   // the next row
        EXPECT_TRUE(t.visivel(QStringLiteral("pnProdutos")));
        linha(t, {}, QStringLiteral("CADER"), QStringLiteral("2"));
        // Saving a row opens the next one, so after the second row an empty third one is waiting.
        // Escape drops it, which is why the grid holds two rows and not three.
        t.tecla(Qt::Key_Escape);
        EXPECT_FALSE(t.visivel(QStringLiteral("pnProdutos")));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")),
                  (QStringList{QStringLiteral("CANETA AZUL"), QStringLiteral("CADERNO UNIVERSITARIO")}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("CFOP")), (QStringList{QStringLiteral("5102"), QStringLiteral("5102")}));
        // 4 pens at 2,50 make 10,00 and 2 notebooks at 20,00 make 40,00. With base 50,00 at 18 %
        // the tax is 9,00 (1,80 + 7,20).
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Base ICMS")),
                  (QStringList{QStringLiteral("10,00"), QStringLiteral("40,00")}));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalProdutos")), QStringLiteral("50,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeBaseICMS")), QStringLiteral("50,00"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValorICMS")), QStringLiteral("9,00"));
        // The label adds up the rows by itself, next to the note's own base and tax boxes, so an
        // agreement of both shows that the totals were carried from the rows to the note.
        EXPECT_EQ(t.texto(QStringLiteral("lIcmsItens")), QStringLiteral("Base icms nos ítens: 50,00  Vlr Icms: 9,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lValorBruto")), QStringLiteral("Qt.total: 6,00   VB: 50,00"));

        // Freight 7,50 enters the conference total; Save sets the total to it.
        t.tecla(Qt::Key_1, Qt::AltModifier);
        t.digita(QStringLiteral("dbeFrete"), QStringLiteral("7,50"));
        t.foca(QStringLiteral("dbeSeguro"));
        // 50,00 of goods plus 7,50 of freight. The total box was not typed in, so Save can take
        // 57,50 over without asking anything; a typed total that differs is covered by the
        // incoming note test.
        EXPECT_EQ(t.texto(QStringLiteral("lConferencia")), QStringLiteral("Valor da Conferência: 57,50"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Alterar")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("57,50"));
        EXPECT_TRUE(t.janela()->windowTitle().endsWith(QStringLiteral(" - MERCADO CENTRAL")));
        t.tecla(Qt::Key_Escape);
    });
    const int id = ultimaNota();
    // One row of text pins the header and the fiscal half of the note together. TIPO 1 marks the
    // outgoing direction, the ICMS base is still 50.00 because the freight did not enter it, and
    // the amounts come back with the scale of their columns.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT M.TIPO || '|' || TRIM(M.NUMERO) || '|' || M.CODTIPONOTA || '|' || M.ID_CLIFOR || '|' || "
                                     "M.VALORMERCADORIAS || '|' || M.VALORNOTA || '|' || N.SERIE || '|' || N.CODCFOP || '|' || N.BASECALCICM || "
                                     "'|' || N.VALORICM || '|' || N.VALORFRETE FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL N ON "
                                     "N.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("1|%1|%2|%3|50.00|57.50|001|%4|50.00|9.00|7.50")
                  .arg(numero, 6, 10, QLatin1Char('0'))
                  .arg(tipoSaida)
                  .arg(cli)
                  .arg(cfop5102));
    // LIST has no order of its own, so the rows are sorted in the inner select first. The same
    // pattern is used wherever several rows are compared as one text.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || 'x' || CAST(QUANTIDADE AS INTEGER) || '=' || VALORTOTAL || '/' || CODCST, ' ') "
                                     "FROM (SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {id}),
              QStringLiteral("%1x4=10.00/000 %2x2=40.00/000").arg(caneta).arg(caderno));
    // The price snapshot of each product the note brought.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PRECOVENDA || '|' || VALORMERCADORIANF || '|' || QUANTIDADENF FROM ENS_MOVIMENTO_PRECOMERC "
                                     "WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                      {id, caderno}),
              QStringLiteral("20.00|20.00000|2.00000"));

    // "Excluir": confirmed, STATUS "E" with its audit, the last number given back.
    a.dialogos.responde(Dialogos::Resposta::Sim);
    // The Yes is queued before the window opens because the question is raised inside the click on
    // the button, when the script has no chance to answer it.
    janela(QStringLiteral("C"), id, [&](Tela& t) {
        t.clica(QStringLiteral("Excluir"));
        t.tecla(Qt::Key_Escape);
    });
    // The movement row stays in the table: deleting marks it with "E" and leaves one audit row
    // under the table mark MOV.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("E"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ?"), {id}).toInt(), 1);
    // The deleted note held the last number drawn, so the counter goes back and offers it again.
    EXPECT_EQ(a.sys.PegaCodigo(QStringLiteral("CODNOTAFISCAL")), numero);
    // A new note drawn and abandoned gives its number back.
    a.dialogos.responde(Dialogos::Resposta::Sim);
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')));
        t.clica(QStringLiteral("Cancelar"));
        // After Cancel the window shows no note, hence the empty number box; the counter itself is
        // checked once the window has closed.
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QString());
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.sys.PegaCodigo(QStringLiteral("CODNOTAFISCAL")), numero);

    // An answer that no question consumed would still be queued here, so this also proves that the
    // expected confirmations really came up.
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// Two refusals in one window: deleting an authorised document, and typing a number that another
// note of the same model already has. The note is written straight into the tables, since only its
// status, number and model matter here.
TEST_F(JanelaNotaFiscal, AutorizadaNaoSeExcluiENumeroRepetido)
{
    const int id = a.nota(tipoSaida, cli, 10);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000777' WHERE ID_MOVIMENTO = ?"), {id});
    // The model is filled in because the repeated-number test works within a model; status A is
    // what the delete is refused for.
    a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODMODELONF, CODCFOP, STATUS_NFE_NFCE) VALUES (?, ?, ?, 'A')"),
              {id, modelo55, cfop5102});
    janela(QStringLiteral("C"), id, [&](Tela& t) {
        t.clica(QStringLiteral("Excluir"));   // refused before any question
        EXPECT_EQ(a.dialogos.textos().last(),
                  QStringLiteral("Documento NFe/NFCe com status de Autorizado, não é possível efetuar a exclusão!"));
        // Another note with the same number of the same model.
        a.parametro(QStringLiteral("ES_NF_SAIDA_SEQ"), QStringLiteral("NÃO"));
        // With ES_NF_SAIDA_SEQ switched off the user types the number of a new outgoing note. The
        // setting was changed with the window already open, so it takes effect with this click on
        // New.
        t.clica(QStringLiteral("Novo"));
        // The model comes before the number, because the check made on leaving the number box
        // compares within that model and names it in the message. The repeated number is then
        // wiped from the box.
        t.escolhe(QStringLiteral("dblMod"), QStringLiteral("55 - NF-e"));
        t.digita(QStringLiteral("dbeNumero"), QStringLiteral("000777"));
        t.foca(QStringLiteral("dbeDataEmissao"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Número \"000777\" repetido para o modelo \"55 - NF-e\" !"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNumero")), QString());
        // The Yes is for the confirmation of Cancel, needed because New has put the window in
        // editing.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Cancelar"));
        t.tecla(Qt::Key_Escape);
    });
    // An untouched STATUS reads as empty text, so this says that the refused delete did not mark
    // the note.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QString());
}

// A saved outgoing note: the service orders it bills, the buyer panel, the party box looking up
// suppliers when asked, the freight row from the goods popup, the paid instalment that blocks
// the delete and opens the note's accounts, and the warning of documents not sent on New.
TEST_F(JanelaNotaFiscal, OrdensCompradorFiltroFreteParcelaQuitadaEPendentes)
{
    // The helper's note is only a movement of the sale kind; the updates and the insert that
    // follow make it an outgoing invoice with its fiscal row. Status N leaves it waiting to be
    // sent, which is what the new note at the end of the test is warned about.
    const int id = a.nota(tipoSaida, cli, 10);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000130', COMPRADOR = 'JOAO' WHERE ID_MOVIMENTO = ?"), {id});
    a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, STATUS_NFE_NFCE) VALUES (?, ?, 'N')"), {id, cfop5102});
    // Linked in the order 121, 120 on purpose: the label is expected as 000121/000120, so it
    // follows the links and does not sort the numbers.
    for (const char* numero : {"000121", "000120"}) {
        const int os = a.nota(tipoSaida, cli, 5);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = ? WHERE ID_MOVIMENTO = ?"), {QLatin1String(numero), os});
        a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL_OS (ID_MOVIMENTO, ID_MOVIMENTO_OS) VALUES (?, ?)"), {id, os});
    }
    // The freight product is made after the fixture's update of rate and CST, so the row created
    // from it gets its fiscal data from the boxes of the freight panel. The parameter below tells
    // the window which product freight is recorded under.
    const int frete = a.mercadoria(QStringLiteral("FRETE"), 0);
    a.parametro(QStringLiteral("EM_MERC_PADRAO_FRETE"), QString::number(frete));
    a.parametro(QStringLiteral("ES_NF_COMPLEMENTO"), QStringLiteral("SIM"));
    // A paid account tied to this note; it is what turns the delete into a refusal near the end.
    a.conta(cli, id, 10, QDate::currentDate());   // paid
    janela(QStringLiteral("C"), id, [&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("lNV")), QStringLiteral("NV: 000121/000120"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnComprador")));
        EXPECT_EQ(t.texto(QStringLiteral("Comprador:")), QStringLiteral("JOAO"));

        // "Filtrar": the party box of an outgoing note finds a supplier.
        t.clica(QStringLiteral("Alterar"));
        // Picks the second choice of the "Filtrar:" question, queued before the button that raises
        // it. The label then changes to the supplier's, and the same box searches suppliers
        // although the note is outgoing.
        a.dialogos.escolhe(2);
        t.clica(QStringLiteral("btnBusca"));
        EXPECT_EQ(a.dialogos.mensagens().last().texto, QStringLiteral("Filtrar:"));
        EXPECT_EQ(t.texto(QStringLiteral("lblCli")), QStringLiteral("Nome do fornecedor"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("DISTRIB"));
        t.foca(QStringLiteral("dbeFatura"));
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("DISTRIBUIDORA NORTE"));
        // The supplier was only a trial of the search, so the change is cancelled and the note
        // keeps its customer for the steps that follow.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Cancelar"));

        // "Informar Dados Frete": a value is required; then one freight row joins the goods.
        t.tecla(Qt::Key_2, Qt::AltModifier);
        // The popup is requested the way the mouse does it: the event goes to the viewport, which
        // is the widget that receives mouse and context events in a Qt item view, and it needs the
        // screen position as well as the local one.
        QWidget* vp = t.widget<QTableView>(QStringLiteral("dbgProdutos"))->viewport();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, vp->rect().center(), vp->mapToGlobal(vp->rect().center()));
        QApplication::sendEvent(vp, &menu);
        auto* pm = t.widget<QMenu>(QStringLiteral("pmProdutos"));
        // A fatal assertion inside a script leaves only the script's lambda, so the steps after it
        // are skipped while the body of the test carries on. It is used where the next lines would
        // otherwise work on a menu or panel that is not there.
        ASSERT_TRUE(pm->isVisible());
        // Clicks the entry at its place in the open menu and does not just trigger the action, so
        // an entry that is hidden or disabled would not pass unnoticed.
        QTest::mouseClick(pm, Qt::LeftButton, Qt::NoModifier, pm->actionGeometry(pm->findChild<QAction*>(QStringLiteral("C1"))).center());
        Tela::processa();
        ASSERT_TRUE(t.visivel(QStringLiteral("gbFrete")));
        EXPECT_EQ(t.texto(QStringLiteral("lProdutoFrete")), QStringLiteral("FRETE"));
        t.escolhe(QStringLiteral("cbCstFrete"), QStringLiteral("000"));
        t.escolhe(QStringLiteral("cbAliquotaFrete"), QStringLiteral("18%"));
        t.escolhe(QStringLiteral("cbCfopFrete"), QStringLiteral("5102"));
        // The first confirmation is made without a value to get the refusal; the panel stays open
        // with its three choices, and only value and base have to be typed for the second attempt.
        t.clica(QStringLiteral("btnConfirmaFrete"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe um Valor para a operação"));
        t.digita(QStringLiteral("eValorFrete"), QStringLiteral("12,50"));
        t.digita(QStringLiteral("eBaseFrete"), QStringLiteral("12,50"));
        t.clica(QStringLiteral("btnConfirmaFrete"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Detalhe de frete vinculado ao lançamento com sucesso"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbFrete")));
        // The helper created the note without goods, so the freight row is the only one in the
        // grid.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")), QStringList{QStringLiteral("FRETE")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Total")), QStringList{QStringLiteral("12,50")});

        // "Excluir" with a paid instalment: Yes opens the accounts register on the note's instalments.
        int linhasContas = -1;
        a.dialogos.responde(Dialogos::Resposta::Sim);
        // The accounts window opens from inside the delete, so its script is queued next to the
        // Yes. The row count starts at -1, which tells an accounts window that never opened from
        // one that opened empty.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& contas) {
            Tela::processa();
            linhasContas = contas.linhas(QStringLiteral("dbgConta"));
            contas.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("Excluir"));
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Existe parcela quitada nesta nota!!!")));
        EXPECT_EQ(linhasContas, 1);
        t.tecla(Qt::Key_Escape);
    });
    // Confirms that it was the accounts register, and not some other window, that consumed the
    // script.
    EXPECT_TRUE(a.dialogos.janelas().contains(QStringLiteral("formContaCadastro")));
    // COALESCE makes an empty status visible as a dash: the note with a paid instalment was not
    // marked as deleted.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(STATUS, '-') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("-"));
    // The freight row is in the table although Save was not pressed after it was confirmed, so
    // confirming the panel writes it at once. It is an ordinary goods row (type M) with quantity 1
    // and the CST, rate and CFOP chosen in the panel.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ID_MERCADORIA || '|' || CAST(QUANTIDADE AS INTEGER) || '|' || VALORTOTAL || '|' || BASEICMS || '|' || "
                                     "CODCST || '|' || CODALIQUOTA || '|' || CODCFOP || '|' || TIPO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("%1|1|12.50|12.50|000|%2|%3|M").arg(frete).arg(aliq18).arg(cfop5102));

    // New while a document waits to be sent: the warning, and New goes on.
    a.dialogos.responde(Dialogos::Resposta::Sim);
    // A single Yes is queued for the warning and the Cancel together; with no answers left over at
    // the end, the warning does not use one up and does not stop the new note.
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("ATENÇÃO - Existe documento fiscal não enviado - ATENÇÃO")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        t.clica(QStringLiteral("Cancelar"));
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// An incoming note with a typed total, followed by the cost arithmetic in three stages: saving
// changes no product, the simulation only shows figures in the grid, and the update in closing
// mode writes them. The notebook is the only product on the note.
TEST_F(JanelaNotaFiscal, EntradaComTotalDigitadoECustos)
{
    a.parametro(QStringLiteral("ES_ATU_CUSTO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("ES_PRVENDA_REAJ"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("ES_PRBASE_MARKUP"), QStringLiteral("1"));
    a.parametro(QStringLiteral("GE_CASAS_PC"), QStringLiteral("2"));
    // Known starting figures, so each later value can be traced: cost 12, sale price 30 and a
    // markup of 50 %.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET MARKUP = 50, PRECOCUSTO = 12, PRECOVENDA = 30 WHERE ID_MERCADORIA = ?"), {caderno});
    // 50 notebooks in stock at 12; the note brings 10 at 10 with freight 10: cost 11, average (11 × 10 + 12 × 50) / 60.
    a.dialogos.escolhe(1);   // "IMPORTANTE!"
    janela(QStringLiteral("F"), 0, [&](Tela& t) {
        EXPECT_EQ(a.dialogos.mensagens().last().titulo, QStringLiteral("IMPORTANTE!"));
        EXPECT_TRUE(t.texto(QStringLiteral("lblCli")).contains(QStringLiteral("Fornecedor")));
        // Unlike the outgoing window, nothing presets the kind here, and the number is the
        // supplier's own, so both are typed. The number is stored as typed, 4521, without leading
        // zeros.
        t.escolhe(QStringLiteral("dblTipoLan"), QStringLiteral("COMPRA"));
        t.digita(QStringLiteral("dbeNumero"), QStringLiteral("4521"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("DISTRIB"));
        t.foca(QStringLiteral("dbeFatura"));
        EXPECT_EQ(t.texto(QStringLiteral("dblkcbCFOP")), QStringLiteral("1102"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        t.clica(QStringLiteral("sbGridInsereProd"));
        // The unit value is passed as well, because a purchase is entered at the supplier's price:
        // 10 x 10,00 = 100,00, and not at the product's sale price.
        linha(t, QString::number(caderno), {}, QStringLiteral("10"), QStringLiteral("10"));
        t.tecla(Qt::Key_Escape);
        t.tecla(Qt::Key_1, Qt::AltModifier);
        t.digita(QStringLiteral("dbeFrete"), QStringLiteral("10"));
        // One unit more than the 100,00 of goods plus 10,00 of freight, to force the question
        // about the total.
        t.digita(QStringLiteral("dbeTotalNota"), QStringLiteral("111"));
        t.foca(QStringLiteral("dbeSeguro"));
        // The typed total differs from the conference total (110): No keeps the note in editing.
        a.dialogos.responde(Dialogos::Resposta::Nao);
        // The queued No refuses to save with the difference, so the window stays in editing and
        // the total can be corrected.
        t.clica(QStringLiteral("Salvar"));
        const QString aviso = a.dialogos.textos().last();
        // The text uses carriage returns as line breaks. It is compared in two pieces, the opening
        // words and the pair of amounts, so the wording between them is not pinned.
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("A soma dos valores que formam o Total desta Nota Fiscal não\r")));
        EXPECT_TRUE(aviso.contains(QStringLiteral("Valor Informado no Total da Nota: 111,00\rValor da Conferência: 110,00")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        t.digita(QStringLiteral("dbeTotalNota"), QStringLiteral("110"));
        t.foca(QStringLiteral("dbeSeguro"));
        // With 110 typed the two totals agree, no question comes up and the note is stored without
        // a queued answer.
        t.clica(QStringLiteral("Salvar"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        // The simulation shows the new cost and price beside each row and changes no product.
        t.clica(QStringLiteral("Alterar"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        t.clica(QStringLiteral("sbSimulaCusto"));
        // `value(0)` gives an empty text when the column has no rows or is absent, so the check
        // does not depend on whether the column exists while the simulation is off.
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("PC Simul.")).value(0).isEmpty());   // not offered
        a.parametro(QStringLiteral("ES_TRABALHA_SIMULADO"), QStringLiteral("SIM"));
        t.clica(QStringLiteral("sbSimulaCusto"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Simulação realizada com sucesso!"));
        // The freight is spread over the quantity: (100 + 10) / 10 = 11,00. The sale price is the
        // markup over that cost, 11,00 x 1.5 = 16,50.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("PC Simul.")), QStringList{QStringLiteral("11,00")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("PV Simul.")), QStringList{QStringLiteral("16,50")});
        a.dialogos.responde(Dialogos::Resposta::Sim);
        // Cancel ends the editing in which the simulation was shown; the product's figures are
        // checked against the table below.
        t.clica(QStringLiteral("Cancelar"));
        t.tecla(Qt::Key_Escape);
    });
    // No other note has been stored since, so the highest id is still the purchase saved above.
    const int id = ultimaNota();
    // A note that keeps the products' costs is not simulated.
    a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET ALTERARPRECOS = 1 WHERE ID_MOVIMENTO = ?"), {id});
    janela(QStringLiteral("F"), id, [&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        // Here the simulation setting is still on, so the refusal comes from the note's
        // ALTERARPRECOS and not from the parameter.
        t.clica(QStringLiteral("sbSimulaCusto"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Simulação não pode ser realizada!\r\rOpção: Alterar todos os custos = 'Não'"));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Cancelar"));
        t.tecla(Qt::Key_Escape);
    });
    // Put back to 0 before the cost update, since 1 marks a note that leaves the products' costs
    // as they are.
    a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET ALTERARPRECOS = 0 WHERE ID_MOVIMENTO = ?"), {id});
    // TIPO 2 marks the incoming direction, and the stored total is the corrected one.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO || '|' || TRIM(NUMERO) || '|' || VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}),
              QStringLiteral("2|4521|110.00"));
    // Neither the save nor the simulation has touched the product: it still has the cost of 12 and
    // the price of 30 set at the start.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PRECOCUSTO || '|' || PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {caderno}),
              QStringLiteral("12.00000000|30.00"));

    // Closing mode: the product takes the note's cost and the balance-weighted average, and the
    // sale price from its markup over the cost. The stock re-computation ran before (the note counts).
    ReprocessaSaldoMercadoria(caderno);
    // The rules object is used without a window here. It has to load the note before the update,
    // which works on the goods of the loaded note.
    NotaFiscal nota(QStringLiteral("F"));
    nota.Carrega(id);
    nota.AtualizaCustosMercadorias(false);
    // Cost 11 from the note with its freight, purchase price 10 without it, and sale price 11 x
    // 1.5 = 16.50. The average is (11 x 10 + 12 x 50) / 60 = 11.8333, kept as 11.83. The 60
    // already includes the 10 of this note, hence the stock computation before this step.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PRECOCUSTO || '|' || PRECOMEDIO || '|' || PRECOCOMPRA || '|' || PRECOVENDA || '|' || "
                                     "PRECOINVENTARIO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                      {caderno}),
              QStringLiteral("11.00000000|11.83000000|10.00000000|16.50|11.00"));
}

// A purchase received from its order is an open incoming note with its goods: the search lists it,
// the user types the supplier's total and closes it; the stock moves at once, the costs follow and
// the payables are offered; "Ativar" undoes the closing and brings the balances up to date again.
TEST_F(JanelaNotaFiscal, EntradaRecebidaEncerradaEAtivada)
{
    a.parametro(QStringLiteral("ES_ATU_CUSTO"), QStringLiteral("SIM"));
    // the supplier has no address: a supplier from outside the state
    a.parametro(QStringLiteral("ES_CFOP_ENT_FORA"), a.texto(QStringLiteral("SELECT CODCFOP FROM ENS_CFOP WHERE CFOP = '2102'")));
    // The order leaves the note open and with goods but without a total, which the first attempt
    // at closing below depends on.
    const int id = notaRecebida(QStringLiteral("77"), QStringLiteral("5501"), 10);
    ASSERT_GT(id, 0);
    ASSERT_EQ(a.saldo(caderno), 50);   // the receipt leaves the balances to the closing

    // Stands in for the stock window, which does its work from a timer: the script calls the
    // timer's method directly and does not wait for it. The title is checked first because the
    // cast to the form's class is valid only for that window. The script is queued twice, for
    // closing and for re-opening.
    auto baixaEstoque = Tela::roteiro([](Tela& b) {
        EXPECT_EQ(b.janela()->windowTitle(), QStringLiteral("Baixar Estoque"));
        static_cast<TformEstoqueReprocessaSaldo*>(b.janela())->TimerTimer();
    });
    // Receives what the invoice hands to the payables window. It lives outside the scripts so that
    // it can be checked after the windows have closed.
    struct {
        QString tipo, documento;
        int movimento = 0;
        double valor = 0;
    } parcelas;
    TformNotaFiscalBusca busca(QStringLiteral("E"));
    busca.show();
    Tela b(&busca);
    EXPECT_EQ(b.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), QStringList{QStringLiteral("5501")});
    // Queued now, but it runs only when the search opens the note, at the click on "btnVisualizar"
    // further down. Everything up to the Escape happens inside that click.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("DISTRIBUIDORA NORTE"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalProdutos")), QStringLiteral("100,00"));
        // Without the supplier's total the note cannot be closed.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnEncerrar"));
        // The Yes confirmed the closing, and the missing total then stopped it. The note stays
        // open, so it can be changed in the next step.
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota não possui valor!"));
        t.clica(QStringLiteral("Alterar"));
        // Equal to the goods (10 x 10,00), so Save does not ask about a difference.
        t.digita(QStringLiteral("dbeTotalNota"), QStringLiteral("100"));
        t.foca(QStringLiteral("dbeSeguro"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnEncerrar")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnAtivar")));

        // Closed: the stock window runs, costs are updated, the payables are created for the note.
        a.dialogos.responde(Dialogos::Resposta::Sim).naJanela(baixaEstoque);
        // Answers and windows are queued in the order in which the closing meets them: the closing
        // question, the stock window, the offer of payables, the payables window. This last
        // handler only copies the values the form was opened with and presses nothing in it.
        a.dialogos.responde(Dialogos::Resposta::Sim).naJanela([&](QDialog& d) {
            auto& c = static_cast<TformContaInclui&>(d);
            parcelas = {c.GetTipoConta(), c.Documento, c.IdMovimento, c.ValorNota.toDouble()};
            return 0;
        });
        t.clica(QStringLiteral("btnEncerrar"));
        // The closing date is the server's date, so the expectation asks the same source and not
        // the local clock.
        EXPECT_EQ(t.texto(QStringLiteral("dbeDtFecha")), DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnEncerrar")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Alterar")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnAtivar")));
        // 50 in stock plus the 10 received. With no freight the new cost is simply 100 / 10 = 10.
        EXPECT_EQ(a.saldo(caderno), 60);
        EXPECT_EQ(a.valor(QStringLiteral("SELECT PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {caderno}).toDouble(), 10);

        // Re-opening: the note is open again and the balances are brought up to date.
        a.dialogos.responde(Dialogos::Resposta::Sim).naJanela(baixaEstoque);
        // Re-opening asks for confirmation and runs the stock window again, so it needs its own
        // pair of answer and window script.
        t.clica(QStringLiteral("btnAtivar"));
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Nota Encerrada!!!\r\rPara modificá-la")));
        // An empty masked date shows its blanks, which is how the tests tell an open note from a
        // closed one.
        EXPECT_EQ(t.texto(QStringLiteral("dbeDtFecha")), QStringLiteral("__/__/____"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnEncerrar")));
        // One run for the closing and one for the re-opening.
        EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formEstoqueReprocessaSaldo")), 2);
        t.tecla(Qt::Key_Escape);
    }));
    // Opens the listed note and runs the whole script queued above; the lines after this see its
    // final state.
    b.clica(QStringLiteral("btnVisualizar"));
    // P is the payable side; the document is the supplier's number, and the amount is the total
    // that was typed, handed over with the note's id so the instalments can be tied to it.
    EXPECT_EQ(parcelas.tipo, QStringLiteral("P"));
    EXPECT_EQ(parcelas.documento, QStringLiteral("5501"));
    EXPECT_EQ(parcelas.movimento, id);
    EXPECT_EQ(parcelas.valor, 100);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The search shows it open again.
    EXPECT_EQ(b.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), QStringList{QStringLiteral("5501")});
}

// An incoming note received from its order: closing puts its goods in the label batch with the
// stock, re-opening takes them out; "Cancelar NF" turns the kind into the cancelled one and back
// into the kind it had; the partial change edits a closed note's kind and moves the stock.
TEST_F(JanelaNotaFiscal, EncerramentoEtiquetasCancelamentoEParcial)
{
    a.parametro(QStringLiteral("ES_ETIQ_PROD_ACUM"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("ES_CFOP_ENT_FORA"), a.texto(QStringLiteral("SELECT CODCFOP FROM ENS_CFOP WHERE CFOP = '2102'")));
    // The cancelled kind must be registered and named in the parameter, because "Cancelar NF"
    // works by exchanging the note's kind for the one given there.
    const int cancelada = a.tipoNota(QStringLiteral("CANCELADA"), true);
    a.parametro(QStringLiteral("ES_NF_CANCELADA"), QString::number(cancelada));
    const int id = notaRecebida(QStringLiteral("78"), QStringLiteral("6601"), 2.5);
    ASSERT_GT(id, 0);
    // 25 is 2.5 x 10, so closing is not refused for a missing total. The emission goes 40 days
    // back because that always lands in an earlier month, whatever today's date is, and so brings
    // up the notice about the month.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 25, DTEMISSAO = DATEADD(-40 DAY TO CURRENT_DATE) WHERE ID_MOVIMENTO = ?"), {id});
    // A product already waiting for 3 labels.
    a.executa(QStringLiteral("INSERT INTO EST_ETIQUETAMERCADORIA (ID_MERCADORIA, QUANTIDADE, CODGRADE) VALUES (?, 3, 1)"), {caderno});
    // Gives the raw value, which the callers convert; read from the table each time, since the
    // label batch is not part of the note's window.
    const auto etiquetas = [&] {
        return a.valor(QStringLiteral("SELECT QUANTIDADE FROM EST_ETIQUETAMERCADORIA WHERE ID_MERCADORIA = ?"), {caderno});
    };
    // Reads the stored kind and not the box on screen, so the checks show that cancelling is
    // written at once, without Save.
    const auto tipo = [&] { return a.valor(QStringLiteral("SELECT CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(); };
    auto baixaEstoque = Tela::roteiro([](Tela& b) { static_cast<TformEstoqueReprocessaSaldo*>(b.janela())->TimerTimer(); });

    // Kept before anything is cancelled, to be able to tell that undoing brings back this very
    // kind and not a default one.
    const int original = tipo();
    janela(QStringLiteral("F"), id, [&](Tela& t) {
        // "Cancelar NF" on the open note: the month notice, the kind, and back to the kind it had.
        a.dialogos.responde(Dialogos::Resposta::Sim).naJanela(baixaEstoque);
        t.clica(QStringLiteral("btnCancelarNF"));
        // Searched among all the texts, because the notice is not the last thing shown during the
        // cancelling.
        EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Esta nota não pertence ao mês atual!\rSe as notas já estiverem na "
                                                                "contabilidade, verifique com\ro contador se é possível cancelá-la!")));
        EXPECT_EQ(tipo(), cancelada);
        EXPECT_EQ(t.texto(QStringLiteral("dblTipoLan")), QStringLiteral("CANCELADA"));
        a.dialogos.responde(Dialogos::Resposta::Sim).naJanela(baixaEstoque);
        // The same button undoes the cancellation when the note has the cancelled kind. Both
        // directions change what counts as stock, so each one runs the stock window.
        t.clica(QStringLiteral("btnCancelarNF"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota está cancelada! Desfazer Cancelamento?"));
        EXPECT_EQ(tipo(), original);

        // Closed: stock, and 2 labels more (the whole part of 2.5); no instalments wanted.
        a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim).naJanela(baixaEstoque).responde(Dialogos::Resposta::Nao);
        // The queued answers follow the order of the questions: Yes to closing, Yes to the labels,
        // the stock window, and No to the instalments.
        t.clica(QStringLiteral("btnEncerrar"));
        EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Lançar as mercadorias desta Nota no lote para\remissão de Etiquetas?")));
        // The stock takes the full fraction, 50 + 2.5 = 52.5, while the labels take whole pieces
        // only: 3 waiting + 2 = 5.
        EXPECT_EQ(a.saldo(caderno), 52.5);
        EXPECT_EQ(etiquetas().toInt(), 5);
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnCancelarNF")));

        // The partial change of a closed note: the kind changes, the totals stay locked.
        t.clica(QStringLiteral("btnAltParcial"));
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Será permitido a alteração de apenas alguns campos!")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Salvar")));
        // A closed note is edited only in part: Save is on, but the boxes that would change its
        // amounts or billing stay locked.
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbeTotalNota")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbeFatura")));
        // Its goods popup changes a row's CFOP in place: stored at once, the note still closed.
        t.tecla(Qt::Key_2, Qt::AltModifier);
        // Opens the goods popup through the viewport, as the mouse would. During a partial change
        // the grid shows another menu, "pmParcial", with only two entries, so that the goods
        // themselves cannot be changed.
        QWidget* vp = t.widget<QTableView>(QStringLiteral("dbgProdutos"))->viewport();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, vp->rect().center(), vp->mapToGlobal(vp->rect().center()));
        QApplication::sendEvent(vp, &menu);
        auto* pm = t.widget<QMenu>(QStringLiteral("pmParcial"));
        ASSERT_TRUE(pm->isVisible());
        QStringList itensMenu;
        for (QAction* acao : pm->actions()) itensMenu << acao->text();
        EXPECT_EQ(itensMenu, (QStringList{QStringLiteral("Alterar CFOP/ICMS"), QStringLiteral("Cadastro da Mercadoria")}));
        // The row is picked before the action is used, since the CFOP box works on the current
        // row.
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        QTest::mouseClick(pm, Qt::LeftButton, Qt::NoModifier, pm->actionGeometry(pm->findChild<QAction*>(QStringLiteral("AlterarCFOPICMS"))).center());
        Tela::processa();
        ASSERT_TRUE(t.visivel(QStringLiteral("gbCFOP")));
        // The grid is locked while the box is open, so the row being changed cannot be swapped
        // underneath it.
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbgProdutos")));
        t.escolhe(QStringLiteral("dblCFOP2"), QStringLiteral("1102"));
        t.clica(QStringLiteral("BitBtn1"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbCFOP")));
        // Read before the note's Save is pressed, which shows that confirming the box has already
        // written the row.
        EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(C.CFOP) FROM ENS_ITENSMOVIMENTO I JOIN ENS_CFOP C ON C.CODCFOP = I.CODCFOP WHERE I.ID_MOVIMENTO = ?"),
                          {id}),
                  QStringLiteral("1102"));
        t.tecla(Qt::Key_1, Qt::AltModifier);
        t.escolhe(QStringLiteral("dblTipoLan"), QStringLiteral("CANCELADA"));
        // Only the stock window is queued: the message about the changed kind is a notice and
        // takes no answer.
        a.dialogos.naJanela(baixaEstoque);
        t.clica(QStringLiteral("Salvar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("O tipo de lançamento foi modificado e esta nota possui mercadorias!\r\rOs "
                                                             "saldos de estoque serão alterados!"));
        EXPECT_EQ(tipo(), cancelada);
        // The cancelled kind no longer moves stock, so the 2.5 received are taken off again: 52.5
        // - 2.5 = 50.
        EXPECT_EQ(a.saldo(caderno), 50);
        EXPECT_FALSE(t.texto(QStringLiteral("dbeDtFecha")).startsWith(QLatin1Char('_')));   // still closed

        // Re-opened: the labels go back to the 3 that were waiting, without a question about them.
        a.dialogos.responde(Dialogos::Resposta::Sim).naJanela(baixaEstoque);
        t.clica(QStringLiteral("btnAtivar"));
        // Exactly the 2 labels added by the closing come out of the batch, 5 - 2 = 3; the
        // product's older labels are left alone.
        EXPECT_EQ(etiquetas().toInt(), 3);
        EXPECT_EQ(t.texto(QStringLiteral("dbeDtFecha")), QStringLiteral("__/__/____"));
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// Saving a note whose payment condition or total changed discards its unpaid instalments (they
// are made again on closing); an unchanged note, or one with a paid instalment, keeps them.
TEST_F(JanelaNotaFiscal, ParcelasDescartadasQuandoCondicaoOuTotalMudam)
{
    // Two payment conditions with two instalments each, so a change from one to the other cannot
    // be told by the number of instalments.
    int cond[2] = {};
    for (int i = 0; i < 2; ++i) {
        cond[i] = a.sys.NovoCodigo(QStringLiteral("CODCONDICAOPAGAMENTO"));
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (?, ?, 2)"),
                  {cond[i], i == 0 ? QStringLiteral("30/60") : QStringLiteral("60/90")});
    }
    const int id = a.nota(tipoSaida, cli, 100);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', CODCONDICAOPAGAMENTO = ? WHERE ID_MOVIMENTO = ?"), {cond[0], id});
    // Written so that it works whether or not the fiscal row is there already; several tests set
    // up their notes this way.
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '001') MATCHING (ID_MOVIMENTO)"),
              {id, cfop5102});
    // Two open receivables of 50, due in 30 and 60 days, which together make the note's 100.
    for (int i = 1; i <= 2; ++i)
        a.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, ID_MOVIMENTO, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR) "
                                 "VALUES (?, ?, 'R', ?, ?, CURRENT_DATE, ?, 50)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_CONTA")), cli, id, QStringLiteral("1-%1").arg(i), QDate::currentDate().addDays(30 * i)});
    // The test for NULL is needed because comparing NULL with 'E' is not true in SQL, so a normal
    // account with no status would not be counted otherwise.
    const auto abertas = [&] {
        return a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR STATUS <> 'E')"), {id}).toInt();
    };
    TdmCNT cnt;
    // The bank and the instruction text are looked for again on the accounts and in the slip lot
    // further down, so both have to be registered before the window is used.
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (104, 'CAIXA', '104')"));
    a.parametro(QStringLiteral("CE_BANCO"), QStringLiteral("104"));
    a.parametro(QStringLiteral("CO_INSTRUCAO2"), QStringLiteral("NAO RECEBER APOS 30 DIAS"));
    // Value and due date of each instalment still in force, in the order they were created, so one
    // comparison shows both what was changed and what was left alone.
    const auto valores = [&] {
        QStringList v;
        QSqlQuery q = a.sys.Executa(QStringLiteral("SELECT VALOR, DTVENCIMENTO FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR "
                                                   "STATUS <> 'E') ORDER BY ID_CONTA"),
                                    {id});
        while (q.next()) v << QString::number(q.value(0).toDouble(), 'f', 2) + QLatin1Char('|') + q.value(1).toDate().toString(Qt::ISODate);
        return v;
    };
    const QString venc1 = QDate::currentDate().addDays(30).toString(Qt::ISODate), venc2 = QDate::currentDate().addDays(60).toString(Qt::ISODate);
    janela(QStringLiteral("C"), id, [&](Tela& t) {
        // The slip lot takes the open instalments once.
        t.abreAba(QStringLiteral("4 - Parcelas"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgContas"), QStringLiteral("Valor")), (QStringList{QStringLiteral("50,00"), QStringLiteral("50,00")}));
        EXPECT_EQ(t.texto(QStringLiteral("lVlNota")), QStringLiteral("100,00"));
        // The first choice puts the instalments in the lot; it is queued again below, where the
        // second attempt is refused because they are already there.
        a.dialogos.escolhe(1);
        t.clica(QStringLiteral("sbGridLote"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Contas inclusas no lote de emissão de boletas!"));
        // The join shows that the lot rows belong to this note, that its accounts received the
        // configured bank, and that the instruction text was copied to the slip.
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA WHERE "
                                         "C.ID_MOVIMENTO = ? AND C.CODBANCO = 104 AND L.INSTRUCAO2 = 'NAO RECEBER APOS 30 DIAS'"),
                          {id})
                      .toInt(),
                  2);
        a.dialogos.escolhe(1);
        t.clica(QStringLiteral("sbGridLote"));
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Operação não realizada!")));

        // The editor while the note is changed: a due date before the emission is refused, a value
        // changed asks where the difference goes.
        t.clica(QStringLiteral("Alterar"));
        // Queued here and run by the menu action below, which opens the instalment window over the
        // note being changed.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& e) {
            EXPECT_EQ(e.janela()->windowTitle(), QStringLiteral("Parcelas da Nota"));
            EXPECT_EQ(e.texto(QStringLiteral("lblTotal")), QStringLiteral("Total: R$ 100,00"));
            e.clicaCelula(QStringLiteral("dbgParcelas"), 0, QStringLiteral("Documento"));
            e.clica(QStringLiteral("btnAlterar"));
            // Far before the emission date. The row is picked and put in editing again after the
            // refusal, and the final comparison still finds the first due date 30 days from now.
            e.digitaNaCelula(QStringLiteral("dbgParcelas"), QStringLiteral("Vencimento"), QStringLiteral("01/01/2020"));
            e.tecla(Qt::Key_Return);
            e.clicaCelula(QStringLiteral("dbgParcelas"), 0, QStringLiteral("Documento"));
            e.clica(QStringLiteral("btnAlterar"));
            e.clicaCelula(QStringLiteral("dbgParcelas"), 0, QStringLiteral("Valor"));
            e.digitaNaCelula(QStringLiteral("dbgParcelas"), QStringLiteral("Valor"), QStringLiteral("70"));
            // Queued before Return, because accepting the changed value is what raises the
            // question. With 70 in the first row, the third choice puts the difference of 20 on
            // the last one: 50 - 20 = 30, and the total stays at 100,00.
            a.dialogos.escolhe(3);   // "Acerta Última"
            e.tecla(Qt::Key_Return);
            EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Diferença na Nota:")));
            EXPECT_EQ(e.texto(QStringLiteral("lblTotal")), QStringLiteral("Total: R$ 100,00"));
            e.clica(QStringLiteral("btnFechar"));
        }));
        t.widget(QStringLiteral("dbgContas"))->setFocus();
        t.janela()->findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
        // Read straight from the table: the new values are stored and both due dates are as
        // before.
        EXPECT_EQ(valores(), (QStringList{QStringLiteral("70.00|") + venc1, QStringLiteral("30.00|") + venc2}));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));   // the note was stored

        t.clica(QStringLiteral("Alterar"));
        t.clica(QStringLiteral("Salvar"));
        // A change and a save that alter neither condition nor total must leave the instalments
        // alone.
        EXPECT_EQ(abertas(), 2);
        t.clica(QStringLiteral("Alterar"));
        // The amount stays the same and only the condition differs, so the discard below is caused
        // by the condition alone.
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("60/90"));
        t.clica(QStringLiteral("Salvar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("A condição de Pagamento foi modificada!\rO sistema excluirá as parcelas atuais "
                                                             "para que no Encerramento\rsejam geradas novas parcelas."));
        // None is left in force; the count leaves out accounts marked E.
        EXPECT_EQ(abertas(), 0);
        t.tecla(Qt::Key_Escape);
    });
}

// "Im&primir" stops an open note whose goods are short of stock (with 2 the user may go on), a
// software house may print it as a sale note; "Espel&ho" writes the note's mirror as laid out.
TEST_F(JanelaNotaFiscal, PortaoDeImpressaoEEspelho)
{
    const int id = a.nota(tipoSaida, cli, 500);
    // Fixed dates, unlike in the other tests, because the mirror is compared line by line with its
    // printed text.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000777', DTEMISSAO = '2026-03-10', DTENTRADA = '2026-03-11', "
                             "VALORMERCADORIAS = 500 WHERE ID_MOVIMENTO = ?"),
              {id});
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE, BASECALCICM, VALORICM) VALUES (?, ?, '001', 500, 90) "
                             "MATCHING (ID_MOVIMENTO)"),
              {id, cfop5102});
    // 200 pens against a stock of 100, so the note is short of goods. The figures agree with the
    // header: 200 x 2.5 = 500, and 18 % of that is the 90 of ICMS.
    a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, "
                             "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, VALORIPI) VALUES (?, ?, ?, 'M', ?, ?, 200, 2.5, 500, 0)"),
              {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, caneta, cfop5102, aliq18});
    a.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, ID_MOVIMENTO, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, VALORPAGO) "
                             "VALUES (?, ?, 'R', ?, '777-1', '2026-03-10', '2026-04-10', 500, 0)"),
              {a.sys.NovoCodigo(QStringLiteral("ID_CONTA")), cli, id});
    // With 3 the shortage ends the printing; with 2, set further down, it becomes a question the
    // user can answer with Yes.
    a.parametro(QStringLiteral("ES_MERC_SEM_SALDO_NF"), QStringLiteral("3"));
    janela(QStringLiteral("C"), id, [&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Esta NF possui mercadoria(s) sem saldo para emissão!"));
        a.parametro(QStringLiteral("ES_MERC_SEM_SALDO_NF"), QStringLiteral("2"));
        // The Yes goes past the shortage question, and the handler closes the transport window
        // that follows without doing anything in it.
        a.dialogos.responde(Dialogos::Resposta::Sim).naJanela([](QDialog&) { return 0; });
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(a.dialogos.textos().last().endsWith(QStringLiteral("\r\rProsseguir?")));
        // A software house: "Nota Venda" goes to the sale print form, nothing else opens.
        a.executa(QStringLiteral("UPDATE OR INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (90, 'SOFTWARE HOUSE') "
                                 "MATCHING (CODRAMOATIVIDADE)"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("90"));
        // For this line of business a choice comes up first; its first option leads to the sale
        // print form, whose window is closed by the queued handler.
        a.dialogos.escolhe(1).naJanela([](QDialog&) { return 0; });
        t.clica(QStringLiteral("btnImprimir"));
        // The last two windows of the list: the transport window belongs to the earlier click, the
        // sale form to this one. Anything else opened by "Nota Venda" would push the transport
        // window out of the pair.
        EXPECT_EQ(a.dialogos.janelas().mid(a.dialogos.janelas().size() - 2),
                  (QStringList{QStringLiteral("formNotaFiscalTransportadoraCad"), QStringLiteral("formVendaImpVenda")}));

        // The mirror on screen: the file the preview shows.
        a.dialogos.escolhe(2).naJanela([](QDialog&) { return 0; });
        t.clica(QStringLiteral("btnEspelho"));
        const QStringList l = TformRelVideo::lerArquivoRelatorio();
        // Fatal, because the lines below are read by index, up to the nineteenth.
        ASSERT_EQ(l.size(), 20);
        EXPECT_EQ(l[0], QString(132, QLatin1Char('-')));
        EXPECT_EQ(l[1], QStringLiteral("Nome/Razao: MERCADO CENTRAL                             N.Fiscal...: 000777  Status: Ativa"));
        EXPECT_EQ(l[2], QStringLiteral("Dt.Emissao: 10/03/2026  Dt.Mov.:11/03/2026              Vl.Produtos:      500,00"));
        EXPECT_EQ(l[3], QStringLiteral("Base ICMS.:     500,00  Vl.ICMS:     90,00              Vl.Nota....:      500,00"));
        // The line is filled with blanks to 80 columns, and these count in the comparison.
        EXPECT_EQ(l[8], QStringLiteral("CFOP......: 5102 VENDA").leftJustified(80));
        EXPECT_EQ(l[10].left(30), QStringLiteral("Codigo Referencia   Produto   "));
        // The product's code is padded to six digits. The figures at the end are cost 1,25, sale
        // price 2,50 and the margin between them, (2,50 - 1,25) / 1,25 = 100 %.
        EXPECT_EQ(l[12], QStringLiteral("%1              CANETA AZUL                          200,00    0,00       2,50      500,00 5102 18%       1,25      2,50  100,00%")
                             .arg(caneta, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(l[14], Espacos(107) + QStringLiteral("PC = p.custo PV = p.venda"));
        // Put together column by column so that the blank ones can be seen; the widths are part of
        // the layout being checked.
        EXPECT_EQ(l[18], QStringLiteral("777-1          ") + QStringLiteral(" ") + QStringLiteral("     500,00") + QStringLiteral("  10/04/2026 ") +
                             Espacos(10) + QStringLiteral(" ") + QStringLiteral("       0,00") + QStringLiteral("  ") + Espacos(16));
        t.tecla(Qt::Key_Escape);
    });
}

// Goods sold beyond their stock, told to be used goods at the print gate: each short product is
// swapped on the note for its used counterpart (standard code + "U", created once from the sold
// product and found again by a later note), and the clipboard carries them, at half the unit value,
// into the incoming note that brings them into stock; the clipboard is empty once that note is stored.
TEST_F(JanelaNotaFiscal, UsadasVaoPelaAreaDeTransferenciaParaANotaDeEntrada)
{
    // The clipboard is reached through static calls and not through this test's objects, so it is
    // emptied first: rows left by an earlier test would otherwise be offered here.
    AreaTransferenciaMercadorias::Esvazia();
    // Code types other than the usual ones: the used product's codes follow the settings.
    a.parametro(QStringLiteral("ES_COD_PADRAO"), QStringLiteral("3"));
    a.parametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("6"));
    a.parametro(QStringLiteral("ES_MERC_SEM_SALDO_NF"), QStringLiteral("2"));
    a.parametro(QStringLiteral("GE_CAPTURAR_MERC"), QStringLiteral("2"));
    a.parametro(QStringLiteral("ES_CAPTURAR_MERC"), QStringLiteral("SIM"));
    // The used product gets its grade row from this setting; the check on EST_MERCADORIAGRADE
    // below reads it back.
    a.parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(a.gradeUnica));
    const int grupoUsado = a.sys.NovoCodigo(QStringLiteral("CODGRUPO"));
    a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (?, 'USADOS')"), {grupoUsado});
    a.parametro(QStringLiteral("ES_GRUPO_USADO"), QString::number(grupoUsado));
    // Registers a code of the given type for a product. Type 3 is the one set as standard above
    // and type 6 the one set for the NCM.
    const auto codigo = [&](int produto, int tipo, const QString& texto) {
        a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), produto, tipo, texto});
    };
    codigo(caneta, 3, QStringLiteral("CAN01"));
    codigo(caneta, 6, QStringLiteral("96081000"));
    codigo(caderno, 3, QStringLiteral("CAD02"));
    // A note with the given number of pens, which must exceed 100 to be short, and 10 notebooks,
    // which are not. The total is the sum of both rows: 120 x 2.5 + 200 = 500.
    const auto notaCurta = [&](const QString& numero, double canetas) {
        const int id = a.nota(tipoSaida, cli, canetas * 2.5 + 200);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = ? WHERE ID_MOVIMENTO = ?"), {numero, id});
        a.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '001') MATCHING (ID_MOVIMENTO)"),
                  {id, cfop5102});
        a.item(id, caneta, canetas, 2.5);   // 100 in stock
        a.item(id, caderno, 10, 20);        // 50 in stock: not short
        return id;
    };
    // Goes through the print gate with No to "Prosseguir?" and Yes to the question about used
    // goods. The last four texts are compared as a block, so their order is checked too. The
    // transport window must not have been opened: the conversion takes the place of the printing.
    const auto converte = [&](int id) {
        janela(QStringLiteral("C"), id, [&](Tela& t) {
            a.dialogos.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Sim);
            t.clica(QStringLiteral("btnImprimir"));
            EXPECT_EQ(a.dialogos.textos().mid(a.dialogos.textos().size() - 4),
                      (QStringList{QStringLiteral("Esta NF possui mercadoria(s) sem saldo para emissão!"),
                                   QStringLiteral("Esta NF possui mercadoria(s) sem saldo para emissão.\r\rProsseguir?"),
                                   QStringLiteral("Esta NF possui mercadoria(s) sem saldo para emissão.\r\rSão mercadorias usadas?"),
                                   QStringLiteral("A nota de entrada deve ser emitida imediatamente!!!\r\rAs mercadorias estão na área de transferência!!!")}));
            EXPECT_FALSE(a.dialogos.janelas().contains(QStringLiteral("formNotaFiscalTransportadoraCad")));
            t.tecla(Qt::Key_Escape);
        });
    };
    const int primeira = notaCurta(QStringLiteral("000801"), 120);
    converte(primeira);
    // The used product is found by the sold one's standard code with U added, which is also what a
    // later note searches for.
    const int usada = a.valor(QStringLiteral("SELECT ID_MERCADORIA FROM EST_CODIGOMERCADORIA WHERE CODTIPOCODIGOMERCADORIA = 3 AND CODIGO = 'CAN01U'")).toInt();
    ASSERT_GT(usada, 0);
    // It keeps the description and goes into the group named by the setting. Its cost is half the
    // pen's: 1.25 / 2 = 0.625.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT DESCRICAO || '|' || CAST(PRECOVENDA AS NUMERIC(15,2)) || '|' || CAST(PRECOCUSTO AS NUMERIC(15,3)) || '|' || "
                                     "CODGRUPO || '|' || CODCLASSIFICACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                      {usada}),
              QStringLiteral("CANETA AZUL|1.50|0.625|%1|8").arg(grupoUsado));
    // Only the standard code gets the U; the NCM is copied as it is. Had the code types been fixed
    // in the program, the two would not appear under 3 and 6.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODTIPOCODIGOMERCADORIA || ':' || CODIGO, ' ') FROM (SELECT * FROM EST_CODIGOMERCADORIA "
                                     "WHERE ID_MERCADORIA = ? ORDER BY CODTIPOCODIGOMERCADORIA)"),
                      {usada}),
              QStringLiteral("3:CAN01U 6:96081000"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODGRADE FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = ?"), {usada}).toInt(), a.gradeUnica);
    // Only the short row changed; the sold product stays as the row's original.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || COALESCE(ID_ORIGINAL, 0), ' ') FROM (SELECT * FROM ENS_ITENSMOVIMENTO "
                                     "WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {primeira}),
              QStringLiteral("%1:%2 %3:0").arg(usada).arg(caneta).arg(caderno));
    // A second note short of the same product finds the used product made before.
    converte(notaCurta(QStringLiteral("000802"), 130));
    // The second conversion did not create the product again.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CODIGOMERCADORIA WHERE CODIGO = 'CAN01U'")).toInt(), 1);
    const QList<AreaTransferenciaMercadorias::Linha> area = AreaTransferenciaMercadorias::Linhas();
    // The second conversion replaced the first on the clipboard: the row holds 130, not 250. It is
    // also the row's whole quantity, not just the 30 that exceed the stock. The value is half of
    // the 2.5 sold at.
    ASSERT_EQ(area.size(), 1);   // the clipboard holds the last conversion
    EXPECT_EQ(area[0].idMercadoria, usada);
    EXPECT_DOUBLE_EQ(area[0].quantidade, 130);
    EXPECT_DOUBLE_EQ(area[0].valor, 1.25);

    // The incoming note: its first row offers the clipboard; the rows are stored with the note.
    a.executa(QStringLiteral("UPDATE OR INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA, ABREVIACAO) VALUES (2, 'ST', 0, 'F') MATCHING (CODALIQUOTA)"));
    a.dialogos.escolhe(1);   // "IMPORTANTE!"
    int entrada = 0;
    janela(QStringLiteral("F"), 0, [&](Tela& t) {
        t.escolhe(QStringLiteral("dblTipoLan"), QStringLiteral("COMPRA"));
        t.digita(QStringLiteral("dbeNumero"), QStringLiteral("7301"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("DISTRIB"));
        t.foca(QStringLiteral("dbeFatura"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        // Answers the offer to capture, which is raised when the first goods row of the note is
        // asked for.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Capturar Mercadorias da área de transferência?"));
        // Capturing stores the new note by itself, so no Save is pressed and its id can already be
        // read inside the script.
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));   // stored
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qtidade")), QStringList{QStringLiteral("130,00")});
        entrada = ultimaNota();
        t.tecla(Qt::Key_Escape);
    });
    // 130 x 1.25 = 162.50, which also became the note's total without being typed. The row has CST
    // 060 and rate id 2, the rate row written just before the window was opened, and the in-state
    // entry CFOP.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT I.ID_MERCADORIA || '|' || CAST(I.VALORMERCADORIA AS NUMERIC(15,2)) || '|' || CAST(I.VALORTOTAL AS NUMERIC(15,2)) "
                                     "|| '|' || I.CODCST || '|' || I.CODALIQUOTA || '|' || I.CODCFOP || '|' || CAST(M.VALORNOTA AS NUMERIC(15,2)) "
                                     "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO WHERE I.ID_MOVIMENTO = ?"),
                      {entrada}),
              QStringLiteral("%1|1.25|162.50|060|2|%2|162.50").arg(usada).arg(cfop1102));
    // The rows cannot be captured a second time once the incoming note has been stored.
    EXPECT_TRUE(AreaTransferenciaMercadorias::Vazia());
}

// Two closed sale notes captured into a new invoice: one row per product at the documents' mean
// unit value, the documents linked; a document already invoiced is captured again only when the
// user says so, and one invoiced by another workstation meanwhile stops the save.
TEST_F(JanelaNotaFiscal, CapturaDeNotasDeVenda)
{
    // With GE_CAPTURAR_MERC at 1 the sale notes are chosen in a panel of the invoice window and
    // merged by product; the tests that set it to 2 use a capture window of its own.
    a.parametro(QStringLiteral("ES_CAPTURAR_MERC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_CAPTURAR_MERC"), QStringLiteral("1"));
    // A sale note with one pen row, already closed; the captured documents in these tests all have
    // their closing date set.
    const auto venda = [&](const QString& numero, double qtd, double preco) {
        const int id = a.nota(tipoSaida, cli, qtd * preco);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = ?, DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {numero, id});
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, QUANTIDADE, VALORMERCADORIA, "
                                 "VALORTOTAL) VALUES (?, ?, ?, 'M', ?, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, caneta, qtd, preco, qtd * preco});
        return id;
    };
    // 3 at 10,00 and 2 at 12,50: 30 + 25 = 55 for 5 pieces, a mean of 11,00.
    const int v1 = venda(QStringLiteral("9001"), 3, 10), v2 = venda(QStringLiteral("9002"), 2, 12.5);
    // Brings a new note to the point where the capture panel is open. Customer and series come
    // first, and the choice is queued before the button that asks for it.
    const auto capturaInicio = [&](Tela& t) {
        t.digita(QStringLiteral("dbSerie"), QStringLiteral("1"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MERCADO"));
        t.foca(QStringLiteral("dbeFatura"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        a.dialogos.escolhe(1);
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbCapturar")));
    };
    const auto adiciona = [](Tela& t, const QString& numero) {
        t.digita(QStringLiteral("eNota"), numero);
        t.clica(QStringLiteral("btnAdicionarCaptura"));
    };
    int nota = 0;
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        capturaInicio(t);
        adiciona(t, QStringLiteral("9001"));
        adiciona(t, QStringLiteral("9002"));
        // The same document twice, then one that does not exist: both are refused, and the list
        // below still holds just two lines.
        adiciona(t, QStringLiteral("9002"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota já Selecionada!"));
        adiciona(t, QStringLiteral("12345"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota não encontrada!"));
        EXPECT_EQ(t.texto(QStringLiteral("meCapturar")).split(QLatin1Char('\n')).size(), 2);
        EXPECT_TRUE(t.texto(QStringLiteral("meCapturar")).startsWith(QStringLiteral("9001      MERCADO CENTRAL")));
        t.clica(QStringLiteral("btnCapturar"));
        // The capture wrote the note and its rows in one go; Save does not have to be pressed.
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));   // stored
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qtidade")), QStringList{QStringLiteral("5,00")});
        // 55,00 / 5,00 = 11,00, so the merged row keeps the documents' total although neither was
        // sold at that price.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Valor")), QStringList{QStringLiteral("11,00")});
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("55,00"));
        EXPECT_EQ(t.texto(QStringLiteral("lNV")), QStringLiteral("NV: 9001/9002"));
        nota = ultimaNota();
        t.tecla(Qt::Key_Escape);
    });
    // The number drawn for the captured note, needed for the expected text of the refusals below.
    const QString numeroNota = a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = %1").arg(nota)).trimmed();

    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        capturaInicio(t);
        // Already invoiced: only on request.
        a.dialogos.responde(Dialogos::Resposta::Nao);
        adiciona(t, QStringLiteral("9001"));
        EXPECT_EQ(a.dialogos.textos().last(),
                  QStringLiteral("Nota já faturada! Nota Fiscal nº ") + numeroNota + QStringLiteral(" !!!\r\rDeseja faturar novamente?"));
        // After No the document is not put on the list.
        EXPECT_TRUE(t.texto(QStringLiteral("meCapturar")).isEmpty());
        // A third note chosen here while another workstation invoices it: the save is refused.
        const int v3 = venda(QStringLiteral("9003"), 1, 10);
        adiciona(t, QStringLiteral("9003"));
        // Plays the other workstation: the link is written after 9003 was accepted into the list,
        // so the check made while adding has already passed and only the one made on saving can
        // find it.
        a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL_OS (ID_MOVIMENTO, ID_MOVIMENTO_OS) VALUES (?, ?)"), {nota, v3});
        t.clica(QStringLiteral("btnCapturar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota já faturada! Nota Fiscal nº ") + numeroNota + QStringLiteral(" !!!"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));   // the new note and its rows are dropped
        t.tecla(Qt::Key_Escape);
    });
    // Each of the first two documents is linked once; the refused attempt added nothing.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS IN (?, ?)"), {v1, v2}).toInt(), 2);
    // The sale note 9003 also has an id above the captured note, so the filter on TIPO is needed
    // to count invoices only. None is left of the refused one.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO > ? AND TIPO = '1'"), {nota}).toInt(), 0)
       ;
}

// Capturing with the services in a note of their own: the goods note gets the goods only; a new
// note for the same customer gets the registered services (rates rounded to whole numbers, one
// below 1 taking the default rate; free-text services left out) with the services CFOP, and both
// notes are linked to the sale.
TEST_F(JanelaNotaFiscal, CapturaComNotaDeServicosSeparada)
{
    a.parametro(QStringLiteral("ES_CAPTURAR_MERC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_CAPTURAR_MERC"), QStringLiteral("1"));
    a.parametro(QStringLiteral("ES_CAPTURA_SERV"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("ES_ISS_PADRAO"), QStringLiteral("5"));
    // One services CFOP is used for customers inside and outside the state, so the result does not
    // depend on the customer's address.
    const int cfopServico = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, '5933', 'SERVICO')"), {cfopServico});
    a.parametro(QStringLiteral("ES_SERVICO_DENTRO"), QString::number(cfopServico));
    a.parametro(QStringLiteral("ES_SERVICO_FORA"), QString::number(cfopServico));
    const int servico = a.sys.NovoCodigo(QStringLiteral("CODENSSERVICO"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, ALIQUOTAISS) VALUES (?, 'CONSERTO', 100, 5)"), {servico});
    const int venda = a.nota(tipoSaida, cli, 170);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '9301', DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {venda});
    a.item(venda, caneta, 2, 10);
    // One service for each rule: 2.5 is expected as 2, 0.5 is below 1 and takes the default of 5,
    // and the third is not from the register (N) and must not be captured.
    for (const auto& [valor, aliquota, cadastrado] : {std::tuple{100.0, 2.5, "S"}, {50.0, 0.5, "S"}, {30.0, 5.0, "N"}})
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, QUANTIDADE, ALIQUOTAISS, "
                                 "CADASTRADO) VALUES (?, ?, ?, ?, 1, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS")), venda, servico, valor, aliquota, QLatin1String(cadastrado)});
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        t.digita(QStringLiteral("dbSerie"), QStringLiteral("1"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MERCADO"));
        t.foca(QStringLiteral("dbeFatura"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        a.dialogos.escolhe(1);
        t.clica(QStringLiteral("sbGridInsereProd"));
        t.digita(QStringLiteral("eNota"), QStringLiteral("9301"));
        t.clica(QStringLiteral("btnAdicionarCaptura"));
        // Yes sends the services to a note of their own; the question is raised by the capture
        // button.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnCapturar"));
        EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Capturar serviços em nota fiscal separada?")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    });
    // Runs a query that takes the sale's id and gives its first column. Two notes are created
    // here, so the highest id alone would not tell them apart.
    const auto notas = [&](const QString& sql) {
        QSqlQuery q(a.db());
        q.prepare(sql);
        q.addBindValue(venda);
        q.exec();
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    };
    // Ordered by id, and the goods note is expected first. The size is checked with a fatal
    // assertion because both positions are read below.
    const QStringList ligadas = notas(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ? ORDER BY ID_MOVIMENTO"));
    ASSERT_EQ(ligadas.size(), 2);
    const int mercadorias = ligadas.at(0).toInt(), servicos = ligadas.at(1).toInt();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {mercadorias}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"), {mercadorias}).toInt(), 0);
    // The values stay as they were on the sale; only the rates are adjusted. The 30 of the
    // free-text service is missing.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CAST(VALOR AS INTEGER) || '@' || CAST(ALIQUOTAISS AS INTEGER), ' ') FROM "
                                     "(SELECT * FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? ORDER BY ID_SERVICOSOS)"),
                      {servicos}),
              QStringLiteral("100@2 50@5"));
    // The second note was not typed by anybody: its customer comes from the goods note and its
    // CFOP from the services setting.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT M.ID_CLIFOR || ':' || N.CODCFOP FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = "
                                     "M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {servicos}),
              QStringLiteral("%1:%2").arg(cli).arg(cfopServico));
}

// The capture window: two closed sale notes give one row per unit price; a document already
// invoiced or with unregistered goods is refused; a product short of stock is replaced by a
// similar product with stock beyond its grades (not one whose stock is all in grades), keeping
// the listed product as the row's original and its description as the row's complement.
TEST_F(JanelaNotaFiscal, CapturaPelaJanelaComSubstitutos)
{
    a.parametro(QStringLiteral("ES_CAPTURAR_MERC"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_CAPTURAR_MERC"), QStringLiteral("2"));
    // A closed sale note with a single row. The row type is M for registered goods; "A" makes the
    // row an unregistered one, which the capture window refuses.
    const auto venda = [&](const QString& numero, int produto, double qtd, double preco, const char* tipoItem = "M") {
        const int id = a.nota(tipoSaida, cli, qtd * preco);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = ?, DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {numero, id});
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, QUANTIDADE, VALORMERCADORIA, "
                                 "VALORTOTAL) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, produto, QLatin1String(tipoItem), qtd, preco, qtd * preco});
        return id;
    };
    // Stock set apart from the grades: `grade` < 0 means no grade rows.
    const auto estoque = [&](int produto, double saldo, double grade) {
        // The grade rows are removed first, so that afterwards the product has either exactly one
        // of them or none.
        a.executa(QStringLiteral("DELETE FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = ?"), {produto});
        a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = ? WHERE ID_MERCADORIA = ?"), {saldo, produto});
        if (grade >= 0)
            a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, ?)"), {produto, a.gradeUnica, grade});
    };
    // Four pencils with the same beginning. The listed one has 1 in stock for a sale of 3. Of the
    // candidates, one has 10 with 9 of them in grades, one has 10 free, and the dearest has 50
    // free but costs 9.
    const int lapis = a.mercadoria(QStringLiteral("LAPIS PRETO HB N2 UNIDADE"), 5);
    const int tudoEmGrade = a.mercadoria(QStringLiteral("LAPIS PRETO HB N2 UNID AZUL"), 5.2);
    const int substituto = a.mercadoria(QStringLiteral("LAPIS PRETO HB N2 UNID CX"), 5.5);
    const int caro = a.mercadoria(QStringLiteral("LAPIS PRETO HB N2 UNID LUXO"), 9);
    estoque(lapis, 1, -1);
    estoque(tudoEmGrade, 10, 9);
    estoque(substituto, 10, -1);
    estoque(caro, 50, -1);
    const int v1 = venda(QStringLiteral("9101"), caneta, 3, 10), v2 = venda(QStringLiteral("9102"), caneta, 2, 12.5);
    venda(QStringLiteral("9103"), lapis, 3, 5);
    venda(QStringLiteral("9104"), caneta, 1, 10, "A");
    // The discount of one document has to reach the invoice; it is looked for in the note's
    // discount box after the capture.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORDESCONTO = 1.5 WHERE ID_MOVIMENTO = ?"), {v2});
    const auto adiciona = [](Tela& t, const QString& numero) {
        t.digita(QStringLiteral("eNota"), numero);
        t.clica(QStringLiteral("btnAdicionar"));
    };
    int nota = 0;
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        t.digita(QStringLiteral("dbSerie"), QStringLiteral("1"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MERCADO"));
        t.foca(QStringLiteral("dbeFatura"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        a.dialogos.escolhe(1);
        // Queued before the button that opens the capture window. The assertions on the three
        // accepted documents are made inside it, while the note itself is still empty.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            EXPECT_EQ(c.janela()->windowTitle(), QStringLiteral("Capturar OS"));
            adiciona(c, QStringLiteral("9101"));
            adiciona(c, QStringLiteral("9102"));
            adiciona(c, QStringLiteral("9103"));
            adiciona(c, QStringLiteral("9104"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota ou orçamento possui mercadorias não cadastradas!!!"));
            adiciona(c, QStringLiteral("9102"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota já Selecionada!"));
            const QStringList linhas = c.texto(QStringLiteral("meCapturar")).split(QLatin1Char('\n'));
            // The document with unregistered goods and the repeated one left no line, so three of
            // the five attempts count.
            ASSERT_EQ(linhas.size(), 3);
            EXPECT_EQ(linhas.first().left(50), QStringLiteral("9101      MERCADO CENTRAL").leftJustified(50));
            // 3 x 10 = 30, right-aligned. Both decimal signs are accepted.
            EXPECT_TRUE(linhas.first().endsWith(QStringLiteral("       30.00")) || linhas.first().endsWith(QStringLiteral("       30,00")));
            // With this filter only the row short of stock is listed; the pens have 100 in stock
            // for the 5 sold.
            c.marca(QStringLiteral("rbSemSaldo"), true);
            c.clica(QStringLiteral("btnMostrar"));
            EXPECT_EQ(c.coluna(QStringLiteral("dbgItens"), QStringLiteral("Descrição")), QStringList{QStringLiteral("LAPIS PRETO HB N2 UNIDADE")});
            c.clicaCelula(QStringLiteral("dbgItens"), 0, QStringLiteral("Descrição"));
            c.clica(QStringLiteral("btnSugestao"));
            // 18 characters reach to the end of "LAPIS PRETO HB N2 ", a beginning that all four
            // pencils share.
            EXPECT_EQ(c.texto(QStringLiteral("eQteCaracteres")), QStringLiteral("18"));
            // Within 20 % of 5,00, most stock beyond the grades first; the dearer one is out of the band.
            EXPECT_EQ(c.coluna(QStringLiteral("dbgSugestoes"), QStringLiteral("Descrição")),
                      (QStringList{QStringLiteral("LAPIS PRETO HB N2 UNID CX"), QStringLiteral("LAPIS PRETO HB N2 UNID AZUL")}));
            // The suggestion on top is the one taken: 10 free against 1. The band of 20 % around
            // 5,00 runs from 4,00 to 6,00, so 5,20 and 5,50 are in and 9,00 is out.
            c.clica(QStringLiteral("btnCapturar"));
            EXPECT_TRUE(c.texto(QStringLiteral("meCapturar")).isEmpty());
            // The same pen stays in two rows because its unit prices differ; the other capture
            // mode would have merged them into one at the mean.
            EXPECT_EQ(c.coluna(QStringLiteral("dbgItens"), QStringLiteral("Preço")),
                      (QStringList{QStringLiteral("10,00"), QStringLiteral("12,50"), QStringLiteral("5,00")}));
            c.tecla(Qt::Key_Escape);
        }));
        // The capture window opens and closes inside this click; when it returns, the invoice has
        // its rows and is stored.
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));   // stored
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qtidade")),
                  (QStringList{QStringLiteral("3,00"), QStringLiteral("2,00"), QStringLiteral("3,00")}));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("1,50"));
        nota = ultimaNota();
        t.tecla(Qt::Key_Escape);
    });
    // Each row names its product, the product it was sold as, and the value. The replaced pencil
    // keeps the sale's 5.00 and does not take the 5.50 of its substitute.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || ID_ORIGINAL || ':' || CAST(VALORMERCADORIA AS NUMERIC(15,2)), ' ') FROM "
                                     "(SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO)"),
                      {nota}),
              QStringLiteral("%1:%1:10.00 %1:%1:12.50 %2:%3:5.00").arg(caneta).arg(substituto).arg(lapis));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT A.DESCRICAO FROM ENS_MERCADORIAAVULSA A JOIN ENS_ITENSMOVIMENTO I ON I.ID_ITENSMOVIMENTO = "
                                     "A.ID_ITENSMOVIMENTO WHERE I.ID_MOVIMENTO = ? AND I.ID_MERCADORIA = ?"),
                      {nota, substituto}),
              QStringLiteral("LAPIS PRETO HB N2 UNIDADE"));
    // One link for each accepted document.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO = ?"), {nota}).toInt(), 3);
    const QString numeroNota = a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota});

    // The window refuses a document already invoiced; nothing is captured, nothing stored.
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        t.digita(QStringLiteral("dbSerie"), QStringLiteral("1"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("MERCADO"));
        t.foca(QStringLiteral("dbeFatura"));
        t.tecla(Qt::Key_2, Qt::AltModifier);
        a.dialogos.escolhe(1);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            adiciona(c, QStringLiteral("9101"));
            // In this window an invoiced document is refused outright, while the panel of the
            // other mode asks whether to invoice it again.
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota já faturada! Nota Fiscal nº ") + numeroNota + QStringLiteral(" !!!"));
            EXPECT_TRUE(c.texto(QStringLiteral("meCapturar")).isEmpty());
            // Captures with an empty list: the invoice must come back without rows and still be in
            // editing, which is why it has to be cancelled afterwards.
            c.clica(QStringLiteral("btnCapturar"));
            c.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("sbGridInsereProd"));
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qtidade")).isEmpty());
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Cancelar"));
        t.tecla(Qt::Key_Escape);
    });
    // Still the one link made by the first capture.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {v1}).toInt(), 1);
}

// The goods tools: the label batch takes the whole part of each quantity and gives it back, and
// a note's rows copied are added to another note each time they are pasted (never to a closed one);
// fiscal coupons are linked to a note, changed and unlinked.
TEST_F(JanelaNotaFiscal, EtiquetasCopiaDeItensECuponsVinculados)
{
    // An open outgoing note without goods or value. Source and target are made alike, so what the
    // target shows later can only come from the pasted rows.
    const auto notaSaida = [&](const QString& numero) {
        const int id = a.nota(tipoSaida, cli, 0);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = ? WHERE ID_MOVIMENTO = ?"), {numero, id});
        a.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '001') MATCHING (ID_MOVIMENTO)"),
                  {id, cfop5102});
        return id;
    };
    const int origem = notaSaida(QStringLiteral("000801")), destino = notaSaida(QStringLiteral("000802"));
    // A quantity with a fraction, to show that the labels take its whole part: 2 for 2.5.
    a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, CODCST, "
                             "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, DESCONTO) VALUES (?, ?, ?, 'M', ?, ?, '000', 2.5, 20, 50, 1)"),
              {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), origem, caderno, cfop5102, aliq18});
    // Left as a raw value so that a missing row can be told from a quantity of 0: the first gives
    // an invalid value.
    const auto etiquetas = [&] {
        return a.valor(QStringLiteral("SELECT QUANTIDADE FROM EST_ETIQUETAMERCADORIA WHERE ID_MERCADORIA = ?"), {caderno});
    };
    janela(QStringLiteral("C"), origem, [&](Tela& t) {
        t.abreAba(QStringLiteral("2 - Mercadorias"));
        // The first choice adds the note's goods to the label batch; the second, used below, takes
        // them out again. The third round removes from a batch that has no row left.
        a.dialogos.escolhe(1);
        t.clica(QStringLiteral("sbEtiq"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Processo efetuado com sucesso!!!"));
        EXPECT_EQ(etiquetas().toInt(), 2);
        a.dialogos.escolhe(2);
        t.clica(QStringLiteral("sbEtiq"));
        EXPECT_FALSE(etiquetas().isValid());   // the batch row is gone, none is created by removing
        a.dialogos.escolhe(2);
        t.clica(QStringLiteral("sbEtiq"));
        EXPECT_FALSE(etiquetas().isValid());
        // The action is triggered directly and not through the popup. What it copies outlives the
        // window: the next one, opened on another note, pastes it.
        t.janela()->findChild<QAction*>(QStringLiteral("CopiarItens"))->trigger();
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Ítens disponíveis na área de transferência!"));
        t.tecla(Qt::Key_Escape);
    });
    janela(QStringLiteral("C"), destino, [&](Tela& t) {
        // Each paste asks for its own confirmation and adds the rows again, so two of them make 2
        // x 50,00 = 100,00. The note is not put in editing for this; the rows are stored straight
        // away.
        for (int vez = 1; vez <= 2; ++vez) {
            a.dialogos.responde(Dialogos::Resposta::Sim);
            t.janela()->findChild<QAction*>(QStringLiteral("ColarItens"))->trigger();
        }
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")),
                  (QStringList{QStringLiteral("CADERNO UNIVERSITARIO"), QStringLiteral("CADERNO UNIVERSITARIO")}));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalProdutos")), QStringLiteral("100,00"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
        t.tecla(Qt::Key_Escape);
    });
    // Coupons linked to the note: printer and number required; changed and removed.
    a.executa(QStringLiteral("INSERT INTO ECF_IMPRESSORA (CODECF, NOME, NUMERO_SERIE_ECF) VALUES (7, 'CAIXA 1', 'BE0001')"));
    janela(QStringLiteral("C"), destino, [&](Tela& t) {
        t.abreAba(QStringLiteral("5 - Cupom Fiscal Vinculado"));
        t.clica(QStringLiteral("sbGridInsereCF"));
        // Confirmed with nothing filled in to get the refusal; the box stays open and is completed
        // in the next lines.
        t.clica(QStringLiteral("BitBtn4"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Dados incompletos!!!\rImpressora e número do cupom são obrigatórios!"));
        t.escolhe(QStringLiteral("dblECF"), QStringLiteral("CAIXA 1 - BE0001"));
        t.digita(QStringLiteral("eCOO"), QStringLiteral("1234"));
        t.clica(QStringLiteral("BitBtn4"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgECF"), QStringLiteral("COO")), QStringList{QStringLiteral("1234")});
        // Changing puts the linked coupon back in the same boxes, so only the number is typed
        // again and the printer stays.
        t.clica(QStringLiteral("sbGridAlteraCF"));
        t.digita(QStringLiteral("eCOO"), QStringLiteral("1235"));
        t.clica(QStringLiteral("BitBtn4"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgECF"), QStringLiteral("COO")), QStringList{QStringLiteral("1235")});
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("sbGridExcluiCF"));
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgECF"), QStringLiteral("COO")).isEmpty());
        t.tecla(Qt::Key_Escape);
    });
    // Closed directly in the table, since here only the state matters and not the way to it.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {destino});
    janela(QStringLiteral("C"), destino, [&](Tela& t) {
        t.janela()->findChild<QAction*>(QStringLiteral("ColarItens"))->trigger();
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota já encerrada!"));
        t.tecla(Qt::Key_Escape);
    });
    // The refused paste added nothing to the two rows pasted before.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {destino}).toInt(), 2);
}

// "Lançamentos por Grade" of a goods row (GE_TRABALHA_GRADE, a kind that moves grade stock): only
// the grades of the product's grade type are offered (ES_GRADE_POR_TIPO), and the rows typed are
// stored under the goods row and the note; with the complement setting the same button is the
// complement box instead.
TEST_F(JanelaNotaFiscal, GradesDaLinhaPeloTipoDeGrade)
{
    a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("ES_GRADE_POR_TIPO"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_TIPOGRADE (CODTIPOGRADE, DESCRICAO) VALUES (71, 'ROUPAS')"));
    a.executa(QStringLiteral("INSERT INTO EST_TIPOGRADE (CODTIPOGRADE, DESCRICAO) VALUES (72, 'CALCADOS')"));
    // Grade ids by name: the ids are drawn from a counter, so the later steps and the expected
    // text have to look them up.
    QHash<QString, int> grades;
    // Two grades of the clothing type and one of the footwear type; the last must not be offered
    // for a product of type 71.
    for (const auto& [nome, tipo] : {std::pair{"P", 71}, {"M", 71}, {"38", 72}}) {
        const int g = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
        a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, CODTIPOGRADE) VALUES (?, ?, ?)"), {g, QLatin1String(nome), tipo});
        grades.insert(QLatin1String(nome), g);
    }
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODTIPOGRADE = 71 WHERE ID_MERCADORIA = ?"), {caneta});
    const int saida = a.nota(tipoSaida, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000905' WHERE ID_MOVIMENTO = ?"), {saida});
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '001') MATCHING (ID_MOVIMENTO)"),
              {saida, cfop5102});
    // The row's id is kept because the grade rows are stored under it. Its quantity of 7 is what
    // the grades typed below add up to, 4 + 3.
    const int linha = a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
    a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, "
                             "CODCST, QUANTIDADE, VALORMERCADORIA, VALORTOTAL) VALUES (?, ?, ?, 'M', ?, ?, '000', 7, 2.5, 17.5)"),
              {linha, saida, caneta, cfop5102, aliq18});
    janela(QStringLiteral("C"), saida, [&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("2 - Mercadorias"));
        t.foca(QStringLiteral("dbgProdutos"));
        EXPECT_TRUE(t.visivel(QStringLiteral("sbGridGrade")));
        EXPECT_EQ(t.texto(QStringLiteral("sbGridGrade")), QStringLiteral("Grade"));
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        // The offered grades are read from the data set behind the list. They come sorted by name,
        // M before P, and 38 is missing because of its type.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
            EXPECT_EQ(g.janela()->windowTitle(), QStringLiteral("Lançamentos por Grade"));
            QStringList oferecidas;
            DataSet& lista = *a.ens->cdsGradeNota;
            for (lista.First(); !lista.Eof(); lista.Next()) oferecidas << lista.FieldByName(QStringLiteral("NOME")).AsString().trimmed();
            EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("M"), QStringLiteral("P")}));
            DataSet& ds = *a.ens->cdsMovimentoGradeSaida;
            // The values are set on the data set between the window's own buttons, so a new row
            // has to be started with "btnIncluir" before each pair and stored with "btnGravar"
            // after it.
            for (auto [nome, qtd] : {std::pair{"P", 4}, std::pair{"M", 3}}) {
                g.clica(QStringLiteral("btnIncluir"));
                ds.FieldByName(QStringLiteral("CODGRADE")).SetValue(grades.value(QLatin1String(nome)));
                ds.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(qtd);
                g.clica(QStringLiteral("btnGravar"));
            }
            EXPECT_EQ(g.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Grade")), (QStringList{QStringLiteral("P"), QStringLiteral("M")}));
        }));
        // The letter G on the grid opens the grade window, and this is where the script queued
        // above runs.
        t.tecla(Qt::Key_G);
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formCadGrid"));
        // Stored with the note.
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTOGRADE WHERE ID_ITENSMOVIMENTO = ?"), {linha}).toInt(), 0);
        // The typed grades are still only in memory, as the count of 0 shows; saving the note is
        // what writes them.
        t.clica(QStringLiteral("Salvar"));
        t.tecla(Qt::Key_Escape);
    });
    // Both rows carry the goods row and the note: 4 of P, then 3 of M, in the order they were
    // entered.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODGRADE || ':' || CAST(QUANTIDADE AS INTEGER) || ':' || ID_MOVIMENTO, ' ') FROM "
                                     "(SELECT * FROM ENS_MOVIMENTOGRADE WHERE ID_ITENSMOVIMENTO = ? ORDER BY CODMOVIMENTOGRADE)"),
                      {linha}),
              QStringLiteral("%1:4:%3 %2:3:%3").arg(grades.value(QStringLiteral("P"))).arg(grades.value(QStringLiteral("M"))).arg(saida));
    a.parametro(QStringLiteral("GE_DESCRICAO_MERC_NF"), QStringLiteral("SIM"));
    janela(QStringLiteral("C"), saida, [&](Tela& t) {
        t.abreAba(QStringLiteral("2 - Mercadorias"));
        EXPECT_EQ(t.texto(QStringLiteral("sbGridGrade")), QStringLiteral("Complemento"));
        t.tecla(Qt::Key_Escape);
    });
}

// Goods tools on the rows of a note: a row's description gets a complement (never an empty one),
// shown under the grid; the list sorts by a clicked title; a row of an incoming note gets a
// discount by percentage, in cents (10 % of 3 x 33,33 is 10,00).
TEST_F(JanelaNotaFiscal, ComplementoOrdenacaoEDescontoDaLinha)
{
    a.parametro(QStringLiteral("GE_DESCRICAO_MERC_NF"), QStringLiteral("SIM"));
    const int saida = a.nota(tipoSaida, cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000901' WHERE ID_MOVIMENTO = ?"), {saida});
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '001') MATCHING (ID_MOVIMENTO)"),
              {saida, cfop5102});
    // The two rows are alike except for the product, so the sorting below is decided by name and
    // code alone.
    for (int produto : {caneta, caderno})
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, "
                                 "CODCST, QUANTIDADE, VALORMERCADORIA, VALORTOTAL) VALUES (?, ?, ?, 'M', ?, ?, '000', 1, 10, 10)"),
                  {a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), saida, produto, cfop5102, aliq18});
    janela(QStringLiteral("C"), saida, [&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("2 - Mercadorias"));
        EXPECT_TRUE(t.visivel(QStringLiteral("sbGridGrade")));
        // The row discount belongs to incoming notes and the complement to this outgoing one; the
        // second half of the test checks the opposite case.
        EXPECT_FALSE(t.visivel(QStringLiteral("sbDesconto")));
        EXPECT_FALSE(t.titulos(QStringLiteral("dbgProdutos")).contains(QStringLiteral("Fabricante")));
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        // Without a complement the label shows the product's own description; it changes to the
        // typed text after the confirmation.
        EXPECT_EQ(t.texto(QStringLiteral("lComplemento")), QStringLiteral("CANETA AZUL"));
        t.clica(QStringLiteral("sbGridGrade"));
        // The empty text is refused and the box stays open, so the description can be typed
        // without starting again.
        t.clica(QStringLiteral("btnConfirmaAvulsa"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Digite a Descrição!"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbAvulsa")));
        t.digita(QStringLiteral("eDescricaoAvulsa"), QStringLiteral("CAPA DURA AZUL"));
        t.clica(QStringLiteral("btnConfirmaAvulsa"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbAvulsa")));
        EXPECT_EQ(t.texto(QStringLiteral("lComplemento")), QStringLiteral("CAPA DURA AZUL"));
        t.clica(QStringLiteral("Salvar"));
        t.abreAba(QStringLiteral("2 - Mercadorias"));
        // Sorted by the product's description, then back by the code.
        auto* grade = t.widget<QTableView>(QStringLiteral("dbgProdutos"));
        // Clicks a column's title through the header's viewport, a few pixels inside its left edge
        // and at half its height. The position is asked from the header, so it still holds when
        // the widths change.
        const auto clicaTitulo = [&](int coluna) {
            QHeaderView* h = grade->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 5, h->height() / 2));
            Tela::processa();
        };
        clicaTitulo(1);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Produto")),
                  (QStringList{QStringLiteral("CADERNO UNIVERSITARIO"), QStringLiteral("CANETA AZUL")}));
        clicaTitulo(0);
        // Compared with the smaller of the two ids, so the check does not rely on which product
        // was created first.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Código")).first().toInt(), std::min(caneta, caderno));
        // "+" on a row: a new sale price for its product; refused to a profile without the right.
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        QTest::keyClick(grade, Qt::Key_Plus, Qt::NoModifier);
        EXPECT_TRUE(t.visivel(QStringLiteral("gbNovoPreco")));
        // The box starts with the product's sale price, 2,50, and not with the 10 charged on this
        // note's row.
        EXPECT_EQ(t.texto(QStringLiteral("ePrecoNovo")), QStringLiteral("2,50"));
        t.digita(QStringLiteral("ePrecoNovo"), QStringLiteral("3,20"));
        t.clica(QStringLiteral("btnConfirmaPreco"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbNovoPreco")));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("PV atual")).first(), QStringLiteral("3,20"));
        // After this the profile no longer has the right to re-price, so the key that opened the
        // box a moment ago gets only the message.
        a.defineDireito(1, QStringLiteral("formNotaFiscalCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Remarcar preço das mercadorias"), 1);
        QTest::keyClick(grade, Qt::Key_Plus, Qt::NoModifier);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Este perfil não tem permissão para remarcar mercadorias!"));
        // The product register opens on the row's product.
        a.dialogos.naJanela(Tela::roteiro([](Tela& m) {
            EXPECT_EQ(m.texto(QStringLiteral("campoDESCRICAO")), QStringLiteral("CANETA AZUL"));
            m.tecla(Qt::Key_Escape);
        }));
        // The register's script is queued first, as the window opens inside this call and must
        // show the product of the current row.
        t.janela()->findChild<QAction*>(QStringLiteral("CadMer"))->trigger();
        EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formEstoqueMercadoria"));
        t.tecla(Qt::Key_Escape);
    });
    // The new price went to the product and not to the note's row.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {caneta}).toDouble(), 3.2);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT A.DESCRICAO FROM ENS_MERCADORIAAVULSA A JOIN ENS_ITENSMOVIMENTO I ON I.ID_ITENSMOVIMENTO = "
                                     "A.ID_ITENSMOVIMENTO WHERE I.ID_MOVIMENTO = ? AND I.ID_MERCADORIA = ?"),
                      {saida, caneta}),
              QStringLiteral("CAPA DURA AZUL"));

    const int entrada = notaRecebida(QStringLiteral("78"), QStringLiteral("5502"), 3);
    // 3 x 33.33 = 99.99, chosen so that 10 % is 9.999 and has to be rounded to cents, giving
    // 10,00.
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = 33.33, VALORTOTAL = 99.99 WHERE ID_MOVIMENTO = ?"), {entrada});
    // The manufacturer's name after the product, where the shop asks for it.
    a.parametro(QStringLiteral("ES_NOMEFAB_NF"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (1, 'TILIBRA')"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODFABRICANTE = 1"));
    janela(QStringLiteral("F"), entrada, [&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("2 - Mercadorias"));
        EXPECT_EQ(t.titulos(QStringLiteral("dbgProdutos")).mid(0, 3), (QStringList{"Código", "Produto", "Fabricante"}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Fabricante")), QStringLiteral("TILIBRA"));
        EXPECT_FALSE(t.visivel(QStringLiteral("sbGridGrade")));
        t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Produto"));
        t.clica(QStringLiteral("sbDesconto"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbDesc")));
        t.digita(QStringLiteral("ePercentualDesc"), QStringLiteral("10"));
        // Leaving the percentage box works out the amount; before that the discount box has not
        // been filled from it.
        t.foca(QStringLiteral("btnConfirmaDesc"));
        EXPECT_EQ(t.texto(QStringLiteral("eDescontoDesc")), QStringLiteral("10,00"));
        t.clica(QStringLiteral("btnConfirmaDesc"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbDesc")));
        // The row's discount has been carried to the discount of the note as well.
        EXPECT_EQ(t.texto(QStringLiteral("dbeDesconto")), QStringLiteral("10,00"));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Cancelar"));
        t.tecla(Qt::Key_Escape);
    });
}

// "C.C&usto" on a closed incoming note: its split typed row by row before its instalments exist
// (refused once it has one); the instalment window then takes the split over.
TEST_F(JanelaNotaFiscal, RateioDaNotaAntesDasParcelas)
{
    // Makes the cost centre button visible on the incoming note; whether it can be pressed depends
    // on the note being closed.
    a.parametro(QStringLiteral("ES_CC_NF"), QStringLiteral("SIM"));
    for (const auto& [cod, nome] : {std::pair{21, "LOJA"}, std::pair{22, "OFICINA"}})
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, ATIVO, NIVEL) VALUES (?, ?, 'S', 'A')"), {cod, QLatin1String(nome)});
    a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL, ATIVO) VALUES (31, 'COMPRAS', 'D', 'A', 'S')"));
    const int entrada = notaRecebida(QStringLiteral("79"), QStringLiteral("5503"), 3);
    // Types one line of the split in the grid window that is open at the moment: cost centre,
    // account and percentage, stored line by line.
    auto rateio = [&](Tela& t, const char* centro, const char* percentual) {
        t.clica(QStringLiteral("btnIncluir"));
        t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Centro de Custo"), QLatin1String(centro));
        t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Plano de Conta"), QStringLiteral("COMPRAS"));
        t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Percentual"), QLatin1String(percentual));
        t.clica(QStringLiteral("btnGravar"));
    };
    janela(QStringLiteral("F"), entrada, [&](Tela& t) {
        EXPECT_TRUE(t.visivel(QStringLiteral("btnCentroCustoConta")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnCentroCustoConta")));   // an open note
    });
    // The note is closed in the table and the window opened anew, so that the button's state is
    // worked out again.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {entrada});
    janela(QStringLiteral("F"), entrada, [&](Tela& t) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
            EXPECT_EQ(g.janela()->windowTitle(), QStringLiteral("Centro de Custo por Conta"));
            // 60 and 40 make up the whole 100 %, after which the window is closed.
            rateio(g, "LOJA", "60");
            rateio(g, "OFICINA", "40");
            EXPECT_EQ(g.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Centro de Custo")), (QStringList{"LOJA", "OFICINA"}));
            g.clica(QStringLiteral("btnFechar"));
        }));
        t.clica(QStringLiteral("btnCentroCustoConta"));
        t.tecla(Qt::Key_Escape);
    });
    // The split is tied to the note itself, since there is no instalment yet that could carry it.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CODCENTROCUSTO || ':' || CODPLANOCONTA || ':' || CAST(PERCENTUAL AS INTEGER), ' ') FROM "
                                     "(SELECT * FROM ENS_CONTAPCCC WHERE ID_MOVIMENTO = ? ORDER BY CODCENTROCUSTO)"),
                      {entrada}),
              QStringLiteral("21:31:60 22:31:40"));

    // The instalments of the note, made as the invoice makes them: the split taken over.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
        // The note's percentages applied to 30,00: 60 % is 18,00 and 40 % is 12,00. The window is
        // then cancelled, so the instalment inserted later is the note's first.
        EXPECT_EQ(c.coluna(QStringLiteral("dbgPCCC"), QStringLiteral("Valor")), (QStringList{QStringLiteral("18,00"), QStringLiteral("12,00")}));
        EXPECT_EQ(c.texto(QStringLiteral("cbPlanoConta")), QStringLiteral("COMPRAS"));
        c.clica(QStringLiteral("BtnCancelar"));
    }));
    // Opened by hand with the values the invoice would pass, all of them set before the window is
    // shown. The link to the split is IdMovimento; 3000 cents are the 3 notebooks at 10,00.
    TformContaInclui conta;
    conta.SetTipoConta(QStringLiteral("P"));
    conta.SetCategoria(QStringLiteral("C"));
    conta.IdMovimento = entrada;
    conta.IdCliFor = forn;
    conta.DataEmissao = DataServidor();
    conta.ValorNota = Currency::deCentavos(3000);
    conta.CodCondicao = -1;
    conta.Documento = QStringLiteral("5503");
    Dialogos::Modal(conta);

    // Once the note has an instalment the split is refused.
    a.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, ID_MOVIMENTO, VALOR, DTEMISSAO, DTVENCIMENTO, ABERTA) "
                             "VALUES (?, ?, 'P', ?, 30, CURRENT_DATE, CURRENT_DATE, 1)"),
              {a.sys.NovoCodigo(QStringLiteral("ID_CONTA")), forn, entrada});
    // No window script is queued: the click must end in the message and not in the split window.
    janela(QStringLiteral("F"), entrada, [&](Tela& t) {
        t.clica(QStringLiteral("btnCentroCustoConta"));
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota já possui parcelas com C.Custo/P.Conta!"));
}

// A CT-e: leaving its number asks the cities of origin and destination, written with the note.
TEST_F(JanelaNotaFiscal, CidadesDoCteComANota)
{
    const int cte = a.sys.NovoCodigo(QStringLiteral("CODMODELONF"));
    a.executa(QStringLiteral("INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (?, '57 - CT-e', '57')"), {cte});
    // The model is recognised by the id in this parameter, so the id has to be kept from the
    // insert.
    a.parametro(QStringLiteral("ES_MODELO_CTE_SPED"), QString::number(cte));
    const int entrada = notaRecebida(QStringLiteral("80"), QStringLiteral("5504"), 1);
    janela(QStringLiteral("F"), entrada, [&](Tela& t) {
        t.clica(QStringLiteral("Alterar"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbCidadeCTe")));
        t.escolhe(QStringLiteral("dblMod"), QStringLiteral("57 - CT-e"));
        t.digita(QStringLiteral("dbeNumero"), QStringLiteral("000777"));
        // Tab leaves the number box, and for this model that opens the panel for the two cities.
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(a.dialogos.textos().value(0), QStringLiteral("Informe a Cidade Origem/Destino para continuar com o cadastro"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbCidadeCTe")));
        t.escolhe(QStringLiteral("dblCidadeOrigem"), QStringLiteral("UBERABA - MG"));
        t.escolhe(QStringLiteral("dblCidadeDestino"), QStringLiteral("BELO HORIZONTE - MG"));
        t.clica(QStringLiteral("btnConfirmaCidade"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbCidadeCTe")));
        // The CFOP is chosen by hand, and the total typed below equals the single notebook of
        // 10,00, so nothing is left for Save to ask about.
        t.escolhe(QStringLiteral("dblkcbCFOP"), QStringLiteral("1102"));
        t.digita(QStringLiteral("dbeTotalNota"), QStringLiteral("10"));
        t.foca(QStringLiteral("dbeSeguro"));
        t.clica(QStringLiteral("Salvar"));
        // The only message so far is the request for the cities. When another one comes up, all
        // the texts are printed with the failure.
        EXPECT_EQ(a.dialogos.textos().size(), 1) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();   // saved at once
        t.tecla(Qt::Key_Escape);
    });
    // The two cities are joined separately, so an exchange of origin and destination would show.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT O.NOME || '>' || D.NOME FROM ENS_NOTAFISCAL N JOIN CLF_CIDADE O ON O.CODCIDADE = N.CODCIDADEORIGEM "
                                     "JOIN CLF_CIDADE D ON D.CODCIDADE = N.CODCIDADEDESTINO WHERE N.ID_MOVIMENTO = ?"),
                      {entrada}),
              QStringLiteral("UBERABA>BELO HORIZONTE"));
}

// An invoice with services only: each row brings its value and ISS rate from the register, the
// note adds them up, and with no goods its total comes from the services alone.
TEST_F(JanelaNotaFiscal, ServicosComIss)
{
    const int conserto = a.sys.NovoCodigo(QStringLiteral("CODENSSERVICO"));
    const int instalacao = a.sys.NovoCodigo(QStringLiteral("CODENSSERVICO"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, ALIQUOTAISS, CODPREFEITURA) VALUES (?, 'CONSERTO', 100, 5, '1401')"),
              {conserto});
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, ALIQUOTAISS) VALUES (?, 'INSTALACAO', 50, 2)"), {instalacao});
    janela(QStringLiteral("C"), 0, [&](Tela& t) {
        t.digita(QStringLiteral("eCli"), QStringLiteral("MERCADO"));
        t.foca(QStringLiteral("dbeFatura"));
        t.tecla(Qt::Key_3, Qt::AltModifier);
        // A row without its rate is refused; the register's value and rate come with the service.
        t.clica(QStringLiteral("sbGridInsereServ"));
        // Only the quantity is typed at first, so the refusal is about the service, the value and
        // the rate. The row stays open: choosing the service then fills the other two, and the
        // quantity of 1 is still there.
        t.digita(QStringLiteral("dbeQte"), QStringLiteral("1"));
        t.clica(QStringLiteral("btnSalvarServ"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Dados incompletos!!!\rServiço, Qtde, Valor e ISS são obrigatórios!"));
        t.escolhe(QStringLiteral("dblkcbServico"), QStringLiteral("CONSERTO"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValorServico2")), QStringLiteral("100,00"));
        t.clica(QStringLiteral("btnSalvarServ"));
        t.clica(QStringLiteral("sbGridInsereServ"));
        t.escolhe(QStringLiteral("dblkcbServico"), QStringLiteral("INSTALACAO"));
        t.digita(QStringLiteral("dbeQte"), QStringLiteral("2"));
        t.clica(QStringLiteral("btnSalvarServ"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgServicos"), QStringLiteral("Serviço")),
                  (QStringList{QStringLiteral("CONSERTO"), QStringLiteral("INSTALACAO")}));
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalServicos")), QStringLiteral("200,00"));
        // 100,00 at 5 % plus 2 x 50,00 at 2 %: 5,00 + 2,00 = 7,00 on a base of 200,00.
        EXPECT_EQ(t.texto(QStringLiteral("dbeValorISS")), QStringLiteral("7,00"));
        t.clica(QStringLiteral("Salvar"));
        // The total was not typed; saving set it to the sum of the services.
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("200,00"));
        t.tecla(Qt::Key_Escape);
    });
    const int id = ultimaNota();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT N.BASECALCULOISS || '|' || N.VALORISS || '|' || M.VALORNOTA FROM ENS_NOTAFISCAL N "
                                     "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO WHERE N.ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("200.00|7.00|200.00"));
}

// From the invoice to the transport window and on to the NF-e launch. Two scripts are queued, the
// outer for the invoice and the inner for the transport window it opens, and the launch itself is
// replaced by a recorder, so the test sees what would be handed to the issuing form.
TEST_F(JanelaNotaFiscal, TransporteVolumesChavesEEmissao)
{
    const int id = a.nota(tipoSaida, cli, 10);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000123' WHERE ID_MOVIMENTO = ?"), {id});
    a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, CODTIPOFRETE) VALUES (?, ?, 2)"), {id, cfop5102});
    // The starting values differ from the expected ones, so a launch that never happened fails
    // every check below.
    struct Chamada {
        int id = 0, frete = -9;
        bool entrada = true;
        bool janelaAberta = false;
    } chamada;
    // The hook is shared by the whole program. It is kept to be put back, because the replacement
    // refers to a local variable of this test and must not be called after it ends.
    const auto emissaoInstalada = documentosNotaFiscal().emissaoNFe;
    ASSERT_TRUE(emissaoInstalada);   // the issuing form in invoice mode
    documentosNotaFiscal().emissaoNFe = [&](QWidget*, int idMovimento, bool entrada, int frete) {
        chamada = {idMovimento, frete, entrada, TformNotaFiscalCadastro::aberta() != nullptr};
    };
    // A key has 44 digits, far beyond what a number type holds, so it is kept and compared as
    // text.
    const QString chave = QStringLiteral("31260111222333000181550010000001231000001234");
    // The first script belongs to the invoice window and the second to the transport window: the
    // queue hands them out in the order the windows open. The click on print opens the second one,
    // and the Escape after it closes the invoice.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        EXPECT_EQ(dmENS->qryImpMercTag, 1);
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        EXPECT_FALSE(t.habilitado(QStringLiteral("dbePlaca")));   // browsing: disabled until "Alterar"
        EXPECT_TRUE(t.widget<QRadioButton>(QStringLiteral("rbDestinatario"))->isChecked());
        t.clica(QStringLiteral("Alterar"));
        // Plate and kind are typed in small letters on purpose; they are expected in capitals in
        // the table. The gross weight is free text and keeps its comma and unit.
        t.digita(QStringLiteral("dbePlaca"), QStringLiteral("abc1d23"));
        t.digita(QStringLiteral("dbeQuantidade"), QStringLiteral("3"));
        t.digita(QStringLiteral("dbeEspecie"), QStringLiteral("caixa"));
        t.digita(QStringLiteral("dbePesoBruto"), QStringLiteral("12,5 KG"));
        // Moves the freight from the recipient, stored as 2 at the start, to the issuer, which the
        // table stores as 1 and the launch receives as 0.
        t.clica(QStringLiteral("rbEmitente"));
        t.clica(QStringLiteral("Salvar"));
        // A return key, after the notice naming the recipient.
        a.dialogos.escolhe(1);
        t.clica(QStringLiteral("btnInsereDev"));
        EXPECT_TRUE(a.dialogos.mensagens().last().texto.contains(QStringLiteral("MERCADO CENTRAL. Verifique!")));
        t.digitaNaCelula(QStringLiteral("dbgDev"), QStringLiteral("CHAVE NF"), chave);
        // Return finishes the cell, so the key is in place before the launch button is pressed.
        t.tecla(Qt::Key_Return);
        t.clica(QStringLiteral("btnNFE2"));
        t.tecla(Qt::Key_Escape);
    }));
    {
        // Opened here without the `janela` helper because the scripts are already queued. The
        // block ends the window's life before the hook is put back and the results are read.
        TformNotaFiscalCadastro j(nullptr);
        j.SetTipoCliFor(QStringLiteral("C"));
        j.IdMovimento = id;
        Dialogos::Modal(j);
    }
    documentosNotaFiscal().emissaoNFe = emissaoInstalada;
    EXPECT_EQ(chamada.id, id);
    EXPECT_EQ(chamada.frete, 0);
    // This is an outgoing note; the recorder starts with true, so the false must have come from
    // the call.
    EXPECT_FALSE(chamada.entrada);
    EXPECT_TRUE(chamada.janelaAberta);   // invoice mode: the invoice window is open
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PLACA || '|' || QUANTIDADE || '|' || ESPECIE || '|' || PESOBRUTO FROM ENS_NOTASAIDA "
                                     "WHERE ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("ABC1D23|3.00|CAIXA|12,5 KG"));
    // The freight choice is stored on the fiscal row of the note, while plate, volumes and weight
    // go to a table of their own.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODTIPOFRETE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("1"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CHAVENF FROM ENS_NOTA_DEVOLUCAO WHERE ID_MOVIMENTO = ?"), {id}), chave);
}

// While the invoice window is open it publishes its goods through a hook, so that a stock
// computation can read the rows as the window holds them. The test covers both ends of that
// arrangement: set while open, gone once closed.
TEST_F(JanelaNotaFiscal, ReprocessamentoLeOsItensDaNotaAberta)
{
    const int id = a.nota(tipoSaida, cli, 10);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1' WHERE ID_MOVIMENTO = ?"), {id});
    a.item(id, caneta, 3, 2.5);
    janela(QStringLiteral("C"), id, [&](Tela& t) {
        // Checked before it is called, since an empty hook cannot be called, and fatal because the
        // lines below use its result.
        ASSERT_TRUE(ItensNotaFiscalAberta);
        DataSet* itens = ItensNotaFiscalAberta();
        ASSERT_NE(itens, nullptr);
        EXPECT_EQ(itens->RecordCount(), 1);
        t.tecla(Qt::Key_Escape);
    });
    // The rows belong to the window, so the hook must not outlive it: a later caller would
    // otherwise reach a data set that is no longer in use.
    EXPECT_FALSE(ItensNotaFiscalAberta);
}

} // namespace
