/*
 * Plain data holders that stand between the service classes and the XML text. A caller fills a
 * request object, calls GerarXml and takes the text from Gerador; for an answer it puts the text
 * into Leitor.Arquivo, calls LerXml and then reads the members. Numbers and dates start at zero
 * and environments at homologation, so a field that was not read shows its default and not an
 * error. Where a request has a constructor, its strings fix the version, namespace and group names
 * before the other fields are filled.
 */
#pragma once
// The request and answer messages of the NF-e web services: status, situation, receipt, taxpayer
// register, CSC administration, distribution, batch answer and number voiding. Requests are written
// with a TGerador (bad values become alerts and GerarXml returns false); answers are read with a
// TLeitor (LerXml returns false when the root is missing or reading fails).

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/Enumeracoes.h"
#include "fiscal/nfe/document/Assinatura.h"
#include "fiscal/nfe/document/Gerador.h"
#include "fiscal/nfe/document/Lista.h"
#include "fiscal/nfe/leitura/Leitor.h"
#include "fiscal/nfe/ws/Eventos.h"
#include "platform/core/Currency.h"

#include <QString>
#include <memory>

namespace nfe {

// Being inline, the constant is one object in the whole program, however many sources include this
// header.
inline const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
inline const QString kNamespaceDsig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// ---- status ----
class TConsStatServ {
public:
    // The namespace argument is a whole attribute, name and quotes included: TNFeStatusServico
    // builds it around kNamespaceNFe and passes an empty suffix.
    TConsStatServ(const QString& versao, const QString& atributoNamespace, const QString& sufixo, bool gerarcUF);
    TGerador Gerador;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cUF = 0;
    QString versao, AtributoNamespace, SufixoGrupo;
    bool GerarcUF;
    bool GerarXml();
};

class TRetConsStatServ {
public:
    explicit TRetConsStatServ(const QString& sufixo = QString()) : m_sufixo(sufixo) {}
    TLeitor Leitor;
    QString versao, verAplic, xMotivo, xObs;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    // tMed is multiplied by 1000 when TNFeStatusServico turns it into the wait before a receipt
    // query: 2 here becomes 2000 there.
    int cStat = 0, cUF = 0, tMed = 0;
    // Zero means that no moment is known; the summaries then print an empty text.
    TDateTime dhRecbto = 0, dhRetorno = 0;
    bool LerXml();

private:
    QString m_sufixo;
};

// ---- situation ----
class TConsSitNFe {
public:
    TGerador Gerador;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    QString chNFe, versao;
    bool GerarXml();
};

// A cStat above zero is the sign that the answer held a cancellation. TNFeConsulta copies the
// record only then, so the zero default must stay.
struct TRetCancNFe {
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    QString verAplic, xMotivo, chNFe, nProt;
    int cStat = 0, cUF = 0;
    TDateTime dhRecbto = 0;
};

struct TRetEventoNFeCollectionItem {
    TRetEventoNFe RetEventoNFe;
};
using TRetEventoNFeCollection = TLista<TRetEventoNFeCollectionItem>;

// Also reads the answer of a synchronous batch: TNFeRecepcao renames that answer's root element to
// the one expected here and takes protNFe from it.
class TRetConsSitNFe {
public:
    TLeitor Leitor;
    QString versao, verAplic, nRec, xMotivo, chNFe;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0;
    TDateTime dhRecbto = 0;
    TProcNFe protNFe;
    // The protocol as XML text, which TNFeConsulta joins with the document's own text to build the
    // processed document.
    QString XMLprotNFe;
    TRetCancNFe retCancNFe;
    // TNFeConsulta moves this list out after reading, which leaves the pointer null here. The
    // pointer also keeps the class from being copied.
    std::unique_ptr<TRetEventoNFeCollection> procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
    bool LerXml();
};

// ---- receipt ----
class TConsReciDFe {
public:
    TConsReciDFe(const QString& versao, const QString& atributoNamespace, const QString& tipo);
    TGerador Gerador;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    QString nRec, versao, AtributoNamespace, SufixoGrupo;
    bool GerarXml();
};

// One protocol of a batch. TNFeRecepcao also fills it by hand from a synchronous answer, so that
// both sending modes apply a protocol through the same function. XMLprotDFe must hold the
// protocol's XML text, as it is embedded in the processed document.
struct TProtDFeCollectionItem {
    QString Id, verAplic, chDFe, nProt, digVal, xMotivo, XMLprotDFe, xMsg;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    TDateTime dhRecbto = 0;
    int cStat = 0, cMsg = 0;
};
using TProtDFeCollection = TLista<TProtDFeCollectionItem>;

class TRetConsReciDFe {
public:
    explicit TRetConsReciDFe(const QString& tipo) : m_tipo(tipo) {}
    TLeitor Leitor;
    QString versao, verAplic, nRec, xMotivo, xMsg;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0, cMsg = 0;
    TProtDFeCollection ProtDFe;
    bool LerXml();

private:
    QString m_tipo;
};

// ---- taxpayer register ----
class TConsCad {
public:
    TGerador Gerador;
    // Nothing here keeps IE, CNPJ and CPF exclusive; TNFeConsultaCadastro does that in DefineCNPJ
    // and DefineCPF.
    QString UF, IE, CNPJ, CPF, Versao;
    bool GerarXml();
};

struct TInfCadCollectionItem {
    QString IE, CNPJ, CPF, UF, xNome, xFant, xRegApur, IEUnica, IEAtual, xLgr, nro, xCpl, xBairro, xMun;
    int cSit = 0, indCredNFe = 0, indCredCTe = 0, CNAE = 0, cMun = 0, CEP = 0;
    TDateTime dIniAtiv = 0, dUltSit = 0, dBaixa = 0;
};
using TInfCadCollection = TLista<TInfCadCollectionItem>;

class TRetConsCad {
public:
    TLeitor Leitor;
    QString versao, verAplic, xMotivo, UF, IE, CNPJ, CPF;
    int cStat = 0, cUF = 0;
    TDateTime dhCons = 0;
    TInfCadCollection InfCad;
    bool LerXml();
};

// ---- CSC ----
class TAdmCSCNFCe {
public:
    TGerador Gerador;
    QString versao, raizCNPJ, codigoCsc;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    TIndicadorOperacaoCSC indOp = TIndicadorOperacaoCSC::ioConsultaCSC;
    int idCsc = 0;
    bool GerarXml();
};

struct TRetdadosCscCollectionItem {
    int idCsc = 0;
    QString codigoCsc;
};

class TRetAdmCSCNFCe {
public:
    TLeitor Leitor;
    QString versao, xMotivo;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    TIndicadorOperacaoCSC indOp = TIndicadorOperacaoCSC::ioConsultaCSC;
    int cStat = 0;
    TLista<TRetdadosCscCollectionItem> dadosCsc;
    bool LerXml();
};

// ---- distribution ----
class TDistDFeInt {
public:
    // grupoEnvelope may carry attributes: TDistribuicaoDFe passes an element name followed by an
    // xmlns with the service name.
    TDistDFeInt(const QString& versao, const QString& atributoNamespace, const QString& grupoEnvelope,
                const QString& grupoConsChave, const QString& tagChave, bool gerarcUFAutor);
    TGerador Gerador;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cUFAutor = 0;
    QString CNPJCPF, ultNSU, NSU, chDFe, versao, AtributoNamespace, GrupoEnvelope, GrupoConsChave, TagChave;
    bool GerarcUFAutor;
    bool GerarXml();
};

struct TresDFe {
    QString chDFe, CNPJCPF, xNome, IE, digVal, nProt;
    TDateTime dhEmi = 0, dhRecbto = 0;
    TTipoNF tpNF = TTipoNF::tnEntrada;
    Currency vNF;
    TSituacaoDFe cSitDFe = TSituacaoDFe::snfAutorizada;
};

struct TresEvento {
    int cOrgao = 0, nSeqEvento = 0;
    QString CNPJCPF, chDFe, xEvento, nProt;
    TDateTime dhEvento = 0, dhRecbto = 0;
    TTipoEvento tpEvento = TTipoEvento::teNaoMapeado;
};

struct TitensAverbadosCollectionItem {
    TDateTime dhEmbarque = 0, dhAverbacao = 0;
    QString nDue;
    int nItem = 0, nItemDue = 0, qItem = 0, motAlteracao = 0;
};

struct TprocEvento {
    QString Id, CNPJ, chDFe, verEvento;
    int cOrgao = 0, nSeqEvento = 0;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    TDateTime dhEvento = 0;
    TTipoEvento tpEvento = TTipoEvento::teNaoMapeado;
    struct {
        QString versao, descEvento, nProt, xJust, xCorrecao, verAplic;
        int tpAutor = 0;
        struct { QString chCTe, nProt; TModalTransporte modal = TModalTransporte::mtRodoviario; TDateTime dhEmi = 0, dhRecbto = 0; } CTe;
        struct { QString CNPJ, IE, xNome; } Emit;   // element emit ("emit" is a Qt macro)
        TLista<TitensAverbadosCollectionItem> itensAverbados;
    } detEvento;
    struct {
        QString Id, verAplic, xMotivo, chDFe, xEvento, CNPJDest, nProt;
        int tpAmb = 0, cOrgao = 0, cStat = 0, nSeqEvento = 0;
        TTipoEvento tpEvento = TTipoEvento::teNaoMapeado;
        TDateTime dhRegEvento = 0;
    } RetInfEvento;
};

// schema tells which record to use: TDistribuicaoDFe takes resDFe for a summary or a full
// document, resEvento for an event summary and procEvento for a full event. An item whose XML is
// empty is skipped there.
struct TdocZipCollectionItem {
    QString NSU, InfZip, XML;
    TSchemaDFe schema = TSchemaDFe::schresNFe;
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
};
using TdocZipCollection = TLista<TdocZipCollectionItem>;

class TRetDistDFeInt {
public:
    explicit TRetDistDFeInt(const QString& tipo = QStringLiteral("NFe")) : m_tipo(tipo) {}
    TLeitor Leitor;
    QString versao, verAplic, xMotivo, ultNSU, maxNSU, XML;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0;
    TDateTime dhResp = 0;
    TdocZipCollection docZip;
    // Throws std::runtime_error (same message) when a document cannot be unpacked or read.
    bool LerXml();

private:
    QString m_tipo;
};

// ---- asynchronous batch answer ----
class TretEnvNFe {
public:
    // Used when the batch is not answered synchronously; infRec.nRec is then the number that the
    // receipt query needs.
    TLeitor Leitor;
    QString versao, verAplic, xMotivo;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0;
    struct { QString nRec; TDateTime dhRecbto = 0; int tMed = 0; } infRec;
    bool LerXml();
};

// ---- number voiding ----
class TRetInutNFe {
public:
    TLeitor Leitor;
    QString versao, Id, verAplic, xMotivo, xJust, CNPJ, nProt;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0, ano = 0, Modelo = 0, Serie = 0, nNFIni = 0, nNFFin = 0;
    TDateTime dhRecbto = 0;
    bool LerXml();
};

class TinutNFe {
public:
    TGerador Gerador;
    TLeitor Leitor;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cUF = 0, ano = 0, Modelo = 0, Serie = 0, nNFIni = 0, nNFFin = 0;
    // ID is not set by TNFeInutilizacao, which reads it back after GerarXml and names the files by
    // its digits.
    QString CNPJ, Justificativa, ID, Versao;
    TRetInutNFe RetInutNFe;
    TSignature Signature;
    bool GerarXml();
    // Reads a stored voiding file (request and answer) into this object and its answer.
    bool LeXml(const QString& xml);
    bool LeArquivoXml(const QString& arquivo);
};

// The answer reader's environment from its code text ("1" production, anything else homologation).
TTipoAmbiente AmbienteDe(const QString& codigo);
QString AmbienteCodigo(TTipoAmbiente a);

} // namespace nfe
