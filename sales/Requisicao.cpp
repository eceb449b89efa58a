/*
 * Keeps the goods typed into a requisition in a working table, one list per note and requester,
 * and moves that list onto the note. SalvaLinhaRequisicao takes a typed line through the product,
 * consignment, merge and credit checks and stores it; ConfirmaRequisicao later writes the stored
 * list as items of the note in one transaction, with negative quantities for a return, and
 * refreshes totals and balances. A kit is a head row (KIT 'S') plus rows tied to it by ID_KIT, and
 * the kit functions carry money between the two. Other entry points regroup kits or reprice items
 * already on the note.
 */
#include "sales/Requisicao.h"

#include "finance/dmCNT.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "sales/DescontoVenda.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmEST.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A null that still carries the integer type, so the value is bound as a typed NULL.
QVariant nuloInt() { return QVariant(QMetaType(QMetaType::Int)); }
// Codes of 0 or less are stored as NULL. Queries that look for rows outside a kit therefore have
// to write COALESCE(ID_KIT, 0) = 0.
QVariant inteiroOuNulo(int v) { return v > 0 ? QVariant(v) : nuloInt(); }
// Empty text is stored as NULL, and in SQL NULL <> 'S' is not true. That is why the kit filters
// read COALESCE(KIT, '') <> 'S'; without it the ordinary lines would drop out of the sums.
QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }
// Money is bound as text, by default with four places for unit prices; callers pass 2 for totals.
QVariant moeda(Currency v, int casas = 4) { return v.paraTextoSql(casas); }
// Quantities are bound as text with five decimals. QString::number writes a decimal point whatever
// the locale, as SQL expects.
QVariant numero(double v) { return QString::number(v, 'f', 5); }

// Put before the description of a kit component by escreveLinha, which looks for it first so that
// storing the same component again does not add it twice.
const QString Prefixo = QStringLiteral("..........");

// The order is a contract between three places: leLinha reads by position, escreveLinha binds in
// the same sequence after the note and the requester, and its VALUES list has 34 marks for these
// 32 columns and those two. A column added or moved here has to change there too, or values can
// land in the wrong fields without an SQL error.
const QString Colunas = QStringLiteral(
    "ID_ITENSMOVIMENTO, CODIGOMERCADORIA, CODIGO_PADRAO, CODMERGRADE, MERCADORIA, QUANTIDADE, VALORMERCADORIA, VALORTOTAL, "
    "VALORCUSTO, PRECOBRUTO, PVORIGINAL, DESCONTOMAX, QT_VENDIDA, QUANTIDADE_ANT, QT_VENDIDA_ANT, IDSOLICITANTE, SOLICITANTE, "
    "AVULSA, ID_CLIFOR, NOTA, CODGRADE, GRADE, KIT, ID_KIT, COMPORTAMENTO, ID_MOVIMENTOORIGEM, PRAZO, PLACA, RENAVAM, "
    "CODCIDADE, LARGURA, COMPRIMENTO");

// Walks the columns of Colunas with a running index, so no statement here may be moved or left out
// by itself. Codes stored as NULL come back as 0. codItemReq is not among the columns, so a line
// read back does not bring its link to a requested part.
LinhaRequisicao leLinha(const QSqlQuery& q)
{
    LinhaRequisicao l;
    int i = 0;
    l.id = q.value(i++).toInt();
    l.idMercadoria = q.value(i++).toInt();
    l.codigoPadrao = q.value(i++).toString().trimmed();
    l.codMerGrade = q.value(i++).toString().trimmed();
    l.mercadoria = q.value(i++).toString();
    l.quantidade = q.value(i++).toDouble();
    l.valor = MoedaDe(q.value(i++));
    l.total = MoedaDe(q.value(i++));
    l.custo = MoedaDe(q.value(i++));
    l.precoBruto = MoedaDe(q.value(i++));
    l.pvOriginal = MoedaDe(q.value(i++));
    l.descontoMax = MoedaDe(q.value(i++));
    l.qtVendida = q.value(i++).toDouble();
    l.quantidadeAnterior = q.value(i++).toDouble();
    l.qtVendidaAnterior = q.value(i++).toDouble();
    l.idSolicitante = q.value(i++).toInt();
    l.solicitante = q.value(i++).toString().trimmed();
    // Anything but 'S', NULL included, reads as a registered product.
    l.avulsa = q.value(i++).toString().trimmed() == QLatin1String("S");
    l.idCliForAvulsa = q.value(i++).toInt();
    l.notaAvulsa = q.value(i++).toString().trimmed();
    l.codGrade = q.value(i++).toInt();
    l.grade = q.value(i++).toString().trimmed();
    l.kit = q.value(i++).toString().trimmed();
    l.idKit = q.value(i++).toInt();
    l.comportamento = q.value(i++).toString().trimmed();
    l.idMovimentoOrigem = q.value(i++).toInt();
    l.prazo = q.value(i++).toString().trimmed();
    l.placa = q.value(i++).toString().trimmed();
    l.renavam = q.value(i++).toString().trimmed();
    l.codCidade = q.value(i++).toInt();
    // Kept as variants so that a missing measure stays NULL and does not turn into 0.
    l.largura = q.value(i++);
    l.comprimento = q.value(i++);
    return l;
}

// The row as stored, inside the caller's transaction.
void escreveLinha(const ContextoRequisicao& c, LinhaRequisicao& l)
{
    // The new number goes into the caller's line, which identifies the stored row from then on.
    // With an id already set, MATCHING finds the row and updates it.
    if (l.id <= 0) l.id = dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
    // The total is derived again here, whatever the caller had in it. Code that needs a total
    // other than price times quantity, such as a kit share, has to write VALORTOTAL after this
    // call.
    l.total = MoedaVezes(l.valor, l.quantidade);
    // The mark takes its room from the 50 characters kept, so a long component description loses
    // its end.
    if (l.kit == QLatin1String("I") && !l.mercadoria.startsWith(Prefixo)) l.mercadoria = (Prefixo + l.mercadoria).left(50);
    // A requester below 0 is stored as 0, and the reads and deletes of this list clamp it in the
    // same way; a different rule in one place would hide rows from the others. Long texts are
    // shortened before they are bound.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_MOVIMENTO_REQUISICAO (ID_MOVIMENTO, ID_REQUISITANTE, %1) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                  "MATCHING (ID_ITENSMOVIMENTO)")
                       .arg(Colunas),
                   {c.idMovimento, std::max(c.idRequisitante, 0), l.id, inteiroOuNulo(l.idMercadoria), textoOuNulo(l.codigoPadrao),
                    textoOuNulo(l.codMerGrade.left(10)), l.mercadoria.left(50), numero(l.quantidade), moeda(l.valor), moeda(l.total, 2),
                    moeda(l.custo), moeda(l.precoBruto), moeda(l.pvOriginal), moeda(l.descontoMax, 2), numero(l.qtVendida),
                    numero(l.quantidadeAnterior), numero(l.qtVendidaAnterior), inteiroOuNulo(l.idSolicitante), textoOuNulo(l.solicitante.left(30)),
                    l.avulsa ? QStringLiteral("S") : QStringLiteral("N"), inteiroOuNulo(l.idCliForAvulsa), textoOuNulo(l.notaAvulsa.left(10)),
                    inteiroOuNulo(l.codGrade), textoOuNulo(l.grade.left(15)), textoOuNulo(l.kit), inteiroOuNulo(l.idKit),
                    textoOuNulo(l.comportamento), inteiroOuNulo(l.idMovimentoOrigem), textoOuNulo(l.prazo.left(35)), textoOuNulo(l.placa),
                    textoOuNulo(l.renavam), inteiroOuNulo(l.codCidade), l.largura.isNull() ? QVariant() : l.largura,
                    l.comprimento.isNull() ? QVariant() : l.comprimento});
}

// What the save needs of a product.
struct Produto {
    // False means that leProduto found no row, and the fields below then hold just their defaults.
    bool existe = false;
    // letra is the TIPO of the product's classification. It is empty when there is no
    // classification, and confereProduto then skips its letter checks.
    QString descricao, codigoPadrao, letra, comportamento;
    int codClassificacao = 0, codClassificacao1 = 0;
    bool kit = false;
    // Zero means no maximum: confereConsignacao tests the limit only when this is above zero.
    double maxConsignacao = 0;
    Currency custo, preco, descontoMax;
};

// The classification comes through a LEFT JOIN, so a product without one is still found. If a
// product has several codes of the type named by ES_COD_PADRAO, MAX picks one and keeps the
// subquery to a single value.
Produto leProduto(int id)
{
    Produto p;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT M.DESCRICAO, M.CODCLASSIFICACAO, M.CODCLASSIFICACAO1, C.TIPO, C.COMPONENTE, M.COMPORTAMENTO, "
                       "M.MAXCONSIGNACAO, M.PRECOCUSTO, M.PRECOVENDA, M.DESCONTO, "
                       "(SELECT MAX(CM.CODIGO) FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = M.ID_MERCADORIA "
                       "AND CM.CODTIPOCODIGOMERCADORIA = (SELECT VALOR FROM SP_PEGA_VALOR_PARAMETRO('ES_COD_PADRAO'))) "
                       "FROM EST_MERCADORIA M LEFT JOIN EST_CLASSIFICACAO C ON C.CODCLASSIFICACAOMER = M.CODCLASSIFICACAO "
                       "WHERE M.ID_MERCADORIA = ?"),
        {id});
    if (!q.next()) return p;
    p.existe = true;
    p.descricao = q.value(0).toString();
    p.codClassificacao = q.value(1).toInt();
    p.codClassificacao1 = q.value(2).toInt();
    p.letra = q.value(3).toString().trimmed();
    p.kit = q.value(4).toString().trimmed() == QLatin1String("S");
    p.comportamento = q.value(5).toString().trimmed();
    p.maxConsignacao = q.value(6).toDouble();
    p.custo = MoedaDe(q.value(7));
    p.preco = MoedaDe(q.value(8));
    p.descontoMax = MoedaDe(q.value(9));
    p.codigoPadrao = q.value(10).toString().trimmed();
    return p;
}

// The header fields the checks use. For a note that is not found the defaults remain, and a
// customer of 0 switches off tests such as the credit limit.
struct Nota {
    int idCliFor = 0;
    int codTipoNota = 0;
    Currency valorMercadorias;
    bool clienteCadastrado = false;
};

Nota leNota(int idMovimento)
{
    Nota n;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, CODTIPONOTA, VALORMERCADORIAS, CLIENTECADASTRADO FROM ENS_MOVIMENTO "
                                                "WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (q.next()) {
        n.idCliFor = q.value(0).toInt();
        n.codTipoNota = q.value(1).toInt();
        n.valorMercadorias = MoedaDe(q.value(2));
        // Only an explicit 'N' marks an unregistered customer; NULL counts as registered.
        n.clienteCadastrado = q.value(3).toString().trimmed() != QLatin1String("N");
    }
    return n;
}

// The note's goods out, back and sold of a product (the returnable summary).
struct Resumo {
    double saldo = 0, vendida = 0;
};
// A grade or kit of 0 leaves its filter out, so one function serves a single grade as well as the
// product as a whole. With no matching rows the sums are NULL and both figures become 0.
Resumo resumoDaNota(int idMovimento, int idMercadoria, int codGrade, int idKit)
{
    Resumo r;
    QString sql = QStringLiteral("SELECT SUM(I.SAIDA - I.ENTRADA), SUM(I.QT_VENDIDA) FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? "
                                 "AND I.CODIGOMERCADORIA = ?");
    QVariantList v{idMovimento, idMercadoria};
    if (codGrade > 0) {
        sql += QStringLiteral(" AND I.CODGRADE = ?");
        v << codGrade;
    }
    if (idKit > 0) {
        sql += QStringLiteral(" AND I.ID_KIT = ?");
        v << idKit;
    }
    QSqlQuery q = dmSYS->Executa(sql, v);
    if (q.next()) {
        r.saldo = q.value(0).toDouble();
        r.vendida = q.value(1).toDouble();
    }
    return r;
}

// The list's other row of the same product (and grade when grades are used), not the line itself.
const LinhaRequisicao* outraDoProduto(const QList<LinhaRequisicao>& lista, const LinhaRequisicao& l, bool porGrade)
{
    // A new line has no id yet, so a stored row of the same product matches, while an edited line
    // skips itself. The pointer leads into the given list, which must outlive it and stay
    // unchanged.
    for (const LinhaRequisicao& r : lista)
        if (r.id != l.id && r.idMercadoria == l.idMercadoria && (!porGrade || r.codGrade == l.codGrade)) return &r;
    return nullptr;
}

QString valor2(Currency v) { return v.formatado(2, false); }

// The credit check of an inclusion (its message when the limit is passed and not released).
bool testaLimiteCredito(const ContextoRequisicao& c, EstadoRequisicao& e, const Nota& nota, const LinhaRequisicao& l,
                        const PerguntasRequisicao& p)
{
    // Items of type 'S', returns and notes without a customer are not held against the limit, so
    // they pass before a query is made.
    if (!c.testaCredito || c.tipoItem == QLatin1String("S") || c.devolucao() || nota.idCliFor <= 0) return true;
    const Currency limite = LimiteCreditoCliente(nota.idCliFor);
    // Compares the classification on an address of the customer with CL_PREFEITURA; a parameter of
    // 0 or less turns the comparison off. The answer chooses between PegaValorUsado and
    // PegaValorAberto and changes the wording of the message.
    const bool prefeitura = [&] {
        const int classe = PegaParametro(QStringLiteral("CL_PREFEITURA")).Inteiro();
        if (classe <= 0) return false;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODCLASSIFICACAOCF FROM CLF_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {nota.idCliFor});
        return q.next() && q.value(0).toInt() == classe;
    }();
    Currency aberto;
    if (PegaParametro(QStringLiteral("VE_INCABERTO_LIM")).Ligado())
        aberto = prefeitura ? PegaValorUsado(nota.idCliFor) : PegaValorAberto(nota.idCliFor);
    // This note is named in the call because its own value enters the sum separately below.
    const Currency outras = ValorNotasAbertas(nota.idCliFor, c.idMovimento);
    const TotaisRequisicao t = TotaisDaRequisicao(c);
    // The line being typed: what it adds over its stored value.
    Currency linha = MoedaVezes(l.valor, l.quantidade);
    // TotaisDaRequisicao already counts the stored version of an edited line, so that amount is
    // taken off. A line stored at 100.00 and retyped to 130.00 adds 30.00; a new line adds its
    // whole value.
    if (l.id > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORTOTAL FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_ITENSMOVIMENTO = ?"), {l.id});
        if (q.next()) linha -= MoedaDe(q.value(0));
    }
    const bool consignada = RamoConsignado();
    Currency garantida;
    // Goods counted as sold reduce the credit in use: first those of the note, then the sold
    // quantities in this requester's list. A new line is in neither sum, so its own sold quantity
    // is added by itself.
    if (PegaParametro(QStringLiteral("VE_DESC_JAVEN")).Ligado()) {
        garantida = TotalVendidoConsignacao(c.idMovimento);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(QT_VENDIDA * VALORMERCADORIA) FROM ENS_MOVIMENTO_REQUISICAO "
                                                    "WHERE ID_MOVIMENTO = ? AND ID_REQUISITANTE = ? AND QT_VENDIDA > 0"),
                                     {c.idMovimento, std::max(c.idRequisitante, 0)});
        if (q.next()) garantida += ArredondaMoeda(MoedaDe(q.value(0)));
        if (l.id <= 0) garantida += MoedaVezes(l.valor, l.qtVendida);
    }
    // With 300 open, 200 on the note, 100 on other notes, 50 listed and 30 typed the sum is 680;
    // 80 guaranteed brings the credit in use down to 600.
    const Currency usado = aberto + nota.valorMercadorias + outras + t.valor + linha - garantida;
    // A limit of zero or less means no limit is applied, and reaching the limit exactly still
    // passes.
    if (limite <= Currency() || usado <= limite) return true;
    // A release recorded for an earlier line covers the later ones, so the question is not
    // repeated and the earlier choice in vendaGarantida stands.
    if (e.liberouCredito > 0) return true;
    QString m = QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!\r") + QString(70, QLatin1Char('.')) + QStringLiteral("\r\r") +
                QStringLiteral("(+)Valor do Limite: ") + valor2(limite) + QStringLiteral("\r\r");
    if (aberto > Currency())
        m += (prefeitura ? QStringLiteral("(-)Valor já utilizado: ") : QStringLiteral("(-)Valor em Aberto: ")) + valor2(aberto) + QStringLiteral("\r");
    m += QStringLiteral("(-)Outras Notas Ativas: ") + valor2(outras) + QStringLiteral("\r");
    m += QStringLiteral("(-)Valor desta Nota: ") + valor2(nota.valorMercadorias + t.valor + linha) + QStringLiteral("\r\r");
    if (consignada && PegaParametro(QStringLiteral("VE_DESC_JAVEN")).Ligado())
        m += QStringLiteral("(+)Venda Garantida: ") + valor2(garantida) + QStringLiteral("\r\r");
    m += QStringLiteral("(=)Valor Acima do Limite: ") + valor2(usado - limite);
    p.venda.avisa(m);
    // The tag is shared session state. It is cleared before the question so that a number found
    // afterwards was set while the question ran, and cleared again once read.
    sessao().TagFuncionario = 0;
    if (!p.venda.temDireito(QStringLiteral("Liberar compras acima do Limite"))) {
        p.venda.avisa(QStringLiteral("Permissão para liberar compras acima do limite\rnão autorizada!"), false);
        return false;
    }
    const int quem = sessao().TagFuncionario;
    sessao().TagFuncionario = 0;
    // Without an employee number, or with the master user's, 0 is kept: the release then holds for
    // this line alone, the next one over the limit asks again, and ConfirmaRequisicao records no
    // occurrence.
    e.liberouCredito = quem > 0 && quem != UsuarioMestre ? quem : 0;
    // In a consignment business the released goods may go in as sold. With VE_PERGUNTA_LIM at 1
    // the user chooses, and answer 2 stands for the second option; with other values they go in as
    // sold without a question.
    if (consignada) {
        if (PegaParametro(QStringLiteral("VE_PERGUNTA_LIM")).Inteiro() != 1)
            e.vendaGarantida = true;
        else
            e.vendaGarantida = p.venda.escolha(QStringLiteral("Adicionar ítens como:"),
                                               {QStringLiteral("Lançamento Normal"), QStringLiteral("Venda Garantida")}) == 2;
    } else {
        e.vendaGarantida = false;
    }
    return true;
}

RecusaVenda recusa(const QString& m, bool aviso = true) { return {m, aviso}; }
ResultadoLinhaRequisicao recusaLinha(const QString& m, bool aviso = true)
{
    ResultadoLinhaRequisicao r;
    r.mensagem = m;
    r.aviso = aviso;
    return r;
}
// A refusal that shows nothing more (the user declined, or the save ends silently).
ResultadoLinhaRequisicao silenciosa() { return recusaLinha(QString(), false); }
ResultadoLinhaRequisicao gravada()
{
    ResultadoLinhaRequisicao r;
    r.gravada = true;
    return r;
}
} // namespace

// The product of a typed code: its standard code, a barcode, or its own number.
int MercadoriaDoCodigo(const QString& texto)
{
    // The order settles ties: a number that is both a standard code and some product's own number
    // gives the product with that code. The product number is tried last and must exist. Text that
    // is no number, or one too large for an int, ends in 0.
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0;
    const int padrao = MercadoriaPorCodigoPadrao(t, true);
    if (padrao > 0) return padrao;
    const int porCodigo = TdmEST::MercadoriaAtivaPorQualquerCodigo(t);
    if (porCodigo) return porCodigo;
    bool numero = false;
    const int id = t.toInt(&numero);
    if (numero && id > 0 && dmSYS->Executa(QStringLiteral("SELECT 1 FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).next()) return id;
    return 0;
}

// A type of 0 or less, as leNota gives for a note that is not found, does not count as a return.
bool NotaDeDevolucao(int codTipoNota)
{
    const QString tipos = PegaParametro(QStringLiteral("VE_TIPONOTA_DEVOL")).Texto() + PegaParametro(QStringLiteral("VE_TIPONOTA_DEVOL2")).Texto();
    return codTipoNota > 0 && tipos.contains(QString::number(codTipoNota));
}

// Rows typed by other requesters on the same note are left out. The id order also fixes the order
// in which ConfirmaRequisicao writes the items.
QList<LinhaRequisicao> LinhasRequisicao(const ContextoRequisicao& c)
{
    QList<LinhaRequisicao> linhas;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT %1 FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ? AND ID_REQUISITANTE = ? "
                                                "ORDER BY ID_ITENSMOVIMENTO")
                                     .arg(Colunas),
                                 {c.idMovimento, std::max(c.idRequisitante, 0)});
    while (q.next()) linhas << leLinha(q);
    return linhas;
}

// Runs none of the checks of SalvaLinhaRequisicao and recomputes no kit, so the caller has to have
// settled both. The line comes back with its total and, when new, its id.
void GravaLinhaRequisicao(const ContextoRequisicao& c, LinhaRequisicao& linha)
{
    Transacao t(dmSYS->SQLConn);
    escreveLinha(c, linha);
    t.commit();
}

// Removes a row, frees the requested part it served and, for a kit component, recomputes the head.
// An id that is not in this requester's list on this note changes nothing.
void ExcluiLinhaRequisicao(const ContextoRequisicao& c, int id)
{
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT KIT, ID_KIT FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_ITENSMOVIMENTO = ? "
                                                "AND ID_MOVIMENTO = ? AND ID_REQUISITANTE = ?"),
                                 {id, c.idMovimento, std::max(c.idRequisitante, 0)});
    if (!q.next()) return;
    const bool componente = q.value(0).toString().trimmed() == QLatin1String("I");
    const int idKit = q.value(1).toInt();
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_ITENSMOVIMENTO = ?"), {id});
    // The requested part loses its link but keeps STATUS 'P', so another line can serve it later.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO2 SET ID_MERCADORIA_LANC = NULL, QUANTIDADE_LANC = NULL, ID_ITENSMOVIMENTO = NULL "
                                  "WHERE ID_ITENSMOVIMENTO = ? AND ID_MOVIMENTO = ? AND STATUS = 'P'"),
                   {id, c.idMovimento});
    // Comes after the delete, so that the sum no longer includes the removed component.
    if (componente && idKit > 0) RecalculaKit(c, idKit);
    t.commit();
}

// Kit heads are left out because their components carry the same money. A kit of 100.00 with
// components of 60.00 and 40.00 counts as two lines and 100.00, not 200.00.
TotaisRequisicao TotaisDaRequisicao(const ContextoRequisicao& c)
{
    TotaisRequisicao t;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE), SUM(VALORTOTAL) FROM ENS_MOVIMENTO_REQUISICAO "
                                                "WHERE ID_MOVIMENTO = ? AND ID_REQUISITANTE = ? AND COALESCE(KIT, '') <> 'S'"),
                                 {c.idMovimento, std::max(c.idRequisitante, 0)});
    if (q.next()) {
        t.linhas = q.value(0).toInt();
        t.quantidade = q.value(1).toDouble();
        t.valor = MoedaDe(q.value(2));
    }
    return t;
}

// Groups the note's waiting rows by the requester's APELIDO, and the MAX(CASE) column tells
// whether the current requester is among them. Without rows no text is set. With rows the warning
// is filled, and semRecuperacao is added when none of them belongs to the current requester.
RecuperacaoRequisicao RecuperacaoDaRequisicao(const ContextoRequisicao& c)
{
    RecuperacaoRequisicao r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COALESCE(F.APELIDO, ''), MAX(CASE WHEN R.ID_REQUISITANTE = ? THEN 1 ELSE 0 END) "
                                                "FROM ENS_MOVIMENTO_REQUISICAO R LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = R.ID_REQUISITANTE "
                                                "WHERE R.ID_MOVIMENTO = ? GROUP BY 1"),
                                 {std::max(c.idRequisitante, 0), c.idMovimento});
    QStringList nomes;
    bool doDono = false;
    while (q.next()) {
        nomes << q.value(0).toString().trimmed();
        doDono = doDono || q.value(1).toInt() == 1;
    }
    if (nomes.isEmpty()) return r;
    const QString lista = nomes.join(QStringLiteral(" - "));
    r.aviso = QStringLiteral("Houve uma saída inesperada e alguns ítens não foram confirmados. A recuperação será automática através da "
                             "senha do(s) requisitante(s):      ") +
              lista;
    if (!doDono) r.semRecuperacao = QStringLiteral("Não houve recuperação de ítens. Somente com a senha de um dos requisitantes: ") + lista;
    return r;
}

QList<Currency> RateiaEmCentavos(Currency total, const QList<Currency>& pesos)
{
    QList<Currency> partes;
    Currency soma;
    for (Currency p : pesos) soma += p;
    if (pesos.isEmpty()) return partes;
    const int64_t alvo = ArredondaMoeda(total).centavos();
    // Weights that add up to zero would make the shares below divide by zero.
    if (soma.isZero()) {
        // Nothing to weigh by: the whole on the first part.
        partes.append(Currency::deCentavos(alvo));
        for (int i = 1; i < pesos.size(); ++i) partes.append(Currency());
        return partes;
    }
    // Largest remainders: every part cut to the cent, the cents left go to the largest cuts.
    QList<int64_t> centavos;
    QList<std::pair<long double, int>> restos;
    int64_t distribuido = 0;
    for (int i = 0; i < pesos.size(); ++i) {
        // Both raw values are on the same scale, which cancels out, so the result stays in cents.
        const long double exato = static_cast<long double>(alvo) * pesos[i].raw() / soma.raw();
        // Rounding down, not toward zero, keeps the remainder between 0 and 1 for a negative total
        // too, so the cents left are added in both cases. -10.00 over three equal weights is cut
        // to -334 three times, and two cents added back give -3.33, -3.33 and -3.34.
        const int64_t corte = static_cast<int64_t>(std::floor(exato));
        centavos << corte;
        distribuido += corte;
        restos.append({exato - corte, i});
    }
    // The sort is stable, so equal remainders favour the earlier weight and the same input gives
    // the same split.
    std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The cents left equal the sum of the remainders, each below 1, so they are fewer than the
    // parts and one pass is enough.
    for (int64_t k = 0; k < alvo - distribuido && k < restos.size(); ++k) ++centavos[restos[k].second];
    for (int64_t v : centavos) partes.append(Currency::deCentavos(v));
    return partes;
}

// Writes a row per component with the price of the kits spread by list value. Two kits at 90.00,
// made of 2 A at 30.00 and 1 B at 40.00, weigh 60 and 40, so 180.00 becomes 108.00 and 72.00: 4 A
// at 27.00 and 2 B at 36.00. With agrupado the rows are tied to a head the caller has stored;
// without it they are lines of their own. A product without components writes nothing.
void ExpandeKit(const ContextoRequisicao& c, int idKit, double quantidadeKit, Currency precoKit, int idSolicitante, bool agrupado)
{
    struct Componente {
        int id;
        double quantidade;
        QString descricao, codigo;
        Currency custo, preco;
    };
    QList<Componente> componentes;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT C.ID_COMPONENTE, C.QUANTIDADE, E.DESCRICAO, E.PRECOCUSTO, E.PRECOVENDA, "
                       "(SELECT MAX(CM.CODIGO) FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = C.ID_COMPONENTE "
                       "AND CM.CODTIPOCODIGOMERCADORIA = (SELECT VALOR FROM SP_PEGA_VALOR_PARAMETRO('ES_COD_PADRAO'))) "
                       "FROM EST_MERCADORIA_COMPONENTE C LEFT JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = C.ID_COMPONENTE "
                       "WHERE C.ID_MERCADORIA = ? ORDER BY C.CODCOMPONENTE"),
        {idKit});
    while (q.next())
        componentes.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toString(), q.value(5).toString().trimmed(),
                            MoedaDe(q.value(3)), MoedaDe(q.value(4))});
    if (componentes.isEmpty()) return;
    // Each component's share of the kits' price follows its sale value in the kit.
    QList<Currency> pesos;
    // The weights are those of one kit; the number of kits would multiply them alike and change no
    // share.
    for (const Componente& k : componentes) pesos << MoedaVezes(k.preco, k.quantidade);
    const QList<Currency> totais = RateiaEmCentavos(MoedaVezes(precoKit, quantidadeKit), pesos);
    const QString mascara = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto();
    Transacao t(dmSYS->SQLConn);
    for (int i = 0; i < componentes.size(); ++i) {
        const Componente& k = componentes[i];
        LinhaRequisicao l;
        l.idMercadoria = k.id;
        // The 0 and 9 places of the mask give the width: with six of them product 123 becomes
        // 000123. A longer number is not cut here, but escreveLinha keeps ten characters.
        l.codMerGrade = QString::number(k.id).rightJustified(mascara.count(QLatin1Char('0')) + mascara.count(QLatin1Char('9')), QLatin1Char('0'));
        l.mercadoria = k.descricao;
        l.codigoPadrao = k.codigo;
        l.quantidade = k.quantidade * quantidadeKit;
        l.custo = k.custo;
        // Derived from the share, so price times quantity need not give the share back exactly. A
        // quantity of zero gives price 0 instead of a division by zero.
        l.valor = l.quantidade > 0 ? Currency::deDouble(totais[i].toDouble() / l.quantidade) : Currency();
        l.precoBruto = k.preco;
        l.pvOriginal = k.preco;
        l.idSolicitante = idSolicitante;
        if (agrupado) {
            l.kit = QStringLiteral("I");
            l.idKit = idKit;
        } else if (c.idKit > 0) {
            // A line of its own still remembers the kit being worked on, but without the component
            // mark.
            l.idKit = c.idKit;
        }
        escreveLinha(c, l);
        // The share as spread, to the cent: the unit price is only its quotient.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO SET VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {moeda(totais[i], 2), l.id});
    }
    t.commit();
}

void RateiaPrecoKit(const ContextoRequisicao& c, int idKit, Currency precoKit)
{
    Transacao t(dmSYS->SQLConn);
    const QList<LinhaRequisicao> lista = LinhasRequisicao(c);
    QList<LinhaRequisicao> componentes;
    double quantidadeKit = 0;
    for (const LinhaRequisicao& l : lista) {
        if (l.kit == QLatin1String("I") && l.idKit == idKit) componentes << l;
        // The number of kits is read from the head row, so the head has to be stored before this
        // call. Without a head it stays 0 and the components would be priced at 0.
        if (l.kit == QLatin1String("S") && l.idMercadoria == idKit) quantidadeKit = l.quantidade;
    }
    if (componentes.isEmpty()) return;
    QList<Currency> pesos;
    for (const LinhaRequisicao& l : componentes) pesos << l.total;
    const QList<Currency> totais = RateiaEmCentavos(MoedaVezes(precoKit, quantidadeKit), pesos);
    for (int i = 0; i < componentes.size(); ++i) {
        LinhaRequisicao& l = componentes[i];
        l.valor = l.quantidade > 0 ? Currency::deDouble(totais[i].toDouble() / l.quantidade) : Currency();
        // This call sets the total to price times quantity, so the exact share has to be written
        // after it.
        escreveLinha(c, l);
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO SET VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {moeda(totais[i], 2), l.id});
    }
    t.commit();
}

// The reverse of RateiaPrecoKit: the components lead and the head takes their sum. Components of
// 54.00 and 46.00 under 2 kits give the head 100.00 and a unit price of 50.00. When the sum is
// zero the head row is deleted.
void RecalculaKit(const ContextoRequisicao& c, int idKit)
{
    Transacao t(dmSYS->SQLConn);
    const int dono = std::max(c.idRequisitante, 0);
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT SUM(VALORTOTAL) FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ? "
                                                "AND ID_REQUISITANTE = ? AND KIT = 'I' AND ID_KIT = ?"),
                                 {c.idMovimento, dono, idKit});
    const Currency soma = s.next() ? MoedaDe(s.value(0)) : Currency();
    if (soma.isZero()) {
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ? AND ID_REQUISITANTE = ? "
                                      "AND KIT = 'S' AND CODIGOMERCADORIA = ?"),
                       {c.idMovimento, dono, idKit});
    } else {
        // NULLIF turns a quantity of zero into NULL, so the unit price becomes NULL and the
        // statement does not fail on a division. The CAST gives the bound parameter a numeric type
        // with decimals.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO SET VALORTOTAL = ?, "
                                      "VALORMERCADORIA = CAST(? AS NUMERIC(15,5)) / NULLIF(QUANTIDADE, 0) "
                                      "WHERE ID_MOVIMENTO = ? AND ID_REQUISITANTE = ? AND KIT = 'S' AND CODIGOMERCADORIA = ?"),
                       {moeda(soma, 2), moeda(soma), c.idMovimento, dono, idKit});
    }
    t.commit();
}

// Counts what is on the note itself; goods waiting in the requisition list are not taken off.
double SaldoDevolucao(int idMovimento, int idMercadoria, int codGrade, int idKit)
{
    return resumoDaNota(idMovimento, idMercadoria, codGrade, idKit).saldo;
}

// True when at least one note without status 'E' names this one as its approval and none of those
// notes contains the product. If there is no such note the answer is false, since there is nothing
// to compare with.
bool ForaDoOrcamentoAprovado(int idMovimento, int idMercadoria)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*), SUM((SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "AND I.ID_MERCADORIA = ?)) FROM ENS_MOVIMENTO M WHERE M.ID_MOVIMENTOAPROVACAO = ? "
                                                "AND COALESCE(M.STATUS, '') <> 'E'"),
                                 {idMercadoria, idMovimento});
    return q.next() && q.value(0).toInt() > 0 && q.value(1).toInt() == 0;
}

namespace {

using Talvez = std::optional<ResultadoLinhaRequisicao>;

// A line being saved: what its checks read once, and what they learn on the way.
struct LinhaEmGravacao {
    // SalvaLinhaRequisicao fills this struct by position as far as prod, so the order of the
    // fields matters. The references must outlive it, and l is the caller's own line: a price or
    // quantity changed by a check is visible to the caller even when the save is refused.
    const ContextoRequisicao& c;
    EstadoRequisicao& e;
    LinhaRequisicao& l;
    const PerguntasRequisicao& p;
    Nota nota;
    Produto prod;
    // nova is fixed before the write, because storing the line gives it an id and a new line would
    // then look like an edited one.
    bool consignada = false, devolucaoNaNota = false, grades = false, nova = false;
    int notaConsignada = 0;
    // Read once the product is known to go in as a line of its own.
    Resumo resumo{};
    // outra points into this list, so the list must not change once outra is set.
    QList<LinhaRequisicao> lista{};
    const LinhaRequisicao* outra = nullptr;   // the list's other row of the product
    double naLista = 0;
    bool mesclada = false;                    // merged into the row already in the list
};

// The price (discount below the list price, a consignment return's last price), the product's
// classification letter, a kit that goes in as its components only, the grade. Gives the result
// when the save ends here.
Talvez confereProduto(LinhaEmGravacao& g)
{
    // Price comes first and grade last because a kit saved as its components leaves in between: it
    // needs its final price but no grade of its own.
    const ContextoRequisicao& c = g.c;
    LinhaRequisicao& l = g.l;
    const PerguntasRequisicao& p = g.p;
    const Produto& prod = g.prod;
    const double quantidadeKit = l.quantidade;
    // Discount below the list price: an inclusion's registered line (VE_DESCONTO_ITENS_VE 1, unless
    // the price field saves the line by itself), or any line (2). The answer may change the price.
    const int modoDesconto = PegaParametro(QStringLiteral("VE_DESCONTO_ITENS_VE")).Inteiro(0);
    if ((modoDesconto == 1 && !l.avulsa && !c.devolucao() && !PegaParametro(QStringLiteral("VE_REQ_AUTO_PRC")).Ligado()) ||
        modoDesconto == 2) {
        // Placed before the last-purchase price is copied in, so the discount is judged on the
        // price the line came with.
        if (!VerificaDescontoMaximo(l.idMercadoria, l.descontoMax.toDouble(), l.pvOriginal, l.valor, p.venda)) return silenciosa();
    }
    // A consignment return takes the price of the customer's last purchase (VE_PRC_DEV_ANT).
    if (g.consignada && c.devolucao() && !l.avulsa && g.nota.idCliFor > 0 && PegaParametro(QStringLiteral("VE_TIPONOTA_DEVOL")).Inteiro(0) > 0 &&
        PegaParametro(QStringLiteral("VE_PRC_DEV_ANT")).Ligado()) {
        const Currency ultimo = PrecoUltimaCompra(g.nota.idCliFor, l.idMercadoria);
        if (ultimo > Currency()) l.valor = ultimo;
    }

    // Classification letters that may be sold, and those sold only with a right.
    if (!l.avulsa && !prod.letra.isEmpty()) {
        const QString vendaveis = PegaParametro(QStringLiteral("ES_CLASSIFICACAO_F6")).Texto().trimmed();
        const QString comSenha = PegaParametro(QStringLiteral("VE_CLASSIF_SENHA")).Texto().trimmed();
        const QString invalida = QStringLiteral("Classificação da mercadoria inválida para venda!!!");
        // The letter is looked up among those that need a right; '*' is not a wildcard in that
        // list. In the list of sellable letters, an empty value or '*' lets every letter pass.
        const bool porSenha = comSenha != QLatin1String("*") && !comSenha.isEmpty() && comSenha.contains(prod.letra);
        // A letter that needs a right is not refused here even if it is missing from the sellable
        // ones, because the next test asks for the right. Items of type 'S' skip this list but not
        // that question.
        if (c.tipoItem != QLatin1String("S") && !vendaveis.isEmpty() && vendaveis != QLatin1String("*") && !vendaveis.contains(prod.letra) && !porSenha)
            return recusaLinha(invalida, false);
        if (porSenha && !p.venda.temDireito(QStringLiteral("Liberar venda de merc.com classificação bloqueada"))) return recusaLinha(invalida, false);
    }
    // A kit that goes in as its components only.
    if (!l.avulsa && g.nova && prod.kit && PegaParametro(QStringLiteral("ES_TRABALHA_KIT")).Ligado()) {
        // COMPORTAMENTO 'P' asks whether the kit stays grouped, and a missing callback counts as
        // no. Classification 3 with 'D' is not asked about.
        const bool soComponentes = (prod.codClassificacao == 3 && prod.comportamento == QLatin1String("D")) ||
                                   (prod.comportamento == QLatin1String("P") && !(p.kitAgrupado && p.kitAgrupado()));
        if (soComponentes) {
            ExpandeKit(c, l.idMercadoria, quantidadeKit, l.valor, l.idSolicitante, false);
            // The save ends here: the components are stored, the kit gets no row, and the checks
            // that follow are not run.
            return gravada();
        }
        // Marks the line as a head; SalvaLinhaRequisicao adds the components once the head is
        // stored.
        if (l.kit.isEmpty()) l.kit = QStringLiteral("S");
    }
    if (g.grades && !l.avulsa && l.codGrade <= 0) return recusaLinha(QStringLiteral("Grade obrigatória!!!"), false);
    return std::nullopt;
}

// Consignment limits: a return beyond what was not sold (released once by a right), a product the
// customer bought before, the maximum consigned quantity (the excess goes as sold, or the line is
// refused).
Talvez confereConsignacao(LinhaEmGravacao& g)
{
    const ContextoRequisicao& c = g.c;
    EstadoRequisicao& e = g.e;
    LinhaRequisicao& l = g.l;
    const PerguntasRequisicao& p = g.p;
    const Nota& nota = g.nota;
    const Produto& prod = g.prod;
    const Resumo& resumo = g.resumo;
    const LinhaRequisicao* outra = g.outra;
    const double naLista = g.naLista;
    const int notaConsignada = g.notaConsignada;
    // Consignment return limit: what is counted as sold cannot come back (released once by a right).
    if (c.testaCredito && g.consignada && !g.devolucaoNaNota && c.devolucao() && l.quantidade > 0 && !l.avulsa) {
        // With 10 out, 4 of them sold and nothing listed, a return of 7 leaves 3, which is below
        // the 4 sold. The message then allows 7 - (4 - 3) = 6.
        const double resta = resumo.saldo - l.quantidade - naLista;
        // The release serves one check: it is read here and cleared in the next statement. It
        // lifts the sold quantity alone, so returning more than is out still fails.
        const double vendida = e.liberaDevolucao ? 0 : resumo.vendida;
        e.liberaDevolucao = false;
        if (resta < vendida) {
            p.venda.avisa(QStringLiteral("Devolução ultrapassou o limite máximo permitido!\r\rQuantidade Máxima a ser devolvida: ") +
                          QString::number(l.quantidade - (vendida - resta), 'f', 0));
            // This attempt ends even when the right is given; the flag lets the next attempt pass.
            if (p.venda.temDireito(QStringLiteral("Liberar Venda ou Devolução Bloqueada"))) e.liberaDevolucao = true;
            return silenciosa();
        }
    }
    // Already bought: a consignment inclusion of a product the registered customer bought before.
    if (c.testaCredito && notaConsignada > 0 && nota.codTipoNota == notaConsignada && !c.devolucao() && !l.avulsa &&
        nota.clienteCadastrado && nota.idCliFor > 0 && PegaParametro(QStringLiteral("VE_TESTAR_JAFOI")).Ligado() &&
        ComprouAntes(nota.idCliFor, l.idMercadoria) &&
        !(p.jaComprado && p.jaComprado(nota.idCliFor, l.idMercadoria, l.mercadoria.isEmpty() ? prod.descricao : l.mercadoria)))
        return silenciosa();
    // Maximum consigned quantity: the excess goes as sold, or the line is refused.
    if (!e.vendaGarantida && g.consignada && nota.codTipoNota == notaConsignada && notaConsignada > 0 && l.quantidade > 0 &&
        !c.devolucao() && prod.maxConsignacao > 0) {
        // With a maximum of 10, 8 already out, 2 of them sold and 6 typed, 14 - 2 - 10 leaves an
        // excess of 2. The list's other row counts on both sides, as goods out and as goods sold.
        const double excesso = (resumo.saldo + l.quantidade + naLista) - (resumo.vendida + (outra ? outra->qtVendida : 0)) - prod.maxConsignacao;
        if (excesso > 0) {
            l.qtVendida = excesso;
            // If the user declines, or there is no callback to ask, the sold quantity returns to 0
            // and the line is refused.
            if (!(p.maximoConsignacao && p.maximoConsignacao(excesso))) l.qtVendida = 0;
            if (l.qtVendida <= 0) return silenciosa();
        }
    }
    return std::nullopt;
}

// A repeated entry merged into the row already in the list.
void mescla(LinhaEmGravacao& g)
{
    // Takes the stored row as the base, so its id, price and texts stay and the typed line adds
    // its quantities. With 3 in the row and 2 typed the result is 5, and 3 is kept as the previous
    // quantity. It must run before confereGravacao, whose tests look at the merged quantity.
    const ContextoRequisicao& c = g.c;
    LinhaRequisicao& l = g.l;
    if (!((c.devolucao() || PegaParametro(QStringLiteral("VE_REQ_ACEITA_AGRU")).Ligado()) && PegaParametro(QStringLiteral("VE_REQ_ACEITA_REP")).Ligado() &&
          !l.avulsa && g.nova))
        return;
    for (const LinhaRequisicao& r : g.lista) {
        // The kit mark and the kit have to match as well, so a product sold alone is not added to
        // the same product inside a kit.
        if (r.idMercadoria != l.idMercadoria || r.kit != l.kit || r.idKit != l.idKit || (g.grades && r.codGrade != l.codGrade)) continue;
        LinhaRequisicao m = r;
        m.quantidadeAnterior = r.quantidade;
        m.qtVendidaAnterior = r.qtVendida;
        m.quantidade = r.quantidade + l.quantidade;
        m.qtVendida = r.qtVendida + l.qtVendida;
        // The row read from the list does not carry this link, so it has to be copied from the
        // typed line before that is replaced.
        m.codItemReq = l.codItemReq;
        l = m;
        // Tells the later checks that the list's quantity is already part of l and must not be
        // added again.
        g.mesclada = true;
        return;
    }
}

// The customer's credit, the required fields, what a return can take back, a price below cost and
// the grade's stock.
Talvez confereGravacao(LinhaEmGravacao& g)
{
    const ContextoRequisicao& c = g.c;
    EstadoRequisicao& e = g.e;
    LinhaRequisicao& l = g.l;
    const PerguntasRequisicao& p = g.p;
    const Nota& nota = g.nota;
    const Produto& prod = g.prod;
    const bool grades = g.grades, mesclada = g.mesclada, consignada = g.consignada, devolucaoNaNota = g.devolucaoNaNota;
    const int notaConsignada = g.notaConsignada;
    const double naLista = g.naLista;
    // The customer's credit limit (inclusions), with the guaranteed sale of a consignment.
    const int naoTestar = PegaParametro(QStringLiteral("VE_NOTA_NAOTESTAR")).Inteiro();
    // testaLimiteCredito stands last in the condition because it may question the user and change
    // e; it is reached only when the other tests say that credit applies.
    if (c.testaCredito && (naoTestar <= 0 || nota.codTipoNota != naoTestar) && PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado() &&
        !c.devolucao() && !testaLimiteCredito(c, e, nota, l, p))
        return silenciosa();
    // Has to follow the credit test, which may have set vendaGarantida for this very line.
    if (consignada && e.vendaGarantida) l.qtVendida = l.quantidade;
    // A quantity of 0 has already ended the save without a message, so as far as the quantity goes
    // this refusal concerns negative values.
    if (l.quantidade <= 0 || (l.avulsa && l.mercadoria.trimmed().isEmpty()))
        return recusaLinha(QStringLiteral("Todos os campos são obrigatórios!"));
    if (c.notaServico && l.idSolicitante <= 0) return recusaLinha(QStringLiteral("Solicitante obrigatório!"));
    // A merged line is no longer a repetition and an edited one already has its own row, so both
    // pass.
    if (g.nova && !mesclada && g.outra && !PegaParametro(QStringLiteral("VE_REQ_ACEITA_REP")).Ligado()) return recusaLinha(QStringLiteral("Mercadoria já lançada!"));
    // What a return can take back.
    if (c.devolucao() && !l.avulsa && !devolucaoNaNota) {
        // Read again for the grade of this line, because g.resumo covers the product in all its
        // grades.
        const double saldo = resumoDaNota(c.idMovimento, l.idMercadoria, grades ? l.codGrade : 0, c.idKit).saldo;
        // With 10 to return, 4 listed and 7 typed, 11 are asked for and the message allows 6. A
        // merged line already contains the 4.
        const double pedida = l.quantidade + (mesclada ? 0 : naLista);
        if (saldo < pedida) {
            QString m = QStringLiteral("Não há Saldo desta Mercadoria para Devolução ou \rela não foi lançada!\r\r");
            if (c.idKit > 0) m += QStringLiteral("Verifique se ela pertence ao kit: ") + leProduto(c.idKit).descricao + QStringLiteral("\r\r");
            return recusaLinha(m + QStringLiteral("Saldo Máximo para devolução: ") + QString::number(std::max(saldo - (mesclada ? 0 : naLista), 0.0), 'f', 0));
        }
    }
    if (c.devolucao() && !l.avulsa && devolucaoNaNota && consignada && PegaParametro(QStringLiteral("VE_DEV_TESTEATIVA")).Ligado() && notaConsignada > 0) {
        // Looks for another open note of the consignment type, of the same customer, that holds
        // the product. Notes with status 'E' do not count, nor do item rows with a negative
        // quantity, which are returns.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 SUM(I.QUANTIDADE) FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M "
                                                    "ON M.ID_MOVIMENTO = I.ID_MOVIMENTO WHERE M.DTFECHAMENTO IS NULL AND M.ID_CLIFOR = ? "
                                                    "AND I.ID_MERCADORIA = ? AND I.ID_MOVIMENTO <> ? AND M.CODTIPONOTA = ? "
                                                    "AND COALESCE(M.STATUS, '') <> 'E' AND I.QUANTIDADE > 0 GROUP BY I.ID_MOVIMENTO"),
                                     {nota.idCliFor, l.idMercadoria, c.idMovimento, notaConsignada});
        if (q.next() && q.value(0).toDouble() > 0)
            return recusaLinha(QStringLiteral("Devolução não permitida!\r\rExiste nota consignada em aberto para este produto!"));
    }
    // Below cost.
    if (!l.avulsa && prod.custo > Currency() && prod.custo > ArredondaMoeda(l.valor)) {
        if (c.tipoItem == QLatin1String("S") && PegaParametro(QStringLiteral("VE_CHECARPRECO_MC")).Ligado())
            return recusaLinha(QStringLiteral("Preço menor que o preço de custo da mercadoria!"));
        QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT TIPOPRECO FROM GER_TIPONOTA WHERE CODTIPONOTA = ?"), {nota.codTipoNota});
        // A note type whose TIPOPRECO is 'Z' is exempt from this test. The stricter refusal for
        // items of type 'S' comes first and does not look at the note type.
        const bool custoZ = t.next() && t.value(0).toString().trimmed() == QLatin1String("Z");
        if (!custoZ && !PegaParametro(QStringLiteral("VE_VEN_ABAIXO_PC")).Ligado()) return recusaLinha(QStringLiteral("Preço de venda incompatível com o custo!"));
    }
    // Stock of the grade (inclusions of registered goods).
    if (!c.devolucao() && !l.avulsa) {
        VerificaSaldoGrade(l.idMercadoria, grades ? l.codGrade : 1, QStringLiteral("VE"), l.quantidade, mesclada ? l.quantidadeAnterior : 0);
        // The answer comes through shared state and not as a return value: -1 in the tag means
        // refusal. It is set back to 0 so that the next save does not take this answer for its
        // own.
        if (dmEST->qrySaldoGradeTag == -1) {
            dmEST->qrySaldoGradeTag = 0;
            return silenciosa();
        }
    }
    return std::nullopt;
}

// The line as stored: the product's data it lacks, its kit, the exchange deadline, the vehicle data.
void completaLinha(LinhaEmGravacao& g)
{
    const ContextoRequisicao& c = g.c;
    LinhaRequisicao& l = g.l;
    const Produto& prod = g.prod;
    // Fills gaps only; what the user typed or an earlier step set stays. It runs after the checks,
    // so a refused line does not reach the question for additional data.
    if (!l.avulsa) {
        if (l.codigoPadrao.isEmpty()) l.codigoPadrao = prod.codigoPadrao;
        if (l.mercadoria.isEmpty()) l.mercadoria = prod.descricao;
        if (l.custo.isZero()) l.custo = prod.custo;
        if (l.descontoMax.isZero()) l.descontoMax = prod.descontoMax;
        if (l.comportamento.isEmpty()) l.comportamento = prod.comportamento;
    } else if (l.codigoPadrao.isEmpty()) {
        l.codigoPadrao = QStringLiteral("SEM CADASTRO");
    }
    // A line typed while working on a kit belongs to that kit, unless it already carries a kit or
    // a kit mark.
    if (c.idKit > 0 && l.idKit <= 0 && l.kit.isEmpty()) l.idKit = c.idKit;
    if (!l.avulsa && MostraUltimoLancamento(c, g.nota.codTipoNota)) l.prazo = PrazoDaTroca(c.idMovimento, l.idMercadoria);
    if (!l.avulsa && g.p.dadosAdicionais && prod.codClassificacao1 > 0 &&
        prod.codClassificacao1 == PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro())
        g.p.dadosAdicionais(l);
}

} // namespace

// The stages run in a fixed order: product and price, consignment limits, merge, credit and stock,
// completion, write. A stage that ends the save returns a result, and an empty optional means go
// on. The caller has to keep e from line to line of a requisition, because it carries the releases
// already given, and cannot count on l being unchanged after a refusal.
ResultadoLinhaRequisicao SalvaLinhaRequisicao(const ContextoRequisicao& c, EstadoRequisicao& e, LinhaRequisicao& l, const PerguntasRequisicao& p)
{
    // An incomplete line ends the save without a message.
    if (l.quantidade == 0 || (!l.avulsa && l.idMercadoria <= 0)) return silenciosa();
    // A walk-in line has no product to read and gets an empty Produto.
    LinhaEmGravacao g{c, e, l, p, leNota(c.idMovimento), l.avulsa ? Produto{} : leProduto(l.idMercadoria)};
    if (!l.avulsa && !g.prod.existe) return recusaLinha(QStringLiteral("Mercadoria não cadastrada!"));
    g.consignada = RamoConsignado();
    g.devolucaoNaNota = NotaDeDevolucao(g.nota.codTipoNota);
    g.grades = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    g.notaConsignada = PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro();
    g.nova = l.id <= 0;
    if (const Talvez r = confereProduto(g)) return *r;

    // Summed over the grades, because the consignment limits apply to the product as a whole.
    g.resumo = l.avulsa ? Resumo{} : resumoDaNota(c.idMovimento, l.idMercadoria, 0, c.idKit);
    g.lista = LinhasRequisicao(c);
    g.outra = l.avulsa ? nullptr : outraDoProduto(g.lista, l, g.grades);
    g.naLista = g.outra ? g.outra->quantidade : 0;
    if (const Talvez r = confereConsignacao(g)) return *r;
    mescla(g);
    if (const Talvez r = confereGravacao(g)) return *r;
    completaLinha(g);

    // A new head gets its components created, while an edited one has its price spread over those
    // it already has.
    const bool kitNovo = l.kit == QLatin1String("S") && g.nova && !g.mesclada;
    const bool kitMudou = l.kit == QLatin1String("S") && !g.nova && !g.mesclada;
    {
        // The block closes this transaction before the kit functions below open their own.
        Transacao t(dmSYS->SQLConn);
        escreveLinha(c, l);
        // The pending part the line serves: its line, product and quantity (whole units).
        if (l.codItemReq > 0 && !l.avulsa)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO2 SET ID_ITENSMOVIMENTO = ?, ID_MERCADORIA_LANC = ?, QUANTIDADE_LANC = ? "
                                          "WHERE CODITEMREQ = ? AND ID_MOVIMENTO = ? AND STATUS = 'P'"),
                           {l.id, l.idMercadoria, int(l.quantidade), l.codItemReq, c.idMovimento});
        t.commit();
    }
    // The part is linked by now; clearing the number keeps a second save of the same object from
    // linking it again.
    l.codItemReq = 0;
    // The kit steps work on rows in the database, so the line itself must be stored first.
    if (l.kit == QLatin1String("I") && l.idKit > 0) RecalculaKit(c, l.idKit);
    if (kitNovo) ExpandeKit(c, l.idMercadoria, l.quantidade, l.valor, l.idSolicitante, true);
    if (kitMudou) RateiaPrecoKit(c, l.idMercadoria, l.valor);
    return gravada();
}

// Fills the list with a return line for what is still out, per product and grade, at the average
// price. With 3 out at 10.00 and 1 at 12.00 the line is 4 at 42.00 / 4 = 10.50. Kit heads are left
// out, and a kit in the context narrows the selection to that kit. The lines do not pass through
// SalvaLinhaRequisicao and wait in the list for ConfirmaRequisicao.
void DevolveTudo(const ContextoRequisicao& c)
{
    QString sql = QStringLiteral(
        "SELECT I.CODIGOMERCADORIA, MAX(I.MERCADORIA), MAX(I.CODIGO_PADRAO), I.CODGRADE, MAX(I.GRADE), SUM(I.SAIDA - I.ENTRADA), "
        "CAST(CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(12,2)) / SUM(I.SAIDA - I.ENTRADA) AS NUMERIC(12,2)), "
        "MAX(I.VALORCUSTO) FROM VW_ITENS_VENDA I WHERE I.ID_MOVIMENTO = ? AND COALESCE(I.KIT, '') <> 'S' AND I.TIPO = ?");
    QVariantList v{c.idMovimento, c.tipoItem};
    if (c.idKit > 0) {
        sql += QStringLiteral(" AND I.ID_KIT = ?");
        v << c.idKit;
    }
    sql += QStringLiteral(" GROUP BY I.CODIGOMERCADORIA, I.CODGRADE HAVING SUM(I.SAIDA - I.ENTRADA) > 0 ORDER BY 2");
    QSqlQuery q = dmSYS->Executa(sql, v);
    Transacao t(dmSYS->SQLConn);
    while (q.next()) {
        LinhaRequisicao l;
        l.idMercadoria = q.value(0).toInt();
        // Goods without a product code are walk-in goods; the grouping brings them back as one
        // line per grade.
        l.avulsa = l.idMercadoria <= 0;
        l.mercadoria = q.value(1).toString();
        l.codigoPadrao = q.value(2).toString().trimmed();
        l.codGrade = q.value(3).toInt();
        l.grade = q.value(4).toString().trimmed();
        l.quantidade = q.value(5).toDouble();
        l.valor = MoedaDe(q.value(6));
        l.custo = MoedaDe(q.value(7));
        if (c.idKit > 0) l.idKit = c.idKit;
        escreveLinha(c, l);
    }
    t.commit();
}

namespace {

// One item line of a confirmed requisition.
struct Parte {
    // Quantity and total are positive even for a return; gravaParte applies the sign.
    double quantidade = 0;
    Currency valor;
    Currency total;
    int idVendedor = 0, idRequisitante = 0;
};

// The earlier sales a return is charged back at (by price, highest first; or by seller and price).
struct Anterior {
    // Stays 0 when the sales are gathered by price alone.
    int idVendedor = 0;
    Currency valor;
    double saldo = 0;
};

// What the note holds, read once for a confirmation: per product, grade, seller, kit and price.
struct SaldoNota {
    int idMercadoria = 0, codGrade = 0, idVendedor = 0, idKit = 0;
    Currency valor;
    double saldo = 0;
};
// Returned goods are stored with a negative quantity, so the sum is what is left at that price.
// Walk-in items have no product and are left out. The balance check and the spreading of a return
// both use this one reading and so judge by the same figures.
QList<SaldoNota> saldosDaNota(int idMovimento)
{
    QList<SaldoNota> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA, COALESCE(CODGRADE, 0), COALESCE(ID_VENDEDOR, 0), COALESCE(ID_KIT, 0), "
                                                "VALORMERCADORIA, SUM(QUANTIDADE) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                "AND ID_MERCADORIA IS NOT NULL AND (TIPO IN ('M', 'A', 'S', 'V') OR TIPO IS NULL) "
                                                "GROUP BY 1, 2, 3, 4, 5"),
                                 {idMovimento});
    while (q.next()) r.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), MoedaDe(q.value(4)), q.value(5).toDouble()});
    return r;
}

// A grade or kit of 0 matches everything, so the result is then the sum over the grades or the
// kits.
double saldoDe(const QList<SaldoNota>& saldos, int idMercadoria, int codGrade, int idKit)
{
    double t = 0;
    for (const SaldoNota& s : saldos)
        if (s.idMercadoria == idMercadoria && (codGrade <= 0 || s.codGrade == codGrade) && (idKit <= 0 || s.idKit == idKit)) t += s.saldo;
    return t;
}

// The earlier sales of a product a return is charged back at: by price, highest first; or by seller
// and price.
QList<Anterior> vendasAnteriores(const QList<SaldoNota>& saldos, int idMercadoria, bool porVendedor)
{
    // Rows at the same price are added together whatever their grade or kit, and also whatever
    // their seller unless porVendedor is set. With 3 sold at 12.00 and 5 at 10.00, a return of 4
    // takes 3 at 12.00 and then 1 at 10.00.
    QList<Anterior> r;
    for (const SaldoNota& s : saldos) {
        if (s.idMercadoria != idMercadoria) continue;
        const int vendedor = porVendedor ? s.idVendedor : 0;
        auto it = std::find_if(r.begin(), r.end(), [&](const Anterior& a) { return a.idVendedor == vendedor && a.valor == s.valor; });
        if (it == r.end())
            r.append({vendedor, s.valor, s.saldo});
        else
            it->saldo += s.saldo;
    }
    // Sales already returned in full come to zero; the tolerance also removes what floating-point
    // sums leave behind.
    r.erase(std::remove_if(r.begin(), r.end(), [](const Anterior& a) { return a.saldo <= 1e-9; }), r.end());
    std::stable_sort(r.begin(), r.end(), [porVendedor](const Anterior& a, const Anterior& b) {
        return porVendedor ? (a.idVendedor != b.idVendedor ? a.idVendedor < b.idVendedor : a.valor > b.valor) : a.valor > b.valor;
    });
    return r;
}

QString textoSemSaldo(const QString& mercadoria, double saldo)
{
    return QStringLiteral("Não há Saldo desta Mercadoria para Devolução ou \rela não foi lançada!\r\r") + mercadoria.trimmed() +
           QStringLiteral("\rSaldo Máximo para devolução: ") + QString::number(std::max(saldo, 0.0), 'f', 0);
}

// The note's totals after its lines changed (goods, item discounts, the discount kept at its
// percentage, the note value), inside the confirmation.
void atualizaNota(int idMovimento, bool consignada)
{
    // Has to run after the item rows are written, because it starts from their sums. The note
    // value is goods less discount plus surcharge: 200.00 with 20.00 off and 5.00 added gives
    // 185.00. A service order adds its service and external values less its own discount.
    const TdmENS::SomaItens s = dmENS->qrySomaItens(idMovimento);
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT M.VALORDESCONTO, M.DESCONTOPERCENTUAL, M.VALORACRESCIMO, M.CODTIPONOTA, "
                                                "OS.ID_MOVIMENTO, OS.VALORSERVICO, OS.VALOREXTERNO, OS.VALORDESCONTOSERVICO "
                                                "FROM ENS_MOVIMENTO M LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!m.next()) return;
    Currency desconto = MoedaDe(m.value(0));
    double percentual = m.value(1).toDouble();
    const int tipo = m.value(3).toInt();
    // With VE_DESC_MERC_AVULSA on, zero is handed to the discount calculation in place of the
    // walk-in total.
    const Currency avulsa = PegaParametro(QStringLiteral("VE_DESC_MERC_AVULSA")).Ligado() ? Currency() : s.totalAvulsa;
    if (consignada) {
        // The automatic discount stays off for the two note types named by these parameters.
        const bool automatico = PegaParametro(QStringLiteral("VE_DESCONTO_AUTO")).Ligado() &&
                                !PegaParametro(QStringLiteral("VE_NOTA_NAODESC1")).Igual(tipo) && !PegaParametro(QStringLiteral("VE_NOTA_NAODESC2")).Igual(tipo);
        const DescontoConsignacao d = CalculaDescontoConsignacao(idMovimento, automatico);
        // In a consignment business the amount is computed anew and the percentage follows from
        // it. In the other branch it is the reverse: the stored percentage gives the new amount.
        desconto = ArredondaMoeda(d.total());
        // The accessories' total and discount follow on the note's consignment row.
        if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_MOVIMENTO_CONSIGNACAO WHERE ID_MOVIMENTO = ?"), {idMovimento}).next())
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CONSIGNACAO (ID_MOVIMENTO) VALUES (?)"), {idMovimento});
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_CONSIGNACAO SET VALORACESSORIO = ?, DESCONTOACESSORIO = ? WHERE ID_MOVIMENTO = ?"),
                       {moeda(ArredondaMoeda(d.vendaA), 2), moeda(ArredondaMoeda(d.descA), 2), idMovimento});
        if (desconto > Currency() && s.totalProduto > Currency()) percentual = PercentualDoDesconto(s.totalProduto, Currency(), desconto);
    } else if (desconto > Currency()) {
        // Reached only if the note already had a discount; a note without one keeps zero, whatever
        // percentage is stored.
        desconto = DescontoDoPercentual(s.totalProduto, avulsa, percentual);
    }
    // With no goods left there is nothing to discount, and an amount kept from before could push
    // the note value below zero.
    if (s.totalProduto.isZero()) {
        desconto = Currency();
        percentual = 0;
    }
    Currency total = s.totalProduto - desconto + MoedaDe(m.value(2));
    // A service order row is not enough by itself; the note's type has to be a service type too.
    const bool servico = !m.value(4).isNull() && NotaPrestacaoServico(tipo);
    if (servico) {
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET VALORCONSUMO = ? WHERE ID_MOVIMENTO = ?"), {moeda(s.totalConsumo, 2), idMovimento});
        if (!m.value(5).isNull()) total += MoedaDe(m.value(5)) + MoedaDe(m.value(6)) - MoedaDe(m.value(7));
    }
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ?, VALORDESCONTOITEM = ?, VALORDESCONTO = ?, "
                                  "DESCONTOPERCENTUAL = ?, VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
                   {moeda(s.totalProduto, 2), moeda(s.totalDescontoItem, 2), moeda(desconto, 2), QString::number(percentual, 'f', 6),
                    moeda(total, 2), idMovimento});
}

// The note's header values as the audit shows them (money with 2 places, the percentage with 2).
QStringList valoresAuditadosRequisicao(int idMovimento, const QStringList& campos)
{
    // The names become part of the SQL text, so campos takes fixed column names. Values come back
    // in the same order, which lets ConfirmaRequisicao compare two readings by index.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT %1 FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?").arg(campos.join(QStringLiteral(", "))),
                                 {idMovimento});
    QStringList r;
    if (!q.next()) return r;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < campos.size(); ++i) r << br.toString(q.value(i).toDouble(), 'f', 2);
    return r;
}

} // namespace

namespace {

// A return asking more of a product (and grade) than the note holds now: the refusal's text (empty
// when every product is there).
QString faltaSaldo(const QList<LinhaRequisicao>& lista, const QList<SaldoNota>& saldos, bool gradeNaLinha, int idKit)
{
    // The list is added up first, because two lines of a product may each fit and together ask too
    // much: with 5 held, lines of 3 and 4 ask for 7. Kit heads are skipped, as the goods are in
    // their components.
    QHash<QPair<int, int>, double> pedido;
    QHash<QPair<int, int>, QString> nomes;
    for (const LinhaRequisicao& l : lista) {
        if (l.avulsa || l.idMercadoria <= 0 || l.kit == QLatin1String("S")) continue;
        // Without a grade on the line the key holds 0, which saldoDe reads as no restriction by
        // grade.
        const QPair<int, int> chave{l.idMercadoria, gradeNaLinha ? l.codGrade : 0};
        pedido[chave] += l.quantidade;
        nomes[chave] = l.mercadoria;
    }
    for (auto it = pedido.cbegin(); it != pedido.cend(); ++it) {
        const double saldo = saldoDe(saldos, it.key().first, it.key().second, idKit);
        // The tolerance keeps a floating-point remainder from refusing a return of exactly what is
        // held.
        if (saldo + 1e-9 < it.value()) return textoSemSaldo(nomes.value(it.key()), saldo);
    }
    return {};
}

// What a confirmation writes every line with.
struct EscritaRequisicao {
    // Held by reference, so the context must live at least as long as this object.
    const ContextoRequisicao& c;
    int numero = 0;
    QDate data{};
    QTime hora{};
    int sinal = 1;                  // -1 for a return
    bool gradeNaLinha = false;
    QString tipoRegistrado{}, tipoAvulso{};
    int ccAvulsa = 0, pcAvulsa = 0;
    // The procedures of the products listed (code, order), scheduled with an inclusion, dropped with a return.
    QHash<int, QList<QPair<int, int>>> procedimentos{};
};

// One part of a line as the note's goods line `idItem`, with its product's procedures or its
// walk-in row.
void gravaParte(const EscritaRequisicao& w, const LinhaRequisicao& l, const Parte& p, int idItem)
{
    // A return of 2 at 10.00 is stored with quantity -2 and total -20.00 while the unit price
    // stays positive, so sums over the note's items give what is left.
    const ContextoRequisicao& c = w.c;
    const int sinal = w.sinal;
    const bool registrada = !l.avulsa && l.idMercadoria > 0;
    // Of the kit marks only 'S' reaches the note; a component is known there by its ID_KIT alone.
    // CODREQUISICAO ties together the items written by one confirmation.
    dmSYS->Executa(
        QStringLiteral("UPDATE OR INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, TIPO, ID_MERCADORIA, QUANTIDADE, "
                       "VALORMERCADORIA, VALORTOTAL, PRECOBRUTO, PVORIGINAL, VALORCUSTO, LARGURA, COMPRIMENTO, QT_VENDIDA, "
                       "ID_SOLICITANTE, ID_REQUISITANTE, ID_VENDEDOR, ID_MOVIMENTOORIGEM, ID_KIT, KIT, CODGRADE, DESISTENCIA, "
                       "PLACA, RENAVAM, CODCIDADE, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, CODREQUISICAO) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                       "MATCHING (ID_ITENSMOVIMENTO)"),
        {idItem, c.idMovimento, registrada ? w.tipoRegistrado : w.tipoAvulso, inteiroOuNulo(registrada ? l.idMercadoria : 0),
         numero(sinal * p.quantidade), moeda(p.valor), moeda(sinal < 0 ? -p.total : p.total, 2), moeda(l.precoBruto),
         moeda(l.pvOriginal), moeda(l.custo), l.largura.isNull() ? QVariant() : l.largura,
         l.comprimento.isNull() ? QVariant() : l.comprimento, numero(l.qtVendida), inteiroOuNulo(l.idSolicitante),
         inteiroOuNulo(p.idRequisitante), inteiroOuNulo(p.idVendedor), inteiroOuNulo(l.idMovimentoOrigem),
         inteiroOuNulo(l.idKit), l.kit == QLatin1String("S") ? QVariant(QStringLiteral("S")) : textoOuNulo(QString()),
         inteiroOuNulo(w.gradeNaLinha ? l.codGrade : 0),
         c.operacao == OperacaoRequisicao::Desistencia ? QVariant(QStringLiteral("S")) : textoOuNulo(QString()),
         textoOuNulo(l.placa), textoOuNulo(l.renavam), inteiroOuNulo(l.codCidade), w.data, w.data, w.hora, w.numero});
    // The product's procedures: scheduled with an inclusion, dropped with a return.
    if (registrada) {
        // A product without procedures gives an empty list here and the loop does nothing.
        for (const QPair<int, int>& pr : w.procedimentos.value(l.idMercadoria)) {
            if (sinal > 0)
                dmSYS->Executa(QStringLiteral("INSERT INTO PRO_PROCEDIMENTO (ID_PROCEDIMENTO, ID_MOVIMENTO, ID_MERCADORIA, "
                                              "CODPROCEDIMENTO, ID_ORDEM) VALUES (?, ?, ?, ?, ?)"),
                               {dmSYS->NovoCodigo(QStringLiteral("ID_PROCEDIMENTO")), c.idMovimento, l.idMercadoria, pr.first,
                                pr.second});
            else
                dmSYS->Executa(QStringLiteral("UPDATE PRO_PROCEDIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ? AND "
                                              "ID_MERCADORIA = ? AND CODPROCEDIMENTO = ?"),
                               {c.idMovimento, l.idMercadoria, pr.first});
        }
    } else if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_MERCADORIAAVULSA WHERE ID_MOVIMENTO = ? AND ID_ITENSMOVIMENTO = ?"),
                               {c.idMovimento, idItem})
                    .next()) {
        // Reached only when the SELECT above found no row for this item, so an item does not get a
        // second one.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, "
                                      "DESCRICAO, CODCENTROCUSTO, CODPLANOCONTA, NOTA, ID_CLIFOR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {dmSYS->NovoCodigo(QStringLiteral("ID_MERCADORIAAVULSA")), idItem, c.idMovimento, l.mercadoria.left(50),
                        inteiroOuNulo(w.ccAvulsa), inteiroOuNulo(w.pcAvulsa), textoOuNulo(l.notaAvulsa), inteiroOuNulo(l.idCliForAvulsa)});
    }
}

} // namespace

// Holds the note, checks a return against what the note has, writes the lines as items while
// emptying the list, then updates totals, audit and balances before the commit. The result, the
// transaction and the working data are created inside the lambda, so a further run starts afresh.
// An empty list returns the untouched result, with no refusal set.
ResultadoRequisicao ConfirmaRequisicao(const ContextoRequisicao& c, const EstadoRequisicao& estado)
{
    return ComNovaTentativa([&]() -> ResultadoRequisicao {
        ResultadoRequisicao r;
        Transacao t(dmSYS->SQLConn);
        // The note held for the rest of the transaction: returns of two workstations follow one another.
        if (dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTO = ID_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {c.idMovimento})
                .numRowsAffected() != 1) {
            // The update sets ID_MOVIMENTO to itself and so changes no data, but its row count
            // shows whether the note exists.
            r.recusa = recusa(QStringLiteral("Nota não encontrada!"));
            return r;
        }
        const QList<LinhaRequisicao> lista = LinhasRequisicao(c);
        if (lista.isEmpty()) return r;
        const Nota nota = leNota(c.idMovimento);
        const bool consignada = RamoConsignado();
        const bool devolucaoNaNota = NotaDeDevolucao(nota.codTipoNota);
        // A return on an ordinary note has earlier sales to be charged back to. On a note whose
        // type is itself a return there are none to look for, and the line goes in as typed.
        const bool espalha = c.devolucao() && !devolucaoNaNota;
        // Consignment spreads a return by price; another business spreads it by seller when
        // VE_DEVOL_VEN_ORIG is on. With neither, the line goes in as one part at its typed price.
        const bool porVendedor = espalha && !consignada && PegaParametro(QStringLiteral("VE_DEVOL_VEN_ORIG")).Ligado();
        const bool porPreco = espalha && consignada;
        const bool gradeNaLinha = PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado() || PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
        const int sinal = c.devolucao() ? -1 : 1;

        // A return never takes back more than the note holds now (another workstation may have
        // taken some back since the lines were typed).
        const QList<SaldoNota> saldos = espalha ? saldosDaNota(c.idMovimento) : QList<SaldoNota>();
        if (espalha) {
            const QString falta = faltaSaldo(lista, saldos, gradeNaLinha, c.idKit);
            if (!falta.isEmpty()) {
                r.recusa = recusa(falta);
                return r;
            }
        }
        // Taken after the refusals above, so those do not use up a number.
        r.numero = dmSYS->NovoCodigo(QStringLiteral("CODREQUISICAO"));
        EscritaRequisicao w{c};
        w.numero = r.numero;
        w.data = DataServidor();
        w.hora = HoraServidor();
        w.sinal = sinal;
        w.gradeNaLinha = gradeNaLinha;
        // Registered goods become 'M' and walk-in goods 'A'; for item type 'S' they become 'S' and
        // 'V'. saldosDaNota filters on the same four letters.
        w.tipoRegistrado = c.tipoItem == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("M");
        w.tipoAvulso = c.tipoItem == QLatin1String("S") ? QStringLiteral("V") : QStringLiteral("A");
        w.ccAvulsa = PegaParametro(QStringLiteral("VE_CC_MERC_AVULSA")).Inteiro();
        w.pcAvulsa = PegaParametro(QStringLiteral("VE_PC_MERC_AVULSA")).Inteiro();
        {
            // Has to run before the loop below, since the subquery finds the products through the
            // list rows that the loop deletes.
            QSqlQuery pr = dmSYS->Executa(QStringLiteral("SELECT P.ID_MERCADORIA, P.CODPROCEDIMENTO, P.ID_ORDEM FROM EST_MERCADORIA_PROCEDIMENTO P "
                                                         "WHERE P.ID_MERCADORIA IN (SELECT R.CODIGOMERCADORIA FROM ENS_MOVIMENTO_REQUISICAO R "
                                                         "WHERE R.ID_MOVIMENTO = ? AND R.ID_REQUISITANTE = ?) ORDER BY P.ID_MERCADORIA, P.ID_ORDEM"),
                                          {c.idMovimento, std::max(c.idRequisitante, 0)});
            while (pr.next()) w.procedimentos[pr.value(0).toInt()].append({pr.value(1).toInt(), pr.value(2).toInt()});
        }
        for (const LinhaRequisicao& l : lista) {
            QList<Parte> partes;
            // A walk-in line has no product to look up sales by, and the goods of a kit head are
            // in its components, so both go in as a single part.
            const bool espalhaLinha = (porVendedor || porPreco) && !l.avulsa && l.idMercadoria > 0 && l.kit != QLatin1String("S");
            if (espalhaLinha) {
                double feito = 0;
                for (const Anterior& a : vendasAnteriores(saldos, l.idMercadoria, porVendedor)) {
                    // The tolerance ends the loop when just a floating-point remainder is left to
                    // place.
                    if (feito >= l.quantidade - 1e-9) break;
                    const double parte = std::min(a.saldo, l.quantidade - feito);
                    Parte p{parte, a.valor, MoedaVezes(a.valor, parte), c.idVendedor, c.idRequisitante};
                    if (porVendedor) {
                        // The part is charged to the seller of the original sale, and the seller
                        // of this requisition is recorded as the requester.
                        p.idVendedor = a.idVendedor;
                        p.idRequisitante = c.idVendedor;
                    }
                    partes << p;
                    feito += parte;
                }
                if (feito < l.quantidade - 1e-9) {
                    // Items of earlier lines may already have been written, so this has to leave
                    // before the commit. The number is cleared because nothing was confirmed under
                    // it.
                    r.recusa = recusa(textoSemSaldo(l.mercadoria, feito));
                    r.numero = 0;
                    return r;
                }
            } else {
                partes << Parte{l.quantidade, l.valor, l.total, c.idVendedor, c.idRequisitante};
            }
            // The first part takes over the id of the list row; further parts need new numbers,
            // since writing them under the same id would replace the first.
            for (int i = 0; i < partes.size(); ++i)
                gravaParte(w, l, partes[i], i == 0 ? l.id : dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")));
            // Done in the same transaction as the items, so that a line is not both waiting and
            // confirmed.
            dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_ITENSMOVIMENTO = ?"), {l.id});
        }
        const QStringList auditados{QStringLiteral("VALORMERCADORIAS"), QStringLiteral("VALORDESCONTOITEM"), QStringLiteral("VALORDESCONTO"),
                                    QStringLiteral("DESCONTOPERCENTUAL"), QStringLiteral("VALORNOTA")};
        // Read before atualizaNota, which rewrites these header fields; a later reading would show
        // no difference.
        const QStringList antes = c.idAuditoria > 0 ? valoresAuditadosRequisicao(c.idMovimento, auditados) : QStringList();
        atualizaNota(c.idMovimento, consignada);
        // What the requisition changed on the note, by the employee who authorised it.
        if (c.idAuditoria > 0) {
            const QStringList depois = valoresAuditadosRequisicao(c.idMovimento, auditados);
            QStringList linhas;
            for (int i = 0; i < auditados.size(); ++i)
                if (antes.value(i) != depois.value(i)) linhas << auditados[i] + QStringLiteral(": ") + antes.value(i) + QStringLiteral(" para ") + depois.value(i);
            if (!linhas.isEmpty()) dmSYS->AlterarTupla(c.idMovimento, c.idAuditoria, QStringLiteral("MOV"), linhas.join(QLatin1Char('\n')));
        }
        // The stock of the goods moved.
        QList<int> produtos;
        // A product that appears in several lines is re-computed once.
        for (const LinhaRequisicao& l : lista)
            if (!l.avulsa && l.idMercadoria > 0 && !produtos.contains(l.idMercadoria)) produtos << l.idMercadoria;
        ReprocessaSaldos(produtos);
        // Holds the employee recorded by testaLimiteCredito. The requisition number is padded to
        // six digits, so 42 reads 000042.
        if (estado.liberouCredito > 0)
            dmSYS->GravaOcorrencia(estado.liberouCredito, c.idMovimento,
                                   QStringLiteral("LIBEROU REQUISIÇÃO Nº ") + QString::number(r.numero).rightJustified(6, QLatin1Char('0')) +
                                       QStringLiteral(" ACIMA DO LIMITE DE CREDITO"),
                                   QStringLiteral("MOV"), QStringLiteral("L"));
        try {
            t.commit();
        } catch (const SaldoNaoAtualizado&) {
            // The requisition is stored; only the balances wait for the next re-computation.
        }
        return r;
    });
}

// Finds goods on the note that could form the kit: components of it that carry no kit link, are
// not heads and have a positive net quantity. Items of one product come as one entry with summed
// quantity and total, so its unit price is an average: 3 at 10.00 and 1 at 12.00 give 10.50.
QList<ComponenteSolto> ComponentesSoltosDoKit(int idMovimento, int idKit)
{
    QList<ComponenteSolto> r;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT I.ID_MERCADORIA, MAX(E.DESCRICAO), SUM(I.QUANTIDADE), SUM(I.VALORTOTAL), "
                       "(SELECT MAX(CM.CODIGO) FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = I.ID_MERCADORIA "
                       "AND CM.CODTIPOCODIGOMERCADORIA = (SELECT VALOR FROM SP_PEGA_VALOR_PARAMETRO('ES_COD_PADRAO'))) "
                       "FROM ENS_ITENSMOVIMENTO I JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = I.ID_MERCADORIA "
                       "WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M' AND COALESCE(I.ID_KIT, 0) = 0 AND COALESCE(I.KIT, '') <> 'S' "
                       "AND EXISTS (SELECT 1 FROM EST_MERCADORIA_COMPONENTE C WHERE C.ID_MERCADORIA = ? AND C.ID_COMPONENTE = I.ID_MERCADORIA) "
                       "GROUP BY I.ID_MERCADORIA HAVING SUM(I.QUANTIDADE) > 0 ORDER BY 2"),
        {idMovimento, idKit});
    while (q.next()) {
        ComponenteSolto c;
        c.idMercadoria = q.value(0).toInt();
        c.mercadoria = q.value(1).toString().trimmed();
        c.quantidade = q.value(2).toDouble();
        c.total = MoedaDe(q.value(3));
        c.valor = c.quantidade > 0 ? Currency::deDouble(c.total.toDouble() / c.quantidade) : Currency();
        c.codigoPadrao = q.value(4).toString().trimmed();
        r << c;
    }
    return r;
}

// Gives the present value of the ticked entries, to set beside a kit price. AgrupaKit does not use
// this figure and adds up the rows itself.
Currency SomaDoKit(const QList<ComponenteSolto>& componentes)
{
    Currency soma;
    for (const ComponenteSolto& c : componentes)
        if (c.marcado) soma += c.total;
    return soma;
}

// Turns loose items of the note into a kit: it inserts a head, ties the items to it and, if their
// sum differs from the kit price, spreads that price over them. Items of 60.00 and 40.00 under a
// kit of 90.00 become 54.00 and 36.00. Returns the item number of the head, or 0 when the kit or
// the quantity is not positive.
int AgrupaKit(int idMovimento, int idKit, int quantidade, Currency precoKit, const QList<ComponenteSolto>& componentes, int idVendedor)
{
    if (idKit <= 0 || quantidade <= 0) return 0;
    const Currency precoTotal = ArredondaMoeda(MoedaVezes(precoKit, quantidade));
    return ComNovaTentativa([&]() -> int {
        Transacao t(dmSYS->SQLConn);
        // The loose lines of the ticked components, read inside the transaction, each weighed by its total.
        struct LinhaDoKit {
            int id;
            double quantidade;
            Currency total;
        };
        QList<LinhaDoKit> linhas;
        for (const ComponenteSolto& c : componentes) {
            if (!c.marcado) continue;
            // Uses the same conditions as ComponentesSoltosDoKit, so items tied to a kit since
            // that list was read are not taken again. WITH LOCK holds the rows until the
            // transaction ends.
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ITENSMOVIMENTO, QUANTIDADE, VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                        "AND ID_MERCADORIA = ? AND TIPO = 'M' AND COALESCE(ID_KIT, 0) = 0 AND COALESCE(KIT, '') <> 'S' "
                                                        "ORDER BY ID_ITENSMOVIMENTO WITH LOCK"),
                                         {idMovimento, c.idMercadoria});
            while (q.next()) linhas.append({q.value(0).toInt(), q.value(1).toDouble(), MoedaDe(q.value(2))});
        }
        Currency soma;
        QList<Currency> pesos;
        for (const LinhaDoKit& l : linhas) {
            soma += l.total;
            pesos << l.total;
        }
        // If the items add up to zero there is nothing to weigh by, so they keep their values and
        // are just linked.
        const bool reprecifica = !soma.isZero() && ArredondaMoeda(soma) != precoTotal;
        const QList<Currency> totais = reprecifica ? RateiaEmCentavos(precoTotal, pesos) : pesos;
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, KIT, QUANTIDADE, "
                                      "VALORMERCADORIA, VALORTOTAL, ID_VENDEDOR, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO) "
                                      "VALUES (?, ?, ?, 'M', 'S', ?, ?, ?, ?, CURRENT_DATE, CURRENT_DATE, CAST(CURRENT_TIME AS TIME))"),
                       {id, idMovimento, idKit, quantidade, moeda(precoKit), moeda(precoTotal, 2), inteiroOuNulo(idVendedor)});
        for (int i = 0; i < linhas.size(); ++i) {
            // Tested against zero and not for being positive, because returned goods are items
            // with a negative quantity.
            const Currency unitario = linhas[i].quantidade != 0 ? Currency::deDouble(totais[i].toDouble() / linhas[i].quantidade) : Currency();
            if (reprecifica)
                dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_KIT = ?, VALORMERCADORIA = ?, VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
                               {idKit, moeda(unitario), moeda(totais[i], 2), linhas[i].id});
            else
                dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_KIT = ? WHERE ID_ITENSMOVIMENTO = ?"), {idKit, linhas[i].id});
        }
        atualizaNota(idMovimento, RamoConsignado());
        // The kit alone is re-computed, as the quantities of the components have not changed.
        ReprocessaSaldos({idKit});
        try {
            t.commit();
        } catch (const SaldoNaoAtualizado&) {
            // The kit is stored; only its balance waits for the next re-computation.
        }
        return id;
    });
}

// Brings the head into line after its components changed on the note. If they are worth 90.00 and
// the head holds 2 kits, it gets a total of 90.00 and a unit price of 45.00. When no value is
// left, or the head's quantity is zero, the head row is deleted. Without a head nothing is done.
void AtualizaValorKit(int idMovimento, int idKit)
{
    ComNovaTentativa([&] {
        Transacao t(dmSYS->SQLConn);
        QSqlQuery k = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_ITENSMOVIMENTO, QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                    "AND ID_MERCADORIA = ? AND KIT = 'S' ORDER BY ID_ITENSMOVIMENTO"),
                                     {idMovimento, idKit});
        if (!k.next()) return;
        const int item = k.value(0).toInt();
        const double quantidade = k.value(1).toDouble();
        // Per product, only what the note still holds counts.
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT SUM(VALORTOTAL) FROM (SELECT ID_MERCADORIA, SUM(QUANTIDADE) AS SALDO, SUM(VALORTOTAL) AS VALORTOTAL "
                                                    "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_KIT = ? AND COALESCE(KIT, '') <> 'S' "
                                                    "GROUP BY ID_MERCADORIA) WHERE SALDO > 0"),
                                     {idMovimento, idKit});
        // A product returned in full has a balance of 0 and drops out together with its total,
        // which need not be zero if the return was made at another price.
        const Currency soma = c.next() ? MoedaDe(c.value(0)) : Currency();
        if (soma > Currency() && quantidade != 0)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORTOTAL = ?, VALORMERCADORIA = ? WHERE ID_ITENSMOVIMENTO = ?"),
                           {moeda(soma, 2), moeda(Currency::deDouble(soma.toDouble() / quantidade)), item});
        else
            dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {item});
        atualizaNota(idMovimento, RamoConsignado());
        t.commit();
    });
}

// Undoes the link made by AgrupaKit: the head goes and the components become loose items again.
// Their prices stay, so a kit price spread over them is not taken back. Returns false when the
// note has no head for that kit.
bool DesagrupaKit(int idMovimento, int idKit)
{
    return ComNovaTentativa([&]() -> bool {
        Transacao t(dmSYS->SQLConn);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ? "
                                                    "AND KIT = 'S' ORDER BY ID_ITENSMOVIMENTO"),
                                     {idMovimento, idKit});
        if (!q.next()) return false;
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {q.value(0).toInt()});
        // With ID_KIT back to NULL, ComponentesSoltosDoKit can offer these items again.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_KIT = NULL WHERE ID_MOVIMENTO = ? AND ID_KIT = ?"), {idMovimento, idKit});
        atualizaNota(idMovimento, RamoConsignado());
        ReprocessaSaldos({idKit});
        try {
            t.commit();
        } catch (const SaldoNaoAtualizado&) {
        }
        return true;
    });
}

// Puts the budget's goods in the list and confirms at once, without the checks of
// SalvaLinhaRequisicao. The lines are committed before the confirmation starts, so a refusal there
// leaves them in the list. Lines this requester already had waiting on the note are confirmed
// along with them.
ResultadoRequisicao ConfirmaMercadoriasDoOrcamento(const ContextoRequisicao& c, const EstadoRequisicao& estado,
                                                   const QList<MercadoriaOrcamento>& mercadorias)
{
    {
        Transacao t(dmSYS->SQLConn);
        for (const MercadoriaOrcamento& m : mercadorias) {
            if (m.quantidade <= 0) continue;
            const Produto p = leProduto(m.idMercadoria);
            LinhaRequisicao l;
            l.idMercadoria = m.idMercadoria;
            l.codGrade = m.codGrade;
            // The budget's own code and description win; the product's present ones fill in when
            // they are blank.
            l.codigoPadrao = m.codigoPadrao.isEmpty() ? p.codigoPadrao : m.codigoPadrao;
            l.mercadoria = m.mercadoria.isEmpty() ? p.descricao : m.mercadoria;
            l.quantidade = m.quantidade;
            l.valor = m.valor;
            l.custo = p.custo;
            l.pvOriginal = p.preco;
            l.precoBruto = m.valor;
            l.comportamento = p.comportamento;
            l.idSolicitante = std::max(c.idRequisitante, 0);
            escreveLinha(c, l);
        }
        t.commit();
    }
    return ConfirmaRequisicao(c, estado);
}

// Drops this requester's lines and unlinks the note's pending parts, whichever requester's line
// served them. The parts themselves stay with status 'P', and the result tells the caller whether
// there are some.
bool AbandonaRequisicao(const ContextoRequisicao& c)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_REQUISICAO WHERE ID_MOVIMENTO = ? AND ID_REQUISITANTE = ?"),
                   {c.idMovimento, std::max(c.idRequisitante, 0)});
    const bool pendentes = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_MOVIMENTO_REQUISICAO2 WHERE STATUS = 'P' AND ID_MOVIMENTO = ?"),
                                          {c.idMovimento})
                               .next();
    if (pendentes)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_REQUISICAO2 SET STATUS = 'P', ID_MERCADORIA_LANC = NULL, QUANTIDADE_LANC = NULL, "
                                      "ID_ITENSMOVIMENTO = NULL WHERE STATUS = 'P' AND ID_MOVIMENTO = ?"),
                       {c.idMovimento});
    t.commit();
    return pendentes;
}

// Changes the price of goods already on the note. The lookup and the check for a lower price stand
// outside the repeated block, so a further run of the write does not ask for the right again. The
// write, its audit entry and the new note totals share one transaction.
ResultadoNovoPreco GravaNovoPrecoLinha(int idMovimento, int idItem, Currency novo, const PerguntasVenda& perguntas)
{
    ResultadoNovoPreco r;
    // The description comes from the product or, for walk-in goods, from ENS_MERCADORIAAVULSA;
    // both joins are LEFT so that either kind of item is found.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_MERCADORIA, I.VALORMERCADORIA, COALESCE(E.DESCRICAO, A.DESCRICAO), E.PRECOVENDA, "
                                                "M.CODCONDICAOPAGAMENTO, M.CODESPECIE FROM ENS_ITENSMOVIMENTO I "
                                                "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                                "LEFT JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "LEFT JOIN ENS_MERCADORIAAVULSA A ON A.ID_MOVIMENTO = I.ID_MOVIMENTO AND A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                                                "WHERE I.ID_ITENSMOVIMENTO = ? AND I.ID_MOVIMENTO = ?"),
                                 {idItem, idMovimento});
    if (!q.next()) {
        r.recusa = recusa(QStringLiteral("Ítem não encontrado!"));
        return r;
    }
    const int produto = q.value(0).toInt();
    const Currency anterior = MoedaDe(q.value(1));
    const QString descricao = q.value(2).toString().trimmed();
    if (anterior > novo && produto > 0) {
        r.minimo = CalculaPrecoCondicao(produto, MoedaDe(q.value(3)), q.value(4).toInt(), q.value(5).toInt());
        // An answer of -1 blocks the lower price; with another answer, or without the callback, it
        // goes through. On a refusal the caller finds the lowest accepted price in r.minimo.
        if (novo < r.minimo && perguntas.direitoDoPerfil && perguntas.direitoDoPerfil(QStringLiteral("Diminuir Preço de Venda na Venda")) == -1) {
            r.recusa = recusa(QStringLiteral("Alteração de preço \"à menor\" bloqueada!"));
            return r;
        }
    }
    return ComNovaTentativa([&]() -> ResultadoNovoPreco {
        Transacao t(dmSYS->SQLConn);
        // A registered product is repriced on its items of type 'M' and 'S' across the note, not
        // just on the item asked for. A walk-in item has no product to match by and is changed
        // alone. The totals follow the sign of QUANTIDADE, so returned goods keep a negative
        // total.
        if (produto > 0)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = ?, VALORTOTAL = CAST(? AS NUMERIC(15,5)) * QUANTIDADE "
                                          "WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ? AND TIPO IN ('M', 'S')"),
                           {moeda(novo), moeda(novo), idMovimento, produto});
        else
            dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = ?, VALORTOTAL = CAST(? AS NUMERIC(15,5)) * QUANTIDADE "
                                          "WHERE ID_ITENSMOVIMENTO = ? AND ID_MOVIMENTO = ?"),
                           {moeda(novo), moeda(novo), idItem, idMovimento});
        dmSYS->AlterarTupla(idMovimento, sessao().IdUsuario, QStringLiteral("MOV"),
                            QStringLiteral("Pr.Mercadoria ") + descricao + QStringLiteral(": ") + anterior.formatado(2) + QStringLiteral(" para ") +
                                novo.formatado(2));
        atualizaNota(idMovimento, RamoConsignado());
        t.commit();
        // A fresh result, so the minimum computed above is not passed back after a successful
        // change.
        ResultadoNovoPreco ok;
        ok.gravado = true;
        return ok;
    });
}

// Records parts asked for by description, to be matched with products later. The entries are
// checked before the transaction opens, so one part with an invalid quantity refuses the whole
// request and nothing is written. Returns the request's number, or 0 if nothing was stored.
int GravaPecasRequisitadas(int idMovimento, int idSolicitante, const QList<PecaRequisitada>& pecas, RecusaVenda& recusa)
{
    // Cleared first, so that 0 with an empty refusal means there was nothing to record.
    recusa = {};
    QList<PecaRequisitada> validas;
    for (const PecaRequisitada& p : pecas) {
        // Stands before the quantity test, so a blank entry with quantity 0 is passed over and not
        // reported.
        if (p.descricao.trimmed().isEmpty()) continue;
        if (p.quantidade <= 0) {
            recusa = {QStringLiteral("Informe a quantidade da peça \"%1\"!").arg(p.descricao.trimmed())};
            return 0;
        }
        validas << p;
    }
    if (validas.isEmpty() || idMovimento <= 0) return 0;
    Transacao t(dmSYS->SQLConn);
    // One number covers the whole request, while each part gets its own CODITEMREQ, by which
    // SalvaLinhaRequisicao links a typed line to it.
    const int numero = dmSYS->NovoCodigo(QStringLiteral("CODREQUISICAO2"));
    // Read once, so that the parts of a request share the same date and time.
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    for (const PecaRequisitada& p : validas)
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_REQUISICAO2 (CODREQUISICAO2, CODITEMREQ, ID_MOVIMENTO, ID_SOLICITANTE, DATA, HORA, "
                                      "QUANTIDADE, DESCRICAO, STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'P')"),
                       {numero, dmSYS->NovoCodigo(QStringLiteral("CODITEMREQ")), idMovimento, idSolicitante, hoje, agora,
                        QString::number(p.quantidade, 'f', 2), p.descricao.trimmed().toUpper().left(50)});
    t.commit();
    return numero;
}
