/*
 * Builds the data sets of the purchasing module and offers short methods to open them for one
 * order, one carrier or one search. The order header, its items, loose descriptions and grades
 * form a nest: a detail row posted or deleted is written through the header, either at once or
 * when an open header edit is posted. Keys are drawn from counters just before an insert is
 * posted. The item list, order search and payables are separate sets, each loaded by closing it,
 * setting its parameters and opening it again. Totals are summed by the database from stored
 * items, so pending items do not count.
 */
#include "purchasing/dmENT.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/Parametros.h"
#include "framework/RotinasDados.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"

#include <QSqlQuery>

// Set by the constructor and cleared by the destructor; it is null while no module exists.
TdmENT* dmENT = nullptr;

BALCORA_REGISTRA_MODULO(TdmENT)

namespace {

// True for a row not yet posted for the first time; the BeforePost handlers use it so that editing
// a stored row never draws a new key.
bool inserindo(const DataSet& ds) { return ds.State() == DataSet::Estado::Insercao; }

// Draws from the counter only when an inserted row's key is null or 0, so a key filled in by the
// caller is kept and no number is spent on it.
void chaveNova(DataSet& ds, const QString& campo, const QString& contador)
{
    if (!inserindo(ds)) return;
    Campo& c = ds.FieldByName(campo);
    if (c.IsNull() || c.AsInteger() == 0) c.SetAsInteger(dmSYS->NovoCodigo(contador));
}

// A nested row posted under a stored header is applied at once; under a header being inserted
// or edited it waits for the header's post.
void aplicaPeloMestre(DataSet& ds)
{
    // Applying goes through the master, not the detail itself, so header and details are written
    // as one set. A row set without a master is left pending.
    DataSet* mestre = ds.mestre();
    if (!mestre || mestre->emEdicao()) return;
    mestre->ApplyUpdates(0);
}

// The order's statement: every column, one order.
const char* const sqlPedido =
    "SELECT ENT_PEDIDO.CODPEDIDO, ENT_PEDIDO.CODFABRICANTE, ENT_PEDIDO.ID_CLIFOR, ENT_PEDIDO.CODFORMAPAGAMENTO, "
    "ENT_PEDIDO.CODCONDICAOPAGAMENTO, ENT_PEDIDO.CODTIPOFRETE, ENT_PEDIDO.NUMERO, ENT_PEDIDO.DTPEDIDO, "
    "ENT_PEDIDO.VALORFRETE, ENT_PEDIDO.DESCONTO, ENT_PEDIDO.DESPESA, ENT_PEDIDO.TOTAL, ENT_PEDIDO.SITUACAO, "
    "ENT_PEDIDO.DTBAIXA, ENT_PEDIDO.OBSERVACAO, ENT_PEDIDO.VENDEDOR, ENT_PEDIDO.TRANSPORTADORA, "
    "ENT_PEDIDO.CODPEDIDOORIGEM, ENT_PEDIDO.COD_USUARIO_ABRIU, ENT_PEDIDO.COD_USUARIO_ACEITOU, ENT_PEDIDO.DTPREVISAO "
    "FROM ENT_PEDIDO WHERE CODPEDIDO = :ID ORDER BY DTPEDIDO";

// The item list: every item of the order with its standard code (the first code of the standard
// code type, empty when the product has none), stock, pending quantity and grade total.
const char* const sqlItens =
    "SELECT CASE WHEN I.TIPO = 'A' THEN 0 ELSE COALESCE(I.ID_MERCADORIA, 0) END AS CODIGOMERCADORIA, "
    "(SELECT FIRST 1 C.CODIGO FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = I.ID_MERCADORIA "
    "   AND C.CODTIPOCODIGOMERCADORIA = (SELECT T.CODTIPO FROM VW_EST_TIPO_CODIGO_PADRAO T) "
    "   ORDER BY C.CODMERCADORIA) AS CODIGO_PADRAO, "
    "CAST(CASE WHEN I.TIPO = 'A' THEN A.DESCRICAO ELSE M.DESCRICAO END AS VARCHAR(120)) AS MERCADORIA, "
    "S.SALDOGRADE, I.QUANTIDADE, I.VALOR, CAST(I.QUANTIDADE * I.VALOR AS NUMERIC(18,4)) AS VALORTOTAL, "
    "I.PERCENTUALIPI, I.DESCONTO, I.ATENDIDO, "
    "CASE WHEN I.ATENDIDO IS NULL THEN I.QUANTIDADE WHEN I.ATENDIDO >= I.QUANTIDADE THEN NULL "
    "     ELSE I.QUANTIDADE - I.ATENDIDO END AS PENDENTE, "
    "I.CODITENSPEDIDO, I.CODPEDIDO, I.TIPO, "
    "(SELECT SUM(G.QUANTIDADE) FROM ENT_PEDIDOGRADE G WHERE G.CODITENSPEDIDO = I.CODITENSPEDIDO) AS TOTALGRADE "
    "FROM ENT_ITENSPEDIDO I "
    "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
    "LEFT JOIN ENT_ITENSPEDIDOAVULSO A ON A.CODITENSPEDIDO = I.CODITENSPEDIDO "
    "LEFT JOIN VW_SALDOGRADE S ON S.ID_MERCADORIA = I.ID_MERCADORIA "
    "WHERE I.CODPEDIDO = :ID\n"
    "ORDER BY CODIGOMERCADORIA, I.CODITENSPEDIDO";

// The order list: every column of VW_PEDIDOBUSCA, in the order the search grid shows them.
QString sqlBusca()
{
    // Returned without a WHERE, so callers append their own condition after a line break.
    return QStringLiteral("SELECT CODPEDIDO, NUMERO, DTPEDIDO, CLIFOR, VALORFRETE, DESCONTO, DESPESA, TOTAL, FORMAPAGAMENTO, "
                          "CONDICAOPAGAMENTO, VENDEDOR, DTBAIXA, TIPOFRETE, TRANSPORTADORA, SITUACAO2, ID_CLIFOR, CODFORMAPAGAMENTO, "
                          "CODCONDICAOPAGAMENTO, CODTIPOFRETE, DTPREVISAO, OBSERVACAO, SITUACAO, CIDADE_UF, CODFABRICANTE, "
                          "CODPEDIDOORIGEM, COD_USUARIO_ABRIU, COD_USUARIO_ACEITOU FROM VW_PEDIDOBUSCA");
}

} // namespace

// Codes without a case, 3 among them, give an empty text instead of an error.
QString TextoSituacaoPedido(int situacao)
{
    switch (situacao) {
    case 0: return QStringLiteral("ABERTO");
    case 1: return QStringLiteral("FECHADO");
    case 2: return QStringLiteral("CANCELADO");
    case 4: return QStringLiteral("EXCLUIDO");
    default: return QString();
    }
}

// The order of creation matters: cdsGrade comes first because the grade lookups point to it, and
// cdsPedido comes before its details because each of them is linked to it as master.
TdmENT::TdmENT(QObject* parent) : QObject(parent)
{
    dmENT = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de entrada..."));
    // A statement given no table gets neither key fields nor write settings, which suits the
    // joined queries that only feed the screen. Passing a table makes the set writable by the
    // given keys.
    auto cria = [this](const QString& sql, const QString& nome, const QString& tabela = QString(),
                       const QStringList& chaves = {}) {
        DataSet* ds = NovoDataSet(this, sql, nome);
        if (!tabela.isEmpty()) {
            ds->setTabelaAtualizacao(tabela);
            ds->setCamposChave(chaves);
            ConfiguraGravacao(*ds, RecusaGravacao::Cancela);
        }
        return ds;
    };

    // Source of the grade names looked up by both nested grade sets and by cdsItensTemp;
    // AbrePedido makes sure it is open before loading an order.
    cdsGrade = cria(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"), QStringLiteral("cdsGradeENT"));

    // --- the order nest ---------------------------------------------------------------------
    cdsPedido = cria(QLatin1String(sqlPedido), QStringLiteral("cdsPedido"), QStringLiteral("ENT_PEDIDO"),
                     {QStringLiteral("CODPEDIDO")});
    // Posted rows are held until ApplyUpdates runs, which lets details wait for their header;
    // AfterPost and AfterDelete below make that call.
    cdsPedido->setGravacao(DataSet::Gravacao::Pendente);
    // Draws the key on insert only and remembers it in NovoCodPedido. With ES_PEDIDO_NUMAUTO on,
    // NUMERO is overwritten with that same key: key 152 gives the number "152". An insert that
    // already carries a nonzero key skips both steps.
    cdsPedido->BeforePost = [this](DataSet& ds) {
        if (!inserindo(ds)) return;
        Campo& chave = ds.FieldByName(QStringLiteral("CODPEDIDO"));
        if (chave.IsNull() || chave.AsInteger() == 0) {
            NovoCodPedido = dmSYS->NovoCodigo(QStringLiteral("CODPEDIDO"));
            chave.SetAsInteger(NovoCodPedido);
            if (PegaParametro(QStringLiteral("ES_PEDIDO_NUMAUTO")).Ligado())
                ds.FieldByName(QStringLiteral("NUMERO")).SetValue(QString::number(NovoCodPedido));
        }
    };
    // The nest goes to the database at once; a refusal discards what was pending (the stored
    // order shows again) before it is translated and shown.
    cdsPedido->OnReconcileError = [](DataSet& ds, const ErroBanco& e) {
        ds.CancelUpdates();
        ReconcileError(ds, e);
    };
    // The statement selects by :ID, which may still name the order opened before. The key is
    // therefore saved first and made the parameter before Refresh; otherwise a newly inserted
    // order could vanish from the set as soon as it was stored.
    cdsPedido->AfterPost = [](DataSet& ds) {
        const QVariant chave = ds.FieldByName(QStringLiteral("CODPEDIDO")).Value();
        // Nonzero means that something was refused: the row is not reread, and what
        // OnReconcileError left in place stays.
        if (ds.ApplyUpdates(0) != 0) return;
        ds.setParametro(QStringLiteral("ID"), chave);
        ds.Refresh();
        ds.Locate(QStringLiteral("CODPEDIDO"), chave);
    };
    cdsPedido->AfterDelete = [](DataSet& ds) { ds.ApplyUpdates(0); };
    // Details posted while the header was being edited are still waiting for its post, so
    // cancelling the header must also discard what is pending.
    cdsPedido->AfterCancel = [](DataSet& ds) { ds.CancelUpdates(); };

    // Makes a pending detail of cdsPedido. The :CODPEDIDO in its statement is fed by the master
    // link, so each statement passed here must use that parameter name. Posts and deletes both end
    // in aplicaPeloMestre.
    auto detalhe = [&](const QString& sql, const QString& nome, const QString& tabela, const QString& chave) {
        DataSet* ds = cria(sql, nome, tabela, {chave});
        ds->setGravacao(DataSet::Gravacao::Pendente);
        ds->setMestre(cdsPedido, {QStringLiteral("CODPEDIDO")});
        ds->AfterPost = aplicaPeloMestre;
        ds->AfterDelete = aplicaPeloMestre;
        return ds;
    };
    cdsItensPedido = detalhe(QStringLiteral("SELECT * FROM ENT_ITENSPEDIDO WHERE CODPEDIDO = :CODPEDIDO ORDER BY CODITENSPEDIDO"),
                             QStringLiteral("cdsItensPedido"), QStringLiteral("ENT_ITENSPEDIDO"), QStringLiteral("CODITENSPEDIDO"));
    for (const char* c : {"QUANTIDADE", "VALOR"})
        cdsItensPedido->adicionaCampo(QLatin1String(c), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
    // The key is filled on insert only, but the zeros on every post. They matter to SomaItens: in
    // SQL a null DESCONTO or PERCENTUALIPI makes the whole line null, and SUM would silently leave
    // that item out of the order's total.
    cdsItensPedido->BeforePost = [](DataSet& ds) {
        chaveNova(ds, QStringLiteral("CODITENSPEDIDO"), QStringLiteral("CODITENSPEDIDO"));
        for (const char* c : {"DESCONTO", "PERCENTUALIPI"})
            if (ds.FieldByName(QLatin1String(c)).IsNull()) ds.FieldByName(QLatin1String(c)).SetAsCurrency(Currency());
    };
    // Loose descriptions of every item of the order (the windows find an item's by its key).
    cdsMercadoriaAvulsa = detalhe(QStringLiteral("SELECT A.CODITENSPEDIDO, A.DESCRICAO FROM ENT_ITENSPEDIDOAVULSO A "
                                                 "WHERE A.CODITENSPEDIDO IN (SELECT I.CODITENSPEDIDO FROM ENT_ITENSPEDIDO I "
                                                 "WHERE I.CODPEDIDO = :CODPEDIDO)"),
                                  QStringLiteral("cdsMercadoriaAvulsa"), QStringLiteral("ENT_ITENSPEDIDOAVULSO"),
                                  QStringLiteral("CODITENSPEDIDO"));
    // A new description with no key takes that of the current item in cdsItensPedido. That item
    // gets its own key in its BeforePost, so it must be posted, and still be the current row,
    // before the description is posted. With the items closed or empty the key stays null.
    cdsMercadoriaAvulsa->BeforePost = [this](DataSet& ds) {
        Campo& item = ds.FieldByName(QStringLiteral("CODITENSPEDIDO"));
        if (inserindo(ds) && item.IsNull() && cdsItensPedido->Active() && !cdsItensPedido->IsEmpty())
            item.SetValue(cdsItensPedido->FieldByName(QStringLiteral("CODITENSPEDIDO")).Value());
    };

    // Shared by the ordered and the delivered grades, which therefore draw their keys from the
    // same counter. A row without an item is attached to CodItemGrade, so that member must hold
    // the right item before a grade row is posted; an item set on the row itself wins.
    auto gradeAntesDeGravar = [this](DataSet& ds) {
        if (!inserindo(ds)) return;
        chaveNova(ds, QStringLiteral("CODMOVIMENTOGRADE"), QStringLiteral("CODMOVIMENTOGRADE"));
        Campo& item = ds.FieldByName(QStringLiteral("CODITENSPEDIDO"));
        if (item.IsNull() || item.AsInteger() == 0) item.SetAsInteger(CodItemGrade);
    };
    cdsItensGrade = detalhe(QStringLiteral("SELECT * FROM ENT_PEDIDOGRADE WHERE CODPEDIDO = :CODPEDIDO ORDER BY CODMOVIMENTOGRADE"),
                            QStringLiteral("cdsItensGrade"), QStringLiteral("ENT_PEDIDOGRADE"), QStringLiteral("CODMOVIMENTOGRADE"));
    cdsItensGrade->adicionaLookup(QStringLiteral("GRADE"), TipoCampo::Texto, cdsGrade, QStringLiteral("CODGRADE"),
                                  QStringLiteral("NOME"), QStringLiteral("CODGRADE"));
    cdsItensGrade->BeforePost = gradeAntesDeGravar;
    cdsItensGradeAtendida =
        detalhe(QStringLiteral("SELECT * FROM ENT_PEDIDOGRADEATENDIDA WHERE CODPEDIDO = :CODPEDIDO ORDER BY CODMOVIMENTOGRADE"),
                QStringLiteral("cdsItensGradeAtendida"), QStringLiteral("ENT_PEDIDOGRADEATENDIDA"),
                QStringLiteral("CODMOVIMENTOGRADE"));
    // Two lookups on the same grade list with different keys: CODGRADEPEDIDA names the grade that
    // was ordered and CODGRADE the one delivered, so a substitution shows both names.
    cdsItensGradeAtendida->adicionaLookup(QStringLiteral("GRADEPEDIDA"), TipoCampo::Texto, cdsGrade, QStringLiteral("CODGRADE"),
                                          QStringLiteral("NOME"), QStringLiteral("CODGRADEPEDIDA"))
        .setDisplayLabel(QStringLiteral("Grade Pedida"));
    cdsItensGradeAtendida->adicionaLookup(QStringLiteral("GRADE"), TipoCampo::Texto, cdsGrade, QStringLiteral("CODGRADE"),
                                          QStringLiteral("NOME"), QStringLiteral("CODGRADE"))
        .setDisplayLabel(QStringLiteral("Grade Atendida"));
    cdsItensGradeAtendida->BeforePost = gradeAntesDeGravar;

    // Header with the short names of who opened and who authorized the order. The outer joins keep
    // the order visible when either one is not filled in.
    cdsPedido2 = cria(QStringLiteral("SELECT P.*, A.APELIDO AS ABRIU, U.APELIDO AS AUTORIZOU FROM ENT_PEDIDO P "
                                     "LEFT JOIN USR_FUNCIONARIO A ON A.ID_FUNCIONARIO = P.COD_USUARIO_ABRIU "
                                     "LEFT JOIN USR_FUNCIONARIO U ON U.ID_FUNCIONARIO = P.COD_USUARIO_ACEITOU "
                                     "WHERE P.CODPEDIDO = :ID"),
                      QStringLiteral("cdsPedido2"));

    // --- lists --------------------------------------------------------------------------------
    cdsItens = cria(QLatin1String(sqlItens), QStringLiteral("cdsItens"));
    // The columns the windows show, in this order.
    const struct {
        const char* campo;
        TipoCampo tipo;
        const char* titulo;
        // An empty string leaves the field without a display format.
        const char* formato;
    } colunas[] = {
        {"CODIGOMERCADORIA", TipoCampo::Inteiro, "Código", ""},
        {"CODIGO_PADRAO", TipoCampo::Texto, "Referência", ""},
        {"MERCADORIA", TipoCampo::Texto, "Mercadoria", ""},   // shown 40 wide (below)
        {"SALDOGRADE", TipoCampo::Moeda, "Saldo", "#,##0.00"},
        {"QUANTIDADE", TipoCampo::Decimal, "Qte", "#,##0.00"},
        {"VALOR", TipoCampo::Decimal, "Valor", "#,##0.00"},
        {"VALORTOTAL", TipoCampo::Moeda, "Valor Total", "#,##0.00"},
        {"PERCENTUALIPI", TipoCampo::Moeda, "IPI (%)", "#,##0.00"},
        {"DESCONTO", TipoCampo::Moeda, "Desc.Unt.", "#,##0.00"},
        {"ATENDIDO", TipoCampo::Moeda, "Qt.Atend.", "#,##0.00"},
        {"PENDENTE", TipoCampo::Decimal, "Qt.Pend.", "#,##0.00"},
        {"CODITENSPEDIDO", TipoCampo::Inteiro, "ID ítem", ""},
    };
    // Text columns get 120 characters, the size MERCADORIA is cast to in sqlItens. PENDENTE
    // arrives already worked out by that statement: for 10 ordered, a null ATENDIDO gives 10, 4
    // gives 6, and 10 or more gives null, so a fully delivered item shows a blank.
    for (const auto& c : colunas) {
        Campo& f = cdsItens->adicionaCampo(QLatin1String(c.campo), c.tipo, c.tipo == TipoCampo::Texto ? 120 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        if (*c.formato) f.setDisplayFormat(QLatin1String(c.formato));
    }
    cdsItens->FindDefinicao(QStringLiteral("MERCADORIA"))->setDisplayWidth(40);
    // Hidden from the grids but still needed in the row: TOTALGRADE, for one, feeds the DIFERENCA
    // calculation below.
    for (const char* oculto : {"CODPEDIDO", "TIPO", "TOTALGRADE"})
        cdsItens->adicionaCampo(QLatin1String(oculto), TipoCampo::Texto).setVisible(false);
    cdsItens->adicionaCalculado(QStringLiteral("DIFERENCA"), TipoCampo::Decimal).setDisplayLabel(QStringLiteral("Dif."));
    // Shows how far the grades are from the item's quantity: 10 ordered with grades adding up to 7
    // gives 3, and grades adding up to 12 give -2. When both agree the field is cleared, not set
    // to 0, so only items that need attention show a number. The comparison is made in Currency,
    // while the difference itself is a plain subtraction.
    cdsItens->OnCalcFields = [](DataSet& ds) {
        const double quantidade = ds.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
        const double grade = ds.FieldByName(QStringLiteral("TOTALGRADE")).AsFloat();
        Campo& dif = ds.FieldByName(QStringLiteral("DIFERENCA"));
        if (Currency::deDouble(quantidade) != Currency::deDouble(grade)) dif.SetAsFloat(quantidade - grade);
        else dif.Clear();
    };
    // One row per item and grade. The inner join leaves out items without grades, and QTDITEM
    // repeats on each grade row of an item, so it must not be summed. ORDER BY 10 means the tenth
    // column, MERCADORIA; adding or removing a column before it changes the sort.
    qryItensGrade2 = cria(QStringLiteral(
        "SELECT I.CODPEDIDO, I.CODITENSPEDIDO, I.ID_MERCADORIA, I.TIPO, I.QUANTIDADE AS QTDITEM, I.VALOR, I.DESCONTO, "
        "I.PERCENTUALIPI, I.ATENDIDO, CAST(CASE WHEN I.TIPO = 'A' THEN A.DESCRICAO ELSE M.DESCRICAO END AS VARCHAR(120)) "
        "AS MERCADORIA, G.CODGRADE, EG.NOME AS GRADE, G.QUANTIDADE "
        "FROM ENT_ITENSPEDIDO I "
        "JOIN ENT_PEDIDOGRADE G ON G.CODITENSPEDIDO = I.CODITENSPEDIDO "
        "LEFT JOIN EST_GRADE EG ON EG.CODGRADE = G.CODGRADE "
        "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
        "LEFT JOIN ENT_ITENSPEDIDOAVULSO A ON A.CODITENSPEDIDO = I.CODITENSPEDIDO "
        "WHERE I.CODPEDIDO = :ID ORDER BY 10, I.ID_MERCADORIA, EG.NOME"),
        QStringLiteral("qryItensGrade2"));

    // The condition is there to match no order, so the list has its columns but no rows until
    // AbreBuscaPedido supplies a real filter.
    cdsBuscaPedido = cria(sqlBusca() + QStringLiteral("\nWHERE CODPEDIDO < 0"), QStringLiteral("cdsBuscaPedido"));
    cdsBuscaPedido->adicionaCalculado(QStringLiteral("TOTAL2"), TipoCampo::Decimal);
    cdsBuscaPedido->OnCalcFields = [](DataSet& ds) {
        ds.FieldByName(QStringLiteral("TOTAL2")).SetAsFloat(ds.FieldByName(QStringLiteral("TOTAL")).AsFloat());
    };

    // The separate IS NULL test is needed because a null STATUS compared with 'E' is neither true
    // nor false, and those accounts would drop out. :DOC takes the text built by
    // DocumentoPrevisao.
    const QString sqlConta = QStringLiteral(
        "SELECT * FROM CNT_CONTA WHERE DOCORIGINAL = :DOC AND (CNT_CONTA.STATUS <> 'E' OR CNT_CONTA.STATUS IS NULL) "
        "ORDER BY DTVENCIMENTO, ID_CONTA");
    cdsConta = cria(sqlConta, QStringLiteral("cdsConta"), QStringLiteral("CNT_CONTA"), {QStringLiteral("ID_CONTA")});
    // Same statement as cdsConta but with its own parameter and position; AbreContas does not load
    // it, so whoever uses it must set :DOC and open it.
    cdsContaRC = cria(sqlConta, QStringLiteral("cdsContaRC"), QStringLiteral("CNT_CONTA"), {QStringLiteral("ID_CONTA")});

    // --- carriers -----------------------------------------------------------------------------
    cdsTransportadora = NovoRegistro(this, QStringLiteral("cdsTransportadora"),
                                     QStringLiteral("SELECT * FROM ENT_TRANSPORTADORA ORDER BY NOME"),
                                     QStringLiteral("ENT_TRANSPORTADORA"), QStringLiteral("CODTRANSPORTADORA"));
    // The state comes from the city's record, so a carrier without a city is still found but has
    // both fields empty.
    qLocTransp = cria(QStringLiteral("SELECT T.*, C.NOME AS CIDADE, B.NOME AS BAIRRO, C.SIGLAESTADO AS ESTADO "
                                     "FROM ENT_TRANSPORTADORA T "
                                     "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = T.CODCIDADE "
                                     "LEFT JOIN CLF_BAIRRO B ON B.CODBAIRRO = T.CODBAIRRO "
                                     "WHERE T.CODTRANSPORTADORA = :ID"),
                      QStringLiteral("qLocTransp"));

    // --- the order window's in-memory item-and-grade rows ------------------------------------
    cdsItensTemp = new DataSet(this);
    cdsItensTemp->setObjectName(QStringLiteral("cdsItensTemp"));
    cdsItensTemp->adicionaCampo(QStringLiteral("CODMOVIMENTOGRADE"), TipoCampo::Inteiro);
    cdsItensTemp->adicionaCampo(QStringLiteral("CODITENSPEDIDO"), TipoCampo::Inteiro);
    cdsItensTemp->adicionaCampo(QStringLiteral("CODGRADE"), TipoCampo::Inteiro);
    cdsItensTemp->adicionaCampo(QStringLiteral("MERCADORIA"), TipoCampo::Texto, 50);
    cdsItensTemp->adicionaCampo(QStringLiteral("GRADE"), TipoCampo::Texto, 10);
    cdsItensTemp->adicionaCampo(QStringLiteral("QUANTIDADE"), TipoCampo::Decimal);
    cdsItensTemp->adicionaCampo(QStringLiteral("ID_MERCADORIA"), TipoCampo::Inteiro);
    cdsItensTemp->adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Decimal);
    cdsItensTemp->adicionaCampo(QStringLiteral("VALORTOTAL"), TipoCampo::Decimal);
    cdsItensTemp->adicionaCampo(QStringLiteral("QTEATENDIDA"), TipoCampo::Decimal);
    cdsItensTemp->adicionaCampo(QStringLiteral("CODIGO_PADRAO"), TipoCampo::Texto, 22);
    // GRADE above is text stored in the row, while GRADE2 is looked up from CODGRADE and follows
    // the grade list.
    cdsItensTemp->adicionaLookup(QStringLiteral("GRADE2"), TipoCampo::Texto, cdsGrade, QStringLiteral("CODGRADE"),
                                 QStringLiteral("NOME"), QStringLiteral("CODGRADE"));

    FechaTabelas(this);
}

TdmENT::~TdmENT()
{
    // Cleared only if it still points here, so destroying an older instance does not disconnect a
    // newer one.
    if (dmENT == this) dmENT = nullptr;
}

// Loads one order into the editable nest and into cdsPedido2. The grade list is opened first for
// the lookups, and the details last, since they take their CODPEDIDO from the open header.
void TdmENT::AbrePedido(int codPedido)
{
    if (!cdsGrade->Active()) cdsGrade->Open();
    for (DataSet* ds : {cdsPedido, cdsPedido2}) {
        ds->Close();
        ds->setParametro(QStringLiteral("ID"), codPedido);
        ds->Open();
    }
    for (DataSet* d : cdsPedido->detalhes())
        if (!d->Active()) d->Open();
}

// This list is read from the database apart from cdsItensPedido, so after items change it has to
// be loaded again to show them.
void TdmENT::AbreItens(int codPedido)
{
    cdsItens->Close();
    cdsItens->setParametro(QStringLiteral("ID"), codPedido);
    cdsItens->Open();
}

// Accounts carry no order key here; they are found by the document text, which must match
// DOCORIGINAL exactly.
void TdmENT::AbreContas(int codPedido)
{
    cdsConta->Close();
    cdsConta->setParametro(QStringLiteral("DOC"), DocumentoPrevisao(codPedido));
    cdsConta->Open();
}

// The filter is pasted into the statement as it is, so it must bring its own WHERE, and anything
// the user typed belongs in `valores`, bound by marker name. An empty filter lists the whole view.
void TdmENT::AbreBuscaPedido(const QString& filtro, const QVariantMap& valores)
{
    cdsBuscaPedido->Close();
    cdsBuscaPedido->setSQL(sqlBusca() + QLatin1Char('\n') + filtro);
    // Drops the values of the previous search, whose markers may not exist in the new statement.
    cdsBuscaPedido->limpaParametros();
    for (auto it = valores.begin(); it != valores.end(); ++it) cdsBuscaPedido->setParametro(it.key(), it.value());
    cdsBuscaPedido->Open();
}

void TdmENT::AbreLocTransp(int codTransportadora)
{
    qLocTransp->Close();
    qLocTransp->setParametro(QStringLiteral("ID"), codTransportadora);
    qLocTransp->Open();
}

// Pads the key with zeros to at least six digits: 152 gives "IDPE:000152", while 1234567 is kept
// whole. Accounts already stored are found by this exact text, so changing the format would cut
// them off from their orders.
QString TdmENT::DocumentoPrevisao(int codPedido)
{
    return QStringLiteral("IDPE:") + QStringLiteral("%1").arg(codPedido, 6, 10, QLatin1Char('0'));
}

// Takes the unit discount off the price, adds the IPI percentage and rounds each item to cents
// before adding. For example, 3 units at 1.11 with 5% IPI come to 3.4965, stored as 3.50; two such
// items total 7.00, not 6.99.
Currency TdmENT::SomaItens(int codPedido)
{
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT SUM(CAST(I.QUANTIDADE*(I.VALOR-I.DESCONTO) + ((I.QUANTIDADE*(I.VALOR-I.DESCONTO))*I.PERCENTUALIPI/100) "
                       "AS NUMERIC (12,2))) AS \"TOTAL\" FROM ENT_ITENSPEDIDO I WHERE I.CODPEDIDO = ?"),
        {codPedido});
    // An order without items still returns one row, but its sum is null; that becomes zero.
    return q.next() ? Currency::deTextoOuZero(q.value(0).toString()) : Currency();
}

// Item discounts and IPI are already inside SomaItens; `desconto` here is a further amount off the
// whole order, not a percentage. Freight 20, items 100, expense 5 and discount 10 give 115.
// Nothing stops the result from going below zero.
Currency TdmENT::TotalPedido(int codPedido, Currency frete, Currency despesa, Currency desconto)
{
    return frete + SomaItens(codPedido) + despesa - desconto;
}

// Combines the header values as they stand in the current row, even unposted, with the items as
// stored in the database. It only fills in TOTAL; posting the header is left to the caller.
void TdmENT::RecalculaTotal()
{
    auto valor = [this](const char* c) { return cdsPedido->FieldByName(QLatin1String(c)).AsCurrency(); };
    cdsPedido->FieldByName(QStringLiteral("TOTAL"))
        .SetAsCurrency(TotalPedido(int(cdsPedido->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger()), valor("VALORFRETE"),
                                   valor("DESPESA"), valor("DESCONTO")));
}
