// Upgrading existing databases to the current schema: an older schema filled with rows, changed
// tables and routines, rows a user changed, and the version recorded.
#include "db/AtualizacaoEsquema.h"
#include "db/ConstrutorBanco.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace AtualizacaoEsquema;

namespace {

struct BancoAberto {
    QTemporaryDir pasta;
    LocalBanco local;
    QSqlDatabase db;
    explicit BancoAberto(const Scripts& scripts = {}, const QString& conexao = QStringLiteral("atualizacao"))
    {
        local.caminho = pasta.path() + QStringLiteral("/banco.fdb");
        if (scripts.isEmpty()) EsquemaTeste::copiaBancoAnterior(local.caminho);
        else ConstrutorBanco::criaBanco(local, {}, scripts, ConstrutorBanco::EscritaForcada::Desligada);
        db = abreConexao(conexao, local, {});
    }
    ~BancoAberto()
    {
        const QString nome = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
};

} // namespace

TEST(AtualizacaoEsquema, VersaoDoProgramaAcompanhaOsScripts)
{
    QFile f(QStringLiteral(BALCORA_FONTES) + QStringLiteral("/db/versao-esquema.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^assinatura=(\\w+)"), QRegularExpression::MultilineOption).match(texto);
    const Versao v = versaoDoPrograma();
    EXPECT_EQ(m.captured(1), v.assinatura)
        << "O esquema (db/sql) mudou: em db/versao-esquema.txt, some 1 à versão (" << v.numero << " -> " << v.numero + 1
        << ") e grave assinatura=" << v.assinatura.toStdString();
    EXPECT_GT(v.numero, 0);

    // A database built now records the program's version.
    BancoTeste banco;
    const Versao gravada = versaoDoBanco(banco.db());
    EXPECT_EQ(gravada.numero, v.numero);
    EXPECT_EQ(gravada.assinatura, v.assinatura);
    EXPECT_EQ(compara(gravada, v), Situacao::Atual);
}

TEST(AtualizacaoEsquema, ComparaVersoes)
{
    struct Caso { Versao banco, programa; Situacao esperada; };
    const Caso casos[] = {
        {{0, {}}, {3, QStringLiteral("abc")}, Situacao::Anterior},                          // before versions were kept
        {{2, QStringLiteral("x")}, {3, QStringLiteral("abc")}, Situacao::Anterior},
        {{3, QStringLiteral("abc")}, {3, QStringLiteral("abc")}, Situacao::Atual},
        {{3, QStringLiteral("outra")}, {3, QStringLiteral("abc")}, Situacao::Anterior},      // same number, other scripts
        {{4, QStringLiteral("y")}, {3, QStringLiteral("abc")}, Situacao::Posterior},
    };
    for (const Caso& c : casos) EXPECT_EQ(compara(c.banco, c.programa), c.esperada) << c.banco.numero << " " << c.programa.numero;
}

// The database of an earlier schema, with rows in every table, ends with the same metadata as a
// database built now, keeps every row, and a second run finds nothing to do.
TEST(AtualizacaoEsquemaLenta, EsquemaAnteriorFicaIgualAoNovoSemPerderLinhas)
{
    BancoAberto antigo;
    EsquemaTeste::preencheTodasAsTabelas(antigo.db);
    const QMap<QString, QStringList> colunas = EsquemaTeste::colunasDasTabelas(antigo.db);
    const QMap<QString, QStringList> antes = EsquemaTeste::linhas(antigo.db, colunas);
    ASSERT_GT(colunas.size(), 60);
    for (auto it = antes.cbegin(); it != antes.cend(); ++it) ASSERT_FALSE(it.value().isEmpty()) << it.key().toStdString();
    EXPECT_EQ(versaoDoBanco(antigo.db).numero, 0);

    QStringList avisos;
    const QStringList passos = atualiza(antigo.db, ConstrutorBanco::scripts(), versaoDoPrograma(), [&](const QString& p) { avisos << p; },
                                        ConstrutorBanco::atualizacoesDeDados());
    for (const char* esperado : {"Criada a tabela EST_MERCADORIA", "Aplicada a atualização de dados 0002_sinal_estoque.sql", "Criada a visão VW_CLIFORTELEFONE", "Criado o gatilho TG_CLF_CLIFOR_NOMES",
                                 "Criada a sequência SEQ_CLF_NOMES", "Criado o procedimento SP_SALDO_ESTOQUE", "Criada a tabela SYS_VERSAO"})
        EXPECT_TRUE(passos.contains(QString::fromUtf8(esperado))) << esperado << "\n" << passos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(avisos.contains(QStringLiteral("Criar a tabela EST_MERCADORIA...")));

    BancoTeste novo(BancoTeste::Modo::Embarcado, QStringLiteral("teste"), BancoTeste::Dados::DiaUm);
    const QStringList metaNovo = EsquemaTeste::metadados(novo.db());
    const QStringList metaAtualizado = EsquemaTeste::metadados(antigo.db);
    EXPECT_EQ(metaAtualizado, metaNovo) << EsquemaTeste::diferencas(metaNovo, metaAtualizado).toStdString();
    // Every row is still there, unchanged (tables with rows the new scripts insert have those too).
    const QMap<QString, QStringList> depois = EsquemaTeste::linhas(antigo.db, colunas);
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        for (const QString& linha : it.value())
            EXPECT_TRUE(depois.value(it.key()).contains(linha)) << it.key().toStdString() << ": " << linha.toStdString();
    EXPECT_GT(depois.value(QStringLiteral("SYS_ID_CONTADOR")).size(), antes.value(QStringLiteral("SYS_ID_CONTADOR")).size());
    const Versao v = versaoDoBanco(antigo.db);
    EXPECT_EQ(compara(v, versaoDoPrograma()), Situacao::Atual);
    // The new tables came with their day-one rows.
    EXPECT_EQ(valorSql(antigo.db, QStringLiteral("SELECT NOME FROM EST_GRUPO WHERE CODGRUPO = 1")).toString(), QStringLiteral("GERAL"));

    // Second run: nothing to do, nothing changes.
    const QMap<QString, QStringList> colunasAgora = EsquemaTeste::colunasDasTabelas(antigo.db);
    const QMap<QString, QStringList> linhasAgora = EsquemaTeste::linhas(antigo.db, colunasAgora);
    EXPECT_EQ(atualiza(antigo.db, ConstrutorBanco::scripts(), versaoDoPrograma(), {}, ConstrutorBanco::atualizacoesDeDados())
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              "");
    EXPECT_EQ(EsquemaTeste::metadados(antigo.db), metaAtualizado);
    EXPECT_EQ(EsquemaTeste::linhas(antigo.db, colunasAgora), linhasAgora);
}

// A shop's database of the last release (its version recorded, a row in every table) comes to
// today's schema with every row, and the data updates since that release run on it. The release's
// scripts are today's with the files that changed since then as the release had them
// (tests/db/versao-anterior; refreshed to a later release when these files grow old).
TEST(AtualizacaoEsquemaLenta, UltimaVersaoFicaIgualANovaSemPerderLinhas)
{
    constexpr int VersaoAnterior = 80;
    const Scripts mudados = EsquemaTeste::scriptsDaPasta(QStringLiteral(BALCORA_FONTES) + QStringLiteral("/tests/db/versao-anterior"));
    Scripts daVersao = ConstrutorBanco::scripts();
    for (const auto& [nome, texto] : mudados) {
        auto it = std::find_if(daVersao.begin(), daVersao.end(), [&](const auto& s) { return s.first == nome; });
        ASSERT_NE(it, daVersao.end()) << nome.toStdString();
        it->second = texto;
    }
    BancoAberto antigo(daVersao);
    const QStringList preenchidas = EsquemaTeste::preencheTodasAsTabelas(antigo.db, true);
    registraVersao(antigo.db, {VersaoAnterior, QStringLiteral("anterior")}, QStringLiteral("CRIACAO"));   // after the filler row
    // A sale with a line at a cost (the filler leaves these tables empty): the upgrade sums the
    // line for its movement, and once the sale is closed, for its day.
    executaSql(antigo.db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO) VALUES (1, '3')"));
    executaSql(antigo.db, QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, TIPO, QUANTIDADE, VALORCUSTO) "
                                         "VALUES (1, 1, 'M', 3, 2.12345)"));
    executaSql(antigo.db, QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = DATE '2026-03-05', VALORNOTA = 0 WHERE ID_MOVIMENTO = 1"));
    // A product's sales of two months (one returned) and a purchase, of a kind that moves the grade
    // stock (lines without a cost): the upgrade sums them per month.
    executaSql(antigo.db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE) VALUES (900, 'VENDA', 'S', 'S')"));
    const int produto = valorSql(antigo.db, QStringLiteral("SELECT MIN(ID_MERCADORIA) FROM EST_MERCADORIA")).toInt();
    executaSql(antigo.db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA) VALUES (2, '3', 900)"));
    executaSql(antigo.db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA) VALUES (3, '2', 900)"));
    const std::tuple<int, int, const char*, const char*> vendas[] = {
        {2, 2, "4", "2026-03-05"}, {3, 2, "-1", "2026-03-20"}, {4, 2, "2.5", "2026-04-01"}, {5, 3, "10", "2026-03-02"}};
    for (const auto& [linha, movimento, quantidade, dia] : vendas)
        executaSql(antigo.db, QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, "
                                             "DTMOVIMENTO) VALUES (?, ?, ?, ?, ?)"),
                   {linha, movimento, produto, QLatin1String(quantidade), QLatin1String(dia)});
    ASSERT_EQ(versaoDoBanco(antigo.db).numero, VersaoAnterior);
    const QMap<QString, QStringList> colunas = EsquemaTeste::colunasDasTabelas(antigo.db);
    EXPECT_GT(preenchidas.size(), colunas.size() / 2) << preenchidas.size() << " de " << colunas.size();
    const QMap<QString, QStringList> antes = EsquemaTeste::linhas(antigo.db, colunas);

    const QStringList passos = atualiza(antigo.db, ConstrutorBanco::scripts(), versaoDoPrograma(), {}, ConstrutorBanco::atualizacoesDeDados());
    EXPECT_TRUE(passos.contains(QStringLiteral("Aplicada a atualização de dados 0086_somas_itens_estoque.sql"))) << passos.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valorSql(antigo.db, QStringLiteral("SELECT LIST(C.CUSTOITENS) FROM ENS_MOVIMENTO_CUSTO C JOIN ENS_ITENSMOVIMENTO I "
                                                 "ON I.ID_MOVIMENTO = C.ID_MOVIMENTO WHERE C.ID_MOVIMENTO = 1")).toString(),
              QStringLiteral("6.37050000"));   // 3 x 2.1235
    EXPECT_EQ(valorSql(antigo.db, QStringLiteral("SELECT LIST(DTFECHAMENTO || ' ' || NOTAVALOR || ' ' || QTD || ' ' || QTSAIDA || ' ' || "
                                                 "VALORLIQUIDO || ' ' || VALORCUSTO || ' ' || LIQUIDOCUSTEADO) FROM ENS_VENDA_DIA")).toString(),
              QStringLiteral("2026-03-05 0 1 3.00000 0.000000 6.370500 0.000000"));
    EXPECT_EQ(valorSql(antigo.db, QStringLiteral("SELECT LIST(CUSTOESTOQUE) FROM ENS_MOVIMENTO_CUSTO WHERE ID_MOVIMENTO = 1")).toString(), QStringLiteral("6.37050000"));
    EXPECT_EQ(valorSql(antigo.db, QStringLiteral("SELECT LIST(MES || ' ' || QTDSAIDA || ' ' || SAIDA || ' ' || QTDENTRADA || ' ' || ENTRADA, '; ') "
                                                 "FROM (SELECT * FROM ENS_SAIDA_MES WHERE ID_MERCADORIA = ? ORDER BY MES)"),
                       {produto})
                  .toString(),
              QStringLiteral("2026-03-01 2 3.00000 1 10.00000; 2026-04-01 1 2.50000 0 0.00000"));
    BancoTeste novo(BancoTeste::Modo::Embarcado, QStringLiteral("teste"), BancoTeste::Dados::DiaUm);
    EXPECT_EQ(EsquemaTeste::metadados(antigo.db), EsquemaTeste::metadados(novo.db()))
        << EsquemaTeste::diferencas(EsquemaTeste::metadados(novo.db()), EsquemaTeste::metadados(antigo.db)).toStdString();
    const QMap<QString, QStringList> depois = EsquemaTeste::linhas(antigo.db, colunas);
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        for (const QString& linha : it.value())
            EXPECT_TRUE(depois.value(it.key()).contains(linha)) << it.key().toStdString() << ": " << linha.toStdString();
    EXPECT_EQ(compara(versaoDoBanco(antigo.db), versaoDoPrograma()), Situacao::Atual);
    // The products, codes, prices and places written before their change moment was kept are
    // dated by the upgrade, so that the next fiscal copy takes them.
    for (const char* tabela : {"EST_MERCADORIA", "EST_CODIGOMERCADORIA", "EST_PRECOMERCADORIA", "EST_MERC_LOCALIZACAO"})
        EXPECT_EQ(valorSql(antigo.db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DTHR_ALTERACAO IS NULL").arg(QLatin1String(tabela))).toInt(), 0)
            << tabela;
    EXPECT_GT(valorSql(antigo.db, QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 0);
}

// Changed tables and routines: columns added between others (NOT NULL with a default), a wider
// type, a new default, a new foreign key and index, altered view, procedure and trigger; the rows a
// user changed or added, and the counters in use, stay as they are.
TEST(AtualizacaoEsquema, AlteraTabelasERotinasSemReescreverLinhas)
{
    const Scripts antes{{QStringLiteral("010_A.sql"), QStringLiteral(R"(
CREATE TABLE T_C (ID INTEGER NOT NULL, TIPO CHAR(1), ID_PAI INTEGER, CONSTRAINT PK_T_C PRIMARY KEY (ID),
  CONSTRAINT CK_T_C_TIPO CHECK (TIPO IN ('A', 'B')), CONSTRAINT FK_T_C_PAI FOREIGN KEY (ID_PAI) REFERENCES T_C (ID));
CREATE TABLE T_A (ID INTEGER NOT NULL, NOME VARCHAR(10), OBS VARCHAR(20) DEFAULT 'X' COLLATE UNICODE_CI,
  CONSTRAINT PK_T_A PRIMARY KEY (ID));
CREATE INDEX IX_T_A_OBS ON T_A (OBS);
CREATE UNIQUE INDEX UK_T_A_NOME ON T_A COMPUTED BY (UPPER(NOME));
CREATE SEQUENCE SEQ_A;
ALTER SEQUENCE SEQ_A RESTART WITH 100;
INSERT INTO T_A (ID, NOME) VALUES (1, 'UM');
INSERT INTO T_A (ID, NOME) VALUES (2, 'DOIS');
CREATE VIEW VW_A (ID, NOME) AS SELECT ID, NOME FROM T_A;
SET TERM ^ ;
CREATE PROCEDURE SP_A RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM T_A INTO :N; SUSPEND; END^
CREATE PROCEDURE SP_B (X VARCHAR(10), F NUMERIC(9,2) = 1) RETURNS (Y VARCHAR(10)) AS BEGIN Y = X || F; SUSPEND; END^
CREATE TRIGGER TG_C FOR T_C ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.TIPO = UPPER(NEW.TIPO); END^
CREATE TRIGGER TG_A FOR T_A BEFORE INSERT AS BEGIN NEW.NOME = UPPER(NEW.NOME); END^
SET TERM ; ^
)")}};
    const Scripts depois{{QStringLiteral("010_A.sql"), QStringLiteral(R"(
CREATE TABLE T_C (ID INTEGER NOT NULL, TIPO CHAR(1), ID_PAI INTEGER, CONSTRAINT PK_T_C PRIMARY KEY (ID),
  CONSTRAINT CK_T_C_TIPO CHECK (TIPO IN ('A', 'B', 'C')),
  CONSTRAINT FK_T_C_PAI FOREIGN KEY (ID_PAI) REFERENCES T_C (ID) ON DELETE CASCADE);
CREATE TABLE T_B (ID INTEGER NOT NULL, CONSTRAINT PK_T_B PRIMARY KEY (ID));
INSERT INTO T_B (ID) VALUES (1);
CREATE TABLE T_A (
  ID     INTEGER NOT NULL,
  ATIVO  CHAR(1) DEFAULT 'S' NOT NULL,
  NOME   VARCHAR(40) DEFAULT 'SEM NOME' COLLATE UNICODE_CI_AI,
  OBS    VARCHAR(20),
  ID_B   INTEGER,
  CONSTRAINT PK_T_A PRIMARY KEY (ID),
  CONSTRAINT FK_T_A_B FOREIGN KEY (ID_B) REFERENCES T_B (ID)
);
CREATE INDEX IX_T_A_NOME ON T_A (NOME);
CREATE DESC INDEX IX_T_A_OBS ON T_A (OBS, ID);
CREATE UNIQUE INDEX UK_T_A_NOME ON T_A COMPUTED BY (UPPER(TRIM(NOME)));
CREATE SEQUENCE SEQ_A;
ALTER SEQUENCE SEQ_A RESTART WITH 100;
INSERT INTO T_A (ID, NOME) VALUES (1, 'UM');
INSERT INTO T_A (ID, NOME) VALUES (2, 'DOIS');
INSERT INTO T_A (ID, NOME) VALUES (3, 'TRÊS');
UPDATE T_A SET OBS = 'APAGADO';
CREATE VIEW VW_A (ID, NOME, ATIVO) AS SELECT ID, NOME, ATIVO FROM T_A;
SET TERM ^ ;
CREATE PROCEDURE SP_A RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM T_A WHERE ATIVO = 'S' INTO :N; SUSPEND; END^
CREATE PROCEDURE SP_B (X VARCHAR(40), F NUMERIC(9,2) = 1) RETURNS (Y VARCHAR(60)) AS BEGIN Y = X || F; SUSPEND; END^
CREATE TRIGGER TG_C FOR T_C ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS BEGIN NEW.TIPO = UPPER(NEW.TIPO); END^
CREATE TRIGGER TG_A FOR T_A BEFORE INSERT AS BEGIN NEW.NOME = TRIM(UPPER(NEW.NOME)); END^
SET TERM ; ^
GRANT SELECT ON VW_A TO PUBLIC;
)")},
                         ConstrutorBanco::scripts().first()};
    BancoAberto banco(antes);
    executaSql(banco.db, QStringLiteral("INSERT INTO T_C (ID, TIPO, ID_PAI) VALUES (1, 'A', NULL)"));
    executaSql(banco.db, QStringLiteral("INSERT INTO T_C (ID, TIPO, ID_PAI) VALUES (2, 'B', 1)"));
    executaSql(banco.db, QStringLiteral("UPDATE T_A SET NOME = 'MEU UM' WHERE ID = 1"));
    executaSql(banco.db, QStringLiteral("DELETE FROM T_A WHERE ID = 2"));
    executaSql(banco.db, QStringLiteral("INSERT INTO T_A (ID, NOME, OBS) VALUES (10, 'meu', NULL)"));
    const int contador = valorSql(banco.db, QStringLiteral("SELECT GEN_ID(SEQ_A, 1) FROM RDB$DATABASE")).toInt();
    EXPECT_GE(contador, 100);

    // Data updates of the versions after the database's (0) up to the program's (7), once.
    const Scripts dados{{QStringLiteral("0003_inativos.sql"), QStringLiteral("UPDATE T_A SET ATIVO = 'N' WHERE ID = 10;")},
                        {QStringLiteral("0008_futura.sql"), QStringLiteral("UPDATE T_A SET NOME = 'FUTURA';")}};
    const Versao v{7, QStringLiteral("teste")};
    const QStringList passos = atualiza(banco.db, depois, v, {}, dados);
    for (const char* esperado : {"Criada a tabela T_B", "Incluída a coluna T_A.ATIVO", "Incluída a coluna T_A.ID_B",
                                 "Alterado o tipo da coluna T_A.NOME", "Alterado o valor padrão da coluna T_A.NOME",
                                 "Alterado o valor padrão da coluna T_A.OBS", "Ordenadas as colunas da tabela T_A",
                                 "Alterada a ordenação (COLLATE) da coluna T_A.NOME", "Alterada a ordenação (COLLATE) da coluna T_A.OBS",
                                 "Incluída a restrição FK_T_A_B da tabela T_A", "Criado o índice IX_T_A_NOME", "Refeito o índice IX_T_A_OBS",
                                 "Refeito o índice UK_T_A_NOME",
                                 "Incluídas 2 linhas iniciais na tabela T_A", "Alterada a visão VW_A", "Alterado o procedimento SP_A",
                                 "Alterado o gatilho TG_A", "Criada a tabela SYS_VERSAO",
                                 "Aplicada a atualização de dados 0003_inativos.sql", "Refeita a restrição CK_T_C_TIPO da tabela T_C",
                                 "Refeita a restrição FK_T_C_PAI da tabela T_C", "Alterado o procedimento SP_B",
                                 "Alterado o gatilho TG_C"})
        EXPECT_TRUE(passos.contains(QString::fromUtf8(esperado))) << esperado << "\n" << passos.join(QLatin1Char('\n')).toStdString();

    // The same metadata as a database built from the new scripts.
    BancoAberto novo(depois, QStringLiteral("novo"));
    EXPECT_EQ(EsquemaTeste::metadados(banco.db), EsquemaTeste::metadados(novo.db))
        << EsquemaTeste::diferencas(EsquemaTeste::metadados(novo.db), EsquemaTeste::metadados(banco.db)).toStdString();

    // The user's rows as they were (the changed one not rewritten, the deleted seed row back with
    // the new one as rows the program needs), the new column's default in the old rows.
    QStringList linhas;
    QSqlQuery q(banco.db);
    q.exec(QStringLiteral("SELECT ID, TRIM(ATIVO), NOME, COALESCE(OBS, '-') FROM T_A ORDER BY ID"));
    while (q.next()) linhas << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    q = QSqlQuery();
    EXPECT_EQ(linhas.join(QStringLiteral(" / ")).toStdString(), "1 S MEU UM X / 2 S DOIS - / 3 S TRÊS - / 10 N MEU -");
    // The counter goes on from where it was; the new routines run.
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT GEN_ID(SEQ_A, 1) FROM RDB$DATABASE")).toInt(), contador + 1);
    // The remade constraints hold the user's rows and apply their new rules.
    executaSql(banco.db, QStringLiteral("INSERT INTO T_C (ID, TIPO, ID_PAI) VALUES (3, 'C', 1)"));
    executaSql(banco.db, QStringLiteral("DELETE FROM T_C WHERE ID = 1"));
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT COUNT(*) FROM T_C")).toInt(), 0);
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT N FROM SP_A")).toInt(), 3);
    executaSql(banco.db, QStringLiteral("INSERT INTO T_A (ID, NOME, ID_B) VALUES (11, ' novo ', 1)"));
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT NOME FROM VW_A WHERE ID = 11")).toString(), QStringLiteral("NOVO"));
    // Names now compare ignoring case and accents, through the index.
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT ID FROM T_A WHERE NOME = 'tres'")).toInt(), 3);
    EXPECT_EQ(versaoDoBanco(banco.db).numero, 7);

    // Nothing left to do the second time.
    EXPECT_EQ(atualiza(banco.db, depois, v, {}, dados).join(QLatin1Char('\n')).toStdString(), "");
}

// A view read by other views whose column stops being an expression and comes from a table (as
// the notes' views did when their rules were gathered in one view): Firebird refuses to change it
// while the views that read it hold its old column, so they are dropped and made again — the
// scripts' own from the scripts, a shop's own view as it was, with the rows each one shows.
TEST(AtualizacaoEsquema, VisaoLidaPorOutrasMudaDeColunas)
{
    const QString tabela = QStringLiteral(
        "CREATE TABLE T_N (ID INTEGER NOT NULL, TIPO CHAR(1), CONSTRAINT PK_T_N PRIMARY KEY (ID));\n"
        "INSERT INTO T_N (ID, TIPO) VALUES (1, 'S');\nINSERT INTO T_N (ID, TIPO) VALUES (2, 'S');\nINSERT INTO T_N (ID, TIPO) VALUES (3, 'E');\n");
    const QString leitoras = QStringLiteral(
        "CREATE VIEW VW_SAIDA (ID, TIPO) AS SELECT ID, TIPO FROM VW_TODAS WHERE TIPO = 'S';\n"
        "CREATE VIEW VW_SAIDA_PAR (ID, TIPO) AS SELECT ID, TIPO FROM VW_SAIDA WHERE MOD(ID, 2) = 0;\n"
        "GRANT SELECT ON VW_SAIDA TO PUBLIC;\n");
    const Scripts antes{{QStringLiteral("010_N.sql"),
                         tabela + QStringLiteral("CREATE VIEW VW_TODAS (ID, TIPO) AS SELECT ID, CAST('S' AS CHAR(1)) FROM T_N;\n") + leitoras}};
    const Scripts depois{{QStringLiteral("010_N.sql"), tabela + QStringLiteral("CREATE VIEW VW_TODAS (ID, TIPO) AS SELECT ID, TIPO FROM T_N;\n") + leitoras},
                         ConstrutorBanco::scripts().first()};
    const QString daLoja = QStringLiteral("CREATE VIEW VW_LOJA (NUMERO, TIPO) AS SELECT P.ID, P.TIPO FROM VW_SAIDA_PAR P JOIN VW_SAIDA S ON S.ID = P.ID");
    BancoAberto banco(antes);
    executaSql(banco.db, daLoja);
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT COUNT(*) FROM VW_SAIDA")).toInt(), 3);

    const QStringList passos = atualiza(banco.db, depois, {2, QStringLiteral("x")});
    for (const char* esperado : {"Alterada a visão VW_TODAS", "Refeita a visão VW_SAIDA", "Refeita a visão VW_SAIDA_PAR", "Refeita a visão VW_LOJA"})
        EXPECT_TRUE(passos.contains(QString::fromUtf8(esperado))) << esperado << "\n" << passos.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT COUNT(*) FROM VW_SAIDA")).toInt(), 2);
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT LIST(NUMERO) FROM VW_LOJA")).toString(), QStringLiteral("2"));
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'VW_SAIDA' "
                                                "AND RDB$USER = 'PUBLIC' AND RDB$PRIVILEGE = 'S'")).toInt(), 1);

    // The scripts' objects as a database built from the new scripts has them (with the shop's view).
    BancoAberto novo(depois, QStringLiteral("novo"));
    executaSql(novo.db, daLoja);
    atualiza(novo.db, depois, {2, QStringLiteral("x")});   // the program's role gets the new view, as on any upgrade
    EXPECT_EQ(EsquemaTeste::metadados(banco.db), EsquemaTeste::metadados(novo.db))
        << EsquemaTeste::diferencas(EsquemaTeste::metadados(novo.db), EsquemaTeste::metadados(banco.db)).toStdString();
    EXPECT_EQ(atualiza(banco.db, depois, {2, QStringLiteral("x")}).join(QLatin1Char('\n')).toStdString(), "");
}

// A step that cannot be done stops the upgrade, naming the object and its file; the version is
// not recorded.
TEST(AtualizacaoEsquema, FalhaNomeiaOObjetoENaoGravaVersao)
{
    BancoAberto banco(Scripts{{QStringLiteral("010_A.sql"), QStringLiteral("CREATE TABLE T_A (ID INTEGER NOT NULL);")}});
    executaSql(banco.db, QStringLiteral("INSERT INTO T_A (ID) VALUES (1)"));
    const Scripts depois{
        {QStringLiteral("010_A.sql"), QStringLiteral("CREATE TABLE T_A (ID INTEGER NOT NULL, OBRIGATORIO INTEGER NOT NULL);")},
        {QStringLiteral("010_SYS.sql"), ConstrutorBanco::scripts().first().second}};
    try {
        atualiza(banco.db, depois, {2, QStringLiteral("x")});
        FAIL() << "devia falhar";
    } catch (const Erro& e) {
        EXPECT_EQ(e.objeto, QStringLiteral("a coluna T_A.OBRIGATORIO"));
        EXPECT_EQ(e.arquivo, QStringLiteral("010_A.sql"));
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Não foi possível incluir a coluna T_A.OBRIGATORIO (arquivo 010_A.sql):")))
            << e.what();
    }
    EXPECT_EQ(versaoDoBanco(banco.db).numero, 0);
    EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT COUNT(*) FROM T_A")).toInt(), 1);
}

// A type Firebird will not change in place (a weight kept as NUMERIC(15,3) that became text typed
// by the user): the values are carried over converted, with the table's triggers kept from
// stamping the rows; a value that does not fit the new type stops the upgrade and leaves the
// column, its values and the triggers as they were.
TEST(AtualizacaoEsquema, TipoRecusadoNoLugarConverteOsValores)
{
    const QString antes = QStringLiteral(R"(
CREATE TABLE T_N (ID INTEGER NOT NULL, PESO NUMERIC(15,3) DEFAULT 0, OBS VARCHAR(10), CONSTRAINT PK_T_N PRIMARY KEY (ID));
SET TERM ^ ;
CREATE TRIGGER TG_N FOR T_N ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN NEW.OBS = 'MEXIDA'; END^
SET TERM ; ^
)");
    const QString depois = QStringLiteral(R"(
CREATE TABLE T_N (ID INTEGER NOT NULL, PESO VARCHAR(15) DEFAULT '0', OBS VARCHAR(10), CONSTRAINT PK_T_N PRIMARY KEY (ID));
SET TERM ^ ;
CREATE TRIGGER TG_N FOR T_N ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN NEW.OBS = 'MEXIDA'; END^
SET TERM ; ^
)");
    const auto sys = ConstrutorBanco::scripts().first();
    const Scripts novos{{QStringLiteral("010_N.sql"), depois}, sys};
    auto linhas = [](QSqlDatabase& db) {
        QStringList r;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT ID, COALESCE(CAST(PESO AS VARCHAR(30)), '-'), COALESCE(OBS, '-') FROM T_N ORDER BY ID"));
        while (q.next()) r << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return r.join(QStringLiteral(" / ")).toStdString();
    };

    {   // every value fits
        BancoAberto banco(Scripts{{QStringLiteral("010_N.sql"), antes}});
        executaSql(banco.db, QStringLiteral("INSERT INTO T_N (ID, PESO, OBS) VALUES (1, 12.5, 'A')"));
        executaSql(banco.db, QStringLiteral("INSERT INTO T_N (ID, PESO, OBS) VALUES (2, NULL, NULL)"));
        executaSql(banco.db, QStringLiteral("INSERT INTO T_N (ID, PESO, OBS) VALUES (3, 1234567.125, 'C')"));
        const QStringList passos = atualiza(banco.db, novos, {2, QStringLiteral("x")});
        EXPECT_TRUE(passos.contains(QStringLiteral("Alterado o tipo da coluna T_N.PESO"))) << passos.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas(banco.db), "1 12.500 A / 2 - - / 3 1234567.125 C");
        BancoAberto novo(novos, QStringLiteral("novo"));
        EXPECT_EQ(EsquemaTeste::metadados(banco.db), EsquemaTeste::metadados(novo.db))
            << EsquemaTeste::diferencas(EsquemaTeste::metadados(novo.db), EsquemaTeste::metadados(banco.db)).toStdString();
        // The trigger works again and the default is the new one.
        executaSql(banco.db, QStringLiteral("UPDATE T_N SET PESO = '7 KG' WHERE ID = 1"));
        executaSql(banco.db, QStringLiteral("INSERT INTO T_N (ID) VALUES (4)"));
        EXPECT_EQ(linhas(banco.db), "1 7 KG MEXIDA / 2 - - / 3 1234567.125 C / 4 0 -");
        EXPECT_EQ(atualiza(banco.db, novos, {2, QStringLiteral("x")}).join(QLatin1Char('\n')).toStdString(), "");
    }
    {   // a value too long for the new type
        BancoAberto banco(Scripts{{QStringLiteral("010_N.sql"), antes}}, QStringLiteral("longo"));
        executaSql(banco.db, QStringLiteral("INSERT INTO T_N (ID, PESO, OBS) VALUES (1, 12.5, 'A')"));
        executaSql(banco.db, QStringLiteral("INSERT INTO T_N (ID, PESO, OBS) VALUES (2, 123456789012.345, 'B')"));
        try {
            atualiza(banco.db, novos, {2, QStringLiteral("x")});
            FAIL() << "devia falhar";
        } catch (const Erro& e) {
            EXPECT_EQ(e.objeto, QStringLiteral("o tipo da coluna T_N.PESO"));
        }
        EXPECT_EQ(linhas(banco.db), "1 12.500 A / 2 123456789012.345 B");
        EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_N'")).toInt(), 3);
        EXPECT_EQ(valorSql(banco.db, QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TG_N'")).toInt(), 0);
        EXPECT_EQ(versaoDoBanco(banco.db).numero, 0);
    }
}

// A note's transport row as databases before version 8 kept it (numeric weights, plate, numbering
// and carrier under their old names) comes through the upgrade with every value where the program
// now reads it.
TEST(AtualizacaoEsquema, TransporteDaNotaAnteriorAVersao8)
{
    const QString antes = QStringLiteral(R"(
CREATE TABLE ENS_MOVIMENTO (ID_MOVIMENTO INTEGER NOT NULL, CODTRANSPORTADORA INTEGER, CONSTRAINT PK_ENS_MOVIMENTO PRIMARY KEY (ID_MOVIMENTO));
CREATE TABLE ENS_NOTASAIDA (ID_MOVIMENTO INTEGER NOT NULL, CODTRANSPORTADORA INTEGER, PLACAVEICULO VARCHAR(8), UFVEICULO CHAR(2),
  QUANTIDADE NUMERIC(15,2), NUMERACAO VARCHAR(30), PESOBRUTO NUMERIC(15,3), PESOLIQUIDO NUMERIC(15,3),
  CONSTRAINT PK_ENS_NOTASAIDA PRIMARY KEY (ID_MOVIMENTO));
)");
    const QString depois = QStringLiteral(R"(
CREATE TABLE ENS_MOVIMENTO (ID_MOVIMENTO INTEGER NOT NULL, CODTRANSPORTADORA INTEGER, CONSTRAINT PK_ENS_MOVIMENTO PRIMARY KEY (ID_MOVIMENTO));
CREATE TABLE ENS_NOTASAIDA (ID_MOVIMENTO INTEGER NOT NULL, PLACA VARCHAR(10), QUANTIDADE NUMERIC(15,2), NUMERO VARCHAR(15),
  PESOBRUTO VARCHAR(15), PESOLIQUIDO VARCHAR(15), CONSTRAINT PK_ENS_NOTASAIDA PRIMARY KEY (ID_MOVIMENTO));
)");
    Scripts dados;
    for (const auto& a : ConstrutorBanco::atualizacoesDeDados())
        if (a.first.startsWith(QLatin1String("0008_"))) dados << a;
    ASSERT_EQ(dados.size(), 1);

    BancoAberto banco(Scripts{{QStringLiteral("050_ENS.sql"), antes}});
    executaSql(banco.db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, CODTRANSPORTADORA) VALUES (1, NULL)"));
    executaSql(banco.db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, CODTRANSPORTADORA) VALUES (2, 9)"));
    executaSql(banco.db, QStringLiteral("INSERT INTO ENS_NOTASAIDA VALUES (1, 5, 'ABC1D23', 'SP', 3, '1 A 3', 120.5, 118.25)"));
    executaSql(banco.db, QStringLiteral("INSERT INTO ENS_NOTASAIDA VALUES (2, 7, NULL, NULL, 1, 'NUMERACAO COM MAIS DE QUINZE', NULL, 0)"));
    atualiza(banco.db, {{QStringLiteral("050_ENS.sql"), depois}, ConstrutorBanco::scripts().first()}, {8, QStringLiteral("x")}, {}, dados);

    QStringList linhas;
    QSqlQuery q(banco.db);
    q.exec(QStringLiteral("SELECT N.ID_MOVIMENTO, COALESCE(N.PLACA, '-'), COALESCE(N.NUMERO, '-'), COALESCE(N.PESOBRUTO, '-'), "
                          "COALESCE(N.PESOLIQUIDO, '-'), COALESCE(M.CODTRANSPORTADORA, 0), N.NUMERACAO "
                          "FROM ENS_NOTASAIDA N JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO ORDER BY 1"));
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < 7; ++i) l << q.value(i).toString();
        linhas << l.join(QLatin1Char('|'));
    }
    q = QSqlQuery();
    // The movement that had its own carrier keeps it; the long numbering stays in its old column.
    EXPECT_EQ(linhas.join(QStringLiteral(" / ")).toStdString(),
              "1|ABC1D23|1 A 3|120.500|118.250|5|1 A 3 / 2|-|-|-|0.000|9|NUMERACAO COM MAIS DE QUINZE");
    EXPECT_EQ(versaoDoBanco(banco.db).numero, 8);
}

// A database of version 16 that the shop already uses gets the day-one rows only where it has none of
// that kind: its own unit "UN" is not doubled, its counters move past every key the new rows took
// (the next unit the user makes gets a free key), a walk-in customer is made only where none is
// named, and a second run changes nothing.
TEST(AtualizacaoEsquema, DadosIniciaisNaoDuplicamOQueOBancoJaTem)
{
    BancoTeste banco;   // the schema without the day-one rows, as the shop's database stands
    QSqlDatabase& db = banco.db();
    executaSql(db, QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (3, 'UN')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (5, 'BARRA')"));
    for (int i = 0; i < 5; ++i) valorSql(db, QStringLiteral("SELECT CODIGO FROM SP_NOVO_CODIGO('CODUNIDADE')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, MODULO) VALUES (1, 'VENDA BALCÃO', 'V')"));
    registraVersao(db, {16, QStringLiteral("anterior")}, QStringLiteral("CRIACAO"));

    atualiza(db, ConstrutorBanco::scripts(), versaoDoPrograma(), {}, ConstrutorBanco::atualizacoesDeDados());

    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT COUNT(*) FROM EST_UNIDADE WHERE NOME = 'UN'")).toInt(), 1);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT CODUNIDADE FROM EST_UNIDADE WHERE NOME = 'UN'")).toInt(), 3);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT NOME FROM EST_UNIDADE WHERE CODUNIDADE = 5")).toString(), QStringLiteral("BARRA"));
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT COUNT(*) FROM EST_UNIDADE WHERE NOME = 'KG'")).toInt(), 1);
    const int maior = valorSql(db, QStringLiteral("SELECT MAX(CODUNIDADE) FROM EST_UNIDADE")).toInt();
    EXPECT_GT(valorSql(db, QStringLiteral("SELECT CODIGO FROM SP_NOVO_CODIGO('CODUNIDADE')")).toInt(), maior);
    // The shop's kind 1 stays its own; the purchase kind is there under another key only if free.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT NOME FROM GER_TIPONOTA WHERE CODTIPONOTA = 1")).toString(), QStringLiteral("VENDA BALCÃO"));
    EXPECT_GT(valorSql(db, QStringLiteral("SELECT CODIGO FROM SP_NOVO_CODIGO('CODTIPONOTA')")).toInt(),
              valorSql(db, QStringLiteral("SELECT MAX(CODTIPONOTA) FROM GER_TIPONOTA")).toInt());
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT COUNT(*) FROM EST_CST")).toInt(), 21);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT C.NOME FROM SYS_PARAMETRO P JOIN CLF_CLIFOR C ON C.ID_CLIFOR = CAST(P.VALOR AS INTEGER) "
                                          "WHERE P.NOME = 'VE_CLIENTE_AVULSO' AND P.CODPARAMETRO = 109")).toString(),
              QStringLiteral("A VISTA"));
    EXPECT_EQ(compara(versaoDoBanco(db), versaoDoPrograma()), Situacao::Atual);

    const QMap<QString, QStringList> colunas = EsquemaTeste::colunasDasTabelas(db);
    const QMap<QString, QStringList> antes = EsquemaTeste::linhas(db, colunas);
    EXPECT_EQ(atualiza(db, ConstrutorBanco::scripts(), versaoDoPrograma(), {}, ConstrutorBanco::atualizacoesDeDados()).join('\n').toStdString(), "");
    EXPECT_EQ(EsquemaTeste::linhas(db, colunas), antes);
}
