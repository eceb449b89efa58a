/*
 * Extends the general and file settings with the values specific to NFe and NFCe documents, and
 * builds the settings tree that holds both extended parts. Copying, saving and loading each run
 * the base class step first and then handle the fields added here. Saving and loading share one
 * INI group, named by the owner's SessaoIni, so the owner must exist and its session name must be
 * set before either runs. The folder methods choose the base folder and literal for each kind of
 * document and leave the path rules to GetPath.
 */
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/config/ConfiguracoesNFe.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "platform/security/CofreSegredos.h"

#include <QDir>
#include <QSettings>

namespace nfe {

// Normalises the identifier to at least six digits: " 12 " becomes "000012", while 1234567 keeps
// its seven digits. Text that is not a number, including an empty one, becomes "000000".
void TGeralConfNFe::SetIdCSC(const QString& v)
{
    bool ok = false;
    const qint64 n = v.trimmed().toLongLong(&ok);
    m_idCSC = QStringLiteral("%1").arg(ok ? n : 0, 6, 10, QLatin1Char('0'));
}

void TGeralConfNFe::CopiarDe(const TGeralConf& o)
{
    TGeralConf::CopiarDe(o);
    // The source arrives as the base type, so the extra fields are copied only when it really is
    // of this class; otherwise they keep their present values.
    if (auto* n = dynamic_cast<const TGeralConfNFe*>(&o)) {
        m_modelo = n->m_modelo;
        VersaoDF = n->VersaoDF;
        AtualizarXMLCancelado = n->AtualizarXMLCancelado;
        m_idCSC = n->m_idCSC;
        m_csc = n->m_csc;
        VersaoQRCode = n->VersaoQRCode;
        CamposFatObrigatorios = n->CamposFatObrigatorios;
        ForcarGerarTagRejeicao938 = n->ForcarGerarTagRejeicao938;
    }
}

void TGeralConfNFe::GravarIni(QSettings& ini) const
{
    TGeralConf::GravarIni(ini);
    // QSettings groups nest, so this one is opened only after the base call has returned, and
    // endGroup must balance it.
    ini.beginGroup(m_dono->SessaoIni);
    ini.setValue(QStringLiteral("ModeloDF"), int(m_modelo));
    ini.setValue(QStringLiteral("VersaoDF"), int(VersaoDF));
    ini.setValue(QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado ? 1 : 0);
    ini.setValue(QStringLiteral("IdCSC"), m_idCSC);
    // The CSC is a secret of the taxpayer: encrypted like the certificate's password.
    GravaSegredo(ini, QStringLiteral("CSC"), m_csc.toUtf8());
    ini.setValue(QStringLiteral("VersaoQRCode"), int(VersaoQRCode));
    ini.setValue(QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios ? 1 : 0);
    // This key differs from the field's name; LerIni looks up the same text, so change both
    // together or stored values are lost.
    ini.setValue(QStringLiteral("TagNT2018005"), int(ForcarGerarTagRejeicao938));
    ini.endGroup();
}

void TGeralConfNFe::LerIni(QSettings& ini)
{
    TGeralConf::LerIni(ini);
    ini.beginGroup(m_dono->SessaoIni);
    // Each read passes the current value as the default, so a key absent from the file leaves its
    // setting as it was.
    SetModeloDF(TModeloDF(ini.value(QStringLiteral("ModeloDF"), int(m_modelo)).toInt()));
    VersaoDF = TVersaoDF(ini.value(QStringLiteral("VersaoDF"), int(VersaoDF)).toInt());
    AtualizarXMLCancelado = ini.value(QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado).toBool();
    // Going through the setter pads hand-typed values too: "7" in the file is held as "000007".
    SetIdCSC(ini.value(QStringLiteral("IdCSC"), m_idCSC).toString());
    SetCSC(QString::fromUtf8(LeSegredo(ini, QStringLiteral("CSC"), m_csc.toUtf8())));
    VersaoQRCode = TVersaoQrCode(ini.value(QStringLiteral("VersaoQRCode"), int(VersaoQRCode)).toInt());
    CamposFatObrigatorios = ini.value(QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios).toBool();
    ForcarGerarTagRejeicao938 = TForcarGeracaoTag(ini.value(QStringLiteral("TagNT2018005"), int(ForcarGerarTagRejeicao938)).toInt());
    ini.endGroup();
}

QString TArquivosConfNFe::GetPathNFe(const QString& cnpj, const QString& ie, int modelo, TDateTime data)
{
    // Model 65 gives "NFCe" and others, such as 55, give "NFe". Model 0 means unspecified: the
    // owner component's prefix is used, or "NFe" when there is no owner.
    QString nome = modelo == 65 ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    if (modelo == 0)
        nome = m_dono && m_dono->Dono() ? m_dono->Dono()->PrefixoModelo() : QStringLiteral("NFe");
    // The same name serves as both the literal and the model argument of GetPath.
    return GetPath(PathNFe, nome, cnpj, ie, data, nome);
}

QString TArquivosConfNFe::GetPathInu(const QString& cnpj, const QString& ie)
{
    // The zero date and empty model equal GetPath's own defaults.
    return GetPath(PathInu, QStringLiteral("Inu"), cnpj, ie, 0, QString());
}

QString TArquivosConfNFe::GetPathEvento(TTipoEvento tipo, const QString& cnpj, const QString& ie, TDateTime data)
{
    QString dir = GetPath(PathEvento, QStringLiteral("Evento"), cnpj, ie, data, QString());
    if (AdicionarLiteral) {
        const QString lit = TipoEventoParaLiteral(tipo);
        if (!lit.isEmpty())
            dir += QLatin1Char('/') + lit;
    }
    // GetPath ran before the event literal was appended, so the longer path needs its own creation
    // step; mkpath accepts a folder that already exists.
    QDir().mkpath(dir);
    return dir;
}

void TArquivosConfNFe::CopiarDe(const TArquivosConf& o)
{
    TArquivosConf::CopiarDe(o);
    if (auto* n = dynamic_cast<const TArquivosConfNFe*>(&o)) {
        EmissaoPathNFe = n->EmissaoPathNFe;
        SalvarEvento = n->SalvarEvento;
        SalvarApenasNFeProcessadas = n->SalvarApenasNFeProcessadas;
        NormatizarMunicipios = n->NormatizarMunicipios;
        PathNFe = n->PathNFe;
        PathInu = n->PathInu;
        PathEvento = n->PathEvento;
        PathArquivoMunicipios = n->PathArquivoMunicipios;
    }
}

void TArquivosConfNFe::GravarIni(QSettings& ini) const
{
    TArquivosConf::GravarIni(ini);
    ini.beginGroup(m_dono->SessaoIni);
    // Flags are stored as 1 or 0, which toBool in LerIni turns back into true or false.
    ini.setValue(QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe ? 1 : 0);
    ini.setValue(QStringLiteral("SalvarEvento"), SalvarEvento ? 1 : 0);
    ini.setValue(QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas ? 1 : 0);
    ini.setValue(QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios ? 1 : 0);
    ini.setValue(QStringLiteral("PathNFe"), PathNFe);
    ini.setValue(QStringLiteral("PathInu"), PathInu);
    ini.setValue(QStringLiteral("PathEvento"), PathEvento);
    ini.setValue(QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
    ini.endGroup();
}

void TArquivosConfNFe::LerIni(QSettings& ini)
{
    TArquivosConf::LerIni(ini);
    ini.beginGroup(m_dono->SessaoIni);
    EmissaoPathNFe = ini.value(QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe).toBool();
    SalvarEvento = ini.value(QStringLiteral("SalvarEvento"), SalvarEvento).toBool();
    SalvarApenasNFeProcessadas = ini.value(QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas).toBool();
    NormatizarMunicipios = ini.value(QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios).toBool();
    PathNFe = ini.value(QStringLiteral("PathNFe"), PathNFe).toString();
    PathInu = ini.value(QStringLiteral("PathInu"), PathInu).toString();
    PathEvento = ini.value(QStringLiteral("PathEvento"), PathEvento).toString();
    PathArquivoMunicipios = ini.value(QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios).toString();
    ini.endGroup();
}

// Both parts receive this before the base class is constructed, so their constructors may keep the
// pointer but must not use the object through it.
TConfiguracoesNFe::TConfiguracoesNFe(TConfiguracoesDono* dono)
    : TConfiguracoes(dono, std::make_unique<TGeralConfNFe>(this), std::make_unique<TArquivosConfNFe>(this))
{
    // Names the INI group for all the reads and writes above; with another name, settings saved
    // under "NFe" would not be found.
    SessaoIni = QStringLiteral("NFe");
    WebServices().NomeRecurso = QStringLiteral("FisNFeServicos");
}

} // namespace nfe
