/*
 * Searches for products, loads a chosen one into item and entry records, and keeps derived product
 * data such as grade rows and kit costs up to date. The functions hold no state of their own: they
 * work through the shared datasets of dmEST, so a result stays in cdsCodigoPadrao or cdsSelMerc2
 * until the next call replaces it. AchaMercadoria hands its answer over in the Tag of
 * cdsCodigoPadrao, which the caller must read before searching again. CarregaMercadoria then takes
 * such an id and copies the product's fields into records that the caller still has to post.
 * Parameters are read on each call, so a changed setting counts from the next one.
 */
#include "stock/RotinasMercadoria.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Dialogos.h"
#include "stock/RegrasPreco.h"
#include "stock/dmEST.h"
#include "stock/formEstoqueBusca.h"
#include "stock/formEstoqueCodigoSemelhante.h"

#include <QSqlQuery>

int BuscaMercadoria(QWidget* parent)
{
    // The window is a local object that outlives its modal loop, which is why the choice can still
    // be read from it afterwards.
    TformEstoqueBusca janela(parent);
    Dialogos::Modal(janela);
    return janela.PegaCodigoEscolhido();
}

// Conditions are appended to the SQL while their values gather in a map, and the two meet only
// after the new SQL is set. The typed text is bound as a parameter, so quotes in it cannot break
// the statement.
int AchaMercadoria(const QString& texto, const QString& modo, bool somenteMateriaPrima)
{
    DataSet* lista = dmEST->cdsCodigoPadrao;
    // Cleared first, because after the selection window a Tag still at 0 is how a cancelled choice
    // is recognised.
    lista->Tag = 0;
    const bool porDescricao = modo.startsWith(QLatin1Char('D'));
    QString sql = QStringLiteral("SELECT * FROM VW_MERCADORIA_CODIGO_PADRAO WHERE (ATIVO IS NULL OR ATIVO = 1) AND CODIGO > 0 AND ") +
                  (porDescricao ? QStringLiteral("DESCRICAO") : QStringLiteral("CODIGO_PADRAO")) +
                  QStringLiteral(" STARTING WITH :TEXTO");
    QVariantMap valores{{QStringLiteral("TEXTO"), texto}};
    // For a one-letter mode mid() gives an empty string, so no classification filter applies.
    if (modo.mid(1, 1) == QStringLiteral("V")) {
        const QString classes = PegaParametro(QStringLiteral("ES_CLASSIFICACAO_F6")).Texto().trimmed();
        if (!classes.isEmpty() && classes != QStringLiteral("*")) {
            QStringList partes;
            // Each character of the parameter is one classification: "AB" gives CLASSIFICACAO =
            // :C0 OR CLASSIFICACAO = :C1, with C0 = "A" and C1 = "B".
            for (int i = 0; i < classes.size(); ++i) {
                partes << QStringLiteral("CLASSIFICACAO = :C%1").arg(i);
                valores.insert(QStringLiteral("C%1").arg(i), QString(classes[i]));
            }
            // The parentheses are needed: AND binds tighter than OR, so without them the second
            // classification would bypass the text and active conditions.
            sql += QStringLiteral(" AND (") + partes.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        }
    }
    if (somenteMateriaPrima) sql += QStringLiteral(" AND CODCLASSIFICACAOMER = 4");
    sql += porDescricao ? QStringLiteral(" ORDER BY DESCRICAO") : QStringLiteral(" ORDER BY CODIGO_PADRAO");
    lista->Close();
    lista->setSQL(sql);
    lista->limpaParametros();
    for (auto it = valores.begin(); it != valores.end(); ++it) lista->setParametro(it.key(), it.value());
    lista->Open();
    if (lista->IsEmpty()) return 0;
    if (lista->RecordCount() == 1) {
        lista->Tag = int(lista->FieldByName(QStringLiteral("CODIGO")).AsInteger());
        return 1;
    }
    TformEstoqueCodigoSemelhante janela(nullptr);
    Dialogos::Modal(janela);
    return lista->Tag > 0 ? 1 : -1;
}

// With ES_VEREST_VAZIO on, the search list is left as it is, while an open selection list is
// refreshed regardless.
void AtualizaBuscaMercadoria()
{
    if (!PegaParametro(QStringLiteral("ES_VEREST_VAZIO")).Ligado() && dmEST->cdsBuscaMerc->Active())
        dmEST->cdsBuscaMerc->Refresh();
    if (dmEST->cdsCodigoPadrao->Active()) dmEST->cdsCodigoPadrao->Refresh();
}

void EsvaziaBuscaMercadoria()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    lista->Close();
    // The list stays active but without rows, and a later Refresh repeats this same query until
    // another SQL is set.
    lista->setSQL(TdmEST::SQLBuscaMercadoria() + QStringLiteral(" WHERE CODIGO < 0 "));
    lista->limpaParametros();
    lista->Open();
}

namespace {
// Skips a null dataset or an absent field silently, so CarregaMercadoria can serve records with
// different columns.
void gravaSeExiste(DataSet* ds, const QString& campo, const QVariant& valor)
{
    if (!ds) return;
    if (Campo* c = ds->FindField(campo)) c->SetValue(valor);
}
} // namespace

bool CarregaMercadoria(int idMercadoria, const QString& modo, DataSet* item, DataSet* entrada)
{
    DataSet* sel = dmEST->cdsSelMerc2;
    sel->Close();
    sel->setParametro(QStringLiteral("ID"), idMercadoria);
    sel->Open();
    // Leaves before either record is put in edit, so an unknown id changes nothing in them.
    if (sel->IsEmpty()) return false;
    if (modo == QStringLiteral("L")) return true;
    if (item) {
        // A row already being inserted or edited keeps its state. Nothing is posted here; that is
        // left to the caller.
        if (!item->emEdicao()) item->Edit();
        gravaSeExiste(item, QStringLiteral("ID_MERCADORIA"), idMercadoria);
    }
    if (entrada) {
        if (!entrada->emEdicao()) entrada->Edit();
        gravaSeExiste(entrada, QStringLiteral("ID_MERCADORIA"), idMercadoria);
        gravaSeExiste(entrada, QStringLiteral("MERCADORIA"), sel->FieldByName(QStringLiteral("DESCRICAO")).Value());
        gravaSeExiste(entrada, QStringLiteral("NCM"),
                      dmEST->CodigoDoTipo(idMercadoria, TdmEST::TipoParametro(QStringLiteral("ES_CODIGO_NCM"))));
        gravaSeExiste(entrada, QStringLiteral("MARKUP"), sel->FieldByName(QStringLiteral("MARKUP")).Value());
        gravaSeExiste(entrada, QStringLiteral("CEST"),
                      dmEST->CodigoDoTipo(idMercadoria, TdmEST::TipoParametro(QStringLiteral("ES_CODIGO_CEST"))));
        if (modo != QStringLiteral("P")) {
            // With VE_CODIGO_PREFERIDO at 1 the code is the product id formatted by
            // GE_MASCARA_CODIGO; with other values it is the product's standard code.
            const QString codigo = PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(1)
                                       ? FormataFloat(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto(), double(idMercadoria))
                                       : sel->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString();
            gravaSeExiste(entrada, QStringLiteral("CODIGO"), codigo);
        }
    }
    return true;
}

void CompletaGradeMercadoria(int idMercadoria)
{
    // The grades come from the movement items, which the stock engine adds.
    if (!ExisteCampo(QStringLiteral("ENS_ITENSMOVIMENTO"), QStringLiteral("CODGRADE"))) return;
    // DISTINCT gives one row per grade however many items use it, the join drops grades absent
    // from EST_GRADE, and NOT EXISTS protects balances already stored. A second run therefore adds
    // nothing.
    dmSYS->Executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) "
                                  "SELECT DISTINCT I.ID_MERCADORIA, I.CODGRADE, 0 FROM ENS_ITENSMOVIMENTO I "
                                  "JOIN EST_GRADE G ON G.CODGRADE = I.CODGRADE "
                                  "WHERE I.ID_MERCADORIA = ? AND NOT EXISTS (SELECT 1 FROM EST_MERCADORIAGRADE MG "
                                  "WHERE MG.ID_MERCADORIA = I.ID_MERCADORIA AND MG.CODGRADE = I.CODGRADE)"),
                   {idMercadoria});
}

// Reaches the products that list this component directly, one level up.
void AtualizaCustoComposicao(int idComponente)
{
    QSqlQuery kits = dmSYS->Executa(QStringLiteral("SELECT DISTINCT C.ID_MERCADORIA, M.UNIDADEFABRICACAO FROM EST_MERCADORIA_COMPONENTE C "
                                                   "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = C.ID_MERCADORIA "
                                                   "WHERE C.ID_COMPONENTE = ?"),
                                    {idComponente});
    // The kits are copied out first, so the updates below do not run while the query over the same
    // table is still being read.
    QList<QPair<int, int>> lista;
    while (kits.next()) lista << qMakePair(kits.value(0).toInt(), kits.value(1).toInt());
    for (const auto& [kit, unidades] : lista) {
        const double custo = dmEST->qryCusto(kit).custo;
        const Composicao c = AplicaComposicao({}, custo, {}, unidades, true, false);
        // A kit whose cost comes out as zero keeps its stored PRECOCUSTO instead of being
        // overwritten with nothing.
        if (custo > 0)
            dmSYS->Executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOCUSTO = ? WHERE ID_MERCADORIA = ?"), {c.precoCusto, kit});
    }
}

bool VerificaCodigoPadrao()
{
    if (!PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado()) return true;
    if (TdmEST::TipoParametro(QStringLiteral("GE_CODIGO_GRUPOSEQ")) == TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO")))
        return true;
    Dialogos::Mensagem(QStringLiteral("Código Padrão tem que ser o mesmo do Grupo+Sequência!\r\r") +
                       QStringLiteral("Verifique os parâmetros ES_COD_PADRAO e GE_CODIGO_GRUPOSEQ."));
    return false;
}

Currency PegaPrecoMercadoria(int idMercadoria, int tipoPreco)
{
    // When a product has several prices of one type the lowest is taken: of 12.00 and 10.50,
    // 10.50.
    QSqlQuery q = tipoPreco == -1
                      ? dmSYS->Executa(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria})
                      : dmSYS->Executa(QStringLiteral("SELECT FIRST 1 PRECO FROM EST_PRECOMERCADORIA WHERE ID_MERCADORIA = ? "
                                                      "AND CODTIPOPRECO = ? ORDER BY PRECO"),
                                       {idMercadoria, tipoPreco});
    // A missing product or price gives zero, which the caller cannot tell from a stored price of
    // zero.
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

bool UsaCodigoGrade()
{
    const ValorParametro p = PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO"));
    return p.Igual(3) || p.Igual(5);
}

bool UsaCodigoGradeAlfa()
{
    // The comparison is case-sensitive: only a lower-case "a" in the mask counts.
    return UsaCodigoGrade() && PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto().contains(QLatin1Char('a'));
}
