#include "stock/relatorios/ImportacaoNCM.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>

namespace ImportacaoNCM {

QString NCMDaCelula(const QString& celula)
{
    QString ncm = celula.trimmed();
    ncm.remove(QLatin1Char('.'));
    static const QRegularExpression seteDigitos(QStringLiteral("^\\d{7}$"));
    if (seteDigitos.match(ncm).hasMatch()) ncm.prepend(QLatin1Char('0'));
    return ncm;
}

Resultado Converte(const std::vector<QStringList>& linhas, const std::function<void(const QString&)>& log)
{
    const int tipoNcm = PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro(0);
    if (tipoNcm <= 0)
        throw std::runtime_error("O tipo de código do NCM não está configurado (parâmetro ES_CODIGO_NCM).");
    Resultado r;
    Transacao t(dmSYS->SQLConn);
    ComandoPreparado busca(dmSYS->SQLConn,
                           QStringLiteral("SELECT CM.ID_MERCADORIA, M.DESCRICAO FROM EST_CODIGOMERCADORIA CM "
                                          "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = CM.ID_MERCADORIA "
                                          "WHERE CM.CODIGO = ? AND CM.CODTIPOCODIGOMERCADORIA = ? AND CM.ID_MERCADORIA > 0 "
                                          "ORDER BY CM.ID_MERCADORIA"));
    ComandoPreparado altera(dmSYS->SQLConn,
                            QStringLiteral("UPDATE EST_MERCADORIA SET CODCOFINS = 4, CODPIS = 4 WHERE ID_MERCADORIA = ?"));
    for (const QStringList& linha : linhas) {
        const QString ncm = NCMDaCelula(linha.value(0));
        if (ncm.isEmpty()) continue;
        ++r.ncms;
        QSqlQuery& q = busca.executa({ncm, tipoNcm});
        QList<std::pair<int, QString>> achadas;
        while (q.next()) achadas << std::pair{q.value(0).toInt(), q.value(1).toString()};
        for (const auto& [id, descricao] : achadas) {
            log(QStringLiteral("Buscando mercadorias no NCM:") + ncm);
            altera.executa({id});
            log(QStringLiteral("Alterando PIS/CONFINS da Mercadoria: ID=") + QString::number(id) + QStringLiteral(" Descrição: ") + descricao);
            ++r.mercadorias;
        }
    }
    t.commit();
    return r;
}

} // namespace ImportacaoNCM
