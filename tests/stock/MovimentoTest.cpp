// The movement record and the stock engine: a note written through the movement data module in one
// apply, the note lists' classification, and balances derived by the one rule of the system.
#include "framework/Parametros.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasEstoque.h"
#include "tests/stock/AmbienteMovimento.h"

#include <gtest/gtest.h>

// While the header is being inserted, posted lines, services and unregistered goods stay in
// memory. Posting the header gives it an id and writes them all together; once it is stored, each
// further line is written on its own.
TEST(Movimento, NotaComMercadoriaAvulsaEServicoNumaSoGravacao)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    const int produto = amb.mercadoria(QStringLiteral("PARAFUSO"), 2.5);
    TdmENS& ens = *amb.ens;
    // No stored note has the id -1, so this opens the header and its detail sets empty and ready
    // for a new note.
    ens.AbreMovimentoSaidaPorId(-1);

    DataSet& cab = *ens.cdsMovimentoSaida;
    cab.Append();
    cab.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("3"));
    cab.FieldByName(QStringLiteral("CODTIPONOTA")).SetValue(venda);
    DataSet& itens = *ens.cdsItensMovimentoSaida;
    itens.Append();
    itens.FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(produto);
    itens.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(4);
    itens.FieldByName(QStringLiteral("VALORMERCADORIA")).SetValue(2.5);
    itens.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("M"));
    itens.Post();
    // The second line carries no product, and TIPO A marks it as unregistered goods. Its
    // description is appended to cdsMercadoriaAvulsa next, while this line is still the current
    // one, because that row is tied to the line.
    itens.Append();
    itens.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
    itens.FieldByName(QStringLiteral("VALORMERCADORIA")).SetValue(30);
    itens.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("A"));
    itens.Post();
    ens.cdsMercadoriaAvulsa->Append();
    ens.cdsMercadoriaAvulsa->FieldByName(QStringLiteral("DESCRICAO")).SetValue(QStringLiteral("PECA USADA"));
    ens.cdsMercadoriaAvulsa->Post();
    ens.cdsServicoMovimento->Append();
    ens.cdsServicoMovimento->FieldByName(QStringLiteral("ID_SERVICOSOS")).SetValue(777);   // always drawn anew
    ens.cdsServicoMovimento->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("I"));
    ens.cdsServicoMovimento->FieldByName(QStringLiteral("VALOR")).SetValue(50);
    ens.cdsServicoMovimento->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
    ens.cdsServicoMovimento->Post();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")).toInt(), 0);   // nothing before the header

    // This single post writes the header, both lines, the description of the unregistered goods
    // and the service.
    cab.Post();
    const int id = int(cab.FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    // PegaCodigo tells the next code to be handed out without drawing it, so the id just used is
    // one less.
    EXPECT_EQ(id, amb.sys.PegaCodigo(QStringLiteral("ID_MOVIMENTO")) - 1);
    // The registration date is filled in by the module with the server's date; the test never sets
    // it.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DTCADASTRO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toDate(),
              DataServidor());
    EXPECT_FALSE(amb.valor(QStringLiteral("SELECT HR_INC_ALT FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());
    // Both lines are counted only if date and time of entry were stamped on them, which the test
    // did not set either.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND DTLANCAMENTO IS NOT NULL "
                                       "AND HRLANCAMENTO IS NOT NULL"),
                        {id})
                  .toInt(),
              2);
    EXPECT_NE(amb.valor(QStringLiteral("SELECT ID_SERVICOSOS FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 777);

    // The unregistered line shows code 0, its own description and its line id.
    const int linhaAvulsa =
        amb.valor(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND TIPO = 'A'"), {id}).toInt();
    // The unregistered goods use the id of their line as their own, so one number leads to both.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODIGOMERCADORIA || '|' || MERCADORIA || '|' || ID_MERCADORIAAVULSA "
                                       "FROM VW_ITENS_VENDA WHERE ID_MOVIMENTO = ? AND TIPO = 'A'"),
                        {id})
                  .toString(),
              QStringLiteral("0|PECA USADA|%1").arg(linhaAvulsa));
    // The product total is 4 x 2.5 + 1 x 30 = 40 and already contains the 30 that is also given
    // separately. The service of 50 is in neither sum.
    const TdmENS::SomaItens soma = ens.qrySomaItens(id);
    EXPECT_EQ(soma.totalProduto, Currency(40));
    EXPECT_EQ(soma.totalAvulsa, Currency(30));

    // A line posted while the header is stored applies at once, and a post stamps the header again.
    cab.Edit();
    // The time is cleared first, so the check further down can pass only if this post stamped it
    // anew.
    cab.FieldByName(QStringLiteral("HR_INC_ALT")).Clear();
    cab.Post();
    itens.Append();
    itens.FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(produto);
    itens.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
    itens.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("M"));
    itens.Post();
    // The third line is in the table although the header was not posted again after it.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt(), 3);
    EXPECT_FALSE(amb.valor(QStringLiteral("SELECT HR_INC_ALT FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).isNull());

    // The note's receivables come with it (read only).
    amb.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, TIPO, ID_MOVIMENTO, VALOR, DTVENCIMENTO) "
                               "VALUES (1, 'R', ?, 40, CURRENT_DATE)"),
                {id});
    // Opening the note again reads everything back from the database: one receivable and the three
    // lines.
    ens.AbreMovimentoSaidaPorId(id);
    EXPECT_EQ(ens.cdsContaSaida->RecordCount(), 1);
    EXPECT_EQ(ens.cdsItensMovimentoSaida->RecordCount(), 3);
}

// The refusal comes from the second of two detail rows, after the header and a valid line would
// have been written. The test checks that the whole note is undone and that the user's entries
// survive in memory.
TEST(Movimento, NotaRecusadaNaoDeixaNadaGravado)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    TdmENS& ens = *amb.ens;
    ens.AbreMovimentoSaidaPorId(-1);
    ens.cdsMovimentoSaida->Append();
    ens.cdsMovimentoSaida->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("3"));
    ens.cdsMovimentoSaida->FieldByName(QStringLiteral("CODTIPONOTA")).SetValue(venda);
    ens.cdsItensMovimentoSaida->Append();
    ens.cdsItensMovimentoSaida->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
    ens.cdsItensMovimentoSaida->Post();
    // Both customers are accepted by these posts, since nothing reaches the database yet. The
    // refusal appears when the header is posted.
    for (const char* nome : {"JOAO", "MARIA"}) {   // a note has one walk-in customer: the second is refused
        ens.cdsClienteAvulso->Append();
        ens.cdsClienteAvulso->FieldByName(QStringLiteral("NOME")).SetValue(QLatin1String(nome));
        ens.cdsClienteAvulso->Post();
    }
    // The test leaves open whether the post throws. What counts is the message shown, the empty
    // tables and the changes kept in the data set.
    try {
        ens.cdsMovimentoSaida->Post();
    } catch (...) {
    }
    EXPECT_FALSE(amb.dialogos.textos().isEmpty());
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), 0);
    // The line was valid by itself, so its absence shows that the note is written in one
    // transaction.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")).toInt(), 0);
    EXPECT_TRUE(ens.cdsMovimentoSaida->ChangeCount() > 0);   // kept for the user to correct
}

// Each case stores one movement and reads how the note list classifies it. The word shown comes
// from the movement's TIPO, while the quote flag and the balance flag come from the note kind.
TEST(Movimento, ListaDeNotasSeparaOrcamentoDeVenda)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"));
    const int orcamento = amb.tipoNota(QStringLiteral("ORCAMENTO"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"));
    const int entrada = amb.tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                     QStringLiteral("E"));
    // The first two cases share TIPO 3 and so both read ORCAMENTO. TIPO_O tells them apart: N for
    // the sale and S for the real quote.
    struct Caso {
        const char* tipo;
        int tipoNota;
        const char* status;
        const char* esperado;   // TIPO|TIPO_O|BXSALDO, or "" when the list leaves it out
    } casos[] = {
        {"3", venda, "", "ORCAMENTO|N|S"},
        {"3", orcamento, "", "ORCAMENTO|S|N"},
        {"2", entrada, "", "ENTRADA|N|S"},
        {"1", venda, "", "SAIDA|N|S"},
        {"5", venda, "", "ECF|N|S"},
        {"3", venda, "E", ""},
    };
    for (const Caso& c : casos) {
        const int id = amb.movimento(QLatin1String(c.tipo), c.tipoNota, 0, QLatin1String(c.status));
        // A note with status E is not in the view, so the query gives an empty text, which is what
        // its case expects.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(TIPO) || '|' || TIPO_O || '|' || TRIM(BXSALDO) FROM VW_NOTAFISCAL "
                                           "WHERE ID_MOVIMENTO = ?"),
                            {id})
                      .toString(),
                  QLatin1String(c.esperado))
            << c.tipo << " " << c.status;
    }
}

// One note has a payment condition and a vehicle, the other has neither. The second must still be
// listed, with the missing columns null.
TEST(Movimento, ListaDeNotasMostraCondicaoModeloEMarca)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"));
    amb.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (7, '30/60 DIAS', 2)"));
    amb.executa(QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (3, 'FIAT')"));
    amb.executa(QStringLiteral("INSERT INTO VCL_MODELO (CODMODELO, CODMARCA, NOME) VALUES (5, 3, 'UNO MILLE')"));
    const int comTudo = amb.movimento(QStringLiteral("3"), venda, 0, QString());
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = 7 WHERE ID_MOVIMENTO = ?"), {comTudo});
    // The vehicle row names only the model. The brand is reached through it: model 5 belongs to
    // brand 3, FIAT.
    amb.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA, CODMODELO) VALUES (?, 'ABC1D23', 5)"), {comTudo});
    const int semNada = amb.movimento(QStringLiteral("3"), venda, 0, QString());
    auto linha = [&](int id) {
        // Without COALESCE one null would empty the whole text, and a note with empty columns
        // could not be told from a note missing in the view.
        return amb.valor(QStringLiteral("SELECT COALESCE(CONDICAOPAGTO, '-') || '|' || COALESCE(MODELO, '-') || '|' || "
                                        "COALESCE(MARCA, '-') || '|' || COALESCE(PLACA, '-') FROM VW_NOTAFISCAL WHERE ID_MOVIMENTO = ?"),
                         {id})
            .toString();
    };
    EXPECT_EQ(linha(comTudo), QStringLiteral("30/60 DIAS|UNO MILLE|FIAT|ABC1D23"));
    EXPECT_EQ(linha(semNada), QStringLiteral("-|-|-|-"));
}

// One set of lines covers the cases in which a quantity counts, counts with the other sign or does
// not count. The same expected balances are then checked for the single product, the whole stock,
// the stock cards and the single-grade mode.
TEST(Movimento, SaldosContamSoOsTiposQueMovimentamEstoque)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    const int orcamento = amb.tipoNota(QStringLiteral("ORCAMENTO"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"));
    // This kind has S for the product balance and N for the grade balance, so a line under it must
    // make the two differ.
    const int soContabil = amb.tipoNota(QStringLiteral("NF SAIDA"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("S"));
    const int compra = amb.tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                    QStringLiteral("E"));
    const int p = amb.grade(QStringLiteral("P")), m = amb.grade(QStringLiteral("M"));
    const int a = amb.mercadoria(QStringLiteral("CAMISA"));
    const int componente = amb.mercadoria(QStringLiteral("TECIDO"));
    const int parado = amb.mercadoria(QStringLiteral("SEM MOVIMENTO"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 99 WHERE ID_MERCADORIA = ?"), {parado});
    // The grade rows start at 50, a value the lines cannot produce, so a row that the calculation
    // skipped would be noticed.
    amb.linhaGrade(a, p, 50);
    amb.linhaGrade(a, m, 50);
    const int g = amb.grade(QStringLiteral("G"));
    amb.linhaGrade(a, g, 50);   // a grade row without lines

    // Quantities are stored without regard to direction; the movement's TIPO decides the sign. A
    // purchase adds its quantity and a sale takes it off.
    amb.item(amb.movimento(QStringLiteral("2"), compra), a, 10, p);   // entry
    amb.item(amb.movimento(QStringLiteral("2"), compra), a, 6, m);
    const int nota = amb.movimento(QStringLiteral("3"), venda);
    amb.item(nota, a, 3, p);                                            // sale
    // A negative quantity in a sale reverses its sign: minus -1 puts one piece back.
    amb.item(nota, a, -1, p);                                           // goods back
    amb.item(nota, 0, 7, 0, QStringLiteral("A"));                       // unregistered: no product
    amb.item(amb.movimento(QStringLiteral("3"), orcamento), a, 5, p);   // quote: never counts
    amb.item(amb.movimento(QStringLiteral("3"), venda, 0, QStringLiteral("E")), a, 2, m);   // deleted note
    amb.item(amb.movimento(QStringLiteral("5"), venda), a, 1, m);       // fiscal coupon
    amb.item(amb.movimento(QStringLiteral("1"), soContabil), a, 2, m);  // counts in the product balance only
    // The two adjustment movements have fixed ids and kinds that each move one balance only, so
    // the product can be corrected without touching a grade and the other way round.
    CriaMovimentoAcerto(MovimentoAcertoSaldo, 0);
    amb.item(MovimentoAcertoSaldo, a, 2);                               // product balance adjusted by -2
    CriaMovimentoAcerto(MovimentoAcertoGrade, 1);
    // Adjustment lines count as outgoing, like sales, which is why raising the grade by 3 takes a
    // quantity of -3.
    amb.item(MovimentoAcertoGrade, a, -3, m);                           // grade M raised by 3
    const int fabricacao = amb.movimento(QStringLiteral("6"), TipoNotaFabricacao());
    // A manufacturing movement adds its quantities with the sign they are stored with: 4 finished
    // pieces come in and the -2.5 of material goes out.
    amb.item(fabricacao, a, 4, p);
    amb.item(fabricacao, componente, -2.5, 0, QStringLiteral("P"));

    // The id 0 asks for the whole stock. Both runs must give the product the same balances, and
    // the second also covers the material and the product without lines.
    for (int id : {a, 0}) {
        amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 0"));
        amb.est->procReprocessaSaldo(id);
        amb.est->procReprocessaGrade(id);
        // In order: purchases of 10 and 6, the sale of 3, the return of 1, the coupon of 1, the
        // accounting note of 2, the adjustment of 2 and the 4 manufactured, which makes 13.
        EXPECT_DOUBLE_EQ(amb.saldo(a), 10 + 6 - 3 + 1 - 1 - 2 - 2 + 4) << id;
        EXPECT_DOUBLE_EQ(amb.saldoGrade(a, p), 10 - 3 + 1 + 4) << id;
        // The accounting note and the product adjustment are missing here because their kinds do
        // not move grades. The grade adjustment adds its 3, so M ends at 8.
        EXPECT_DOUBLE_EQ(amb.saldoGrade(a, m), 6 - 1 + 3) << id;
        EXPECT_DOUBLE_EQ(amb.saldoGrade(a, g), 0) << id;
        // Puts the wrong value back, so the second run cannot pass on what the first one left
        // behind.
        amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = 50"));
    }
    EXPECT_DOUBLE_EQ(amb.saldo(componente), -2.5);
    EXPECT_DOUBLE_EQ(amb.saldo(parado), 0);

    // The stock cards add up to the same balances.
    EXPECT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT SUM(QUANTIDADE) FROM VW_MERCADORIA_MOVIMENTO WHERE ID_MERCADORIA = ?"), {a})
                         .toDouble(),
                     13);
    // The card of a single grade follows the grade rule, so M adds up to 8 as in its balance.
    EXPECT_DOUBLE_EQ(
        amb.valor(QStringLiteral("SELECT SUM(QUANTIDADE) FROM VW_MERCADORIA_MOVIMENTO_GRADE WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                  {a, m})
            .toDouble(),
        8);
    // The return is recognised by its negative quantity in a sale. The adjustment line of -3 is
    // negative too but must not be labelled a return.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM VW_MERCADORIA_MOVIMENTO_GRADE WHERE ID_MERCADORIA = ? "
                                       "AND TIPO3 = 'DEVOLUCAO'"),
                        {a})
                  .toInt(),
              1);

    // Without grades the product's single grade row holds every grade-moving line.
    amb.parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(p));
    amb.est->procReprocessaGradeUnica(a);
    // The 12 of P and the 8 of M come together in the single row. Lines that move only the product
    // balance stay out, so this 20 differs from the product's 13.
    EXPECT_DOUBLE_EQ(amb.saldoGrade(a, p), 12 + 8);
    amb.est->procReprocessaGradeUnica(componente);   // a product without the row gets it
    EXPECT_DOUBLE_EQ(amb.saldoGrade(componente, p), -2.5);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = 50"));
    amb.est->procReprocessaGradeUnica(0);   // the whole stock: the same balances, rows added
    EXPECT_DOUBLE_EQ(amb.saldoGrade(a, p), 12 + 8);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(componente, p), -2.5);
    // A product without lines gets a row as well, with a balance of 0.
    EXPECT_DOUBLE_EQ(amb.saldoGrade(parado, p), 0);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(a, m), 50);   // other grade rows are left alone

    // The whole stock of a business without grades in one reading of the lines: the same balances.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 99"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = 50"));
    // The material's row is removed so that the combined calculation has to create it again, not
    // merely update it.
    amb.executa(QStringLiteral("DELETE FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = ? AND CODGRADE = ?"), {componente, p});
    // One call renews both the product balances and the single-grade rows, where the steps above
    // needed separate procedures.
    ReprocessaSaldoMercadoria(0);
    EXPECT_DOUBLE_EQ(amb.saldo(a), 13);
    EXPECT_DOUBLE_EQ(amb.saldo(componente), -2.5);
    EXPECT_DOUBLE_EQ(amb.saldo(parado), 0);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(a, p), 12 + 8);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(componente, p), -2.5);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(parado, p), 0);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(a, m), 50);
    // A single grade that names no grade: the product balances only.
    amb.parametro(QStringLiteral("GE_GRADE_UNICA"), QStringLiteral("999"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 99"));
    ReprocessaSaldoMercadoria(0);
    EXPECT_DOUBLE_EQ(amb.saldo(a), 13);
    // The grade row still holds the 20 of the previous run, and a parameter that names no grade
    // stops neither the call nor the product balances.
    EXPECT_DOUBLE_EQ(amb.saldoGrade(a, p), 12 + 8);
}

TEST(Movimento, SaldosDeMuitasMercadoriasSoDasTocadas)
{
    // A file or a note touching more products than one call of the procedure takes: every touched
    // product gets its balances from the lines, and no other product is recomputed.
    AmbienteMovimento amb;
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
    const int compra = amb.tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("N"),
                                    QStringLiteral("E"));
    const int grade = amb.grade(QStringLiteral("U"));
    const int nota = amb.movimento(QStringLiteral("2"), compra);
    constexpr int primeiro = 500000;
    constexpr int quantos = 1203;   // three packets, the last of three
    // Builds the stock inside the server in one statement. Product i has the id 500000 + i, one
    // grade row and one purchase line of i mod 7 + 1, so 500009 should end with 3. The starting
    // balance of 99 lies outside the possible results of 1 to 7 and marks a product nobody
    // recomputed.
    amb.executa(QStringLiteral("EXECUTE BLOCK (PRIMEIRO INTEGER = ?, QUANTOS INTEGER = ?, NOTA INTEGER = ?, GRADE INTEGER = ?) AS "
                               "DECLARE I INTEGER = 0; BEGIN WHILE (I < QUANTOS) DO BEGIN "
                               "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO, SALDO) VALUES (:PRIMEIRO + :I, 'M' || :I, 1, 99); "
                               "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:PRIMEIRO + :I, :GRADE, 99); "
                               "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, CODGRADE, "
                               "TIPO, DTMOVIMENTO, VALORMERCADORIA) VALUES (:PRIMEIRO + :I, :NOTA, :PRIMEIRO + :I, MOD(:I, 7) + 1, "
                               ":GRADE, 'M', CURRENT_DATE, 1); "
                               "I = I + 1; END END"),
                {primeiro, quantos, nota, grade});
    // Every hundredth product is left out; the list comes unsorted, repeated, with an empty id.
    QList<int> tocadas{0};
    // Walks backwards and adds each id twice, so the routine has to cope with order and repetition
    // itself.
    for (int i = quantos - 1; i >= 0; --i)
        if (i % 100 != 0) tocadas << primeiro + i << primeiro + i;
    // Division rounded up, because product 0 is left out too: the multiples of 100 from 0 to 1200
    // are 13, and (1203 + 99) / 100 gives 13. That leaves 1190 touched products.
    const int deFora = (quantos + 99) / 100;

    // Counts the products whose two balances both equal the quantity of their line, derived again
    // from the id. The first id is passed as the parameter.
    const QString certas = QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA M JOIN EST_MERCADORIAGRADE G ON G.ID_MERCADORIA = "
                                          "M.ID_MERCADORIA WHERE M.SALDO = MOD(M.ID_MERCADORIA - ?, 7) + 1 AND G.SALDO = M.SALDO");
    // Counts the products that still have the starting value in both the product and the grade
    // row.
    const QString intocadas = QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA M JOIN EST_MERCADORIAGRADE G ON G.ID_MERCADORIA = "
                                             "M.ID_MERCADORIA WHERE M.SALDO = 99 AND G.SALDO = 99");
    {
        // Inside a transaction nothing is recomputed until it commits, and nothing after a rollback.
        Transacao t(amb.banco.db());
        ReprocessaSaldos(tocadas);
        EXPECT_EQ(amb.valor(intocadas).toInt(), quantos);
    }
    // Repeated after the rollback, since the request could also have been carried out when the
    // transaction ended.
    EXPECT_EQ(amb.valor(intocadas).toInt(), quantos);
    {
        Transacao t(amb.banco.db());
        ReprocessaSaldos(tocadas);
        // The commit sets off the calculation requested inside the transaction.
        t.commit();
    }
    // The 1190 touched products now have their quantities and the other 13 still show 99.
    EXPECT_EQ(amb.valor(certas, {primeiro}).toInt(), quantos - deFora);
    EXPECT_EQ(amb.valor(intocadas).toInt(), deFora);
    // Checks which products were left alone, not just how many: their distance from the first id
    // is a multiple of 100.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA WHERE SALDO = 99 AND MOD(ID_MERCADORIA - ?, 100) = 0"),
                        {primeiro})
                  .toInt(),
              deFora);

    // Outside a transaction at once; the same balances the whole-stock re-computation gives.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 99"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIAGRADE SET SALDO = 99"));
    // No transaction is open here, so the balances are ready when the call returns.
    ReprocessaSaldos(tocadas);
    EXPECT_EQ(amb.valor(certas, {primeiro}).toInt(), quantos - deFora);
    ReprocessaSaldoMercadoria(0);
    // The run over the whole stock also reaches the 13 products left out before, so all 1203 are
    // right, and those already done keep the same values.
    EXPECT_EQ(amb.valor(certas, {primeiro}).toInt(), quantos);
}

// Adjustment movements are created on demand, together with a note kind of their own. The test
// asks for one of them twice and starts from a parameter that points to a kind that does not
// exist.
TEST(Movimento, MovimentosDeAcertoCriadosUmaVezComTiposQueContam)
{
    AmbienteMovimento amb;
    amb.parametro(QStringLiteral("ES_ACERTO_SALDO"), QStringLiteral("77"));   // names no kind
    CriaMovimentoAcerto(MovimentoAcertoSaldo, 0);
    // The second call must find the movement already there. Together with the grade movement that
    // makes the two rows counted below.
    CriaMovimentoAcerto(MovimentoAcertoSaldo, 0);
    CriaMovimentoAcerto2(MovimentoAcertoGrade, 1);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), 2);
    // The text reads as TIPO 4, number ACERTO, S for a registered customer, S for the product
    // balance and N for the grade balance.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(M.TIPO) || TRIM(M.NUMERO) || M.CLIENTECADASTRADO || T.BAIXASALDO || T.BAIXAGRADE "
                                       "FROM ENS_MOVIMENTO M JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                       "WHERE M.ID_MOVIMENTO = ?"),
                        {MovimentoAcertoSaldo})
                  .toString(),
              QStringLiteral("4ACERTOSSN"));
    // The grade adjustment has the opposite flags, which keeps it out of the product balance.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT T.BAIXASALDO || T.BAIXAGRADE FROM ENS_MOVIMENTO M "
                                       "JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA WHERE M.ID_MOVIMENTO = ?"),
                        {MovimentoAcertoGrade})
                  .toString(),
              QStringLiteral("NS"));
    // The kind that was created is written back to the parameter, replacing the 77.
    EXPECT_NE(PegaParametro(QStringLiteral("ES_ACERTO_SALDO")).Texto(), QStringLiteral("77"));
    // CriaMovimentoAcerto2 also leaves the second header data set on the movement, ready for the
    // caller to go on with.
    EXPECT_EQ(amb.ens->cdsMovimentoSaida2->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger(), MovimentoAcertoGrade);
}

// The first part adds up goods out on consignment; the second checks the warning given before a
// line would take a grade below zero. The grade row keeps its balance of 2 throughout, since
// nothing here recomputes it.
TEST(Movimento, ConsignadoEVerificacaoDoSaldoDaGrade)
{
    AmbienteMovimento amb;
    const int consignada = amb.tipoNota(QStringLiteral("CONDICIONAL"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("N"));
    const int g = amb.grade(QStringLiteral("U"));
    const int a = amb.mercadoria(QStringLiteral("RELOGIO"));
    amb.linhaGrade(a, g, 2);
    // The parameter names the note kind that counts as consignment; the kind's own name plays no
    // part.
    amb.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(consignada));
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
    amb.item(amb.movimento(QStringLiteral("3"), consignada), a, 3, g);
    const int fechada = amb.movimento(QStringLiteral("3"), consignada);
    // A closing date ends the consignment, so the 4 pieces of this note are left out and the sum
    // is 3, not 7.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {fechada});
    amb.item(fechada, a, 4, g);
    EXPECT_DOUBLE_EQ(PegaSaldoConsignado(a), 3);

    // Taking 2 from a balance of 2 leaves 0, which is still allowed. The function returns the
    // grade's balance before the movement.
    EXPECT_DOUBLE_EQ(VerificaSaldoGrade(a, g, QStringLiteral("VR"), 2, 0), 2);   // stays at 0: no warning
    EXPECT_TRUE(amb.dialogos.textos().isEmpty());
    amb.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"),
                      QStringLiteral("Venda de Mercadoria sem Estoque"), 1);
    // The last argument is added to the balance before the check: 2 + 1 = 3, and 3 - 5 = -2, as
    // the message shows. The returned value is still the stored 2.
    EXPECT_DOUBLE_EQ(VerificaSaldoGrade(a, g, QStringLiteral("VE"), 5, 1), 2);
    EXPECT_EQ(amb.dialogos.textos().first(),
              QStringLiteral("Estoque grade ficará negativo!\r\rEstoque Anterior: (3,00) - Qte.Saída: (5,00) = Saldo Atual: (-2,00)"));
    EXPECT_EQ(amb.dialogos.textos().last(),
              QStringLiteral("Este perfil não tem permissão para lançar mercadorias cujo\restoque ficará negativo!"));
    // The tag is how the caller learns of the refusal, since the return value is the same with or
    // without it.
    EXPECT_EQ(amb.est->qrySaldoGradeTag, -1);
    amb.parametro(QStringLiteral("VE_INIBE_MSG_EST_NEG"), QStringLiteral("S"));
    // The result would be 2 - 5 = -3, yet with this parameter on the tag goes back to 0 and the
    // line is not refused.
    VerificaSaldoGrade(a, g, QStringLiteral("VE"), 5, 0);
    EXPECT_EQ(amb.est->qrySaldoGradeTag, 0);
}

// Status and note kind are looked at when the balance is calculated, not when the line is written,
// so a later change to either takes effect at the next calculation without touching the lines.
TEST(Movimento, NotaExcluidaOuTipoQueDeixaDeMovimentarSaemDoSaldo)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    const int condicional = amb.tipoNota(QStringLiteral("CONDICIONAL"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("N"));
    const int a = amb.mercadoria(QStringLiteral("CANETA"));
    const int nota = amb.movimento(QStringLiteral("3"), venda);
    amb.item(nota, a, 2);
    amb.item(amb.movimento(QStringLiteral("3"), condicional), a, 5);
    amb.est->procReprocessaSaldo(a);
    // Both notes count at first: 2 + 5 pieces went out, which gives -7.
    EXPECT_DOUBLE_EQ(amb.saldo(a), -7);

    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {nota});
    amb.executa(QStringLiteral("UPDATE GER_TIPONOTA SET BAIXASALDO = 'N' WHERE CODTIPONOTA = ?"), {condicional});
    amb.est->procReprocessaSaldo(a);
    // The deleted note and the kind that no longer moves stock are both out, although their lines
    // are still in the table.
    EXPECT_DOUBLE_EQ(amb.saldo(a), 0);
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = NULL WHERE ID_MOVIMENTO = ?"), {nota});   // restored
    amb.est->procReprocessaSaldo(a);
    // Restoring the note brings back its 2. The other 5 stay out because the kind's flag is still
    // N.
    EXPECT_DOUBLE_EQ(amb.saldo(a), -2);
}

// A line shows the balance that the product list has, and does not take its own quantity off: the
// expected value is 12.5 and not 11.5.
TEST(Movimento, LinhaMostraOSaldoDaListaDeMercadorias)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    const int a = amb.mercadoria(QStringLiteral("PREGO"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 12.5 WHERE ID_MERCADORIA = ?"), {a});
    const int nota = amb.movimento(QStringLiteral("3"), venda);
    amb.item(nota, a, 1);
    // The list is closed before its query is replaced, and opened before the note so that the
    // lines find the balance in it.
    amb.est->cdsBuscaMerc->Close();
    amb.est->cdsBuscaMerc->setSQL(TdmEST::SQLBuscaMercadoria());
    amb.est->cdsBuscaMerc->Open();
    amb.ens->AbreMovimentoSaidaPorId(nota);
    EXPECT_DOUBLE_EQ(amb.ens->cdsItensMovimentoSaida->FieldByName(QStringLiteral("SALDO")).AsFloat(), 12.5);
}

// The first part covers what the module stamps or overrides when posting; the second covers the
// net price worked out for each line of a note with a discount.
TEST(Movimento, CarimbosEPrecoLiquidoDasLinhas)
{
    AmbienteMovimento amb;
    const int venda = amb.tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    TdmENS& ens = *amb.ens;
    // A header posted with its id keeps it and gets no registration date; a grade row takes the
    // line parked in the tag even when it names another.
    ens.AbreMovimentoSaidaPorId(-1);
    ens.cdsMovimentoSaida->Append();
    // A new note normally draws its id while it is posted. Here one is given, and that also keeps
    // the registration date from being set.
    ens.cdsMovimentoSaida->FieldByName(QStringLiteral("ID_MOVIMENTO")).SetValue(4242);
    ens.cdsMovimentoSaida->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("3"));
    ens.cdsMovimentoSaida->FieldByName(QStringLiteral("CODTIPONOTA")).SetValue(venda);
    ens.cdsMovimentoSaida->FieldByName(QStringLiteral("DESCONTOPERCENTUAL")).SetValue(10);
    // Set before the grade row is posted, as the row takes its line id from this tag: 77 is stored
    // although the row names 5.
    ens.qryMovimentoGradeSaidaTag = 77;
    ens.cdsMovimentoGradeSaida->Append();
    ens.cdsMovimentoGradeSaida->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).SetValue(5);
    ens.cdsMovimentoGradeSaida->Post();
    ens.cdsMovimentoSaida->Post();
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT DTCADASTRO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = 4242")).isNull());
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_MOVIMENTOGRADE")).toInt(), 77);

    // Net price of each line: the note's 10 % on goods lines, a unit discount (even 0) instead.
    struct Caso {
        const char* tipo;
        // An invalid value means that the line has no unit discount, and the note's 10 % applies:
        // 10 becomes 9. The text 0 is a discount of its own, so the price stays 10, and 1.5 gives
        // 8.5.
        QVariant descontoUnitario;
        double liquido;
    } casos[] = {{"M", QVariant(), 9.0}, {"M", QString(QStringLiteral("0")), 10.0}, {"M", QString(QStringLiteral("1.5")), 8.5},
                 {"A", QVariant(), 10.0}, {"S", QVariant(), 10.0}};
    for (const Caso& c : casos) {
        const int item = amb.item(4242, 0, 2, 0, QLatin1String(c.tipo));
        // A missing discount is bound as a null of string type, because the other cases pass this
        // value as text and the parameter keeps one type.
        amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = 10, VALORTOTAL = 20, DESCONTOUNITARIO = ? "
                                   "WHERE ID_ITENSMOVIMENTO = ?"),
                    {c.descontoUnitario.isValid() ? c.descontoUnitario : QVariant(QMetaType(QMetaType::QString)), item});
    }
    DataSet& v = *ens.cdsItensVenda;
    v.setParametro(QStringLiteral("ID"), 4242);
    v.Open();
    // The loop below reads five rows by number, so a different count has to end the test here.
    ASSERT_EQ(v.RecordCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // Record numbers start at 1 and the array at 0. The rows come in the order in which the
        // lines were created, which is the order of the cases.
        v.setRecNo(i + 1);
        EXPECT_DOUBLE_EQ(v.FieldByName(QStringLiteral("PRECOLIQUIDO")).AsFloat(), casos[i].liquido) << i;
        // Each line has a quantity of 2, so a net price of 8.5 gives a total of 17.
        EXPECT_DOUBLE_EQ(v.FieldByName(QStringLiteral("PRECOTOTAL")).AsFloat(), 2 * casos[i].liquido) << i;
    }
    // With this parameter the note's discount also applies to unregistered goods.
    amb.parametro(QStringLiteral("VE_DESC_MERC_AVULSA"), QStringLiteral("S"));
    v.Refresh();
    // Record 4 is the TIPO A line, which was 10 before and is 9 after the refresh with the note's
    // 10 % taken off.
    v.setRecNo(4);
    EXPECT_DOUBLE_EQ(v.FieldByName(QStringLiteral("PRECOLIQUIDO")).AsFloat(), 9.0);
}

// Posting a new note kind fills in its key and module and corrects its flags; posting a change to
// an existing one does not touch TIPOPS.
TEST(Movimento, TipoDeNotaNovoGanhaChaveModuloEFlags)
{
    AmbienteMovimento amb;
    DataSet& tipos = *amb.vnd->cdsTeste;
    tipos.Open();
    tipos.Append();
    tipos.FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("ORCAMENTO"));
    tipos.FieldByName(QStringLiteral("TIPOPS")).SetValue(QStringLiteral("X"));
    tipos.FieldByName(QStringLiteral("BAIXASALDO")).SetValue(QStringLiteral("N"));
    tipos.FieldByName(QStringLiteral("BAIXAGRADE")).Clear();
    tipos.FieldByName(QStringLiteral("GERAPARCELA")).SetValue(QStringLiteral("?"));
    tipos.Post();
    // After the key come V for the module, P in place of the X, the N that was typed, and S for
    // both the empty flag and the one holding a question mark.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODTIPONOTA || MODULO || TIPOPS || BAIXASALDO || BAIXAGRADE || GERAPARCELA "
                                       "FROM GER_TIPONOTA")).toString(),
              QStringLiteral("%1VPNSS").arg(amb.sys.PegaCodigo(QStringLiteral("CODTIPONOTA")) - 1));
    // A changed kind keeps what was typed in TIPOPS.
    tipos.Edit();
    tipos.FieldByName(QStringLiteral("TIPOPS")).SetValue(QStringLiteral("X"));
    tipos.Post();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(TIPOPS) FROM GER_TIPONOTA")).toString(), QStringLiteral("X"));
    // A kind is a quote when all three flags are N; a single S, here the second, is enough to make
    // it something else.
    EXPECT_TRUE(TipoNotaOrcamento(QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")));
    EXPECT_FALSE(TipoNotaOrcamento(QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N")));
}
