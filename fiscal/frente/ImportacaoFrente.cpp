/*
 * Turns fixed-width exchange files into database rows, one day and one terminal at a time. For
 * coupons, ImportaCupons parses the VD and IT files into Cupom and Item lists, then
 * importaConjunto writes them; for reductions, ImportaReducoes parses an RZ file into Reducao
 * records and writes them itself. Both writers run through naVez, which may run them more than
 * once, so they open their own transaction, take the turn first and hand out messages after the
 * commit. Parsing comes before the transaction, so a malformed field raises Recusa with nothing of
 * that set written. Within a set, coupons must be handled before items, because items find their
 * movement through the map that the coupon loop fills.
 */
#include "fiscal/frente/ImportacaoFrente.h"

#include "fiscal/ecf/dmECF.h"
#include "fiscal/frente/CapturaFrente.h"
#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Codificacao.h"
#include "platform/data/Transacao.h"
#include "platform/windows/Caminhos.h"
#include "stock/RotinasEstoque.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

#include <optional>

namespace ImportacaoFrente {

namespace {

// One line of an exchange file, read by 1-based inclusive positions.
class Linha {
public:
    Linha(const QString& arquivo, int numero, const QString& texto) : m_arquivo(arquivo), m_numero(numero), m_texto(texto) {}
    // Positions beyond the end of a short line give a shorter or empty text instead of an error,
    // so a truncated line is noticed only when a number is required there. For example, texto(9,
    // 10) is mid(8, 2).
    QString texto(int de, int ate) const { return m_texto.mid(de - 1, ate - de + 1); }
    // Reads a whole number after trimming spaces. A blank field is refused unless the caller
    // passes vazioZero; other text that is not a number is refused either way. The message quotes
    // the untrimmed field so that its exact content can be compared with the file.
    qint64 inteiro(int de, int ate, const QString& campo, bool vazioZero = false) const
    {
        const QString t = texto(de, ate).trimmed();
        if (t.isEmpty() && vazioZero) return 0;
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok)
            throw Recusa(QStringLiteral("Arquivo %1, linha %2: o campo %3 (posições %4 a %5) não é um número: \"%6\".\r"
                                        "Nada deste arquivo foi importado.")
                             .arg(QDir::toNativeSeparators(m_arquivo))
                             .arg(m_numero)
                             .arg(campo)
                             .arg(de)
                             .arg(ate)
                             .arg(texto(de, ate)));
        return v;
    }
    // Takes the start position of each part: day and month are two characters wide, the year four.
    // With 9, 11 and 13 it reads 9-10, 11-12 and 13-16. Digits that form no real date, such as
    // 31/02, pass inteiro and are refused by isValid.
    QDate data(int dia, int mes, int ano, const QString& campo) const
    {
        const QDate d(int(inteiro(ano, ano + 3, campo)), int(inteiro(mes, mes + 1, campo)), int(inteiro(dia, dia + 1, campo)));
        if (!d.isValid())
            throw Recusa(QStringLiteral("Arquivo %1, linha %2: a data do %3 não é válida.\rNada deste arquivo foi importado.")
                             .arg(QDir::toNativeSeparators(m_arquivo))
                             .arg(m_numero)
                             .arg(campo));
        return d;
    }
    // Integer part and three decimals as one number.
    double decimal(int de, int ate, int deDec, int ateDec, const QString& campo) const
    {
        // The division by 1000 relies on the decimal field being exactly three digits wide:
        // "0000002" and "500" give 2.5. A blank part counts as zero.
        return double(inteiro(de, ate, campo, true)) + double(inteiro(deDec, ateDec, campo, true)) / 1000.0;
    }

private:
    QString m_arquivo;
    int m_numero;
    QString m_texto;
};

// Loads the whole file and splits it as bytes before decoding. Windows-1252 uses one byte per
// character, so the positions of the layout hold for the decoded text too.
QList<Linha> leArquivo(const QString& nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        throw Recusa(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(QDir::toNativeSeparators(nome), f.errorString()));
    QList<Linha> r;
    int n = 0;
    for (QByteArray b : f.readAll().split('\n')) {
        // Counted before blank lines are skipped, so the number shown in a refusal is the line's
        // real place in the file.
        ++n;
        if (b.endsWith('\r')) b.chop(1);
        if (b.trimmed().isEmpty()) continue;
        r.append(Linha(nome, n, Codificacao::deWindows1252(b)));
    }
    return r;
}

// Six digits and three spaces, nine characters in all: 123 becomes "000123   ". The padding does
// not cut longer numbers, and importaConjunto later takes these nine characters back out of a
// longer key, so the width must stay in step with it.
QString chave(qint64 numero) { return QString::number(numero).rightJustified(6, QLatin1Char('0')) + QStringLiteral("   "); }
QString dataBr(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Money is kept in hundredths, as whole numbers just as read; importaConjunto divides by 100 when
// writing.
struct Cupom {
    qint64 numero = 0;
    QDate data;
    qint64 cliente = 0, desconto = 0, acrescimo = 0, total = 0;
    QString terminal;
};

// Unlike in Cupom, quantity and value are already scaled to decimals here. The pair of numero and
// terminal links the item to its coupon.
struct Item {
    qint64 numero = 0;
    QString codigo, terminal;
    double quantidade = 0, valor = 0;
    bool servico = false;
};

// Turns zero and negative codes into an integer NULL, so that "none" is stored as no reference
// rather than as code 0.
QVariant nulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>()); }

// The products the item codes of one file set name, by EC_CODIGO_PREFERIDO, with their rates; 0
// when none (deleted and inactive products are not found). The look-up is prepared once inside the
// set's transaction, and a code met again is not looked up again.
class ProdutosDoConjunto {
public:
    // Any preference other than 1 or 2 prepares no statement, and then every code resolves to 0
    // and the goods items are skipped. Construct it after the transaction has been opened, since
    // the statement is prepared here.
    ProdutosDoConjunto() : m_preferido(PegaParametro(QStringLiteral("EC_CODIGO_PREFERIDO")).Inteiro())
    {
        if (m_preferido == 1)
            m_consulta.emplace(dmSYS->SQLConn, QStringLiteral("SELECT ID_MERCADORIA, CODALIQUOTA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? "
                                                              "AND (STATUS IS NULL OR STATUS <> 'E') AND ATIVO <> 0"));
        else if (m_preferido == 2) {
            m_grupoSeq = PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado();
            m_tipoPadrao = PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro();
            m_consulta.emplace(dmSYS->SQLConn,
                               QStringLiteral("SELECT M.ID_MERCADORIA, M.CODALIQUOTA FROM EST_CODIGOMERCADORIA CM JOIN EST_MERCADORIA M ON "
                                              "M.ID_MERCADORIA = CM.ID_MERCADORIA WHERE CM.CODIGO = ? AND CM.CODTIPOCODIGOMERCADORIA = ? "
                                              "AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.ATIVO <> 0"));
        }
    }

    std::pair<int, int> doCodigo(const QString& codigo)
    {
        // Codes that match nothing are remembered as {0, 0} too, so an unknown code repeated in
        // the file costs one query.
        auto it = m_achados.constFind(codigo);
        if (it == m_achados.constEnd()) it = m_achados.insert(codigo, procura(codigo));
        return *it;
    }

private:
    std::pair<int, int> procura(const QString& codigo)
    {
        if (!m_consulta) return {0, 0};
        QVariantList valores;
        if (m_preferido == 1) {
            bool ok = false;
            const qint64 id = codigo.trimmed().toLongLong(&ok);
            // The range is checked before narrowing to int, so a 13-digit code cannot wrap round
            // into some other product's key. Such a code counts as not found and does not stop the
            // import.
            if (!ok || id <= 0 || id > 2147483647) return {0, 0};
            valores = {int(id)};
        } else {
            QString c = codigo.trimmed();
            // Rebuilds the group-sequence form from the first seven characters: "0010023" becomes
            // "001-0023". Anything after the seventh character is dropped.
            if (m_grupoSeq) c = c.mid(0, 3) + QLatin1Char('-') + c.mid(3, 4);
            valores = {c, m_tipoPadrao};
        }
        QSqlQuery& q = m_consulta->executa(valores);
        return q.next() ? std::pair{q.value(0).toInt(), q.value(1).toInt()} : std::pair{0, 0};
    }

    int m_preferido = 0, m_tipoPadrao = 0;
    bool m_grupoSeq = false;
    // Stays empty when the preference selects no look-up; procura tests this before using it.
    std::optional<ComandoPreparado> m_consulta;
    QHash<QString, std::pair<int, int>> m_achados;
};

QString pastaImporta() { return PegaParametro(QStringLiteral("EC_PASTA_IMPORTA_CF")).Texto(); }

// Runs `escreve`, a transaction that first takes the coupon writers' turn. A turn lost to another
// workstation (its transaction committed while this one waited, so this one cannot see what it
// wrote) runs it again in a new transaction, which sees it.
template <class F>
void naVez(F&& escreve)
{
    // Done once, before the first attempt opens its transaction; the retries do not repeat it.
    CapturaFrente::PreparaVez();
    for (int tentativa = 1;; ++tentativa) {
        try {
            escreve();
            return;
        } catch (const CapturaFrente::CapturaEmAndamento&) {
            // Only a lost turn is retried, up to five attempts with a 100 ms pause between them;
            // the fifth failure goes to the caller. Any other exception leaves at once. Because
            // `escreve` may run again, it has to reset whatever it collects outside itself.
            if (tentativa == 5) throw;
            QThread::msleep(100);
        }
    }
}

// The movement that a coupon's items go into, either newly inserted or found in the database
// without items.
struct Movimento {
    int id = 0;
    QString terminal;
    QString numero;
};

// One VD file with its IT file, already read and checked: written in one transaction.
void importaConjunto(const QString& nomeVd, const QList<Cupom>& cupons, const QList<Item>& itens, const Saida& saida)
{
    const int tipoNota = PegaParametro(QStringLiteral("EC_TIPONT_IMPORTA_CF")).Inteiro();
    const int cfop = PegaParametro(QStringLiteral("EC_CFOP_IMPORTA_CF")).Inteiro();
    const int avulso = PegaParametro(QStringLiteral("VE_CLIENTE_AVULSO")).Inteiro();
    // Date and time are taken once, so all rows of the set carry the same stamp.
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    // Messages are collected here and delivered after the commit. Being local, they start empty
    // again when naVez repeats the call.
    QStringList obs, notas;
    QHash<QString, Movimento> criados;   // key + "-" + terminal
    // Coupons that already had items in the database; their items in the file are left out.
    QSet<QString> repetidos;
    // Keeps the coupons in file order, which the hash does not, for the notes and the totals.
    QList<QString> ordem;
    QList<int> produtos;

    Transacao t(dmSYS->SQLConn);
    // The turn has to be taken before any coupon is looked up. Otherwise two workstations could
    // both find the same coupon missing and both insert it.
    CapturaFrente::TomaVez();
    // A day brings thousands of coupons: the statements run for each are prepared once, inside
    // this transaction, and each terminal's fiscal register is looked up once.
    ComandoPreparado existente(dmSYS->SQLConn, QStringLiteral("SELECT M.ID_MOVIMENTO, M.CODECF, (SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE "
                                                              "I.ID_MOVIMENTO = M.ID_MOVIMENTO) FROM ENS_MOVIMENTO M WHERE M.NUMERO = ? AND "
                                                              "M.DTEMISSAO = ? ORDER BY M.ID_MOVIMENTO"));
    ComandoPreparado clienteExiste(dmSYS->SQLConn, QStringLiteral("SELECT 1 FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"));
    ComandoPreparado insereMovimento(dmSYS->SQLConn,
                                     QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, NUMERO, TIPO, CODTIPONOTA, VALORNOTA, VALORDESCONTO, "
                                                    "VALORACRESCIMO, VALORMERCADORIAS, DESCONTOPERCENTUAL, DTENTRADA, DTEMISSAO, DTCADASTRO, "
                                                    "DTFECHAMENTO, HORA_ABRIU, HORA_FECHOU, CODECF, ID_CLIFOR, DT_INC_ALT, HR_INC_ALT) "
                                                    "VALUES (?, ?, '5', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A terminal without a register is remembered as 0 as well, and nulo then stores it as NULL.
    QHash<QString, int> ecfDoTerminal;
    const auto codigoEcf = [&ecfDoTerminal](const QString& terminal) {
        auto it = ecfDoTerminal.constFind(terminal);
        if (it == ecfDoTerminal.constEnd()) it = ecfDoTerminal.insert(terminal, CodigoEcfDoTerminal(terminal));
        return *it;
    };
    for (const Cupom& c : cupons) {
        // Three forms of one number. Coupon 123 of terminal "1" gives k "000123   " for messages,
        // numero "CF000123-1" for the database and id "000123   -1" for the maps. The item loop
        // builds id in the same way, so both must change together.
        const QString k = chave(c.numero);
        const QString numero = QStringLiteral("CF") + QString::number(c.numero).rightJustified(6, QLatin1Char('0')) + QLatin1Char('-') + c.terminal;
        const QString id = k + QLatin1Char('-') + c.terminal;
        QSqlQuery& e = existente.executa({numero, c.data});
        // Three cases follow: no such number on that date, so a movement is inserted; a movement
        // without items, which is reused; and a movement with items, which is reported as
        // repeated. When several rows match, the lowest ID_MOVIMENTO decides.
        if (!e.next()) {
            obs << QStringLiteral("OK......: CF") + k + QLatin1Char(' ') + dataBr(c.data);
            int cliente = avulso;
            // The range is tested before the conversion to int and before the query. A blank,
            // zero, oversized or unknown customer falls back to the walk-in customer of
            // VE_CLIENTE_AVULSO.
            if (c.cliente >= 1 && c.cliente <= 2147483647 && clienteExiste.executa({int(c.cliente)}).next()) cliente = int(c.cliente);
            const double desconto = c.desconto / 100.0, acrescimo = c.acrescimo / 100.0, total = c.total / 100.0;
            // Works back from the net total to the value before discount and surcharge: total
            // 95.00, discount 10.00 and surcharge 5.00 give 100.00, and a discount of 10 percent.
            // This goods value is provisional, as the totals step below replaces it with the sum
            // of the items.
            const double mercadorias = desconto + total - acrescimo;
            // Left NULL without a discount; the second test avoids a division by zero.
            const QVariant percentual = desconto > 0 && mercadorias != 0 ? QVariant(desconto / mercadorias * 100.0) : QVariant();
            const int novo = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
            // The values follow the column order of the statement. Entry and issue dates take the
            // coupon's date, while registration and closing take today's.
            insereMovimento.executa({novo, numero, nulo(tipoNota), total, desconto, acrescimo, mercadorias, percentual, c.data, c.data, hoje,
                                     hoje, agora, agora, nulo(codigoEcf(c.terminal)), nulo(cliente), hoje, agora});
            criados.insert(id, {novo, c.terminal, numero});
            ordem << id;
        } else if (e.value(2).toInt() < 1) {
            const int idExistente = e.value(0).toInt();
            // A register already recorded on the movement is kept; only a NULL or 0 is filled in.
            if (e.value(1).isNull() || e.value(1).toInt() == 0)
                dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODECF = ?, DT_INC_ALT = ?, HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                               {nulo(codigoEcf(c.terminal)), hoje, agora, idExistente});
            // A coupon listed twice in the same file comes here the second time, because its
            // movement exists but items are written only after this loop. The test keeps it from
            // appearing twice in ordem.
            if (!criados.contains(id)) ordem << id;
            criados.insert(id, {idExistente, c.terminal, numero});
            obs << QStringLiteral("OK/Merc.: CF") + k + QLatin1Char(' ') + dataBr(c.data);
        } else {
            obs << QStringLiteral("REPETIDO: CF") + k + QLatin1Char(' ') + dataBr(c.data);
            repetidos.insert(id);
        }
    }
    for (const QString& id : ordem) {
        const Movimento& m = criados[id];
        // 6 + 3 is the width of chave, the digits and the spaces. Movement 45 of coupon 123,
        // terminal "1", reads "000123    -1 - ID: 0000045".
        notas << id.left(6 + 3).leftJustified(10, QLatin1Char(' ')) + QLatin1Char('-') + m.terminal + QStringLiteral(" - ID: ") +
                     QString::number(m.id).rightJustified(7, QLatin1Char('0'));
    }

    // The movement's id is bound twice: once as the owner and once for the sub-select that copies
    // its issue date into DTMOVIMENTO.
    ComandoPreparado insereItem(dmSYS->SQLConn,
                                QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, CODCFOP, ID_MERCADORIA, "
                                               "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, TIPO, "
                                               "CODALIQUOTA) VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT DTEMISSAO FROM ENS_MOVIMENTO WHERE "
                                               "ID_MOVIMENTO = ?), ?, ?, 'M', ?)"));
    ProdutosDoConjunto produtosDoConjunto;
    int chaves = 0, proximaChave = 0;
    for (const Item& it : itens) {
        const QString k = chave(it.numero);
        const QString id = k + QLatin1Char('-') + it.terminal;
        // Skips items of coupons that were already complete and items whose coupon is not in the
        // VD file, without a message.
        if (repetidos.contains(id) || !criados.contains(id)) continue;
        const Movimento& m = criados[id];
        if (it.servico) {
            bool ok = false;
            // The number is in the second to seventh characters of the code, so "S000012" gives
            // 12. A code that is not a number, or that ENS_SERVICO lacks, is skipped; the || keeps
            // the query from running on a failed conversion.
            const int codigo = it.codigo.mid(1, 6).toInt(&ok);
            if (!ok || !dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_SERVICO WHERE CODENSSERVICO = ?"), {codigo}).next()) continue;
            obs << QStringLiteral("Servico.: CF") + k + QStringLiteral(" Código Serv.: ") + QString::number(codigo);
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CADASTRADO, CODENSSERVICO, QUANTIDADE, "
                                          "VALOR, TIPO, DTLANCAMENTO, HRLANCAMENTO) VALUES (?, ?, 'S', ?, ?, ?, 'I', ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_SERVICOSOS")), m.id, codigo, it.quantidade, it.valor, hoje, agora});
            continue;
        }
        const auto [produto, aliquota] = produtosDoConjunto.doCodigo(it.codigo);
        // An unresolved product writes no row and no message, so its value is missing from the
        // goods total calculated below.
        if (produto <= 0) continue;
        obs << QStringLiteral("Mercad..: CF") + k + QStringLiteral(" Código Merc.: ") + it.codigo;
        if (chaves == 0) {
            // Item keys drawn in blocks: one trip to the counter for many lines.
            chaves = 100;
            proximaChave = dmSYS->NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), chaves);
        }
        // chaves counts what is left of the block and proximaChave is the next key. If the block
        // starts at 501, items take 501 to 600 and the next one draws a new block. Keys left over
        // at the end are not used by this run.
        --chaves;
        insereItem.executa({proximaChave++, m.id, nulo(cfop), produto, it.quantidade, it.valor,
                            it.quantidade * it.valor, m.id, hoje, agora, nulo(aliquota)});
        // Each product is listed once, however many items sold it, so its balance is reprocessed
        // once.
        if (!produtos.contains(produto)) produtos << produto;
    }

    // Totals are summed from the tables rather than from the file, so services a reused movement
    // already held are counted and skipped items are not.
    ComandoPreparado somaServicos(dmSYS->SQLConn, QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE * VALOR), 0) FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"));
    ComandoPreparado somaPecas(dmSYS->SQLConn, QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE * VALORMERCADORIA), 0) FROM ENS_ITENSMOVIMENTO WHERE "
                                                              "ID_MOVIMENTO = ?"));
    ComandoPreparado totalPecas(dmSYS->SQLConn,
                                QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ?, DT_INC_ALT = ?, HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"));
    for (const QString& id : ordem) {
        const Movimento& m = criados[id];
        obs << QStringLiteral("Verificando Totais...");
        QSqlQuery& s = somaServicos.executa({m.id});
        const double servicos = s.next() ? s.value(0).toDouble() : 0;
        QSqlQuery& i = somaPecas.executa({m.id});
        const double pecas = i.next() ? i.value(0).toDouble() : 0;
        // MATCHING keeps one service order per movement: an existing row has its value replaced. A
        // movement without services gets no row.
        if (servicos > 0)
            dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, "
                                          "DESCPERCENTUALSERV, VALORDESCONTOSERVICO) VALUES (?, ?, 0, 0, 0) MATCHING (ID_MOVIMENTO)"),
                           {m.id, servicos});
        // A movement with no goods value, such as one holding only services, also has its discount
        // and surcharge set to zero. VALORNOTA keeps the total from the file in both cases.
        if (pecas != 0) totalPecas.executa({pecas, hoje, agora, m.id});
        else
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = 0, VALORDESCONTO = 0, VALORACRESCIMO = 0, DT_INC_ALT = ?, "
                                          "HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                           {hoje, agora, m.id});
        obs << QStringLiteral("Nota: ") + m.numero + QStringLiteral(" - Serv: ") + QString::number(servicos) + QStringLiteral(" - Pecas: ") +
                   QString::number(pecas);
    }
    // Runs after all items are inserted and before the commit, so if it throws, the set is not
    // committed.
    ReprocessaSaldos(produtos);
    t.commit();
    // Reported only now, so that no movement is announced that a failure or a lost turn has
    // undone.
    for (const QString& l : obs) saida.obs(l);
    for (const QString& l : notas) saida.nota(l);
    // Every coupon adds at least one line to obs, so an empty list means the VD file held no
    // coupon.
    if (obs.isEmpty()) {
        saida.obs(QDir::toNativeSeparators(nomeVd) + QStringLiteral(": *** NENHUM CUPOM CAPTURADO *** "));
        saida.obs(QString());
    }
}

} // namespace

int CodigoEcfDoTerminal(const QString& terminal)
{
    // The short name is tried first, and the second is queried only if the first finds nothing.
    // Among registers of the same name the lowest CODECF is taken.
    for (const QString& nome : {QStringLiteral("C") + terminal, QStringLiteral("ECF C") + terminal}) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODECF FROM ECF_IMPRESSORA WHERE NOME = ? ORDER BY CODECF"), {nome});
        if (q.next()) return q.value(0).toInt();
    }
    return 0;
}

QStringList Terminais(const QString& relacao)
{
    // The added comma makes every code exactly three characters long: "01,02" becomes "01,02,",
    // six characters and two codes. An empty list leaves just ",", which is refused.
    const QString r = relacao.trimmed() + QLatin1Char(',');
    if (r.size() % 3 != 0 || r == QLatin1String(","))
        throw Recusa(QStringLiteral("Relação das impressoras fiscais (EC_RELACAO_ECF) inválida: \"%1\".\rInforme códigos de dois caracteres "
                                    "separados por vírgula, como 01,02.")
                         .arg(relacao));
    QStringList t;
    for (int i = 0; i < r.size() / 3; ++i) {
        // The length test cannot see a wrong separator: "01;02" has the right length and is caught
        // here.
        if (r.at(3 * i + 2) != QLatin1Char(','))
            throw Recusa(QStringLiteral("Relação das impressoras fiscais (EC_RELACAO_ECF) inválida: \"%1\".\rInforme códigos de dois "
                                        "caracteres separados por vírgula, como 01,02.")
                             .arg(relacao));
        t << r.mid(3 * i, 2);
    }
    return t;
}

// For kind VD, 5 March 2024 and terminal 01 the name is VD050324.01.
QString NomeArquivo(const QString& pasta, const QString& tipo, const QDate& dia, const QString& terminal)
{
    return QDir(Caminhos::mapeia(pasta.trimmed())).filePath(tipo + dia.toString(QStringLiteral("ddMMyy")) + QLatin1Char('.') + terminal);
}

void ImportaCupons(const QDate& de, const QDate& ate, const Saida& saida)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    // Checked before any file is opened, because importaConjunto falls back on this customer for
    // coupons without a usable one.
    const int avulso = PegaParametro(QStringLiteral("VE_CLIENTE_AVULSO")).Inteiro();
    if (avulso <= 0 || !dmSYS->Executa(QStringLiteral("SELECT 1 FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {avulso}).next())
        throw Recusa(QStringLiteral("Configure o cliente à vista!"));
    const QStringList terminais = Terminais(PegaParametro(QStringLiteral("EC_RELACAO_ECF")).Texto());
    const QString pasta = pastaImporta();
    for (QDate dia = de; dia <= ate; dia = dia.addDays(1)) {
        for (const QString& terminal : terminais) {
            const QString vd = NomeArquivo(pasta, QStringLiteral("VD"), dia, terminal);
            // A missing coupon file is reported and skipped, since a terminal may have none for a
            // day. A missing item file beside an existing coupon file is refused further down.
            if (!QFile::exists(vd)) {
                saida.obs(QDir::toNativeSeparators(vd) + QStringLiteral(": *** ARQUIVO NÃO ENCONTRADO ***"));
                saida.obs(QString());
                continue;
            }
            saida.obs(QStringLiteral("Abrindo Tabelas..."));
            saida.obs(QString());
            saida.obs(QDir::toNativeSeparators(vd) + QStringLiteral(": Iniciando Importação..."));
            saida.obs(QString());
            QList<Cupom> cupons;
            for (const Linha& l : leArquivo(vd)) {
                Cupom c;
                c.numero = l.inteiro(1, 8, QStringLiteral("número do cupom"));
                c.data = l.data(9, 11, 13, QStringLiteral("cupom"));
                // The customer is the one number here that may be blank; it becomes 0 and later
                // the walk-in customer. A blank amount is refused.
                c.cliente = l.inteiro(23, 28, QStringLiteral("cliente"), true);
                c.desconto = l.inteiro(29, 38, QStringLiteral("desconto"));
                c.acrescimo = l.inteiro(39, 48, QStringLiteral("acréscimo"));
                c.total = l.inteiro(49, 58, QStringLiteral("total"));
                // The terminal is this single character from the line, not the two-character file
                // extension. Position 391 of the item lines holds its counterpart, and the two
                // must agree for items to find their coupon.
                c.terminal = l.texto(63, 63);
                // The field is eight positions wide, but the movement number pads to six digits,
                // so a larger number would break the fixed width of the keys.
                if (c.numero > 999999 || c.numero < 0)
                    throw Recusa(QStringLiteral("Arquivo %1: o cupom %2 tem mais de seis dígitos e não cabe no número do movimento.\r"
                                                "Nada deste arquivo foi importado.")
                                     .arg(QDir::toNativeSeparators(vd))
                                     .arg(c.numero));
                cupons << c;
            }
            const QString it = NomeArquivo(pasta, QStringLiteral("IT"), dia, terminal);
            if (!QFile::exists(it))
                throw Recusa(QStringLiteral("Arquivo de itens não encontrado: %1.\rNenhum cupom de %2 foi importado.")
                                 .arg(QDir::toNativeSeparators(it), QDir::toNativeSeparators(vd)));
            QList<Item> itens;
            for (const Linha& l : leArquivo(it)) {
                Item i;
                i.numero = l.inteiro(1, 8, QStringLiteral("número do cupom"));
                i.codigo = l.texto(12, 24).trimmed();
                // Seven whole digits and three decimals: "0000001" followed by "500" is 1.5.
                i.quantidade = l.decimal(35, 41, 42, 44, QStringLiteral("quantidade"));
                i.valor = l.decimal(81, 93, 94, 96, QStringLiteral("valor unitário"));
                i.servico = l.texto(247, 247) == QLatin1String("S");
                i.terminal = l.texto(391, 391);
                itens << i;
            }
            // The lists are passed as const and nothing is read again from disk, so a repeated
            // attempt starts from the same data.
            naVez([&] { importaConjunto(vd, cupons, itens, saida); });
        }
    }
}

void GaranteTiposFixosReducao()
{
    // The position in this list fixes the code: the first name is kind 1, the last is 14.
    // ImportaReducoes relies on the same numbering, so reordering the names would mislabel stored
    // totals. Rows that already exist keep their names.
    static const char* const nomes[] = {"Cancelamentos", "Acréscimos", "Descontos", "Substituição Tributária", "Sangria", "Suprimento",
                                        "Despesas", "Recebimentos", "CONTRAVAL", "Acréscimo Financeiro", "Isento", "Não Tributado",
                                        "Cancelamento ISS", "Desconto ISS"};
    for (int i = 0; i < 14; ++i)
        if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM ECF_TIPOREDUCAO WHERE CODTIPOREDUCAO = ?"), {i + 1}).next())
            dmSYS->Executa(QStringLiteral("INSERT INTO ECF_TIPOREDUCAO (CODTIPOREDUCAO, NOME) VALUES (?, ?)"), {i + 1, QString::fromUtf8(nomes[i])});
}

int TipoReducaoDaAliquota(const QString& codigo)
{
    // The rate code itself is the name searched for. If several kinds share it, the lowest number
    // is used, so later reductions settle on the same kind.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOREDUCAO FROM ECF_TIPOREDUCAO WHERE NOME = ? ORDER BY CODTIPOREDUCAO"), {codigo});
    if (q.next()) return q.value(0).toInt();
    int novo = dmSYS->NovoCodigo(QStringLiteral("CODTIPOREDUCAO"));
    // The fixed kinds hold 1 to 14: a counter that never moved starts after them.
    while (dmSYS->Executa(QStringLiteral("SELECT 1 FROM ECF_TIPOREDUCAO WHERE CODTIPOREDUCAO = ?"), {novo}).next() || novo <= 14)
        novo = dmSYS->NovoCodigo(QStringLiteral("CODTIPOREDUCAO"));
    dmSYS->Executa(QStringLiteral("INSERT INTO ECF_TIPOREDUCAO (CODTIPOREDUCAO, NOME) VALUES (?, ?)"), {novo, codigo});
    return novo;
}

namespace {

// Money stays in hundredths as read; the coupon numbers and counters are plain numbers.
struct Reducao {
    QDate data;
    QString serie, impressora;
    qint64 grandeTotal = 0, cupomInicial = 0, cupomFinal = 0, liquida = 0, bruta = 0, numero = 0, reinicio = 0;
    // Index k belongs to kind k + 1 of ECF_TIPOREDUCAO. Kind 14 has no total here.
    qint64 fixos[13] = {};
    struct Aliquota {
        QString codigo;
        qint64 valor = 0, taxa = 0;
        QString tipo;
    };
    QList<Aliquota> aliquotas;
};

Reducao leReducao(const Linha& l)
{
    Reducao r;
    r.data = l.data(1, 3, 5, QStringLiteral("redução"));
    r.grandeTotal = l.inteiro(11, 24, QStringLiteral("grande total"));
    // Start positions in the order of the kinds, not of the line; each field is 14 wide. Index 1,
    // for example, covers 123 to 136 and is stored as kind 2.
    static const int posicoes[13] = {25, 123, 39, 453, 53, 67, 81, 95, 109, 137, 439, 467, 659};
    for (int k = 0; k < 13; ++k) r.fixos[k] = l.inteiro(posicoes[k], posicoes[k] + 13, QStringLiteral("totalizador %1").arg(k + 1));
    r.cupomInicial = l.inteiro(493, 498, QStringLiteral("cupom inicial"));
    r.cupomFinal = l.inteiro(499, 504, QStringLiteral("cupom final"));
    r.liquida = l.inteiro(515, 528, QStringLiteral("venda líquida"));
    r.bruta = l.inteiro(529, 542, QStringLiteral("venda bruta"));
    r.numero = l.inteiro(549, 554, QStringLiteral("número da redução"));
    r.reinicio = l.inteiro(570, 575, QStringLiteral("contador de reinício"));
    r.impressora = l.texto(656, 657).trimmed();
    r.serie = l.texto(693, 712).trimmed();
    // The sixteen rates lie in four parallel tables, so one index gathers a rate from four places.
    // For k = 1 the code is at 151-154, the value at 215-228, the percentage at 576-579 and the
    // type at 640; for k = 16 they are at 211-214, 425-438, 636-639 and 655.
    for (int k = 1; k <= 16; ++k) {
        Reducao::Aliquota a;
        a.codigo = l.texto(147 + 4 * k, 150 + 4 * k);
        a.valor = l.inteiro(201 + 14 * k, 214 + 14 * k, QStringLiteral("alíquota %1").arg(k));
        a.taxa = l.inteiro(572 + 4 * k, 575 + 4 * k, QStringLiteral("percentual da alíquota %1").arg(k), true);
        a.tipo = l.texto(639 + k, 639 + k);
        r.aliquotas << a;
    }
    return r;
}

QString diaTexto(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" (") + DiaSemanaExtenso(d) + QLatin1Char(')'); }

} // namespace

bool ImportaReducoes(const QDate& de, const QDate& ate, const Saida& saida)
{
    // The settings are read once for the whole run.
    const ParametrosDaOperacao parametrosDaPassada;
    ParametrosDaOperacao::leTodos();
    const QStringList terminais = Terminais(PegaParametro(QStringLiteral("EC_RELACAO_ECF")).Texto());
    const QString pasta = pastaImporta();
    bool alguma = false;
    // The first day is left out: from the 1st to the 3rd, the files of the 2nd and 3rd are read.
    // With equal dates nothing is read and the result is false.
    for (QDate dia = de.addDays(1); dia <= ate; dia = dia.addDays(1)) {
        for (const QString& terminal : terminais) {
            const QString rz = NomeArquivo(pasta, QStringLiteral("RZ"), dia, terminal);
            const QString nome = QDir::toNativeSeparators(rz);
            if (!QFile::exists(rz)) {
                saida.erro(nome + QStringLiteral(": *** Redução do dia ") + diaTexto(dia) + QStringLiteral(" não encontrada."));
                saida.erro(QString());
                continue;
            }
            QList<Reducao> reducoes;
            // All lines are parsed before the transaction opens, so one bad field refuses the
            // whole file.
            for (const Linha& l : leArquivo(rz)) reducoes << leReducao(l);
            QStringList mensagens;
            naVez([&] {
                Transacao t(dmSYS->SQLConn);
                CapturaFrente::TomaVez();
                // The list lives outside the lambda, so lines from an attempt that lost its turn
                // must be dropped before the next one fills it.
                mensagens.clear();
                // Must come before the detail rows, which refer to these kinds by number.
                GaranteTiposFixosReducao();
                for (const Reducao& r : reducoes) {
                    const int ecf = PegaCodigoECF(r.serie, r.impressora);
                    // Repetition is judged by the date inside the line and the register, not by
                    // the file name. A second line for the same pair in one file also stops here,
                    // as it sees the row just inserted.
                    if (dmSYS->Executa(QStringLiteral("SELECT 1 FROM ECF_REDUCAO WHERE DATA = ? AND CODECF = ?"), {r.data, ecf}).next()) {
                        mensagens << nome + QStringLiteral(": *** Redução do dia ") + diaTexto(dia) + QStringLiteral(" já importada.") << QString();
                        continue;
                    }
                    mensagens << nome + QStringLiteral(": *** Importando redução...");
                    const int cod = dmSYS->NovoCodigo(QStringLiteral("CODREDUCAO"));
                    dmSYS->Executa(QStringLiteral("INSERT INTO ECF_REDUCAO (CODREDUCAO, DATA, CODECF, GRANDETOTAL, CUPOM_INICIAL, CUPOM_FINAL, "
                                                  "VENDA_LIQUIDA, VENDA_BRUTA, NUM_REDUCAOZ, CONTADOR_REINICIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {cod, r.data, ecf, r.grandeTotal / 100.0, r.cupomInicial, r.cupomFinal, r.liquida / 100.0, r.bruta / 100.0,
                                    r.numero, r.reinicio});
                    const QString detalhe = QStringLiteral("INSERT INTO ECF_REDUCAODETALHE (CODREDUCAO, CODTIPOREDUCAO, VALORVENDA, PERCENTUAL, "
                                                           "TIPO_PS) VALUES (?, ?, ?, ?, ?)");
                    // Totals that are not above zero get no detail row. Fixed kinds carry neither
                    // percentage nor type.
                    for (int k = 0; k < 13; ++k)
                        if (r.fixos[k] > 0) dmSYS->Executa(detalhe, {cod, k + 1, r.fixos[k] / 100.0, QVariant(), QVariant()});
                    // Kinds that already have a detail row in this reduction; it starts empty for
                    // each one.
                    QSet<int> usados;
                    for (const Reducao::Aliquota& a : r.aliquotas) {
                        // Tested before the kind is looked up; otherwise a kind named "0000" would
                        // be created.
                        if (a.codigo == QLatin1String("0000")) continue;
                        // The kind is created even when this rate sold nothing, though a detail
                        // row is written only for a value above zero.
                        const int tipo = TipoReducaoDaAliquota(a.codigo);
                        // Two totalisers of the same rate code add up in the one detail row of that kind.
                        if (a.valor > 0) {
                            // Values of 100.00 and 50.00 under one code end as a single row of
                            // 150.00, which keeps the percentage and type of the first.
                            if (usados.contains(tipo))
                                dmSYS->Executa(QStringLiteral("UPDATE ECF_REDUCAODETALHE SET VALORVENDA = VALORVENDA + ? WHERE CODREDUCAO = ? "
                                                              "AND CODTIPOREDUCAO = ?"),
                                               {a.valor / 100.0, cod, tipo});
                            else
                                dmSYS->Executa(detalhe, {cod, tipo, a.valor / 100.0, a.taxa / 100.0, a.tipo});
                            usados.insert(tipo);
                        }
                    }
                }
                t.commit();
            });
            // Progress, as well as problems, goes to the error memo, and only after the commit.
            for (const QString& m : mensagens) saida.erro(m);
            // Also set when every reduction in the file had been imported before: it tells that a
            // file was processed, not that rows were added.
            alguma = true;
        }
    }
    return alguma;
}

} // namespace ImportacaoFrente
