/*
 * Sets CODPIS and CODCOFINS to 4 on the products whose code of the configured type appears in the
 * sheet's first column. Converte first maps each stored code to its products, then walks the sheet
 * collecting product ids, and only then runs the updates, all in one transaction. The match is an
 * exact string look-up, so both sides are normalised first: the sheet's by NCMDaCelula, the
 * database's by semBrancosNoFim.
 */
#include "stock/relatorios/ImportacaoNCM.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <stdexcept>

namespace ImportacaoNCM {

QString NCMDaCelula(const QString& celula)
{
    QString ncm = celula.trimmed();
    ncm.remove(QLatin1Char('.'));
    static const QRegularExpression seteDigitos(QStringLiteral("^\\d{7}$"));
    // "1012100" becomes "01012100"; six or eight digits pass unchanged.
    if (seteDigitos.match(ncm).hasMatch()) ncm.prepend(QLatin1Char('0'));
    return ncm;
}

namespace {

// A code as the database compares it: blanks at the end do not count.
QString semBrancosNoFim(QString codigo)
{
    while (codigo.endsWith(QLatin1Char(' '))) codigo.chop(1);
    return codigo;
}

} // namespace

Resultado Converte(const std::vector<QStringList>& linhas, const std::function<void(const QString&)>& log)
{
    const int tipoNcm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro(0);
    if (tipoNcm <= 0)
        throw std::runtime_error("O tipo de código do NCM não está configurado (parâmetro ES_CODIGO_NCM).");
    Resultado r;
    Transacao t(dmSYS->SQLConn);
    // Every product of each NCM code, read at once: a sheet has thousands of rows, and one look-up
    // per row costs a statement each.
    QHash<QString, QList<std::pair<int, QString>>> porCodigo;
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT CM.CODIGO, CM.ID_MERCADORIA, M.DESCRICAO FROM EST_CODIGOMERCADORIA CM "
                                            "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = CM.ID_MERCADORIA "
                                            "WHERE CM.CODTIPOCODIGOMERCADORIA = ? AND CM.ID_MERCADORIA > 0 "
                                            "ORDER BY CM.ID_MERCADORIA"),
                             {tipoNcm});
    while (q.next())
        porCodigo[semBrancosNoFim(q.value(0).toString())].append({q.value(1).toInt(), q.value(2).toString()});
    // `alterar` keeps the order of first sight and `vistas` bars repeats: a product matched by two
    // rows is logged and counted twice in r.mercadorias but updated once.
    QList<int> alterar;
    QSet<int> vistas;
    for (const QStringList& linha : linhas) {
        const QString ncm = NCMDaCelula(linha.value(0));
        if (ncm.isEmpty()) continue;
        ++r.ncms;
        // An unknown code yields an empty list: it counts in r.ncms and changes nothing.
        for (const auto& [id, descricao] : porCodigo.value(ncm)) {
            log(QStringLiteral("Buscando mercadorias no NCM:") + ncm);
            log(QStringLiteral("Alterando PIS/CONFINS da Mercadoria: ID=") + QString::number(id) + QStringLiteral(" Descrição: ") + descricao);
            ++r.mercadorias;
            if (!vistas.contains(id)) {
                vistas.insert(id);
                alterar << id;
            }
        }
    }
    // In packets of products, the last one filled up with its own last product.
    constexpr int Pacote = 200;
    if (!alterar.isEmpty()) {
        // The text has exactly `Pacote` markers, so one prepared statement serves every packet and
        // each execution must bind that many values.
        ComandoPreparado altera(dmSYS->SQLConn, QStringLiteral("UPDATE EST_MERCADORIA SET CODCOFINS = 4, CODPIS = 4 WHERE ID_MERCADORIA IN (") +
                                                    QStringList(QList<QString>(Pacote, QStringLiteral("?"))).join(QLatin1Char(',')) +
                                                    QLatin1Char(')'));
        for (qsizetype i = 0; i < alterar.size(); i += Pacote) {
            // With 450 products the packets hold 200, 200 and 50 ids; the last repeats its 50th id
            // 150 times, which changes nothing inside an IN list.
            QVariantList ids;
            for (int id : alterar.mid(i, Pacote)) ids << id;
            while (ids.size() < Pacote) ids << ids.last();
            altera.executa(ids);
        }
    }
    // Reached only once every packet has run; an exception on the way skips it.
    t.commit();
    return r;
}

} // namespace ImportacaoNCM
