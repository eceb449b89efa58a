/*
 * Builds the datasets of the cash module and hands them out as public members, reached through the
 * global dmCXA. The constructor gives each one its SQL, and the editable ones also a table and key
 * columns for writing. Handlers that run before a post fill what a new row lacks: its counter key,
 * its account, its movement or its bank. They read state that callers set beforehand, namely the
 * current row of cdsCaixa2, the Tag of cdsCaixaPCCC2 and BancoJuros. The movement dataset starts
 * with a fixed condition, and AbreMovimento rebuilds its query for each new one.
 */
#include "finance/dmCXA.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/RotinasDados.h"
#include "framework/dmSYS.h"
#include "framework/formSplash.h"

// Null until a TdmCXA is constructed; the constructor sets it before creating any dataset.
TdmCXA* dmCXA = nullptr;

BALCORA_REGISTRA_MODULO(TdmCXA)

namespace {

// The table and key columns are set before ConfiguraGravacao receives the dataset. Datasets made
// with NovoDataSet alone skip these steps and serve for reading.
DataSet* editavel(QObject* dono, const QString& nome, const QString& sql, const QString& tabela, const QStringList& chaves)
{
    DataSet* ds = NovoDataSet(dono, sql, nome);
    ds->setTabelaAtualizacao(tabela);
    ds->setCamposChave(chaves);
    ConfiguraGravacao(*ds);
    return ds;
}

// On insert an empty key takes the next value of its counter.
void chaveDoContador(DataSet& ds, const QString& chave)
{
    // Both tests matter: an edited row keeps its key, and a new row whose key was filled in
    // beforehand does not use up a counter value.
    if (ds.State() == DataSet::Estado::Insercao && ds.FieldByName(chave).IsNull())
        ds.FieldByName(chave).SetAsInteger(dmSYS->NovoCodigo(chave));
}

// Builds the movement query with its condition at a fixed place. The list starts with one entry
// and is padded with empty ones up to LinhaFiltro - 1 = 7; FROM then takes index 7 and the
// condition index 8, counting from zero. The condition must bring its own WHERE, as none is added
// here.
QString sqlMovimento(const QString& condicao)
{
    QStringList linhas{QStringLiteral("SELECT *")};
    while (linhas.size() < TdmCXA::LinhaFiltro - 1) linhas << QString();
    linhas << QStringLiteral("  FROM CXA_CAIXAMOVIMENTO") << condicao;
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

TdmCXA::TdmCXA(QObject* parent) : QObject(parent)
{
    dmCXA = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de saídas..."));

    // Shared by cdsCaixa and cdsCaixa2, which write the same table and so must draw their keys
    // from the same counter.
    auto regraCaixa = [](DataSet& ds) { chaveDoContador(ds, QStringLiteral("CODCAIXA")); };
    cdsCaixa = editavel(this, QStringLiteral("cdsCaixa"), QStringLiteral("SELECT * FROM CXA_CAIXA ORDER BY NOME"),
                        QStringLiteral("CXA_CAIXA"), {QStringLiteral("CODCAIXA")});
    cdsCaixa->BeforePost = regraCaixa;
    cdsCaixa2 = editavel(this, QStringLiteral("cdsCaixa2"), QStringLiteral("SELECT *  FROM CXA_CAIXA\nWHERE CODCAIXA = :ID"),
                         QStringLiteral("CXA_CAIXA"), {QStringLiteral("CODCAIXA")});
    cdsCaixa2->BeforePost = regraCaixa;
    // A new account: a cash account, dated by movement, active and moving money.
    cdsCaixa2->OnNewRecord = [](DataSet& ds) {
        ds.FieldByName(QStringLiteral("CODTIPOCAIXA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("DATAPADRAO")).SetValue(QStringLiteral("M"));
        ds.FieldByName(QStringLiteral("ATIVO")).SetValue(QStringLiteral("S"));
        ds.FieldByName(QStringLiteral("MOVIMENTOFINANCEIRO")).SetValue(QStringLiteral("S"));
    };
    // Has to follow the assignment to cdsCaixa2, or the list would get an empty handler and its
    // new accounts none of the defaults.
    cdsCaixa->OnNewRecord = cdsCaixa2->OnNewRecord;
    cdsCaixaFunc = editavel(this, QStringLiteral("cdsCaixaFunc"),
                            QStringLiteral("SELECT *  FROM CXA_CAIXA_FUNC     WHERE CODCAIXA = :CODCAIXA"),
                            QStringLiteral("CXA_CAIXA_FUNC"), {QStringLiteral("CODCAIXA"), QStringLiteral("ID_FUNCIONARIO")});
    // The employee by nickname, picked from a list.
    cdsFuncionarios = NovoDataSet(this, QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO ORDER BY APELIDO"),
                                  QStringLiteral("cdsFuncionarios"));
    // The source dataset must already exist here, because the member pointers have no value until
    // the constructor assigns them.
    cdsCaixaFunc->adicionaLookup(QStringLiteral("FUNCIONARIO"), TipoCampo::Texto, cdsFuncionarios, QStringLiteral("ID_FUNCIONARIO"),
                                 QStringLiteral("APELIDO"), QStringLiteral("ID_FUNCIONARIO"))
        .setDisplayLabel(QStringLiteral("Funcionário"));
    // An access row is half keyed by its account, so a missing CODCAIXA is taken from the account
    // open in cdsCaixa2. If that dataset is closed or empty the key stays null. An access mark
    // left blank becomes S.
    cdsCaixaFunc->BeforePost = [this](DataSet& ds) {
        if (ds.FieldByName(QStringLiteral("ACESSOMOVCAIXA")).AsString().trimmed().isEmpty())
            ds.FieldByName(QStringLiteral("ACESSOMOVCAIXA")).SetValue(QStringLiteral("S"));
        if (ds.FieldByName(QStringLiteral("CODCAIXA")).IsNull() && cdsCaixa2->Active() && !cdsCaixa2->IsEmpty())
            ds.FieldByName(QStringLiteral("CODCAIXA")).SetValue(cdsCaixa2->FieldByName(QStringLiteral("CODCAIXA")).Value());
    };

    cdsBuscaCaixa = NovoDataSet(this,
                                QStringLiteral("SELECT CODCAIXA, NOME, TIPOCAIXA, TIPODATA, DIASANTERIOR, DIASPOSTERIOR, MOVIMENTOFINANCEIRO, ATIVO, "
                                               "AGENCIA, CONTACORRENTE, NOMEBANCO, NUMEROBANCO, NOMECLIFOR, ID_CLIFOR, CODBANCO, CODTIPOCAIXA "
                                               "FROM VW_CAIXA ORDER BY NOME"),
                                QStringLiteral("cdsBuscaCaixa"));
    cdsContaCaixa = NovoDataSet(this, QStringLiteral("SELECT *  FROM VW_CONTACAIXA ORDER BY NOME"), QStringLiteral("cdsContaCaixa"));
    cdsContaAtiva = NovoDataSet(this, QStringLiteral("SELECT *  FROM VW_CAIXA_ATIVO ORDER BY NOME"), QStringLiteral("cdsContaAtiva"));
    cdsTipoCaixa = NovoDataSet(this, QStringLiteral("SELECT *  FROM CXA_TIPOCAIXA"), QStringLiteral("cdsTipoCaixa"));

    // Starts on keys of zero or less, so with counter keys above zero an early opening loads no
    // movements. AbreMovimento replaces this condition.
    cdsCaixaMovimento = editavel(this, QStringLiteral("cdsCaixaMovimento"), sqlMovimento(QStringLiteral("WHERE ID_CAIXAMOVIMENTO <=0")),
                                 QStringLiteral("CXA_CAIXAMOVIMENTO"), {QStringLiteral("ID_CAIXAMOVIMENTO")});
    // The insert's time (whole minutes) is set by the database when the row is written.
    cdsCaixaMovimento->BeforePost = [](DataSet& ds) { chaveDoContador(ds, QStringLiteral("ID_CAIXAMOVIMENTO")); };

    cdsBuscaCaixaMov = NovoDataSet(this, QStringLiteral("SELECT * FROM VW_CAIXAMOVIMENTOCOMPLETO3\nORDER BY DTMOVIMENTO"),
                                   QStringLiteral("cdsBuscaCaixaMov"));
    cdsCaixaPCCC = editavel(this, QStringLiteral("cdsCaixaPCCC"), QStringLiteral("SELECT * FROM CXA_CAIXAPCCC"),
                            QStringLiteral("CXA_CAIXAPCCC"),
                            {QStringLiteral("ID_CAIXAMOVIMENTO"), QStringLiteral("CODCENTROCUSTO"), QStringLiteral("CODPLANOCONTA")});
    cdsCaixaPCCC2 = editavel(this, QStringLiteral("cdsCaixaPCCC2"),
                             QStringLiteral("SELECT * FROM CXA_CAIXAPCCC WHERE ID_CAIXAMOVIMENTO = :ID"),
                             QStringLiteral("CXA_CAIXAPCCC"),
                             {QStringLiteral("ID_CAIXAMOVIMENTO"), QStringLiteral("CODCENTROCUSTO"), QStringLiteral("CODPLANOCONTA")});
    // The split of one movement: centre and plan by name; a new row takes the movement in the Tag.
    cdsCentros = NovoDataSet(this, QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO WHERE NIVEL = 'A' AND COALESCE(ATIVO, 'S') = 'S' "
                                                  "ORDER BY NOME"),
                             QStringLiteral("cdsCentros"));
    // As with the centres, a plan whose ATIVO is null counts as active, while an inactive one is
    // missing from the lookup's source.
    cdsPlanos = NovoDataSet(this, QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE NIVEL = 'A' AND COALESCE(ATIVO, 'S') = 'S' "
                                                 "ORDER BY NOME"),
                            QStringLiteral("cdsPlanos"));
    cdsCaixaPCCC2->adicionaLookup(QStringLiteral("CENTROCUSTO"), TipoCampo::Texto, cdsCentros, QStringLiteral("CODCENTROCUSTO"),
                                  QStringLiteral("NOME"), QStringLiteral("CODCENTROCUSTO"))
        .setDisplayLabel(QStringLiteral("Centro de Custo"));
    cdsCaixaPCCC2->adicionaLookup(QStringLiteral("PLANOCONTA"), TipoCampo::Texto, cdsPlanos, QStringLiteral("CODPLANOCONTA"),
                                  QStringLiteral("NOME"), QStringLiteral("CODPLANOCONTA"))
        .setDisplayLabel(QStringLiteral("Plano de Contas"));
    // Only the Tag is read here, not the :ID the split was opened with, so a caller that adds rows
    // must set both. A Tag of zero leaves the movement null.
    cdsCaixaPCCC2->BeforePost = [](DataSet& ds) {
        if (ds.FieldByName(QStringLiteral("ID_CAIXAMOVIMENTO")).IsNull() && ds.Tag > 0)
            ds.FieldByName(QStringLiteral("ID_CAIXAMOVIMENTO")).SetAsInteger(ds.Tag);
    };
    cdsCaixaChequeTroco = editavel(this, QStringLiteral("cdsCaixaChequeTroco"), QStringLiteral("SELECT * FROM CXA_CAIXACHEQUETROCO"),
                                   QStringLiteral("CXA_CAIXACHEQUETROCO"),
                                   {QStringLiteral("ID_BAIXA"), QStringLiteral("ID_CAIXAMOVIMENTO")});
    cdsCaixaSaldoFormaPagamento = editavel(this, QStringLiteral("cdsCaixaSaldoFormaPagamento"),
                                           QStringLiteral("SELECT * FROM CXA_CAIXASALDOFORMAPAGAMENTO"),
                                           QStringLiteral("CXA_CAIXASALDOFORMAPAGAMENTO"),
                                           {QStringLiteral("CODCAIXA"), QStringLiteral("CODFORMAPAGAMENTO")});
    cdsJuros = editavel(this, QStringLiteral("cdsJuros"), QStringLiteral("SELECT * FROM CXA_JUROSDESCONTO ORDER BY DIASINICIAL"),
                        QStringLiteral("CXA_JUROSDESCONTO"), {QStringLiteral("CODJUROSDESCONTO")});
    // Runs for new rates only: editing one leaves its bank alone. BancoJuros is read at the moment
    // of the post, so it must be set before then; at 0 the row keeps the CODBANCO it already has.
    cdsJuros->BeforePost = [this](DataSet& ds) {
        if (ds.State() != DataSet::Estado::Insercao) return;
        chaveDoContador(ds, QStringLiteral("CODJUROSDESCONTO"));
        if (BancoJuros > 0) ds.FieldByName(QStringLiteral("CODBANCO")).SetAsInteger(BancoJuros);
    };
    cdsPDV = editavel(this, QStringLiteral("cdsPDV"), QStringLiteral("SELECT * FROM CXA_PDV WHERE CODCAIXA = :ID ORDER BY ORDEM, TIPO, ESPECIE"),
                      QStringLiteral("CXA_PDV"), {QStringLiteral("CODPDV")});
    cdsPDV->BeforePost = [](DataSet& ds) { chaveDoContador(ds, QStringLiteral("CODPDV")); };

    cdsDepVinculado = NovoDataSet(this, QStringLiteral("SELECT * FROM VW_CAIXAMOVIMENTO\nWHERE ID_DEPOSITO = :ID\nORDER BY DTMOVIMENTO"),
                                  QStringLiteral("cdsDepVinculado"));
    cdsDupDesc = editavel(this, QStringLiteral("cdsDupDesc"), QStringLiteral("SELECT * FROM CXA_CAIXADUPDESC WHERE ID_CAIXAMOVIMENTO = :ID"),
                          QStringLiteral("CXA_CAIXADUPDESC"), {QStringLiteral("CODDUPDESC")});
    cdsDupDesc->BeforePost = [](DataSet& ds) { chaveDoContador(ds, QStringLiteral("CODDUPDESC")); };
    // Unlike cdsDupDesc, which reads the batch's rows in any status, this lists only those with
    // status A. The outer join keeps a row whose instalment is not found in VW_CONTAS, with the
    // instalment columns null.
    cdsBuscaDupDesc = NovoDataSet(
        this,
        QStringLiteral("SELECT CXA_CAIXADUPDESC.ID_CAIXAMOVIMENTO, CXA_CAIXADUPDESC.ID_CONTA, CXA_CAIXADUPDESC.CODDUPDESC, "
                       "VW_CONTAS.DOCORIGINAL, VW_CONTAS.DUPLICATA, VW_CONTAS.DTVENCIMENTO, VW_CONTAS.DTPAGAMENTO, VW_CONTAS.VALOR, "
                       "VW_CONTAS.VALORPAGO, VW_CONTAS.CLIFOR, VW_CONTAS.LOCALCOBRANCA, VW_CONTAS.CODBANCO FROM CXA_CAIXADUPDESC "
                       "LEFT OUTER JOIN VW_CONTAS ON VW_CONTAS.ID_CONTA = CXA_CAIXADUPDESC.ID_CONTA "
                       "WHERE CXA_CAIXADUPDESC.ID_CAIXAMOVIMENTO = :ID AND CXA_CAIXADUPDESC.STATUS = 'A'"),
        QStringLiteral("cdsBuscaDupDesc"));
    // Movements with an ID_DEPOSITO are left out; they are the ones cdsDepVinculado lists under
    // their group movement. Each account and payment-form group gives one row: two movements with
    // compensated values of 100 and 50 come out as COMPENSADO 150.
    cdsSaldoCaixa = NovoDataSet(
        this,
        QStringLiteral("SELECT CODCAIXA, NOMECAIXA, FORMAPGSALDO, SUM(VALORCOMPENSADO) AS COMPENSADO, "
                       "SUM(VALORNAOCOMPENSADO) AS NAOCOMPENSADO FROM VW_CAIXAMOVIMENTO "
                       "WHERE DTSALDO <= :DT AND LETRASTATUS IN ('C', 'N') AND ID_DEPOSITO IS NULL "
                       "GROUP BY CODCAIXA, NOMECAIXA, FORMAPGSALDO ORDER BY NOMECAIXA, FORMAPGSALDO"),
        QStringLiteral("cdsSaldoCaixa"));
    qNota = NovoDataSet(this, QStringLiteral("SELECT DTLANCAMENTO,DTEMISSAO,DTPAGAMENTO,ID_FUNC_BAIXA FROM CNT_CONTA\nWHERE ID_CONTA = :ID"),
                        QStringLiteral("qNota"));
    // A sum without GROUP BY returns one row even when nothing is open; VALOR is then null, not
    // zero.
    qNota2 = NovoDataSet(this, QStringLiteral("SELECT SUM(VALOR) AS VALOR FROM VW_CONTAS WHERE ID_MOVIMENTO = :ID AND DTPAGAMENTO IS NULL"),
                         QStringLiteral("qNota2"));
    // One text serves both queries: %1 becomes the column that :ID is compared with. Of several
    // matching movements the one with the lowest ID_CAIXAMOVIMENTO wins. A movement with a null
    // STATUS fails both comparisons and is skipped, while a user without an employee row still
    // comes back, with a null APELIDO.
    const QString usuario = QStringLiteral("SELECT FIRST 1 M.ID_USUARIO, F.APELIDO FROM CXA_CAIXAMOVIMENTO M "
                                           "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = M.ID_USUARIO "
                                           "WHERE M.%1 = :ID AND M.STATUS <> 'E' AND M.STATUS <> 'T' ORDER BY M.ID_CAIXAMOVIMENTO");
    qUsuario = NovoDataSet(this, usuario.arg(QStringLiteral("ID_CONTA")), QStringLiteral("qUsuario"));
    qUsuarioCh = NovoDataSet(this, usuario.arg(QStringLiteral("ID_CHEQUE")), QStringLiteral("qUsuarioCh"));

    // Receives the whole module, so it stays after the last dataset has been created.
    FechaTabelas(this);
}

TdmCXA::~TdmCXA()
{
    // The test keeps a later instance reachable: if another module has taken over the pointer,
    // destroying this one leaves it alone.
    if (dmCXA == this) dmCXA = nullptr;
}

// Swaps the query while the dataset is closed, then opens it on the first row. With the condition
// "WHERE ID_CONTA = :ID" and id 25, the parameter is bound to 25. An id is ignored when the
// condition does not name :ID, and a condition that names it needs a valid id, since nothing else
// binds it here.
void TdmCXA::AbreMovimento(const QString& condicao, const QVariant& id)
{
    cdsCaixaMovimento->Close();
    cdsCaixaMovimento->setSQL(sqlMovimento(condicao));
    // Drops what an earlier call bound, so an old id cannot carry over into the new condition.
    cdsCaixaMovimento->limpaParametros();
    if (id.isValid() && cdsCaixaMovimento->nomesParametros().contains(QStringLiteral("ID")))
        cdsCaixaMovimento->setParametro(QStringLiteral("ID"), id);
    cdsCaixaMovimento->Open();
    cdsCaixaMovimento->First();
}
