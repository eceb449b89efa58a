#pragma once
// Where a laid-out document goes when the user asks to see or print it. The program shows Qt's
// print preview and prints on the workstation's default printer; tests install a provider that
// records the documents (SaidaGravada) so nothing blocks or reaches a real printer.
#include "platform/report/Pagina.h"

#include <QString>

class QWidget;

namespace Relatorio::Saida {

class Provedor {
public:
    virtual ~Provedor() = default;
    // Shows the document until the user closes the preview (printing from there is the user's).
    virtual void previa(const Documento& documento, const QString& legenda) = 0;
    // Prints pages de..ate (1-based; ate = 0 to the last). False when nothing could be printed.
    virtual bool imprime(const Documento& documento, int de, int ate) = 0;
    // Prints the whole document on the named printer (empty = the default one), `copias` copies,
    // one side of the paper. False when that printer could not print.
    virtual bool imprimeEm(const Documento& documento, const QString& impressora, int copias);
};

// Installs a provider (nullptr = the real preview and printer again). The caller keeps ownership.
void defineProvedor(Provedor* provedor);

void previa(const Documento& documento, const QString& legenda = QString());
bool imprime(const Documento& documento, int de = 1, int ate = 0);
bool imprimeEm(const Documento& documento, const QString& impressora, int copias = 1);

} // namespace Relatorio::Saida
