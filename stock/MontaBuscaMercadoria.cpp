/*
 * Turns the criteria of the product search into one SQL statement with its parameters. montaSQL
 * chooses among three forms: conditions on the base search, a key list found in the descriptions
 * kept in memory, and a separate statement that searches the product codes. Typed values go
 * through one Montador, which names them :P1, :P2 and so on, while column names go into the text
 * after being checked against the lists below. The real search and its preparation use the same
 * builder, the latter without looking up the keys.
 */
#include "stock/MontaBuscaMercadoria.h"

#include "framework/Busca.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Texto.h"
#include "platform/data/DataSet.h"
#include "platform/data/ErroDados.h"
#include "stock/IndiceDescricoesMercadoria.h"
#include "stock/dmEST.h"


namespace {

// Compared as numbers when the mode is IGUAL; in the other modes they are cast to text. This list
// also answers ColunaInteira.
const QStringList Inteiras = {
    QStringLiteral("CODIGO"),  QStringLiteral("TAMANHO"),   QStringLiteral("TIPO_CODIGO"),
    QStringLiteral("CODALIQUOTA"), QStringLiteral("ATIVO"), QStringLiteral("INVENTARIO"),
    QStringLiteral("CODCLASSIFICACAOMER"), QStringLiteral("CODIPI"), QStringLiteral("CODPIS"),
    QStringLiteral("CODCOFINS"), QStringLiteral("CODGRUPO"), QStringLiteral("CODSUBGRUPO"),
};
// Columns compared as they stand. One left out of this list would still be found, but through a
// CAST to VARCHAR(60).
const QStringList Textos = {
    QStringLiteral("CODIGO_PADRAO"), QStringLiteral("PREFIXO"),   QStringLiteral("SUFIXO"),
    QStringLiteral("DESCRICAO"),     QStringLiteral("LOCALIZACAO"), QStringLiteral("APLICACAO"),
    QStringLiteral("FORNECEDOR"),    QStringLiteral("FABRICANTE"), QStringLiteral("GRUPO"),
    QStringLiteral("SUBGRUPO"),      QStringLiteral("UNIDADE"),   QStringLiteral("PRINCIPIO"),
    QStringLiteral("APRESENTACAO"),  QStringLiteral("GENERICO"),  QStringLiteral("TIPOPRECO"),
    QStringLiteral("TIPOLISTA"),     QStringLiteral("TIPOPRODUTO"), QStringLiteral("CLASSIFICACAO"),
    QStringLiteral("NOMEALIQUOTA"),  QStringLiteral("ABREVIACAOALIQ"), QStringLiteral("CODCST"),
    QStringLiteral("FLAGTRANS"),
};
// Neither whole numbers nor text: even IGUAL compares their text, so PRECOVENDA becomes
// CAST(PRECOVENDA AS VARCHAR(60)) = :P1. With the two lists above they form the columns a search
// may name.
const QStringList Outras = {
    QStringLiteral("SALDO"),        QStringLiteral("SALDOGRADE"),   QStringLiteral("MAXCONSIGNACAO"),
    QStringLiteral("PRECOF6"),      QStringLiteral("PRECOVENDA"),   QStringLiteral("IPI"),
    QStringLiteral("PRECOCUSTO"),   QStringLiteral("DTREMARCACAOVENDA"), QStringLiteral("DTREMARCACAOCUSTO"),
    QStringLiteral("PRECOCOMPRA"),  QStringLiteral("PRECOMEDIO"),   QStringLiteral("PRECOINVENTARIO"),
    QStringLiteral("ESTOQUEMIN"),   QStringLiteral("ESTOQUEMAX"),   QStringLiteral("ALIQUOTA"),
    QStringLiteral("DT_INC_ALT"),
};

// The code search: every product with its codes (of one type or all), the matched code shown
// as the list's code. The code condition always holds a code, so the codes drive the joins (their
// index finds the rows) and products without codes never appear.
const QString SqlCodigos = QStringLiteral(
    "SELECT DISTINCT VW_MERCADORIA.ID_MERCADORIA AS CODIGO, EST_CODIGOMERCADORIA.CODIGO AS CODIGO_PADRAO, "
    "EST_CODIGOMERCADORIA.PREFIXO, EST_CODIGOMERCADORIA.SUFIXO, EST_CODIGOMERCADORIA.TAMANHO, ' ' AS TIPO_CODIGO, "
    "EST_MERCADORIA.DESCRICAO, EST_MERCADORIA.SALDO, EST_MERCADORIA.PRECOVENDA, EST_MERCADORIA.IPI, "
    "EST_MERCADORIA.PRECOCUSTO, EST_MERCADORIA.PRECOCOMPRA, EST_MERCADORIA.PRECOMEDIO, EST_MERCADORIA.PRECOINVENTARIO, "
    "EST_MERCADORIA.CODALIQUOTA, EST_MERCADORIA.ATIVO, EST_MERCADORIA.CODCST, EST_MERCADORIA.REL_INV AS INVENTARIO, "
    "EST_MERCADORIA.MAXCONSIGNACAO, EST_MERCADORIA.DT_INC_ALT, EST_MERCADORIA.CODIPI, EST_MERCADORIA.CODPIS, "
    "EST_MERCADORIA.CODCOFINS, EST_MERCADORIA.BASEPIS, EST_MERCADORIA.PERCPIS, EST_MERCADORIA.BASEPIS_ST, "
    "EST_MERCADORIA.PERCPIS_ST, EST_MERCADORIA.BASECOFINS, EST_MERCADORIA.PERCCOFINS, EST_MERCADORIA.BASECOFINS_ST, "
    "EST_MERCADORIA.PERCCOFINS_ST, EST_MERCADORIA.FLAGTRANS, EST_MERCADORIA.CODGRUPO, "
    "VW_MERCADORIA.UNIDADE, VW_MERCADORIA.LOCALIZACAO, VW_MERCADORIA.APLICACAO, VW_MERCADORIA.FORNECEDOR, "
    "VW_MERCADORIA.FABRICANTE, VW_MERCADORIA.GRUPO, VW_MERCADORIA.SUBGRUPO, VW_MERCADORIA.DTREMARCACAOVENDA, "
    "VW_MERCADORIA.DTREMARCACAOCUSTO, VW_MERCADORIA.ESTOQUEMIM AS ESTOQUEMIN, VW_MERCADORIA.ESTOQUEMAX, "
    "VW_MERCADORIA.PRINCIPIO, VW_MERCADORIA.APRESENTACAO, VW_MERCADORIA.GENERICO, VW_MERCADORIA.TIPOPRECO, "
    "VW_MERCADORIA.TIPOLISTA, VW_MERCADORIA.TIPOPRODUTO, VW_MERCADORIA.ABREVIACAOALIQ, VW_MERCADORIA.NOMEALIQUOTA, "
    "VW_MERCADORIA.ALIQUOTA, VW_MERCADORIA.GRUPO AS CLASSIFICACAO, 0 AS CODCLASSIFICACAOMER, "
    "(SELECT SUM(MG.SALDO) FROM EST_MERCADORIAGRADE MG WHERE MG.ID_MERCADORIA = VW_MERCADORIA.ID_MERCADORIA) AS SALDOGRADE, "
    "CAST(VW_MERCADORIA.PRECOVENDA AS NUMERIC(10,2)) AS PRECOF6 "
    "FROM EST_CODIGOMERCADORIA "
    "JOIN EST_MERCADORIA ON EST_MERCADORIA.ID_MERCADORIA = EST_CODIGOMERCADORIA.ID_MERCADORIA "
    "LEFT JOIN VW_MERCADORIA ON VW_MERCADORIA.ID_MERCADORIA = EST_MERCADORIA.ID_MERCADORIA "
    "LEFT JOIN EST_TIPOCODIGOMERCADORIA ON EST_TIPOCODIGOMERCADORIA.CODTIPOCODIGOMERCADORIA = "
    "EST_CODIGOMERCADORIA.CODTIPOCODIGOMERCADORIA");

// "%" and "_" of a typed text as plain characters of a LIKE pattern (escape "\").
QString escapaLike(const QString& t)
{
    QString r;
    for (QChar ch : t) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) r += QLatin1Char('\\');
        r += ch;
    }
    return r;
}

// Collects the values of one statement while its text is being written. A single instance must
// serve the whole statement: a second one would start again at P1 and give two values the same
// name.
class Montador {
public:
    QString novo(const QVariant& v)
    {
        // The counter goes up before use, so the first value is P1; the caller gets ":P1" to put
        // into the text, while the map keeps the name without the colon.
        const QString nome = QStringLiteral("P%1").arg(++m_n);
        m_valores.insert(nome, v);
        return QLatin1Char(':') + nome;
    }
    // K LIKE '%v%' with v taken literally.
    QString contem(const QString& k, const QString& v)
    {
        // The outer "%" belong to the value, not to the statement, and are added after the
        // escaping so they stay wildcards: 50% is sent as %50\%%.
        return k + QStringLiteral(" LIKE ") + novo(QLatin1Char('%') + escapaLike(v) + QLatin1Char('%')) +
               QStringLiteral(" ESCAPE '\\'");
    }
    // STARTING WITH has no wildcards, so the text goes in without escaping.
    QString comeca(const QString& k, const QString& v) { return k + QStringLiteral(" STARTING WITH ") + novo(v); }
    const QVariantMap& valores() const { return m_valores; }

private:
    int m_n = 0;
    QVariantMap m_valores;
};

// A column compared as text (numbers and dates through their text).
QString comoTexto(const QString& k, bool texto) { return texto ? k : QStringLiteral("CAST(") + k + QStringLiteral(" AS VARCHAR(60))"); }

// Writes the condition of one mode for one column and registers its values in m. `k` must be a
// checked column name, as it goes into the text; `colunaTexto` decides the cast, and `inteira`
// matters to IGUAL alone.
QString condicaoModo(Montador& m, const QString& modo, const QString& k, bool colunaTexto, bool inteira, const QString& v)
{
    const QString kt = comoTexto(k, colunaTexto);
    if (modo == QStringLiteral("COMECE COM")) return m.comeca(kt, v);
    if (modo == QStringLiteral("CONTENHA")) return m.contem(kt, v);
    if (modo == QStringLiteral("IGUAL")) {
        // Uses the bare column and a numeric value, so "007" finds 7. A text that is not a whole
        // number, such as "12,5" or an empty one, is refused here instead of reaching the
        // database.
        if (inteira) {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (!ok) throw ErroDados(QStringLiteral("Informe um número para buscar por igualdade neste campo."));
            return k + QStringLiteral(" = ") + m.novo(n);
        }
        return kt + QStringLiteral(" = ") + m.novo(v);
    }
    if (modo == QStringLiteral("QUALQUER TERMO") || modo == QStringLiteral("TODOS OS TERMOS")) {
        const QString junta = modo == QStringLiteral("QUALQUER TERMO") ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        QStringList partes;
        const int n = ContaPalavras(v);
        for (int i = 1; i <= n; ++i) {
            const QString w = PegaPalavra(v, i);
            if (!w.isEmpty()) partes << m.contem(kt, w);
        }
        // With no word found the whole text becomes the single term, so the parentheses are never
        // left empty.
        if (partes.isEmpty()) partes << m.contem(kt, v);
        return QStringLiteral(" (") + partes.join(junta) + QStringLiteral(")");
    }
    // Modes are matched by their exact text, so one added to the window needs its branch here as
    // well.
    throw ErroDados(QStringLiteral("Modo de busca desconhecido: ") + modo);
}

// The modes a description search answers from the descriptions kept in memory: a contained text
// can use no index, so the database would read every product, in description order, to fill even
// the first page.
bool descricaoNaMemoria(const QString& modo)
{
    // COMECE COM and IGUAL stay with the database through condicaoModo. A mode added here must
    // also be understood by termosDescricao.
    return modo == QStringLiteral("CONTENHA") || modo == QStringLiteral("QUALQUER TERMO") || modo == QStringLiteral("TODOS OS TERMOS");
}

// condicaoModo's CONTENHA and term modes over a description in memory: LIKE '%text%' on the
// description's collation is a contained text with case and accents ignored, so both sides are
// compared as ChaveBusca writes them. The terms looked for, and whether all must be there.
std::pair<QStringList, bool> termosDescricao(const QString& modo, const QString& v)
{
    QStringList termos;
    // CONTENHA skips the split, so its text reaches the line after the loop whole, spaces
    // included: "chave de" is one term there and two terms in the other modes.
    if (modo != QStringLiteral("CONTENHA")) {
        const int n = ContaPalavras(v);
        for (int i = 1; i <= n; ++i) {
            const QString w = PegaPalavra(v, i);
            if (!w.isEmpty()) termos << ChaveBusca(w);
        }
    }
    // Serves CONTENHA and also a text that gave no words, matching what condicaoModo does in that
    // case.
    if (termos.isEmpty()) termos << ChaveBusca(v);
    // True for CONTENHA as well, where there is one term and both answers mean the same.
    return {termos, modo != QStringLiteral("QUALQUER TERMO")};
}

} // namespace

const QStringList& ColunasBuscaMercadoria()
{
    // Joined at the first call and kept. That call must come after this file's globals are
    // initialised, or the lists would be joined before they are filled.
    static const QStringList todas = Inteiras + Textos + Outras;
    return todas;
}

// The lists are in capitals, so the name is raised first and "codigo" is recognised as CODIGO.
bool ColunaInteira(const QString& coluna) { return Inteiras.contains(coluna.toUpper()); }

// Three blanks and a hyphen at the start also count as nothing typed, whatever follows them.
bool TextoBuscaVazio(const QString& texto) { return texto.isEmpty() || texto.left(4) == QStringLiteral("   -"); }

namespace {

// The statement of `c`; with `achaChaves` off, a description found in memory gets its text with no
// keys (the descriptions are not asked).
ConsultaSql montaSQL(const CriteriosBuscaMercadoria& c, bool achaChaves)
{
    Montador m;
    // Decides which criteria count: with nothing typed the complete-search fields are used, and
    // with a typed text the field or code search takes their place.
    const bool vazio = TextoBuscaVazio(c.texto);
    using Sit = CriteriosBuscaMercadoria::Situacao;
    // A product with no ATIVO value counts as active. Each fragment ends in AND, so it can stand
    // before the next condition or be empty without leaving a loose operator.
    const QString situacaoView = c.situacao == Sit::Ativas    ? QStringLiteral("( ATIVO IS NULL OR ATIVO = 1) AND ")
                                 : c.situacao == Sit::Inativas ? QStringLiteral("( ATIVO = 0) AND ")
                                                               : QString();
    // The same rule with the table's name, for the code search, which joins several tables.
    const QString situacaoTabela = c.situacao == Sit::Ativas
                                       ? QStringLiteral("( EST_MERCADORIA.ATIVO IS NULL OR EST_MERCADORIA.ATIVO = 1) AND ")
                                   : c.situacao == Sit::Inativas ? QStringLiteral("( EST_MERCADORIA.ATIVO = 0) AND ")
                                                                 : QString();
    const QString base = TdmEST::SQLBuscaMercadoria();
    const QString n = QString::number(c.ultimoIdAnterior);

    // 1-2. Complete-search fields and the classification restriction.
    QString criterios;
    // Each filled field adds a condition ending in AND, and empty ones add nothing. A code of 0 or
    // less means no code was given. With grupo "TINTA" alone the result is GRUPO LIKE :P1 ESCAPE
    // '\' AND, with %TINTA% as the value.
    if (vazio) {
        if (c.codigo > 0) criterios += QStringLiteral(" CODIGO = ") + m.novo(c.codigo) + QStringLiteral(" AND ");
        if (!c.produto.isEmpty()) criterios += QLatin1Char(' ') + m.contem(QStringLiteral("DESCRICAO"), c.produto) + QStringLiteral(" AND ");
        if (!c.fornecedor.isEmpty()) criterios += QLatin1Char(' ') + m.contem(QStringLiteral("FORNECEDOR"), c.fornecedor) + QStringLiteral(" AND ");
        if (!c.grupo.isEmpty()) criterios += QLatin1Char(' ') + m.contem(QStringLiteral("GRUPO"), c.grupo) + QStringLiteral(" AND ");
        if (!c.subgrupo.isEmpty()) criterios += QLatin1Char(' ') + m.contem(QStringLiteral("SUBGRUPO"), c.subgrupo) + QStringLiteral(" AND ");
        if (!c.referencia.isEmpty()) criterios += QLatin1Char(' ') + m.contem(QStringLiteral("CODIGO_PADRAO"), c.referencia) + QStringLiteral(" AND ");
        if (c.dtCadastro.isValid()) criterios += QStringLiteral(" DT_INC_ALT = ") + m.novo(c.dtCadastro) + QStringLiteral(" AND ");
    }
    const QString classes = c.classificacoes.trimmed();
    // Each character is a classification of its own: "AC" gives ( CLASSIFICACAO = :P1 OR
    // CLASSIFICACAO = :P2) AND. Blank or "*" means no restriction.
    if (!c.todasClassificacoes && !classes.isEmpty() && classes != QStringLiteral("*")) {
        QStringList partes;
        for (QChar ch : classes) partes << QStringLiteral(" CLASSIFICACAO = ") + m.novo(QString(ch));
        criterios += QStringLiteral("(") + partes.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ");
    }

    // 3-5. The statement by the search field.
    QString w = base + QStringLiteral(" WHERE ") + situacaoView + criterios + QStringLiteral(" ((CODIGO >0 ");
    // With no criterion at all, lists just the products with a negative code or one above the
    // previous last id: for 1200, (CODIGO < 0) OR (CODIGO > 1200). Like the other forms of the
    // field search, this one leaves two parentheses open for the closing step below.
    if (criterios.isEmpty() && c.verEstVazio && vazio)
        w = base + QStringLiteral(" WHERE ") + situacaoView + QStringLiteral(" (((CODIGO < 0) OR (CODIGO > ") + n + QStringLiteral(")");
    // Stays empty when nothing was typed, and the order then falls back to DESCRICAO.
    QString coluna;
    bool buscaCampo = true;
    bool porChaves = false;
    ListaChaves chaves;
    if (!vazio) {
        const QString v = c.texto.trimmed();
        switch (c.item) {
        case CriteriosBuscaMercadoria::Item::Cabecalho:
            throw ErroDados(QStringLiteral("É necessário informar a opções de busca!"));
        case CriteriosBuscaMercadoria::Item::Campo: {
            // A column name cannot be a parameter, so it goes into the text; from here on the name
            // returned by the check is used, not the one in the criteria.
            coluna = ConsultaSql::colunaPermitida(c.campo, ColunasBuscaMercadoria());
            const QString valor = coluna == QStringLiteral("ATIVO") ? SoNumeros(v) : v;
            if (coluna == QStringLiteral("DESCRICAO") && descricaoNaMemoria(c.modo)) {
                // The matching products, in description order, found in memory; the database reads
                // their rows by key with every other condition.
                const auto [termos, todos] = termosDescricao(c.modo, valor);
                // Without the lookup the key list stays empty, but porChaves is still set, so the
                // statement text comes out the same as in a real search.
                if (achaChaves) chaves = IndiceDescricoesMercadoria::instancia().Chaves(termos, todos);
                porChaves = true;
                // :CHAVES is not one of Montador's names; the key list is given to it by
                // consulta.porChaves at the end.
                w = base + QStringLiteral(" WHERE ") + situacaoView + criterios + QStringLiteral(" ((CODIGO IN (:CHAVES)");
                break;
            }
            // A typed search lists only what matches it (products created meanwhile included).
            w = base + QStringLiteral(" WHERE ") + situacaoView + criterios + QStringLiteral(" ((") +
                condicaoModo(m, c.modo, coluna, Textos.contains(coluna), ColunaInteira(coluna), valor);
            break;
        }
        case CriteriosBuscaMercadoria::Item::TipoCodigo:
        case CriteriosBuscaMercadoria::Item::TodosCodigos: {
            // This statement has no open parentheses, so it must skip the detailed filter and the
            // closing "))" below.
            buscaCampo = false;
            coluna = QStringLiteral("EST_CODIGOMERCADORIA.CODIGO");
            // The IS NULL part is needed because a missing STATUS compared with 'E' is not true in
            // SQL, and those products would drop out.
            w = SqlCodigos + QStringLiteral(" WHERE ") + situacaoTabela +
                QStringLiteral(" (EST_MERCADORIA.STATUS <> 'E' OR EST_MERCADORIA.STATUS IS NULL) ");
            if (c.item == CriteriosBuscaMercadoria::Item::TipoCodigo && c.tipoCodigo > 0)
                w += QStringLiteral(" AND EST_CODIGOMERCADORIA.CODTIPOCODIGOMERCADORIA = ") + m.novo(c.tipoCodigo);
            // The code is treated as text and not as a whole number, so IGUAL accepts letters and
            // keeps leading zeros: "007" does not match "7".
            w += QStringLiteral(" AND ") + condicaoModo(m, c.modo, coluna, true, false, v);
            break;
        }
        }
    }

    // 6-8. Detailed filter, consumer goods, closing and order.
    QString r = w;
    // Each addition starts with ") AND (", closing the inner parenthesis and opening another, so
    // two are still open for the final "))". A search for DESCRICAO starting with "PARA" filtered
    // by FABRICANTE ends as ((DESCRICAO STARTING WITH :P1) AND (FABRICANTE LIKE :P2 ESCAPE '\')).
    if (buscaCampo) {
        static const QStringList filtraveis = {QStringLiteral("APLICACAO"), QStringLiteral("FABRICANTE"),
                                               QStringLiteral("FORNECEDOR")};
        if (!c.textoFiltroDetalhado.isEmpty()) {
            const QString campo = ConsultaSql::colunaPermitida(c.campoFiltroDetalhado, filtraveis);
            w += QStringLiteral(") AND (") + m.contem(campo, c.textoFiltroDetalhado);
        }
        // Leaves out the consumer goods group, unless all classifications were asked for or no
        // such group is set.
        if (!c.todasClassificacoes && c.grupoUsoConsumo > 0)
            w += QStringLiteral(") AND (CODGRUPO <>") + m.novo(c.grupoUsoConsumo);
        r = w + QStringLiteral("))");
        // Rows read by their keys come in the keys' order, the descriptions' order already:
        // ordered by description the engine would walk the whole description index for a page.
        if (!porChaves) r += QStringLiteral(" ORDER BY ") + (coluna.isEmpty() ? QStringLiteral("DESCRICAO") : coluna);
    } else {
        r += QStringLiteral(" ORDER BY ") + coluna;
    }

    ConsultaSql consulta(r);
    // Values are bound by name, not by position; the map is sorted as text, so P10 comes before P2
    // without harm.
    for (auto it = m.valores().begin(); it != m.valores().end(); ++it) consulta.valor(it.key(), it.value());
    // Must follow the same flag that put :CHAVES into the text, or the statement would have a
    // placeholder with no keys.
    if (porChaves) consulta.porChaves(QStringLiteral("CODIGO"), chaves);
    return consulta;
}

} // namespace

ConsultaSql MontaSQLBuscaMercadoria(const CriteriosBuscaMercadoria& c) { return montaSQL(c, true); }

void PreparaBuscasMercadoria(const CriteriosBuscaMercadoria& c, int pacote)
{
    // Typed values are parameters, so searches that differ just in them share one text and a
    // prepared statement fits them. The previous last id is the exception: it is written into the
    // text of the empty search.
    PreparaPrimeirasBuscas(c, pacote, [](const CriteriosBuscaMercadoria& b) { return montaSQL(b, false); });
}
