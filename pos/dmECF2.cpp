/*
 * Defines the data sets behind the point-of-sale windows and opens them for a given sale, customer
 * or plan. The constructor only sets up the statements on the dmSYS connection; the Abre methods
 * later bind the keys and read the rows. Reopening follows one order, which is close, set the
 * parameters, open. AcrescentaItem is the exception, adding a single row to the item list that
 * AbreItens has loaded. The module registers itself in the global dmECF2 pointer and withdraws on
 * destruction.
 */
#include "pos/dmECF2.h"

#include "framework/dmSYS.h"

namespace Ecf {

// Null until a module has been constructed and again after the registered one is destroyed.
TdmECF2* dmECF2 = nullptr;

namespace {

// Uses dmSYS at once, so the system module must exist before this one is built. The data set gets
// dono as its parent object.
DataSet* novo(QObject* dono, const char* nome, const QString& sql)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, dono);
    ds->setObjectName(QLatin1String(nome));
    return ds;
}

// The sale's lines with what the item grid shows; every line is listed, also one whose product
// or rate row is missing (it counts in the total).
const QString SelecaoItens = QStringLiteral(
    "SELECT I.ID_ITENSMOVIMENTO, I.ID_MERCADORIA, M.DESCRICAO, I.CODALIQUOTA, A.ALIQUOTA, I.DESCONTO, "
    "I.VALORMERCADORIA, I.VALORTOTAL, I.DTMOVIMENTO, I.DTLANCAMENTO, I.QUANTIDADE "
    "FROM ENS_ITENSMOVIMENTO I "
    "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
    "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA ");

// Closing first makes the next open run the statement with the new value instead of keeping the
// rows of the previous key.
void reabre(DataSet* ds, const QString& parametro, const QVariant& valor)
{
    ds->Close();
    ds->setParametro(parametro, valor);
    ds->Open();
}

} // namespace

TdmECF2::TdmECF2(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmECF2"));
    // Starts with no statement, so it cannot be opened usefully until a caller supplies one.
    cdsConsultaPadrao = novo(this, "cdsConsultaPadrao", QString());
    // Built on SelecaoItens, as AcrescentaItem is, so that an added row has the same columns as
    // the loaded ones. A change to the column list belongs in that shared text.
    cdsENS_ITENSMOVIMENTO = novo(this, "cdsENS_ITENSMOVIMENTO",
                                 SelecaoItens + QStringLiteral("WHERE I.ID_MOVIMENTO = :PID_MOVIMENTO ORDER BY I.ID_ITENSMOVIMENTO"));
    // Every customer has its row, with or without an address: the document is read also where
    // the address is missing.
    cdsVW_CLIFOR = novo(
        this, "cdsVW_CLIFOR",
        QStringLiteral("SELECT V.ID_CLIFOR, V.CPFCNPJ, V.NOME, V.DDD, V.TELEFONE, V.CEP, V.ENDERECO, V.NUMERORUA, "
                       "V.COMPLEMENTO, V.BAIRRO, C.CODIGO_IBGE, V.CIDADE, V.ESTADO "
                       "FROM VW_CLIFORENDERECO V LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = V.CODCIDADE "
                       "WHERE V.ID_CLIFOR = :PID_CLIFOR"));
    cdsGER_CONDICAOPAGAMENTO =
        novo(this, "cdsGER_CONDICAOPAGAMENTO",
             QStringLiteral("SELECT * FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = :PCODCONDICAOPAGAMENTO"));
    cdsENS_MOVIMENTO =
        novo(this, "cdsENS_MOVIMENTO", QStringLiteral("SELECT * FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = :PID_MOVIMENTO"));
    cdsECF_CONFIGURACAO = novo(this, "cdsECF_CONFIGURACAO", QStringLiteral("SELECT * FROM ECF_CONFIGURACAO"));
    // The left joins keep a sale line even when its product, group, unit, CFOP or rate row is
    // missing. The NCM and CEST codes come from subqueries with MIN rather than joins: a product
    // with two codes of one type would otherwise show its line twice and double its amount in the
    // document. CST and CSOSN are both read from the line's CODCST.
    cdsItensNF = novo(
        this, "cdsItensNF",
        QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.ID_MOVIMENTO, I.ID_MERCADORIA, M.DESCRICAO AS NOMEMERCADORIA, "
                       "M.CODCOFINS, M.CODPIS, M.ESTOQUEMIM, U.NOME AS UNIDADE, F.CFOP, F.NATUREZA, A.NOME, A.ALIQUOTA, "
                       "I.CODCST AS CST, I.CODCST AS CSOSN, I.PERCENTUALIPI, I.VALORIPI, I.DESCONTO, I.QUANTIDADE, "
                       "I.VALORCUSTO, I.VALORMERCADORIA, I.VALORTOTAL, I.DTMOVIMENTO, I.QT_VENDIDA, I.DESCONTOUNITARIO, "
                       "G.NCM AS NCMGRUPO, G.CEST AS CESTGRUPO, "
                       "(SELECT MIN(C.CODIGO) FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = I.ID_MERCADORIA "
                       "AND C.CODTIPOCODIGOMERCADORIA = :CODNCM) AS NCMMERCADORIA, "
                       "(SELECT MIN(C.CODIGO) FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = I.ID_MERCADORIA "
                       "AND C.CODTIPOCODIGOMERCADORIA = :CODCEST) AS CESTMERCADORIA "
                       "FROM ENS_ITENSMOVIMENTO I "
                       "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                       "LEFT JOIN EST_GRUPO G ON G.CODGRUPO = M.CODGRUPO "
                       "LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = M.CODUNIDADE "
                       "LEFT JOIN ENS_CFOP F ON F.CODCFOP = I.CODCFOP "
                       "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA "
                       "WHERE I.ID_MOVIMENTO = :PID_MOVIMENTO ORDER BY I.ID_ITENSMOVIMENTO"));
    // Registered last, once every data set exists. A later instance takes the pointer over.
    dmECF2 = this;
}

TdmECF2::~TdmECF2()
{
    // Clears the pointer only if it still refers to this object, so destroying an older module
    // does not unregister a newer one.
    if (dmECF2 == this) dmECF2 = nullptr;
}

void TdmECF2::AbreItens(int idMovimento) { reabre(cdsENS_ITENSMOVIMENTO, QStringLiteral("PID_MOVIMENTO"), idMovimento); }
void TdmECF2::AcrescentaItem(int idItem)
{
    // Appends the row by its own id, without checking which sale it belongs to: the caller must
    // pass a line of the sale now open in the list.
    cdsENS_ITENSMOVIMENTO->AcrescentaLidas(SelecaoItens + QStringLiteral("WHERE I.ID_ITENSMOVIMENTO = ?"), {idItem});
}

void TdmECF2::AbreCliente(int idCliFor) { reabre(cdsVW_CLIFOR, QStringLiteral("PID_CLIFOR"), idCliFor); }
void TdmECF2::AbrePlano(int codCondicao)
{
    reabre(cdsGER_CONDICAOPAGAMENTO, QStringLiteral("PCODCONDICAOPAGAMENTO"), codCondicao);
}
void TdmECF2::AbreMovimento(int idMovimento) { reabre(cdsENS_MOVIMENTO, QStringLiteral("PID_MOVIMENTO"), idMovimento); }

void TdmECF2::AbreConfiguracao()
{
    cdsECF_CONFIGURACAO->Close();
    cdsECF_CONFIGURACAO->Open();
}

// The two code types choose which product codes fill NCMMERCADORIA and CESTMERCADORIA; a type with
// no matching code leaves its column NULL and the line still appears. The three parameters have to
// be set before the open, as the statement uses them all.
void TdmECF2::AbreItensNF(int idMovimento, int codTipoNcm, int codTipoCest)
{
    cdsItensNF->Close();
    cdsItensNF->setParametro(QStringLiteral("PID_MOVIMENTO"), idMovimento);
    cdsItensNF->setParametro(QStringLiteral("CODNCM"), codTipoNcm);
    cdsItensNF->setParametro(QStringLiteral("CODCEST"), codTipoCest);
    cdsItensNF->Open();
}

} // namespace Ecf
