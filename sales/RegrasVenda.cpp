/*
 * Computes the credit, price and total figures of a sale note from the database and from the
 * header dataset the caller hands in. For credit, VerificaLimiteItem gathers the customer's limit,
 * open notes, release and guaranteed sales into a FigurasLimite, and TestaLimiteItem judges them
 * without touching the database. For totals, AtualizaTotaisItens copies the line sums into the
 * header and AjustaTotaisNota then derives VALORNOTA from those header fields, so it has to run
 * second. Both only change fields; posting the datasets is left to the caller. Sale amounts are
 * rounded through ArredondaMoeda and MoedaVezes, so that they agree to the cent.
 */
#include "sales/RegrasVenda.h"

#include "finance/dmCNT.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "registers/clientes/RegrasCliFor.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QList>
#include <QSqlQuery>

#include <cmath>

namespace {

Campo& campo(DataSet& ds, const char* nome) { return ds.FieldByName(QLatin1String(nome)); }
Currency valor(DataSet& ds, const char* nome) { return campo(ds, nome).AsCurrency(); }

// Writes a value, putting the dataset in edit first when it is browsing.
void escreve(DataSet& ds, const char* nome, const QVariant& v)
{
    Campo& c = campo(ds, nome);
    // Leaving before Edit() keeps an unchanged dataset out of edit. Nullness is compared apart
    // from the value, so a null becoming 0, or the reverse, still counts as a change.
    if (c.Value() == v && c.IsNull() == v.isNull()) return;
    if (!ds.emEdicao()) ds.Edit();
    c.SetValue(v);
}

QString num(Currency v) { return FormataFloat(QStringLiteral("#0.00"), v); }

// Matches part of the line of activity's name, and is case-sensitive.
bool atividade(const char* nome) { return PegaRamoAtividade().contains(QLatin1String(nome)); }

} // namespace

Currency LimiteCreditoCliente(int idCliFor)
{
    if (idCliFor <= 0) return {};
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT LIMITECREDITO, TIPOLIMITE FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {idCliFor});
    if (!q.next()) return {};
    const Currency limite = MoedaDe(q.value(0));
    if (!atividade("CONSIGNADA") || q.value(1).toString().trimmed() != QStringLiteral("A")) return limite;
    // Automatic limit of a consignment customer: the limit the customer register suggests, in cents.
    const RegrasCliFor::FigurasConsignacao f = RegrasCliFor::UltimasConsignacoes(idCliFor);
    // The suggested limit needs complete consignment figures; without them the customer falls back
    // to the typed LIMITECREDITO.
    return f.completas() ? ArredondaMoeda(Currency::deDouble(f.limiteSugerido)) : limite;
}

// The note under test is left out by its id because the credit test adds its value separately;
// counted here too, it would weigh twice. Kinds of note whose three flags are all 'N' (no stock,
// grade or instalment effect) are the quotes the last condition drops.
Currency ValorNotasAbertas(int idCliFor, int idMovimento)
{
    if (idCliFor <= 0) return {};
    // The sale notes of the customer (not quotes), open and not deleted, read through the
    // customer's index rather than the note list's view.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(M.VALORNOTA) FROM ENS_MOVIMENTO M "
                                                "JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                "WHERE M.ID_CLIFOR = ? AND M.TIPO = '3' AND M.DTFECHAMENTO IS NULL "
                                                "AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.ID_MOVIMENTO <> ? "
                                                "AND NOT (T.BAIXASALDO = 'N' AND T.BAIXAGRADE = 'N' AND T.GERAPARCELA = 'N')"),
                                 {idCliFor, idMovimento});
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

bool RamoPrestacaoServico() { return atividade("ASSISTENCIA TECNICA") || atividade("OFICINA MECANICA"); }

bool NotaPrestacaoServico(int codTipoNota)
{
    if (!RamoPrestacaoServico() || codTipoNota <= 0) return false;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPOPS FROM GER_TIPONOTA WHERE CODTIPONOTA = ?"), {codTipoNota});
    // A kind of note that is not found answers false, like one whose TIPOPS is not "S".
    return q.next() && q.value(0).toString().trimmed() == QStringLiteral("S");
}

bool RamoConsignado() { return PegaRamoAtividade().toUpper().contains(QStringLiteral("CONSIGNADA")); }

DatasConsignacao DatasDaConsignacao(int idMovimento)
{
    DatasConsignacao d;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.DTBALANCO, M.DTFECHAMENTO, M.DTEMISSAO, (SELECT MAX(C.DTVENCIMENTO) "
                                                "FROM VW_CONTAS C WHERE C.ID_MOVIMENTO = M.ID_MOVIMENTO) FROM ENS_MOVIMENTO M "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!q.next()) return d;
    const bool aberta = q.value(1).isNull();
    // The condition reads as (open or VE_DTBAL_ORIGINAL) ? DTBALANCO : DTFECHAMENTO. An open note
    // has no closing date to show, so it must take the first branch.
    d.balanco = aberta || PegaParametro(QStringLiteral("VE_DTBAL_ORIGINAL")).Ligado() ? q.value(0).toDate() : q.value(1).toDate();
    d.acerto = q.value(3).isNull() ? q.value(2).toDate().addDays(45) : q.value(3).toDate();
    return d;
}

MovimentoConsignacao MovimentoDaConsignacao(int idMovimento)
{
    MovimentoConsignacao m;
    if (idMovimento <= 0) return m;
    // Lines with a positive quantity are goods taken out and lines with a negative one are
    // returns, whose sign is turned so that the sum comes out positive. The return limit is
    // strict: a line entered exactly 7 days after the issue no longer counts. Each product is cast
    // to cents before it is summed, so the totals match the lines as printed one by one.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT M.VALORNOTA, M.VALORDESCONTO, M.VALORMERCADORIAS, "
                       "(SELECT SUM(CAST(I.QUANTIDADE * I.VALORMERCADORIA AS NUMERIC(15,2))) FROM ENS_ITENSMOVIMENTO I "
                       " WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO AND I.QUANTIDADE > 0), "
                       "(SELECT SUM(CAST(COALESCE(I.QT_VENDIDA, 0) * I.VALORMERCADORIA AS NUMERIC(15,2))) FROM ENS_ITENSMOVIMENTO I "
                       " WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO AND I.QUANTIDADE > 0), "
                       "(SELECT SUM(CAST(-I.QUANTIDADE * I.VALORMERCADORIA AS NUMERIC(15,2))) FROM ENS_ITENSMOVIMENTO I "
                       " WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO AND I.QUANTIDADE < 0 AND I.DTLANCAMENTO < M.DTEMISSAO + 7) "
                       "FROM ENS_MOVIMENTO M WHERE M.ID_MOVIMENTO = ?"),
        {idMovimento});
    if (!q.next()) return m;
    // VALORNOTA already has the discount taken off, so adding it back gives the value before the
    // discount.
    const Currency nota = MoedaDe(q.value(0)) + MoedaDe(q.value(1));
    const Currency mercadorias = MoedaDe(q.value(2));
    m.saida = MoedaDe(q.value(3));
    m.vendaGarantida = MoedaDe(q.value(4));
    m.devolvidoEm7Dias = MoedaDe(q.value(5));
    m.medio = m.saida - m.devolvidoEm7Dias;
    // With 1000,00 out and 200,00 back within the 7 days, `medio` is 800,00; a note of 600,00
    // before discount then gives 75. The guards avoid dividing by zero and leave the optional
    // empty, which tells "no share" from a share of 0.
    if (nota > Currency() && m.medio > Currency()) m.percentual = PercentualDe(nota, m.medio, 8, Desempate::LongeDoZero);
    if (m.saida > Currency()) m.percentual2 = PercentualDe(mercadorias, m.saida, 8, Desempate::LongeDoZero);
    return m;
}

// The name is compared whole, with no trimming or change of case, so any difference in the
// registered text turns this off.
bool EmpresaAtendente()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT RAZAO FROM ECF_CONFIGURACAO"));
    return q.next() && q.value(0).toString() == QStringLiteral("A. CASTRELO SEMI JOIAS - EIRELI ME");
}

Currency TotalVendidoConsignacao(int idMovimento)
{
    // Outside this activity and parameter the answer is 0, which makes the guaranteed sale vanish
    // from the credit test without a special case there.
    if (idMovimento <= 0 || !atividade("CONSIGNADA") || !PegaParametro(QStringLiteral("VE_DESC_JAVEN")).Ligado()) return {};
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(CAST(COALESCE(QT_VENDIDA, 0) * VALORMERCADORIA AS NUMERIC(15,2))) "
                                                "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

namespace {

// The standard codes' type (ES_COD_PADRAO); 0 when not set.
int tipoCodigoPadrao() { return PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro(0); }

// The products of the first `quantos` standard codes (active, not deleted) beginning with the
// text, in code order when asked; none without the code type or the text.
QList<int> mercadoriasPorInicioDoCodigoPadrao(const QString& texto, int quantos, bool emOrdem)
{
    const int tipo = tipoCodigoPadrao();
    // Every code begins with an empty text, so without this test a blank entry would return
    // arbitrary products.
    if (texto.isEmpty() || tipo <= 0) return {};
    // Only the row count and the fixed ORDER BY are built into the statement; the typed text is
    // bound as a parameter.
    const QString sql = QStringLiteral("SELECT FIRST %1 CP.ID_MERCADORIA FROM EST_CODIGOMERCADORIA CP "
                                       "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = CP.ID_MERCADORIA "
                                       "WHERE CP.CODTIPOCODIGOMERCADORIA = ? AND CP.CODIGO STARTING WITH ? "
                                       "AND (M.ATIVO IS NULL OR M.ATIVO = 1) AND (M.STATUS IS NULL OR M.STATUS <> 'E')%2")
                            .arg(QString::number(quantos), emOrdem ? QStringLiteral(" ORDER BY CP.CODIGO") : QString());
    QSqlQuery q = dmSYS->Executa(sql, {tipo, texto});
    QList<int> ids;
    while (q.next()) ids << q.value(0).toInt();
    return ids;
}

} // namespace

int MercadoriaPorCodigoPadrao(const QString& texto, bool exato)
{
    if (exato) {
        // An equal code: read once per scanned item, its statement kept prepared.
        const int tipo = tipoCodigoPadrao();
        return tipo <= 0 ? 0 : TdmEST::MercadoriaPorCodigoDoTipo(tipo, texto);
    }
    // Codes that begin with the text: one, or several to choose from.
    const QList<int> ids = mercadoriasPorInicioDoCodigoPadrao(texto, 2, false);
    // Two rows are enough to tell one match from several, so no more are read. The rows are codes,
    // not distinct products: with codes 100 and 1001 registered, typing 100 gives -1, even if both
    // belong to the same product.
    return ids.size() == 1 ? ids.front() : (ids.isEmpty() ? 0 : -1);
}

int PrimeiraMercadoriaPorCodigoPadrao(const QString& texto)
{
    // Code order matters here: with FIRST 1 and no ORDER BY, the product returned could be any of
    // those that match.
    const QList<int> ids = mercadoriasPorInicioDoCodigoPadrao(texto, 1, true);
    return ids.isEmpty() ? 0 : ids.front();
}

// Tries the cases in order: no limit passes, a cash-only release passes, a released maximum is
// compared with this note alone, and only then is the customer's limit compared with everything
// owed. A released maximum therefore replaces the limit; the two are not tested together.
ResultadoLimite TestaLimiteItem(const FigurasLimite& f)
{
    ResultadoLimite r;
    if (f.limite <= Currency()) return r;
    // A cash-only release lets any value pass.
    if (f.temLiberacao && f.valorLiberado.isZero() && f.tipoLiberado.trimmed() <= QStringLiteral("2")) return r;
    const Currency g = f.vendaGarantida;
    // The note as it will stand after the change, less what is already guaranteed sold. The
    // messages print g + v, which is the full note value again, because the guaranteed part has a
    // line of its own.
    const Currency v = f.valorNota + f.aumento - g;
    const QString pontos(70, QLatin1Char('.'));
    Currency excesso;
    QString t;
    if (f.valorLiberado > Currency()) {
        // Reaching the maximum exactly still passes. With 500,00 released, a note of 450,00 and a
        // line of 80,00, `v` is 530,00 and the excess 30,00.
        if (!(v > f.valorLiberado)) return r;
        t = QStringLiteral("LIMITE MÁXIMO DA NOTA ESTOURADO!\r") + pontos + QStringLiteral("\r") +
            QStringLiteral("(+)Valor Máximo para esta Nota: ") + num(f.valorLiberado) + QStringLiteral("\r\r") +
            QStringLiteral("(-)Valor desta Nota: ") + num(g + v) + QStringLiteral("\r\r");
        excesso = v - f.valorLiberado;
    } else {
        const Currency a = f.valorAberto;
        const Currency o = f.outrasNotas;
        // Reaching the limit exactly passes too. Limit 1000,00, note 300,00 plus 100,00,
        // guaranteed 50,00, other notes 400,00 and 300,00 owed: 400 + 350 + 300 = 1050, so the
        // line is refused with an excess of 50,00.
        if (!(f.limite < o + v + a)) return r;
        t = QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r") + pontos + QStringLiteral("\r\r") +
            QStringLiteral("(+)Valor do Limite: ") + num(f.limite) + QStringLiteral("\r\r");
        if (a > Currency()) t += QStringLiteral("(-)Valor em Aberto: ") + num(a) + QStringLiteral("\r");
        t += QStringLiteral("(-)Outras Notas Ativas: ") + num(o) + QStringLiteral("\r") + QStringLiteral("(-)Valor desta Nota: ") +
             num(g + v) + QStringLiteral("\r\r");
        excesso = v + o + a - f.limite;
    }
    // VerificaLimiteItem sets this flag under the same conditions in which TotalVendidoConsignacao
    // can be above 0, so the figures shown add up to the excess.
    if (f.mostraGarantida) t += QStringLiteral("(+)Venda Garantida: ") + num(g) + QStringLiteral("\r\r");
    t += QStringLiteral("(=)Valor Acima do Limite: ") + num(excesso);
    r.passa = false;
    r.mensagem = t;
    return r;
}

ResultadoLimite VerificaLimiteItem(int idCliFor, int idMovimento, Currency valorNota, Currency aumento, bool modoVenda)
{
    // The cheap refusals to test come first: with the parameter off, another mode or no limit,
    // none of the later queries run.
    if (!PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado() || !modoVenda) return {};
    FigurasLimite f;
    f.limite = LimiteCreditoCliente(idCliFor);
    if (f.limite <= Currency()) return {};
    if (idMovimento > 0) {
        // Only the newest release counts, by date and then time; an earlier and larger one no
        // longer helps. A note without an id yet has no release to look for.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 VALORLIBERADO, TIPOLIBERADO FROM ENS_MOVIMENTOLIBERACAO "
                                                    "WHERE ID_MOVIMENTO = ? ORDER BY DATA DESC, HORA DESC"),
                                     {idMovimento});
        if (q.next()) {
            f.temLiberacao = true;
            f.valorLiberado = MoedaDe(q.value(0));
            f.tipoLiberado = q.value(1).toString();
        }
    }
    f.valorNota = valorNota;
    f.aumento = aumento;
    f.vendaGarantida = TotalVendidoConsignacao(idMovimento);
    // Unless the parameter is on, the owed value stays 0, and TestaLimiteItem then leaves its line
    // out of the message.
    if (PegaParametro(QStringLiteral("VE_INCABERTO_LIM")).Ligado()) f.valorAberto = PegaValorAberto(idCliFor, idMovimento);
    f.outrasNotas = ValorNotasAbertas(idCliFor, idMovimento);
    f.mostraGarantida = atividade("CONSIGNADA") && PegaParametro(QStringLiteral("VE_DESC_JAVEN")).Ligado();
    return TestaLimiteItem(f);
}

Currency ArredondaMoeda(Currency v) { return Arredonda(v, 2, Desempate::Par); }
// The exact product is rounded once; rounding the factor or a partial result first could move the
// last cent.
Currency MoedaVezes(Currency valor, double fator) { return Multiplica(valor, fator, 2, Desempate::Par); }

Currency DescontoDoPercentual(Currency valorMercadorias, Currency mercAvulsa, double percentual)
{
    // Goods of 200,00 with 50,00 unregistered at 10 % give 15,00, not 20,00.
    return MoedaVezes(valorMercadorias - mercAvulsa, percentual / 100.0);
}

// Divides by the whole goods, while PercentualDoDesconto leaves the unregistered goods out: 15,00
// off 200,00 is 7.5 here, but 10 there when 50,00 of the goods are unregistered. They are not
// interchangeable.
double PercentualDaNota(Currency desconto, Currency mercadorias)
{
    if (desconto <= Currency() || mercadorias <= Currency()) return 0;
    return PercentualDe(desconto, mercadorias, 6, Desempate::LongeDoZero);
}

double PercentualDoDesconto(Currency valorMercadorias, Currency mercAvulsa, Currency desconto)
{
    const Currency base = valorMercadorias - mercAvulsa;
    if (desconto <= Currency() || base.isZero()) return 0;
    return PercentualDe(desconto, base, 4, Desempate::Par);
}

Currency AtualizaTotaisItens(DataSet& cab, int idMovimento, DataSet* os)
{
    const TdmENS::SomaItens s = dmENS->qrySomaItens(idMovimento);
    // With the parameter on, the note discount covers unregistered goods as well, so there is
    // nothing to exclude and the value returned is 0.
    const Currency mercAvulsa = PegaParametro(QStringLiteral("VE_DESC_MERC_AVULSA")).Ligado() ? Currency() : s.totalAvulsa;
    // The header is not put in edit here. A browsing header is left alone, and the caller still
    // gets the excluded total.
    if (!cab.emEdicao()) return mercAvulsa;
    // A service-order row counts when it is stored or still being inserted; an open dataset with
    // no row must not be written.
    if (os && os->Active() && (!os->IsEmpty() || os->emEdicao()) && valor(*os, "VALORCONSUMO") != s.totalConsumo)
        escreve(*os, "VALORCONSUMO", QVariant::fromValue(s.totalConsumo));
    campo(cab, "VALORDESCONTOITEM").SetAsCurrency(s.totalDescontoItem);
    // The discount is recomputed only when the goods total changes. Doing it each time would
    // replace a typed discount with the one its rounded percentage yields, perhaps a cent apart.
    // When goods go from 100,00 to 200,00 at 5 %, the discount goes from 5,00 to 10,00.
    if (valor(cab, "VALORMERCADORIAS") != s.totalProduto) {
        campo(cab, "VALORMERCADORIAS").SetAsCurrency(s.totalProduto);
        if (valor(cab, "VALORDESCONTO") > Currency())
            campo(cab, "VALORDESCONTO").SetAsCurrency(DescontoDoPercentual(s.totalProduto, mercAvulsa, campo(cab, "DESCONTOPERCENTUAL").AsFloat()));
        if (s.totalProduto.isZero()) {
            campo(cab, "VALORDESCONTO").SetValue(0);
            campo(cab, "DESCONTOPERCENTUAL").SetValue(0);
        }
    }
    return mercAvulsa;
}

// The steps build on each other: orphan discounts are cleared first, then the authoriser is judged
// by the discounts left, and last the total is computed from the corrected fields.
void AjustaTotaisNota(DataSet& cab, bool servico, DataSet* os)
{
    if (valor(cab, "VALORMERCADORIAS").isZero() && (campo(cab, "DESCONTOPERCENTUAL").AsFloat() > 0 || valor(cab, "VALORDESCONTO") > Currency())) {
        escreve(cab, "DESCONTOPERCENTUAL", 0);
        escreve(cab, "VALORDESCONTO", 0);
    }
    const bool temOs = servico && os && os->Active() && (!os->IsEmpty() || os->emEdicao());
    if (temOs && valor(*os, "VALORSERVICO").isZero() && (campo(*os, "DESCPERCENTUALSERV").AsFloat() > 0 || valor(*os, "VALORDESCONTOSERVICO") > Currency())) {
        escreve(*os, "DESCPERCENTUALSERV", 0);
        escreve(*os, "VALORDESCONTOSERVICO", 0);
    }
    const Currency descServ = temOs ? valor(*os, "VALORDESCONTOSERVICO") : Currency();
    // The authoriser, date and time stay while either the goods or the service discount is above
    // zero, since they vouch for both.
    if (valor(cab, "VALORDESCONTO").isZero() && descServ.isZero() &&
        (!campo(cab, "ID_USRCONFERIU").IsNull() || !campo(cab, "DT_DESCONTO").IsNull() || !campo(cab, "HR_DESCONTO").IsNull())) {
        for (const char* n : {"ID_USRCONFERIU", "DT_DESCONTO", "HR_DESCONTO"}) escreve(cab, n, QVariant());
    }
    // Goods 200,00, discount 10,00 and surcharge 5,00 give 195,00; services of 80,00, external
    // work of 20,00 and a service discount of 8,00 bring it to 287,00.
    Currency total = valor(cab, "VALORMERCADORIAS") - valor(cab, "VALORDESCONTO") + valor(cab, "VALORACRESCIMO");
    if (temOs && !campo(*os, "VALORSERVICO").IsNull())
        total += valor(*os, "VALORSERVICO") + valor(*os, "VALOREXTERNO") - descServ;
    // A null VALORNOTA is written even when the total is 0, so the stored note has a value.
    if (valor(cab, "VALORNOTA") != total || campo(cab, "VALORNOTA").IsNull()) escreve(cab, "VALORNOTA", QVariant::fromValue(total));
}

bool LeNumeroDigitado(const QString& texto, double& valor)
{
    QString t = texto.trimmed();
    if (t.isEmpty()) {
        valor = 0;
        return true;
    }
    // Dots are thousands marks only when a comma is present: "1.234,56" is read as 1234.56, while
    // "10.5" keeps its dot as the decimal mark.
    if (t.contains(QLatin1Char(','))) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // A text that is no number sets `valor` to 0 as well as returning false, unlike
    // LeValorDigitado, which leaves the caller's value untouched.
    valor = t.toDouble(&ok);
    return ok;
}

bool LeValorDigitado(const QString& texto, Currency& valor)
{
    if (texto.trimmed().isEmpty()) {
        valor = Currency();
        return true;
    }
    const std::optional<Currency> v = Currency::deTexto(texto);
    if (v) valor = *v;
    return v.has_value();
}

Currency CalculaPrecoCondicao(int idMercadoria, Currency base, int codCondicao, int codEspecie, int codTaxa)
{
    Q_UNUSED(idMercadoria);
    double taxa = 0;
    // Prices by table: the note's table raises the base, whatever the condition.
    if (PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado()) {
        if (codTaxa > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TAXA FROM EST_TAXA WHERE CODTAXA = ?"), {codTaxa});
            if (q.next()) taxa = q.value(0).toDouble();
        }
        // A rate of 0, or no table found, gives the base back as it came, without rounding. This
        // branch always returns, so the condition's rate is never added on top.
        return taxa == 0 ? base : MoedaVezes(base, 1 + taxa / 100);
    }
    if (codCondicao <= 0) return base;
    bool achou = false;
    if (codEspecie > 0 && PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado()) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TAXA FROM GER_CONDICAOPAGAMENTO_FORMA WHERE CODCONDICAOPAGAMENTO = ? AND CODESPECIE = ?"),
                                     {codCondicao, codEspecie});
        if (q.next()) {
            taxa = q.value(0).toDouble();
            // Finding the row is what counts, not its rate: a species registered with rate 0 keeps
            // the base price and does not fall back to the condition's general rate.
            achou = true;
        }
    }
    if (!achou) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TAXA FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = ?"), {codCondicao});
        if (q.next()) taxa = q.value(0).toDouble();
    }
    // A base of 100,00 at a rate of 3.5 gives 103,50; a negative rate lowers the price in the same
    // way.
    return taxa == 0 ? base : MoedaVezes(base, 1 + taxa / 100);
}
