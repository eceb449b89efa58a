// Two workstations importing supplier NF-e files at once on the Firebird server, each on its own
// connection: each finds its own import where it left it, and neither reading, associating,
// preparing nor clearing touches the other's rows.
#include "fiscal/invoices/ImportacaoXML.h"
#include "tests/sales/AmbienteVenda.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using ImportacaoXML::Importacao;

namespace {

// Makes two distinct invoices from one fixture by swapping its access key and number wherever they
// occur. The replacement is textual, so the fixture must keep both literals exactly; otherwise
// both stations would read the same invoice.
QByteArray nota(const QByteArray& numero, const QByteArray& chave)
{
    QFile f(QStringLiteral(BALCORA_FONTES "/tests/fiscal/invoices/dados/nfeProc-fornecedor.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray x = f.readAll();
    x.replace("35261211444777000161550010000045211304175290", chave);
    x.replace("<nNF>4521</nNF>", "<nNF>" + numero + "</nNF>");
    return x;
}

TEST(ImportacaoXMLServidor, DuasEstacoesCadaUmaComSuaImportacao)
{
    AmbienteVenda a(BancoTeste::Modo::Servidor);
    a.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, CNPJ) VALUES ('MERCADO CENTRAL', '11222333000181')"));
    const int forn = a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'F', 'J', 'DISTRIBUIDORA')"), {forn, forn});
    // This CNPJ is digits 7 to 20 of both access keys used below, so both files belong to this
    // supplier.
    a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, '11444777000161')"), {forn});
    const int liquidificador = a.mercadoria(QStringLiteral("LIQUIDIFICADOR 110V"), 190);
    // The only supplier code registered; through it item 3 ends up tied to the blender in CAIXA2.
    a.executa(QStringLiteral("INSERT INTO EST_CODIGO_FORNECEDOR (CODCODIGO_FORNECEDOR, ID_MERCADORIA, ID_CLIFOR, CODIGO) VALUES (?, ?, ?, '000123')"),
              {a.sys.NovoCodigo(QStringLiteral("CODCODIGO_FORNECEDOR")), liquidificador, forn});

    QSqlDatabase segunda = a.banco.abreOutraConexao(QStringLiteral("estacao2"));
    Importacao caixa1(QStringLiteral("CAIXA1")), caixa2(QStringLiteral("CAIXA2"));
    // An Importacao gets just a station name, so the connection is chosen by switching the shared
    // sys and putting it back afterwards. Steps interleave in one thread; they do not overlap in
    // time.
    auto naSegunda = [&](const std::function<void()>& passo) {
        a.sys.UsaConexao(segunda);
        passo();
        a.sys.UsaConexao(a.db());
    };
    caixa1.Le(nota("4521", "35261211444777000161550010000045211304175290"));
    naSegunda([&] { caixa2.Le(nota("4599", "35261211444777000161550010000045991304175291")); });
    // Runs after both stations have read, so a change not limited to CAIXA1 would also undo
    // CAIXA2's item 3.
    caixa1.Desassocia({3});
    naSegunda([&] { caixa2.Prepara(QDate(2026, 12, 11)); });
    caixa1.MudaQuantidade(1, QStringLiteral("20"));

    // Each one's import, as it left it, seen from the other connection too.
    naSegunda([&] {
        EXPECT_EQ(caixa1.cabecalho().numeroNF, 4521);
        EXPECT_EQ(caixa2.cabecalho().numeroNF, 4599);
        EXPECT_EQ(caixa2.cabecalho().entrada, QDate(2026, 12, 11));
        // COALESCE shows an unassociated item as 0, since a null would turn the whole concatenated
        // text null.
        QSqlQuery q = a.sys.Executa(QStringLiteral("SELECT ESTACAO || ':' || COALESCE(CODIGO2, 0) || ':' || QUANTIDADE FROM ENS_XML_PRODUTO "
                                                   "WHERE ITEM IN (1, 3) ORDER BY ESTACAO, ITEM"));
        QStringList linhas;
        while (q.next()) linhas << q.value(0).toString();
        // Item 1 became 20 in CAIXA1 but stays 10 in CAIXA2; item 3 lost its product in CAIXA1
        // alone.
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("CAIXA1:0:20.00000"), QStringLiteral("CAIXA1:0:2.00000"),
                                       QStringLiteral("CAIXA2:0:10.00000"), QStringLiteral("CAIXA2:%1:2.00000").arg(liquidificador)}));
    });
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_XML_CFOP WHERE ESTACAO = 'CAIXA1'")).toInt(), 0);
    // Counted from the first connection, so the rows CAIXA2 prepared must already be committed.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_XML_CFOP WHERE ESTACAO = 'CAIXA2'")).toInt(), 3);

    // Clearing one import leaves the other.
    naSegunda([&] { caixa2.Limpa(); });
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_XML_PRODUTO WHERE ESTACAO = 'CAIXA1'")).toInt(), 3);
    EXPECT_FALSE(caixa2.cabecalho().existe);
    EXPECT_TRUE(caixa1.cabecalho().existe);
    segunda.close();
}

} // namespace
