/*
 * Three lookups by licence plate, all run through `dmSYS`: the sales whose goods lines carried a
 * plate, the registered owner of a plate, and the text of the query for a plate's service notes,
 * which is kept here for others to open. Only the sales search normalises the plate itself,
 * through `PlacaDeBusca`. The other two compare it as given, so the caller passes it in the form
 * in which it is stored.
 */
#include "sales/BuscaPlaca.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"

#include <QSqlQuery>
#include <QVariant>

// Blanks inside the plate stay: "abc 1234" reads "ABC 1234" here, and `VendasDaPlaca` removes them
// itself.
QString PlacaDeBusca(const QString& digitada) { return digitada.trimmed().toUpper().remove(QLatin1Char('-')); }

QList<VendaDaPlaca> VendasDaPlaca(const QString& placa, OrdemVendasDaPlaca ordem, int excetoItem)
{
    QList<VendaDaPlaca> vendas;
    const QString p = PlacaDeBusca(placa).remove(QLatin1Char(' '));
    // A blank plate would otherwise be compared as an empty string and could match goods lines
    // that have none.
    if (p.isEmpty()) return vendas;
    // Only one of these two fixed texts is joined to the SQL, since an order cannot be bound as a
    // parameter. The note's id settles the order of sales issued on the same day.
    const QString ordenacao = ordem == OrdemVendasDaPlaca::MaisRecentesPrimeiro ? QStringLiteral("M.DTEMISSAO DESC, M.ID_MOVIMENTO DESC")
                                                                                : QStringLiteral("M.DTEMISSAO, M.ID_MOVIMENTO");
    // Outer joins on both customer tables keep a sale that has a row in only one of them, and
    // COALESCE prefers the registered name over the walk-in one.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, M.DTEMISSAO, M.VALORMERCADORIAS, M.VALORNOTA, COALESCE(C.NOME, A.NOME), "
                                                "I.PLACA, I.RENAVAM FROM ENS_ITENSMOVIMENTO I "
                                                "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                                "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                "LEFT JOIN ENS_CLIENTEAVULSO A ON A.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "WHERE I.PLACA = ? AND I.ID_ITENSMOVIMENTO <> ? ORDER BY ")
                                     + ordenacao,
                                 {p, excetoItem});
    // The values fill `VendaDaPlaca` by position, so the SELECT's columns and the struct's fields
    // must change together.
    while (q.next())
        vendas.append({q.value(0).toString().trimmed(), q.value(1).toDate(), MoedaDe(q.value(2)), MoedaDe(q.value(3)),
                       q.value(4).toString().trimmed(), q.value(5).toString().trimmed(), q.value(6).toString().trimmed()});
    return vendas;
}

std::optional<DonoPlaca> DonoDaPlaca(const QString& placa)
{
    // The lowest ID_VEICULO decides between several vehicles with the same plate. A vehicle
    // without its customer's row is left out by the inner join.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 V.ID_CLIFOR, C.NOME FROM VCL_CLIFORVEICULO V "
                                                "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = V.ID_CLIFOR WHERE V.PLACA = ? ORDER BY V.ID_VEICULO"),
                                 {placa});
    if (!q.next()) return std::nullopt;
    return DonoPlaca{q.value(0).toInt(), q.value(1).toString().trimmed()};
}

// The brand is reached through the model, so a vehicle without a model comes back without a brand
// too.
const QString SqlServicosDaPlaca =
    QStringLiteral("SELECT M.ID_MOVIMENTO, M.NUMERO, M.DTEMISSAO, V.PLACA, V.ANO, V.KMATUAL, V.CODMODELO, V.CODMOTOR, V.CODCOR, "
                   "MO.NOME AS MODELO, MA.NOME AS MARCA, CO.NOME AS COR, MT.NOME AS MOTOR, CA.NOME AS CARBURACAO, "
                   "M.ID_CLIFOR, C.NOME, C.CPFCNPJ, C.EMAIL, C.NOMEFANTASIA, C.RG, C.ENDERECO, C.NUMERORUA, C.BAIRRO, C.CIDADE, "
                   "C.DDD, C.TELEFONE, A.NOME AS NOMEAVULSO "
                   "FROM ENS_VEICULOAVULSO V JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = V.ID_MOVIMENTO "
                   "LEFT JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
                   "LEFT JOIN ENS_CLIENTEAVULSO A ON A.ID_MOVIMENTO = M.ID_MOVIMENTO "
                   "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA "
                   "LEFT JOIN VCL_COR CO ON CO.CODCOR = V.CODCOR LEFT JOIN VCL_MOTOR MT ON MT.CODMOTOR = V.CODMOTOR "
                   "LEFT JOIN VCL_CARBURACAO CA ON CA.CODCARBURACAO = V.CODCARBURACAO "
                   "WHERE V.PLACA = :PLACA ORDER BY M.DTEMISSAO DESC, M.ID_MOVIMENTO DESC");
