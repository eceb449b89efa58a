#pragma once
// The NF-e data module: the note being issued as the issuing form shows it, the list of NFC-e and
// NF-e pending transmission (the main window's panel), the rejection catalogue and the statements
// that write the issue state of a note (each one statement, executed at once for one movement).

#include "platform/data/DataSet.h"

#include <QObject>
#include <QString>

class TDMNFE : public QObject {
    Q_OBJECT
public:
    explicit TDMNFE(QObject* parent = nullptr);
    ~TDMNFE() override;

    // The note (parameter PID_MOVIMENTO): NUMERONF, SERIE, IDENTIFICADOR, NOMEMODELO, RAZAOSOCIAL,
    // EMAIL, ID_CLIFOR, CHAVE, ARQUIVO, CONTIGENCIA, STATUS_NFE_NFCE, CHAVE_NFE_CANCELADA,
    // ARQUIVO_CANCELADO, LEITURA_XML, VALORNOTA, DTEMISSAO, ERRO_MONITOR.
    DataSet* cdsConsultaNFe;
    void AbreConsultaNFe(int idMovimento);
    // Notes issued from 26/06/2020 on, not deleted, whose XML lies in the monitor's Logs folder or
    // whose status is "N" (generated, not transmitted), by number.
    DataSet* cdsNFCeOffLine;
    DataSet* cdsENS_ERROS_NFE;   // the whole catalogue

    // sqlUpdateENS_NOTAFISCAL: key, file and contingency mark (empty = none).
    void GravaChaveArquivo(int idMovimento, const QString& chave, const QString& arquivo, const QString& contingencia);
    void GravaStatus(int idMovimento, const QString& status);
    void GravaErro(int idMovimento, const QString& erro, int codigo, const QString& textoCompleto);
    void GravaCancelamento(int idMovimento, const QString& chaveCancelada, const QString& arquivoCancelado);
    // One payment total (TOTAL_DINHEIRO, TOTAL_CARTAO_C, TOTAL_CARTAO_D, TOTAL_CHEQUE, TOTAL_CREDIARIO).
    void GravaTotalPagamento(int idMovimento, const QString& coluna, double valor);
    // A correction letter registered by the tax authority; returns its key (drawn atomically).
    int GravaCartaCorrecao(int idMovimento, const QString& ordem, const QString& chave, const QString& caminho,
                           const QString& texto);
    // The catalogue's description of a status code; empty when the code is not in it.
    QString DescricaoErro(int codigo) const;
    bool ErroCatalogado(int codigo) const;
};

extern TDMNFE* DMNFE;

// Copies an XML file into the note's XML_ARQUIVO when UT_GRAVAR_XML_BANCO is on and the file
// exists. Only files inside the monitor folder or the monitor's XML folder (PathNFe) are read.
// A failure is told ("Erro!") and does not stop the caller.
void GravaXmlBanco(const QString& arquivo, int idMovimento);

// Reads a tag of an NF-e XML file: group "CAB" (ide) or "DEST" (dest) under NFe/infNFe; empty when
// missing.
QString PegaCampoXmlNFe(const QString& arquivo, const QString& tag, const QString& grupo);

// What the invoice search checks before attaching an NF-e XML file: the access key (infNFe's Id
// without "NFe"), the issue date-time of ide, the recipient's CNPJ (or CPF) and the status of the
// authorisation (protNFe/infProt/cStat, empty when the file holds none). `lido` false when the
// file cannot be read as an NF-e.
struct ResumoXmlNFe {
    bool lido = false;
    QString chave, dhEmi, documentoDestinatario, cStat;
};
ResumoXmlNFe LeResumoXmlNFe(const QString& arquivo);
