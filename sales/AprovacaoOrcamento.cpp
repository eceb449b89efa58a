/*
 * Turns an open quote into a sale note or service order, or closes it unlinked. PreparaAprovacao
 * asks the user for the target and whether goods go along and fills the request;
 * GravaAprovacaoOrcamento then copies the quote's rows, totals the target and closes the quote in
 * one transaction. Stock balances are reprocessed only after the commit, so a failure there leaves
 * the approval standing. Consignment quotes take a shorter path that renumbers the quote itself.
 * Both writing paths first reserve the quote, which keeps two workstations from approving it
 * twice.
 */
#include "sales/AprovacaoOrcamento.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "sales/Faturamento.h"
#include "sales/RegrasVenda.h"
#include "sales/ServicosNota.h"
#include "stock/RotinasEstoque.h"

#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace {

// A typed NULL integer, for binding to key columns that have no value.
QVariant nulo() { return QVariant(QMetaType(QMetaType::Int)); }

// Reads the whole key list before the caller starts inserting, because the copy loops add rows to
// the same tables the query reads. It also gives the count needed to draw new keys in one go.
QList<int> ids(const QString& sql, int id)
{
    QList<int> r;
    QSqlQuery q = dmSYS->Executa(sql, {id});
    while (q.next()) r << q.value(0).toInt();
    return r;
}

// A run of keys from a counter, drawn at once.
struct Chaves {
    // `quantidade` must cover every later call, since the operator only counts upwards and does
    // not check the end of the run. With 3 keys starting at 50 the calls give 50, 51 and 52. A
    // quantity of 0 leaves the counter untouched.
    Chaves(const QString& contador, int quantidade) : proxima(quantidade > 0 ? dmSYS->NovosCodigos(contador, quantidade) : 0) {}
    int operator()() { return proxima++; }
    int proxima;
};

// The number a new sale note takes (as any sale note gets when first saved).
QString NumeroNovaNota(int codTipoNota)
{
    QString contador = QStringLiteral("CODNOTAVENDA");
    QString prefixo;
    // The note type named by this parameter is numbered from its own counter and marked with a
    // prefix, which keeps its numbers apart from the others: 42 becomes "NV000042" there and
    // "000042" elsewhere.
    if (PegaParametro(QStringLiteral("VE_TIPOLAN_NUMDIF")).Igual(codTipoNota)) {
        contador = QStringLiteral("CODNOTASEPARADA");
        prefixo = QStringLiteral("NV");
    }
    return prefixo + QStringLiteral("%1").arg(dmSYS->NovoCodigo(contador), 6, 10, QLatin1Char('0'));
}

// The new note's header, walk-in customer and vehicle or equipment, from the quote.
int CriaNotaDoOrcamento(const PedidoAprovacao& p)
{
    const int q = p.idOrcamento;
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    // This text supplies the last three columns of the SELECT below and must keep the order of the
    // INSERT's column list. Without goods the three goods figures start at zero, since the quote's
    // amounts would have no lines behind them.
    const QString mercadorias = p.comMercadorias ? QStringLiteral("VALORMERCADORIAS, DESCONTOPERCENTUAL, VALORDESCONTO")
                                                 : QStringLiteral("0, 0, 0");
    // The header is copied inside the database; only key, type, number and dates are new. Customer
    // and buyer are taken only when the quote is marked as having a registered customer, otherwise
    // they stay NULL and the walk-in row copied next identifies the customer.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO, DTCADASTRO, HORA_ABRIU, "
                                  "ID_USRABRIU, ID_USRVENDEDOR, CODCONDICAOPAGAMENTO, CODDIVULGACAO, VALORACRESCIMO, CLIENTECADASTRADO, "
                                  "ID_CLIFOR, COMPRADOR, VALORMERCADORIAS, DESCONTOPERCENTUAL, VALORDESCONTO) "
                                  "SELECT ?, '3', ?, ?, ?, ?, CURRENT_TIME, ID_USRABRIU, ID_USRVENDEDOR, CODCONDICAOPAGAMENTO, "
                                  "CODDIVULGACAO, VALORACRESCIMO, CLIENTECADASTRADO, "
                                  "CASE WHEN CLIENTECADASTRADO = 'S' THEN ID_CLIFOR END, CASE WHEN CLIENTECADASTRADO = 'S' THEN COMPRADOR END, ") +
                       mercadorias + QStringLiteral(" FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                   {id, p.codTipoNota, NumeroNovaNota(p.codTipoNota), p.data, p.data, q});
    // The join to the quote's header limits this to quotes marked 'N'; a walk-in row left on a
    // quote with a registered customer is not carried over.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME, CODBAIRRO, CODCIDADE, TELEFONE, CELULAR, CEP, "
                                  "COMPLEMENTO, NUMERO, LOGRADOURO) SELECT ?, A.NOME, A.CODBAIRRO, A.CODCIDADE, A.TELEFONE, A.CELULAR, "
                                  "A.CEP, A.COMPLEMENTO, A.NUMERO, A.LOGRADOURO FROM ENS_CLIENTEAVULSO A "
                                  "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = A.ID_MOVIMENTO "
                                  "WHERE A.ID_MOVIMENTO = ? AND M.CLIENTECADASTRADO = 'N'"),
                   {id, q});
    // Vehicle and equipment need no condition: a quote without such a row selects nothing, so
    // nothing is inserted.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, CODMODELO, PLACA, KMATUAL, ANO, BOX, CODCOR, CODMOTOR, "
                                  "CODCARBURACAO, CODCIDADE, COMPRESSAO, MOTORISTA) SELECT ?, CODMODELO, PLACA, KMATUAL, ANO, BOX, CODCOR, "
                                  "CODMOTOR, CODCARBURACAO, CODCIDADE, COMPRESSAO, MOTORISTA FROM ENS_VEICULOAVULSO WHERE ID_MOVIMENTO = ?"),
                   {id, q});
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ORCAMENTOEQUIPAMENTO (ID_MOVIMENTO, CODEQUIPAMENTO, CODMODELO, COMPLEMENTOMODELO, "
                                  "NUMEROSERIE, DETALHES, DEFEITORECLAMADO, DEFEITOCONSTATADO) SELECT ?, CODEQUIPAMENTO, CODMODELO, "
                                  "COMPLEMENTOMODELO, NUMEROSERIE, DETALHES, DEFEITORECLAMADO, DEFEITOCONSTATADO "
                                  "FROM ENS_ORCAMENTOEQUIPAMENTO WHERE ID_MOVIMENTO = ?"),
                   {id, q});
    return id;
}

// Services with their walk-in rows, and the events.
void CopiaServicosEEventos(int q, int destino)
{
    const QList<int> servicos = ids(QStringLiteral("SELECT ID_SERVICOSOS FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? ORDER BY ID_SERVICOSOS"), q);
    // One key per service, handed out in the quote's order, so sorting the target's lines by key
    // keeps the sequence of the quote.
    Chaves chave(QStringLiteral("ID_SERVICOSOS"), int(servicos.size()));
    for (int origem : servicos) {
        const int novo = chave();
        // The line discount is written as 0 instead of being copied. The discount on services
        // reaches the target through its service-order row, in SomaOrdemServico.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, ID_FUNCIONARIO, CODENSSERVICO, CODTERCEIRO, "
                                      "TIPO, VALOR, ALIQUOTAISS, QUANTIDADE, PRECOCUSTO, CADASTRADO, DTLANCAMENTO, HRLANCAMENTO, DESCONTO) "
                                      "SELECT ?, ?, ID_FUNCIONARIO, CODENSSERVICO, CODTERCEIRO, TIPO, VALOR, ALIQUOTAISS, QUANTIDADE, "
                                      "PRECOCUSTO, CADASTRADO, DTLANCAMENTO, HRLANCAMENTO, 0 FROM ENS_SERVICOSOS WHERE ID_SERVICOSOS = ?"),
                       {novo, destino, origem});
        // Adds a row only for services marked as unregistered ('N'), whose name and accounts are
        // held here. It uses the new service key, so the line above must be inserted first.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOAVULSO (ID_SERVICOSOS, ID_MOVIMENTO, CODSETOR, CODPLANOCONTA, CODCENTROCUSTO, NOME) "
                                      "SELECT ?, ?, A.CODSETOR, A.CODPLANOCONTA, A.CODCENTROCUSTO, A.NOME FROM ENS_SERVICOAVULSO A "
                                      "JOIN ENS_SERVICOSOS S ON S.ID_SERVICOSOS = A.ID_SERVICOSOS "
                                      "WHERE A.ID_SERVICOSOS = ? AND S.CADASTRADO = 'N'"),
                       {novo, destino, origem});
    }
    // A note has one event row: the quote's replaces none the order has.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_EVENTO (ID_MOVIMENTO, DTEVENTO, HREVENTO, CODTIPOEVENTO, EVENTO, CODLOCAL1, "
                                  "CODLOCAL2, CODPROMOTER) SELECT ?, DTEVENTO, HREVENTO, CODTIPOEVENTO, EVENTO, CODLOCAL1, CODLOCAL2, "
                                  "CODPROMOTER FROM ENS_MOVIMENTO_EVENTO E WHERE E.ID_MOVIMENTO = ? AND NOT EXISTS "
                                  "(SELECT 1 FROM ENS_MOVIMENTO_EVENTO D WHERE D.ID_MOVIMENTO = ?)"),
                   {destino, q, destino});
}

// Goods lines with their walk-in rows.
void CopiaMercadorias(int q, int destino)
{
    // Called only when the goods go along with the approval. It works like the service copy: keys
    // are listed first, then each line is copied under a new key with its prices, discounts and
    // dates unchanged.
    const QList<int> itens = ids(QStringLiteral("SELECT ID_ITENSMOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO"), q);
    Chaves chave(QStringLiteral("ID_ITENSMOVIMENTO"), int(itens.size()));
    for (int origem : itens) {
        const int novo = chave();
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, CODALIQUOTA, "
                                      "ID_VENDEDOR, ID_SOLICITANTE, ID_ITEMCOMPOSTO, CODMERCADORACOMPOSTA, CODGRADE, PERCENTUALIPI, VALORIPI, "
                                      "DESCONTO, QUANTIDADE, DESCONTOUNITARIO, VALORCUSTO, VALORMERCADORIA, VALORTOTAL, TIPO, DTMOVIMENTO, "
                                      "DTLANCAMENTO, HRLANCAMENTO) SELECT ?, ?, ID_MERCADORIA, CODCFOP, CODALIQUOTA, ID_VENDEDOR, "
                                      "ID_SOLICITANTE, ID_ITEMCOMPOSTO, CODMERCADORACOMPOSTA, CODGRADE, PERCENTUALIPI, VALORIPI, DESCONTO, "
                                      "QUANTIDADE, DESCONTOUNITARIO, VALORCUSTO, VALORMERCADORIA, VALORTOTAL, TIPO, DTMOVIMENTO, "
                                      "DTLANCAMENTO, HRLANCAMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"),
                       {novo, destino, origem});
        // Read first rather than copied by INSERT ... SELECT, because this row has a key of its
        // own, which is drawn only when the line is of type 'A' and has such a row.
        QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT A.CODPLANOCONTA, A.CODCENTROCUSTO, A.DESCRICAO FROM ENS_MERCADORIAAVULSA A "
                                                    "JOIN ENS_ITENSMOVIMENTO I ON I.ID_ITENSMOVIMENTO = A.ID_ITENSMOVIMENTO "
                                                    "WHERE A.ID_ITENSMOVIMENTO = ? AND I.TIPO = 'A'"),
                                     {origem});
        if (a.next())
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, CODPLANOCONTA, "
                                          "CODCENTROCUSTO, DESCRICAO) VALUES (?, ?, ?, ?, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_MERCADORIAAVULSA")), novo, destino, a.value(0), a.value(1), a.value(2)});
    }
}

// The quote's service-order figures added into the target's row (inserted when missing); the
// discount percentage becomes the quote's.
void SomaOrdemServico(int q, int destino)
{
    QSqlQuery o = dmSYS->Executa(QStringLiteral("SELECT VALORSERVICO, DESCPERCENTUALSERV, VALORDESCONTOSERVICO, VALOREXTERNO "
                                                "FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"),
                                 {q});
    // A quote without service-order figures leaves the target as it is, without even creating an
    // empty row.
    if (!o.next()) return;
    // The UPDATE below needs a row to change. A note just created has none yet, while an existing
    // order may already have one.
    if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?"), {destino}).next())
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO) VALUES (?)"), {destino});
    // Amounts add up and the percentage is replaced: an order with 100.00 in services that
    // receives a quote of 50.00 ends at 150.00, with the quote's percentage. COALESCE is needed
    // because adding to NULL would give NULL, as in a row inserted just above. A NULL percentage
    // in the quote is written as 0.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET VALORSERVICO = COALESCE(VALORSERVICO, 0) + ?, DESCPERCENTUALSERV = ?, "
                                  "VALORDESCONTOSERVICO = COALESCE(VALORDESCONTOSERVICO, 0) + ?, VALOREXTERNO = COALESCE(VALOREXTERNO, 0) + ? "
                                  "WHERE ID_MOVIMENTO = ?"),
                   {MoedaDe(o.value(0)).paraTextoSql(2), o.value(1).isNull() ? QVariant(0) : o.value(1),
                    MoedaDe(o.value(2)).paraTextoSql(2), MoedaDe(o.value(3)).paraTextoSql(2), destino});
}

// The procedures of the target's products that it does not have yet (one set per product and
// procedure, however many lines the product has).
void GravaProcedimentos(int destino)
{
    // A product on three lines with two procedures yields two rows, thanks to DISTINCT. IS NOT
    // DISTINCT FROM treats two NULL procedure codes as equal, where a plain = would find no match
    // and add the row again.
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT DISTINCT P.ID_MERCADORIA, P.CODPROCEDIMENTO, P.ID_ORDEM FROM ENS_ITENSMOVIMENTO I "
                                                "JOIN EST_MERCADORIA_PROCEDIMENTO P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_MOVIMENTO = ? AND NOT EXISTS (SELECT 1 FROM PRO_PROCEDIMENTO X "
                                                "WHERE X.ID_MOVIMENTO = I.ID_MOVIMENTO AND X.ID_MERCADORIA = P.ID_MERCADORIA "
                                                "AND X.CODPROCEDIMENTO IS NOT DISTINCT FROM P.CODPROCEDIMENTO AND X.ID_ORDEM = P.ID_ORDEM) "
                                                "ORDER BY P.ID_MERCADORIA, P.ID_ORDEM"),
                                 {destino});
    // The rows are gathered before inserting, both to know how many keys to draw and because the
    // query itself tests the table being filled.
    QList<QVariantList> linhas;
    while (p.next()) linhas << QVariantList{p.value(0), p.value(1), p.value(2)};
    Chaves chave(QStringLiteral("ID_PROCEDIMENTO"), int(linhas.size()));
    for (const QVariantList& l : linhas)
        dmSYS->Executa(QStringLiteral("INSERT INTO PRO_PROCEDIMENTO (ID_PROCEDIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODPROCEDIMENTO, ID_ORDEM) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {chave(), destino, l[0], l[1], l[2]});
}

// Lines without a product key, such as walk-in goods, are left out, and a product on several lines
// appears once. For an existing order this includes the products it had before the approval.
QList<int> ProdutosDaNota(int id)
{
    return ids(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA IS NOT NULL"), id);
}

// Holds an open movement for the rest of the transaction (another workstation approving the same
// quote waits here for this one and then finds it closed).
enum class Reserva { Aberta, Fechada, Conflito };
// Must run inside an open transaction, since the hold lasts only as long as that. A conflict
// raised while waiting becomes a result instead of an exception, and the callers refuse on
// anything other than `Aberta`.
Reserva reserva(int id)
{
    try {
        return ReservaNotaAberta(id) ? Reserva::Aberta : Reserva::Fechada;
    } catch (const NotaAlteradaEmOutraEstacao&) {
        return Reserva::Conflito;
    }
}

const QString JaAprovado = QStringLiteral("Este orçamento já foi aprovado (ou encerrado) em outra estação!");

} // namespace

// Expects a request already decided by PreparaAprovacao, plus the note type when a new note is
// wanted. Refusals before the commit leave `aprovado` false and return without committing. Callers
// must judge success by `aprovado`, not by an empty message, because an approval whose stock
// balances failed carries both.
ResultadoAprovacao GravaAprovacaoOrcamento(const PedidoAprovacao& p)
{
    ResultadoAprovacao r;
    const int q = p.idOrcamento;
    // Held in an optional so that the transaction can be ended by hand before the stock work,
    // instead of at the end of the method.
    std::optional<Transacao> t(std::in_place, dmSYS->SQLConn);
    // The quote is reserved before anything else is read or written, so a second workstation stops
    // here and copies nothing.
    if (reserva(q) != Reserva::Aberta) {
        r.recusa.mensagem = JaAprovado;
        return r;
    }
    int destino = 0;
    if (p.destino == DestinoAprovacao::OrdemExistente) {
        // The receiving order is held as well: it must not be closed elsewhere while rows are
        // being added to it.
        if (reserva(p.idOrdemExistente) != Reserva::Aberta) {
            r.recusa.mensagem = QStringLiteral("OS já encerrada!");
            return r;
        }
        destino = p.idOrdemExistente;
    } else if (p.destino == DestinoAprovacao::NovaNota) {
        if (p.codTipoNota <= 0) {
            r.recusa.mensagem = QStringLiteral("Escolha o Tipo de Lançamento!");
            return r;
        }
        destino = CriaNotaDoOrcamento(p);
    }
    // Stays 0 when the quote is approved without a link. The copies are then skipped and the quote
    // is only closed.
    if (destino > 0) {
        CopiaServicosEEventos(q, destino);
        if (p.comMercadorias) CopiaMercadorias(q, destino);
        SomaOrdemServico(q, destino);
        // Totals come after services, goods and service-order figures, so that they are worked out
        // with all the copied rows in place.
        TotalizaNotaGravada(destino);
        if (p.comMercadorias) GravaProcedimentos(destino);
    }
    // Closing the quote shares the transaction with the copies, so neither is kept without the
    // other. With no target the bound value is NULL, and COALESCE keeps whatever link the quote
    // already had.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTOAPROVACAO = COALESCE(?, ID_MOVIMENTOAPROVACAO), DTFECHAMENTO = ?, "
                                  "HORA_FECHOU = CURRENT_TIME, ID_USRFECHOU = ? WHERE ID_MOVIMENTO = ?"),
                   {destino > 0 ? QVariant(destino) : nulo(), p.data, p.idUsuarioFechou > 0 ? QVariant(p.idUsuarioFechou) : nulo(), q});
    try {
        t->commit();
    } catch (const std::exception& e) {
        // The transaction is ended before the error is examined. A write conflict means another
        // workstation got there first and becomes a refusal; any other error goes on to the
        // caller.
        t.reset();
        if (!ConflitoDeGravacao(e)) throw;
        r.recusa.mensagem = JaAprovado;
        return r;
    }
    // Ends the transaction before the balances are reprocessed, so that work runs outside it.
    t.reset();
    r.aprovado = true;
    r.idDestino = destino;
    // Without goods no product line was added to the target, so its balances need no reprocessing.
    if (destino > 0 && p.comMercadorias) {
        try {
            ReprocessaSaldos(ProdutosDaNota(destino));
        } catch (const SaldoNaoAtualizado& e) {
            // The approval is already committed at this point, so the failure is reported as a
            // message while `aprovado` stays true.
            r.recusa = {QString::fromUtf8(e.what()), false};
        }
    }
    return r;
}

// The quote keeps its key and its rows and becomes the note itself, so nothing is copied and
// `idDestino` is the quote's own key. Unlike an ordinary approval it is not closed: only its
// number and type change. The goods lines now belong to a note of another type, which is why their
// balances are reprocessed after the commit.
ResultadoAprovacao ConverteOrcamentoConsignado(int idOrcamento, int codTipoNota)
{
    ResultadoAprovacao r;
    std::optional<Transacao> t(std::in_place, dmSYS->SQLConn);
    if (reserva(idOrcamento) != Reserva::Aberta) {
        r.recusa.mensagem = JaAprovado;
        return r;
    }
    const QString numero = QStringLiteral("%1").arg(dmSYS->NovoCodigo(QStringLiteral("CODNOTAVENDA")), 6, 10, QLatin1Char('0'));
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = ?, CODTIPONOTA = ? WHERE ID_MOVIMENTO = ?"), {numero, codTipoNota, idOrcamento});
    t->commit();
    t.reset();
    r.aprovado = true;
    r.idDestino = idOrcamento;
    try {
        ReprocessaSaldos(ProdutosDaNota(idOrcamento));
    } catch (const SaldoNaoAtualizado& e) {
        r.recusa = {QString::fromUtf8(e.what()), false};
    }
    return r;
}

// An empty or unknown number returns the default result. When a number repeats, the order with the
// highest key is taken. A closed order is still returned, flagged by its closing date, so the
// caller can tell "closed" from "not found".
OrdemPorNumero ProcuraOrdemPorNumero(const QString& numero)
{
    OrdemPorNumero o;
    const QString n = numero.trimmed();
    if (n.isEmpty()) return o;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MOVIMENTO, DTFECHAMENTO, NOME FROM VW_NOTAFISCAL WHERE TIPO = 'ORCAMENTO' "
                                                "AND TIPO_O = 'N' AND NUMERO = ? ORDER BY ID_MOVIMENTO DESC"),
                                 {n});
    if (!q.next()) return o;
    o.idMovimento = q.value(0).toInt();
    o.encerrada = !q.value(1).isNull();
    o.nome = q.value(2).toString().trimmed();
    return o;
}

// Writes nothing to the database. A false result with `recusa` filled is a refusal to show; a
// false result with `recusa` untouched means the user gave up or the quote does not exist. The
// note type in `p` is not set here, yet GravaAprovacaoOrcamento demands one for a new note.
bool PreparaAprovacao(PedidoAprovacao& p, const PerguntasAprovacao& pa, RecusaVenda& recusa)
{
    const PerguntasVenda& pv = pa.perguntas;
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, CLIENTECADASTRADO, CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                 {p.idOrcamento});
    if (!m.next()) return false;
    const bool semCliente = m.value(0).isNull() || m.value(0).toInt() <= 0;
    const bool servico = NotaPrestacaoServico(m.value(2).toInt());
    // The general parameter applies to every quote, the second one only to quotes whose type is a
    // service note.
    if (semCliente && (PegaParametro(QStringLiteral("VE_NV_CLIOBRIGATORIO")).Ligado() ||
                       (servico && PegaParametro(QStringLiteral("VE_OS_CLIOBRIGATORIO")).Ligado()))) {
        recusa = {QStringLiteral("Cliente obrigatório!"), true};
        return false;
    }
    QStringList botoes{QStringLiteral("Já existente"), QStringLiteral("Nova OS")};
    // The optional button goes last so that answers 1 and 2 keep their meaning whether or not it
    // is shown.
    if (PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado()) botoes << QStringLiteral("Não vincular");
    const int escolha = pv.escolha(QStringLiteral("Vincular orçamento à uma OS:"), botoes);
    if (escolha <= 0) return false;
    // Returns before the goods question: with no target `comMercadorias` has no effect on the
    // approval.
    if (escolha == 3) {
        p.destino = DestinoAprovacao::SemVinculo;
        return true;
    }
    if (escolha == 1) {
        // Without a chooser, or when none is picked, the order is not positive and the approval is
        // given up, with no message.
        const int ordem = pa.escolheOrdem ? pa.escolheOrdem() : -1;
        if (ordem <= 0) return false;
        p.destino = DestinoAprovacao::OrdemExistente;
        p.idOrdemExistente = ordem;
    } else {
        p.destino = DestinoAprovacao::NovaNota;
    }
    const QString ramo = PegaRamoAtividade();
    // The line of business changes only the wording of the question, not what is copied.
    const QString pergunta = ramo.contains(QStringLiteral("ASSISTENCIA TECNICA")) || ramo.contains(QStringLiteral("OFICINA MECANICA"))
                                 ? QStringLiteral("Repassar Peças para a Ordem de Serviço?")
                                 : QStringLiteral("Repassar Peças para a Nota de Venda?");
    // A value of 0, like any other outside the three cases, falls to the default branch and is
    // refused rather than taken as "no goods".
    const int repasse = PegaParametro(QStringLiteral("VE_PASSAR_PECAS")).Inteiro(0);
    switch (repasse) {
    case int(RepasseMercadorias::Nunca): p.comMercadorias = false; break;
    case int(RepasseMercadorias::Pergunta): p.comMercadorias = pv.sim(pergunta); break;
    case int(RepasseMercadorias::Sempre): p.comMercadorias = true; break;
    default:
        // Closing the quote with nothing copied would lose the approval: refused, nothing written.
        recusa = {QStringLiteral("Orçamento não aprovado: o parâmetro VE_PASSAR_PECAS deve ser 1 (não repassar as peças), "
                                 "2 (perguntar) ou 3 (repassar sempre)."),
                  true};
        return false;
    }
    return true;
}
