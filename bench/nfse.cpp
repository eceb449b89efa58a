// The NFS-e against the local HTTPS SOAP stand-in of the municipal service, on the embedded engine:
// one note's request with its answer stored (goal 200 ms), and the bank-return batch of 500 rows,
// each a service note written in its own transaction and sent (goal 15 s).
//   bench_nfse
#include "finance/formContaRetCob.h"
#include "fiscal/invoices/NFSe.h"
#include "platform/data/DataSet.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoNFSe.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    // Set before the QApplication is created, which is when Qt selects the platform. The window
    // used below then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // The text given to the local service is the same as the ES_SENHA_NFSE parameter set below, so
    // the two must be changed together.
    ServicoNFSe servico(QStringLiteral("segredo"));
    // Sets both how many rows are seeded and how many authorised notes the exit code expects.
    const int linhas = 500;
    // The emitter's CODIBGE is the same municipality code as the CODIGO_IBGE of the city inserted
    // next, where the clients also have their addresses.
    executaSql(db, QStringLiteral("INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, CNPJ, INSCMUNICIPAL, CODIBGE) "
                                  "VALUES (1, 'OFICINA', '11222333000181', '123456', 3170701)"));
    executaSql(db, QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (1, 'CIDADE', 'MG', '3170701')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (290, '5933', 'SERVICO')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS, CODPREFEITURA) VALUES (10, 'MANUTENCAO', 3, '1401')"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I); "
                                  "INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (:I, '52998224725'); "
                                  "INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, PRINCIPAL) "
                                  "VALUES (:I, :I, 'RUA A', 1, 1, 1); "
                                  "INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, VALOR, VALORPAGO, ABERTA) VALUES (:I, :I, 'R', 100, 100, 0); "
                                  "INSERT INTO CNT_RETORNO_COBRANCA (ID_RETORNO_COBRANCA, LEITURA, CODBANCO, NUMERO, VALORPAGO, ID_CONTA) "
                                  "VALUES (:I, 0, 1, :I, 100, :I); I = I + 1; END END")
                       .arg(linhas));
    for (auto [chave, valor] : {std::pair{"ES_SENHA_NFSE", "segredo"}, {"ES_AMBIENTE_ISS", "H"}})
        amb.sys.MudaValorParametro(QLatin1String(chave), QLatin1String(valor));
    // The host comes from the running service object, so this parameter can be set only after the
    // service exists and must be set before the first note is sent.
    amb.sys.MudaValorParametro(QStringLiteral("ES_HOST_NFSE_H"), servico.host());
    amb.sys.MudaValorParametro(QStringLiteral("ES_NFSE_PASTA_CA"), PkiTeste::instancia().pastaCA);
    // AbreLink gives access to the function that opens a link. An empty one is put in its place,
    // so the hundreds of notes issued here open nothing.
    NFSe::AbreLink() = [](const QUrl&) {};

    // The window is created after the rows and parameters are in place, and the bank is chosen
    // before the return rows are taken from it.
    TformContaRetCob janela;
    janela.cbBanco->setCurrentIndex(1);
    DataSet& ret = *janela.retorno();
    ret.First();
    QElapsedTimer t;
    t.start();
    // The callback reports progress at multiples of 100, so 500 rows print a handful of lines. The
    // little time this printing takes is part of the batch figure.
    const auto resultados = NFSe::GeraDoRetorno(janela, [](int feitas, int total) {
        if (feitas % 100 == 0) std::printf("  lote: %d de %d\n", feitas, total);
    });
    const qint64 lote = t.elapsed();
    int autorizadas = 0;
    for (const auto& r : resultados) autorizadas += r.autorizada ? 1 : 0;
    std::printf("lote do retorno: %d linhas, %d NFS-e autorizadas em %lld ms (meta 15000 ms)\n", int(resultados.size()), autorizadas, lote);

    // One note again through the window's path: request, answer, link stored.
    const int id = resultados.isEmpty() ? 0 : resultados.first().idMovimento;
    // The value -1 means that nothing has been measured yet, so the first time is taken whatever
    // it is, and later ones replace it when smaller. If the batch returned no result, id is 0, the
    // loop does not run and -1 is printed.
    qint64 melhor = -1;
    for (int i = 0; i < 20 && id > 0; ++i) {
        t.restart();
        NFSe::EmiteDaNota(id, QStringLiteral("TRIBUTADA NO PRESTADOR"));
        const qint64 ms = t.elapsed();
        if (melhor < 0 || ms < melhor) melhor = ms;
    }
    std::printf("uma NFS-e (requisição, resposta e link gravado): melhor de 20 = %lld ms (meta 200 ms)\n", melhor);
    // The parts of it: reading the note's data, and the exchange with the service alone.
    if (id > 0) {
        // Reading is timed by itself. The request is then assembled between the two measurements,
        // after the first is saved and before the clock restarts, so it counts in neither.
        t.restart();
        const NFSe::DadosServico d = NFSe::LeDados(id);
        const qint64 leitura = t.elapsed();
        const NFSe::Rps rps = NFSe::MontaRps(d, d.servico, QStringLiteral("tp"), QDate::currentDate());
        t.restart();
        // Sends the same request 20 times and prints the average in whole milliseconds, as the
        // division drops the fraction: 250 ms in total gives 12.
        for (int i = 0; i < 20; ++i) NFSe::GerarNota(rps);
        std::printf("  leitura dos dados: %lld ms; troca com o serviço: %lld ms em média\n", leitura, t.elapsed() / 20);
    }
    // The exit code reflects the batch's answers, not its speed: it is 0 when the authorised notes
    // equal the 500 seeded rows, even if a time goal was missed.
    return autorizadas == linhas ? 0 : 1;
}
