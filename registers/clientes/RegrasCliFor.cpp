/*
 * Answers the customer register's questions by querying the database through dmSYS and computing
 * on what comes back. Settings and database values pass through two small converters into
 * Currency, so the formulas work on decimal amounts, except for the consignment figures, which use
 * double. The credit limit and the quotas are split into a reading step (Lidos, VeiculosDoCliente,
 * Lida) and a calculation that touches no database. The list of movement views is the one state
 * kept between calls: RegistraMovimento adds to it and ContaMovimento goes through it.
 */
#include "registers/clientes/RegrasCliFor.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace RegrasCliFor {

namespace {

// Being a local static, the list is created at first use, so an area may register its view at any
// moment. It is returned by reference because RegistraMovimento appends to it.
QStringList& visoes()
{
    static QStringList v = {QStringLiteral("VW_CONTAS"), QStringLiteral("VW_NOTAFISCAL"), QStringLiteral("VW_CHEQUES")};
    return v;
}

// Looks in Firebird's own catalogue, which lists tables and views alike. Unquoted names are stored
// there in capitals, so `nome` must come in capitals.
bool existeRelacao(const QString& nome)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {nome});
    return q.next();
}

Currency parametroValor(const QString& chave)
{
    // The decimal point becomes a comma before the conversion: "2.5" is handed over as "2,5".
    return Currency::deTextoOuZero(PegaParametro(chave).Texto().trimmed().replace(QLatin1Char('.'), QLatin1Char(',')));
}

Currency valor(const QVariant& v)
{
    // A null counts as zero, which is also what a SUM over no rows gives.
    if (v.isNull() || !v.isValid()) return Currency();
    return Currency::deTextoOuZero(v.toString().replace(QLatin1Char('.'), QLatin1Char(',')));
}

} // namespace

int IdDocumentoDuplicado(int idRegistro, const QString& digitos, const QString& tipoRegistro)
{
    // Records without a document are not duplicates of each other, so an empty one returns 0
    // without a query.
    if (digitos.isEmpty() || digitos.size() > 14) return 0;   // no document is longer than a CNPJ
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR,TIPO,PESSOA,CPFCNPJ FROM VW_CLIFOR WHERE ID_CLIFOR <> ? "
                                                "AND CPFCNPJ = ? AND TIPO = ?"),
                                 {idRegistro, digitos, tipoRegistro});
    return q.next() ? q.value(0).toInt() : 0;
}

FigurasConsignacao UltimasConsignacoes(int idCliFor)
{
    FigurasConsignacao f;
    // A column name cannot be a bound parameter, so it is placed in the text, chosen between these
    // two constants. The VALORNOTA > 0 filter holds for both choices.
    const QString valor = PegaParametro(QStringLiteral("VE_LIMITE_VBRUTO")).Ligado() ? QStringLiteral("VALORMERCADORIAS")
                                                                                      : QStringLiteral("VALORNOTA");
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 4 COALESCE(%1, 0) FROM VW_NOTAFISCAL WHERE ID_CLIFOR = ? "
                                                "AND TIPO = 'ORCAMENTO' AND TIPO_O = 'N' AND VALORNOTA > 0 "
                                                "AND DTFECHAMENTO IS NOT NULL AND CODTIPONOTA = ? "
                                                "ORDER BY DTEMISSAO DESC, ID_MOVIMENTO DESC")
                                     .arg(valor),
                                 {idCliFor, PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro(-1)});
    while (q.next()) {
        f.soma += q.value(0).toDouble();
        ++f.notas;
    }
    // With fewer than four notes the average and the limit stay 0, though the sum and count are
    // filled. A sum of 4000 gives an average of 1000 and a limit of 3333.30; a sum of 400 gives
    // 100 and 333.33, raised to 500.
    if (f.notas == 4) {
        f.media = f.soma / 4;
        f.limiteSugerido = std::max(500.0, f.media * 3.3333);
    }
    return f;
}

int ContasAbertas(int idCliFor)
{
    if (!existeRelacao(QStringLiteral("CNT_CONTA"))) return 0;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ? AND STATUS IS NULL AND ABERTA = 1"), {idCliFor});
    return q.next() ? q.value(0).toInt() : 0;
}

void RegistraMovimento(const QString& visao)
{
    // The name is put in the form the catalogue search needs, and a repeated one is ignored;
    // otherwise ContaMovimento would count its rows twice.
    const QString v = visao.trimmed().toUpper();
    if (!visoes().contains(v)) visoes().append(v);
}

QStringList VisoesMovimento() { return visoes(); }

int ContaMovimento(int idCliFor)
{
    int total = 0;
    for (const QString& v : visoes()) {
        // A query on a view that does not exist would fail, so it is passed over.
        if (!existeRelacao(v)) continue;
        // The view name comes from the fixed registered list, never from input.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(ID_CLIFOR) AS TOTAL  FROM %1 WHERE ID_CLIFOR = ?").arg(v),
                                     {idCliFor});
        if (q.next()) total += q.value(0).toInt();
    }
    return total;
}

void RegistraExclusaoLogica()
{
    // The first function deletes and the second undoes it by setting STATUS back to NULL. Both
    // work on the connection they are given and commit nothing themselves; a failed update is
    // thrown with the database's message.
    TdmSYS::RegistraExclusaoLogica(
        QStringLiteral("CFO"),
        [](QSqlDatabase& db, int chave) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = 'E' WHERE ID_CLIFOR = ?"));
            q.addBindValue(chave);
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        },
        [](QSqlDatabase& db, int chave) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = NULL WHERE ID_CLIFOR = ?"));
            q.addBindValue(chave);
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        });
}

ParametrosLimite ParametrosLimite::Lidos()
{
    ParametrosLimite p;
    p.percManutencao10 = parametroValor(QStringLiteral("CL_PERC_MAN10"));
    p.percManutencaoMais10 = parametroValor(QStringLiteral("CL_PERC_MAN10+"));
    p.percDF = parametroValor(QStringLiteral("CL_PERC_DF"));
    p.percLimiteSaldo = parametroValor(QStringLiteral("CL_PERC_LIM_SALDO"));
    p.meses = parametroValor(QStringLiteral("CL_LIM_MESES"));
    return p;
}

Currency LimiteAutomatico(const QList<VeiculoLimite>& veiculos, const ParametrosLimite& p, Currency aluguel, int anoAtual)
{
    const Currency cem(100);
    Currency faturamento, manutencao, financiado;
    for (const VeiculoLimite& v : veiculos) {
        // A vehicle without a category is left out whole: its financed value is not subtracted
        // either.
        if (!v.categoriaEncontrada) continue;
        // With anoAtual 2024, a vehicle of 2013 takes the figures for over ten years and one of
        // 2014 does not. A null year is read as 0 and so counts as old.
        const bool mais10 = v.ano < anoAtual - 10;
        const Currency b = mais10 ? v.faturamentoApos10 : v.faturamento;
        faturamento += b;
        manutencao += b * (mais10 ? p.percManutencaoMais10 : p.percManutencao10) / cem;
        financiado += v.financiado;
    }
    // Billing of 10000 with percDF 5, maintenance 10%, 1000 financed and 500 of rent leaves 10000
    // - 500 - 1000 - 1000 - 500 = 7000; at 30% over 3 months the limit is 6300.
    const Currency saldo = faturamento - faturamento * p.percDF / cem - manutencao - financiado - aluguel;
    return saldo * p.percLimiteSaldo / cem * p.meses;
}

QList<VeiculoLimite> VeiculosDoCliente(int idCliFor)
{
    QList<VeiculoLimite> lista;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT V.ANO, V.VALORFINANCIADO, C.CODCATEGORIAVCL, C.VALORFATURAMENTO, C.VALORFATURAMENTOAPOS10 "
                       "FROM VW_CLIFORVEICULO V LEFT JOIN VCL_CATEGORIA C ON C.CODCATEGORIAVCL = V.CODCATEGORIAVCL "
                       "WHERE V.ID_CLIFOR = ? AND V.STATUS = 'ATIVO' ORDER BY V.PLACA"),
        {idCliFor});
    while (q.next()) {
        VeiculoLimite v;
        v.ano = q.value(0).toInt();
        v.financiado = valor(q.value(1));
        // The LEFT JOIN keeps vehicles whose category does not exist; the null key from the joined
        // table is what reveals them.
        v.categoriaEncontrada = !q.value(2).isNull();
        v.faturamento = valor(q.value(3));
        v.faturamentoApos10 = valor(q.value(4));
        lista << v;
    }
    return lista;
}

RegraCotas RegraCotas::Lida()
{
    RegraCotas r;
    const QString modo = PegaParametro(QStringLiteral("CP_RETORNO_NUMCOTAS")).Texto().trimmed();
    // A text that is not a number becomes 0, a mode for which cotas() returns zero.
    r.modo = modo.isEmpty() ? 1 : modo.toInt();
    r.percFixo = parametroValor(QStringLiteral("CP_PERC_VALFIXO"));
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT VALORREFERENCIAI, VALORREFERENCIA, COTAS FROM COP_GRUPOVEICULO ORDER BY NOME, CODGRUVEICULO"));
    // (a band without both ends holds no value, as in the vehicle view)
    while (q.next())
        if (!q.value(0).isNull() && !q.value(1).isNull()) r.faixas << FaixaCotas{valor(q.value(0)), valor(q.value(1)), valor(q.value(2))};
    return r;
}

// Both ends of a band are inclusive and the quotas of all bands that hold the value are added.
// With bands 0 to 10000 (1 quota) and 10000.01 to 20000 (3 quotas), a vehicle of 8000 with 4000
// added gives 3 in mode 1 (12000) and 1 + 1 = 2 in mode 2.
Currency RegraCotas::cotas(Currency valorVeiculo, Currency agregado) const
{
    auto nasFaixas = [this](Currency v) {
        Currency t;
        for (const FaixaCotas& f : faixas)
            if (f.inicio <= v && v <= f.fim) t += f.cotas;
        return t;
    };
    if (modo == 1) return nasFaixas(valorVeiculo + agregado);
    if (modo == 2) return nasFaixas(valorVeiculo) + nasFaixas(agregado);
    return Currency();
}

namespace {

// No value means that the fixed part does not apply, which callers can tell from an amount of
// zero. 2% of 15000 gives 300.00.
std::optional<Currency> parteFixa(Currency percFixo, Currency valor)
{
    if (percFixo <= Currency() || valor <= Currency()) return std::nullopt;
    return (valor * percFixo / Currency(100)).arredondado(2);
}

} // namespace

std::optional<Currency> RegraCotas::valorFixo(Currency valorVeiculo) const { return parteFixa(percFixo, valorVeiculo); }

TotaisContrato TotaisDoContrato(int idCliFor)
{
    TotaisContrato t;
    if (idCliFor <= 0) return t;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(V.VALORMENSALIDADE), SUM(V.VALORVEICULO + V.VALORAGREGADO) FROM VW_VEICULO V "
                                                "WHERE V.ID_CLIFOR = ? AND V.DTSAIDA IS NULL"),
                                 {idCliFor});
    if (q.next()) {
        t.mensalidade = valor(q.value(0));
        t.totalVeiculos = valor(q.value(1));
    }
    // A percentage above 0 replaces the summed fees instead of adding to them: 1% of 80000 gives
    // 800.00 whatever the vehicles' own fees are. It needs totalVeiculos, so it comes after the
    // query is read.
    if (const Currency perc = parametroValor(QStringLiteral("CP_PERC_MENSALIDADE")); perc > Currency())
        t.mensalidade = (t.totalVeiculos * perc / Currency(100)).arredondado(2);
    t.valorFixo = parteFixa(parametroValor(QStringLiteral("CP_PERC_VALFIXO")), t.totalVeiculos);
    return t;
}

} // namespace RegrasCliFor
