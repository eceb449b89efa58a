#pragma once
// What a remittance writer hands back: the files (Windows-1252, CR LF, complete), the counts and
// totals, the our-numbers given to accounts that had none and the counters' next values. The
// caller stores the our-numbers and counters in one transaction and writes the files with
// gravaArquivos(), which renames each one into place only when it is complete.

#include "finance/cobranca/Cp1252.h"
#include "platform/core/Currency.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace Cobranca {

struct ArquivoGerado {
    QString nome;          // file name only ("CBR641.TXT")
    QByteArray conteudo;   // as it goes to disk
};

struct NossoNumeroAtribuido {
    int64_t idConta = 0;
    QString nossoNumero;   // the text to store in CNT_CONTA.NOSSONUMERO
};

struct Remessa {
    std::vector<ArquivoGerado> arquivos;
    int registros = 0;     // records of the remittance (or of the title file)
    int titulos = 0;       // titles written
    Currency total;        // sum of the written titles' values
    std::vector<NossoNumeroAtribuido> nossosNumeros;
    std::optional<int64_t> proximoNossoNumero;   // the our-number counter after the run
    std::optional<int64_t> proximaRemessa;       // the remittance counter after the run
};

// Collects the lines of one file, each encoded as it comes (printable ASCII, paraAscii) and
// ended by CR LF: no copy of the file's text is kept besides its bytes.
class LinhasArquivo {
public:
    void reserva(qsizetype caracteres) { m_bytes.reserve(caracteres); }
    void adiciona(QStringView linha) { paraAscii(linha, m_bytes, QByteArrayView("\r\n")); ++m_linhas; }
    int quantidade() const { return m_linhas; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_linhas = 0;
};

// Writes every file into the folder, each through a temporary name renamed when complete.
// With substitui false an existing file is refused with "Arquivo já existente: " + its path.
// Throws std::runtime_error with a Portuguese message; nothing is left half-written.
void gravaArquivos(const Remessa& remessa, const QString& pasta, bool substitui = true);

} // namespace Cobranca
