// The fiscal-printer data module: the emitter row, keys drawn for printers, reductions and kinds,
// the reduction details written through the reduction, the printer of a serial number, the NCM
// id, and the outside front end's database (a fixture with the tables and procedures it declares).

#include "fiscal/ecf/dmECF.h"

#include "db/ConstrutorBanco.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Abort.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Registro.h"
#include "tests/support/AmbienteFramework.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Runs the fiscal-printer data module against a test database, writing through its datasets or
// plain SQL and checking the stored rows with separate queries. Each test builds its own
// environment, which holds the database, the system counters, the captured dialogs and a temporary
// program folder. The module is created once that environment stands and is shared with free
// functions such as PegaCodigoECF and PegaIdNCM, which are called without receiving it. The last
// test adds a second database, reached through the module's outside connection.
struct AmbienteECF : AmbienteFramework {
    AmbienteECF() { ecf = new TdmECF; }
    // This body runs before the base class is torn down, so the module is deleted while the
    // database it uses still exists.
    ~AmbienteECF() { delete ecf; }
    TdmECF* ecf = nullptr;
    // Queries the database directly, past the datasets, so a test sees what was really stored and
    // not what a dataset still holds in memory.
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSql(banco.db(), sql, v); }
    void executa(const QString& sql, const QVariantList& v = {}) { executaSql(banco.db(), sql, v); }
};

TEST(DmECF, EmitenteUnicoLidoPorTodosENomeDaEmpresaNosRelatorios)
{
    AmbienteECF amb;
    DataSet& cfg = *amb.ecf->cdsConfig;
    cfg.Open();
    EXPECT_TRUE(cfg.IsEmpty());
    // With no emitter registered, the readers give an empty map and an empty name instead of
    // failing.
    EXPECT_TRUE(ConfiguracaoEmitente().isEmpty());
    EXPECT_EQ(TformgeImpressao::NomeEmpresa(), QString());

    cfg.Append();
    cfg.FieldByName(QStringLiteral("RAZAO")).SetValue(QStringLiteral("LOJA MODELO LTDA"));
    cfg.FieldByName(QStringLiteral("RAZAONFE")).SetValue(QStringLiteral("LOJA MODELO COMERCIO DE PECAS LTDA"));
    cfg.FieldByName(QStringLiteral("CNPJ")).SetValue(QStringLiteral("11222333000181"));
    cfg.FieldByName(QStringLiteral("ESTADO")).SetValue(QStringLiteral("MG"));
    cfg.FieldByName(QStringLiteral("CODIBGE")).SetValue(3106200);
    cfg.Post();

    // The posted row is visible to these readers at once, with no reopening or refresh in between.
    const QVariantMap e = ConfiguracaoEmitente();
    EXPECT_EQ(e.value(QStringLiteral("CNPJ")).toString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(e.value(QStringLiteral("CODIBGE")).toInt(), 3106200);
    EXPECT_EQ(TformgeImpressao::NomeEmpresa(), QStringLiteral("LOJA MODELO LTDA"));

    // A second emitter is refused: the message is shown and nothing is stored.
    cfg.Append();
    cfg.FieldByName(QStringLiteral("RAZAO")).SetValue(QStringLiteral("OUTRA"));
    EXPECT_THROW(cfg.Post(), EAbort);
    // The refused row is still pending in the dataset after the exception, so it has to be
    // cancelled before the count is checked.
    cfg.Cancel();
    EXPECT_FALSE(amb.dialogos.mensagens().isEmpty());
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_CONFIGURACAO")).toInt(), 1);

    // Without a company name the emitter's NF-e name heads the reports.
    amb.executa(QStringLiteral("UPDATE ECF_CONFIGURACAO SET RAZAO = NULL"));
    EXPECT_EQ(TformgeImpressao::NomeEmpresa(), QStringLiteral("LOJA MODELO COMERCIO DE PECAS LTDA"));
}

// The city line of the reports' headers and date lines joins only what the emitter has filled in.
TEST(DmECF, LinhaDaCidadeSoComOQueEstaPreenchido)
{
    AmbienteECF amb;
    amb.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO) VALUES (1, 'LOJA MODELO LTDA')"));
    // The separator appears only between two filled parts: city and state give "CURITIBA - PR",
    // either alone gives no dash. The postal code goes in front with its label and two spaces.
    const struct {
        const char *cidade, *estado, *cep, *linha;
    } casos[] = {{"CURITIBA", "PR", "", "CURITIBA - PR"},
                 {"CURITIBA", "", "", "CURITIBA"},
                 {"", "PR", "", "PR"},
                 {"", "", "", ""},
                 {"CURITIBA", "", "80010000", "CEP: 80010000  CURITIBA"}};
    for (const auto& c : casos) {
        // Turns an empty text into a null value, so the column is stored as NULL, like a field
        // never filled in.
        auto nulo = [](const char* v) { return *v ? QVariant(QString::fromUtf8(v)) : QVariant(); };
        // No WHERE is needed, as the table holds the single row inserted above; each case
        // overwrites the one before.
        amb.executa(QStringLiteral("UPDATE ECF_CONFIGURACAO SET CIDADE = ?, ESTADO = ?, CEP = ?"), {nulo(c.cidade), nulo(c.estado), nulo(c.cep)});
        EXPECT_EQ(TformgeImpressao::CidadeEmpresa(), QString::fromUtf8(c.linha)) << c.cidade << "/" << c.estado;
    }
}

TEST(DmECF, InclusaoTiraChaveDoContadorEAlteracaoNao)
{
    AmbienteECF amb;
    // Kinds first (the reduction detail refers to them), then a printer and its reduction.
    struct Caso {
        DataSet* ds;
        // Serves both as the name of the counter and as the name of the key column.
        const char* chave;
        std::function<void(DataSet&)> preenche;
    };
    // Captured by reference, because the list is built before the printer has a key. The
    // reduction's filler runs after the printer's turn in the loop and then reads the real code; a
    // copy would still hold 0.
    int codEcf = 0;
    const QList<Caso> casos{
        {amb.ecf->cdsTipoRed, "CODTIPOREDUCAO", [](DataSet& d) { d.FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("Cancelamento")); }},
        {amb.ecf->cdsImp, "CODECF", [](DataSet& d) { d.FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("Caixa 1")); }},
        {amb.ecf->cdsReducao, "CODREDUCAO",
         [&codEcf](DataSet& d) {
             d.FieldByName(QStringLiteral("CODECF")).SetValue(codEcf);
             d.FieldByName(QStringLiteral("DATA")).SetValue(QDate(2026, 3, 2));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        const QString chave = QString::fromLatin1(c.chave);
        // Asking for the code doesn't use it up: the row posted next receives this same number.
        const int proximo = amb.sys.PegaCodigo(chave);
        c.ds->Open();
        c.ds->Append();
        c.preenche(*c.ds);
        c.ds->Post();
        EXPECT_EQ(c.ds->FieldByName(chave).AsInteger(), proximo);
        if (chave == QLatin1String("CODECF")) codEcf = proximo;
        // An edit must leave the key and the counter alone. If the next code was 5, the insert
        // takes 5, and after this second post the counter still offers 6.
        c.ds->Edit();
        c.ds->Post();
        EXPECT_EQ(amb.sys.PegaCodigo(chave), proximo + 1);
        // One row shows that the edit updated the record and didn't insert another.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ") + c.ds->tabelaAtualizacao()).toInt(), 1);
    }
    // The reduction shows its printer's name.
    EXPECT_EQ(amb.ecf->cdsReducao->FieldByName(QStringLiteral("ECF")).AsString(), QStringLiteral("Caixa 1"));
}

TEST(DmECF, DetalheDaReducaoGravadoPeloMestreConformeAEtiqueta)
{
    AmbienteECF amb;
    // The printer, the kinds and the reduction are inserted first because the detail rows refer to
    // them.
    amb.executa(QStringLiteral("INSERT INTO ECF_IMPRESSORA (CODECF, NOME) VALUES (1, 'ECF 1')"));
    amb.executa(QStringLiteral("INSERT INTO ECF_TIPOREDUCAO (CODTIPOREDUCAO, NOME) VALUES (1, 'Venda Bruta')"));
    amb.executa(QStringLiteral("INSERT INTO ECF_TIPOREDUCAO (CODTIPOREDUCAO, NOME) VALUES (2, 'Cancelamento')"));
    amb.executa(QStringLiteral("INSERT INTO ECF_REDUCAO (CODREDUCAO, CODECF, DATA) VALUES (10, 1, '2026-03-02')"));
    DataSet& red = *amb.ecf->cdsReducao;
    DataSet& det = *amb.ecf->cdsRedDetalhe;
    amb.ecf->cdsTipoRed->Open();
    red.Open();
    det.Open();
    // Counts rows in the database, not in the dataset, which is how the test tells a written
    // detail from a pending one.
    const auto detalhes = [&] { return amb.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAODETALHE")).toInt(); };

    // Tag 999 (the Z reductions register): the detail of a reduction being edited goes with it.
    det.Tag = 999;
    // The reduction is left in edit and never posted here. Posting the detail stores both, which
    // is why the 77 is found in the table below.
    red.Edit();
    red.FieldByName(QStringLiteral("NUM_REDUCAOZ")).SetValue(77);
    det.Append();
    det.FieldByName(QStringLiteral("CODTIPOREDUCAO")).SetValue(1);
    det.FieldByName(QStringLiteral("VALORVENDA")).SetValue(150.25);
    det.Post();
    EXPECT_EQ(detalhes(), 1);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NUM_REDUCAOZ FROM ECF_REDUCAO")).toInt(), 77);
    EXPECT_EQ(det.FieldByName(QStringLiteral("TIPOREDUCAO")).AsString(), QStringLiteral("Venda Bruta"));

    // Tag 0 (the import): nothing is written until the reduction is posted.
    det.Tag = 0;
    // Same steps with the other tag: the count stays at 1 after the detail's post and reaches 2
    // only when the reduction itself is posted.
    red.Edit();
    det.Append();
    det.FieldByName(QStringLiteral("CODTIPOREDUCAO")).SetValue(2);
    det.FieldByName(QStringLiteral("VALORVENDA")).SetValue(3.5);
    det.Post();
    EXPECT_EQ(detalhes(), 1);
    red.Post();
    EXPECT_EQ(detalhes(), 2);

    // Deleting the reduction takes its details with it.
    red.Delete();
    EXPECT_EQ(detalhes(), 0);
}

TEST(DmECF, CodigoDaImpressoraPeloNumeroDeSerie)
{
    AmbienteECF amb;
    // The spaces around the serial are trimmed before it is stored, and the new printer is named
    // from the second argument: "3" gives "ECF 3".
    const int primeiro = PegaCodigoECF(QStringLiteral(" BE0909SC56711 "), QStringLiteral("3"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NOME FROM ECF_IMPRESSORA WHERE CODECF = ?"), {primeiro}).toString(), QStringLiteral("ECF 3"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NUMERO_SERIE_ECF FROM ECF_IMPRESSORA WHERE CODECF = ?"), {primeiro}).toString(),
              QStringLiteral("BE0909SC56711"));
    // The same serial finds the same printer; another serial makes another row.
    EXPECT_EQ(PegaCodigoECF(QStringLiteral("BE0909SC56711"), QStringLiteral("9")), primeiro);
    EXPECT_NE(PegaCodigoECF(QStringLiteral("XX1"), QStringLiteral("4")), primeiro);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_IMPRESSORA")).toInt(), 2);
    // A default printer wins and creates nothing.
    amb.sys.MudaValorParametro(QStringLiteral("EC_ECF_PADRAO"), QStringLiteral("42"));
    // The parameter's value is returned as it stands, although no printer with code 42 was ever
    // inserted.
    EXPECT_EQ(PegaCodigoECF(QStringLiteral("NOVA"), QStringLiteral("5")), 42);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_IMPRESSORA")).toInt(), 2);
}

TEST(DmECF, IdDoNcm)
{
    AmbienteECF amb;
    // The second row really has the id 0, so that finding it can be compared with finding nothing.
    amb.executa(QStringLiteral("INSERT INTO ENS_NCM (ID, NUMERO, DESCRICAO) VALUES (7, '84713012', 'Computadores portateis')"));
    amb.executa(QStringLiteral("INSERT INTO ENS_NCM (ID, NUMERO, DESCRICAO) VALUES (0, '00000000', 'Sem NCM')"));
    // The id comes back as text, with "0" for no match. The ten-character code is cut to 84713012
    // and finds id 7, while 84713013 differs in its last digit and finds nothing.
    const QList<std::pair<QString, QString>> casos{
        {QStringLiteral("84713012"), QStringLiteral("7")},
        {QStringLiteral("8471301299"), QStringLiteral("7")},   // only the first 8 characters count
        {QStringLiteral("84713013"), QStringLiteral("0")},
        {QStringLiteral("00000000"), QStringLiteral("0")},     // an id of 0 is not an id
        {QString(), QStringLiteral("0")},
    };
    for (const auto& [ncm, id] : casos) EXPECT_EQ(PegaIdNCM(ncm), id) << ncm.toStdString();
    // The same lookup through the module gives the whole row as a map of column names.
    EXPECT_EQ(amb.ecf->qNCMDig(QStringLiteral("84713012")).value(QStringLiteral("DESCRICAO")).toString(),
              QStringLiteral("Computadores portateis"));
}

// The Chart front end's database: the tables and procedures the module reads and calls.
const char* const esquemaChart = R"(
CREATE TABLE MATERPDV (MFCODIGO VARCHAR(13) NOT NULL PRIMARY KEY, NOME VARCHAR(64), UNCODIGO VARCHAR(2),
  PRECOVEN NUMERIC(15,2), CODTRIB VARCHAR(1), QTDESTOQ NUMERIC(15,6), PESAVEL VARCHAR(1), REFERENCI VARCHAR(20),
  ALIQICMS NUMERIC(15,3));
CREATE TABLE CIDADES (CICODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(80), UF VARCHAR(2), CEP VARCHAR(8));
CREATE TABLE FUNCIONA (FUCODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(50));
SET TERM ^ ;
CREATE PROCEDURE SP_GRAVA_SALDO (PARAMETRO VARCHAR(20), QUANTIDADE DOUBLE PRECISION, PRECO DOUBLE PRECISION) AS
BEGIN
  UPDATE MATERPDV SET QTDESTOQ = :QUANTIDADE, PRECOVEN = :PRECO WHERE MFCODIGO = :PARAMETRO;
END^
CREATE PROCEDURE SP_ALTERA_MERCADORIA (CODIGO VARCHAR(20), DESCRICAO VARCHAR(64), UNIDADE VARCHAR(2), PESAVEL VARCHAR(1),
  CODTRIB VARCHAR(1), REFERENCIA VARCHAR(20), ALIQICMS DOUBLE PRECISION, PRECO DOUBLE PRECISION) AS
BEGIN
  UPDATE OR INSERT INTO MATERPDV (MFCODIGO, NOME, UNCODIGO, PESAVEL, CODTRIB, REFERENCI, ALIQICMS, PRECOVEN)
    VALUES (:CODIGO, :DESCRICAO, :UNIDADE, :PESAVEL, :CODTRIB, :REFERENCIA, :ALIQICMS, :PRECO);
END^
SET TERM ; ^
)";

TEST(DmECF, BancoDoChartPelaConexaoExterna)
{
    AmbienteECF amb;
    const QString arquivo = amb.pastaPrograma.filePath(QStringLiteral("DBCOMUM.FDB"));
    // The script changes the terminator with SET TERM so that the semicolons inside the procedure
    // bodies don't end the CREATE statements early.
    const QString script = QString::fromUtf8(esquemaChart);
    CredenciaisBanco cred = amb.banco.credenciais();
    ConstrutorBanco::criaBanco(LocalBanco::interpreta(arquivo), cred, {{QStringLiteral("chart.sql"), script}},
                               ConstrutorBanco::EscritaForcada::Desligada);
    // The administrator password is kept encrypted in the settings.
    CofreSegredos::defineArquivoChave(amb.pastaPrograma.filePath(QStringLiteral("chave")));
    TdmECF::DefineSenhaFrenteCaixa(cred.senha);
    // An empty password skips the check for encrypted text.
    EXPECT_TRUE(cred.senha.isEmpty() ||
                CofreSegredos::cifrado(Registro::le(QStringLiteral("SOFTWARE\\Corvane Software\\Balcora"), QStringLiteral("SenhaFrenteCaixa")).toString()));

    amb.ecf->ConectaChart(arquivo);
    // The product has to exist first: this procedure inserts or updates by code, while the balance
    // one only updates and would silently change nothing for an unknown code.
    amb.ecf->AlteraMercadoriaChart(QStringLiteral("789100"), QStringLiteral("PARAFUSO"), QStringLiteral("UN"), QStringLiteral("N"),
                                   QStringLiteral("T"), QStringLiteral("REF9"), 1.25, 18);
    // The price comes before the quantity here, the reverse of the procedure's parameters: 1.5
    // ends in PRECOVEN and 40 in QTDESTOQ.
    amb.ecf->GravaSaldoChart(QStringLiteral("789100"), 1.5, 40);
    DataSet& est = *amb.ecf->cdsEstoque;
    // The product code is bound before opening, as the query selects by it.
    est.setParametro(QStringLiteral("COD"), QStringLiteral("789100"));
    est.Open();
    ASSERT_FALSE(est.IsEmpty());
    EXPECT_EQ(est.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("PARAFUSO"));
    EXPECT_DOUBLE_EQ(est.FieldByName(QStringLiteral("QTDESTOQ")).AsFloat(), 40.0);
    EXPECT_DOUBLE_EQ(est.FieldByName(QStringLiteral("PRECOVEN")).AsFloat(), 1.5);

    // A table without a declared column is the missing-field error.
    EXPECT_THROW(amb.ecf->cdsUsu->Open(), std::exception);
    // The failed opening doesn't spoil the connection: another dataset still opens, with no rows
    // because the fixture adds no cities.
    amb.ecf->cdsCid->Open();
    EXPECT_TRUE(amb.ecf->cdsCid->IsEmpty());
    // Disconnecting also closes the stock dataset, which was left open above.
    amb.ecf->Desconecta();
    EXPECT_FALSE(est.Active());
}

} // namespace
