/*
 * Creates payable and receivable accounts as instalments and settles them. A new account is
 * checked by ValidaContaNova, which may also complete its cost split, then planned by
 * PlanejaParcelas in memory and written by GravaParcelas, which draws the keys and puts them into
 * the plan. The later steps work from those keys: review of dates and values, cheques, card, bank
 * slips and immediate settlement. Settling closes the instalment and posts the matching cash
 * movement in one transaction. GravaPlanoParcelas joins writing, review decisions and settlement
 * under an outer transaction, so the order of its calls matters.
 */
#include "finance/ContaNova.h"

#include "finance/RotinasCaixa.h"
#include "finance/dmCNT.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Texto.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// A deleted instalment keeps its row with STATUS "E" (its deletion is audited by the caller).
const bool exclusaoConta = (TdmSYS::RegistraExclusaoLogica(
                                QStringLiteral("CNA"),
                                [](QSqlDatabase&, int chave) {
                                    // The first function marks the row as deleted and the second
                                    // undoes it by clearing the mark; the row itself stays in the
                                    // table.
                                    dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {chave});
                                },
                                [](QSqlDatabase&, int chave) {
                                    dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = NULL WHERE ID_CONTA = ?"), {chave});
                                }),
                            true);

// Rounds halves away from zero. The small nudge makes up for binary fractions: 1.005 times 100 is
// held as slightly less than 100.5 and would give 1.00, but with the nudge it gives 1.01.
double arred(double v, int casas)
{
    const double f = std::pow(10.0, casas);
    return std::round(v * f + (v >= 0 ? 1e-9 : -1e-9)) / f;
}

// Codes use 0 for "none"; the database gets NULL, so no row points to a code 0.
QVariant chave(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
// An empty text is stored as NULL.
QVariant texto(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }

// The defaults describe a missing form: no name, species 0 and no objection to the unregistered
// customer, so that an unused form refuses nothing.
struct Forma {
    QString nome;
    int especie = 0;
    bool aceitaAvulso = true;
};
Forma forma(int cod)
{
    Forma f;
    if (cod <= 0) return f;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, CODESPECIE, CLIENTEAVULSO FROM GER_FORMAPAGAMENTO WHERE CODFORMAPAGAMENTO = ?"), {cod});
    if (q.next()) {
        f.nome = q.value(0).toString().trimmed();
        f.especie = q.value(1).toInt();
        // Only an N refuses the unregistered customer; an empty column accepts.
        f.aceitaAvulso = q.value(2).toString().trimmed().toUpper() != QStringLiteral("N");
    }
    return f;
}

// Form names are compared without accents and in capitals, so "Crediário" and "CREDIARIO" are the
// same.
QString nomeSimples(const QString& t) { return TiraAcentos(t.trimmed()).toUpper(); }

// Gives 0 for the master user or when no employee is set. Bound through chave as NULL, it makes
// the COALESCE in the settlement statements keep the employee already stored.
int funcionarioBaixa()
{
    const int f = sessao().FuncionarioBaixa;
    return f > 0 && f != UsuarioMestre ? f : 0;
}

// The part left after the down payment, held at zero when the down payment is larger than the
// value.
Currency restante(const ContaNova& c) { return c.entrada > c.valor ? Currency() : c.valor - c.entrada; }

// The cash movement of an instalment's settlement.
TCaixaMovimento movimentoConta(int codCaixa, int idConta, const QVariant& idCheque, int codForma, const QDate& data, bool compensado,
                               const QString& tipo, const QString& historico, Currency valor)
{
    // The clearing date and the status are both taken from compensado, so a movement is either
    // cleared on its own date with status C, or has no clearing date and status N.
    TCaixaMovimento m;
    m.CODCAIXA = chave(codCaixa);
    m.ID_CONTA = idConta;
    m.ID_CHEQUE = idCheque;
    m.CODFORMAPAGAMENTO = chave(codForma);
    m.DTMOVIMENTO = data;
    m.DTCOMPENSACAO = compensado ? QVariant(data) : QVariant(QMetaType(QMetaType::QDate));
    m.TIPO = tipo;
    m.STATUS = compensado ? QStringLiteral("C") : QStringLiteral("N");
    m.HISTORICO = historico;
    m.VALOR = valor;
    return m;
}

void lancaMovimento(int codCaixa, int idConta, const QVariant& idCheque, int codForma, const QDate& data, bool compensado,
                    const QString& tipo, const QString& historico, Currency valor)
{
    LancaMovimentoCaixa(movimentoConta(codCaixa, idConta, idCheque, codForma, data, compensado, tipo, historico, valor));
}

} // namespace

// --- split ---------------------------------------------------------------------------------------

TotaisRateio TotalizaRateio(QList<LinhaRateio>& rateio, Currency valorConta)
{
    (void)exclusaoConta;
    // Adds up the split and puts the rounding difference on its last row. One call corrects the
    // percentage or, when the percentages already add up to 100, the value; it does not correct
    // both.
    TotaisRateio t;
    for (int i = 0; i < rateio.size(); ++i) {
        LinhaRateio& l = rateio[i];
        if (l.percentual != 0) t.percentual = arred(t.percentual + l.percentual, 4);
        t.valor = (t.valor + l.valor).arredondado(4);
        // The rows before the last are just added up; the correction needs the complete sums.
        if (i + 1 < rateio.size()) continue;
        // The percentages are doubles, so they are compared with a tolerance.
        if (std::abs(t.percentual - 100.0) > 1e-9) {
            // Three rows of 33.33 add up to 99.99, and the last one becomes 33.34.
            l.percentual = arred(l.percentual + (100.0 - t.percentual), 4);
            t.percentual = 100;
        } else if (t.valor != valorConta) {
            // A value of 10.00 split by 33.33, 33.33 and 33.34 gives 3.33 three times, 9.99 in
            // all; the missing 0.01 makes the last row 3.34.
            l.valor = (l.valor + (valorConta - t.valor)).arredondado(4);
            t.valor = valorConta;
        }
    }
    return t;
}

// Derives every value from its percentage, then lets TotalizaRateio settle the cents on the last
// row. Values typed by hand are overwritten.
void RecalculaRateio(QList<LinhaRateio>& rateio, Currency valorConta)
{
    for (LinhaRateio& l : rateio) l.valor = (valorConta * (l.percentual / 100.0)).arredondado(2);
    if (!rateio.isEmpty()) TotalizaRateio(rateio, valorConta);
}

// Proposes the split registered for an account plan. Each value is rounded by itself and the cents
// left over are not distributed here; a plan without registered centres gives an empty list.
QList<LinhaRateio> RateioPadraoPlano(int codPlanoConta, Currency valorConta)
{
    QList<LinhaRateio> r;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT P.CODPLANOCONTA, P.NOME, C.CODCENTROCUSTO, C.NOME, D.PERCENTUAL FROM GER_PLANOCONTACENTROCUSTO D "
                       "JOIN GER_PLANOCONTA P ON P.CODPLANOCONTA = D.CODPLANOCONTA "
                       "JOIN GER_CENTROCUSTO C ON C.CODCENTROCUSTO = D.CODCENTROCUSTO "
                       "WHERE D.CODPLANOCONTA = ? ORDER BY C.CODCENTROCUSTO"),
        {codPlanoConta});
    while (q.next()) {
        LinhaRateio l;
        l.codPlanoConta = q.value(0).toInt();
        l.planoConta = q.value(1).toString().trimmed();
        l.codCentroCusto = q.value(2).toInt();
        l.centroCusto = q.value(3).toString().trimmed();
        l.percentual = arred(q.value(4).toDouble(), 4);
        l.valor = (valorConta * (l.percentual / 100.0)).arredondado(2);
        r << l;
    }
    return r;
}

namespace {

// Fills in the names by code. RDB$DATABASE has exactly one row, so the query returns a row even
// when a code is unknown, and that name is then empty.
void nomeiaRateio(QList<LinhaRateio>& r)
{
    for (LinhaRateio& l : r) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT (SELECT NOME FROM GER_CENTROCUSTO WHERE CODCENTROCUSTO = ?), "
                                                    "(SELECT NOME FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?) FROM RDB$DATABASE"),
                                     {l.codCentroCusto, l.codPlanoConta});
        if (q.next()) {
            l.centroCusto = q.value(0).toString().trimmed();
            l.planoConta = q.value(1).toString().trimmed();
        }
    }
}

} // namespace

// Derives the split from the goods and services of a sale. It gathers the net values by plan and
// cost centre first, then rounds them and works out percentages of valorConta.
QList<LinhaRateio> RateioItensVenda(int idMovimento, Currency valorConta, double percAcrescimo)
{
    QList<LinhaRateio> r;
    // The net value of a line under its plan and cost centre: summed into the row of both codes,
    // or a new row when both are set.
    auto soma = [&](double valor, double descPerc, int plano, int centro, bool mesmoZero) {
        // Discount and increase are both taken from the gross value, not one after the other: 100
        // with 10% off and 5% on gives 95, not 94.5.
        const double desconto = descPerc > 0 ? valor * descPerc / 100.0 : 0;
        const double acrescimo = percAcrescimo > 0 ? valor * percAcrescimo / 100.0 : 0;
        const Currency liquido = Currency::deDouble(valor - desconto + acrescimo).arredondado(4);
        // A line with no net value adds nothing, unless the caller wants its plan and cost centre
        // listed even at zero.
        if (liquido.isZero() && !mesmoZero) return;
        auto it = std::find_if(r.begin(), r.end(), [&](const LinhaRateio& l) { return l.codPlanoConta == plano && l.codCentroCusto == centro; });
        if (it != r.end()) {
            it->valor += liquido;
        } else if (plano > 0 && centro > 0) {
            LinhaRateio l;
            l.codPlanoConta = plano;
            l.codCentroCusto = centro;
            l.valor = liquido;
            r << l;
        }
    };
    // A plan or cost centre in ENS_MERCADORIAAVULSA goes before that of the product's group, and 0
    // stands for neither. Lines with KIT filled in are left out.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT I.QUANTIDADE, I.VALORMERCADORIA, N.DESCONTOPERCENTUAL, "
                       "COALESCE(AV.CODPLANOCONTA, G.CODPLANOCONTA, 0), COALESCE(AV.CODCENTROCUSTO, G.CODCENTROCUSTO, 0) "
                       "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO N ON N.ID_MOVIMENTO = I.ID_MOVIMENTO "
                       "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                       "LEFT JOIN EST_GRUPO G ON G.CODGRUPO = M.CODGRUPO "
                       "LEFT JOIN ENS_MERCADORIAAVULSA AV ON AV.ID_MOVIMENTO = I.ID_MOVIMENTO AND AV.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                       "WHERE I.ID_MOVIMENTO = ? AND (I.KIT IS NULL OR TRIM(I.KIT) = '') ORDER BY I.ID_ITENSMOVIMENTO"),
        {idMovimento});
    while (q.next()) soma(q.value(0).toDouble() * q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toInt(), q.value(4).toInt(), false);
    // The service lines of a service order: the order's service discount (never on external
    // services, kind "X"), under the plan and cost centre of the line's service (registered ones in
    // the service register, unregistered ones in ENS_SERVICOAVULSO); added also when their net
    // value is 0.
    QSqlQuery s = dmSYS->Executa(
        QStringLiteral("SELECT S.QUANTIDADE, S.VALOR, S.TIPO, OS.DESCPERCENTUALSERV, COALESCE(AV.CODPLANOCONTA, SV.CODPLANOCONTA, 0), "
                       "COALESCE(AV.CODCENTROCUSTO, SV.CODCENTROCUSTO, 0) FROM ENS_SERVICOSOS S "
                       "LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = S.ID_MOVIMENTO "
                       "LEFT JOIN ENS_SERVICOAVULSO AV ON AV.ID_SERVICOSOS = S.ID_SERVICOSOS "
                       "LEFT JOIN ENS_SERVICO SV ON SV.CODENSSERVICO = S.CODENSSERVICO "
                       "WHERE S.ID_MOVIMENTO = ? ORDER BY S.ID_SERVICOSOS"),
        {idMovimento});
    while (s.next()) {
        // Kind X passes a discount of 0, so the order's service discount does not reach it.
        const bool externo = s.value(2).toString().trimmed() == QStringLiteral("X");
        soma(s.value(0).toDouble() * s.value(1).toDouble(), externo ? 0 : s.value(3).toDouble(), s.value(4).toInt(), s.value(5).toInt(), true);
    }
    // Rounding to cents waits until the lines are summed: two lines of 1.004 give 2.008 and so
    // 2.01, while rounding each first would give 2.00.
    for (LinhaRateio& l : r) {
        l.valor = l.valor.arredondado(2);
        // A negative sum is turned positive, so the split carries amounts without a sign.
        if (l.valor < Currency()) l.valor = Currency() - l.valor;
        // An account of value zero gets percentage 0 instead of a division by zero.
        l.percentual = valorConta.isZero() ? 0 : arred(l.valor.toDouble() / valorConta.toDouble() * 100.0, 4);
    }
    nomeiaRateio(r);
    return r;
}

// Takes just the percentages stored with the note; the values are worked out again for this
// account, with the cents on the last row.
QList<LinhaRateio> RateioNota(int idMovimento, Currency valorConta)
{
    QList<LinhaRateio> r;
    if (idMovimento <= 0) return r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL FROM ENS_CONTAPCCC WHERE ID_MOVIMENTO = ? "
                                                "AND PERCENTUAL > 0 ORDER BY CODCENTROCUSTO, CODPLANOCONTA"),
                                 {idMovimento});
    while (q.next()) {
        LinhaRateio l;
        l.codCentroCusto = q.value(0).toInt();
        l.codPlanoConta = q.value(1).toInt();
        l.percentual = arred(q.value(2).toDouble(), 4);
        r << l;
    }
    nomeiaRateio(r);
    RecalculaRateio(r, valorConta);
    return r;
}

// Carries the split of the renegotiated accounts over to the new one, grouped by cost centre and
// plan. No originals give an empty split, and an empty IN list is thereby avoided.
QList<LinhaRateio> RateioRenegociacao(const QList<int>& idsContaOriginal, Currency valorConta, Currency valorOriginal)
{
    QList<LinhaRateio> r;
    if (idsContaOriginal.isEmpty()) return r;
    QStringList marcas;
    QVariantList ids;
    for (int id : idsContaOriginal) {
        marcas << QStringLiteral("?");
        ids << id;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.CODCENTROCUSTO, E.CODPLANOCONTA, SUM(E.VALOR), SUM(E.PERCENTUAL) "
                                                "FROM CNT_CONTAPCCC E WHERE E.ID_CONTA IN (%1) "
                                                "GROUP BY E.CODCENTROCUSTO, E.CODPLANOCONTA")
                                     .arg(marcas.join(QStringLiteral(", "))),
                                 ids);
    // With one original its percentages are kept and applied to the new value. With several,
    // percentages of different accounts cannot be added, so they come from the summed values: 300
    // out of an original total of 1000 is 30%.
    const bool uma = idsContaOriginal.size() == 1;
    while (q.next()) {
        LinhaRateio l;
        l.codCentroCusto = q.value(0).toInt();
        l.codPlanoConta = q.value(1).toInt();
        const Currency soma = Currency::deTextoOuZero(q.value(2).toString());
        if (uma) {
            l.percentual = arred(q.value(3).toDouble(), 4);
            l.valor = (valorConta * (l.percentual / 100.0)).arredondado(2);
        } else {
            l.percentual = valorOriginal.isZero() ? 0 : arred(soma.toDouble() / valorOriginal.toDouble() * 100.0, 4);
            l.valor = soma;
        }
        r << l;
    }
    nomeiaRateio(r);
    return r;
}

// --- amounts and dates ---------------------------------------------------------------------------

QList<Currency> ValoresParcelas(Currency valor, Currency entrada, int parcelas)
{
    QList<Currency> v;
    if (parcelas <= 0) return v;
    Currency soma;
    // The last instalment takes what is left, so the sum is exactly the value. 100.00 in three
    // gives 33.33, 33.33 and 33.34; with a down payment of 40.00 it gives 40.00, 30.00 and 30.00.
    // A single instalment is the whole value, whatever the down payment.
    for (int k = 0; k < parcelas; ++k) {
        Currency p;
        if (k + 1 == parcelas)
            p = valor - soma;
        else if (entrada > Currency())
            p = k == 0 ? entrada.arredondado(2) : ((valor - entrada) / (parcelas - 1)).arredondado(2);
        else
            p = (valor / parcelas).arredondado(2);
        soma += p;
        v << p;
    }
    return v;
}

// Intervals in whole multiples of 30 count as calendar months, others as days. From 10/01, 30
// gives 10/02 and 45 gives 24/02. Adding a month to 31/01 ends on the last day of February, and an
// interval of 0 is the issue date itself.
QDate VencimentoParcela(const QDate& emissao, int intervalo)
{
    const int meses = intervalo / 30;
    if (meses > 0 && intervalo % 30 == 0) return emissao.addMonths(meses);
    return emissao.addDays(intervalo);
}

// Splits one instalment by the percentages of the whole account. The result adds up to the
// instalment and has one row for each pair of cost centre and plan.
QList<LinhaRateio> RateioParcela(const QList<LinhaRateio>& rateio, Currency valorParcela)
{
    QList<LinhaRateio> r;
    Currency distribuido;
    for (int i = 0; i < rateio.size(); ++i) {
        const LinhaRateio& g = rateio[i];
        // The last row takes the remainder: 10.01 split 60 to 40 gives 6.01 and then 4.00.
        const Currency v = i + 1 < rateio.size() ? (valorParcela * (g.percentual / 100.0)).arredondado(2) : valorParcela - distribuido;
        distribuido += v;
        // Rows with the same pair of codes are merged, since RegravaRateio later finds a stored
        // row by that pair.
        auto it = std::find_if(r.begin(), r.end(), [&](const LinhaRateio& l) {
            return l.codCentroCusto == g.codCentroCusto && l.codPlanoConta == g.codPlanoConta;
        });
        if (it == r.end()) {
            LinhaRateio l = g;
            // The copied row starts at zero because its share is added below, the same way as for
            // a row that already exists.
            l.valor = Currency();
            r << l;
            // Appending may move the list's contents, so the iterator is taken again.
            it = r.end() - 1;
        }
        it->valor += v;
        // The percentage is worked out again from the rounded amount, so 6.01 of 10.01 is stored
        // as 60.04 and not 60.
        it->percentual = valorParcela.isZero() ? 0 : arred(it->valor.toDouble() / valorParcela.toDouble() * 100.0, 4);
    }
    return r;
}

// --- checks --------------------------------------------------------------------------------------

RecusaConta ValidaPainelVenda(const ContaNova& c, int idCliFor)
{
    // Checks the payment panel of a sale and returns the first refusal, with the field to go to
    // where there is one. An empty result means that the panel is accepted.
    const Forma entrada = forma(c.codFormaEntrada), resto = forma(c.codFormaRestante);
    const Currency rest = restante(c);
    if (nomeSimples(entrada.nome) == QStringLiteral("CREDIARIO"))
        return {QStringLiteral("Não é aceito Crediário como forma de pagamento da entrada"), QStringLiteral("CODFORMAENTRADA")};
    if (c.codCondicao <= 0) return {QStringLiteral("Escolha a Condição de Pagamento!"), QStringLiteral("CODCONDICAOPAGAMENTO")};
    if (c.codFormaEntrada <= 0 && c.entrada > Currency())
        return {QStringLiteral("Escolha a Forma de Pagamento da Entrada!"), QStringLiteral("CODFORMAENTRADA")};
    if (c.codFormaRestante <= 0 && rest > Currency())
        return {QStringLiteral("Escolha a Forma de Pagamento do Restante da Nota!"), QStringLiteral("CODFORMAPAGAMENTO")};
    if (c.codCaixaEntrada <= 0 && c.entrada > Currency())
        return {QStringLiteral("Escolha a Conta\\Caixa da entrada!"), QStringLiteral("CODCAIXAE")};
    // The remainder needs a cash account unless its form is "Crediário".
    if (c.codCaixa <= 0 && rest > Currency() && nomeSimples(resto.nome) != QStringLiteral("CREDIARIO"))
        return {QStringLiteral("Escolha a Conta\\Caixa do valor restante!"), QStringLiteral("CODCAIXA")};
    // A form counts in the next checks only if an amount is really paid with it; one chosen for a
    // zero amount is ignored.
    const bool usaEntrada = c.entrada > Currency() && c.codFormaEntrada > 0;
    const bool usaResto = rest > Currency() && c.codFormaRestante > 0;
    const int avulso = PegaParametroInteiro(QStringLiteral("VE_CLIENTE_AVULSO"));
    // The check is off when the parameter names no customer for unregistered sales.
    if (avulso > 0 && idCliFor == avulso && ((usaEntrada && !entrada.aceitaAvulso) || (usaResto && !resto.aceitaAvulso)))
        return {QStringLiteral("Alguma das formas de Pagamento acima não aceitam\nCliente sem Cadastro!\n\nVerifique o Cadastro de Formas de Pagamento!"),
                QString()};
    // For type P each form with an amount has to be of species 6; the settlement is done later.
    if (c.tipo == QStringLiteral("P") && ((usaEntrada && entrada.especie != 6) || (usaResto && resto.especie != 6)))
        return {QStringLiteral("Esta é uma \"Nota de Crédito\"!\n\nFeche-a como \"Crediário\" e faça a quitação na\nbaixa de contas!"),
                QString()};
    return {};
}

bool DocumentoExiste(const QString& documento)
{
    // One row is enough to answer, so the query stops at the first match.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM VW_CONTAS WHERE DOCORIGINAL = ?"), {documento.trimmed()});
    return q.next();
}

// Gives the last day of the month in which most of the chosen accounts were issued. Accounts
// issued on 05/01, 20/02 and 25/02 give the end of February. Without a single issue date the
// result is an invalid date.
QDate EmissaoRenegociacaoPagar(const QList<int>& idsConta)
{
    // The months are kept in the order they were met because QHash has no fixed order; a tie goes
    // to the month met first.
    QList<QDate> meses;
    QHash<QDate, int> contagem;
    for (int id : idsConta) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTEMISSAO FROM CNT_CONTA WHERE ID_CONTA = ?"), {id});
        if (!q.next() || !q.value(0).toDate().isValid()) continue;
        const QDate d = q.value(0).toDate();
        // The first day of the month stands for the whole month as the key.
        const QDate mes(d.year(), d.month(), 1);
        if (!contagem.contains(mes)) meses << mes;
        ++contagem[mes];
    }
    QDate melhor;
    for (const QDate& m : meses)
        if (!melhor.isValid() || contagem.value(m) > contagem.value(melhor)) melhor = m;
    // One month forward and one day back gives the last day, whatever the month's length.
    return melhor.isValid() ? melhor.addMonths(1).addDays(-1) : QDate();
}

// The position in this list is the position of the instalment, so the order of the query matters.
// An empty list is how the callers recognise an invalid condition.
QList<int> IntervalosCondicao(int codCondicao)
{
    QList<int> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT INTERVALO FROM GER_PARCELAS WHERE CODCONDICAOPAGAMENTO = ? ORDER BY CODPARCELAS"),
                                 {codCondicao});
    while (q.next()) r << q.value(0).toInt();
    return r;
}

// Checks a new account before it is written and returns the first refusal. It also changes the
// account: it can create the split and correct its last row, so it has to run before the
// instalments are written.
RecusaConta ValidaContaNova(ContaNova& c)
{
    // Outside sales, the chosen plan must be at the analytic level, NIVEL A; a code that is not
    // found is refused with the same message.
    if (!c.semContaCentroCusto && !c.modoVenda && c.codPlanoConta > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NIVEL FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?"), {c.codPlanoConta});
        if (!q.next() || q.value(0).toString().trimmed() != QStringLiteral("A"))
            return {QStringLiteral("Conta do Plano de Contas não é Analítica!"), QString()};
    }
    if (!c.semContaCentroCusto) {
        // With one plan and one cost centre chosen and no split typed, the whole value goes to a
        // single row of 100%.
        if (c.codPlanoConta > 0 && c.codCentroCusto > 0 && c.rateio.isEmpty() && c.valor > Currency()) {
            LinhaRateio l;
            l.codCentroCusto = c.codCentroCusto;
            l.codPlanoConta = c.codPlanoConta;
            l.percentual = 100;
            l.valor = c.valor;
            c.rateio << l;
            nomeiaRateio(c.rateio);
        }
        // The cost centre is demanded only where more than one is registered.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM GER_CENTROCUSTO"));
        if (q.next() && q.value(0).toInt() > 1 && c.rateio.isEmpty())
            return {QStringLiteral("Você tem que lançar o Centro de Custo!"), QStringLiteral("CODCENTROCUSTO")};
    }
    if (PegaParametroOuVazio(QStringLiteral("CX_CAIXA_COM_FC")).Ligado() && c.codFluxoCaixa <= 0)
        return {QStringLiteral("Classificação do Fluxo de Caixa obrigatório!"), QStringLiteral("CODFLUXOCAIXA")};
    if (!c.modoVenda && !c.rateio.isEmpty()) {
        // Rounding differences are absorbed here when the percentages add up to 100. Rows of 50%
        // and 40% with 500 and 400 on an account of 1000 get their percentage completed, but the
        // values still add up to 900 and the account is refused.
        const TotaisRateio t = TotalizaRateio(c.rateio, c.valor);
        // The total carries four decimals and the account two, so it is rounded before the
        // comparison.
        if (t.valor.arredondado(2) != c.valor) return {QStringLiteral("Existe uma diferença no centro de custo!"), QString()};
    }
    if (IntervalosCondicao(c.codCondicao).isEmpty())
        return {QStringLiteral("Condição de Pagamento Inválida!"), QStringLiteral("CODCONDICAOPAGAMENTO")};
    return {};
}

// --- writing -------------------------------------------------------------------------------------

namespace {

// The text after a marker in the sale's observation, `tamanho` characters.
QString aposMarca(const QString& observacao, const QString& marca, int tamanho)
{
    // Cuts a fixed number of characters behind the marker; without the marker the result is empty
    // and the caller keeps its own value.
    const int p = observacao.indexOf(marca);
    return p < 0 ? QString() : observacao.mid(p + marca.size(), tamanho).trimmed();
}

} // namespace

// Each category has one counter for each side: A with P gives CODACORDOPAGAR. A type other than P
// counts as receivable, and a category other than A or D uses CODCONTA.
QString ContadorDocumento(const QString& categoria, const QString& tipo)
{
    const QString lado = tipo == QStringLiteral("P") ? QStringLiteral("PAGAR") : QStringLiteral("RECEBER");
    if (categoria == QStringLiteral("A")) return QStringLiteral("CODACORDO") + lado;
    if (categoria == QStringLiteral("D")) return QStringLiteral("CODDUPLICATA") + lado;
    return QStringLiteral("CODCONTA") + lado;
}

// The number 123 becomes AC0000000123 for A, 000123 plus the complement for D, and 000000000123
// otherwise. The twelve-character forms leave room for the instalment suffix of three within the
// 15 characters written to DUPLICATA.
QString FormataDocumento(const QString& categoria, int numero, const QString& complementoDuplicata)
{
    if (categoria == QStringLiteral("A")) return QStringLiteral("AC") + QString::number(numero).rightJustified(10, QLatin1Char('0'));
    if (categoria == QStringLiteral("D")) return QString::number(numero).rightJustified(6, QLatin1Char('0')) + complementoDuplicata.trimmed();
    return QString::number(numero).rightJustified(12, QLatin1Char('0'));
}

namespace {
QString formataReserva(const QString& categoria, int numero)
{
    // The complement parameter is read for D alone, the one category whose document uses it.
    return FormataDocumento(categoria, numero, categoria == QStringLiteral("D") ? PegaParametroOuVazio(QStringLiteral("CO_COMPL_NUMDUP")).Texto() : QString());
}
} // namespace

// Draws the document number straight away, so it can be shown before the account is saved. A
// number that ends up unused goes back through DevolveNumeroDocumento.
ReservaDocumento ReservaNumeroDocumento(const QString& categoria, const QString& tipo, QString* documento)
{
    ReservaDocumento r;
    r.contador = ContadorDocumento(categoria, tipo);
    r.numero = dmSYS->NovoCodigo(r.contador);
    if (documento) *documento = formataReserva(categoria, r.numero);
    return r;
}

// Gives the number back to its counter and marks the reservation as returned, which makes
// GravaContaNova draw a new one if the user tries again.
void DevolveNumeroDocumento(ReservaDocumento& reserva)
{
    if (!reserva.reservado()) return;
    dmSYS->VoltaCodigo(reserva.contador, reserva.numero);
    reserva.devolvido = true;
}

// Plans and writes the account and returns the keys of its instalments. With a reservation it can
// be called again after a failure.
QList<int> GravaContaNova(ContaNova& c, ReservaDocumento* reserva)
{
    // A number returned by a failed attempt may have gone to someone else, so a new one is drawn.
    // The document is formatted again before planning, since the instalments' DUPLICATA is built
    // from it.
    if (reserva && reserva->numero > 0 && reserva->devolvido) {
        reserva->numero = dmSYS->NovoCodigo(reserva->contador);
        reserva->devolvido = false;
        c.documento = formataReserva(c.categoria, reserva->numero);
    }
    try {
        QList<ParcelaPlano> parcelas = PlanejaParcelas(c);
        GravaParcelas(c, parcelas);
        QList<int> ids;
        for (const ParcelaPlano& p : parcelas) ids << p.idConta;
        return ids;
    } catch (...) {
        // Nothing was saved, so the number goes back; the error still reaches the caller.
        if (reserva) DevolveNumeroDocumento(*reserva);
        throw;
    }
}

namespace {

bool vendaReceber(const ContaNova& c) { return c.modoVenda && c.tipo == QStringLiteral("R"); }

} // namespace

// Works out due dates, values and document numbers in memory, without writing, so that the plan
// can be reviewed first. Throws when the payment condition has no instalments.
QList<ParcelaPlano> PlanejaParcelas(const ContaNova& c)
{
    const QList<int> intervalos = IntervalosCondicao(c.codCondicao);
    if (intervalos.isEmpty()) throw std::runtime_error("Condição de Pagamento Inválida!");
    const int n = int(intervalos.size());
    // The down payment is the first instalment, so it applies only when there is more than one.
    const QList<Currency> valores = ValoresParcelas(c.valor, n > 1 ? c.entrada : Currency(), n);
    const bool frete = c.origem.startsWith(QStringLiteral("PF:"));
    QList<ParcelaPlano> parcelas;
    for (int k = 0; k < n; ++k) {
        ParcelaPlano p;
        // The sale's observation may fix a due date, as in "1ª parcela: 15/03/2025". The ten
        // characters after the marker are read, and the interval is used if they are missing or
        // not a date.
        if (vendaReceber(c))
            p.vencimento = QDate::fromString(aposMarca(c.observacaoMovimento, QString::number(k + 1) + QStringLiteral("ª parcela: "), 10),
                                             QStringLiteral("dd/MM/yyyy"));
        if (!p.vencimento.isValid()) p.vencimento = VencimentoParcela(c.emissao, intervalos[k]);
        // The instalment number is appended to the document, as in -01 and -02. With a PF: origin
        // each instalment carries the origin's own number.
        p.duplicata = frete ? c.duplicataOrigem : c.documento + QStringLiteral("-") + QString::number(k + 1).rightJustified(2, QLatin1Char('0'));
        p.emissao = c.emissao;
        p.valor = valores[k];
        parcelas << p;
    }
    return parcelas;
}

// Writes planned instalments with their splits, closing the renegotiated accounts first, in one
// transaction. The new keys are put into the plan passed in.
void GravaParcelas(const ContaNova& c, QList<ParcelaPlano>& parcelas)
{
    const QDate hoje = DataServidor();
    int tipoDocumento = c.codTipoDocumento;
    // A document type noted in the sale's observation replaces the account's own, provided it
    // reads as a positive number.
    if (vendaReceber(c)) {
        bool ok = false;
        const int t = aposMarca(c.observacaoMovimento, QStringLiteral("Tipo de Documento: "), 6).toInt(&ok);
        if (ok && t > 0) tipoDocumento = t;
    }
    QString docOriginal = c.documento, historico = c.historico;
    // The prefix of the origin decides where it is stored. PF:123 puts 123 in ID_LIVRE and takes
    // document and history from the origin, IDNF and IDSI go to ID_LIVRE whole, and another text
    // becomes the original document.
    QVariant idLivre(QMetaType(QMetaType::QString));
    if (c.origem.startsWith(QStringLiteral("PF:"))) {
        idLivre = QString::number(c.origem.mid(3).toInt());
        docOriginal = c.docOriginalOrigem;
        historico = c.historicoOrigem;
    } else if (c.origem.startsWith(QStringLiteral("IDNF")) || c.origem.startsWith(QStringLiteral("IDSI"))) {
        idLivre = c.origem;
    } else if (!c.origem.isEmpty()) {
        docOriginal = c.origem;
    }

    Transacao t(dmSYS->SQLConn);
    int grupo = 0;
    int idMovimento = c.idMovimento > 0 ? c.idMovimento : 0;
    // Categories other than C get a group number that links the new instalments to the accounts
    // they replace.
    if (c.categoria != QStringLiteral("C")) {
        grupo = dmSYS->NovoCodigo(QStringLiteral("ID_ACORDODUPLICATA"));
        for (int id : c.contasRenegociadas) {
            // Closed only while still open and alive: another workstation that settled, deleted or
            // renegotiated it first wins, and nothing of this renegotiation is kept.
            int fechadas = 0;
            try {
                fechadas = dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ? AND ABERTA = 1 "
                                                         "AND (STATUS IS NULL OR STATUS <> 'E')"),
                                          {id})
                               .numRowsAffected();
            } catch (const std::runtime_error& e) {
                // A write conflict means that another station holds the account. It leaves the
                // count at 0 and so gets the same message as an account already changed; other
                // errors go on.
                if (!ConflitoDeGravacao(e)) throw;
            }
            // The exception leaves before the commit, so accounts closed earlier in this loop are
            // not kept closed either.
            if (fechadas != 1) {
                QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {id});
                // The message names the document the user knows, or the key if the row cannot be
                // found.
                const QString duplicata = d.next() ? d.value(0).toString().trimmed() : QString::number(id);
                throw std::runtime_error(QStringLiteral("A conta %1 foi alterada, quitada ou excluída em outra estação.\n"
                                                        "Atualize a lista e tente novamente.")
                                             .arg(duplicata)
                                             .toStdString());
            }
            // Records which accounts went into the group.
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTASACORDODUPLICATA (ID_CONTA, ID_ACORDODUPLICATA) VALUES (?, ?)"), {id, grupo});
            dmSYS->ExcluirTupla(id, 0, QStringLiteral("CNA"));
        }
        // A new account without a movement of its own takes over that of the renegotiated ones.
        if (idMovimento <= 0) idMovimento = c.idMovimentoRenegociacao;
    }

    const int n = int(parcelas.size());
    // The instalments' keys are drawn together, in one trip.
    const int primeiraChave = n > 0 ? dmSYS->NovosCodigos(QStringLiteral("ID_CONTA"), n) : 0;
    for (int k = 0; k < n; ++k) {
        ParcelaPlano& p = parcelas[k];
        // The keys form a block: if the first is 501, three instalments get 501, 502 and 503 in
        // the order of the plan.
        const int id = primeiraChave + k;
        // The instalment starts open and is its own original. Texts are cut to the lengths of
        // their columns, and a plan row without an issue date takes the account's.
        dmSYS->Executa(
            QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, TIPO, CATEGORIA, CODFLUXOCAIXA, DOCORIGINAL, DUPLICATA, "
                           "HISTORICO, ID_LIVRE, DTEMISSAO, DTLANCAMENTO, CODMOEDA, TIPOCONTABIL, CODBANCO, CODTIPODOCUMENTO, "
                           "CODCLASSIFICACAO, ID_CLIFOR, CODCONDICAOPAGAMENTO, NOSSONUMERO, ID_ACORDODUPLICATA, ID_MOVIMENTO, VALOR, "
                           "DTVENCIMENTO, ABERTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {id, id, c.tipo, c.categoria, chave(c.codFluxoCaixa), texto(docOriginal.left(15)), texto(p.duplicata.left(15)),
             texto(historico.left(50)), idLivre, p.emissao.isValid() ? p.emissao : c.emissao, hoje, chave(c.codMoeda),
             c.tipoContabil ? 1 : 0, chave(c.codLocalCobranca), chave(tipoDocumento), chave(c.codClassificacao), chave(c.codCliFor),
             chave(c.codCondicao), texto(c.numeroCartao.left(15)), chave(grupo), chave(idMovimento), p.valor.paraTextoSql(2), p.vencimento});
        if (!c.semContaCentroCusto) {
            QList<LinhaRateio> linhas;
            // With a plan but no split, the whole instalment goes to the cost centre named by the
            // parameter.
            if (c.rateio.isEmpty() && c.codPlanoConta > 0) {
                LinhaRateio l;
                l.codCentroCusto = PegaParametroInteiro(QStringLiteral("CO_CC_PARAO"));
                l.codPlanoConta = c.codPlanoConta;
                l.percentual = 100;
                l.valor = p.valor;
                linhas << l;
            } else {
                // Each instalment is split on its own, so its rows add up to its value to the
                // cent. An account without split or plan writes no rows here.
                linhas = RateioParcela(c.rateio, p.valor);
            }
            for (const LinhaRateio& l : linhas) {
                dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, "
                                              "JUROMULTADESCONTO) VALUES (?, ?, ?, ?, ?, 0)"),
                               {id, l.codCentroCusto, l.codPlanoConta, QString::number(l.percentual, 'f', 4), l.valor.paraTextoSql(2)});
            }
        }
        // Set before the commit, so the keys in the plan mean something only once this function
        // has returned normally.
        p.idConta = id;
    }
    t.commit();
}

// Reads the split as stored, in a fixed order; that order decides which row takes the leftover
// cents when RateioParcela splits again.
QList<LinhaRateio> RateioGravado(int idConta)
{
    QList<LinhaRateio> rateio;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR FROM CNT_CONTAPCCC "
                                                "WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO, CODPLANOCONTA"),
                                 {idConta});
    while (q.next()) {
        LinhaRateio l;
        l.codCentroCusto = q.value(0).toInt();
        l.codPlanoConta = q.value(1).toInt();
        l.percentual = q.value(2).toDouble();
        l.valor = Currency::deTextoOuZero(q.value(3).toString());
        rateio << l;
    }
    return rateio;
}

// Updates existing rows found by cost centre and plan and adds none, so it expects a split derived
// from RateioGravado. It opens no transaction; the caller provides it.
void RegravaRateio(int idConta, const QList<LinhaRateio>& rateio)
{
    for (const LinhaRateio& l : rateio)
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTAPCCC SET PERCENTUAL = ?, VALOR = ? WHERE ID_CONTA = ? AND CODCENTROCUSTO = ? "
                                      "AND CODPLANOCONTA = ?"),
                       {QString::number(l.percentual, 'f', 4), l.valor.paraTextoSql(2), idConta, l.codCentroCusto, l.codPlanoConta});
}

// Saves the dates and values changed in the review together with the review's decisions, so that
// either both are kept or neither.
void GravaRevisaoParcelas(const QString& tipo, const QList<ParcelaPlano>& parcelas, const RevisaoParcelas& r)
{
    Transacao t(dmSYS->SQLConn);
    QList<int> ids;
    for (const ParcelaPlano& p : parcelas) {
        // The old value must be read before the update, or the comparison would see the new one.
        QSqlQuery antes = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {p.idConta});
        const bool mudou = antes.next() && Currency::deTextoOuZero(antes.value(0).toString()) != p.valor;
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = ?, DTVENCIMENTO = ?, VALOR = ? WHERE ID_CONTA = ?"),
                       {p.emissao, p.vencimento, p.valor.paraTextoSql(2), p.idConta});
        // An unchanged value keeps its stored split; a changed one is split again by the stored
        // percentages.
        if (mudou) RegravaRateio(p.idConta, RateioParcela(RateioGravado(p.idConta), p.valor));
        ids << p.idConta;
    }
    // Comes after the updates because the settlements read the values back from the table.
    GravaDecisoesRevisao(tipo, ids, r);
    t.commit();
}

void AbreParcelasRevisao(const QList<int>& idsConta)
{
    QStringList lista;
    for (int id : idsConta) lista << QString::number(id);
    // Keeps the IN list valid when there are no instalments, giving an open but empty dataset.
    if (lista.isEmpty()) lista << QStringLiteral("-1");
    DataSet* ds = dmCNT->cdsAlterarParcelasConta;
    // Closed before its statement is replaced, then opened again with the new keys.
    ds->Close();
    // The keys are numbers this program drew, never typed text.
    ds->setSQL(QStringLiteral("SELECT C.ID_CONTA, C.DUPLICATA, C.MULTA, C.JUROS, C.DESCONTO, C.TOTALLIQUIDO, C.ABERTA, C.CODBANCO, "
                                      "C.CODTIPODOCUMENTO, C.DTEMISSAO, C.DTVENCIMENTO, C.VALOR, C.DTPAGAMENTO, C.VALORPAGO, C.TIPOPAGAMENTO, "
                                      "C.CODFORMAPAGAMENTO, C.ID_FUNC_BAIXA, C.CODCAIXA, C.TIPO, C.ID_MOVIMENTO FROM CNT_CONTA C "
                                      "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                                      "WHERE C.ID_CONTA IN (%1) AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                      "AND (M.STATUS IS NULL OR M.STATUS <> 'E') ORDER BY C.ID_CONTA")
                          .arg(lista.join(QStringLiteral(", "))));
    ds->Open();
}

// --- settlement ----------------------------------------------------------------------------------

void QuitaParcela(int idConta, int codFormaPagamento, int codCaixa, const QString& historico, Currency valor, const QDate& data)
{
    // Short form for a plain settlement. The history counts as given even when empty, so the
    // instalment's text is replaced in any case, and the result of the settlement is not reported.
    QuitacaoParcela q;
    q.idConta = idConta;
    q.codFormaPagamento = codFormaPagamento;
    q.codCaixa = codCaixa;
    q.historicoConta = historico;
    q.valor = valor;
    q.data = data;
    QuitaParcela(q);
}

bool QuitaParcela(const QuitacaoParcela& b)
{
    // The temporary object prepares its statements for this one settlement; a loop over many
    // instalments gains from keeping one QuitacoesParcelas.
    return QuitacoesParcelas().quita(b);
}

// Holds the prepared statements between settlements, so a series of them prepares each text once.
struct QuitacoesParcelas::Dados {
    std::optional<QSqlQuery> parcela;
    // The two texts differ in their WHERE clause, so each variant keeps its own statement, chosen
    // by somenteAberta.
    std::optional<QSqlQuery> baixa[2];   // any instalment; only one still unpaid
    LancamentosCaixa caixa;
};

QuitacoesParcelas::QuitacoesParcelas() : d(std::make_unique<Dados>()) {}
// Defined here, where Dados is complete, because unique_ptr needs the full type to destroy it.
QuitacoesParcelas::~QuitacoesParcelas() = default;

// Closes one instalment and posts its cash movement. Returns false when no row was updated and
// throws when the instalment does not exist.
bool QuitacoesParcelas::quita(const QuitacaoParcela& b)
{
    // The statements are prepared inside the settlement's transaction (the caller's when one is open).
    Transacao t(dmSYS->SQLConn);
    auto prepara = [](std::optional<QSqlQuery>& q, const QString& sql) -> QSqlQuery& {
        // Prepared on first use and reused afterwards. A statement that fails to prepare raises
        // the database's message.
        if (!q) {
            q.emplace(dmSYS->SQLConn);
            q->setForwardOnly(true);
            if (!q->prepare(sql)) throw std::runtime_error(q->lastError().text().toStdString());
        }
        return *q;
    };
    auto executa = [](QSqlQuery& q, const QVariantList& valores) {
        // Values are bound by position, so each list must follow the order of the question marks.
        for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
        if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    };
    QSqlQuery& q = prepara(d->parcela, QStringLiteral("SELECT TIPO, DTEMISSAO, DTVENCIMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"));
    executa(q, {b.idConta});
    const bool achou = q.next();
    const QString tipo = achou ? q.value(0).toString().trimmed() : QString();
    const bool mesmoDia = achou && q.value(1).toDate() == q.value(2).toDate();
    // Ends the reading so the same prepared statement can be run again for the next instalment;
    // the values needed were copied above.
    q.finish();
    if (!achou) throw std::runtime_error("Parcela não encontrada.");
    // A plan of 0 is bound as NULL, and the COALESCE then leaves the instalment's plan as it was.
    const int plano = b.planoDesconto ? sessao().PlanoContaDesconto : 0;
    QSqlQuery& u = prepara(
        d->baixa[b.somenteAberta ? 1 : 0],
        QStringLiteral("UPDATE CNT_CONTA SET CODCAIXA = ?, CODFORMAPAGAMENTO = ?, TIPOPAGAMENTO = 'T', DTPAGAMENTO = ?, "
                       "ID_FUNC_BAIXA = COALESCE(?, ID_FUNC_BAIXA), CODPLANOCONTA = COALESCE(?, CODPLANOCONTA), "
                       "HISTORICO = CASE WHEN ? = 1 THEN ? ELSE HISTORICO END, JUROS = ?, MULTA = 0, DESCONTO = 0, TOTALLIQUIDO = ?, VALORPAGO = ?, ABERTA = 0 "
                       "WHERE ID_CONTA = ?") +
            (b.somenteAberta ? QStringLiteral(" AND COALESCE(VALORPAGO, 0) = 0") : QString()));
    executa(u, {chave(b.codCaixa), chave(b.codFormaPagamento), b.data, chave(funcionarioBaixa()), chave(plano),
                b.historicoConta ? 1 : 0, b.historicoConta ? texto(b.historicoConta->left(50)) : QVariant(QMetaType(QMetaType::QString)),
                b.juros.paraTextoSql(2), b.valor.paraTextoSql(2), b.valor.paraTextoSql(2), b.idConta});
    // With somenteAberta this is an instalment that already has a paid value. It leaves before the
    // cash movement, so the money is not posted twice.
    if (u.numRowsAffected() <= 0) return false;
    // An explicit choice wins; otherwise the payment form decides whether the movement still has
    // to clear.
    const bool compensa = b.compensado ? *b.compensado : !EspecieACompensar(b.codFormaPagamento);
    const bool pagar = tipo == QStringLiteral("P");
    QString historico = b.historicoMovimento;
    // Without a text of its own, the movement is described by what it is: a credit note paid, a
    // receipt on the day of issue (issue and due dates equal), or a later receipt.
    if (historico.isEmpty())
        historico = pagar ? QStringLiteral("PAGAMENTO DE NOTA DE CRÉDITO")
                          : mesmoDia ? QStringLiteral("RECEBIMENTO (A VISTA)") : QStringLiteral("RECEBIMENTO DE CONTA");
    // Type P takes money out of the cash account as S, and the other types bring it in as E.
    d->caixa.lanca(movimentoConta(b.codCaixa, b.idConta, QVariant(QMetaType(QMetaType::Int)), b.codFormaPagamento, b.data, compensa,
                                  pagar ? QStringLiteral("S") : QStringLiteral("E"), historico, b.valor));
    t.commit();
    return true;
}

// Settles at once the instalments of a sale that were paid with an immediate form, if the
// parameter asks for it, and returns how many. The keys must be in instalment order.
int QuitaParcelasAVista(const ContaNova& c, const QList<int>& idsConta, const QDate& data)
{
    if (!c.modoVenda || !PegaParametroOuVazio(QStringLiteral("CO_QUITAR_AVISTA")).Ligado()) return 0;
    const QHash<int, int> especies{{c.codFormaEntrada, forma(c.codFormaEntrada).especie}, {c.codFormaRestante, forma(c.codFormaRestante).especie}};
    int quitadas = 0;
    Transacao t(dmSYS->SQLConn);
    for (int i = 0; i < idsConta.size(); ++i) {
        // The first instalment is the down payment when there is one; the rest use the form of the
        // remainder.
        const int f = i == 0 && c.entrada > Currency() ? c.codFormaEntrada : c.codFormaRestante;
        const int especie = especies.value(f);
        // Other species leave the instalment open, 0 for an unknown form included.
        if (especie != 1 && especie != 3 && especie != 4 && especie != 5) continue;
        // Instalments already closed, for instance by the cheques or the card of the review, are
        // passed over and not settled a second time.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_CONTA = ? AND ABERTA = 1"), {idsConta[i]});
        if (!q.next()) continue;
        const int caixa = f == c.codFormaEntrada ? c.codCaixaEntrada : c.codCaixa;
        QuitaParcela(idsConta[i], f, caixa, QStringLiteral("RC PRESTACAO"), Currency::deTextoOuZero(q.value(0).toString()), data);
        ++quitadas;
    }
    t.commit();
    return quitadas;
}

// --- review --------------------------------------------------------------------------------------

bool NumeraChequesConsecutivos(QList<ChequeParcela>& cheques)
{
    // Fills the cheques from the first one: same bank, branch, issuer, cash account and note, with
    // numbers counting up. An empty list is accepted, while a first number that is not a whole
    // number of zero or more changes nothing and returns false.
    if (cheques.isEmpty()) return true;
    bool ok = false;
    const qint64 primeiro = cheques.first().numero.trimmed().toLongLong(&ok);
    if (!ok || primeiro < 0) return false;
    const ChequeParcela modelo = cheques.first();
    for (int i = 0; i < cheques.size(); ++i) {
        ChequeParcela& ch = cheques[i];
        ch.emitente = modelo.emitente;
        ch.agencia = modelo.agencia;
        ch.codBanco = modelo.codBanco;
        ch.codCaixa = modelo.codCaixa;
        ch.observacao = modelo.observacao;
        // From 123 the cheques get 000123, 000124 and so on. The text is held to six digits, the
        // length that GravaCheque also stores.
        ch.numero = QString::number(primeiro + i).rightJustified(6, QLatin1Char('0')).right(6);
    }
    return true;
}

// Settles instalments with cheques: closes each one, records its cheque and posts a movement that
// still has to clear.
void GravaChequesRevisao(const QString& tipo, const QList<ChequeParcela>& cheques, const QDate& data)
{
    // Two parameters are involved: this one is the form written on the instalment, the next one
    // the form of the cash movement.
    const int formaCheque = PegaParametroInteiro(QStringLiteral("CX_FORMA_CHEQUE"));
    const int formaMovimento = PegaParametroInteiro(QStringLiteral("CO_FORMA_PG_CH"));
    const bool receber = tipo != QStringLiteral("P");
    Transacao t(dmSYS->SQLConn);
    for (const ChequeParcela& ch : cheques) {
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET DTPAGAMENTO = ?, ID_FUNC_BAIXA = COALESCE(?, ID_FUNC_BAIXA), TIPOPAGAMENTO = 'T', "
                                      "CODFORMAPAGAMENTO = ?, VALORPAGO = VALOR, ABERTA = 0, MULTA = 0, JUROS = 0, DESCONTO = 0, "
                                      "TOTALLIQUIDO = VALOR WHERE ID_CONTA = ?"),
                       {data, chave(funcionarioBaixa()), chave(formaCheque), ch.idConta});
        // The key of the recorded cheque ties the cash movement to it.
        const int idCheque = dmSYS->GravaChequeConta(ch.idConta, ch.codBanco, ch.codCaixa, ch.emitente, ch.numero, ch.agencia, ch.observacao);
        // The amount comes from the table and not from the cheque record, so it matches the
        // VALORPAGO just set.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {ch.idConta});
        const Currency valor = q.next() ? Currency::deTextoOuZero(q.value(0).toString()) : Currency();
        lancaMovimento(ch.codCaixa, ch.idConta, idCheque, formaMovimento, data, false, receber ? QStringLiteral("E") : QStringLiteral("S"),
                       receber ? QStringLiteral("RECEBIMENTO COM CHEQUE") : QStringLiteral("PAGAMENTO COM CHEQUE"), valor);
    }
    t.commit();
}

// Settles instalments on a card at their full value. The movements go out as S and wait for
// clearing; PreparaRevisao turns the card mode on for type P alone.
void QuitaParcelasCartao(const QList<int>& idsConta, int codCaixa, int codFormaPagamento, const QDate& data)
{
    Transacao t(dmSYS->SQLConn);
    for (int id : idsConta) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {id});
        const Currency valor = q.next() ? Currency::deTextoOuZero(q.value(0).toString()) : Currency();
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET CODCAIXA = ?, CODFORMAPAGAMENTO = ?, TIPOPAGAMENTO = 'T', DTPAGAMENTO = ?, "
                                      "ID_FUNC_BAIXA = COALESCE(?, ID_FUNC_BAIXA), JUROS = 0, MULTA = 0, DESCONTO = 0, "
                                      "TOTALLIQUIDO = VALOR, VALORPAGO = VALOR, ABERTA = 0 WHERE ID_CONTA = ?"),
                       {chave(codCaixa), chave(codFormaPagamento), data, chave(funcionarioBaixa()), id});
        lancaMovimento(codCaixa, id, QVariant(QMetaType(QMetaType::Int)), codFormaPagamento, data, false, QStringLiteral("S"),
                       QStringLiteral("PAGAMENTO DE CONTA"), valor);
    }
    t.commit();
}

// Puts unpaid receivables into the bank slip lot and returns how many were added.
int EnfileiraBoletas(const QList<int>& idsConta)
{
    if (idsConta.isEmpty()) return 0;
    // Bank and document type are read from the first instalment and hold for the whole list.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODBANCO, CODTIPODOCUMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {idsConta.first()});
    if (!q.next()) return 0;
    const int banco = q.value(0).toInt(), tipoDoc = q.value(1).toInt();
    // A code of 0 does not match, so an instalment without bank or document type produces no slip.
    auto igual = [](const QString& chaveParametro, int v) { return v > 0 && PegaParametroOuVazio(chaveParametro).Igual(v); };
    if (!igual(QStringLiteral("CE_BANCO"), banco) && !igual(QStringLiteral("BB_BANCO"), banco) && !igual(QStringLiteral("BD_BANCO"), banco))
        return 0;
    if (!igual(QStringLiteral("CO_TIPODOC_BOL1"), tipoDoc) && !igual(QStringLiteral("CO_TIPODOC_BOL2"), tipoDoc)) return 0;
    const QString i2 = PegaParametroOuVazio(QStringLiteral("CO_INSTRUCAO2")).Texto().left(40), i3 = PegaParametroOuVazio(QStringLiteral("CO_INSTRUCAO3")).Texto().left(40),
                  i4 = PegaParametroOuVazio(QStringLiteral("CO_INSTRUCAO4")).Texto().left(40);
    int n = 0;
    Transacao t(dmSYS->SQLConn);
    for (int id : idsConta) {
        // The conditions in the SELECT decide whether a row is inserted: a paid instalment or one
        // already in the lot adds none, so calling this again makes no duplicates.
        QSqlQuery ins = dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4) "
                                                      "SELECT C.ID_CONTA, '', ?, ?, ? FROM CNT_CONTA C WHERE C.ID_CONTA = ? "
                                                      "AND C.DTPAGAMENTO IS NULL "
                                                      "AND NOT EXISTS (SELECT 1 FROM CNT_LOTEBOLETA L WHERE L.ID_CONTA = C.ID_CONTA)"),
                                       {i2, i3, i4, id});
        n += ins.numRowsAffected() > 0 ? 1 : 0;
    }
    t.commit();
    return n;
}

// Prepares what the review window starts from: its date, the cheque or card mode, and the list of
// cheques to fill in. It writes nothing.
RevisaoParcelas PreparaRevisao(const ContaNova& c, const QList<int>& idsConta, const QDate& dataFaturamento)
{
    RevisaoParcelas r;
    r.data = dataFaturamento.isValid() ? dataFaturamento : c.emissao;
    r.total = c.valor;
    const int tipoCheque = PegaParametroInteiro(QStringLiteral("CO_TIPO_DOC_CH"));
    // An unset parameter must not match an account without a document type, hence the test for a
    // positive value.
    r.modoCheque = tipoCheque > 0 && c.codTipoDocumento == tipoCheque;
    const int tipoCartao = PegaParametroInteiro(QStringLiteral("CO_TIPO_DOC_CARTAO"));
    r.modoCartao = c.tipo == QStringLiteral("P") && tipoCartao > 0 && c.codTipoDocumento == tipoCartao;
    const Currency rest = restante(c);
    bool entradaCheque = false, restoCheque = false;
    if (c.modoVenda) {
        // The cheques go to the cash account of the remainder, or to that of the down payment if
        // the remainder has none.
        r.codCaixaCheque = c.codCaixa > 0 ? c.codCaixa : c.codCaixaEntrada;
        // In a sale the species of the form, 2 here, can turn the cheque mode on whatever the
        // document type.
        entradaCheque = c.entrada > Currency() && forma(c.codFormaEntrada).especie == 2;
        restoCheque = rest > Currency() && forma(c.codFormaRestante).especie == 2;
        if (entradaCheque || restoCheque) r.modoCheque = true;
    }
    if (!r.modoCheque) return r;
    QString nomeCliente;
    if (c.tipo == QStringLiteral("R") && c.codCliFor > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {c.codCliFor});
        if (q.next()) nomeCliente = q.value(0).toString().trimmed();
    }
    for (int i = 0; i < idsConta.size(); ++i) {
        if (c.modoVenda) {
            // A down payment made in another form needs no cheque, so the list begins at the
            // second instalment.
            if (i == 0 && c.entrada > Currency() && !entradaCheque) continue;
            // From the second instalment on they all share the form of the remainder, so the loop
            // can stop. A cheque down payment with another form for the rest leaves just one
            // cheque.
            if (i > 0 && rest > Currency() && !restoCheque) break;
        }
        ChequeParcela ch;
        ch.idConta = idsConta[i];
        // The position is kept so that GravaPlanoParcelas can set the real key once the
        // instalments are written.
        ch.parcela = i;
        // For a receivable the issuer is proposed as the customer; for a payable both fields stay
        // empty.
        if (c.tipo == QStringLiteral("R")) {
            ch.codBanco = c.codLocalCobranca;
            ch.emitente = nomeCliente;
        }
        r.cheques << ch;
    }
    // Setting the first cheque is enough, because NumeraChequesConsecutivos copies its cash
    // account to the others.
    if (!r.cheques.isEmpty() && r.codCaixaCheque > 0) r.cheques.first().codCaixa = r.codCaixaCheque;
    return r;
}

// Carries out what was decided in the review. Bank slips are queued only when no cheques were
// recorded and the account is not of type P.
void GravaDecisoesRevisao(const QString& tipo, const QList<int>& idsConta, const RevisaoParcelas& r)
{
    Transacao t(dmSYS->SQLConn);
    if (r.modoCartao) QuitaParcelasCartao(idsConta, r.codCaixaCartao, r.codFormaCartao, r.data);
    if (r.modoCheque && !r.cheques.isEmpty()) GravaChequesRevisao(tipo, r.cheques, r.data);
    else if (tipo != QStringLiteral("P")) EnfileiraBoletas(idsConta);
    t.commit();
}

// Writes a reviewed plan in one go: instalments, review decisions and immediate settlements, all
// before the final commit. Returns the keys in plan order.
QList<int> GravaPlanoParcelas(PlanoParcelas& p)
{
    Transacao t(dmSYS->SQLConn);
    GravaParcelas(p.conta, p.parcelas);
    QList<int> ids;
    for (const ParcelaPlano& parcela : p.parcelas) ids << parcela.idConta;
    // The cheques were prepared before the instalments had keys, so they are tied to them by
    // position now; a position outside the plan is left alone.
    for (ChequeParcela& ch : p.revisao.cheques)
        if (ch.parcela >= 0 && ch.parcela < ids.size()) ch.idConta = ids[ch.parcela];
    // Decisions of a review that was not concluded are not applied.
    if (p.revisao.concluida) GravaDecisoesRevisao(p.conta.tipo, ids, p.revisao);
    // Runs after the decisions because it settles just the instalments they left open. Without a
    // review date the issue date is used.
    QuitaParcelasAVista(p.conta, ids, p.revisao.data.isValid() ? p.revisao.data : p.conta.emissao);
    t.commit();
    return ids;
}
