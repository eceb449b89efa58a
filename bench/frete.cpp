// Freight transport on the embedded engine: 200,000 freights of 400 owners, 500 of them this month
// for the owner measured, each with its INSS and IRRF rows. Prints the time to save a freight with
// its taxes rebuilt from the month-to-date sums (goal 100 ms), to close it into the owner's payables
// and the shipper's receivable (goal 300 ms) and to write the shipper's CT-e file of 5,000 entries
// (goal 1 s, 20,000 records/s), and the month's payment receipts (RPA) of 300 owners: the first page
// read, laid out and painted as the preview shows it (goal 1 s) and the whole PDF (goal 3 s).
//   bench_frete
#include "finance/ContaNova.h"
#include "finance/dmCNT.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"
#include "verticals/freight/ArquivosEmbarcador.h"
#include "verticals/freight/DadosFrete.h"
#include "verticals/freight/EncerramentoFrete.h"
#include "verticals/freight/ReciboAutonomo.h"
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Pintura.h"
#include "bench/EstatisticasIndices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    TdmGER ger;
    TdmCNT cnt;
    const QDate hoje = QDate::currentDate();
    const QDate mes(hoje.year(), hoje.month(), 1);

    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 402) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'PROPRIETARIO ' || :I); "
                                  "INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (:I, LPAD(:I, 11, '0')); "
                                  "INSERT INTO TRA_VEICULO (CODVEICULO, ID_CLIFOR, PLACA) VALUES (:I, :I, 'ABC' || LPAD(:I, 4, '0')); "
                                  "I = I + 1; END END"));
    executaSql(db, QStringLiteral("INSERT INTO TRA_TIPOIMPOSTO (CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA) VALUES (1, 'INSS', 20, 'F')"));
    executaSql(db, QStringLiteral("INSERT INTO TRA_TIPOIMPOSTO (CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA) VALUES (2, 'IRRF', 10, 'A')"));
    executaSql(db, QStringLiteral("INSERT INTO TRA_IMPOSTO (CODFAIXA, CODIMPOSTO, BASEINICIAL, BASEFINAL, ALIQUOTA) VALUES (1, 1, 0, 99999999, 11)"));
    executaSql(db, QStringLiteral("INSERT INTO TRA_IMPOSTO (CODFAIXA, CODIMPOSTO, BASEINICIAL, BASEFINAL, ALIQUOTA, VALORDEDUCAO) "
                                  "VALUES (2, 2, 2826.66, 99999999, 15, 354.80)"));
    amb.sys.MudaValorParametro(QStringLiteral("TR_COD_INSS"), QStringLiteral("1"));
    amb.sys.MudaValorParametro(QStringLiteral("TR_COD_IRRF"), QStringLiteral("2"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (5, '30', 1)"));
    executaSql(db, QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = 30 WHERE CODCONDICAOPAGAMENTO = 5"));

    // 200,000 freights: owners 1 to 400 with 500 each, dated in this month, and their tax rows.
    QElapsedTimer carga;
    carga.start();
    for (int bloco = 0; bloco < 20; ++bloco)
        executaSql(db, QStringLiteral("EXECUTE BLOCK (MES DATE = ?) AS DECLARE I INTEGER = %1; DECLARE D INTEGER; BEGIN WHILE (I < %2) DO BEGIN "
                                      "D = MOD(I, 400) + 1; "
                                      "INSERT INTO TRA_FRETE (CODFRETE, NUMERO, CODPROPRIETARIO, CODVEICULO1, DATA, VALORTOTAL, STATUS, CTRC) "
                                      "VALUES (:I, :I, :D, :D, DATEADD(MOD(:I, 20) DAY TO :MES), 1000 + MOD(:I, 300), 'A', :I); "
                                      "INSERT INTO TRA_FRETE_IMPOSTO (CODFRETE, CODIMPOSTO, BASECALCULO, ALIQUOTA, VALOR) VALUES (:I, 1, 200, 11, 22); "
                                      "INSERT INTO TRA_FRETE_IMPOSTO (CODFRETE, CODIMPOSTO, BASECALCULO, ALIQUOTA, VALOR) VALUES (:I, 2, 100, 15, 150); "
                                      "I = I + 1; END END")
                           .arg(1 + bloco * 10000)
                           .arg(1 + (bloco + 1) * 10000),
                   {mes});
    // The keys of new freights come after the loaded ones.
    amb.sys.NovosCodigos(QStringLiteral("CODFRETE"), 300000);
    amb.sys.NovosCodigos(QStringLiteral("NUMFRETE"), 300000);
    std::printf("200.000 fretes carregados em %.1f s\n", carga.nsecsElapsed() / 1e9);
    // The plans measured are those of a shop's database: index statistics of the loaded tables.
    RecalculaEstatisticas(db, {QStringLiteral("TRA_FRETE"), QStringLiteral("TRA_FRETE_IMPOSTO"), QStringLiteral("CLF_CLIFOR")});

    std::vector<double> gravar, encerrar;
    QList<int> fretes;
    for (int i = 0; i < 9; ++i) {
        Frete::Frete f;
        f.codProprietario = 1;
        f.codVeiculo1 = 1;
        f.data = mes.addDays(25);
        f.valorTotal = Currency(3000);
        f.numeroNf = 100 + i;
        f.cte.insert(QStringLiteral("CODREMETENTE"), 401);
        f.cte.insert(QStringLiteral("CODDESTINATARIO"), 402);
        QElapsedTimer t;
        t.start();
        const Frete::Frete g = Frete::GravaFrete(f);
        gravar.push_back(t.nsecsElapsed() / 1e6);
        fretes << g.codFrete;
    }
    std::printf("gravar um frete com impostos do acumulado do mês (500 fretes do proprietário): %.1f ms (mediana de 9; meta 100 ms)\n",
                mediana(gravar));

    for (int cod : fretes) {
        const Frete::Frete f = Frete::CarregaFrete(cod);
        PlanoParcelas plano;
        plano.conta.tipo = QStringLiteral("P");
        plano.conta.emissao = f.data;
        plano.conta.valor = Frete::Saldo(f);
        plano.conta.codCliFor = 1;
        plano.conta.codCondicao = 5;
        plano.conta.origem = Frete::OrigemFrete(cod);
        plano.parcelas = PlanejaParcelas(plano.conta);
        QElapsedTimer t;
        t.start();
        Frete::GravaEncerramento(cod, 0, plano);
        encerrar.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("encerrar um frete (contas do proprietário e do remetente, rateio, situação): %.1f ms (mediana de 9; meta 300 ms)\n",
                mediana(encerrar));

    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                                  "INSERT INTO TRA_LOTE_CTE (COD_LOTE_CTE, CODFRETE, STATUS, STATUSENVIO) VALUES (:I, :I, 'I', 'P'); "
                                  "INSERT INTO TRA_FRETE_NF (CODFRETENF, CODFRETE, NUMERONF, SERIE) VALUES (:I, :I, :I, '1'); "
                                  "I = I + 1; END END"));
    executaSql(db, QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, CNPJ) VALUES (1, '11222333000181')"));
    QTemporaryDir pasta;
    Frete::EmissorEmbarcador e;
    e.pasta = pasta.path();
    e.remetente = QStringLiteral("TRANSPORTES");
    e.destinatario = QStringLiteral("EMBARCADOR");
    e.cnpj = QStringLiteral("11222333000181");
    std::vector<double> edi;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        Frete::GeraConemb(e, Frete::EntradasConemb());
        edi.push_back(t.nsecsElapsed() / 1e6);
    }
    const double ms = mediana(edi);
    const QList<Frete::EntradaConemb> entradas = Frete::EntradasConemb();
    QElapsedTimer registros;
    registros.start();
    const QStringList linhas = Frete::LinhasConemb(e, entradas, QDateTime::currentDateTime());
    const double msRegistros = registros.nsecsElapsed() / 1e6;
    std::printf("registros do conemb (sem banco e disco): %lld em %.0f ms, %.0f registros/s\n", (long long)linhas.size(), msRegistros,
                linhas.size() / (msRegistros / 1000));
    std::printf("arquivo conemb de 5.000 CT-e (leitura, registros e gravação): %.0f ms, %.0f registros/s (meta 1 s, 20.000 registros/s)\n", ms,
                5004 / (ms / 1000));

    // The RPAs of the month: owners 301 to 400 leave the month's active freights (deleted), so the
    // receipts are those of the other 300 owners, 500 freights each.
    executaSql(db, QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'E' WHERE CODPROPRIETARIO > 300"));
    std::vector<double> primeira, pdf, todos;
    int paginas = 0;
    for (int i = 0; i < 3; ++i) {
        Frete::FiltroRecibo f;
        f.inicio = mes;
        f.fim = mes.addMonths(1).addDays(-1);
        f.dataRecibo = hoje;
        f.situacao = QStringLiteral("A");
        // What the preview does before it shows: the first page read, laid out and painted at
        // screen resolution.
        QElapsedTimer t;
        t.start();
        Relatorio::DiagramacaoProgressiva dg(Frete::DefinicaoRecibos(f, Frete::LeEmpresaRecibo()));
        dg.preparaAte(1);
        QImage tela(794, 1123, QImage::Format_RGB32);
        tela.fill(Qt::white);
        {
            QPainter p(&tela);
            Relatorio::pintaPagina(dg.parcial()[0], p, 96 / 25.4);
        }
        primeira.push_back(t.nsecsElapsed() / 1e6);
        Relatorio::gravaPdf(dg.termina(), pasta.filePath(QStringLiteral("rpa.pdf")));
        pdf.push_back(t.nsecsElapsed() / 1e6);
        paginas = dg.documento().quantidade();
        QElapsedTimer r;
        r.start();
        const QList<Frete::Recibo> lidos = Frete::Recibos(f);
        todos.push_back(r.nsecsElapsed() / 1e6);
    }
    std::printf("RPA de 300 proprietários do mês (%d páginas): primeira página lida, diagramada e pintada em %.0f ms (meta 1 s); PDF inteiro "
                "em %.0f ms (meta 3 s); só a leitura de todos os recibos %.0f ms (medianas de 3)\n",
                paginas, mediana(primeira), mediana(pdf), mediana(todos));
    return 0;
}
