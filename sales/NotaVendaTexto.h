#pragma once
// The sale note as a text document for the dot-matrix printer ("Nota/OS", "Matricial"): the
// company name in expanded letters, its address, the line "*** NAO E DOCUMENTO FISCAL ***   Impresso:"
// with the moment it was printed, the customer, the goods grouped per product, the services,
// the totals and the messages of VE_MENSAGEM1-3 (VE_MSG_ORC1-3 for a quote). It goes to "LPT1" as
// many times as the copies asked, or to c:\rel.txt and the text preview ("Matricial/Vídeo").

#include "sales/NotaPaginaVenda.h"

#include <QDateTime>

class DocumentoTexto;

struct PedidoNotaTexto {
    QString tipoNota, condicao, vendedor;
    bool orcamento = false;
    QDateTime impresso;
    QStringList mensagens;
};
void EscreveNotaVendaTexto(DocumentoTexto& doc, const CabecalhoNota& nota, const EmpresaDocumento& empresa,
                           const QList<ItemNota>& itens, const QList<ServicoNota>& servicos, const PedidoNotaTexto& pedido);

// The writer of the sale print form.
ImpressoVenda ImprimeNotaVendaTexto(TformVendaImpVenda& form);
