#pragma once
// Events of a document (correction letter, cancellation, recipient's manifest, EPEC, ...): the event
// model, the batch request envEvento and its answer retEnvEvento / retEvento.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/Enumeracoes.h"
#include "fiscal/nfe/document/Assinatura.h"
#include "fiscal/nfe/document/Gerador.h"
#include "fiscal/nfe/document/Lista.h"
#include "fiscal/nfe/leitura/Leitor.h"
#include "platform/core/Currency.h"

#include <QString>

namespace nfe {

struct TDestinatarioEvento {
    QString UF, CNPJCPF, idEstrangeiro, IE;
    Currency vNF, vICMS, vST;
};

struct TitemPedidoCollectionItem {
    int numItem = 0;
    Currency qtdeItem;
};

struct TautXMLEventoItem {
    QString CNPJCPF;
};

class TDetEvento {
public:
    QString descEvento, xCorrecao, nProt, xJust, verAplic, IE, idPedidoCancelado, chNFeRef, nDoc, xNome,
        hashComprovante, nProtEvento;
    int cOrgaoAutor = 0;
    TTipoAutor tpAutor = TTipoAutor::taEmpresaEmitente;
    TDateTime dhEmi = 0, dhEntrega = 0, dhHashComprovante = 0;
    TTipoNF tpNF = TTipoNF::tnSaida;
    TDestinatarioEvento dest;
    TLista<TitemPedidoCollectionItem> itemPedido;
    double latGPS = 0, longGPS = 0;
    TLista<TautXMLEventoItem> autXML;
    TTipoAutorizacao tpAutorizacao = TTipoAutorizacao::taNaoPermite;

    const QString& xCondUso() const { return m_xCondUso; }
    // An empty text stores the fixed conditions of use of the correction letter.
    void SetxCondUso(const QString& v);

private:
    QString m_xCondUso;
};

class TInfEvento {
public:
    QString Id, CNPJ, chNFe, verEvento;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cOrgao = 0;
    TDateTime dhEvento = 0;
    TTipoEvento tpEvento = TTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString versaoEvento;
    TDetEvento detEvento;

    int GetcOrgao() const;
    QString GetTipoEventoTexto() const;
    QString GetDescEvento() const;
};

class TRetInfEvento {
public:
    QString Id, verAplic, xMotivo, chNFe, xEvento, CNPJDest, emailDest, nProt, XML;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cOrgao = 0, cStat = 0, nSeqEvento = 0, cOrgaoAutor = 0;
    TTipoEvento tpEvento = TTipoEvento::teNaoMapeado;
    TDateTime dhRegEvento = 0;
    QStringList chNFePend;
};

struct TInfEventoCollectionItem {
    TInfEvento InfEvento;
    TSignature Signature;
    TRetInfEvento RetInfEvento;
    QString XML;          // the procEventoNFe built after registration (or the text read from a file)
    QString NomeArquivo;  // where it was saved
};
using TInfEventoCollection = TLista<TInfEventoCollectionItem>;

class TEventoNFe {
public:
    TGerador Gerador;
    int idLote = 0;
    QString Versao = QStringLiteral("1.00");
    TInfEventoCollection Evento;

    bool GerarXml();
    // Reads a stored event document (with or without its answer) and appends it to the batch.
    bool LeXml(const QString& xml);
    bool LeArquivoXml(const QString& arquivo);
};

struct TRetInfEventoCollectionItem {
    TRetInfEvento RetInfEvento;
};

class TRetEventoNFe {
public:
    TLeitor Leitor;
    int idLote = 0;
    QString versao, verAplic, xMotivo, XML;
    TTipoAmbiente tpAmb = TTipoAmbiente::taHomologacao;
    int cOrgao = 0, cStat = 0;
    TLista<TRetInfEventoCollectionItem> retEvento;
    TInfEvento InfEvento;
    TSignature Signature;
    bool LerXml();
};

// Conditions of use of the correction letter (written when none is given).
extern const QString kCondicaoUsoCCe;

} // namespace nfe
