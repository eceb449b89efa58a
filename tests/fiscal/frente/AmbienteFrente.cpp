/*
 * Sets up the two sales front ends that the exchange is tested against, and the records and files
 * that pass between them and the system. Each front-end database is created when first asked for,
 * and its path and open connection are then kept until the destructor; the helpers that run SQL on
 * it ask for it first, so tests need no set-up call. Customers, goods and printers go into the
 * system's own database. The functions in ArquivosTroca compose fixed-width exchange lines by
 * column position, and grava and linhas write and read files in the same CRLF, Windows-1252 form.
 */
#include "tests/fiscal/frente/AmbienteFrente.h"

#include "db/Conexao.h"
#include "db/ConstrutorBanco.h"
#include "platform/core/Codificacao.h"
#include "platform/security/CofreSegredos.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The Chart front end's tables and procedures that the exchange uses.
const char* const esquemaChart = R"(
CREATE TABLE CIDADES (CICODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(80), UF VARCHAR(2), CEP VARCHAR(8));
CREATE TABLE CLIENPDV (CLCODIGO INTEGER NOT NULL PRIMARY KEY, TIPO VARCHAR(1), NOME VARCHAR(50), FANTASIA VARCHAR(30),
  SITUACAO VARCHAR(1), ENDERECO VARCHAR(80), BAIRRO VARCHAR(80), CICODIGO INTEGER, UF VARCHAR(2), CEP VARCHAR(10),
  TELEFONE VARCHAR(18), EMAIL VARCHAR(40), CGC VARCHAR(14), CPF VARCHAR(11), INSCRICA VARCHAR(15), IDENTIDA VARCHAR(18),
  DATANASC TIMESTAMP, SEXO VARCHAR(1), DESFOLHA VARCHAR(1), LIMITECRE DECIMAL(15,2), CLCODPAI INTEGER);
CREATE TABLE MATERPDV (MFCODIGO VARCHAR(13) NOT NULL PRIMARY KEY, NOME VARCHAR(40), UNCODIGO VARCHAR(2), PRECOVEN NUMERIC(15,2),
  CODTRIB VARCHAR(1), ALIQICMS NUMERIC(15,2), REFERENCI VARCHAR(20), PESAVEL VARCHAR(1), QTDESTOQ NUMERIC(15,3), LIBVENDA VARCHAR(1),
  CODORIGE VARCHAR(1), ALIQIPI NUMERIC(15,2), TIPOTRIBU VARCHAR(1), AGCODIGO VARCHAR(2), PEDECOMPL VARCHAR(1), COMPOSTO VARCHAR(1),
  CONFEREN VARCHAR(1), MAXDESCON NUMERIC(15,2), SITUACAO VARCHAR(1), CLASFISC VARCHAR(10));
CREATE TABLE FUNCIONA (FUCODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(50), CODINTERN INTEGER);
CREATE TABLE VENDAPDV (CACODIGO VARCHAR(3) NOT NULL, VDCODIGO INTEGER NOT NULL, NUMCUPOM INTEGER, DATAHORACUP TIMESTAMP,
  VALVENDA NUMERIC(15,2), DESCONTO NUMERIC(15,2), ACRESCIMO NUMERIC(15,2), FUCODIGO INTEGER, CLCODIGO INTEGER, KM INTEGER,
  FLAGTRANS VARCHAR(1), PRIMARY KEY (CACODIGO, VDCODIGO));
CREATE TABLE ITEMVPDV (CACODIGO VARCHAR(3) NOT NULL, VDCODIGO INTEGER NOT NULL, NUMITEM INTEGER NOT NULL, MFCODIGO VARCHAR(13),
  REFERENCI VARCHAR(20), QTDITEM NUMERIC(15,3), PRCUNIT NUMERIC(15,3), VALITEM NUMERIC(15,2), PRIMARY KEY (CACODIGO, VDCODIGO, NUMITEM));
CREATE TABLE MVCAIPDV (CACODIGO VARCHAR(3), VDCODIGO INTEGER, TIPO VARCHAR(1), FPCODIGO INTEGER, VALOR NUMERIC(15,2), FLAGTRANS VARCHAR(1));
CREATE TABLE LACAIPDV (CACODIGO VARCHAR(3), VDCODIGO INTEGER, VALOR NUMERIC(15,2), DATA DATE, DATALANC DATE, SITUACAO VARCHAR(1),
  FLAGTRANS VARCHAR(1));
CREATE TABLE VDACAPDV (CACODIGO VARCHAR(3) NOT NULL, VDCODIGO INTEGER NOT NULL, NUMCUPOM INTEGER, DATA TIMESTAMP, FLAGTRANS VARCHAR(1),
  PRIMARY KEY (CACODIGO, VDCODIGO));
CREATE TABLE REDUZPDV (CACODIGO VARCHAR(3), SERIEECF VARCHAR(20), DATADAMOV DATE, GTOTAL NUMERIC(15,2), NUMCUPINI INTEGER,
  NUMCUPFIM INTEGER, VENDALIQU NUMERIC(15,2), VENDABRUT NUMERIC(15,2), NUMREDUCZ INTEGER, CONTREIN INTEGER,
  TRIB1 VARCHAR(4), TRIB2 VARCHAR(4), TRIB3 VARCHAR(4), TRIB4 VARCHAR(4), TRIB5 VARCHAR(4), TRIB6 VARCHAR(4), TRIB7 VARCHAR(4),
  TRIB8 VARCHAR(4), TRIB9 VARCHAR(4), TRIB10 VARCHAR(4), TRIB11 VARCHAR(4), TRIB12 VARCHAR(4), TRIB13 VARCHAR(4), TRIB14 VARCHAR(4),
  TRIB15 VARCHAR(4), TRIB16 VARCHAR(4),
  TOTPARC1 NUMERIC(15,2), TOTPARC2 NUMERIC(15,2), TOTPARC3 NUMERIC(15,2), TOTPARC4 NUMERIC(15,2), TOTPARC5 NUMERIC(15,2),
  TOTPARC6 NUMERIC(15,2), TOTPARC7 NUMERIC(15,2), TOTPARC8 NUMERIC(15,2), TOTPARC9 NUMERIC(15,2), TOTPARC10 NUMERIC(15,2),
  TOTPARC11 NUMERIC(15,2), TOTPARC12 NUMERIC(15,2), TOTPARC13 NUMERIC(15,2), TOTPARC14 NUMERIC(15,2), TOTPARC15 NUMERIC(15,2),
  TOTPARC16 NUMERIC(15,2),
  IDPRSE1 VARCHAR(1), IDPRSE2 VARCHAR(1), IDPRSE3 VARCHAR(1), IDPRSE4 VARCHAR(1), IDPRSE5 VARCHAR(1), IDPRSE6 VARCHAR(1),
  IDPRSE7 VARCHAR(1), IDPRSE8 VARCHAR(1), IDPRSE9 VARCHAR(1), IDPRSE10 VARCHAR(1), IDPRSE11 VARCHAR(1), IDPRSE12 VARCHAR(1),
  IDPRSE13 VARCHAR(1), IDPRSE14 VARCHAR(1), IDPRSE15 VARCHAR(1), IDPRSE16 VARCHAR(1),
  CANCELADO NUMERIC(15,2), ACRESCIMO NUMERIC(15,2), DESCONTOS NUMERIC(15,2), SUBSTITUI NUMERIC(15,2), SANGRIA NUMERIC(15,2),
  RESUPRIME NUMERIC(15,2), DESPESA NUMERIC(15,2), RECEBIMEN NUMERIC(15,2), CONTRAVAL NUMERIC(15,2), ACREFINAC NUMERIC(15,2),
  ISENTO NUMERIC(15,2), NAOTRIBUT NUMERIC(15,2), CANCEISS NUMERIC(15,2), DESISSQN NUMERIC(15,2), FLAGTRANS VARCHAR(1));
SET TERM ^ ;
CREATE PROCEDURE SP_GRAVA_SALDO (PARAMETRO VARCHAR(20), QUANTIDADE DOUBLE PRECISION, PRECO DOUBLE PRECISION) AS
BEGIN
  UPDATE MATERPDV SET QTDESTOQ = :QUANTIDADE, PRECOVEN = :PRECO WHERE MFCODIGO = :PARAMETRO;
END^
CREATE PROCEDURE SP_ALTERA_MERCADORIA (CODIGO VARCHAR(20), DESCRICAO VARCHAR(64), UNIDADE VARCHAR(2), PESAVEL VARCHAR(1),
  CODTRIB VARCHAR(1), REFERENCIA VARCHAR(20), ALIQICMS DOUBLE PRECISION, PRECO DOUBLE PRECISION) AS
BEGIN
  UPDATE MATERPDV SET NOME = :DESCRICAO, UNCODIGO = :UNIDADE, PESAVEL = :PESAVEL, CODTRIB = :CODTRIB, REFERENCI = :REFERENCIA,
    ALIQICMS = :ALIQICMS, PRECOVEN = :PRECO, SITUACAO = 'P' WHERE MFCODIGO = :CODIGO;
END^
SET TERM ; ^
)";

// The Digisat front end's tables: coupons, items, the fiscal register R07 and terminal 1's day map.
const char* const esquemaDigisat = R"(
CREATE TABLE VENDAS_ECF (CUPOM VARCHAR(10) NOT NULL, N_CAIXA INTEGER NOT NULL, DATA DATE, TOT_VENDA NUMERIC(15,2),
  TOT_PRODUTOS NUMERIC(15,2), TOT_SERVICOS NUMERIC(15,2), DESCONTO NUMERIC(15,2), ACRESCIMO NUMERIC(15,2), OPERADOR VARCHAR(5),
  VENDEDOR VARCHAR(5), CLIENTE INTEGER, CANCELADO INTEGER, FLAGTRANS VARCHAR(1), FLAGTRANSC VARCHAR(1), PRIMARY KEY (CUPOM, N_CAIXA));
CREATE TABLE ITEVENDAS_ECF (CUPOM VARCHAR(10) NOT NULL, N_CAIXA INTEGER NOT NULL, ITEM INTEGER NOT NULL, CODIGO VARCHAR(20),
  BARRAS VARCHAR(20), QTD NUMERIC(15,3), PRECO NUMERIC(15,2), CANCELADO INTEGER, PRIMARY KEY (CUPOM, N_CAIXA, ITEM));
CREATE TABLE FRENTE_FISCO_R07 (DATA DATE, COO VARCHAR(10), CCF VARCHAR(10));
CREATE TABLE FRENTE_MAPA_0001 (DATA DATE, VALOR_FINAL_DIA NUMERIC(15,2), PRIMEIRO_CUPOM INTEGER, ULTIMO_CUPOM INTEGER,
  VENDA_BRUTA NUMERIC(15,2), CONTADOR_REDUCAO INTEGER, CONTADOR_REINICIO INTEGER, TRIBC NUMERIC(15,2), TRIBA NUMERIC(15,2),
  TRIBD NUMERIC(15,2), TRIBF NUMERIC(15,2), TRIBI NUMERIC(15,2), TRIBN NUMERIC(15,2), TRIBS NUMERIC(15,2), T1700 NUMERIC(15,2),
  T0700 NUMERIC(15,2), T0000 NUMERIC(15,2), FLAGTRANS VARCHAR(1));
)";

} // namespace

// The two data modules are created in the body, when the members are already constructed, and are
// owned through raw pointers that the destructor frees. The mode is kept because lugarDoBanco
// needs it later.
AmbienteFrente::AmbienteFrente(BancoTeste::Modo modo) : cli(modo), m_modo(modo)
{
    est = new TdmEST;
    ecf = new TdmECF;
}

AmbienteFrente::~AmbienteFrente()
{
    // The modules go first, in reverse order of creation, while the members of this object still
    // exist.
    delete ecf;
    delete est;
    for (QSqlDatabase* db : {&m_dbChart, &m_dbDigisat}) {
        // A front end that the test never asked for still has a default, invalid handle and leaves
        // nothing to close.
        if (!db->isValid()) continue;
        db->close();
        // The name has to be read before the handle is replaced, since an empty handle no longer
        // knows it. The handle must be replaced before removeDatabase, because Qt warns that the
        // connection is still in use while a copy of it exists.
        const QString nome = db->connectionName();
        *db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
}

// Returns the path of a named folder under the temporary root, creating it if needed. Asking twice
// for the same name gives the same folder, with its files kept.
QString AmbienteFrente::pasta(const QString& nome)
{
    QDir(pastas.path()).mkpath(nome);
    return QDir(pastas.path()).filePath(nome);
}

// In embedded mode the database is a plain file path in the program folder. Otherwise the path is
// prefixed with the server and a colon, the form Firebird uses for a remote database.
QString AmbienteFrente::lugarDoBanco(const QString& arquivo) const
{
    if (m_modo == BancoTeste::Modo::Embarcado) return amb.pastaPrograma.filePath(arquivo);
    // Beside the system's test database, in the folder the server may write.
    return amb.banco.local().servidor + QLatin1Char(':') + QDir(amb.banco.pasta()).filePath(arquivo);
}

QString AmbienteFrente::bancoChart()
{
    // A filled path marks the database as already created, so later calls return at once and the
    // data a test has inserted survives.
    if (!m_chart.isEmpty()) return m_chart;
    m_chart = lugarDoBanco(QStringLiteral("CHART.FDB"));
    m_dbChart = criaBanco(m_chart, esquemaChart, QStringLiteral("testeChart"));
    return m_chart;
}

QString AmbienteFrente::bancoDigisat()
{
    if (!m_digisat.isEmpty()) return m_digisat;
    m_digisat = lugarDoBanco(QStringLiteral("DIGISAT.FDB"));
    // The connection name differs from the Chart one, so a test can have both databases open at
    // the same time.
    m_dbDigisat = criaBanco(m_digisat, esquemaDigisat, QStringLiteral("testeDigisat"));
    return m_digisat;
}

// Creates the database file, runs the schema as a single UTF-8 script, and returns an open
// connection for the test's own queries. The credentials are those of the system's test database,
// for both front ends.
QSqlDatabase AmbienteFrente::criaBanco(const QString& arquivo, const char* esquema, const QString& conexao)
{
    const CredenciaisBanco cred = amb.banco.credenciais();
    // Forced writes are turned off: the database is only a test's scratch data, so it need not
    // survive a crash.
    ConstrutorBanco::criaBanco(LocalBanco::interpreta(arquivo), cred, {{QStringLiteral("frente.sql"), QString::fromUtf8(esquema)}},
                               ConstrutorBanco::EscritaForcada::Desligada);
    // The key file is placed in the test's program folder before the front-end password is stored.
    // That password is the one the database was just created with, so the program's front-end
    // settings and the connection below agree.
    CofreSegredos::defineArquivoChave(amb.pastaPrograma.filePath(QStringLiteral("chave")));
    TdmECF::DefineSenhaFrenteCaixa(cred.senha);
    return abreConexao(conexao, LocalBanco::interpreta(arquivo), cred);
}

QVariant AmbienteFrente::valorDigisat(const QString& sql, const QVariantList& v)
{
    // The handle is invalid until this call has run, so it must come before m_dbDigisat is used;
    // once the database exists, the call costs nothing.
    bancoDigisat();
    return valorSql(m_dbDigisat, sql, v);
}

void AmbienteFrente::executaDigisat(const QString& sql, const QVariantList& v)
{
    bancoDigisat();
    executaSql(m_dbDigisat, sql, v);
}

QVariant AmbienteFrente::valorChart(const QString& sql, const QVariantList& v)
{
    bancoChart();
    return valorSql(m_dbChart, sql, v);
}

void AmbienteFrente::executaChart(const QString& sql, const QVariantList& v)
{
    bancoChart();
    executaSql(m_dbChart, sql, v);
}

// Registers a printer under a new code and returns that code. The recepcao argument is stored in
// CAMINHO_EXPORTACAO.
int AmbienteFrente::impressora(const QString& nome, const QString& identificacao, const QString& recepcao, const QString& ativo)
{
    const int id = amb.sys.NovoCodigo(QStringLiteral("CODECF"));
    executa(QStringLiteral("INSERT INTO ECF_IMPRESSORA (CODECF, NOME, IDENTIFICACAO, CAMINHO_EXPORTACAO, ATIVO) VALUES (?, ?, ?, ?, ?)"),
            {id, nome, identificacao, recepcao, ativo});
    return id;
}

// Creates a customer with a fixed document set and a full address, and returns its ID_CLIFOR. Any
// pessoa other than F is treated as a company.
int AmbienteFrente::cliente(const QString& nome, const QString& pessoa, const QString& documento, const QString& cidade, const QString& uf)
{
    const int id = cli.criaCliFor(nome, QStringLiteral("C"), documento, pessoa);
    // Both branches are updates, so they take effect only because criaCliFor has already inserted
    // the matching person row.
    if (pessoa == QLatin1String("F"))
        executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET RG = 'MG-12.345', SEXO = 'F', DTNASCIMENTO = '1980-05-17' WHERE ID_CLIFOR = ?"), {id});
    else
        executa(QStringLiteral("UPDATE CLF_PESSOAJURIDICA SET INSCESTADUAL = '0623079040081', NOMEFANTASIA = 'CASA DAS TINTAS' "
                               "WHERE ID_CLIFOR = ?"),
                {id});
    // A city is looked up by name alone and reused, so two customers in the same city share one
    // code, and uf matters only when the city is new.
    QVariant codCidade = valor(QStringLiteral("SELECT CODCIDADE FROM CLF_CIDADE WHERE NOME = ?"), {cidade});
    if (!codCidade.isValid() || codCidade.isNull()) {
        codCidade = amb.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, ?, ?)"), {codCidade, cidade, uf});
    }
    // Unlike the city, the district is inserted anew for each customer, so several rows may be
    // called CENTRO under different codes.
    const int bairro = amb.sys.NovoCodigo(QStringLiteral("CODBAIRRO"));
    executa(QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (?, 'CENTRO')"), {bairro});
    executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO, CEP, CODBAIRRO, "
                           "CODCIDADE) VALUES (?, ?, 'RUA DAS FLORES', 120, 'SALA 2', '38400100', ?, ?)"),
            {amb.sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, bairro, codCidade});
    return id;
}

int AmbienteFrente::mercadoria(const QString& descricao, double preco, double saldo, const QString& classificacao, int ativo)
{
    // Both classifications are inserted together on the first call; finding code 1 is taken to
    // mean that code 2 exists as well.
    if (!valor(QStringLiteral("SELECT COUNT(*) FROM EST_CLASSIFICACAO WHERE CODCLASSIFICACAOMER = 1")).toInt()) {
        executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (1, 'REVENDA', 'V')"));
        executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (2, 'MATERIA PRIMA', 'M')"));
    }
    const int id = amb.sys.NovoCodigo(QStringLiteral("ID_MERCADORIA"));
    // SALDO is written straight into the product, with no stock movement behind it. The numbers
    // are bound as text with a decimal point and fixed places: price 25 becomes 25.00 and balance
    // 1.5 becomes 1.500. A classification of V selects code 1, and anything else code 2.
    executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, SALDO, CODCLASSIFICACAO, ATIVO, DT_INC_ALT) "
                           "VALUES (?, ?, ?, ?, ?, ?, '2026-03-10')"),
            {id, descricao, QString::number(preco, 'f', 2), QString::number(saldo, 'f', 3), classificacao == QLatin1String("V") ? 1 : 2, ativo});
    return id;
}

QStringList AmbienteFrente::linhas(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        // Records a failure without stopping the test, since a function that returns a value
        // cannot use the ASSERT macros. The caller gets an empty list and must check its size
        // before indexing.
        ADD_FAILURE() << "arquivo ausente: " << arquivo.toStdString();
        return {};
    }
    const QByteArray b = f.readAll();
    // An empty file fails here too, as it has no line ending.
    EXPECT_TRUE(b.endsWith("\r\n")) << arquivo.toStdString();
    QStringList r;
    for (const QByteArray& l : b.split('\n')) {
        // Drops the empty piece that split leaves after the last newline. A blank line arrives as
        // a lone carriage return and is kept as an empty string, so the index of each later line
        // still matches its place in the file.
        if (l.isEmpty()) continue;
        EXPECT_TRUE(l.endsWith('\r')) << arquivo.toStdString();
        // Takes off the carriage return checked just above; on a line without one, this would cut
        // a real character.
        r << Codificacao::deWindows1252(l.chopped(1));
    }
    return r;
}

namespace ArquivosTroca {

// A fixed-width line with the given fields (1-based start position, text) over blanks.
QString linha(int tamanho, const QList<std::pair<int, QString>>& campos)
{
    QString l(tamanho, QLatin1Char(' '));
    // Positions count from 1, QString indexes from 0. Each text replaces as many characters as it
    // has, so the line keeps its length as long as the field ends within it; one that runs past
    // the end makes the line longer.
    for (const auto& [pos, texto] : campos) l.replace(pos - 1, texto.size(), texto);
    return l;
}

// Pads with zeros on the left, so 7 in width 3 gives 007. A number wider than the field is not cut
// and would overwrite the columns after it; a negative one would carry its sign behind the zeros.
QString n(qint64 v, int largura) { return QString::number(v).rightJustified(largura, QLatin1Char('0')); }

QString cupom(int numero, const QDate& d, int cliente, qint64 desconto, qint64 acrescimo, qint64 total, QChar terminal)
{
    // Columns 17 to 22 and 59 to 62 stay blank, and the terminal is the last character. The
    // amounts are whole digits without a decimal point.
    return linha(63, {{1, n(numero, 8)}, {9, d.toString(QStringLiteral("ddMMyyyy"))}, {23, n(cliente, 6)}, {29, n(desconto, 10)},
                      {39, n(acrescimo, 10)}, {49, n(total, 10)}, {63, QString(terminal)}});
}

QString item(int numero, const QString& codigo, int qtd, int qtdDec, qint64 valor, int valorDec, bool servico, QChar terminal)
{
    // The item number is padded with blanks, not zeros. Quantity and value are each followed
    // directly by their count of decimals: 1500 with 3 is written as 0001500 and then 003, which
    // stands for 1,500.
    return linha(391, {{1, QString::number(numero).rightJustified(8)}, {12, codigo.leftJustified(13)}, {35, n(qtd, 7)}, {42, n(qtdDec, 3)},
                       {81, n(valor, 13)}, {94, n(valorDec, 3)}, {247, servico ? QStringLiteral("S") : QStringLiteral("N")},
                       {391, QString(terminal)}});
}

void grava(const QString& arquivo, const QStringList& linhas)
{
    QFile f(arquivo);
    // ASSERT leaves only this function, so the calling test goes on after a file that cannot be
    // opened. WriteOnly also replaces the contents of an existing file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Windows-1252 uses one byte for each character, so the columns are also byte positions even
    // with accented letters.
    for (const QString& l : linhas) f.write(Codificacao::paraWindows1252(l) + "\r\n");
}

// A reduction line: fixed totalisers by kind, rate totalisers (code, value, rate, flag).
QString reducao(const QDate& d, qint64 gt, const QMap<int, qint64>& fixos, const QList<std::tuple<QString, qint64, int, QChar>>& aliquotas,
                int cupomIni, int cupomFim, int numero, const QString& serie)
{
    // Start columns of the fixed totalisers: entry 0 is for kind 1, entry 1 for kind 2 and so on.
    // They follow the kind and not the column, as kind 2 starts at 123 but kind 3 at 39.
    static const int posicoes[13] = {25, 123, 39, 453, 53, 67, 81, 95, 109, 137, 439, 467, 659};
    // Two further amounts are derived from gt by integer division: 100000 gives 10000 at column
    // 515 and 12500 at 529.
    QList<std::pair<int, QString>> c{{1, d.toString(QStringLiteral("ddMMyyyy"))}, {11, n(gt, 14)}, {493, n(cupomIni, 6)}, {499, n(cupomFim, 6)},
                                     {515, n(gt / 10, 14)}, {529, n(gt / 8, 14)}, {549, n(numero, 6)}, {570, n(3, 6)},
                                     {656, QStringLiteral("01")}, {693, serie.leftJustified(20)}};
    // The keys of fixos run from 1 to 13; a kind missing from the map is written as fourteen
    // zeros.
    for (int k = 0; k < 13; ++k) c.append({posicoes[k], n(fixos.value(k + 1), 14)});
    // Sixteen slots are always filled, and entries beyond the sixteenth are ignored. Code, value,
    // rate and flag stand in four separate blocks: slot 1 has them at 151, 215, 576 and 640, slot
    // 16 at 211, 425, 636 and 655, so the blocks never overlap.
    for (int k = 1; k <= 16; ++k) {
        // A slot without an entry gets code 0000, zero value and rate, and a blank flag.
        const auto t = aliquotas.value(k - 1, {QStringLiteral("0000"), 0, 0, QLatin1Char(' ')});
        c.append({147 + 4 * k, std::get<0>(t)});
        c.append({201 + 14 * k, n(std::get<1>(t), 14)});
        c.append({572 + 4 * k, n(std::get<2>(t), 4)});
        c.append({639 + k, QString(std::get<3>(t))});
    }
    // The series at column 693, padded to 20 characters, ends exactly at 712; a longer one would
    // lengthen the line.
    return linha(712, c);
}

} // namespace ArquivosTroca
