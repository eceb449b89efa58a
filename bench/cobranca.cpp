// Bank files at volume: writes a 100,000-title Bradesco remittance to disk and reads a
// 100,000-line Bradesco return file from disk, line by line as the return window does. Beside
// each time, a plain-C reference on the same bytes (fwrite of the file; fgets of every line), the
// floor of what the disk and the C library cost.

#include "finance/cobranca/RemessaBradesco.h"
#include "finance/cobranca/Retorno.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

using namespace Cobranca;

namespace {

double segundos(const QElapsedTimer& r) { return r.nsecsElapsed() / 1e9; }
// Processor time since `inicio`: on a busy machine the wall time says little.
double cpu(std::clock_t inicio) { return double(std::clock() - inicio) / CLOCKS_PER_SEC; }

// The machine's load (1, 5 and 15 minutes, as /proc/loadavg), printed beside each figure.
const char* carga()
{
    static char texto[64];
    double c[3] = {};
    if (getloadavg(c, 3) != 3) return "carga ?";
    std::snprintf(texto, sizeof texto, "carga %.2f %.2f %.2f", c[0], c[1], c[2]);
    return texto;
}

// Plain C: the bytes written with one fwrite.
double gravaEmC(const QString& caminho, const QByteArray& bytes)
{
    QElapsedTimer r;
    r.start();
    FILE* f = std::fopen(QFile::encodeName(caminho).constData(), "wb");
    if (!f) return -1;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
    return segundos(r);
}

// Plain C: every line read with fgets, its first character looked at.
double leEmC(const QString& caminho, long& linhas)
{
    QElapsedTimer r;
    r.start();
    FILE* f = std::fopen(QFile::encodeName(caminho).constData(), "rb");
    if (!f) return -1;
    char linha[1024];
    linhas = 0;
    while (std::fgets(linha, sizeof linha, f))
        if (linha[0] == '1') ++linhas;
    std::fclose(f);
    return segundos(r);
}

} // namespace

int main(int argc, char** argv)
{
    constexpr int N = 100000;
    // "retorno": only the return file (to profile the reading alone).
    // "remessa": only the remittance (to profile the writing alone).
    const bool soRetorno = argc > 1 && std::string_view(argv[1]) == "retorno";
    const bool soRemessa = argc > 1 && std::string_view(argv[1]) == "remessa";
    std::vector<TituloLote> lote(soRetorno ? 0 : N);
    for (int i = 0; i < int(lote.size()); ++i) {
        TituloLote& t = lote[size_t(i)];
        t.idConta = i + 1;
        t.duplicata = QStringLiteral("%1-1").arg(i + 1, 6, 10, QLatin1Char('0'));
        t.dtEmissao = {2025, 3, 1};
        t.dtVencimento = QDate(2025, 3, 10).addDays(i % 60);
        t.valor = Currency::deCentavos(1000 + i);
        t.nome = QStringLiteral("Cliente de Exemplo Número %1").arg(i);
        t.pessoa = "F";
        t.cgcCpf = "12345678901";
        t.endereco = {"Rua das Acácias", 100 + i % 900, "Casa", "Centro", "São Paulo", "SP", "01001000", "", ""};
    }
    ParametrosBradesco p;
    p.numRemessa = 1; p.nossoNum = 1; p.convenio = "123"; p.empresa = "Empresa"; p.carteira = 9;
    p.agencia = "01234"; p.cc = "0012345"; p.digCc = "1"; p.juros = Taxa::deTexto("0,033");

    QTemporaryDir pasta;
    QElapsedTimer relogio;
    relogio.start();
    std::clock_t processador = std::clock();
    if (!soRetorno) {
        const Remessa r = GeraRemessaBradesco(p, lote, {"01", "", false, {2025, 3, 1}});
        gravaArquivos(r, pasta.path());
        const double remessa = segundos(relogio), remessaCpu = cpu(processador);
        const double remessaC = gravaEmC(pasta.filePath(QStringLiteral("referencia.REM")), r.arquivos[0].conteudo);
        std::printf("remessa Bradesco de %d títulos (%d registros, %.1f MB) gerada e gravada em %.3f s, CPU %.3f s "
                    "(referência em C, só a gravação dos mesmos bytes: %.3f s) [meta: CPU <= 1 s; %s]\n",
                    N, r.registros, r.arquivos[0].conteudo.size() / 1e6, remessa, remessaCpu, remessaC, carga());
    }

    if (soRemessa) return 0;
    QByteArray retorno = QByteArray(400, ' ').replace(0, 9, "02RETORNO").replace(76, 11, "237BRADESCO") + "\r\n";
    retorno.reserve(402 * (N + 2));
    QByteArray detalhe(400, ' ');
    detalhe.replace(0, 1, "1").replace(108, 2, "06").replace(318, 2, "00").replace(295, 6, "100325");
    for (int de : {176, 189, 215, 228, 241, 254, 267}) detalhe.replace(de - 1, 13, QByteArray(13, '0'));
    for (int i = 0; i < N - 2; ++i) {
        detalhe.replace(70, 12, QByteArray::number(i).rightJustified(12, '0'));
        detalhe.replace(253, 13, QByteArray::number(1000 + i).rightJustified(13, '0'));
        retorno += detalhe + "\r\n";
    }
    retorno += QByteArray(400, ' ').replace(0, 1, "9") + "\r\n";
    const QString caminhoRetorno = pasta.filePath(QStringLiteral("RETORNO.RET"));
    {
        QFile f(caminhoRetorno);
        if (!f.open(QIODevice::WriteOnly) || f.write(retorno) != retorno.size()) return 1;
    }
    retorno.clear();
    relogio.restart();
    processador = std::clock();
    QFile arquivo(caminhoRetorno);
    const std::vector<TituloRetorno> lidos = LeRetorno(LeiauteRetorno::Bradesco, arquivo);
    const double leitura = segundos(relogio), leituraCpu = cpu(processador);
    long linhasC = 0;
    const double leituraC = leEmC(caminhoRetorno, linhasC);
    std::printf("retorno Bradesco de %d linhas lido do disco em %.3f s, CPU %.3f s (%zu títulos) (referência em C, fgets "
                "das linhas: %.3f s, %ld títulos) [meta: CPU <= 0,3 s; %s]\n",
                N, leitura, leituraCpu, lidos.size(), leituraC, linhasC, carga());
    return 0;
}
