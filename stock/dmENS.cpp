/*
 * Builds the datasets through which incoming and outgoing movements are edited, and answers totals
 * and checks about them with direct queries. Each header dataset leads its details by
 * ID_MOVIMENTO: hooks before a post fill in keys and stamps, and hooks after it pass the row to
 * the header, which writes it. Callers open a header with one of the opening methods, which also
 * opens its details. The modules publish themselves in the global pointers dmENS and dmVND and
 * need dmSYS with its connection beforehand. The note kinds have their own rules here, applied
 * whenever a kind is posted through TdmVND.
 */
#include "stock/dmENS.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"
#include "platform/core/Arredondamento.h"
#include "stock/RegrasPreco.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmEST.h"

#include <QSqlQuery>

#include <cmath>
#include <memory>

// Set by the constructors and reset by the destructors; null before and after the modules live.
TdmENS* dmENS = nullptr;
TdmVND* dmVND = nullptr;

BALCORA_REGISTRA_MODULO(TdmENS)
BALCORA_REGISTRA_MODULO(TdmVND)

namespace {


// The text has a fixed layout: SELECT on the first line, six empty lines, FROM on the eighth and
// the condition on the ninth, whatever condition is given.
QString sqlMovimento(const QString& linhaWhere)
{
    QStringList linhas{QStringLiteral("SELECT *")};
    while (linhas.size() < 7) linhas << QString();
    linhas << QStringLiteral("  FROM ENS_MOVIMENTO") << linhaWhere;
    return linhas.join(QLatin1Char('\n'));
}

// Gives an open or closed dataset a new query and opens it together with its details.
void reabre(DataSet* ds, const QString& sql, const QVariantMap& valores)
{
    ds->Close();
    ds->setSQL(sql);
    // Parameters of the previous condition would otherwise linger beside those of the new one.
    ds->limpaParametros();
    for (auto it = valores.begin(); it != valores.end(); ++it) ds->setParametro(it.key(), it.value());
    ds->Open();
    // Details come after the header because their queries take ID_MOVIMENTO from its current row.
    // Those already active are left alone.
    for (DataSet* d : ds->detalhes())
        if (!d->Active()) d->Open();
}

bool inserindo(const DataSet& ds) { return ds.State() == DataSet::Estado::Insercao; }

// Draws a key only for a row being inserted, so an edited row keeps the one it is stored under.
// With `sempre` a new number replaces even a key the row already carries.
void chaveNova(DataSet& ds, const QString& campo, const QString& contador, bool sempre = false)
{
    if (!inserindo(ds)) return;
    Campo& c = ds.FieldByName(campo);
    if (sempre || c.IsNull()) c.SetValue(dmSYS->NovoCodigo(contador));
}

// Header datasets: a new row without a key draws one and is dated; every post is stamped.
void carimbaCabecalho(DataSet& ds)
{
    // The moment is read once, so the date and time stamped below belong together even around
    // midnight.
    const QDateTime agora = MomentoServidor();
    // A header inserted with its own key, as a movement of fixed number needs, keeps that key, and
    // its DTCADASTRO is then left to whoever inserted it.
    if (inserindo(ds) && ds.FieldByName(QStringLiteral("ID_MOVIMENTO")).IsNull()) {
        ds.FieldByName(QStringLiteral("ID_MOVIMENTO")).SetValue(dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO")));
        ds.FieldByName(QStringLiteral("DTCADASTRO")).SetAsDate(agora.date());
    }
    ds.FieldByName(QStringLiteral("DT_INC_ALT")).SetAsDate(agora.date());
    ds.FieldByName(QStringLiteral("HR_INC_ALT")).SetValue(agora.time());
}

// Line datasets: on insert, the key where empty; the date and time of entry, where empty, are the
// server's, stamped by the database as the line is written.
void carimbaItem(DataSet& ds)
{
    if (!inserindo(ds)) return;
    chaveNova(ds, QStringLiteral("ID_ITENSMOVIMENTO"), QStringLiteral("ID_ITENSMOVIMENTO"));
}

// A row posted under a header that is already stored is applied at once (with the header);
// under a header being inserted or edited it waits for the header's post.
void aplicaPeloMestre(DataSet& ds)
{
    DataSet* mestre = ds.mestre();
    if (!mestre || mestre->emEdicao()) return;
    // The write goes through the header because details are kept pending and do not write
    // themselves on a post.
    mestre->ApplyUpdates(0);
}

// SALDO of a line: the product's balance in the product search list (the grids number the lines).
void saldoDaLista(DataSet& ds)
{
    // The balance comes from rows already loaded, so calculating a line costs no query. It shows 0
    // when the line has no product, the search list is closed or the look-up gives nothing, so a 0
    // here does not prove an empty stock.
    QVariant saldo;
    const int id = int(ds.FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    if (id > 0 && dmEST && dmEST->cdsBuscaMerc->Active())
        saldo = dmEST->cdsBuscaMerc->Lookup(QStringLiteral("CODIGO"), id, QStringLiteral("SALDO"));
    ds.FieldByName(QStringLiteral("SALDO")).SetValue(saldo.isValid() ? ValorNumerico(saldo) : 0.0);
}


} // namespace

TdmENS::TdmENS(QObject* parent) : QObject(parent)
{
    dmENS = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de entrada e saida..."));

    cdsMovimentoSaida = cria(sqlMovimento(QStringLiteral("WHERE ID_MOVIMENTO = :ID")), QStringLiteral("ENS_MOVIMENTO"),
                             {QStringLiteral("ID_MOVIMENTO")});
    // Must name the condition cdsMovimentoSaida currently has; AbreMovimentoSaida keeps the two in
    // step afterwards.
    m_linhaWhere = QStringLiteral("WHERE ID_MOVIMENTO = :ID");
    cdsMovimentoSaida->BeforePost = carimbaCabecalho;
    // Cancelling the edit also drops changes not yet applied, so a later ApplyUpdates does not
    // write them.
    cdsMovimentoSaida->AfterCancel = [](DataSet& ds) { ds.CancelUpdates(); };
    // Has to follow the creation of cdsMovimentoSaida, which the details take as their header, and
    // precede the look-up loop below, which uses cdsMovimentoGradeSaida.
    criaDetalhesSaida();

    // A second header without details, so another movement can be opened while the first stays on
    // its row.
    cdsMovimentoSaida2 = cria(sqlMovimento(QStringLiteral("WHERE ID_MOVIMENTO = :ID")), QStringLiteral("ENS_MOVIMENTO"),
                              {QStringLiteral("ID_MOVIMENTO")});
    cdsMovimentoSaida2->BeforePost = carimbaCabecalho;
    cdsMovimentoSaida2->AfterCancel = [](DataSet& ds) { ds.CancelUpdates(); };

    // Starts with a condition meant to match no movement; AbreMovimentoEntrada supplies the real
    // one.
    cdsMovimentoEntrada = cria(sqlMovimento(QStringLiteral("WHERE ID_MOVIMENTO <0")) + QStringLiteral("\nORDER BY NUMERO ASC"),
                               QStringLiteral("ENS_MOVIMENTO"), {QStringLiteral("ID_MOVIMENTO")});
    cdsMovimentoEntrada->BeforePost = carimbaCabecalho;
    cdsMovimentoEntrada->AfterCancel = [](DataSet& ds) { ds.CancelUpdates(); };
    cdsItensMovimentoEntrada =
        detalhe(cdsMovimentoEntrada,
                QStringLiteral("SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = :ID_MOVIMENTO ORDER BY ID_ITENSMOVIMENTO"),
                QStringLiteral("ENS_ITENSMOVIMENTO"), {QStringLiteral("ID_ITENSMOVIMENTO")});
    cdsItensMovimentoEntrada->BeforePost = carimbaItem;
    cdsNotaFiscalEntrada = detalhe(cdsMovimentoEntrada, QStringLiteral("SELECT * FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                                   QStringLiteral("ENS_NOTAFISCAL"), {QStringLiteral("ID_MOVIMENTO")});
    // Rows are read from the view, while the table named for updates is CNT_CONTA, found by
    // ID_CONTA.
    cdsContaEntrada = detalhe(cdsMovimentoEntrada,
                              QStringLiteral("SELECT * FROM VW_CONTAS WHERE ID_MOVIMENTO = :ID_MOVIMENTO ORDER BY DTVENCIMENTO, ID_CONTA"),
                              QStringLiteral("CNT_CONTA"), {QStringLiteral("ID_CONTA")});
    cdsMovimentoGradeEntrada =
        detalhe(cdsMovimentoEntrada, QStringLiteral("SELECT * FROM ENS_MOVIMENTOGRADE WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                QStringLiteral("ENS_MOVIMENTOGRADE"), {QStringLiteral("CODMOVIMENTOGRADE")});
    cdsNotaEntrada = detalhe(cdsMovimentoEntrada, QStringLiteral("SELECT * FROM ENS_NOTASAIDA WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                             QStringLiteral("ENS_NOTASAIDA"), {QStringLiteral("ID_MOVIMENTO")});
    // The grade rows of both directions are typed with the grades' names.
    cdsGradeNota = cria(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE WHERE CODTIPOGRADE = :TIPO OR :TODOS = 1 ORDER BY NOME"), QString(), {});
    cdsGradeNota->setParametro(QStringLiteral("TIPO"), 0);
    cdsGradeNota->setParametro(QStringLiteral("TODOS"), 1);
    // The look-up shows the grade's name for the CODGRADE stored in the row; the name itself comes
    // from cdsGradeNota.
    for (DataSet* g : {cdsMovimentoGradeSaida, cdsMovimentoGradeEntrada})
        g->adicionaLookup(QStringLiteral("GRADE"), TipoCampo::Texto, cdsGradeNota, QStringLiteral("CODGRADE"), QStringLiteral("NOME"),
                          QStringLiteral("CODGRADE"))
            .setDisplayLabel(QStringLiteral("Grade"));
    cdsMovimentoGradeEntrada->BeforePost = [this](DataSet& ds) {
        if (!inserindo(ds)) return;
        // Drawn even when the row already carries a key, so a copied row cannot collide with its
        // source.
        chaveNova(ds, QStringLiteral("CODMOVIMENTOGRADE"), QStringLiteral("CODMOVIMENTOGRADE"), true);
        // An unlinked grade row is attached to the entry line the cursor is on, so the right line
        // must be current before the post. With no line open the link stays empty.
        if (ds.FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).IsNull() && cdsItensMovimentoEntrada->Active() &&
            !cdsItensMovimentoEntrada->IsEmpty())
            ds.FieldByName(QStringLiteral("ID_ITENSMOVIMENTO"))
                .SetValue(cdsItensMovimentoEntrada->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Value());
    };

    cdsAcertoTarpel = cria(QStringLiteral("SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = :ID ORDER BY ID_ITENSMOVIMENTO"),
                           QStringLiteral("ENS_ITENSMOVIMENTO"), {QStringLiteral("ID_ITENSMOVIMENTO")});
    // Lines wait here until the caller applies them. This dataset has no header and no hook after
    // the post that would do it.
    cdsAcertoTarpel->setGravacao(DataSet::Gravacao::Pendente);
    cdsAcertoTarpel->BeforePost = carimbaItem;
    cdsAcertoTarpel->adicionaCalculado(QStringLiteral("SALDO"), TipoCampo::Decimal);
    cdsAcertoTarpel->OnCalcFields = saldoDaLista;

    cdsLoteNota = cria(QStringLiteral("SELECT * FROM ENS_LOTENOTA WHERE ID_MOVIMENTO = :ID"), QStringLiteral("ENS_LOTENOTA"),
                       {QStringLiteral("ID_MOVIMENTO")});

    cdsBuscaNotaSaida = cria(QStringLiteral("SELECT * FROM VW_NOTAFISCAL\nWHERE ID_MOVIMENTO < 0"));
    cdsBuscaNotaEntrada = cria(QStringLiteral("SELECT * FROM VW_NOTAFISCAL\nWHERE TIPO = 'ENTRADA'\nAND ID_MOVIMENTO < 0"));

    // The left joins keep lines that have no product, grade, employee or standard code. The code
    // type is tested in the join and not in WHERE, because there it would remove the lines without
    // a standard code. The plain join to the movement brings the header's discount percentage to
    // each line.
    cdsItensVenda = cria(QStringLiteral(
        "SELECT I.*, M.DESCRICAO, M.PRECOVENDA, M.PRECOCUSTO, M.PRECOCOMPRA, M.CODALIQUOTA AS CODALIQUOTAMERC, "
        "G.NOME AS GRADE, AV.DESCRICAO AS DESCRICAOAVULSA, V.APELIDO AS VENDEDOR, N.DESCONTOPERCENTUAL, "
        // The names the note window's line orders use (as in VW_ITENS_VENDA): the product code, its
        // standard code (CP) and the description, the unregistered goods' own for "A"/"V" lines.
        "COALESCE(I.ID_MERCADORIA, 0) AS CODIGOMERCADORIA, CP.CODIGO AS CODIGO_PADRAO, "
        "CASE WHEN I.TIPO IN ('A', 'V') THEN AV.DESCRICAO ELSE M.DESCRICAO END AS MERCADORIA, "
        "S.APELIDO AS SOLICITANTE, R.APELIDO AS REQUISITANTE "
        "FROM ENS_ITENSMOVIMENTO I "
        "JOIN ENS_MOVIMENTO N ON N.ID_MOVIMENTO = I.ID_MOVIMENTO "
        "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
        "LEFT JOIN EST_CODIGOMERCADORIA CP ON CP.ID_MERCADORIA = I.ID_MERCADORIA "
        "AND CP.CODTIPOCODIGOMERCADORIA = (SELECT T.CODTIPO FROM VW_EST_TIPO_CODIGO_PADRAO T) "
        "LEFT JOIN EST_GRADE G ON G.CODGRADE = I.CODGRADE "
        "LEFT JOIN ENS_MERCADORIAAVULSA AV ON AV.ID_MOVIMENTO = I.ID_MOVIMENTO AND AV.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
        "LEFT JOIN USR_FUNCIONARIO V ON V.ID_FUNCIONARIO = I.ID_VENDEDOR "
        "LEFT JOIN USR_FUNCIONARIO S ON S.ID_FUNCIONARIO = I.ID_SOLICITANTE "
        "LEFT JOIN USR_FUNCIONARIO R ON R.ID_FUNCIONARIO = I.ID_REQUISITANTE "
        "WHERE I.ID_MOVIMENTO = :ID\n"
        "ORDER BY ID_ITENSMOVIMENTO"));
    // Four decimals match the totals calculated below, which are rounded to four.
    for (const char* c : {"PRECOTOTAL", "PRECOLIQUIDO", "DIFERENCAPV"}) cdsItensVenda->adicionaCalculado(QLatin1String(c), TipoCampo::Moeda, 0, 4);
    for (const char* c : {"MARKUP", "MARKUP2", "SIMULA_MARKUP"}) cdsItensVenda->adicionaCalculado(QLatin1String(c), TipoCampo::Decimal);
    cdsItensVenda->adicionaCalculado(QStringLiteral("RATEIOST"), TipoCampo::Texto, 3);
    // The parameters the lines are computed with are read once per opening, not once per line.
    struct ParametrosLinha {
        bool lidos = false;
        QString aliquotaSt;
        bool descontoAvulsa = false;
        bool markupSobreCusto = false;
    };
    // Shared by the two hooks below, which outlive this constructor; a plain local captured by
    // reference would be gone when they run.
    auto parametros = std::make_shared<ParametrosLinha>();
    // Forces a fresh read at the next opening. A parameter changed while the dataset is open
    // counts only after it is closed and opened again.
    cdsItensVenda->BeforeClose = [parametros](DataSet&) { parametros->lidos = false; };
    // Works out a line's net price, total and markups from the stored values, without writing to
    // the database. Fields whose condition fails are left unset.
    cdsItensVenda->OnCalcFields = [parametros](DataSet& ds) {
        auto f = [&](const char* n) -> Campo& { return ds.FieldByName(QLatin1String(n)); };
        ParametrosLinha& p = *parametros;
        if (!p.lidos) {
            p.aliquotaSt = PegaParametro(QStringLiteral("ES_ALIQUOTA_ST")).Texto().trimmed();
            p.descontoAvulsa = PegaParametro(QStringLiteral("VE_DESC_MERC_AVULSA")).Ligado();
            p.markupSobreCusto = PegaParametro(QStringLiteral("VE_TIPO_MARKUP")).Igual(1);
            p.lidos = true;
        }
        const QString& st = p.aliquotaSt;
        // The empty parameter is excluded first; otherwise it would match products that have no
        // rate and mark them too.
        if (!st.isEmpty() && f("CODALIQUOTAMERC").AsString() == st) f("RATEIOST").SetValue(QStringLiteral("SIM"));
        const double quantidade = f("QUANTIDADE").AsFloat();
        const Currency preco = f("VALORMERCADORIA").AsCurrency();
        Currency liquido = preco;
        // Without a discount the stored total stands; it is recalculated only where a discount
        // changes the price.
        Currency total = f("VALORTOTAL").AsCurrency();
        const QString tipo = f("TIPO").AsString().trimmed();
        // Null, not zero, is what lets the header's percentage in. A line with a unit discount of
        // 0 takes the other branch and is exempt from that percentage.
        if (f("DESCONTOUNITARIO").IsNull()) {
            const double perc = f("DESCONTOPERCENTUAL").AsFloat();
            // Kind "M" takes the header's percentage, kind "A" only with VE_DESC_MERC_AVULSA on,
            // and other kinds keep their price.
            const bool levaDesconto = tipo == QStringLiteral("M") ||
                                      (tipo == QStringLiteral("A") && p.descontoAvulsa);
            if (perc > 0 && levaDesconto) {
                // The discount is rounded to cents before it is subtracted, and the total uses the
                // rounded net price, so the two agree. At 10.00, 5 percent and quantity 3, the
                // discount is 0.50, the net price 9.50 and the total 28.50.
                liquido = preco - Multiplica(preco, perc / 100.0, 2, Desempate::Par);
                total = Multiplica(liquido, quantidade, 4, Desempate::Par);
            }
        } else {
            // The unit discount is an amount, not a rate: 10.00 less 1.50 gives 8.50, and two
            // units give 17.00.
            liquido = Arredonda(preco - f("DESCONTOUNITARIO").AsCurrency(), 2, Desempate::Par);
            total = Multiplica(liquido, quantidade, 4, Desempate::Par);
        }
        f("PRECOLIQUIDO").SetAsCurrency(liquido);
        f("PRECOTOTAL").SetAsCurrency(total);
        // Markups are rates, not money.
        const double custo = f("VALORCUSTO").AsFloat();
        // The margin is taken over the line's cost in both cases; only the divisor changes. With a
        // net price of 15.00, cost 10.00 and purchase price 8.00, the result is 50 when
        // VE_TIPO_MARKUP is 1, and 62.5 otherwise.
        const double base = p.markupSobreCusto ? custo : f("PRECOCOMPRA").AsFloat();
        // A base of zero would divide by zero, so the markup is then left unset.
        if (liquido > Currency() && base > 0) f("MARKUP").SetValue((liquido.toDouble() - custo) / base * 100.0);
        const Currency pv = f("PRECOVENDA").AsCurrency(), spv = f("SIMULAPV").AsCurrency();
        const double pc = f("PRECOCUSTO").AsFloat(), spc = f("SIMULAPC").AsFloat();
        // This markup uses the product's current cost and sale price, the next one the line's
        // simulated pair; neither takes the line's discount into account.
        if (pv > Currency() && pc > 0) f("MARKUP2").SetValue(MarkupSobre(pc, pv));
        if (spv > Currency() && spc > 0) f("SIMULA_MARKUP").SetValue(MarkupSobre(spc, spv));
        const Currency original = f("PVORIGINAL").AsCurrency();
        // Compares the price before discounts: 10.00 against an original 12.00 gives 2.00, while a
        // discount alone gives no difference.
        if (preco < original) f("DIFERENCAPV").SetAsCurrency(original - preco);
    };

    // Lines of the same product, grade, kind and kit merge into one even at different prices,
    // since the price is not grouped. The price shown is the weighted average: 2 units at 10.00
    // and 1 at 13.00 give 33.00 over 3, or 11.00. Where entries cancel exits the quantity is zero,
    // and the CASE returns 0 instead of dividing by it.
    cdsItensAgrupado = cria(QStringLiteral(
        "SELECT I.CODIGOMERCADORIA, I.CODIGOMERCADORIA2, I.CODIGO_PADRAO, I.CODIGO_PADRAO2, I.CODPADRAOPRINCIPAL, I.GRADE, "
        "I.CODGRADE, I.MERCADORIA, I.MERCADORIA2, I.GRUPO, I.ID_MERCADORIAAVULSA, I.TIPO, "
        "I.ID_KIT, I.KIT, SUM(I.SAIDA) AS SAIDA, SUM(I.ENTRADA) AS ENTRADA, SUM(I.SAIDA - I.ENTRADA) AS SALDO, "
        "SUM(I.QT_VENDIDA) AS QT_VENDIDA, "
        "CASE WHEN SUM(I.SAIDA - I.ENTRADA) = 0 THEN 0 ELSE CAST(CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) "
        "AS NUMERIC(12,2)) / SUM(I.SAIDA - I.ENTRADA) AS NUMERIC(12,2)) END AS VALORMERCADORIA, "
        "CAST(SUM((I.SAIDA - I.ENTRADA) * I.VALORMERCADORIA) AS NUMERIC(10,2)) AS VALORTOTAL "
        "FROM VW_ITENS_VENDA I WHERE ID_MOVIMENTO = :ID "
        "GROUP BY I.CODIGOMERCADORIA, I.CODIGOMERCADORIA2, I.CODIGO_PADRAO, I.CODIGO_PADRAO2, I.CODPADRAOPRINCIPAL, I.GRADE, "
        "I.CODGRADE, I.MERCADORIA, I.MERCADORIA2, I.GRUPO, I.ID_MERCADORIAAVULSA, I.TIPO, "
        "I.ID_KIT, I.KIT\n\nORDER BY I.MERCADORIA"));

    const QString cardex = QStringLiteral("SELECT * \n   FROM VW_MERCADORIA_MOVIMENTO\n      WHERE ID_MERCADORIA = :ID");
    cdsCardex = cria(cardex);
    // replace() changes the string it is called on, so it works on a copy and the first query
    // keeps its own view.
    cdsCardexGrade = cria(QString(cardex).replace(QStringLiteral("VW_MERCADORIA_MOVIMENTO"),
                                                  QStringLiteral("VW_MERCADORIA_MOVIMENTO_GRADE")));

    cdsEndClifor = cria(QStringLiteral("SELECT E.*, C.CODCLASSIFICACAOCF FROM VW_CLIFORENDERECO E "
                                       "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = :ID"));
    cdsEndClifor->adicionaCalculado(QStringLiteral("LOGRADOURO"), TipoCampo::Texto, 100);
    cdsEndClifor->OnCalcFields = [](DataSet& ds) {
        const QStringList partes{ds.FieldByName(QStringLiteral("ENDERECO")).AsString(),
                                 ds.FieldByName(QStringLiteral("NUMERORUA")).AsString(),
                                 ds.FieldByName(QStringLiteral("COMPLEMENTO")).AsString()};
        // Empty parts would leave double or trailing spaces; simplified() reduces them, so "A", ""
        // and "B" give "A B".
        ds.FieldByName(QStringLiteral("LOGRADOURO")).SetValue(partes.join(QLatin1Char(' ')).simplified());
    };

    cdsLib = cria(QStringLiteral("SELECT * FROM ENS_LIBERACAO WHERE ID_LIBERACAO = :ID"), QStringLiteral("ENS_LIBERACAO"),
                  {QStringLiteral("ID_LIBERACAO")});
    cdsLib->BeforePost = [](DataSet& ds) { chaveNova(ds, QStringLiteral("ID_LIBERACAO"), QStringLiteral("ID_LIBERACAO")); };
    cdsFat = cria(QStringLiteral("SELECT * FROM ENS_FATURAMENTO"), QStringLiteral("ENS_FATURAMENTO"), {QStringLiteral("ID_MOVIMENTO")});
}

TdmENS::~TdmENS()
{
    // Cleared only when it still points here, so destroying an older module does not disconnect a
    // newer one that has taken the pointer.
    if (dmENS == this) dmENS = nullptr;
}

// Creates the details of the outgoing header and the hooks that tie child rows to their line or
// service. Several hooks read the current row of a sibling dataset, so the parent row must be in
// place and current before its child is posted.
void TdmENS::criaDetalhesSaida()
{
    DataSet* m = cdsMovimentoSaida;
    // Sorted by product first, unlike the entry lines, which follow the order of their keys.
    cdsItensMovimentoSaida = detalhe(m,
                                     QStringLiteral("SELECT * FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = :ID_MOVIMENTO "
                                                    "ORDER BY ID_MERCADORIA, ID_ITENSMOVIMENTO"),
                                     QStringLiteral("ENS_ITENSMOVIMENTO"), {QStringLiteral("ID_ITENSMOVIMENTO")});
    cdsItensMovimentoSaida->BeforePost = carimbaItem;
    cdsItensMovimentoSaida->adicionaCalculado(QStringLiteral("SALDO"), TipoCampo::Decimal);
    cdsItensMovimentoSaida->OnCalcFields = saldoDaLista;

    cdsMercadoriaAvulsa = detalhe(m, QStringLiteral("SELECT * FROM ENS_MERCADORIAAVULSA WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                                  QStringLiteral("ENS_MERCADORIAAVULSA"), {QStringLiteral("ID_MERCADORIAAVULSA")});
    cdsMercadoriaAvulsa->BeforePost = [this](DataSet& ds) {
        if (!inserindo(ds)) return;
        chaveNova(ds, QStringLiteral("ID_MERCADORIAAVULSA"), QStringLiteral("ID_MERCADORIAAVULSA"));
        Campo& item = ds.FieldByName(QStringLiteral("ID_ITENSMOVIMENTO"));
        // A link already given is respected. Otherwise the unregistered goods belong to the line
        // that is current at the post, and stay unlinked when there is none.
        if (item.IsNull() && cdsItensMovimentoSaida->Active() && !cdsItensMovimentoSaida->IsEmpty())
            item.SetValue(cdsItensMovimentoSaida->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Value());
    };

    cdsServicoMovimento = detalhe(m, QStringLiteral("SELECT * FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = :ID_MOVIMENTO "
                                                    "ORDER BY ID_SERVICOSOS"),
                                  QStringLiteral("ENS_SERVICOSOS"), {QStringLiteral("ID_SERVICOSOS")});
    cdsServicoMovimento->BeforePost = [](DataSet& ds) {
        if (!inserindo(ds)) return;
        chaveNova(ds, QStringLiteral("ID_SERVICOSOS"), QStringLiteral("ID_SERVICOSOS"), true);
        // The date decides for both fields: without it date and time are replaced together, even
        // if a time was given. With a date present the time is left as it came, empty or not.
        if (ds.FieldByName(QStringLiteral("DTLANCAMENTO")).IsNull()) {
            ds.FieldByName(QStringLiteral("DTLANCAMENTO")).SetAsDate(DataServidor());
            ds.FieldByName(QStringLiteral("HRLANCAMENTO")).SetValue(HoraServidor());
        }
    };
    cdsServicoMovimento->adicionaCalculado(QStringLiteral("VALORTOTAL"), TipoCampo::Decimal);
    cdsServicoMovimento->adicionaCalculado(QStringLiteral("TIPOLANCTO"), TipoCampo::Texto, 12);
    cdsServicoMovimento->OnCalcFields = [](DataSet& ds) {
        // Value and quantity have two decimals each: the product fits Currency's four exactly.
        ds.FieldByName(QStringLiteral("VALORTOTAL"))
            .SetAsCurrency(Multiplica(ds.FieldByName(QStringLiteral("VALOR")).AsCurrency(),
                                      ds.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat(), 4, Desempate::Par));
        // Trimmed so that padding does not defeat the comparisons; a kind outside the three gives
        // an empty text.
        const QString t = ds.FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
        QString texto;
        if (t == QStringLiteral("I")) texto = QStringLiteral("Interno");
        else if (t == QStringLiteral("S")) texto = QStringLiteral("Interno S/C");
        else if (t == QStringLiteral("X")) texto = QStringLiteral("Externo");
        ds.FieldByName(QStringLiteral("TIPOLANCTO")).SetValue(texto);
    };
    cdsServicoAvulso = detalhe(m, QStringLiteral("SELECT * FROM ENS_SERVICOAVULSO WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                               QStringLiteral("ENS_SERVICOAVULSO"), {QStringLiteral("ID_SERVICOSOS")});
    // This table is keyed by the service's own ID_SERVICOSOS, so no number is drawn. The key is
    // borrowed from the current service, which must therefore have been posted first.
    cdsServicoAvulso->BeforePost = [this](DataSet& ds) {
        Campo& s = ds.FieldByName(QStringLiteral("ID_SERVICOSOS"));
        if (inserindo(ds) && s.IsNull() && cdsServicoMovimento->Active() && !cdsServicoMovimento->IsEmpty())
            s.SetValue(cdsServicoMovimento->FieldByName(QStringLiteral("ID_SERVICOSOS")).Value());
    };

    cdsMovimentoGradeSaida = detalhe(m, QStringLiteral("SELECT * FROM ENS_MOVIMENTOGRADE WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                                     QStringLiteral("ENS_MOVIMENTOGRADE"), {QStringLiteral("CODMOVIMENTOGRADE")});
    cdsMovimentoGradeSaida->BeforePost = [this](DataSet& ds) {
        if (!inserindo(ds)) return;
        chaveNova(ds, QStringLiteral("CODMOVIMENTOGRADE"), QStringLiteral("CODMOVIMENTOGRADE"), true);
        // The line comes from qryMovimentoGradeSaidaTag and replaces a link already in the row,
        // unlike on the entry side. The caller has to set that member to the right line before
        // posting.
        ds.FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).SetValue(qryMovimentoGradeSaidaTag);
    };

    // For tables that use the note's id as their whole key, and so hold at most one row per note.
    // The table name serves both the query and the updates.
    auto umPorNota = [&](const QString& tabela) {
        return detalhe(m, QStringLiteral("SELECT * FROM %1 WHERE ID_MOVIMENTO = :ID_MOVIMENTO").arg(tabela), tabela,
                       {QStringLiteral("ID_MOVIMENTO")});
    };
    cdsOrdemServico = umPorNota(QStringLiteral("ENS_ORDEMSERVICO"));
    cdsClienteAvulso = umPorNota(QStringLiteral("ENS_CLIENTEAVULSO"));
    cdsVeiculoAvulso = umPorNota(QStringLiteral("ENS_VEICULOAVULSO"));
    cdsOrcamentoEquipamento = umPorNota(QStringLiteral("ENS_ORCAMENTOEQUIPAMENTO"));
    cdsEnderecoEntrega = umPorNota(QStringLiteral("ENS_ENDERECOENTREGA"));
    cdsMovimentoEvento = umPorNota(QStringLiteral("ENS_MOVIMENTO_EVENTO"));
    cdsConsignacao = umPorNota(QStringLiteral("ENS_MOVIMENTO_CONSIGNACAO"));
    cdsNotaSaida = umPorNota(QStringLiteral("ENS_NOTASAIDA"));
    cdsNotaFiscalSaida = umPorNota(QStringLiteral("ENS_NOTAFISCAL"));

    cdsMedicao = detalhe(m, QStringLiteral("SELECT * FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTO = :ID_MOVIMENTO ORDER BY ID_MEDICAO"),
                         QStringLiteral("ENS_MOVIMENTO_MEDICAO"), {QStringLiteral("ID_MEDICAO")});
    cdsMedicao->BeforePost = [](DataSet& ds) { chaveNova(ds, QStringLiteral("ID_MEDICAO"), QStringLiteral("ID_MEDICAO")); };
    cdsSerComissao = detalhe(m, QStringLiteral("SELECT * FROM ENS_SERVICOCOMISSAO WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                             QStringLiteral("ENS_SERVICOCOMISSAO"), {QStringLiteral("CODSERVICOCOMISSAO")});
    cdsSerComissao->BeforePost = [this](DataSet& ds) {
        if (!inserindo(ds)) return;
        chaveNova(ds, QStringLiteral("CODSERVICOCOMISSAO"), QStringLiteral("CODSERVICOCOMISSAO"));
        // The commission is tied to the current service even when the row names another; only
        // without a current service does its own value remain.
        if (cdsServicoMovimento->Active() && !cdsServicoMovimento->IsEmpty())
            ds.FieldByName(QStringLiteral("ID_SERVICOSOS"))
                .SetValue(cdsServicoMovimento->FieldByName(QStringLiteral("ID_SERVICOSOS")).Value());
    };
    // A note may have several releases, told apart by their date and time, so both are part of the
    // key.
    cdsMovimentoLib = detalhe(m, QStringLiteral("SELECT * FROM ENS_MOVIMENTOLIBERACAO WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                              QStringLiteral("ENS_MOVIMENTOLIBERACAO"),
                              {QStringLiteral("ID_MOVIMENTO"), QStringLiteral("DATA"), QStringLiteral("HORA")});
    cdsNotaFiscal_OS = detalhe(m, QStringLiteral("SELECT * FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                               QStringLiteral("ENS_NOTAFISCAL_OS"), {QStringLiteral("ID_MOVIMENTO"), QStringLiteral("ID_MOVIMENTO_OS")});
    // The note's receivables, read only (written by the instalment form).
    cdsContaSaida = detalhe(m, QStringLiteral("SELECT * FROM VW_CONTAS WHERE ID_MOVIMENTO = :ID_MOVIMENTO ORDER BY DTVENCIMENTO, ID_CONTA"),
                            QStringLiteral("CNT_CONTA"), {QStringLiteral("ID_CONTA")});
    cdsCupomFiscal = detalhe(m, QStringLiteral("SELECT * FROM ENS_MOVIMENTO_CUPOMFISCAL WHERE ID_MOVIMENTO = :ID_MOVIMENTO"),
                             QStringLiteral("ENS_MOVIMENTO_CUPOMFISCAL"),
                             {QStringLiteral("ID_MOVIMENTO"), QStringLiteral("CODECF"), QStringLiteral("COO")});
}

// Creates a dataset on the shared connection. Without a table and keys, it has no target set here
// for writing changes, which suits the search and listing queries.
DataSet* TdmENS::cria(const QString& sql, const QString& tabela, const QStringList& chaves)
{
    // The module is the parent and deletes the dataset with itself, so the destructor has no
    // deletions to do.
    auto* ds = new DataSet(dmSYS->SQLConn, sql, this);
    if (!tabela.isEmpty()) ds->setTabelaAtualizacao(tabela);
    if (!chaves.isEmpty()) ds->setCamposChave(chaves);
    ConfiguraGravacao(*ds, RecusaGravacao::Mantem);
    return ds;
}

// Turns a dataset into a detail whose query takes ID_MOVIMENTO from the header's current row.
DataSet* TdmENS::detalhe(DataSet* mestre, const QString& sql, const QString& tabela, const QStringList& chaves)
{
    DataSet* ds = cria(sql, tabela, chaves);
    // Pending, because a line added under a header not yet stored would otherwise be written
    // before the note it refers to.
    ds->setGravacao(DataSet::Gravacao::Pendente);
    ds->setMestre(mestre, {QStringLiteral("ID_MOVIMENTO")});
    // These two hooks are what gets a posted or deleted row written under a stored header. Code
    // that replaces them must call the header's ApplyUpdates itself.
    ds->AfterPost = aplicaPeloMestre;
    ds->AfterDelete = aplicaPeloMestre;
    return ds;
}

void TdmENS::ListaGradesNota(int codTipoGrade)
{
    cdsGradeNota->Close();
    cdsGradeNota->setParametro(QStringLiteral("TIPO"), codTipoGrade);
    // A type above zero limits the list to that type; zero or a negative number lists every grade.
    cdsGradeNota->setParametro(QStringLiteral("TODOS"), codTipoGrade > 0 ? 0 : 1);
    cdsGradeNota->Open();
}

// The only opening method that records its condition in m_linhaWhere; the ones for the second
// header and for entries leave it alone.
void TdmENS::AbreMovimentoSaida(const QString& linhaWhere, const QVariantMap& valores)
{
    m_linhaWhere = linhaWhere;
    reabre(cdsMovimentoSaida, sqlMovimento(linhaWhere), valores);
}

void TdmENS::AbreMovimentoSaidaPorId(int id)
{
    AbreMovimentoSaida(QStringLiteral("WHERE ID_MOVIMENTO = :ID"), {{QStringLiteral("ID"), id}});
}

void TdmENS::AbreMovimentoSaida2(const QString& linhaWhere, const QVariantMap& valores)
{
    reabre(cdsMovimentoSaida2, sqlMovimento(linhaWhere), valores);
}

void TdmENS::AbreMovimentoEntrada(const QString& linhaWhere, const QVariantMap& valores)
{
    // The order is added after the condition, so `linhaWhere` must not bring an ORDER BY of its
    // own.
    reabre(cdsMovimentoEntrada, sqlMovimento(linhaWhere) + QStringLiteral("\nORDER BY NUMERO ASC"), valores);
}

// Adds up the lines of a movement by kind, leaving out those that carry an ID_KIT. A movement
// without lines gives the sums as they start in SomaItens.
TdmENS::SomaItens TdmENS::qrySomaItens(int idMovimento) const
{
    // Each line is rounded to cents (ties to the even cent) before it is summed, which the
    // database's own rounding (half away from zero) would not do.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.TIPO, I.QUANTIDADE, I.VALORMERCADORIA, I.PVORIGINAL, M.PESO "
                                                "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_MOVIMENTO = ? AND I.ID_KIT IS NULL"),
                                 {idMovimento});
    SomaItens s;
    while (q.next()) {
        const QString tipo = q.value(0).toString().trimmed();
        const double quantidade = q.value(1).toDouble();
        const Currency preco = MoedaDe(q.value(2));
        const Currency total = Multiplica(preco, quantidade, 2, Desempate::Par);
        // The sums overlap: a line of kind "A" counts in the product total and again in its own,
        // so adding the two would count it twice. "S" and "V" go to consumption only.
        if (tipo == QStringLiteral("M") || tipo == QStringLiteral("A")) s.totalProduto += total;
        if (tipo == QStringLiteral("S") || tipo == QStringLiteral("V")) s.totalConsumo += total;
        if (tipo == QStringLiteral("A")) s.totalAvulsa += total;
        const Currency original = MoedaDe(q.value(3));
        // Only a price below the original counts, and a higher one does not offset it. An original
        // 12.00 sold at 10.00 in quantity 3 adds 6.00.
        if (original > preco) s.totalDescontoItem += Multiplica(original - preco, quantidade, 2, Desempate::Par);
        // Lines without a registered weight, including those without a product, add nothing. Each
        // weight is rounded to four decimals before it is summed.
        if (!q.value(4).isNull()) s.totalPeso += ArredondaDecimal(quantidade * q.value(4).toDouble(), 4, Desempate::Par);
    }
    return s;
}

// Counts kinds "M" and "A" only, but with the kit lines that qrySomaItens leaves out, so the two
// do not cover the same lines.
double TdmENS::qryQte(int idMovimento) const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(QUANTIDADE) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                "AND TIPO IN ('M', 'A')"),
                                 {idMovimento});
    // SUM over no lines still returns one row, holding null, and that reads as 0.
    return q.next() ? q.value(0).toDouble() : 0;
}

bool TdmENS::qTemMovAcerto(int idMovimento) const
{
    return dmSYS->Executa(QStringLiteral("select id_movimento from ens_movimento i\nwhere id_movimento = ?"), {idMovimento})
        .next();
}

// Returns an empty text when nothing stands in the way, otherwise the question to show.
// `reabertura` changes only the wording, not the check.
QString TdmENS::RecusaParcelaQuitada(int idMovimento, bool reabertura)
{
    // The null test on STATUS is needed because in SQL a null compared with 'E' is not true, and
    // such a paid instalment would go unnoticed. One row is enough to decide.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND DTPAGAMENTO IS NOT NULL "
                                                "AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 {idMovimento});
    if (!q.next()) return {};
    return QStringLiteral("Existe parcela quitada nesta nota!!!\r\rO valor da quitação está vinculado ao caixa, por isso a exclusão\r"
                          "não será possível.\r\rPara ") +
           (reabertura ? QStringLiteral("modificá-la ou excluí-la") : QStringLiteral("excluí-la")) +
           QStringLiteral(" é necessário desfazer a baixa da Parcela\rno Cadastro de Contas.\r\rDeseja acessar o Cadastro de "
                          "Contas para Cancelar a Baixa?");
}

// Sums the customer's quotes that have no closing date. `outroMovimento` is left out of the sum,
// so a caller can weigh one note against the others without counting it twice.
Currency TdmENS::qryValorAtivo(int idCliFor, int outroMovimento) const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(VALORNOTA) FROM VW_NOTAFISCAL WHERE ID_CLIFOR = ? "
                                                "AND TIPO = 'ORCAMENTO' AND TIPO_O <> 'S' AND DTFECHAMENTO IS NULL "
                                                "AND ID_MOVIMENTO <> ?"),
                                 {idCliFor, outroMovimento});
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

// Within a transaction the work waits for the outermost commit, so balances read straight after
// this call are still the old ones.
void TdmENS::ReprocessaMercadorias(const QList<int>& produtos) const { ReprocessaSaldos(produtos); }

// --- note kinds --------------------------------------------------------------------------------

bool TipoNotaOrcamento(const QString& baixaSaldo, const QString& baixaGrade, const QString& geraParcela)
{
    // All three must be exactly "N" once trimmed; an empty value does not count as "N", so such a
    // kind is no quote.
    const QString n = QStringLiteral("N");
    return baixaSaldo.trimmed() == n && baixaGrade.trimmed() == n && geraParcela.trimmed() == n;
}

// Runs before a note kind is posted. Key, module and TIPOPS are settled on insertion only, while
// the three flags are checked on edits as well.
void NormalizaTipoNota(DataSet& ds, const QString& modulo)
{
    if (inserindo(ds)) {
        chaveNova(ds, QStringLiteral("CODTIPONOTA"), QStringLiteral("CODTIPONOTA"));
        ds.FieldByName(QStringLiteral("MODULO")).SetValue(modulo);
        Campo& ps = ds.FieldByName(QStringLiteral("TIPOPS"));
        if (ps.AsString().trimmed() != QStringLiteral("S")) ps.SetValue(QStringLiteral("P"));
    }
    for (const char* nome : {"BAIXASALDO", "BAIXAGRADE", "GERAPARCELA"}) {
        Campo& c = ds.FieldByName(QLatin1String(nome));
        const QString v = c.AsString().trimmed();
        // Anything other than "S" or "N" becomes "S", including null, empty and a lower-case "n".
        // The flags are thus never null after a post, which the comparisons with 'N' in the
        // filters rely on.
        if (v != QStringLiteral("S") && v != QStringLiteral("N")) c.SetValue(QStringLiteral("S"));
    }
}

// Offers the sale note kinds in several datasets over the same table, each with its own filter and
// its own current row.
TdmVND::TdmVND(QObject* parent) : QObject(parent)
{
    dmVND = this;
    // The query reads every kind, and the filter then hides rows in the dataset itself, so the
    // datasets differ only in what they show.
    auto tipos = [this](const QString& filtro) {
        auto* ds = new DataSet(dmSYS->SQLConn, QStringLiteral("SELECT * FROM GER_TIPONOTA ORDER BY NOME"), this);
        ds->setTabelaAtualizacao(QStringLiteral("GER_TIPONOTA"));
        ds->setCamposChave({QStringLiteral("CODTIPONOTA")});
        ConfiguraGravacao(*ds, RecusaGravacao::Mantem);
        // The module "V" given here is also what the filters ask for, so a kind inserted through
        // these datasets meets that condition once posted.
        ds->BeforePost = [](DataSet& d) { NormalizaTipoNota(d, QStringLiteral("V")); };
        if (!filtro.isEmpty()) {
            ds->setFilter(filtro);
            ds->setFiltered(true);
        }
        return ds;
    };
    cdsTipoNotaVenda = tipos(QStringLiteral("MODULO = 'V'"));
    // Shows active kinds that do at least one of the three things. Kinds with "N" in all of them,
    // the ones TipoNotaOrcamento recognises, are left out.
    cdsTipoNotaVenda2 = tipos(QStringLiteral("(BAIXASALDO  <> 'N' or BAIXAGRADE  <> 'N' or GERAPARCELA <> 'N') and "
                                             "MODULO = 'V' AND ATIVO = 'S'"));
    cdsTeste = tipos(QStringLiteral("MODULO = 'V'"));
    cdsPerfil = new DataSet(dmSYS->SQLConn,
                            QStringLiteral("SELECT * FROM USR_ACESSO A\nWHERE A.FORMULARIO = 'formVendaCadastro'"), this);
}

TdmVND::~TdmVND()
{
    // As in the other module, a pointer already taken by a newer instance is left alone.
    if (dmVND == this) dmVND = nullptr;
}

void TdmENS::AbreLoteNota(int idMovimento)
{
    // Closed first, because the new movement number takes effect when the query is opened again.
    cdsLoteNota->Close();
    cdsLoteNota->setParametro(QStringLiteral("ID"), idMovimento);
    cdsLoteNota->Open();
}
