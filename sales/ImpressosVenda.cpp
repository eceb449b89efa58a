/*
 * Builds the small printouts as plain text lines and wraps them in the writers that the print form
 * calls. Each writer loads the note afresh from the form's movement id. The label is sent straight
 * to the printer and leaves nothing to show, the coupons and the survey return two sets of lines,
 * and the reconciliation returns an open dataset for the listing window.
 */
#include "sales/ImpressosVenda.h"

#include "framework/GravacaoDados.h"
#include "framework/Parametros.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "sales/formVendaImpVenda.h"

namespace {

QString dir(const QString& t, int n) { return PreencheEspacosDireita(t, n); }
QString aspas(const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); }

} // namespace

// Draws two columns: heading, barcode and readable code on the left, the note's data 320 dots
// further right. The order matters, since N clears the printer's image buffer, the A and B
// commands draw into it and P1 prints it once.
QStringList EtiquetaCodigoSeguranca(int x, int y, const QString& codigo, const CabecalhoNota& nota)
{
    // dx and dy count from the label's own offset: with x = 10 and y = 20 the customer's name
    // lands at 330,23 and the barcode below at 40,45.
    const auto texto = [&](int dx, int dy, const QString& t) {
        return QStringLiteral("A%1,%2,0,2,1,1,N,").arg(x + dx).arg(y + dy) + aspas(dir(t, 24));
    };
    return {QStringLiteral(" "),
            QStringLiteral("N"),
            QStringLiteral("Q160,24"),
            QStringLiteral("q780"),
            QStringLiteral("A%1,%2,0,2,1,1,N,").arg(x).arg(y) + aspas(CentralizaTexto(QStringLiteral("CODIGO SEGURANCA"), 24)),
            QStringLiteral("B%1,%2,0,E30,2,15,70,N,").arg(x + 30).arg(y + 25) + aspas(codigo),
            QStringLiteral("A%1,%2,0,3,1,1,N,").arg(x).arg(y + 100) + aspas(CentralizaTexto(codigo, 20)),
            texto(320, 3, nota.texto("NOME")),
            texto(320, 25, QStringLiteral("Nota: ") + nota.texto("NUMERO")),
            texto(320, 55, QStringLiteral("Data: ") + nota.data("DTEMISSAO").toString(QStringLiteral("dd/MM/yyyy"))),
            texto(320, 82, QStringLiteral("Vendedor.: ") + nota.texto("VENDEDOR")),
            texto(320, 109, QStringLiteral("Crediario: ") + nota.texto("CREDIARIO")),
            QStringLiteral(" "),
            QStringLiteral("P1")};
}

CuponsPromocionais MontaCuponsPromocionais(const CabecalhoNota& nota, Currency valorCampanha, const QString& campanha, const QString& margem)
{
    CuponsPromocionais r;
    // Without a campaign value there are no coupons; this also keeps zero out of the division
    // below.
    if (valorCampanha <= Currency()) return r;
    // The fraction is dropped: a note of 250.00 with a campaign value of 100.00 earns 2 coupons,
    // one of 99.00 earns none and leaves both lists empty.
    r.quantidade = int(nota.valor("VALORNOTA").raw() / valorCampanha.raw());   // whole campaign values
    // Entries not filled below stay empty and print as blank lines, which keeps every coupon at 20
    // lines.
    QStringList bloco(20);
    bloco[2] = dir(QStringLiteral("------------------"), 25);
    bloco[3] = dir(QStringLiteral("      VARNEL CONFECCOES"), 32);
    bloco[4] = CentralizaTexto(campanha.left(28), 28).left(25);
    bloco[5] = dir(QStringLiteral("-------------------"), 32);
    bloco[7] = dir(QStringLiteral("Nome do Cliente:"), 32);
    bloco[8] = dir(nota.texto("NOME").left(28), 25);
    bloco[10] = dir(QStringLiteral("Tele: ") + nota.texto("TELEFONE"), 25);
    bloco[12] = dir(QStringLiteral("Nota: ") + nota.texto("NUMERO"), 25);
    bloco[14] = dir(QStringLiteral("Data: ") + nota.data("DTEMISSAO").toString(QStringLiteral("dd/MM/yyyy")), 25);
    bloco[16] = dir(QStringLiteral("Vl.N: ") + FormataFloat(QStringLiteral("R$ #0.00"), nota.valor("VALORNOTA")), 25);
    bloco[17] = dir(QStringLiteral("------------------"), 25);
    // Every coupon earned gets its own block, so none is lost on the page printer.
    for (int i = 0; i < r.quantidade; ++i) {
        for (const QString& l : bloco) r.linhas << margem + l;
        // The receipt takes the 11 filled lines, then two lines with a dot: two coupons give 26
        // lines here against 40 in linhas. A line added to the block must be added to this list
        // too.
        for (const int l : {2, 3, 4, 5, 7, 8, 10, 12, 14, 16, 17}) r.recibo << margem + bloco[l];
        r.recibo << QStringLiteral(".") << QStringLiteral(".");
    }
    return r;
}

QStringList MontaPesquisa(const QString& numero, const QString& empresa)
{
    const QString m = Espacos(43);
    // Each line starts as the bare margin, so those not assigned below (1, 4, 7 and so on) remain
    // as blank spacing.
    QStringList l(21, m);
    // The label takes 9 of the 20 characters, leaving 11 for the number; a longer one is cut so
    // that the heading keeps its width.
    const QString nota = (QStringLiteral("Nº Nota: ") + numero).left(20);
    l[0] = m + QStringLiteral("P E S Q U I S A                     ") + PreencheEspacosEsquerda(nota, 20);
    l[2] = m + QStringLiteral("Como foi o atendimento da nossa vendedora?");
    l[3] = m + QStringLiteral("(  )Ótimo  (  )Bom  (  )Regular  (  )Ruim");
    l[5] = m + QStringLiteral("E do(a) Crediarista?");
    l[6] = l[3];
    l[8] = m + QStringLiteral("Gostaria de sugerir alguma mudança?___________");
    for (const int i : {10, 12, 14, 16, 18}) l[i] = m + QString(46, QLatin1Char('_'));
    l[19] = m + CentralizaTexto(QStringLiteral("Obrigada por colaborar!"), 56);
    l[20] = m + CentralizaTexto(empresa, 56);
    return l;
}

// --- writers of the sale print form --------------------------------------------------------------

ImpressoVenda ImprimeCodigoSeguranca(TformVendaImpVenda& form)
{
    const CabecalhoNota nota = LeCabecalhoNota(form.idMovimento());
    const QString codigo = GeraCodigoCupom(nota.texto("NUMERO"), nota.inteiro("ID_CLIFOR"));
    DocumentoTexto doc(QStringLiteral("LPT1"));
    for (const QString& l : EtiquetaCodigoSeguranca(PegaParametro(QStringLiteral("EM_ESQUERDA_TERM")).Inteiro(),
                                                     PegaParametro(QStringLiteral("EM_TOPO_TERM")).Inteiro(), codigo, nota))
        doc.linha(l);
    doc.fecha();
    // An empty result carries no document, refusal or question, as the label has already gone to
    // the printer.
    return {};
}

ImpressoVenda ImprimeCupomPromocional(TformVendaImpVenda& form)
{
    // With VE_VALORCAMPANHA at zero or below, the result is still of the LinhasPequenas kind, but
    // with empty lists.
    const CuponsPromocionais c =
        MontaCuponsPromocionais(LeCabecalhoNota(form.idMovimento()), Currency::deDouble(PegaParametro(QStringLiteral("VE_VALORCAMPANHA")).Numero()),
                                PegaParametro(QStringLiteral("VE_CAMPANHA")).Texto().trimmed(), MargemCarne() + QStringLiteral("   "));
    return {.mostra = ImpressoVenda::LinhasPequenas{c.linhas, c.recibo}};
}

ImpressoVenda ImprimePesquisa(TformVendaImpVenda& form)
{
    const QStringList l = MontaPesquisa(LeVendaDocumento(form.idMovimento()).numero, EmpresaDosDocumentos().nome);
    QStringList recibo;
    // The receipt version drops the 43-column margin and the centring; blank lines become empty
    // strings, so it also has 21 entries.
    for (const QString& x : l) recibo << x.trimmed();
    return {.mostra = ImpressoVenda::LinhasPequenas{l, recibo}};
}

ImpressoVenda ImprimeConciliacaoPedido(TformVendaImpVenda& form)
{
    // The OR gathers the quote's own rows and those of movements that name it in
    // ID_MOVIMENTOAPROVACAO, and the grouping nets them per product: 10 taken out and 7 sold leave
    // a DIFERENCA of 3.
    const std::shared_ptr<DataSet> pedVen(
        NovoDataSet(&form,
                    QStringLiteral("SELECT ID_MERCADORIA, GRUPO, DESCRICAO, SUM(QTINICIAL) AS QTINICIAL, SUM(QTFINAL) AS QTFINAL, "
                                   "SUM(QTINICIAL-QTFINAL) AS DIFERENCA FROM VW_VENDA_CONCILIACAO "
                                   "WHERE ID_MOVIMENTO = :ID OR ID_MOVIMENTOAPROVACAO = :ID "
                                   "GROUP BY ID_MERCADORIA, GRUPO, DESCRICAO ORDER BY GRUPO, DESCRICAO"),
                    QStringLiteral("cdsPedVen")));
    pedVen->setParametro(QStringLiteral("ID"), form.idMovimento());
    pedVen->Open();
    // The table's order gives the fields their Tag, 1 to 6. Origin carries the display format
    // here, not a database column name.
    const struct {
        const char* campo;
        const char* titulo;
        const char* formato;
    } colunas[] = {{"ID_MERCADORIA", "CODIGO", "000000"},     {"GRUPO", "GRUPO", ""},
                   {"DESCRICAO", "DESCRICAO DA MERCADORIA", ""}, {"QTINICIAL", "QT.SAIDA", "#,##0.00"},
                   {"QTFINAL", "VENDIDO", "#,##0.00"},         {"DIFERENCA", "SALDO", "#,##0.00"}};
    int tag = 0;
    for (const auto& c : colunas) {
        Campo& f = pedVen->FieldByName(QLatin1String(c.campo));
        f.Tag = ++tag;
        f.setDisplayLabel(QLatin1String(c.titulo));
        f.setOrigin(QLatin1String(c.formato));
    }
    // Equals the number of entries in colunas; change both together.
    pedVen->Tag = 6;
    return {.mostra = ImpressoVenda::Listagem{QStringLiteral("CONCILIACAO PEDIDO: ") + LeVendaDocumento(form.idMovimento()).numero, pedVen}};
}
