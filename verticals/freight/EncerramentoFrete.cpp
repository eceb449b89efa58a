/*
 * Turns an active freight (STATUS 'A') into accounts and a closed one ('F') back to active.
 * EncerraFrete reads and checks the freight, lets the user plan the owner's instalments, and
 * passes that plan to GravaEncerramento, which locks the row, reads and checks again, then writes
 * both accounts and the status under one commit. ReabreFrete takes the same row lock before it
 * looks at the accounts. Accounts are found through CNT_CONTA.ID_LIVRE, compared with the freight
 * code as plain text, and a row with STATUS 'E' counts as deleted.
 */
#include "verticals/freight/EncerramentoFrete.h"

#include "finance/formContaInclui.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Frete {

// The first number of at least 1 wins: CTRC 0 with invoice 512 gives "NF:512" even when the
// freight has its own number. The history text stays empty when there is no recipient code or no
// matching CLF_CLIFOR row.
TextosConta TextosDoFrete(const Frete& f)
{
    TextosConta t;
    if (f.ctrc >= 1) t.duplicata = QStringLiteral("CT:") + QString::number(f.ctrc);
    else if (f.numeroNf >= 1) t.duplicata = QStringLiteral("NF:") + QString::number(f.numeroNf);
    else t.duplicata = QStringLiteral("NC:") + QString::number(f.numero);
    t.docOriginal = f.numDt >= 1 ? QStringLiteral("DT:") + QString::number(f.numDt) : QStringLiteral("NC:") + QString::number(f.numero);
    // A freight without a CT-e row has an empty hash; the missing key then converts to 0 and the
    // query is skipped.
    const int destinatario = f.cte.value(QStringLiteral("CODDESTINATARIO")).toInt();
    if (destinatario > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {destinatario});
        if (q.next()) t.historico = q.value(0).toString().trimmed();
    }
    return t;
}

// Padding sets a minimum width and cuts nothing: 42 gives "PF:000042", 1234567 gives "PF:1234567".
QString OrigemFrete(int codFrete)
{
    return QStringLiteral("PF:") + QString::number(codFrete).rightJustified(6, QLatin1Char('0'));
}

QDate VencimentoRemetente(const QDate& data)
{
    // Starting from the 1st keeps addMonths from clamping to a shorter month, and it carries the
    // year: 15 December 2024 gives 1 January 2025, 16 December gives 15 January 2025.
    const QDate seguinte = QDate(data.year(), data.month(), 1).addMonths(1);
    return data.day() <= 15 ? seguinte : seguinte.addDays(14);
}

// Runs twice per closing, before the instalment window and again under the row lock, and stops at
// the first rule that fails. The positive balance it demands is also what guarantees RateioPagar
// at least one row.
void ValidaEncerramento(const Frete& f)
{
    if (f.status != QLatin1String("A")) throw RecusaFrete(QStringLiteral("Somente um frete ativo pode ser encerrado!"));
    if (f.cte.value(QStringLiteral("CODREMETENTE")).toInt() <= 0) throw RecusaFrete(QStringLiteral("O nome do Remetente é obrigatório!"));
    if (f.ctrc == 0 && f.numeroNf == 0) throw RecusaFrete(QStringLiteral("Número da NF ou CTE obrigatório!"));
    if (Saldo(f) <= Currency()) throw RecusaFrete(QStringLiteral("O saldo do frete a pagar ao proprietário deve ser maior que zero!"));
}

namespace {

// Rows of a split of `total`: each value with its percentage of the total; the last row takes
// what the others leave of 100 % and of the total.
QList<LinhaRateio> rateio(const QList<std::pair<int, Currency>>& partes, int codCentroCusto, Currency total)
{
    QList<LinhaRateio> r;
    // Leaves before the division below could meet a zero total; callers get an empty split.
    if (total <= Currency()) return r;
    for (const auto& [plano, valor] : partes) {
        // Parts of zero or less get no row. Both callers pass parts that add up to the total, so a
        // positive total still yields at least one row.
        if (valor <= Currency()) continue;
        LinhaRateio l;
        l.codCentroCusto = codCentroCusto;
        l.codPlanoConta = plano;
        l.valor = valor;
        // Percentages keep four decimals. Three equal parts round to 33.3333 each, 99.9999
        // together, and the closing step below gives the missing 0.0001 to the last row.
        l.percentual = std::round(valor.toDouble() / total.toDouble() * 100 * 10000) / 10000;
        r << l;
    }
    TotalizaRateio(r, total);
    return r;
}

} // namespace

QList<LinhaRateio> RateioPagar(const Frete& f, int codCentroCusto, int codPlanoFrete, int codPlanoPedagio, int codPlanoDescarga)
{
    const Currency s = Saldo(f);
    // The balance already contains toll and unloading, so taking them out leaves the freight net
    // of deductions. With freight 1000, toll 100, unloading 50 and deductions of 100, the balance
    // is 1050 and the rows are 900, 100 and 50, or 85.7143, 9.5238 and 4.7619 %.
    return rateio({{codPlanoFrete, s - f.valePedagio - f.descarga}, {codPlanoPedagio, f.valePedagio}, {codPlanoDescarga, f.descarga}},
                  codCentroCusto, s);
}

QList<LinhaRateio> RateioReceber(const Frete& f, int codCentroCusto, int codPlanoFrete, int codPlanoPedagio, int codPlanoDescarga)
{
    // Gross amounts here: taxes and insurance reduce what the owner receives, not what the shipper
    // owes. Freight 1000, toll 100 and unloading 50 split a total of 1150.
    return rateio({{codPlanoFrete, f.valorTotal}, {codPlanoPedagio, f.valePedagio}, {codPlanoDescarga, f.descarga}}, codCentroCusto,
                  f.valePedagio + f.valorTotal + f.descarga);
}

// Changes `pagar` in place: its account texts, split and instalment documents are overwritten
// before it is written. Any exception leaves before the commit at the end.
void GravaEncerramento(int codFrete, int idFuncionario, PlanoParcelas& pagar)
{
    Transacao t(dmSYS->SQLConn);
    // Held until the commit: a second workstation closing the same freight waits and is refused.
    QSqlQuery trava = dmSYS->Executa(QStringLiteral("SELECT STATUS FROM TRA_FRETE WHERE CODFRETE = ? WITH LOCK"), {codFrete});
    // No row can mean a failed fetch as well as a missing freight, so the database error is
    // reported as such and only a true absence becomes a refusal.
    if (!trava.next()) {
        if (trava.lastError().isValid()) throw std::runtime_error(trava.lastError().text().toStdString());
        throw RecusaFrete(QStringLiteral("Frete não encontrado!"));
    }
    // Read after the lock, not taken from the caller, because the freight may have changed or been
    // closed while the instalment window was open.
    const Frete f = CarregaFrete(codFrete);
    ValidaEncerramento(f);
    const ParametrosLidos p({QStringLiteral("TR_LOCAL_FRETE"), QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("CO_MOEDA_PADRAO"),
                             QStringLiteral("CO_DOC_PADRAO"), QStringLiteral("CO_CC_PARAO"), QStringLiteral("TR_PC_FRETE"),
                             QStringLiteral("TR_CC_FRETE"), QStringLiteral("TR_PC_PEDAGIO"), QStringLiteral("TR_PC_DESCARGA"),
                             QStringLiteral("TR_PC_FRETE_RC"), QStringLiteral("TR_PC_PEDAGIO_RC"), QStringLiteral("TR_PC_DESCARGA_RC")});
    const int centro = p.Inteiro(QStringLiteral("CO_CC_PARAO"));
    const TextosConta textos = TextosDoFrete(f);

    // The owner's payables: the freight's split on each instalment (the freight row on the cost
    // centre the instalment window gave it).
    ContaNova& c = pagar.conta;
    c.origem = OrigemFrete(codFrete);
    c.duplicataOrigem = textos.duplicata;
    c.docOriginalOrigem = textos.docOriginal;
    c.historicoOrigem = textos.historico;
    // The cost centre and plan chosen in the window are taken from its first split row, falling
    // back to the parameters when there is no row or the code is not positive. Both must be read
    // before c.rateio is replaced below.
    const int centroPagar = !c.rateio.isEmpty() && c.rateio.first().codCentroCusto > 0 ? c.rateio.first().codCentroCusto : centro;
    const int planoFrete = !c.rateio.isEmpty() && c.rateio.first().codPlanoConta > 0 ? c.rateio.first().codPlanoConta
                                                                                     : p.Inteiro(QStringLiteral("TR_PC_FRETE"));
    c.rateio = RateioPagar(f, centroPagar, planoFrete, p.Inteiro(QStringLiteral("TR_PC_PEDAGIO")), p.Inteiro(QStringLiteral("TR_PC_DESCARGA")));
    c.semContaCentroCusto = false;
    for (ParcelaPlano& parcela : pagar.parcelas) parcela.duplicata = textos.duplicata;
    GravaPlanoParcelas(pagar);

    // The shipper's receivable, one instalment.
    ContaNova r;
    r.tipo = QStringLiteral("R");
    r.categoria = QStringLiteral("C");
    r.emissao = f.data;
    // Must stay the same sum RateioReceber uses as its total, or the split rows would not add up
    // to the account.
    r.valor = f.valePedagio + f.valorTotal + f.descarga;
    r.codCliFor = f.cte.value(QStringLiteral("CODREMETENTE")).toInt();
    r.codLocalCobranca = p.Inteiro(QStringLiteral("TR_LOCAL_FRETE"));
    r.codClassificacao = p.Inteiro(QStringLiteral("CO_CLASSIF_PADRAO"));
    r.codMoeda = p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"));
    r.codTipoDocumento = p.Inteiro(QStringLiteral("CO_DOC_PADRAO"));
    r.origem = c.origem;
    r.duplicataOrigem = textos.duplicata;
    r.docOriginalOrigem = textos.docOriginal;
    r.historicoOrigem = textos.historico;
    r.rateio = RateioReceber(f, centro, p.Inteiro(QStringLiteral("TR_PC_FRETE_RC")), p.Inteiro(QStringLiteral("TR_PC_PEDAGIO_RC")),
                             p.Inteiro(QStringLiteral("TR_PC_DESCARGA_RC")));
    r.semContaCentroCusto = r.rateio.isEmpty();
    // The whole amount falls in one instalment: a freight of 10 March is due on 1 April, one of 20
    // March on 15 April.
    QList<ParcelaPlano> receber = {ParcelaPlano{0, textos.duplicata, f.data, VencimentoRemetente(f.data), r.valor}};
    GravaParcelas(r, receber);

    // An employee id of zero or less is stored as NULL.
    dmSYS->Executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'F', ID_FUNC_FECHAMENTO = ?, DTFECHAMENTO = ? WHERE CODFRETE = ?"),
                   {idFuncionario > 0 ? QVariant(idFuncionario) : QVariant(QMetaType(QMetaType::Int)), DataServidor(), codFrete});
    t.commit();
}

bool EncerraFrete(QWidget* pai, int codFrete, int idFuncionario)
{
    // This first read and check refuses early, before the user fills in anything. No transaction
    // is opened here, so no row lock is held while the window waits for an answer.
    const Frete f = CarregaFrete(codFrete);
    ValidaEncerramento(f);
    const TextosConta textos = TextosDoFrete(f);
    TformContaInclui conta(pai);
    conta.SetTipoConta(QStringLiteral("P"));
    conta.SetCategoria(QStringLiteral("C"));
    conta.IdCliFor = f.codProprietario;
    conta.IdMovimento = 0;
    conta.DataEmissao = f.data;
    conta.ValorNota = Saldo(f);
    conta.TipoContabil = false;
    conta.CodCondicao = PegaParametroInteiro(QStringLiteral("TR_CONDICAO"));
    // The bare code, in the form the ID_LIVRE queries compare with; the prefixed, padded form goes
    // to Origem.
    conta.Documento = QString::number(codFrete);
    conta.Origem = OrigemFrete(codFrete);
    conta.HistoricoOrigem = textos.historico;
    conta.DocOriginalOrigem = textos.docOriginal;
    conta.DuplicataOrigem = textos.duplicata;
    conta.Planejar = true;
    Dialogos::Modal(conta);
    // Closed without confirming (cancelled, or shut by its frame) plans nothing: nothing is written.
    if (conta.Cancelado || conta.Plano.parcelas.isEmpty()) return false;
    GravaEncerramento(codFrete, idFuncionario, conta.Plano);
    return true;
}

const QString MensagemReceberPago = QStringLiteral(
    "Nota já foi paga pelo Remetente!!!\n\nO valor da quitação está vinculado ao caixa, por isso a exclusão\nnão será possível.\n\n"
    "Para modificá-la ou excluí-la é necessário desfazer a baixa da Parcela\nno Cadastro de Contas à Receber.");
// Ends in a question, so it suits a caller that can take an answer; ReabreFrete throws a shorter
// text instead.
const QString MensagemPagarPago = QStringLiteral(
    "Existe parcela quitada nesta nota!!!\n\nO valor da quitação está vinculado ao caixa, por isso a exclusão\nnão será possível.\n\n"
    "Para modificá-la ou excluí-la é necessário desfazer a baixa da Parcela\nno Cadastro de Contas.\n\n"
    "Deseja acessar o Cadastro de Contas para Cancelar a Baixa?");

SituacaoReabertura SituacaoContas(int codFrete)
{
    // The explicit NULL test is needed because in SQL NULL <> 'E' is not true, and accounts
    // without a status would drop out.
    auto paga = [codFrete](const char* tipo) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_LIVRE = ? AND TIPO = ? "
                                                    "AND (STATUS IS NULL OR STATUS <> 'E') AND DTPAGAMENTO IS NOT NULL"),
                                     {QString::number(codFrete), QString::fromLatin1(tipo)});
        return q.next() && q.value(0).toInt() > 0;
    };
    // The receivable is tested first, so ReceberPago is the answer when both kinds are paid.
    if (paga("R")) return SituacaoReabertura::ReceberPago;
    if (paga("P")) return SituacaoReabertura::PagarPago;
    return SituacaoReabertura::Livre;
}

bool TemPagar(int codFrete)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_LIVRE = ? AND TIPO = 'P' AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 {QString::number(codFrete)});
    return q.next() && q.value(0).toInt() > 0;
}

QList<ParcelaFrete> ParcelasDoFrete(int codFrete, const QString& tipo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA, DUPLICATA, DTVENCIMENTO, VALOR, DTPAGAMENTO, VALORPAGO FROM CNT_CONTA "
                                                "WHERE ID_LIVRE = ? AND TIPO = ? AND (STATUS IS NULL OR STATUS <> 'E') "
                                                "ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {QString::number(codFrete), tipo});
    QList<ParcelaFrete> r;
    // ParcelaFrete declares both dates before both amounts, hence column 4 is read ahead of 3. An
    // open instalment has a null payment date.
    while (q.next())
        r << ParcelaFrete{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toDate(), q.value(4).toDate(), MoedaDe(q.value(3)),
                          MoedaDe(q.value(5))};
    return r;
}

// The lock comes before the status and payment checks, so two workstations cannot both re-open the
// same freight. A refusal leaves before the commit.
void ReabreFrete(int codFrete, int idFuncionario)
{
    Transacao t(dmSYS->SQLConn);
    QSqlQuery trava = dmSYS->Executa(QStringLiteral("SELECT STATUS FROM TRA_FRETE WHERE CODFRETE = ? WITH LOCK"), {codFrete});
    if (!trava.next()) throw RecusaFrete(QStringLiteral("Frete não encontrado!"));
    if (trava.value(0).toString().trimmed() != QLatin1String("F")) throw RecusaFrete(QStringLiteral("O frete não está encerrado!"));
    switch (SituacaoContas(codFrete)) {
    case SituacaoReabertura::ReceberPago: throw RecusaFrete(MensagemReceberPago);
    case SituacaoReabertura::PagarPago: throw RecusaFrete(QStringLiteral("Existe parcela quitada nesta nota!"));
    case SituacaoReabertura::Livre: break;
    }
    dmSYS->Executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'A' WHERE CODFRETE = ?"), {codFrete});
    // No filter on TIPO: payables and receivable are both taken. The ids are collected first so
    // that the deletions do not alter rows while the query is still being read.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_LIVRE = ? AND (STATUS IS NULL OR STATUS <> 'E') "
                                                "ORDER BY ID_CONTA"),
                                 {QString::number(codFrete)});
    QList<int> contas;
    while (q.next()) contas << q.value(0).toInt();
    for (int id : contas) dmSYS->ExcluirTupla(id, idFuncionario, QStringLiteral("CNA"));
    t.commit();
}

void RecuperaFrete(int codFrete)
{
    // Testing the status inside the UPDATE makes check and change one step. Zero affected rows
    // covers both a missing freight and one that is not deleted.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("UPDATE TRA_FRETE SET STATUS = 'A' WHERE CODFRETE = ? AND STATUS = 'E'"), {codFrete});
    if (q.numRowsAffected() != 1) throw RecusaFrete(QStringLiteral("O frete não está excluído!"));
}

} // namespace Frete
