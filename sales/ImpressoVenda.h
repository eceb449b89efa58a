#pragma once
// What a writer of the sale print form hands back. A writer prints or writes its document and
// opens no window: what the user is to see (the small layout's lines, the text report left in
// C:\REL.TXT, the promissory notes, a laid-out document or report, a dataset's listing), its
// refusal or notice, and the questions that follow the document are handed to the print form,
// which shows them in that order and asks through its PerguntasVenda.

#include "platform/report/Definicao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Pagina.h"
#include "sales/RecusaVenda.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class DataSet;

// The documents of the sale print form.
enum class DocumentoVenda {
    Carne,
    CupomFiscal,
    NotaTexto,
    NotaPagina,
    Promissoria,
    CodigoSeguranca,
    Conciliacao,
    Pesquisa,
    CupomPromocional,
};

struct ImpressoVenda {
    // Lines for the small layout: the receipt printer's window takes `recibo` when the
    // workstation has one (temp\PortaCV.ini), else `linhas` print on the small layout of
    // VE_CARNE_IMP through the text report window ("P").
    struct LinhasPequenas {
        QStringList linhas{}, recibo{};
    };
    // The text the writer left in C:\REL.TXT, in the text report window's editable box ("V").
    struct TextoEmVideo {};
    // The promissory notes' preview ("PRO").
    struct Promissorias {
        std::shared_ptr<const Relatorio::FonteDados> notas{};
    };
    // A laid-out document in the preview.
    struct Paginas {
        Relatorio::Documento documento{};
        QString legenda{};
    };
    // A report whose preview opens on its first page while the rest is laid out.
    struct Previa {
        Relatorio::Definicao definicao{};
        QString legenda{};
    };
    // A dataset in the generic listing window ("Relatório"), released once the window is closed.
    struct Listagem {
        QString titulo{};
        std::shared_ptr<DataSet> dados{};
    };
    std::variant<std::monostate, LinhasPequenas, TextoEmVideo, Promissorias, Paginas, Previa, Listagem> mostra{};

    // A refusal: shown, nothing else is, and the print form stays open.
    RecusaVenda recusa{};
    // A notice shown after the document.
    QString aviso{};
    // Asked in order once the document was shown; "Sim" prints `documento` too.
    struct Seguinte {
        QString pergunta{};
        DocumentoVenda documento{};
    };
    QList<Seguinte> seguintes{};
    // A quote that may go by e-mail (VE_EMAIL_PERGUNTAR): asked after the preview; "Sim" opens the
    // e-mail panel with this document and the print form stays open.
    std::optional<Relatorio::Documento> orcamentoEmail{};

    // The print form closes 100 ms after the questions instead of at once (the small note).
    bool fechaEmSeguida = false;
};
