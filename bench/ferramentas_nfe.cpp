// The NF-e tool panel of "F10 - ADM" against the local tax-authority test service (mutual TLS), as
// the supervisor meets it in a program just started: the panel opened, then each service button
// once, the first one ("Criar e Enviar": the sample composed, signed, checked against the schema,
// sent, its receipt queried and its DANFE printed) with nothing of the panel loaded before. Then
// the panel closed and opened again, and its first button timed once more. Goal: each operation
// ≤ 300 ms.
//
// The test service stands for the authority's servers: its own first-request work (compiling the
// schemas it checks the requests against) is done before the clock starts, since a real authority
// does not do it for our call. Nothing of the panel's side is loaded by that.
//   bench_ferramentas_nfe
#include "platform/security/XmlSeguro.h"
#include "pos/formPrincipal.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/pos/comum/AmbienteNFCe.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

namespace {

struct Medida {
    const char* botao;
    QStringList entradas;
};

// The value after "label: " on the last line of "Dados" that begins with it.
QString dado(Tela& f, const QString& rotulo)
{
    const QStringList l = f.widget<QPlainTextEdit>(QStringLiteral("memoDados"))->toPlainText().split(QLatin1Char('\n'));
    for (int i = l.size() - 1; i >= 0; --i)
        if (l[i].startsWith(rotulo)) return l[i].mid(rotulo.size());
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteNFCe a;
    const auto poe = [&a](const char* chave, const QString& valor) { a.mudaConfiguracao(QLatin1String(chave), valor); };
    poe("Emitente/CNPJ", QString::fromLatin1(PkiTeste::kCnpjEmpresa));
    poe("Emitente/IE", QStringLiteral("110042490114"));
    poe("Emitente/RazaoSocial", QStringLiteral("LOJA MODELO LTDA"));
    poe("Emitente/Fantasia", QStringLiteral("Loja Modelo"));
    poe("Emitente/Logradouro", QStringLiteral("Rua Augusta"));
    poe("Emitente/Numero", QStringLiteral("100"));
    poe("Emitente/Bairro", QStringLiteral("Consolacao"));
    poe("Emitente/CEP", QStringLiteral("01305000"));
    poe("Emitente/CodCidade", QStringLiteral("3550308"));
    poe("Emitente/Cidade", QStringLiteral("Sao Paulo"));
    poe("Emitente/UF", QStringLiteral("SP"));

    // The service's own schemas (not the ones the panel checks documents with).
    for (const char* s : {"enviNFe_v4.00.xsd", "consReciNFe_v4.00.xsd", "consSitNFe_v4.00.xsd", "inutNFe_v4.00.xsd", "consCad_v2.00.xsd",
                          "distDFeInt_v1.01.xsd", "envCCe_v1.00.xsd", "envEventoCancNFe_v1.00.xsd", "envConfRecebto_v1.00.xsd"}) {
        QString erro;
        XmlSeguro::validaSchema(QByteArray("<x/>"), QStringLiteral(BALCORA_SCHEMAS "/") + QLatin1String(s), erro);
    }

    auto tela = a.abreTelaComStatus();
    const QString cnpj = QString::fromLatin1(PkiTeste::kCnpjEmpresa);
    int falhas = 0;
    QElapsedTimer relogio;
    const auto painel = [&](const std::function<void(Tela&)>& passos) {
        a.dialogos.naJanela(Tela::roteiro([&, passos](Tela& f) {
            std::printf("  painel aberto: %.0f ms\n", relogio.nsecsElapsed() / 1e6);
            passos(f);
            f.tecla(Qt::Key_Escape);
        }));
        relogio.start();
        tela->sButton2->click();
    };
    const auto mede = [&](Tela& f, const char* botao, const QStringList& entradas) {
        for (const QString& e : entradas) a.dialogos.digita(e);
        QElapsedTimer t;
        t.start();
        f.clica(QLatin1String(botao));
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("  %-26s %6.0f ms%s\n", botao, ms, ms > 300 ? "  (acima da meta)" : "");
        return ms;
    };

    std::printf("Painel NF-e contra o serviço de teste local (meta: <= 300 ms por operação)\n");
    painel([&](Tela& f) {
        mede(f, "btnCriarEnviar", {QStringLiteral("15"), QStringLiteral("7")});
        if (dado(f, QStringLiteral("cStat: ")) != QLatin1String("100")) ++falhas;
        mede(f, "btnCriarEnviar", {QStringLiteral("16"), QStringLiteral("8")});
        const QString recibo = dado(f, QStringLiteral("Recibo: "));
        const QString protocolo = dado(f, QStringLiteral("Protocolo: "));
        const QString chave = f.widget<QPlainTextEdit>(QStringLiteral("memoRespWS"))->toPlainText().section(QStringLiteral("<chNFe>"), 1).left(44);
        mede(f, "btnConsultarChave", {chave});
        mede(f, "btnConsultarRecibo", {recibo});
        mede(f, "btnConsCad", {QStringLiteral("SP"), QStringLiteral("529.982.247-25")});
        mede(f, "btnInutilizar", {QStringLiteral("26"), QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("110"),
                                  QStringLiteral("Numeracao pulada por falha no sistema")});
        mede(f, "btnCartaCorrecao", {chave, QStringLiteral("1"), cnpj, QStringLiteral("1"),
                                     QStringLiteral("Correcao do endereco de entrega do destinatario")});
        mede(f, "btnCancelarChave", {chave, QStringLiteral("2"), cnpj, protocolo, QStringLiteral("Cancelamento por erro de digitacao")});
        mede(f, "btnManifDestConfirmacao", {chave, QStringLiteral("3"), cnpj});
        mede(f, "btnDistribuicaoDFe", {QStringLiteral("35"), cnpj, QStringLiteral("0"), QString()});
    });
    std::printf("Painel aberto de novo:\n");
    painel([&](Tela& f) {
        mede(f, "btnCriarEnviar", {QStringLiteral("17"), QStringLiteral("9")});
        if (dado(f, QStringLiteral("cStat: ")) != QLatin1String("100")) ++falhas;
    });
    if (!a.servico.rejeicoes().isEmpty()) {
        std::printf("ERRO: rejeições do serviço: %s\n", qPrintable(a.servico.rejeicoes().join(QLatin1Char('|'))));
        return 1;
    }
    return falhas == 0 ? 0 : 2;
}
