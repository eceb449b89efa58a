/*
 * Builds the codes of new products and checks the set of codes a product holds.
 * ProximoCodigoGrupoSeq joins the group, padded to three digits, to the number from
 * ProximaSequencia, written in the format that FormatoSequencia cuts from the mask. That number is
 * derived from the stored codes and not reserved, so it moves on only once the new code is saved.
 * TiposCodigo loads the rules that DivergenciasCodigos then applies in memory, without touching
 * the database.
 */
#include "stock/CodigosMercadoria.h"

#include "platform/core/Formatacao.h"
#include "framework/dmSYS.h"

#include <QSet>
#include <QSqlQuery>

#include <stdexcept>

QString CodigoGerado(int idMercadoria, const QString& formato) { return FormataFloat(formato, double(idMercadoria)); }

QString FormatoSequencia(const QString& mascaraGrupoSeq)
{
    // Position 4 is the first after "ggg-": "000-0000;0" leaves "0000;0", cut to "0000". A mask of
    // four characters or fewer gives an empty format.
    QString parte = mascaraGrupoSeq.mid(4, 10).trimmed();
    const int pv = parte.indexOf(QLatin1Char(';'));
    if (pv >= 0) parte = parte.left(pv);
    if (parte == QStringLiteral("aaaaa")) parte = QStringLiteral("0000");
    return QString(parte.size(), QLatin1Char('0'));
}

int ProximaSequencia(int grupo)
{
    const QString prefixo = QStringLiteral("%1").arg(grupo, 3, 10, QLatin1Char('0'));
    // MAX compares the codes as text, where "007-9999" stands above "007-10000". It is therefore
    // taken within each TAMANHO, and only the first row, the greatest TAMANHO, is read.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.TAMANHO, MAX(M.CODIGO_PADRAO) AS SEQ FROM VW_MERCADORIA_CODIGO_PADRAO M "
                                                "WHERE M.CODIGO_PADRAO LIKE ? AND NOT M.CODIGO_PADRAO LIKE '%U%' "
                                                "GROUP BY M.TAMANHO ORDER BY M.TAMANHO DESCENDING"),
                                 {prefixo + QLatin1Char('%')});
    if (!q.next()) return 1;
    const QString seq = q.value(1).toString();
    bool ok = false;
    // "007-0041" gives "0041", read as 41, and 42 is returned. An empty sequence part fails the
    // conversion too.
    const int n = seq.mid(4, 10).trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(("\"" + seq.mid(4, 10) + "\" não é um número válido (código \"" + seq + "\").").toStdString());
    return n + 1;
}

QString ProximoCodigoGrupoSeq(int grupo, const QString& mascaraGrupoSeq)
{
    return QStringLiteral("%1-").arg(grupo, 3, 10, QLatin1Char('0')) +
           FormataFloat(FormatoSequencia(mascaraGrupoSeq), double(ProximaSequencia(grupo)));
}

QList<TipoCodigo> TiposCodigo()
{
    QList<TipoCodigo> tipos;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, REPETECONTEUDO "
                                                "FROM EST_TIPOCODIGOMERCADORIA ORDER BY CODTIPOCODIGOMERCADORIA"));
    while (q.next()) {
        TipoCodigo t;
        t.tipo = q.value(0).toInt();
        t.nome = q.value(1).toString();
        // A NULL column reads as empty text and leaves its flag false; a type with all three flags
        // false is skipped by DivergenciasCodigos.
        t.obrigatorio = q.value(2).toString().trimmed() == QStringLiteral("S");
        t.umPorProduto = q.value(3).toString().trimmed() == QStringLiteral("N");
        t.valorUnico = q.value(4).toString().trimmed() == QStringLiteral("N");
        tipos << t;
    }
    return tipos;
}

QString DivergenciasCodigos(const QList<CodigoProduto>& codigos, const QList<TipoCodigo>& tipos)
{
    QString linhas;
    for (const TipoCodigo& t : tipos) {
        if (!t.obrigatorio && !t.umPorProduto && !t.valorUnico) continue;
        int quantos = 0;
        QSet<QString> valores;
        bool repetido = false;
        for (const CodigoProduto& c : codigos) {
            if (c.tipo != t.tipo) continue;
            ++quantos;
            // The three parts are joined without a separator, so prefix "A" with code "12" equals
            // prefix "A1" with code "2".
            const QString valor = c.prefixo + c.codigo + c.sufixo;
            if (valores.contains(valor)) repetido = true;
            valores.insert(valor);
        }
        if (quantos == 0 && t.obrigatorio) linhas += QStringLiteral("Tipo de Código Obrigatório: ") + t.nome + QStringLiteral("\r");
        // One type can give two lines: two equal codes under a type with both flags set count as 2
        // and as repeated.
        if (quantos > 1 && t.umPorProduto) linhas += QStringLiteral("Tipo de Código Duplicado: ") + t.nome + QStringLiteral("\r");
        if (repetido && t.valorUnico) linhas += QStringLiteral("Tipo de Código com Valor Duplicado: ") + t.nome + QStringLiteral("\r");
    }
    return linhas;
}
