/*
 * Prepares the engine for the tests built on this fixture, adds sample notes to its list and reads
 * saved files back. The constructor points certificate, service addresses and folders at test
 * resources and also changes process-wide settings, which the destructor resets in part. The two
 * adding methods set the document model first, then append a note, fill it with sample data and
 * replace its number.
 */
#include "tests/fiscal/nfe_ws/Ambiente.h"

#include "fiscal/nfe/codes/TextoDataHora.h"
#include "platform/core/Espera.h"
#include "platform/security/CofreSegredos.h"
#include "tests/fiscal/nfe/Amostras.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QFile>

using namespace nfe;

MotorNFe::MotorNFe()
{
    CofreSegredos::defineArquivoChave(caminho(QStringLiteral("chave-segredos")));
    Espera::modoInstantaneo(true);
    amostras::fixaFusoHorario();
    const PkiTeste& pki = PkiTeste::instancia();
    auto& c = motor.Configuracoes();
    c.Certificados().SetArquivoPFX(pki.pfxEmpresa);
    c.Certificados().SetSenha(QString::fromLatin1(PkiTeste::kSenha));
    c.WebServices().SetUF(QStringLiteral("SP"));
    c.WebServices().SetAmbiente(TTipoAmbiente::taHomologacao);
    c.WebServices().SetPastaCertificadosCA(pki.pastaCA);
    c.WebServices().SetTimeOut(30000);   // generous: the machine may be busy
    c.WebServices().Params = servico.tabelaServicos().split(QLatin1Char('\n'));
    c.WebServices().TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    // Must follow the switch to manual mode, since an offset set in another mode is ignored.
    c.WebServices().TimeZoneConf.SetTimeZoneStr(QStringLiteral("-03:00"));
    c.Arquivos().SetPathSalvar(caminho(QStringLiteral("docs")));
    c.Arquivos().SetPathSchemas(QStringLiteral(BALCORA_SCHEMAS));
    c.Arquivos().SetIniServicos(caminho(QStringLiteral("nao-existe.ini")));
    c.Geral().SetIdCSC(QStringLiteral("1"));
    c.Geral().SetCSC(QLatin1String(ServicoSefaz::kCsc));
}

MotorNFe::~MotorNFe()
{
    // Instant waits and the key file are static settings that would outlive this object, and the
    // key file's folder is removed with the fixture.
    Espera::modoInstantaneo(false);
    CofreSegredos::defineArquivoChave(QString());
}

NotaFiscal& MotorNFe::adicionaNFCe(int numero)
{
    motor.Configuracoes().Geral().SetModeloDF(TModeloDF::moNFCe);
    NotaFiscal& n = motor.NotasFiscais.Add();
    amostras::nfceSimples(n.NFe);
    n.NFe.ide.nNF = numero;
    return n;
}

NotaFiscal& MotorNFe::adicionaNFe(int numero)
{
    motor.Configuracoes().Geral().SetModeloDF(TModeloDF::moNFe);
    NotaFiscal& n = motor.NotasFiscais.Add();
    amostras::nfeCompleta(n.NFe);
    n.NFe.ide.nNF = numero;
    return n;
}

QString LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
