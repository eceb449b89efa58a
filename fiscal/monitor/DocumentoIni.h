#pragma once
// Reads the INI document of an NF-e / NFC-e command (identification, parties, references, items with
// their taxes, totals, transport, bill, payments, additional data, public purchase) into the
// engine's document model. Keys and sections compare without letter case; a key written twice
// counts with its first value that is not empty; an item's section written twice is read in the
// order written. Totals the document leaves out are summed from the items.

#include "platform/windows/IniTexto.h"

#include <QString>
#include <stdexcept>

namespace nfe {
struct TNFe;
}

namespace monitor {

// A document with a bad or missing value: the message names the section and the key.
class ErroDocumento : public std::runtime_error {
public:
    explicit ErroDocumento(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

struct OpcoesDocumento {
    int ambiente = 2;          // 1 production, 2 homologation
    int formaEmissao = 1;      // the monitor's form of issue (1 normal ... 9 offline)
};

// Fills `nfe` (which must be fresh) from the document. Throws ErroDocumento.
void LeDocumentoIni(const IniTexto& doc, nfe::TNFe& nfe, const OpcoesDocumento& opcoes);

// "dd/mm/yyyy hh:mm:ss", "dd/mm/yyyy" or "yyyy-mm-ddThh:mm:ss"; 0 for an empty text; throws for a bad one.
double LeDataHora(const QString& texto, const QString& onde);

} // namespace monitor
