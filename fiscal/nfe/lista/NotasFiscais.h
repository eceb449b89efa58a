#pragma once
// The document list of the engine: each entry holds one document model with its writer and reader,
// its XML before and after signing, its alerts and its file. Loading splits a text into documents,
// generating writes the model, signing adds the XML signature (and the NFC-e QR code), saving writes
// the file under the key-based name.

#include "fiscal/nfe/document/NFe.h"
#include "fiscal/nfe/document/NFeW.h"
#include "fiscal/nfe/leitura/NFeR.h"

#include <QString>
#include <memory>
#include <vector>

class QIODevice;

namespace nfe {

class TFisNFe;
class TConfiguracoesNFe;

class NotaFiscal {
public:
    explicit NotaFiscal(TFisNFe& dono);
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe NFe;
    TNFeW NFeW{NFe};
    TNFeR NFeR{NFe};
    QString XMLOriginal, XMLAssinado, Alertas, NomeArq;
    QString ErroValidacao, ErroValidacaoCompleto, ErroRegrasdeNegocios;

    QString NumID() const;
    int cStat() const { return NFe.procNFe.cStat; }
    QString Msg() const { return NFe.procNFe.xMotivo; }
    bool Confirmada() const;
    bool Processada() const { return Confirmada(); }

    QString GerarXML();
    // The document's records in the TXT layout of its version (the free issuer's format).
    QString GeraTxt();
    // Reads one document of a TXT file, as TxtParaXml gives it, into the model and writes its XML.
    bool LerTXT(const QString& xmlDoTxt);
    void Assinar();
    QString GetXMLAssinado();
    bool LerXML(const QString& xml);
    bool GravarXML(const QString& nome = QString(), const QString& pasta = QString());
    QString CalcularNomeArquivo() const;
    QString CalcularPathArquivo();
    QString CalcularNomeArquivoCompleto(const QString& nome = QString(), const QString& pasta = QString());
    void SetXML(const QString& xml);

    // Schema of the document (raises the engine's exception when invalid) and its signature check.
    void ValidaSchema();
    bool ValidaAssinatura();
    // The authoriser's rejection rules checked here (see RegrasNegocio.h) against the engine's form of
    // issue, environment and state: the broken rules' text goes to ErroRegrasdeNegocios (empty when
    // none); true when the document breaks none.
    bool ValidaRegrasNegocio();
    bool ConfereChaveAcesso() const;
    bool GravaStream(QIODevice& destino);
    // Sending by e-mail needs the mail component, which this engine does not carry.
    // E-mails this document: its XML as "<key digits>-nfe.xml", its DANFE PDF when asked and a
    // printing component is linked, and the files of `anexos`.
    void EnviaEmail(const QString& para, const QString& assunto, const QStringList& mensagem, bool enviaPDF,
                    const QStringList& copias = {}, const QStringList& anexos = {}, const QStringList& responderPara = {});
    // Prints through the linked DANFE component; without one raises "Componente DANFE não associado."
    // ("DANFCe" for the NFC-e model).
    void ImprimeDanfe();

    // True for a document read from XML whose text is still the one read (the program changed
    // nothing the writer shows, or only its protocol).
    bool OriginalLido() const { return !m_xmlLido.isEmpty(); }

private:
    TConfiguracoesNFe& configuracoes() const;
    QString gera(bool txt);
    void escreve(bool txt);
    void lerModelo(const QString& xml);
    QString textoDoLido();
    void salvaAssinado();
    void assina();
    // Whether the signature read still covers the text (and an NFC-e carries its supplement); the
    // reason when not.
    bool assinaturaConfere(QString& motivo);
    TFisNFe& m_dono;
    // The document as read (from its NFe or nfeProc element on, with the XML declaration): written,
    // sent and wrapped as it stands while the program does not change the document.
    QString m_xmlLido;
};

class TNotasFiscais {
public:
    explicit TNotasFiscais(TFisNFe& dono) : m_dono(dono) {}

    NotaFiscal& Add();
    NotaFiscal& GetItem(int indice);
    NotaFiscal& operator[](int indice) { return GetItem(indice); }
    int Count() const { return int(m_itens.size()); }
    bool isEmpty() const { return m_itens.empty(); }
    void Clear() { m_itens.clear(); }

    bool LoadFromFile(const QString& caminho, bool gerarXML = false);
    // Documents of a TXT file of the free issuer's layout (each one added); the file is read as
    // UTF-8 when it is valid UTF-8, else as Windows-1252 (the code page GravaTxt writes).
    bool LoadFromTXT(const QString& texto);
    bool LoadFromFileTXT(const QString& caminho);
    bool LoadFromString(const QString& xml, bool gerarXML = false);

    void GerarNFe() { GeraXmlTodas(); }
    void ExigeDanfe();
    void ImprimeDanfe();
    QString ImprimeDanfePdf();
    void GeraXmlTodas();
    // "NOTA FISCAL|" + count, then each document's TXT; to the given file or PathSalvar + "NFe.TXT".
    bool GravaTxt(const QString& arquivo = QString());
    void AssinaTodas();
    void ValidaSchemaTodas();
    bool ValidaAssinaturaTodas(QString& erros);
    // ValidaRegrasNegocio of every document: the text of each failing one followed by CR LF; true
    // when none fails (an empty list too).
    bool ValidaRegrasNegocioTodas(QString& erros);

    auto begin() { return m_itens.begin(); }
    auto end() { return m_itens.end(); }

private:
    TFisNFe& m_dono;
    std::vector<std::unique_ptr<NotaFiscal>> m_itens;
};

} // namespace nfe
