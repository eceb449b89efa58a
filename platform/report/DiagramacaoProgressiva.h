#pragma once
// A report laid out a row at a time while its first pages are shown (see PreviaProgressiva.h).
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <functional>
#include <memory>
#include <vector>

namespace Relatorio {

// A report (or a job of several) laid out a row at a time, so its first pages can be shown while
// the rest is still read and laid out. Every page but the one being filled is final, except that
// "{paginas}" waits for the end of its report; "{pagina}" is filled as the page is laid out. The
// finished document is exactly the one `diagrama` gives.
//
//   DiagramacaoProgressiva dg(definicao);
//   dg.preparaAte(1);                       // reads and lays out just enough for page one
//   mostra(dg.parcial());                   // ready pages, page counts shown as "..."
//   while (dg.avanca()) { ... }             // the rest, a row (or a source packet) at a time
//   gravaPdf(dg.documento(), caminho);
//
// Layout errors (a bar code that cannot be encoded, a reader that throws) are thrown by the call
// that meets them.
class DiagramacaoProgressiva {
public:
    explicit DiagramacaoProgressiva(Definicao definicao);
    explicit DiagramacaoProgressiva(std::vector<Definicao> definicoes);
    ~DiagramacaoProgressiva();
    DiagramacaoProgressiva(DiagramacaoProgressiva&&) noexcept;
    DiagramacaoProgressiva& operator=(DiagramacaoProgressiva&&) noexcept;

    // One step: starts a report, places one detail row (reading the next packet when the source
    // needs it) or closes a report. False once the whole job is laid out.
    bool avanca();
    // Steps until `paginas` pages are ready or the job is laid out.
    void preparaAte(int paginas);
    // Lays out whatever is left; the whole document (less the pages handed over).
    const Documento& termina();
    // The rest is laid out once, straight to its output: the last report's source may read its
    // rows without keeping those placed (see FonteDados::leituraAdiante). Only that report's, as
    // an earlier one may share its rows.
    void leituraAdiante();

    bool terminada() const;
    // Pages that will not change any more (all of them once the job is laid out), those already
    // handed over by `retiraProntas` included.
    int paginasProntas() const;
    // Hands over the pages that will not change any more and drops them, so a long report can be
    // written out a page at a time in flat memory. A page waiting for its report's page count
    // ("{paginas}") is held, with the pages after it, until that report is laid out; `total` is 0
    // on a page handed over before its report ended.
    std::vector<Pagina> retiraProntas();
    // Pages handed over and done with: the room of their items is used again for the next pages'
    // (a long report written a page at a time allocates and frees no page's worth of items).
    void devolve(std::vector<Pagina> paginas);
    // The pages so far, less those handed over; `total` is 0 and "{paginas}" unfilled on the pages
    // of a report not finished yet.
    const Documento& documento() const;
    // A copy of the ready pages not handed over, with `totalDesconhecido` where a page count is still unknown.
    Documento parcial(const QString& totalDesconhecido = QStringLiteral("...")) const;

    // Called after a step that made pages ready, with the count of ready pages (progress).
    std::function<void(int paginasProntas)> aoAprontarPaginas;

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

} // namespace Relatorio
