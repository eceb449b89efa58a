// The sales reports over a month of 100,000 closed sale notes with 500,000 goods lines and 200,000
// instalments (50 sellers, 2,000 products in 20 groups, 10,000 customers) on the embedded engine.
// Prints the time to the first page of the commission report in both its windows (goal 3 s; the
// notes' report in each of its models, and the products' model again with the base rebuilt from the
// instalments), of every sales summary, the customer summary and the buy/sell totals (goal 1 s
// each), and the time and peak memory of 1,000 pages of the commission report written to PDF (goal
// 10 s, 300 MB).
//   bench_relatorios_venda [notas]
// The load takes over a minute: BENCH_GUARDA=file keeps a copy of the loaded database,
// BENCH_BANCO=file starts from such a copy instead of loading.
// With "abc": the ABC curve of 200,000 products over a year of 1,200,000 notes and 6,000,000 lines
// (goal 10 s) instead.
//   bench_relatorios_venda abc [notas]
#include "bench/BancoGuardado.h"
#include "bench/EstatisticasIndices.h"
#include "bench/Medicao.h"
#include "framework/ExecutaSql.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Pintura.h"
#include "sales/reports/ComissaoServicos.h"
#include "sales/reports/ComissaoVenda.h"
#include "sales/reports/CurvaABC.h"
#include "sales/reports/MapaVendas.h"
#include "sales/reports/ResumoClientes.h"
#include "sales/reports/ResumoCompraVenda.h"
#include "sales/reports/ResumoVendas.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void estatisticas(QSqlDatabase& db)
{
    RecalculaEstatisticas(db, {QStringLiteral("ENS_MOVIMENTO"), QStringLiteral("ENS_ITENSMOVIMENTO"), QStringLiteral("CLF_CLIFOR"),
                               QStringLiteral("EST_MERCADORIA"), QStringLiteral("USR_FUNCIONARIO"), QStringLiteral("CNT_CONTA"),
                               QStringLiteral("ENS_VENDA_DIA")});
}

// A year of sales over 200,000 products in 200 groups: `notas` notes of five lines each, closed
// on every day of 2025; then the ABC curve by product and by group over the year.
int curvaAbc(QSqlDatabase& db, int notas)
{
    Cronometro t;
    t.start();
    executaSql(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                       "WHILE (I <= 200) DO BEGIN INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END "
                       "I = 1; WHILE (I <= 200000) DO BEGIN INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, "
                       "CODGRUPO) VALUES (:I, 'PRODUTO ' || :I, 10, 6, 1, MOD(:I, 200) + 1); I = I + 1; END END"));
    executaSql(db, QStringLiteral(
                       "EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE D DATE; BEGIN "
                       "WHILE (I <= N) DO BEGIN D = DATEADD(MOD(I, 365) DAY TO DATE '2025-01-01'); "
                       "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO, DTFECHAMENTO, VALORNOTA, "
                       "VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO) VALUES (:I, '3', 1, LPAD(:I, 7, '0'), :D, :D, 100, 100, 0, 0); "
                       "J = 0; WHILE (J < 5) DO BEGIN "
                       "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, DTMOVIMENTO, "
                       "VALORMERCADORIA, VALORTOTAL, VALORCUSTO) VALUES (:I * 5 + :J, :I, MOD(:I * 37 + :J * 7919, 200000) + 1, "
                       "1 + MOD(:I + :J, 3), 'M', :D, 10, 10 * (1 + MOD(:I + :J, 3)), 6); "
                       "J = J + 1; END I = I + 1; END END"),
               {notas});
    estatisticas(db);
    std::printf("Carga: %d notas, %d itens em %.1f s\n", notas, notas * 5, t.elapsed() / 1000.0);
    for (const auto chave : {CurvaABC::Chave::Mercadoria, CurvaABC::Chave::Grupo}) {
        CurvaABC::Filtro f;
        f.inicio = QDate(2025, 1, 1);
        f.fim = QDate(2025, 12, 31);
        f.chaves = {chave};
        t.start();
        const auto linhas = CurvaABC::Linhas(f);
        const QByteArray consulta = t.texto();
        const Relatorio::Documento doc = Relatorio::diagrama(CurvaABC::MontaRelatorio(linhas, f, false, true));
        std::printf("Curva ABC por %s: %zu linhas lidas em %s, %d páginas em %s (meta 10 s)\n", qPrintable(CurvaABC::Palavra(chave)),
                    linhas.size(), consulta.constData(), doc.quantidade(), t.texto().constData());
    }
    return 0;
}

// The commission report's first page as its window opens it, in the model of the settings.
void primeiraPaginaComissao(const ComissaoVenda::Filtro& f, const char* nome)
{
    const Cronometro t;
    const ComissaoVenda::Parametros p = ComissaoVenda::Parametros::Le();
    auto leitor = std::make_shared<ComissaoVenda::Leitor>(f, p);
    const QByteArray chaves = t.texto();
    Relatorio::DiagramacaoProgressiva dg(ComissaoVenda::MontaRelatorio(leitor, f, p, {}));
    dg.preparaAte(1);
    std::printf("Comissão, %s: notas ordenadas em %s, primeira página pronta em %s (meta 3000 ms)\n", nome, chaves.constData(),
                t.texto().constData());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    const bool abc = argc > 1 && qstrcmp(argv[1], "abc") == 0;
    const int argNotas = abc ? 2 : 1;
    const int notas = argc > argNotas ? std::atoi(argv[argNotas]) : (abc ? 1200000 : 100000);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    QElapsedTimer carga;
    carga.start();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO, TIPOPS) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V', 'S', 'P')"));
    if (abc) return curvaAbc(db, notas);
    if (const QString guardado = qEnvironmentVariable("BENCH_BANCO"); !guardado.isEmpty()) {
        trocaArquivoBanco(db, guardado, amb.banco.local().caminho);
        std::printf("Banco carregado de %s em %lld ms\n", qPrintable(guardado), static_cast<long long>(carga.elapsed()));
    } else {
        executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, TIPO) "
                                      "VALUES (1, 'A VISTA', 1, 0, 'V')"));
        executaSql(db, QStringLiteral(
                           "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                           "WHILE (I <= 50) DO BEGIN INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, COMISSAOPECA) "
                           "VALUES (:I, 'VENDEDOR ' || :I, 'V' || :I, 2); I = I + 1; END "
                           "I = 1; WHILE (I <= 20) DO BEGIN INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END "
                           "I = 1; WHILE (I <= 2000) DO BEGIN INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, CODGRUPO) "
                           "VALUES (:I, 'PRODUTO ' || :I, 10, 6, 1, MOD(:I, 20) + 1); I = I + 1; END "
                           "I = 1; WHILE (I <= 10000) DO BEGIN INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) "
                           "VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || LPAD(:I, 5, '0')); I = I + 1; END END"));
        // Each note: five lines of 2 units at 10,00 (cost 6,00), closed on a day of March 2026.
        executaSql(db, QStringLiteral(
                           "EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE D DATE; BEGIN "
                           "WHILE (I <= N) DO BEGIN D = DATEADD(MOD(I, 31) DAY TO DATE '2026-03-01'); "
                           "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTFECHAMENTO, VALORNOTA, "
                           "VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO, ID_USRVENDEDOR, CODCONDICAOPAGAMENTO) "
                           "VALUES (:I, '3', 1, MOD(:I, 10000) + 1, LPAD(:I, 6, '0'), :D, :D, 100, 100, 0, 0, MOD(:I, 50) + 1, 1); "
                           "J = 0; WHILE (J < 5) DO BEGIN "
                           "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, DTMOVIMENTO, "
                           "VALORMERCADORIA, VALORTOTAL, VALORCUSTO) VALUES (:I * 5 + :J, :I, MOD(:I * 5 + :J, 2000) + 1, 2, 'M', :D, 10, 20, 6); "
                           "J = J + 1; END I = I + 1; END END"),
                   {notas});
        // Two instalments of 50,00 per note, due in 30 and 60 days, the first paid on its due date;
        // they count only once their payment form discounts the commission base (see below).
        executaSql(db, QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, DESCONTOBASECOMISSAO) VALUES (71, 'CREDIARIO', 0)"));
        executaSql(db, QStringLiteral(
                           "EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN "
                           "WHILE (I <= N) DO BEGIN D = DATEADD(MOD(I, 31) DAY TO DATE '2026-03-01'); "
                           "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_MOVIMENTO, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, "
                           "DTPAGAMENTO, CODFORMAPAGAMENTO, VALOR, VALORPAGO, ABERTA) VALUES (:I * 2, :I * 2, :I, MOD(:I, 10000) + 1, 'R', :D, "
                           ":D + 30, :D + 30, 71, 50, 50, 0); "
                           "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_MOVIMENTO, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, VALOR, "
                           "ABERTA) VALUES (:I * 2 + 1, :I * 2 + 1, :I, MOD(:I, 10000) + 1, 'R', :D, :D + 60, 50, 1); "
                           "I = I + 1; END END"),
                   {notas});
        std::printf("Carga: %d notas, %d itens, %d parcelas em %lld ms\n", notas, notas * 5, notas * 2, static_cast<long long>(carga.elapsed()));
        {
            // The month's lines summed per day and key as the summaries read them: the changes the
            // lines' trigger wrote, folded once (a shop's database folds them as its summaries run).
            const Cronometro dobra;
            ConsolidaPendentes(db, QStringLiteral("ENS_VENDA_DIA_MOV"), QStringLiteral("ENS_CONSOLIDA_VENDA_DIA"));
            std::printf("Vendas por dia guardadas: %d linhas, dobradas em %s\n",
                        valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_VENDA_DIA")).toInt(), dobra.texto().constData());
        }
        estatisticas(db);

        if (const QString guarda = qEnvironmentVariable("BENCH_GUARDA"); !guarda.isEmpty())
            trocaArquivoBanco(db, amb.banco.local().caminho, guarda);
    }

    Cronometro t;
    ComissaoVenda::Filtro fc;
    fc.inicio = QDate(2026, 3, 1);
    fc.fim = QDate(2026, 3, 31);
    const auto modelo = [&](int m) { amb.sys.MudaValorParametro(QStringLiteral("VE_COMISSAO_TIPO"), QString::number(m)); };
    for (const auto& [m, nome] : {std::pair{0, "sem modelo"}, std::pair{1, "modelo 1 (à vista e a prazo)"},
                                  std::pair{2, "modelo 2 (taxa do vendedor)"}, std::pair{3, "modelo 3 (taxas dos produtos)"}}) {
        modelo(m);
        primeiraPaginaComissao(fc, nome);
    }
    // The products' model again with the base of every note rebuilt from its instalments (2 % off
    // per 30 days of the hire-purchase form).
    executaSql(db, QStringLiteral("UPDATE GER_FORMAPAGAMENTO SET DESCONTOBASECOMISSAO = 2 WHERE CODFORMAPAGAMENTO = 71"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_FORMA_CREDIARIO"), QStringLiteral("71"));
    primeiraPaginaComissao(fc, "modelo 3 com a base das parcelas");
    executaSql(db, QStringLiteral("UPDATE GER_FORMAPAGAMENTO SET DESCONTOBASECOMISSAO = 0 WHERE CODFORMAPAGAMENTO = 71"));
    // On the instalments received: a row per paid instalment (100,000 of the month's notes).
    amb.sys.MudaValorParametro(QStringLiteral("VE_COMISSAO_RV"), QStringLiteral("1"));
    for (const auto& [m, nome] : {std::pair{1, "valores recebidos, modelo 1"}, std::pair{3, "valores recebidos, modelo 3"}}) {
        modelo(m);
        primeiraPaginaComissao(fc, nome);
    }
    amb.sys.MudaValorParametro(QStringLiteral("VE_COMISSAO_RV"), QStringLiteral("0"));
    modelo(0);

    const ComissaoVenda::Parametros pc = ComissaoVenda::Parametros::Le();
    t.start();
    const auto comissao = ComissaoVenda::Linhas(fc, pc);
    const QByteArray consultaComissao = t.texto();
    t.start();
    const Relatorio::Documento docComissao = Relatorio::diagrama(ComissaoVenda::MontaRelatorio(comissao, fc, pc, {}));
    std::printf("Comissão: %zu notas lidas em %s, %d páginas, todas diagramadas em mais %s\n",
                comissao.size(), consultaComissao.constData(), docComissao.quantidade(), t.texto().constData());

    // "Relatório de Comissão" as the sales menu opens it by default: the goods notes' commission
    // item by item, grouped per note and seller.
    ComissaoServicos::Filtro fn;
    fn.inicio = fc.inicio;
    fn.fim = fc.fim;
    fn.modo = ComissaoServicos::Modo::NotasVenda;
    fn.modelo = ComissaoServicos::Modelo::Pecas;
    {
        // As the window opens it: the first rows read, the first page laid out (the rest read as the
        // layout reaches it), then every page.
        t.start();
        auto leitor = std::make_shared<ComissaoServicos::Leitor>(fn);
        const QByteArray primeirasLinhas = t.texto();
        Relatorio::DiagramacaoProgressiva dg(ComissaoServicos::MontaRelatorio(leitor, fn, {}));
        dg.preparaAte(1);
        std::printf("Comissão das notas de venda: primeiras linhas lidas em %s, primeira página pronta em %s (meta 3000 ms)\n",
                    primeirasLinhas.constData(), t.texto().constData());
        const int paginas = dg.termina().quantidade();
        std::printf("Comissão das notas de venda: %d páginas, todas em %s\n", paginas, t.texto().constData());
    }
    for (const auto membro : {ResumoVendas::Membro::Grupo, ResumoVendas::Membro::Vendedor, ResumoVendas::Membro::Condicao,
                               ResumoVendas::Membro::Diario, ResumoVendas::Membro::TipoProduto, ResumoVendas::Membro::Especie}) {
        ResumoVendas::Filtro fr;
        fr.membro = membro;
        fr.inicio = fc.inicio;
        fr.fim = fc.fim;
        t.start();
        const auto linhas = ResumoVendas::Linhas(fr);
        const QByteArray consulta = t.texto();
        const Relatorio::Documento doc = Relatorio::diagrama(ResumoVendas::MontaRelatorio(linhas, fr, {}));
        std::printf("Resumo %s: %zu linhas lidas em %s, primeira página em %s (meta 1000 ms)\n", ResumoVendas::Descreve(membro).legenda,
                    linhas.size(), consulta.constData(), t.texto().constData());
    }
    ResumoClientes::Filtro fcl;
    fcl.inicio = fc.inicio;
    fcl.fim = fc.fim;
    t.start();
    const auto clientes = ResumoClientes::Calcula(fcl);
    std::printf("Vendas por cliente: %zu clientes em %s (meta 1000 ms)\n", clientes.clientes.size(), t.texto().constData());
    ResumoCompraVenda::Filtro fcv;
    fcv.inicio = fc.inicio;
    fcv.fim = fc.fim;
    t.start();
    const auto totais = ResumoCompraVenda::Calcula(fcv);
    std::printf("Resumo compra/venda (venda %s, custo %s) em %s (meta 1000 ms)\n", qPrintable(totais.valorVenda.formatado()),
                qPrintable(totais.valorCusto.formatado()), t.texto().constData());

    // The sales map of the month: its rows and first page, then the rows as a workbook.
    MapaVendas::Filtro fm;
    fm.inicio = fc.inicio;
    fm.fim = fc.fim;
    t.start();
    const auto mapa = MapaVendas::Linhas(fm);
    const Relatorio::Documento docMapa =
        Relatorio::diagrama(MapaVendas::MontaRelatorio(mapa, fm, MapaVendas::Modelo::Comprador, QStringLiteral("Mapa de Vendas"), false));
    std::printf("Mapa de vendas: %zu notas, %d páginas em %s\n", mapa.size(), docMapa.quantidade(), t.texto().constData());
    QTemporaryDir pastaMapa;
    {
        const Memoria::Pico pico;
        t.start();
        MapaVendas::ExportaPlanilha(pastaMapa.filePath(QStringLiteral("mapa.xlsx")), mapa);
        std::printf("Mapa de vendas em .xlsx: %zu linhas em %s (meta 4000 ms), %s\n", mapa.size(), t.texto().constData(), pico.texto().constData());
    }

    // 1,000 pages of the commission report to PDF.
    std::vector<ComissaoVenda::Linha> mil(comissao.begin(), comissao.begin() + std::min<size_t>(comissao.size(), 1000 * 58));
    QTemporaryDir pasta;
    const Memoria::Pico pico;
    t.start();
    const Relatorio::Documento doc = Relatorio::diagrama(ComissaoVenda::MontaRelatorio(mil, fc, pc, {}));
    Relatorio::gravaPdf(doc, pasta.filePath(QStringLiteral("comissao.pdf")));
    std::printf("Comissão em PDF: %d páginas em %s (meta 10000 ms), %s (meta 300 MB), arquivo %.1f MB\n", doc.quantidade(),
                t.texto().constData(), pico.texto().constData(), QFileInfo(pasta.filePath(QStringLiteral("comissao.pdf"))).size() / 1048576.0);
    return 0;
}
