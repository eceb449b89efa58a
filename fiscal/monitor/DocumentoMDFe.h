#pragma once
// The electronic cargo manifest (MDF-e, layout 3.00, road modal) of the monitor's MDF-e commands:
// the INI document of MDFe.CriarEnviarMDFe read into the manifest's XML (unsigned), the closing event
// of a manifest, and both checked against the official MDF-e schemas carried as resources
// (":/mdfe/dados/schemas/..."). No file, network or database access here.

#include "platform/windows/IniTexto.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace monitor {

inline constexpr const char* kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";

struct OpcoesMDFe {
    int ambiente = 2;       // the monitor's environment (1 production, 2 homologation), whatever the document says
    QString urlQRCode;      // base of the QR code text (the authority's consultation address)
};

struct MDFeMontado {
    QString xml;            // <MDFe> with infMDFe and infMDFeSupl, not signed, no declaration
    QString chave;          // 44 digits
    int numero = 0;         // nMDF
    QString cnpj;           // the emitter's
    QString uf;             // the emitter's state
    QDate emissao;
};

// Reads the document; throws ErroDocumento naming the section and key of a missing or bad value.
MDFeMontado MontaMDFe(const IniTexto& doc, const OpcoesMDFe& opcoes);

struct EncerramentoMDFe {
    QString chave, cnpj, protocolo, cidade;   // the manifest, its emitter, its authorisation, where it ends
    QDate data;                                // the closing date
    QDateTime momento;                         // when the event is made
    int ambiente = 2;
    int sequencia = 1;
};

// The closing event (type 110112), not signed. Throws ErroDocumento for a bad key, city or date.
QString MontaEncerramento(const EncerramentoMDFe& e);

// The schema errors of a signed manifest (the document, then its road modal on its own schema) or of
// a signed event (envelope, then the closing detail), in words the operator can read; empty when valid.
QStringList ErrosSchemaMDFe(const QByteArray& xml);
QStringList ErrosSchemaEventoMDFe(const QByteArray& xml);

// The date-time of the layouts: "yyyy-MM-ddTHH:mm:ss" with the offset of the emitter's state.
QString DataHoraMDFe(const QDateTime& momento, const QString& uf);

// The whole first element `nome` of `xml` with its tags (any prefix), and its text; empty when absent.
QString ElementoXml(const QString& xml, const QString& nome);
QString TextoXml(const QString& xml, const QString& nome);

} // namespace monitor
