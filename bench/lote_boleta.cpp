// The slip lot on the embedded engine at volume: a Bradesco remittance of 10,000 titles written
// from the database (our-numbers and counters stored; goal 5 s), 1,000 Bradesco slips laid out
// and written to PDF (goal 10 s), and a 10,000-line Bradesco return read, matched and settled
// with its cash entries (goal 30 s). Prints the figures. Stopping it (Ctrl+C, a time limit) makes
// the embedded engine close its connection: the step in progress then fails with "connection
// shutdown".
//   bench_lote_boleta [pdf | retorno]
#include "finance/BoletoImpresso.h"
#include "finance/LoteBoleta.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "platform/report/Pintura.h"
#include "platform/windows/Caminhos.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

QByteArray campo(QByteArray linha, int de, const QByteArray& v)
{
    linha.replace(de - 1, v.size(), v);
    return linha;
}

// Processor time of the program and its embedded engine (every thread): the figure a busy
// machine does not inflate.
double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray numero(int64_t v, int largura) { return QByteArray::number(qlonglong(v)).rightJustified(largura, '0'); }

// A Bradesco CNAB 400 return of the given our-numbers, each paid in full (values in cents).
QByteArray retorno(const QList<QPair<QString, int64_t>>& pagos)
{
    QByteArray a;
    QByteArray h(400, ' ');
    h = campo(h, 1, "02RETORNO01COBRANCA");
    h = campo(h, 77, "237BRADESCO");
    h = campo(h, 95, "120624");
    h = campo(h, 395, "000001");
    a += h + "\r\n";
    int seq = 2;
    for (const auto& [nn, centavos] : pagos) {
        QByteArray d(400, ' ');
        d = campo(d, 1, "102112223330001810000090123400123456");
        d = campo(d, 38, "000123-1");
        d = campo(d, 63, "00000000");
        d = campo(d, 71, nn.toLatin1() + "0");
        d = campo(d, 83, QByteArray(22, '0'));
        d = campo(d, 106, "009");
        d = campo(d, 109, "06120624000123-1");
        d = campo(d, 127, nn.toLatin1() + "0" + "        ");
        d = campo(d, 147, "100624");
        d = campo(d, 153, numero(centavos, 13));
        d = campo(d, 166, "23701234");
        for (int p : {176, 189, 202, 215, 228, 241, 267, 280}) d = campo(d, p, numero(0, 13));
        d = campo(d, 254, numero(centavos, 13));
        d = campo(d, 296, "130624001");
        d = campo(d, 319, "00");
        d = campo(d, 395, numero(seq++, 6));
        a += d + "\r\n";
    }
    QByteArray t(400, ' ');
    t = campo(t, 1, "9201");
    t = campo(t, 395, numero(seq, 6));
    return a + t + "\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Figures appear as each step ends, even when the run is stopped later.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "pdf" or "retorno": only that step (after the remittance, which gives the our-numbers).
    const QByteArray somente = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    QTemporaryDir pasta;
    Caminhos::defineRaizDados(pasta.path());
    for (auto [k, v] : {std::pair{"BD_BANCO", "30"}, {"BD_NUMREMESSA", "1"}, {"BD_NOSSONUM", "1"}, {"BD_CONVENIO", "4455667"},
                        {"BD_EMPRESA", "COMERCIO EXEMPLO"}, {"BD_CARTEIRA", "9"}, {"BD_AGENCIA", "01234"}, {"BD_CC", "0012345"},
                        {"BD_DIGCC", "6"}, {"BD_CXA_COBRANCA", "1"}, {"BD_HIS_COBRANCA", "COBRANCA BRADESCO"}})
        amb.sys.MudaValorParametro(QLatin1String(k), QLatin1String(v));
    executaSql(db, QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (30, 'BRADESCO')"));
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME) VALUES (1, 'COBRANCA')"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I); "
                                  "INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (:I, '52998224725'); I = I + 1; END END"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10000) DO BEGIN "
                                  "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, CATEGORIA, DOCORIGINAL, DUPLICATA, "
                                  "DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA, CODBANCO) VALUES (:I, :I, MOD(:I, 1000) + 1, 'R', 'C', :I, :I || '-01', "
                                  "CURRENT_DATE, DATEADD(30 + MOD(:I, 60) DAY TO CURRENT_DATE), 100 + MOD(:I, 50), 1, 30); "
                                  "INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1) VALUES (:I, 'NAO RECEBER APOS O VENCIMENTO'); "
                                  "I = I + 1; END END"));

    QElapsedTimer t;
    t.start();
    double c = cpu();
    LoteBoleta::OpcoesRemessa o;
    o.banco = LoteBoleta::Bradesco;
    o.condicao = {30, 0, false, false, 0};
    o.sequenciaBradesco = QStringLiteral("01");
    const LoteBoleta::ResultadoRemessa r = LoteBoleta::GeraRemessa(o);
    std::printf("Remessa Bradesco do lote: %d títulos em %.2f s (meta 5 s; processador %.2f s)\n", r.titulos, t.nsecsElapsed() / 1e9, cpu() - c);

    if (somente.isEmpty() || somente == "pdf") {
        QList<int> mil;
        for (int i = 1; i <= 1000; ++i) mil << i;
        t.restart();
        c = cpu();
        const Relatorio::Documento d = BoletoImpresso::Boletos(LoteBoleta::Bradesco, mil);
        Relatorio::gravaPdf(d, pasta.filePath(QStringLiteral("boletos.pdf")));
        std::printf("1.000 boletas Bradesco em PDF: %zu páginas em %.2f s (meta 10 s; processador %.2f s)\n", d.paginas.size(),
                    t.nsecsElapsed() / 1e9, cpu() - c);
        if (!somente.isEmpty()) return 0;
    }

    QList<QPair<QString, int64_t>> pagos;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT NOSSONUMERO, CAST(VALOR * 100 AS BIGINT) FROM CNT_CONTA ORDER BY ID_CONTA"));
    while (q.next()) pagos.append({q.value(0).toString().trimmed(), q.value(1).toLongLong()});
    const QByteArray arquivo = retorno(pagos);
    t.restart();
    c = cpu();
    const int n = LoteBoleta::ImportaRetorno(Cobranca::LeiauteRetorno::Bradesco, arquivo).titulos;
    const double leitura = t.nsecsElapsed() / 1e9;
    QList<int> ids;
    q.exec(QStringLiteral("SELECT ID_RETORNO_COBRANCA FROM CNT_RETORNO_COBRANCA ORDER BY ID_RETORNO_COBRANCA"));
    while (q.next()) ids << q.value(0).toInt();
    const LoteBoleta::ResultadoTratamento b = LoteBoleta::TrataRetorno(Cobranca::LeiauteRetorno::Bradesco, ids);
    std::printf("Retorno de %d linhas lido e localizado em %.2f s; %d baixas com lançamento de caixa; total %.2f s (meta 30 s; processador %.2f s)\n",
                n, leitura, b.baixados, t.nsecsElapsed() / 1e9, cpu() - c);
    Caminhos::defineRaizDados(QString());
    return 0;
}
