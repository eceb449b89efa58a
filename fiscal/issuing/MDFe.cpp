/*
 * Composes the text of an MDF-e from the database and exchanges command and answer files with the
 * monitor in one shared folder. Envia has Documento build the lines, delivers them, waits a fixed
 * time and lets `le` turn the answer file into a Resposta, whose arquivo and chaveArquivo take the
 * XML path and key out of the status line. GravaRetorno stores such results as a separate step,
 * and two further functions ask for printing. Encerra follows the same write, deliver, wait and
 * read path for closing a manifest, and records the closing date itself.
 */
#include "fiscal/issuing/MDFe.h"

#include "fiscal/issuing/MonitorNFe.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "platform/core/Currency.h"
#include "platform/core/Espera.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace MDFe {

namespace {

// Passed to each MonitorNFe call here, so that commands and answers of the manifest meet in the
// same folder.
QString pasta() { return QString::fromLatin1(MonitorNFe::PastaPadrao); }

// A stored value as the document carries it: nothing that would close the command's quotes or line.
QString valor(const QVariant& v) { return v.isNull() ? QString() : MonitorNFe::ArgumentoAspas(v.toString()); }

// Section names numbered with three digits ("perc001" ... "perc010").
QString secao(const char* nome, int n, const char* sufixo = "")
{
    return QStringLiteral("[%1%2%3]").arg(QLatin1String(nome)).arg(n, 3, 10, QLatin1Char('0')).arg(QLatin1String(sufixo));
}

// The IBGE code of the emitter's state, which opens the manifest's key (31, Minas Gerais, when the
// fiscal configuration names no state the code table knows).
QString codigoUf(const QString& estado)
{
    const int codigo = nfe::UFParaCUF(estado.trimmed().toUpper());
    return QString::number(codigo > 0 ? codigo : 31);
}

} // namespace

// Writes a list choice as stored text, with "-" standing for no choice; IndiceEscolha turns it
// back.
QString CodigoEscolha(int indice) { return indice < 0 ? QStringLiteral("-") : QString::number(indice); }

// Only a single digit counts as a choice: "3" and " 3 " give 3, while "-", an empty text and "10"
// give -1. The way there and back with CodigoEscolha therefore holds for indexes 0 to 9.
int IndiceEscolha(const QString& codigo)
{
    const QString c = codigo.trimmed();
    if (c.size() != 1 || !c.at(0).isDigit()) return -1;
    return c.toInt();
}

// Returns the whole command as lines, in the order the monitor gets them. A key belongs to the
// section opened last before it, so moving or inserting a section line changes where the following
// keys land. Nothing is written to the database or to disk; an id without a row throws before any
// line is composed. The time is a parameter because only the date is read from the manifest's row.
QStringList Documento(int idMdf, const QTime& hora)
{
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT * FROM MDF_DADOS WHERE ID_MDF_DADOS = ?"), {idMdf});
    if (!m.next()) throw std::runtime_error("Selecione um MDF-e gravado na lista.");
    QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 * FROM ECF_CONFIGURACAO"));
    const bool temEmpresa = e.next();
    // Without a configuration row the emitter's keys are still written, with empty values, and
    // codigoUf falls back to 31. For both helpers a column name the query doesn't have also ends
    // as an empty value, not as an exception, so a typing mistake shows only in the document.
    auto emp = [&](const char* c) { return temEmpresa ? valor(e.value(QLatin1String(c))) : QString(); };
    auto man = [&](const char* c) { return valor(m.value(QLatin1String(c))); };
    const QDate emissao = m.value(QStringLiteral("DADOS_DTEMISSAO")).toDate();
    // Used twice, for the issue and for the start of the journey, so both carry the same moment,
    // such as "05/03/2024 14:07:09".
    const QString momento = emissao.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + hora.toString(QStringLiteral("hh:mm:ss"));

    QStringList l;
    l << QStringLiteral("MDFe.CRIARENVIARMDFE(\"[infMDFe]") << QStringLiteral("versao=3.0") << QStringLiteral("[ide]")
      << QStringLiteral("cUF=") + codigoUf(emp("ESTADO")) << QStringLiteral("tpAmb=1") << QStringLiteral("tpEmit=2") << QStringLiteral("mod=") + man("DADOS_MODELO")
      << QStringLiteral("serie=") + man("DADOS_SERIE") << QStringLiteral("nMDF=") + man("DADOS_NUMERO") << QStringLiteral("cMDF=15468547")
      << QStringLiteral("modal=01") << QStringLiteral("dhemi=") + momento << QStringLiteral("tpEmis=1") << QStringLiteral("procEmi=0")
      << QStringLiteral("verProc=3.0");
    // Of several loading places, the one with the lowest id gives the starting state; with none,
    // "UFIni=" is written without a value.
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 SIGLA_ESTADO FROM MDF_DADOS_LOCAL_CARREGAMENTO WHERE ID_MDF_DADOS = ? "
                                                "ORDER BY ID_DADOS_LOCAL_CARREGAMENTO"),
                                 {idMdf});
    l << QStringLiteral("UFIni=") + (c.next() ? valor(c.value(0)) : QString()) << QStringLiteral("UFFim=") + man("DADOS_UF_DESCAREGAMENTO")
      << QStringLiteral("tpTransp=0");
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT SIGLA_ESTADO FROM MDF_DADOS_LOCAL_PERCURSO WHERE ID_MDF_DADOS = ? ORDER BY ID_DADOS_LOCAL_PERCURSO"),
                                 {idMdf});
    // The sections are numbered by position in the result, not by the stored id, so rows with ids
    // 7 and 12 become perc001 and perc002. No rows means no section at all.
    for (int n = 1; p.next(); ++n) l << secao("perc", n) << QStringLiteral("UFPer=") + valor(p.value(0));
    l << QStringLiteral("[CARR001]") << QStringLiteral("cMunCarrega=") + emp("CODIBGE") << QStringLiteral("xMunCarrega=") + emp("CIDADE")
      << QStringLiteral("dhIniViagem=") + momento << QStringLiteral("[emit]");
    // Each pair holds the document's key and the configuration column that fills it, written in
    // this order. The spelling of the left side goes into the document unchanged.
    const std::pair<const char*, const char*> emitente[] = {{"CNPJ", "CNPJ"},         {"IE", "INSCRICAO"},   {"Xnome", "RAZAO"},
                                                            {"XFant", "NOMEFANTASIA"}, {"XLgr", "ENDERECO"},  {"nro", "NUMERO"},
                                                            {"XCpl", "COMPLEMENTO"},   {"XBairro", "BAIRRO"}, {"cMun", "CODIBGE"},
                                                            {"xMun", "CIDADE"},        {"CEP", "CEP"},        {"UF", "ESTADO"},
                                                            {"fone", "TELEFONE"}};
    for (const auto& [chave, coluna] : emitente) l << QLatin1String(chave) + QLatin1Char('=') + emp(coluna);
    l << QStringLiteral("infModal versaoModal=\"3.00\"") << QStringLiteral("[Rodo]") << QStringLiteral("codAgPorto=00000")
      << QStringLiteral("[infANTT]") << QStringLiteral("RNTRC=") + man("VEICULO_TRACAO_RNTRC") << QStringLiteral("[veicTracao]")
      << QStringLiteral("cInt=1") << QStringLiteral("placa=") + man("VEICULO_TRACAO_PLACA") << QStringLiteral("UF=") + man("VEICULO_TRACAO_UF")
      << QStringLiteral("RENAVAM=") + man("VEICULO_TRACAO_RENAVAN") << QStringLiteral("tara=") + man("VEICULO_TRACAO_TARA_KG")
      << QStringLiteral("capKG=") + man("VEICULO_TRACAO_CAPACIDADE_KG") << QStringLiteral("capM3=") + man("VEICULO_TRACAO_CAPACIDADE_M3");
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT NOME, CPF_CONDUTOR FROM MDF_CONDUTORES WHERE ID_MDF_DADOS = ? ORDER BY ID_CONDUTOR"), {idMdf});
    // Drivers are numbered from 1 without gaps, in id order, like the route states.
    for (int n = 1; d.next(); ++n) l << secao("moto", n) << QStringLiteral("xNome=") + valor(d.value(0)) << QStringLiteral("CPF=") + valor(d.value(1));
    QSqlQuery u = dmSYS->Executa(QStringLiteral("SELECT C.CODIGO_IBGE, C.NOME, D.CHAVE_NF_E FROM MDF_DADOS_LOCAL_DESCARGA D "
                                                "JOIN CLF_CIDADE C ON C.CODCIDADE = D.CODCIDADE WHERE D.ID_MDF_DADOS = ? "
                                                "ORDER BY D.ID_DADOS_LOCAL_DESCARGA"),
                                 {idMdf});
    // Each unloading row opens its own DESC section and one infNFe with the same number: the
    // second row gives [DESC002] and [infNFe002001]. Two notes for the same city therefore make
    // two DESC sections, not one with two notes.
    for (int n = 1; u.next(); ++n)
        l << secao("DESC", n) << QStringLiteral("cMunDescarga=") + valor(u.value(0)) << QStringLiteral("xMunDescarga=") + valor(u.value(1))
          << secao("infNFe", n, "001") << QStringLiteral("chNFe=") + valor(u.value(2));
    QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT CTE_CHAVE FROM MDF_CTE WHERE ID_MDF_DADOS = ? ORDER BY ID_CTE"), {idMdf});
    int ctes = 0;
    while (t.next()) {
        ++ctes;
        // Here the fixed 001 comes first and the counter last, the reverse of infNFe: the keys go
        // to [infCTe001001], [infCTe001002] and so on, all under the first unloading section.
        l << QStringLiteral("[infCTe001%1]").arg(ctes, 3, 10, QLatin1Char('0')) << QStringLiteral("chCTe=") + valor(t.value(0));
    }
    const Currency carga = Currency::deTextoOuZero(m.value(QStringLiteral("TOTALIZADORES_VALOR_TOTAL_MERC")).toString());
    const Currency peso = Currency::deTextoOuZero(m.value(QStringLiteral("TOTALIZADORES_PESO_BRUTO_TOTAL")).toString());
    // The CT-e count is the number of sections just written, so this must stay after the loop,
    // while the NF-e count comes from the stored total. A null weight leaves "qCarga=" empty
    // instead of writing a zero.
    l << QStringLiteral("[tot]") << QStringLiteral("qCTe=%1").arg(ctes) << QStringLiteral("qNFe=") + man("TOTALIZADORES_QTD_NFE")
      << QStringLiteral("vCarga=") + FormataValorPonto(QStringLiteral("0.0000"), carga) << QStringLiteral("cUnid=01")
      << QStringLiteral("qCarga=") + (m.value(QStringLiteral("TOTALIZADORES_PESO_BRUTO_TOTAL")).isNull() ? QString() : FloatToStrPonto(peso))
      << QStringLiteral("[infAdic]") << QStringLiteral("infCpl=") + man("INFO_ADICIONAL_CONTRIBUINTE")
      << QStringLiteral("infAdFisco=") + man("INFO_ADICIONAL_FISICO") << QStringLiteral("[infRespTec]") << QStringLiteral("CNPJ=") + emp("CNPJ")
      << QStringLiteral("xContato=") + emp("RAZAO")
      << QStringLiteral("email=") + MonitorNFe::ArgumentoAspas(PegaParametro(QStringLiteral("ES_MDFE_EMAIL_RESP")).Texto())
      << QStringLiteral("fone=") + emp("TELEFONE") + QLatin1Char(')');
    return l;
}

// Drops the first two characters of an accepted status, then one colon if it follows, then outer
// blanks: "OK:C:\a.xml" and "OK C:\a.xml" both give "C:\a.xml". Without acceptance the result is
// empty, and so is the key taken from it.
QString Resposta::arquivo() const
{
    if (!ok()) return {};
    QString s = status.mid(2);
    if (s.startsWith(QLatin1Char(':'))) s = s.mid(1);
    return s.trimmed();
}

// Looks for 44 digits in a row in the file name alone, so digits in a folder name can't be
// mistaken for the key. With no backslash lastIndexOf gives -1, the start becomes 0 and the whole
// text is searched. No match gives an empty key.
QString Resposta::chaveArquivo() const
{
    static const QRegularExpression chave(QStringLiteral("\\d{44}"));
    const QString a = arquivo();
    const QRegularExpressionMatch r = chave.match(a.mid(a.lastIndexOf(QLatin1Char('\\')) + 1));
    return r.hasMatch() ? r.captured(0) : QString();
}

namespace {

// The answer file of an exchange: its first line, the rest without accents or symbols, and (for a
// send) the section of the manifest's number.
Resposta le(const QString& nome, const QString& secaoNumero)
{
    Resposta r;
    // A missing file isn't an error here: the structure goes back with its initial values and the
    // caller judges by them.
    if (!MonitorNFe::Existe(nome, pasta())) return r;
    r.existe = true;
    const QStringList linhas = MonitorNFe::Linhas(nome, pasta());
    r.status = linhas.value(0);
    for (int i = 1; i < linhas.size(); ++i) r.linhas << TiraAcentosSimbolos(linhas.at(i));
    if (!secaoNumero.isEmpty()) {
        // The same file is read a second time, now by section and key. Encerra passes no section
        // name, so protocol, reason, status code and key aren't filled for a closing.
        const IniTexto ini = MonitorNFe::Resposta(nome, pasta());
        r.protocolo = ini.valor(secaoNumero, QStringLiteral("NProt"));
        r.motivo = ini.valor(secaoNumero, QStringLiteral("XMotivo"));
        r.cStat = ini.valor(secaoNumero, QStringLiteral("CStat"));
        r.chave = ini.valor(secaoNumero, QStringLiteral("ChMDFe"));
    }
    return r;
}

// Shared by both ways of printing. The path goes between quotes, so it is first cleared of what
// would close them.
QString comandoImpressao(const QString& arquivo)
{
    return QStringLiteral("MDFE.IMPRIMIRDAMDFE(\"%1\")").arg(MonitorNFe::ArgumentoAspas(arquivo));
}

} // namespace

// Sends one manifest and returns the answer without storing it. The number is read first because
// the answer's section is named after it: number 57 is looked up under "MDFe57". The document is
// composed before any file is touched, so an exception from Documento leaves the folder as it was.
Resposta Envia(int idMdf)
{
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT DADOS_NUMERO FROM MDF_DADOS WHERE ID_MDF_DADOS = ?"), {idMdf});
    if (!n.next()) throw std::runtime_error("Selecione um MDF-e gravado na lista.");
    const QStringList documento = Documento(idMdf, Espera::agora().time());
    // Removed before delivery, so that an answer to an earlier send isn't read as the answer to
    // this one.
    MonitorNFe::Apaga(QStringLiteral("SAI_MDFe.TXT"), pasta());
    // The complete text is on disk under a provisional name before Entrega hands it over under the
    // name used for requests; the two calls must keep this order.
    MonitorNFe::Grava(QStringLiteral("provisorio.txt"), documento, pasta());
    MonitorNFe::Entrega(QStringLiteral("provisorio.txt"), QStringLiteral("ENT_MDFe.txt"), pasta());
    Espera::dorme(EsperaEnvio);
    return le(QStringLiteral("sai_mdfe.txt"), QStringLiteral("MDFe%1").arg(n.value(0).toInt()));
}

// Overwrites the three columns together, so an empty argument erases what was stored before. The
// key and path are those a Resposta gives through chaveArquivo and arquivo.
void GravaRetorno(int idMdf, const QString& chave, const QString& arquivo, const QString& protocolo)
{
    dmSYS->Executa(QStringLiteral("UPDATE MDF_DADOS SET DADOS_CHAVE_XML = ?, DADOS_ARQUIVO_XML = ?, PROTOCOLO = ? WHERE ID_MDF_DADOS = ?"),
                   {chave, arquivo, protocolo, idMdf});
}

// Meant for right after a send: it doesn't wait for the printing and finally removes the answer
// file of the send. The Resposta already holds its own copy of that content, but reading the file
// again afterwards finds nothing.
void ImprimeRetorno(const QString& arquivo)
{
    MonitorNFe::Grava(QStringLiteral("provisorioIMPRESSAO.txt"), {comandoImpressao(arquivo)}, pasta());
    MonitorNFe::Entrega(QStringLiteral("provisorioIMPRESSAO.txt"), QStringLiteral("ENT_IMPRESSAO.txt"), pasta());
    MonitorNFe::Apaga(QStringLiteral("SAI_MDFe.TXT"), pasta());
}

// The manifest's id is part of both file names, so printing one doesn't overwrite the request of
// another or touch the answer of a send. The printing answer is removed unread after the wait, so
// the caller learns nothing about the result.
void ImprimeDaLista(int idMdf, const QString& arquivo)
{
    MonitorNFe::Comando(QStringLiteral("ENT_Impressao_MDFe%1.txt").arg(idMdf), comandoImpressao(arquivo), pasta());
    Espera::dorme(EsperaImpressao);
    MonitorNFe::Apaga(QStringLiteral("SAI_Impressao_MDFe%1.TXT").arg(idMdf), pasta());
}

// Asks for the closing and returns the answer. The arguments go by position, one per line: key,
// event date, city, the emitter's CNPJ and protocol. Without a configuration row the CNPJ goes as
// an empty quoted text.
Resposta Encerra(int idMdf, const QString& chave, const QString& dataEvento, const QString& cidade, const QString& protocolo)
{
    QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CNPJ FROM ECF_CONFIGURACAO"));
    const QString cnpj = e.next() ? e.value(0).toString().trimmed() : QString();
    auto arg = [](const QString& v) { return QLatin1Char('"') + MonitorNFe::ArgumentoAspas(v) + QLatin1Char('"'); };
    // An earlier closing's answer left here could pass for this one and set a closing date
    // wrongly.
    MonitorNFe::Apaga(QStringLiteral("sai_enc.TXT"), pasta());
    MonitorNFe::Grava(QStringLiteral("encerramento.txt"),
                      {QStringLiteral("MDFE.ENCERRARMDFE("), arg(chave) + QLatin1Char(','), arg(dataEvento) + QLatin1Char(','),
                       arg(cidade) + QLatin1Char(','), arg(cnpj) + QLatin1Char(','), arg(protocolo)},
                      pasta());
    MonitorNFe::Entrega(QStringLiteral("encerramento.txt"), QStringLiteral("ent_enc.txt"), pasta());
    Espera::dorme(EsperaEncerramento);
    Resposta r = le(QStringLiteral("sai_enc.txt"), QString());
    // The date is stored only for an accepted closing, and it is the server's date, not
    // `dataEvento`. After a refusal the row keeps what it had, and the caller finds the reason in
    // the returned lines.
    if (r.ok()) dmSYS->Executa(QStringLiteral("UPDATE MDF_DADOS SET DATA_ENCERRAMENTO = ? WHERE ID_MDF_DADOS = ?"), {DataServidor(), idMdf});
    return r;
}

} // namespace MDFe
