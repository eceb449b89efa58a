// Labels at volume on the embedded engine. Prints:
//  - a batch of 5,000 labels turned into print rows with prices per payment condition (goal 1 s);
//  - the same rows written by a raw label-printer layout (goal 1 s);
//  - 1,000 labels on sheets with bar codes written to PDF (goal 3 s).
#include "platform/report/Pintura.h"
#include "stock/dmEST.h"
#include "stock/etiquetas/FolhaEtiquetas.h"
#include "stock/etiquetas/LayoutsEtiqueta.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace Etiquetas;

// Times label printing end to end on 5,000 products inserted in one database block. MontaLinhas
// turns the batch into rows once, and those rows then feed three thermal layouts and a PDF of
// sheets. One clock is restarted between the stages, so the inserts stay out of the figures. The
// goals are only printed: the program returns 0 however slow a stage is.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    TdmEST est;
    QSqlDatabase& db = amb.banco.db();
    // 5,000 products, one label each, two price conditions, a bar code and a standard code each.
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, TIPO) VALUES (1, 'A VISTA', 1, 0, 'V')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, TIPO) VALUES (2, '3X', 3, 5, 'A')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_TIPOPRECO (CODTIPOPRECO, NOME) VALUES (1, 'VAREJO')"));
    // The code is 13 characters long: '789', the product number padded to nine digits and a
    // closing '0', so product 42 gets 7890000000420. MOD keeps the sale price between 10 and 99.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO) VALUES (:I, 'PRODUTO NUMERO ' || :I, 10 + MOD(:I, 90), 5); "
        "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (:I, :I, 1, '789' || LPAD(:I, 9, '0') || '0'); "
        "INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (:I, 2, 1, 20); "
        "INSERT INTO EST_ETIQUETAMERCADORIA (ID_MERCADORIA, CODGRADE, QUANTIDADE) VALUES (:I, 1, 1); "
        "I = I + 1; END END"));
    Configuracao c = Configuracao::le();
    // The two conditions must be the codes inserted above.
    c.condicao1 = 1;
    c.condicao2 = 2;
    c.valorEtiqueta = 2;
    c.codificaCusto = true;
    c.chaveCusto = QStringLiteral("ABCDEFGHIJ");
    c.porta = QStringLiteral("LPT1");
    c.termica = 15;
    QElapsedTimer t;
    t.start();
    // LeLote runs inside the timed call, so reading the batch counts too.
    const std::vector<LinhaEtiqueta> linhas = MontaLinhas(c, LeLote(), 0);
    std::printf("lote de %zu etiquetas em linhas de impressão: %lld ms (meta 1000)\n", linhas.size(), t.elapsed());
    t.restart();
    size_t bytes = 0;
    // One clock covers these two layouts and layout 1 below, so the printed time is their sum.
    for (int layout : {15, 19}) {
        c.termica = layout;
        for (const Trabalho& j : LayoutTermicoBruto(c, linhas, {})) bytes += size_t(j.bytes.size());
    }
    c.termica = 1;
    c.dimensao = QStringLiteral("184");
    for (const Trabalho& j : LayoutTermico(c, linhas, {}, {})) bytes += size_t(j.bytes.size());
    std::printf("mesmas linhas nos leiautes 15, 19 e 1 (%zu bytes): %lld ms para os três (meta 1000 cada)\n", bytes, t.elapsed());
    // The sheet works on a copy with the port and the thermal layout cleared.
    Configuracao f = c;
    f.porta.clear();
    f.termica = 0;
    f.tamanho = 1;
    // Needs at least 1,000 rows in the batch; the copy is made before the clock restarts.
    const std::vector<LinhaEtiqueta> mil(linhas.begin(), linhas.begin() + 1000);
    QTemporaryDir dir;
    t.restart();
    const Relatorio::Documento doc = FolhaDeEtiquetas(f, mil, 1);
    Relatorio::gravaPdf(doc, dir.filePath(QStringLiteral("etiquetas.pdf")));
    std::printf("1000 etiquetas em folha com barras para PDF (%d páginas): %lld ms (meta 3000)\n", doc.quantidade(), t.elapsed());
    return 0;
}
