// The sale note's data side: new note, goods lines with stock and credit checks, discount kept at
// its percentage, save with its audit, deletion and the give-back of a drawn number.
#include "framework/Sessao.h"
#include "sales/CreditoVenda.h"
#include "sales/NotaVenda.h"
#include "sales/RegrasVenda.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/ImprimeQString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Exercises NotaVenda against a database: notes are built with Novo, DefineTipoNota and GravaItem,
// or loaded with Carrega, then saved, changed, cancelled or deleted, and both the header in memory
// and the stored rows are checked. The fixture gives each test a sale kind, a customer with a
// credit limit of 1000, 100 pens at 2.50 and 3 notebooks at 20.00, and the expected totals,
// balances and refusals follow from those figures. Parameters steer the note, so they are set
// before the step that reads them. Questions are answered by callbacks handed to the note or by
// replies queued in the environment's dialogs before the call.
struct Nota : ::testing::Test {
    AmbienteVenda a;
    // These initialisers use the environment, and C++ runs them in declaration order, so `a` has
    // to stay the first member.
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int cli = a.cliente(QStringLiteral("JOÃO DA SILVA"), 1000);
    int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 100);
    int caderno = a.mercadoria(QStringLiteral("CADERNO"), 20, 3);

    // Builds a line for registered goods. The other fields keep the defaults of Linha, so a test
    // that changes an existing line fills in its id and previous values itself.
    NotaVenda::Linha linha(int produto, double qt, double preco)
    {
        NotaVenda::Linha l;
        l.idMercadoria = produto;
        l.quantidade = qt;
        l.valor = Currency::deDouble(preco);
        return l;
    }
    // Reads the header the note holds in memory, while the a.valor and a.texto queries read the
    // database. Checking both tells a value that is only typed from one that is written.
    double cab(NotaVenda& n, const char* c) { return n.cabecalho().FieldByName(QLatin1String(c)).AsFloat(); }
};

// Follows one note from its first line to an audited change. The credit test is on, but goods of
// at most 70.00 stay far from the limit of 1000.
TEST_F(Nota, LinhasDescontoESalvar)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    NotaVenda n(ModoNota::Venda);
    n.funcionarioAuditoria = a.usuario;
    n.Novo();
    ASSERT_TRUE(n.DefineTipoNota(venda));
    n.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(cli);

    EXPECT_EQ(n.GravaItem(linha(caneta, 10, 2.5)), NotaVenda::Recusa::Nenhuma);
    // Read after the first line: recording it already stores the note, so an id above 0 exists
    // before Salvar.
    const int id = n.idMovimento();
    ASSERT_GT(id, 0);
    EXPECT_EQ(n.GravaItem(linha(caderno, 2, 20)), NotaVenda::Recusa::Nenhuma);
    // 10 x 2.50 + 2 x 20.00 = 65.00. The notebooks drop from 3 to 1 when the line is recorded,
    // without waiting for the save.
    EXPECT_DOUBLE_EQ(cab(n, "VALORMERCADORIAS"), 65.0);
    EXPECT_DOUBLE_EQ(a.saldo(caderno), 1.0);

    // 10 % kept when a line changes the goods total.
    n.DescontoPercentualDigitado(10);
    EXPECT_DOUBLE_EQ(cab(n, "VALORDESCONTO"), 6.5);
    EXPECT_EQ(n.GravaItem(linha(caneta, 2, 2.5)), NotaVenda::Recusa::Nenhuma);
    // Two more pens add 5.00, so the goods reach 70.00; the percentage stays at 10 and the amount
    // is worked out again as 7.00.
    EXPECT_DOUBLE_EQ(cab(n, "VALORMERCADORIAS"), 70.0);
    EXPECT_DOUBLE_EQ(cab(n, "DESCONTOPERCENTUAL"), 10.0);
    EXPECT_DOUBLE_EQ(cab(n, "VALORDESCONTO"), 7.0);
    // A typed amount works the other way round: 3.50 of 70.00 becomes 5 %.
    n.DescontoValorDigitado(Currency::deDouble(3.5));
    EXPECT_DOUBLE_EQ(cab(n, "DESCONTOPERCENTUAL"), 5.0);

    ASSERT_TRUE(n.Salvar());
    // The second line of pens is a row of its own and is not merged with the first, hence three
    // rows.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 3);
    // 70.00 of goods less the 3.50 discount.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toDouble(), 66.5);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("3"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ALTERACAO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ?"), {id}),
              QStringLiteral("INCLUSÃO"));
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                             {id, caderno}).toDouble(), 40.0);

    // A change is audited field by field.
    ASSERT_TRUE(n.Alterar());
    n.cabecalho().FieldByName(QStringLiteral("VALORACRESCIMO")).SetValue(1.5);
    ASSERT_TRUE(n.Salvar());
    // The % signs leave room for how the numbers are written as text, while the field name, the
    // old 0 and the new 1.5 are pinned. On a failure the message lists the audit entries that were
    // found.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE CODTABELA = ? AND ALTERACAO LIKE "
                                     "'%VALORACRESCIMO: 0%para 1%5%'"), {id}).toInt(), 1)
        << a.texto(QStringLiteral("SELECT LIST(ALTERACAO, '|') FROM SYS_AUDITORIAALTERACAO WHERE CODTABELA = ?"), {id}).toStdString();
}

// The note's steps speak only through the questions they are handed, never a window of their own:
// a line over the credit limit asks the release right, then the release (given for cash forms: the
// note takes the cash plan); the deletion asks its confirmation and tells it is done; refusals
// (no price, a closed note) come back with their message.
TEST_F(Nota, PerguntasInjetadasSemJanelaPropria)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_PLANO_AVISTA"), QStringLiteral("1"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (1, 'A VISTA', 1)"));
    a.nota(venda, cli, 990);   // another open note of the customer: 10,00 left of the limit
    // Collects the questions in the order they are asked. The release callback adds nothing here;
    // it keeps its request in `pedida` instead.
    QStringList perguntado;
    PerguntasVenda p;
    p.mostra = [&](const RecusaVenda& r) { perguntado << QStringLiteral("aviso: ") + r.mensagem; };
    p.confirma = [&](const QString& texto) {
        perguntado << QStringLiteral("confirma: ") + texto;
        return true;
    };
    p.direito = [&](const QString& direito) {
        perguntado << QStringLiteral("direito: ") + direito;
        return true;
    };
    EstadoLiberacao pedida;
    // The request comes by reference: it is copied as it arrived, then planoAVista is set on the
    // original, which is how the note learns that the release holds for the cash plan.
    p.liberaLimite = [&](EstadoLiberacao& l) {
        pedida = l;
        l.planoAVista = true;
        return true;
    };
    NotaVenda n(ModoNota::Venda, p);
    n.Novo();
    ASSERT_TRUE(n.DefineTipoNota(venda));
    n.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(cli);
    EXPECT_EQ(n.GravaItem(linha(caneta, 1, 0)), NotaVenda::Recusa::Valor);
    EXPECT_EQ(n.recusa().mensagem, QStringLiteral("Informe um valor para a mercadoria"));
    EXPECT_FALSE(n.recusa().aviso);
    ASSERT_EQ(n.GravaItem(linha(caneta, 8, 2.5)), NotaVenda::Recusa::Nenhuma);   // 20,00: beyond the limit, released
    // 990.00 + 20.00 = 1010.00, which is 10.00 over the limit. The request carries the 20.00, not
    // the excess.
    EXPECT_EQ(pedida.novoValor, Currency(20));
    // Plan 1 is the one named by VE_PLANO_AVISTA, taken because the release set planoAVista.
    EXPECT_EQ(n.cabecalho().FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).AsInteger(), 1);
    // Asserted, not just expected, because the entries are indexed next and a shorter list would
    // be read out of range.
    ASSERT_EQ(perguntado.size(), 2);
    EXPECT_TRUE(perguntado[0].startsWith(QStringLiteral("aviso: "))) << perguntado[0].toStdString();
    EXPECT_EQ(perguntado[1], QStringLiteral("direito: Liberar compras acima do Limite"));
    ASSERT_TRUE(n.Salvar());
    // Emptied so that the texts of the deletion can be compared as a whole list, order included.
    perguntado.clear();
    EXPECT_TRUE(n.Excluir());
    EXPECT_EQ(perguntado, (QStringList{QStringLiteral("confirma: Deseja excluir a Nota?"), QStringLiteral("aviso: Nota Excluída com sucesso!")}));
    const int fechada = a.nota(venda, cli, 5);
    // The closing date is written before Carrega, so the header is loaded already closed and
    // Alterar has to refuse it.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {fechada});
    n.Carrega(fechada);
    EXPECT_FALSE(n.Alterar());
    EXPECT_TRUE(n.recusa().mensagem.startsWith(QStringLiteral("Nota Encerrada!!!"))) << n.recusa().mensagem.toStdString();
    // The environment's dialogs record the texts shown to the user; an empty list proves that the
    // callbacks took all of them.
    EXPECT_TRUE(a.dialogos.textos().isEmpty()) << a.dialogos.textos().join(QLatin1Char('|')).toStdString();
}

// A refused line must leave totals and stock untouched, with the reason readable in MotivoBloqueio
// and recusa().
TEST_F(Nota, RecusasDeixamANotaComoEstava)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    // With these rows the profile lacks both release rights, so passing the limit or the stock
    // ends in a refusal.
    a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"), 1);
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Venda de Mercadoria sem Estoque"), 1);
    a.nota(venda, cli, 900);   // another open note of the customer
    NotaVenda n(ModoNota::Venda);
    n.Novo();
    n.DefineTipoNota(venda);
    n.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(cli);

    EXPECT_EQ(n.GravaItem(linha(caneta, 1, 0)), NotaVenda::Recusa::Valor);
    EXPECT_EQ(n.GravaItem(linha(caneta, 40, 2.5)), NotaVenda::Recusa::Nenhuma);   // 900 + 100 = limit
    // Reaching the limit exactly is accepted; this pen would make 1002.50 and is the first one
    // over it.
    EXPECT_EQ(n.GravaItem(linha(caneta, 1, 2.5)), NotaVenda::Recusa::Limite);
    EXPECT_EQ(n.MotivoBloqueio, QStringLiteral("LIMITE DE CREDITO ESTOURADO"));
    EXPECT_EQ(n.recusa().mensagem, QStringLiteral("Este perfil não tem permissão para liberar compras\racima do limite de crédito!"));
    // Raising an existing line tests only its increase.
    NotaVenda::Linha mesma = linha(caneta, 40, 2.5);
    // The refused lines left no row, so the query finds a single item, the 40 pens.
    mesma.idItem = a.valor(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {n.idMovimento()}).toInt();
    // The previous goods, quantity and value let the tests work on the difference. The line goes
    // from 100.00 to 100.00, an increase of 0; counted in full it would make 900 + 100 + 100 =
    // 1100 and be refused.
    mesma.idMercadoriaAnterior = caneta;
    mesma.quantidadeAnterior = 40;
    mesma.valorItemAnterior = 100;
    EXPECT_EQ(n.GravaItem(mesma), NotaVenda::Recusa::Nenhuma);

    // Stock: 3 notebooks, 4 refused for a profile without the right to sell without stock.
    a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET LIMITECREDITO = 0 WHERE ID_CLIFOR = ?"), {cli});
    EXPECT_EQ(n.GravaItem(linha(caderno, 4, 20)), NotaVenda::Recusa::Estoque);
    EXPECT_DOUBLE_EQ(a.saldo(caderno), 3.0);
    // Still just the 40 pens: the refused notebooks, 80.00, were not added.
    EXPECT_DOUBLE_EQ(cab(n, "VALORMERCADORIAS"), 100.0);
    // Selling the whole balance is allowed; 3 of 3 leaves 0.
    EXPECT_EQ(n.GravaItem(linha(caderno, 3, 20)), NotaVenda::Recusa::Nenhuma);
    EXPECT_DOUBLE_EQ(a.saldo(caderno), 0.0);
}

// What the credit test of a line counts, read from the database: the customer's open accounts only
// with VE_INCABERTO_LIM, the other open notes always; a quote is never tested.
TEST_F(Nota, LimiteDaLinhaComContasEmAbertoENuncaNoOrcamento)
{
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    const int fechada = a.nota(venda, cli, 950);
    // Once closed, the note no longer counts among the other open notes, so its 950.00 weighs on
    // the limit only through the account created next.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {fechada});
    a.conta(cli, fechada, 950);   // still owed
    a.nota(venda, cli, 30);       // another open note
    EXPECT_TRUE(VerificaLimiteItem(cli, 0, 0, 100, true).passa);   // 30 + 100 within 1000
    a.parametro(QStringLiteral("VE_INCABERTO_LIM"), QStringLiteral("SIM"));
    // The same call with the open accounts included: 950 + 30 + 100 = 1080, which is 80 over. The
    // closed note is not counted a second time as an active one.
    const ResultadoLimite r = VerificaLimiteItem(cli, 0, 0, 100, true);
    EXPECT_FALSE(r.passa);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("(-)Valor em Aberto: 950,00\r(-)Outras Notas Ativas: 30,00\r"
                                                   "(-)Valor desta Nota: 100,00\r\r(=)Valor Acima do Limite: 80,00")))
        << r.mensagem.toStdString();

    // A quote takes any line, whatever the customer owes.
    NotaVenda q(ModoNota::Orcamento);
    q.Novo();
    ASSERT_TRUE(q.DefineTipoNota(a.tipoNota(QStringLiteral("ORÇAMENTO"), true)));
    q.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(cli);
    // 1000 pens for 2500.00 exceed both the customer's limit and the stock of 100, and the quote
    // still accepts them.
    EXPECT_EQ(q.GravaItem(linha(caneta, 1000, 2.5)), NotaVenda::Recusa::Nenhuma);
    EXPECT_DOUBLE_EQ(cab(q, "VALORNOTA"), 2500.0);
}

// When a note cannot be saved without a registered customer: sale notes with VE_NV_CLIOBRIGATORIO,
// service orders with VE_OS_CLIOBRIGATORIO; never quotes.
TEST_F(Nota, ClienteObrigatorioPorParametroETipo)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    const int orcamento = a.tipoNota(QStringLiteral("ORÇAMENTO"), true);
    // One row per combination: the parameter switched on, the mode and kind of the note, the
    // CLIENTECADASTRADO flag, the customer id (0 leaves the field unset) and whether the note
    // counts as lacking its customer.
    struct Caso {
        const char* nome;
        const char* parametro;
        ModoNota modo;
        int tipo;
        const char* cadastrado;
        int cliente;
        bool falta;
    };
    // The second row has a customer id but the flag N and is still refused, as only a registered
    // customer counts. The last row shows that the service-order parameter does not touch a plain
    // sale.
    const Caso casos[] = {{"venda sem cliente", "VE_NV_CLIOBRIGATORIO", ModoNota::Venda, venda, "S", 0, true},
                          {"venda com cliente avulso", "VE_NV_CLIOBRIGATORIO", ModoNota::Venda, venda, "N", cli, true},
                          {"venda com cliente", "VE_NV_CLIOBRIGATORIO", ModoNota::Venda, venda, "S", cli, false},
                          {"orçamento sem cliente", "VE_NV_CLIOBRIGATORIO", ModoNota::Orcamento, orcamento, "S", 0, false},
                          {"ordem de serviço sem cliente", "VE_OS_CLIOBRIGATORIO", ModoNota::Venda, os, "S", 0, true},
                          {"venda sem cliente, só a OS exige", "VE_OS_CLIOBRIGATORIO", ModoNota::Venda, venda, "S", 0, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Parameters outlive the note, so both go back to NAO; otherwise the one set for an
        // earlier row would still apply to this one.
        a.parametro(QStringLiteral("VE_NV_CLIOBRIGATORIO"), QStringLiteral("NAO"));
        a.parametro(QStringLiteral("VE_OS_CLIOBRIGATORIO"), QStringLiteral("NAO"));
        a.parametro(QLatin1String(c.parametro), QStringLiteral("SIM"));
        NotaVenda n(c.modo);
        n.Novo();
        ASSERT_TRUE(n.DefineTipoNota(c.tipo));
        n.cabecalho().FieldByName(QStringLiteral("CLIENTECADASTRADO")).SetValue(QLatin1String(c.cadastrado));
        if (c.cliente > 0) n.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(c.cliente);
        EXPECT_EQ(n.FaltaCliente(), c.falta);
        // None of these notes has a goods line, which does not stop a save; the result must be the
        // exact opposite of FaltaCliente.
        EXPECT_EQ(n.Salvar(), !c.falta);
        if (c.falta) {
            EXPECT_EQ(n.recusa().mensagem, QStringLiteral("Cliente obrigatório!"));
            EXPECT_TRUE(n.cabecalho().emEdicao());   // still being typed
            // The refused save leaves the header in edit, so the edit is ended here before the
            // note goes out of scope.
            n.CancelaCabecalho();
        }
    }
}

// Deleting marks the note's row with STATUS 'E' instead of removing it, returns its goods to stock
// and frees the notes that had been grouped into it.
TEST_F(Nota, ExcluirReativaOrigensEGuardaAuditoria)
{
    // Both origins start with STATUS 'E', the mark that the deletion has to clear. The rows in
    // ENS_MOVIMENTOAGRUPADO below tie them to the new note.
    const int origem1 = a.nota(venda, cli, 10, QStringLiteral("E"));
    const int origem2 = a.nota(venda, cli, 20, QStringLiteral("E"));
    NotaVenda n(ModoNota::Venda);
    n.Novo();
    n.DefineTipoNota(venda);
    ASSERT_EQ(n.GravaItem(linha(caderno, 2, 20)), NotaVenda::Recusa::Nenhuma);
    ASSERT_TRUE(n.Salvar());
    const int id = n.idMovimento();
    for (int o : {origem1, origem2})
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTOAGRUPADO (ID_MOVIMENTO_ORIGEM, ID_MOVIMENTO_DESTINO) VALUES (?, ?)"), {o, id});
    // No payment date is passed, so this instalment is still open and does not block the deletion.
    const int aberta = a.conta(cli, id, 40);
    EXPECT_DOUBLE_EQ(a.saldo(caderno), 1.0);

    // Declining either question changes nothing.
    a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Nao);
    n.funcionarioAuditoria = a.usuario;
    EXPECT_FALSE(n.Excluir());
    // COALESCE turns a null STATUS into an empty text, which compares equal to QString().
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(STATUS, '') FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QString());

    a.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);
    EXPECT_TRUE(n.Excluir());
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("E"));
    // A null STATUS means the origins are active again; the next check sees to it that no link to
    // the deleted note is left.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (?, ?) AND STATUS IS NULL"),
                      {origem1, origem2}).toInt(), 2);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTOAGRUPADO WHERE ID_MOVIMENTO_DESTINO = ?"), {id}).toInt(), 0);
    // The audit row carries the user given in funcionarioAuditoria, which was set before the first
    // attempt.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODUSUARIO FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'MOV' AND CODTABELA = ?"), {id}).toInt(),
              a.usuario);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT STATUS FROM CNT_CONTA WHERE ID_CONTA = ?"), {aberta}).isNull());   // instalments remain
    // The 2 notebooks of the note come back: 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(a.saldo(caderno), 3.0);
    EXPECT_TRUE(n.excluida());
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Nota Excluída com sucesso!")));

    // A paid instalment prevents the deletion whatever the answer.
    const int outra = a.nota(venda, cli, 5);
    // The date makes this a paid instalment.
    a.conta(cli, outra, 5, QDate::currentDate());
    n.Carrega(outra);
    a.dialogos.responde(Dialogos::Resposta::Sim);
    EXPECT_FALSE(n.Excluir());
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {outra}).isNull());
}

TEST_F(Nota, ParcelasRefeitasQuandoOValorMuda)
{
    NotaVenda n(ModoNota::Venda);
    // The note, its line of 16 x 2.50 = 40.00 and two instalments of 20.00 are put straight into
    // the database, so Carrega meets a consistent note whose value matches its instalments.
    const int id = a.nota(venda, cli, 40);
    a.item(id, caneta, 16, 2.5);
    const int c1 = a.conta(cli, id, 20);
    const int c2 = a.conta(cli, id, 20);
    n.Carrega(id);
    ASSERT_TRUE(n.Alterar());
    ASSERT_TRUE(n.Salvar());   // nothing changed: instalments stay
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND STATUS IS NULL"), {id}).toInt(), 2);
    ASSERT_TRUE(n.Alterar());
    // The goods go from 40.00 to 45.00 and the old instalments no longer add up to the note.
    // Saving marks both with 'E' and writes one audit row under 'CNA' for each.
    ASSERT_EQ(n.GravaItem(linha(caneta, 2, 2.5)), NotaVenda::Recusa::Nenhuma);
    ASSERT_TRUE(n.Salvar());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND STATUS = 'E'"), {id}).toInt(), 2);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'CNA' AND CODTABELA IN (?, ?)"),
                      {c1, c2}).toInt(), 2);
    EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("O Valor Anterior da Nota foi modificado!\r")));
}

TEST_F(Nota, CancelarDevolveONumeroSorteado)
{
    // With the value 2 DefineTipoNota draws a number at once. The kind named in VE_TIPOLAN_NUMDIF
    // uses its own counter, CODNOTASEPARADA, and the prefix NV, so both parameters must be set
    // before the kind is chosen.
    a.parametro(QStringLiteral("VE_NUM_NOTA"), QStringLiteral("2"));
    const int separada = a.tipoNota(QStringLiteral("VENDA SEPARADA"));
    a.parametro(QStringLiteral("VE_TIPOLAN_NUMDIF"), QString::number(separada));
    NotaVenda n(ModoNota::Venda);
    n.Novo();
    n.DefineTipoNota(separada);
    const QString numero = n.cabecalho().FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
    ASSERT_TRUE(numero.startsWith(QStringLiteral("NV")));
    // NV and six digits padded with zeros, as in NV000001. NumeroInteiro reduces that to 1, which
    // can be compared with the counter.
    EXPECT_EQ(numero.size(), 8);
    const int sorteado = NotaVenda::NumeroInteiro(numero);
    n.CancelaCabecalho();
    // PegaCodigo reads the next code without using it up, so getting the drawn number again means
    // the counter went back.
    EXPECT_EQ(a.sys.PegaCodigo(QStringLiteral("CODNOTASEPARADA")), sorteado);   // given back

    // A number the note keeps is not given back; without VE_NUM_NOTA 2 a sale note draws none.
    n.Novo();
    n.DefineTipoNota(venda);
    // Recording a line stores the note together with its number, so cancelling the header
    // afterwards must leave the counter one ahead of it.
    ASSERT_EQ(n.GravaItem(linha(caneta, 1, 2.5)), NotaVenda::Recusa::Nenhuma);
    const int kept = NotaVenda::NumeroInteiro(n.cabecalho().FieldByName(QStringLiteral("NUMERO")).AsString());
    n.CancelaCabecalho();
    EXPECT_EQ(a.sys.PegaCodigo(QStringLiteral("CODNOTAVENDA")), kept + 1);
    a.parametro(QStringLiteral("VE_NUM_NOTA"), QStringLiteral("1"));
    n.Novo();
    n.DefineTipoNota(venda);
    EXPECT_TRUE(n.cabecalho().FieldByName(QStringLiteral("NUMERO")).AsString().trimmed().isEmpty());
    n.CancelaCabecalho();

    // Quotes always draw from their own counter.
    NotaVenda q(ModoNota::Orcamento);
    q.Novo();
    q.DefineTipoNota(a.tipoNota(QStringLiteral("ORÇAMENTO"), true));
    // The quote is numbered although VE_NUM_NOTA is 1 by now. Its counter already stands one past
    // the drawn code, hence the minus 1: a counter at 2 gives 000001.
    EXPECT_EQ(q.cabecalho().FieldByName(QStringLiteral("NUMERO")).AsString().trimmed(),
              QStringLiteral("%1").arg(a.sys.PegaCodigo(QStringLiteral("CODORCAMENTO")) - 1, 6, 10, QLatin1Char('0')));
    q.CancelaCabecalho();
}

TEST_F(Nota, MercadoriaSemCadastroClienteAvulsoEVeiculoDoCliente)
{
    // With this parameter the save also records the note's vehicle in the register of its
    // customer.
    a.parametro(QStringLiteral("VE_VINC_VEICULO"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (4, 'LOJA')"));
    a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME) VALUES (7, 'FRETES')"));
    NotaVenda n(ModoNota::Venda);
    n.funcionarioAuditoria = a.usuario;
    n.Novo();
    ASSERT_TRUE(n.DefineTipoNota(venda));
    n.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(cli);
    // The vehicle dataset belongs to the environment's module and not to the note object; what is
    // typed here is stored along with the note by Salvar.
    DataSet& veiculo = *a.ens->cdsVeiculoAvulso;
    veiculo.FieldByName(QStringLiteral("PLACA")).SetValue(QStringLiteral("ABC1D23"));
    veiculo.FieldByName(QStringLiteral("ANO")).SetValue(2020);

    // Unregistered goods: outside quotes the cost centre and the account are required.
    NotaVenda::Linha frete;
    frete.avulsa = true;
    frete.descricaoAvulsa = QStringLiteral("FRETE");
    frete.quantidade = 1;
    frete.valor = 15;
    // Description, quantity and price are filled in, so the refusal is due to the missing cost
    // centre and account alone.
    EXPECT_EQ(n.GravaItem(frete), NotaVenda::Recusa::Incompleta);
    EXPECT_EQ(n.recusa().mensagem, QStringLiteral("Dados incompletos!!!\rProduto, Valor, Qte, C.Custo e Pl.Conta são obrigatórios!"));
    frete.codCentroCusto = 4;
    frete.codPlanoConta = 7;
    ASSERT_EQ(n.GravaItem(frete), NotaVenda::Recusa::Nenhuma);
    ASSERT_EQ(n.GravaItem(linha(caneta, 2, 2.5)), NotaVenda::Recusa::Nenhuma);
    const int id = n.idMovimento();
    // Compares the line and its companion row as one text. The inner join keeps the pens out, and
    // COALESCE is needed because a null ID_MERCADORIA would make the whole concatenation null.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT I.TIPO || '|' || COALESCE(I.ID_MERCADORIA, 0) || '|' || I.VALORTOTAL || '|' || A.DESCRICAO || '|' || "
                                     "A.CODCENTROCUSTO || '|' || A.CODPLANOCONTA FROM ENS_ITENSMOVIMENTO I JOIN ENS_MERCADORIAAVULSA A "
                                     "ON A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO AND A.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                     "WHERE I.ID_MOVIMENTO = ?"),
                      {id}),
              QStringLiteral("A|0|15.00|FRETE|4|7"));
    // 15.00 of freight and 2 x 2.50 of pens.
    EXPECT_DOUBLE_EQ(cab(n, "VALORMERCADORIAS"), 20.0);

    // Saved: no service-order row for a sale note, no walk-in row for a registered customer, and
    // the vehicle in the customer's register.
    ASSERT_TRUE(n.Salvar());
    // The id is needed three times, so it is written into the text as a number instead of being
    // bound. RDB$DATABASE is Firebird's one-row table, which makes the query return one row.
    const QString contagem = QStringLiteral("SELECT (SELECT COUNT(*) FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = :id) || '|' || "
                                            "(SELECT COUNT(*) FROM ENS_CLIENTEAVULSO WHERE ID_MOVIMENTO = :id) || '|' || "
                                            "(SELECT COUNT(*) FROM ENS_VEICULOAVULSO WHERE ID_MOVIMENTO = :id) FROM RDB$DATABASE")
                                 .replace(QStringLiteral(":id"), QString::number(id));
    EXPECT_EQ(a.texto(contagem), QStringLiteral("0|0|1"));
    // LIST joins all vehicles of the customer, so a second row for the same plate would show up as
    // a further entry.
    const QString veiculos = QStringLiteral("SELECT LIST(PLACA || '|' || ANO || '|' || STATUS) FROM VCL_CLIFORVEICULO WHERE ID_CLIFOR = ?");
    EXPECT_EQ(a.texto(veiculos, {cli}), QStringLiteral("ABC1D23|2020|1"));
    // Saved again with another year: the same vehicle is brought up to date.
    ASSERT_TRUE(n.Alterar());
    veiculo.FieldByName(QStringLiteral("ANO")).SetValue(2021);
    ASSERT_TRUE(n.Salvar());
    EXPECT_EQ(a.texto(veiculos, {cli}), QStringLiteral("ABC1D23|2021|1"));

    // A walk-in customer: the note loses its customer and keeps the walk-in row; back to a
    // registered customer, the row goes.
    ASSERT_TRUE(n.Alterar());
    n.cabecalho().FieldByName(QStringLiteral("CLIENTECADASTRADO")).SetValue(QStringLiteral("N"));
    // Called after the switch to N and before the walk-in name is typed. ID_CLIFOR still holds the
    // registered customer at the switch; the checks after the save show it stored as null.
    n.acertaCompanheiras();
    a.ens->cdsClienteAvulso->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("MARIA"));
    ASSERT_TRUE(n.Salvar());
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NOME FROM ENS_CLIENTEAVULSO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("MARIA"));
    ASSERT_TRUE(n.Alterar());
    n.cabecalho().FieldByName(QStringLiteral("CLIENTECADASTRADO")).SetValue(QStringLiteral("S"));
    n.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(cli);
    ASSERT_TRUE(n.Salvar());
    // The walk-in count is back to 0 while the vehicle row stays.
    EXPECT_EQ(a.texto(contagem), QStringLiteral("0|0|1"));

    // Deleting the unregistered line takes its row along.
    ASSERT_TRUE(n.Alterar());
    a.ens->cdsItensMovimentoSaida->First();
    // TIPO 'A' marks the line of unregistered goods, so the pens' line cannot be picked by
    // mistake.
    const int idFrete = a.valor(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND TIPO = 'A'"), {id})
                            .toInt();
    n.ExcluiItem(idFrete);
    // Checked with no save in between: ExcluiItem removes the companion row at once, and the total
    // falls from 20.00 to the 5.00 of the pens.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MERCADORIAAVULSA WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 0);
    EXPECT_DOUBLE_EQ(cab(n, "VALORMERCADORIAS"), 5.0);
}

} // namespace

// A sale note whose kind draws no number (VE_NUM_NOTA other than 2) and whose number was not typed
// is numbered when saved, so its instalments are not named "-01"; a typed number is kept.
TEST_F(Nota, SalvarSemNumeroNumeraANota)
{
    const int separada = a.tipoNota(QStringLiteral("PRÉ-VENDA SEPARADA"));
    a.parametro(QStringLiteral("VE_TIPOLAN_NUMDIF"), QString::number(separada));
    // An empty contador marks the row with a typed number, for which no counter is read; prefixo
    // goes in front of the six digits.
    struct Caso { int tipo; QString digitado; QString contador, prefixo; };
    const Caso casos[] = {{venda, {}, QStringLiteral("CODNOTAVENDA"), {}},
                          {separada, {}, QStringLiteral("CODNOTASEPARADA"), QStringLiteral("NV")},
                          {venda, QStringLiteral("A-77"), {}, {}}};
    for (const Caso& c : casos) {
        NotaVenda n(ModoNota::Venda);
        n.Novo();
        n.DefineTipoNota(c.tipo);
        // Secures the premise: choosing the kind drew no number, so the one stored later was
        // either typed or given by the save.
        ASSERT_TRUE(n.cabecalho().FieldByName(QStringLiteral("NUMERO")).AsString().trimmed().isEmpty());
        if (!c.digitado.isEmpty()) n.cabecalho().FieldByName(QStringLiteral("NUMERO")).SetValue(c.digitado);
        ASSERT_EQ(n.GravaItem(linha(caneta, 1, 2.5)), NotaVenda::Recusa::Nenhuma);
        // Reading the counter does not use the code up, so the save must give the note this very
        // number and leave the counter one further on. With 1, the plain sale gets 000001 and the
        // separate kind NV000001.
        const int proximo = c.contador.isEmpty() ? 0 : a.sys.PegaCodigo(c.contador);
        ASSERT_TRUE(n.Salvar());
        const QString esperado = c.contador.isEmpty() ? c.digitado : c.prefixo + QStringLiteral("%1").arg(proximo, 6, 10, QLatin1Char('0'));
        EXPECT_EQ(a.valor(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {n.idMovimento()}).toString().trimmed(),
                  esperado);
        // Nothing is given back once saved.
        n.CancelaCabecalho();
        if (!c.contador.isEmpty()) {
            EXPECT_EQ(a.sys.PegaCodigo(c.contador), proximo + 1);
        }
    }
}

// A line the database refuses leaves the note as it was stored: a header with no change of the
// user's is not rewritten without the line, nor the totals or the balances; a change the user made
// on the header is stored all the same. The next line goes through.
TEST_F(Nota, LinhaRecusadaPeloBancoNaoGravaMetadeDaOperacao)
{
    // The exception has to exist before the trigger that raises it. The trigger rejects quantity 7
    // and lets other lines through, so a test line can pass the note's own checks and still fail
    // in the database.
    a.executa(QStringLiteral("CREATE EXCEPTION E_LINHA_TESTE 'linha recusada'"));
    a.executa(QStringLiteral("CREATE TRIGGER T_LINHA_TESTE FOR ENS_ITENSMOVIMENTO BEFORE INSERT AS BEGIN "
                             "IF (NEW.QUANTIDADE = 7) THEN EXCEPTION E_LINHA_TESTE; END"));
    NotaVenda n(ModoNota::Venda);
    n.Novo();
    ASSERT_TRUE(n.DefineTipoNota(venda));
    n.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(cli);
    ASSERT_EQ(n.GravaItem(linha(caneta, 1, 2.5)), NotaVenda::Recusa::Nenhuma);
    const int id = n.idMovimento();
    // A column name cannot be a bound parameter, so it is placed in the text; the callers pass
    // literals.
    const auto gravado = [&](const char* coluna) {
        return a.valor(QStringLiteral("SELECT %1 FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?").arg(QLatin1String(coluna)), {id});
    };
    const auto linhas = [&] {
        return a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt();
    };
    // Firebird gives a row a new RDB$RECORD_VERSION when another transaction updates it, even with
    // equal values. The same number later proves that the header row was not rewritten.
    const qint64 versao = gravado("RDB$RECORD_VERSION").toLongLong();
    // A second later the header's stamp differs: a header written apart would show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));

    // A refusal by the database arrives as an exception, not as a Recusa value.
    EXPECT_THROW(n.GravaItem(linha(caneta, 7, 2.5)), std::exception);
    EXPECT_EQ(gravado("RDB$RECORD_VERSION").toLongLong(), versao);
    EXPECT_EQ(linhas(), 1);
    EXPECT_DOUBLE_EQ(gravado("VALORMERCADORIAS").toDouble(), 2.5);
    // 100 pens less the 1 of the accepted line; the 7 refused ones were not taken from stock.
    EXPECT_DOUBLE_EQ(a.saldo(caneta), 99.0);
    // The header in memory must drop the refused 17.50 as well, or a later write would store a
    // total that no line accounts for.
    EXPECT_DOUBLE_EQ(cab(n, "VALORMERCADORIAS"), 2.5);

    n.cabecalho().FieldByName(QStringLiteral("VALORACRESCIMO")).SetValue(1.5);
    EXPECT_THROW(n.GravaItem(linha(caneta, 7, 2.5)), std::exception);
    EXPECT_DOUBLE_EQ(gravado("VALORACRESCIMO").toDouble(), 1.5);
    EXPECT_EQ(linhas(), 1);

    EXPECT_EQ(n.GravaItem(linha(caderno, 2, 20)), NotaVenda::Recusa::Nenhuma);
    EXPECT_EQ(linhas(), 2);
    // 2.50 + 2 x 20.00 = 42.50: neither refused line left anything behind, and the surcharge of
    // 1.50 is not part of the goods total.
    EXPECT_DOUBLE_EQ(gravado("VALORMERCADORIAS").toDouble(), 42.5);
    EXPECT_DOUBLE_EQ(a.saldo(caderno), 1.0);
}
