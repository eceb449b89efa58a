/*
 * Stores, lists and advances the documents given to the collector. A record lives in
 * CNT_CONTROLECOBRADOR and points either to an account or, through its own key, to a loose row in
 * CNT_COBRANCAAVULSA; Salva keeps that choice exclusive. Lists are read from a view that spells
 * the situation out, while the table keeps one letter. Writes touching several rows run in one
 * Transacao, and nothing lasts without its commit.
 */
#include "finance/acompanhamento/ControleCobrador.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

namespace ControleCobrador {

namespace {

QDate dataCobrador(const QVariant& v) { return v.isNull() ? QDate() : v.toDate(); }
QString textoCobrador(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Reads by position, so the column order of sqlContaCobrador and the member order of
// ContaEncontrada must change together.
ContaEncontrada contaDaLinha(const QSqlQuery& q)
{
    return {q.value(0).toInt(), textoCobrador(q.value(1)), textoCobrador(q.value(2)), dataCobrador(q.value(3)), MoedaDe(q.value(4))};
}

// Ends in a blank because the callers append their WHERE directly.
const QString sqlContaCobrador = QStringLiteral("SELECT ID_CONTA, CLIFOR, DUPLICATA, DTVENCIMENTO, VALOR FROM VW_CONTAS ");

} // namespace

Registro Novo()
{
    Registro r;
    r.entrega = DataServidor();
    return r;
}

Registro Carrega(int id)
{
    Registro r;
    // The outer join keeps account records, which have no loose row: their name, number and due
    // date simply come back blank.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT K.ID_CONTROLECOBRADOR, K.ID_CONTA, K.DTENTREGA, K.SITUACAO, K.IMPRIMIU, A.NOME, A.DUPLICATA, "
                                                "A.DTVENCIMENTO, A.VALOR FROM CNT_CONTROLECOBRADOR K "
                                                "LEFT JOIN CNT_COBRANCAAVULSA A ON A.ID_CONTROLECOBRADOR = K.ID_CONTROLECOBRADOR "
                                                "WHERE K.ID_CONTROLECOBRADOR = ?"),
                                 {id});
    if (!q.next()) throw std::runtime_error("Registro não encontrado.");
    r.id = q.value(0).toInt();
    r.idConta = q.value(1).toInt();
    r.entrega = dataCobrador(q.value(2));
    r.situacao = textoCobrador(q.value(3));
    r.imprimiu = textoCobrador(q.value(4));
    r.nome = textoCobrador(q.value(5));
    r.duplicata = textoCobrador(q.value(6));
    r.vencimento = dataCobrador(q.value(7));
    r.valor = MoedaDe(q.value(8));
    return r;
}

int Salva(Registro& r, Tipo tipo)
{
    // Both checks run before the transaction and before a key is drawn, so a refused record leaves
    // the database and r.id as they were.
    if (tipo == Tipo::Conta && r.idConta <= 0) throw std::runtime_error("Conta não selecionada!");
    if (tipo == Tipo::Avulsa && (r.nome.trimmed().isEmpty() || r.duplicata.trimmed().isEmpty() || r.valor.isZero() || !r.vencimento.isValid()))
        throw std::runtime_error("Todos os dados são obrigatórios!");
    Transacao t(dmSYS->SQLConn);
    const bool novo = r.id <= 0;
    if (novo) r.id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTROLECOBRADOR"));
    // The key stands last because it is the last placeholder of both the INSERT and the UPDATE,
    // which lets one list serve both. A loose record stores a typed null as its account, whatever
    // r.idConta holds.
    const QVariantList valores{tipo == Tipo::Conta ? QVariant(r.idConta) : QVariant(QMetaType(QMetaType::Int)),
                               r.entrega.isValid() ? QVariant(r.entrega) : QVariant(QMetaType(QMetaType::QDate)), r.situacao.left(1),
                               r.imprimiu.left(1), r.id};
    if (novo)
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTROLECOBRADOR (ID_CONTA, DTENTREGA, SITUACAO, IMPRIMIU, ID_CONTROLECOBRADOR) VALUES (?, ?, ?, ?, ?)"),
                       valores);
    else
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTROLECOBRADOR SET ID_CONTA = ?, DTENTREGA = ?, SITUACAO = ?, IMPRIMIU = ? WHERE ID_CONTROLECOBRADOR = ?"),
                       valores);
    if (tipo == Tipo::Avulsa) {
        const QVariantList avulsa{r.nome.trimmed().toUpper().left(50), r.duplicata.trimmed().toUpper().left(15), r.vencimento, r.valor.paraTextoSql(2), r.id};
        // The update is tried first and its row count tells whether a loose row exists. With 0
        // rows, as for a new record or one that was an account until now, the insert follows with
        // the same values plus a key of its own.
        QSqlQuery q = dmSYS->Executa(
            QStringLiteral("UPDATE CNT_COBRANCAAVULSA SET NOME = ?, DUPLICATA = ?, DTVENCIMENTO = ?, VALOR = ? WHERE ID_CONTROLECOBRADOR = ?"), avulsa);
        if (q.numRowsAffected() == 0)
            dmSYS->Executa(QStringLiteral("INSERT INTO CNT_COBRANCAAVULSA (NOME, DUPLICATA, DTVENCIMENTO, VALOR, ID_CONTROLECOBRADOR, ID_COBRANCAAVULSA) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           avulsa + QVariantList{dmSYS->NovoCodigo(QStringLiteral("ID_COBRANCAAVULSA"))});
    } else {
        // A record changed from loose to account loses its loose row here; otherwise Carrega would
        // still join the old name and amount to it.
        dmSYS->Executa(QStringLiteral("DELETE FROM CNT_COBRANCAAVULSA WHERE ID_CONTROLECOBRADOR = ?"), {r.id});
    }
    t.commit();
    return r.id;
}

void Exclui(int id)
{
    Transacao t(dmSYS->SQLConn);
    // The loose row refers to the record by its key, so it is removed before the record it belongs
    // to.
    dmSYS->Executa(QStringLiteral("DELETE FROM CNT_COBRANCAAVULSA WHERE ID_CONTROLECOBRADOR = ?"), {id});
    dmSYS->Executa(QStringLiteral("DELETE FROM CNT_CONTROLECOBRADOR WHERE ID_CONTROLECOBRADOR = ?"), {id});
    t.commit();
}

QString ProximaSituacao(int id)
{
    Transacao t(dmSYS->SQLConn);
    // The CASE looks at the stored value once, so a call moves exactly one step: 'P' becomes 'R'
    // and does not run on to 'D'. Reading it back inside the same transaction returns what this
    // call wrote; an unknown id gives an empty string.
    dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTROLECOBRADOR SET SITUACAO = CASE SITUACAO WHEN 'P' THEN 'R' WHEN 'R' THEN 'D' WHEN 'D' THEN 'P' "
                                  "ELSE SITUACAO END WHERE ID_CONTROLECOBRADOR = ?"),
                   {id});
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SITUACAO FROM CNT_CONTROLECOBRADOR WHERE ID_CONTROLECOBRADOR = ?"), {id});
    const QString s = q.next() ? textoCobrador(q.value(0)) : QString();
    t.commit();
    return s;
}

// The number is trimmed and put in upper case before the exact comparison, so " ab12 " finds
// "AB12" but not "AB12/1". Several accounts can share a number; the earliest due comes first.
QList<ContaEncontrada> BuscaContas(const QString& duplicata)
{
    QSqlQuery q = dmSYS->Executa(sqlContaCobrador + QStringLiteral("WHERE DUPLICATA = ? AND DTPAGAMENTO IS NULL ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {duplicata.trimmed().toUpper()});
    QList<ContaEncontrada> r;
    while (q.next()) r << contaDaLinha(q);
    return r;
}

// Unlike BuscaContas this finds paid accounts too, so a stored record can still show its account
// after payment. An unknown id gives a result with idConta 0.
ContaEncontrada Conta(int idConta)
{
    QSqlQuery q = dmSYS->Executa(sqlContaCobrador + QStringLiteral("WHERE ID_CONTA = ?"), {idConta});
    return q.next() ? contaDaLinha(q) : ContaEncontrada{};
}

QList<Linha> Lista(Filtro filtro)
{
    // The filters compare with the words of the view, not with the letters P, R and D that Salva
    // writes to the table. Todas leaves the condition empty.
    QString onde;
    switch (filtro) {
    case Filtro::Novas: onde = QStringLiteral("WHERE SITUACAO = 'PENDENTE' AND IMPRIMIU = 'N' "); break;
    case Filtro::Devolvidas: onde = QStringLiteral("WHERE SITUACAO = 'DEVOLVIDA' "); break;
    case Filtro::Recebidas: onde = QStringLiteral("WHERE SITUACAO = 'RECEBIDA' "); break;
    case Filtro::Pendentes: onde = QStringLiteral("WHERE SITUACAO = 'PENDENTE' "); break;
    case Filtro::Todas: break;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTROLECOBRADOR, ID_CONTA, TIPO, CLIFOR, DUPLICATA, SITUACAO, IMPRIMIU, DTVENCIMENTO, "
                                                "DTENTREGA, VALOR FROM VW_CONTROLECOBRADOR ")
                                 + onde + QStringLiteral("ORDER BY DTENTREGA, ID_CONTROLECOBRADOR"));
    QList<Linha> r;
    while (q.next()) {
        Linha l;
        l.id = q.value(0).toInt();
        l.idConta = q.value(1).toInt();
        l.tipo = textoCobrador(q.value(2));
        l.cliente = textoCobrador(q.value(3));
        l.duplicata = textoCobrador(q.value(4));
        l.situacao = textoCobrador(q.value(5));
        l.imprimiu = textoCobrador(q.value(6));
        l.vencimento = dataCobrador(q.value(7));
        l.entrega = dataCobrador(q.value(8));
        l.valor = MoedaDe(q.value(9));
        r << l;
    }
    return r;
}

void MarcaImpressos(const QList<Linha>& linhas)
{
    // Takes the rows the caller listed instead of repeating the filter, so a record added since
    // the listing is not marked as printed.
    Transacao t(dmSYS->SQLConn);
    for (const Linha& l : linhas)
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTROLECOBRADOR SET IMPRIMIU = 'S' WHERE ID_CONTROLECOBRADOR = ?"), {l.id});
    t.commit();
}

} // namespace ControleCobrador
