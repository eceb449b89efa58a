// The cooperative on the embedded engine: 5,000 members with 8,000 vehicles (3,000 members with
// two). Prints the time to apportion a claim over every vehicle (goal 2 s), to generate the
// month's fees of every member with their splits, per-vehicle rows and slip-lot rows (goal 10 s),
// to add that claim to the slip lot (goal 5 s), to simulate a member's share of 50 claims
// (goal 200 ms) and to read and lay out each cooperative report whole (goal: first page 1 s; a
// report laid out whole within it opens on its first page within it too).
//   bench_cooperativa
#include "finance/dmCNT.h"
#include "framework/ExecutaSql.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"
#include "verticals/cooperative/AdicaoLote.h"
#include "verticals/cooperative/Mensalidades.h"
#include "verticals/cooperative/Rateio.h"
#include "verticals/cooperative/RelatoriosCooperativa.h"
#include "verticals/cooperative/formCopRelSinistro.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "verticals/cooperative/Simulacao.h"
#include "verticals/cooperative/Sinistros.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Cooperativa;

namespace {

// The machine's load (1, 5 and 15 minutes, as /proc/loadavg), printed beside each figure.
const char* carga()
{
    // Static, so the returned pointer stays valid after the return. Each call overwrites the same
    // text, so use it at once and call it only once per printf; it is not fit for use from several
    // threads.
    static char texto[64];
    double c[3] = {};
    // getloadavg returns how many samples it got, or -1 on failure; with fewer than three the
    // caller still gets a printable text.
    if (getloadavg(c, 3) != 3) return "carga ?";
    std::snprintf(texto, sizeof texto, "carga %.2f %.2f %.2f", c[0], c[1], c[2]);
    return texto;
}

} // namespace

// Seeds the members and their vehicles, then runs the cooperative's operations in a fixed order on
// the same database, each feeding the next. The apportioned claim gives the id that is later added
// to the slip lot, and the generated fees give the lot its rows. Fifty more claims are then
// registered for the simulation, and the reports read what all these steps left behind. One timer
// is restarted for each measurement, and every figure is printed with the machine's load. Goals
// are printed, not enforced.
int main(int argc, char** argv)
{
    // Qt reads this while QApplication is being built, so it cannot be set later.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // Declared after amb, so both modules are destroyed before it.
    TdmGER ger;
    TdmCNT cnt;
    executaSql(db, QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (7, 'BANCO')"));
    // The two ranges meet at 20000 and 20000.01, so a value in cents falls in just one of them.
    // The first vehicles are worth 10000 to 29000 by steps of 1000: member 10's, at 20000, is in
    // the first range and member 11's, at 21000, in the second.
    executaSql(db, QStringLiteral("INSERT INTO COP_GRUPOVEICULO (CODGRUVEICULO, NOME, VALORREFERENCIAI, VALORREFERENCIA, COTAS, VALORMENSALIDADE) "
                                  "VALUES (1, 'ATE 20 MIL', 0, 20000, 1, 60)"));
    executaSql(db, QStringLiteral("INSERT INTO COP_GRUPOVEICULO (CODGRUVEICULO, NOME, VALORREFERENCIAI, VALORREFERENCIA, COTAS, VALORMENSALIDADE) "
                                  "VALUES (2, 'ACIMA', 20000.01, 999999, 2, 110)"));
    QElapsedTimer tCarga;
    tCarga.start();
    // Second vehicles are numbered from 5001 and use another plate prefix, so they do not clash
    // with the first 5,000. Names are padded to five digits, as in ASSOCIADO 00010, a name that a
    // report below asks for.
    executaSql(db, QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                       "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'ASSOCIADO ' || LPAD(:I, 5, '0')); "
                       "INSERT INTO CLF_CLIENTE (ID_CLIFOR, DIAVENCIMENTO, CODBANCO) VALUES (:I, '10', 7); "
                       "INSERT INTO COP_VEICULO (CODVEICULO, ID_CLIFOR, PLACA, VALOR, VALORAGREGADO, DTADESAO, QTEMENSALIDADE) "
                       "VALUES (:I, :I, 'AAA' || LPAD(:I, 4, '0'), 10000 + MOD(:I, 20) * 1000, 0, '2020-01-01', 1); "
                       "IF (I <= 3000) THEN INSERT INTO COP_VEICULO (CODVEICULO, ID_CLIFOR, PLACA, VALOR, VALORAGREGADO, DTADESAO, QTEMENSALIDADE) "
                       "VALUES (5000 + :I, :I, 'BBB' || LPAD(:I, 4, '0'), 15000, 0, '2021-01-01', 1); "
                       "I = I + 1; END END"));
    amb.sys.MudaValorParametro(QStringLiteral("CO_CC_PARAO"), QStringLiteral("21"));
    amb.sys.MudaValorParametro(QStringLiteral("CP_PC_MENSALID"), QStringLiteral("40"));
    amb.sys.MudaValorParametro(QStringLiteral("CP_CC_SINISTRO"), QStringLiteral("21"));
    amb.sys.MudaValorParametro(QStringLiteral("CP_PC_SINISTRO"), QStringLiteral("31"));
    std::printf("Carga: 5.000 associados, 8.000 veículos em %lld ms [%s]\n", static_cast<long long>(tCarga.elapsed()), carga());

    // The braces fill Selecao by position. Three of the values are dates, so swapping them would
    // still compile and would change which vehicles are chosen.
    const Selecao todos{2, QDate(2024, 6, 1), QDate(2020, 1, 1), QDate(2024, 1, 1)};
    Lancamento l;
    l.ocorrencia = QDate(2024, 6, 1);
    l.valorTotal = l.valorParcela = Currency(25000);
    l.selecao = todos;
    // The single timer for the rest of main; the report lambdas capture it by reference. Each
    // start() discards the earlier reading, so a time must be read before the next start().
    QElapsedTimer t;
    t.start();
    // The result is kept because its idSinistro is needed when the claim is added to the lot.
    const Gravado g = GravaRateio(l);
    std::printf("Rateio de um sinistro sobre %d veículos de %lld associados: %lld ms (meta 2000) [%s]\n", g.calculo.totais.veiculos,
                static_cast<long long>(g.calculo.membros.size()), static_cast<long long>(t.elapsed()), carga());

    OpcoesMensalidadeCooperativa o;
    o.mesAno = QStringLiteral("05/24");
    // Later than both adhesion dates in the load, 2020-01-01 and 2021-01-01, so the date leaves no
    // vehicle out.
    o.adesaoAte = QDate(2024, 12, 31);
    t.start();
    const int geradas = GeraMensalidadesCooperativa(o);
    std::printf("Mensalidades de %d associados com rateio, veículos e lote: %lld ms (meta 10000) [%s]\n", geradas, static_cast<long long>(t.elapsed()), carga());

    // Needs the fees generated just above, since the load itself puts nothing in CNT_LOTEBOLETA.
    // The query runs before the timer is restarted, so it is not counted.
    QList<int> lote;
    QSqlQuery q = ExecutaSql(db, QStringLiteral("SELECT L.ID_CONTA FROM CNT_LOTEBOLETA L JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA ORDER BY C.ID_CLIFOR"));
    while (q.next()) lote << q.value(0).toInt();
    t.start();
    const int cobrados = AdicionaSinistroAoLote({g.idSinistro, lote, true});
    std::printf("Sinistro adicionado ao lote (%d associados, 8.000 veículos): %lld ms (meta 5000) [%s]\n", cobrados, static_cast<long long>(t.elapsed()), carga());

    // One claim for each of members 1 to 50, with totals from 1000 to 1049. They are registered
    // before the timing, so the simulation figure does not include these writes.
    QList<int> sinistros;
    for (int i = 0; i < 50; ++i) {
        DadosSinistro d;
        d.idCliFor = 1 + i;
        d.ocorrencia = QDate(2024, 6, 1);
        d.vencimento = QDate(2024, 7, 10);
        d.valorTotal = Currency(1000 + i);
        sinistros << RegistraSinistro(d, 1);
    }
    // Reference: the vehicles' read the simulation starts from.
    t.start();
    const qsizetype lidos = VeiculosRateio().size();
    std::printf("Referência: leitura dos %lld veículos do rateio: %lld ms [%s]\n", static_cast<long long>(lidos), static_cast<long long>(t.elapsed()), carga());
    t.start();
    const Simulacao s = Simula(sinistros, 10, true);
    std::printf("Simulação de um associado sobre 50 sinistros (%lld linhas): %lld ms (meta 200) [%s]\n", static_cast<long long>(s.linhas.size()),
                static_cast<long long>(t.elapsed()), carga());

    // The reports over the whole cooperative, each read and laid out whole.
    auto relatorio = [&t](const char* nome, const std::function<Relatorio::Documento()>& monta) {
        // Reading and layout both happen inside monta, so one time covers them. monta must not
        // restart the shared timer itself.
        t.start();
        const Relatorio::Documento d = monta();
        std::printf("Relatório %s (%d páginas) lido e diagramado inteiro: %lld ms (meta primeira página 1000) [%s]\n", nome, d.quantidade(),
                    static_cast<long long>(t.elapsed()), carga());
    };
    // The period takes in both adhesion dates of the load, so first and second vehicles alike fall
    // within it.
    relatorio("de associados ativos com valores", [] {
        FiltroAssociados f;
        f.de = QDate(2019, 1, 1);
        f.ate = QDate(2024, 12, 31);
        f.comValores = true;
        return RelatorioAssociados(LeAssociados(f), true);
    });
    // The period goes once to the query and once to the layout; the two must agree, or the report
    // would state dates other than those read.
    relatorio("de adesões do período", [] {
        return RelatorioAdesoes(Adesoes(QDate(2019, 1, 1), QDate(2024, 12, 31), FiltroAdesao::Todas, 0), QDate(2019, 1, 1), QDate(2024, 12, 31),
                                QStringLiteral("Todas"));
    });
    // The 10th is the due day that the load gives every member in CLF_CLIENTE.
    relatorio("extrato dos associados do vencimento", [] { return ExtratoClientes(QDate(2024, 6, 10), 0, false); });
    relatorio("de valores adicionais", [] { return RelatorioAdicionais(QString()); });
    relatorio("da comissão", [] {
        FiltroComissao f;
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 12, 31);
        f.data = DataComissao::Vencimento;
        // LinhasComissao takes no filter, so it depends on MontaComissao having run first for this
        // period. If that throws, an empty document is returned and the remaining reports still
        // run; the time printed is then only that of the failed attempt.
        try {
            MontaComissao(f);
        } catch (const std::exception&) {
            return Relatorio::Documento();
        }
        return RelatorioComissao(LinhasComissao(), f);
    });
    // The name is passed beside the id and has to match the one the load gave member 10.
    relatorio("demonstrativo de resultado de um associado", [] { return ResultadoCliente(10, QStringLiteral("ASSOCIADO 00010"), QDate(2024, 1, 1), QDate(2024, 12, 31)); });
    // The two long ones open on their first page: rows read and page one laid out.
    auto primeira = [&t](const char* nome, const std::function<Relatorio::Definicao()>& define) {
        // The timer is not restarted between the two readings, so the second time includes the
        // first page.
        t.start();
        Relatorio::DiagramacaoProgressiva dg(define());
        // Lays out only as far as page one; the time is stored on the next line, before termina()
        // completes the remaining pages and gives the final count.
        dg.preparaAte(1);
        const qint64 ms = t.elapsed();
        const int paginas = dg.termina().quantidade();
        std::printf("Relatório %s: primeira página em %lld ms (meta 1000); %d páginas ao terminar em %lld ms [%s]\n", nome, static_cast<long long>(ms),
                    paginas, static_cast<long long>(t.elapsed()), carga());
    };
    primeira("de associados ativos com valores (lido em pacotes)", [] {
        FiltroAssociados f;
        f.de = QDate(2019, 1, 1);
        f.ate = QDate(2024, 12, 31);
        f.comValores = true;
        return DefinicaoAssociados(f);
    });
    primeira("extrato dos associados do vencimento", [] { return DefinicaoExtratoClientes(QDate(2024, 6, 10), 0, false); });
    // The year takes in the 50 registered claims and the apportioned one, all dated 2024-06-01.
    relatorio("dos sinistros", [] { return RelacaoSinistros(0, QString(), QDate(2024, 1, 1), QDate(2024, 12, 31)); });
    return 0;
}
