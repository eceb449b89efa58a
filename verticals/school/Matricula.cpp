/*
 * Turns a course plan into monthly instalments and keeps a pupil's enrolment in a class with its
 * accounts. Grava checks the request, has Mensalidades work out the months, and then writes the
 * enrolment, one account per month and the account's split by plan of accounts in one transaction.
 * The other operations change an enrolment, renumber a class by name and exclude an enrolment,
 * each in its own transaction with the commit as its last step. Requests that break a rule end in
 * an Escola::Recusa thrown before that commit. Excluded rows stay in the table with STATUS 'E',
 * which the queries here filter out.
 */
#include "verticals/school/Matricula.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QMap>
#include <QPair>
#include <QSqlQuery>
#include <QVariant>

namespace Matricula {

namespace {

// value ÷ n to the cent, ties to even.
Currency parteMatricula(Currency valor, int n)
{
    // A count of zero or less gives zero and so avoids the division. raw() counts ten-thousandths,
    // so dividing by n * 100 gives cents: 100.00 in 3 parts is 1000000 / 300, that is 33.33. A tie
    // goes to the even cent: 0.05 in 2 parts is 0.02. The 128-bit type keeps n * 100 from
    // overflowing an int.
    if (n <= 0) return Currency();
    return Currency::deCentavos(ArredondaRazao(valor.raw(), __int128(n) * 100, Desempate::Par));
}

QString valorHistorico(Currency v) { return FormataFloat(QStringLiteral("#0.00"), v); }

// A code of zero or less means "none" and is stored as NULL rather than as a number that matches
// no row.
QVariant chaveMatricula(int codigo) { return codigo > 0 ? QVariant(codigo) : QVariant(); }

} // namespace

// 10 percent of 350.00 gives 35.00, rounded to the cent.
Currency DescontoDoPercentual(Currency valor, double percentual) { return Multiplica(valor, percentual / 100.0, 2, Desempate::Par); }

double PercentualDoDesconto(Currency desconto, Currency valor)
{
    // The percentage divides by the course value, so zero is refused before the division. The
    // result keeps five decimals: 100.00 off 300.00 is 33.33333.
    if (valor == Currency())
        throw Escola::Recusa(QStringLiteral("Sem o valor do curso não há como calcular o percentual do desconto."), QStringLiteral("desconto"));
    return PercentualDe(desconto, valor, 5, Desempate::Par);
}

// Builds the months in order of due date, each with its share of course, material and fee. It
// writes nothing, and an invalid first date gives an empty list.
QList<Mensalidade> Mensalidades(const Plano& p)
{
    QList<Mensalidade> r;
    if (!p.primeiroVencimento.isValid()) return r;
    const Currency zero;
    // A negative enrolment fee counts as none.
    const Currency fee = p.matricula > zero ? p.matricula : zero;
    // `k` and `p1` are 1 when the first part has a set amount. That part then leaves both the sum
    // to be shared and the number of parts it is shared among.
    const int k = fee > zero ? 1 : 0;
    const int p1 = p.primeiroMaterial > zero ? 1 : 0;
    const bool temCurso = p.liquido > zero && p.parcelas > 0;
    const bool temMaterial = p.material > zero && p.parcelasMaterial > 0;
    const bool temTaxa = p.taxa > zero && p.parcelasTaxa > 0;
    Currency somaCurso, somaMaterial;
    // Number of the next material part and the next fee part. They advance only when a part is
    // billed, unlike `i`, which counts calendar months and serves the course directly.
    int m = 1, t = 1;
    QDate d = p.primeiroVencimento;
    // Month by month until every part is billed whole (material and fee may start later than the
    // course; three years bound a plan whose first months are never reached).
    for (int i = 1; i <= 36; ++i, d = d.addMonths(1)) {
        const bool cursoFeito = !temCurso || i > p.parcelas;
        const bool materialFeito = !temMaterial || m > p.parcelasMaterial;
        const bool taxaFeita = !temTaxa || t > p.parcelasTaxa;
        if (cursoFeito && materialFeito && taxaFeita) break;
        Mensalidade x;
        x.vencimento = d;
        if (!cursoFeito) {
            // The last part is tested first and takes what is left, so the parts add up exactly:
            // 1000.00 in 3 gives 333.33, 333.33 and 333.34. With an enrolment fee of 100.00 and 4
            // parts it is 100.00 and three of 300.00. A plan of a single part is billed whole,
            // whatever the fee. The division is reached only with two or more parts, so parcelas -
            // k is at least 1.
            if (i == p.parcelas)
                x.curso = p.liquido - somaCurso;
            else if (i == 1 && fee > zero)
                x.curso = fee;
            else
                x.curso = parteMatricula(p.liquido - fee, p.parcelas - k);
            somaCurso += x.curso;
            x.historico += QStringLiteral("MENS:") + valorHistorico(x.curso) + QLatin1Char(' ');
        }
        // A part starts in its chosen month and, once started, goes on in the next year's months.
        if (!materialFeito && (m > 1 || d.month() >= p.mesMaterial)) {
            // Same scheme as the course, but counted by `m`. A start in November goes on in
            // January because m > 1 then overrides the month test.
            if (m == p.parcelasMaterial)
                x.material = p.material - somaMaterial;
            else if (m == 1 && p1)
                x.material = p.primeiroMaterial;
            else
                x.material = parteMatricula(p.material - p.primeiroMaterial, p.parcelasMaterial - p1);
            somaMaterial += x.material;
            x.historico += QStringLiteral("MD:") + valorHistorico(x.material) + QLatin1Char(' ');
            ++m;
        }
        if (!taxaFeita && (t > 1 || d.month() >= p.mesTaxa)) {
            // The fee has no set first part: 100.00 in 3 gives 33.33 twice, and the last part is
            // 100.00 - 66.66 = 33.34.
            const Currency parte = parteMatricula(p.taxa, p.parcelasTaxa);
            x.taxa = t == p.parcelasTaxa ? p.taxa - parte * (p.parcelasTaxa - 1) : parte;
            x.historico += QStringLiteral("TX:") + valorHistorico(x.taxa);
            ++t;
        }
        // Months with nothing to bill are left out, but the date has still moved on. Material
        // alone starting in March, with a first due date in January, yields its first entry in
        // March.
        if (x.valor() != zero) r << x;
    }
    return r;
}

// Throws at the first rule broken, with the name of the field concerned as the second argument.
// Grava calls it before touching the database.
void Valida(const Pedido& p)
{
    using Escola::Recusa;
    if (p.codTurma <= 0) throw Recusa(QStringLiteral("Escolha a turma!"), QStringLiteral("turma"));
    // Without instalments the plan is not used, so its fields may hold anything.
    if (p.semParcelas) return;
    const Plano& x = p.plano;
    const Currency zero;
    // A value with no number of parts would simply be skipped by Mensalidades and never billed, so
    // it is refused here.
    if ((x.liquido > zero && x.parcelas < 1) || (x.material > zero && x.parcelasMaterial < 1) || (x.taxa > zero && x.parcelasTaxa < 1))
        throw Recusa(QStringLiteral("Escolha o nº de parcelas!"), QStringLiteral("parcelas"));
    // Without this check Mensalidades would return an empty list and the enrolment would be saved
    // with no accounts.
    if (!x.primeiroVencimento.isValid())
        throw Recusa(QStringLiteral("Escolha a data do primeiro vencimento!"), QStringLiteral("vencimento"));
    // The month matters only when there is material to bill, so zero is accepted otherwise; the
    // fee below follows the same rule.
    if (x.material > zero && (x.mesMaterial < 1 || x.mesMaterial > 12))
        throw Recusa(QStringLiteral("Escolha o mês da primeira parcela!"), QStringLiteral("mesMaterial"));
    if (x.taxa > zero && (x.mesTaxa < 1 || x.mesTaxa > 12))
        throw Recusa(QStringLiteral("Escolha o mês da primeira parcela!"), QStringLiteral("mesTaxa"));
    // Parts that would come out negative.
    if (x.liquido < zero || x.material < zero || x.taxa < zero)
        throw Recusa(QStringLiteral("Os valores do curso não podem ser negativos!"), QStringLiteral("parcelas"));
    // A fee of 300.00 on a course of 200.00 in 2 parts would leave a last part of -100.00. With
    // one part the fee is not used, so the test does not apply. The next check does the same for
    // the material.
    if (x.liquido > zero && x.parcelas > 1 && x.matricula > x.liquido)
        throw Recusa(QStringLiteral("A matrícula não pode ser maior que o valor líquido do curso!"), QStringLiteral("parcelas"));
    if (x.material > zero && x.parcelasMaterial > 1 && x.primeiroMaterial > x.material)
        throw Recusa(QStringLiteral("A 1ª parcela do material não pode ser maior que o valor do material!"), QStringLiteral("parcelas"));
}

// Parameters, months and date are worked out once, before the transaction. Returns the enrolment's
// code and those of its accounts, in order of due date.
Gravada Grava(const Pedido& p)
{
    Valida(p);
    const ParametrosLidos par({QStringLiteral("EE_TIPODOCUMENTO"), QStringLiteral("EE_PC_MENSALID"), QStringLiteral("EE_PC_TAXA"),
                               QStringLiteral("EE_PC_MATERIAL"), QStringLiteral("CO_CC_PARAO"), QStringLiteral("CO_CLASSIF_PADRAO"),
                               QStringLiteral("CO_MOEDA_PADRAO")});
    const QList<Mensalidade> meses = p.semParcelas ? QList<Mensalidade>() : Mensalidades(p.plano);
    const int centro = par.Inteiro(QStringLiteral("CO_CC_PARAO"));
    const int planoCurso = par.Inteiro(QStringLiteral("EE_PC_MENSALID")), planoTaxa = par.Inteiro(QStringLiteral("EE_PC_TAXA")),
              planoMaterial = par.Inteiro(QStringLiteral("EE_PC_MATERIAL"));
    // Refuses before anything is written. An account plan is required only for a part that has a
    // value, and none of this is needed when there are no months to bill.
    if (!meses.isEmpty() && (centro <= 0 || (planoCurso <= 0 && p.plano.liquido > Currency()) ||
                             (planoTaxa <= 0 && p.plano.taxa > Currency()) || (planoMaterial <= 0 && p.plano.material > Currency())))
        throw Escola::Recusa(QStringLiteral("Configure o centro de custo (CO_CC_PARAO) e os planos de contas da escola "
                                            "(EE_PC_MENSALID, EE_PC_TAXA, EE_PC_MATERIAL) antes de gerar as parcelas."));
    // Bank code 1 forces document type 1; any other code takes the configured type.
    const int tipoDocumento = p.codBanco == 1 ? 1 : par.Inteiro(QStringLiteral("EE_TIPODOCUMENTO"));
    const QDate hoje = DataServidor();

    // The block may run again after a conflict, so the result, the transaction and the new codes
    // are created inside it. Anything it changes outside itself would be carried over into the
    // next attempt.
    return ComNovaTentativa([&] {
        Transacao t(dmSYS->SQLConn);
        Gravada g;
        g.idMovimentoEscola = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTOESCOLA"));
        dmSYS->Executa(QStringLiteral("INSERT INTO ESC_CLIFORTURMA (ID_MOVIMENTOESCOLA, ID_CLIFOR, CODTURMA, DTMATRICULA) VALUES (?, ?, ?, ?)"),
                       {g.idMovimentoEscola, p.idCliFor, p.codTurma, p.dtMatricula.isValid() ? QVariant(p.dtMatricula) : QVariant()});
        // Padded with zeros to six digits: 123 becomes 000123, and its March instalment 000123-03.
        // Longer codes are not cut.
        const QString documento = QStringLiteral("%1").arg(g.idMovimentoEscola, 6, 10, QLatin1Char('0'));
        for (const Mensalidade& x : meses) {
            const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
            const Currency valor = x.valor();
            // The account is its own original, hence `id` twice. Several columns are literals
            // within VALUES, so the arguments follow the question marks and not the column list.
            // The history is trimmed and cut to 50 characters.
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_MOVIMENTOESCOLA, DTLANCAMENTO, DTEMISSAO, "
                                          "ID_CLIFOR, CODBANCO, VALOR, DUPLICATA, DOCORIGINAL, DTVENCIMENTO, HISTORICO, TIPO, CATEGORIA, "
                                          "ABERTA, CODCLASSIFICACAO, TIPOCONTABIL, CODMOEDA, CODTIPODOCUMENTO) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R', 'C', 1, ?, 0, ?, ?)"),
                           {id, id, g.idMovimentoEscola, hoje, hoje, p.idCliFor, chaveMatricula(p.codBanco), valor.paraTextoSql(2),
                            documento + QLatin1Char('-') + x.vencimento.toString(QStringLiteral("MM")), documento, x.vencimento,
                            x.historico.trimmed().left(50), chaveMatricula(par.Inteiro(QStringLiteral("CO_CLASSIF_PADRAO"))),
                            chaveMatricula(par.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"))), chaveMatricula(tipoDocumento)});
            // Slip texts are written only for bank codes above 1. A month with nothing but the
            // course gets the general wording, and any other shows the amounts from the history.
            // The text is cut to 60 and 40 characters for its two columns.
            if (p.codBanco > 1) {
                const QString instrucao = x.material + x.taxa == Currency()
                                              ? QStringLiteral("VALOR REFERENTE MENSALIDADE")
                                              : QStringLiteral("VALOR REFERENTE ") + x.historico;
                const QString brancos(40, QLatin1Char(' '));
                dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO60, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                               {id, instrucao.left(60), instrucao.left(40), brancos, brancos, brancos});
            }
            // The split: course, additional fee, material (parts of one plan of accounts summed).
            QList<QPair<int, Currency>> partes;
            // Adds up amounts that go to the same plan of accounts, so an account gets one row per
            // plan. Zero amounts are dropped and give no row.
            auto soma = [&](int plano, Currency v) {
                if (v == Currency()) return;
                for (auto& pp : partes)
                    if (pp.first == plano) {
                        pp.second += v;
                        return;
                    }
                partes << qMakePair(plano, v);
            };
            soma(planoCurso, x.curso);
            soma(planoTaxa, x.taxa);
            soma(planoMaterial, x.material);
            double usado = 0;
            // The last row takes 100 less the percentages already used, so they add up to 100
            // despite rounding: three equal parts give 33.3333, 33.3333 and 33.3334. A single part
            // gets 100.
            for (int i = 0; i < partes.size(); ++i) {
                const double perc =
                    i == partes.size() - 1 ? ArredondaDecimal(100.0 - usado, 4, Desempate::Par) : PercentualDe(partes[i].second, valor, 4, Desempate::Par);
                usado += perc;
                dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, "
                                              "JUROMULTADESCONTO) VALUES (?, ?, ?, ?, ?, 0)"),
                               {id, centro, partes[i].first, perc, partes[i].second.paraTextoSql(2)});
            }
            g.contas << id;
        }
        t.commit();
        return g;
    });
}

// Updates the enrolment row alone; the accounts already generated are left as they are.
void AlteraTurma(const Alteracao& a)
{
    if (a.codTurma <= 0) throw Escola::Recusa(QStringLiteral("Escolha a turma!"), QStringLiteral("turma"));
    Transacao t(dmSYS->SQLConn);
    // An absent enrolment date keeps the stored one through COALESCE, while an absent leaving date
    // or reason clears the column. The empty dates are nulls typed as QDate, so the parameter
    // still carries a type.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET ID_CLIFOR = ?, CODTURMA = ?, MOTIVOSAIDA = ?, "
                                                "DTMATRICULA = COALESCE(?, DTMATRICULA), DTSAIDA = ? WHERE ID_MOVIMENTOESCOLA = ?"),
                                 {a.idCliFor, a.codTurma, a.motivo.isEmpty() ? QVariant() : QVariant(a.motivo),
                                  a.dtMatricula.isValid() ? QVariant(a.dtMatricula) : QVariant(QMetaType(QMetaType::QDate)),
                                  a.dtSaida.isValid() ? QVariant(a.dtSaida) : QVariant(QMetaType(QMetaType::QDate)), a.idMovimentoEscola});
    // No row touched means the code does not exist. Throwing here skips the commit.
    if (q.numRowsAffected() < 1) throw Escola::Recusa(QStringLiteral("A matrícula não foi encontrada; ela pode ter sido excluída."));
    t.commit();
}

// Gives the class's pupils the numbers 1, 2, 3 and so on in order of name, without gaps.
void RenumeraAlfabetica(int codTurma)
{
    Transacao t(dmSYS->SQLConn);
    // Locking the class row first makes two renumberings of the same class wait for each other
    // instead of mixing their numbers. The next() is needed, since the fetch is what takes the
    // lock.
    dmSYS->Executa(QStringLiteral("SELECT CODTURMA FROM ESC_TURMA WHERE CODTURMA = ? WITH LOCK"), {codTurma}).next();   // the row is locked when fetched
    // The NULL test is required because in SQL NULL <> 'E' is not true, and rows without a status
    // would be lost. Pupils with equal names are ordered by code, so the result is the same on
    // each run.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.ID_MOVIMENTOESCOLA FROM ESC_CLIFORTURMA T JOIN CLF_CLIFOR C ON C.ID_CLIFOR = T.ID_CLIFOR "
                                                "WHERE T.CODTURMA = ? AND (T.STATUS IS NULL OR T.STATUS <> 'E') "
                                                "ORDER BY C.NOME, T.ID_MOVIMENTOESCOLA"),
                                 {codTurma});
    // The codes are read to the end before the updates, which write to the table being queried.
    // Each row also has its IMPDATA cleared, even if its number stays the same.
    QList<int> ids;
    while (q.next()) ids << q.value(0).toInt();
    for (int i = 0; i < ids.size(); ++i)
        dmSYS->Executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET NUMERO = ?, IMPDATA = NULL WHERE ID_MOVIMENTOESCOLA = ?"), {i + 1, ids[i]});
    t.commit();
}

} // namespace Matricula

namespace Matricula {

// Excludes an enrolment together with its unpaid accounts, or refuses and changes nothing.
void ExcluiMatricula(int idMovimentoEscola)
{
    Transacao t(dmSYS->SQLConn);
    // Holds the enrolment's row from here on, so two exclusions of the same enrolment go one after
    // the other.
    dmSYS->Executa(QStringLiteral("SELECT ID_MOVIMENTOESCOLA FROM ESC_CLIFORTURMA WHERE ID_MOVIMENTOESCOLA = ? WITH LOCK"), {idMovimentoEscola}).next();   // the row is locked when fetched
    // One paid account is enough to refuse, so the query stops at the first. Accounts already
    // excluded do not count, even if they were paid.
    QSqlQuery pagas = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_CONTA FROM CNT_CONTA WHERE ID_MOVIMENTOESCOLA = ? AND NOT DTPAGAMENTO IS NULL "
                                                    "AND (STATUS IS NULL OR STATUS <> 'E')"),
                                     {idMovimentoEscola});
    if (pagas.next()) throw Escola::Recusa(QStringLiteral("Há parcelas quitadas para esta turma!"));
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA FROM CNT_CONTA WHERE ID_MOVIMENTOESCOLA = ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 {idMovimentoEscola});
    // The list is complete before the first exclusion, so the query is not being read while its
    // rows change.
    QList<int> contas;
    while (q.next()) contas << q.value(0).toInt();
    for (int id : contas) dmSYS->ExcluirTupla(id, 0, QStringLiteral("CNA"));
    // The row is marked, not deleted. RenumeraAlfabetica then passes over it, but the other pupils
    // keep their numbers until that is run.
    dmSYS->Executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET STATUS = 'E' WHERE ID_MOVIMENTOESCOLA = ?"), {idMovimentoEscola});
    t.commit();
}

} // namespace Matricula
