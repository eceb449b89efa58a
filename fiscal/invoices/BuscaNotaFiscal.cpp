#include "fiscal/invoices/BuscaNotaFiscal.h"

#include "framework/dmSYS.h"
#include "platform/data/ConsultaSql.h"

#include <QSqlQuery>

namespace BuscaNotaFiscal {

namespace {

// The tables a column or a condition reaches from the movement M.
enum JuncaoBuscaNota : unsigned { Cliente = 1, Avulso = 2, Juridica = 4, Nota = 8 };

struct ColunaBuscaNota {
    const char* nome;
    const char* expressao;
    unsigned juncoes;
};

const ColunaBuscaNota colunasBuscaNota[] = {
    {"NUMERO", "M.NUMERO", 0},
    {"SERIE", "NF.SERIE", Nota},
    {"DTEMISSAO", "M.DTEMISSAO", 0},
    {"DTENTRADA", "M.DTENTRADA", 0},
    {"NOME", "COALESCE(C.NOME, CA.NOME)", Cliente | Avulso},
    {"NOMEFANTASIA", "J.NOMEFANTASIA", Juridica},
    {"VALORNOTA", "M.VALORNOTA", 0},
    {"DTFECHAMENTO", "M.DTFECHAMENTO", 0},
    {"DTCADASTRO", "M.DTCADASTRO", 0},
    {"ID_MOVIMENTO", "M.ID_MOVIMENTO", 0},
};

const ColunaBuscaNota& colunaBuscaNota(const QString& nome)
{
    const QString c = ConsultaSql::colunaPermitida(nome, ColunasOrdenaveis());
    for (const auto& col : colunasBuscaNota)
        if (c == QLatin1String(col.nome)) return col;
    return colunasBuscaNota[0];
}

QString juncoesBuscaNota(unsigned juncoes)
{
    QString j;
    if (juncoes & Cliente) j += QStringLiteral("\n  LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR");
    if (juncoes & Avulso) j += QStringLiteral("\n  LEFT JOIN ENS_CLIENTEAVULSO CA ON CA.ID_MOVIMENTO = M.ID_MOVIMENTO");
    if (juncoes & Juridica) j += QStringLiteral("\n  LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = M.ID_CLIFOR");
    if (juncoes & Nota) j += QStringLiteral("\n  LEFT JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO");
    return j;
}

// One way of reaching the notes: the tables it joins to M, the tables those give already, and the
// expression of the name there. The names' side of an inner join is written "+ 0" so that the
// engine cannot reach it by its key and starts from it, reaching the notes by the customer index
// (with index figures stale since the register grew it would read every note instead). Every branch is written from ENS_MOVIMENTO, the
// table the dataset takes its columns' sizes from.
struct RamoBuscaNota {
    QString origem;
    unsigned presentes = 0;
    QString nome = QStringLiteral("COALESCE(C.NOME, CA.NOME)");
    QString condicao;   // a condition of the branch itself
    unsigned exige = 0; // the tables that condition reads
};

QString expressaoBuscaNota(const ColunaBuscaNota& c, const RamoBuscaNota& r)
{
    return QLatin1String(c.nome) == QLatin1String("NOME") ? r.nome : QString::fromLatin1(c.expressao);
}

unsigned juncoesDaExpressao(const ColunaBuscaNota& c, const RamoBuscaNota& r)
{
    return QLatin1String(c.nome) == QLatin1String("NOME") && r.nome != QLatin1String("COALESCE(C.NOME, CA.NOME)") ? 0u : c.juncoes;
}

// The note kinds whose stock flag is `baixaSaldo`, as a condition on the movement's kind: a
// handful of codes read once, instead of the kind looked up for each of a month's notes. The "+ 0"
// keeps the kind's index (which holds most of the table) out of it.
QString tiposComEstoque(const QString& baixaSaldo, const QString& prefixo, QVariantMap& valores)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPONOTA FROM GER_TIPONOTA WHERE BAIXASALDO = ?"), {baixaSaldo});
    QStringList marcas;
    while (q.next()) {
        const QString nome = prefixo + QString::number(marcas.size());
        marcas << QLatin1Char(':') + nome;
        valores.insert(nome, q.value(0).toInt());
    }
    return marcas.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("M.CODTIPONOTA + 0 IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

const QStringList& Colunas()
{
    static const QStringList c = {QStringLiteral("ID_MOVIMENTO"), QStringLiteral("NUMERO"),       QStringLiteral("SERIE"),
                                  QStringLiteral("DTEMISSAO"),    QStringLiteral("DTENTRADA"),    QStringLiteral("NOME"),
                                  QStringLiteral("NOMEFANTASIA"), QStringLiteral("VALORNOTA"),    QStringLiteral("DTFECHAMENTO"),
                                  QStringLiteral("DTCADASTRO"),   QStringLiteral("ID_CLIFOR"),    QStringLiteral("CODTIPONOTA"),
                                  QStringLiteral("CODMODELONF")};
    return c;
}

const QStringList& ColunasOrdenaveis()
{
    static const QStringList c = [] {
        QStringList l;
        for (const auto& col : colunasBuscaNota) l << QLatin1String(col.nome);
        return l;
    }();
    return c;
}

Consulta Monta(const Filtro& f)
{
    using RegrasPedido::Criterio;
    Consulta r;
    QVariantMap& v = r.valores;
    const ColunaBuscaNota& campo = colunaBuscaNota(f.campo);
    const ColunaBuscaNota& ordem = colunaBuscaNota(f.ordem.isEmpty() ? f.campo : f.ordem);
    const QString texto = f.base ? QString() : f.texto.trimmed();
    const bool porTexto = !texto.isEmpty();
    const bool valor = QLatin1String(campo.nome) == QLatin1String("VALORNOTA");

    // Conditions on the movement and its kind and note, the same in every branch.
    const bool numeroPeloIndice = porTexto && QLatin1String(campo.nome) == QLatin1String("NUMERO") &&
                                  (f.criterio == Criterio::IgualA || f.criterio == Criterio::ComeceCom);
    // "|| ''" keeps the engine off the direction's index, which would read half the table.
    QString comum = numeroPeloIndice ? QStringLiteral("M.TIPO = :DIRECAO") : QStringLiteral("M.TIPO || '' = :DIRECAO");
    v.insert(QStringLiteral("DIRECAO"), f.entrada ? QStringLiteral("2") : QStringLiteral("1"));
    comum += QStringLiteral(" AND (M.STATUS IS NULL OR M.STATUS <> 'E')");
    unsigned juncoes = 0;
    if (f.soMovimentaEstoque) comum += QStringLiteral(" AND ") + tiposComEstoque(QStringLiteral("S"), QStringLiteral("ESTOQUE"), v);
    if (f.soEmprestimos) {
        comum += QStringLiteral(" AND M.CODTIPONOTA = :EMPRESTIMO");
        v.insert(QStringLiteral("EMPRESTIMO"), f.tipoEmprestimo);
    } else if (f.tipoEmprestimo > 0) {
        comum += QStringLiteral(" AND M.CODTIPONOTA IS DISTINCT FROM :EMPRESTIMO");
        v.insert(QStringLiteral("EMPRESTIMO"), f.tipoEmprestimo);
    }
    if (!f.base) {   // the window's base statement stops here
        if (f.situacao == Situacao::Ativa) comum += QStringLiteral(" AND M.DTFECHAMENTO IS NULL");
        else if (f.situacao == Situacao::Encerrada) comum += QStringLiteral(" AND M.DTFECHAMENTO IS NOT NULL");
        if (f.cont == 0 || f.cont == 1) {
            comum += QStringLiteral(" AND ") + tiposComEstoque(f.cont == 0 ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("CONT"), v);
        } else if (f.modelo > 0) {
            comum += QStringLiteral(" AND NF.CODMODELONF = :MODELO");
            v.insert(QStringLiteral("MODELO"), f.modelo);
            juncoes |= Nota;
        }
        if (!porTexto) {
            comum += f.porFechamento ? QStringLiteral(" AND M.DTFECHAMENTO BETWEEN :DE AND :ATE")
                                     : QStringLiteral(" AND M.DTEMISSAO BETWEEN :DE AND :ATE");
            v.insert(QStringLiteral("DE"), f.de);
            v.insert(QStringLiteral("ATE"), f.ate);
        }
        if (f.situacao == Situacao::Cancelada) {
            comum += QStringLiteral(" AND M.CODTIPONOTA = :CANCELADA");
            v.insert(QStringLiteral("CANCELADA"), f.tipoCancelada);
        }
    }

    // The branches: a name is found where it is typed, everything else from the movements.
    QList<RamoBuscaNota> ramos;
    if (porTexto && QLatin1String(campo.nome) == QLatin1String("NOME")) {
        ramos << RamoBuscaNota{QStringLiteral("ENS_MOVIMENTO M JOIN CLF_CLIFOR C ON M.ID_CLIFOR = C.ID_CLIFOR + 0"), Cliente,
                               QStringLiteral("C.NOME"), {}, 0};
        // A walk-in name counts only where no registered name stands before it; compared and
        // ordered as the registered names are (case and accents ignored), as the note list does.
        ramos << RamoBuscaNota{QStringLiteral("ENS_MOVIMENTO M JOIN ENS_CLIENTEAVULSO CA ON M.ID_MOVIMENTO = CA.ID_MOVIMENTO + 0"),
                               Avulso, QStringLiteral("CA.NOME COLLATE UNICODE_CI_AI"), QStringLiteral("C.NOME IS NULL"), Cliente};
    } else if (porTexto && QLatin1String(campo.nome) == QLatin1String("NOMEFANTASIA")) {
        ramos << RamoBuscaNota{QStringLiteral("ENS_MOVIMENTO M JOIN CLF_PESSOAJURIDICA J ON M.ID_CLIFOR = J.ID_CLIFOR + 0"), Juridica, {}, {}, 0};
    } else {
        ramos << RamoBuscaNota{QStringLiteral("ENS_MOVIMENTO M"), 0, QStringLiteral("COALESCE(C.NOME, CA.NOME)"), {}, 0};
    }

    QStringList selecoes;
    for (const RamoBuscaNota& ramo : ramos) {
        QString w = comum;
        unsigned j = juncoes | ramo.exige | juncoesDaExpressao(ordem, ramo);
        if (porTexto) {
            j |= juncoesDaExpressao(campo, ramo);
            const QString expr = expressaoBuscaNota(campo, ramo);
            QString t = texto;
            w += QStringLiteral(" AND ");
            if (valor && f.criterio == Criterio::IgualA) {
                bool ok = false;
                const double n = QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                w += QStringLiteral("M.VALORNOTA = :TEXTO");
                v.insert(QStringLiteral("TEXTO"), ok ? n : -1.0);
            } else {
                if (valor) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
                const QString alvo = valor ? QStringLiteral("CAST(M.VALORNOTA AS VARCHAR(20))") : expr;
                if (f.criterio == Criterio::ComeceCom) {
                    // The text taken literally, and an index on the column can serve it.
                    w += alvo + QStringLiteral(" STARTING WITH :TEXTO");
                    v.insert(QStringLiteral("TEXTO"), t);
                } else {
                    QString legivel;
                    AcrescentaCriterio(alvo, f.criterio, t, w, legivel, v);
                }
            }
        }
        if (!ramo.condicao.isEmpty()) w += QStringLiteral(" AND ") + ramo.condicao;
        selecoes << QStringLiteral("SELECT M.ID_MOVIMENTO, ") + expressaoBuscaNota(ordem, ramo) + QStringLiteral(" AS ORDEM FROM ") +
                        ramo.origem + juncoesBuscaNota(j & ~ramo.presentes) + QStringLiteral("\n  WHERE ") + w;
    }

    // One branch: the engine sorts the narrow rows of K before the joins by itself. Two (the names
    // and the walk-in names): it would sort the joined rows of their union, so the union is sorted
    // inside K, and the left joins, read for each row of K in turn, keep that order.
    // Reversed, the nulls go last, so the rows come exactly in the reverse of the list's order.
    const bool uniao = selecoes.size() > 1;
    const QString ordemChaves = f.doFim ? QStringLiteral("ORDEM DESC NULLS LAST, %1.ID_MOVIMENTO DESC") : QStringLiteral("ORDEM, %1.ID_MOVIMENTO");
    const QString chaves = uniao ? QStringLiteral("SELECT U.ID_MOVIMENTO, U.ORDEM FROM (") + selecoes.join(QStringLiteral("\n  UNION ALL ")) +
                                       QStringLiteral(") U ORDER BY U.") + ordemChaves.arg(QStringLiteral("U"))
                                 : selecoes.first();
    r.sql = QStringLiteral("SELECT M.ID_MOVIMENTO, M.NUMERO, NF.SERIE, M.DTEMISSAO, M.DTENTRADA, COALESCE(C.NOME, CA.NOME) AS NOME,\n"
                           "  J.NOMEFANTASIA, M.VALORNOTA, M.DTFECHAMENTO, M.DTCADASTRO, M.ID_CLIFOR, M.CODTIPONOTA, NF.CODMODELONF\n"
                           "FROM (") +
            chaves +
            QStringLiteral(") K\n"
                           "  LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = K.ID_MOVIMENTO") +
            juncoesBuscaNota(Cliente | Avulso | Juridica | Nota) + (uniao ? QString() : QStringLiteral("\nORDER BY K.") + ordemChaves.arg(QStringLiteral("K")));
    return r;
}

} // namespace BuscaNotaFiscal
