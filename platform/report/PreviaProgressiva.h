#pragma once
// Previews that open on the first page. A report that is slow to read or long to lay out hands its
// definition (not a laid-out document) to `previa`: the preview opens on page one as soon as that
// page is laid out, and the other pages join it while the rest is read (a source read in packets,
// FontePacotes.h) and laid out; the window's title says so until the page count is known, and
// "{paginas}" shows "..." until then. Printing or saving from that preview first lays out what is
// left. Closing it early stops the reading.
//
//   Relatorio::Definicao d = ...;            // d.dados = a FontePacotes reading its statement
//   Relatorio::Saida::previa(std::move(d), QStringLiteral("Relação de Clientes"));
//
// With a test provider installed (SaidaGravada) the report is laid out whole and handed to it, as
// a laid-out document would be; PreviaGravada also records what the window would have opened on.
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Saida.h"

#include <vector>

namespace Relatorio::Saida {

class ProvedorProgressivo {
public:
    virtual ~ProvedorProgressivo() = default;
    virtual void previa(DiagramacaoProgressiva& diagramacao, const QString& legenda) = 0;
};

// Installs a provider of these previews (nullptr = the usual output again). The caller keeps it.
void defineProvedorProgressivo(ProvedorProgressivo* provedor);

// Layout and reading errors are thrown from here, as from `diagrama`.
void previa(DiagramacaoProgressiva& diagramacao, const QString& legenda = QString());
void previa(Definicao definicao, const QString& legenda = QString());
void previa(std::vector<Definicao> definicoes, const QString& legenda = QString());

} // namespace Relatorio::Saida

// For tests: records what a preview would have opened on (the pages ready, and whatever `aoAbrir`
// looks at, such as the rows read so far), then lays out the rest and hands the whole document to
// the installed output (SaidaGravada records it). Installs itself on construction.
class PreviaGravada final : public Relatorio::Saida::ProvedorProgressivo {
public:
    PreviaGravada();
    ~PreviaGravada() override;
    std::vector<int> paginasNaAbertura;
    std::function<void(const Relatorio::DiagramacaoProgressiva&)> aoAbrir;
    void previa(Relatorio::DiagramacaoProgressiva& diagramacao, const QString& legenda) override;
};
