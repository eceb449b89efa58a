/*
 * Apportions an amount over the cooperative's vehicles by their quotas and records the outcome.
 * CalculaRateio sums the quotas of a selection, divides the instalment by them and multiplies the
 * value per quota by each member's quotas; GravaRateio runs that calculation, then writes the
 * claim, its members and its vehicles in one transaction. The totals, the member list and the
 * vehicle rows share the condition built by CondicaoSelecao, so they follow one rule, which
 * Participa repeats in memory. Divisions are done in 128-bit integers, so rounding happens only
 * where a mode is applied.
 */
#include "verticals/cooperative/Rateio.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

namespace Cooperativa {

const QString MsgValoresInvalidos = QStringLiteral("Valores do Sinistro e Parcela inválidos!");
const QString MsgSemCotas =
    QStringLiteral("Não há cotas para ratear: nenhum veículo participante tem cotas.\rConfira os veículos e os grupos de veículos.");

namespace {

using i128 = __int128;

// Gives 1 for zero places. The largest exponent asked for here is 10, from ParteDasCotas with 8
// places.
i128 potencia10(int n)
{
    i128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// num / den brought to an integer in the mode (den > 0).
i128 divide(i128 num, i128 den, Arredondamento modo)
{
    // The remainder takes the sign of num: -7 / 2 gives q = -3 and r = -1. Each mode below starts
    // from this truncated quotient and moves it by one at most.
    i128 q = num / den;   // towards zero
    const i128 r = num % den;
    if (r == 0) return q;
    const bool negativo = num < 0;
    switch (modo) {
    case Arredondamento::ParaZero:
        return q;
    // Up means towards plus infinity, not away from zero: 7 / 2 gives 4, but -7 / 2 stays at -3.
    // Abaixo mirrors it with 3 and -4.
    case Arredondamento::Acima:
        return negativo ? q : q + 1;
    case Arredondamento::Abaixo:
        return negativo ? q - 1 : q;
    case Arredondamento::Proximo:
        break;
    }
    // Twice the remainder is compared with den to avoid fractions, and an exact half goes to the
    // even neighbour: 5 / 2 gives 2, 7 / 2 gives 4 and -7 / 2 gives -4.
    const i128 dobro = (r < 0 ? -r : r) * 2;
    if (dobro > den || (dobro == den && (q % 2) != 0)) return negativo ? q - 1 : q + 1;
    return q;
}

// A SUM over no rows is NULL, which reaches the conversion as an empty text.
Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }

// An empty parameter means 2 places; a set one is held within 0 to 8, so 12 counts as 8.
int casasDaCota(const ParametrosLidos& p)
{
    const ValorParametro v = p[QStringLiteral("CP_CASADEC_COTA")];
    const int casas = v.Vazio() ? 2 : p.Inteiro(QStringLiteral("CP_CASADEC_COTA"));
    return std::clamp(casas, 0, 8);
}

// These helpers bind a typed NULL for a missing key, date or text, so that 0 or an empty string is
// not stored as if it were a value.
QVariant chaveOuNulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
QVariant dataOuNula(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant textoOuNulo(const QString& s, int max)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.left(max));
}

// One entry per member, with the quotas of his selected vehicles added up. c.where is joined to
// the SQL as it stands, so it must come from CondicaoSelecao, with the user's dates kept in
// c.valores. The columns are read by position: reordering the SELECT means changing the indexes
// below.
QList<Membro> membrosDaSelecao(const Condicao& c)
{
    QList<Membro> r;
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT NOME, CODCF, ID_CLIFOR, COUNT(PLACA) AS NUMVEICULO, SUM(COTAS) AS COTAS FROM VW_VEICULO ") +
                                 c.where + QStringLiteral(" GROUP BY NOME, CODCF, ID_CLIFOR ORDER BY NOME"),
                             c.valores);
    while (q.next()) {
        Membro m;
        m.nome = q.value(0).toString().trimmed();
        m.codigo = q.value(1).toInt();
        m.idCliFor = q.value(2).toInt();
        m.veiculos = q.value(3).toInt();
        m.cotas = moeda(q.value(4));
        r << m;
    }
    return r;
}

} // namespace

Arredondamento ArredondamentoDoParametro(int valor)
{
    switch (valor) {
    case 2: return Arredondamento::Acima;
    case 3: return Arredondamento::Abaixo;
    case 4: return Arredondamento::ParaZero;
    // Any other value, 0 included, rounds to the nearest, with halves to even.
    default: return Arredondamento::Proximo;
    }
}

double ValorCota::valor() const { return double(escalado) / double(potencia10(casas)); }

// Built from integers, so it is exact and has a point whatever the locale. The sign is set apart
// because the integer part may be zero: escalado -5 with 2 places gives "-0.05", where -5 / 100
// alone would lose the minus.
QString ValorCota::textoSql() const
{
    const int64_t p = int64_t(potencia10(casas));
    const int64_t a = escalado < 0 ? -escalado : escalado;
    QString t = QString::number(a / p);
    if (casas > 0) t += QLatin1Char('.') + QString::number(a % p).rightJustified(casas, QLatin1Char('0'));
    return escalado < 0 ? QLatin1Char('-') + t : t;
}

QString ValorCota::formatado() const
{
    QString t = textoSql();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

ValorCota CalculaValorCota(Currency parcela, Currency cotas, int casas, Arredondamento modo)
{
    // Also keeps the denominator positive, as divide requires.
    if (cotas <= Currency()) throw RecusaCooperativa(MsgSemCotas);
    ValorCota v;
    v.casas = std::clamp(casas, 0, 8);
    // Both values carry the currency's scale, which cancels in the quotient.
    v.escalado = int64_t(divide(i128(parcela.raw()) * potencia10(v.casas), i128(cotas.raw()), modo));
    return v;
}

Currency ParteDasCotas(Currency cotas, const ValorCota& v)
{
    // cotas.raw() × escalado carries 10^(4 + casas); in cents it is divided by 10^(2 + casas).
    const i128 centavos = divide(i128(cotas.raw()) * i128(v.escalado), potencia10(2 + v.casas), Arredondamento::Proximo);
    return Currency::deCentavos(int64_t(centavos));
}

// x times y over divisor, in cents with halves to even: 10.00 × 1.25 / 100.00 is 12.5 cents and
// gives 0.12. A zero divisor gives zero instead of failing.
Currency ProdutoPar(Currency x, Currency y, Currency divisor)
{
    if (divisor.isZero()) return Currency();
    i128 num = i128(x.raw()) * i128(y.raw());
    i128 den = i128(divisor.raw()) * 100;
    // divide expects den > 0, so a negative divisor passes its sign to the numerator.
    if (den < 0) num = -num, den = -den;
    return Currency::deCentavos(int64_t(divide(num, den, Arredondamento::Proximo)));
}

// The values must follow the question marks in number and order. Participa holds the same rules
// for vehicles already in memory, so a change here has to be made there too.
Condicao CondicaoSelecao(const Selecao& s)
{
    Condicao c;
    const QString janela = QStringLiteral(" AND DTADESAO BETWEEN ? AND ? AND DTADESAO <= ?");
    switch (s.regra) {
    // Rule 0 looks at the day of the occurrence: a vehicle that left the day after still shares
    // the cost, one that left on the day itself does not.
    case 0:
        c.where = QStringLiteral("WHERE SITUACAO = 'ATIVO' AND (DTSAIDA > ? OR DTSAIDA IS NULL)") + janela;
        c.valores = {s.ocorrencia, s.adesaoInicio, s.adesaoFim, s.ocorrencia};
        break;
    case 1:
        c.where = QStringLiteral("WHERE SITUACAO = 'ATIVO' AND DTSAIDA IS NULL") + janela;
        c.valores = {s.adesaoInicio, s.adesaoFim, s.ocorrencia};
        break;
    // Every other rule takes the active vehicles without an exit date and binds no dates, so the
    // adhesion window is ignored.
    default:
        c.where = QStringLiteral("WHERE SITUACAO = 'ATIVO' AND DTSAIDA IS NULL");
        break;
    }
    return c;
}

// Reads the whole view without a condition; the choice is left to Participa, so several selections
// can be tried on one read.
QList<VeiculoRateio> VeiculosRateio()
{
    // Quotas have two places: read as binary numbers, which halves the cost of the read.
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT CODVEICULO, ID_CLIFOR, PLACA, DTADESAO, DTSAIDA, SITUACAO, COTAS FROM VW_VEICULO_RATEIO"),
                             {}, QSql::LowPrecisionDouble);
    QList<VeiculoRateio> r;
    while (q.next()) {
        VeiculoRateio v;
        v.codVeiculo = q.value(0).toInt();
        v.idCliFor = q.value(1).toInt();
        v.placa = q.value(2).toString().trimmed();
        v.adesao = q.value(3).toDate();
        // A NULL exit date becomes an invalid QDate, which Participa takes as still in the
        // cooperative.
        v.saida = q.value(4).toDate();
        v.ativo = q.value(5).toString().trimmed() == QLatin1String("ATIVO");
        // Rounding to two places removes the binary noise of the double, so the quotas compare and
        // add up exactly.
        v.cotas = Currency::deDouble(q.value(6).toDouble()).arredondado(2);
        r << v;
    }
    return r;
}

bool Participa(const VeiculoRateio& v, const Selecao& s)
{
    if (!v.ativo) return false;
    // A date compared with an empty one is never true, as in SQL.
    const bool janela = v.adesao.isValid() && v.adesao >= s.adesaoInicio && v.adesao <= s.adesaoFim && v.adesao <= s.ocorrencia;
    switch (s.regra) {
    case 0: return (!v.saida.isValid() || v.saida > s.ocorrencia) && janela;
    case 1: return !v.saida.isValid() && janela;
    default: return !v.saida.isValid();
    }
}

Totais TotaisSelecao(const Selecao& s)
{
    const Condicao c = CondicaoSelecao(s);
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT COUNT(PLACA) AS QTEVEICULO, SUM(COTAS) AS QTECOTAS FROM VW_VEICULO ") + c.where, c.valores);
    Totais t;
    // An aggregate without GROUP BY returns one row even for an empty selection, with a count of 0
    // and a NULL sum.
    if (q.next()) {
        t.veiculos = q.value(0).toInt();
        t.cotas = moeda(q.value(1));
    }
    return t;
}

Calculo CalculaRateio(const Selecao& s, Currency parcela)
{
    const ParametrosLidos p({QStringLiteral("CP_CASADEC_COTA"), QStringLiteral("CP_COTA_ARREDONDA")});
    Calculo c;
    c.totais = TotaisSelecao(s);
    // Comes before the members are read: a selection without quotas is refused here.
    c.valorCota = CalculaValorCota(parcela, c.totais.cotas, casasDaCota(p),
                                   ArredondamentoDoParametro(p.Inteiro(QStringLiteral("CP_COTA_ARREDONDA"))));
    c.membros = membrosDaSelecao(CondicaoSelecao(s));
    for (Membro& m : c.membros) {
        m.parte = ParteDasCotas(m.cotas, c.valorCota);
        // Shares are rounded one by one, so their sum may differ from the instalment: 100.00 over
        // three members with one quota each, at 2 places, gives 33.33 each and 99.99 in all.
        c.somaPartes += m.parte;
    }
    return c;
}

int ContagemAtual(const QString& sql, const QVariantList& valores)
{
    int contagem = 0;
    PercorreSql(dmSYS->SQLConn, sql, valores, [&](const QVector<QVariant>& linha) {
        contagem = linha.value(0).toInt();
        return false;   // the first row is the count
    });
    return contagem;
}

// Looks at the whole vehicle table, vehicles that have left included. With no adhesion dates both
// ends stay invalid.
JanelaAdesao JanelaAdesaoVeiculos()
{
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT MIN(DTADESAO), MAX(DTADESAO) FROM COP_VEICULO"));
    JanelaAdesao j;
    if (q.next()) {
        j.inicio = q.value(0).toDate();
        j.fim = q.value(1).toDate();
    }
    return j;
}

DadosAtuais DadosAtuaisCooperativa()
{
    // DISTINCT counts a member with several vehicles once, while COUNT(V.PLACA) counts each plate.
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT COUNT(DISTINCT V.ID_CLIFOR), COUNT(V.PLACA), SUM(V.COTAS) FROM VW_VEICULO V "
                                                            "WHERE V.DTSAIDA IS NULL"));
    DadosAtuais d;
    if (q.next()) {
        d.membros = q.value(0).toInt();
        d.veiculos = q.value(1).toInt();
        d.cotas = moeda(q.value(2));
    }
    return d;
}

QString ContadorNumero(const QString& tipo)
{
    return tipo == QLatin1String("R") ? QStringLiteral("NUMFUNDORESERVA") : QStringLiteral("NUMSINISTRO");
}

// GravaRateio does not use this result: it draws the number itself with NovoCodigo inside its
// transaction.
int ProximoNumero(const QString& tipo) { return dmSYS->PegaCodigo(ContadorNumero(tipo)); }

// Modes: 2 records a reserve-fund amount, 3 apportions a claim row already stored, any other a
// claim. The checks and the calculation come before the transaction, so a refusal there has
// written nothing.
Gravado GravaRateio(const Lancamento& l)
{
    if (l.valorTotal <= Currency() || l.valorParcela <= Currency()) throw RecusaCooperativa(MsgValoresInvalidos);
    const QString tipo = l.modo == 2 ? QStringLiteral("R") : QStringLiteral("S");
    Gravado g;
    g.calculo = CalculaRateio(l.selecao, l.valorParcela);   // refuses a selection without quotas

    // Taken once, so the recorded date and time belong to the same moment.
    const QDateTime agora = MomentoServidor();
    Transacao t(dmSYS->SQLConn);
    const ValorCota& vc = g.calculo.valorCota;
    // Stored one higher than in the selection: rule 0 is written as 1.
    const int regra = l.selecao.regra + 1;
    if (l.modo == 3) {
        // Held until the commit: a second workstation apportioning the same row waits, then finds
        // it apportioned.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SITUACAO, TIPO, NUMSINISTRO FROM COP_SINISTRO WHERE ID_SINISTRO = ? WITH LOCK"),
                                     {l.idSinistro});
        if (!q.next() || q.value(1).toString() == QLatin1String("X")) throw RecusaCooperativa(QStringLiteral("Sinistro não encontrado!"));
        // Only a row in situation 'S' may be apportioned; the update below turns it into 'A',
        // which is what stops a second run.
        if (q.value(0).toString().trimmed() != QLatin1String("S"))
            throw RecusaCooperativa(QStringLiteral("Este sinistro já foi rateado!"));
        g.numero = q.value(2).toInt();
        g.idSinistro = l.idSinistro;
        dmSYS->Executa(QStringLiteral("UPDATE COP_SINISTRO SET SITUACAO = 'A', VALORORCAMENTO = 0, VALORPORCOTA = ?, DTADESAOINI = ?, "
                                      "DTADESAOFIM = ?, TIPOVERIFICACAO = ?, DTCADASTRO = ?, HRCADASTRO = ? WHERE ID_SINISTRO = ?"),
                       {vc.textoSql(), dataOuNula(l.selecao.adesaoInicio), dataOuNula(l.selecao.adesaoFim), regra, agora.date(),
                        agora.time(), l.idSinistro});
    } else {
        if (l.numero > 0) {
            // A later instalment of a claim already begun: the claim's rows stay locked until the
            // commit, so the same instalment is never recorded twice.
            QSqlQuery trava = dmSYS->Executa(QStringLiteral("SELECT NUMPARCELA FROM COP_SINISTRO WHERE TIPO = ? AND NUMSINISTRO = ? WITH LOCK"),
                                             {tipo, l.numero});
            // The empty loop matters: WITH LOCK locks each row as it is fetched, so all of them
            // have to be read.
            while (trava.next()) {
            }
            // Asked only once the rows are locked; before that, another workstation could record
            // the instalment between the check and the insert.
            if (ContagemAtual(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO WHERE TIPO = ? AND NUMSINISTRO = ? AND NUMPARCELA = ?"),
                              {tipo, l.numero, l.parcela}) > 0)
                throw RecusaCooperativa(QStringLiteral("A parcela %1 do nº %2 já foi rateada!")
                                                .arg(l.parcela)
                                                .arg(l.numero, 6, 10, QLatin1Char('0')));
            g.numero = l.numero;
        } else {
            g.numero = dmSYS->NovoCodigo(ContadorNumero(tipo));
        }
        // Each instalment has its own ID_SINISTRO, while NUMSINISTRO is shared by all instalments
        // of a claim.
        g.idSinistro = dmSYS->NovoCodigo(QStringLiteral("ID_SINISTRO"));
        // SITUACAO and VALORORCAMENTO are literals, so the 24 columns take 22 values; keep the
        // list below in step with the question marks.
        dmSYS->Executa(
            QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, ID_CLIFOR, NUMSINISTRO, NUMPARCELA, DTEMISSAO, DTCADASTRO, HRCADASTRO, "
                           "VALORTOTAL, VALORPARCELA, DTVENCIMENTO, SITUACAO, VALORORCAMENTO, VALORPORCOTA, DTADESAOINI, DTADESAOFIM, "
                           "TIPOVERIFICACAO, MOTIVO, LOCAL, TERCEIRO, PLACATERCEIRO, CODTIPORATEIO, NUMERO_BO, CODVEICULO, TIPO) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {g.idSinistro, chaveOuNulo(l.idCliFor), g.numero, l.parcela, dataOuNula(l.ocorrencia), agora.date(), agora.time(),
             l.valorTotal.paraTextoSql(2), l.valorParcela.paraTextoSql(2), dataOuNula(l.vencimento), vc.textoSql(),
             dataOuNula(l.selecao.adesaoInicio), dataOuNula(l.selecao.adesaoFim), regra, textoOuNulo(l.motivo, 80),
             textoOuNulo(l.local, 80), textoOuNulo(l.terceiro, 50), textoOuNulo(l.placaTerceiro, 8), chaveOuNulo(l.codTipoRateio),
             textoOuNulo(l.bo, 30), chaveOuNulo(l.codVeiculo), tipo});
    }

    ComandoPreparado membro(dmSYS->SQLConn,
                            QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR, VALOR, COTAS) VALUES (?, ?, ?, ?)"));
    for (const Membro& m : g.calculo.membros)
        membro.executa({g.idSinistro, m.idCliFor, m.parte.paraTextoSql(2), m.cotas.paraTextoSql(2)});
    // Each participating vehicle as it stands today.
    const Condicao c = CondicaoSelecao(l.selecao);
    // The id goes first because its question mark stands in the SELECT list, ahead of those in the
    // condition.
    QVariantList valores = {g.idSinistro};
    valores << c.valores;
    dmSYS->Executa(QStringLiteral("INSERT INTO COP_SINISTRO_VEICULO (ID_SINISTRO, ID_CLIFOR, CODVEICULO, COTAS, DTADESAO, DTSAIDA, VALORVEICULO) "
                                  "SELECT ?, ID_CLIFOR, CODVEICULO, COTAS, DTADESAO, DTSAIDA, VALORVEICULO + VALORAGREGADO FROM VW_VEICULO ") +
                       c.where,
                   valores);
    t.commit();
    return g;
}

// Sets each member's quotas under the selection (cota1) beside those of his vehicles without an
// exit date (cota2). Members found on one side only are kept, with just that side's flag set.
QList<LinhaChecagem> ChecaCotas(const Selecao& s)
{
    QList<LinhaChecagem> linhas;
    for (const Membro& m : membrosDaSelecao(CondicaoSelecao(s))) {
        LinhaChecagem l;
        l.codigo = m.codigo;
        l.nome = m.nome;
        l.temCota1 = true;
        l.cota1 = m.cotas;
        linhas << l;
    }
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT NOME, CODCF, ID_CLIFOR, COUNT(PLACA) AS NUMVEICULO, SUM(COTAS) AS COTAS "
                                                            "FROM VW_VEICULO WHERE DTSAIDA IS NULL GROUP BY NOME, CODCF, ID_CLIFOR ORDER BY NOME"));
    while (q.next()) {
        const QString nome = q.value(0).toString().trimmed();
        const int codigo = q.value(1).toInt();
        auto it = std::find_if(linhas.begin(), linhas.end(), [&](const LinhaChecagem& l) { return l.codigo == codigo && l.nome == nome; });
        if (it == linhas.end()) {
            LinhaChecagem l;
            l.codigo = codigo;
            l.nome = nome;
            linhas << l;
            // Appending may move the list's storage, so the iterator is taken again.
            it = std::prev(linhas.end());
        }
        it->temCota2 = true;
        it->cota2 = moeda(q.value(4));
    }
    // A difference needs both sides: 10.00 against 12.50 gives -2.50, while a member present on
    // one side only gets none.
    for (LinhaChecagem& l : linhas)
        if (l.temCota1 && l.temCota2 && l.cota1 != l.cota2) {
            l.temDiferenca = true;
            l.diferenca = l.cota1 - l.cota2;
        }
    return linhas;
}

} // namespace Cooperativa
