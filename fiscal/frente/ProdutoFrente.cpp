/*
 * Turns a product row into the fixed-width values the front ends take. The ContextoProduto
 * constructor reads the settings and whole look-up tables, CarregaCodigos adds the codes and
 * prices kept per product, and both Calcula overloads then feed the calcula template through a
 * small column reader, so either row source gets the same rules. Calcula runs no statement of its
 * own, which is why CarregaCodigos has to come first: without it barcodes, own NCM codes and first
 * prices count as absent. Le does these steps in order for a single product.
 */
#include "fiscal/frente/ProdutoFrente.h"

#include "framework/Parametros.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"

#include <QSqlQuery>

#include <cmath>

namespace LayoutFrente {

// The last argument makes leftJustified cut as well as pad, so the result has exactly largura
// characters and the fields after it keep their columns: "ABC" in 5 gains two blanks, "ABCDEFG"
// becomes "ABCDE".
QString Texto(const QString& valor, int largura) { return valor.leftJustified(largura, QLatin1Char(' '), true); }

// The sign takes one position of the width: -5 in 4 gives "-005", while 5 gives "0005".
QString Numero(qint64 valor, int largura)
{
    if (valor < 0) return QLatin1Char('-') + QString::number(-valor).rightJustified(largura - 1, QLatin1Char('0'), true);
    return QString::number(valor).rightJustified(largura, QLatin1Char('0'), true);
}

QString Brancos(int n) { return QString(n, QLatin1Char(' ')); }
QString Zeros(int n) { return QString(n, QLatin1Char('0')); }
QString Decimal(double valor) { return FormataFloat(QStringLiteral("#0.00"), valor); }

} // namespace LayoutFrente

namespace {

double numeroDoProduto(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

QString textoDoProduto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Scales to cents, rounds and scales back, so 12.346 gives 12.35; std::round takes halves away
// from zero.
double arredonda2(double v) { return std::round(v * 100.0) / 100.0; }

// Runs a look-up over every product, or over one when `id` is above zero (the statement's last
// condition takes it).
template <typename F>
void carrega(const QString& sql, const QString& filtro, int id, const QVariantList& valores, F&& linha)
{
    // The id is bound last because the filter's placeholder ends the statement. The base statement
    // must therefore have nothing after its conditions, and the filter brings its own AND or
    // WHERE.
    QVariantList v = valores;
    QString s = sql;
    if (id > 0) {
        s += filtro;
        v << id;
    }
    QSqlQuery q = dmSYS->Executa(s, v);
    while (q.next()) linha(q);
}

} // namespace

ContextoProduto::ContextoProduto(const QString& codigoInvalido) : m_codigoInvalido(codigoInvalido)
{
    mascaraCodigo = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed();
    // Calcula does not test the balance; the caller combines this flag with the product's saldo.
    soComSaldo = PegaParametro(QStringLiteral("EC_SO_COM_SALDO")).Ligado();
    m_preferido = PegaParametro(QStringLiteral("EC_CODIGO_PREFERIDO")).Inteiro();
    m_grupoSeq = PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado();
    m_prefixoSufixo = PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado();
    m_refDescricao = PegaParametro(QStringLiteral("EC_REF_DESCRICAO")).Ligado();
    m_pesavel = PegaParametro(QStringLiteral("EC_PESAVEL")).Ligado();
    m_basePreco = PegaParametro(QStringLiteral("EC_BASE_PRECO_ECF")).Inteiro(1);
    m_percPreco = PegaParametro(QStringLiteral("EC_PERC_PRECO_ECF")).Numero();
    m_tipoPreco = PegaParametro(QStringLiteral("EC_TIPO_PRECO_ECF")).Inteiro(1);

    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT CODALIQUOTA, EXPORTAR1, EXPORTAR2, ALIQUOTA FROM EST_ALIQUOTA"));
    while (a.next()) m_aliquotas.insert(a.value(0).toInt(), {a.value(1).toString(), a.value(2).toString(), numeroDoProduto(a.value(3))});
    // m_fracionado is keyed by the name exactly as stored, because calcula looks it up with the
    // untrimmed unit name. Trimming on one side only would lose the match.
    QSqlQuery u = dmSYS->Executa(QStringLiteral("SELECT NOME, FRACIONADO, CODUNIDADE FROM EST_UNIDADE"));
    while (u.next()) {
        m_fracionado.insert(u.value(0).toString(), u.value(1).toString().trimmed());
        m_nomeUnidade.insert(u.value(2).toInt(), u.value(0));
    }
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODCLASSIFICACAOMER, TIPO FROM EST_CLASSIFICACAO"));
    while (c.next()) m_tipoClassificacao.insert(c.value(0).toInt(), c.value(1));
    QSqlQuery g = dmSYS->Executa(QStringLiteral("SELECT CODGRUPO, NCM FROM EST_GRUPO WHERE NCM IS NOT NULL"));
    while (g.next()) m_ncmGrupo.insert(g.value(0).toInt(), g.value(1).toString().trimmed());
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT CODSUBGRUPO, NCM FROM EST_SUBGRUPO WHERE NCM IS NOT NULL"));
    while (s.next()) m_ncmSubgrupo.insert(s.value(0).toInt(), s.value(1).toString().trimmed());
}

// An unknown id returns before the look-ups are touched. A found one replaces them with that
// product's alone, so a context used for Le needs CarregaCodigos(0) again before it goes over a
// list.
ProdutoFrente ContextoProduto::Le(int idMercadoria)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT * FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"), {idMercadoria});
    if (!q.next()) return {};
    const QVariantMap linha = LinhaComoMapa(q);
    CarregaCodigos(idMercadoria);
    return Calcula(linha);
}

void ContextoProduto::CarregaCodigos(int idMercadoria)
{
    // Emptied even when the settings below skip a load, so that no code or price of an earlier
    // product survives.
    m_barras.clear();
    m_ncm.clear();
    m_primeiroPreco.clear();
    const int tipoBarra = PegaParametro(QStringLiteral("VE_CODIGO_BARRA")).Inteiro();
    const int tipoNcm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro();
    const QString codigos = QStringLiteral("SELECT ID_MERCADORIA, CODIGO FROM EST_CODIGOMERCADORIA WHERE CODTIPOCODIGOMERCADORIA = ?");
    const QString doProduto = QStringLiteral(" AND ID_MERCADORIA = ?");
    // Barcodes matter only when the preferred code is 4, so the other settings save the statement.
    if (m_preferido == 4 && tipoBarra > 0)
        carrega(codigos, doProduto, idMercadoria, {tipoBarra}, [this](QSqlQuery& q) {
            // A product may have several codes of the same type; the first row returned is kept.
            if (!m_barras.contains(q.value(0).toInt())) m_barras.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
        });
    if (tipoNcm > 0)
        carrega(codigos, doProduto, idMercadoria, {tipoNcm}, [this](QSqlQuery& q) {
            if (!m_ncm.contains(q.value(0).toInt())) m_ncm.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
        });
    if (m_basePreco == 5)
        carrega(QStringLiteral("SELECT ID_MERCADORIA, PRECO FROM EST_PRECOMERCADORIA"), QStringLiteral(" WHERE ID_MERCADORIA = ?"),
                idMercadoria, {}, [this](QSqlQuery& q) {
                    if (!m_primeiroPreco.contains(q.value(0).toInt())) m_primeiroPreco.insert(q.value(0).toInt(), numeroDoProduto(q.value(1)));
                });
    m_idNcm.clear();
    // For one product only its own NCM is looked up, cut to 8 characters as calcula cuts it. For a
    // list the whole table is read once, instead of one statement per product.
    if (idMercadoria > 0) {
        const QString n = m_ncm.value(idMercadoria).left(8);
        if (!n.isEmpty()) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID FROM ENS_NCM WHERE NUMERO = ?"), {n});
            if (q.next()) m_idNcm.insert(n, q.value(0).toInt());
        }
    } else {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO, ID FROM ENS_NCM"));
        while (q.next()) m_idNcm.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
    }
}

// The enum value is the index into the array, so both must keep the same order and length; a
// column added to one has to be added to the other at the same place.
QLatin1String NomeColunaProduto(ColunaProduto c)
{
    static const char* const nomes[] = {"CODIGO", "CODIGO_PADRAO", "PREFIXO", "SUFIXO", "DESCRICAO", "CLASSIFICACAO", "ATIVO", "UNIDADE",
                                        "SALDO", "PRECOVENDA", "PRECOCUSTO", "PRECOMEDIO", "PRECOINVENTARIO", "CODALIQUOTA", "CODGRUPO",
                                        "CODSUBGRUPO", "CODCST", "CODPIS", "BASEPIS", "PERCPIS", "BASEPIS_ST", "PERCPIS_ST", "CODCOFINS",
                                        "BASECOFINS", "PERCCOFINS", "BASECOFINS_ST", "PERCCOFINS_ST"};
    return QLatin1String(nomes[int(c)]);
}

// The view's row already holds the unit's name and the classification's kind, so the values pass
// through unchanged.
ProdutoFrente ContextoProduto::Calcula(const QVariantMap& l) const
{
    return calcula([&l](ColunaProduto c) { return l.value(NomeColunaProduto(c)); });
}

ProdutoFrente ContextoProduto::Calcula(const QSqlQuery& q, bool comTributos) const
{
    return calcula([this, &q, comTributos](ColunaProduto c) {
        // Tested before the row is read, because a statement without the tax columns has no
        // positions from CodCst on. The null value later becomes zero or empty text.
        if (!comTributos && c >= ColunaProduto::CodCst) return QVariant();
        const QVariant v = q.value(int(c));
        // The null test keeps a missing code from being looked up as code 0. A code that is not in
        // the table gives a null name, which calcula turns into "UN".
        if (c == ColunaProduto::Unidade) return v.isNull() ? QVariant() : m_nomeUnidade.value(v.toInt());
        if (c == ColunaProduto::Classificacao) return v.isNull() ? QVariant() : m_tipoClassificacao.value(v.toInt());
        return v;
    });
}

// valor maps a column to its QVariant, which keeps the rules below independent of whether the row
// came by name or by position. Null values have to be tolerated for every column.
template <typename Valor>
ProdutoFrente ContextoProduto::calcula(const Valor& valor) const
{
    using namespace LayoutFrente;
    using C = ColunaProduto;
    ProdutoFrente p;
    p.id = valor(C::Codigo).toInt();
    const QString descricao = textoDoProduto(valor(C::Descricao));
    // Only a flag: the other fields are computed for products that fail it too, so the caller has
    // to test it.
    p.exportavel = !descricao.trimmed().isEmpty() && textoDoProduto(valor(C::Classificacao)).trimmed() == QLatin1String("V") &&
                   valor(C::Ativo).toInt() != 0;
    p.saldo = numeroDoProduto(valor(C::Saldo));
    p.custo = numeroDoProduto(valor(C::PrecoCusto));

    // Price.
    double preco = 0;
    // The base setting picks the source: 2 cost, 3 average, 4 inventory, 5 the first price row,
    // anything else the sale price. With 5, a product that has no price row falls back to the sale
    // price.
    switch (m_basePreco) {
    case 2: preco = p.custo; break;
    case 3: preco = numeroDoProduto(valor(C::PrecoMedio)); break;
    case 4: preco = numeroDoProduto(valor(C::PrecoInventario)); break;
    case 5:
        preco = m_primeiroPreco.contains(p.id) ? m_primeiroPreco.value(p.id) : numeroDoProduto(valor(C::PrecoVenda));
        break;
    default: preco = numeroDoProduto(valor(C::PrecoVenda)); break;
    }
    preco = std::fabs(preco);
    if (preco > 0 && m_percPreco > 0) {
        // Type 2 raises the price and other types lower it: 200.00 with 10 percent gives 220.00
        // for type 2 and 180.00 for type 1. A zero or negative percentage changes nothing.
        const double sinal = m_tipoPreco == 2 ? -1.0 : 1.0;
        preco = preco - preco * m_percPreco / 100.0 * sinal;
    }
    p.preco = arredonda2(preco);

    // Code.
    p.idMascarado = FormataFloat(mascaraCodigo, double(p.id));
    const QString& idMascarado = p.idMascarado;
    const QString codigoPadrao = textoDoProduto(valor(C::CodigoPadrao));
    const QString padrao = codigoPadrao.trimmed();
    // Stays in place when the setting is none of 1, 2 and 4, or when 4 finds no barcode. With the
    // group setting, 2 drops the fourth character of the standard code: "123.4567" becomes
    // "1234567".
    QString codigo = m_codigoInvalido;
    if (m_preferido == 1) codigo = idMascarado;
    else if (m_preferido == 2) codigo = m_grupoSeq ? padrao.mid(0, 3) + padrao.mid(4, 10) : padrao;
    else if (m_preferido == 4 && m_barras.contains(p.id)) codigo = m_barras.value(p.id);
    // Padding also applies to an empty invalid code, which comes out as 13 blanks, so a test for
    // it has to trim first.
    p.codigo = Texto(codigo, 13);

    // Reference and name.
    if (m_prefixoSufixo) {
        // The name uses the reference with its outer blanks, the reference field trims them. Both
        // are cut to width, so a long reference in front leaves less room for the description.
        const QString ref = textoDoProduto(valor(C::Prefixo)) + QLatin1Char(' ') + codigoPadrao + QLatin1Char(' ') + textoDoProduto(valor(C::Sufixo));
        p.referencia = Texto(ref.trimmed(), 20);
        p.descricao = Texto(m_refDescricao ? ref + QLatin1Char(' ') + descricao : descricao, 40);
    } else {
        p.referencia = Texto(idMascarado, 20);
        p.descricao = Texto(descricao, 40);
    }

    // Tax codes.
    p.aliquota = QStringLiteral("1800");
    p.tipoTributo = QStringLiteral("0");
    p.aliquotaIcms = 18;
    const QVariant codAliquota = valor(C::CodAliquota);
    const auto a = m_aliquotas.constFind(codAliquota.toInt());
    // The null test matters because a null code reads as 0, which could match a row. Blank export
    // codes leave the defaults standing, but the numeric rate is taken from the row even when it
    // is 0.
    if (!codAliquota.isNull() && a != m_aliquotas.constEnd()) {
        if (!a->exportar2.trimmed().isEmpty()) p.aliquota = Texto(a->exportar2, 4);
        if (!a->exportar1.trimmed().isEmpty()) p.tipoTributo = a->exportar1.left(1);
        p.aliquotaIcms = a->aliquota;
    }

    // Unit and weighable flag.
    const QString unidade = textoDoProduto(valor(C::Unidade));
    p.unidade = unidade.trimmed().isEmpty() ? QStringLiteral("UN") : unidade.left(2);
    p.pesavel = m_pesavel ? QStringLiteral("S") : QStringLiteral("N");
    // A unit marked "N" or "S" overrides the general setting; any other mark, or an unknown unit,
    // leaves it.
    const QString fracionado = m_fracionado.value(unidade);
    if (fracionado == QLatin1String("N") || fracionado == QLatin1String("S")) p.pesavel = fracionado;

    // NCM.
    p.ncm = m_ncm.value(p.id);
    // Has to run before the group and subgroup fallbacks, so that an inherited NCM leaves
    // idNcmProprio at 0.
    if (!p.ncm.isEmpty()) p.idNcmProprio = m_idNcm.value(p.ncm.left(8));
    if (p.ncm.isEmpty()) p.ncm = m_ncmGrupo.value(valor(C::CodGrupo).toInt());
    if (p.ncm.isEmpty()) p.ncm = m_ncmSubgrupo.value(valor(C::CodSubgrupo).toInt());

    p.cst = textoDoProduto(valor(C::CodCst)).trimmed();
    p.codPis = valor(C::CodPis).toInt();
    p.codCofins = valor(C::CodCofins).toInt();
    p.basePis = numeroDoProduto(valor(C::BasePis));
    p.percPis = numeroDoProduto(valor(C::PercPis));
    p.basePisSt = numeroDoProduto(valor(C::BasePisSt));
    p.percPisSt = numeroDoProduto(valor(C::PercPisSt));
    p.baseCofins = numeroDoProduto(valor(C::BaseCofins));
    p.percCofins = numeroDoProduto(valor(C::PercCofins));
    p.baseCofinsSt = numeroDoProduto(valor(C::BaseCofinsSt));
    p.percCofinsSt = numeroDoProduto(valor(C::PercCofinsSt));
    return p;
}
