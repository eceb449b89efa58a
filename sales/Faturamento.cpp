/*
 * Turns an open sale note into an invoiced one, and back again, by SQL on the note, its
 * instalments, the issue queue and the kit entry movement. GravaFaturamento is the main path: it
 * holds the note, settles the instalments, stamps the closing, then queues the note and builds the
 * kit entry, which reads the closing date just stamped. ReabreNota is the way back. The functions
 * share no state in memory and meet only in the database rows, so their order inside the
 * transaction matters. A kit entry is tied to its note by nothing but a number derived from the
 * note's own.
 */
#include "sales/Faturamento.h"

#include "finance/ContaNova.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "sales/RegrasVenda.h"
#include "stock/RotinasEstoque.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// A NULL that still carries its type, for binding to a statement where a key or code is absent.
QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }


} // namespace

// An instalment counts as paid once it has a payment date, whatever its value. The order matters
// to AjustaParcelasNota: the open instalment that comes last here is the one that absorbs the
// rounding difference.
QList<ParcelaFaturada> ParcelasNota(int idMovimento)
{
    QList<ParcelaFaturada> r;
    // STATUS has to be tested for NULL apart: in SQL, NULL <> 'E' is not true, and instalments
    // without a status would drop out of the list.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA, VALOR, DTPAGAMENTO, CODCONDICAOPAGAMENTO, DTEMISSAO, DTVENCIMENTO "
                                                "FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR STATUS <> 'E') "
                                                "ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {idMovimento});
    while (q.next()) {
        ParcelaFaturada p;
        p.idConta = q.value(0).toInt();
        p.valor = MoedaDe(q.value(1));
        p.paga = !q.value(2).isNull();
        p.codCondicao = q.value(3).toInt();
        p.emissao = q.value(4).toDate();
        p.vencimento = q.value(5).toDate();
        r << p;
    }
    return r;
}

// Compares the instalments' sum with the note value and writes only when they differ. With 100
// paid, two open instalments of 100 and a new value of 250, the open ones must make 150 instead of
// 200, so each becomes 75.
AjusteParcelas AjustaParcelasNota(int idMovimento, Currency valorNota)
{
    const QList<ParcelaFaturada> parcelas = ParcelasNota(idMovimento);
    // The sign is dropped, so a note with a negative value is compared with its instalments by
    // size.
    const Currency n = ArredondaMoeda(valorNota < Currency() ? -valorNota : valorNota);
    Currency soma, pagas;
    QList<ParcelaFaturada> abertas;
    for (const ParcelaFaturada& p : parcelas) {
        soma += p.valor;
        if (p.paga) pagas += p.valor;
        else abertas << p;
    }
    // This test comes before the one for paid instalments: a wholly paid note whose sum already
    // matches needs no change and must not be refused. A note without instalments also ends here.
    if (parcelas.isEmpty() || ArredondaMoeda(soma) == n) return AjusteParcelas::SemMudanca;
    if (abertas.isEmpty()) return AjusteParcelas::TodasPagas;
    // What the open instalments must add up to, against what they add up to now (r). Their
    // quotient is the ratio applied below.
    const Currency alvo = ArredondaMoeda(n - pagas);
    const Currency r = ArredondaMoeda(soma - pagas);
    Transacao t(dmSYS->SQLConn);
    Currency total;
    for (int i = 0; i < abertas.size(); ++i) {
        // Each share comes from the old value and the full ratio, not from the previous share, so
        // rounding does not build up. When the open ones sum to 0 or less there is no usable
        // ratio, and the target is split by their number: 100 over three gives 33.33, 33.33 and,
        // for the last, 33.34.
        Currency v = r > Currency() ? Proporcional(abertas[i].valor, alvo, r, 2, Desempate::Par)
                                    : Proporcional(alvo, 1, int(abertas.size()), 2, Desempate::Par);
        // Three open instalments of 100 brought to 200 give 66.67 and 66.67; the last takes 200 -
        // 133.34 = 66.66, which keeps the sum exact.
        if (i == abertas.size() - 1) v = alvo - total;   // the last takes the cents left
        total += v;
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET VALOR = ? WHERE ID_CONTA = ?"), {v.paraTextoSql(2), abertas[i].idConta});
    }
    t.commit();
    return AjusteParcelas::Ajustadas;
}

// The parameters are tried in order: VE_DATA_NV 3 wins for both kinds of note, before VE_DATA_OS
// is looked at. A note that is not found gets the billing date.
QDate EmissaoParcelasNota(int idMovimento, bool servico, const QDate& dataFaturamento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTEMISSAO, DTBALANCO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    if (!q.next()) return dataFaturamento;
    const ValorParametro dataNv = PegaParametro(QStringLiteral("VE_DATA_NV"));
    if (dataNv.Igual(3)) return q.value(1).toDate();
    if ((dataNv.Igual(1) && !servico) || (PegaParametro(QStringLiteral("VE_DATA_OS")).Igual(1) && servico)) return q.value(0).toDate();
    return dataFaturamento;
}

// A surcharge of 10 on goods of 200 gives 5; with services of 50 on a service note the base is 250
// and the result 4. No note or no surcharge gives 0.
double PercentualAcrescimoNota(int idMovimento, bool servico)
{
    // The LEFT JOIN keeps a note that has no service order; its service values then come back as
    // NULL.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.VALORACRESCIMO, M.VALORMERCADORIAS, O.VALORSERVICO, O.VALOREXTERNO "
                                                "FROM ENS_MOVIMENTO M LEFT JOIN ENS_ORDEMSERVICO O ON O.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!q.next()) return 0;
    const Currency acrescimo = MoedaDe(q.value(0));
    if (acrescimo.isZero()) return 0;
    const Currency base = MoedaDe(q.value(1)) + (servico ? MoedaDe(q.value(2)) + MoedaDe(q.value(3)) : Currency());
    // A surcharge on a note without goods has no base to be a share of.
    return base > Currency() ? PercentualDe(acrescimo, base, 8, Desempate::LongeDoZero) : 0;
}

NotaAlteradaEmOutraEstacao::NotaAlteradaEmOutraEstacao()
    : std::runtime_error("A nota foi alterada em outra estação enquanto era faturada. Confira a nota e fature novamente.")
{
}

// The condition on DTFECHAMENTO does the check and the lock in one statement, so no other
// workstation can close the note between the two. One affected row means open and held; none means
// closed or not found.
bool ReservaNotaAberta(int idMovimento)
{
    // An update that changes nothing takes the row's lock for the transaction (a SELECT ... WITH
    // LOCK through Qt's driver runs as a statement without rows, and locks nothing).
    try {
        return dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = DTFECHAMENTO WHERE ID_MOVIMENTO = ? "
                                             "AND DTFECHAMENTO IS NULL"),
                              {idMovimento})
                   .numRowsAffected() == 1;
    } catch (const std::runtime_error& e) {
        // Only a write conflict is turned into the exception the caller handles; any other
        // database error goes on unchanged.
        if (ConflitoDeGravacao(e)) throw NotaAlteradaEmOutraEstacao();
        throw;
    }
}

// A note that does not exist reads as not closed.
bool NotaEncerrada(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    return q.next() && !q.value(0).isNull();
}

// The discount value rules over the stored percentage: a discount of 10 on goods of 300 is stored
// as 3.3333 percent. When the discount or the goods value is zero or empty, nothing can be derived
// and the stored percentage stays, an empty one becoming 0.
void FechaNota(int idMovimento, const QDate& dataFaturamento, int idUsuarioFechou, bool servico)
{
    Transacao t(dmSYS->SQLConn);
    // Done for service notes only, whose service discounts are kept on the service order and not
    // on the note.
    if (servico)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET VALORDESCONTOSERVICO = COALESCE(VALORDESCONTOSERVICO, 0), "
                                      "DESCPERCENTUALSERV = COALESCE(DESCPERCENTUALSERV, 0) WHERE ID_MOVIMENTO = ?"),
                       {idMovimento});
    Currency desconto, mercadorias;
    double percentual = 0;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORDESCONTO, VALORMERCADORIAS, DESCONTOPERCENTUAL FROM ENS_MOVIMENTO "
                                                    "WHERE ID_MOVIMENTO = ?"),
                                     {idMovimento});
        if (q.next()) {
            desconto = MoedaDe(q.value(0));
            mercadorias = MoedaDe(q.value(1));
            percentual = q.value(2).toDouble();
        }
    }
    if (!desconto.isZero() && !mercadorias.isZero()) percentual = PercentualDe(desconto, mercadorias, 4, Desempate::Par);
    // DTFECHAMENTO is what ReservaNotaAberta and NotaEncerrada test, so this statement is what
    // makes the note closed. An employee key of 0 or less is stored as NULL.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ?, HORA_FECHOU = ?, ID_USRFECHOU = ?, "
                                  "VALORDESCONTO = COALESCE(VALORDESCONTO, 0), DESCONTOPERCENTUAL = ?, "
                                  "VALORACRESCIMO = COALESCE(VALORACRESCIMO, 0) WHERE ID_MOVIMENTO = ?"),
                   {dataFaturamento, HoraServidor(), idUsuarioFechou > 0 ? QVariant(idUsuarioFechou) : nulo(QMetaType::Int),
                    QString::number(percentual, 'f', 6), idMovimento});
    t.commit();
}

void LimiteAutomaticoCliente(int idCliFor)
{
    dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIENTE SET TIPOLIMITE = 'A' WHERE ID_CLIFOR = ?"), {idCliFor});
}

bool NotaNaFilaFaturamento(int idMovimento)
{
    return dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_FATURAMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento}).next();
}

// A note already waiting in the queue is left as it is, so asking again adds no second row.
void EnfileiraFaturamento(int idMovimento)
{
    if (!NotaNaFilaFaturamento(idMovimento))
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_FATURAMENTO (ID_MOVIMENTO) VALUES (?)"), {idMovimento});
}

// --- kit entry movement ----------------------------------------------------------------------

QString NumeroEntradaKit(const QString& numeroNota)
{
    // A number of up to seven characters fits whole after the prefix: "NV1234" gives "KITNV1234".
    // Longer ones are shortened to stay within ten: "NV123456" gives "KITV123456", and "12345678"
    // keeps its last seven characters as "KIT2345678".
    const QString n = numeroNota.trimmed();
    if (n.size() + 3 <= 10) return QStringLiteral("KIT") + n;
    if (n.startsWith(QStringLiteral("NV"))) return (QStringLiteral("KITV") + n.mid(2)).left(10);
    return (QStringLiteral("KIT") + n.right(7));
}

namespace {

// Gives empty text when the note is not found, which EntradaKitNota takes as having no kit entry.
QString numeroNota(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Returns 0 when there is none, and the lowest key when several share the number. Deleted
// movements are passed over, so a kit entry flagged 'E' is not reused.
int entradaKitPorNumero(const QString& numero)
{
    // The kit movement is an entry of kind 2 with that number: a note of another family with the
    // same number is never taken for it.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = ? AND TIPO = '1' "
                                                "AND CODTIPONOTA = 2 AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY ID_MOVIMENTO"),
                                 {numero});
    return q.next() ? q.value(0).toInt() : 0;
}

// Lists each product once and leaves out lines without a product, ready to be handed to
// ReprocessaSaldos.
QList<int> produtosDoMovimento(int idMovimento)
{
    QList<int> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                "AND ID_MERCADORIA IS NOT NULL"),
                                 {idMovimento});
    while (q.next()) r << q.value(0).toInt();
    return r;
}

} // namespace

int EntradaKitNota(int idMovimento)
{
    const QString numero = numeroNota(idMovimento);
    return numero.isEmpty() ? 0 : entradaKitPorNumero(NumeroEntradaKit(numero));
}

// Can be run again for the same note: the movement is found by number and its lines are rebuilt
// from what the note holds now. Returns 0 when the note does not exist.
int GeraEntradaKit(int idMovimento)
{
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT NUMERO, DTFECHAMENTO, ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!n.next()) return 0;
    const QString numero = NumeroEntradaKit(n.value(0).toString());
    // The closing date becomes the date of the movement and of its lines, so FechaNota has to run
    // before this.
    const QDate fechamento = n.value(1).toDate();
    const int cliente = n.value(2).toInt();
    const int cfop = PegaParametro(QStringLiteral("ES_CFOP_SAI_DENTRO")).Inteiro(0);
    const int centro = PegaParametro(QStringLiteral("VE_CC_MERC_AVULSA")).Inteiro(0);
    const QVariant codCfop = cfop > 0 ? QVariant(cfop) : nulo(QMetaType::Int);

    Transacao t(dmSYS->SQLConn);
    // Looked up inside the transaction, as the result decides between a new header and emptying
    // the lines of the existing one.
    int kit = entradaKitPorNumero(numero);
    QList<int> produtos;
    if (kit == 0) {
        kit = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTCADASTRO, DTEMISSAO, "
                                      "DTENTRADA, DTFECHAMENTO, ID_CLIFOR, VALORDESCONTO, VALORMERCADORIAS, VALORNOTA) "
                                      "VALUES (?, '1', 2, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                       {kit, numero, DataServidor(), fechamento, fechamento, fechamento,
                        cliente > 0 ? QVariant(cliente) : nulo(QMetaType::Int)});
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCENTROCUSTO, CODCFOP, ALTERARPRECOS, VALORSEGURO, "
                                      "VALORST, VALORFRETE, VALOROUTRASDESP, BASECALCICM, VALORICM, BASECALCST, VALORIPI, "
                                      "VALORFRETEFORANOTA, VALORSTFORANOTA, BASECALCULOISS) "
                                      "VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                       {kit, centro > 0 ? QVariant(centro) : nulo(QMetaType::Int), codCfop});
    } else {
        // The products of the old lines are collected before the DELETE. One that is no longer in
        // the rebuilt movement still needs its balance recomputed, and afterwards nothing would
        // name it.
        produtos = produtosDoMovimento(kit);
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {kit});
    }
    // The components of every kit sold, kit by kit; the kit itself follows its components.
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT C.ID_COMPONENTE, C.QUANTIDADE, I.ID_MERCADORIA, I.QUANTIDADE, I.ID_ITENSMOVIMENTO "
                                                "FROM ENS_ITENSMOVIMENTO I JOIN EST_MERCADORIA_COMPONENTE C ON C.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_MERCADORIA, I.ID_ITENSMOVIMENTO, C.CODCOMPONENTE"),
                                 {idMovimento});
    struct Linha {
        int produto;
        double quantidade;
    };
    QList<Linha> linhas;
    int kitAtual = 0, itemAtual = 0;
    double qtKit = 0;
    // Adds the negative line for the kit whose components were just read. Before the first kit
    // kitAtual is 0 and nothing is added.
    auto fechaKit = [&] {
        if (kitAtual > 0) linhas << Linha{kitAtual, -qtKit};
    };
    // The rows of one kit line come together; the next line closes the previous kit.
    while (c.next()) {
        const int produtoKit = c.value(2).toInt();
        const double quantidadeKit = c.value(3).toDouble();
        // The change is detected on the note line's key, not on the product, so the same kit sold
        // on two lines is closed twice, each time with its own quantity.
        if (c.value(4).toInt() != itemAtual) {
            fechaKit();
            itemAtual = c.value(4).toInt();
            kitAtual = produtoKit;
            qtKit = quantidadeKit;
        }
        // If two units of kit 50 are sold, made of three of product 7 and one of product 8, the
        // lines are 7 with 6, 8 with 2 and then 50 with -2.
        linhas << Linha{c.value(0).toInt(), c.value(1).toDouble() * quantidadeKit};
    }
    // The loop closes a kit only when the next one starts, so the last kit has to be closed here.
    fechaKit();
    // The line keys are drawn together, in one trip.
    int chave = linhas.isEmpty() ? 0 : dmSYS->NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), int(linhas.size()));
    for (const Linha& l : linhas) {
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, "
                                      "VALORMERCADORIA, VALORTOTAL, DTMOVIMENTO, CODCFOP, TIPO) VALUES (?, ?, ?, ?, 0, 0, ?, ?, 'M')"),
                       {chave++, kit, l.produto, QString::number(l.quantidade, 'f', 5), fechamento, codCfop});
        // Joins the new products to those of the replaced lines, without repeats.
        if (!produtos.contains(l.produto)) produtos << l.produto;
    }
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = 0, VALORNOTA = 0 WHERE ID_MOVIMENTO = ?"), {kit});
    // Runs after the lines are written and before the commit, so the balances are worked out from
    // the new lines.
    ReprocessaSaldos(produtos);
    t.commit();
    return kit;
}

// Only the lines go; the header keeps its number, and GeraEntradaKit finds and refills it when the
// note is invoiced again.
void EsvaziaEntradaKit(int idMovimento)
{
    const int kit = EntradaKitNota(idMovimento);
    if (kit == 0) return;
    Transacao t(dmSYS->SQLConn);
    // Read before the DELETE, which removes the only record of the products whose balances must be
    // recomputed.
    const QList<int> produtos = produtosDoMovimento(kit);
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {kit});
    ReprocessaSaldos(produtos);
    t.commit();
}

// --- re-opening --------------------------------------------------------------------------------

QList<NegociacaoParcela> NegociacoesNota(int idMovimento)
{
    QList<NegociacaoParcela> r;
    // Goes from the note's instalments to the agreements they entered, and from there to the
    // accounts those agreements created. With IN, an account is listed once even when several
    // instalments of the note went into the same agreement.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT N.DUPLICATA, N.DTVENCIMENTO, N.VALOR FROM CNT_CONTA N WHERE N.ID_ACORDODUPLICATA IN "
                                                "(SELECT A.ID_ACORDODUPLICATA FROM CNT_CONTASACORDODUPLICATA A "
                                                "JOIN CNT_CONTA CT ON CT.ID_CONTA = A.ID_CONTA "
                                                "WHERE CT.ID_MOVIMENTO = ? AND A.ID_ACORDODUPLICATA IS NOT NULL) "
                                                "AND (N.STATUS IS NULL OR N.STATUS <> 'E') ORDER BY N.DTVENCIMENTO, N.ID_CONTA"),
                                 {idMovimento});
    while (q.next()) r << NegociacaoParcela{q.value(0).toString().trimmed(), q.value(1).toDate(), MoedaDe(q.value(2))};
    return r;
}

QString TextoNegociacoes(const QList<NegociacaoParcela>& negociacoes)
{
    QString t;
    for (const NegociacaoParcela& n : negociacoes)
        t += QStringLiteral("Nº:") + n.duplicata + QStringLiteral(" - Valor:") + FormataFloat(QStringLiteral("#0.00"), n.valor) +
             QStringLiteral(" - Vencto:") + n.vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r");
    return t;
}

// The instalments are flagged and not removed, so ParcelasNota stops returning them while their
// rows remain. Those deleted earlier are not in the list and get no second audit entry.
void ReabreNota(int idMovimento, int funcionario)
{
    const QList<ParcelaFaturada> parcelas = ParcelasNota(idMovimento);
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_MEDICAO WHERE ENS_MOVIMENTO_MEDICAO.ID_MOVIMENTO = ?"), {idMovimento});
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORENTRADA = 0, DTFECHAMENTO = NULL, HORA_FECHOU = NULL, "
                                  "ID_USRFECHOU = NULL WHERE ID_MOVIMENTO = ?"),
                   {idMovimento});
    // No entry is written when no employee was identified (0) or when it is UsuarioMestre.
    if (funcionario != 0 && funcionario != UsuarioMestre)
        dmSYS->AlterarTupla(idMovimento, funcionario, QStringLiteral("MOV"), QStringLiteral("ATIVOU NOTA"));
    for (const ParcelaFaturada& p : parcelas) {
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {p.idConta});
        dmSYS->ExcluirTupla(p.idConta, -1, QStringLiteral("CNA"));
    }
    // Depends on the same parameter that makes GravaFaturamento build the kit entry.
    if (PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro(0) > 0) EsvaziaEntradaKit(idMovimento);
    t.commit();
}

// The plan is written first and the note then follows it. An empty plan leaves the note's own
// columns untouched.
void GravaParcelasNota(int idMovimento, PlanoParcelas& plano)
{
    Transacao t(dmSYS->SQLConn);
    GravaPlanoParcelas(plano);
    if (!plano.parcelas.isEmpty()) {
        const ParcelaPlano& p = plano.parcelas.first();
        if (plano.conta.codCondicao > 0)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = ? WHERE ID_MOVIMENTO = ?"),
                           {plano.conta.codCondicao, idMovimento});
        // An instalment due on the day it is issued counts as a down payment. With a later due
        // date VALORENTRADA keeps what it had.
        if (p.emissao.isValid() && p.emissao == p.vencimento)
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORENTRADA = ? WHERE ID_MOVIMENTO = ?"),
                           {p.valor.paraTextoSql(2), idMovimento});
    }
    t.commit();
}

// A refusal returns before the commit, so the transaction ends without keeping anything. Other
// database errors are not caught here and reach the caller.
ResultadoFaturamento GravaFaturamento(const PedidoFaturamento& p)
{
    ResultadoFaturamento r;
    const int id = p.idMovimento;
    // Held in an optional so that it can be ended early, before the function returns, when another
    // workstation got there first.
    std::optional<Transacao> t(std::in_place, dmSYS->SQLConn);
    // Another workstation may be invoicing it too: the note is held (the other one waits for this
    // one), or found closed.
    try {
        if (!ReservaNotaAberta(id)) {
            r.recusa.mensagem = QStringLiteral("Nota já encerrada!");
            return r;
        }
    } catch (const NotaAlteradaEmOutraEstacao& e) {
        // Until the rollback this transaction could still see the note as it was when it began,
        // and NotaEncerrada would miss the other workstation's closing.
        t.reset();   // what the other workstation did is read after the rollback
        r.recusa.mensagem = NotaEncerrada(id) ? QStringLiteral("Nota já encerrada!") : QString::fromUtf8(e.what());
        return r;
    }
    // AjustaParcelasNota reports TodasPagas before writing, and it is asked before the closing
    // stamps, so the refusal leaves nothing to undo.
    if (p.ajustaParcelas && AjustaParcelasNota(id, p.valorNota) == AjusteParcelas::TodasPagas) {
        r.recusa.mensagem = QStringLiteral("As parcelas desta nota estão quitadas e não podem ser ajustadas ao novo valor da Nota!\r\r"
                                           "Para modificá-las é necessário desfazer a baixa no Cadastro de Contas.");
        return r;
    }
    if (p.parcelas) {
        // GravaParcelasNota takes a plan it may change, while the request is constant, so it works
        // on a copy.
        PlanoParcelas plano = *p.parcelas;
        GravaParcelasNota(id, plano);
    }
    FechaNota(id, p.data, p.idFuncionario, p.servico);
    if (p.idCliFor > 0 && RamoConsignado()) LimiteAutomaticoCliente(p.idCliFor);
    if (p.emitirNF) EnfileiraFaturamento(id);
    // Comes after FechaNota because the kit entry takes its dates from the closing just stamped.
    if (PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro(0) > 0) GeraEntradaKit(id);
    // Set before the commit because SaldoNaoAtualizado, caught below, leaves the invoicing in
    // force. The result then carries both faturada and a message, so callers must not read a
    // message alone as a refusal.
    r.faturada = true;
    try {
        t->commit();
    } catch (const SaldoNaoAtualizado& e) {
        // Invoiced: only the balances wait for the next re-computation.
        r.recusa.mensagem = QString::fromUtf8(e.what());
    }
    return r;
}
