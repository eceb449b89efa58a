/*
 * Loads and saves the vehicles of TRA_VEICULO and supplies the lists and lookups that go with
 * them, such as categories, models, colours and cities. Between record and table, an unset value
 * is 0 or an invalid date on one side and NULL on the other; the save helpers convert one way and
 * the load gets the reverse from Qt's conversions of null. The category named by the TR_CARRETA
 * parameter gets special treatment: it decides both which vehicles lose their link on saving and
 * which are offered as linkable. The lists share one helper that expects a key and a label from
 * its query.
 */
#include "verticals/freight/VeiculoTransporte.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "verticals/freight/DadosFrete.h"

#include <QSqlQuery>

namespace Frete {

namespace {

// Zero or less is written as a NULL that still carries the integer type, so an unchosen model or
// colour is not stored as a reference to key 0. The years and the RNTRC go through it too, which
// makes 0 mean "not informed" for them.
QVariant chaveVeiculo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
QVariant dataVeiculo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// The query must return the key first and the label second. Its ORDER BY decides the order of the
// list, as nothing is sorted here.
QList<ItemLista> listaVeiculo(const QString& sql, const QVariantList& v = {})
{
    QList<ItemLista> r;
    QSqlQuery q = dmSYS->Executa(sql, v);
    while (q.next()) r << ItemLista{q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}

} // namespace

// The fields are read by position, so the SELECT list and the indexes below must change together.
// NULL columns become 0, an empty text or an invalid date, the same values GravaVeiculo turns back
// into NULL for keys, years and dates.
VeiculoTransporte LeVeiculo(int codVeiculo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODVEICULO, ID_CLIFOR, CODCATVEICULO, CODMODELO, CODCOR, CODCIDADE_EMPLACAMENTO, "
                                                "CODVEICULO_VINCULADO, PLACA, ANOMODELO, ANOFABRICACAO, CHASSI, RENAVAM, DTADESAO, DTSAIDA, RNTRC "
                                                "FROM TRA_VEICULO WHERE CODVEICULO = ?"),
                                 {codVeiculo});
    // An unknown code is raised as an exception, so a caller never receives an empty record that
    // it could save back as a new vehicle.
    if (!q.next()) throw RecusaFrete(QStringLiteral("Veículo não encontrado!"));
    VeiculoTransporte v;
    v.codVeiculo = q.value(0).toInt();
    v.idProprietario = q.value(1).toInt();
    v.codCategoria = q.value(2).toInt();
    v.codModelo = q.value(3).toInt();
    v.codCor = q.value(4).toInt();
    v.codCidade = q.value(5).toInt();
    v.codVinculado = q.value(6).toInt();
    v.placa = q.value(7).toString().trimmed();
    v.anoModelo = q.value(8).toInt();
    v.anoFabricacao = q.value(9).toInt();
    v.chassi = q.value(10).toString().trimmed();
    v.renavam = q.value(11).toString().trimmed();
    v.dtAdesao = q.value(12).toDate();
    v.dtSaida = q.value(13).toDate();
    v.rntrc = q.value(14).toInt();
    return v;
}

// The test for a positive code comes first so that a vehicle without a category does not match
// even if the parameter reads 0.
bool Carreta(int codCategoria) { return codCategoria > 0 && codCategoria == PegaParametroInteiro(QStringLiteral("TR_CARRETA")); }

// Takes the record by value because it normalises the fields before writing. The caller's copy
// stays as it was, so the key of a new vehicle has to be taken from the return value.
int GravaVeiculo(VeiculoTransporte v)
{
    // A vehicle of this category is always stored without a linked one, even if the record came in
    // with a link, for instance after its category was changed.
    if (Carreta(v.codCategoria)) v.codVinculado = 0;
    // Plates are stored without hyphen and in upper case: "abc-1234 " becomes "ABC1234". Typing
    // style therefore makes no difference to what is saved.
    v.placa = v.placa.remove(QLatin1Char('-')).trimmed().toUpper();
    // Opened before the new code is drawn and committed only after the write. An exception in
    // between skips the commit.
    Transacao t(dmSYS->SQLConn);
    const bool novo = v.codVeiculo <= 0;
    if (novo) v.codVeiculo = dmSYS->NovoCodigo(QStringLiteral("CODVEICULO"));
    // One list serves both statements. The UPDATE needs the key last, for its WHERE, so the INSERT
    // names CODVEICULO last as well. A new column has to go in at the same place in this list and
    // in both texts, ahead of the key.
    const QVariantList valores = {v.idProprietario > 0 ? QVariant(v.idProprietario) : QVariant(QMetaType(QMetaType::Int)),
                                  chaveVeiculo(v.codCategoria),
                                  chaveVeiculo(v.codModelo),
                                  chaveVeiculo(v.codCor),
                                  chaveVeiculo(v.codCidade),
                                  chaveVeiculo(v.codVinculado),
                                  v.placa,
                                  chaveVeiculo(v.anoModelo),
                                  chaveVeiculo(v.anoFabricacao),
                                  v.chassi,
                                  v.renavam,
                                  dataVeiculo(v.dtAdesao),
                                  dataVeiculo(v.dtSaida),
                                  chaveVeiculo(v.rntrc),
                                  v.codVeiculo};
    if (novo)
        dmSYS->Executa(QStringLiteral("INSERT INTO TRA_VEICULO (ID_CLIFOR, CODCATVEICULO, CODMODELO, CODCOR, CODCIDADE_EMPLACAMENTO, "
                                      "CODVEICULO_VINCULADO, PLACA, ANOMODELO, ANOFABRICACAO, CHASSI, RENAVAM, DTADESAO, DTSAIDA, RNTRC, CODVEICULO) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       valores);
    else
        dmSYS->Executa(QStringLiteral("UPDATE TRA_VEICULO SET ID_CLIFOR = ?, CODCATVEICULO = ?, CODMODELO = ?, CODCOR = ?, "
                                      "CODCIDADE_EMPLACAMENTO = ?, CODVEICULO_VINCULADO = ?, PLACA = ?, ANOMODELO = ?, ANOFABRICACAO = ?, "
                                      "CHASSI = ?, RENAVAM = ?, DTADESAO = ?, DTSAIDA = ?, RNTRC = ? WHERE CODVEICULO = ?"),
                       valores);
    t.commit();
    return v.codVeiculo;
}

// Pass the vehicle being edited as exceto so that it is not offered as its own link. COALESCE
// guards the label, because joining a NULL category name with || would make the whole text NULL
// and lose the plate too.
QList<ItemLista> CarretasDoProprietario(int idProprietario, int exceto)
{
    return listaVeiculo(QStringLiteral("SELECT V.CODVEICULO, V.PLACA || ' (' || COALESCE(C.NOME, '') || ')' FROM TRA_VEICULO V "
                                       "LEFT OUTER JOIN TRA_CATEGORIA C ON C.CODCATVEICULO = V.CODCATVEICULO "
                                       "WHERE V.CODVEICULO <> ? AND V.CODCATVEICULO = ? AND V.ID_CLIFOR = ? ORDER BY V.PLACA, C.NOME"),
                        {exceto, PegaParametroInteiro(QStringLiteral("TR_CARRETA")), idProprietario});
}

QList<ItemLista> CategoriasVeiculo() { return listaVeiculo(QStringLiteral("SELECT CODCATVEICULO, NOME FROM TRA_CATEGORIA ORDER BY NOME")); }
QList<ItemLista> CoresVeiculo() { return listaVeiculo(QStringLiteral("SELECT CODCOR, NOME FROM VCL_COR ORDER BY NOME")); }

// The separator sits inside the COALESCE together with the brand, so a model without a brand shows
// only its name and no trailing dash. The names are trimmed in SQL because the helper's trim
// reaches only the ends of the finished label.
QList<ItemLista> ModelosVeiculo()
{
    return listaVeiculo(QStringLiteral("SELECT M.CODMODELO, TRIM(M.NOME) || COALESCE(' - ' || TRIM(B.NOME), '') FROM VCL_MODELO M "
                                       "LEFT JOIN VCL_MARCA B ON B.CODMARCA = M.CODMARCA ORDER BY M.NOME, B.NOME"));
}

// The state is part of both label and order, which tells apart cities that share a name.
QList<ItemLista> CidadesVeiculo()
{
    return listaVeiculo(QStringLiteral("SELECT CODCIDADE, TRIM(NOME) || ' - ' || TRIM(SIGLAESTADO) FROM CLF_CIDADE ORDER BY NOME, SIGLAESTADO"));
}

// The inner join gives no row either for an unknown model or for one without a brand, so both
// cases return an empty text.
QString MarcaDoModelo(int codModelo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT B.NOME FROM VCL_MODELO M JOIN VCL_MARCA B ON B.CODMARCA = M.CODMARCA WHERE M.CODMODELO = ?"),
                                 {codModelo});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Empty when the city is not found or has no state, so a form can call it with 0 before a city is
// chosen.
QString EstadoDaCidade(int codCidade)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"), {codCidade});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace Frete
