// A line's price on the requisition, and the quick reading of codes (one unit per code read).
#include "sales/Requisicao.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "sales/RegrasVenda.h"
#include "sales/VendaBalcao.h"
#include "stock/RotinasMercadoria.h"

#include <QSqlQuery>

// The rules are tried from the most specific to the most general and the first that applies
// returns, so their order is their priority: consumption item, price type of the note's kind,
// price already on the note, price list of the condition, loose price, calculated price. An
// unknown product returns the untouched result.
PrecoLinhaRequisicao PrecoDaRequisicao(const ContextoRequisicao& c, int idMercadoria)
{
    PrecoLinhaRequisicao r;
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT PRECOVENDA, PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
    if (!m.next()) return r;
    const Currency lista = MoedaDe(m.value(0)), custo = MoedaDe(m.value(1));
    // Every rule ends here, so each price is rounded in the same way. The reference is filled only
    // while it is zero, which lets the kept-price rule set the original price beforehand; if that
    // original is zero, the price itself takes its place.
    const auto pronto = [&r](Currency preco) {
        r.preco = ArredondaMoeda(preco);
        if (r.referencia.isZero()) r.referencia = r.preco;
        return r;
    };
    // Consumption material: its cost, or its list price.
    if (c.tipoItem == QLatin1String("S")) return pronto(PegaParametro(QStringLiteral("VE_MC_PRECOCUSTO")).Ligado() ? custo : lista);
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT T.TIPOPRECO, M.CODCONDICAOPAGAMENTO, M.CODESPECIE, M.CODTAXA FROM ENS_MOVIMENTO M "
                                                "LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA WHERE M.ID_MOVIMENTO = ?"),
                                 {c.idMovimento});
    // Without a note the type stays empty and the three codes are 0, so the rules that depend on
    // the note's kind or condition are passed over and the later ones still give a price.
    const bool temNota = n.next();
    const QString tipo = temNota ? n.value(0).toString().trimmed().toUpper() : QString();
    const int condicao = temNota ? n.value(1).toInt() : 0, especie = temNota ? n.value(2).toInt() : 0, taxa = temNota ? n.value(3).toInt() : 0;
    // The note kind's price type: zero, the cost, the cost plus the margin.
    if (tipo == QLatin1String("Z")) return pronto(Currency());
    if (tipo == QLatin1String("C")) return pronto(custo);
    if (tipo == QLatin1String("P")) {
        const double margem = PegaParametro(QStringLiteral("VE_MARGEM_PC")).Numero();
        // With a cost of 10.00 and a margin of 30 the price is 13.00. A margin or a cost that is
        // not positive leaves the plain cost.
        return pronto(margem > 0 && custo > Currency() ? MoedaVezes(custo, 1 + margem / 100) : custo);
    }
    // The product's price on the note, kept for every later line.
    if (PegaParametro(QStringLiteral("VE_MANTER_PRC_LANC")).Ligado()) {
        // The first line entered sets the price for the later ones, and lines with a negative
        // quantity are passed over. The lock is set only when such a line exists.
        QSqlQuery i = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 VALORMERCADORIA, PVORIGINAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                    "AND ID_MERCADORIA = ? AND QUANTIDADE > 0 ORDER BY ID_ITENSMOVIMENTO"),
                                     {c.idMovimento, idMercadoria});
        if (i.next()) {
            r.travado = true;
            r.referencia = MoedaDe(i.value(1));
            return pronto(MoedaDe(i.value(0)));
        }
    }
    // The price list of the note's payment condition, its lowest price.
    if (condicao > 0) {
        QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 PRECO FROM EST_PRECOMERCADORIA WHERE ID_MERCADORIA = ? AND "
                                                    "CODCONDICAOPAGAMENTO = ? ORDER BY PRECO"),
                                     {idMercadoria, condicao});
        // A list price of zero does not count as a price and lets the rules below decide.
        if (t.next() && MoedaDe(t.value(0)) > Currency()) return pronto(MoedaDe(t.value(0)));
    }
    if (!PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado() && PegaParametro(QStringLiteral("VE_PRECO_AVULSO")).Ligado() && c.tipoPreco != 0)
        return pronto(PegaPrecoMercadoria(idMercadoria, c.tipoPreco));
    return pronto(CalculaPrecoCondicao(idMercadoria, lista, condicao, especie, taxa));
}

// Brings a code to six digits followed by the grade, the layout LeCodigoRapido cuts by position.
// "123UN" becomes "000123UN", and "45U2" becomes "000045U2". A code with "UN" already in the
// seventh and eighth places, or with no "U" at all, is returned as it is, apart from the trimming
// and the upper case.
QString CodigoLeituraRapida(const QString& codigo)
{
    const QString t = codigo.trimmed().toUpper();
    if (t.isEmpty() || t.mid(6, 2) == QLatin1String("UN")) return t;
    const qsizetype u = t.indexOf(QLatin1Char('U'));
    if (u < 0) return t;
    return t.left(u).rightJustified(6, QLatin1Char('0')) + t.mid(u, 10);
}

// Here the price kept on the note comes before the price type of the note's kind, the reverse of
// PrecoDaRequisicao, and it must match the grade as well as the product. When the note does not
// exist, the base price is only rounded.
Currency PrecoLeituraRapida(const ContextoRequisicao& c, int idMercadoria, int codGrade, Currency base)
{
    // The product's condition sits in the join, ahead of the WHERE clause, so its value is bound
    // first and the note's second. The left joins keep the note's row when its kind or the product
    // is not found.
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT T.TIPOPRECO, M.CODCONDICAOPAGAMENTO, M.CODESPECIE, M.CODTAXA, P.PRECOCUSTO, P.CODOUTLET "
                                                "FROM ENS_MOVIMENTO M LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                "LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = ? WHERE M.ID_MOVIMENTO = ?"),
                                 {idMercadoria, c.idMovimento});
    if (!n.next()) return ArredondaMoeda(base);
    // The product and grade already on the note keep their price there.
    if (PegaParametro(QStringLiteral("VE_MANTER_PRC_LANC")).Ligado()) {
        // COALESCE lets a line stored without a grade match grade 0, which a plain comparison with
        // NULL would not do.
        QSqlQuery i = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 VALORMERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND "
                                                    "ID_MERCADORIA = ? AND COALESCE(CODGRADE, 0) = ? AND QUANTIDADE > 0 ORDER BY ID_ITENSMOVIMENTO"),
                                     {c.idMovimento, idMercadoria, codGrade});
        if (i.next()) return ArredondaMoeda(MoedaDe(i.value(0)));
    }
    const QString tipo = n.value(0).toString().trimmed().toUpper();
    const Currency custo = MoedaDe(n.value(4));
    if (tipo == QLatin1String("Z")) return Currency();
    if (tipo == QLatin1String("C")) return ArredondaMoeda(custo);
    if (tipo == QLatin1String("P")) {
        const double margem = PegaParametro(QStringLiteral("VE_MARGEM_PC")).Numero();
        return ArredondaMoeda(margem > 0 && custo > Currency() ? MoedaVezes(custo, 1 + margem / 100) : custo);
    }
    // Prices by species: an outlet's own price for the note's species, else the rate of the note's
    // condition for that species.
    if (PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado())
        return ArredondaMoeda(ValorLiquidoBalcao(base, n.value(5).toInt(), n.value(1).toInt(), n.value(2).toInt()));
    return ArredondaMoeda(CalculaPrecoCondicao(idMercadoria, base, n.value(1).toInt(), n.value(2).toInt(), n.value(3).toInt()));
}

// The code is normalised, cut into product and grade, looked up, checked for a list price and only
// then priced for the note. Each failure sets a message and returns before idMercadoria is filled.
LeituraRapida LeCodigoRapido(const ContextoRequisicao& c, const QString& codigo)
{
    LeituraRapida r;
    const QString t = CodigoLeituraRapida(codigo);
    bool numero = false;
    // The first six characters must all form a number: "000123UN" gives product 123 and leaves
    // "UN" as its grade, while a letter among the six makes the code invalid.
    const int id = t.left(6).toInt(&numero);
    if (t.isEmpty() || !numero) {
        r.mensagem = QStringLiteral("Código Inválido!");
        return r;
    }
    QString grade = t.mid(6, 10).trimmed();
    // For products numbered above 200000, a tail of six or seven characters is not taken as a
    // grade name. "200123123456" is read as product 200123 with grade "UN".
    if (id > 200000 && (grade.size() == 6 || grade.size() == 7)) grade = QStringLiteral("UN");
    // The inner joins require the grade to be registered for this product, so a valid product with
    // a grade it does not have also ends as not found.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.DESCRICAO, M.PRECOVENDA, M.PRECOCUSTO, M.PRECOMEDIO, G.CODGRADE, G.NOME "
                                                "FROM EST_MERCADORIA M JOIN EST_MERCADORIAGRADE MG ON MG.ID_MERCADORIA = M.ID_MERCADORIA "
                                                "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE WHERE M.ID_MERCADORIA = ? AND G.NOME = ? "
                                                "AND COALESCE(M.STATUS, '') <> 'E'"),
                                 {id, grade});
    if (!q.next()) {
        r.mensagem = QStringLiteral("Código não encontrado!");
        return r;
    }
    r.lista = MoedaDe(q.value(1));
    // The list price must be positive whatever the note's kind would charge, so a product without
    // one is refused even on a note priced at zero or at cost.
    if (r.lista <= Currency()) {
        r.mensagem = QStringLiteral("Preço inválido!");
        return r;
    }
    r.idMercadoria = id;
    r.mercadoria = q.value(0).toString().trimmed();
    const Currency medio = MoedaDe(q.value(3));
    // The average cost is used only when the parameter is 2 and the average is positive; otherwise
    // the product's PRECOCUSTO is used. With an average of 0 and a cost of 8.00, the line carries
    // 8.00.
    r.custo = PegaParametro(QStringLiteral("VE_TIPOPRECO_LUCRO")).Inteiro() == 2 && medio > Currency() ? medio : MoedaDe(q.value(2));
    r.codGrade = q.value(4).toInt();
    r.grade = q.value(5).toString().trimmed();
    r.preco = PrecoLeituraRapida(c, id, r.codGrade, r.lista);
    return r;
}

// Units already on the requisition are taken off the balance, so several readings in a row cannot
// each count on the same units: a balance of 5 with 2 listed leaves 3. Product and grade must both
// match.
double SaldoParaLeitura(const ContextoRequisicao& c, int idMercadoria, int codGrade)
{
    double naLista = 0;
    for (const LinhaRequisicao& l : LinhasRequisicao(c))
        if (l.idMercadoria == idMercadoria && l.codGrade == codGrade) naLista += l.quantidade;
    return SaldoDevolucao(c.idMovimento, idMercadoria, codGrade, c.idKit) - naLista;
}

bool MercadoriaDePresente(int idMercadoria)
{
    // A group of zero or less means no gift group is set, and then no product counts as a gift.
    const int grupo = PegaParametro(QStringLiteral("ES_GRUPO_PRESENTE")).Inteiro();
    if (grupo <= 0) return false;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODGRUPO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
    return q.next() && !q.value(0).isNull() && q.value(0).toInt() == grupo;
}

int UnidadesNaLista(const ContextoRequisicao& c, int idMercadoria)
{
    double naLista = 0;
    for (const LinhaRequisicao& l : LinhasRequisicao(c))
        if (l.idMercadoria == idMercadoria) naLista += l.quantidade;
    // All grades of the product count together, and the fraction is dropped only after the sum:
    // 1.5 and 1.7 give 3, not 2.
    return int(naLista);
}

// The prices of the original sale, when positive, replace those of the reading; each is decided on
// its own, so a line may take its value from the origin and its gross price from the list. With an
// origin price of 40.00 and a read price of 50.00 the line is worth 40.00.
LinhaRequisicao GravaUnidadeLida(const ContextoRequisicao& c, const LeituraRapida& l, int idOrigem, Currency precoOrigem, Currency brutoOrigem)
{
    LinhaRequisicao linha;
    linha.idMercadoria = l.idMercadoria;
    linha.codGrade = l.codGrade;
    linha.grade = l.grade;
    // Padding the id to six digits gives back the form the reader understands: product 123 with
    // grade "UN" is stored as "000123UN".
    const QString id = QString::number(l.idMercadoria).rightJustified(6, QLatin1Char('0'));
    linha.codMerGrade = id;
    linha.codigoPadrao = id + l.grade;
    linha.mercadoria = l.mercadoria;
    linha.quantidade = 1;
    linha.idMovimentoOrigem = std::max(idOrigem, 0);
    linha.precoBruto = brutoOrigem > Currency() ? brutoOrigem : l.lista;
    linha.valor = precoOrigem > Currency() ? precoOrigem : l.preco;
    // The quantity is fixed at one, so the total is the unit value with no multiplication.
    linha.total = linha.valor;
    linha.custo = l.custo;
    linha.idKit = c.idKit;
    GravaLinhaRequisicao(c, linha);
    return linha;
}
