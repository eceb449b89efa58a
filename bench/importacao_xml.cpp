// A supplier's NF-e of 500 items on the embedded engine, over a register of 20,000 products whose
// codes of this supplier were associated by hand before (EST_CODIGO_FORNECEDOR, the last lookup
// an item reaches). Prints the time of: reading the file (schema validation, the import rows,
// the supplier and the 500 products found) and writing the incoming invoice from it (goal: the
// two together within 2 s).
//   bench_importacao_xml
#include "fiscal/invoices/ImportacaoXML.h"
#include "framework/Sessao.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>

// Fills an embedded database with the registers an import needs, grows a sample note to 500 items
// in memory, and passes it through one Importacao object. The calls run in the order Le, Prepara,
// Gera, and only Le and Gera are timed. What was written is then counted in the database rather
// than taken from the import's own report. The exit code is 1 when the sample cannot be opened, 2
// when an item was not associated or not written, and 0 otherwise.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first
    // for the run to need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    amb.criaPerfil(1, QStringLiteral("ESTOQUE"));
    sessao().IdUsuario = amb.criaUsuario(QStringLiteral("ESTOQUISTA"), QStringLiteral("e-1"), 1);
    sessao().CodPerfil = 1;
    // Supplier codes are padded to five digits both in the register and in the note, so produtos
    // must stay below 100,000 for the two to match.
    const int produtos = 20000, itens = 500;
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'COMPRA', 'S', 'S', 'S', 'E', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, CNPJ) VALUES ('MERCADO', '11222333000181')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (1, 'DEZOITO', 18)"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '1102', 'COMPRA')"));
    // CODCFOP2 holds 1, the CODCFOP of the 1102 purchase row above, which ties the sale code to
    // it.
    executaSql(db, QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA, CODCFOP2) VALUES (2, '5102', 'VENDA', 1)"));
    for (int t = 1; t <= 4; ++t)
        executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (?, ?)"), {t, t});
    // The values are keys of rows inserted above: code types 2, 3 and 4, and note type 1. Type 1
    // is left for the products' own REF codes.
    for (auto [chave, valor] : {std::pair{"ES_CODIGO_NCM", "2"}, {"ES_CODIGO_CEST", "3"}, {"ES_CODIGO_GTIN", "4"}, {"ES_TIPONOTA_XML", "1"}})
        amb.sys.MudaValorParametro(QLatin1String(chave), QLatin1String(valor));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'F', 'J', 'FORNECEDOR')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (1, '11444777000161')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (1, 'COMPRAS')"));
    // Product 38 gets the own code REF38 and the supplier code F00038. The two series never
    // coincide, so an item of the note cannot match a product by its REF code.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO) "
                                  "VALUES (:I, 'PRODUTO ' || :I, 10, 5, 1); "
                                  "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                                  "VALUES (1000000 + :I, :I, 1, 'REF' || :I); "
                                  "INSERT INTO EST_CODIGO_FORNECEDOR (CODCODIGO_FORNECEDOR, ID_MERCADORIA, ID_CLIFOR, CODIGO) "
                                  "VALUES (:I, :I, 1, 'F' || LPAD(:I, 5, '0')); "
                                  "I = I + 1; END END")
                       .arg(produtos));

    // The realistic note of the tests with its items replaced by 500 of the first one's kind.
    QFile f(QStringLiteral(BALCORA_FONTES "/tests/fiscal/invoices/dados/nfeProc-fornecedor.xml"));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    QByteArray xml = f.readAll();
    const int inicio = int(xml.indexOf("<det nItem=\"1\">")), fim = int(xml.indexOf("<total>"));
    // The 6 is the length of "</det>", which keeps the closing tag in the model.
    const QByteArray modelo = xml.mid(inicio, xml.indexOf("</det>", inicio) + 6 - inicio);
    QByteArray dets;
    for (int i = 1; i <= itens; ++i) {
        QByteArray d = modelo;
        d.replace("nItem=\"1\"", "nItem=\"" + QByteArray::number(i) + "\"");
        // Steps of 37 spread the items over the register: item 1 asks for F00038 and item 500 for
        // F18501. As 37 shares no factor with 20,000, no product repeats. Both replacements look
        // for literal text, so the sample's first item must keep this number and code.
        d.replace("<cProd>FR-1001</cProd>", "<cProd>F" + QByteArray::number(1 + (i * 37) % produtos).rightJustified(5, '0') + "</cProd>");
        dets += d + "\n      ";
    }
    // Everything from <total> on stays as in the sample; the totals are not recalculated for the
    // 500 items.
    xml = xml.left(inicio) + dets + xml.mid(fim);

    ImportacaoXML::Importacao importacao(QStringLiteral("BENCH"));
    QElapsedTimer t;
    t.start();
    const ImportacaoXML::ResultadoLeitura r = importacao.Le(xml);
    const double leitura = t.nsecsElapsed() / 1e6;
    importacao.Prepara(QDate(2026, 12, 10));
    // Restarting here leaves Prepara out of both figures.
    t.restart();
    const int id = importacao.Gera(1);
    const double geracao = t.nsecsElapsed() / 1e6;
    const int gravados = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toInt();
    std::printf("NF-e de %d itens (%d associados), %d produtos no cadastro:\n", r.itens, r.associados, produtos);
    std::printf("  leitura (schema, tabelas da importacao, fornecedor e produtos): %.0f ms\n", leitura);
    std::printf("  nota de entrada gerada (%d itens, codigos, CST, aliquotas):      %.0f ms\n", gravados, geracao);
    double carga = 0;
    getloadavg(&carga, 1);
    std::printf("  total: %.0f ms (meta: 2000 ms), carga %.1f\n", leitura + geracao, carga);
    // Only the counts decide the result; a run slower than the goal still returns 0.
    return r.associados == itens && gravados == itens ? 0 : 2;
}
