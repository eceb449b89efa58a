#pragma once
// libxml2 set up once for outside input: no network access, no external entities, no DTD loading.
// Schema validation keeps each parsed schema for the life of the program (thread-safe cache).

#include <QByteArray>
#include <QString>
#include <QStringList>

typedef struct _xmlDoc xmlDoc;

namespace XmlSeguro {

void inicia();

// Parses a document without entity substitution, DTD loading or network. Null on malformed input
// (`erro`, when given, receives the parser's first message). The caller frees with xmlFreeDoc.
xmlDoc* le(const QByteArray& xml, QString* erro = nullptr);

// Validates `xml` against the schema file (a path, or a resource ":/…" whose includes are read from
// the same resources). True when valid; otherwise `erro` holds the messages, one per line.
// A missing schema file gives "Arquivo " CR LF name CR LF "Não encontrado"; an empty name "Arquivo de Schema não especificado".
bool validaSchema(const QByteArray& xml, const QString& arquivoSchema, QString& erro);

// The same, with one entry per error as "linha N: message" (a schema that cannot be loaded or a
// malformed document gives its own lines).
bool validaSchema(const QByteArray& xml, const QString& arquivoSchema, QStringList& erros);

} // namespace XmlSeguro
