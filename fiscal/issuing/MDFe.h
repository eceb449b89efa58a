#pragma once
// Electronic cargo manifests (MDF-e) through the command monitor: the manifest's choice codes, the
// document of MDFe.CRIARENVIARMDFE composed from the register, the answers read back, the print and
// closing commands, and what is stored on the manifest. Every MDF-e file lives in the monitor's
// fixed folder (never a per-user one); waits go through the wait service.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace MDFe {

inline constexpr int EsperaEnvio = 10000;        // ms after the send
inline constexpr int EsperaImpressao = 3000;     // ms after a print from the list
inline constexpr int EsperaEncerramento = 20000; // ms after the closing

// A choice list is stored as the position of its item (one digit), "-" when nothing is chosen.
QString CodigoEscolha(int indice);
// The position a stored code selects; -1 for "-", empty or anything else (the list is left as it is).
int IndiceEscolha(const QString& codigo);

// The document lines of the manifest (the issue time is the workstation's `hora`). A value that
// could end the command (a double quote, a line break) is blanked.
QStringList Documento(int idMdf, const QTime& hora);

// A monitor answer: its first line and, for a send, the values of section "MDFe" + number.
struct Resposta {
    bool existe = false;
    QString status;                      // first line
    QStringList linhas;                  // further lines, without accents or symbols
    QString protocolo, motivo, cStat, chave;
    bool ok() const { return status.startsWith(QLatin1String("OK")); }
    // The XML path and access key of an "OK: <path>" status (the 44-digit key in the file name).
    QString arquivo() const;
    QString chaveArquivo() const;
};

// Send: the answer file deleted, the document delivered through the scratch file onto
// "ENT_MDFe.txt", the wait, and the answer when one came.
Resposta Envia(int idMdf);
// Stores key, XML path and protocol on the manifest.
void GravaRetorno(int idMdf, const QString& chave, const QString& arquivo, const QString& protocolo);
// Print request of a stored XML: "ENT_IMPRESSAO.txt" through its scratch file (no answer awaited).
void ImprimeRetorno(const QString& arquivo);
// Print from the list: "ENT_Impressao_MDFe<id>.txt" written directly, the wait, its answer deleted.
void ImprimeDaLista(int idMdf, const QString& arquivo);
// Closing: the command delivered onto "ent_enc.txt", the wait, the answer; the closing date is
// stored only when the monitor answered OK.
Resposta Encerra(int idMdf, const QString& chave, const QString& dataEvento, const QString& cidade, const QString& protocolo);

} // namespace MDFe
