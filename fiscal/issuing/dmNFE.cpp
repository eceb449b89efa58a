/*
 * Writes the issue state of one note to ENS_NOTAFISCAL and reads facts out of NF-e XML files. The
 * constructor prepares three data sets: the note being issued, the notes pending transmission and
 * the rejection catalogue; AbreConsultaNFe then points the first at a movement. The writing
 * methods run a single statement keyed by ID_MOVIMENTO and do not reopen a data set, so a caller
 * showing the note must open it again to see the change. The free functions map the path they are
 * given to a local one before touching the file, and the two XML readers free the libxml tree they
 * parse.
 */
#include "fiscal/issuing/dmNFE.h"

#include "fiscal/issuing/MonitorNFe.h"
#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"
#include "platform/core/Espera.h"
#include "platform/security/XmlSeguro.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <libxml/tree.h>

TDMNFE* DMNFE = nullptr;

BALCORA_REGISTRA_MODULO(TDMNFE)

TDMNFE::TDMNFE(QObject* parent) : QObject(parent)
{
    // The newest instance takes over the global pointer; the destructor gives it back only if no
    // later instance has replaced it.
    DMNFE = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de NF-e..."));
    // ENS_NOTAFISCAL is an inner join, so a movement without a fiscal record yields no row at all.
    // Model and client are left joins: when one is missing the note still comes, with null names.
    cdsConsultaNFe = NovoDataSet(
        this,
        QStringLiteral("SELECT M.ID_MOVIMENTO, M.NUMERO AS NUMERONF, M.DTEMISSAO, M.VALORNOTA, M.ID_CLIFOR, NF.SERIE, "
                       "MO.IDENTIFICADOR, MO.NOME AS NOMEMODELO, C.NOME AS RAZAOSOCIAL, C.EMAIL, NF.CHAVE, NF.ARQUIVO, NF.CONTIGENCIA, "
                       "NF.STATUS_NFE_NFCE, NF.CHAVE_NFE_CANCELADA, NF.ARQUIVO_CANCELADO, NF.LEITURA_XML, NF.ERRO_MONITOR "
                       "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
                       "LEFT JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
                       "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR WHERE M.ID_MOVIMENTO = :PID_MOVIMENTO"),
        QStringLiteral("cdsConsultaNFe"));
    cdsConsultaNFe->adicionaCampo(QStringLiteral("CHAVE"), TipoCampo::Texto, 100).setDisplayLabel(QStringLiteral("Chave da Nota Fiscal:"));
    // The parentheses around the OR matter: without them the date and STATUS conditions would bind
    // to one side only. A note with status 'A' is still listed while its ARQUIVO contains "Logs",
    // and a note marked 'E' in ENS_MOVIMENTO drops out.
    cdsNFCeOffLine = NovoDataSet(
        this,
        QStringLiteral("SELECT M.ID_MOVIMENTO, NF.STATUS_NFE_NFCE, M.NUMERO, M.DTEMISSAO, NF.CHAVE, NF.ERRO_MONITOR, NF.COD_ERRO_NFE, "
                       "NF.ERRO_COMPLETO_SAI_TXT, NF.ARQUIVO, MO.NOME AS MODELO, NF.CONTIGENCIA, M.VALORNOTA "
                       "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
                       "LEFT JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
                       "WHERE M.DTEMISSAO >= '2020-06-26' AND (NF.ARQUIVO LIKE '%Logs%' OR NF.STATUS_NFE_NFCE = 'N') "
                       "AND M.STATUS IS NULL ORDER BY M.NUMERO"),
        QStringLiteral("cdsNFCeOffLine"));
    // Field names are plain ASCII, but the labels carry accents in UTF-8 literals, so the two need
    // different conversions; fromLatin1 on a label would garble "Número".
    const auto rotulo = [this](const char* campo, TipoCampo tipo, const char* texto) {
        cdsNFCeOffLine->adicionaCampo(QString::fromLatin1(campo), tipo).setDisplayLabel(QString::fromUtf8(texto));
    };
    rotulo("NUMERO", TipoCampo::Texto, "Número");
    rotulo("DTEMISSAO", TipoCampo::Data, "Emissão");
    rotulo("MODELO", TipoCampo::Texto, "Modelo");
    rotulo("VALORNOTA", TipoCampo::Moeda, "Valor");
    rotulo("STATUS_NFE_NFCE", TipoCampo::Texto, "Status");
    rotulo("ERRO_MONITOR", TipoCampo::Texto, "Erro");
    rotulo("CHAVE", TipoCampo::Texto, "Chave de Acesso");
    rotulo("COD_ERRO_NFE", TipoCampo::Inteiro, "Cód.Rejeição");
    rotulo("ERRO_COMPLETO_SAI_TXT", TipoCampo::Memo, "Resposta do Monitor");
    rotulo("ARQUIVO", TipoCampo::Texto, "Arquivo XML");
    rotulo("CONTIGENCIA", TipoCampo::Texto, "Contingência");
    // The key the re-send and the searches use; the user knows the note by its number.
    cdsNFCeOffLine->adicionaCampo(QStringLiteral("ID_MOVIMENTO"), TipoCampo::Inteiro).setVisible(false);
    // DescricaoErro and ErroCatalogado query the table themselves, so they do not depend on this
    // data set being open.
    cdsENS_ERROS_NFE = NovoDataSet(this, QStringLiteral("SELECT * FROM ENS_ERROS_NFE ORDER BY COD_ERRO_NFE"), QStringLiteral("cdsENS_ERROS_NFE"));
}

TDMNFE::~TDMNFE()
{
    // Destroying an older instance must not clear the pointer to a newer one.
    if (DMNFE == this) DMNFE = nullptr;
}

void TDMNFE::AbreConsultaNFe(int idMovimento)
{
    // Closed before the parameter changes, so that Open fetches the new movement and not the row
    // of the note shown before.
    cdsConsultaNFe->Close();
    cdsConsultaNFe->setParametro(QStringLiteral("PID_MOVIMENTO"), idMovimento);
    cdsConsultaNFe->Open();
}

void TDMNFE::GravaChaveArquivo(int idMovimento, const QString& chave, const QString& arquivo, const QString& contingencia)
{
    // All three columns are overwritten on each call: an empty `contingencia` removes an earlier
    // mark. Longer texts are cut without notice to 100, 255 and 1 characters.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE = ?, ARQUIVO = ?, CONTIGENCIA = ? WHERE ID_MOVIMENTO = ?"),
                   {chave.left(100), arquivo.left(255), contingencia.left(1), idMovimento});
}

void TDMNFE::GravaStatus(int idMovimento, const QString& status)
{
    // Only the first character is kept, so "Autorizada" would be stored as "A".
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET STATUS_NFE_NFCE = ? WHERE ID_MOVIMENTO = ?"), {status.left(1), idMovimento});
}

void TDMNFE::GravaErro(int idMovimento, const QString& erro, int codigo, const QString& textoCompleto)
{
    // Message, code and full answer are replaced together, so they describe the same answer. Only
    // the short message is cut; the full text goes in whole.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET ERRO_MONITOR = ?, COD_ERRO_NFE = ?, ERRO_COMPLETO_SAI_TXT = ? "
                                  "WHERE ID_MOVIMENTO = ?"),
                   {erro.left(255), codigo, textoCompleto, idMovimento});
}

void TDMNFE::GravaCancelamento(int idMovimento, const QString& chaveCancelada, const QString& arquivoCancelado)
{
    // CHAVE and ARQUIVO keep the original authorisation beside the cancellation. STATUS_NFE_NFCE
    // is not changed here; that takes a separate GravaStatus.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE_NFE_CANCELADA = ?, ARQUIVO_CANCELADO = ? WHERE ID_MOVIMENTO = ?"),
                   {chaveCancelada.left(100), arquivoCancelado.left(255), idMovimento});
}

void TDMNFE::GravaTotalPagamento(int idMovimento, const QString& coluna, double valor)
{
    // A column name cannot be bound as a parameter and has to be put into the SQL text, so only
    // these exact names are accepted; any other name returns without writing or telling.
    static const QStringList colunas{QStringLiteral("TOTAL_DINHEIRO"), QStringLiteral("TOTAL_CARTAO_C"), QStringLiteral("TOTAL_CARTAO_D"),
                                     QStringLiteral("TOTAL_CHEQUE"), QStringLiteral("TOTAL_CREDIARIO")};
    if (!colunas.contains(coluna)) return;
    // The amount travels as text with a dot and two decimals whatever the locale: 12.5 becomes
    // "12.50".
    dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET %1 = ? WHERE ID_MOVIMENTO = ?").arg(coluna),
                   {QString::number(valor, 'f', 2), idMovimento});
}

int TDMNFE::GravaCartaCorrecao(int idMovimento, const QString& ordem, const QString& chave, const QString& caminho, const QString& texto)
{
    // The key is drawn before the insert because it is both stored in the row and returned to the
    // caller.
    const int codigo = dmSYS->NovoCodigo(QStringLiteral("COD_ENS_NOTAFISCAL_CC"));
    // The clock is read once, so date and time belong to the same instant even around midnight.
    const QDateTime agora = Espera::agora();
    dmSYS->Executa(QStringLiteral("insert into ens_notafiscal_cc (cod_ens_notafiscal_cc,id_movimento,ordem_evento,arquivo_xml,"
                                  "caminho_xml,texto_correcao,data_evento,hora_evento,status)values(?,?,?,?,?,?,?,?,?)"),
                   {codigo, idMovimento, ordem.left(10), chave.left(100), caminho.left(255), texto.left(1000), agora.date(),
                    agora.time(), QStringLiteral("A")});
    return codigo;
}

QString TDMNFE::DescricaoErro(int codigo) const
{
    // An unknown code and a catalogued code without a description both give an empty text;
    // ErroCatalogado tells them apart.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM ENS_ERROS_NFE WHERE COD_ERRO_NFE = ?"), {codigo});
    return q.next() ? q.value(0).toString() : QString();
}

bool TDMNFE::ErroCatalogado(int codigo) const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM ENS_ERROS_NFE WHERE COD_ERRO_NFE = ?"), {codigo});
    return q.next() && q.value(0).toInt() > 0;
}

namespace {

// A path lies inside a folder (after resolving "..").
bool dentroDe(const QString& arquivo, const QString& pasta)
{
    // An unset folder contains nothing; an empty prefix must never reach the comparison below.
    if (pasta.trimmed().isEmpty()) return false;
    const QString a = QDir::cleanPath(QFileInfo(arquivo).absoluteFilePath());
    const QString p = QDir::cleanPath(QFileInfo(pasta).absoluteFilePath());
    // The slash keeps out sibling folders that share a beginning: "/monitor2/a.xml" is not inside
    // "/monitor". Case is ignored, as in Windows paths.
    return a.startsWith(p + QLatin1Char('/'), Qt::CaseInsensitive);
}

} // namespace

// With the parameter off, an empty path or no such file it returns silently; the user is told only
// when a file that exists could not be stored.
void GravaXmlBanco(const QString& arquivo, int idMovimento)
{
    if (!PegaParametro(QStringLiteral("UT_GRAVAR_XML_BANCO")).Ligado() || arquivo.trimmed().isEmpty()) return;
    const QString local = Caminhos::mapeia(arquivo.trimmed());
    if (!QFile::exists(local)) return;
    const QString pasta = MonitorNFe::PastaMonitor();
    const QString pathNFe = MonitorNFe::LeIni(QStringLiteral("MonitorFiscal.ini"), QStringLiteral("Arquivos"), QStringLiteral("PathNFe"));
    // File and folders are all mapped before comparing, so both sides have the same form. Without
    // a PathNFe only the monitor folder counts.
    const bool permitido = dentroDe(local, Caminhos::mapeia(pasta)) || (!pathNFe.isEmpty() && dentroDe(local, Caminhos::mapeia(pathNFe)));
    try {
        // Thrown so that a file outside the folders ends in the same message as an unreadable one
        // or a failed update.
        if (!permitido) throw std::runtime_error("arquivo fora das pastas do monitor");
        QFile f(local);
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("arquivo ilegível");
        dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET XML_ARQUIVO = ? WHERE ID_MOVIMENTO = ?"),
                       {QString::fromUtf8(f.readAll()), idMovimento});
    } catch (const std::exception&) {
        Dialogos::Pergunta(QStringLiteral("Erro!"),
                           QStringLiteral("Não foi concluída a gravação do XML no banco!||Entre em contato com o SUPORTE CORVANE e "
                                          "informe o ocorrido!"),
                           QStringLiteral("Prosseguir"), QStringLiteral("*"), QStringLiteral("*"));
    }
}

QString PegaCampoXmlNFe(const QString& arquivo, const QString& tag, const QString& grupo)
{
    QFile f(Caminhos::mapeia(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return {};
    xmlDoc* doc = XmlSeguro::le(f.readAll());
    if (!doc) return {};
    // Any group other than "DEST", in either case, is read from ide, not just "CAB".
    const QByteArray nomeGrupo = grupo.compare(QLatin1String("DEST"), Qt::CaseInsensitive) == 0 ? "dest" : "ide";
    const QByteArray nomeTag = tag.toUtf8();
    QString resultado;
    // Looks at direct children only and by local name, so the NF-e namespace does not get in the
    // way. A null parent gives null, which lets the calls be chained without testing each level.
    const auto filho = [](xmlNode* pai, const char* nome) -> xmlNode* {
        for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(nome)) == 0) return n;
        return nullptr;
    };
    xmlNode* raiz = xmlDocGetRootElement(doc);
    // The root may be the bare NFe or a wrapper such as nfeProc that holds it as a child.
    xmlNode* nfe = raiz && xmlStrcmp(raiz->name, reinterpret_cast<const xmlChar*>("NFe")) == 0 ? raiz : filho(raiz, "NFe");
    if (xmlNode* g = filho(filho(nfe, "infNFe"), nomeGrupo.constData()))
        if (xmlNode* t = filho(g, nomeTag.constData())) {
            // libxml hands back an allocated copy, which must be released with xmlFree once
            // converted.
            xmlChar* c = xmlNodeGetContent(t);
            resultado = QString::fromUtf8(reinterpret_cast<const char*>(c));
            xmlFree(c);
        }
    xmlFreeDoc(doc);
    return resultado;
}

ResumoXmlNFe LeResumoXmlNFe(const QString& arquivo)
{
    ResumoXmlNFe r;
    QFile f(Caminhos::mapeia(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return r;
    xmlDoc* doc = XmlSeguro::le(f.readAll());
    if (!doc) return r;
    const auto filho = [](xmlNode* pai, const char* nome) -> xmlNode* {
        for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(nome)) == 0) return n;
        return nullptr;
    };
    // A missing element gives an empty text, so a field left empty may mean absent or blank.
    const auto texto = [](xmlNode* n) {
        if (!n) return QString();
        xmlChar* c = xmlNodeGetContent(n);
        const QString t = QString::fromUtf8(reinterpret_cast<const char*>(c)).trimmed();
        xmlFree(c);
        return t;
    };
    xmlNode* raiz = xmlDocGetRootElement(doc);
    xmlNode* nfe = raiz && xmlStrcmp(raiz->name, reinterpret_cast<const xmlChar*>("NFe")) == 0 ? raiz : filho(raiz, "NFe");
    if (xmlNode* inf = filho(nfe, "infNFe")) {
        // Set as soon as infNFe is found; the other fields may still be empty, and the caller has
        // to check those it needs.
        r.lido = true;
        if (xmlChar* id = xmlGetProp(inf, reinterpret_cast<const xmlChar*>("Id"))) {
            r.chave = QString::fromUtf8(reinterpret_cast<const char*>(id)).trimmed();
            // Id is "NFe" followed by the key; the rest is taken as it stands, with no check of
            // length or digits.
            if (r.chave.startsWith(QLatin1String("NFe"))) r.chave = r.chave.mid(3);
            xmlFree(id);
        }
        r.dhEmi = texto(filho(filho(inf, "ide"), "dhEmi"));
        // Layouts without dhEmi carry dEmi, a date with no time, so the field may hold either
        // form.
        if (r.dhEmi.isEmpty()) r.dhEmi = texto(filho(filho(inf, "ide"), "dEmi"));
        xmlNode* dest = filho(inf, "dest");
        r.documentoDestinatario = texto(filho(dest, "CNPJ"));
        // With neither document, or no dest group, as in an NFC-e to an unnamed consumer, this
        // stays empty.
        if (r.documentoDestinatario.isEmpty()) r.documentoDestinatario = texto(filho(dest, "CPF"));
    }
    // Searched from the root because protNFe is a sibling of NFe inside the wrapper. When the root
    // is NFe itself there is none, and the status stays empty.
    r.cStat = texto(filho(filho(filho(raiz, "protNFe"), "infProt"), "cStat"));
    xmlFreeDoc(doc);
    return r;
}
