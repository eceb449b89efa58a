/*
 * Reads and writes the payroll lines of USR_FOLHA, keyed by staff member and month code, and turns
 * them into totals, lists and printed receipts. LancamentosIniciais opens a month, ValorUnitario
 * prices a line from an entry loaded by LeProDesc, and TotalFolha and Lista let the database add
 * up value times quantity by type. Recibos gathers the same lines per person for
 * EscreveRecibosTexto, where the sums are made in memory instead. Queries compare the month code
 * as text, so it must have exactly the form CodigoMes produces.
 */
#include "registers/pessoal/FolhaPagamento.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "platform/devices/DocumentoTexto.h"

#include <QSqlQuery>

namespace FolhaPagamento {

namespace {
// A null column, such as a SUM over no rows, becomes zero, so callers can add and compare amounts
// without testing for null.
Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }
QVariant sql(Currency c) { return c.paraTextoSql(2); }
} // namespace

const QStringList& NomesMeses()
{
    // Month m sits at index m - 1, so months 13 and 14 are at 12 and 13. The list is built on the
    // first call and shared by reference afterwards.
    static const QStringList nomes = {
        QStringLiteral("JANEIRO"),  QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),    QStringLiteral("ABRIL"),
        QStringLiteral("MAIO"),     QStringLiteral("JUNHO"),     QStringLiteral("JULHO"),    QStringLiteral("AGOSTO"),
        QStringLiteral("SETEMBRO"), QStringLiteral("OUTUBRO"),   QStringLiteral("NOVEMBRO"), QStringLiteral("DEZEMBRO"),
        QStringLiteral("1ª PARCELA 13º "), QStringLiteral("2ª PARCELA 13º ")};
    return nomes;
}

// Zero padding keeps the code at six characters: month 3 of 2024 gives "032024".
// LancamentosIniciais relies on this when it reads the month from the first two.
QString CodigoMes(int mes, int ano) { return QStringLiteral("%1%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0')); }

// A month below 1 yields an invalid date, which would carry over into the range Lista derives from
// it.
QDate InicioMes(int mes, int ano) { return QDate(ano, mes > 12 ? 12 : mes, 1); }

std::optional<ProDesc> LeProDesc(int codigo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPRODESC, NOME, TIPO, VALOR, FATOR, INCIDENCIA FROM USR_PRODESC WHERE CODPRODESC = ?"),
                                 {codigo});
    if (!q.next()) return std::nullopt;
    return ProDesc{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString().trimmed(), moeda(q.value(3)), moeda(q.value(4)),
                   q.value(5).toString().trimmed()};
}

// The first rule that applies wins, and a fixed catalogue value beats every incidence. With salary
// 2200.00 and factor 50, S gives 1100.00, D gives 73.33 (a thirtieth, the factor is not used) and
// H gives 5.00.
Currency ValorUnitario(const ProDesc& p, Currency salario, Currency abono, Currency digitado)
{
    if (p.valor > Currency()) return p.valor;
    const Currency cem(100);
    if (p.incidencia == QLatin1String("S")) return (p.fator / cem * salario).arredondado(2);
    if (p.incidencia == QLatin1String("D")) return (salario / 30).arredondado(2);
    if (p.incidencia == QLatin1String("H")) return (p.fator / cem * salario / 220).arredondado(2);
    // With no bonus this rule is passed over and the typed value is returned, as it is for an
    // empty or unknown incidence.
    if (p.incidencia == QLatin1String("A") && abono > Currency()) return (p.fator / cem * abono).arredondado(2);
    return digitado;
}

int LancamentosIniciais(int idFuncionario, const QString& mesAno, Currency salario)
{
    const int mes = mesAno.left(2).toInt();
    // Stops the codes of months 13 and 14, and also text that does not begin with a number, for
    // which toInt gives 0.
    if (mes < 1 || mes > 12) return 0;
    QSqlQuery existe = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM USR_FOLHA WHERE ID_FUNCIONARIO = ? AND MESANO = ?"),
                                      {idFuncionario, mesAno});
    // Any line at all marks the month as opened, not just a salary line, so a repeated call writes
    // nothing.
    if (existe.next()) return 0;
    QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT ABONO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {idFuncionario});
    // The bonus comes from the staff record although the salary comes from the caller. A missing
    // row or a null ABONO counts as zero, and then only the salary line is written.
    const Currency abono = f.next() ? moeda(f.value(0)) : Currency();
    ParametrosDaOperacao parametros;
    // Writes one line of quantity 1 whose catalogue code is held in the parameter `chave`. A
    // parameter of 0 or less is stored as a null code, and a code with no catalogue entry gets a
    // null description.
    auto lanca = [&](const QString& chave, Currency valor) {
        const int codigo = PegaParametro(chave).Inteiro(0);
        const auto p = LeProDesc(codigo);
        dmSYS->Executa(QStringLiteral("INSERT INTO USR_FOLHA (ID_FOLHA, ID_FUNCIONARIO, CODPRODESC, MESANO, DESCRICAO, QUANTIDADE, VALOR) "
                                      "VALUES (?, ?, ?, ?, ?, 1, ?)"),
                       {dmSYS->NovoCodigo(QStringLiteral("ID_FOLHA")), idFuncionario,
                        codigo > 0 ? QVariant(codigo) : QVariant(QMetaType(QMetaType::Int)), mesAno,
                        p ? QVariant(p->nome.toUpper()) : QVariant(QMetaType(QMetaType::QString)), sql(valor)});
    };
    Transacao t(dmSYS->SQLConn);
    lanca(QStringLiteral("DP_CODSALARIO"), salario);
    int n = 1;
    if (abono > Currency()) {
        lanca(QStringLiteral("DP_CODABONO"), abono);
        ++n;
    }
    t.commit();
    return n;
}

Totais TotalFolha(int idFuncionario, const QString& mesAno)
{
    Totais t;
    // The inner join leaves out lines without a catalogue entry, because the type that decides
    // between earning and deduction is stored only there.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT P.TIPO, SUM(F.VALOR * F.QUANTIDADE) FROM USR_FOLHA F JOIN USR_PRODESC P "
                                                "ON F.CODPRODESC = P.CODPRODESC WHERE F.ID_FUNCIONARIO = ? AND F.MESANO = ? "
                                                "GROUP BY P.TIPO ORDER BY P.TIPO"),
                                 {idFuncionario, mesAno});
    while (q.next()) {
        const QString tipo = q.value(0).toString().trimmed();
        if (tipo == QLatin1String("P")) t.proventos = moeda(q.value(1));
        else if (tipo == QLatin1String("D")) t.descontos = moeda(q.value(1));
    }
    return t;
}

QList<LinhaLista> Lista(int mes, int ano, bool somenteAtivos, int centroCusto)
{
    // Going one month ahead and one day back finds the last day without a table of lengths: for
    // February 2024 it gives the 29th.
    const QDate inicio = InicioMes(mes, ano), fim = inicio.addMonths(1).addDays(-1);
    QString sqlLista = QStringLiteral(
        "SELECT F.ID_FUNCIONARIO, F.NOME, F.SALARIO, "
        "(SELECT SUM(FP.VALOR * FP.QUANTIDADE) FROM USR_FOLHA FP JOIN USR_PRODESC PD ON PD.CODPRODESC = FP.CODPRODESC "
        " WHERE FP.ID_FUNCIONARIO = F.ID_FUNCIONARIO AND PD.TIPO = 'D' AND FP.MESANO = ?) AS DESCONTOS, "
        "(SELECT SUM(FP.VALOR * FP.QUANTIDADE) FROM USR_FOLHA FP JOIN USR_PRODESC PD ON PD.CODPRODESC = FP.CODPRODESC "
        " WHERE FP.ID_FUNCIONARIO = F.ID_FUNCIONARIO AND PD.TIPO = 'P' AND FP.MESANO = ?) AS PROVENTOS, "
        "F.DTADMISSAO, F.DTDEMISSAO, F.CARGO, C.NOME AS CCUSTO "
        "FROM USR_FUNCIONARIO F LEFT OUTER JOIN GER_CENTROCUSTO C ON F.CODCENTROCUSTO = C.CODCENTROCUSTO WHERE 1 = 1");
    const QString codigo = CodigoMes(mes, ano);
    // Parameters are positional. The two month codes belong to the subqueries, which stand before
    // the WHERE, and each optional filter must append its value in the same order as its text.
    QVariantList valores{codigo, codigo};
    if (centroCusto > 0) {
        sqlLista += QStringLiteral(" AND C.CODCENTROCUSTO = ?");
        valores << centroCusto;
    }
    if (somenteAtivos) {
        // In service during the month: hired by its last day, not dismissed by its first.
        sqlLista += QStringLiteral(" AND F.DTADMISSAO <= ? AND (F.DTDEMISSAO IS NULL OR F.DTDEMISSAO > ?)");
        // For March, somebody dismissed on the 1st is left out and somebody dismissed on the 2nd
        // is kept.
        valores << fim << inicio;
    }
    sqlLista += QStringLiteral(" ORDER BY F.NOME");
    QSqlQuery q = dmSYS->Executa(sqlLista, valores);
    QList<LinhaLista> linhas;
    while (q.next()) {
        LinhaLista l;
        l.id = q.value(0).toInt();
        l.nome = q.value(1).toString();
        l.salario = moeda(q.value(2));
        l.descontos = moeda(q.value(3));
        l.proventos = moeda(q.value(4));
        l.admissao = q.value(5).toDate();
        l.demissao = q.value(6).toDate();
        l.cargo = q.value(7).toString();
        l.centroCusto = q.value(8).toString();
        // Applies the query's dismissal rule again, since the unfiltered list also holds dismissed
        // staff. A null DTDEMISSAO reads as an invalid date and counts as active.
        l.ativo = !l.demissao.isValid() || l.demissao > inicio;
        linhas << l;
    }
    return linhas;
}

Currency Recibo::proventos() const
{
    Currency s;
    for (const LinhaRecibo& l : linhas)
        if (l.tipo == QLatin1String("P")) s += l.total();
    return s;
}

Currency Recibo::descontos() const
{
    Currency s;
    for (const LinhaRecibo& l : linhas)
        if (l.tipo == QLatin1String("D")) s += l.total();
    return s;
}

QList<Recibo> Recibos(int mes, int ano, int idFuncionario, int centroCusto)
{
    // The outer joins keep a line even when its catalogue entry, staff record or cost centre is
    // not found; the CASE then sorts a line without a type among the earnings.
    QString texto = QStringLiteral(
        "SELECT FP.ID_FUNCIONARIO, FU.NOME, CC.NOME, FP.CODPRODESC, FP.DESCRICAO, FP.QUANTIDADE, FP.VALOR, PD.TIPO, "
        "CASE WHEN PD.TIPO = 'D' THEN '2 - DESCONTO' ELSE '1 - PROVENTO' END AS TIPO2 "
        "FROM USR_FOLHA FP LEFT OUTER JOIN USR_PRODESC PD ON PD.CODPRODESC = FP.CODPRODESC "
        "LEFT OUTER JOIN USR_FUNCIONARIO FU ON FU.ID_FUNCIONARIO = FP.ID_FUNCIONARIO "
        "LEFT OUTER JOIN GER_CENTROCUSTO CC ON CC.CODCENTROCUSTO = FU.CODCENTROCUSTO WHERE FP.MESANO = ?");
    QVariantList valores{CodigoMes(mes, ano)};
    if (idFuncionario > 0) {
        texto += QStringLiteral(" AND FP.ID_FUNCIONARIO = ?");
        valores << idFuncionario;
    }
    if (centroCusto > 0) {
        texto += QStringLiteral(" AND FU.CODCENTROCUSTO = ?");
        valores << centroCusto;
    }
    // The loop below starts a new receipt whenever the id changes, so one person's lines must be
    // adjacent. Sorting by id after the name keeps namesakes from interleaving, and the digit in
    // TIPO2 puts earnings first.
    texto += QStringLiteral(" ORDER BY FU.NOME, FP.ID_FUNCIONARIO, TIPO2, FP.ID_FOLHA");
    QSqlQuery q = dmSYS->Executa(texto, valores);
    QList<Recibo> recibos;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (recibos.isEmpty() || recibos.last().idFuncionario != id) {
            Recibo r;
            r.idFuncionario = id;
            r.nome = q.value(1).toString();
            r.centroCusto = q.value(2).toString();
            recibos << r;
        }
        recibos.last().linhas << LinhaRecibo{q.value(3).toInt(), q.value(4).toString(), moeda(q.value(5)), moeda(q.value(6)),
                                             q.value(7).toString().trimmed()};
    }
    return recibos;
}

namespace {

// Pads on the left only and cuts text that is too long. "Assinatura do Empregado" has 23
// characters, so it gets (80 - 23) / 2 = 28 spaces.
QString centro(const QString& t, int largura = 80)
{
    if (t.size() >= largura) return t.left(largura);
    return QString((largura - int(t.size())) / 2, QLatin1Char(' ')) + t;
}

// Text wider than the column loses its last characters, which keeps the columns after it in place.
QString direita(const QString& t, int largura) { return t.rightJustified(largura, QLatin1Char(' '), true); }

// One receipt; returns the lines it took.
int escreveRecibo(DocumentoTexto& doc, const Recibo& r, const QString& legendaMes, int ano, const QString& empresa,
                  const QString& cidade)
{
    int linhas = 0;
    auto linha = [&](const QString& t) {
        doc.linha(t);
        ++linhas;
    };
    doc.controle(EscP::Condensado + EscP::Expandido);
    doc.escreve(QStringLiteral("Recibo Salarial - ") + legendaMes + QStringLiteral("/") + QString::number(ano));
    doc.controle(EscP::FimCondensado + EscP::FimExpandido);
    // The title goes out through doc.escreve, which bypasses the counter, so this call accounts
    // for its line.
    linha(QString());
    linha(empresa.isEmpty() ? QStringLiteral(" ") : empresa);
    linha(QStringLiteral(" "));
    linha(QStringLiteral("Funcionario: ") + r.nome + QStringLiteral(" - ") + r.centroCusto);
    linha(QStringLiteral(" "));
    linha(QStringLiteral("Codigo  Descricao                                 Qtidade   Provento    Desconto"));
    linha(QString(80, QLatin1Char('-')));
    for (const LinhaRecibo& l : r.linhas) {
        const Currency total = l.total();
        const Currency prov = l.tipo == QLatin1String("P") ? total : Currency();
        const Currency desc = l.tipo == QLatin1String("D") ? total : Currency();
        // The widths add up to the 80 columns of the rules: 3 + 5 + 40 + 1 + 9 + 1 + 10 + 1 + 10.
        // The texts go into a single arg call so that a "%" in a description is not taken for a
        // place marker.
        linha(QStringLiteral("%1     %2 %3 %4 %5")
                  .arg(l.codigo, 3, 10, QLatin1Char('0'))
                  .arg(l.descricao.leftJustified(40, QLatin1Char(' '), true), direita(l.quantidade.formatado(2, false), 9),
                       direita(prov.formatado(2), 10), direita(desc.formatado(2), 10)));
    }
    linha(QString(80, QLatin1Char('-')));
    // 51 spaces and the 8 characters of the label reach column 59, where the earnings column of
    // the lines above begins. The net balance below gets there with 44 + 15.
    linha(QString(51, QLatin1Char(' ')) + QStringLiteral("TOTAIS: ") + direita(r.proventos().formatado(2), 10) + QLatin1Char(' ') +
          direita(r.descontos().formatado(2), 10));
    linha(QStringLiteral(" "));
    linha(QString(44, QLatin1Char(' ')) + QStringLiteral("SALDO LIQUIDO: ") + direita((r.proventos() - r.descontos()).formatado(2), 10));
    linha(QStringLiteral(" "));
    linha(centro(QStringLiteral("Declaro haver recebido, a importancia liquida discriminada neste recibo.")));
    linha(QStringLiteral(" "));
    linha(centro(cidade + QStringLiteral(", __ de __________ de _____")));
    linha(QStringLiteral(" "));
    linha(QStringLiteral(" "));
    linha(centro(QStringLiteral("____________________________________")));
    linha(centro(QStringLiteral("Assinatura do Empregado")));
    return linhas;
}

} // namespace

void EscreveRecibosTexto(DocumentoTexto& doc, const QList<Recibo>& recibos, const QString& legendaMes, int ano, const QString& empresa,
                         const QString& cidade)
{
    // A receipt takes 19 lines plus one for each entry, so up to 13 entries fit in 32. With more,
    // no filler is written and the second receipt starts lower on the page.
    constexpr int LinhasPorRecibo = 32;
    doc.controle(EscP::FimCondensado);
    doc.linha(QString());
    for (int i = 0; i < recibos.size(); ++i) {
        const int usadas = escreveRecibo(doc, recibos[i], legendaMes, ano, empresa, cidade);
        // Even positions are the upper half of a page. A receipt with 3 entries uses 22 lines and
        // gets 10 blank ones, so the next always starts at the same height when the entries fit.
        if (i % 2 == 0) {
            for (int n = usadas; n < LinhasPorRecibo; ++n) doc.linha(QStringLiteral(" "));
        } else {
            doc.controle(EscP::SaltoPagina);
        }
    }
}

} // namespace FolhaPagamento
