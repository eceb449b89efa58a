// Bank files at volume: writes a 100,000-title Bradesco remittance to disk and reads a
// 100,000-line Bradesco return file. Prints the times.

#include "finance/cobranca/RemessaBradesco.h"
#include "finance/cobranca/Retorno.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace Cobranca;

int main()
{
    constexpr int N = 100000;
    std::vector<TituloLote> lote(N);
    for (int i = 0; i < N; ++i) {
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
    const Remessa r = GeraRemessaBradesco(p, lote, {"01", "", false, {2025, 3, 1}});
    gravaArquivos(r, pasta.path());
    std::printf("remessa Bradesco de %d títulos (%d registros, %.1f MB) gerada e gravada em %.3f s\n", N, r.registros,
                r.arquivos[0].conteudo.size() / 1e6, relogio.nsecsElapsed() / 1e9);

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
    relogio.restart();
    const std::vector<TituloRetorno> lidos = LeRetorno(LeiauteRetorno::Bradesco, retorno);
    std::printf("retorno Bradesco de %d linhas lido em %.3f s (%zu títulos)\n", N, relogio.nsecsElapsed() / 1e9, lidos.size());
    return 0;
}
