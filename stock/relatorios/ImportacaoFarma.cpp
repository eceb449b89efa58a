#include "stock/relatorios/ImportacaoFarma.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "stock/relatorios/LeitorDBF.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <stdexcept>

namespace ImportacaoFarma {

namespace {

QString tipoPreco(const QString& controle)
{
    if (controle == QLatin1String("M")) return QStringLiteral("M");
    if (controle == QLatin1String("X")) return QStringLiteral("N");
    if (controle == QLatin1String("L")) return QStringLiteral("L");
    if (controle == QLatin1String("O")) return QStringLiteral("C");
    return QString();
}

QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }

void insereCodigo(int id, int tipo, const QString& codigo)
{
    if (codigo.isEmpty()) return;
    ExecutaSql(dmSYS->SQLConn,
               QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO, TAMANHO) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {dmSYS->NovoCodigo(QStringLiteral("CODMERCADORIA")), id, tipo, codigo, int(codigo.size())});
}

} // namespace

int PegaFabricante(const QString& nome)
{
    const QString limpo = nome.trimmed();
    if (limpo.isEmpty()) return 0;
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT FIRST 1 CODFABRICANTE FROM EST_FABRICANTE WHERE UPPER(TRIM(NOME)) = UPPER(?) "
                                            "ORDER BY CODFABRICANTE"),
                             {limpo});
    if (q.next()) return q.value(0).toInt();
    const int codigo = dmSYS->NovoCodigo(QStringLiteral("CODFABRICANTE"));
    ExecutaSql(dmSYS->SQLConn, QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (?, ?)"), {codigo, limpo.left(50)});
    return codigo;
}

Resultado Importa(const QString& pasta, int limite, const std::function<void(const QString&)>& log)
{
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("tabela.dbf"));
    if (!QFileInfo::exists(arquivo))
        throw std::runtime_error((QStringLiteral("Arquivo não encontrado!\n\n") + pasta + QStringLiteral("\\tabela.dbf")).toStdString());
    LeitorDBF tabela(arquivo);
    Resultado r;
    int feitos = 0;
    while (tabela.proximo()) {
        const QString abc = tabela.texto(QStringLiteral("MED_ABC")).trimmed();
        const QString descricao = tabela.texto(QStringLiteral("MED_DES")).trimmed();
        const QString apresentacao = tabela.texto(QStringLiteral("MED_APR")).trimmed();
        try {
            Transacao t(dmSYS->SQLConn);
            int id = 0;
            if (!abc.isEmpty()) {
                QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                                         QStringLiteral("SELECT FIRST 1 ID_MERCADORIA FROM EST_CODIGOMERCADORIA "
                                                        "WHERE CODTIPOCODIGOMERCADORIA = 2 AND CODIGO = ? ORDER BY ID_MERCADORIA"),
                                         {abc});
                if (q.next()) id = q.value(0).toInt();
            }
            const bool novo = id == 0;
            log((novo ? QStringLiteral("Inserindo: ") : QStringLiteral("Editando.: ")) + abc + QStringLiteral(" - ") + descricao);
            const double venda = tabela.valor(QStringLiteral("MED_PCO1")).toDouble();
            const double custo = tabela.valor(QStringLiteral("MED_PLA1")).toDouble();
            const QVariant vigencia = tabela.valor(QStringLiteral("MED_DTVIG"));
            const int fabricante = PegaFabricante(tabela.texto(QStringLiteral("LAB_NOM")));
            const QString nomeCompleto = (descricao + QLatin1Char(' ') + apresentacao.toUpper()).left(50);
            if (novo) {
                id = dmSYS->NovoCodigo(QStringLiteral("ID_MERCADORIA"));
                ExecutaSql(dmSYS->SQLConn,
                           QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, REL_INV, PRECOCUSTO, PRECOMEDIO, "
                                          "PRECOCOMPRA, PRECOINVENTARIO, DTREMARCACAOVENDA, CODALIQUOTA, CODCST, CODGRUPO, CODFABRICANTE, "
                                          "CODUNIDADE, DTCADASTRO, DT_INC_ALT, HR_INC_ALT) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, 1, '000', 1, ?, 1, "
                                          "CURRENT_DATE, CURRENT_DATE, CURRENT_TIME)"),
                           {id, nomeCompleto, venda, custo, custo, custo, custo, vigencia.isValid() ? vigencia : QVariant(QMetaType(QMetaType::QDate)),
                            fabricante > 0 ? QVariant(fabricante) : QVariant(QMetaType(QMetaType::Int))});
                ExecutaSql(dmSYS->SQLConn, QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, 1, 0)"), {id});
                insereCodigo(id, 1, tabela.texto(QStringLiteral("MED_BARRA")).trimmed());
                insereCodigo(id, 2, abc);
                ExecutaSql(dmSYS->SQLConn,
                           QStringLiteral("INSERT INTO EST_MERCADORIA_FARMA (ID_MERCADORIA, GENERICO, APRESENTACAO, PRINCIPIO, TIPOLISTA, TIPOPRECO) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {id, tabela.texto(QStringLiteral("MED_GENE")).trimmed() == QLatin1String("GEN") ? QStringLiteral("S") : QStringLiteral("N"),
                            textoOuNulo(apresentacao.left(60)), textoOuNulo(tabela.texto(QStringLiteral("MED_PRINCI")).trimmed().left(60)),
                            textoOuNulo(tabela.texto(QStringLiteral("MED_NEGPOS")).trimmed().left(1)),
                            textoOuNulo(tipoPreco(tabela.texto(QStringLiteral("MED_CTR")).trimmed()))});
                ++r.incluidas;
            } else {
                ExecutaSql(dmSYS->SQLConn,
                           QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = ?, PRECOVENDA = ?, REL_INV = 1, PRECOCUSTO = ?, PRECOMEDIO = ?, "
                                          "PRECOCOMPRA = ?, PRECOINVENTARIO = ?, DTREMARCACAOVENDA = COALESCE(?, DTREMARCACAOVENDA), "
                                          "CODALIQUOTA = 1, CODCST = '000', CODGRUPO = 1, CODFABRICANTE = COALESCE(?, CODFABRICANTE), "
                                          "CODUNIDADE = 1, DT_INC_ALT = CURRENT_DATE, HR_INC_ALT = CURRENT_TIME WHERE ID_MERCADORIA = ?"),
                           {nomeCompleto, venda, custo, custo, custo, custo, vigencia.isValid() ? vigencia : QVariant(QMetaType(QMetaType::QDate)),
                            fabricante > 0 ? QVariant(fabricante) : QVariant(QMetaType(QMetaType::Int)), id});
                ++r.alteradas;
            }
            t.commit();
        } catch (const std::exception& e) {
            throw std::runtime_error((QStringLiteral("O registro ") + abc + QStringLiteral(" - ") + descricao +
                                      QStringLiteral(" não foi importado:\n") + QString::fromUtf8(e.what()))
                                         .toStdString());
        }
        if (limite > 0 && ++feitos >= limite) break;
    }
    return r;
}

} // namespace ImportacaoFarma
