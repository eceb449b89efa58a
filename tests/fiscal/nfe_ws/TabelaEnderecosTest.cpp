// The built-in web-service address table against the authorities' published lists (the project's
// copy in dados/: authorizer per state and model, each service's address per environment, and the
// NFC-e QR-code and consultation addresses), through the engine's own look-ups.
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "tests/fiscal/nfe/Amostras.h"
#include "tests/fiscal/nfe_ws/Ambiente.h"

#include <QFile>
#include <QHash>

using namespace nfe;

namespace {

const char* const kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

QList<QStringList> leCsv(const QString& nome)
{
    QFile f(QStringLiteral(BALCORA_FONTES "/tests/fiscal/nfe_ws/dados/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    QList<QStringList> linhas;
    f.readLine(); // titles
    while (!f.atEnd()) {
        const QString l = QString::fromUtf8(f.readLine()).trimmed();
        if (!l.isEmpty())
            linhas.append(l.split(QLatin1Char(',')));
    }
    return linhas;
}

struct ListaPublicada {
    QHash<QString, QString> autorizador; // "55/BA" → "BA", "SVRS", ...
    QHash<QString, QString> url;         // "55/SVRS/2/NfeAutorizacao" → address
    QHash<QString, QStringList> nfce;    // "BA/1" → {QR code, consultation}

    ListaPublicada()
    {
        for (const QStringList& c : leCsv(QStringLiteral("autorizadores.csv")))
            autorizador[c[0] + QLatin1Char('/') + c[1]] = c[2];
        for (const QStringList& c : leCsv(QStringLiteral("servicos.csv")))
            url[c[0] + QLatin1Char('/') + c[1] + QLatin1Char('/') + c[2] + QLatin1Char('/') + c[3]] = c[6];
        for (const QStringList& c : leCsv(QStringLiteral("enderecos-nfce.csv")))
            nfce[c[0] + QLatin1Char('/') + c[1]] = {c[2], c[3]};
    }
};

QString prefixo(const QString& modelo) { return modelo == QLatin1String("55") ? QStringLiteral("NFe") : QStringLiteral("NFCe"); }

// The address the engine finds, or "erro: " and the message when the look-up refuses.
QString enderecoDoMotor(TFisNFe& m, const QString& modelo, const QString& autoridade, const QString& amb, TServicoNFe servico)
{
    double v = 4.00;
    QString url, wsdl, acao;
    try {
        m.LocalizarServico(prefixo(modelo), autoridade, amb == QLatin1String("1") ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao,
                           ServicoNFeParaTexto(servico), v, url, wsdl, acao);
    } catch (const EFisDFeException& e) {
        return QStringLiteral("erro: ") + e.Mensagem();
    }
    return url;
}

} // namespace

TEST(TabelaServicos, CadaServicoChamadoTemOEnderecoDoAutorizadorPublicado)
{
    const ListaPublicada lista;
    ASSERT_EQ(lista.nfce.size(), 54);
    TFisNFe m;
    m.Configuracoes().Arquivos().SetPathSchemas(QStringLiteral(BALCORA_SCHEMAS));

    using S = TServicoNFe;
    // Engine service → name in the published list; the services each model's documents reach at
    // the state's authorizer.
    const QList<QPair<S, QString>> doEstado = {
        {S::srvNfeStatusServico, QStringLiteral("NfeStatusServico")}, {S::srvNfeAutorizacao, QStringLiteral("NfeAutorizacao")},
        {S::srvNfeRetAutorizacao, QStringLiteral("NfeRetAutorizacao")}, {S::srvNfeConsultaProtocolo, QStringLiteral("NfeConsultaProtocolo")},
        {S::srvNfeInutilizacao, QStringLiteral("NfeInutilizacao")}, {S::srvRecepcaoEvento, QStringLiteral("RecepcaoEvento")},
        {S::srvNfeConsultaCadastro, QStringLiteral("NfeConsultaCadastro")}, {S::srvAdministrarCSCNFCe, QStringLiteral("CscNFCe")},
        {S::srvEventoEPEC, QStringLiteral("RecepcaoEPEC")}};
    int conferidos = 0, ausentes = 0;
    auto confere = [&](const QString& modelo, const QString& autoridade, const QString& autorizador, const QString& amb, S servico,
                       const QString& nome) {
        // The national environment is one for both models; the list gives it under model 55.
        const QString modeloLista = autorizador == QLatin1String("AN") ? QStringLiteral("55") : modelo;
        const QString publicado = lista.url.value(modeloLista + QLatin1Char('/') + autorizador + QLatin1Char('/') + amb + QLatin1Char('/') + nome);
        const QString motor = enderecoDoMotor(m, modelo, autoridade, amb, servico);
        if (publicado.isEmpty()) {
            // A service the authorizer does not offer is refused, never sent to another authority.
            EXPECT_TRUE(motor.startsWith(QLatin1String("erro: "))) << qPrintable(modelo + autoridade + amb + nome + QLatin1Char(' ') + motor);
            ++ausentes;
        } else {
            EXPECT_EQ(motor, publicado) << qPrintable(modelo + QLatin1Char(' ') + autoridade + QLatin1Char(' ') + amb + QLatin1Char(' ') + nome);
            ++conferidos;
        }
    };
    for (const QString& modelo : {QStringLiteral("55"), QStringLiteral("65")})
        for (const char* uf : kUFs)
            for (const QString& amb : {QStringLiteral("1"), QStringLiteral("2")}) {
                const QString autorizador = lista.autorizador.value(modelo + QLatin1Char('/') + QLatin1String(uf));
                ASSERT_FALSE(autorizador.isEmpty()) << modelo.toStdString() << uf;
                for (const auto& [servico, nome] : doEstado)
                    confere(modelo, QLatin1String(uf), autorizador, amb, servico, nome);
                // Events of the national environment and the distribution of documents.
                confere(modelo, QStringLiteral("AN"), QStringLiteral("AN"), amb, S::srvRecepcaoEventoAN, QStringLiteral("RecepcaoEvento"));
                if (modelo == QLatin1String("55")) {
                    confere(modelo, QStringLiteral("AN"), QStringLiteral("AN"), amb, S::srvNFeDistribuicaoDFe, QStringLiteral("NfeDistribuicaoDFe"));
                    // Contingency services.
                    for (const auto& [autoridade, publicado] : {QPair<QString, QString>{QStringLiteral("SVC-AN"), QStringLiteral("SVCAN")},
                                                                 {QStringLiteral("SVC-RS"), QStringLiteral("SVCRS")}})
                        for (const auto& [servico, nome] : doEstado.mid(0, 6))
                            confere(modelo, autoridade, publicado, amb, servico, nome);
                }
            }
    // 27 states × 2 environments: 6 services each, the registration query where offered, the CSC
    // service of AM and GO, the EPEC of São Paulo's NFC-e, the national and contingency services.
    EXPECT_GT(conferidos, 700);
    EXPECT_GT(ausentes, 0);

    // NFC-e: the QR-code base and the consultation address of every state and environment.
    auto& g = m.Configuracoes().Geral();
    g.SetIdCSC(QStringLiteral("1"));
    g.SetCSC(QStringLiteral("CSC-DE-TESTE"));
    const QString chave = QStringLiteral("29240111222333000181650010000000011000000017");
    for (const char* uf : kUFs)
        for (const QString& amb : {QStringLiteral("1"), QStringLiteral("2")}) {
            const QStringList e = lista.nfce.value(QLatin1String(uf) + QLatin1Char('/') + amb);
            const TTipoAmbiente a = amb == QLatin1String("1") ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao;
            EXPECT_EQ(m.PegaURLConsultaNFCe(UFParaCUF(QLatin1String(uf)), a, 4.0), e.value(1)) << uf << amb.toStdString();
            const QString qr = m.MontaURLQRCode(UFParaCUF(QLatin1String(uf)), a, 4.0, QStringLiteral("abc="), Currency(0), Currency(10),
                                                EncodeDateTime(2024, 1, 10, 10, 0, 0), QString(), chave);
            EXPECT_TRUE(qr.startsWith(e.value(0) + QStringLiteral("?p=") + chave + QLatin1Char('|'))) << qr.toStdString();
        }
}

namespace {

// The test engine with the built-in table in place of the local service's.
struct MotorComTabelaEmbutida : MotorNFe {
    MotorComTabelaEmbutida()
    {
        auto& ws = motor.Configuracoes().WebServices();
        ws.Params.clear();
        ws.LerParams();
    }
};

} // namespace

TEST_F(MotorComTabelaEmbutida, NFCeDeCadaEstadoAssinadaComSeusEnderecosEValida)
{
    const ListaPublicada lista;
    for (const char* uf : kUFs)
        for (TTipoAmbiente a : {TTipoAmbiente::taProducao, TTipoAmbiente::taHomologacao}) {
            motor.NotasFiscais.Clear();
            motor.Configuracoes().WebServices().SetAmbiente(a);
            NotaFiscal& n = adicionaNFCe();
            const int cUF = UFParaCUF(QLatin1String(uf));
            n.NFe.ide.cUF = cUF;
            n.NFe.ide.tpAmb = a;
            n.NFe.ide.cMunFG = cUF * 100000 + 1;
            n.NFe.Emit.enderEmit.cMun = n.NFe.ide.cMunFG;
            n.NFe.Emit.enderEmit.UF = QLatin1String(uf);
            n.NFe.Emit.IE = QStringLiteral("ISENTO");
            ASSERT_TRUE(erroDe([&] { n.Assinar(); }).isEmpty()) << uf;
            const QStringList e = lista.nfce.value(QLatin1String(uf) + (a == TTipoAmbiente::taProducao ? QStringLiteral("/1") : QStringLiteral("/2")));
            EXPECT_TRUE(n.NFe.infNFeSupl.qrCode.startsWith(e.value(0) + QStringLiteral("?p=") + n.NumID())) << uf;
            EXPECT_EQ(n.NFe.infNFeSupl.urlChave, e.value(1)) << uf;
            EXPECT_TRUE(n.XMLAssinado.contains(QStringLiteral("<urlChave>") + e.value(1) + QStringLiteral("</urlChave>"))) << uf;
            EXPECT_TRUE(erroDe([&] { n.ValidaSchema(); }).isEmpty()) << uf << ' ' << n.ErroValidacaoCompleto.toStdString();
        }
}

TEST_F(MotorNFe, NFCeDeEstadoSemEnderecoNaTabelaNaoEAssinada)
{
    // The local service's table knows São Paulo only.
    NotaFiscal& n = adicionaNFCe();
    n.NFe.ide.cUF = 29;
    n.NFe.Emit.enderEmit.UF = QStringLiteral("BA");
    EXPECT_EQ(erroDe([&] { n.Assinar(); }),
              QStringLiteral("Endereço do QR Code da NFC-e não encontrado na tabela de serviços para a UF BA (homologação)."));
    EXPECT_TRUE(n.NFe.infNFeSupl.qrCode.isEmpty());
    EXPECT_TRUE(n.XMLAssinado.isEmpty());

    // A replacement table with the QR address but no consultation address.
    auto& ws = motor.Configuracoes().WebServices();
    ws.Params = QStringLiteral("[NFCe_BA_H]\nURL-QRCode=http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx\n").split(QLatin1Char('\n'));
    motor.LerServicos(false);
    EXPECT_EQ(erroDe([&] { n.Assinar(); }),
              QStringLiteral("Endereço de consulta da NFC-e não encontrado na tabela de serviços para a UF BA (homologação)."));
}
