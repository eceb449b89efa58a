#pragma once
// The progress of one command taken from the monitor folder, kept as a record in the folder's
// "Andamento" until its answer file is written: taken (with the command text), the document's key
// known, the document sent, answered (with the answer text). A monitor killed midway finds the
// record at its next start and finishes or answers the command, so every entry gets one answer.
//
// Record file: "Entrada=", "Etapa=", "Chave=", "Temporario=" lines, a blank line, then the text
// (UTF-8).

#include <QByteArray>
#include <QString>

namespace monitor {

struct Andamento {
    enum class Etapa { Recebido, Chave, Enviado, Respondido };

    QString arquivo;   // the record's name inside "Andamento"
    QString entrada;   // the entry file's name (any character, a line break included)
    Etapa etapa = Etapa::Recebido;
    QString chave;     // the document's access key, once known
    QString texto;     // the command; the answer once answered
    QString temporario;   // the answer file written aside, about to be renamed into place

    QByteArray serializa() const;
    // Throws std::runtime_error for a record that cannot be read.
    static Andamento de(const QString& arquivo, const QByteArray& bytes);
    // A new record name; names sort in the order the commands were taken.
    static QString novoNome();

    static constexpr const char* kPasta = "Andamento";
};

} // namespace monitor
