// The copy to the fiscal database (a second database of our schema, reached through its own
// connection) and the transfer file between installations.
#include "fiscal/listagens/CopiaFiscal.h"
#include "fiscal/listagens/TransferenciaCadastros.h"
#include "framework/Parametros.h"
#include "platform/core/Codificacao.h"
#include "tests/fiscal/listagens/AmbienteListagens.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QStringList kCopia{QStringLiteral("Estoque"), QStringLiteral("Exportação para Programa Fiscal")};
const QStringList kTransferencia{QStringLiteral("Estoque"), QStringLiteral("Exportação e Importação")};

// The shop's data: a supplier with a phone, a product with a price row, a stock-moving note with
// two lines, and a login with a password.
struct Loja {
    AmbienteListagens a;
    BancoTeste copia{BancoTeste::Modo::Embarcado, QStringLiteral("copiaFiscal")};
    int fornecedor = 0, produto = 0, nota = 0, funcionario = 0;

    Loja()
    {
        a.parametro(QStringLiteral("EC_PASTA_EXPORTA_PF"), copia.local().texto());
        executaSql(copia.db(), QStringLiteral("INSERT INTO SYS_PARAMETRO (CODPARAMETRO, NOME, VALOR) VALUES (9001, 'UT_REPROCESSAR', 'NÃO')"));
        a.amb.criaPerfil(1, QStringLiteral("VENDAS"));
        funcionario = a.amb.criaUsuario(QStringLiteral("MARIA"), QStringLiteral("segredo1"), 1);
        fornecedor = a.cliente(QStringLiteral("DISTRIBUIDORA ALFA"), QStringLiteral("J"), QStringLiteral("12345678000195"),
                               QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
        a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET TIPO = 'F' WHERE ID_CLIFOR = ?"), {fornecedor});
        produto = a.mercadoria(QStringLiteral("PARAFUSO"), 12.5, 4);
        a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 1, 1, 12.5)"),
                  {produto});
        const int venda = a.tipoNota(QStringLiteral("VENDA"));
        nota = a.nota(QStringLiteral("1"), venda, QStringLiteral("1001"), QDate(2026, 3, 5), fornecedor, 0, 25);
        for (int i = 0; i < 2; ++i)
            a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, "
                                     "VALORTOTAL, TIPO) VALUES (?, ?, ?, 1, 12.5, 12.5, 'M')"),
                      {a.amb.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), nota, produto});
    }
    QVariant naCopia(const QString& sql, const QVariantList& v = {}) { return valorSql(copia.db(), sql, v); }

    // The change moments of the products (and of their codes, prices and places) matching `onde`
    // moved back by `segundos`, their triggers off meanwhile: as if changed that long ago.
    void recuaAlteracoes(int segundos, const QString& onde = QStringLiteral("1 = 1"))
    {
        const QList<QPair<const char*, const char*>> tabelas{{"EST_MERCADORIA", "TG_EST_MERCADORIA_ALTERACAO"},
                                                             {"EST_CODIGOMERCADORIA", "TG_EST_CODIGOMERC_ALTERACAO"},
                                                             {"EST_PRECOMERCADORIA", "TG_EST_PRECOMERC_ALTERACAO"},
                                                             {"EST_MERC_LOCALIZACAO", "TG_EST_MERC_LOCAL_ALTERACAO"}};
        for (const auto& [tabela, gatilho] : tabelas) {
            a.executa(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(gatilho)));
            a.executa(QStringLiteral("UPDATE %1 SET DTHR_ALTERACAO = DATEADD(%2 SECOND TO DTHR_ALTERACAO) WHERE %3")
                          .arg(QLatin1String(tabela))
                          .arg(-segundos)
                          .arg(onde));
            a.executa(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(gatilho)));
        }
    }
};

} // namespace

// "Exportar Tudo" from the menu fills the copy; a second run writes only what changed; the staff
// rows arrive without their passwords; the copy is marked for re-processing.
TEST(CopiaFiscal, CopiaIncrementalParaOutroBanco)
{
    Loja l;
    PrincipalTeste principal(l.a.amb);
    l.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnImpReducao"));
        EXPECT_EQ(t.texto(QStringLiteral("pnRodape")), QStringLiteral("Notas exportadas com sucesso!"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnClientes")));
        EXPECT_EQ(t.texto(QStringLiteral("pnProdutos")), QStringLiteral("Produtos exportados com sucesso!"));
        EXPECT_TRUE(t.texto(QStringLiteral("meObs")).contains(QStringLiteral("%1 - ").arg(l.nota)));
        t.clica(QStringLiteral("btnCancelaLim"));
    }));
    principal.menu(kCopia);
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {l.fornecedor}).toString(), QStringLiteral("DISTRIBUIDORA ALFA"));
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {l.fornecedor}).toInt(), 1);
    EXPECT_DOUBLE_EQ(l.naCopia(QStringLiteral("SELECT PRECO FROM EST_PRECOMERCADORIA WHERE ID_MERCADORIA = ?"), {l.produto}).toDouble(), 12.5);
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {l.nota}).toInt(), 2);
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {l.funcionario}).toString(), QStringLiteral("MARIA"));
    EXPECT_TRUE(l.naCopia(QStringLiteral("SELECT SENHA FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {l.funcionario}).isNull());
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = 'UT_REPROCESSAR'")).toString(), QStringLiteral("SIM"));
    for (const char* marca : {"UT_DT_TRANSF_CF", "UT_DT_TRANSF_ES", "UT_DT_TRANSF_NF"})
        EXPECT_TRUE(QDateTime::fromString(PegaParametro(QLatin1String(marca)).Texto(), QStringLiteral("dd/MM/yyyy HH:mm")).isValid()) << marca;

    // Second run: one price changed, the note touched after the mark; nothing else is written.
    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOVENDA = 13 WHERE ID_MERCADORIA = ?"), {l.produto});
    l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DT_INC_ALT = CURRENT_DATE + 1, HR_INC_ALT = '08:00' WHERE ID_MOVIMENTO = ?"), {l.nota});
    TdmFIS fis;
    const auto clientes = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Clientes);
    EXPECT_EQ(clientes.percorridos, 0);
    EXPECT_EQ(clientes.texto, QStringLiteral("Nenhum cliente/fornecedor foi exportado!"));
    EXPECT_EQ(clientes.gravadas, 0);
    const auto produtos = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos);
    EXPECT_EQ(produtos.percorridos, 1);   // the product whose price changed
    EXPECT_EQ(produtos.gravadas, 1);
    const auto notas = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Notas);
    EXPECT_EQ(notas.percorridos, 1);
    EXPECT_EQ(notas.gravadas, 1);   // the movement row; its lines are equal
    EXPECT_DOUBLE_EQ(l.naCopia(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {l.produto}).toDouble(), 13.0);
}

// New rows arrive as the shop has them, whatever columns each one fills: a null in a column that
// has a default stays null (not the default), an empty text stays empty, and rows of one batch
// that fill different columns each keep their own values.
TEST(CopiaFiscal, LinhasNovasChegamComSeusNulosEVazios)
{
    Loja l;
    const int arruela = l.a.mercadoria(QStringLiteral("ARRUELA"), 1.5, 10);
    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = NULL, APLICACAO = '' WHERE ID_MERCADORIA = ?"), {l.produto});
    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO_SITE = 'Arruela lisa' WHERE ID_MERCADORIA = ?"), {arruela});
    l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = NULL WHERE ID_MOVIMENTO = ?"), {l.nota});
    TdmFIS fis;
    for (auto p : {CopiaFiscal::Parte::Produtos, CopiaFiscal::Parte::Notas}) CopiaFiscal::Copia(fis, p);
    const QString produto = QStringLiteral("SELECT %1 FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?");
    EXPECT_TRUE(l.naCopia(produto.arg(QStringLiteral("SALDO")), {l.produto}).isNull());
    EXPECT_EQ(l.naCopia(produto.arg(QStringLiteral("APLICACAO")), {l.produto}), QVariant(QString()));
    EXPECT_FALSE(l.naCopia(produto.arg(QStringLiteral("APLICACAO")), {l.produto}).isNull());
    EXPECT_TRUE(l.naCopia(produto.arg(QStringLiteral("DESCRICAO_SITE")), {l.produto}).isNull());
    EXPECT_DOUBLE_EQ(l.naCopia(produto.arg(QStringLiteral("SALDO")), {arruela}).toDouble(), 10.0);
    EXPECT_EQ(l.naCopia(produto.arg(QStringLiteral("DESCRICAO_SITE")), {arruela}).toString(), QStringLiteral("Arruela lisa"));
    EXPECT_TRUE(l.naCopia(QStringLiteral("SELECT CLIENTECADASTRADO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {l.nota}).isNull());
    EXPECT_DOUBLE_EQ(l.naCopia(QStringLiteral("SELECT SUM(VALORTOTAL) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {l.nota}).toDouble(), 25.0);
    // Nothing differs: a second run writes nothing.
    l.recuaAlteracoes(24 * 3600);
    EXPECT_EQ(CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos).gravadas, 0);
}

// Many new rows at once, several written by one statement: each keeps its own values (long texts
// included) whatever the columns its neighbours fill.
TEST(CopiaFiscal, MuitasLinhasNovasChegamCadaUmaComSeusValores)
{
    Loja l;
    for (int i = 1; i <= 150; ++i) {
        const int id = l.a.mercadoria(QStringLiteral("ITEM %1").arg(i), i, i);
        if (i % 3 == 0) l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = NULL WHERE ID_MERCADORIA = ?"), {id});
        if (i % 2 == 0)
            l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO_SITE = ? WHERE ID_MERCADORIA = ?"),
                        {QStringLiteral("Descrição %1 ").arg(i).repeated(i * 5), id});
    }
    TdmFIS fis;
    const auto r = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos);
    EXPECT_EQ(r.percorridos, 151);
    const QString linhas = QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || DESCRICAO || ':' || COALESCE(SALDO, -1) || ':' || "
                                          "COALESCE(CHAR_LENGTH(DESCRICAO_SITE), -1) || ':' || COALESCE(HASH(DESCRICAO_SITE), 0), ',') "
                                          "FROM (SELECT * FROM EST_MERCADORIA ORDER BY ID_MERCADORIA)");
    const QString daLoja = l.a.valor(linhas).toString();
    EXPECT_TRUE(daLoja.contains(QStringLiteral(":ITEM 74:74.00:"))) << daLoja.left(200).toStdString();
    EXPECT_EQ(l.naCopia(linhas).toString(), daLoja);
}

// A second run walks the products changed since the first and writes the rows that differ: a
// text emptied (a null became ""), a long text changed, another product's price row changed, a
// product new since; the product left alone is neither walked nor written. The copy then holds
// the shop's values.
TEST(CopiaFiscal, ProdutosComparadosPorLinhaSoOsDiferentesGravados)
{
    Loja l;
    const int arruela = l.a.mercadoria(QStringLiteral("ARRUELA"), 1.5, 10), porca = l.a.mercadoria(QStringLiteral("PORCA"), 2, 10);
    const int prego = l.a.mercadoria(QStringLiteral("PREGO"), 0.1, 100);
    l.a.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 1, 1, 2)"), {porca});
    TdmFIS fis;
    CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos);
    l.recuaAlteracoes(24 * 3600);

    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET APLICACAO = '' WHERE ID_MERCADORIA = ?"), {l.produto});
    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO_SITE = 'Arruela lisa de aço' WHERE ID_MERCADORIA = ?"), {arruela});
    l.a.executa(QStringLiteral("UPDATE EST_PRECOMERCADORIA SET PRECO = 2.25 WHERE ID_MERCADORIA = ?"), {porca});
    const int bucha = l.a.mercadoria(QStringLiteral("BUCHA"), 0.5, 10);
    QStringList log;
    const auto r = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos, [&](const QString& linha) { log << linha; });
    EXPECT_EQ(r.percorridos, 4);
    EXPECT_EQ(r.gravadas, 4);
    EXPECT_FALSE(log.contains(QStringLiteral("%1 - PREGO").arg(prego)));
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT APLICACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {l.produto}), QVariant(QString()));
    EXPECT_FALSE(l.naCopia(QStringLiteral("SELECT APLICACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {l.produto}).isNull());
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT DESCRICAO_SITE FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {arruela}).toString(),
              QStringLiteral("Arruela lisa de aço"));
    EXPECT_DOUBLE_EQ(l.naCopia(QStringLiteral("SELECT PRECO FROM EST_PRECOMERCADORIA WHERE ID_MERCADORIA = ?"), {porca}).toDouble(), 2.25);
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {bucha}).toString(), QStringLiteral("BUCHA"));
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {prego}).toString(), QStringLiteral("PREGO"));
    EXPECT_EQ(CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos).gravadas, 0);   // nothing left to write
}

// The products of the second run are chosen by the moment of their last change, which the
// database keeps for the product row and for its codes, prices and places: a price, a bar code
// or a place changed alone brings its product; a change dated a little before the last run's
// mark (its transaction committed after that run read the products) is taken too; a product
// changed a day before is not walked.
TEST(CopiaFiscal, SegundaExecucaoPercorreOsProdutosComAlgumaLinhaAlterada)
{
    Loja l;
    const int codigo = l.a.mercadoria(QStringLiteral("ARRUELA"), 1.5, 10), local = l.a.mercadoria(QStringLiteral("PORCA"), 2, 10);
    const int atrasado = l.a.mercadoria(QStringLiteral("BUCHA"), 0.5, 10), parado = l.a.mercadoria(QStringLiteral("PREGO"), 0.1, 100);
    TdmFIS fis;
    CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos);
    l.recuaAlteracoes(24 * 3600);

    l.a.executa(QStringLiteral("UPDATE EST_PRECOMERCADORIA SET PRECO = 13.9 WHERE ID_MERCADORIA = ?"), {l.produto});
    l.a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                               "VALUES (9001, ?, 1, '7891234567895')"),
                {codigo});
    l.a.executa(QStringLiteral("INSERT INTO EST_MERC_LOCALIZACAO (CODMERCLOCALIZACAO, ID_MERCADORIA, CODLOCALIZACAO, VALOR) VALUES (9001, ?, 1, 'A-12')"),
                {local});
    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOVENDA = 0.75 WHERE ID_MERCADORIA = ?"), {atrasado});
    l.recuaAlteracoes(5 * 60, QStringLiteral("ID_MERCADORIA = %1").arg(atrasado));

    QStringList log;
    const auto r = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos, [&](const QString& linha) { log << linha; });
    EXPECT_EQ(r.percorridos, 4);
    EXPECT_EQ(r.gravadas, 4);
    EXPECT_FALSE(log.contains(QStringLiteral("%1 - PREGO").arg(parado)));
    EXPECT_DOUBLE_EQ(l.naCopia(QStringLiteral("SELECT PRECO FROM EST_PRECOMERCADORIA WHERE ID_MERCADORIA = ?"), {l.produto}).toDouble(), 13.9);
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT CODIGO FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ?"), {codigo}).toString(),
              QStringLiteral("7891234567895"));
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT VALOR FROM EST_MERC_LOCALIZACAO WHERE ID_MERCADORIA = ?"), {local}).toString(), QStringLiteral("A-12"));
    EXPECT_DOUBLE_EQ(l.naCopia(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {atrasado}).toDouble(), 0.75);
}

// A part stopped by a refusal of the copy keeps its mark, so the next run copies it whole; with
// inventory prices on, the copy's purchase, cost and average prices are the inventory price.
TEST(CopiaFiscal, ParteInterrompidaEConcluidaNaProximaExecucao)
{
    Loja l;
    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOINVENTARIO = 7.25, PRECOCUSTO = 9 WHERE ID_MERCADORIA = ?"), {l.produto});
    l.a.parametro(QStringLiteral("EC_SO_PRC_INVENTARIO"), QStringLiteral("SIM"));
    executaSql(l.copia.db(), QStringLiteral("CREATE EXCEPTION EX_RECUSA 'recusada'"));
    executaSql(l.copia.db(), QStringLiteral("CREATE TRIGGER TG_RECUSA FOR ENS_ITENSMOVIMENTO BEFORE INSERT AS BEGIN EXCEPTION EX_RECUSA; END"));
    TdmFIS fis;
    CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Produtos);
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? AND PRECOCUSTO = 7.25 "
                                       "AND PRECOCOMPRA = 7.25 AND PRECOMEDIO = 7.25"),
                        {l.produto})
                  .toInt(),
              1);
    EXPECT_THROW(CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Notas), std::runtime_error);
    EXPECT_TRUE(PegaParametro(QStringLiteral("UT_DT_TRANSF_NF")).Vazio());
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), 0);   // the batch was undone

    fis.Desconecta();
    executaSql(l.copia.db(), QStringLiteral("DROP TRIGGER TG_RECUSA"));
    const auto r = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Notas);
    EXPECT_EQ(r.percorridos, 1);
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {l.nota}).toInt(), 2);
    EXPECT_FALSE(PegaParametro(QStringLiteral("UT_DT_TRANSF_NF")).Vazio());
}

// Notes changed since the mark but far apart (a month's corrections) are read by their keys:
// each is written, and a note between them changed without a newer change date stays as copied;
// deleted notes and notes that move no stock are not copied.
TEST(CopiaFiscal, NotasAlteradasEsparsasSaoAsUnicasGravadas)
{
    Loja l;
    const int venda = l.a.valor(QStringLiteral("SELECT CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {l.nota}).toInt();
    QList<int> notas{l.nota};
    for (int i = 1; i <= 30; ++i) notas << l.a.nota(QStringLiteral("1"), venda, QString::number(1001 + i), QDate(2026, 3, 5), l.fornecedor, 0, 25);
    TdmFIS fis;
    EXPECT_EQ(CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Notas).percorridos, 31);

    // Also changed, never walked: a deleted note and one of a kind that moves no stock.
    const int remessa = l.a.tipoNota(QStringLiteral("REMESSA"), QStringLiteral("N"));
    notas << l.a.nota(QStringLiteral("1"), remessa, QStringLiteral("2001"), QDate(2026, 3, 5), l.fornecedor, 0, 25);
    l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {notas[20]});
    l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 99"));
    for (int i : {0, 15, 20, 30, 31})
        l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DT_INC_ALT = CURRENT_DATE + 1, HR_INC_ALT = '08:00' WHERE ID_MOVIMENTO = ?"), {notas[i]});
    const auto r = CopiaFiscal::Copia(fis, CopiaFiscal::Parte::Notas);
    EXPECT_EQ(r.percorridos, 3);
    EXPECT_EQ(r.gravadas, 3);
    for (int i : {0, 7, 15, 20, 29, 30})
        EXPECT_DOUBLE_EQ(l.naCopia(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {notas[i]}).toDouble(),
                         i % 15 == 0 ? 99.0 : 25.0)
            << i;
    EXPECT_EQ(l.naCopia(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {notas[31]}).toInt(), 0);
}

TEST(CopiaFiscal, BancoInacessivelAbortaAParte)
{
    AmbienteListagens a;
    a.parametro(QStringLiteral("EC_PASTA_EXPORTA_PF"), a.pasta(QStringLiteral("x")) + QStringLiteral("/NAOEXISTE.FDB"));
    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnCli"));
        EXPECT_TRUE(t.texto(QStringLiteral("meObs")).endsWith(QStringLiteral("Processamento foi abortado!")));
        t.clica(QStringLiteral("btnCancelaLim"));
    }));
    principal.menu(kCopia);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Erro ao conectar banco!"));
    EXPECT_TRUE(PegaParametro(QStringLiteral("UT_DT_TRANSF_CF")).Vazio());
}

TEST(Transferencia, ValoresEscapadosVoltamIguais)
{
    for (const QString& v : {QStringLiteral("PARAFUSO; SEXTAVADO"), QStringLiteral("C:\\PASTA\\;X"), QStringLiteral("LINHA 1\r\nLINHA 2"),
                             QString(), QStringLiteral("\\n literal")}) {
        const QStringList p = TransferenciaCadastros::Divide(QStringLiteral("T;") + TransferenciaCadastros::Escapa(v) + QStringLiteral(";2;"));
        EXPECT_EQ(p, (QStringList{QStringLiteral("T"), v, QStringLiteral("2"), QString()})) << v.toStdString();
    }
}

// Products exported from the menu and imported back after local changes: the file restores the
// exported values exactly (a ";" in a description included), the stock balance stays local, an
// unknown column is skipped; a file naming a table outside the transfer is refused whole.
TEST(Transferencia, ExportaEImportaProdutosPeloMenu)
{
    AmbienteListagens a;
    const QString arquivo = QDir(a.pasta(QStringLiteral("transf"))).filePath(QStringLiteral("PRODUTOS.TXT"));
    a.parametro(QStringLiteral("ES_PASTA_EXPORTA_PRO"), arquivo);
    a.parametro(QStringLiteral("ES_PASTA_IMPORTA_PRO"), arquivo);
    a.executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME, MULTIPLICADOR) VALUES (3, 'CX; 12', 12.5)"));
    const int parafuso = a.mercadoria(QStringLiteral("PARAFUSO; SEXTAVADO"), 12.5, 4);
    const int antigo = a.mercadoria(QStringLiteral("ANTIGO"), 3, 1);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DT_INC_ALT = '2026-01-10' WHERE ID_MERCADORIA = ?"), {antigo});

    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("eArquivo")), arquivo);
        t.widget<QDateEdit>(QStringLiteral("dtpProduto"))->setDate(QDate(2026, 3, 1));
        t.clica(QStringLiteral("btnTransf"));
        EXPECT_EQ(t.texto(QStringLiteral("pnResultado")), QStringLiteral("Transferência realizada com sucesso!"));
    }));
    principal.menu(kTransferencia);
    const QStringList linhas = AmbienteFrente::linhas(arquivo);
    EXPECT_TRUE(linhas.contains(QStringLiteral("EST_UNIDADE;3;CX\\; 12;12,5;;;"))) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(linhas.join(QLatin1Char('\n')).contains(QStringLiteral(";PARAFUSO\\; SEXTAVADO;")));
    EXPECT_FALSE(linhas.join(QLatin1Char('\n')).contains(QStringLiteral("ANTIGO")));   // changed before the date
    EXPECT_EQ(PegaParametro(QStringLiteral("UT_DT_TRANSF_PRO")).Texto(), DataServidor().toString(QStringLiteral("dd/MM/yyyy")));

    // Local changes, a column the other installation does not have, then the import.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'OUTRO', PRECOVENDA = 1, SALDO = 9 WHERE ID_MERCADORIA = ?"), {parafuso});
    a.executa(QStringLiteral("DELETE FROM EST_UNIDADE WHERE CODUNIDADE = 3"));
    QString conteudo = linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    conteudo.replace(QStringLiteral("EST_UNIDADE;#CODUNIDADE;NOME;"), QStringLiteral("EST_UNIDADE;#CODUNIDADE;COLUNA_NOVA;NOME;"));
    conteudo.replace(QStringLiteral("EST_UNIDADE;3;CX"), QStringLiteral("EST_UNIDADE;3;XYZ;CX"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Codificacao::paraWindows1252(conteudo));
    }
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("rbTipo1"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("dtpProduto")));
        t.clica(QStringLiteral("btnTransf"));
        EXPECT_EQ(t.texto(QStringLiteral("pnResultado")), QStringLiteral("Transferência realizada com sucesso!"));
    }));
    principal.menu(kTransferencia);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT DESCRICAO || '|' || PRECOVENDA || '|' || SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {parafuso})
                  .toString(),
              QStringLiteral("PARAFUSO; SEXTAVADO|12.50|9.00"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT NOME || '|' || MULTIPLICADOR FROM EST_UNIDADE WHERE CODUNIDADE = 3")).toString(), QStringLiteral("CX; 12|12.50"));

    // A foreign table: refused before anything is written.
    a.executa(QStringLiteral("UPDATE EST_UNIDADE SET NOME = 'UN' WHERE CODUNIDADE = 3"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EST_UNIDADE;#CODUNIDADE;NOME;\r\nEST_UNIDADE;3;CAIXA;\r\nUSR_FUNCIONARIO;#ID_FUNCIONARIO;APELIDO;CODPERFIL;\r\n"
                "USR_FUNCIONARIO;77;INTRUSO;1;\r\n");
    }
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("rbTipo1"));
        t.clica(QStringLiteral("btnTransf"));
    }));
    principal.menu(kTransferencia);
    EXPECT_EQ(a.amb.dialogos.textos().last(),
              QStringLiteral("O arquivo traz a tabela USR_FUNCIONARIO, que não faz parte da transferência. Nada foi importado."));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT NOME FROM EST_UNIDADE WHERE CODUNIDADE = 3")).toString(), QStringLiteral("UN"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = 77")).toInt(), 0);
}

// Suppliers: customers and registers below ES_ID_TRANSF_FOR stay out, the supplier's address and
// documents go with it.
TEST(Transferencia, ExportaSoFornecedoresDesdeOCodigoMinimo)
{
    AmbienteListagens a;
    const QString arquivo = QDir(a.pasta(QStringLiteral("transf"))).filePath(QStringLiteral("FORN.TXT"));
    const int cliente = a.cliente(QStringLiteral("CLIENTE COMUM"), QStringLiteral("F"), QStringLiteral("52998224725"), QStringLiteral("ARAGUARI"),
                                  QStringLiteral("MG"));
    const int antigo = a.cliente(QStringLiteral("FORNECEDOR ANTIGO"), QStringLiteral("J"), QStringLiteral("11222333000181"),
                                 QStringLiteral("ARAGUARI"), QStringLiteral("MG"));
    const int novo = a.cliente(QStringLiteral("FORNECEDOR NOVO"), QStringLiteral("J"), QStringLiteral("12345678000195"), QStringLiteral("ARAGUARI"),
                               QStringLiteral("MG"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET TIPO = 'F', DT_INC_ALT = CURRENT_DATE WHERE ID_CLIFOR IN (?, ?)"), {antigo, novo});
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET DT_INC_ALT = CURRENT_DATE WHERE ID_CLIFOR = ?"), {cliente});
    a.parametro(QStringLiteral("ES_ID_TRANSF_FOR"), QString::number(novo));
    TransferenciaCadastros::Exporta(TransferenciaCadastros::Tipo::Fornecedores, DataServidor(), arquivo);
    const QString texto = AmbienteFrente::linhas(arquivo).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("CLF_CLIFOR;%1;").arg(novo)));
    EXPECT_TRUE(texto.contains(QStringLiteral("CLF_PESSOAJURIDICA;%1;12345678000195;").arg(novo)) ||
                texto.contains(QStringLiteral("12345678000195")));
    EXPECT_TRUE(texto.contains(QStringLiteral("RUA DAS FLORES")));
    EXPECT_FALSE(texto.contains(QStringLiteral("FORNECEDOR ANTIGO")));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE COMUM")));
    EXPECT_FALSE(texto.contains(QStringLiteral("11222333000181")));
}
