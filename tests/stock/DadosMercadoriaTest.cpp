// The product data module: code uniqueness per code type, flag normalisation, seeded product
// types, the post stamps and the logical delete.
#include "platform/core/Abort.h"
#include "platform/data/Transacao.h"
#include "stock/CadastrosEstoque.h"
#include "tests/stock/AmbienteEstoque.h"

#include <gtest/gtest.h>

namespace {

// Posts a new code row for a product through the nest; true when accepted.
bool postaCodigo(AmbienteEstoque& amb, int id, int tipo, const QString& codigo, const QString& sufixo = QString())
{
    // Opening the product first ties the new code to it: the row appended to cdsCodigo belongs to
    // whichever product is open in cdsMercadoria, and the helper sets no product key itself.
    amb.est->AbreMercadoriaPorId(id);
    DataSet* c = amb.est->cdsCodigo;
    c->Append();
    c->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).SetValue(tipo);
    c->FieldByName(QStringLiteral("CODIGO")).SetValue(codigo);
    // Without a suffix the field is left untouched rather than set to an empty value, so the post
    // itself has to supply the empty one that a later check expects.
    if (!sufixo.isEmpty()) c->FieldByName(QStringLiteral("SUFIXO")).SetValue(sufixo);
    // A refused row shows up as EAbort from Post. Cancel drops the pending row so the next call
    // starts from a clean dataset. An exception of another type is not caught and fails the test.
    try {
        c->Post();
    } catch (const EAbort&) {
        c->Cancel();
        return false;
    }
    // Post only places the row in the nest; applying the master writes it to the database, where
    // the next uniqueness check and the direct SELECTs can find it.
    amb.est->cdsMercadoria->ApplyUpdates(0);
    return true;
}

} // namespace

// Walks one value, 789100, through the uniqueness rule: refused under the same type, accepted
// under another type, accepted when its own row is posted again, and accepted once its owner is
// deleted. The running count of messages shows which posts were refused.
TEST(CodigoMercadoria, UnicidadePorTipoDeCodigo)
{
    AmbienteEstoque amb;
    // These flags make BARRA refuse a repeated value. REFERENCIA takes the helper's defaults,
    // which allow repetition, so the two types cover both sides of the rule.
    const int barra = amb.tipoCodigo(QStringLiteral("BARRA"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N"));
    const int livre = amb.tipoCodigo(QStringLiteral("REFERENCIA"));
    const int a = amb.mercadoria(QStringLiteral("CANETA AZUL"));
    const int b = amb.mercadoria(QStringLiteral("CANETA PRETA"));
    amb.codigo(a, barra, QStringLiteral("789100"));
    amb.codigo(a, livre, QStringLiteral("REF-1"));

    EXPECT_FALSE(postaCodigo(amb, b, barra, QStringLiteral("789100")));
    ASSERT_EQ(amb.dialogos.mensagens().size(), 1);
    EXPECT_EQ(amb.dialogos.mensagens().last().texto,
              QStringLiteral("Código \"789100\" já existente!\r\rNo cadastro de Tipos de Códigos de Mercadoria\r"
                             "o tipo \"BARRA\" está configurado\rpara não permitir repetição de seu Valor."));
    // The same value under another type, or under a type that allows repetition, is accepted.
    EXPECT_TRUE(postaCodigo(amb, b, livre, QStringLiteral("789100")));
    // REF-1 is already stored for the first product under this same type, so acceptance here rests
    // on the type allowing repetition, not on a difference of type.
    EXPECT_TRUE(postaCodigo(amb, b, livre, QStringLiteral("REF-1")));
    // An empty code is refused before anything else.
    EXPECT_FALSE(postaCodigo(amb, b, barra, QString()));
    EXPECT_EQ(amb.dialogos.mensagens().last().texto, QStringLiteral("Campo \"Código\" Obrigatório."));

    // Re-posting the existing row unchanged is accepted (its own key is left out).
    amb.est->AbreMercadoriaPorId(a);
    // Locate has to succeed before Edit, otherwise the post would act on some other row and prove
    // nothing about a code being compared with itself.
    DataSet* c = amb.est->cdsCodigo;
    ASSERT_TRUE(c->Locate(QStringLiteral("CODIGO"), QStringLiteral("789100")));
    c->Edit();
    c->Post();
    // Two messages in all: one for the duplicate and one for the empty code. A third would mean
    // the unchanged row had been taken for its own duplicate.
    EXPECT_EQ(amb.dialogos.mensagens().size(), 2);
    // The row keeps its length and an empty (never null) prefix and suffix.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TAMANHO FROM EST_CODIGOMERCADORIA WHERE CODIGO = '789100'")).toInt(), 6);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CODIGOMERCADORIA WHERE SUFIXO IS NULL OR PREFIXO IS NULL")).toInt(), 0);

    // A deleted product's code no longer conflicts.
    amb.sys.ExcluirTupla(a, 0, QStringLiteral("MER"));
    // This is the very post refused at the start. The second product's own 789100 is under the
    // other type and does not count against it.
    EXPECT_TRUE(postaCodigo(amb, b, barra, QStringLiteral("789100")));
}

// The stored code is 123 with suffix A. With ES_PREFIXO_SUFIXO off, a bare 123 clashes because
// only the code is compared. With it on, 123 with A still clashes, while bare 123 and 123 with B
// are distinct.
TEST(CodigoMercadoria, PrefixoESufixoFazemParteDoCodigoQuandoLigados)
{
    AmbienteEstoque amb;
    const int barra = amb.tipoCodigo(QStringLiteral("BARRA"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N"));
    const int a = amb.mercadoria(QStringLiteral("A"));
    const int b = amb.mercadoria(QStringLiteral("B"));
    amb.codigo(a, barra, QStringLiteral("123"), QString(), QStringLiteral("A"));

    amb.parametro(QStringLiteral("ES_PREFIXO_SUFIXO"), QStringLiteral("NÃO"));
    EXPECT_FALSE(postaCodigo(amb, b, barra, QStringLiteral("123")));
    // The parameter changes while the same environment is in use, so the next post has to work
    // with the new value and not one remembered from the previous check.
    amb.parametro(QStringLiteral("ES_PREFIXO_SUFIXO"), QStringLiteral("SIM"));
    EXPECT_FALSE(postaCodigo(amb, b, barra, QStringLiteral("123"), QStringLiteral("A")));
    EXPECT_TRUE(postaCodigo(amb, b, barra, QStringLiteral("123")));
    EXPECT_TRUE(postaCodigo(amb, b, barra, QStringLiteral("123"), QStringLiteral("B")));
}

// The look-up a scanned code makes, once per item: only active products not deleted, the lowest
// of several with the same code; its statement is kept prepared between scans, yet each scan sees
// what was committed since, and inside a transaction what that transaction wrote.
TEST(CodigoMercadoria, LeituraDeUmCodigoPorItemLido)
{
    AmbienteEstoque amb;
    const int barra = amb.tipoCodigo(QStringLiteral("BARRA"));
    const int referencia = amb.tipoCodigo(QStringLiteral("REFERENCIA"));
    const int ativa = amb.mercadoria(QStringLiteral("CANETA AZUL"));
    const int inativa = amb.mercadoria(QStringLiteral("CANETA PRETA"));
    const int excluida = amb.mercadoria(QStringLiteral("CANETA VERDE"));
    const int primeira = amb.mercadoria(QStringLiteral("LAPIS"));
    const int segunda = amb.mercadoria(QStringLiteral("LAPIS 2"));
    // Inactive and deleted are set on separate products. The deleted one stays active, which is
    // why the any-type look-up can still return it while the look-up by type cannot.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 0 WHERE ID_MERCADORIA = ?"), {inativa});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET STATUS = 'E' WHERE ID_MERCADORIA = ?"), {excluida});
    amb.codigo(ativa, barra, QStringLiteral("7891000000011"));
    amb.codigo(ativa, referencia, QStringLiteral("REF-9"));
    amb.codigo(inativa, barra, QStringLiteral("7891000000028"));
    amb.codigo(excluida, barra, QStringLiteral("7891000000035"));
    // The later product gets the shared code first, so a look-up that simply returned the first
    // code row stored would give the wrong product.
    amb.codigo(segunda, barra, QStringLiteral("7891000000042"));
    amb.codigo(primeira, barra, QStringLiteral("7891000000042"));

    // Type 0: a code of any type, as the requisition reads it (deleted products too).
    struct Caso { int tipo; QString codigo; int esperado; };
    // An expected value of 0 means no product was found. The over-long codes must also end in 0
    // instead of raising an error from the statement.
    const Caso casos[] = {
        {barra, QStringLiteral("7891000000011"), ativa},
        {referencia, QStringLiteral("REF-9"), ativa},
        {referencia, QStringLiteral("7891000000011"), 0},   // a code of another type
        {barra, QStringLiteral("7891000000028"), 0},        // inactive
        {barra, QStringLiteral("7891000000035"), 0},        // deleted
        {barra, QStringLiteral("7891000000042"), std::min(primeira, segunda)},
        {barra, QStringLiteral("789100000001"), 0},         // a code's beginning is not the code
        {barra, QString(), 0},
        {barra, QString(31, QLatin1Char('9')), 0},          // longer than any code
        {0, QStringLiteral("REF-9"), ativa},
        {0, QStringLiteral("7891000000028"), 0},
        {0, QStringLiteral("7891000000035"), excluida},
        {0, QStringLiteral("7891000000042"), std::min(primeira, segunda)},
        {0, QString(200, QLatin1Char('9')), 0},
    };
    for (const Caso& c : casos) {
        // Type 0 only selects the second function here; it is not passed on as a code type.
        const int achada = c.tipo ? TdmEST::MercadoriaPorCodigoDoTipo(c.tipo, c.codigo) : TdmEST::MercadoriaAtivaPorQualquerCodigo(c.codigo);
        EXPECT_EQ(achada, c.esperado) << c.tipo << " " << qPrintable(c.codigo);
    }

    // The loop has already found this product by this code, so a result kept along with the
    // prepared statement would show up here as a stale hit.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 0 WHERE ID_MERCADORIA = ?"), {ativa});
    EXPECT_EQ(TdmEST::MercadoriaPorCodigoDoTipo(barra, QStringLiteral("7891000000011")), 0);
    {
        // The transaction is not committed, so leaving the inner block undoes the update. The
        // block must close before the last look-up for that look-up to see the product inactive
        // again.
        Transacao t(dmSYS->SQLConn);
        dmSYS->Executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 1 WHERE ID_MERCADORIA = ?"), {ativa});
        EXPECT_EQ(TdmEST::MercadoriaPorCodigoDoTipo(barra, QStringLiteral("7891000000011")), ativa);
    }
    EXPECT_EQ(TdmEST::MercadoriaPorCodigoDoTipo(barra, QStringLiteral("7891000000011")), 0);   // rolled back
}

// Each register is driven through its own dataset and the result is read back with plain SQL, so
// the checks cover what was stored and not just what the dataset shows.
TEST(DadosMercadoria, RegistrosNormalizamESemeiam)
{
    AmbienteEstoque amb;
    // Code-type flags other than S/N become S.
    DataSet* t = amb.est->cdsTpCodigo;
    t->Open();
    t->Append();
    t->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("NCM"));
    t->FieldByName(QStringLiteral("REPETECONTEUDO")).SetValue(QStringLiteral("N"));
    // The value x is neither S nor N and becomes S, OBRIGATORIO is not set at all and also becomes
    // S, and the valid N is kept: hence SSN.
    t->FieldByName(QStringLiteral("REPETECODIGO")).SetValue(QStringLiteral("x"));
    t->Post();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT OBRIGATORIO || REPETECODIGO || REPETECONTEUDO FROM EST_TIPOCODIGOMERCADORIA")).toString(),
              QStringLiteral("SSN"));
    // The test sets no key, so a positive value shows that posting assigned one.
    EXPECT_GT(t->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).AsInteger(), 0);

    // The seven product types are created once, in order.
    amb.est->cdsClassificacao->Open();
    // The second opening finds the table already filled. Seeding again would give 14 rows instead
    // of 7.
    amb.est->cdsClassificacao->Close();
    amb.est->cdsClassificacao->Open();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_CLASSIFICACAO")).toInt(), 7);
    // Each triple is type, component and active: VNS is type V, not a component, active. The inner
    // query sorts by key so that the list follows the order of creation.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(TIPO || COMPONENTE || ATIVO, ',') FROM (SELECT * FROM EST_CLASSIFICACAO "
                                       "ORDER BY CODCLASSIFICACAOMER)"))
                  .toString(),
              QStringLiteral("VNS,VSS,VSS,PNS,CNS,CNS,ANS"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DESCRICAO FROM EST_CLASSIFICACAO WHERE TIPO = 'P'")).toString(),
              QStringLiteral("MATÉRIA PRIMA"));

    // Simples rates are kept from the first day of their month.
    DataSet* s = amb.est->cdsSimples;
    s->Open();
    s->Append();
    s->FieldByName(QStringLiteral("MES_ANO")).SetAsDate(QDate(2024, 3, 15));
    s->FieldByName(QStringLiteral("ALIQUOTA")).SetValue(4);
    s->Post();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT MES_ANO FROM EST_SIMPLES")).toDate(), QDate(2024, 3, 1));

    // A group needs its cost centre and account.
    DataSet* g = amb.est->cdsGrupo;
    g->Open();
    g->Append();
    g->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("BEBIDAS"));
    // Only the name is filled in, so Post aborts. Cancel then discards the pending row, and the
    // count of 0 confirms that nothing reached the table.
    EXPECT_THROW(g->Post(), EAbort);
    g->Cancel();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_GRUPO")).toInt(), 0);
}

TEST(DadosMercadoria, GravacaoCarimbaDataEHoraDoServidor)
{
    AmbienteEstoque amb;
    const int id = amb.mercadoria(QStringLiteral("LAPIS"));
    amb.est->AbreMercadoriaPorId(id);
    amb.est->cdsMercadoria->Edit();
    amb.est->cdsMercadoria->FieldByName(QStringLiteral("APLICACAO")).SetValue(QStringLiteral("ESCOLAR"));
    amb.est->cdsMercadoria->Post();
    // Posting does not store: the register applies the nest itself.
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT APLICACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).isNull());
    amb.est->cdsMercadoria->ApplyUpdates(0);
    // The date is compared with the server's, while the time is only checked for presence because
    // its exact value cannot be known in advance.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DT_INC_ALT FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toDate(),
              DataServidor());
    EXPECT_FALSE(amb.valor(QStringLiteral("SELECT HR_INC_ALT FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).isNull());
}

TEST(DadosMercadoria, PrecoComTaxaDaLinhaDaBusca)
{
    AmbienteEstoque amb;
    const int id = amb.mercadoria(QStringLiteral("CAFE"), 50);
    amb.executa(QStringLiteral("INSERT INTO EST_TAXA (CODTAXA, NOME, TAXA) VALUES (1, 'ZERO', 0)"));
    amb.executa(QStringLiteral("INSERT INTO EST_TAXA (CODTAXA, NOME, TAXA) VALUES (2, 'DEZ', 10)"));
    DataSet* busca = amb.est->cdsBuscaMerc;
    // The base statement comes without a WHERE, which lets the test add its own filter. The
    // parameter can only be bound once the text containing :ID is set.
    busca->setSQL(TdmEST::SQLBuscaMercadoria() + QStringLiteral(" WHERE CODIGO = :ID"));
    busca->setParametro(QStringLiteral("ID"), id);
    busca->Open();
    // The rate rows hold no product price; PRECO is worked out from the current row of the search,
    // so that has to be open first. For a price of 50, rate 0 gives 50 and rate 10 gives 50 + 5 =
    // 55.
    DataSet* taxa = amb.est->cdsTaxa;
    taxa->Open();
    ASSERT_TRUE(taxa->Locate(QStringLiteral("CODTAXA"), 1));
    EXPECT_EQ(taxa->FieldByName(QStringLiteral("PRECO")).AsCurrency(), Currency(50));
    ASSERT_TRUE(taxa->Locate(QStringLiteral("CODTAXA"), 2));
    EXPECT_EQ(taxa->FieldByName(QStringLiteral("PRECO")).AsCurrency(), Currency(55));
    // The list's price with the default surcharge when VE_TAXA_AVULSA is on.
    EXPECT_EQ(busca->FieldByName(QStringLiteral("PRECOF62")).AsCurrency(), Currency(50));
    amb.parametro(QStringLiteral("VE_TAXA_AVULSA"), QStringLiteral("SIM"));
    amb.est->TaxaPadrao = 10;
    // Both the parameter and the default rate are set before the refresh, which recomputes the
    // row: 50 plus 10 percent is 55.
    busca->Refresh();
    EXPECT_EQ(busca->FieldByName(QStringLiteral("PRECOF62")).AsCurrency(), Currency(55));
}

TEST(DadosMercadoria, CadastrosAuxiliaresComDireito)
{
    AmbienteEstoque amb;
    // Answers each window at once with Rejected, so a modal dialog cannot leave the test waiting
    // for a user.
    amb.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
    // The result is true although the dialog was rejected: it tells whether the register was
    // opened, not how the user closed it.
    EXPECT_TRUE(CadastrosEstoque::Abre(QStringLiteral("actCadTpCodigoExecute")));
    EXPECT_EQ(amb.dialogos.janelas().size(), 1);
    amb.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Diversos"), QStringLiteral("Grupos"), 1);
    EXPECT_FALSE(CadastrosEstoque::Abre(QStringLiteral("actCadGrupoExecute")));
    EXPECT_FALSE(CadastrosEstoque::Abre(QStringLiteral("actDesconhecida")));
    // Still one window: both the register refused for lack of the right and the unknown action
    // returned false without showing anything.
    EXPECT_EQ(amb.dialogos.janelas().size(), 1);
}

TEST(DadosMercadoria, ReferenciasDoLoteDeEtiquetas)
{
    using C = TdmEST::ConfiguracaoEtiqueta;
    struct Caso { C config; QString ref1, ref2; };
    // All cases use product 12, grid 7 and grid text AZ-P. Without the first flag both references
    // are just 00012. A numeric mask adds the text after 00012-007; a mask ending in letters puts
    // it in place of the number. Seven nines still give six digits, so the width is not counted
    // from the mask. The second flag joins product and text without a dash.
    const Caso casos[] = {
        {C{false, false, QString(), 0}, QStringLiteral("00012"), QStringLiteral("00012")},
        {C{true, false, QStringLiteral("99999-999"), 0}, QStringLiteral("00012-007"), QStringLiteral("00012-007 AZ-P")},
        {C{true, false, QStringLiteral("999999-aaa"), 0}, QStringLiteral("00012-007"), QStringLiteral("000012-AZ-P")},
        {C{true, false, QStringLiteral("9999999-aaa"), 0}, QStringLiteral("00012-007"), QStringLiteral("000012-AZ-P")},
        {C{true, true, QStringLiteral("99999-999"), 0}, QStringLiteral("00012-007"), QStringLiteral("000012AZ-P")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ReferenciasEtiqueta(c.config, 12, 7, QStringLiteral("AZ-P")), (QStringList{c.ref1, c.ref2})) << c.config.mascaraGrade.toStdString();

    // In the batch, with the product's standard code as FABRICANTE.
    AmbienteEstoque amb;
    const int padrao = amb.tipoCodigo(QStringLiteral("PADRAO"));
    // The parameter holds the key of the standard code type as text. FABRICANTE then shows the
    // product's code of that type, C-10.
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(padrao));
    const int id = amb.mercadoria(QStringLiteral("CAMISA"));
    amb.codigo(id, padrao, QStringLiteral("C-10"));
    amb.executa(QStringLiteral("INSERT INTO EST_ETIQUETAMERCADORIA (ID_MERCADORIA, QUANTIDADE, CODGRADE) VALUES (?, 2, 1)"), {id});
    amb.est->cdsEtiqueta->Open();
    // With no label settings made here, the reference is the product key alone, padded with zeros
    // to five digits (12 would give 00012), even though the batch row has a grid.
    EXPECT_EQ(amb.est->cdsEtiqueta->FieldByName(QStringLiteral("REFERENCIA1")).AsString(), QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(amb.est->cdsEtiqueta->FieldByName(QStringLiteral("FABRICANTE")).AsString(), QStringLiteral("C-10"));
    EXPECT_EQ(amb.est->cdsEtiqueta->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("CAMISA"));
}
