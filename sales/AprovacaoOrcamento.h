#pragma once
// What the approval of a quote writes, without the window: the quote copied into a new note or
// into an open service order (services with their walk-in rows, events, the service-order figures
// and, when asked, the goods with their walk-in rows and the procedures of their products), the
// quote linked to the note it became and closed. All of it in one short transaction: a quote
// approved at two workstations at once is copied once, and the second is told.

#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QString>

// Where the quote goes.
enum class DestinoAprovacao { NovaNota, OrdemExistente, SemVinculo };

// How the goods of the quote go (VE_PASSAR_PECAS: 1 never, 2 ask, 3 always).
enum class RepasseMercadorias { Nunca = 1, Pergunta = 2, Sempre = 3 };

struct PedidoAprovacao {
    int idOrcamento = 0;
    DestinoAprovacao destino = DestinoAprovacao::NovaNota;
    int idOrdemExistente = 0;       // OrdemExistente: the open note to copy into
    bool comMercadorias = false;    // the goods go too
    int codTipoNota = 0;            // NovaNota: the kind of the new note
    QDate data;                     // the session date (new note's dates, the quote's closing)
    int idUsuarioFechou = 0;        // who approved (stamped as who closed the quote)
};

struct ResultadoAprovacao {
    bool aprovado = false;
    int idDestino = 0;              // the note the quote became (0 without a link)
    RecusaVenda recusa;             // not approved: why (nothing written)
};

// The approval of a quote into a new note, an open service order, or (SemVinculo) only closed.
// Refuses with nothing written when the quote is gone, already closed (approved here or at another
// workstation meanwhile), or the service order is closed or not found.
ResultadoAprovacao GravaAprovacaoOrcamento(const PedidoAprovacao& pedido);

// A consignment business: the quote itself becomes an open sale note of the chosen kind, with a new
// sale number; its goods' balances are brought up to date afterwards.
ResultadoAprovacao ConverteOrcamentoConsignado(int idOrcamento, int codTipoNota);

// The service order named by its number in the "Vincular Orçamento à OS" box.
struct OrdemPorNumero {
    int idMovimento = 0;
    bool encerrada = false;
    QString nome;
};
OrdemPorNumero ProcuraOrdemPorNumero(const QString& numero);

// What the approval box's "Confirma" asks before it writes, as the window asks it: the customer
// required, the service order chosen (new, existing through `escolheOrdem`, or none) and whether the
// goods go. False (and nothing to write) when refused or cancelled; the refusal in `recusa`.
struct PerguntasAprovacao {
    PerguntasVenda perguntas;
    // The "Vincular Orçamento à OS" box: the chosen order's id, or -1 cancelled.
    std::function<int()> escolheOrdem;
};
bool PreparaAprovacao(PedidoAprovacao& pedido, const PerguntasAprovacao& perguntas, RecusaVenda& recusa);
