/*
 * Lays out a sale note as 80-column text and sends it to the printer port or to a file for the
 * preview. ImprimeNotaVendaTexto gathers everything first: the choices of the print form, the
 * messages kept in parameters, then the header, company, goods and services of the note.
 * EscreveNotaVendaTexto writes one copy from those values alone, so the copies of one run carry
 * the same figures and the same print time.
 */
#include "sales/NotaVendaTexto.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/devices/DocumentoTexto.h"
#include "sales/formVendaImpVenda.h"

#include <QCheckBox>
#include <QSpinBox>

namespace {

// `dir` fills on the right, for text that starts its column; `esq` fills on the left, so that
// figures end at the same column.
QString dir(const QString& t, int n) { return PreencheEspacosDireita(t, n); }
QString esq(const QString& t, int n) { return PreencheEspacosEsquerda(t, n); }
QString valor(Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }
const QString kTracos = QString(80, QLatin1Char('-'));

} // namespace

void EscreveNotaVendaTexto(DocumentoTexto& doc, const CabecalhoNota& nota, const EmpresaDocumento& empresa, const QList<ItemNota>& itens,
                           const QList<ServicoNota>& servicos, const PedidoNotaTexto& p)
{
    // Expanded characters take twice the width, so 40 of them fill the 80 columns; a longer
    // company name is cut.
    doc.controle(EscP::Expandido);
    doc.escreve(empresa.nome.left(40));
    doc.controle(EscP::FimExpandido);
    doc.linha();
    doc.linha(empresa.endereco + QStringLiteral(" - ") + empresa.cidade + (empresa.fone.isEmpty() ? QString() : QStringLiteral(" - Fone: ") + empresa.fone));
    doc.linha(QStringLiteral("*** NAO E DOCUMENTO FISCAL ***   Impresso: ") + p.impresso.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    doc.linha(kTracos);
    doc.linha(QStringLiteral("Numero..: ") + dir(nota.texto("NUMERO"), 10) + QStringLiteral("  Emissao: ") +
              nota.data("DTEMISSAO").toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  Tipo: ") + p.tipoNota.trimmed());
    doc.linha(QStringLiteral("Cliente.: ") + nota.texto("NOME") + (nota.texto("TELEFONE").isEmpty() ? QString() : QStringLiteral("  Fone: ") + nota.texto("TELEFONE")));
    doc.linha(QStringLiteral("Endereco: ") + nota.texto("ENDERECO") + QLatin1Char(' ') + nota.texto("BAIRRO") + QLatin1Char(' ') + nota.texto("CIDADE"));
    doc.linha(QStringLiteral("Vendedor: ") + dir(p.vendedor.trimmed(), 25) + QStringLiteral(" Cond.: ") + p.condicao.trimmed());
    doc.linha(kTracos);
    doc.linha(QStringLiteral("Codigo       Descricao                              Qtde   Vl.Unit.   Vl.Total"));
    // The widths 12, 36, 8, 10 and 10 with four single spaces make 80, the length of the dashed
    // line; change one and another must give way. Product 152 of grade "M" prints as "000152-M".
    for (const ItemNota& i : itens)
        doc.linha(dir(FormataFloat(QStringLiteral("000000"), double(i.codigo)) + (i.grade.isEmpty() ? QString() : QLatin1Char('-') + i.grade), 12) +
                  QLatin1Char(' ') + dir(i.descricao, 36) + QLatin1Char(' ') + esq(FormataFloat(QStringLiteral("#0.00"), i.quantidade), 8) +
                  QLatin1Char(' ') + esq(valor(i.valor), 10) + QLatin1Char(' ') + esq(valor(i.total), 10));
    if (!servicos.isEmpty()) {
        doc.linha(kTracos);
        doc.linha(QStringLiteral("Servicos"));
        // A service line has no total of its own to read: unit price times quantity is worked out
        // here to 4 decimals and shown with 2.
        for (const ServicoNota& s : servicos)
            doc.linha(dir(FormataFloat(QStringLiteral("000000"), double(s.codigo)), 12) + QLatin1Char(' ') + dir(s.descricao, 36) + QLatin1Char(' ') +
                      esq(FormataFloat(QStringLiteral("#0.00"), s.quantidade), 8) + QLatin1Char(' ') + esq(valor(s.valor), 10) + QLatin1Char(' ') +
                      esq(valor(Multiplica(s.valor, s.quantidade, 4, Desempate::LongeDoZero)), 10));
    }
    doc.linha(kTracos);
    doc.linha(QStringLiteral("Mercadorias: ") + esq(valor(nota.valor("VALORMERCADORIAS")), 10) + QStringLiteral("  Desconto: ") +
              esq(valor(nota.valor("VALORDESCONTO")), 10) + QStringLiteral("  Acrescimo: ") + esq(valor(nota.valor("VALORACRESCIMO")), 10));
    if (!servicos.isEmpty())
        doc.linha(QStringLiteral("Servicos...: ") + esq(valor(nota.valor("VALORSERVICO")), 10) + QStringLiteral("  Desc.Serv: ") +
                  esq(valor(nota.valor("VALORDESCONTOSERVICO")), 10));
    // 50 spaces, the 7 characters of the label and 23 for the value end at column 80, under the
    // line totals. The amount is the header's VALORNOTA, not a sum of the lines printed above.
    doc.linha(Espacos(50) + QStringLiteral("TOTAL: ") + esq(valor(nota.valor("VALORNOTA")), 23));
    doc.linha(kTracos);
    // A blank message is skipped, so an unused parameter leaves no empty line.
    for (const QString& m : p.mensagens)
        if (!m.trimmed().isEmpty()) doc.linha(m.trimmed());
    doc.linha();
    doc.linha(QStringLiteral("_________________________________________"));
    doc.linha(nota.texto("NOME"));
    // The page break ends each copy, so the next one starts on a fresh sheet.
    doc.controle(EscP::SaltoPagina);
}

ImpressoVenda ImprimeNotaVendaTexto(TformVendaImpVenda& form)
{
    const bool video = form.tipoImpressao() == 2;
    const int id = form.idMovimento();
    PedidoNotaTexto p;
    p.tipoNota = form.TipoNota.left(30);
    p.condicao = form.CondicaoPagamento;
    p.vendedor = form.NomeVendedor;
    p.orcamento = form.Tag == 2;
    p.impresso = QDateTime(DataServidor(), HoraServidor());
    const QStringList chaves = p.orcamento ? QStringList{QStringLiteral("VE_MSG_ORC1"), QStringLiteral("VE_MSG_ORC2"), QStringLiteral("VE_MSG_ORC3")}
                                           : QStringList{QStringLiteral("VE_MENSAGEM1"), QStringLiteral("VE_MENSAGEM2"), QStringLiteral("VE_MENSAGEM3")};
    for (const QString& k : chaves) p.mensagens << PegaParametro(k).Texto();
    const CabecalhoNota nota = LeCabecalhoNota(id);
    const EmpresaDocumento empresa = EmpresaDosDocumentos();
    const QList<ItemNota> itens = LeItensNota(id, true, form.chKit->isChecked());
    const QList<ServicoNota> servicos = LeServicosNota(id);
    DocumentoTexto doc(video ? QStringLiteral("C:\\REL.TXT") : QStringLiteral("LPT1"));
    // The preview gets one copy whatever the box says; on the printer a count of 0 still prints
    // one.
    for (int i = 0; i < (video ? 1 : std::max(1, form.seCopia->value())); ++i) EscreveNotaVendaTexto(doc, nota, empresa, itens, servicos, p);
    // The document is closed before the result asks for the preview.
    doc.fecha();
    if (video) return {.mostra = ImpressoVenda::TextoEmVideo{}};
    return {};
}
