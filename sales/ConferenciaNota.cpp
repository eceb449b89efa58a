/*
 * Turns typed codes into a product and grade, counts them against rows merged from the note's
 * lines, and stamps the lines of the complete rows. A row keeps the ids of its lines from the load
 * on, which is how the final write finds them. The counts live only in the caller's list until
 * GravaConferencia runs.
 */
#include "sales/ConferenciaNota.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasBalanco.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

CodigoConferencia LeCodigoConferencia(const QString& digitado, bool alternativo)
{
    QString texto = digitado.trimmed().toUpper();
    // Takes up to 20 characters after the first asterisk: "2*000123" leaves "000123", and "5*"
    // leaves nothing and is refused.
    if (const int asterisco = int(texto.indexOf(QLatin1Char('*'))); asterisco >= 0) texto = texto.mid(asterisco + 1, 20).trimmed();
    if (texto.isEmpty()) throw RecusaBalanco(QStringLiteral("Código Inválido!"));
    if (!alternativo && PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Inteiro(0) == 3) {
        // Six digits of the product, then the grade's name (typed with or without the dash).
        const QString semTraco = QString(texto).remove(QLatin1Char('-'));
        bool ok = false;
        const int id = semTraco.left(6).toInt(&ok);
        if (!ok || id <= 0) throw RecusaBalanco(QStringLiteral("Código Inválido!"));
        if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? AND (STATUS IS NULL OR STATUS <> 'E')"), {id}).next())
            throw RecusaBalanco(QStringLiteral("Código não encontrado!"));
        CodigoConferencia c{id, 0};
        if (const QString grade = semTraco.mid(6, 3).trimmed(); !grade.isEmpty()) {
            // A grade name that is not found raises no refusal: codGrade stays 0, which matches
            // any grade when counting.
            QSqlQuery g = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODGRADE FROM EST_GRADE WHERE UPPER(NOME) = ?"), {grade});
            if (g.next()) c.codGrade = g.value(0).toInt();
        }
        return c;
    }
    return {ResolveCodigoBalanco(texto, alternativo).idMercadoria, 0};
}

QString NormalizaCodigoGradeAlfa(const QString& codigo)
{
    const QString c = codigo.trimmed().toUpper();
    // A code with "UN" right after six characters is already in shape. Otherwise the part before
    // the first U is padded with zeros, "123UN2" giving "000123UN2"; a code without U comes back
    // only trimmed and in capitals.
    if (c.mid(6, 2) == QStringLiteral("UN")) return c;
    const int u = int(c.indexOf(QLatin1Char('U')));
    if (u < 0) return c;
    return c.left(u).rightJustified(6, QLatin1Char('0')) + c.mid(u, 10);
}

CodigoConferencia LeCodigoGradeAlfa(const QString& digitado)
{
    QString codigo = NormalizaCodigoGradeAlfa(digitado);
    bool ok = false;
    const int id = codigo.left(6).toInt(&ok);
    // "200001ABCDEF" has a grade part of six characters and is read as "200001UN"; "200001UN"
    // stays as it is.
    if (ok && id > 200000 && codigo.mid(6, 10).size() > 5) codigo = codigo.left(6) + QStringLiteral("UN");
    const ProdutoGradeBalanco p = ResolveCodigoGradeAlfa(codigo);
    return {p.idMercadoria, p.codGrade};
}

// Both sides are rounded to whole units because counting goes one by one: 2.4 is complete at 2,
// while 2.6 needs 3.
bool LinhaConferencia::completa() const { return std::llround(quantidade) == std::llround(conferida); }

QList<LinhaConferencia> CarregaConferencia(int idMovimento, const QDate& dia)
{
    QList<LinhaConferencia> lista;
    const bool devolucoes = PegaParametro(QStringLiteral("VE_CONFERE_DEVOL")).Ligado();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.CODIGOMERCADORIA, COALESCE(I.CODGRADE, 0), I.CODIGO_PADRAO, "
                                                "I.MERCADORIA, I.GRADE, I.QUANTIDADE, I.VALORMERCADORIA FROM VW_ITENS_VENDA I "
                                                "JOIN ENS_ITENSMOVIMENTO E ON E.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                                                "WHERE I.ID_MOVIMENTO = ? AND E.ID_SOLICITANTE IS NULL AND E.DTLANCAMENTO = ? "
                                                "AND I.CODIGOMERCADORIA > 0 ORDER BY I.ID_ITENSMOVIMENTO"),
                                 {idMovimento, dia});
    while (q.next()) {
        const double quantidade = q.value(6).toDouble();
        if (quantidade < 0 && !devolucoes) continue;
        const int produto = q.value(1).toInt();
        const int grade = q.value(2).toInt();
        LinhaConferencia* linha = nullptr;
        // A line without grade joins the first row of its product, whatever that row's grade; a
        // line with a grade needs a row of the same grade.
        for (LinhaConferencia& l : lista)
            if (l.idMercadoria == produto && (grade <= 0 || l.codGrade == grade)) {
                linha = &l;
                break;
            }
        if (!linha) {
            // The pointer is taken after the append, because growing the list may move its rows;
            // it is used only within this pass.
            lista.append(LinhaConferencia());
            linha = &lista.last();
            linha->idMercadoria = produto;
            linha->codGrade = grade;
        }
        linha->itens << q.value(0).toInt();
        linha->codigoPadrao = q.value(3).toString().trimmed();
        linha->mercadoria = q.value(4).toString().trimmed();
        linha->grade = q.value(5).toString().trimmed();
        linha->quantidade += quantidade;
        linha->valor = MoedaDe(q.value(7));
    }
    return lista;
}

int ContaUnidadeConferencia(QList<LinhaConferencia>& lista, int idMercadoria, int codGrade)
{
    for (int i = 0; i < lista.size(); ++i) {
        LinhaConferencia& l = lista[i];
        // Product 0, from a cancelled choice, matches no loaded row, since the load takes only
        // codes above 0. Counting does not stop at the row's quantity: one unit too many makes the
        // row incomplete again.
        if (l.idMercadoria != idMercadoria || (codGrade > 0 && l.codGrade != codGrade)) continue;
        l.conferida += 1;
        return i;
    }
    return -1;
}

// Marking copies the exact quantity, fractions included, so the difference becomes 0.
void AlternaLinhaConferencia(LinhaConferencia& linha) { linha.conferida = linha.completa() ? 0 : linha.quantidade; }

int GravaConferencia(int idMovimento, const QList<LinhaConferencia>& lista, int idFuncionario)
{
    // Without an employee there is nobody to stamp, so no transaction is opened.
    if (idFuncionario <= 0) return 0;
    int gravadas = 0;
    Transacao t(dmSYS->SQLConn);
    for (const LinhaConferencia& l : lista) {
        if (!l.completa()) continue;
        for (int item : l.itens)
            gravadas += dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_SOLICITANTE = ? WHERE ID_ITENSMOVIMENTO = ? "
                                                      "AND ID_MOVIMENTO = ? AND ID_SOLICITANTE IS NULL"),
                                       {idFuncionario, item, idMovimento})
                            .numRowsAffected();
    }
    t.commit();
    return gravadas;
}
