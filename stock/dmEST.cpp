/*
 * Builds the datasets of the stock module in one constructor and hangs their rules on dataset
 * events: keys given on insert, checks that abort a post, calculated columns and look-up columns.
 * The product set is the master; its details follow it by ID_MERCADORIA and share its pending
 * write mode, and AbreMercadoria reopens the master under a new filter before opening the details
 * still closed. Connection, key counters and queries come from dmSYS, so dmSYS must exist before
 * this object is built. Static registrations add two start-up steps and the logical deletion of
 * products. The remaining functions answer questions about product codes, composition totals,
 * label references and movements, or run the procedures that recompute balances.
 */
#include "stock/dmEST.h"

#include "stock/MontaBuscaMercadoria.h"
#include "stock/RegrasPreco.h"

#include "framework/GravacaoDados.h"
#include "framework/Busca.h"
#include "framework/ModulosDados.h"
#include "framework/formSplash.h"
#include "framework/geImpressao.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"

#include <QSqlError>
#include <QSqlQuery>

#include <utility>

// Set by the constructor and put back to null by the destructor, so it is null outside the
// module's life. Code that can run at other times, such as the start-up steps and the hook given
// to geImpressao, tests it first.
TdmEST* dmEST = nullptr;

BALCORA_REGISTRA_MODULO(TdmEST)

namespace {
// At start-up the product search is opened empty and the tax rates are read, ready for the first sale.
const bool etapaBuscaMercadorias = (ModulosDados::RegistraEtapa(QStringLiteral("TdmENS"),
                                                                QStringLiteral("Abrindo Tabelas principais, estoque..."),
                                                                [] {
                                                                    // The step is registered during static
                                                                    // initialisation, long before it runs, so the
                                                                    // pointer is tested here at run time. Without a
                                                                    // stock module there are no datasets to open and the
                                                                    // step ends quietly.
                                                                    if (!dmEST) return;
                                                                    EsvaziaBuscaMercadoria();
                                                                    if (!dmEST->cdsAliquota->Active()) dmEST->cdsAliquota->Open();
                                                                }),
                                    true);
// Once a day (UT_REPROCESSAR) every stock balance is rebuilt while the program starts.
const bool etapaReprocessamento = (ModulosDados::RegistraEtapa(QStringLiteral("TdmREL"),
                                                               QStringLiteral("Reprocessando saldos do estoque..."),
                                                               [] {
                                                                   if (!dmEST) return;
                                                                   // The callback is called with the number done and
                                                                   // the total and turns them into the splash text: 120
                                                                   // and 3000 give "Reprocessando saldos do estoque...
                                                                   // 120 de 3000".
                                                                   ReprocessamentoDiario([](int feitos, int total) {
                                                                       AtualizaSplash(QStringLiteral("Reprocessando saldos do estoque... %1 de %2")
                                                                                          .arg(feitos)
                                                                                          .arg(total));
                                                                       return true;
                                                                   });
                                                               }),
                                   true);
} // namespace

namespace {

// The product query is split in two constants so that a filter can be set between them. ORDER BY
// has to stay last, which is why a filter cannot simply be appended to a finished text.
const QString SelectMercadoria = QStringLiteral("SELECT *  FROM EST_MERCADORIA");
const QString OrdemMercadoria = QStringLiteral("ORDER BY DESCRICAO");

QString sqlMercadoria(const QString& linhaWhere)
{
    QStringList linhas{SelectMercadoria};
    while (linhas.size() < TdmEST::LinhaWhere) linhas << QString();
    linhas << linhaWhere << OrdemMercadoria;
    return linhas.join(QLatin1Char('\n'));
}


// A flag that holds anything but "S" or "N" becomes "S".
void normalizaFlag(DataSet& ds, const QString& campo)
{
    // The comparison is exact, so an empty value and a lower-case "n" both end up as "S". Code
    // that reads these flags can then count on one of two values for rows posted through here.
    const QString v = ds.FieldByName(campo).AsString();
    if (v != QStringLiteral("S") && v != QStringLiteral("N")) ds.FieldByName(campo).SetValue(QStringLiteral("S"));
}

// Every product of the deletion audit (a deleted product's codes never conflict).
const QString ForaDosExcluidos = QStringLiteral(
    " AND COD.ID_MERCADORIA NOT IN (SELECT SYS_AUDITORIAEXCLUSAO.CODTABELA FROM SYS_AUDITORIAEXCLUSAO "
    "WHERE SYS_AUDITORIAEXCLUSAO.CODTABELA = COD.ID_MERCADORIA AND SYS_AUDITORIAEXCLUSAO.SIGLATABELA = 'MER')");

// The registration runs as a static initialiser; the comma expression exists to give the constant
// a value. The first function marks the product as deleted with STATUS 'E' and the second takes
// the mark off by storing NULL, so the row itself stays in the table. Queries that skip deleted
// products must therefore accept a NULL status explicitly.
const bool registroExclusao = (TdmSYS::RegistraExclusaoLogica(
                                   QStringLiteral("MER"),
                                   [](QSqlDatabase& db, int chave) {
                                       QSqlQuery q(db);
                                       q.prepare(QStringLiteral("UPDATE EST_MERCADORIA SET STATUS = 'E' WHERE ID_MERCADORIA = ?"));
                                       q.addBindValue(chave);
                                       // QSqlQuery reports a failed exec through its return value,
                                       // so the error is turned into an exception here; otherwise
                                       // the caller would go on as if the status had changed. The
                                       // update runs on the connection received, and so within
                                       // whatever transaction is open on it.
                                       if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
                                   },
                                   [](QSqlDatabase& db, int chave) {
                                       QSqlQuery q(db);
                                       q.prepare(QStringLiteral("UPDATE EST_MERCADORIA SET STATUS = NULL WHERE ID_MERCADORIA = ?"));
                                       q.addBindValue(chave);
                                       // The same conversion to an exception as in the marking
                                       // function, so that a failed restore does not pass
                                       // unnoticed.
                                       if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
                                   }),
                               true);

} // namespace

// The order of creation matters. cdsMercadoria comes first because detalhe links every detail to
// it, and a look-up column can be added only after the dataset it reads from exists. Most datasets
// are merely described here and opened later by others, so event functions may refer to members
// created further down, provided nothing is opened before the constructor ends.
TdmEST::TdmEST(QObject* parent) : QObject(parent)
{
    (void)registroExclusao;
    (void)etapaBuscaMercadorias;
    (void)etapaReprocessamento;
    // The hook reads the tag each time it is called, so a change of dspBuscaMercTag counts at
    // once. It also tests dmEST, since it is held outside this object; the destructor takes it
    // away again.
    geImpressao::SomenteSugestaoDeCompra = [] { return dmEST && dmEST->dspBuscaMercTag == 99; };
    dmEST = this;
    AtualizaSplash(QStringLiteral("Criando ambiente de estoque..."));

    // The product nest.
    cdsMercadoria = cria(sqlMercadoria(QString()), QStringLiteral("EST_MERCADORIA"), {QStringLiteral("ID_MERCADORIA")});
    // The master gets the same write mode that detalhe gives the details, so a product and its
    // codes, prices and other rows are held in the same way. AfterCancel below counts on this when
    // it drops the pending updates.
    cdsMercadoria->setGravacao(DataSet::Gravacao::Pendente);
    // DTCADASTRO is stamped on insertion alone and so survives later edits, while DT_INC_ALT and
    // HR_INC_ALT are renewed by each post. The state has to be read here, before the post, because
    // afterwards the row is no longer in insertion.
    cdsMercadoria->BeforePost = [](DataSet& ds) {
        if (ds.State() == DataSet::Estado::Insercao) ds.FieldByName(QStringLiteral("DTCADASTRO")).SetAsDate(DataServidor());
        ds.FieldByName(QStringLiteral("DT_INC_ALT")).SetAsDate(DataServidor());
        ds.FieldByName(QStringLiteral("HR_INC_ALT")).SetValue(HoraServidor());
    };
    // Cancelling goes further than the row being edited: updates already posted but still pending
    // on the product are dropped too, so they cannot be written along with a later change.
    cdsMercadoria->AfterCancel = [](DataSet& ds) { ds.CancelUpdates(); };

    // In this table CODMERCADORIA is the key of the code row, not of the product; the product is
    // ID_MERCADORIA. Mixing them up would make verificaCodigo compare the wrong rows. The
    // :ID_MERCADORIA parameter is tied to the master by detalhe.
    cdsCodigo = detalhe(QStringLiteral("SELECT * FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = :ID_MERCADORIA "
                                       "ORDER BY CODTIPOCODIGOMERCADORIA, CODIGO"),
                        QStringLiteral("EST_CODIGOMERCADORIA"), {QStringLiteral("CODMERCADORIA")});
    // The check runs before the post, so a refused code stops there through Abort and the row does
    // not reach the pending set.
    cdsCodigo->BeforePost = [this](DataSet& ds) { verificaCodigo(ds); };
    // What the code grid shows: the type by name, prefix, code, suffix; keys stay hidden.
    for (const char* chave : {"CODMERCADORIA", "ID_MERCADORIA", "CODTIPOCODIGOMERCADORIA", "TAMANHO"})
        cdsCodigo->adicionaCampo(QLatin1String(chave), TipoCampo::Inteiro).setVisible(false);
    cdsCodigo->adicionaCampo(QStringLiteral("PREFIXO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Prefixo"));
    cdsCodigo->adicionaCampo(QStringLiteral("CODIGO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Código"));
    cdsCodigo->adicionaCampo(QStringLiteral("SUFIXO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Sufixo"));

    // Product, payment condition and price type together identify a price row. All three need a
    // value for the row to be found again, which the BeforePost below takes care of.
    cdsPreco = detalhe(QStringLiteral("SELECT * FROM EST_PRECOMERCADORIA WHERE ID_MERCADORIA = :ID_MERCADORIA "
                                      "ORDER BY CODCONDICAOPAGAMENTO, CODTIPOPRECO"),
                       QStringLiteral("EST_PRECOMERCADORIA"),
                       {QStringLiteral("ID_MERCADORIA"), QStringLiteral("CODCONDICAOPAGAMENTO"), QStringLiteral("CODTIPOPRECO")});
    // While the tag is 99 (repricing panel) no price row can be added.
    cdsPreco->AfterInsert = [](DataSet& ds) {
        if (ds.Tag == 99) ds.Cancel();
    };
    // A row is chosen by its condition or by its price type (ES_TIPO_PRC_PROMO): the part of the
    // key the grid does not offer is stored as 0, so the row can be kept.
    cdsPreco->BeforePost = [](DataSet& ds) {
        // If the user picks condition 3 and the grid offers no price type, the row is stored with
        // the key (product, 3, 0). Zero thus stands for "not chosen", and values already filled in
        // are left alone.
        for (const char* chave : {"CODCONDICAOPAGAMENTO", "CODTIPOPRECO"})
            if (ds.FieldByName(QLatin1String(chave)).IsNull()) ds.FieldByName(QLatin1String(chave)).SetValue(0);
    };
    // Quotations have no counter of their own: product, place and date form the key. Changing the
    // place or the date of a row therefore changes its identity, and a second quotation with the
    // same three values would collide with the first.
    cdsCotacao = detalhe(QStringLiteral("SELECT * FROM EST_COTACAO WHERE ID_MERCADORIA = :ID_MERCADORIA ORDER BY DATA"),
                         QStringLiteral("EST_COTACAO"),
                         {QStringLiteral("ID_MERCADORIA"), QStringLiteral("LOCALCOTACAO"), QStringLiteral("DATA")});
    // The grade's name and colour are joined in for display, while the table named for updates is
    // EST_MERCADORIAGRADE. The LEFT JOIN keeps a product's row in the list even if its grade is
    // not found in EST_GRADE.
    cdsMercadoriaGrade = detalhe(QStringLiteral("SELECT MG.*, G.NOME AS GRADE, G.CODCOR AS CODCOR_GRADE FROM EST_MERCADORIAGRADE MG "
                                                "LEFT JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                "WHERE MG.ID_MERCADORIA = :ID_MERCADORIA ORDER BY MG.CODGRADE"),
                                 QStringLiteral("EST_MERCADORIAGRADE"),
                                 {QStringLiteral("ID_MERCADORIA"), QStringLiteral("CODGRADE")});
    cdsMercadoriaGrade->adicionaCampo(QStringLiteral("GRADE"), TipoCampo::Texto, 10).setDisplayLabel(QStringLiteral("Grade"));
    cdsMercadoriaGrade->adicionaCampo(QStringLiteral("SALDO"), TipoCampo::Moeda, 0, 2).setDisplayLabel(QStringLiteral("Saldo"));
    cdsMercLocalizacao = detalhe(QStringLiteral("SELECT ML.*, L.NOME AS LOCALIZACAO, L.ABREVIACAO FROM EST_MERC_LOCALIZACAO ML "
                                                "LEFT JOIN EST_LOCALIZACAO L ON L.CODLOCALIZACAO = ML.CODLOCALIZACAO "
                                                "WHERE ML.ID_MERCADORIA = :ID_MERCADORIA ORDER BY ML.CODLOCALIZACAO"),
                                 QStringLiteral("EST_MERC_LOCALIZACAO"), {QStringLiteral("CODMERCLOCALIZACAO")});
    // Details are built by detalhe, which sets no key rule, so the counter is used here. A number
    // is taken only for a new row whose key is still empty; a key set beforehand is kept, and
    // edits do not spend numbers.
    cdsMercLocalizacao->BeforePost = [](DataSet& ds) {
        if (ds.State() == DataSet::Estado::Insercao && ds.FieldByName(QStringLiteral("CODMERCLOCALIZACAO")).IsNull())
            ds.FieldByName(QStringLiteral("CODMERCLOCALIZACAO")).SetValue(dmSYS->NovoCodigo(QStringLiteral("CODMERCLOCALIZACAO")));
    };
    // The key is the product id itself, so this detail allows for one row per product and needs no
    // counter.
    cdsMercadoriaFarma = detalhe(QStringLiteral("SELECT * FROM EST_MERCADORIA_FARMA WHERE ID_MERCADORIA = :ID_MERCADORIA"),
                                 QStringLiteral("EST_MERCADORIA_FARMA"), {QStringLiteral("ID_MERCADORIA")});
    // A component is itself a product: ID_MERCADORIA is the composed product and ID_COMPONENTE the
    // part, whose description and prices come from the join. The totals are worked out by the
    // query, so 4 units at a cost of 2.50 give a CUSTOTOTAL of 10.00. Since no calculation event
    // repeats them here, a changed quantity shows in the totals once the query has been read
    // again.
    cdsMercComponente = detalhe(
        QStringLiteral("SELECT C.ID_COMPONENTE, M.DESCRICAO, C.QUANTIDADE, C.CODCOMPONENTE, C.ID_MERCADORIA, M.PRECOCUSTO, "
                       "M.PRECOCUSTO * C.QUANTIDADE AS CUSTOTOTAL, M.PRECOVENDA, M.PRECOVENDA * C.QUANTIDADE AS VENDATOTAL "
                       "FROM EST_MERCADORIA_COMPONENTE C JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = C.ID_COMPONENTE "
                       "WHERE C.ID_MERCADORIA = :ID_MERCADORIA ORDER BY C.ID_COMPONENTE"),
        QStringLiteral("EST_MERCADORIA_COMPONENTE"), {QStringLiteral("CODCOMPONENTE")});
    // The same rule as for the product's locations: the counter is used for new rows without a
    // key, and a key already given is respected.
    cdsMercComponente->BeforePost = [](DataSet& ds) {
        if (ds.State() == DataSet::Estado::Insercao && ds.FieldByName(QStringLiteral("CODCOMPONENTE")).IsNull())
            ds.FieldByName(QStringLiteral("CODCOMPONENTE")).SetValue(dmSYS->NovoCodigo(QStringLiteral("CODCOMPONENTE")));
    };
    // The position in the sequence is part of the key. No event here numbers the rows, so ID_ORDEM
    // must be filled in by whoever adds one, and two procedures of the same product cannot share a
    // position.
    cdsMercProcedimento = detalhe(QStringLiteral("SELECT MP.*, T.NOME AS PROCEDIMENTO FROM EST_MERCADORIA_PROCEDIMENTO MP "
                                                 "LEFT JOIN EST_TIPOPROCEDIMENTO T ON T.CODPROCEDIMENTO = MP.CODPROCEDIMENTO "
                                                 "WHERE MP.ID_MERCADORIA = :ID_MERCADORIA ORDER BY MP.ID_ORDEM"),
                                  QStringLiteral("EST_MERCADORIA_PROCEDIMENTO"),
                                  {QStringLiteral("ID_MERCADORIA"), QStringLiteral("ID_ORDEM")});

    // Registers with a key counter.
    cdsGrupo = registro(QStringLiteral("SELECT * FROM EST_GRUPO ORDER BY NOME"), QStringLiteral("EST_GRUPO"),
                        QStringLiteral("CODGRUPO"), QStringLiteral("CODGRUPO"));
    // The cost centre and the account are marked as required on the fields themselves, so the rule
    // belongs to the dataset and not to one particular window.
    cdsGrupo->adicionaCampo(QStringLiteral("CODCENTROCUSTO"), TipoCampo::Inteiro).setRequired(true);
    cdsGrupo->adicionaCampo(QStringLiteral("CODPLANOCONTA"), TipoCampo::Inteiro).setRequired(true);
    cdsSubGrupo = registro(QStringLiteral("SELECT * FROM EST_SUBGRUPO ORDER BY NOME"), QStringLiteral("EST_SUBGRUPO"),
                           QStringLiteral("CODSUBGRUPO"), QStringLiteral("CODSUBGRUPO"));
    cdsUnidade = registro(QStringLiteral("SELECT * FROM EST_UNIDADE ORDER BY NOME"), QStringLiteral("EST_UNIDADE"),
                          QStringLiteral("CODUNIDADE"), QStringLiteral("CODUNIDADE"));
    cdsLocalizacao = registro(QStringLiteral("SELECT * FROM EST_LOCALIZACAO ORDER BY CODLOCALIZACAO"),
                              QStringLiteral("EST_LOCALIZACAO"), QStringLiteral("CODLOCALIZACAO"),
                              QStringLiteral("CODLOCALIZACAO"));
    cdsTpCodigo = registro(QStringLiteral("SELECT * FROM EST_TIPOCODIGOMERCADORIA ORDER BY CODTIPOCODIGOMERCADORIA"),
                           QStringLiteral("EST_TIPOCODIGOMERCADORIA"), QStringLiteral("CODTIPOCODIGOMERCADORIA"),
                           QStringLiteral("CODTIPOCODIGOMERCADORIA"));
    // This look-up column of cdsCodigo is added here and not with its other fields because it
    // needs cdsTpCodigo, created just above. It finds the row with the same
    // CODTIPOCODIGOMERCADORIA and shows its NOME.
    cdsCodigo->adicionaLookup(QStringLiteral("TIPOCODIGO"), TipoCampo::Texto, cdsTpCodigo, QStringLiteral("CODTIPOCODIGOMERCADORIA"),
                              QStringLiteral("NOME"), QStringLiteral("CODTIPOCODIGOMERCADORIA"))
        .setDisplayLabel(QStringLiteral("Tipo de Código: F10"));
    // The flags show in the register with their meaning, so the user sees what a new type binds.
    cdsTpCodigo->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Tipo de Código"));
    // The titles contain accented letters and are held as plain char text, hence fromUtf8; the
    // column names are pure ASCII, for which QLatin1String is enough.
    for (const auto& [campo, titulo] : {std::pair{"OBRIGATORIO", "Obrigatório em todo produto? (S/N)"},
                                        std::pair{"REPETECONTEUDO", "Código repete entre produtos? (S/N)"},
                                        std::pair{"REPETECODIGO", "Produto tem vários deste tipo? (S/N)"}})
        cdsTpCodigo->adicionaCampo(QLatin1String(campo), TipoCampo::Texto).setDisplayLabel(QString::fromUtf8(titulo));
    cdsTpCodigo->adicionaCampo(QStringLiteral("ORDEM"), TipoCampo::Texto).setVisible(false);
    {
        // registro has already placed the key rule in BeforePost, and assigning a new function
        // replaces it. The old one is therefore saved and called first; without this, new code
        // types would be posted without a key. It is captured by value because the local variable
        // ends with this block.
        auto chave = cdsTpCodigo->BeforePost;
        cdsTpCodigo->BeforePost = [chave](DataSet& ds) {
            chave(ds);
            for (const char* f : {"REPETECODIGO", "REPETECONTEUDO", "OBRIGATORIO"}) normalizaFlag(ds, QLatin1String(f));
        };
    }
    cdsFabricante = registro(QStringLiteral("SELECT * FROM EST_FABRICANTE ORDER BY NOME"), QStringLiteral("EST_FABRICANTE"),
                             QStringLiteral("CODFABRICANTE"), QStringLiteral("CODFABRICANTE"));
    // Must be created before the TIPOPRECO look-up below, which receives this pointer.
    cdsTpPreco = registro(QStringLiteral("SELECT * FROM EST_TIPOPRECO ORDER BY NOME"), QStringLiteral("EST_TIPOPRECO"),
                          QStringLiteral("CODTIPOPRECO"), QStringLiteral("CODTIPOPRECO"));
    // Titles of the register's detail grids (the window chooses the columns).
    cdsPreco->adicionaLookup(QStringLiteral("TIPOPRECO"), TipoCampo::Texto, cdsTpPreco, QStringLiteral("CODTIPOPRECO"),
                             QStringLiteral("NOME"), QStringLiteral("CODTIPOPRECO"))
        .setDisplayLabel(QStringLiteral("Tipo de Preço: F10"));
    cdsPreco->adicionaCampo(QStringLiteral("PRECO"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Preço"));
    cdsPreco->adicionaCampo(QStringLiteral("MARKUP"), TipoCampo::Decimal).setDisplayLabel(QStringLiteral("Markup"));
    cdsCotacao->adicionaCampo(QStringLiteral("LOCALCOTACAO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Local da Cotação"));
    cdsCotacao->adicionaCampo(QStringLiteral("DATA"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Data"));
    cdsCotacao->adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Valor"));
    {
        // adicionaCampo returns a reference to the field, which allows several settings on it.
        // With the format 000000, component 42 is shown as 000042.
        Campo& codigo = cdsMercComponente->adicionaCampo(QStringLiteral("ID_COMPONENTE"), TipoCampo::Inteiro);
        codigo.setDisplayLabel(QStringLiteral("Código"));
        codigo.setDisplayFormat(QStringLiteral("000000"));
        cdsMercComponente->adicionaCampo(QStringLiteral("DESCRICAO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Descrição"));
        Campo& qtd = cdsMercComponente->adicionaCampo(QStringLiteral("QUANTIDADE"), TipoCampo::Decimal);
        qtd.setDisplayLabel(QStringLiteral("Qtidade"));
        // Five decimals are always shown: a quantity of 1.5 appears with the digits 1 and 50000 on
        // either side of the decimal mark.
        qtd.setDisplayFormat(QStringLiteral("#0.00000"));
        cdsMercComponente->adicionaCampo(QStringLiteral("PRECOCUSTO"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Pr.Unit.Custo"));
        cdsMercComponente->adicionaCampo(QStringLiteral("CUSTOTOTAL"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Pr.Total Custo"));
        cdsMercComponente->adicionaCampo(QStringLiteral("PRECOVENDA"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Pr.Unit.Venda"));
        cdsMercComponente->adicionaCampo(QStringLiteral("VENDATOTAL"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Pr.Total Venda"));
    }
    cdsMercProcedimento->adicionaCampo(QStringLiteral("ID_ORDEM"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Ordem"));
    cdsMercProcedimento->adicionaCampo(QStringLiteral("PROCEDIMENTO"), TipoCampo::Texto)
        .setDisplayLabel(QStringLiteral("Descrição do Procedimento"));
    cdsMercProcedimento->adicionaCampo(QStringLiteral("AGENDAR_AUTOMATICO"), TipoCampo::Texto)
        .setDisplayLabel(QStringLiteral("Agendar Automático?"));
    cdsGrade = registro(QStringLiteral("SELECT * FROM EST_GRADE ORDER BY NOME"), QStringLiteral("EST_GRADE"),
                        QStringLiteral("CODGRADE"), QStringLiteral("CODGRADE"));
    // The register gives the name of a grade under the column GRADE as well, the alias that the
    // joined queries in this module use for it. Grids and code can then use one column name for
    // all of them. Being calculated, it is not a column of EST_GRADE.
    cdsGrade->adicionaCalculado(QStringLiteral("GRADE"), TipoCampo::Texto, 10);
    cdsGrade->OnCalcFields = [](DataSet& ds) {
        ds.FieldByName(QStringLiteral("GRADE")).SetValue(ds.FieldByName(QStringLiteral("NOME")).Value());
    };
    cdsLocalCotacao = registro(QStringLiteral("SELECT * FROM EST_LOCALCOTACAO ORDER BY NOME"),
                               QStringLiteral("EST_LOCALCOTACAO"), QStringLiteral("CODLOCALCOTACAO"),
                               QStringLiteral("CODLOCALCOTACAO"));
    cdsAliquota = registro(QStringLiteral("SELECT * FROM EST_ALIQUOTA ORDER BY NOME"), QStringLiteral("EST_ALIQUOTA"),
                           QStringLiteral("CODALIQUOTA"), QStringLiteral("CODALIQUOTA"));
    cdsTamanho = registro(QStringLiteral("SELECT * FROM EST_TAMANHO ORDER BY NOME"), QStringLiteral("EST_TAMANHO"),
                          QStringLiteral("CODTAMANHO"), QStringLiteral("CODTAMANHO"));
    // registro takes the key column first and the counter second, and here they differ: the column
    // is CODCOR and the counter CODCORMERC. Using the column's name for both would draw numbers
    // from another counter.
    cdsCor = registro(QStringLiteral("SELECT * FROM EST_COR ORDER BY NOME"), QStringLiteral("EST_COR"),
                      QStringLiteral("CODCOR"), QStringLiteral("CODCORMERC"));
    cdsTipoGrade = registro(QStringLiteral("SELECT * FROM EST_TIPOGRADE ORDER BY DESCRICAO"), QStringLiteral("EST_TIPOGRADE"),
                            QStringLiteral("CODTIPOGRADE"), QStringLiteral("CODTIPOGRADE"));
    cdsClassificacao = registro(QStringLiteral("SELECT * FROM EST_CLASSIFICACAO ORDER BY CODCLASSIFICACAOMER"),
                                QStringLiteral("EST_CLASSIFICACAO"), QStringLiteral("CODCLASSIFICACAOMER"),
                                QStringLiteral("CODCLASSIFICACAOMER"));
    {
        // The key rule set by registro is saved and called from the new event, as for the code
        // types. ATIVO is set to "S" on each insertion whatever the row holds, so making a
        // classification inactive takes a later edit.
        auto chave = cdsClassificacao->BeforePost;
        cdsClassificacao->BeforePost = [chave](DataSet& ds) {
            const bool nova = ds.State() == DataSet::Estado::Insercao;
            chave(ds);
            if (nova) ds.FieldByName(QStringLiteral("ATIVO")).SetValue(QStringLiteral("S"));
        };
    }
    // An empty table is filled with the standard classifications when it is first opened. The flag
    // keeps an opening that happens while the rows are being added from starting the seeding a
    // second time.
    cdsClassificacao->AfterOpen = [this](DataSet& ds) {
        if (ds.IsEmpty() && !m_semeando) semeiaClassificacoes();
    };
    // Here too the column and the counter have different names: CODCLASSIFICACAO1 is numbered from
    // CODCLASSIFICACAOMER1. The second classification follows the same pattern.
    cdsClas1 = registro(QStringLiteral("SELECT * FROM EST_CLASSIFICACAO1 ORDER BY NOME"), QStringLiteral("EST_CLASSIFICACAO1"),
                        QStringLiteral("CODCLASSIFICACAO1"), QStringLiteral("CODCLASSIFICACAOMER1"));
    cdsClas2 = registro(QStringLiteral("SELECT * FROM EST_CLASSIFICACAO2 ORDER BY NOME"), QStringLiteral("EST_CLASSIFICACAO2"),
                        QStringLiteral("CODCLASSIFICACAO2"), QStringLiteral("CODCLASSIFICACAOMER2"));
    cdsTaxa = registro(QStringLiteral("SELECT * FROM EST_TAXA ORDER BY NOME"), QStringLiteral("EST_TAXA"),
                       QStringLiteral("CODTAXA"), QStringLiteral("CODTAXA"));
    cdsTaxa->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Taxa"));
    cdsTaxa->adicionaCampo(QStringLiteral("TAXA"), TipoCampo::Decimal).setDisplayLabel(QStringLiteral("%"));
    cdsTaxa->adicionaCalculado(QStringLiteral("PRECO"), TipoCampo::Moeda, 0, 2).setDisplayLabel(QStringLiteral("Preço"));
    // Shows what the product selected in the search would cost at each rate. The price is taken
    // from the row current in cdsBuscaMerc at the moment of calculation; with the search closed or
    // empty there is no price to start from, and PRECO is left unset.
    cdsTaxa->OnCalcFields = [this](DataSet& ds) {
        if (!cdsBuscaMerc->Active() || cdsBuscaMerc->IsEmpty()) return;
        const Currency preco = cdsBuscaMerc->FieldByName(QStringLiteral("PRECOVENDA")).AsCurrency();
        const double taxa = ds.FieldByName(QStringLiteral("TAXA")).AsFloat();   // a rate
        // A rate of 0 passes the price through untouched. For other rates the rounding mode is
        // stated explicitly: a tie goes away from zero, as in the price calculated for the search
        // list.
        ds.FieldByName(QStringLiteral("PRECO")).SetAsCurrency(taxa == 0 ? preco : PrecoComTaxa(preco, taxa, Desempate::LongeDoZero));
    };
    cdsMarkup = registro(QStringLiteral("SELECT * FROM EST_MARKUP ORDER BY CODMARKUP"), QStringLiteral("EST_MARKUP"),
                         QStringLiteral("CODMARKUP"), QStringLiteral("CODMARKUP"));
    cdsOutlet = registro(QStringLiteral("SELECT * FROM EST_OUTLET ORDER BY DESCRICAO"), QStringLiteral("EST_OUTLET"),
                         QStringLiteral("CODOUTLET"), QStringLiteral("CODOUTLET"));
    cdsTipoProc = registro(QStringLiteral("SELECT * FROM EST_TIPOPROCEDIMENTO ORDER BY NOME"),
                           QStringLiteral("EST_TIPOPROCEDIMENTO"), QStringLiteral("CODPROCEDIMENTO"),
                           QStringLiteral("CODPROCEDIMENTO"));
    // The same table as the detail cdsMercComponente, but read by the component row's own key and
    // with no link to the product master. It is built by registro, so it does not take on the
    // pending write mode of the details.
    cdsMercComp = registro(QStringLiteral("SELECT * FROM EST_MERCADORIA_COMPONENTE WHERE CODCOMPONENTE = :ID"),
                           QStringLiteral("EST_MERCADORIA_COMPONENTE"), QStringLiteral("CODCOMPONENTE"),
                           QStringLiteral("CODCOMPONENTE"));
    // The photos are not a detail of cdsMercadoria: the product is given through the
    // pID_MERCADORIA parameter, which the caller must set before opening.
    cdsEST_MERCADORIA_FOTOS = registro(
        QStringLiteral("SELECT * FROM EST_MERCADORIA_FOTOS WHERE ID_MERCADORIA = :pID_MERCADORIA ORDER BY ID_MERCADORIA_FOTOS"),
        QStringLiteral("EST_MERCADORIA_FOTOS"), QStringLiteral("ID_MERCADORIA_FOTOS"), QStringLiteral("ID_MERCADORIA_FOTOS"));

    cdsCFOP = registro(QStringLiteral("SELECT * FROM ENS_CFOP ORDER BY CFOP"), QStringLiteral("ENS_CFOP"), QStringLiteral("CODCFOP"),
                       QStringLiteral("CODCFOP"));
    cdsCFOP->adicionaCampo(QStringLiteral("CFOP"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("CFOP"));
    cdsCFOP->adicionaCampo(QStringLiteral("NATUREZA"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Natureza da Operação"));
    {
        auto chave = cdsCFOP->BeforePost;
        // Replaces the event set by registro, so the saved key rule is called at the end. Coming
        // last, it takes a number from the counter only when the code has passed the check.
        cdsCFOP->BeforePost = [chave](DataSet& ds) {
            Campo& cfop = ds.FieldByName(QStringLiteral("CFOP"));
            const QString digitos = SoNumeros(cfop.AsString());
            // A code that is filled in must have exactly 4 digits and begin with 1, 2, 3, 5, 6, 7
            // or 9. "5.102" is reduced to 5102 and passes; "510" fails on length and "4102" on its
            // first digit. The length is tested first, so at(0) is not reached with an empty text.
            if (!cfop.AsString().trimmed().isEmpty() && (digitos.size() != 4 || !QStringLiteral("1235679").contains(digitos.at(0))))
            {
                Dialogos::MostraAviso(QStringLiteral("CFOP inválido! Informe os 4 dígitos do código fiscal (ex.: 5102)."));
                Abort();
            }
            // The digits alone are stored, so the same code typed with or without a dot gives the
            // same value. A blank field is left as it is.
            if (!cfop.AsString().trimmed().isEmpty()) cfop.SetValue(digitos);
            chave(ds);
        };
    }

    // Registers without a key rule.
    cdsCST = cria(QStringLiteral("SELECT * FROM EST_CST ORDER BY CODCST"));
    cdsCST->setObjectName(QStringLiteral("cdsCST"));   // its register grid shows the CST configuration
    cdsCST->adicionaCampo(QStringLiteral("CODCST"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("CST"));
    cdsCST->adicionaCampo(QStringLiteral("DESCRICAO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Descrição"));
    cdsCST->adicionaCampo(QStringLiteral("BASEICMS"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Base ICMS?"));
    for (const auto& [campo, titulo] : {std::pair{"CFOP_ENTRADA_DENTRO", "CFOP Entrada Dentro"}, std::pair{"CFOP_ENTRADA_FORA", "CFOP Entrada Fora"},
                                        std::pair{"CFOP_SAIDA_DENTRO", "CFOP Saída Dentro"}, std::pair{"CFOP_SAIDA_FORA", "CFOP Saída Fora"}})
        cdsCST->adicionaCampo(QLatin1String(campo), TipoCampo::Inteiro).setDisplayLabel(QString::fromUtf8(titulo));
    cdsPIS = cria(QStringLiteral("SELECT * FROM EST_PIS ORDER BY CODPIS"));
    cdsCofins = cria(QStringLiteral("SELECT * FROM EST_COFINS ORDER BY CODCOFINS"));
    cdsIPI = cria(QStringLiteral("SELECT * FROM EST_IPI ORDER BY CODIPI"));
    cdsSimples = cria(QStringLiteral("SELECT * FROM EST_SIMPLES ORDER BY MES_ANO"));
    // The column stands for a month, so any day is moved to the first: 17 March becomes 1 March of
    // the same year. Every date of a month then leads to a single value, which comparisons and the
    // ordering by MES_ANO rely on. An empty date stays empty.
    cdsSimples->BeforePost = [](DataSet& ds) {
        Campo& mes = ds.FieldByName(QStringLiteral("MES_ANO"));
        if (!mes.IsNull()) mes.SetAsDate(QDate(mes.AsDate().year(), mes.AsDate().month(), 1));
    };
    cdsOutletEsp = cria(QStringLiteral("SELECT * FROM EST_OUTLET_ESPECIE WHERE CODOUTLET = :CODOUTLET ORDER BY CODESPECIE"));
    // The species are tied to an outlet by a parameter and not by a master link, so a new row has
    // to be given its outlet here. It takes the current row of cdsOutlet; if that set is closed or
    // empty, CODOUTLET keeps whatever the row already has.
    cdsOutletEsp->BeforePost = [this](DataSet& ds) {
        if (ds.State() == DataSet::Estado::Insercao && cdsOutlet->Active() && !cdsOutlet->IsEmpty())
            ds.FieldByName(QStringLiteral("CODOUTLET")).SetValue(cdsOutlet->FieldByName(QStringLiteral("CODOUTLET")).Value());
    };
    // The grade name and the description are joined for display; the table and the two key columns
    // named at the end are what updates refer to. A label row stays in the list even if its grade
    // or product is not found.
    cdsEtiqueta = cria(QStringLiteral("SELECT E.*, G.NOME AS GRADE, M.DESCRICAO FROM EST_ETIQUETAMERCADORIA E "
                                      "LEFT JOIN EST_GRADE G ON G.CODGRADE = E.CODGRADE "
                                      "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = E.ID_MERCADORIA "
                                      "ORDER BY E.ID_MERCADORIA, E.CODGRADE"),
                       QStringLiteral("EST_ETIQUETAMERCADORIA"), {QStringLiteral("ID_MERCADORIA"), QStringLiteral("CODGRADE")});
    cdsEtiqueta->adicionaCalculado(QStringLiteral("REFERENCIA1"), TipoCampo::Texto, 20);
    cdsEtiqueta->adicionaCalculado(QStringLiteral("REFERENCIA2"), TipoCampo::Texto, 30);
    cdsEtiqueta->adicionaCalculado(QStringLiteral("FABRICANTE"), TipoCampo::Texto, 30);
    // The label references depend on how the business codes its grades (read when the batch opens).
    cdsEtiqueta->AfterOpen = [this](DataSet& ds) {
        // The rows may already have been calculated with the previous settings when this event
        // runs. The new settings are stored before Refresh so that the recalculation sees them,
        // and the comparison above ends the matter if the refresh leads back here.
        const ConfiguracaoEtiqueta c = ConfiguracaoEtiqueta::le();
        if (c == m_etiqueta) return;
        m_etiqueta = c;   // the rows are computed again with the settings now known
        ds.Refresh();
    };
    cdsEtiqueta->OnCalcFields = [this](DataSet& ds) {
        // Tag 99 on this dataset suspends the calculation. Otherwise each calculated row runs a
        // query through CodigoDoTipo, which adds up over a long batch.
        if (ds.Tag == 99) return;
        const int id = int(ds.FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
        const int grade = int(ds.FieldByName(QStringLiteral("CODGRADE")).AsInteger());
        // The name is joined into the reference text, where blanks around it would become part of
        // the printed code.
        const QString nomeGrade = ds.FieldByName(QStringLiteral("GRADE")).AsString().trimmed();
        const QStringList refs = ReferenciasEtiqueta(m_etiqueta, id, grade, nomeGrade);
        ds.FieldByName(QStringLiteral("REFERENCIA1")).SetValue(refs.value(0));
        ds.FieldByName(QStringLiteral("REFERENCIA2")).SetValue(refs.value(1));
        // Despite its name, this column does not read EST_FABRICANTE: it holds the product's code
        // of the type set in ES_COD_PADRAO, or an empty text if the product has none.
        ds.FieldByName(QStringLiteral("FABRICANTE")).SetValue(CodigoDoTipo(id, m_etiqueta.tipoPadrao));
    };
    cdsMercProc = cria(QStringLiteral("SELECT * FROM EST_MERCADORIA_PROCEDIMENTO WHERE ID_MERCADORIA = :ID ORDER BY ID_ORDEM"));

    // Look-ups.
    cdsBuscaMerc = cria(SQLBuscaMercadoria() + QStringLiteral(" WHERE CODIGO < 0 "));
    // The query above begins with a filter on negative codes, which gives the columns without
    // asking for any product. Real searches can return many rows, and the packet size sets how
    // many are fetched at a time.
    cdsBuscaMerc->setPacketRecords(LinhasPorPacoteBuscaMercadoria);
    cdsBuscaMerc->adicionaCalculado(QStringLiteral("PRECOF62"), TipoCampo::Moeda, 0, 2);
    cdsBuscaMerc->OnCalcFields = [this](DataSet& ds) {
        // PRECOF62 starts as the PRECOF6 of the view and is replaced by the sale price with the
        // standard rate when three things hold: the rate is above 0, the sale price is above 0 and
        // VE_TAXA_AVULSA is on. The parameter is tested last, so it is looked up only for rows
        // that could use it.
        Currency preco = ds.FieldByName(QStringLiteral("PRECOF6")).AsCurrency();
        const Currency venda = ds.FieldByName(QStringLiteral("PRECOVENDA")).AsCurrency();
        if (TaxaPadrao > 0 && venda > Currency() && PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado())
            preco = PrecoComTaxa(venda, TaxaPadrao, Desempate::LongeDoZero);   // shown, not computed: as the picture rounds
        ds.FieldByName(QStringLiteral("PRECOF62")).SetAsCurrency(preco);
    };
    // A choice taken from the search list empties it again when ES_VEREST_VAZIO is on.
    RegistraListaEsvaziada(cdsBuscaMerc, QStringLiteral("ES_VEREST_VAZIO"), [] { EsvaziaBuscaMercadoria(); });
    // The same negative filter as in the product search: the set can be opened for its columns
    // before any real filter has been given.
    cdsCodigoPadrao = cria(QStringLiteral("SELECT * FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO < 0"));
    // The invoice reference of each product, when the business prints another code type on invoices.
    cdsCodigoPadrao->adicionaCalculado(QStringLiteral("REFERENCIA"), TipoCampo::Texto, 30);
    cdsCodigoPadrao->AfterOpen = [this](DataSet& ds) {
        const int nf = TipoParametro(QStringLiteral("ES_COD_PADRAO_NF"));
        // The invoice type counts when it is set and differs from the standard one. With standard
        // 1 and invoice 4 the result is 4; with both at 4, or with no invoice type, it is 0, which
        // means that no separate reference is shown.
        const int tipo = nf > 0 && nf != TipoParametro(QStringLiteral("ES_COD_PADRAO")) ? nf : 0;
        // The comparison stops the cycle: Refresh can bring control back to this event, and by
        // then the stored type already matches.
        if (tipo == m_tipoReferencia) return;
        m_tipoReferencia = tipo;   // the rows are computed again with the type now known
        ds.Refresh();
    };
    cdsCodigoPadrao->OnCalcFields = [this](DataSet& ds) {
        // With no separate invoice type the column stays empty and the query per row is avoided.
        if (m_tipoReferencia <= 0) return;
        ds.FieldByName(QStringLiteral("REFERENCIA"))
            .SetValue(CodigoDoTipo(int(ds.FieldByName(QStringLiteral("CODIGO")).AsInteger()), m_tipoReferencia));
    };
    // A grade counts as active when ATIVO is 'S', NULL or empty, so rows that were never given a
    // value are still offered. Unlike the product's grade detail, the inner joins leave out rows
    // whose grade or product is not found.
    cdsMerGrade = cria(QStringLiteral("SELECT MG.ID_MERCADORIA, MG.CODGRADE, MG.SALDO, G.NOME AS GRADE, M.DESCRICAO "
                                      "FROM EST_MERCADORIAGRADE MG JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                      "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = MG.ID_MERCADORIA "
                                      "WHERE MG.ID_MERCADORIA = :ID AND (G.ATIVO = 'S' OR G.ATIVO IS NULL OR G.ATIVO = '') "
                                      "ORDER BY G.NOME"),
                       QStringLiteral("EST_MERCADORIAGRADE"), {QStringLiteral("ID_MERCADORIA"), QStringLiteral("CODGRADE")});
    for (const char* chave : {"ID_MERCADORIA", "CODGRADE", "DESCRICAO"})
        cdsMerGrade->adicionaCampo(QLatin1String(chave), TipoCampo::Texto).setVisible(false);
    cdsMerGrade->adicionaCampo(QStringLiteral("GRADE"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Grade"));
    cdsMerGrade->adicionaCampo(QStringLiteral("SALDO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Saldo"));
    // Created before the TIPO look-up below, which reads the condition's name from it. Only the
    // two columns that look-up needs are selected.
    cdsCondicaoPagamento = cria(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO ORDER BY NOME"));
    // A price row is kept per payment condition and price type: with ES_TIPO_PRC_PROMO 1 the
    // register's price grid names the condition (TIPO), otherwise the price type (TIPOPRECO).
    cdsPreco->adicionaLookup(QStringLiteral("TIPO"), TipoCampo::Texto, cdsCondicaoPagamento, QStringLiteral("CODCONDICAOPAGAMENTO"),
                             QStringLiteral("NOME"), QStringLiteral("CODCONDICAOPAGAMENTO"))
        .setDisplayLabel(QStringLiteral("Tipo de Preço: F10"));
    cdsLocMerc = cria(QStringLiteral("SELECT L.NOME, L.ABREVIACAO, ML.VALOR FROM EST_MERC_LOCALIZACAO ML "
                                     "JOIN EST_LOCALIZACAO L ON L.CODLOCALIZACAO = ML.CODLOCALIZACAO "
                                     "WHERE ML.ID_MERCADORIA = :ID ORDER BY ML.CODLOCALIZACAO"));
    cdsLocMerc->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Localização"));
    cdsLocMerc->adicionaCampo(QStringLiteral("ABREVIACAO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Abreviação"));
    cdsLocMerc->adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Valor"));
    // Built without connection or SQL: it holds nothing but the fields added here, pairs of first
    // and last values for the id, the code and the description. Since it does not pass through
    // cria, it has no table and no write settings.
    cdsMerc = new DataSet(this);
    for (const char* c : {"ID_INICIAL", "ID_FINAL"}) cdsMerc->adicionaCampo(QLatin1String(c), TipoCampo::Inteiro);
    for (const char* c : {"CP_INICIAL", "CP_FINAL"}) cdsMerc->adicionaCampo(QLatin1String(c), TipoCampo::Texto, 30);
    for (const char* c : {"DESC_INICIAL", "DESC_FINAL"}) cdsMerc->adicionaCampo(QLatin1String(c), TipoCampo::Texto, 50);
    // Gathers in one row what is needed about a single product, given by :ID. The joins are LEFT
    // joins so that a product without unit, tax row, standard code or classification is still
    // found, with those columns empty; an inner join would make it disappear.
    cdsSelMerc2 = cria(QStringLiteral(
        "SELECT M.ID_MERCADORIA, M.DESCRICAO, M.PRECOCUSTO, M.PRECOVENDA, M.PRECOMEDIO, M.COMPORTAMENTO, U.NOME AS UNIDADE, "
        "U.FRACIONADO, M.CODCLASSIFICACAO, M.CODCLASSIFICACAO1, M.CODCLASSIFICACAO2, M.CODSUBGRUPO, M.IPI, M.CODALIQUOTA, "
        "P.CODIGO_PADRAO, P.PREFIXO, P.SUFIXO, M.SALDO, M.MAXCONSIGNACAO, M.MVA_ST, M.MARKUP, M.CODOUTLET, M.APLICACAO, "
        "M.DTREMARCACAOCUSTO, A.CFOPFORAESTADO, A.CFOPDENTROESTADO, C.COMPONENTE, C.TIPO, M.CODTIPOGRADE, M.CODCST, "
        "M.CODGRUPO, M.DESCONTO, M.COMISSAO "
        "FROM EST_MERCADORIA M "
        "LEFT JOIN VW_MERCADORIA_CODIGO_PADRAO P ON P.CODIGO = M.ID_MERCADORIA "
        "LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = M.CODUNIDADE "
        "LEFT JOIN EST_ALIQUOTACST A ON A.CODCST = M.CODCST "
        "LEFT JOIN EST_CLASSIFICACAO C ON C.CODCLASSIFICACAOMER = M.CODCLASSIFICACAO "
        "WHERE M.ID_MERCADORIA = :ID"));
}

// The pointer and the hook are cleared only if they belong to this object, so destroying another
// instance does not disconnect the one in use. The datasets were created with this object as their
// parent and are released with it.
TdmEST::~TdmEST()
{
    if (dmEST == this) {
        dmEST = nullptr;
        geImpressao::SomenteSugestaoDeCompra = nullptr;
    }
}

// Callers append their own WHERE to this text, as the constructor does, so it must end right after
// the view's name.
QString TdmEST::SQLBuscaMercadoria() { return QStringLiteral("SELECT  *\n  FROM VW_MERCADORIA_CODIGO_PADRAO"); }

// Common base of nearly all datasets here. The table and the key columns are optional: read-only
// look-ups leave them out, while sets whose query joins several tables name the one to be updated.
// The object belongs to the module, and the refusal policy Mantem is the same for everything built
// this way.
DataSet* TdmEST::cria(const QString& sql, const QString& tabela, const QStringList& chaves)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, this);
    if (!tabela.isEmpty()) ds->setTabelaAtualizacao(tabela);
    if (!chaves.isEmpty()) ds->setCamposChave(chaves);
    ConfiguraGravacao(*ds, RecusaGravacao::Mantem);
    return ds;
}

// Adds the key rule to cria: on insertion, an empty key receives the next number of the counter,
// and a key already filled in is kept. The names are captured by value because the event outlives
// this call. Whoever assigns another BeforePost afterwards must save this one and call it, or new
// rows are left without a key.
DataSet* TdmEST::registro(const QString& sql, const QString& tabela, const QString& chave, const QString& contador)
{
    DataSet* ds = cria(sql, tabela, {chave});
    ds->BeforePost = [chave, contador](DataSet& d) {
        if (d.State() == DataSet::Estado::Insercao && d.FieldByName(chave).IsNull())
            d.FieldByName(chave).SetValue(dmSYS->NovoCodigo(contador));
    };
    return ds;
}

// Ties a dataset to the product master, so cdsMercadoria must already exist. The query must
// contain the :ID_MERCADORIA parameter, which takes its value from the current product. The set
// goes into the list that AbreMercadoria walks through with detalhes().
DataSet* TdmEST::detalhe(const QString& sql, const QString& tabela, const QStringList& chaves)
{
    DataSet* ds = cria(sql, tabela, chaves);
    ds->setGravacao(DataSet::Gravacao::Pendente);
    ds->setMestre(cdsMercadoria, {QStringLiteral("ID_MERCADORIA")});
    return ds;
}

// Reopens the product with another filter: the set is closed, receives the new SQL and parameters,
// and is opened again. The filter text must name each parameter with a colon and the map must
// carry the same names without it.
void TdmEST::AbreMercadoria(const QString& linhaWhere, const QVariantMap& valores)
{
    m_linhaWhere = linhaWhere;
    cdsMercadoria->Close();
    cdsMercadoria->setSQL(sqlMercadoria(linhaWhere));
    // Parameters of the previous filter are removed first, so that a name the new SQL no longer
    // contains does not linger with an old value.
    cdsMercadoria->limpaParametros();
    for (auto it = valores.begin(); it != valores.end(); ++it) cdsMercadoria->setParametro(it.key(), it.value());
    cdsMercadoria->Open();
    // The details need an open master to take the product id from, so they come after it. Those
    // already open follow the master through their link, and only the closed ones, as on the first
    // call, are opened here.
    for (DataSet* d : cdsMercadoria->detalhes())
        if (!d->Active()) d->Open();
}

// The id travels as a parameter and not as part of the text. There is no test of STATUS, so a
// product marked as deleted is opened too, and an unknown id gives an empty set without an error.
void TdmEST::AbreMercadoriaPorId(int id)
{
    AbreMercadoria(QStringLiteral("WHERE ID_MERCADORIA = :ID"), {{QStringLiteral("ID"), id}});
}

// Runs before a code row is posted. It refuses an empty code, then looks for the same code in
// other rows if the type forbids repetition, and finally fills in the key and the empty prefix and
// suffix. Each refusal shows a message and ends the post through Abort, so nothing after it runs.
void TdmEST::verificaCodigo(DataSet& ds)
{
    Campo& codigo = ds.FieldByName(QStringLiteral("CODIGO"));
    if (codigo.AsString().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Campo \"Código\" Obrigatório."));
        Abort();
    }
    const int tipo = int(ds.FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).AsInteger());
    QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT REPETECONTEUDO, NOME FROM EST_TIPOCODIGOMERCADORIA "
                                                "WHERE CODTIPOCODIGOMERCADORIA = ?"),
                                 {tipo});
    // Only "N" in REPETECONTEUDO forbids repetition; with any other value, or if the type is not
    // found, the code is accepted unchecked. The trim allows for blanks that a fixed-length column
    // adds.
    if (t.next() && t.value(0).toString().trimmed() == QStringLiteral("N")) {
        const QString nomeTipo = t.value(1).toString();
        // One row is enough to prove a conflict, hence FIRST 1. The search covers codes of the
        // same type in all products, this one included, except those in the deletion audit.
        QString sql = QStringLiteral("SELECT FIRST 1 COD.CODMERCADORIA FROM EST_CODIGOMERCADORIA COD "
                                     "WHERE COD.CODIGO = ? AND COD.CODTIPOCODIGOMERCADORIA = ?") +
                      ForaDosExcluidos;
        QVariantList valores{codigo.AsString(), tipo};
        // With this parameter on, prefix and suffix are part of the code: "100" with prefix A and
        // "100" with prefix B can live side by side. With it off, the second is refused.
        if (PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado()) {
            for (const char* nome : {"SUFIXO", "PREFIXO"}) {
                const QString campo = QLatin1String(nome);
                const QString v = ds.FieldByName(campo).AsString();
                if (v.isEmpty()) {
                    // An absent prefix can be stored as an empty text or as NULL, and in SQL a
                    // comparison with '' does not match NULL, so both forms are accepted.
                    sql += QStringLiteral(" AND (COD.%1 = '' OR COD.%1 IS NULL)").arg(campo);
                } else {
                    // The condition and its value are added in the same pass. The question marks
                    // are filled by position, so the order of the list must follow the order of
                    // the text.
                    sql += QStringLiteral(" AND COD.%1 = ?").arg(campo);
                    valores << v;
                }
            }
        }
        const Campo& chave = ds.FieldByName(QStringLiteral("CODMERCADORIA"));
        // When an existing row is edited it would find itself and be refused as its own duplicate,
        // so its key is excluded. A new row has no key yet and nothing to exclude.
        if (!chave.IsNull()) {
            sql += QStringLiteral(" AND COD.CODMERCADORIA <> ?");
            valores << chave.AsInteger();
        }
        if (dmSYS->Executa(sql, valores).next()) {
            Dialogos::Mensagem(QStringLiteral("Código \"") + codigo.AsString() + QStringLiteral("\" já existente!\r\r") +
                               QStringLiteral("No cadastro de Tipos de Códigos de Mercadoria\r") + QStringLiteral("o tipo \"") +
                               nomeTipo + QStringLiteral("\" está configurado\r") +
                               QStringLiteral("para não permitir repetição de seu Valor."));
            Abort();
        }
    }
    // The number is taken after the checks, so a refused code does not use one up.
    if (ds.State() == DataSet::Estado::Insercao && ds.FieldByName(QStringLiteral("CODMERCADORIA")).IsNull())
        ds.FieldByName(QStringLiteral("CODMERCADORIA")).SetValue(dmSYS->NovoCodigo(QStringLiteral("CODMERCADORIA")));
    // Missing parts are stored as an empty text. The value is built from "" on purpose: in Qt a
    // default QString() is null and would be written as NULL again.
    for (const char* nome : {"PREFIXO", "SUFIXO"}) {
        Campo& c = ds.FieldByName(QLatin1String(nome));
        if (c.IsNull()) c.SetValue(QString(QLatin1String("")));
    }
}

// Adds the standard classifications through the dataset itself, so the BeforePost event gives each
// one its key and marks it as active. The keys follow the order of the table below.
void TdmEST::semeiaClassificacoes()
{
    struct Semente {
        const char* descricao;
        const char* tipo;
        const char* componente;
    };
    // The texts are UTF-8 char literals with accents, so they are read with fromUtf8 when stored.
    static const Semente sementes[] = {
        {"PRODUTO TERCEIRO PARA REVENDA", "V", "N"}, {"FABRICAÇÃO PRÓPRIA PARA REVENDA", "V", "S"},
        {"KIT PARA REVENDA", "V", "S"},              {"MATÉRIA PRIMA", "P", "N"},
        {"MATERIAL DE CONSUMO NA VENDA", "C", "N"},  {"MATERIAL DE CONSUMO INTERNO", "C", "N"},
        {"ALMOXARIFADO", "A", "N"},
    };
    m_semeando = true;
    for (const Semente& s : sementes) {
        cdsClassificacao->Append();
        cdsClassificacao->FieldByName(QStringLiteral("DESCRICAO")).SetValue(QString::fromUtf8(s.descricao));
        cdsClassificacao->FieldByName(QStringLiteral("TIPO")).SetValue(QString::fromUtf8(s.tipo));
        cdsClassificacao->FieldByName(QStringLiteral("COMPONENTE")).SetValue(QString::fromUtf8(s.componente));
        cdsClassificacao->Post();
    }
    m_semeando = false;
    // After the last Append the cursor stands on the final row; whoever opened the set expects to
    // begin at the first.
    cdsClassificacao->First();
}

// Reads all settings that affect label references in one go, so they can be compared as a whole
// with those used for the rows already calculated. A standard type that is not a number becomes 0
// through TipoParametro.
TdmEST::ConfiguracaoEtiqueta TdmEST::ConfiguracaoEtiqueta::le()
{
    ConfiguracaoEtiqueta c;
    c.trabalhaGrade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    c.gradeAlfa = PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado();
    c.mascaraGrade = PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto();
    c.tipoPadrao = TipoParametro(QStringLiteral("ES_COD_PADRAO"));
    return c;
}

// Returns two references in every case. For product 42, grade 7 named "P": without grades both are
// 00042. With grades the first is 00042-007 and the second depends on the settings: 000042P for
// alphabetic grades, 00042-007 P when the mask lacks "-aaa", and otherwise the id, a hyphen and
// the name.
QStringList ReferenciasEtiqueta(const TdmEST::ConfiguracaoEtiqueta& c, int id, int grade, const QString& nomeGrade)
{
    // The width is a minimum: 42 in 5 digits gives 00042, but 123456 stays whole, so a large id
    // lengthens the reference and is not cut.
    auto zeros = [](qint64 n, int digitos) { return QStringLiteral("%1").arg(n, digitos, 10, QLatin1Char('0')); };
    if (!c.trabalhaGrade) return {zeros(id, 5), zeros(id, 5)};
    const QString ref1 = zeros(id, 5) + QLatin1Char('-') + zeros(grade, 3);
    if (c.gradeAlfa) return {ref1, zeros(id, 6) + nomeGrade};
    if (!c.mascaraGrade.contains(QStringLiteral("-aaa"))) return {ref1, ref1 + QLatin1Char(' ') + nomeGrade};
    // The number of characters before the mask's first hyphen sets the width of the id, up to 6.
    // The mask 9999-aaa gives 4 and thus 0042-P; a mask that begins with the hyphen gives 0, which
    // the next line raises to 1, for 42-P. The hyphen is sure to exist because "-aaa" was found
    // above.
    const int digitos = std::min(6, int(c.mascaraGrade.indexOf(QLatin1Char('-'))));
    return {ref1, zeros(id, std::max(digitos, 1)) + QLatin1Char('-') + nomeGrade};
}

// Adds up the cost and the sale value of the direct components of a product. Two parts at 3.50 and
// one at 4.00 give a sale total of 11.00. The cost is returned as a double, while the sale total
// is kept as exact money.
TdmEST::TotaisComposicao TdmEST::qryCusto(int idMercadoria) const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(" CUSTO_VEZES("C.QUANTIDADE", "M.PRECOCUSTO") "), "
                                                "SUM(M.PRECOVENDA * C.QUANTIDADE) "
                                                "FROM EST_MERCADORIA_COMPONENTE C "
                                                "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = C.ID_COMPONENTE "
                                                "WHERE C.ID_MERCADORIA = ?"),
                                 {idMercadoria});
    TotaisComposicao t;
    // An aggregate query returns a row even when nothing was found, with NULL sums. The cost of a
    // product without components is then 0, as a null value converts to 0.
    if (q.next()) {
        t.custo = q.value(0).toDouble();
        t.venda = MoedaExataDe(q.value(1));   // 7 decimals, every one kept
    }
    return t;
}

// A product may have several codes of one type; the ordering makes the one with the lowest key
// win, so repeated calls give the same answer. The result is an empty text if there is none.
QString TdmEST::CodigoDoTipo(int idMercadoria, int tipoCodigo) const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODIGO FROM EST_CODIGOMERCADORIA "
                                                "WHERE ID_MERCADORIA = ? AND CODTIPOCODIGOMERCADORIA = ? ORDER BY CODMERCADORIA"),
                                 {idMercadoria, tipoCodigo});
    return q.next() ? q.value(0).toString() : QString();
}

// Looks the code up under the type configured in VE_CODIGO_BARRA, so the same text registered
// under another type is not found. Returns 0 when no active product has it.
int TdmEST::qryBarra(const QString& codigo) const
{
    return MercadoriaPorCodigoDoTipo(TipoParametro(QStringLiteral("VE_CODIGO_BARRA")), codigo);
}

namespace {

// As long as a product code can be (EST_CODIGOMERCADORIA.CODIGO): a longer text is no code.
constexpr qsizetype MaiorCodigo = 30;

// The product a look-up by code gives (its one row: the lowest id found, or null); 0 when none.
// Read once per scanned item: the statement is kept prepared (TdmSYS::ConsultaUnica). MIN of
// "+ 0": the few rows the code's index finds, not the products' index walked in order until one
// of them comes.
int mercadoriaDoCodigo(const QString& condicoes, const QVariantList& valores, const QString& codigo)
{
    // Answers 0 without going to the database when the text is empty or longer than 30 characters,
    // since no stored code could match it.
    if (codigo.isEmpty() || codigo.size() > MaiorCodigo) return 0;
    // If products 8 and 15 share a code, the answer is 8. With no match MIN gives NULL, which
    // toInt turns into 0. The conditions are joined to the SQL as text, so callers pass fixed text
    // and send what the user typed through the values, in the order of the question marks.
    return dmSYS
        ->ConsultaUnica(QStringLiteral("SELECT MIN(CM.ID_MERCADORIA + 0) FROM EST_CODIGOMERCADORIA CM "
                                       "JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = CM.ID_MERCADORIA WHERE ") +
                            condicoes,
                        valores)
        .value(0)
        .toInt();
}

} // namespace

// Leaves out deleted and inactive products. The IS NULL tests are needed because a comparison with
// NULL is not true in SQL: without them, a product that never had a status or an active flag would
// be missed.
int TdmEST::MercadoriaPorCodigoDoTipo(int tipo, const QString& codigo)
{
    return mercadoriaDoCodigo(QStringLiteral("CM.CODTIPOCODIGOMERCADORIA = ? AND CM.CODIGO = ? "
                                             "AND (E.STATUS <> 'E' OR E.STATUS IS NULL) AND (E.ATIVO IS NULL OR E.ATIVO = 1)"),
                              {tipo, codigo}, codigo);
}

// Searches all code types and tests ATIVO, with NULL counting as active. STATUS is not tested
// here, unlike in the search by type, so the two can give different answers for the same code.
int TdmEST::MercadoriaAtivaPorQualquerCodigo(const QString& codigo)
{
    return mercadoriaDoCodigo(QStringLiteral("CM.CODIGO = ? AND COALESCE(E.ATIVO, 1) = 1"), {codigo}, codigo);
}

// Reads a parameter that holds a code type. A value that is not a number counts as 0, the same as
// no type, so a badly filled parameter does not interrupt the caller; other exceptions pass
// through.
int TdmEST::TipoParametro(const QString& chave)
{
    try {
        return PegaParametro(chave).Inteiro(0);
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

namespace {
// The balance procedures run in a short read-committed transaction of their own, which waits for
// a balance another workstation is writing and then counts its lines; inside a transaction the
// caller holds they run in it (its own uncommitted lines count).
void executaSaldo(const QString& sql, int id)
{
    // Run inside the caller's transaction, the recomputed balance shares its fate: if the caller
    // rolls back, the balance goes back with the lines it counted.
    if (Transacao::ativa(dmSYS->SQLConn))
        dmSYS->Executa(sql, {id});
    else
        dmSYS->ExecutaProcedimento(sql, {id});
}
} // namespace

// This and the next two differ only in the procedure they run; the product id is bound as a
// parameter, and executaSaldo decides in which transaction the work is done.
void TdmEST::procReprocessaSaldo(int id) { executaSaldo(QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE(?)"), id); }
void TdmEST::procReprocessaGrade(int id) { executaSaldo(QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE_GRADE(?)"), id); }
void TdmEST::procReprocessaGradeUnica(int id)
{
    executaSaldo(QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE_GRADEUNICA(?)"), id);
}

// Takes no product id, so it cannot go through executaSaldo and repeats the same choice: the
// caller's transaction if one is active, otherwise the procedure's own.
void TdmEST::procReprocessaTudoGradeUnica()
{
    const QString sql = QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE_TUDO_UNICA");
    if (Transacao::ativa(dmSYS->SQLConn))
        dmSYS->Executa(sql);
    else
        dmSYS->ExecutaProcedimento(sql);
}

// Any line in ENS_ITENSMOVIMENTO counts, whatever the kind or state of the movement. COUNT gives 0
// and not NULL when there are none, so the test needs no special case.
bool MercadoriaTemMovimento(int idMercadoria)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(ID_MERCADORIA) AS TOTAL  FROM ENS_ITENSMOVIMENTO "
                                                "WHERE ID_MERCADORIA = ?"),
                                 {idMercadoria});
    return q.next() && q.value(0).toInt() > 0;
}
