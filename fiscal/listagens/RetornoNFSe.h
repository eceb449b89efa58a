#pragma once
// The municipality's NFS-e return (text or XML): each returned NFS-e number is written into the
// movement whose id the RPS carried (ENS_MOVIMENTO.NUMERO). A file is applied whole in one
// transaction and moved into the "done" folder (ES_PASTA_NFSE_FIM) only after it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace RetornoNFSe {

struct Recusa : std::runtime_error {
    explicit Recusa(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

enum class Tipo { Texto, Xml };

// One NFS-e of the return: its number as read and the movement id of its RPS, as read.
struct Nota {
    QString numero;
    QString id;
};

// Lines beginning with "2": the number at positions 7-13 (kept as read), the RPS at 14-25 (a blank
// RPS skips the line). An RPS that is not a whole number refuses the file.
std::vector<Nota> LeTexto(const QByteArray& conteudo);
// The "NFe" children of the document element: the number is the text of the first child of
// "ChaveNFe" (fifth child), the id the text of "IdSisLegado" (sixth child). An element without them
// is left out and told in `ignoradas`. A malformed document or an id that is not a whole number
// refuses the file.
std::vector<Nota> LeXml(const QByteArray& conteudo, QStringList* ignoradas = nullptr);

struct Resultado {
    QStringList log;          // one line per NFS-e
    int localizados = 0;      // movements that exist and were numbered
    QString mensagem;         // the closing message
    bool movido = false;      // the file went into the done folder
    QString erroMovimento;    // why it could not be moved (empty when moved or not tried)
};

// Reads `arquivo`, numbers the movements in one transaction and, when any was found, moves the
// file into `pastaFim` (a file of the same name there is replaced). Throws Recusa when the file
// cannot be read or understood (nothing written, file left in place).
Resultado Processa(Tipo tipo, const QString& arquivo, const QString& pastaFim);

} // namespace RetornoNFSe
