// The point-of-sale program at volume on the embedded engine, with 200,000 products (each with a
// barcode): the time from a barcode typed in the sale screen's product field (Enter, the lookup,
// Enter on its row, "Vender produto") to the line shown in the item grid; F8 on a 50-item sale
// (totals, closing date, stock update of its products); and the start-up from the connection to
// the sale screen shown. Goals: barcode to line ≤ 30 ms; F8 ≤ 300 ms; start-up ≤ 2 s.
//   bench_ecf          (BENCH_PRODUTOS, BENCH_ITENS, BENCH_VENDAS change the volume, e.g. for a profile)
#include "framework/Inicializacao.h"
#include "framework/dmSYS.h"
#include "pos/InicializacaoECF.h"
#include "pos/formPrincipal.h"
#include "tests/pos/comum/AmbienteECF.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <ctime>

namespace {

const int Produtos = qEnvironmentVariableIntValue("BENCH_PRODUTOS") > 0 ? qEnvironmentVariableIntValue("BENCH_PRODUTOS") : 200000;

void preenche(QSqlDatabase& db)
{
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 100001; BEGIN WHILE (I < 100001 + %1) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, SALDO, CODCST, CODALIQUOTA) "
        "VALUES (:I, DECODE(MOD(:I, 5), 0, 'PARAFUSO ', 1, 'PORCA ', 2, 'CANETA ', 3, 'CADERNO ', 'CABO ') || :I, "
        "MOD(:I, 1000) + 0.99, 0, 1, 100, DECODE(MOD(:I, 3), 0, '060', 1, '102', '040'), 1); "
        "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
        "VALUES (:I, :I, 1, '789' || LPAD(:I, 10, '0')); "
        "I = I + 1; END END").arg(Produtos));
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_EST_CODIGOMERC_TIPO_CODIGO"));
}

QString codigo(int id) { return QStringLiteral("789") + QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0')); }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteECF a;
    QElapsedTimer t;
    t.start();
    preenche(a.db());
    std::printf("Carga: %d mercadorias com código de barras em %.1f s\n", Produtos, t.elapsed() / 1000.0);
    a.parametro(QStringLiteral("VE_PRECO_VRAPIDA"), QStringLiteral("SIM"));

    auto tela = a.abreTela();
    Tela s(tela.get());
    s.clica(QStringLiteral("rbBuscarCodigo"));
    auto* aleatorio = QRandomGenerator::global();
    const int Itens = qEnvironmentVariableIntValue("BENCH_ITENS") > 0 ? qEnvironmentVariableIntValue("BENCH_ITENS") : 200;
    auto vende = [&](int id) {
        a.dialogos.naJanela(Tela::roteiro([](Tela& c) {
            c.foca(QStringLiteral("dbGridConsultaPadrao"));
            c.tecla(Qt::Key_Return);
        }));
        s.digita(QStringLiteral("editBuscaProduto"), codigo(id));
        s.tecla(Qt::Key_Return);
        s.tecla(Qt::Key_Return);   // Enter in the quantity: the item is confirmed
    };
    vende(100001);   // first use: prepared statements, fonts
    double pior = 0, soma = 0;
    const std::clock_t processador = std::clock();
    for (int i = 0; i < Itens; ++i) {
        const int id = 100001 + int(aleatorio->bounded(Produtos));
        QElapsedTimer u;
        u.start();
        vende(id);
        const double ms = u.nsecsElapsed() / 1e6;
        soma += ms;
        pior = std::max(pior, ms);
        if (s.linhas(QStringLiteral("dbGridItens")) != i + 2) {
            std::printf("ERRO: linha não apareceu (%d)\n", i);
            return 1;
        }
    }
    const double processadorPorLinha = double(std::clock() - processador) * 1000.0 / CLOCKS_PER_SEC / Itens;
    std::printf("Código de barras digitado até a linha na grade: média %.1f ms, pior %.1f ms, processador %.1f ms por linha "
                "(%d itens; meta 30 ms)\n",
                soma / Itens, pior, processadorPorLinha, Itens);
    s.clica(QStringLiteral("Cancelar cupom"));

    // F8 on 50-item sales.
    const int Vendas = qEnvironmentVariableIsSet("BENCH_VENDAS") ? qEnvironmentVariableIntValue("BENCH_VENDAS") : 5;
    double somaF8 = 0, piorF8 = 0;
    for (int v = 0; v < Vendas; ++v) {
        for (int i = 0; i < 50; ++i) vende(100001 + int(aleatorio->bounded(Produtos)));
        a.dialogos.naJanela([](QDialog& j) {
            for (int i = 0; i < 1000 && j.isVisible() && j.result() == QDialog::Rejected; ++i) QTest::qWait(1);
            return j.result();
        });
        QElapsedTimer u;
        u.start();
        s.tecla(Qt::Key_F8);
        // The stock window waits 100 ms for its timer before working: that pause is not the sale's.
        const double ms = u.nsecsElapsed() / 1e6 - 100;
        if (s.linhas(QStringLiteral("dbGridItens")) != 0) {
            std::printf("ERRO: a venda não foi concluída pelo F8\n");
            return 1;
        }
        somaF8 += ms;
        piorF8 = std::max(piorF8, ms);
    }
    if (Vendas > 0)
        std::printf("F8 numa venda de 50 itens (sem a pausa de 100 ms da janela de estoque): média %.1f ms, pior %.1f ms "
                "(meta 300 ms)\n",
                somaF8 / Vendas, piorF8);
    tela.reset();

    // Start-up: connection (cvc.ini), version check, data module, sale screen shown with its defaults.
    QFile cvc(Ecf::ArquivoCvc());
    cvc.open(QIODevice::WriteOnly);
    cvc.write("Database=" + a.banco.local().texto().toUtf8() + "\n");
    cvc.close();
    QElapsedTimer u;
    u.start();
    TdmSYS sys;
    QString erro;
    if (!Ecf::ConectaECF(sys, &erro)) {
        std::printf("ERRO: %s\n", qPrintable(erro));
        return 1;
    }
    if (!Inicializacao::ConfereVersaoDoBanco(sys)) return 1;
    Ecf::TdmECF2 modulo;
    Ecf::TformPrincipal inicial;
    inicial.DefineOperador(a.operador, QStringLiteral("CAIXA"));
    inicial.show();
    QApplication::processEvents();
    std::printf("Início até a tela de venda: %.0f ms (meta 2000 ms)\n", u.nsecsElapsed() / 1e6);
    return 0;
}
