/*
 * Decides how much discount a sale may carry and stores the result on the note, its lines or its
 * consignment row. Limits are read from the line or product first and fall back to parameters.
 * When a discount passes its limit, questions, notices and right checks go through PerguntasVenda,
 * and the outcome returns as a bool together with changed reference arguments. The consignment
 * calculation keeps its amounts unrounded until they are stored. The spread over the lines works
 * from the stored note, so the note's discount must be written before it runs. The session's
 * DescontoAutorizado is the one value shared with the right check.
 */
#include "sales/DescontoVenda.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "sales/NotaVenda.h"
#include "sales/RecusaVenda.h"
#include "sales/RegrasVenda.h"

#include <QSqlQuery>

#include <cmath>

namespace {

const QString DireitoAlemPermitido = QStringLiteral("Dar desconto além do permitido");



// 0 means the product has no maximum of its own. It is the answer for unregistered goods, for a
// missing product and for an empty field, and callers then move on to the next limit.
double descontoProduto(int idMercadoria)
{
    if (idMercadoria <= 0) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCONTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
    return q.next() ? q.value(0).toDouble() : 0;
}

QString porcento(double v) { return FormataFloat(QStringLiteral("#,##0.00"), v) + QStringLiteral("%"); }

} // namespace

// With VE_DESCONTO_AUTO off, the two exempt kinds are not looked at. GravaDescontoConsignacao uses
// the answer to decide whether the ranges apply.
bool DescontoAutomatico(int codTipoNota)
{
    if (!PegaParametro(QStringLiteral("VE_DESCONTO_AUTO")).Ligado()) return false;
    return !PegaParametro(QStringLiteral("VE_NOTA_NAODESC1")).Igual(codTipoNota) &&
           !PegaParametro(QStringLiteral("VE_NOTA_NAODESC2")).Igual(codTipoNota);
}

// --- line discounts ----------------------------------------------------------------------------

bool VerificaDescontoMaximo(DataSet& linha, const QString& campoLimite, Currency precoLista, const QString& campoLiquido,
                            const PerguntasVenda& p)
{
    Campo& liquido = linha.FieldByName(campoLiquido);
    // An empty name, "XXX" or a field the dataset lacks all mean that the line has no limit. The
    // test on values then receives 0 and falls back to the product.
    const bool usaLimiteLinha = !campoLimite.isEmpty() && campoLimite != QStringLiteral("XXX") && linha.FindField(campoLimite);
    Currency preco = liquido.AsCurrency();
    const Currency antes = preco;
    const bool ok = VerificaDescontoMaximo(int(linha.FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger()),
                                           usaLimiteLinha ? linha.FieldByName(campoLimite).AsFloat() : 0.0, precoLista, preco, p);
    // The field is written only when the answer changed the price, so an accepted price leaves the
    // dataset untouched.
    if (preco != antes) liquido.SetAsCurrency(preco);
    return ok;
}

bool VerificaDescontoMaximo(int idMercadoria, double limiteLinha, Currency precoLista, Currency& preco, const PerguntasVenda& p)
{
    const double proprio = descontoProduto(idMercadoria);
    // The first limit above 0 wins: line, then product, then parameter.
    const double limite = limiteLinha > 0 ? limiteLinha : proprio > 0 ? proprio : PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Numero(0);
    if (limite <= 0 || precoLista <= Currency() || preco >= precoLista) return true;
    // Eight decimals keep a small excess visible: a list price of 30.00 sold at 26.99 is
    // 10.03333333 %, which is beyond a limit of 10.
    const double desconto = PercentualDe(precoLista - preco, precoLista, 8, Desempate::LongeDoZero);
    // This separates two behaviours. With a line or product limit, a discount within it passes
    // silently and a larger one opens the question. With the parameter limit alone, the size is
    // not compared and any discount goes to the right check at the end.
    const bool limiteProprio = proprio > 0 || limiteLinha > 0;
    if (limiteProprio && desconto <= limite) return true;
    if (limiteProprio) {
        // A list price of 80.00 with a limit of 10 gives a minimum of 72.00.
        const Currency minimo = MoedaVezes(precoLista, (100 - limite) / 100);
        const int b = p.escolha(QStringLiteral("Desconto máximo (") + porcento(limite) + QStringLiteral(") ultrapassado!"),
                                {QStringLiteral("Manter Desconto"), QStringLiteral("Pr.Mín.:") + FormataFloat(QStringLiteral("#0.00"), minimo),
                                 QStringLiteral("Preço Original")});
        switch (b) {
        case 1:
            // Keeping the discount leaves the typed price as it is, but only with the right.
            // Without it the list price returns and the result is false.
            if (p.temDireito(DireitoAlemPermitido)) return true;
            preco = precoLista;
            return false;
        case 2:
            preco = minimo;
            return true;
        case 3:
            preco = precoLista;
            return true;
        // Closing the question gives the same price as choosing the original price, but returns
        // false, so the caller can tell that nothing was chosen.
        default:
            preco = precoLista;
            return false;
        }
    }
    // The result is true even when the list price is put back, so the caller has to look at the
    // price to see whether the discount survived.
    if (!p.temDireito(DireitoAlemPermitido)) {
        p.avisa(QStringLiteral("Produto não permite desconto"));
        preco = precoLista;
    }
    return true;
}

// --- note discount limits ----------------------------------------------------------------------

Currency DescontoMaximoMercadoria(int idMovimento, int idMercadoria)
{
    // An id of 0 or less stands for unregistered goods. All such lines are summed together as
    // product 0.
    const bool avulsa = PegaParametro(QStringLiteral("VE_DESC_MERC_AVULSA")).Ligado();
    if (!avulsa && idMercadoria <= 0) return {};
    const double proprio = descontoProduto(idMercadoria);
    const double taxa = proprio > 0 ? proprio : PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Numero(0);
    if (taxa <= 0) return {};
    // Each line at its price before any change (its price when it has none).
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(QUANTIDADE * COALESCE(NULLIF(PVORIGINAL, 0), VALORMERCADORIA)) "
                                                "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND COALESCE(ID_MERCADORIA, 0) = ?"),
                                 {idMovimento, std::max(idMercadoria, 0)});
    const Currency valor = q.next() ? MoedaDe(q.value(0)) : Currency();
    // Two units with an original price of 50.00 at a rate of 10 give 10.00, even if the line price
    // has since been lowered to 45.00. Four decimals are kept because the note's total is rounded
    // later.
    return Multiplica(valor, taxa / 100, 4, Desempate::Par);
}

Currency CalculaDescontoMaximoNota(int idMovimento)
{
    Currency soma;
    // DISTINCT matters because the function called for each product already sums all of its lines.
    // A product on two lines would otherwise count twice.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT COALESCE(ID_MERCADORIA, 0) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    while (q.next()) soma += DescontoMaximoMercadoria(idMovimento, q.value(0).toInt());
    if (soma.isZero()) {
        // No product limit: the parameter's percentage of the goods (an amount, like the sum).
        QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT VALORMERCADORIAS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
        // Goods of 300.00 with a parameter of 5 give a maximum of 15.00. A missing note counts as
        // zero goods.
        const Currency mercadorias = m.next() ? MoedaDe(m.value(0)) : Currency();
        soma = Multiplica(mercadorias, PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Numero(0) / 100, 4, Desempate::Par);
    }
    // The only rounding to cents, done once on the whole sum, so the products' fractions are not
    // lost one by one.
    return ArredondaMoeda(soma);
}

bool ConfereDescontoMaximo(double percentual, const PerguntasVenda& p)
{
    const double limite = PegaParametro(QStringLiteral("VE_DESC_MAX_SERV")).Numero(0);
    // A limit of 0 or less means no limit, and a percentage equal to the limit still passes.
    if (limite <= 0 || percentual <= limite) return true;
    p.avisa(QStringLiteral("Desconto máximo de serviço (") + FormataFloat(QStringLiteral("#.00"), limite) + QStringLiteral("%) ultrapassado!"));
    // This asks for the profile's right through its own callback, and an unset callback counts as
    // no right. The first notice has already been shown by then, even to a user who holds the
    // right.
    if (p.direitoDoPerfil && p.direitoDoPerfil(DireitoAlemPermitido) > 0) return true;
    p.avisa(QStringLiteral("Desconto não permitido!"));
    return false;
}

bool ConfereDescontoNota(const FigurasDescontoNota& n, Currency& valor, double& percentual, double percentualMostrado,
                         const PerguntasVenda& p)
{
    const Currency i = n.descontoItem;
    const Currency m = CalculaDescontoMaximoNota(n.idMovimento);
    // Discounts already given on the lines use up the note's maximum: with 50.00 allowed and 20.00
    // on lines, 30.00 is left. The rest is negative when the lines alone exceed the maximum.
    const Currency resto = ArredondaMoeda(m - i);
    // Every path inside this block returns, so the percentage test further down is reached only
    // when the parameter is off or the amount fits in the rest.
    if (PegaParametro(QStringLiteral("VE_DESCONTO_AUTO")).Ligado() && valor > Currency() && valor > resto) {
        const QString texto = i > Currency() ? QStringLiteral("Desconto máximo ultrapassado:") + FormataFloat(QStringLiteral("R$ #0.00"), m) +
                                          QStringLiteral("\rLembrete: Nota com desconto no ítem: ") + FormataFloat(QStringLiteral("R$ #0.00"), i)
                                    : QStringLiteral("Desconto máximo ultrapassado!");
        const QString segundo = resto > Currency() ? QStringLiteral("Desc.Rest.:") + FormataFloat(QStringLiteral("#0.00"), resto)
                                          : QStringLiteral("Desc.Máx.: 0,00");
        int b = p.escolha(texto, {QStringLiteral("Manter Desconto"), segundo, QStringLiteral("Sem Desconto")});
        // With nothing left, the second button offers a maximum of 0,00, so choosing it is handled
        // as no discount.
        if (b == 2 && resto <= Currency()) b = 3;
        if (b == 1) return p.temDireito(DireitoAlemPermitido);
        if (b == 2) {
            valor = resto;
            // The percentage counts over registered goods only. A rest of 30.00 on goods of
            // 400.00, of which 100.00 are unregistered, gives 10 %. Without a positive base the
            // proposed percentage stays.
            const Currency base = n.valorMercadorias - n.mercAvulsa;
            if (resto > Currency() && base > Currency()) percentual = PercentualDe(resto, base, 6, Desempate::Par);
            return true;
        }
        // Reached by choosing no discount and also by any unlisted answer, such as closing the
        // question. The note goes on with the discount at zero.
        valor = Currency();
        percentual = 0;
        return true;
    }
    const double maximo = PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Numero(0);
    // Rounding to 2 decimals lets 10.004 pass a limit of 10. With the parameter at 0, any shown
    // percentage of 0.01 or more needs the right.
    if (ArredondaDecimal(percentualMostrado, 2, Desempate::Par) > maximo) {
        // Cleared before the right check so that a percentage left by an earlier authorisation is
        // not taken for this one, and cleared again once read. If it is still 0 after the check,
        // the right alone is enough.
        sessao().DescontoAutorizado = 0;
        if (!p.temDireito(DireitoAlemPermitido)) return false;
        const double u = sessao().DescontoAutorizado;
        sessao().DescontoAutorizado = 0;
        if (u > 0) {
            // An authorised percentage below the general maximum cannot approve a discount above
            // that maximum.
            if (u < maximo) {
                p.avisa(QStringLiteral("Desconto não permitido!"));
                return false;
            }
            // Goods of 1000.00 with 15 authorised and 20.00 already given on lines allow a note
            // discount of up to 130.00.
            const Currency permitido = Multiplica(n.valorMercadorias, u / 100, 4, Desempate::Par) - i;
            if (valor > permitido) {
                p.avisa(QStringLiteral("Desconto não permitido!"));
                return false;
            }
        }
    }
    return true;
}

// --- consignment range discount ---------------------------------------------------------------

namespace {

// Any letter other than G or A gives the sum of both, which is how the T column is made.
Currency coluna(char c, Currency g, Currency a) { return c == 'G' ? g : c == 'A' ? a : g + a; }

} // namespace

QString DescontoConsignacao::textoVenda(char c) const { return FormataFloat(QStringLiteral("#,##0.00"), coluna(c, vendaG, vendaA)); }

QString DescontoConsignacao::textoDesconto(char c) const
{
    const Currency d = coluna(c, descG, descA);
    const Currency v = coluna(c, vendaG, vendaA);
    QString t = FormataFloat(QStringLiteral("#,##0.00"), d);
    // The total column never shows a percentage. In the others, a discount of 25.00 on 200.00 adds
    // 12.50 % in brackets.
    if (c != 'T' && d > Currency() && v > Currency()) t += QStringLiteral("  (") + FormataFloat(QStringLiteral("#,##0.00"), PercentualDe(d, v, 2, Desempate::LongeDoZero)) + QStringLiteral("%)");
    return t;
}

QString DescontoConsignacao::textoLiquido(char c) const
{
    return FormataFloat(QStringLiteral("#,##0.00"), coluna(c, vendaG - descG, vendaA - descA));
}

// A missing note or consignment row leaves its figures at zero, which later means no agreed
// percentage and no additional discount.
FigurasConsignacao FigurasConsignacaoGravadas(int idMovimento)
{
    FigurasConsignacao f;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPONOTA, VALORDESCONTO, DESCONTOPERCENTUAL FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                     {idMovimento});
        if (q.next()) {
            f.codTipoNota = q.value(0).toInt();
            f.valorDesconto = MoedaDe(q.value(1));
            f.percentualNota = q.value(2).toDouble();
        }
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCONTOADICIONAL, PERCENTUALDESCONTO FROM ENS_MOVIMENTO_CONSIGNACAO "
                                                "WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (q.next()) {
        f.descontoAdicional = q.value(0).toInt();
        f.percentualAcordado = q.value(1).toDouble();
    }
    return f;
}

// Works on the stored figures. A note still being edited needs the overload below, because its
// typed values may not be in the database yet.
DescontoConsignacao CalculaDescontoConsignacao(int idMovimento, bool aplicar)
{
    return CalculaDescontoConsignacao(idMovimento, aplicar, FigurasConsignacaoGravadas(idMovimento));
}

DescontoConsignacao CalculaDescontoConsignacao(int idMovimento, bool aplicar, const FigurasConsignacao& f)
{
    DescontoConsignacao r;
    // With no accessory group configured, all goods fall into the general total.
    const int acessorios = PegaParametro(QStringLiteral("VE_GRUPO_ACES")).Inteiro(0);
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.QUANTIDADE * I.VALORMERCADORIA, M.CODGRUPO FROM ENS_ITENSMOVIMENTO I "
                                                    "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                    "WHERE I.ID_MOVIMENTO = ?"),
                                     {idMovimento});
        while (q.next()) {
            const Currency v = MoedaDe(q.value(0));
            // The left join keeps lines without a product record. Their group is null, so they
            // count as general goods.
            if (acessorios > 0 && !q.value(1).isNull() && q.value(1).toInt() == acessorios) r.vendaA += v;
            else r.vendaG += v;
        }
    }
    if (aplicar) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPO, VALORINICIAL, VALORFINAL, DESCONTO FROM ENS_DESCONTO WHERE CODTIPONOTA = ? "
                                                    "AND DESCONTO > 0 ORDER BY TIPO, CODTIPONOTA, VALORINICIAL"),
                                     {f.codTipoNota});
        // Bounds are compared in cents: a total equal to a bound matches the range.
        auto dentro = [](Currency total, const QVariant& de, const QVariant& ate) {
            // A total of 99.996 counts as 100.00 here and so falls into a range that starts at
            // 100.00.
            const Currency t = total.arredondado(2);
            return total > Currency() && MoedaDe(de).arredondado(2) <= t && t <= MoedaDe(ate).arredondado(2);
        };
        auto parte = [](Currency total, double percentual) { return Multiplica(total, percentual / 100, 4, Desempate::Par); };
        while (q.next()) {
            const QString tipo = q.value(0).toString().trimmed();
            const double d = q.value(3).toDouble();
            if (tipo == QStringLiteral("A") && dentro(r.vendaA, q.value(1), q.value(2))) r.descA += parte(r.vendaA, d);
            else if (tipo == QStringLiteral("G") && dentro(r.vendaG, q.value(1), q.value(2))) {
                // The additional and agreed rates only replace the percentage of a range that
                // matched; without a match neither is used. General goods of 1000.00 in a 10 %
                // range with 12 agreed get 120.00.
                if (f.descontoAdicional == 1) r.descG += parte(r.vendaG, 35);
                else if (f.percentualAcordado > 0) r.descG += parte(r.vendaG, f.percentualAcordado);
                else r.descG += parte(r.vendaG, d);
            }
        }
    }
    // Used when the ranges were not applied or gave nothing. The note's discount amount only
    // switches this on, while the split uses its percentage: at 10 %, accessories of 200.00 get
    // 20.00 and other goods of 800.00 get 80.00.
    if (r.total().isZero() && f.valorDesconto > Currency()) {
        r.descA = Multiplica(r.vendaA, f.percentualNota / 100, 4, Desempate::Par);
        r.descG = Multiplica(r.vendaG, f.percentualNota / 100, 4, Desempate::Par);
    }
    return r;
}

void GravaDescontoConsignacao(DataSet& cabecalho, DataSet& consignacao)
{
    auto c = [&](const char* nome) -> Campo& { return cabecalho.FieldByName(QLatin1String(nome)); };
    auto k = [&](const char* nome) -> Campo& { return consignacao.FieldByName(QLatin1String(nome)); };
    // A pending edit is posted first, and the row is opened again further down to receive the
    // accessory values.
    if (consignacao.emEdicao()) consignacao.Post();
    const int id = int(c("ID_MOVIMENTO").AsInteger());
    // The note's figures are copied before its discount is overwritten below, since the
    // calculation may fall back on them.
    FigurasConsignacao f;
    f.codTipoNota = int(c("CODTIPONOTA").AsInteger());
    f.valorDesconto = c("VALORDESCONTO").AsCurrency();
    f.percentualNota = c("DESCONTOPERCENTUAL").AsFloat();
    const bool temLinha = consignacao.Active() && !consignacao.IsEmpty();
    if (temLinha) {
        f.descontoAdicional = int(k("DESCONTOADICIONAL").AsInteger());
        f.percentualAcordado = k("PERCENTUALDESCONTO").AsFloat();
    }
    // The typed figures come from the datasets, but the goods totals are still read from the
    // stored lines of this id, so those must be written first.
    const DescontoConsignacao d = CalculaDescontoConsignacao(id, DescontoAutomatico(f.codTipoNota), f);
    c("VALORDESCONTO").SetAsCurrency(ArredondaMoeda(d.total()));
    if (temLinha) {
        consignacao.Edit();
    } else {
        consignacao.Append();
        // The new row is linked to the note here only when the note has a positive id.
        if (id > 0) k("ID_MOVIMENTO").SetValue(id);
    }
    k("VALORACESSORIO").SetAsCurrency(ArredondaMoeda(d.vendaA));
    k("DESCONTOACESSORIO").SetAsCurrency(ArredondaMoeda(d.descA));
    consignacao.Post();
    // The discount is read back after rounding, so the percentage matches the cents that are
    // stored. The note's dataset is left unposted for the caller.
    const Currency desconto = c("VALORDESCONTO").AsCurrency(), mercadorias = c("VALORMERCADORIAS").AsCurrency();
    if (desconto > Currency() && c("VALORNOTA").AsCurrency() > Currency() && mercadorias > Currency())
        c("DESCONTOPERCENTUAL").SetValue(PercentualDaNota(desconto, mercadorias));
}

// --- spread over the lines ---------------------------------------------------------------------

bool DistribuiDescontoItens(int idMovimento)
{
    Currency d, mercadorias;
    double p = 0;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORDESCONTO, DESCONTOPERCENTUAL, VALORMERCADORIAS FROM ENS_MOVIMENTO "
                                                    "WHERE ID_MOVIMENTO = ?"),
                                     {idMovimento});
        if (!q.next()) return false;
        d = MoedaDe(q.value(0));
        p = q.value(1).toDouble();
        mercadorias = MoedaDe(q.value(2));
    }
    // One transaction covers both passes over the lines, so the refusal further down can return
    // without committing the first pass.
    Transacao t(dmSYS->SQLConn);
    // A note without a discount gets NULL on its lines, not 0.
    if (d.isZero()) {
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DESCONTOUNITARIO = NULL WHERE ID_MOVIMENTO = ?"), {idMovimento});
        t.commit();
        return true;
    }
    const bool avulsa = PegaParametro(QStringLiteral("VE_DESC_MERC_AVULSA")).Ligado();
    Currency a;
    if (!avulsa) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(QUANTIDADE * VALORMERCADORIA) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                    "AND TIPO = 'A'"),
                                     {idMovimento});
        if (q.next()) a = MoedaDe(q.value(0));
        // With unregistered goods left out, the percentage has to be higher to reach the same
        // amount: 50.00 on goods of 600.00, of which 100.00 are unregistered, becomes 10 %.
        // Without such goods the stored percentage is used.
        if (a > Currency() && mercadorias - a > Currency()) p = PercentualDe(d, mercadorias - a, 6, Desempate::LongeDoZero);
    }
    struct Linha {
        int id, produto;
        double quantidade;
        Currency unitario, total;
        double proprio;
    };
    // The lines are held in memory because two passes need them, and both write to the table they
    // were read from.
    QList<Linha> linhas;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, COALESCE(I.ID_MERCADORIA, 0), I.QUANTIDADE, I.VALORMERCADORIA, "
                                                    "I.VALORTOTAL, COALESCE(M.DESCONTO, 0) FROM ENS_ITENSMOVIMENTO I "
                                                    "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                    "WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO"),
                                     {idMovimento});
        while (q.next())
            linhas << Linha{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), MoedaDe(q.value(3)), MoedaDe(q.value(4)),
                            q.value(5).toDouble()};
    }
    auto grava = [](int id, Currency v) {
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DESCONTOUNITARIO = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {v.paraTextoSql(2), id});
    };
    Currency s, tLimitados;
    // First pass, for products with their own maximum. With a note percentage of 10 and a maximum
    // of 5, a unit price of 20.00 gets 1.00.
    for (const Linha& l : linhas) {
        if (l.produto <= 0 || l.total.isZero() || l.proprio <= 0) continue;
        const double taxa = std::min(l.proprio, p);
        const Currency unitario = MoedaVezes(l.unitario, taxa / 100);
        grava(l.id, unitario);
        // Adds up what the written unit discounts amount to, so whatever the limits held back
        // stays in the rest for the second pass.
        s += Multiplica(unitario, l.quantidade, 4, Desempate::Par);
        tLimitados += l.total;
    }
    // Continuing with a discount of 50.00: if limited goods of 100.00 took 5.00, then 45.00 is
    // left for 600.00 - 100.00 - 100.00 = 400.00 of free goods, and a unit price of 20.00 gets
    // 2.25.
    const Currency resto = d - s;
    if (resto > Currency()) {
        // This also protects the division below and stops the rest from consuming the whole price
        // of the free goods.
        const Currency livre = mercadorias - tLimitados - a;
        // The rest cannot be spread over the goods left: nothing is written.
        if (livre <= Currency() || resto >= livre) return false;
        for (const Linha& l : linhas) {
            // Unregistered goods were taken out of the free amount, so giving them a share would
            // spread more than the rest.
            if (!avulsa && l.produto == 0) grava(l.id, Currency());
            else if (!l.total.isZero() && l.proprio <= 0)
                grava(l.id, Proporcional(l.unitario, resto, livre, 2, Desempate::Par));
        }
    }
    t.commit();
    return true;
}

CupomPresente VerificaCupomPresente(const QString& codigo, int idMercadoria, int naRequisicao)
{
    CupomPresente r;
    const QString texto = codigo.trimmed();
    // Only the first six characters are used to find the note. The full text is compared
    // afterwards.
    QSqlQuery nota = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_MOVIMENTO, NUMERO, ID_CLIFOR FROM ENS_MOVIMENTO WHERE NUMERO = ? AND CODTIPONOTA = ?"),
                                    {texto.left(6), PegaParametro(QStringLiteral("VE_TIPONOTA_PRESENTE")).Inteiro()});
    if (!nota.next()) {
        r.recusa = QStringLiteral("Número inválido!");
        return r;
    }
    const int idPresente = nota.value(0).toInt();
    // The code is built again from the stored number and customer, so a correct number with a
    // wrong remainder is refused.
    if (GeraCodigoCupom(nota.value(1).toString().trimmed(), nota.value(2).toLongLong()) != texto) {
        r.recusa = QStringLiteral("Código Segurança inválido!");
        return r;
    }
    // The units sold on the gift note, and those already returned against it (stored negative).
    QSqlQuery cupom = dmSYS->Executa(QStringLiteral("SELECT SUM(I.QUANTIDADE), (SELECT COALESCE(SUM(U.QUANTIDADE), 0) FROM ENS_ITENSMOVIMENTO U "
                                                    "WHERE U.ID_MOVIMENTOORIGEM = ? AND U.ID_MERCADORIA = ?) FROM ENS_ITENSMOVIMENTO I "
                                                    "WHERE I.ID_MOVIMENTO = ? AND I.ID_MERCADORIA = ?"),
                                     {idPresente, idMercadoria, idPresente, idMercadoria});
    // A sum without GROUP BY returns a row even when nothing matches, so the null value is what
    // shows that the product is not on the gift note.
    if (!cupom.next() || cupom.value(0).isNull()) {
        r.recusa = QStringLiteral("Produto não encontrado neste cupom desconto!");
        return r;
    }
    // Returned units are negative, so adding them reduces what is left. With 3 sold, 1 returned
    // and 1 already in the requisition, 1 remains and the coupon is accepted; with 2 in the
    // requisition nothing remains and it is refused.
    if (cupom.value(0).toDouble() + cupom.value(1).toDouble() - naRequisicao <= 0) {
        r.recusa = QStringLiteral("Cupom desconto para esta mercadoria já utilizado!\r\r");
        if (naRequisicao > 0) r.recusa += QStringLiteral("- Mercadoria já inserida nesta requisição! \r\r");
        return r;
    }
    // Set only after every test has passed.
    r.idMovimento = idPresente;
    return r;
}
