/*
 * Generates telemarketing calls from customer events and reads and stores the calls and their
 * contacts. Processa collects candidates from up to four sources into one list, drops those that
 * already have a pending call for the same customer, category and day, and inserts the rest in one
 * transaction. Chamadas and Contatos read from views, which bring the names along with the ids,
 * and SalvaContato writes a contact back to its table. Ids of 0 stand for "none" in memory and are
 * written as null.
 */
#include "finance/acompanhamento/Telemarketing.h"

#include "framework/Parametros.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSet>
#include <QSqlQuery>

#include <stdexcept>

namespace Telemarketing {

namespace {

// A call not yet stored. Processa fills it with brace lists, so the order of the fields matters.
struct NovaChamada {
    int idCliFor = 0;
    int categoria = 0;
    int funcionario = 0;
    QDate agendamento;
    QString detalhe;
};

// Month and day as one sortable number, 15 March being 315. Good for comparing, not for counting
// days, as the numbers jump between months.
int diaDoAno(const QDate& d) { return d.month() * 100 + d.day(); }

// Keeps the integer type on the null, so the bound parameter still has a type.
QVariant inteiroOuNuloTel(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

} // namespace

// Compares month and day only, both ends included. When the start is later in the year than the
// end, the period crosses New Year and either side is enough: from 20 December (1220) to 10
// January (110), 25 December (1225) and 5 January (105) are in, 15 March (315) is out.
bool AniversarioNoPeriodo(const QDate& nascimento, const QDate& de, const QDate& ate)
{
    if (!nascimento.isValid()) return false;
    const int n = diaDoAno(nascimento), a = diaDoAno(de), b = diaDoAno(ate);
    return a <= b ? n >= a && n <= b : n >= a || n <= b;
}

// Expects a valid birth date. Of those, only 29 February can fail to exist in another year, and it
// becomes the 28th.
QDate AniversarioNoAno(const QDate& nascimento, int ano)
{
    QDate d(ano, nascimento.month(), nascimento.day());
    return d.isValid() ? d : QDate(ano, nascimento.month(), 28);
}

// The options are checked before the database is read, and the candidates are gathered before the
// transaction opens. Each source tags its calls with a fixed category: 1 birthday, 2 first
// purchase, 4 purchase in a period, 5 open conditional. That number is part of the duplicate
// check, so one customer can get a call from each source in the same run.
int Processa(const Opcoes& o, const Progresso& progresso)
{
    if (o.funcionarios.isEmpty()) throw std::runtime_error("Escolha os funcionários!!!");
    if (o.aniversariantes && (!o.aniversarioDe.isValid() || !o.aniversarioAte.isValid()))
        throw std::runtime_error("Dia e Mês do aniversariante inválidos!!!");
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    // A single chosen employee receives the calls. With several, the calls are left without an
    // employee and stored with a null.
    const int funcionario = o.funcionarios.size() == 1 ? o.funcionarios.first() : 0;
    QList<NovaChamada> novas;
    auto passo = [&](const QString& s) {
        if (progresso) progresso(s);
    };
    if (o.aniversariantes) {
        passo(QString());
        passo(QStringLiteral("Processando Aniversariantes..."));
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CLIFOR, F.DTNASCIMENTO FROM CLF_CLIFOR C JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = C.ID_CLIFOR "
                                                    "WHERE C.PESSOA = 'F' AND C.TIPO IN ('C', 'A') AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                                    "AND F.DTNASCIMENTO IS NOT NULL ORDER BY C.ID_CLIFOR"));
        while (q.next()) {
            const QDate nasc = q.value(1).toDate();
            // Filtered here and not in the SQL, because the comparison ignores the year and may
            // cross New Year. The call is then dated on the birthday in the current year.
            if (!AniversarioNoPeriodo(nasc, o.aniversarioDe, o.aniversarioAte)) continue;
            novas.append({q.value(0).toInt(), 1, funcionario, AniversarioNoAno(nasc, hoje.year()),
                          QStringLiteral("Dt.Nascimento: ") + nasc.toString(QStringLiteral("dd/MM/yy"))});
        }
    }
    if (o.primeiraCompra) {
        passo(QString());
        passo(QStringLiteral("Processando \"primeira compra\"..."));
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, DTEMISSAO FROM VW_PRIMEIRA_COMPRA WHERE DTEMISSAO >= ? AND DTEMISSAO <= ? ORDER BY ID_CLIFOR"),
                                     {o.primeiraDe, o.primeiraAte});
        while (q.next())
            novas.append({q.value(0).toInt(), 2, funcionario, hoje, QStringLiteral("1ª Compra: ") + q.value(1).toDate().toString(QStringLiteral("dd/MM/yy"))});
    }
    if (o.comCompra) {
        passo(QString());
        passo(QStringLiteral("Processando \"clientes com compra\"..."));
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM CNT_CONTA WHERE TIPO = 'R' AND DTEMISSAO BETWEEN ? AND ? AND ID_CLIFOR IS NOT NULL "
                                                    "AND (STATUS IS NULL OR STATUS <> 'E') GROUP BY ID_CLIFOR"),
                                     {o.compraDe, o.compraAte});
        const QString detalhe = QStringLiteral("COMPROU ENTRE ") + o.compraDe.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" E ")
            + o.compraAte.toString(QStringLiteral("dd/MM/yy"));
        while (q.next()) novas.append({q.value(0).toInt(), 4, funcionario, hoje, detalhe});
    }
    if (o.condicional) {
        passo(QString());
        passo(QStringLiteral("Processando \"condicional em aberto\"..."));
        // Unlike the other sources, these calls go to the seller on the note and not to the chosen
        // employee. The grouping gives one candidate per customer and seller.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.ID_CLIFOR, M.ID_USRVENDEDOR FROM ENS_MOVIMENTO M WHERE M.TIPO = '3' AND M.DTFECHAMENTO IS NULL "
                                                    "AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.CODTIPONOTA = ? AND M.ID_CLIFOR IS NOT NULL "
                                                    "GROUP BY M.ID_CLIFOR, M.ID_USRVENDEDOR"),
                                     {PegaParametroOuVazio(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro(-1)});
        while (q.next()) novas.append({q.value(0).toInt(), 5, q.value(1).toInt(), hoje, QStringLiteral("CONDICIONAL EM ABERTO")});
    }

    Transacao t(dmSYS->SQLConn);
    // The pending calls already made for those days, so that a second run adds nothing.
    QSet<QString> existentes;
    QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, CODCATEGORIA, DTAGENDAMENTO FROM TEL_TELEMARKETING WHERE STATUS = 'P'"));
    // The employee is not in the key, so a customer with open notes from two sellers gets one
    // call. The day is: categories 2, 4 and 5 are dated today, so running again tomorrow makes new
    // calls for them. Calls that have left status "P" do not hold a new one back.
    auto chave = [](int cli, int cat, const QDate& d) { return QStringLiteral("%1/%2/%3").arg(cli).arg(cat).arg(d.toJulianDay()); };
    while (e.next()) existentes.insert(chave(e.value(0).toInt(), e.value(1).toInt(), e.value(2).toDate()));
    QList<NovaChamada> gravar;
    for (const NovaChamada& n : novas) {
        const QString k = chave(n.idCliFor, n.categoria, n.agendamento);
        if (existentes.contains(k)) continue;
        // Added at once, so that a repeated candidate within this same run is dropped too.
        existentes.insert(k);
        gravar << n;
    }
    if (!gravar.isEmpty()) {
        // One request covers all the rows; the loop counts up from the number returned, so the
        // amount asked for must match the rows inserted.
        int id = dmSYS->NovosCodigos(QStringLiteral("ID_TELEMARKETING"), int(gravar.size()));
        ComandoPreparado insere(dmSYS->SQLConn, QStringLiteral("INSERT INTO TEL_TELEMARKETING (ID_TELEMARKETING, CODCATEGORIA, ID_FUNCIONARIO, ID_CLIFOR, "
                                                               "DTPROCESSAMENTO, HRPROCESSAMENTO, DTAGENDAMENTO, STATUS, DETALHE) VALUES (?, ?, ?, ?, ?, ?, ?, 'P', ?)"));
        for (const NovaChamada& n : gravar)
            insere.executa({id++, n.categoria, inteiroOuNuloTel(n.funcionario), n.idCliFor, hoje, agora, n.agendamento, n.detalhe.left(50)});
    }
    t.commit();
    passo(QStringLiteral("Processamento concluído!!!"));
    return int(gravar.size());
}

// The status is always filtered, the employee and the category only when above 0. Each condition
// adds its text and its value together, since the placeholders are matched by position. Filtering
// by employee leaves out the calls stored without one.
QList<Chamada> Chamadas(const QString& status, int idFuncionario, int categoria)
{
    QString sql = QStringLiteral("SELECT ID_TELEMARKETING, ID_CLIFOR, ID_FUNCIONARIO, CODCATEGORIA, CATEGORIA, FUNCIONARIO, CLIFOR, STATUS, DETALHE, "
                                 "DTAGENDAMENTO, DTPROCESSAMENTO, HRAGENDAMENTO, HRPROCESSAMENTO FROM VW_TELEMARKETING WHERE STATUS = ?");
    QVariantList v{status};
    if (idFuncionario > 0) {
        sql += QStringLiteral(" AND ID_FUNCIONARIO = ?");
        v << idFuncionario;
    }
    if (categoria > 0) {
        sql += QStringLiteral(" AND CODCATEGORIA = ?");
        v << categoria;
    }
    QSqlQuery q = dmSYS->Executa(sql + QStringLiteral(" ORDER BY DTPROCESSAMENTO, HRPROCESSAMENTO, ID_TELEMARKETING"), v);
    QList<Chamada> r;
    while (q.next()) {
        // The indexes follow the column order of the SELECT, so a new column is best added at the
        // end. A null id becomes 0 and a null date or time an invalid one.
        Chamada c;
        c.id = q.value(0).toInt();
        c.idCliFor = q.value(1).toInt();
        c.idFuncionario = q.value(2).toInt();
        c.categoria = q.value(3).toInt();
        c.nomeCategoria = q.value(4).toString().trimmed();
        c.funcionario = q.value(5).toString().trimmed();
        c.cliente = q.value(6).toString().trimmed();
        c.status = q.value(7).toString().trimmed();
        c.detalhe = q.value(8).toString().trimmed();
        c.agendamento = q.value(9).toDate();
        c.processamento = q.value(10).toDate();
        c.horaAgendamento = q.value(11).toTime();
        c.horaProcessamento = q.value(12).toTime();
        r << c;
    }
    return r;
}

// Contacts of one call, oldest first, with the id settling equal times. The description is the one
// text returned untrimmed.
QList<Contato> Contatos(int idChamada)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTATO, ID_TELEMARKETING, ID_FUNCIONARIO, CODPARENTESCO, DATA, HORA, PESSOA, DESCRICAO, "
                                                "FUNCIONARIO, PARENTESCO FROM VW_CONTATO WHERE ID_TELEMARKETING = ? ORDER BY DATA, HORA, ID_CONTATO"),
                                 {idChamada});
    QList<Contato> r;
    while (q.next()) {
        Contato c;
        c.id = q.value(0).toInt();
        c.idChamada = q.value(1).toInt();
        c.idFuncionario = q.value(2).toInt();
        c.parentesco = q.value(3).toInt();
        c.data = q.value(4).toDate();
        c.hora = q.value(5).toTime();
        c.pessoa = q.value(6).toString().trimmed();
        c.descricao = q.value(7).toString();
        c.funcionario = q.value(8).toString().trimmed();
        c.nomeParentesco = q.value(9).toString().trimmed();
        r << c;
    }
    return r;
}

// An id of 0 or less inserts, any other updates. The new id is also put into the caller's object,
// so saving the same object again updates that contact instead of adding a second.
int SalvaContato(Contato& c)
{
    if (c.idChamada <= 0) throw std::runtime_error("Escolha a ligação do contato.");
    // Shared by both statements, which therefore begin with the same seven columns in this order;
    // what differs is appended after them. Missing dates and times become typed nulls, and the
    // person's name is cut to 50 characters while the description goes in whole.
    const QVariantList valores{c.idChamada, inteiroOuNuloTel(c.parentesco), inteiroOuNuloTel(c.idFuncionario),
                               c.data.isValid() ? QVariant(c.data) : QVariant(QMetaType(QMetaType::QDate)),
                               c.hora.isValid() ? QVariant(c.hora) : QVariant(QMetaType(QMetaType::QTime)), c.pessoa.left(50), c.descricao};
    if (c.id <= 0) {
        c.id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTATO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO TEL_CONTATO (ID_TELEMARKETING, CODPARENTESCO, ID_FUNCIONARIO, DATA, HORA, PESSOA, DESCRICAO, "
                                      "ID_CONTATO, DTLANCAMENTO, HRLANCAMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       valores + QVariantList{c.id, DataServidor(), HoraServidor()});
    } else {
        // The entry date and time, set by the insert, are not among these columns, so an edit
        // keeps the original ones.
        dmSYS->Executa(QStringLiteral("UPDATE TEL_CONTATO SET ID_TELEMARKETING = ?, CODPARENTESCO = ?, ID_FUNCIONARIO = ?, DATA = ?, HORA = ?, PESSOA = ?, "
                                      "DESCRICAO = ? WHERE ID_CONTATO = ?"),
                       valores + QVariantList{c.id});
    }
    return c.id;
}

} // namespace Telemarketing
