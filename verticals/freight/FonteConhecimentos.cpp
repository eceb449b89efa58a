// The bills of lading the accounts area reads from the freight tables (the carrier's collection
// file and its printout), installed as the program starts.

#include "finance/Doccob.h"
#include "framework/dmSYS.h"
#include "verticals/freight/DadosFrete.h"

#include <QSqlQuery>

namespace Frete {

namespace {

// Looks up one freight by key for the accounts area; nullopt means TRA_FRETE has no such row. The
// joins are outer, so a freight without CT-e data, or whose sender or recipient is not registered,
// is still returned, with zero ICMS and empty documents.
std::optional<Conhecimento> conhecimento(int codFrete)
{
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT F.CTRC, F.SENHA, F.DATA, F.VALORTOTAL, F.VALEPEDAGIO, F.DESCARGA, C.VALORICMS, R.CPFCNPJ, D.CPFCNPJ "
                       "FROM TRA_FRETE F LEFT JOIN TRA_FRETE_CTE C ON C.CODFRETE = F.CODFRETE "
                       "LEFT JOIN VW_CLIFOR R ON R.ID_CLIFOR = C.CODREMETENTE LEFT JOIN VW_CLIFOR D ON D.ID_CLIFOR = C.CODDESTINATARIO "
                       "WHERE F.CODFRETE = ?"),
        {codFrete});
    if (!q.next()) return std::nullopt;
    // A null amount becomes zero.
    auto moeda = [](const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); };
    Conhecimento k;
    k.codFrete = codFrete;
    // A null number must stay an empty string; toInt alone would turn it into "0", which reads as
    // a real number.
    k.ctrc = q.value(0).isNull() ? QString() : QString::number(q.value(0).toInt());
    k.senha = q.value(1).toString().trimmed();
    k.data = q.value(2).toDate();
    k.valorTotal = moeda(q.value(3));
    k.valePedagio = moeda(q.value(4));
    k.descarga = moeda(q.value(5));
    k.valorIcms = moeda(q.value(6));
    k.cpfCnpjRemetente = q.value(7).toString().trimmed();
    k.cpfCnpjDestinatario = q.value(8).toString().trimmed();
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT SERIE, NUMERONF, DATA, PESO, VALORPRODUTO FROM TRA_FRETE_NF WHERE CODFRETE = ? "
                                                "ORDER BY CODFRETENF"),
                                 {codFrete});
    // The invoices keep the order of their key; a freight without any leaves the list empty.
    while (n.next())
        k.notas << NotaConhecimento{n.value(0).toString().trimmed(), n.value(1).toString().trimmed(), n.value(2).toDate(),
                                    n.value(3).toDouble(), moeda(n.value(4))};
    return k;
}

// The variable exists for the side effect of its initializer, which hands the reader to the
// accounts code without either side calling this unit by name.
const bool instalada = [] {
    FonteFreteDoccob::Define(&conhecimento);
    return true;
}();

} // namespace

} // namespace Frete
