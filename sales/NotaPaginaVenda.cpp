/*
 * Turns one sale movement into its printed note. The readers fetch goods and services, and
 * MontaNotaPagina makes them either table rows for an A4 or A5 page or, for the small note, ready
 * text lines plus a narrow receipt. DefinicaoNotaPagina then places heading, rows and totals as
 * report bands. ImprimeNotaGrafica drives it: it reads the settings into OpcoesNotaPagina, builds
 * the rows, returns early with the text lines when the note is small, and otherwise fills
 * CabecalhoPagina and lays out the copies. Rows talk to the layout through blank fields and marks:
 * no quantity and no unit price means a text row, ITEM2 "0" hides its total, and titulo1 "#" means
 * no extra customer line.
 */
#include "sales/NotaPaginaVenda.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/report/Diagramacao.h"
#include "finance/ImpressaoLote.h"
#include "sales/ImpressosVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/formVendaImpVenda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QSqlQuery>

using namespace Relatorio;

namespace {

QString dir(const QString& t, int n) { return PreencheEspacosDireita(t, n); }
QString esq(const QString& t, int n) { return PreencheEspacosEsquerda(t, n); }
// Two overloads, so that money is handed to the formatter as Currency and not first turned into a
// double. Whole numbers are cast to double by the callers to pick this one.
QString num(const char* mascara, double v) { return FormataFloat(QLatin1String(mascara), v); }
QString num(const char* mascara, Currency v) { return FormataFloat(QLatin1String(mascara), v); }
// 91 is the width of a goods line of the small note: 12 code + 1 + 50 description + 1 + 5 quantity
// + 1 + 10 unit price + 1 + 10 total. Change it together with the paddings in MontaNotaPagina and
// with kColunas, whose "Descricao" starts at column 13 for the same reason.
const QString kTracos = QString(91, QLatin1Char('-'));
const QString kTracosRecibo = QString(40, QLatin1Char('-'));
const QString kColunas = QStringLiteral("Codigo       Descricao                                           Qtde   Pr.Unit.   Pr.Total");

// Lines of a text as a memo of about `largura` characters wraps them.
QStringList quebra(const QString& texto, int largura)
{
    // Fills lines greedily, word by word. With a width of 55 and 50 characters already in the
    // line, a word of 4 still fits (50 + 1 + 4 = 55) and one of 5 starts a new line. Runs of
    // spaces shrink to one, and a word longer than the width is not cut but stands alone on an
    // overlong line.
    QStringList r;
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QString linha;
        for (const QString& palavra : paragrafo.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!linha.isEmpty() && linha.size() + 1 + palavra.size() > largura) {
                r << linha;
                linha.clear();
            }
            linha += (linha.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
        }
        // Also runs for a blank paragraph, so blank lines inside the text survive; the loop below
        // drops those at the end, and an empty text gives an empty list.
        r << linha;
    }
    while (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    return r;
}

} // namespace

// Both queries deliver the same 17 columns in the same order, because the loop below reads them by
// position; a column added to one must be added to the other. The grouped form has one row per
// product, grade and group with the balance of goods out less goods returned, and fills size,
// plate and city with zeros or nulls. The other form keeps the movement's lines one by one in
// their order of entry.
QList<ItemNota> LeItensNota(int idMovimento, bool agrupado, bool comKit)
{
    // Without comKit the lines that belong to a kit are left out; both null and 0 in ID_KIT count
    // as no kit.
    const QString kit = comKit ? QString() : QStringLiteral(" AND (I.ID_KIT IS NULL OR I.ID_KIT = 0)");
    // The tax code is looked up in three steps: the product's code of the type named by
    // ES_CODIGO_NCM, then the NCM of its group, then that of its subgroup. NULLIF over TRIM makes
    // a blank group code count as missing, so that the subgroup gets its turn.
    const QString ncm = QStringLiteral(
        "COALESCE((SELECT FIRST 1 C.CODIGO FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = I.ID_MERCADORIA "
        "AND C.CODTIPOCODIGOMERCADORIA = ?), (SELECT COALESCE(NULLIF(TRIM(G.NCM), ''), NULLIF(TRIM(S.NCM), '')) FROM EST_MERCADORIA P "
        "LEFT JOIN EST_GRUPO G ON G.CODGRUPO = P.CODGRUPO LEFT JOIN EST_SUBGRUPO S ON S.CODSUBGRUPO = P.CODSUBGRUPO "
        "WHERE P.ID_MERCADORIA = I.ID_MERCADORIA))");
    // The grouped unit price is an average weighted by quantity: 3 pieces at 10.00 and 1 at 14.00
    // give total 44.00, quantity 4 and unit price 11.00. The CASE avoids a division by zero for a
    // product fully returned, which stays in the list with quantity 0 and price 0. The tax code
    // needs MAX since it depends on ID_MERCADORIA, which is not among the grouped columns.
    const QString sql =
        agrupado ? QStringLiteral("SELECT I.CODIGOMERCADORIA, I.CODIGO_PADRAO, I.GRADE, I.MERCADORIA, I.GRUPO, SUM(I.SAIDA - I.ENTRADA), "
                                  "CASE WHEN SUM(I.SAIDA - I.ENTRADA) = 0 THEN 0 ELSE CAST(CAST(SUM((I.SAIDA - I.ENTRADA) * "
                                  "I.VALORMERCADORIA) AS NUMERIC(12,2)) / SUM(I.SAIDA - I.ENTRADA) AS NUMERIC(12,2)) END, "
                                  "CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(10,2)), MAX(I.DESCONTOUNITARIO), MAX(I.PESO), "
                                  "0, 0, CAST(NULL AS VARCHAR(10)), CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(50)), "
                                  "CAST(NULL AS VARCHAR(2)), MAX(") +
                       ncm + QStringLiteral(") FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ?") + kit +
                       QStringLiteral(" GROUP BY I.CODIGOMERCADORIA, I.CODIGO_PADRAO, I.GRADE, I.MERCADORIA, I.GRUPO ORDER BY I.MERCADORIA")
                 : QStringLiteral("SELECT I.CODIGOMERCADORIA, I.CODIGO_PADRAO, I.GRADE, I.MERCADORIA, I.GRUPO, I.QUANTIDADE, I.VALORMERCADORIA, "
                                  "I.VALORTOTAL, I.DESCONTOUNITARIO, I.PESO, I.LARGURA, I.COMPRIMENTO, I.PLACA, I.RENAVAM, I.CIDADE, "
                                  "I.ESTADO, ") +
                       ncm + QStringLiteral(" FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ?") + kit +
                       QStringLiteral(" ORDER BY I.ID_ITENSMOVIMENTO");
    // The parameters follow the order of the question marks in the text: the one of the tax code
    // sits in the column list, before the movement's in the WHERE.
    QSqlQuery q = dmSYS->Executa(sql, {PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro(), idMovimento});
    QList<ItemNota> r;
    // Reads the query's current row, so it must be called after next(). Trimming matters beyond
    // looks: grade and plate are later tested with isEmpty, and a value of blanks would pass for a
    // filled one.
    const auto t = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
    while (q.next()) {
        ItemNota i;
        i.codigo = q.value(0).toInt();
        i.codigoPadrao = t(1);
        i.grade = t(2);
        i.descricao = t(3);
        i.grupo = t(4);
        i.quantidade = q.value(5).toDouble();
        i.valor = MoedaDe(q.value(6));
        i.total = MoedaDe(q.value(7));
        i.descontoUnitario = MoedaDe(q.value(8));
        i.peso = q.value(9).toDouble();
        i.largura = q.value(10).toDouble();
        i.comprimento = q.value(11).toDouble();
        i.placa = t(12);
        i.renavam = t(13);
        i.cidade = t(14);
        i.estado = t(15);
        i.ncm = t(16);
        r << i;
    }
    return r;
}

// The left joins keep a service line even when it has no employee or no entry in the service
// register. The name typed for a one-off service wins over the register's name.
QList<ServicoNota> LeServicosNota(int idMovimento)
{
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT S.CODENSSERVICO, COALESCE(SA.NOME, SV.NOME), S.QUANTIDADE, S.VALOR, S.ID_FUNCIONARIO, "
                                                "F.NOME FROM ENS_SERVICOSOS S LEFT JOIN ENS_SERVICOAVULSO SA ON SA.ID_SERVICOSOS = S.ID_SERVICOSOS "
                                                "LEFT JOIN ENS_SERVICO SV ON SV.CODENSSERVICO = S.CODENSSERVICO "
                                                "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = S.ID_FUNCIONARIO "
                                                "WHERE S.ID_MOVIMENTO = ? ORDER BY S.ID_SERVICOSOS"),
                                 {idMovimento});
    QList<ServicoNota> r;
    // ServicoNota is filled by field position, not by column order: the employee's name (column 5)
    // and id (column 4) go in before quantity and value. Reordering its fields would break this
    // without a compile error where types convert.
    while (s.next())
        r << ServicoNota{s.value(0).toInt(), s.value(1).toString().trimmed(), s.value(5).toString().trimmed(), s.value(4).toInt(),
                         s.value(2).toDouble(), MoedaDe(s.value(3))};
    return r;
}

namespace {

// The heading of a following page of the small note.
QString cabecalhoPaginaPequena(const CabecalhoNota& nota, int p)
{
    // Padded to 85 like the first page's heading in cabecalhoPequena, so the page number stands in
    // the same column on the pages that show it.
    return dir(QStringLiteral("Numero..: ") + nota.texto("NUMERO") + QStringLiteral(" - Cliente: ") + nota.texto("NOME"), 85) + QStringLiteral(" Pág:") +
           QString::number(p);
}

// The small note's heading and its receipt's: company and till, number, date, seller, kind,
// customer, condition and address (with the customer's phones on a conditional sale).
void cabecalhoPequena(NotaPagina& r, const CabecalhoNota& nota, const OpcoesNotaPagina& o, bool variasPaginas)
{
    // On an ordinary sale this writes seven text lines: company, blank, number, customer, address,
    // rule and column titles. MontaNotaPagina's count of goods for the first page relies on that
    // number, so a line added here must be taken off there.
    const QString m = o.margem;
    const QString numero = nota.texto("NUMERO"), nome = nota.texto("NOME");
    // tipoNota packs two fields in one string: the first 30 characters are the kind of note and
    // what follows is the till. A string of 30 characters or fewer leaves the till blank.
    const QString caixa = o.tipoNota.mid(30).trimmed();
    const bool condicional = o.tipoNota.contains(QLatin1String("CONDICIONAL"));
    QString l0 = dir(o.empresa, 54) + QStringLiteral(" Cxa.: ") + caixa;
    if (variasPaginas) l0 = dir(l0, 85) + QStringLiteral(" Pág:1");
    r.texto << m + l0 << m;
    r.texto << m + QStringLiteral("Numero..: ") + dir(numero, 6) + QStringLiteral("  Dt: ") + nota.data("DTEMISSAO").toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral("  Vend.: ") + dir(nota.texto("VENDEDOR"), 13) + QStringLiteral(" Tipo: ") + dir(o.tipoNota.left(30), 30);
    r.texto << m + QStringLiteral("Cliente.: ") + dir(nome, 44) + QStringLiteral(" Cond: ") + dir(nota.texto("CONDICAO"), 25);
    const QString endereco = QStringLiteral("Endereco: ") + nota.texto("ENDERECO") + QLatin1Char(' ') + nota.texto("BAIRRO");
    if (condicional) {
        r.texto << m + endereco << m + QStringLiteral("Fone(s).: ");
        // One line per telephone, with a star on the main one; the flag is accepted as the letter
        // S or as the number 1. The other kinds of note have just the one telephone at the end of
        // the address line.
        QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT DDD, NUMERO, PRINCIPAL, NOME FROM VW_TELEFONE WHERE ID_CLIFOR = ? ORDER BY CODTELEFONE"),
                                     {nota.inteiro("ID_CLIFOR")});
        while (f.next())
            r.texto << m + f.value(0).toString().trimmed() + QLatin1Char(' ') + f.value(1).toString().trimmed() + QLatin1Char(' ') +
                           (f.value(2).toString().trimmed() == QLatin1String("S") || f.value(2).toInt() == 1 ? QStringLiteral("*") : QString()) +
                           QLatin1Char(' ') + f.value(3).toString().trimmed();
    } else {
        r.texto << m + dir(endereco + QStringLiteral(" Fone:") + nota.texto("TELEFONE"), 91);
    }
    r.texto << m + kTracos << m + kColunas;
    // The receipt is a separate list and carries no left margin, unlike the text lines. It is
    // filled in step with them, here, for the goods and in the foot.
    r.recibo << QStringLiteral("Cxa.: ") + caixa << QStringLiteral("Numero..: ") + numero
             << QStringLiteral("Dt: ") + nota.data("DTEMISSAO").toString(QStringLiteral("dd/MM/yyyy")) << QStringLiteral("Vend.: ") + nota.texto("VENDEDOR")
             << QStringLiteral("Tipo: ") + o.tipoNota.left(30).trimmed() << QStringLiteral("Cliente.: ") + nome
             << QStringLiteral("Cond: ") + nota.texto("CONDICAO") << endereco.trimmed() << QString() << kTracosRecibo
             << QStringLiteral("Cod.    Desc.     Qdte. Pr.Unit.Pr.Total") << kTracosRecibo;
}

// The table's line of the `contagem`-th goods line, and under it the plate's line of a vehicle sold
// by plate.
void acrescentaItem(NotaPagina& r, const ItemNota& i, int contagem, const OpcoesNotaPagina& o)
{
    LinhaNotaPagina l;
    // Outside own codes the number is padded to six digits, and a grouped line adds its grade:
    // product 123 of grade G prints as "000123-G". Grouping splits a product by grade, so without
    // the suffix two rows would show the same code.
    l.codigo = o.tipoCodigo == 1 ? i.codigoPadrao : num("000000", double(i.codigo)) + (o.agrupado && !i.grade.isEmpty() ? QLatin1Char('-') + i.grade : QString());
    l.quantidade = num("#0.00", i.quantidade);
    // The unit discount is multiplied by the quantity, with ties rounded away from zero. On a
    // grouped line the unit discount is the highest of the lines joined, as the query takes MAX.
    l.desconto = Multiplica(i.descontoUnitario, i.quantidade, 4, Desempate::LongeDoZero);
    l.largura = i.largura;
    l.comprimento = i.comprimento;
    l.valorUnitario = num("#,##0.00", i.valor);
    // Lines one by one show their total less the discount; grouped ones do so just when the
    // product discount setting is on. For a total of 100.00, 4 pieces and 1.50 off each, the
    // discount is 6.00 and the row shows 94.00, or 100.00 when grouped without the setting.
    const bool comDesconto = !o.agrupado || o.descontoProduto;
    l.valorTotal = num("#,##0.00", comDesconto ? i.total - l.desconto : i.total);
    l.descricao = o.agrupado && o.pedeOrcamento ? i.grupo + QLatin1Char('-') + i.descricao : i.descricao;
    l.item = num("000", double(contagem));
    l.peso = i.quantidade * i.peso;
    l.ncm = i.ncm;
    // The sum decides later whether the page heading shows a "Peso:" line, which takes the place
    // of the vehicle's data.
    r.pesoTotal += Currency::deDouble(l.peso);
    r.linhas << l;
    // The plate is read by the ungrouped query alone, hence the first test. The extra row sets
    // neither quantity nor unit price, which is how detalheNotaPagina recognises a text row and
    // lets it run across the table.
    if (!o.agrupado && o.classifPlaca > 0 && !i.placa.isEmpty()) {
        LinhaNotaPagina p;
        p.codigo = QStringLiteral("Placa: ") + FormataMascara(QStringLiteral("AAA-9999;0; "), i.placa);
        p.descricao = QStringLiteral("NR:") + i.renavam + QLatin1Char('/') + i.cidade + QLatin1Char(' ') + i.estado;
        p.ncm = i.ncm;
        r.linhas << p;
    }
}

// The small note's foot and its receipt's: count and total (or the credit), the debt
// acknowledgement, the observation when asked; the total goes to a new page when what follows it
// does not fit in the current one.
void fechaPequena(NotaPagina& r, const CabecalhoNota& nota, const OpcoesNotaPagina& o, double quantidadeItens, int pagina)
{
    const QString m = o.margem;
    const Currency valorNota = nota.valor("VALORNOTA"), desconto = nota.valor("VALORDESCONTO");
    r.recibo << kTracosRecibo;
    // The discount is named when it is not zero. With it the fixed parts take 36 characters (10 +
    // 6 + 8 + 4 + 8), which leaves four digits for the item count within the receipt's 40.
    r.recibo << (desconto != Currency() ? QStringLiteral("Qte.Itens:") + num("##0", quantidadeItens) + QStringLiteral(" Desc:") +
                                              esq(num("#,##0.00", desconto), 8) + QStringLiteral(" Tt:") + esq(num("#,##0.00", valorNota), 8)
                                        : QStringLiteral("Qte.Itens:") + num("##0", quantidadeItens) + QStringLiteral("  Total:") +
                                              num("#,##0.00", valorNota));
    r.recibo << kTracosRecibo << QString() << QString() << kTracosRecibo << QStringLiteral("      Reconheco que pagarei essa dívida         ");
    // A note of zero or less is printed as a credit with its sign removed, so -35.50 appears as a
    // credit of 35.50. Below, the text's debt acknowledgement is likewise left out unless the
    // value is positive.
    const QString total = valorNota > Currency()
                              ? Espacos(55) + QStringLiteral("Qte.Itens:") + num("000", quantidadeItens) + QStringLiteral("  -  Total:") +
                                    esq(num("#,#00.00", valorNota), 12)
                              : Espacos(65) + QStringLiteral("Valor Credito:") + esq(num("#,#00.00", valorNota < Currency() ? -valorNota : valorNota), 12);
    r.texto << m + kTracos << m + total;
    // Lines still to come after the total: the acknowledgement, plus the observation when it is to
    // be printed.
    const int precisa = o.obsNotaPequena ? int(o.observacao.size()) + 1 : 1;
    // Pages of the small note have 20 lines. With 14 written, 6 are free; an observation of 6
    // lines needs 7 with the acknowledgement, so the page is filled up to 20 with blank lines and
    // a new one opens with its heading and the total repeated.
    if (20 - r.texto.size() % 20 < precisa && r.texto.size() % 20 != 0) {
        while (r.texto.size() % 20 != 0) r.texto << m;
        // pagina is the caller's number by value: it serves this heading and the change is not
        // seen outside.
        ++pagina;
        r.texto << m + cabecalhoPaginaPequena(nota, pagina) << m << m + total << m;
    }
    if (o.obsNotaPequena)
        for (const QString& l : o.observacao) r.texto << m + l;
    if (valorNota > Currency())
        r.texto << m + QStringLiteral("Reconheco que pagarei essa divida _________________________________________________________");
    r.recibo << kTracosRecibo;
}

// A blank row of the table (its total column stays blank too).
LinhaNotaPagina linhaVazia()
{
    LinhaNotaPagina vazio;
    // The "0" is a mark for detalheNotaPagina, where a text row prints its total column unless
    // ITEM2 holds it. The services heading does not set it, because its total column carries a
    // caption.
    vazio.item2 = QStringLiteral("0");
    return vazio;
}

// The services of a service note under the goods: a blank row, their heading, one row each.
void acrescentaServicos(NotaPagina& r, const QList<ServicoNota>& servicos, const OpcoesNotaPagina& o)
{
    r.linhas << linhaVazia();
    LinhaNotaPagina t;
    t.item = QStringLiteral("Ítem");
    t.codigo = QStringLiteral("Código");
    t.descricao = QStringLiteral("Descrição dos Serviços");
    t.valorTotal = QStringLiteral("Vlr.Total");
    r.linhas << t;
    // Written after the text test so the heading keeps its bold style.
    r.linhas.last().quantidade.clear();
    // Services are numbered from 001 again, apart from the goods above them.
    int n = 0;
    for (const ServicoNota& s : servicos) {
        LinhaNotaPagina l;
        l.codigo = num("000000", double(s.codigo));
        // Setting 2 adds the mechanic's code and 3 the first two letters of the name; other values
        // add nothing. Service 45 done by employee 7 reads "000045 CM: 007" under setting 2.
        if (o.cmServico == 2) l.codigo += QStringLiteral(" CM: ") + num("000", double(s.codMecanico));
        else if (o.cmServico == 3) l.codigo += QStringLiteral(" CM: ") + s.mecanico.left(2) + QLatin1Char(' ');
        l.quantidade = num("#0.00", s.quantidade);
        l.valorUnitario = num("#,##0.00", s.valor);
        // The service query brings the unit value without a total, so the row's total is worked
        // out here and rounded with ties away from zero.
        l.valorTotal = num("#,##0.00", Multiplica(s.valor, s.quantidade, 4, Desempate::LongeDoZero));
        l.descricao = s.descricao;
        l.item = num("000", double(++n));
        r.linhas << l;
    }
}

// The long observation as rows of the table, under a heading.
void acrescentaObservacao(NotaPagina& r, const OpcoesNotaPagina& o)
{
    // The rows hold nothing but a description, so they print bold over the full table width. They
    // count as table rows and take up part of the page that MontaNotaPagina fills with blanks.
    r.linhas << linhaVazia();
    LinhaNotaPagina t;
    t.descricao = QStringLiteral("OBSERVAÇÕES:") + Espacos(58);
    r.linhas << t;
    for (const QString& l : o.observacao) {
        LinhaNotaPagina x;
        x.descricao = l;
        r.linhas << x;
    }
}

} // namespace

// Gives one of two results. Size 3 with grouped goods is the small note, delivered in texto and
// recibo; the other cases are delivered in linhas, and size 3 without grouping falls there too and
// is treated like the large page. The caller works out the same condition to know which part to
// use, so both must change together.
NotaPagina MontaNotaPagina(const CabecalhoNota& nota, const QList<ItemNota>& itens, const QList<ServicoNota>& servicos,
                           const OpcoesNotaPagina& o)
{
    NotaPagina r;
    const bool pequena = o.tamanho == 3 && o.agrupado;
    const QString m = o.margem;
    const bool condicional = o.tipoNota.contains(QLatin1String("CONDICIONAL"));
    // Goods lines that fit the first page of 20: 7 heading lines + 11 goods + rule and subtotal. A
    // conditional sale's heading has a separate telephone line, so it takes 10. More goods than
    // this also makes the first heading show its page number.
    const int primeira = condicional ? 10 : 11;
    int pagina = 1;
    if (pequena) cabecalhoPequena(r, nota, o, itens.size() > primeira);

    int contagem = 0, naPagina = 0, limite = primeira;
    Currency corrente;
    double quantidadeItens = 0;
    for (const ItemNota& i : itens) {
        // Runs for the small note as well, so its table rows and total weight are filled even
        // though the text is what gets printed.
        acrescentaItem(r, i, ++contagem, o);
        if (pequena) {
            // Tested before the line is written, so a page is closed when a further line really
            // follows: 11 goods on an ordinary sale print no subtotal, and the twelfth closes the
            // page with the sum of the first 11. The next heading is shorter, hence the higher
            // limit.
            if (naPagina == limite) {
                ++pagina;
                r.texto << m + kTracos << m + Espacos(70) + QStringLiteral("Subtotal:") + esq(num("#,#00.00", corrente), 12)
                        << m + cabecalhoPaginaPequena(nota, pagina) << m << m + kColunas;
                naPagina = 0;
                limite = 16;
            }
            r.texto << m + dir(num("000000", double(i.codigo)) + i.grade, 12) + QLatin1Char(' ') + dir(i.descricao, 50) + QLatin1Char(' ') +
                           esq(num("##0", i.quantidade), 5) + QLatin1Char(' ') + esq(num("#,##0.00", i.valor), 10) + QLatin1Char(' ') +
                           esq(num("#,##0.00", i.total), 10);
            // The receipt is one continuous strip without page breaks, and the description is cut
            // to 9 characters to fit it.
            r.recibo << dir(num("000000", double(i.codigo)) + i.grade, 12) + dir(i.descricao.left(9), 9) + esq(num("##0", i.quantidade), 3) +
                            QLatin1Char(' ') + esq(num("#,##0.00", i.valor), 8) + QLatin1Char(' ') + esq(num("#,##0.00", i.total), 8);
            // Added after the page test so that the subtotal leaves out the line about to be
            // written. It is not reset at a page change: a subtotal covers the goods from the
            // start of the note, at their totals before the row discount.
            corrente += i.total;
            quantidadeItens += i.quantidade;
            ++naPagina;
        }
    }

    if (pequena) {
        fechaPequena(r, nota, o, quantidadeItens, pagina);
        return r;
    }
    if (o.notaServico && !servicos.isEmpty()) acrescentaServicos(r, servicos, o);
    if (o.observacaoGrande) acrescentaObservacao(r, o);
    // Blank rows fill the table so the totals stand low on the page even in a short note: 10 rows
    // on the A5 page get 14 more. A note that already has more rows is not cut and runs on to
    // further pages.
    const int linhasPagina = o.tamanho == 1 ? 24 : 44;
    while (r.linhas.size() < linhasPagina) r.linhas << linhaVazia();
    return r;
}

// --- page layouts --------------------------------------------------------------------------------

namespace {

// The measures of the page note: paper width, type size, a row's height and the table's columns.
// With the NCM the code column narrows to make room for it; the "L x C" column takes its width from
// the description.
struct MedidasNotaPagina {
    bool a5 = false;
    double largura = 0, corpo = 0, h = 0;
    // The names in c are left edges measured from the margin and those in w are widths, in
    // millimetres.
    double cItem = 0, cCodigo = 0, cNcm = 0, cDesc = 0, cUnit = 0, cTotal = 0, cDescUnit = 0, cQtde = 0, wLxC = 0;
    // fimDesc is where the description must end: the start of the "L x C" column, or of the
    // quantity when that column has no width.
    double fimDesc = 0, wDesc = 0, wCodigo = 0;
};

// Columns are set from the right edge inwards, and the description gets what is left. On A4
// without discount the quantity starts at 194 - 52 = 142; with the discount column it moves to
// 126, and the discount takes 140 to 156, up to the unit price.
MedidasNotaPagina medidasNotaPagina(const CabecalhoPagina& c, int tamanho)
{
    MedidasNotaPagina k;
    k.a5 = tamanho == 1;
    // The paper's width less the two margins of 8 set in DefinicaoNotaPagina: 148 - 16 = 132 for
    // A5 and 210 - 16 = 194 for A4. A change of margin must be made in both places.
    k.largura = k.a5 ? 132 : 194;
    k.corpo = k.a5 ? 7 : 8;
    k.h = k.a5 ? 3.4 : 3.6;   // a row of the table
    k.cItem = 0;
    k.cCodigo = 8;
    k.cNcm = c.mostraNcm ? 22 : 0;
    k.cDesc = k.a5 ? 28 : 34;
    k.cUnit = k.largura - 38;
    k.cTotal = k.largura - 20;
    k.cDescUnit = k.cUnit;
    k.cQtde = k.largura - 52 - (c.mostraDesconto ? 16 : 0);
    // The size column exists on the A5 page alone. There, without discount, the quantity starts at
    // 80, so the description ends at 60 and is 60 - 28 - 1 = 31 wide.
    k.wLxC = c.larguraComprimento && k.a5 ? 20 : 0;
    k.fimDesc = k.cQtde - k.wLxC;
    k.wDesc = k.fimDesc - k.cDesc - 1;
    // The code runs up to the tax code when that is shown and up to the description when not: on
    // A4 that is 14 or 26.
    k.wCodigo = (c.mostraNcm ? k.cNcm : k.cDesc) - k.cCodigo;
    return k;
}

// The page's rows as the table the layout reads.
std::shared_ptr<TabelaMemoria> tabelaNotaPagina(const NotaPagina& pagina)
{
    // The column names are the ones detalheNotaPagina asks for, and the values below are given in
    // this same order. A discount of zero and the size of a text row become blanks instead of
    // "0,00" figures.
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ITEM"), QStringLiteral("ITEM2"), QStringLiteral("ID_MERCADORIA2"),
                                                              QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE2"), QStringLiteral("VALORMERCADORIA2"),
                                                              QStringLiteral("VALORTOTAL2"), QStringLiteral("NCM"), QStringLiteral("DESCONTOUNITARIO"),
                                                              QStringLiteral("LXC")});
    for (const LinhaNotaPagina& l : pagina.linhas)
        tabela->acrescenta({l.item, l.item2, l.codigo, l.descricao, l.quantidade, l.valorUnitario, l.valorTotal, l.ncm,
                            l.desconto > Currency() ? FormataFloat(QStringLiteral("#,##0.00"), l.desconto) : QString(),
                            l.texto() ? QString()
                                      : FormataFloat(QStringLiteral("#0.00"), l.largura) + QStringLiteral(" x ") +
                                            FormataFloat(QStringLiteral("#0.00"), l.comprimento)});
    return tabela;
}

// Page heading: logo, company, title, the non-fiscal warning.
void cabecalhoEmpresa(Banda& ph, const CabecalhoPagina& c, const MedidasNotaPagina& k)
{
    const bool a5 = k.a5;
    const double largura = k.largura, corpo = k.corpo;
    double x = 0;
    if (!c.logo.isEmpty()) {
        const QImage img(c.logo);
        // A file that is not a readable image leaves x at 0, and the company's data then uses the
        // whole width. A wide logo moves x to the right edge, which makes the test further down
        // skip the company's text.
        if (!img.isNull()) {
            ph.imagem({0, 0, c.logoLargo ? largura * 0.7 : 30, 14}, img);
            x = c.logoLargo ? largura : 32;
        }
    }
    // Up to six lines of services at 2.3 each end at 13.8, just above the title, which starts at
    // 14.
    if (!c.servicosFirma.isEmpty()) {
        // The firm's services on the left, its address on the right, instead of the company's.
        for (int i = 0; i < c.servicosFirma.size() && i < 6; ++i)
            ph.texto({x, i * 2.3, (largura - x) / 2, 2.3}, c.servicosFirma[i]).negrito().tamanho(corpo - 1);
        for (int i = 0; i < c.enderecoFirma.size() && i < 6; ++i)
            ph.texto({x + (largura - x) / 2, i * 3.5, (largura - x) / 2, 3.5}, c.enderecoFirma[i]).alinha(Alinhamento::Direita).tamanho(corpo);
    } else if (x < largura) {
        ph.texto({x, 0, largura - x, 5}, c.empresa.nome).negrito().tamanho(a5 ? 10 : 12);
        ph.texto({x, 5, largura - x, 4}, c.empresa.endereco + QStringLiteral(" - Fone: ") + c.empresa.fone).tamanho(corpo);
        ph.texto({x, 9, largura - x, 4}, c.empresa.cidade).tamanho(corpo);
    }
    ph.texto({0, 14, largura, 5}, c.titulo).negrito().alinha(Alinhamento::Centro).tamanho(a5 ? 9 : 11);
    ph.texto({0, 19, largura, 4},
             a5 ? QStringLiteral("*ESSE DOCUMENTO NÃO É FISCAL, EXIJA O DOCUMENTO FISCAL*") : QStringLiteral("***DOCUMENTO NÃO FISCAL, EXIJA O DOCUMENTO FISCAL***"))
        .alinha(Alinhamento::Centro).tamanho(corpo);
}

// Customer block of the page heading; gives where the column heading starts.
double blocoCliente(Banda& ph, const CabecalhoNota& nota, const CabecalhoPagina& c, const MedidasNotaPagina& k)
{
    const bool a5 = k.a5;
    const double largura = k.largura, corpo = k.corpo;
    double y = 24;
    // Captures y by reference, so raising y after a pair of calls moves the next ones down a line.
    const auto linha = [&](double col, double w, const QString& rotulo, const QString& valor) {
        ph.texto({col, y, w, 3.6}, rotulo + QLatin1Char(' ') + valor).tamanho(corpo);
    };
    const double meio = largura * 0.62;
    QString cpf = nota.texto("CPFCNPJ");
    // The number is masked as a person's for "F" and as a company's for other kinds. It is printed
    // as stored when the kind is "-", and an empty one is left alone so that no bare punctuation
    // appears.
    if (nota.texto("PESSOA") != QLatin1String("-") && !cpf.isEmpty())
        cpf = FormataMascara(nota.texto("PESSOA") == QLatin1String("F") ? QStringLiteral("999.999.999-99;0; ") : QStringLiteral("99.999.999/9999-99;0; "), cpf);
    linha(0, meio, QStringLiteral("Nome....:"), nota.texto("NOME"));
    linha(meio, largura - meio, QStringLiteral("Número.:"), nota.texto("NUMERO"));
    y += 3.6;
    linha(0, meio, QStringLiteral("Endereço:"), nota.texto("ENDERECO"));
    linha(meio, largura - meio, QStringLiteral("Emissão:"), nota.data("DTEMISSAO").toString(QStringLiteral("dd/MM/yyyy")));
    y += 3.6;
    linha(0, meio, QStringLiteral("Bairro..:"), nota.texto("BAIRRO") + QStringLiteral("   CEP: ") + nota.texto("CEP"));
    linha(meio, largura - meio, QStringLiteral("Tel:"), nota.texto("TELEFONE"));
    y += 3.6;
    linha(0, meio, QStringLiteral("Cidade..:"), nota.texto("CIDADE") + QStringLiteral(", ") + nota.texto("ESTADO"));
    linha(meio, largura - meio, QStringLiteral("Vendedor:"), nota.texto("VENDEDOR"));
    y += 3.6;
    linha(0, meio, QStringLiteral("CNPJ/CPF:"), cpf + QStringLiteral("   Insc.Est: ") + nota.texto("RGINSC"));
    linha(meio, largura - meio, a5 ? QStringLiteral("Cond. PG.") : QStringLiteral("Cond.Pg.:"), nota.texto("CONDICAO"));
    y += 3.6;
    linha(0, meio, c.rotuloComprador, nota.texto("COMPRADOR"));
    y += 3.6;
    // The line is used when either value is there, and costs no height when both are blank.
    if (!c.motorista.isEmpty() || !c.km.isEmpty()) {
        if (!c.motorista.isEmpty()) linha(0, meio, QStringLiteral("Motorista:"), c.motorista);
        if (!c.km.isEmpty()) linha(meio, largura - meio, QStringLiteral("KM:"), c.km);
        y += 3.6;
    }
    // ImprimeNotaGrafica puts "#" here before looking for data, so the mark still standing means
    // nothing was found and the line is dropped. An empty second title leaves the right half
    // blank.
    if (c.titulo1 != QLatin1String("#")) {
        linha(0, meio, c.titulo1, c.dados1);
        if (!c.titulo2.isEmpty()) linha(meio, largura - meio, c.titulo2, c.dados2);
        y += 3.6;
    }
    // Six fixed lines bring this to 24 + 6 x 3.6 = 45.6; the two optional ones can add 3.6 apiece,
    // up to 52.8. The column titles have to start from this value and not from a fixed place.
    return y;
}

// Column heading of the table, from `y`; closes the page heading.
void cabecalhoColunas(Banda& ph, const CabecalhoPagina& c, const MedidasNotaPagina& k, double y)
{
    const bool a5 = k.a5;
    const double largura = k.largura, corpo = k.corpo;
    const struct {
        double x, w;
        QString t;
        Alinhamento a;
    } colunas[] = {{k.cItem, 8, QStringLiteral("Ítem"), Alinhamento::Esquerda},
                   {k.cCodigo, k.wCodigo, QStringLiteral("Código"), Alinhamento::Esquerda},
                   {k.cNcm, c.mostraNcm ? k.cDesc - k.cNcm : 0, QStringLiteral("NCM"), Alinhamento::Esquerda},
                   {k.cDesc, k.wDesc, QStringLiteral("Descrição dos Produtos"), Alinhamento::Esquerda},
                   {k.fimDesc, k.wLxC, QStringLiteral("L x C"), Alinhamento::Direita},
                   {k.cQtde, 12, QStringLiteral("Qtde"), Alinhamento::Direita},
                   {k.cUnit, 16, a5 ? QStringLiteral("Vl.Unit.") : QStringLiteral("Vlr.Unit."), Alinhamento::Direita},
                   {k.cTotal, 20, QStringLiteral("Vlr.Total"), Alinhamento::Direita}};
    y += 1;
    ph.linha({0, y}, {largura, y});
    // Switched-off columns have width 0 and are passed over. The discount title is drawn apart,
    // with the same place and width as its field in detalheNotaPagina.
    for (const auto& col : colunas)
        if (col.w > 0) ph.texto({col.x, y + 0.5, col.w, 3.6}, col.t).negrito().alinha(col.a).tamanho(corpo);
    if (c.mostraDesconto)
        ph.texto({k.cDescUnit - 16, y + 0.5, 16, 3.6}, a5 ? QStringLiteral("Vl.Desc") : QStringLiteral("Vlr.Desconto")).negrito().alinha(Alinhamento::Direita).tamanho(corpo);
    y += 4.4;
    ph.linha({0, y}, {largura, y});
    // The band's height can be set just here, as it depends on how many optional lines the
    // customer block used. From y = 45.6 it comes to 51.5.
    ph.altura = y + 0.5;
}

// Rows: text rows bold across the table, item rows with quantity and values.
void detalheNotaPagina(Banda& dt, const CabecalhoPagina& c, const MedidasNotaPagina& k)
{
    const double largura = k.largura, corpo = k.corpo, h = k.h;
    dt.altura = h;
    // A row counts as text when both quantity and unit price are blank. An item row that lost both
    // would turn bold and spread over the other columns. The conditions below keep their own copy
    // of this test because they run during layout, after this function has returned.
    const auto ehTexto = [](const Contexto& x) {
        return x.valor(QStringLiteral("QUANTIDADE2")).toString().isEmpty() && x.valor(QStringLiteral("VALORMERCADORIA2")).toString().isEmpty();
    };
    dt.campo({k.cItem, 0, 8, h}, QStringLiteral("ITEM")).tamanho(corpo);
    dt.campo({k.cCodigo, 0, k.wCodigo, h}, QStringLiteral("ID_MERCADORIA2")).tamanho(corpo);
    if (c.mostraNcm) dt.campo({k.cNcm, 0, k.cDesc - k.cNcm, h}, QStringLiteral("NCM")).tamanho(corpo);
    if (k.wLxC > 0)
        dt.campo({k.fimDesc, 0, k.wLxC, h}, QStringLiteral("LXC")).tamanho(corpo).alinha(Alinhamento::Direita).se([ehTexto](const Contexto& x) {
            return !ehTexto(x);
        });
    // The description is placed twice with opposite conditions: narrow and plain for items, then
    // bold up to the right edge for text rows.
    dt.campo({k.cDesc, 0, k.wDesc, h}, QStringLiteral("DESCRICAO")).tamanho(corpo).se([ehTexto](const Contexto& x) { return !ehTexto(x); });
    dt.campo({k.cDesc, 0, largura - k.cDesc, h}, QStringLiteral("DESCRICAO")).tamanho(corpo).negrito().se(ehTexto);
    dt.campo({k.cQtde, 0, 12, h}, QStringLiteral("QUANTIDADE2")).tamanho(corpo).alinha(Alinhamento::Direita);
    if (c.mostraDesconto) dt.campo({k.cDescUnit - 16, 0, 16, h}, QStringLiteral("DESCONTOUNITARIO")).tamanho(corpo).alinha(Alinhamento::Direita);
    dt.campo({k.cUnit, 0, 16, h}, QStringLiteral("VALORMERCADORIA2")).tamanho(corpo).alinha(Alinhamento::Direita);
    // Items show their total; a text row shows it unless it bears the "0" of linhaVazia. That is
    // how the caption "Vlr.Total" of the services heading gets printed.
    dt.campo({k.cTotal, 0, 20, h}, QStringLiteral("VALORTOTAL2")).tamanho(corpo).alinha(Alinhamento::Direita).se([ehTexto](const Contexto& x) {
        return !ehTexto(x) || x.valor(QStringLiteral("ITEM2")).toString() != QLatin1String("0");
    });
}

// Totals, instalments, receipt and observation after the last row.
void resumoNotaPagina(Banda& rs, const CabecalhoNota& nota, const CabecalhoPagina& c, const MedidasNotaPagina& k)
{
    const bool a5 = k.a5;
    const double largura = k.largura, corpo = k.corpo;
    // yr is the running height of the summary. The blocks below are optional and push it down as
    // they print, and the band takes its height from it at the end.
    double yr = 1;
    rs.linha({0, 0.5}, {largura, 0.5});
    const auto total = [&](double col, const QString& rotulo, Currency v) {
        rs.texto({col, yr, 38, 3.6}, rotulo + QLatin1Char(' ') + FormataFloat(QStringLiteral("#,##0.00"), v)).tamanho(corpo);
    };
    const double passo = largura / 4;
    total(0, QStringLiteral("Produtos:"), nota.valor("VALORMERCADORIAS"));
    total(passo, QStringLiteral("Desc.Prod:"), nota.valor("VALORDESCONTO"));
    total(2 * passo, c.rotuloDespesas, nota.valor("VALORACRESCIMO"));
    rs.texto({3 * passo, yr, passo, 4}, QStringLiteral("Total: ") + FormataFloat(QStringLiteral("#,##0.00"), nota.valor("VALORNOTA"))).negrito().tamanho(corpo + 1);
    yr += 4;
    // This second line has one use at a time: service amounts when there are any, otherwise the
    // requisition totals if they were asked for.
    if (nota.valor("VALORSERVICO") != Currency() || nota.valor("VALOREXTERNO") != Currency()) {
        total(0, QStringLiteral("Serviços:"), nota.valor("VALORSERVICO"));
        total(passo, QStringLiteral("Desc.Serv:"), nota.valor("VALORDESCONTOSERVICO"));
        total(2 * passo, QStringLiteral("Serv.Ext:"), nota.valor("VALOREXTERNO"));
        yr += 4;
    } else if (!c.totaisRequisicao.isEmpty()) {
        rs.texto({0, yr, largura, 3.6}, c.totaisRequisicao).tamanho(corpo);
        yr += 4;
    }
    // The A5 page gives the sum of quantities where the large page gives the down payment. That
    // sum is held as Currency so the same helper can format it.
    if (a5) total(0, QStringLiteral("Qt.Ítens:"), c.quantidadeItens);
    else total(0, QStringLiteral("Vl.entrada:"), nota.valor("VALORENTRADA"));
    yr += 4;
    if (!c.parcelas.isEmpty()) {
        rs.texto({0, yr, largura, 7.2}, QStringLiteral("PARCELAS: ") + c.parcelas.join(QString())).quebra().tamanho(corpo);
        yr += 7.6;
    }
    // Skipped when the observation was already printed as table rows by acrescentaObservacao,
    // which would otherwise make it appear twice.
    if (!c.observacaoGrande && !c.observacao.isEmpty()) {
        rs.texto({0, yr, largura, 7.2}, (a5 ? QStringLiteral("OBS: ") : QStringLiteral("OBSERVAÇÃO: ")) + c.observacao).quebra().tamanho(corpo);
        yr += 7.6;
    }
    for (const QString& l : c.clausulas) {
        rs.texto({0, yr, largura, 3.2}, l).tamanho(corpo - 1.5);
        yr += 3.2;
    }
    for (const QString& l : c.recibo) {
        rs.texto({0, yr, largura, 3.6}, l).tamanho(corpo);
        yr += 3.6;
    }
    rs.altura = yr + 1;
}

} // namespace

// Puts the page together from the same CabecalhoPagina and measures in every band, which keeps
// titles and fields aligned. Size 1 gives A5 and the other sizes A4; the row count chosen in
// MontaNotaPagina must come from the same size.
Definicao DefinicaoNotaPagina(const CabecalhoNota& nota, const NotaPagina& pagina, const CabecalhoPagina& c, int tamanho)
{
    const MedidasNotaPagina k = medidasNotaPagina(c, tamanho);
    Definicao d;
    d.titulo = c.titulo;
    d.papel = Papel::a4Retrato();
    if (k.a5) d.papel.tamanho = QPageSize::A5;
    d.papel.margemEsquerda = d.papel.margemDireita = 8;
    d.papel.margemTopo = d.papel.margemBase = 8;
    d.dados = tabelaNotaPagina(pagina);
    cabecalhoEmpresa(d.cabecalhoPagina, c, k);
    // blocoCliente is called as the argument, so the customer block is drawn first and tells where
    // the column titles begin.
    cabecalhoColunas(d.cabecalhoPagina, c, k, blocoCliente(d.cabecalhoPagina, nota, c, k));
    detalheNotaPagina(d.detalhe, c, k);
    resumoNotaPagina(d.resumo, nota, c, k);
    d.rodapePagina.altura = 4;
    d.rodapePagina.sistema({0, 0, k.largura, 4}, QStringLiteral("Página {pagina}/{paginas}")).alinha(Alinhamento::Direita).tamanho(6);
    return d;
}

// --- the writer ----------------------------------------------------------------------------------

QStringList ServicosFirmaSeguranca()
{
    // The first entry is blank to leave a free line at the top. Together with the five services it
    // makes six, the limit cabecalhoEmpresa prints; a further one would be dropped.
    return {QString(), QStringLiteral("- SISTEMA DE ALARMES"), QStringLiteral("- CÂMERAS"), QStringLiteral("- CONCERTINA ELÉTRICA"),
            QStringLiteral("- CERCA ELÉTRICA"), QStringLiteral("- MANUTENÇÃO E ASSISTÊNCIA TÉCNICA")};
}

QStringList EnderecoFirmaSeguranca(const EmpresaDocumento& empresa)
{
    return {empresa.endereco, empresa.cidade, QStringLiteral("Fone: ") + empresa.fone};
}

// The summary prints these lines one by one without wrapping, so they are broken by hand for the
// width of the paper. The text for A5 has shorter lines and leaves out the notice about power
// failure.
QStringList ClausulasFirmaSeguranca(int tamanho)
{
    if (tamanho == 1)
        return {QStringLiteral("1) CASO OCORRA QUEBRA DE TELHA(S), PERFURAÇÃO DE TUBULAÇÃO DE ÁGUA, LUZ OU TELEFONE,"),
                QStringLiteral("DURANTE A INSTALAÇÃO DOS EQUIPAMENTOS DE SEGURANÇA, O DANO FICARÁ POR CONTA"),
                QStringLiteral("DO CLIENTE CONTRATANTE. 2) O ARAME UTILIZADO NA CERCA ELÉTRICA E/OU CONCERTINA,"),
                QStringLiteral("NÃO SERÁ COBERTO PELA GARANTIA. 3) ATRASO NO PAGAMENTO IMPLICARÁ, EM MULTA"),
                QStringLiteral("DE 5% SOBRE O DÉBITO E JUROS DE 1% AO MÊS.")};
    return {QStringLiteral("1) CASO OCORRA QUEBRA DE TELHA(S), PERFURAÇÃO DE TUBULAÇÃO DE ÁGUA, LUZ OU TELEFONE, DURANTE A INSTALAÇÃO DOS "
                           "EQUIPAMENTOS DE SEGURANÇA,"),
            QStringLiteral("   O DANO FICARÁ SOB A RESPONSABILIDADE DO CLIENTE CONTRATANTE."),
            QStringLiteral("2) O ARAME UTILIZADO NA CERCA ELÉTRICA E/OU CONCERTINA, NÃO SERÁ COBERTO PELA GARANTIA."),
            QStringLiteral("3) EM CASO DE ATRASO NO PAGAMENTO SERÁ COBRADO MULTA DE 5% SOBRE O VALOR DO DÉBITO E JUROS DE 1% AO MÊS."),
            QStringLiteral("*** NA FALTA DE ENERGIA AS CÂMERAS PARAM DE FUNCIONAR, POR ISSO RECOMENDAMOS O USO DO NOBREACK JUNTO A INSTALAÇÃO "
                           "DAS MESMAS. ***")};
}

// Fills the extra heading line from the first row found: the equipment for technical assistance,
// the vehicle otherwise. When there is no row it leaves the fields as they were, so the caller's
// "#" mark stays and can be tested afterwards.
void DadosVeiculoOuEquipamento(int idMovimento, bool assistencia, CabecalhoPagina& c)
{
    const auto texto = [](const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); };
    if (assistencia) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.NOME, M.NOME, O.COMPLEMENTOMODELO, O.NUMEROSERIE FROM ENS_ORCAMENTOEQUIPAMENTO O "
                                                    "LEFT JOIN ASS_EQUIPAMENTO E ON E.CODEQUIPAMENTO = O.CODEQUIPAMENTO "
                                                    "LEFT JOIN ASS_MODELO M ON M.CODMODELO = O.CODMODELO WHERE O.ID_MOVIMENTO = ?"),
                                     {idMovimento});
        if (!q.next()) return;
        c.titulo1 = QStringLiteral("Eqpto:");
        c.dados1 = texto(q, 0) + QLatin1Char(' ') + texto(q, 1) + QStringLiteral(" - ") + texto(q, 2);
        c.titulo2 = QStringLiteral("Nº Série.:");
        c.dados2 = texto(q, 3);
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NOME, C.NOME, B.NOME, V.PLACA, V.ANO FROM ENS_VEICULOAVULSO V "
                                                "LEFT JOIN VCL_MODELO M ON M.CODMODELO = V.CODMODELO LEFT JOIN VCL_MARCA B ON B.CODMARCA = M.CODMARCA "
                                                "LEFT JOIN VCL_COR C ON C.CODCOR = V.CODCOR WHERE V.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!q.next()) return;
    c.titulo1 = QStringLiteral("Veíc.:");
    c.dados1 = texto(q, 0) + QLatin1Char(' ') + texto(q, 1) + QStringLiteral(" - ") + texto(q, 2);
    c.titulo2 = QStringLiteral("Placa/Ano:");
    // The year is optional: without it the text ends at the slash after the plate.
    c.dados2 = FormataMascara(QStringLiteral("AAA-9999;0;_"), texto(q, 3)) + QLatin1Char('/') + (q.value(4).isNull() ? QString() : texto(q, 4));
}

void KmMotorista(int idMovimento, CabecalhoPagina& c)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT KMATUAL, MOTORISTA FROM ENS_VEICULOAVULSO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    if (!q.next()) return;
    // A null odometer becomes blank, which blocoCliente leaves out, while a stored 0 is printed as
    // 0.
    c.km = q.value(0).isNull() ? QString() : QString::number(q.value(0).toLongLong());
    c.motorista = q.value(1).toString().trimmed();
}

QString TotaisRequisicao(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(CASE WHEN IT.QUANTIDADE > 0 THEN IT.VALORTOTAL END), "
                                                "SUM(CASE WHEN IT.QUANTIDADE > 0 THEN IT.QUANTIDADE END), "
                                                "-SUM(CASE WHEN IT.QUANTIDADE < 0 THEN IT.VALORTOTAL END), "
                                                "-SUM(CASE WHEN IT.QUANTIDADE < 0 THEN IT.QUANTIDADE END) "
                                                "FROM ENS_ITENSMOVIMENTO IT WHERE IT.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    // An aggregate without GROUP BY gives one row even for a movement without lines; the sums are
    // then null and the quantities read as 0.
    q.next();
    return QStringLiteral("Qt.Req:") + num("#0.##", q.value(1).toDouble()) + QStringLiteral("  Vl.Req:") + num("#,##0.00", MoedaDe(q.value(0))) +
           QStringLiteral("  Qt.Dev:") + num("#0.##", q.value(3).toDouble()) + QStringLiteral("  Vl.Dev:") + num("#,##0.00", MoedaDe(q.value(2)));
}

namespace {

// The receipt and signature block of the note (the "Tipo de Nota" choice).
QStringList BlocoRecibo(const CabecalhoNota& nota, const EmpresaDocumento& empresa, bool notaRecibo)
{
    QStringList b;
    const int validade = nota.inteiro("VALIDADEPROPOSTA");
    if (notaRecibo) {
        b << QStringLiteral("Recebemos em  ___/___/___") << QString();
        // Stands in for the validity line that closes the block when there is one, so the receipt
        // form has five lines in both cases. The other form does the same below.
        if (validade < 1) b << QString();
        b << QStringLiteral("_________________________________________") << empresa.nome;
    } else {
        if (PegaParametro(QStringLiteral("VE_SAIR_JUROS_NV")).Ligado()) {
            // The rate is a percentage applied to the note's value: 200.00 at 0.1 gives 0.20 a
            // day.
            const double taxa = PegaParametro(QStringLiteral("CO_TAXA_JUROS")).Numero();
            b << QStringLiteral("JUROS POR DIA DE ATRASO: R$ ") +
                     FormataFloat(QStringLiteral("#0.00"), Multiplica(nota.valor("VALORNOTA"), taxa / 100, 4, Desempate::LongeDoZero));
        }
        for (const char* k : {"VE_MENSAGEM1", "VE_MENSAGEM2", "VE_MENSAGEM3"}) {
            const QString msg = PegaParametro(QLatin1String(k)).Texto().trimmed();
            // A message of five characters or fewer is taken as not filled in and skipped.
            if (msg.size() > 5) b << msg;
        }
        b << empresa.cidade + QStringLiteral(", ___/___/___") << QString();
        if (validade < 1) b << QString();
        const int avista = PegaParametro(QStringLiteral("VE_PLANO_AVISTA")).Inteiro();
        // The signature is left out for a sale on the cash plan unless the setting asks for it. A
        // second setting adds the company's signature beside the customer's.
        if (nota.inteiro("CODCONDICAOPAGAMENTO") != avista || PegaParametro(QStringLiteral("VE_SAIR_ASS_AVISTA")).Ligado()) {
            if (PegaParametro(QStringLiteral("VE_ASS_VEN_NV")).Ligado())
                b << QStringLiteral("______________________________________   _______________________________________")
                  << QStringLiteral("ASSINATURA DO CLIENTE                     ") + empresa.nome;
            else
                b << QStringLiteral("_________________________________________") << nota.texto("NOME");
        }
    }
    if (validade > 0) b << QStringLiteral("Validade da Proposta: ") + QString::number(validade) + QStringLiteral(" dias");
    return b;
}

} // namespace

// Reads everything from the stored sale and the settings, with the form supplying the movement,
// the kind of note, the kit, copy and receipt choices. Nothing is printed here: the result holds
// text lines or finished pages for the caller to show, with the questions to ask afterwards or the
// document for the e-mail.
ImpressoVenda ImprimeNotaGrafica(TformVendaImpVenda& form, const PerguntasVenda& perguntas)
{
    const int id = form.idMovimento();
    const CabecalhoNota nota = LeCabecalhoNota(id);
    const EmpresaDocumento empresa = EmpresaDosDocumentos();
    int tamanho = PegaParametro(QStringLiteral("VE_TAM_NV_JTINTA")).Inteiro(1);
    // The question replaces the configured size and can answer just 1 or 2, so with this setting
    // on the small note is not reached. A configured value outside 1 to 3 falls back to 1.
    if (PegaParametro(QStringLiteral("VE_PERGUNTAR_NV")).Ligado())
        tamanho = perguntas.sim(QStringLiteral("Imprimir formulário grande?")) ? 2 : 1;
    if (tamanho < 1 || tamanho > 3) tamanho = 1;
    OpcoesNotaPagina o;
    o.tamanho = tamanho;
    // Grouping needs three things together: not a quick sale, the requisition setting on, and a
    // form Tag other than 2. It chooses the query, the code and total shown, and whether size 3
    // can be the small note.
    o.agrupado = !form.VendaRapida && PegaParametro(QStringLiteral("GE_TRABALHA_REQ")).Ligado() && form.Tag != 2;
    o.tipoCodigo = form.tipoCodigo();
    o.descontoProduto = PegaParametro(QStringLiteral("VE_DESCONTO_PRODUTO")).Ligado();
    o.pedeOrcamento = PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado();
    o.classifPlaca = PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro();
    o.cmServico = PegaParametro(QStringLiteral("VE_SAI_CM_NV")).Inteiro();
    o.observacaoGrande = PegaParametro(QStringLiteral("VE_IMPOBS_GRANDE")).Ligado();
    o.notaServico = NotaPrestacaoServico(nota.inteiro("CODTIPONOTA"));
    o.margem = MargemCarne();
    o.tipoNota = form.TipoNota;
    o.empresa = empresa.nome;
    o.obsNotaPequena = PegaParametro(QStringLiteral("VE_IMP_OBS_NVPEQ")).Ligado();
    // The sale's own observation is used while the note has no closing date and the setting is on;
    // in the remaining cases the responsibility term is printed instead.
    const QString observacao = PegaParametro(QStringLiteral("VE_IMPOBS_NT_ATIVA")).Ligado() && nota.data("DTFECHAMENTO").isNull()
                                   ? nota.texto("OBSERVACAO")
                                   : nota.texto("TERMORESPONSA");
    const bool pequena = tamanho == 3 && o.agrupado;
    // The width follows the output: 105 characters for the small note's text, 55 for the A5 table
    // and 83 for the large one. The small note is tested first because size 3 without grouping
    // uses the large table.
    o.observacao = quebra(observacao, pequena ? 105 : tamanho == 1 ? 55 : 83);
    const QList<ItemNota> itens = LeItensNota(id, o.agrupado, form.chKit->isChecked());
    const NotaPagina p = MontaNotaPagina(nota, itens, LeServicosNota(id), o);

    if (pequena) {
        // After the note: the survey, the carnê, the promotional coupon and the fiscal coupon, each
        // asked when it applies.
        ImpressoVenda r{.mostra = ImpressoVenda::LinhasPequenas{p.texto, p.recibo}, .fechaEmSeguida = true};
        if (PegaParametro(QStringLiteral("VE_IMP_PESQUISA")).Ligado())
            r.seguintes.append({QStringLiteral("Imprimir Pesquisa agora?"), DocumentoVenda::Pesquisa});
        // Without instalments neither the carnê nor the promotional coupon is offered, since the
        // second question is nested in the first.
        if (!LeVendaDocumento(id).parcelas.isEmpty()) {
            r.seguintes.append({QStringLiteral("Imprimir carnê agora?"), DocumentoVenda::Carne});
            if (PegaParametro(QStringLiteral("VE_VALORCAMPANHA")).Numero() > 0)
                r.seguintes.append({QStringLiteral("Imprimir \"CUPOM PROMOCIONAL\" agora?"), DocumentoVenda::CupomPromocional});
        }
        // The fiscal coupon is offered for a closed note of positive value that is not a quick
        // sale and not of the gift kind, and when its setting is on.
        if (!form.VendaRapida && PegaParametro(QStringLiteral("VE_IMP_CUPOM")).Ligado() &&
            nota.inteiro("CODTIPONOTA") != PegaParametro(QStringLiteral("VE_TIPONOTA_PRESENTE")).Inteiro() &&
            nota.valor("VALORNOTA") > Currency() && !nota.data("DTFECHAMENTO").isNull())
            r.seguintes.append({QStringLiteral("Imprimir cupom fiscal?"), DocumentoVenda::CupomFiscal});
        return r;
    }

    CabecalhoPagina c;
    // The same 30 characters that hold the kind in tipoNota. A closing slash is dropped, and a
    // title beginning with ORC, with or without the cedilla, becomes the full word for a
    // quotation.
    QString titulo = form.TipoNota.left(30).trimmed();
    if (titulo.endsWith(QLatin1Char('/'))) titulo.chop(1);
    if (titulo.startsWith(QLatin1String("ORC")) || titulo.startsWith(QStringLiteral("ORÇ"))) titulo = QStringLiteral("ORÇAMENTO");
    c.titulo = titulo;
    c.empresa = empresa;
    // Blanks the address in the heading's copy alone; empresa keeps it for the receipt block,
    // which prints the city.
    if (PegaParametro(QStringLiteral("VE_JT_CABECALHO")).Igual(3)) c.empresa.endereco.clear(), c.empresa.cidade.clear();
    const int tipoLogo = PegaParametro(QStringLiteral("UT_TIPO_LOGOMARCA")).Inteiro();
    const QString logo = PegaLogomarca();
    if ((tipoLogo == 1 || tipoLogo == 2) && !logo.isEmpty() && QFile::exists(logo)) {
        c.logo = logo;
        c.logoLargo = tipoLogo == 2;
    }
    const QString comprador = PegaParametro(QStringLiteral("VE_NOME_CAMPO_COMPRA")).Texto().trimmed();
    if (!comprador.isEmpty()) c.rotuloComprador = comprador;
    const QString despesas = PegaParametro(QStringLiteral("VE_DESC_DESP")).Texto().trimmed();
    if (!despesas.isEmpty()) c.rotuloDespesas = despesas + QLatin1Char(':');
    if (PegaParametro(QStringLiteral("VE_PARC_NV")).Ligado())
        for (const ParcelaDocumento& x : LeVendaDocumento(id).parcelas)
            c.parcelas << x.vencimento.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(": R$ ") + FormataFloat(QStringLiteral("#0.00"), x.valor) +
                              QStringLiteral(" - ");
    c.recibo = BlocoRecibo(nota, empresa, form.cbTipo->currentIndex() == 1);
    // Must be set before the vehicle or equipment is looked up, which overwrites it when a row is
    // found. The steps below share this single extra line in order: vehicle or equipment, then
    // weight, then the second address if the mark is still there.
    c.titulo1 = QStringLiteral("#");
    KmMotorista(id, c);
    const bool assistencia = o.notaServico && PegaRamoAtividade().toUpper().contains(QLatin1String("ASSISTENCIA TECNICA"));
    if (o.notaServico) DadosVeiculoOuEquipamento(id, assistencia, c);
    // An equipment has no odometer nor driver; the weight takes their place.
    if (assistencia) c.km.clear(), c.motorista.clear();
    // The weight replaces whatever the vehicle step wrote. Clearing the second title is enough to
    // hide its value, as blocoCliente does not print one without the other.
    if (p.pesoTotal > Currency()) {
        c.titulo1 = QStringLiteral("Peso:");
        c.dados1 = FormataFloat(QStringLiteral("#.000"), p.pesoTotal);
        c.titulo2.clear();
        c.km.clear();
        c.motorista.clear();
    }
    if (c.titulo1 == QLatin1String("#")) {
        // No extra line of its own: the customer's second address when the setting names its type
        // (it takes the odometer's place).
        const QString segundo = ImpressaoLote::TextoSegundoEndereco(nota.inteiro("ID_CLIFOR"));
        if (!segundo.isEmpty()) {
            c.titulo1 = QStringLiteral("End.2:");
            c.dados1 = segundo;
            // Just the odometer gives way here; the driver, if there is one, still prints.
            c.km.clear();
        }
    }
    if (PegaParametro(QStringLiteral("VE_SAIR_REQ_DEV")).Ligado()) c.totaisRequisicao = TotaisRequisicao(id);
    if (PegaParametro(QStringLiteral("VE_JT_CABECALHO")).Igual(2)) {
        c.servicosFirma = ServicosFirmaSeguranca();
        c.enderecoFirma = EnderecoFirmaSeguranca(empresa);
        c.clausulas = ClausulasFirmaSeguranca(tamanho);
    }
    // The tax code column is offered with code type 0 alone, since it narrows the code column.
    c.mostraNcm = o.tipoCodigo == 0 && PegaParametro(QStringLiteral("VE_EXIBIR_MEDICAO")).Ligado();
    c.larguraComprimento = PegaParametro(QStringLiteral("VE_LARGURA_COMPRIMEN")).Texto().trimmed() == QLatin1String("S");
    // The same setting that takes the discount off grouped totals, so the column and the reduced
    // totals appear together on a grouped note.
    c.mostraDesconto = o.descontoProduto;
    c.observacaoGrande = o.observacaoGrande;
    c.observacao = observacao;
    // Adds up quantities, not lines: two lines of 3 and 1.5 give 4.5.
    for (const ItemNota& i : itens) c.quantidadeItens += Currency::deDouble(i.quantidade);
    const Definicao d = DefinicaoNotaPagina(nota, p, c, tamanho);
    Documento doc = diagrama(d);
    // Starts at 1 because the first copy is already in doc: a value of 3 appends two more, while 0
    // or 1 leaves the single one.
    for (int i = 1; i < form.seCopia->value(); ++i) {
        const Documento outra = diagrama(d);
        doc.paginas.insert(doc.paginas.end(), outra.paginas.begin(), outra.paginas.end());
    }
    ImpressoVenda r{.mostra = ImpressoVenda::Paginas{std::move(doc), c.titulo}};
    // Laid out afresh since doc has been moved away above. The e-mail thus gets one copy, whatever
    // number was asked for on paper.
    if (PegaParametro(QStringLiteral("VE_EMAIL_PERGUNTAR")).Ligado()) r.orcamentoEmail = diagrama(d);
    return r;
}
