// The finance printouts on the embedded engine. Prints the time of:
//  - a month's cash report of an account with 20,000 movements as its preview opens it (rows read
//    in packets; goal for the first page 1 s) and the whole PDF written (goal 5 s);
//  - the daily financial movement of a busy day (5,000 movements; goal 500 ms);
//  - the synthetic cash flow of a year over N movements (default 1,000,000; goal 2 s) and the
//    analytic one of a month of one account (goal 1 s for its first page);
//  - a receipt and a statement of 200 instalments to the port file (goal 50 ms).
//   bench_impressos_financeiros [movimentos do ano]
#include "bench/CargaCaixa.h"
#include "bench/EstatisticasIndices.h"
#include "finance/ImpressaoContas.h"
#include "finance/RelatorioLivroCaixa.h"
#include "finance/RelatoriosCaixa.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "framework/formRelVideo.h"
#include "platform/devices/Portas.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Pintura.h"
#include "platform/report/RelatorioTexto.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// `n` movements of account `caixa` from `inicio` over `dias` days, starting at id `de`.
void movimentos(QSqlDatabase& db, int caixa, int de, int n, const QDate& inicio, int dias)
{
    for (int bloco = 0; bloco < n; bloco += 50000) {
        const int ate = std::min(n, bloco + 50000);
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN "
                                      "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, CODFORMAPAGAMENTO, DTMOVIMENTO, TIPO, STATUS, VALOR, "
                                      "HISTORICO, TIPOOPERACAO, CODFLUXOCAIXA) VALUES (:I, %3, 1, DATEADD(MOD(:I, %5) DAY TO CAST('%4' AS DATE)), "
                                      "IIF(MOD(:I, 3) = 0, 'S', 'E'), IIF(MOD(:I, 7) = 0, 'N', 'C'), 10 + MOD(:I, 90), 'LANCAMENTO ' || :I, "
                                      "IIF(MOD(:I, 3) = 0, 1, 0), MOD(:I, 4) + 1); I = I + 1; END END")
                               .arg(de + bloco)
                               .arg(de + ate)
                               .arg(caixa)
                               .arg(inicio.toString(QStringLiteral("yyyy-MM-dd")))
                               .arg(dias));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int doAno = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    QTemporaryDir pasta;
    const QDate mes(2026, 3, 1);
    for (int c = 1; c <= 4; ++c)
        executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (%1, 'CONTA %1', %2)").arg(c).arg(c <= 2 ? 1 : 2));
    for (int f = 1; f <= 4; ++f) executaSql(db, QStringLiteral("INSERT INTO CNT_TIPOFLUXOCAIXA (CODFLUXOCAIXA, NOME) VALUES (%1, 'CLASSE %1')").arg(f));
    QElapsedTimer carga;
    carga.start();
    carregaCaixaSemGatilhos(db, [&] {
        movimentos(db, 1, 1, 20000, mes, 31);
        movimentos(db, 2, 100000, 5000, mes.addDays(14), 1);
        movimentos(db, 3, 1000000, doAno, QDate(2025, 1, 1), 365);
    });
    // The index figures of a database in use (a new one keeps those of its empty tables).
    RecalculaEstatisticas(db, {QStringLiteral("CXA_CAIXAMOVIMENTO"), QStringLiteral("CXA_SALDODIA"), QStringLiteral("CXA_SALDODIA_MOV")});
    std::printf("%d movimentos carregados em %.1f s\n", 25000 + doAno, carga.nsecsElapsed() / 1e9);

    {
        RelatorioLivroCaixa::Opcoes o;
        o.filtro.codCaixa = 1;
        o.nomeCaixa = QStringLiteral("CONTA 1");
        o.inicio = mes;
        o.fim = mes.addMonths(1).addDays(-1);
        QElapsedTimer t;
        t.start();
        // As the window opens its preview: balances and statement, page one laid out from the first
        // packets of rows, then the rest, then the PDF.
        Relatorio::DiagramacaoProgressiva dg(
            RelatorioLivroCaixa::DefinicaoPagina(o, {QStringLiteral("EMPRESA"), {}, {}, {}, {}}, QDateTime::currentDateTime()));
        const double aberto = ms(t);
        dg.preparaAte(1);
        const double primeira = ms(t);
        const Relatorio::Documento& doc = dg.termina();
        const double paginas = ms(t);
        Relatorio::gravaPdf(doc, pasta.filePath(QStringLiteral("caixa.pdf")), 150);
        double carga = 0;
        getloadavg(&carga, 1);
        std::printf("Relatório do caixa do mês: %d páginas; saldos e consulta em %.0f ms, primeira página na prévia em %.0f ms (meta 1 s), "
                    "todas diagramadas em %.0f ms, PDF inteiro em %.0f ms (meta 5 s); carga %.1f\n",
                    doc.quantidade(), aberto, primeira, paginas, ms(t), carga);
        {
            RelatorioLivroCaixa::Opcoes v = o;
            v.campo1 = QStringLiteral("Dt.Vencto");
            t.restart();
            Relatorio::DiagramacaoProgressiva porVencimento(
                RelatorioLivroCaixa::DefinicaoPagina(v, {QStringLiteral("EMPRESA"), {}, {}, {}, {}}, QDateTime::currentDateTime()));
            porVencimento.preparaAte(1);
            std::printf("  por vencimento: primeira página na prévia em %.0f ms (meta 1 s)\n", ms(t));
        }
        t.restart();
        const RelatorioLivroCaixa::Dados d = RelatorioLivroCaixa::Prepara(o);
        std::printf("  lido inteiro (versão da impressora de cupom): %lld movimentos em %.0f ms\n", (long long)d.linhas.size(), ms(t));
        t.restart();
        const QStringList bobina = RelatorioLivroCaixa::Bobina(d, {});
        std::printf("  versão da impressora de cupom: %lld linhas em %.0f ms\n", (long long)bobina.size(), ms(t));
    }
    {
        QElapsedTimer t;
        t.start();
        const QDate dia = mes.addDays(14);
        const RelatoriosCaixa::MovimentoFinanceiro m = RelatoriosCaixa::LeMovimentoFinanceiro(dia, dia, true);
        const QStringList l = RelatoriosCaixa::LinhasMovimentoFinanceiro(m, QStringLiteral("EMPRESA"), dia, dia, dia, true, 70, false);
        double carga = 0;
        getloadavg(&carga, 1);
        std::printf("Movimento financeiro de um dia cheio: %lld pagamentos, %lld linhas em %.0f ms (meta 500 ms); carga %.1f\n",
                    (long long)m.pagamentos.size(), (long long)l.size(), ms(t), carga);
    }
    {
        RelatoriosCaixa::OpcoesFluxo o;
        o.inicio = QDate(2025, 1, 1);
        o.fim = QDate(2025, 12, 31);
        o.sintetico = true;
        o.tipos = {1, 2, 3, 4, 6, 7};
        o.emissao = QDate::currentDate();
        QElapsedTimer t;
        t.start();
        const QStringList s = RelatoriosCaixa::LinhasFluxoCaixa(o);
        std::printf("Fluxo de caixa sintético de um ano (%d movimentos na conta): %lld linhas em %.0f ms (meta 2 s)\n", doAno, (long long)s.size(), ms(t));
        o.sintetico = false;
        o.codCaixa = 3;
        o.fim = QDate(2025, 1, 31);
        // As the preview opens it: the lines written a packet at a time until page one is laid out,
        // then the rest.
        t.restart();
        RelatoriosCaixa::FluxoCaixa fluxo(o);
        int escritas = 0;
        const Relatorio::FormatoTexto formato = *TformRelVideo::formatoDoModo(QStringLiteral("I"));
        Relatorio::DiagramacaoProgressiva dg(Relatorio::definicaoTexto(
            {},
            [&](QStringList& l) {
                const qsizetype antes = l.size();
                const bool mais = fluxo.proximas(l);
                escritas += int(l.size() - antes);
                return mais;
            },
            formato, RelatoriosCaixa::FluxoCaixa::Largura));
        dg.preparaAte(1);
        const double primeira = ms(t);
        const int naPrimeira = escritas;
        dg.termina();
        std::printf("Fluxo de caixa analítico de um mês dessa conta: primeira página em %.0f ms (%d linhas escritas; meta 1 s), "
                    "%d páginas, %d linhas em %.0f ms\n",
                    primeira, naPrimeira, dg.documento().quantidade(), escritas, ms(t));
    }
    {
        QList<ImpressaoContas::ContaImpressa> contas;
        for (int i = 0; i < 200; ++i) {
            ImpressaoContas::ContaImpressa c;
            c.duplicata = QStringLiteral("%1-%2").arg(5000 + i).arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
            c.valor = c.valorPago = c.valorAtraso = Currency(100 + i);
            c.dtVencimento = c.dtPagamento = mes.addDays(i);
            c.pgTotal = QStringLiteral("TOTAL");
            contas << c;
        }
        ImpressaoContas::Cabecalho cab;
        cab.empresa = QStringLiteral("EMPRESA");
        cab.cliente = QStringLiteral("CLIENTE");
        cab.hoje = QDate::currentDate();
        Portas::defineDestino(QStringLiteral("LPT1"), pasta.filePath(QStringLiteral("lpt1.prn")));
        Portas::defineDestino(QStringLiteral("COM2"), pasta.filePath(QStringLiteral("com2.prn")));
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            ImpressaoContas::Envia(QStringLiteral("LPT1"), ImpressaoContas::ReciboMatricial(cab, contas));
            const double recibo = ms(t);
            t.restart();
            ImpressaoContas::Envia(QStringLiteral("COM2"), ImpressaoContas::FichaCupom(cab, contas, false));
            std::printf("200 parcelas na porta: recibo matricial %.1f ms, extrato da impressora de cupom %.1f ms (meta 50 ms)\n", recibo, ms(t));
        }
    }
    return 0;
}
