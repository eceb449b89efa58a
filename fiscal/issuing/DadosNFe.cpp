/*
 * Gathers the sources of one fiscal document into a single DadosNFe, reading the database row by
 * row and copying columns into plain structs. CarregaDadosNFe drives it: emitter first, then the
 * note header, the movement shown, the state's rates, the parameters, the items, the carrier with
 * its volumes, and the instalments. Later steps depend on earlier ones: the rates need the
 * header's state, the items need the code types from the parameters, and the carrier code comes
 * from the movement row. A missing header row stops the load with an exception, while other
 * missing rows just leave empty strings, zeros or unset parts.
 */
#include "fiscal/issuing/DadosNFe.h"

#include "fiscal/ecf/dmECF.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Texto.h"
#include "purchasing/dmENT.h"

#include <QHash>
#include <QSqlQuery>

#include <stdexcept>

namespace {

// Returns the first row as a map, or an empty map when the query finds nothing, so callers test
// isEmpty() to tell "no row" from a row of nulls. Further rows are ignored, so a statement used
// here should identify a single row. The values bind to the question marks by position.
QVariantMap umaLinha(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q = dmSYS->Executa(sql, valores);
    return q.next() ? LinhaComoMapa(q) : QVariantMap();
}

// A column absent from the map and a NULL column both come back as an empty string, so the column
// lists in the SQL and the names asked for here must be kept in step: a misspelt name raises no
// error.
QString tx(const QVariantMap& r, const char* c)
{
    const QVariant v = r.value(QString::fromLatin1(c));
    return v.isNull() ? QString() : v.toString();
}
// NULL, absent or non-numeric values become 0, so fields where NULL differs from zero are read
// from the map directly instead of through this.
double nu(const QVariantMap& r, const char* c) { return r.value(QString::fromLatin1(c)).toDouble(); }

} // namespace

// Runs the carrier query on the purchasing module's shared dataset, not on a private one, so
// calling it replaces whatever that dataset held. An empty map means either that the module does
// not exist or that no carrier has this code.
QVariantMap LeTransportadoraNFe(int codigo)
{
    if (!dmENT) return {};
    DataSet& q = *dmENT->qLocTransp;
    // A reference to the shared dataset; it is closed before the parameter changes so that Open
    // runs the query again for this code.
    q.Close();
    q.setParametro(QStringLiteral("ID"), codigo);
    q.Open();
    QVariantMap r;
    if (q.IsEmpty()) return r;
    // The fields are copied into the map before Close, because the dataset's current row is no
    // longer there to read afterwards. A field added here must also exist in the dataset's query.
    for (const char* c : {"CNPJ", "NOME", "INSCRICAOESTADUAL", "LOGRADOURO", "NUMLOGRADOURO", "BAIRRO", "CIDADE", "ESTADO", "RNTC"})
        r.insert(QString::fromLatin1(c), q.FieldByName(QString::fromLatin1(c)).Value());
    q.Close();
    return r;
}

// Only renames columns of the emitter's configuration row into struct fields; a column that is
// missing or NULL ends up as an empty string.
EmitenteNFe CarregaEmitente()
{
    const QVariantMap e = ConfiguracaoEmitente();
    EmitenteNFe r;
    r.cnpj = tx(e, "CNPJ");
    r.ie = tx(e, "INSCRICAO");
    r.razao = tx(e, "RAZAO");
    r.fantasia = tx(e, "NOMEFANTASIA");
    r.telefone = tx(e, "TELEFONE");
    r.cep = tx(e, "CEP");
    r.endereco = tx(e, "ENDERECO");
    r.numero = e.value(QStringLiteral("NUMERO")).isNull() ? QString() : tx(e, "NUMERO");
    r.complemento = tx(e, "COMPLEMENTO");
    r.bairro = tx(e, "BAIRRO");
    r.cidade = tx(e, "CIDADE");
    r.uf = tx(e, "ESTADO");
    r.codIbge = e.value(QStringLiteral("CODIBGE")).isNull() ? QString() : tx(e, "CODIBGE");
    return r;
}

QStringList ChavesDevolucaoNFe(int idMovimento)
{
    QStringList chaves;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CHAVENF FROM ENS_NOTA_DEVOLUCAO WHERE ID_MOVIMENTO = ? ORDER BY ID_NOTA_DEVOLUCAO"),
                                 {idMovimento});
    // A NULL key turns into an empty string, so it is dropped by the same test as a key made only
    // of spaces.
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty()) chaves << q.value(0).toString().trimmed();
    return chaves;
}

// The left joins keep an item in the result even when its product, unit, CFOP, rate or group is
// not found. Each code subquery uses MIN so it yields one value at most: a product with two codes
// of the same type gives the lower one and the item is not duplicated. The aliases are the names
// CarregaDadosNFe looks up, and the order of the question marks is the order in which it binds its
// values.
QString SqlItensNFe()
{
    return QStringLiteral(
        "SELECT I.ID_MERCADORIA, EM.DESCRICAO AS NOMEMERCADORIA, MA.DESCRICAO AS COMPLEMENTO, U.NOME AS UNIDADE, CF.CFOP, "
        "I.QUANTIDADE, I.VALORMERCADORIA, A.ALIQUOTA, I.CODCST AS CST, I.BASEICMS, I.VALORST, I.BASEST, I.ALIQUOTAST, "
        "I.PERCENTUALIPI, I.VALORIPI, I.VALORICMS_DESONERADO, I.MOTIVO_DESONERACAO_ICMS, I.ST_NFE, I.NDI, I.DDI, "
        "I.XLOCDESEMB, I.UFDESEMB, I.DDESEMB, I.TPVIATRANSP, I.VAFRMM, I.TPINTERMEDIO, I.UFTERCEIRO, EM.CODPIS, EM.CODCOFINS, "
        "EM.PERCPIS_SAIDA, EM.PERCCOFINS_SAIDA, G.NCM AS NCMGRUPO, G.CEST AS CESTGRUPO, "
        "(SELECT MIN(X.CODIGO) FROM EST_CODIGOMERCADORIA X WHERE X.ID_MERCADORIA = I.ID_MERCADORIA AND "
        "X.CODTIPOCODIGOMERCADORIA = ?) AS NCMMERCADORIA, "
        "(SELECT MIN(X.CODIGO) FROM EST_CODIGOMERCADORIA X WHERE X.ID_MERCADORIA = I.ID_MERCADORIA AND "
        "X.CODTIPOCODIGOMERCADORIA = ?) AS CEST, "
        "(SELECT MIN(X.CODIGO) FROM EST_CODIGOMERCADORIA X WHERE X.ID_MERCADORIA = I.ID_MERCADORIA AND "
        "X.CODTIPOCODIGOMERCADORIA = ?) AS ANP, "
        "(SELECT MIN(X.CODIGO) FROM EST_CODIGOMERCADORIA X WHERE X.ID_MERCADORIA = I.ID_MERCADORIA AND "
        "X.CODTIPOCODIGOMERCADORIA = ?) AS CODIGO_PADRAO "
        "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA EM ON EM.ID_MERCADORIA = I.ID_MERCADORIA "
        "LEFT JOIN ENS_MERCADORIAAVULSA MA ON MA.ID_MOVIMENTO = I.ID_MOVIMENTO AND MA.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
        "LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = EM.CODUNIDADE LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP "
        "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA LEFT JOIN EST_GRUPO G ON G.CODGRUPO = EM.CODGRUPO "
        "WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO");
}

// Two ids are in play. With idNota 50 and idMovimento 40, the header, items, volumes and
// instalments come from 50, while the nature, the movement's CFOP and values, and the carrier come
// from 40.
DadosNFe CarregaDadosNFe(const OrigemNFe& origem)
{
    DadosNFe d;
    d.emitente = CarregaEmitente();
    d.chavesReferenciadas = origem.chavesReferenciadas;
    d.cupons = origem.cupons;

    const QVariantMap n = umaLinha(
        QStringLiteral(
            "SELECT M.ID_MOVIMENTO, M.NUMERO, M.DTEMISSAO, M.VALORNOTA, M.VALORMERCADORIAS, M.VALORDESCONTO, M.ID_CLIFOR, "
            "NF.SERIE, NF.VALORFRETE, NF.VALOROUTRASDESP, NF.VALORIPI, NF.BASECALCST, NF.VALORST, NF.BASECALCICM, NF.VALORICM, "
            "MO.IDENTIFICADOR, CF.CFOP, CP.NOME AS CONDICAOPAGTO, C.NOME AS RAZAOSOCIAL, C.CPFCNPJ, C.PESSOA, C.INSCESTADUAL, "
            "C.EMAIL, C.DDD, C.TELEFONE, C.CEP, C.ENDERECO, C.NUMERORUA, C.COMPLEMENTO, C.BAIRRO, C.CIDADE, C.ESTADO, C.CODIGO_IBGE, "
            "PF.INSCPRODRURAL, COALESCE(OS.VALORSERVICO, 0) + COALESCE(OS.VALOREXTERNO, 0) - COALESCE(OS.VALORDESCONTOSERVICO, 0) "
            "AS VLRLIQSERVICO "
            "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
            "LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = M.ID_MOVIMENTO "
            "LEFT JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NF.CODCFOP "
            "LEFT JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = M.CODCONDICAOPAGAMENTO "
            "LEFT JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
            "LEFT JOIN CLF_PESSOAFISICA PF ON PF.ID_CLIFOR = M.ID_CLIFOR WHERE M.ID_MOVIMENTO = ?"),
        {origem.idNota});
    // ENS_NOTAFISCAL is joined with an inner join, so this also fires for a movement that exists
    // but has no fiscal row.
    if (n.isEmpty()) throw std::runtime_error("Nota fiscal não encontrada");
    NotaNFe& nota = d.nota;
    nota.idMovimento = n.value(QStringLiteral("ID_MOVIMENTO")).toInt();
    nota.numero = tx(n, "NUMERO").trimmed();
    nota.serie = tx(n, "SERIE");
    nota.modelo = tx(n, "IDENTIFICADOR");
    nota.condicaoPagto = tx(n, "CONDICAOPAGTO");
    nota.cfop = tx(n, "CFOP");
    nota.dtEmissao = n.value(QStringLiteral("DTEMISSAO")).toDate();
    nota.estado = tx(n, "ESTADO");
    nota.cidade = tx(n, "CIDADE");
    nota.codigoIbge = tx(n, "CODIGO_IBGE");
    nota.cpfCnpj = tx(n, "CPFCNPJ");
    nota.pessoa = tx(n, "PESSOA");
    nota.inscEstadual = tx(n, "INSCESTADUAL");
    nota.email = tx(n, "EMAIL");
    nota.razaoSocial = tx(n, "RAZAOSOCIAL");
    // The phone with its area code, digits only (the number alone is no phone to the authority).
    nota.telefone = SoNumeros(tx(n, "DDD") + tx(n, "TELEFONE"));
    nota.cep = tx(n, "CEP");
    nota.endereco = tx(n, "ENDERECO");
    nota.numeroRua = tx(n, "NUMERORUA");
    nota.complemento = tx(n, "COMPLEMENTO");
    nota.bairro = tx(n, "BAIRRO");
    nota.inscProdRural = n.value(QStringLiteral("INSCPRODRURAL"));
    // Blank text is turned into a null QVariant, so a registration left blank and one never
    // recorded look the same to the reader of this field.
    if (nota.inscProdRural.toString().trimmed().isEmpty()) nota.inscProdRural = QVariant();
    nota.valorMercadorias = nu(n, "VALORMERCADORIAS");
    nota.valorNota = nu(n, "VALORNOTA");
    // Service value plus external value minus service discount, each NULL counted as 0 in the SQL:
    // 100, NULL and 10 give 90. A note without a service order gives 0.
    nota.valorServicosLiquido = nu(n, "VLRLIQSERVICO");
    nota.valorFrete = nu(n, "VALORFRETE");
    nota.valorOutrasDesp = nu(n, "VALOROUTRASDESP");
    nota.valorDesconto = nu(n, "VALORDESCONTO");
    nota.valorIpi = nu(n, "VALORIPI");
    nota.baseCalcSt = nu(n, "BASECALCST");
    nota.valorSt = nu(n, "VALORST");
    // valorSt reads 0 both for NULL and for a real zero; this flag keeps the difference.
    nota.temValorSt = !n.value(QStringLiteral("VALORST")).isNull();
    nota.baseCalcIcm = nu(n, "BASECALCICM");
    nota.valorIcm = nu(n, "VALORICM");

    // The movement shown (qryFone): nature and CFOP of its fiscal row, the recipient's state, values.
    const QVariantMap m = umaLinha(
        QStringLiteral("SELECT CF.NATUREZA, CF.CFOP, C.ESTADO, NF.VALORFRETE, NF.VALOROUTRASDESP, M.VALORMERCADORIAS, M.ID_CLIFOR, "
                       "M.CODTRANSPORTADORA FROM ENS_MOVIMENTO M LEFT JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
                       "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NF.CODCFOP LEFT JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
                       "WHERE M.ID_MOVIMENTO = ?"),
        {origem.idMovimento > 0 ? origem.idMovimento : origem.idNota});
    // When origem.idMovimento is zero or negative, this row is read from the note itself. The
    // fiscal row is left-joined here, unlike in the header query, so a movement without one still
    // supplies its merchandise value, state and carrier.
    d.movimento.natureza = tx(m, "NATUREZA");
    d.movimento.cfop = tx(m, "CFOP");
    d.movimento.estado = tx(m, "ESTADO");
    d.movimento.valorFrete = nu(m, "VALORFRETE");
    d.movimento.valorOutrasDesp = nu(m, "VALOROUTRASDESP");
    d.movimento.valorMercadorias = nu(m, "VALORMERCADORIAS");
    d.movimento.observacao = origem.observacao;

    // Rates of the recipient's state.
    const QVariantMap uf = umaLinha(QStringLiteral("SELECT E.ALIQ_INTERNA, E.ALIQ_EXTERNA, E.ALIQ_FCP FROM CLF_ESTADO E WHERE E.SIGLA = ?"),
                                    {nota.estado.trimmed()});
    // All three rates stay 0 when the recipient has no state or the state is not in CLF_ESTADO.
    d.aliquotas.interna = nu(uf, "ALIQ_INTERNA");
    d.aliquotas.externa = nu(uf, "ALIQ_EXTERNA");
    d.aliquotas.fcp = nu(uf, "ALIQ_FCP");

    // Parameters.
    d.parametros.crt = PegaParametro(QStringLiteral("ES_NFE_CRT")).Inteiro(3);
    d.parametros.codigoMercadoriaPeloId = PegaParametro(QStringLiteral("ES_COD_MER_NF-E")).Igual(1);
    d.parametros.pisCofins = PegaParametro(QStringLiteral("ES_PISCOFINS_NFE")).Ligado();
    d.parametros.autXml = PegaParametro(QStringLiteral("ES_AUT_XML")).Texto();
    const int tipoNcm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro();
    const int tipoCest = PegaParametro(QStringLiteral("ES_CODIGO_CEST")).Inteiro();
    const int tipoAnp = PegaParametro(QStringLiteral("ES_CODIGO_ANP")).Inteiro();
    // The standard code's type (ES_COD_PADRAO), as the product search reads it.
    const QVariantMap padrao = umaLinha(QStringLiteral("SELECT CODTIPO FROM VW_EST_TIPO_CODIGO_PADRAO"), {});
    // -1 stands for "no standard code type", which makes that item subquery find no code; the CEST
    // and ANP types get the same replacement when they are not positive.
    const int tipoPadrao = padrao.isEmpty() ? -1 : padrao.value(QStringLiteral("CODTIPO")).toInt();

    // Items in their order.
    QSqlQuery q = dmSYS->Executa(SqlItensNFe(),
                                 {tipoNcm, tipoCest > 0 ? tipoCest : -1, tipoAnp > 0 ? tipoAnp : -1, tipoPadrao, origem.idNota});
    QHash<QString, std::optional<double>> ibpts;   // one look-up per NCM code
    while (q.next()) {
        const QVariantMap r = LinhaComoMapa(q);
        ItemNFe it;
        it.idMercadoria = r.value(QStringLiteral("ID_MERCADORIA")).toInt();
        it.nome = tx(r, "NOMEMERCADORIA");
        it.complemento = tx(r, "COMPLEMENTO");
        it.unidade = tx(r, "UNIDADE");
        it.cfop = tx(r, "CFOP");
        it.cst = tx(r, "CST");
        it.quantidade = nu(r, "QUANTIDADE");
        it.valorMercadoria = nu(r, "VALORMERCADORIA");
        it.aliquota = nu(r, "ALIQUOTA");
        it.baseIcms = nu(r, "BASEICMS");
        it.valorSt = nu(r, "VALORST");
        it.baseSt = nu(r, "BASEST");
        it.aliquotaSt = nu(r, "ALIQUOTAST");
        it.percentualIpi = nu(r, "PERCENTUALIPI");
        it.valorIpi = nu(r, "VALORIPI");
        it.icmsDesonerado = nu(r, "VALORICMS_DESONERADO");
        it.motivoDesoneracao = tx(r, "MOTIVO_DESONERACAO_ICMS");
        // Kept as a QVariant so that NULL can still be told from a stored value.
        it.stNfe = r.value(QStringLiteral("ST_NFE"));
        it.nDI = tx(r, "NDI");
        // Formats a date column as day/month/year, for example 05/03/2024, and gives an empty
        // string for NULL or an invalid date.
        const auto data = [&](const char* c) {
            const QDate dt = r.value(QString::fromLatin1(c)).toDate();
            return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        };
        it.dDI = data("DDI");
        it.xLocDesemb = tx(r, "XLOCDESEMB");
        it.ufDesemb = tx(r, "UFDESEMB");
        it.dDesemb = data("DDESEMB");
        it.tpViaTransp = tx(r, "TPVIATRANSP");
        it.vAFRMM = tx(r, "VAFRMM");
        it.tpIntermedio = tx(r, "TPINTERMEDIO");
        it.ufTerceiro = tx(r, "UFTERCEIRO");
        it.codPis = r.value(QStringLiteral("CODPIS")).toInt();
        it.codCofins = r.value(QStringLiteral("CODCOFINS")).toInt();
        it.percPis = nu(r, "PERCPIS_SAIDA");
        it.percCofins = nu(r, "PERCCOFINS_SAIDA");
        // The product's own code and its group's are stored separately, without merging them.
        it.ncm = tx(r, "NCMMERCADORIA");
        it.ncmGrupo = tx(r, "NCMGRUPO");
        it.cestGrupo = tx(r, "CESTGRUPO");
        it.codigoPadrao = tx(r, "CODIGO_PADRAO");
        it.cest = tx(r, "CEST");
        it.anp = tx(r, "ANP");
        // The product's own NCM wins and the group's is the fallback; this choice serves only the
        // tax-rate look-up below and leaves both item fields as read.
        const QString ncm = it.ncm.trimmed().isEmpty() ? it.ncmGrupo.trimmed() : it.ncm.trimmed();
        if (!ibpts.contains(ncm)) {
            const QVariantMap ibpt = umaLinha(QStringLiteral("SELECT ALIQNAC FROM EST_IBPTAX WHERE CODIGO = ?"), {ncm});
            // A code not found is cached too, as an empty optional, so it is not queried again for
            // the next item. Not found stays distinct from a rate of zero; a row whose ALIQNAC is
            // NULL counts as 0.
            ibpts.insert(ncm, ibpt.isEmpty() ? std::optional<double>() : std::optional<double>(nu(ibpt, "ALIQNAC")));
        }
        it.aliqIbpt = ibpts.value(ncm);
        d.itens << it;
    }

    // Carrier and volumes (transport row of the note).
    const QVariantMap t = umaLinha(QStringLiteral("SELECT * FROM ENS_NOTASAIDA WHERE ID_MOVIMENTO = ?"), {origem.idNota});
    // The carrier comes from the movement shown, whereas the volume row above belongs to the note.
    // NULL becomes 0, and then both the carrier and the volume stay unset.
    const int transportadora = m.value(QStringLiteral("CODTRANSPORTADORA")).toInt();
    if (transportadora > 0) {
        const QVariantMap c = LeTransportadoraNFe(transportadora);
        if (!c.isEmpty()) {
            TransportadoraNFe tr;
            tr.cnpj = tx(c, "CNPJ");
            tr.nome = tx(c, "NOME");
            tr.ie = tx(c, "INSCRICAOESTADUAL");
            tr.logradouro = tx(c, "LOGRADOURO");
            tr.numero = tx(c, "NUMLOGRADOURO");
            tr.bairro = tx(c, "BAIRRO");
            tr.cidade = tx(c, "CIDADE");
            tr.uf = tx(c, "ESTADO");
            tr.rntc = tx(c, "RNTC");
            d.transportadora = tr;
        }
        // Does not depend on the carrier having been found: a positive code with no matching
        // carrier still yields the volume.
        if (!t.isEmpty()) {
            VolumeNFe v;
            // The quantity is kept twice: as a number, where NULL reads 0, and as text, where NULL
            // stays empty.
            v.qtd = nu(t, "QUANTIDADE");
            v.quantidade = tx(t, "QUANTIDADE");
            v.especie = tx(t, "ESPECIE");
            v.marca = tx(t, "MARCA");
            v.numero = tx(t, "NUMERO");
            v.pesoBruto = tx(t, "PESOBRUTO");
            v.pesoLiquido = tx(t, "PESOLIQUIDO");
            v.placa = tx(t, "PLACA");
            // The vehicle's state: that of the transport row's city.
            v.ufPlaca = tx(umaLinha(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"),
                                    {t.value(QStringLiteral("CODCIDADE"))}),
                           "SIGLAESTADO");
            d.volume = v;
        }
    }

    // Instalments of the note.
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT DOCORIGINAL, DTVENCIMENTO, VALOR FROM CNT_CONTA WHERE ID_MOVIMENTO = ? "
                                                "ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {origem.idNota});
    while (p.next()) d.parcelas << ParcelaNFe{p.value(0).toString(), p.value(1).toDate(), p.value(2).toDouble()};
    return d;
}
