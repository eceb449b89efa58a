/*
 * Keeps the lot of collection letters in CNT_LOTECOBRANCA, one line per client with overdue
 * receivables, from choosing the letter to recording it as sent. Reconstroi fills the lot from the
 * open instalments and the letter history, and the editing functions then change single lines.
 * MontaLote turns the lines into printable text, MarcaEmitidas dates those printed, and
 * DocumentaCartasLote moves the dated lines to the history, which the next Reconstroi reads to
 * choose the following letter. The letters' account lists come from ListaContas through markers
 * registered with the letter merge.
 */
#include "finance/acompanhamento/CartasCobranca.h"

#include "finance/BaixaContas.h"
#include "finance/dmCNT.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "registers/clientes/TextoCarta.h"

#include <QHash>
#include <QSqlQuery>

namespace CartasCobranca {

namespace {

// Null becomes an invalid QDate, which the callers test with isValid before counting days.
QDate dataCarta(const QVariant& v) { return v.isNull() ? QDate() : v.toDate(); }
QString textoCarta(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The collection lists of the letter merge.
const bool marcadoresCobranca = [] {
    // The constant exists for its initialiser, which registers the callback while the program's
    // static objects are set up, without an explicit call.
    TextoCarta::RegistraMarcadores([](TextoCarta::Marcadores& m, int idCliFor, const TextoCarta::Pedido& pedido) {
        // Other letter types leave here, before the two account queries are run.
        if (pedido.tipo != QLatin1String("CARTACOB") || idCliFor <= 0) return;
        m[QStringLiteral("#CONTAS_SEM_JUROS#")] = ListaContas(idCliFor, false, pedido.valorAcordo);
        m[QStringLiteral("#CONTAS_COM_JUROS#")] = ListaContas(idCliFor, true, pedido.valorAcordo);
    });
    return true;
}();

} // namespace

// The order by days is a rule that EscolheModeloCarta and ProximoModelo rely on: both walk this
// list as the sequence of letters. DIAS > 0 also excludes a letter with null days.
QList<Modelo> ModelosLote()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCARTA, NOME, DIAS FROM CLF_CARTA WHERE TRIM(CARTACOB) = 'S' AND DIAS > 0 ORDER BY DIAS, CODCARTA"));
    QList<Modelo> r;
    while (q.next()) r << Modelo{q.value(0).toInt(), textoCarta(q.value(1)), q.value(2).toInt()};
    return r;
}

// One row per client, summing the open receivables due up to and including `hoje`. A client
// without a CLF_CLIENTE row, or with the flag empty, is included; only a flag filled with
// something other than 1 keeps him out.
QList<Candidato> Candidatos(const QDate& hoje)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
                                     "SELECT C.ID_CLIFOR, CF.NOME, SUM(C.VALOR), MIN(C.DTVENCIMENTO) FROM CNT_CONTA C "
                                     "JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR LEFT JOIN CLF_CLIENTE CL ON CL.ID_CLIFOR = C.ID_CLIFOR "
                                     "WHERE C.TIPO = 'R' AND C.DTPAGAMENTO IS NULL AND C.DTVENCIMENTO <= ? AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                     "AND (CL.EMITIRCARTACOB IS NULL OR CL.EMITIRCARTACOB = 1) "
                                     "GROUP BY C.ID_CLIFOR, CF.NOME ORDER BY CF.NOME, C.ID_CLIFOR"),
                                 {hoje});
    QList<Candidato> r;
    while (q.next()) {
        Candidato c;
        c.idCliFor = q.value(0).toInt();
        c.nome = textoCarta(q.value(1));
        c.total = MoedaDe(q.value(2));
        c.menorVencimento = dataCarta(q.value(3));
        // The oldest due date gives the longest delay: due on 01/03 and seen on 31/03 it is 30
        // days. A debt due today gives 0.
        c.maiorAtraso = c.menorVencimento.isValid() ? int(c.menorVencimento.daysTo(hoje)) : 0;
        r << c;
    }
    return r;
}

// The comparison is strict, so a letter dated on `depoisDe` itself is not counted. Reconstroi
// applies the same rule in memory.
QSet<int> ModelosEnviados(int idCliFor, const QDate& depoisDe)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCARTA FROM CLF_CLIFORCARTA WHERE ID_CLIFOR = ? AND DTEMISSAO > ?"), {idCliFor, depoisDe});
    QSet<int> r;
    while (q.next()) r.insert(q.value(0).toInt());
    return r;
}

// Returns the first letter not yet sent, and only if the delay has reached its days; 0 means no
// letter now. With letters 1, 2 and 3 at 10, 20 and 30 days and letter 1 sent, a delay of 25 gives
// 2 and a delay of 15 gives 0. With none sent, a delay of 45 still gives 1, so no step is skipped.
int EscolheModeloCarta(const Candidato& c, const QList<Modelo>& modelos, const QSet<int>& enviados, Currency minimo)
{
    // A total equal to the minimum still qualifies.
    if (c.total < minimo) return 0;
    for (const Modelo& m : modelos) {
        if (enviados.contains(m.codigo)) continue;
        return c.maiorAtraso >= m.dias ? m.codigo : 0;
    }
    return 0;
}

// The LEFT JOIN keeps lines without a known letter; a null code reads as 0 with an empty name.
QList<LinhaLote> Lote()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.ID_CLIFOR, L.CLIFOR, L.SALDODEVEDOR, L.MAIORATRASO, L.CODCARTA, M.NOME, L.IMPRIMIR, "
                                                "L.DTPROCESSAMENTO, L.DTEMISSAO FROM CNT_LOTECOBRANCA L "
                                                "LEFT JOIN CLF_CARTA M ON M.CODCARTA = L.CODCARTA ORDER BY L.CLIFOR, L.ID_CLIFOR"));
    QList<LinhaLote> r;
    while (q.next()) {
        LinhaLote l;
        l.idCliFor = q.value(0).toInt();
        l.cliente = textoCarta(q.value(1));
        l.saldoDevedor = MoedaDe(q.value(2));
        l.maiorAtraso = q.value(3).toInt();
        l.codCarta = q.value(4).toInt();
        l.modelo = textoCarta(q.value(5));
        l.imprimir = textoCarta(q.value(6));
        l.processamento = dataCarta(q.value(7));
        l.emissao = dataCarta(q.value(8));
        r << l;
    }
    return r;
}

// Replaces the whole lot, so lines added by hand, changed letters and emission dates are lost.
// Printed lines must go through DocumentaCartasLote first, or their letters never reach the
// history and would be chosen again.
int Reconstroi(const Progresso& progresso)
{
    const QDate hoje = DataServidor();
    const QList<Modelo> modelos = ModelosLote();
    const Currency minimo = Currency::deTextoOuZero(PegaParametroOuVazio(QStringLiteral("CO_CARTA_VLR_MIN")).Texto());
    if (progresso) progresso(QStringLiteral("Aguarde..."));
    // The deletion and the new lines share one transaction, committed only at the end, so a
    // half-built lot is not committed.
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM CNT_LOTECOBRANCA"));
    const QList<Candidato> candidatos = Candidatos(hoje);
    // The whole history of the candidates at once: which models each was sent, and when.
    QHash<int, QList<QPair<int, QDate>>> historico;
    // This filter is looser than that of Candidatos, which also tests status and the client's
    // flag. The extra clients do no harm, since the history is looked up by candidate.
    QSqlQuery h = dmSYS->Executa(QStringLiteral(
        "SELECT H.ID_CLIFOR, H.CODCARTA, H.DTEMISSAO FROM CLF_CLIFORCARTA H WHERE EXISTS (SELECT 1 FROM CNT_CONTA C WHERE C.ID_CLIFOR = H.ID_CLIFOR "
        "AND C.TIPO = 'R' AND C.DTPAGAMENTO IS NULL AND C.DTVENCIMENTO <= ?)"),
        {hoje});
    while (h.next()) historico[h.value(0).toInt()].append(qMakePair(h.value(1).toInt(), dataCarta(h.value(2))));
    int feitas = 0;
    for (const Candidato& c : candidatos) {
        if (progresso) progresso(c.nome);
        QSet<int> enviados;
        // Only letters later than the oldest open due date count. With that date at 10/03, a
        // letter of 05/03 belongs to earlier debt and is ignored, while one of 20/03 is taken as
        // sent. Once the oldest debt is settled, the date moves forward and the sequence can start
        // again.
        for (const auto& [cod, data] : historico.value(c.idCliFor))
            if (data.isValid() && data > c.menorVencimento) enviados.insert(cod);
        const int modelo = EscolheModeloCarta(c, modelos, enviados, minimo);
        if (modelo == 0) continue;
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTECOBRANCA (ID_CLIFOR, CLIFOR, SALDODEVEDOR, MAIORATRASO, IMPRIMIR, CODCARTA, DTPROCESSAMENTO) "
                                      "VALUES (?, ?, ?, ?, 'S', ?, ?)"),
                       {c.idCliFor, c.nome.left(50), c.total.paraTextoSql(2), c.maiorAtraso, modelo, hoje});
        ++feitas;
    }
    t.commit();
    return feitas;
}

// Adds a client by hand, without testing the minimum, the delay or the letters already sent.
// Returns false, with nothing written, when the client already has a line; the other functions
// address a line by client alone, so there must be one each.
bool Adiciona(int idCliFor, const QString& nome)
{
    const QList<Modelo> modelos = ModelosLote();
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTECOBRANCA WHERE ID_CLIFOR = ?"), {idCliFor});
    if (q.next() && q.value(0).toInt() > 0) return false;
    // Starts with the first letter of the sequence, or a null code when no letter is set up for
    // the lot.
    dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTECOBRANCA (ID_CLIFOR, CLIFOR, SALDODEVEDOR, MAIORATRASO, IMPRIMIR, CODCARTA, DTPROCESSAMENTO) "
                                  "VALUES (?, ?, ?, ?, 'S', ?, ?)"),
                   {idCliFor, nome.left(50), PegaValorAtraso(idCliFor).paraTextoSql(2), PegaMaiorAtraso(idCliFor),
                    modelos.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(modelos.first().codigo), DataServidor()});
    t.commit();
    return true;
}

// Moves the client's line to the next letter and wraps around: with 1, 2 and 3, letter 1 becomes 2
// and 3 becomes 1. Does nothing without letters or without a line for the client.
void ProximoModelo(int idCliFor)
{
    const QList<Modelo> modelos = ModelosLote();
    if (modelos.isEmpty()) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCARTA FROM CNT_LOTECOBRANCA WHERE ID_CLIFOR = ?"), {idCliFor});
    if (!q.next()) return;
    const int atual = q.value(0).toInt();
    // The first letter is the default because the loop stops short of the last one; the last
    // letter, a null code and a code no longer in the list all end here.
    int proximo = modelos.first().codigo;
    for (int i = 0; i + 1 < modelos.size(); ++i)
        if (modelos[i].codigo == atual) proximo = modelos[i + 1].codigo;
    dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTECOBRANCA SET CODCARTA = ? WHERE ID_CLIFOR = ?"), {proximo, idCliFor});
}

// Anything other than 'S', null included, turns into 'S'.
void AlternaImpressao(int idCliFor)
{
    dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTECOBRANCA SET IMPRIMIR = CASE WHEN IMPRIMIR = 'S' THEN 'N' ELSE 'S' END WHERE ID_CLIFOR = ?"),
                   {idCliFor});
}

void Exclui(int idCliFor) { dmSYS->Executa(QStringLiteral("DELETE FROM CNT_LOTECOBRANCA WHERE ID_CLIFOR = ?"), {idCliFor}); }

// Discards printed lines too, without recording them in the history as DocumentaCartasLote does.
void Esvazia() { dmSYS->Executa(QStringLiteral("DELETE FROM CNT_LOTECOBRANCA")); }

// DTEMISSAO is filled by MarcaEmitidas, so true means that printed letters are still waiting for
// DocumentaCartasLote.
bool TemImpressas()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTECOBRANCA WHERE DTEMISSAO IS NOT NULL"));
    return q.next() && q.value(0).toInt() > 0;
}

// The same letter to the same client is recorded once a day, so repeating the call adds nothing;
// on another day it adds a new row.
void RegistraHistorico(int idCliFor, int codCarta, const QDate& data)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFORCARTA WHERE ID_CLIFOR = ? AND CODCARTA = ? AND DTEMISSAO = ?"),
                                 {idCliFor, codCarta, data});
    if (q.next() && q.value(0).toInt() > 0) return;
    dmSYS->Executa(QStringLiteral("INSERT INTO CLF_CLIFORCARTA (CODCLIFORCARTA, ID_CLIFOR, CODCARTA, DTEMISSAO) VALUES (?, ?, ?, ?)"),
                   {dmSYS->NovoCodigo(QStringLiteral("CODCLIFORCARTA")), idCliFor, codCarta, data});
}

int DocumentaCartasLote()
{
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, CODCARTA, DTEMISSAO FROM CNT_LOTECOBRANCA WHERE DTEMISSAO IS NOT NULL"));
    // The lines are read into a list first because the loop below deletes from the table this
    // query reads.
    QList<std::tuple<int, int, QDate>> linhas;
    while (q.next()) linhas.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDate()});
    // Each line enters the history before it leaves the lot, and one commit covers both, so a
    // printed letter does not vanish between the two tables.
    for (const auto& [cli, carta, data] : linhas) {
        RegistraHistorico(cli, carta, data);
        dmSYS->Executa(QStringLiteral("DELETE FROM CNT_LOTECOBRANCA WHERE ID_CLIFOR = ?"), {cli});
    }
    t.commit();
    return int(linhas.size());
}

// Newest first, with letters of the same day ordered by descending key. A letter whose model no
// longer exists still appears, without a name.
QList<Historico> HistoricoCliente(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT H.DTEMISSAO, H.CODCARTA, M.NOME FROM CLF_CLIFORCARTA H LEFT JOIN CLF_CARTA M ON M.CODCARTA = H.CODCARTA "
                                                "WHERE H.ID_CLIFOR = ? ORDER BY H.DTEMISSAO DESC, H.CODCLIFORCARTA DESC"),
                                 {idCliFor});
    QList<Historico> r;
    while (q.next()) r << Historico{dataCarta(q.value(0)), q.value(1).toInt(), textoCarta(q.value(2))};
    return r;
}

// --- the printed letters ----------------------------------------------------------------------

QStringList LinhasCarta(int codCarta, int idCliFor, int largura)
{
    const TextoCarta::Carta carta = TextoCarta::LeCarta(codCarta);
    TextoCarta::Pedido pedido;
    // This type makes the callback registered above fill the two account lists.
    pedido.tipo = QStringLiteral("CARTACOB");
    QStringList mescladas;
    // One marker can expand to many lines, as ListaContas joins its rows with line feeds, so the
    // merged text is split again before PreparaLinhas measures it. Carriage returns left from the
    // stored text are removed.
    for (const QString& l : TextoCarta::Mescla(carta.texto.split(QLatin1Char('\n')), TextoCarta::MarcadoresCliFor(idCliFor, pedido, DataServidor())))
        mescladas += QString(l).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    QStringList r;
    for (const TextoCarta::LinhaImpressa& l : TextoCarta::PreparaLinhas(mescladas, largura, false)) r << l.fonte + l.texto;
    return r;
}

// Lays out one letter for a dot-matrix printer: three heading lines, the text behind a margin of
// 8, then blank lines up to the page length. The 67 columns MontaLote allows plus the margin make
// 75, within the 80 of the first heading.
QStringList PaginaMatricial(const QStringList& carta, const QString& cabecalho1, const QString& cabecalho2, int linhasPagina)
{
    QStringList r;
    r << CentralizaTexto(cabecalho1, 80);
    // Characters 15 and 18 switch condensed print on and off on common dot-matrix printers, which
    // is why this heading is centred on 132 columns.
    r << QString(QChar(15)) + CentralizaTexto(cabecalho2, 132) + QChar(18);
    r << QStringLiteral(" ");
    for (const QString& l : carta) r << QString(8, QLatin1Char(' ')) + l;
    // A page length of 0 or less turns the padding off, which also avoids a division by zero. With
    // 66 lines, a letter of 40 makes k 43 and gets 23 blanks, so the next letter starts on a new
    // page.
    if (linhasPagina > 0) {
        const int k = 3 + int(carta.size());
        for (int i = 0; i < linhasPagina - (k % linhasPagina); ++i) r << QStringLiteral(" ");
    }
    return r;
}

// Pads to pages of 52 lines without headings or margin: 40 lines get 12 blanks, and 60 get 44 to
// reach 104.
QStringList PaginaLaser(const QStringList& carta)
{
    QStringList r = carta;
    const int k = int(carta.size());
    for (int i = 0; i < 52 - (k % 52); ++i) r << QStringLiteral(" ");
    return r;
}

// Composes the text without changing the lot; `idCliForSomente` of 0 or less takes every line. The
// ids gathered in `clientes` match the letters in the text, so the caller can hand them to
// MarcaEmitidas once these are printed.
Impressao MontaLote(int idCliForSomente, Destino destino)
{
    const int largura = destino == Destino::Laser ? 80 : 67;
    const QString cab1 = PegaParametroOuVazio(QStringLiteral("CO_CAB_CARTA1")).Texto();
    const QString cab2 = PegaParametroOuVazio(QStringLiteral("CO_CAB_CARTA2")).Texto();
    const int linhasPagina = PegaParametroOuVazio(QStringLiteral("CO_MAXLIN_MATRIC")).Inteiro(66);
    Impressao r;
    for (const LinhaLote& l : Lote()) {
        if (idCliForSomente > 0 && l.idCliFor != idCliForSomente) continue;
        const QStringList carta = LinhasCarta(l.codCarta, l.idCliFor, largura);
        r.linhas += destino == Destino::Laser ? PaginaLaser(carta) : PaginaMatricial(carta, cab1, cab2, linhasPagina);
        r.clientes << l.idCliFor;
    }
    return r;
}

// The date is read once, so a batch carries a single day even when it runs past midnight.
void MarcaEmitidas(const QList<int>& idsCliFor)
{
    if (idsCliFor.isEmpty()) return;
    const QDate hoje = DataServidor();
    Transacao t(dmSYS->SQLConn);
    for (int id : idsCliFor) dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTECOBRANCA SET DTEMISSAO = ? WHERE ID_CLIFOR = ?"), {hoje, id});
    t.commit();
}

// Two lists in one: with an amount in `valorAcordo`, the open accounts of category 'A' whatever
// their due date; otherwise those already due. The amount only selects the list and is not
// printed, and `comJuros` has no effect on an agreement.
QString ListaContas(int idCliFor, bool comJuros, Currency valorAcordo)
{
    const QDate hoje = DataServidor();
    const bool acordo = !valorAcordo.isZero();
    // Only the second form has a marker for the date, so the values must follow the same choice as
    // the text.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DUPLICATA, DTVENCIMENTO, VALOR FROM CNT_CONTA WHERE ID_CLIFOR = ? AND TIPO = 'R' "
                                                "AND DTPAGAMENTO IS NULL AND (STATUS IS NULL OR STATUS <> 'E') AND ")
                                     + (acordo ? QStringLiteral("CATEGORIA = 'A' ") : QStringLiteral("DTVENCIMENTO <= ? "))
                                     + QStringLiteral("ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 acordo ? QVariantList{idCliFor} : QVariantList{idCliFor, hoje});
    const TaxasEncargo taxas = TaxasDosParametros(hoje);
    QStringList l;
    // The headings match the widths used below: 16 for the account, 10 for the date and 13 for
    // each later column. Changing one means changing the other.
    l << (acordo ? QStringLiteral("%Conta           Vencimento        Valor")
                 : QStringLiteral("%Conta           Vencimento        Valor  Dias Atraso") + (comJuros ? QStringLiteral("  Vlr c/Juros") : QString()));
    while (q.next()) {
        const QDate venc = dataCarta(q.value(1));
        const Currency valor = MoedaDe(q.value(2));
        QString linha = QLatin1Char('%') + textoCarta(q.value(0)).left(16).leftJustified(16) + venc.toString(QStringLiteral("dd/MM/yyyy"))
            + FormataFloat(QStringLiteral("#,##0.00"), valor).rightJustified(13);
        // Agreement accounts may not be due yet, so they get neither days nor charges.
        if (!acordo) {
            linha += QString::number(venc.isValid() ? venc.daysTo(hoje) : 0).rightJustified(13);
            if (comJuros) {
                // Fine and interest are both worked out on the face value, not one on top of the
                // other, and the total is rounded to the cent.
                const Currency total = (valor + CalculaEncargo(QStringLiteral("MULTA"), valor, venc, taxas)
                                        + CalculaEncargo(QStringLiteral("JUROS"), valor, venc, taxas))
                                           .arredondado(2);
                linha += FormataFloat(QStringLiteral("#,##0.00"), total).rightJustified(13);
            }
        }
        l << linha;
    }
    return l.join(QLatin1Char('\n'));
}

} // namespace CartasCobranca
