/*
 * Turns a set of sale documents into goods rows of the invoice being edited. VerificaNumero
 * decides whether a typed number may be listed; Captura then takes the ids, reads the goods
 * through Itens and writes the rows into the note's datasets. Where stock falls short it asks
 * Substituto, which goes through Sugere, and Sugere shortens the description prefix step by step
 * over the searches kept in MemoriaSugestoes. The list `usados` lives for a whole capture and
 * grows with each substitute, so the order of the items decides which one gets a given product.
 */
#include "fiscal/invoices/CapturaOS.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "stock/dmENS.h"
#include "platform/data/DataSet.h"

#include <QSqlQuery>

namespace CapturaOS {

namespace {

Campo& campoCaptura(DataSet& ds, const char* nome) { return ds.FieldByName(QLatin1String(nome)); }

// "?, ?, ?" for the documents, and their values.
QString marcasCaptura(const QList<int>& ids, QVariantList& valores)
{
    QStringList marcas;
    for (int id : ids) {
        marcas << QStringLiteral("?");
        valores << id;
    }
    return marcas.join(QStringLiteral(", "));
}

std::optional<double> opcionalCaptura(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

// The sum of the product's grade stocks (EST_MERCADORIAGRADE), none when it has no grade rows.
const QString SaldoGradeCaptura =
    QStringLiteral("(SELECT SUM(G.SALDO) FROM EST_MERCADORIAGRADE G WHERE G.ID_MERCADORIA = E.ID_MERCADORIA)");

} // namespace

// The checks run in order and a refusal returns at once with `documento` still empty. An open
// document that ES_CAP_NF_ATIVA allows keeps its warning in `mensagens` and goes on to the other
// checks, so a message alone does not mean refusal: callers must look at `documento`.
Verificacao VerificaNumero(const NotaFiscal& nota, const QString& numero, bool daFila, const QList<NotaFiscal::DocumentoCaptura>& selecionados)
{
    using T = Verificacao::Tipo;
    Verificacao v;
    const auto doc = NotaFiscal::BuscaDocumentoCaptura(numero, QString());
    if (!doc) {
        v.mensagens << Verificacao::Mensagem{T::Informacao, QStringLiteral("Nota não encontrada!")};
        return v;
    }
    if (!doc->fechado) {
        v.mensagens << Verificacao::Mensagem{T::Aviso, QStringLiteral("Nota não encerrada!")};
        if (!PegaParametro(QStringLiteral("ES_CAP_NF_ATIVA")).Ligado()) return v;
    }
    if (!daFila) {
        if (const QString outra = nota.FaturadaEm(doc->id); !outra.isEmpty()) {
            v.mensagens << Verificacao::Mensagem{T::Informacao, QStringLiteral("Nota já faturada! Nota Fiscal nº ") + outra + QStringLiteral(" !!!")};
            return v;
        }
    }
    // Itens reads only rows of TIPO 'M', so goods of TIPO 'A' would drop out of the invoice
    // unnoticed if the document were let through.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND TIPO = 'A'"), {doc->id});
    if (q.next()) {
        v.mensagens << Verificacao::Mensagem{T::Erro, QStringLiteral("Nota ou orçamento possui mercadorias não cadastradas!!!")};
        return v;
    }
    if (NotaFiscal::PosicaoNaSelecao(selecionados, numero) >= 0) {
        v.mensagens << Verificacao::Mensagem{T::Informacao, QStringLiteral("Nota já Selecionada!")};
        return v;
    }
    v.documento = doc;
    return v;
}

QList<Item> Itens(const QList<int>& documentos, bool soSemSaldo)
{
    QList<Item> itens;
    if (documentos.isEmpty()) return itens;
    QVariantList valores;
    const QString em = marcasCaptura(documentos, valores);
    // Grouping is by product and unit price: 3 and 2 units at 10.00 make one row of 5, while the
    // same product at 12.00 gets its own row. The grade sum is taken outside the grouped query, so
    // X.* fills columns 0 to 7 and the sum is column 8; the reads below go by these positions.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT X.*, (SELECT SUM(G.SALDO) FROM EST_MERCADORIAGRADE G WHERE G.ID_MERCADORIA = X.ID_MERCADORIA) FROM ("
                       "SELECT I.ID_MERCADORIA, E.CODALIQUOTA, E.CODCST, E.SALDO, E.DESCRICAO, I.VALORMERCADORIA, E.CODGRUPO, "
                       "SUM(I.QUANTIDADE) AS QUANTIDADE FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = I.ID_MERCADORIA "
                       "WHERE I.ID_MOVIMENTO IN (%1) AND I.TIPO = 'M' AND I.ID_MERCADORIA IS NOT NULL%2 "
                       "GROUP BY I.ID_MERCADORIA, E.CODALIQUOTA, E.CODCST, E.SALDO, E.DESCRICAO, I.VALORMERCADORIA, E.CODGRUPO) X "
                       "ORDER BY X.DESCRICAO, X.ID_MERCADORIA, X.VALORMERCADORIA")
            .arg(em, soSemSaldo ? QStringLiteral(" AND E.SALDO < I.QUANTIDADE") : QString()),
        valores);
    while (q.next()) {
        Item i;
        i.idMercadoria = q.value(0).toInt();
        i.codAliquota = q.value(1).toInt();
        i.cst = q.value(2).toString().trimmed();
        i.saldo = q.value(3).toDouble();
        i.descricao = q.value(4).toString().trimmed();
        i.preco = q.value(5).toDouble();
        i.grupo = q.value(6).toInt();
        i.quantidade = q.value(7).toDouble();
        i.saldoGrade = opcionalCaptura(q.value(8));
        itens << i;
    }
    return itens;
}

// An empty result is kept too, so a prefix that found nothing is not asked again. The reference
// returned points into m_buscas and must be used before the next call, whose insert may move the
// entries.
const QList<Sugestao>& MemoriaSugestoes::busca(const QString& prefixo, double preco, double percentual, int grupo)
{
    const QString chave = QStringLiteral("%1|%2|%3|%4").arg(prefixo).arg(preco, 0, 'f', 4).arg(percentual, 0, 'f', 4).arg(grupo);
    if (const auto achada = m_buscas.constFind(chave); achada != m_buscas.constEnd()) return *achada;
    // A price of 50 with 10 percent gives the band 45 to 55, both ends included. The values follow
    // the order of the question marks in the statement: the price for the difference column, the
    // two limits, the prefix, then the group if there is one.
    const double minimo = preco - preco * percentual / 100, maximo = preco + preco * percentual / 100;
    QVariantList valores{preco, minimo, maximo, prefixo + QLatin1Char('%')};
    QString filtro;
    // Group 0 means no group filter, so an item without a group is searched for in all groups even
    // when its own group was asked for.
    if (grupo != 0) {
        filtro = QStringLiteral(" AND E.CODGRUPO = ?");
        valores << grupo;
    }
    // Stock beyond the grades: the grade stock less the stock, negative when there is some.
    const QString difSaldo = QStringLiteral("(COALESCE(%1, 0) - COALESCE(E.SALDO, 0))").arg(SaldoGradeCaptura);
    // ORDER BY goes by position: column 10 ascending brings the most negative difference first
    // (stock 10 with 4 in grades gives -6), then the closest price, then the id as a fixed
    // tie-break. A column added before these shifts the numbers and the reads below.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT E.ID_MERCADORIA, E.DESCRICAO, E.PRECOVENDA, E.PRECOCUSTO, CASE WHEN E.PRECOCUSTO > 0 THEN "
                       "((E.PRECOVENDA / E.PRECOCUSTO) - 1) * 100 END, E.CODGRUPO, ABS(E.PRECOVENDA - CAST(? AS NUMERIC(15,2))), E.SALDO, %1, %2 "
                       "FROM EST_MERCADORIA E WHERE E.PRECOVENDA > 0 AND E.PRECOVENDA BETWEEN ? AND ? AND E.DESCRICAO LIKE ? "
                       "AND E.SALDO > 0%3 ORDER BY 10, 7, 1")
            .arg(SaldoGradeCaptura, difSaldo, filtro),
        valores);
    QList<Sugestao> linhas;
    while (q.next()) {
        Sugestao g;
        g.idMercadoria = q.value(0).toInt();
        g.descricao = q.value(1).toString().trimmed();
        g.preco = q.value(2).toDouble();
        g.custo = q.value(3).toDouble();
        g.margem = opcionalCaptura(q.value(4));
        g.grupo = q.value(5).toInt();
        g.diferenca = q.value(6).toDouble();
        g.saldo = q.value(7).toDouble();
        g.saldoGrade = opcionalCaptura(q.value(8));
        g.difSaldo = q.value(9).toDouble();
        linhas << g;
    }
    return *m_buscas.insert(chave, linhas);
}

Sugestoes Sugere(const Item& item, double percentual, bool noGrupo, const QList<int>& usados, MemoriaSugestoes* memoria)
{
    MemoriaSugestoes propria;
    MemoriaSugestoes& buscas = memoria ? *memoria : propria;
    Sugestoes s;
    // A prefix counts as found only if a line is left after the exclusions; when its hits are all
    // in `usados`, the next shorter one is tried. For a description shorter than n, left(n)
    // repeats the same text and the memory answers without a new query.
    for (int n = 18; n >= 5 && s.linhas.isEmpty(); --n) {
        for (const Sugestao& g : buscas.busca(item.descricao.left(n), item.preco, percentual, noGrupo ? item.grupo : 0))
            if (g.idMercadoria != item.idMercadoria && !usados.contains(g.idMercadoria)) s.linhas << g;
        if (!s.linhas.isEmpty()) s.caracteres = n;
    }
    return s;
}

int Substituto(const Item& item, double falta, double percentual, QList<int>& usados, const QList<int>& listados, MemoriaSugestoes* memoria)
{
    for (const bool noGrupo : {true, false}) {
        for (const Sugestao& g : Sugere(item, percentual, noGrupo, usados, memoria).linhas) {
            // With a difference of -6, a need of 5 is met and a need of 8 is not. Products in
            // `listados` are passed over because their own rows draw on that stock.
            if (g.difSaldo < 0 && -g.difSaldo >= falta && !listados.contains(g.idMercadoria)) {
                usados << g.idMercadoria;
                return g.idMercadoria;
            }
        }
    }
    return 0;
}

int Captura(NotaFiscal& nota, const QList<int>& documentos, bool daFila, double percentual)
{
    if (documentos.isEmpty() || nota.entrada() || !nota.editando()) return 0;
    const QList<Item> itens = Itens(documentos, false);
    // `listados` is filled from all the items before the first substitution, so a product that
    // appears further down the list is not given to an earlier row.
    QList<int> listados, usados;
    for (const Item& i : itens) listados << i.idMercadoria;
    MemoriaSugestoes memoria;
    const bool baseGrade = PegaParametro(QStringLiteral("ES_BASE_SLD_GRADE")).Ligado();
    const int crt = PegaParametro(QStringLiteral("ES_NFE_CRT")).Inteiro(0);
    // A missing parameter reads as 0 and so counts as Simples.
    const bool simples = crt != 2 && crt != 3;
    const bool credito = nota.parte().creditoIcms == QStringLiteral("S");
    DataSet& m = nota.mov();
    DataSet& it = nota.itens();
    DataSet& complementos = *dmENS->cdsMercadoriaAvulsa;
    const QDate dataMov = campoCaptura(m, "DTENTRADA").AsDate();
    const int codCfop = int(campoCaptura(nota.nota(), "CODCFOP").AsInteger());
    int escritas = 0;
    for (const Item& i : itens) {
        if (!(i.quantidade > 0)) continue;
        // With ES_BASE_SLD_GRADE on, only the stock beyond the grades counts: stock 10 with 7 in
        // grades leaves 3, so a row of 5 looks for a substitute. A product without grade rows
        // keeps its full stock.
        const double disponivel = i.saldo - (baseGrade ? i.saldoGrade.value_or(0) : 0);
        int produto = i.idMercadoria;
        // The substitute must cover the whole quantity, not just the shortfall, because a row
        // carries a single product. When none is found the listed product stays and the row is
        // still written.
        if (disponivel < i.quantidade)
            if (const int s = Substituto(i, i.quantidade, percentual, usados, listados, &memoria); s > 0) produto = s;
        it.Append();
        campoCaptura(it, "ID_MERCADORIA").SetValue(produto);
        campoCaptura(it, "ID_ORIGINAL").SetValue(i.idMercadoria);
        campoCaptura(it, "QUANTIDADE").SetValue(i.quantidade);
        campoCaptura(it, "VALORMERCADORIA").SetValue(i.preco);
        campoCaptura(it, "VALORTOTAL").SetValue(i.quantidade * i.preco);
        campoCaptura(it, "TIPO").SetValue(QStringLiteral("M"));
        if (dataMov.isValid()) campoCaptura(it, "DTMOVIMENTO").SetAsDate(dataMov);
        if (codCfop > 0) campoCaptura(it, "CODCFOP").SetValue(codCfop);
        if (i.codAliquota > 0) campoCaptura(it, "CODALIQUOTA").SetValue(i.codAliquota);
        // The Simples Nacional writes the CSOSN of the product's CST; the other regimes the CST itself.
        if (!i.cst.isEmpty()) campoCaptura(it, "CODCST").SetValue(simples ? NotaFiscalRegras::CsosnDoCst(i.cst, credito) : i.cst);
        it.Post();
        ++escritas;
        if (produto != i.idMercadoria) {
            complementos.Append();
            campoCaptura(complementos, "ID_MOVIMENTO").SetValue(nota.idMovimento());
            // Read after the goods row is posted and while it is still the current one, so that
            // the complement is tied to that row.
            campoCaptura(complementos, "ID_ITENSMOVIMENTO").SetValue(campoCaptura(it, "ID_ITENSMOVIMENTO").Value());
            campoCaptura(complementos, "DESCRICAO").SetValue(i.descricao.left(50));
            complementos.Post();
        }
    }
    // The documents this note invoices (the billing queue linked the one it handed over).
    if (!daFila) nota.LigaDocumentos(documentos);
    QVariantList valores;
    const QString em = marcasCaptura(documentos, valores);
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT SUM(VALORDESCONTO) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (%1)").arg(em), valores);
    // The sum replaces the note's discount instead of adding to it; documents without a discount
    // give null, which reads as 0.
    campoCaptura(m, "VALORDESCONTO").SetValue(d.next() ? d.value(0).toDouble() : 0.0);
    nota.RegistraCaptura(documentos, daFila ? documentos : QList<int>{});
    nota.TotalizaItens();
    return escritas;
}

// Returned by reference to one static string, so whoever hands over a number and whoever takes it
// work on the same value; the reader has to empty it for the next window to find none.
QString& NumeroFila()
{
    static QString numero;
    return numero;
}

} // namespace CapturaOS
