/*
 * Carries the rules of purchase orders: receiving goods into an entry note, building the search
 * condition and producing the printed order. RecebePedido does the receipt in one transaction, and
 * can also move what was not delivered to a new order linked to the old one. MontaFiltro composes
 * the search with bound values beside a readable copy of the same condition. For printing,
 * CarregaPedidoImpresso and EmpresaAtual gather the data, which TextoPedido turns into printer
 * bytes and LinhasPagina into rows of ready text. Database access goes through the shared dmSYS
 * connection, and the items to print come from the shared dataset of dmENT.
 */
#include "purchasing/RegrasPedido.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "purchasing/dmENT.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace RegrasPedido {

namespace {

// A parameter whose reading throws counts as 0, which the callers take as "not set": chaveOuNulo
// turns it into NULL and the city lookups are skipped.
int parametroInteiro(const QString& nome)
{
    try {
        return PegaParametro(nome).Inteiro(0);
    } catch (const std::exception&) {
        return 0;
    }
}

QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }
// Keys are positive, so 0 or less is written as a typed NULL instead of as a reference to a row
// numbered 0.
QVariant chaveOuNulo(int v) { return v > 0 ? QVariant(v) : nulo(QMetaType::Int); }
// Amounts are bound as decimal text already rounded to the given places, so they don't pass
// through a floating-point value on the way to the database.
QVariant dinheiro(Currency c, int casas = 2) { return c.arredondado(casas).paraTextoSql(casas); }
Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }

// The state of the company's default city.
QString estadoEmpresa()
{
    const int cidade = parametroInteiro(QStringLiteral("CF_CIDADE_PADRAO"));
    // Without a default city, or with one that is not registered, the state comes back empty.
    if (cidade <= 0) return QString();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"), {cidade});
    return q.next() ? q.value(0).toString().trimmed().toUpper() : QString();
}

// LIKE pattern text with its wildcards taken literally ("\" escapes).
QString semCuringas(const QString& t)
{
    QString r;
    for (QChar c : t) {
        // The backslash is escaped too, otherwise one typed by the operator would act on the
        // character after it. "10%_A" becomes "10\%\_A"; this works only together with the ESCAPE
        // '\' clause that AcrescentaCriterio writes.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QByteArray linha(const QString& texto) { return Codificacao::paraWindows1252(texto) + "\r\n"; }

QString semBrancosFinais(const QString& t)
{
    // Only blanks at the end go; the leading ones stay because they hold the columns in place.
    int n = int(t.size());
    while (n > 0 && t.at(n - 1) == QLatin1Char(' ')) --n;
    return t.left(n);
}

// Remark lines as a word-wrapping memo shows them: paragraphs broken at blanks to the width,
// words longer than the width cut.
QStringList quebraLinhas(const QString& texto, int largura)
{
    QStringList linhas;
    QString t = texto;
    // The pair CR LF has to be replaced first; the other way round it would become two line breaks
    // and add an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.trimmed().isEmpty()) return linhas;
    for (const QString& paragrafo : t.split(QLatin1Char('\n'))) {
        QString atual;
        // Runs of blanks shrink to one, since empty parts are skipped and the words are joined
        // again with a single blank.
        for (QString palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A word wider than the line first closes the line under way, then is cut into full
            // pieces, and its rest starts the next line. With width 10, "aa bbbbbbbbbbbb cc" gives
            // "aa", "bbbbbbbbbb" and "bb cc". The width must be at least 1, or the word would
            // never get shorter.
            while (palavra.size() > largura) {
                if (!atual.isEmpty()) linhas << atual;
                linhas << palavra.left(largura);
                palavra = palavra.mid(largura);
                atual.clear();
            }
            if (atual.isEmpty()) atual = palavra;
            else if (atual.size() + 1 + palavra.size() <= largura) atual += QLatin1Char(' ') + palavra;
            else {
                linhas << atual;
                atual = palavra;
            }
        }
        // Runs for empty paragraphs as well, so blank lines inside the text are kept; those at the
        // end are removed below.
        linhas << atual;
    }
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty()) linhas.removeLast();
    return linhas;
}

// A statement prepared once and run for many rows (the receipt writes hundreds).
class Comando {
public:
    // The statement is prepared on the same connection as the transaction, so its rows are
    // committed or lost together with the others.
    explicit Comando(const QString& sql) : m_q(dmSYS->SQLConn)
    {
        m_q.setForwardOnly(true);
        if (!m_q.prepare(sql)) throw std::runtime_error(m_q.lastError().text().toStdString());
    }
    QSqlQuery& roda(const QVariantList& valores)
    {
        // Values go by position: the list must follow the order of the question marks in the
        // statement.
        for (int i = 0; i < valores.size(); ++i) m_q.bindValue(i, valores[i]);
        // The exception ends the receipt before its commit is reached.
        if (!m_q.exec()) throw std::runtime_error(m_q.lastError().text().toStdString());
        return m_q;
    }
    // Runs an INSERT ... RETURNING and gives the first returned value.
    int chave(const QVariantList& valores)
    {
        QSqlQuery& q = roda(valores);
        const int v = q.next() ? q.value(0).toInt() : 0;
        // Ends the reading of the returned row but keeps the statement prepared for the next one.
        q.finish();
        return v;
    }

private:
    QSqlQuery m_q;
};

// Rows of (grade, quantity) per order item, read in one statement.
QHash<int, QList<std::pair<QVariant, QVariant>>> gradesPorItem(const QString& sql, int codPedido)
{
    // The statement must give item, grade and quantity in this order and take the order's code as
    // its single parameter. Within an item the list keeps the order in which the rows arrive, so
    // the ORDER BY of the caller decides it.
    QHash<int, QList<std::pair<QVariant, QVariant>>> r;
    QSqlQuery q = dmSYS->Executa(sql, {codPedido});
    while (q.next()) r[q.value(0).toInt()].append({q.value(1), q.value(2)});
    return r;
}

} // namespace

// --- receipt ------------------------------------------------------------------------------------

NotaEntrada ProcuraNota(const QString& numero, int idCliFor)
{
    NotaEntrada n;
    // A blank number matches no note, so the caller gets the default result.
    if (numero.trimmed().isEmpty()) return n;
    // Type 2 is the type RecebePedido gives its notes. Notes with status 'E' are left out; the
    // NULL status needs its own test because comparing NULL with 'E' is never true.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO, ID_MOVIMENTO, DTFECHAMENTO FROM ENS_MOVIMENTO WHERE NOT NUMERO IS NULL "
                                                "AND NUMERO = ? AND ID_CLIFOR = ? AND TIPO = 2 AND (STATUS <> 'E' OR STATUS IS NULL)"),
                                 {numero, idCliFor});
    if (!q.next()) return n;
    n.idMovimento = q.value(1).toInt();
    // A closing date marks the note as closed.
    n.encerrada = !q.value(2).isNull();
    return n;
}

// Creates or completes the entry note of an order from the quantities already recorded as
// received, then splits off the rest when r.desdobra asks for it. The result carries the note's
// id, the number and value of its items and, after a split, the new order with its total. Errors
// come out as exceptions, and the writes count only once the commit at the end has run.
ResultadoRecebimento RecebePedido(const Recebimento& r)
{
    ResultadoRecebimento res;
    // Parameters first: each is read in a short transaction of its own.
    const bool dentro = [&] {
        // The first address row of the supplier decides the state.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.ESTADO FROM ENT_PEDIDO P JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = "
                                                    "P.ID_CLIFOR WHERE P.CODPEDIDO = ?"),
                                     {r.codPedido});
        const QString uf = q.next() ? q.value(0).toString().trimmed().toUpper() : QString();
        // Both sides are trimmed and in capitals. The answer picks the in-state or out-of-state
        // variant of the CFOP and tax rate parameters here, and of the CFOP of each item further
        // down.
        return uf == estadoEmpresa();
    }();
    const int cfopNota = parametroInteiro(dentro ? QStringLiteral("ES_CFOP_ENT_DENTRO") : QStringLiteral("ES_CFOP_ENT_FORA"));
    const int aliquota = parametroInteiro(dentro ? QStringLiteral("ES_ALIQ_PAD_DENTRO") : QStringLiteral("ES_ALIQ_PAD_FORA"));
    const bool atualizaCusto = PegaParametro(QStringLiteral("ES_ATU_CUSTO")).Ligado();
    const int centroCusto = parametroInteiro(QStringLiteral("CO_CC_PARAO"));
    // Server date and time stamp the registration, while r.chegada is used as the date of entry,
    // issue and movement.
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();

    Transacao t(dmSYS->SQLConn);
    // This row is needed until the end: the payment condition goes to the note, and freight,
    // expense and discount go into the total of the split order.
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT * FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {r.codPedido});
    if (!p.next()) throw std::runtime_error("Pedido não encontrado!");
    const int idCliFor = p.value(QStringLiteral("ID_CLIFOR")).toInt();

    // The note: a new one, or the open note of the same number and supplier.
    if (r.notaExistente > 0) {
        // The header of a reused note stays as it is, apart from its goods value, which is
        // increased further down.
        res.idMovimento = r.notaExistente;
    } else {
        res.idMovimento = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // The same number is cut to 10 characters here and to 15 in the fiscal row, where it fills
        // NUMEROFATURA.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTCADASTRO, DTENTRADA, DTEMISSAO, "
                                      "NUMERO, ID_CLIFOR, CODCONDICAOPAGAMENTO, DT_INC_ALT, HR_INC_ALT) "
                                      "VALUES (?, '2', 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {res.idMovimento, hoje, r.chegada, r.chegada, r.numeroNota.left(10), chaveOuNulo(idCliFor),
                        p.value(QStringLiteral("CODCONDICAOPAGAMENTO")), hoje, agora});
    }
    // One statement covers both cases: it inserts the fiscal row of a new note and updates that of
    // a reused one. ALTERARPRECOS is the inverse of the parameter: 0 when ES_ATU_CUSTO is on, 1
    // when it is off.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, ALTERARPRECOS, CODCENTROCUSTO, NUMEROFATURA, "
                                  "CODCFOP) VALUES (?, ?, ?, ?, ?) MATCHING (ID_MOVIMENTO)"),
                   {res.idMovimento, atualizaCusto ? 0 : 1, chaveOuNulo(centroCusto), r.numeroNota.left(15), chaveOuNulo(cfopNota)});

    // The received registered items, in the order's order; loose items stay out.
    QSqlQuery itens = dmSYS->Executa(
        QStringLiteral("SELECT I.CODITENSPEDIDO, I.ID_MERCADORIA, I.ATENDIDO, I.VALOR, C.CODCST, C.CODALIQUOTA_COMPRA, "
                       "C.CFOP_ENTRADA_DENTRO, C.CFOP_ENTRADA_FORA "
                       "FROM ENT_ITENSPEDIDO I "
                       "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                       "LEFT JOIN EST_CST C ON C.CODCST = M.CODCST "
                       "WHERE I.CODPEDIDO = ? AND I.ATENDIDO > 0 AND I.ID_MERCADORIA > 0 ORDER BY I.CODITENSPEDIDO"),
        {r.codPedido});
    // The rows are copied out first, so the reading is finished before the inserts begin on the
    // same connection.
    struct Linha {
        int item, produto;
        QVariant atendido, valor, cst, aliquota, cfop;
    };
    QList<Linha> linhas;
    while (itens.next()) {
        // Column 6 holds the in-state CFOP and column 7 the out-of-state one. They are NULL for a
        // product without CST, which the outer joins keep in the list.
        Linha l{itens.value(0).toInt(), itens.value(1).toInt(), itens.value(2), itens.value(3), itens.value(4), itens.value(5),
                itens.value(dentro ? 6 : 7)};
        linhas << l;
    }
    const auto recebidas = gradesPorItem(QStringLiteral("SELECT CODITENSPEDIDO, CODGRADE, QUANTIDADE FROM ENT_PEDIDOGRADEATENDIDA "
                                                        "WHERE CODPEDIDO = ? ORDER BY CODITENSPEDIDO, CODMOVIMENTOGRADE"),
                                         r.codPedido);
    // The key is generated inside the INSERT and returned by it, because the grade rows of the
    // item need it.
    Comando insereItem(QStringLiteral(
        "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, CODCFOP, ID_MERCADORIA, CODPEDIDO, QUANTIDADE, "
        "VALORMERCADORIA, VALORTOTAL, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, TIPO, CODALIQUOTA, CODCST) "
        "VALUES ((SELECT CODIGO FROM SP_NOVO_CODIGO('ID_ITENSMOVIMENTO')), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'M', ?, ?) "
        "RETURNING ID_ITENSMOVIMENTO"));
    Comando insereGrade(QStringLiteral(
        "INSERT INTO ENS_MOVIMENTOGRADE (CODMOVIMENTOGRADE, ID_MOVIMENTO, ID_ITENSMOVIMENTO, CODGRADE, QUANTIDADE) "
        "VALUES ((SELECT CODIGO FROM SP_NOVO_CODIGO('CODMOVIMENTOGRADE')), ?, ?, ?, ?)"));
    for (const Linha& l : linhas) {
        const Currency quantidade = moeda(l.atendido);
        // Each line is rounded to cents on its own: 3 units at 1.2345 make 3.7035, stored as 3.70.
        // The unit price and the quantity keep four places.
        const Currency total = (moeda(l.valor) * quantidade).arredondado(2);
        // A blank CST counts as none. With a CST, the CFOP and the tax rate come from it, each
        // falling back to the company's parameter if it is NULL; without one, both come from the
        // parameters and the CST is written as NULL.
        const bool temCst = !l.cst.isNull() && !l.cst.toString().trimmed().isEmpty();
        const int idItem = insereItem.chave({res.idMovimento, temCst && !l.cfop.isNull() ? l.cfop : chaveOuNulo(cfopNota), l.produto,
                                             r.codPedido, dinheiro(quantidade, 4), moeda(l.valor).paraTextoSql(4), dinheiro(total),
                                             r.chegada, hoje, agora, temCst && !l.aliquota.isNull() ? l.aliquota : chaveOuNulo(aliquota),
                                             temCst ? l.cst : nulo(QMetaType::QString)});
        // An item without received grades gives an empty list and writes nothing here.
        for (const auto& [grade, qtd] : recebidas.value(l.item)) insereGrade.roda({res.idMovimento, idItem, grade, qtd});
        // Summing the rounded lines keeps the goods value of the note equal to the sum of its
        // items.
        res.valorItens += total;
        ++res.itensNota;
    }
    // The value is added, not replaced, because a reused note may already hold goods. COALESCE is
    // needed since NULL plus a number stays NULL.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = COALESCE(VALORMERCADORIAS, 0) + ? WHERE ID_MOVIMENTO = ?"),
                   {dinheiro(res.valorItens), res.idMovimento});

    if (r.desdobra) {
        // Takes registered and loose items alike. With 10 ordered and 4 received, 6 are pending;
        // an item never received (NULL) is pending in full.
        QSqlQuery pend = dmSYS->Executa(
            QStringLiteral("SELECT I.CODITENSPEDIDO, I.ID_MERCADORIA, I.QUANTIDADE - COALESCE(I.ATENDIDO, 0), I.VALOR, I.TIPO, "
                           "I.PERCENTUALIPI, I.DESCONTO, A.DESCRICAO FROM ENT_ITENSPEDIDO I "
                           "LEFT JOIN ENT_ITENSPEDIDOAVULSO A ON A.CODITENSPEDIDO = I.CODITENSPEDIDO "
                           "WHERE I.CODPEDIDO = ? AND (I.QUANTIDADE - I.ATENDIDO > 0 OR I.ATENDIDO IS NULL) ORDER BY I.CODITENSPEDIDO"),
            {r.codPedido});
        QList<QVariantList> pendentes;
        while (pend.next()) {
            QVariantList v;
            // The positions used below are those of the SELECT: 0 the old item, 1 the product, 2
            // the missing quantity, 3 the price, 4 the type, 5 the IPI, 6 the discount, 7 the
            // loose description.
            for (int i = 0; i < 8; ++i) v << pend.value(i);
            pendentes << v;
        }
        if (pendentes.isEmpty()) {
            // With nothing missing no order is created and the original keeps its situation; the
            // note is still committed, and the flag tells the caller.
            res.semSaldo = true;
        } else {
            res.pedidoNovo = dmSYS->NovoCodigo(QStringLiteral("CODPEDIDO"));
            // Copies the header as an active order (situation 0) and stores the original's code in
            // CODPEDIDOORIGEM. The copied TOTAL is provisional and is replaced once the items are
            // in.
            dmSYS->Executa(QStringLiteral("INSERT INTO ENT_PEDIDO (CODPEDIDO, SITUACAO, NUMERO, DTPEDIDO, DTPREVISAO, VALORFRETE, DESCONTO, "
                                          "DESPESA, TOTAL, VENDEDOR, OBSERVACAO, TRANSPORTADORA, CODFABRICANTE, ID_CLIFOR, "
                                          "CODFORMAPAGAMENTO, CODCONDICAOPAGAMENTO, CODTIPOFRETE, CODPEDIDOORIGEM) "
                                          "SELECT ?, 0, NUMERO, DTPEDIDO, DTPREVISAO, VALORFRETE, DESCONTO, DESPESA, TOTAL, VENDEDOR, "
                                          "OBSERVACAO, TRANSPORTADORA, CODFABRICANTE, ID_CLIFOR, CODFORMAPAGAMENTO, "
                                          "CODCONDICAOPAGAMENTO, CODTIPOFRETE, CODPEDIDO FROM ENT_PEDIDO WHERE CODPEDIDO = ?"),
                           {res.pedidoNovo, r.codPedido});
            // The original becomes closed (situation 1) as of the arrival date, because its
            // missing items now live in the new order.
            dmSYS->Executa(QStringLiteral("UPDATE ENT_PEDIDO SET SITUACAO = 1, DTBAIXA = ? WHERE CODPEDIDO = ?"), {r.chegada, r.codPedido});
            // The forecast accounts of the original are found by their document text. Their ids
            // are collected before the deletions, so that the query is not being read while its
            // rows are removed.
            QList<int> previstas;
            QSqlQuery contas = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE DOCORIGINAL = ? "
                                                             "AND (STATUS <> 'E' OR STATUS IS NULL)"),
                                              {TdmENT::DocumentoPrevisao(r.codPedido)});
            while (contas.next()) previstas << contas.value(0).toInt();
            for (int id : previstas) dmSYS->ExcluirTupla(id, 0, QStringLiteral("CNA"));

            // Only grades received short: 5 ordered and 2 received leave 3.
            const auto faltantes = gradesPorItem(QStringLiteral("SELECT CODITENSPEDIDO, CODGRADEPEDIDA, QUANTIDADEPEDIDA-QUANTIDADE "
                                                                "FROM ENT_PEDIDOGRADEATENDIDA WHERE CODPEDIDO = ? "
                                                                "AND QUANTIDADEPEDIDA-QUANTIDADE > 0 ORDER BY CODITENSPEDIDO, CODMOVIMENTOGRADE"),
                                                 r.codPedido);
            // Serves only to tell whether an item has any receipt row, so neither its quantities
            // nor its order matter.
            const auto comRecebidas = gradesPorItem(QStringLiteral("SELECT CODITENSPEDIDO, CODGRADE, QUANTIDADE FROM ENT_PEDIDOGRADEATENDIDA "
                                                                   "WHERE CODPEDIDO = ?"),
                                                    r.codPedido);
            const auto pedidas = gradesPorItem(QStringLiteral("SELECT CODITENSPEDIDO, CODGRADE, QUANTIDADE FROM ENT_PEDIDOGRADE "
                                                              "WHERE CODPEDIDO = ? ORDER BY CODITENSPEDIDO, CODMOVIMENTOGRADE"),
                                               r.codPedido);
            Comando insereItemPedido(QStringLiteral(
                "INSERT INTO ENT_ITENSPEDIDO (CODITENSPEDIDO, CODPEDIDO, ID_MERCADORIA, QUANTIDADE, VALOR, TIPO, PERCENTUALIPI, DESCONTO) "
                "VALUES ((SELECT CODIGO FROM SP_NOVO_CODIGO('CODITENSPEDIDO')), ?, ?, ?, ?, ?, ?, ?) RETURNING CODITENSPEDIDO"));
            Comando insereGradePedido(QStringLiteral(
                "INSERT INTO ENT_PEDIDOGRADE (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADE, QUANTIDADE) "
                "VALUES ((SELECT CODIGO FROM SP_NOVO_CODIGO('CODMOVIMENTOGRADE')), ?, ?, ?, ?)"));
            for (const QVariantList& v : pendentes) {
                // The missing quantity becomes the ordered quantity of the new item, while price,
                // type, IPI and discount are carried over unchanged.
                const int novo = insereItemPedido.chave({res.pedidoNovo, v[1], v[2], v[3], v[4], v[5], v[6]});
                res.log << QString::number(novo) + QLatin1Char(' ') + FormataFloat(QStringLiteral("#0.00"), moeda(v[3]));
                // Items of type 'A' have their description in a table of its own, keyed by the
                // item, so the new item needs its own row there.
                if (v[4].toString().trimmed() == QStringLiteral("A"))
                    dmSYS->Executa(QStringLiteral("INSERT INTO ENT_ITENSPEDIDOAVULSO (CODITENSPEDIDO, DESCRICAO) VALUES (?, ?)"), {novo, v[7]});
                if (!r.trabalhaGrade) continue;
                const int antigo = v[0].toInt();
                // the ordered grades still missing, or every ordered grade when none was received
                const auto grades = comRecebidas.contains(antigo) ? faltantes.value(antigo) : pedidas.value(antigo);
                for (const auto& [grade, qtd] : grades) insereGradePedido.roda({res.pedidoNovo, novo, grade, qtd});
            }
            // Quantity times price only: the full rule applies at the order's next save.
            QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT SUM(CAST(I.QUANTIDADE*I.VALOR AS NUMERIC (12,2))) AS \"TOTAL\" "
                                                        "FROM ENT_ITENSPEDIDO I WHERE I.CODPEDIDO = ?"),
                                         {res.pedidoNovo});
            // The cast in the query brings each product of quantity and price to two places before
            // the sum.
            const Currency itensNovos = s.next() ? moeda(s.value(0)) : Currency();
            // Freight, expense and discount enter whole, as copied to the new header. Freight
            // 10.00, items 30.00, expense 2.00 and discount 4.00 give 38.00.
            res.totalPedidoNovo = moeda(p.value(QStringLiteral("VALORFRETE"))) + itensNovos + moeda(p.value(QStringLiteral("DESPESA"))) -
                                  moeda(p.value(QStringLiteral("DESCONTO")));
            dmSYS->Executa(QStringLiteral("UPDATE ENT_PEDIDO SET TOTAL = ? WHERE CODPEDIDO = ?"),
                           {dinheiro(res.totalPedidoNovo), res.pedidoNovo});
        }
    }
    // Must stay the last step: note, items, split order and removed forecasts take effect together
    // here.
    t.commit();
    return res;
}

// --- search ---------------------------------------------------------------------------------------

QStringList NomesCriterio()
{
    // The names stand in the order in which AcrescentaCriterio handles its cases.
    return {QStringLiteral("COMECE COM"), QStringLiteral("CONTENHA"), QStringLiteral("IGUAL A"), QStringLiteral("QUALQUER TERMO"),
            QStringLiteral("TODOS OS TERMOS")};
}

// Appends one condition to two texts: w, with named parameters for execution, and legivel, with
// the values written in for reading. The column name goes into the SQL as it is, so it must come
// from the code and not from typed text. The parameter names are fixed, so a second call on the
// same map would replace the values of the first.
void AcrescentaCriterio(const QString& coluna, Criterio criterio, const QString& texto, QString& w, QString& legivel,
                        QVariantMap& valores)
{
    // Quotes inside the text are doubled: D'AGUA becomes 'D''AGUA'.
    auto aspas = [](const QString& t) { return QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    switch (criterio) {
    case Criterio::ComeceCom:
    case Criterio::Contenha: {
        const QString antes = criterio == Criterio::Contenha ? QStringLiteral("%") : QString();
        w += coluna + QStringLiteral(" LIKE :TEXTO ESCAPE '\\'");
        // Only the wildcards added here act as such. Searching for "50%" with Contenha binds
        // "%50\%%", while the readable copy shows the text without the escapes.
        valores.insert(QStringLiteral("TEXTO"), antes + semCuringas(texto) + QLatin1Char('%'));
        legivel += coluna + QStringLiteral(" LIKE ") + aspas(antes + texto + QLatin1Char('%'));
        break;
    }
    case Criterio::IgualA:
        w += coluna + QStringLiteral(" = :TEXTO");
        // Equality knows no wildcards, so the text goes unescaped.
        valores.insert(QStringLiteral("TEXTO"), texto);
        legivel += coluna + QStringLiteral(" = ") + aspas(texto);
        break;
    case Criterio::QualquerTermo:
    case Criterio::TodosOsTermos: {
        const QString juncao = criterio == Criterio::QualquerTermo ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        QStringList termos, termosLegiveis;
        const int n = ContaPalavras(texto);
        for (int i = 1; i <= n; ++i) {
            const QString palavra = PegaPalavra(texto, i);
            if (palavra.isEmpty()) continue;
            const QString nome = QStringLiteral("TERMO%1").arg(i);
            termos << coluna + QStringLiteral(" LIKE :") + nome + QStringLiteral(" ESCAPE '\\'");
            termosLegiveis << coluna + QStringLiteral(" LIKE ") + aspas(QLatin1Char('%') + palavra + QLatin1Char('%'));
            valores.insert(nome, QLatin1Char('%') + semCuringas(palavra) + QLatin1Char('%'));
        }
        if (termos.isEmpty()) {   // only blanks: nothing to match
            termos << QStringLiteral("1 = 1");
            termosLegiveis << QStringLiteral("1 = 1");
        }
        // The parentheses keep the OR together; without them it would split the AND conditions
        // around it and let through orders of other situations or dates.
        w += QStringLiteral(" (") + termos.join(juncao) + QLatin1Char(')');
        legivel += QStringLiteral(" (") + termosLegiveis.join(juncao) + QLatin1Char(')');
        break;
    }
    }
}

// Builds the condition in the order situation, text, period and sorting, always in both versions.
// The column searched is also the one that sorts the result.
FiltroBusca MontaFiltro(Situacao s, CampoBusca campo, Criterio criterio, const QString& texto, const QDate& de, const QDate& ate)
{
    FiltroBusca f;
    const QString coluna = campo == CampoBusca::Nome ? QStringLiteral("CLIFOR") : QStringLiteral("NUMERO");
    QString w = QStringLiteral("WHERE NOT CODPEDIDO IS NULL AND SITUACAO <> 4 ");
    QString legivel = w;
    if (s != Situacao::Todos) {
        const int v = s == Situacao::Ativo ? 0 : s == Situacao::Encerrado ? 1 : 2;
        w += QStringLiteral(" AND SITUACAO = :SITUACAO");
        legivel += QStringLiteral(" AND SITUACAO = ") + QString::number(v);
        f.valores.insert(QStringLiteral("SITUACAO"), v);
    }
    // An empty text adds no condition, so the search lists everything the other filters let
    // through.
    if (!texto.isEmpty()) {
        w += QStringLiteral(" AND ");
        legivel += QStringLiteral(" AND ");
        AcrescentaCriterio(coluna, criterio, texto, w, legivel, f.valores);
    }
    // Active orders are listed whatever their date; for the other choices the period applies, with
    // both end dates included.
    if (s != Situacao::Ativo) {
        w += QStringLiteral(" AND DTPEDIDO BETWEEN :DE AND :ATE");
        legivel += QStringLiteral(" AND DTPEDIDO BETWEEN '") + de.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("' AND '") +
                   ate.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
        f.valores.insert(QStringLiteral("DE"), de);
        f.valores.insert(QStringLiteral("ATE"), ate);
    }
    w += QStringLiteral(" ORDER BY ") + coluna;
    legivel += QStringLiteral(" ORDER BY ") + coluna;
    f.where = w;
    // The readable version is a complete SELECT, whereas f.where holds only the part from WHERE
    // on.
    f.legivel = QStringLiteral("SELECT * FROM VW_PEDIDOBUSCA\n") + legivel;
    return f;
}

// --- printed order -------------------------------------------------------------------------------

std::function<Empresa()> DadosEmpresa;

// When DadosEmpresa is set, its answer is used whole. Otherwise only the name and the city are
// filled in, and address and phone keep their defaults.
Empresa EmpresaAtual()
{
    if (DadosEmpresa) return DadosEmpresa();
    Empresa e;
    e.nome = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString();
    const int cidade = parametroInteiro(QStringLiteral("CF_CIDADE_PADRAO"));
    if (cidade > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"), {cidade});
        if (q.next()) e.cidade = q.value(0).toString().trimmed() + QStringLiteral(" - ") + q.value(1).toString().trimmed();
    }
    return e;
}

// Takes the header from the search view and the items from the dataset. If the order is not in the
// view, the header fields keep their defaults and the items are still read.
PedidoImpresso CarregaPedidoImpresso(int codPedido)
{
    PedidoImpresso p;
    p.codPedido = codPedido;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO, DTPEDIDO, CLIFOR, CIDADE_UF, CONDICAOPAGAMENTO, FORMAPAGAMENTO, "
                                                "TRANSPORTADORA, TIPOFRETE, VENDEDOR, VALORFRETE, DESCONTO, DESPESA, TOTAL, OBSERVACAO "
                                                "FROM VW_PEDIDOBUSCA WHERE CODPEDIDO = ?"),
                                 {codPedido});
    if (q.next()) {
        auto txt = [&](int i) { return q.value(i).toString().trimmed(); };
        p.numero = txt(0);
        p.data = q.value(1).toDate();
        p.fornecedor = txt(2);
        p.cidadeUF = txt(3);
        p.condicao = txt(4);
        p.forma = txt(5);
        p.transportadora = txt(6);
        p.tipoFrete = txt(7);
        p.vendedor = txt(8);
        p.frete = moeda(q.value(9));
        p.desconto = moeda(q.value(10));
        p.despesa = moeda(q.value(11));
        p.total = moeda(q.value(12));
        // Not trimmed like the other texts; quebraLinhas deals with the line breaks and trailing
        // blank lines when printing.
        p.observacao = q.value(13).toString();
    }
    // Uses the shared item dataset: it is opened on this order and its cursor is left at the end,
    // which matters to whoever else is reading it.
    dmENT->AbreItens(codPedido);
    DataSet* l = dmENT->cdsItens;
    for (l->First(); !l->Eof(); l->Next()) {
        ItemImpresso i;
        i.codigoMercadoria = int(l->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger());
        i.codigoPadrao = l->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString().trimmed();
        i.descricao = l->FieldByName(QStringLiteral("MERCADORIA")).AsString();
        i.quantidade = l->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
        i.valor = l->FieldByName(QStringLiteral("VALOR")).AsFloat();
        i.valorTotal = l->FieldByName(QStringLiteral("VALORTOTAL")).AsFloat();
        i.ipi = l->FieldByName(QStringLiteral("PERCENTUALIPI")).AsFloat();
        p.itens << i;
    }
    return p;
}

// Composes the order as bytes for a text printer, with pages of 66 lines. The counter lin decides
// the page breaks and the final filling, so a line added to the layout must be counted there as
// well.
QByteArray TextoPedido(const PedidoImpresso& p, const Empresa& e, bool codigoPadrao, int larguraObservacao)
{
    QByteArray out;
    int lin = 0;
    int pagina = 1;
    // The control bytes stay outside the Windows-1252 conversion, which is applied to the text
    // alone.
    auto escreve = [&](const QByteArray& controle, const QString& texto, const QByteArray& fim = QByteArray()) {
        out += controle + Codificacao::paraWindows1252(texto) + fim + "\r\n";
    };
    auto branca = [&] { out += linha(QStringLiteral(" ")); };
    // Fills the page with blank lines up to 66 (from 61, five of them), then writes the two
    // heading lines of the next page, which is why the count restarts at 2.
    auto quebraPagina = [&] {
        while (lin < 66) {
            branca();
            ++lin;
        }
        ++pagina;
        out += linha(QStringLiteral("Pedido: ") + PreencheEspacosDireita(QString::number(p.codPedido), 30) + QStringLiteral("Pagina: ") +
                     PreencheZerosEsquerda(QString::number(pagina), 2));
        branca();
        lin = 2;
    };

    escreve(QByteArray("\x12\x1B\x14\x1B\x0E"), CentralizaTexto(e.nome, 40), QByteArray("\x14"));
    escreve(QByteArray("\x1B\x0F"), CentralizaTexto(e.endereco + QStringLiteral(" - Fone: ") + e.telefone + QLatin1Char(' ') + e.cidade, 132),
            QByteArray("\x12"));
    escreve(QByteArray("\x0E"),
            CentralizaTexto(QStringLiteral("PEDIDO: ") + p.numero + QStringLiteral(" - DATA: ") + p.data.toString(QStringLiteral("dd/MM/yy")), 40),
            QByteArray("\x14"));
    escreve(QByteArray(), QString(80, QLatin1Char('=')), QByteArray("\x1BM"));
    // The label takes 12 characters, so padding the value to 66 - 12 makes the second column start
    // at the same position on each line.
    out += linha(QStringLiteral("Fornecedor: ") + PreencheEspacosDireita(p.fornecedor, 66 - 12) + QStringLiteral("Condicao.: ") +
                 PreencheEspacosDireita(p.condicao, 30));
    out += linha(QStringLiteral("Cidade/UF.: ") + PreencheEspacosDireita(p.cidadeUF, 66 - 12));
    out += linha(QStringLiteral("Transport.: ") + PreencheEspacosDireita(p.transportadora, 66 - 12) + QStringLiteral("Forma Pg.: ") +
                 PreencheEspacosDireita(p.forma, 30));
    out += linha(QStringLiteral("Tipo Frete: ") + PreencheEspacosDireita(p.tipoFrete, 66 - 12) + QStringLiteral("Vendedor.: ") +
                 PreencheEspacosDireita(p.vendedor, 30));
    // Matches the eight lines written above; the item heading adds three more, giving 11.
    lin = 8;
    if (!p.itens.isEmpty()) {
        out += QByteArray("\x1BM") + "\r\n";
        out += linha(QStringLiteral("Codigo Referencia  Descricao                                     Qte     Preco   Pr.Total   %IPI"));
        out += linha(QString(96, QLatin1Char('-')));
        lin = 11;
    }
    for (int k = 0; k < p.itens.size(); ++k) {
        const ItemImpresso& i = p.itens[k];
        if (lin > 60) quebraPagina();
        // Both forms are 18 wide, the numeric one as 6 + 1 + 11, so the description starts in the
        // same column.
        const QString codigo = codigoPadrao ? PreencheEspacosDireita(i.codigoPadrao, 18)
                                            : PreencheEspacosDireita(FormataFloat(QStringLiteral("00000"), double(i.codigoMercadoria)), 6) +
                                                  QLatin1Char(' ') + Espacos(11);
        QString t = codigo + QLatin1Char(' ') + PreencheEspacosDireita(i.descricao, 40) + QLatin1Char(' ') +
                    PreencheEspacosEsquerda(FormataFloat(QStringLiteral("##0.00"), i.quantidade), 8) + QLatin1Char(' ') +
                    PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00"), i.valor), 9) + QLatin1Char(' ') +
                    PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00"), i.valorTotal), 10) + QLatin1Char(' ') +
                    PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#,##0.00%"), i.ipi), 6);
        t = semBrancosFinais(t);
        // The last item also carries the bytes that end the item block.
        escreve(QByteArray(), t, k == p.itens.size() - 1 ? QByteArray("\x12") : QByteArray());
        ++lin;
    }
    escreve(QByteArray("\x1BP\x0F"), QString(136, QLatin1Char('-')), QByteArray("\x12"));
    auto valor = [](Currency v, int largura) { return PreencheEspacosEsquerda(FormataFloat(QStringLiteral("###0.00"), v), largura); };
    out += linha(PreencheEspacosDireita(QStringLiteral("Vlr.Frete: ") + valor(p.frete, 7), 20) +
                 PreencheEspacosDireita(QStringLiteral("Desconto: ") + valor(p.desconto, 7), 20) +
                 PreencheEspacosDireita(QStringLiteral("Acrescimo: ") + valor(p.despesa, 7), 20) +
                 PreencheEspacosDireita(QStringLiteral("Total...: ") + valor(p.total, 10), 20));
    lin += 2;
    branca();
    // Keeps room for the closing block: from 57 lines it stays on the page (57 + 7 = 64), from 58
    // it moves to the next one.
    if (lin + 7 > 64) quebraPagina();
    const QStringList obs = quebraLinhas(p.observacao, larguraObservacao);
    if (!obs.isEmpty()) {
        ++lin;
        for (const QString& l : obs) {
            escreve(QByteArray("\x0F\x0E"), l, QByteArray("\x12\x14"));
            ++lin;
        }
        branca();
        ++lin;
    }
    branca();
    out += linha(CentralizaTexto(QString(48, QLatin1Char('_')), 80));
    out += linha(CentralizaTexto(e.nome, 80));
    lin += 4;
    // A short order is filled up to 32 lines, one already past 31 up to 65. Two items without
    // remarks reach 19 and get 13 blank lines.
    const int ate = lin > 31 ? 65 : 32;
    while (lin < ate) {
        branca();
        ++lin;
    }
    return out;
}

// Gives the items as formatted text for the page layout, numbered from "001". The list is filled
// with empty rows up to 44, so a short order still has the full table; a longer one is not cut.
// The numeric code has six digits here, against five in TextoPedido.
QList<LinhaItemPagina> LinhasPagina(const PedidoImpresso& p, bool codigoPadrao)
{
    QList<LinhaItemPagina> linhas;
    int n = 0;
    for (const ItemImpresso& i : p.itens) {
        LinhaItemPagina l;
        l.item = FormataFloat(QStringLiteral("000"), double(++n));
        l.codigo = codigoPadrao ? i.codigoPadrao : FormataFloat(QStringLiteral("000000"), double(i.codigoMercadoria));
        l.descricao = i.descricao;
        l.quantidade = FormataFloat(QStringLiteral("#0.00"), i.quantidade);
        l.valor = FormataFloat(QStringLiteral("#,##0.00"), i.valor);
        l.valorTotal = FormataFloat(QStringLiteral("#,##0.00"), i.valorTotal);
        l.ipi = FormataFloat(QStringLiteral("#,##0.00%"), i.ipi);
        linhas << l;
    }
    while (linhas.size() < 44) linhas << LinhaItemPagina{};
    return linhas;
}

} // namespace RegrasPedido
