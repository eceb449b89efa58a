/*
 * Writes cash movements to CXA_CAIXAMOVIMENTO and reverses them. A posting goes from
 * LancamentosCaixa::lanca to the internal lanca, which inserts the row and, for consigned sales
 * with an accessory account configured, a second row with the accessories' share of the amount. A
 * reversal deletes no movement: the original is marked "T" and an opposite entry with status "E"
 * is posted through the same lanca. Searches for live movements therefore leave out both statuses.
 * Each operation runs inside a Transacao, so leaving before commit keeps none of its rows.
 */
#include "finance/RotinasCaixa.h"

#include "finance/dmCXA.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#include <stdexcept>

namespace {

const QString NaoEncontrado = QStringLiteral("Movimento de caixa não encontrado verifique!");

QVariant nulo() { return QVariant(QMetaType(QMetaType::Int)); }

QVariant ouNulo(const QVariant& v) { return v.isValid() && !v.isNull() ? v : nulo(); }

// An absent date is bound as a null typed as a date; a value with a time part keeps only its day.
QVariant dataOuNulo(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QVariant(QMetaType(QMetaType::QDate));
    return v.toDate();
}

Currency moeda(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Currency();
    return Currency::deTextoOuZero(v.toString());
}

// The decimal comma becomes a point before parsing, so "2,5" is read as 2.5.
Currency parametroValor(const QString& chave)
{
    return Currency::deTextoOuZero(PegaParametro(chave).Texto().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
}

// Recognises a reversal entry by its text, so it depends on the "ESTORNO " prefix written by
// lancaEstorno.
bool comecaEstorno(const QString& historico) { return historico.trimmed().startsWith(QStringLiteral("ESTORNO")); }

// The employee written into ID_USUARIO: the one of the current financial operation, unless none
// or the master user.
QVariant usuarioMovimento()
{
    const int f = sessao().FuncionarioBaixa;
    return f > 0 && f != UsuarioMestre ? QVariant(f) : nulo();
}

// The cash parameters a posting reads, in one statement.
struct ParametrosCaixa {
    // These defaults hold for a parameter that has no row: no cash-flow classes, no default class
    // and no accessory account.
    bool comFluxo = false;   // CX_CAIXA_COM_FC
    int fluxoRecebimento = 0;   // CX_FC_RECEBIMENTO
    int acessorio = 0;       // CX_ACESSORIO
};

ParametrosCaixa leParametros()
{
    ParametrosCaixa p;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, VALOR FROM SYS_PARAMETRO "
                                                "WHERE NOME IN ('CX_CAIXA_COM_FC', 'CX_FC_RECEBIMENTO', 'CX_ACESSORIO')"));
    // A text that cannot be read as a number counts as 0, which means "not configured" to the code
    // that uses it, so a mistyped parameter does not stop a posting.
    auto inteiro = [](const QString& t) {
        try {
            return ValorParametro(t).Inteiro(0);
        } catch (const std::exception&) {
            return 0;
        }
    };
    while (q.next()) {
        const QString nome = q.value(0).toString().trimmed();
        const QString valor = q.value(1).toString();
        if (nome == QLatin1String("CX_CAIXA_COM_FC")) p.comFluxo = ValorParametro(valor).Ligado();
        else if (nome == QLatin1String("CX_FC_RECEBIMENTO")) p.fluxoRecebimento = inteiro(valor);
        else if (nome == QLatin1String("CX_ACESSORIO")) p.acessorio = inteiro(valor);
    }
    return p;
}

// The insert of one movement. The key comes from the movement counter and, with cash-flow classes
// on, the class from the instalment (when above 0) or, for an entry, CX_FC_RECEBIMENTO — all
// inside the one insert.
QSqlQuery preparaInsercao()
{
    QSqlQuery q(dmSYS->SQLConn);
    q.setForwardOnly(true);
    // The last column works inside out: an instalment class of 12 is used as it is; a class of 0
    // or null gives way to the default; a default of 0 ends as null through NULLIF. With the flag
    // at 0 the column is null whatever the others say. The casts give a type to parameters that no
    // column describes.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CONTA, ID_CHEQUE, CODFORMAPAGAMENTO, "
            "ID_MOVIMENTOORIGEMDESTINO, DOCUMENTO, DTMOVIMENTO, DTCOMPENSACAO, TIPO, STATUS, VALOR, VALORTROCO, "
            "HISTORICO, ID_CHEQUETROCO, ID_USUARIO, CODFLUXOCAIXA) "
            "VALUES ((SELECT CODIGO FROM SP_NOVO_CODIGO('ID_CAIXAMOVIMENTO')), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "IIF(CAST(? AS INTEGER) = 1, NULLIF(COALESCE((SELECT IIF(C.CODFLUXOCAIXA > 0, C.CODFLUXOCAIXA, NULL) "
            "FROM CNT_CONTA C WHERE C.ID_CONTA = CAST(? AS INTEGER)), CAST(? AS INTEGER)), 0), NULL)) "
            "RETURNING ID_CAIXAMOVIMENTO")))
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

// Writes one movement with the prepared insert and returns its key.
int insere(QSqlQuery& q, const TCaixaMovimento& m, const ParametrosCaixa& p)
{
    // Any row that points to another movement gets the "TROCO/CH" document, reversal entries
    // included, since they carry the key of the movement they reverse.
    const bool comParceiro = m.ID_MOVIMENTOORIGEMDESTINO.isValid() && !m.ID_MOVIMENTOORIGEMDESTINO.isNull();
    // Only entries fall back on the configured class; for an exit the default is 0, so its class
    // can come only from the instalment.
    const int padrao = m.TIPO == QStringLiteral("E") && p.fluxoRecebimento > 0 ? p.fluxoRecebimento : 0;
    // The order must follow the 18 placeholders of preparaInsercao: 15 columns, then the flag, the
    // instalment again and the default class. HISTORICO is cut to 60 characters; in a reversal the
    // fixed words take 19, so an original text of 30 leaves 11 for the reason.
    const QVariantList valores{ouNulo(m.CODCAIXA), ouNulo(m.ID_CONTA), ouNulo(m.ID_CHEQUE), ouNulo(m.CODFORMAPAGAMENTO),
                               ouNulo(m.ID_MOVIMENTOORIGEMDESTINO),
                               comParceiro ? QVariant(QStringLiteral("TROCO/CH")) : QVariant(QMetaType(QMetaType::QString)),
                               dataOuNulo(m.DTMOVIMENTO), dataOuNulo(m.DTCOMPENSACAO), m.TIPO, m.STATUS,
                               m.VALOR.arredondado(2).paraTextoSql(2), m.VALORTROCO.arredondado(2).paraTextoSql(2), m.HISTORICO.left(60),
                               ouNulo(m.ID_CHEQUETROCO), usuarioMovimento(), p.comFluxo ? 1 : 0, ouNulo(m.ID_CONTA), padrao};
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    const int id = q.next() ? q.value(0).toInt() : 0;
    // Releases the result so the same prepared statement can run again, as it does for the
    // accessory row.
    q.finish();
    if (id == 0) throw std::runtime_error("O movimento de caixa não foi gravado.");
    return id;
}

// Declared ahead because lancaEstorno posts through it, while its body needs the credit functions
// defined further down.
int lanca(const TCaixaMovimento& m, const ParametrosCaixa& p, QSqlQuery* preparada = nullptr);

// An id of 0 means that no movement was found.
struct Movimento {
    int id = 0;
    TCaixaMovimento dados;
};

// leMovimento reads these by position, and EstornaMovimentoCaixa takes columns 0 and 1 directly as
// key and history; a change of order must be made in all of them.
const QString ColunasMovimento = QStringLiteral("ID_CAIXAMOVIMENTO, HISTORICO, CODCAIXA, CODFORMAPAGAMENTO, ID_CHEQUE, ID_CONTA, "
                                                "DTCOMPENSACAO, VALOR, VALORTROCO, TIPO");

// A movement read with ColunasMovimento, as a record to build its reversal from.
Movimento leMovimento(const QSqlQuery& q)
{
    Movimento m;
    m.id = q.value(0).toInt();
    m.dados.HISTORICO = q.value(1).toString();
    m.dados.CODCAIXA = q.value(2);
    m.dados.CODFORMAPAGAMENTO = q.value(3);
    m.dados.ID_CHEQUE = q.value(4);
    m.dados.ID_CONTA = q.value(5);
    m.dados.DTCOMPENSACAO = q.value(6);
    m.dados.VALOR = moeda(q.value(7));
    m.dados.VALORTROCO = moeda(q.value(8));
    m.dados.TIPO = q.value(9).toString().trimmed();
    return m;
}

// Marks a live movement reversed; false when it is no longer live: reversed meanwhile, or being
// reversed by another workstation right now (its change wins, ours is refused).
bool marcaEstornado(int id)
{
    try {
        // The status test is part of the update itself, so there is no gap between checking that
        // the movement is live and marking it.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'T' WHERE ID_CAIXAMOVIMENTO = ? "
                                                    "AND STATUS <> 'T' AND STATUS <> 'E'"),
                                     {id});
        return q.numRowsAffected() == 1;
    } catch (const std::runtime_error& e) {
        // Only a write conflict becomes "not live"; any other database error goes up to the
        // caller.
        if (ConflitoDeGravacao(e)) return false;
        throw;
    }
}

// The reversal entry of a movement just marked "T".
void lancaEstorno(const Movimento& m, const QString& motivo, const ParametrosCaixa& p, const QDate& hoje)
{
    // Reversing an entry of 150.00 posts an exit of 150.00 in the same account, dated today and
    // linked to the original. Status "E" also keeps lanca from computing an accessory credit for
    // it.
    TCaixaMovimento e;
    e.CODCAIXA = m.dados.CODCAIXA;
    e.CODFORMAPAGAMENTO = m.dados.CODFORMAPAGAMENTO;
    e.ID_CHEQUE = m.dados.ID_CHEQUE;
    e.ID_CONTA = m.dados.ID_CONTA;
    e.DTCOMPENSACAO = m.dados.DTCOMPENSACAO;
    e.VALOR = m.dados.VALOR;
    e.VALORTROCO = m.dados.VALORTROCO;
    e.TIPO = m.dados.TIPO == QStringLiteral("E") ? QStringLiteral("S") : QStringLiteral("E");
    e.ID_MOVIMENTOORIGEMDESTINO = m.id;
    e.DTMOVIMENTO = hoje;
    e.STATUS = QStringLiteral("E");
    e.HISTORICO = QStringLiteral("ESTORNO ") + m.dados.HISTORICO.trimmed() + QStringLiteral(" - MOTIVO: ") + motivo;
    lanca(e, p);
}

// `condicao` is a WHERE clause with one placeholder, filled by `valor`. The outer joins keep an
// instalment without a sale or consignment in the list; its missing amounts read as zero, so it
// earns no credit.
QList<DadosAcessorio> leDadosAcessorio(const QString& condicao, const QVariant& valor)
{
    QList<DadosAcessorio> lista;
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT M.VALORMERCADORIAS, M.VALORDESCONTO, MC.VALORACESSORIO, MC.DESCONTOACESSORIO, E.AGRUPAMENTO "
                       "FROM CNT_CONTA C "
                       "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                       "LEFT JOIN ENS_MOVIMENTO_CONSIGNACAO MC ON MC.ID_MOVIMENTO = C.ID_MOVIMENTO "
                       "LEFT JOIN GER_FORMAPAGAMENTO F ON F.CODFORMAPAGAMENTO = C.CODFORMAPAGAMENTO "
                       "LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = F.CODESPECIE ")
            + condicao,
        {valor});
    while (q.next()) {
        DadosAcessorio d;
        d.valorMercadorias = moeda(q.value(0));
        d.valorDesconto = moeda(q.value(1));
        d.valorAcessorio = moeda(q.value(2));
        d.descontoAcessorio = moeda(q.value(3));
        d.agrupamento = q.value(4).toString().trimmed();
        lista << d;
    }
    return lista;
}


// The fee is a percentage, taken off only when the grouping begins with "CART" in any letter case:
// a credit of 50.00 with a fee of 3 becomes 48.50.
Currency taxaCartao(const DadosAcessorio& d, Currency credito, Currency taxa)
{
    if (d.agrupamento.left(4).toUpper() == QStringLiteral("CART") && taxa > Currency())
        return credito - credito * taxa / Currency(100);
    return credito;
}

// Besides deciding whether a credit exists, this guarantees a net goods value above zero, which
// both credit functions divide by.
bool positivo(const DadosAcessorio& d, Currency valor)
{
    const Currency acessorios = d.valorAcessorio - d.descontoAcessorio;
    const Currency mercadorias = d.valorMercadorias - d.valorDesconto;
    return d.valorAcessorio > Currency() && d.valorMercadorias > Currency() && acessorios > Currency()
           && mercadorias > Currency() && valor > Currency();
}

} // namespace

// The amount received is multiplied by net accessories over net goods. With goods 1100 less 100,
// accessories 250 less 50 and 100 received, the credit is 100 * 200 / 1000 = 20; with a card fee
// of 3 it is 19.40.
Currency CreditoAcessorio(const DadosAcessorio& d, Currency valor, Currency taxa)
{
    if (!positivo(d, valor)) return Currency();
    const Currency acessorios = d.valorAcessorio - d.descontoAcessorio;
    const Currency mercadorias = d.valorMercadorias - d.valorDesconto;
    return taxaCartao(d, valor * acessorios / mercadorias, taxa);
}

// Splits the cheque among its instalments by net goods, then applies each one's accessory ratio. A
// cheque of 150 over goods of 100 and 200 gives shares of 50 and 100; with accessories of 20 and
// 50 the credits are 10 and 25, 35 in all.
Currency CreditoAcessorioCheque(const QList<DadosAcessorio>& contas, Currency valor, Currency taxa)
{
    // The total includes instalments that the second loop skips, so their share of the cheque
    // earns nothing and is not passed on to the others.
    Currency total;
    for (const DadosAcessorio& d : contas) total += d.valorMercadorias - d.valorDesconto;
    if (total <= Currency()) return Currency();
    Currency credito;
    for (const DadosAcessorio& d : contas) {
        if (!positivo(d, valor)) continue;
        const Currency acessorios = d.valorAcessorio - d.descontoAcessorio;
        const Currency mercadorias = d.valorMercadorias - d.valorDesconto;
        credito += taxaCartao(d, acessorios / mercadorias * (valor * mercadorias / total), taxa);
    }
    return credito;
}

// The instalment takes precedence over the cheque when both are given; with neither, or with an
// instalment that is not found, the credit is zero.
Currency CalculaCreditoAcessorio(const QVariant& idCheque, const QVariant& idConta, Currency valor)
{
    const Currency taxa = parametroValor(QStringLiteral("CX_TX_CARTAO"));
    if (idConta.isValid() && !idConta.isNull()) {
        const QList<DadosAcessorio> d = leDadosAcessorio(QStringLiteral("WHERE C.ID_CONTA = ?"), idConta);
        return d.isEmpty() ? Currency() : CreditoAcessorio(d.first(), valor, taxa);
    }
    if (!idCheque.isValid() || idCheque.isNull()) return Currency();
    return CreditoAcessorioCheque(
        leDadosAcessorio(QStringLiteral("WHERE C.ID_CONTA IN (SELECT L.ID_CONTA FROM CNT_CONTACHEQUE L WHERE L.ID_CHEQUE = ?)"),
                         idCheque),
        valor, taxa);
}

namespace {

// Posts a movement (and its accessory credit) with the given prepared insert, or one prepared
// here, inside this transaction.
int lanca(const TCaixaMovimento& m, const ParametrosCaixa& p, QSqlQuery* preparada)
{
    Transacao t(dmSYS->SQLConn);
    // Declared outside the if because `preparada` may point to it until the last insert.
    QSqlQuery local;
    if (!preparada) {
        local = preparaInsercao();
        preparada = &local;
    }
    const int id = insere(*preparada, m, p);
    if (m.STATUS != QStringLiteral("E") && p.acessorio > 0 && PegaRamoAtividade().toUpper().contains(QStringLiteral("CONSIGNADA"))) {
        // Rounded before the test, so a credit that comes to 0.00 posts no row.
        const Currency credito = CalculaCreditoAcessorio(m.ID_CHEQUE, m.ID_CONTA, m.VALOR).arredondado(2);
        if (credito > Currency()) {
            TCaixaMovimento a;
            a.CODCAIXA = p.acessorio;
            a.ID_CONTA = m.ID_CONTA;
            a.ID_CHEQUE = m.ID_CHEQUE;
            a.CODFORMAPAGAMENTO = m.CODFORMAPAGAMENTO;
            a.ID_MOVIMENTOORIGEMDESTINO = m.ID_MOVIMENTOORIGEMDESTINO;
            a.DTMOVIMENTO = m.DTMOVIMENTO;
            a.DTCOMPENSACAO = m.DTCOMPENSACAO;
            a.TIPO = m.TIPO;
            a.STATUS = QStringLiteral("C");
            a.VALOR = credito;
            a.HISTORICO = QStringLiteral("CREDITO ACESSORIO");
            // Goes straight to insere, not lanca, so the credit does not generate a credit of its
            // own. Its key is dropped: the caller receives only the main movement's.
            insere(*preparada, a, p);
        }
    }
    t.commit();
    return id;
}

} // namespace

// Reads the parameters and prepares the insert for this one posting; a caller with several can
// keep one LancamentosCaixa and pay for that once.
int LancaMovimentoCaixa(const TCaixaMovimento& m)
{
    return LancamentosCaixa().lanca(m);
}

// Filled at the first posting and kept for the object's life, so a parameter changed later is not
// seen by it.
struct LancamentosCaixa::Dados {
    std::optional<ParametrosCaixa> parametros;
    std::optional<QSqlQuery> insercao;
};

LancamentosCaixa::LancamentosCaixa() : d(std::make_unique<Dados>()) {}
LancamentosCaixa::~LancamentosCaixa() = default;

int LancamentosCaixa::lanca(const TCaixaMovimento& m)
{
    // Prepared inside the posting's transaction (the caller's when one is open).
    Transacao t(dmSYS->SQLConn);
    if (!d->parametros) d->parametros = leParametros();
    if (!d->insercao) d->insercao = preparaInsercao();
    // The :: is needed: a plain name would find this member instead of the function above.
    const int id = ::lanca(m, *d->parametros, &*d->insercao);
    t.commit();
    // Done only after the commit, so a posting that throws leaves the dataset open and its Tag
    // unchanged.
    if (dmCXA) {
        dmCXA->cdsCaixaMovimento->Tag = id;
        dmCXA->cdsCaixaMovimento->Close();
    }
    return id;
}

// `id` is the key of a cheque or of an instalment, according to `porCheque`, not of a movement;
// the amount picks the row. False means the user has already been told that nothing was reversed,
// while database errors are thrown.
bool EstornaMovimentoCaixa(int id, const QString& motivo, Currency valor, bool porCheque)
{
    const ParametrosCaixa p = leParametros();
    const QString valorTexto = valor.truncado(2).paraTextoSql(2);
    const QString coluna = porCheque ? QStringLiteral("ID_CHEQUE") : QStringLiteral("ID_CONTA");
    const QString vivos = QStringLiteral("SELECT %1 FROM CXA_CAIXAMOVIMENTO WHERE STATUS <> 'E' AND STATUS <> 'T' AND %2 = ? ")
                              .arg(ColunasMovimento, coluna);
    // Keeps the accessory credit, which carries the same cheque or instalment, from being taken
    // for the main movement.
    const QString foraAcessorio = p.acessorio > 0 ? QStringLiteral(" AND CODCAIXA <> %1").arg(p.acessorio) : QString();

    // The main movement first: nothing is changed when it is not there.
    auto procura = [&](const QString& condicaoValor) {
        QSqlQuery q = dmSYS->Executa(vivos + condicaoValor + foraAcessorio + QStringLiteral(" ORDER BY ID_CAIXAMOVIMENTO"),
                                     {id, valorTexto});
        return q.next() ? leMovimento(q) : Movimento{};
    };
    Movimento principal;
    // A cheque is first sought by its value less the change given: a cheque of 500 with 80 of
    // change answers to 420. Only when that finds nothing is the full value tried.
    if (porCheque) principal = procura(QStringLiteral(" AND VALOR - COALESCE(VALORTROCO, 0) = ?"));
    if (principal.id == 0) principal = procura(QStringLiteral(" AND VALOR = ?"));
    if (principal.id == 0 || comecaEstorno(principal.dados.HISTORICO)) {
        Dialogos::Mensagem(NaoEncontrado);
        return false;
    }

    const QDate hoje = DataServidor();
    Transacao t(dmSYS->SQLConn);
    // The accessory credit is marked reversed without a counter-entry. It comes before the main
    // movement, so both marks depend on the same commit.
    if (p.acessorio > 0) {
        QSqlQuery q = dmSYS->Executa(vivos + QStringLiteral(" AND CODCAIXA = ? ORDER BY ID_CAIXAMOVIMENTO"), {id, p.acessorio});
        if (q.next() && !comecaEstorno(q.value(1).toString())) marcaEstornado(q.value(0).toInt());
    }
    // Leaving here without a commit also undoes the mark just put on the accessory credit.
    if (!marcaEstornado(principal.id)) {
        Dialogos::Mensagem(NaoEncontrado);
        return false;   // reversed by another workstation meanwhile: nothing of ours is kept
    }
    lancaEstorno(principal, motivo, p, hoje);

    // The partner (the change payment of a cheque receipt, the other row of a pair).
    {
        // The reversal entry just posted carries this same link to the main movement; the status
        // filter keeps it from being taken for the partner.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT %1 FROM CXA_CAIXAMOVIMENTO WHERE ID_MOVIMENTOORIGEMDESTINO = ? "
                                                    "AND STATUS <> 'E' AND STATUS <> 'T' ORDER BY ID_CAIXAMOVIMENTO")
                                         .arg(ColunasMovimento),
                                     {principal.id});
        Movimento parceiro;
        while (q.next()) {
            if (comecaEstorno(q.value(1).toString())) continue;
            parceiro = leMovimento(q);
            break;
        }
        // A missing partner, or one already reversed elsewhere, is not an error: the main reversal
        // still stands.
        if (parceiro.id && marcaEstornado(parceiro.id)) lancaEstorno(parceiro, motivo, p, hoje);
    }

    // The received cheques handed over with it come back into the account.
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.ID_CAIXAMOVIMENTO, M.ID_CHEQUE FROM CXA_CAIXACHEQUETROCO T "
                                                    "LEFT JOIN CXA_CAIXAMOVIMENTO M ON M.ID_CAIXAMOVIMENTO = T.ID_CAIXAMOVIMENTO "
                                                    "WHERE T.ID_BAIXA = ?"),
                                     {principal.id});
        // The list is filled before anything is written, because the loop below updates a table
        // this query reads.
        QList<std::pair<int, QVariant>> entregues;
        while (q.next()) entregues.append({q.value(0).toInt(), q.value(1)});
        for (const auto& [movimento, cheque] : entregues) {
            // The cheque's movement returns to status "N" with no compensation date.
            dmSYS->Executa(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'N', DTCOMPENSACAO = NULL "
                                          "WHERE ID_CAIXAMOVIMENTO = ?"),
                           {movimento});
            // The outer join gives a null cheque when the movement is gone or has none; there is
            // then no cheque to reopen.
            if (!cheque.isNull())
                dmSYS->Executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTBAIXA = NULL, DTCOMPENSADO = NULL, HISTORICO = NULL "
                                              "WHERE ID_CHEQUE = ?"),
                               {cheque});
        }
        // With the links removed, these cheques no longer count as handed over with this movement.
        if (!entregues.isEmpty())
            dmSYS->Executa(QStringLiteral("DELETE FROM CXA_CAIXACHEQUETROCO WHERE ID_BAIXA = ?"), {principal.id});
    }
    t.commit();
    return true;
}

void AbreMovimentoCaixa(int id, const QString& condicao)
{
    if (!dmCXA) return;
    // A key of 0 or less is passed as an empty value.
    dmCXA->AbreMovimento(condicao, id > 0 ? QVariant(id) : QVariant());
}

// True for kinds 3 and 4 only; a code that is not positive is refused without a query, and an
// unknown one gives false.
bool EspecieACompensar(int codFormaPagamento)
{
    if (codFormaPagamento <= 0) return false;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESPECIE FROM GER_FORMAPAGAMENTO WHERE CODFORMAPAGAMENTO = ?"),
                                 {codFormaPagamento});
    if (!q.next()) return false;
    const int especie = q.value(0).toInt();
    return especie == 3 || especie == 4;
}
