/*
 * Reads, checks, stores and searches support requests in SFT_SOLICITACAO and links them to entries
 * of SFT_AGENDA. Grava is the common write path: RegistraNoRemora and Agenda first create an
 * agenda entry, put its number in the request and then call Grava inside their own transaction.
 * Pesquisa builds one SQL statement from the chosen filters, and its rows can be handed to
 * DefinicaoRelacao for printing. Row 0 of the request table is reserved for the
 * preventive-maintenance text, so Pesquisa leaves it out. Input that breaks a rule is refused by
 * throwing Recusa with a message for the user.
 */
#include "verticals/support/Solicitacoes.h"

#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "verticals/support/ValoresSql.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QStringList>

#include <iterator>
#include <memory>
#include <QSqlQuery>
#include <QVariant>

namespace Solicitacoes {

namespace {

using namespace ValoresSql;


} // namespace

// Throws Recusa when the id has no row, so a returned request was found in the table. Values are
// taken by position, which means that the column list and the indexes below must change together.
// A NULL key arrives as 0 and a NULL date or time as an invalid QDate or QTime.
Solicitacao Le(int id)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, ID_FUNCIONARIO, ID_TECNICO, ID_AGENDAMENTO, DTSOLICITACAO, DTPREVISAO, "
                                                "DTLANCAMENTO, DTCONCLUSAO, DTINSTALACAO, HRLANCAMENTO, HRCONCLUSAO, HRINSTALACAO, SOLICITANTE, "
                                                "OBS, OBSCONCLUSAO, SITUACAO, TIPO FROM SFT_SOLICITACAO WHERE ID_SOLICITACAO = ?"),
                                 {id});
    if (!q.next()) throw Recusa(QStringLiteral("Solicitação %1 não encontrada!").arg(id));
    Solicitacao s;
    s.id = id;
    s.idCliFor = q.value(0).toInt();
    s.idFuncionario = q.value(1).toInt();
    s.idTecnico = q.value(2).toInt();
    s.idAgendamento = q.value(3).toInt();
    s.dtSolicitacao = q.value(4).toDate();
    s.dtPrevisao = q.value(5).toDate();
    s.dtLancamento = q.value(6).toDate();
    s.dtConclusao = q.value(7).toDate();
    s.dtInstalacao = q.value(8).toDate();
    s.hrLancamento = q.value(9).toTime();
    s.hrConclusao = q.value(10).toTime();
    s.hrInstalacao = q.value(11).toTime();
    // The short texts lose their surrounding blanks here, while obs and obsConclusao come back as
    // they were stored.
    s.solicitante = q.value(12).toString().trimmed();
    s.obs = q.value(13).toString();
    s.obsConclusao = q.value(14).toString();
    s.situacao = q.value(15).toString().trimmed();
    s.tipo = q.value(16).toString().trimmed();
    return s;
}

// Builds the request in memory only; nothing reaches the database, and no number is drawn, until
// Grava. The date and time come from the caller, so one operation can stamp all its records with
// the same moment, as RegistraNoRemora does.
Solicitacao Nova(const QString& tipo, const QDate& hoje, const QTime& agora)
{
    Solicitacao s;
    s.tipo = tipo;
    s.dtLancamento = s.dtSolicitacao = s.dtPrevisao = hoje;
    s.hrLancamento = agora;
    return s;
}

// The first rule broken throws, so the order of the tests decides which message the user sees.
// Grava does not call this; a caller that wants the rules enforced must do so before saving.
void Valida(const Solicitacao& s)
{
    if (s.solicitante.trimmed().isEmpty()) throw Recusa(QStringLiteral("Informe o solicitante, é um campo requerido para o lançamento"));
    // Blanks at the ends do not count: 14 characters of real text are refused and 15 pass.
    if (s.obs.trimmed().size() < 15) throw Recusa(QStringLiteral("Informe mais detalhes desta solicitação."));
    if (s.tipo.isEmpty()) throw Recusa(QStringLiteral("Escolha o tipo de Solicitação!"));
    if (s.idCliFor <= 0) throw Recusa(QStringLiteral("Informe o cliente da solicitação!"));
}

// Inserts when the id is zero or negative and updates otherwise. The number drawn for a new
// request is written back into s, so saving the same object again updates that row.
int Grava(Solicitacao& s)
{
    Transacao t(dmSYS->SQLConn);
    const bool nova = s.id <= 0;
    if (nova) s.id = dmSYS->NovoCodigo(QStringLiteral("ID_SOLICITACAO"));
    // One list serves both statements, which name the columns in the same order. The id comes last
    // because it is the last column of the INSERT and the WHERE value of the UPDATE. The requester
    // is cut to 20 characters in the table only; s keeps the full name.
    const QVariantList v = {chave(s.idCliFor), s.idFuncionario, chave(s.idTecnico), chave(s.idAgendamento), data(s.dtSolicitacao),
                            data(s.dtPrevisao), data(s.dtLancamento), data(s.dtConclusao), data(s.dtInstalacao), hora(s.hrLancamento),
                            hora(s.hrConclusao), hora(s.hrInstalacao), texto(s.solicitante.left(20)), s.obs, texto(s.obsConclusao),
                            texto(s.situacao), texto(s.tipo), s.id};
    dmSYS->Executa(nova ? QStringLiteral("INSERT INTO SFT_SOLICITACAO (ID_CLIFOR, ID_FUNCIONARIO, ID_TECNICO, ID_AGENDAMENTO, DTSOLICITACAO, "
                                         "DTPREVISAO, DTLANCAMENTO, DTCONCLUSAO, DTINSTALACAO, HRLANCAMENTO, HRCONCLUSAO, HRINSTALACAO, "
                                         "SOLICITANTE, OBS, OBSCONCLUSAO, SITUACAO, TIPO, ID_SOLICITACAO) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        : QStringLiteral("UPDATE SFT_SOLICITACAO SET ID_CLIFOR = ?, ID_FUNCIONARIO = ?, ID_TECNICO = ?, ID_AGENDAMENTO = ?, "
                                         "DTSOLICITACAO = ?, DTPREVISAO = ?, DTLANCAMENTO = ?, DTCONCLUSAO = ?, DTINSTALACAO = ?, "
                                         "HRLANCAMENTO = ?, HRCONCLUSAO = ?, HRINSTALACAO = ?, SOLICITANTE = ?, OBS = ?, OBSCONCLUSAO = ?, "
                                         "SITUACAO = ?, TIPO = ? WHERE ID_SOLICITACAO = ?"),
                   v);
    t.commit();
    return s.id;
}

// Takes only the customer, the requester and the description from digitada; the rest is set here.
// The result is a separate object carrying the new request and entry numbers, and digitada stays
// as it was.
Solicitacao RegistraNoRemora(const Solicitacao& digitada, const QDate& hoje, const QTime& agora)
{
    // Checked here and not through Valida, whose minimum of 15 characters would refuse the short
    // or empty description that this path accepts.
    if (digitada.idCliFor <= 0) throw Recusa(QStringLiteral("Informe o cliente da solicitação!"));
    Transacao t(dmSYS->SQLConn);
    // The agenda row goes in before the request, so that the request never names an entry that
    // does not exist yet. No technician is given for it.
    const int entrada = dmSYS->NovoCodigo(QStringLiteral("ID_AGENDAMENTO"));
    dmSYS->Executa(QStringLiteral("INSERT INTO SFT_AGENDA (ID_AGENDAMENTO, DATA, HORA, DTLANCAMENTO, HRLANCAMENTO, STATUS, STATUSATENDIMENTO) "
                                  "VALUES (?, ?, ?, ?, ?, 'P', 'P')"),
                   {entrada, hoje, agora, hoje, agora});
    Solicitacao s = Nova(QStringLiteral("S"), hoje, agora);
    s.idCliFor = digitada.idCliFor;
    s.idFuncionario = PegaParametroOuVazio(QStringLiteral("SF_FUN_AUTOMATICO")).Inteiro(15);
    s.idAgendamento = entrada;
    s.solicitante = digitada.solicitante;
    // An empty description is stored as one blank, so OBS is not written as an empty string.
    s.obs = digitada.obs.isEmpty() ? QStringLiteral(" ") : digitada.obs;
    Grava(s);
    // Grava has already committed its own Transacao on this connection; this outer commit closes
    // the unit made of entry and request.
    t.commit();
    return s;
}

// Creates an agenda entry for the technician, points the request at it and saves the request, new
// or existing. If idChamada names a telephone call's entry, that entry is used up: its number goes
// to the customer's telephones and the entry is deleted. Returns the new entry's number.
int Agenda(Solicitacao& s, const Agendamento& a, int idChamada, const QDate& hoje, const QTime& agora)
{
    if (a.idTecnico < 1) throw Recusa(QStringLiteral("Informe um técnico para o agendamento"));
    Transacao t(dmSYS->SQLConn);
    const int entrada = dmSYS->NovoCodigo(QStringLiteral("ID_AGENDAMENTO"));
    dmSYS->Executa(QStringLiteral("INSERT INTO SFT_AGENDA (ID_AGENDAMENTO, ID_TECNICO, ID_ANOTADO, DATA, HORA, DTLANCAMENTO, HRLANCAMENTO, "
                                  "STATUS, DETALHAMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, 'P', ?)"),
                   {entrada, a.idTecnico, chave(a.idAnotado), data(a.data), hora(a.hora), hoje, agora, texto(a.detalhamento.left(100))});
    // If the save fails, the caller's object gets its former entry number back; otherwise it would
    // go on pointing at an entry that was not committed. The exception is passed on unchanged.
    const int anterior = s.idAgendamento;
    s.idAgendamento = entrada;
    try {
        Grava(s);
    } catch (...) {
        s.idAgendamento = anterior;
        throw;
    }
    // Without a customer there is nobody to give the telephone to, so the call's entry is left
    // alone.
    if (idChamada > 0 && s.idCliFor > 0) {
        // WITH LOCK makes Firebird hold the row until the transaction ends, so two users cannot
        // both turn the same call into an appointment.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DETALHAMENTO, MOTIVOCANCELAMENTO FROM SFT_AGENDA WHERE ID_AGENDAMENTO = ? WITH LOCK"),
                                     {idChamada});
        // The prefix test protects ordinary entries: when idChamada points to one whose detail
        // does not begin with "Chamada", it is neither read as a call nor deleted.
        if (q.next() && q.value(0).toString().startsWith(QLatin1String("Chamada"))) {
            // In a call's entry the telephone number is kept in MOTIVOCANCELAMENTO. When it is
            // blank no telephone is added, but the entry is still removed.
            const QString numero = q.value(1).toString().trimmed();
            if (!numero.isEmpty())
                dmSYS->Executa(QStringLiteral("INSERT INTO CLF_TELEFONEJURIDICA (CODTELEFONEJURIDICA, ID_CLIFOR, CODTIPO, NUMERO) "
                                              "VALUES (?, ?, 4, ?)"),
                               {dmSYS->NovoCodigo(QStringLiteral("CODTELEFONEJURIDICA")), s.idCliFor, numero.left(11)});
            dmSYS->Executa(QStringLiteral("DELETE FROM SFT_AGENDA WHERE ID_AGENDAMENTO = ?"), {idChamada});
        }
    }
    t.commit();
    return entrada;
}

// Matches detalhe against the whole CLIFOR value, not a part of it. Of several matches the lowest
// number wins, and 0 means that there is none.
int EntradaDeHoje(const QString& detalhe, const QDate& hoje)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_AGENDAMENTO FROM VW_AGENDA WHERE STATUS = 'P' AND DTLANCAMENTO = ? "
                                                "AND CLIFOR = ? ORDER BY ID_AGENDAMENTO"),
                                 {hoje, detalhe});
    return q.next() ? q.value(0).toInt() : 0;
}

// Each filter adds its condition to sql and its value to v at the same moment, since the values
// are bound to the question marks by position. A positive entry number replaces the state,
// technician and text filters, but the exclusion and the period still apply.
QList<Linha> Pesquisa(const Busca& b)
{
    // Column names come from this fixed table and typed text goes in as bound values. A new Campo
    // needs an entry here, because value() would otherwise return an empty name and break the SQL.
    static const QHash<Campo, QString> colunas = {{Campo::AnotadoPor, QStringLiteral("U.APELIDO")},
                                                  {Campo::Conclusao, QStringLiteral("S.OBSCONCLUSAO")},
                                                  {Campo::NomeFantasia, QStringLiteral("J.NOMEFANTASIA")},
                                                  {Campo::RazaoSocial, QStringLiteral("C.NOME")},
                                                  {Campo::Solicitante, QStringLiteral("S.SOLICITANTE")},
                                                  {Campo::Solicitacao, QStringLiteral("S.OBS")},
                                                  {Campo::NumeroRat, QStringLiteral("S.ID_AGENDAMENTO")}};
    // The left joins keep requests that lack a customer record, an employee or an agenda entry. T
    // is the technician of the request and E the one of its agenda entry, who may differ. The
    // closing condition leaves out row 0 and lets every later filter start with AND.
    QString sql = QStringLiteral(
        "SELECT S.ID_SOLICITACAO, S.ID_CLIFOR, S.ID_AGENDAMENTO, C.NOME, J.NOMEFANTASIA, S.SOLICITANTE, U.APELIDO, "
        "(SELECT APELIDO FROM USR_FUNCIONARIO T WHERE T.ID_FUNCIONARIO = S.ID_TECNICO), S.OBS, S.OBSCONCLUSAO, "
        "(SELECT APELIDO FROM USR_FUNCIONARIO E WHERE E.ID_FUNCIONARIO = A.ID_TECNICO), "
        "CASE WHEN A.STATUSATENDIMENTO = 'V' THEN 'VISITA TÉCNICA' WHEN A.STATUSATENDIMENTO = 'T' THEN 'POR TELEFONE' "
        "WHEN A.STATUSATENDIMENTO = 'I' THEN 'PELA INTERNET' WHEN A.STATUSATENDIMENTO = 'M' THEN 'AO CLIENTE NA EMPRESA' ELSE '' END, "
        "S.SITUACAO, S.DTSOLICITACAO, S.DTPREVISAO, S.DTCONCLUSAO, S.DTLANCAMENTO, A.DTSTATUS, A.HRSTATUS "
        "FROM SFT_SOLICITACAO S LEFT JOIN USR_FUNCIONARIO U ON U.ID_FUNCIONARIO = S.ID_FUNCIONARIO "
        "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = S.ID_CLIFOR LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = S.ID_CLIFOR "
        "LEFT JOIN SFT_AGENDA A ON A.ID_AGENDAMENTO = S.ID_AGENDAMENTO WHERE S.ID_SOLICITACAO > 0");
    QVariantList v;
    int agendamento = b.agendamento;
    const QString texto = b.texto.trimmed();
    // Only the digits count, so "RAT 000123" searches for entry 123. A text without digits keeps
    // the number in b.agendamento.
    if (b.campo == Campo::NumeroRat) {
        QString digitos;
        for (QChar ch : texto)
            if (ch.isDigit()) digitos += ch;
        if (!digitos.isEmpty()) agendamento = digitos.toInt();
    }
    const QString coluna = colunas.value(b.campo);
    if (agendamento <= 0) {
        sql += QStringLiteral(" AND S.SITUACAO = ?");
        v << b.estado;
        if (b.tecnico > 0) {
            sql += QStringLiteral(" AND S.ID_TECNICO = ?");
            v << b.tecnico;
        }
        // For "nota fiscal", Contenha looks for the phrase as a whole, while the two term criteria
        // look for "nota" and "fiscal" separately, anywhere in the column.
        if (!texto.isEmpty() && b.campo != Campo::NumeroRat) {
            switch (b.criterio) {
            case Criterio::ComeceCom:
                sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" LIKE ?");
                v << texto + QLatin1Char('%');
                break;
            case Criterio::Contenha:
                sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" LIKE ?");
                v << QLatin1Char('%') + texto + QLatin1Char('%');
                break;
            case Criterio::IgualA:
                sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" = ?");
                v << texto;
                break;
            case Criterio::QualquerTermo:
            case Criterio::TodosOsTermos: {
                QStringList partes;
                // The text is trimmed and not empty here, so there is at least one term and the
                // parentheses are never left empty.
                for (const QString& w : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    partes << coluna + QStringLiteral(" LIKE ?");
                    v << QLatin1Char('%') + w + QLatin1Char('%');
                }
                // The parentheses keep the OR between the terms from undoing the state and
                // technician conditions before it.
                sql += QStringLiteral(" AND (") +
                       partes.join(b.criterio == Criterio::QualquerTermo ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + QLatin1Char(')');
                break;
            }
            }
        }
    }
    // Drops rows whose column begins with the text: "ABC" removes "ABC Ltda" but not "Casa ABC".
    // NOT LIKE gives unknown for a NULL column, so without the IS NULL test those rows would
    // vanish too.
    if (!b.exclusao.trimmed().isEmpty() && b.campo != Campo::NumeroRat) {
        sql += QStringLiteral(" AND (") + coluna + QStringLiteral(" IS NULL OR ") + coluna + QStringLiteral(" NOT LIKE ?)");
        v << b.exclusao.trimmed() + QLatin1Char('%');
    }
    static const QHash<Periodo, QString> datas = {{Periodo::Solicitacao, QStringLiteral("S.DTSOLICITACAO")},
                                                  {Periodo::Conclusao, QStringLiteral("S.DTCONCLUSAO")},
                                                  {Periodo::Previsao, QStringLiteral("S.DTPREVISAO")},
                                                  {Periodo::Instalacao, QStringLiteral("S.DTINSTALACAO")},
                                                  {Periodo::Lancamento, QStringLiteral("S.DTLANCAMENTO")}};
    // Both end dates are included. A request whose chosen date is NULL drops out, for example one
    // not yet concluded when searching by conclusion.
    if (b.periodo != Periodo::Nenhum) {
        sql += QStringLiteral(" AND ") + datas.value(b.periodo) + QStringLiteral(" BETWEEN ? AND ?");
        v << b.de << b.ate;
    }
    // A negative number asks for an empty result: the id cannot be -1 and above 0 at once. Zero
    // means no restriction by entry.
    if (agendamento < 0) sql += QStringLiteral(" AND S.ID_SOLICITACAO = -1");
    else if (agendamento > 0) {
        sql += QStringLiteral(" AND S.ID_AGENDAMENTO = ?");
        v << agendamento;
    }
    // The grid's columns, in order: the title clicked orders the list.
    static const char* const ordens[] = {"S.ID_SOLICITACAO", "C.NOME", "J.NOMEFANTASIA", "S.DTSOLICITACAO", "S.DTPREVISAO", "S.DTCONCLUSAO",
                                         "S.SOLICITANTE", "U.APELIDO", "8", "S.DTLANCAMENTO", "S.ID_AGENDAMENTO"};
    // A column index outside the grid falls back to the customer's name.
    const bool porColuna = b.ordem >= 0 && b.ordem < int(std::size(ordens));
    // The "8" in the table is the eighth selected column, the technician's nickname, a subquery
    // with no name to sort by; inserting a column before it would change the order. The id at the
    // end fixes the order of equal rows.
    sql += QStringLiteral(" ORDER BY ") + (porColuna ? QLatin1String(ordens[b.ordem]) : QLatin1String("C.NOME")) + QStringLiteral(", S.ID_SOLICITACAO");
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Linha> r;
    auto t = [&](int i) { return q.value(i).toString().trimmed(); };
    // The indexes follow the SELECT list above, counted from 0, so a column added in the middle
    // shifts all those after it.
    while (q.next()) {
        Linha l;
        l.id = q.value(0).toInt();
        l.idCliFor = q.value(1).toInt();
        l.idAgendamento = q.value(2).toInt();
        l.nomeCliente = t(3);
        l.nomeFantasia = t(4);
        l.solicitante = t(5);
        l.funcionario = t(6);
        l.tecnico = t(7);
        l.obs = q.value(8).toString();
        l.obsConclusao = q.value(9).toString();
        l.executou = t(10);
        l.atendimento = t(11);
        l.situacao = t(12);
        l.dtSolicitacao = q.value(13).toDate();
        l.dtPrevisao = q.value(14).toDate();
        l.dtConclusao = q.value(15).toDate();
        l.dtLancamento = q.value(16).toDate();
        l.dtStatus = q.value(17).toDate();
        l.hrStatus = q.value(18).toTime();
        r << l;
    }
    return r;
}

// Copies the rows into a table owned by the definition, so linhas need not outlive the call. They
// are printed in the order received, with no sorting by customer here.
Relatorio::Definicao DefinicaoRelacao(const QList<Linha>& linhas)
{
    using namespace Relatorio;
    Definicao def = ModeloRelatorio::Novo(QStringLiteral("Relatório das Solicitações"), true);
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("CLIENTE"), QStringLiteral("NOMEFANTASIA"), QStringLiteral("DTSOLICITACAO"),
                                                             QStringLiteral("DTCONCLUSAO"), QStringLiteral("SOLICITANTE"), QStringLiteral("OBS"),
                                                             QStringLiteral("OBSCONCLUSAO"), QStringLiteral("FUNCIONARIO")});
    for (const Linha& l : linhas)
        dados->acrescenta({l.idCliFor, l.nomeFantasia.isEmpty() ? l.nomeCliente : l.nomeFantasia, l.dtSolicitacao, l.dtConclusao, l.solicitante,
                           l.obs.trimmed(), l.obsConclusao.trimmed(), l.funcionario});
    def.dados = dados;
    const double w = ModeloRelatorio::Largura(def);
    // The description gets what the four fixed columns, 102 mm together, leave over: a width of
    // 277 gives 175.
    const double descricao = w - 22 - 22 - 30 - 28;
    def.cabecalhoColunas.altura = 6;
    // These widths are repeated as positions in x0 and in the detail fields, so a change to one
    // must be made there too.
    const std::pair<const char*, double> titulos[] = {{"Dt.Solicitação", 22}, {"Dt.Conclusão", 22}, {"Solicitante", 30},
                                                      {"Descrição da Solicitação", descricao}, {"Anotado por", 28}};
    double x = 0;
    for (const auto& [titulo, largura] : titulos) {
        def.cabecalhoColunas.texto({x, 0.5, largura, 5}, QString::fromUtf8(titulo)).negrito().tamanho(8);
        x += largura;
    }
    def.cabecalhoColunas.linha({0, 5.8}, {w, 5.8});

    Grupo g;
    // The break is on the customer's id and not on the printed name, so two customers with the
    // same trade name are not taken for one.
    g.campoQuebra = QStringLiteral("CLIENTE");
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0.5, w, 5}, QStringLiteral("NOMEFANTASIA")).negrito().tamanho(9);
    def.grupos.push_back(std::move(g));

    // The description and, under it, the conclusion, each as tall as its text.
    const double x0 = 22 + 22 + 30;
    // Estimates the wrapped lines at 1.9 mm a character. With 175 mm that is 92 per line, so a
    // paragraph of 200 characters counts as (200 + 91) / 92 = 3. A blank paragraph still takes one
    // line, an empty text none.
    const auto linhasDe = [descricao](const QString& t) {
        if (t.isEmpty()) return 0;
        const int porLinha = std::max(1, int(descricao / 1.9));
        int n = 0;
        for (const QString& p : t.split(QLatin1Char('\n'))) n += std::max(1, int((p.size() + porLinha - 1) / porLinha));
        return n;
    };
    // Two description lines and one conclusion line give 1 + 4 * 3 = 13 mm. The description counts
    // as at least one line, leaving room for the dates and names beside it. The function is
    // captured by copy because the report calls it after this method has returned.
    def.detalhe.alturaDe = [linhasDe](const Contexto& c) {
        const int obs = std::max(1, linhasDe(c.valor(QStringLiteral("OBS")).toString()));
        return 1.0 + 4.0 * (obs + linhasDe(c.valor(QStringLiteral("OBSCONCLUSAO")).toString()));
    };
    def.detalhe.campo({0, 0.5, 22, 4}, QStringLiteral("DTSOLICITACAO"), QStringLiteral("dd/mm/yyyy")).tamanho(8);
    def.detalhe.campo({22, 0.5, 22, 4}, QStringLiteral("DTCONCLUSAO"), QStringLiteral("dd/mm/yyyy")).tamanho(8);
    def.detalhe.campo({44, 0.5, 30, 4}, QStringLiteral("SOLICITANTE")).tamanho(8);
    def.detalhe.campo({x0 + descricao, 0.5, 28, 4}, QStringLiteral("FUNCIONARIO")).tamanho(8);
    // Joined by a line break, the conclusion starts on a line of its own, as the height above
    // assumes. Without one, no empty line is added.
    def.detalhe.expressao({x0, 0.5, descricao, 4}, [](const Contexto& c) {
        const QString obs = c.valor(QStringLiteral("OBS")).toString(), conclusao = c.valor(QStringLiteral("OBSCONCLUSAO")).toString();
        return conclusao.isEmpty() ? obs : obs + QLatin1Char('\n') + conclusao;
    }).tamanho(8).quebra().esticado();
    return def;
}

// Gives an empty string while row 0 does not exist. The text is not trimmed, so one saved as empty
// comes back as the single blank that GravaTextoPreventiva stores.
QString TextoPreventiva()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBS FROM SFT_SOLICITACAO WHERE ID_SOLICITACAO = 0"));
    return q.next() ? q.value(0).toString() : QString();
}

void GravaTextoPreventiva(const QString& texto)
{
    // Row 0 is not a request: it only carries the text (the required columns get neutral values).
    Transacao t(dmSYS->SQLConn);
    // MATCHING on the id makes the first save create row 0 and later ones overwrite it, so there
    // is never a second text. The fixed id 0 also keeps it out of searches, which ask for ids
    // above 0.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO SFT_SOLICITACAO (ID_SOLICITACAO, ID_CLIFOR, ID_FUNCIONARIO, DTSOLICITACAO, DTPREVISAO, "
                                  "OBS, SITUACAO) VALUES (0, 0, 0, CURRENT_DATE, CURRENT_DATE, ?, 'X') MATCHING (ID_SOLICITACAO)"),
                   {texto.isEmpty() ? QStringLiteral(" ") : texto});
    t.commit();
}

} // namespace Solicitacoes
