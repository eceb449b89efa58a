/*
 * Loads and saves a freight with its legs, invoices, taxes and CT-e data, and supplies the
 * settings, tax tables and monthly sums that the tax calculation needs. GravaFrete runs the whole
 * save in one transaction through gravaUmaVez: it locks the owner, draws keys for a new freight,
 * writes the header, replaces the child rows and recalculates the taxes. It tries again after a
 * database conflict and returns the freight as read back by CarregaFrete. Column lists and bound
 * values are matched by position, so their order must be kept together.
 */
#include "verticals/freight/DadosFrete.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Frete {

namespace {

// Zero and negative numbers mean "not filled in" for codes and document numbers and are stored as
// NULL. The null carries its type so that the driver knows what it is binding.
QVariant nuloInt(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
QVariant nuloData(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant nuloTexto(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }
// Amounts are rounded to cents while still Currency, before they become a double for binding.
QVariant dinheiro(const Currency& c) { return c.arredondado(2).toDouble(); }
// Reads the amount through its text form, and a NULL column counts as zero. Where NULL must stay
// distinct from zero, the caller tests for it first.
Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }
double numero(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// A computed value stored in a two-decimal column: to the nearest cent.
Currency centavos(double v) { return Currency::deDouble(v).arredondado(2); }

// CarregaFrete reads these columns with a running counter, so a new column must be added at the
// same place here and there. The closing employee and date and the entry date are read through
// this list, but the UPDATE in gravaCabecalho does not write them.
const QString CamposFrete = QStringLiteral(
    "CODFRETE, NUMERO, CODPROPRIETARIO, CODMOTORISTA, CODVEICULO1, CODVEICULO2, DATA, VALORTOTAL, VALEPEDAGIO, DESCARGA, "
    "VALORTXADM, TXADM, TEMADM, TEMISS, STATUS, CTRC, NUMERONF, NUM_DT, DTENTREGA, HRENTREGA, OBSERVACAO, SENHA, "
    "PERCSEGURO, VALORSEGURO, ID_FUNC_FECHAMENTO, DTFECHAMENTO, DTLANCAMENTO");

// Decides whether GravaFrete may try again. The only sign used is the word "deadlock" or
// "conflict" in the error text, compared in lower case, so code that rethrows a database error has
// to keep its message.
bool conflito(const std::exception& e)
{
    const QString texto = QString::fromUtf8(e.what()).toLower();
    return texto.contains(QLatin1String("deadlock")) || texto.contains(QLatin1String("conflict"));
}

} // namespace

// One list serves both the SELECT in CarregaFrete and the INSERT in gravaFilhos. The names go
// straight into the SQL text and so must stay fixed column names; a column added here is read and
// written without further changes.
const QStringList& ColunasCte()
{
    static const QStringList c = {
        QStringLiteral("CODCFOP"), QStringLiteral("CODREMETENTE"), QStringLiteral("CODDESTINATARIO"), QStringLiteral("PERCREDICMS"),
        QStringLiteral("BASECALCICMS"), QStringLiteral("ALIQUOTAICMS"), QStringLiteral("VALORICMS"), QStringLiteral("CODICMS"),
        QStringLiteral("UNIDADEMEDIDA"), QStringLiteral("TIPOMEDIDA"), QStringLiteral("TIPOMEDIDA2"), QStringLiteral("TIPOMEDIDA3"),
        QStringLiteral("QTEMEDIDA"), QStringLiteral("QTEMEDIDA2"), QStringLiteral("QTEMEDIDA3"), QStringLiteral("CODUNIDADE1"),
        QStringLiteral("CODUNIDADE2"), QStringLiteral("CODUNIDADE3"), QStringLiteral("DTPREVCHEGADA"), QStringLiteral("CARGAPREDOMINANTE"),
        QStringLiteral("OBSERVACAO"), QStringLiteral("TOMADORSERVICO"), QStringLiteral("PAGAMENTO"), QStringLiteral("TIPOCTE"),
        QStringLiteral("PESOTOTAL"), QStringLiteral("VOLUME")};
    return c;
}

// A tax without a value adds nothing, which gives the same sum as a tax of zero.
Currency Descontos(const Frete& f)
{
    Currency d;
    for (const ImpostoFrete& i : f.impostos)
        if (i.valor) d += *i.valor;
    return d;
}

// What is owed before advances. Freight 1000.00, toll 100.00, unloading 50.00, taxes 120.00 and
// insurance 10.00 give 1020.00. The administration fee is not taken from valorTaxa here; it lowers
// the balance only as a row among the taxes.
Currency Saldo(const Frete& f)
{
    return f.valePedagio + f.valorTotal + f.descarga - Descontos(f) - f.valorSeguro;
}

// Reads the header and then each child table with a query of its own. A missing header throws,
// while missing children just leave their lists empty. Rows come in key order, so the legs and
// invoices keep a stable order from one load to the next.
Frete CarregaFrete(int codFrete)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT %1 FROM TRA_FRETE WHERE CODFRETE = ?").arg(CamposFrete), {codFrete});
    if (!q.next()) throw RecusaFrete(QStringLiteral("Frete não encontrado!"));
    Frete f;
    // Advances with each read, so these lines must follow the order of CamposFrete exactly;
    // swapping two of them puts values in the wrong fields without an error.
    int c = 0;
    f.codFrete = q.value(c++).toInt();
    f.numero = q.value(c++).toInt();
    f.codProprietario = q.value(c++).toInt();
    f.codMotorista = q.value(c++).toInt();
    f.codVeiculo1 = q.value(c++).toInt();
    f.codVeiculo2 = q.value(c++).toInt();
    f.data = q.value(c++).toDate();
    f.valorTotal = moeda(q.value(c++));
    f.valePedagio = moeda(q.value(c++));
    f.descarga = moeda(q.value(c++));
    f.valorTaxa = moeda(q.value(c++));
    // The rate stays unset when the column is NULL, so that "no rate given" is not confused with a
    // rate of zero; gravaCabecalho writes the unset rate back as NULL.
    const QVariant taxa = q.value(c++);
    if (!taxa.isNull()) f.taxa = taxa.toDouble();
    f.temTaxa = q.value(c++).toInt() == 1;
    f.temIss = q.value(c++).toInt() == 1;
    f.status = q.value(c++).toString().trimmed();
    f.ctrc = q.value(c++).toInt();
    f.numeroNf = q.value(c++).toInt();
    f.numDt = q.value(c++).toInt();
    f.dtEntrega = q.value(c++).toDate();
    f.hrEntrega = q.value(c++).toTime();
    f.observacao = q.value(c++).toString();
    f.senha = q.value(c++).toString().trimmed();
    f.percSeguro = moeda(q.value(c++));
    f.valorSeguro = moeda(q.value(c++));
    f.idFuncFechamento = q.value(c++).toInt();
    f.dtFechamento = q.value(c++).toDate();
    f.dtLancamento = q.value(c++).toDate();

    q = dmSYS->Executa(QStringLiteral("SELECT CODFRETEDETALHE, VALORFRETE, CODCIDADEORIGEM, CODCIDADEDESTINO, OBSORIGEM, OBSDESTINO "
                                      "FROM TRA_FRETE_DETALHE WHERE CODFRETE = ? ORDER BY CODFRETEDETALHE"),
                       {codFrete});
    while (q.next())
        f.trechos << Trecho{q.value(0).toInt(), moeda(q.value(1)), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toString(),
                            q.value(5).toString()};
    q = dmSYS->Executa(QStringLiteral("SELECT CODFRETENF, NUMERONF, SERIE, DATA, VALOR, VALORPRODUTO, BASEICMS, VALORICMS, BASEST, "
                                      "VALORST, PESO, CFOP, DETALHAMENTO, NFE FROM TRA_FRETE_NF WHERE CODFRETE = ? ORDER BY CODFRETENF"),
                       {codFrete});
    while (q.next()) {
        NotaFrete n;
        // The row's own code is kept so that a later save writes the invoice back under the same
        // key.
        n.codigo = q.value(0).toInt();
        n.numero = q.value(1).toString().trimmed();
        n.serie = q.value(2).toString().trimmed();
        n.data = q.value(3).toDate();
        n.valor = moeda(q.value(4));
        n.valorProduto = moeda(q.value(5));
        n.baseIcms = moeda(q.value(6));
        n.valorIcms = moeda(q.value(7));
        n.baseSt = moeda(q.value(8));
        n.valorSt = moeda(q.value(9));
        n.peso = numero(q.value(10));
        n.cfop = q.value(11).toInt();
        n.detalhamento = q.value(12).toString().trimmed();
        n.chaveNfe = q.value(13).toString().trimmed();
        f.notas << n;
    }
    // The name and the ledger account come from the tax type. With the LEFT JOIN a tax whose type
    // no longer exists is still loaded, with an empty name and account 0.
    q = dmSYS->Executa(QStringLiteral("SELECT I.CODIMPOSTO, T.NOME, I.BASECALCULO, I.ALIQUOTA, I.VALOR, T.CODPLANOCONTA "
                                      "FROM TRA_FRETE_IMPOSTO I LEFT JOIN TRA_TIPOIMPOSTO T ON T.CODIMPOSTO = I.CODIMPOSTO "
                                      "WHERE I.CODFRETE = ? ORDER BY I.CODIMPOSTO"),
                       {codFrete});
    while (q.next()) {
        ImpostoFrete i;
        i.codImposto = q.value(0).toInt();
        i.nome = q.value(1).toString().trimmed();
        i.base = moeda(q.value(2));
        i.aliquota = moeda(q.value(3));
        // NULL leaves the value unset, which BlocoValores and Descontos skip.
        if (!q.value(4).isNull()) i.valor = moeda(q.value(4));
        i.codPlanoConta = q.value(5).toInt();
        f.impostos << i;
    }
    q = dmSYS->Executa(QStringLiteral("SELECT %1 FROM TRA_FRETE_CTE WHERE CODFRETE = ?").arg(ColunasCte().join(QStringLiteral(", "))),
                       {codFrete});
    // Without a row the map stays empty, and gravaFilhos takes an empty map as "no CT-e data" and
    // writes none. With a row every listed column gets an entry, including the NULL ones.
    if (q.next())
        for (int k = 0; k < ColunasCte().size(); ++k) f.cte.insert(ColunasCte()[k], q.value(k));
    return f;
}

// Gathers the tax settings in one structure. LeAcumulados uses it for the INSS and IRRF codes, and
// gravaImpostos passes it to the calculation.
ConfiguracaoImpostos LeConfiguracaoImpostos()
{
    const ParametrosLidos p({QStringLiteral("TR_BC"), QStringLiteral("TR_PED_DESC_BC"), QStringLiteral("TR_PED_DESC_TXADM"),
                             QStringLiteral("TR_COD_INSS"), QStringLiteral("TR_COD_IRRF"), QStringLiteral("TR_TXADM1"),
                             QStringLiteral("TR_TXADM2")});
    ConfiguracaoImpostos c;
    c.tipoBase = p.Inteiro(QStringLiteral("TR_BC"));
    c.pedagioDescargaNaBase = p[QStringLiteral("TR_PED_DESC_BC")].Ligado();
    c.pedagioDescargaNaTaxa = p[QStringLiteral("TR_PED_DESC_TXADM")].Ligado();
    c.codInss = p.Inteiro(QStringLiteral("TR_COD_INSS"));
    c.codIrrf = p.Inteiro(QStringLiteral("TR_COD_IRRF"));
    c.codTaxa1 = p.Inteiro(QStringLiteral("TR_TXADM1"));
    c.codTaxa2 = p.Inteiro(QStringLiteral("TR_TXADM2"));
    return c;
}

// The tax types in code order; a type without a base reduction gets 0.
QList<TipoImposto> LeTiposImposto()
{
    QList<TipoImposto> r;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT CODIMPOSTO, NOME, REDUCAOBASECALC, CATEGORIA, CODPLANOCONTA FROM TRA_TIPOIMPOSTO ORDER BY CODIMPOSTO"));
    while (q.next())
        r << TipoImposto{q.value(0).toInt(), q.value(1).toString().trimmed(), numero(q.value(2)), q.value(3).toString().trimmed(),
                         q.value(4).toInt()};
    return r;
}

// The brackets of each tax in rising order of their starting base, with the bracket code deciding
// between equal starts. Empty limits, rates and deductions are read as 0.
QList<FaixaImposto> LeFaixasImposto()
{
    QList<FaixaImposto> r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIMPOSTO, BASEINICIAL, BASEFINAL, ALIQUOTA, VALORDEDUCAO, DEDUCAO_POR_DEP "
                                                "FROM TRA_IMPOSTO ORDER BY CODIMPOSTO, BASEINICIAL, CODFAIXA"));
    while (q.next())
        r << FaixaImposto{q.value(0).toInt(), numero(q.value(1)), numero(q.value(2)), numero(q.value(3)), numero(q.value(4)),
                          numero(q.value(5))};
    return r;
}

// Sums what the owner's earlier freights of the month amounted to and withheld, as input for the
// current freight's taxes. For a freight dated the 20th that means the 1st to the 20th inclusive,
// and only freights with a lower key. An edited freight therefore counts neither itself nor later
// ones.
Acumulados LeAcumulados(int codProprietario, int codVeiculo1, const QDate& data, int codFrete)
{
    Acumulados a;
    // Without a date there is no month to sum, so the totals stay at their initial values.
    if (!data.isValid()) return a;
    const QDate inicio(data.year(), data.month(), 1);
    const ConfiguracaoImpostos cfg = LeConfiguracaoImpostos();
    // Same owner and tractor (a freight without a tractor sums the others without one).
    const QString filtro = QStringLiteral("F.CODPROPRIETARIO = ? AND COALESCE(F.CODVEICULO1, 0) = ? AND F.DATA >= ? AND F.DATA <= ? "
                                          "AND F.CODFRETE < ?");
    // In the order of the filter's question marks. A freight not yet saved has no key, so the
    // largest int takes its place and the key condition lets the month's earlier freights through.
    const QVariantList v = {codProprietario, codVeiculo1, inicio, data, codFrete > 0 ? codFrete : std::numeric_limits<int>::max()};
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(F.VALORTOTAL) FROM TRA_FRETE F WHERE %1 AND F.STATUS <> 'E'").arg(filtro), v);
    // A null sum, when no freight matches, becomes 0, and a negative one is raised to 0.
    if (q.next()) a.frete = std::max(0.0, numero(q.value(0)));
    // Sums one tax over the same freights as above. The tax code is appended to a copy of the
    // filter's values because its question mark comes after the filter in the text.
    auto soma = [&](int codImposto, bool semExcluidos) {
        QVariantList w = v;
        w << codImposto;
        QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT SUM(I.VALOR) FROM TRA_FRETE F JOIN TRA_FRETE_IMPOSTO I ON I.CODFRETE = F.CODFRETE "
                                                    "WHERE %1 AND I.CODIMPOSTO = ?%2")
                                         .arg(filtro, semExcluidos ? QStringLiteral(" AND F.STATUS <> 'E'") : QString()),
                                     w);
        return s.next() ? std::max(0.0, numero(s.value(0))) : 0.0;
    };
    a.inss = soma(cfg.codInss, true);
    // Deleted freights withheld nothing: their IRRF is left out as their INSS is.
    a.irrf = soma(cfg.codIrrf, true);
    return a;
}

namespace {

// The owner's person kind and dependents.
struct Proprietario {
    QString pessoa;
    int dependentes = 0;
};

// Locks the owner's row and reads what the taxes need from it. The lock lasts until the
// transaction ends, so this has to run inside the one opened by gravaUmaVez; two saves for the
// same owner then wait for or conflict with each other instead of both working from the same
// monthly sums.
Proprietario trava(int codProprietario)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PESSOA FROM CLF_CLIFOR WHERE ID_CLIFOR = ? WITH LOCK"), {codProprietario});
    if (!q.next()) {
        // A failed fetch also makes next() return false. Passing on the database's text keeps a
        // lock conflict recognisable to conflito; without this test it would be reported as an
        // owner that does not exist.
        if (q.lastError().isValid()) throw std::runtime_error(q.lastError().text().toStdString());
        throw RecusaFrete(QStringLiteral("Proprietário não encontrado!"));
    }
    Proprietario p;
    p.pessoa = q.value(0).toString().trimmed();
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM TRA_DEPENDENTE WHERE ID_CLIFOR = ?"), {codProprietario});
    if (d.next()) p.dependentes = d.value(0).toInt();
    return p;
}

// Inserts or updates the header row. The common values are listed once, in the column order that
// both statements share, and each statement appends its own at the end.
void gravaCabecalho(Frete& f, bool novo)
{
    const QVariantList v = {f.numero, nuloInt(f.codProprietario), nuloInt(f.codMotorista), nuloInt(f.codVeiculo1), nuloInt(f.codVeiculo2),
                            nuloData(f.data), dinheiro(f.valorTotal), dinheiro(f.valePedagio), dinheiro(f.descarga), dinheiro(f.valorTaxa),
                            f.taxa ? QVariant(*f.taxa) : QVariant(QMetaType(QMetaType::Double)), f.temTaxa ? 1 : 0, f.temIss ? 1 : 0,
                            f.status, nuloInt(f.ctrc), nuloInt(f.numeroNf), nuloInt(f.numDt), nuloData(f.dtEntrega),
                            f.hrEntrega.isValid() ? QVariant(f.hrEntrega) : QVariant(QMetaType(QMetaType::QTime)), nuloTexto(f.observacao),
                            nuloTexto(f.senha), dinheiro(f.percSeguro), dinheiro(f.valorSeguro)};
    if (novo) {
        // The entry date and time come from the server rather than the workstation, and are
        // written on insert only.
        const QDateTime agora = MomentoServidor();
        f.dtLancamento = agora.date();
        QVariantList w = v;
        // The time is stored as whole seconds since midnight, so 01:00:30 becomes 3630. The key
        // goes last, as in the column list.
        w << f.dtLancamento << agora.time().msecsSinceStartOfDay() / 1000 << f.codFrete;
        dmSYS->Executa(QStringLiteral("INSERT INTO TRA_FRETE (NUMERO, CODPROPRIETARIO, CODMOTORISTA, CODVEICULO1, CODVEICULO2, DATA, VALORTOTAL, "
                                      "VALEPEDAGIO, DESCARGA, VALORTXADM, TXADM, TEMADM, TEMISS, STATUS, CTRC, NUMERONF, NUM_DT, DTENTREGA, "
                                      "HRENTREGA, OBSERVACAO, SENHA, PERCSEGURO, VALORSEGURO, DTLANCAMENTO, HRLANCAMENTO, CODFRETE) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       w);
    } else {
        QVariantList w = v;
        // The key fills the question mark of the WHERE clause, after the 23 column values.
        w << f.codFrete;
        QSqlQuery q = dmSYS->Executa(
            QStringLiteral("UPDATE TRA_FRETE SET NUMERO = ?, CODPROPRIETARIO = ?, CODMOTORISTA = ?, CODVEICULO1 = ?, CODVEICULO2 = ?, DATA = ?, "
                           "VALORTOTAL = ?, VALEPEDAGIO = ?, DESCARGA = ?, VALORTXADM = ?, TXADM = ?, TEMADM = ?, TEMISS = ?, STATUS = ?, "
                           "CTRC = ?, NUMERONF = ?, NUM_DT = ?, DTENTREGA = ?, HRENTREGA = ?, OBSERVACAO = ?, SENHA = ?, PERCSEGURO = ?, "
                           "VALORSEGURO = ? WHERE CODFRETE = ? AND STATUS = 'A'"),
            w);
        // The condition on STATUS tests the row as it is in the database, not the copy being
        // saved. If the freight was closed or cancelled meanwhile no row is changed, and the
        // refusal comes before any child row is touched.
        if (q.numRowsAffected() != 1) throw RecusaFrete(QStringLiteral("Somente um frete ativo pode ser alterado!"));
    }
}

// Replaces the child rows instead of comparing them: what is no longer in the lists disappears,
// and the rest is inserted again. It needs the freight's key, so it runs after the key has been
// drawn.
void gravaFilhos(Frete& f)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM TRA_FRETE_DETALHE WHERE CODFRETE = ?"), {f.codFrete});
    for (Trecho& t : f.trechos) {
        // A row that already has a code keeps it; a new one draws its own and remembers it in the
        // freight being saved.
        if (t.codigo <= 0) t.codigo = dmSYS->NovoCodigo(QStringLiteral("CODFRETEDETALHE"));
        dmSYS->Executa(QStringLiteral("INSERT INTO TRA_FRETE_DETALHE (CODFRETEDETALHE, CODFRETE, VALORFRETE, CODCIDADEORIGEM, CODCIDADEDESTINO, "
                                      "OBSORIGEM, OBSDESTINO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {t.codigo, f.codFrete, dinheiro(t.valor), nuloInt(t.cidadeOrigem), nuloInt(t.cidadeDestino), nuloTexto(t.obsOrigem),
                        nuloTexto(t.obsDestino)});
    }
    dmSYS->Executa(QStringLiteral("DELETE FROM TRA_FRETE_NF WHERE CODFRETE = ?"), {f.codFrete});
    for (NotaFrete& n : f.notas) {
        if (n.codigo <= 0) n.codigo = dmSYS->NovoCodigo(QStringLiteral("CODFRETENF"));
        dmSYS->Executa(QStringLiteral("INSERT INTO TRA_FRETE_NF (CODFRETENF, CODFRETE, NUMERONF, SERIE, DATA, VALOR, VALORPRODUTO, BASEICMS, "
                                      "VALORICMS, BASEST, VALORST, PESO, CFOP, DETALHAMENTO, NFE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {n.codigo, f.codFrete, nuloTexto(n.numero), nuloTexto(n.serie), nuloData(n.data), dinheiro(n.valor),
                        dinheiro(n.valorProduto), dinheiro(n.baseIcms), dinheiro(n.valorIcms), dinheiro(n.baseSt), dinheiro(n.valorSt),
                        n.peso, nuloInt(n.cfop), nuloTexto(n.detalhamento), nuloTexto(n.chaveNfe)});
    }
    dmSYS->Executa(QStringLiteral("DELETE FROM TRA_FRETE_CTE WHERE CODFRETE = ?"), {f.codFrete});
    // The old row is already deleted, so an empty map leaves the freight without CT-e data.
    if (!f.cte.isEmpty()) {
        QVariantList v = {f.codFrete};
        QStringList marcas = {QStringLiteral("?")};
        // Values and question marks grow together with the column list, so the three stay equal in
        // number; the freight's key takes the first place in each. A column absent from the map is
        // bound as an empty value.
        for (const QString& c : ColunasCte()) {
            v << f.cte.value(c);
            marcas << QStringLiteral("?");
        }
        dmSYS->Executa(QStringLiteral("INSERT INTO TRA_FRETE_CTE (CODFRETE, %1) VALUES (%2)")
                           .arg(ColunasCte().join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                       v);
    }
}

// Calculates the taxes afresh on each save. The list in f.impostos is not used, so changes made
// there by a caller are not stored; the new rows reach the caller when GravaFrete reloads the
// freight.
void gravaImpostos(const Frete& f, const Proprietario& dono)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM TRA_FRETE_IMPOSTO WHERE CODFRETE = ?"), {f.codFrete});
    ValoresImposto v;
    v.valorTotal = f.valorTotal.toDouble();
    v.pedagio = f.valePedagio.toDouble();
    v.descarga = f.descarga.toDouble();
    v.valorTaxa = f.valorTaxa.toDouble();
    v.taxa = f.taxa;
    v.temTaxa = f.temTaxa;
    v.temIss = f.temIss;
    // The monthly sums are read within the same transaction, while the owner is locked, and take
    // only lower keys, so the header just written does not count towards its own accumulated
    // amount.
    const QList<LinhaImposto> linhas =
        CalculaImpostos(LeTiposImposto(), LeFaixasImposto(), v, dono.pessoa, dono.dependentes,
                        LeAcumulados(f.codProprietario, f.codVeiculo1, f.data, f.codFrete), LeConfiguracaoImpostos());
    // The calculation works in doubles; base, rate and value are rounded to two decimals here,
    // 10.126 becoming 10.13. A line without a value is stored as NULL rather than 0, which
    // CarregaFrete reads back as unset.
    for (const LinhaImposto& l : linhas)
        dmSYS->Executa(QStringLiteral("INSERT INTO TRA_FRETE_IMPOSTO (CODFRETE, CODIMPOSTO, BASECALCULO, ALIQUOTA, VALOR) VALUES (?, ?, ?, ?, ?)"),
                       {f.codFrete, l.codImposto, dinheiro(centavos(l.base)), dinheiro(centavos(l.aliquota)),
                        l.valor ? QVariant(dinheiro(centavos(*l.valor))) : QVariant(QMetaType(QMetaType::Double))});
}

// One complete attempt. The freight is taken by value, so keys drawn in an attempt that fails do
// not reach the caller's copy. An exception from a step leaves before the commit.
Frete gravaUmaVez(Frete f)
{
    Transacao t(dmSYS->SQLConn);
    Proprietario dono;
    // A freight without an owner takes no lock and is taxed with an empty person kind and no
    // dependents.
    if (f.codProprietario > 0) dono = trava(f.codProprietario);
    // Remembered before the key is drawn, since codFrete is positive afterwards and could no
    // longer tell an insert from an update.
    const bool novo = f.codFrete <= 0;
    if (novo) {
        // Drawn while the owner is held: a later key is always a later save.
        f.codFrete = dmSYS->NovoCodigo(QStringLiteral("CODFRETE"));
        f.numero = dmSYS->NovoCodigo(QStringLiteral("NUMFRETE"));
        f.status = QStringLiteral("A");
    }
    gravaCabecalho(f, novo);
    gravaFilhos(f);
    gravaImpostos(f, dono);
    // The last step, so that header, children and taxes become visible together.
    t.commit();
    return f;
}

} // namespace

// Saves a freight and returns it as stored, with its keys, rounded amounts and calculated taxes.
// Callers should go on with the returned value, because the argument is not changed.
Frete GravaFrete(const Frete& f)
{
    // A quick refusal based on the caller's copy; the UPDATE tests the stored status again, as the
    // copy may be out of date. A new freight skips this, since gravaUmaVez sets its status itself.
    if (f.codFrete > 0 && f.status != QLatin1String("A")) throw RecusaFrete(QStringLiteral("Somente um frete ativo pode ser alterado!"));
    for (int tentativa = 1;; ++tentativa) {
        try {
            const Frete g = gravaUmaVez(f);
            return CarregaFrete(g.codFrete);
        } catch (const RecusaFrete&) {
            // A refusal is an answer to the user and would come out the same again, so it is
            // passed on ahead of the general handler.
            throw;
        } catch (const std::exception& e) {
            // Gives up after the fifth attempt, on an error that is not a conflict, or when a
            // transaction is still active here. That last case means a caller holds one, and
            // trying again inside it would not start from a fresh transaction, so the caller has
            // to decide.
            if (tentativa >= 5 || Transacao::ativa(dmSYS->SQLConn) || !conflito(e)) throw;
        }
    }
}

} // namespace Frete
