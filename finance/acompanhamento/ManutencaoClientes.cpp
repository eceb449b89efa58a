/*
 * Runs three kinds of batch change on customer records: sorting them into lettered categories,
 * moving idle ones to a category of their own, and handing the movements of one record to another.
 * Classifica gathers delays and purchases per customer, lets Letra decide the letter and writes
 * only the differences. Inativos just lists candidates, and Desativa changes whichever ids it is
 * given. The writing functions do their updates inside one Transacao and commit at the end, so a
 * new step belongs before that commit.
 */
#include "finance/acompanhamento/ManutencaoClientes.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QSqlQuery>

#include <stdexcept>

namespace ManutencaoClientes {

namespace {

// The sale notes that count as purchases: not deleted, of a kind that moves stock or makes
// instalments (a kind not found counts, as the note views read it).
const QString compraValida = QStringLiteral(
    "M.TIPO = '3' AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
    "AND NOT (COALESCE(T.BAIXASALDO, '') = 'N' AND COALESCE(T.BAIXAGRADE, '') = 'N' AND COALESCE(T.GERAPARCELA, '') = 'N')");

// Name for the audit text; an id that is not found gives an empty name instead of an error.
QString nomeManutencao(int id)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace

// --- classification ----------------------------------------------------------------------------

QString NomeCategoria(QChar letra)
{
    // Classifica looks categories up in CLF_CATEGORIA by these exact texts. Changing one makes the
    // next run create a new category and move customers to it. A letter outside A to G returns an
    // empty text.
    static const QHash<QChar, QString> nomes{
        {QLatin1Char('A'), QStringLiteral("A - REGULAR/PG.EM DIA")},       {QLatin1Char('B'), QStringLiteral("B - ESPORÁDICO/PG.EM DIA")},
        {QLatin1Char('C'), QStringLiteral("C - REGULAR/POUCO ATRASO")},    {QLatin1Char('D'), QStringLiteral("D - ESPORÁDICO/POUCO ATRASO")},
        {QLatin1Char('E'), QStringLiteral("E - PAGAMENTO COM ATRASO")},    {QLatin1Char('F'), QStringLiteral("F - PROTESTADO/EXECUTADO")},
        {QLatin1Char('G'), QStringLiteral("G - EM ANÁLISE")}};
    return nomes.value(letra);
}

// The tests run in order of precedence: a recent registration wins over any delay, and a delay
// above the limit wins over the purchases. The limit itself is still accepted: with limiteAtraso
// 10, a delay of 10 goes on to the purchase tests and 11 gives "E". A negative maiorAtraso means
// that the open instalments are all still to fall due.
QChar Letra(bool cadastroNoPeriodo, int maiorAtraso, int limiteAtraso, int compras, int r)
{
    if (cadastroNoPeriodo) return QLatin1Char('G');
    if (maiorAtraso > limiteAtraso) return QLatin1Char('E');
    QChar l;
    if (compras == 0) l = QLatin1Char('G');
    else if (compras >= r && maiorAtraso >= 0) l = maiorAtraso == 0 ? QChar(u'A') : QChar(u'C');
    // This block also sees customers without purchases and can replace the "G" set above: with r
    // 12, no purchases and delay 0 end as "B". When there are purchases and the delay is negative,
    // neither block sets a letter and the result is null.
    if (compras < r) {
        if (maiorAtraso == 0) l = QLatin1Char('B');
        else if (maiorAtraso > 0) l = QLatin1Char('D');
    }
    return l;
}

QDate InicioPadrao(const QDate& hoje)
{
    // 20 August of a common year goes back to 21 February, so the period starts on 1 February.
    const QDate d = hoje.addDays(-180);
    return QDate(d.year(), d.month(), 1);
}

// Delays and purchases are read in one grouped query each and kept in hashes, which avoids two
// queries per customer. The changes are collected while the customers are read and written
// afterwards.
int Classifica(const OpcoesClassificacao& o, const Progresso& progresso)
{
    const QDate hoje = DataServidor();
    // Purchases expected in the period, counting whole blocks of 30 days: 185 days make 6, and
    // with 2 a month r is 12. A period under 30 days gives 0, which any number of purchases
    // reaches.
    const int r = int(o.de.daysTo(o.ate) / 30) * o.comprasMes;
    const int notaCredito = PegaParametroOuVazio(QStringLiteral("VE_NOTACREDITO")).Inteiro(-1);
    Transacao t(dmSYS->SQLConn);
    // The seven categories by their exact names, created when missing.
    QHash<QChar, int> codigos;
    for (const char c : {'A', 'B', 'C', 'D', 'E', 'F', 'G'}) {
        const QChar letra = QLatin1Char(c);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCATEGORIA FROM CLF_CATEGORIA WHERE NOME = ?"), {NomeCategoria(letra)});
        if (q.next()) {
            codigos[letra] = q.value(0).toInt();
        } else {
            codigos[letra] = dmSYS->NovoCodigo(QStringLiteral("CODCATEGORIA"));
            dmSYS->Executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME, TIPO) VALUES (?, ?, 'C')"), {codigos[letra], NomeCategoria(letra)});
        }
    }
    // Largest delay and purchases of every customer, each in one reading.
    QHash<int, int> atraso;
    // Days between today and each open due date, positive when overdue; the largest one counts.
    // Instalments without a document type are compared as -1, so an unset parameter is sent as -2:
    // sending -1 would drop all of those instalments.
    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT C.ID_CLIFOR, MAX(CAST(? AS DATE) - C.DTVENCIMENTO) FROM CNT_CONTA C "
                                                "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                                                "WHERE C.TIPO = 'R' AND C.ABERTA = 1 AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                                "AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND COALESCE(C.CODTIPODOCUMENTO, -1) <> ? "
                                                "AND C.ID_CLIFOR IS NOT NULL GROUP BY C.ID_CLIFOR"),
                                 {hoje, notaCredito < 0 ? -2 : notaCredito});
    while (a.next()) atraso[a.value(0).toInt()] = a.value(1).toInt();
    QHash<int, int> compras;
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT M.ID_CLIFOR, COUNT(*) FROM ENS_MOVIMENTO M LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                "WHERE M.DTEMISSAO BETWEEN ? AND ? AND M.ID_CLIFOR IS NOT NULL AND ")
                                     + compraValida + QStringLiteral(" GROUP BY M.ID_CLIFOR"),
                                 {o.de, o.ate});
    while (c.next()) compras[c.value(0).toInt()] = c.value(1).toInt();

    QSqlQuery clientes = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, NOME, DTCADASTRO, CODCATEGORIA FROM CLF_CLIFOR WHERE TIPO = 'C' OR TIPO = 'A' "
                                                       "ORDER BY ID_CLIFOR"));
    struct Mudanca {
        int id, categoria;
    };
    QList<Mudanca> mudancas;
    int lidos = 0;
    while (clientes.next()) {
        const int id = clientes.value(0).toInt();
        // The counter sits behind the test for a callback, so it advances only when there is one,
        // and only then is it read again. The callback hears of customer 1 and then of each
        // thousandth.
        if (progresso && (++lidos % 1000 == 0 || lidos == 1)) progresso(clientes.value(1).toString().trimmed());
        const QDate cadastro = clientes.value(2).toDate();
        // A customer missing from a hash counts as 0: no open instalment reads as no delay.
        // Registration on the very first day of the period does not count as new.
        const QChar letra = Letra(cadastro.isValid() && cadastro > o.de, atraso.value(id, 0), o.diasAtraso, compras.value(id, 0), r);
        if (letra.isNull()) continue;
        const int categoria = codigos.value(letra);
        // A customer without a category is always a change, even though the null would read as 0.
        if (clientes.value(3).isNull() || clientes.value(3).toInt() != categoria) mudancas.append({id, categoria});
    }
    ComandoPreparado muda(dmSYS->SQLConn, QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = ? WHERE ID_CLIFOR = ?"));
    for (const Mudanca& m : mudancas) muda.executa({m.categoria, m.id});
    dmSYS->MudaValorParametro(QStringLiteral("CL_CLA_CLI_DATA"), hoje.toString(QStringLiteral("dd/MM/yyyy")));
    t.commit();
    if (progresso) progresso(QStringLiteral("%1 clientes classificados.").arg(lidos));
    return int(mudancas.size());
}

// --- deactivation ------------------------------------------------------------------------------

QList<Inativo> Inativos(int dias)
{
    // Purchases made exactly `dias` days ago are still recent enough, because the comparison below
    // is strict. A customer who never bought comes back with an invalid date.
    const int inativo = PegaParametroOuVazio(QStringLiteral("CL_CATCLI_INATIVO")).Inteiro(-1);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, NOME, DATA FROM VW_ULTIMACOMPRA WHERE (CODCATEGORIA IS NULL OR CODCATEGORIA <> ?) "
                                                "AND (DATA IS NULL OR DATA < ?) ORDER BY NOME, ID_CLIFOR"),
                                 {inativo, DataServidor().addDays(-dias)});
    QList<Inativo> r;
    while (q.next()) r << Inativo{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).isNull() ? QDate() : q.value(2).toDate()};
    return r;
}

int Desativa(const QList<int>& idsCliFor, int idFuncionario)
{
    const ValorParametro p = PegaParametroOuVazio(QStringLiteral("CL_CATCLI_INATIVO"));
    // Checked before the transaction opens, so a missing category stops the run with nothing
    // changed.
    if (p.Inteiro(0) <= 0) throw std::runtime_error("Informe a categoria dos clientes desativados (parâmetro CL_CATCLI_INATIVO).");
    Transacao t(dmSYS->SQLConn);
    for (int id : idsCliFor) {
        dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = ? WHERE ID_CLIFOR = ?"), {p.Inteiro(0), id});
        dmSYS->AlterarTupla(id, idFuncionario, QStringLiteral("CFO"), QStringLiteral("DESATIVAÇÃO AUTOMÁTICA"));
    }
    t.commit();
    // Counts the ids received, not the rows the updates found.
    return int(idsCliFor.size());
}

// --- transfer ----------------------------------------------------------------------------------

QStringList Transfere(int antigo, int novo, const QString& tipo, int idFuncionario)
{
    if (antigo <= 0 || novo <= 0) throw std::runtime_error("Informe os dois cadastros.");
    // Tables whose ID_CLIFOR is redirected. The names go into the SQL text, since a placeholder
    // cannot stand for a table, so they must stay constants; the two ids are bound. The old
    // register record itself is not touched.
    static const char* const tabelas[] = {"ENS_MOVIMENTO", "CNT_CONTA", "CNT_CHEQUE", "COP_SINISTRO", "COP_SINISTRO_CLIENTE", "ENT_PEDIDO", "EST_MERCADORIA"};
    QStringList passos;
    Transacao t(dmSYS->SQLConn);
    for (const char* tabela : tabelas) {
        passos << QStringLiteral("Checando tabela %1...").arg(QLatin1String(tabela));
        dmSYS->Executa(QStringLiteral("UPDATE %1 SET ID_CLIFOR = ? WHERE ID_CLIFOR = ?").arg(QLatin1String(tabela)), {novo, antigo});
    }
    // Affects only the wording of the audit line, not which tables are updated; anything but "F"
    // reads as customer.
    const QString especie = tipo == QLatin1String("F") ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE");
    // The line is filed under the old record. The first arg fills both %1 marks, so moving
    // customer 12 to 34 reads "CLIENTE:12-" and "CLIENTE:34-", each followed by its name.
    dmSYS->AlterarTupla(antigo, idFuncionario, QStringLiteral("CFO"),
                        QStringLiteral("TRANSF.MOVTO %1:%2-%3  PARA  %1:%4-%5").arg(especie).arg(antigo).arg(nomeManutencao(antigo)).arg(novo).arg(nomeManutencao(novo)));
    t.commit();
    return passos;
}

} // namespace ManutencaoClientes
