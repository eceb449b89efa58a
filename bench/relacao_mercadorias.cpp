// The product list's comma-separated copy at volume on the embedded engine, as the window writes
// "C:\RelMercadorias.xls" (goal 3 s for 200,000 products, flat memory): the list opened on the
// preview's first page, then the rest read, laid out and written a page at a time; with the
// columns the page prints ("Imprimir"), then with every column ("Excel"). Prints wall and
// processor time with the load, and the resident memory peak of each step.
//   bench_relacao_mercadorias   (BENCH_PRODUTOS scales the register; default 200000; BENCH_LEITORES
//   sets how many parts of the list are read at the same time, default one per processor up to four;
//   BENCH_BANCO keeps the loaded register in a file for the next runs: taken when it exists, written
//   after loading when it does not)
#include "bench/BancoGuardado.h"
#include "bench/Medicao.h"
#include "framework/FonteDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/report/Exportacao.h"
#include "stock/relatorios/RelacaoMercadorias.h"
#include "stock/relatorios/formEstoqueRelatorio.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    if (qEnvironmentVariableIsSet("BENCH_LEITORES")) DataSet::defineLeitoresAdiante(qEnvironmentVariableIntValue("BENCH_LEITORES"));
    const int produtos = qMax(1, qEnvironmentVariableIntValue("BENCH_PRODUTOS") > 0 ? qEnvironmentVariableIntValue("BENCH_PRODUTOS") : 200000);
    Cronometro t;
    const bool tomado = tomaOuCarrega(db, amb.banco.local().caminho, [&] {
        // 20 groups of 5 subgroups, a unit, one grade row each with balances from -3 to 9.
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN "
                                      "INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END "
                                      "I = 1; WHILE (I <= 100) DO BEGIN "
                                      "INSERT INTO EST_SUBGRUPO (CODSUBGRUPO, NOME) VALUES (:I, 'SUBGRUPO ' || :I); I = I + 1; END END"));
        executaSql(db, QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (1, 'UN')"));
        executaSql(db, QStringLiteral("UPDATE OR INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UN') MATCHING (CODGRADE)"));
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, SALDO, PRECOVENDA, PRECOCUSTO, ESTOQUEMIM, "
                                      "CODGRUPO, CODSUBGRUPO, CODUNIDADE) VALUES (:I, 'PRODUTO ' || :I, MOD(:I, 13) - 3, 10 + MOD(:I, 90), "
                                      "6 + MOD(:I, 50), 5, 1 + MOD(:I, 20), 1 + MOD(:I, 100), 1); "
                                      "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, MOD(:I, 13) - 3); "
                                      "I = I + 1; END END")
                                      .arg(produtos));
        std::printf("Carga: %d mercadorias em %s\n", produtos, t.texto().constData());
    });
    if (tomado) std::printf("Carga tomada de %s em %s\n", qgetenv("BENCH_BANCO").constData(), t.texto().constData());

    RelacaoMercadorias::Filtro filtro;
    filtro.estoque = RelacaoMercadorias::Estoque::Todas;
    {
        // The first opening after the load also pays for the engine's cold cache and the old
        // versions of the rows just written: timed apart, so both readings below start alike.
        t.start();
        auto primeira = RelacaoMercadorias::Abre(filtro);
        std::printf("Primeira abertura depois da carga: %s\n", t.texto().constData());
    }
    // As the window writes it after "Imprimir" (the columns the page prints) and after "Excel"
    // (every column): the list opened, the preview's first page laid out, then the copy laid out
    // and written to the end from there, reading the rest of the list as it goes.
    for (const auto colunas : {RelacaoMercadorias::Colunas::Impressas, RelacaoMercadorias::Colunas::Todas}) {
        std::printf("%s:\n", colunas == RelacaoMercadorias::Colunas::Impressas ? "Colunas impressas (Imprimir)" : "Todas as colunas (Excel)");
        const Memoria::Pico picoTudo;
        Cronometro tudo;
        t.start();
        auto lista = RelacaoMercadorias::Abre(filtro, colunas);
        Relatorio::Definicao d = TformEstoqueRelatorio::Layout(filtro, QStringLiteral("Ordem de Descrição"), false);
        d.dados = FonteDataSet::emPacotes(*lista);
        Relatorio::DiagramacaoProgressiva diagramacao(std::move(d));
        diagramacao.preparaAte(1);
        std::printf("  Primeira página em %s\n", t.texto().constData());
        {
            const Memoria::Pico pico;
            QTemporaryDir pasta;
            const QString arquivo = pasta.filePath(QStringLiteral("RelMercadorias.xls"));
            t.start();
            Relatorio::exportaCsv(diagramacao, arquivo);
            std::printf("  Resto da lista lido, diagramado e escrito em %s, %.1f MB; %s\n", t.texto().constData(),
                        QFileInfo(arquivo).size() / 1048576.0, pico.texto().constData());
        }
        std::printf("  Cópia CSV do clique ao arquivo: %s (meta 3 s); %s\n", tudo.texto().constData(), picoTudo.texto().constData());
    }
    return 0;
}
