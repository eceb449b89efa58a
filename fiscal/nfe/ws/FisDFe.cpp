/*
 * Provides the services every fiscal engine shares: wiring the settings into the security object,
 * logging and raising errors, saving text files, resolving web service addresses, finding schema
 * files and sending mail. A factory creates the settings object, and its certificate, proxy and
 * timeout values are then copied into the security object. Address lookups load the service table
 * on first use, then let the schema folder adjust the version. Failures while saving go through
 * GerarErro, so a log handler can turn them into a false result, while schema and mail failures
 * are thrown directly.
 */
#include "fiscal/nfe/ws/FisDFe.h"

#include "fiscal/nfe/document/Excecao.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/core/ArquivoAtomico.h"

namespace nfe {

TFisDFe::TFisDFe() : TFisDFe([](TConfiguracoesDono* d) { return std::make_unique<TConfiguracoes>(d); }) {}

// A derived engine passes its own factory here so that m_config holds its richer settings type.
TFisDFe::TFisDFe(const FabricaConfiguracoes& fabrica)
{
    // The factory receives this object while it is still being built, so virtual calls made from
    // there reach the versions of this class. m_ssl is declared before m_config and therefore
    // already exists.
    m_config = fabrica(this);
    ligaSeguranca();
}

TFisDFe::~TFisDFe() = default;

// Copies the settings as they stand at the moment of the call, so it has to run after m_config is
// set.
void TFisDFe::ligaSeguranca()
{
    const auto& c = m_config->Certificados();
    m_ssl.SetURLPFX(c.URLPFX());
    m_ssl.SetArquivoPFX(c.ArquivoPFX());
    m_ssl.SetDadosPFX(c.DadosPFX());
    m_ssl.SetNumeroSerie(c.NumeroSerie());
    m_ssl.SetSenha(c.Senha());
    const auto& w = m_config->WebServices();
    m_ssl.NameSpaceURI = NameSpaceURI();
    m_ssl.ProxyHost = w.ProxyHost();
    m_ssl.ProxyPort = w.ProxyPort();
    m_ssl.ProxyUser = w.ProxyUser();
    m_ssl.ProxyPass = w.ProxyPass();
    m_ssl.TimeOut = w.TimeOut();
    m_ssl.TimeOutPorThread = w.TimeOutPorThread();
    m_ssl.SSLType = int(w.SSLType());
    m_ssl.PastaCertificadosCA = w.PastaCertificadosCA();
}

// The empty name makes LocalizarServico skip the schema search and keep the version found in the
// table.
QString TFisDFe::NomeSchemaServico(const QString&) const { return {}; }

// The flag is reset first, so a value left over from the caller cannot suppress an error; with no
// handler it stays false and GerarErro throws.
void TFisDFe::RegistrarLog(const QString& mensagem, bool& tratado)
{
    tratado = false;
    if (!mensagem.isEmpty() && OnGerarLog)
        OnGerarLog(mensagem, tratado);
}

// Can return normally when a handler sets the flag, so a caller must not count on execution
// stopping here.
void TFisDFe::GerarErro(const QString& mensagem, const std::exception* causa)
{
    QString texto = mensagem;
    if (causa)
        texto += QStringLiteral("\r\n") + MensagemDe(*causa);
    bool tratado = false;
    RegistrarLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado)
        throw EFisDFeException::CreateSimples(texto);
}

// Any standard exception raised inside, including the one for a missing name, becomes the cause of
// a single "Erro ao salvar." error. False is returned only if a log handler marked that error as
// dealt with.
bool TFisDFe::SalvarArquivo(const QString& nomeOrig, const QString& conteudo, bool jaUTF8, const QString& pasta, TipoArquivo tipo)
{
    try {
        const QString nome = QString(nomeOrig).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo fi(nome);
        if (fi.fileName().isEmpty())
            throw EFisDFeException(QStringLiteral("Nome de arquivo não informado"));
        // QFileInfo gives "." as the path of a bare name, which would hide the fallbacks below;
        // hence the test for a slash. "C:\xml\a.xml" yields folder "C:/xml", while "a.xml" leaves
        // it empty and moves on to `pasta`.
        QString dir = nome.contains(QLatin1Char('/')) ? fi.path() : QString();
        if (dir.isEmpty())
            dir = QString(pasta).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (dir.isEmpty())
            dir = Configuracoes().Arquivos().PathSalvar();
        QString texto = QString(conteudo).remove(QStringLiteral("<-><->"));
        Q_UNUSED(jaUTF8);
        // Inside the program every text is Unicode; the file is always UTF-8 with its declaration.
        if (!texto.left(50).contains(QLatin1String("encoding=\"UTF-8\""), Qt::CaseInsensitive)) {
            // A declaration naming another encoding, or none, is cut off first, because an XML
            // text may carry only one.
            if (texto.startsWith(QLatin1String("<?xml"))) {
                const int fim = texto.indexOf(QLatin1String("?>"));
                texto = texto.mid(fim + 2);
            }
            texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + texto;
        }
        if (!QDir().mkpath(dir))
            throw EFisDFeException(QStringLiteral("Não foi possível criar a pasta: ") + dir);
        // The exchange copies of a send are a dozen files each time and nothing reads them back:
        // syncing them would make every send wait on the disk for files only kept for reference.
        ArquivoAtomico arq(QDir(dir).filePath(fi.fileName()), ArquivoAtomico::Permissao::Normal,
                           tipo == TipoArquivo::CopiaTroca ? ArquivoAtomico::Sincronia::SoInteiro : ArquivoAtomico::Sincronia::Disco);
        arq.abre();
        arq.escreve(texto.toUtf8());
        arq.confirma();
        return true;
    } catch (const std::exception& e) {
        GerarErro(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

// Passing false rebuilds the table even when it is loaded, but parameter lines already in memory
// are used again; they are read only when all of them are blank.
void TFisDFe::LerServicos(bool somenteSeNaoLido)
{
    if (somenteSeNaoLido && m_tabela.Carregada())
        return;
    auto& ws = Configuracoes().WebServices();
    if (ws.Params.join(QString()).trimmed().isEmpty())
        ws.LerParams();
    const QString arq = Configuracoes().Arquivos().IniServicos();
    m_tabela.Carrega(ws.Params.join(QLatin1Char('\n')), QFileInfo::exists(arq) ? arq : ws.NomeRecurso);
}

void TFisDFe::LocalizarServico(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico,
                               double& versao, QString& url, QString& servicoWSDL, QString& soapAction)
{
    LerServicos(true);
    // The table lookup may change `versao`, so the requested value is kept as the starting point
    // of the schema search.
    const double pedida = versao;
    m_tabela.LocalizarServico(modelo, uf, ambiente, servico, versao, url, servicoWSDL, soapAction);
    const QString nome = NomeSchemaServico(servico);
    if (!nome.isEmpty()) {
        double v = pedida;
        QString arquivo;
        LocalizarSchema(nome, v, arquivo);
        // Zero means that no schema file fits, and then the version from the table stands.
        if (v > 0)
            versao = v;
    }
}

double TFisDFe::LerVersaoDeParams(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico, double versao)
{
    QString url, wsdl, acao;
    LocalizarServico(modelo, uf, ambiente, servico, versao, url, wsdl, acao);
    return versao;
}

// Reads one entry straight from its section without consulting the schemas. Model NFe, state SP
// and the test environment give the section "NFe_SP_H".
QString TFisDFe::LerURLDeParams(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico, double versao)
{
    LerServicos(true);
    const QString secao = modelo + QLatin1Char('_') + uf + (ambiente == TTipoAmbiente::taProducao ? QStringLiteral("_P") : QStringLiteral("_H"));
    return m_tabela.LerParamsIni(secao, servico, versao);
}

// Takes the text between the last "_v" and the extension: "nfe_v4.00.xsd" gives "4.00". A name
// lacking either part gives an empty text.
QString TFisDFe::VersaoDoNomeSchema(const QString& arquivo)
{
    const int i = arquivo.lastIndexOf(QLatin1String("_v"));
    const int f = arquivo.lastIndexOf(QLatin1String(".xsd"), -1, Qt::CaseInsensitive);
    return i >= 0 && f > i ? arquivo.mid(i + 2, f - i - 2) : QString();
}

// `versao` is both input and output. With only versions 3.10 and 4.00 in the folder, a request for
// 3.50 returns the 3.10 file and sets `versao` to 3.10; a request for 3.00 returns no file and
// sets it to 0.
void TFisDFe::LocalizarSchema(const QString& nome, double& versao, QString& arquivo)
{
    if (nome.isEmpty())
        return;
    arquivo.clear();
    const QString pasta = Configuracoes().Arquivos().PathSchemas();
    // The folder listing is cached until the configured path changes, so files added to the same
    // folder later are not noticed.
    if (pasta != m_pastaSchemasLida) {
        m_schemas.clear();
        m_pastaSchemasLida = pasta;
    }
    if (m_schemas.isEmpty()) {
        m_schemas = QDir(pasta).entryList({QStringLiteral("*.xsd")}, QDir::Files);
        if (m_schemas.isEmpty())
            throw EFisDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + pasta);
        std::sort(m_schemas.begin(), m_schemas.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    }
    // Version 0 asks for the name without a version suffix, and the search for a lower version is
    // then skipped.
    const QString procurado = versao != 0 ? nome + QStringLiteral("_v") + VersaoParaTexto(versao) + QStringLiteral(".xsd")
                                          : nome + QStringLiteral(".xsd");
    for (const QString& s : m_schemas)
        if (s.compare(procurado, Qt::CaseInsensitive) == 0)
            arquivo = s;
    if (arquivo.isEmpty() && versao > 0) {
        double melhor = 0;
        const QString prefixo = nome + QStringLiteral("_v");
        for (const QString& s : m_schemas) {
            if (!s.startsWith(prefixo, Qt::CaseInsensitive))
                continue;
            const double v = TextoParaVersao(VersaoDoNomeSchema(s));
            if (v > 0 && v <= versao && v > melhor) {
                melhor = v;
                arquivo = s;
            }
        }
        versao = melhor;
    }
    // Folder and name are joined without a separator, so PathSchemas has to end with one.
    if (!arquivo.isEmpty())
        arquivo = pasta + arquivo;
}

void TFisDFe::EnviarEmail(const QString& para, const QString& assunto, const QStringList& mensagem, const QStringList& copias,
                          const QStringList& anexos, const QByteArray& anexoStream, const QString& nomeAnexo,
                          const QStringList& responderPara)
{
    if (!m_mail)
        throw EFisDFeException(QStringLiteral("Componente FisMail não associado"));
    Email::Mensagem m;
    m.para = para;
    m.assunto = assunto;
    if (!mensagem.isEmpty()) {
        m.corpoHtml = mensagem.join(QStringLiteral("\r\n"));
        m.corpo = Email::TextoSemMarcacao(m.corpoHtml);
    }
    if (!anexoStream.isEmpty())
        m.anexos.append({nomeAnexo, anexoStream, QStringLiteral("application/xml")});
    // Reading the attachments is inside the block too, so a runtime error over a file reaches the
    // caller as the same exception type as a failed send.
    try {
        for (const QString& a : anexos)
            m.anexos.append(Email::AnexoDeArquivo(a));
        m.copias = copias;
        m.responderPara = responderPara;
        Email::Envia(*m_mail, m);
    } catch (const std::runtime_error& e) {
        throw EFisDFeException(QString::fromStdString(e.what()));
    }
}

} // namespace nfe
