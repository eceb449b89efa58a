/*
 * Sums the time entries of service orders per worker or per order, compares the time with the
 * estimate, and prints both as hours. Linhas lets the database do the summing and turns the
 * estimate into seconds; from there all arithmetic is in whole seconds, and SegundosParaHoras
 * makes text of them only for printing. MontaRelatorio must get the same Filtro as Linhas, because
 * the sort order and the `grupo` text chosen there are what its group breaks rely on.
 */
#include "sales/reports/ApontamentoServico.h"

#include "framework/geFuncoes.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

#include <cmath>
#include <map>

namespace ApontamentoServico {

namespace {

// Worked seconds of an entry from its start to its end date and time, so a stretch past midnight
// counts whole; an open entry counts nothing.
const QString tempoReal = QStringLiteral(
    "SUM(COALESCE(DATEDIFF(SECOND FROM CAST(A.DTINICIO + A.HRINICIO AS TIMESTAMP) TO CAST(A.DTFINAL + A.HRFINAL AS TIMESTAMP)), 0))");

} // namespace

std::vector<Linha> Linhas(const Filtro& f)
{
    // Every grouping selects four columns before the summed time, so the reading loop can use
    // fixed positions. By order and service there is no single worker, and the service fills the
    // worker's place.
    const bool porServico = f.agrupamento == Agrupamento::OrdemServico;
    // By order and service the time of every worker on the line is summed.
    const QString colunas = porServico ? QStringLiteral("A.SERVICO, A.SERVICO, A.NUMERO, A.TEMPOSERVICO")
                                       : QStringLiteral("A.FUNCIONARIO, A.SERVICO, A.NUMERO, A.TEMPOSERVICO");
    // The first key is the one `grupo` is made from, which keeps the lines of a group together.
    const QString ordem = f.agrupamento == Agrupamento::Funcionario ? QStringLiteral("A.FUNCIONARIO, A.SERVICO, A.NUMERO")
                                                                     : QStringLiteral("A.NUMERO, A.SERVICO, A.FUNCIONARIO");
    // The estimate is selected without a sum and so has to be in the GROUP BY: one service with
    // two different estimates gives two lines. With open entries the summed time is 0, so the
    // difference equals the whole estimate.
    ConsultaSql c(QStringLiteral("SELECT %1, %2 FROM VW_APONTAMENTO A WHERE %3 GROUP BY %4 ORDER BY %5")
                      .arg(colunas, tempoReal,
                           f.encerrados ? QStringLiteral("NOT A.DTFINAL IS NULL") : QStringLiteral("A.DTFINAL IS NULL"),
                           porServico ? QStringLiteral("A.SERVICO, A.NUMERO, A.TEMPOSERVICO")
                                      : QStringLiteral("A.FUNCIONARIO, A.SERVICO, A.NUMERO, A.TEMPOSERVICO"),
                           porServico ? QStringLiteral("A.NUMERO, A.SERVICO") : ordem));
    // The further conditions go through `c` and are not appended to the text, which already ends
    // in GROUP BY and ORDER BY.
    if (f.idFuncionario > 0) c.onde(QStringLiteral("A.ID_FUNCIONARIO = :FUNCIONARIO"), {{QStringLiteral("FUNCIONARIO"), f.idFuncionario}});
    if (!f.numeroOS.trimmed().isEmpty()) c.onde(QStringLiteral("A.NUMERO = :NUMERO"), {{QStringLiteral("NUMERO"), f.numeroOS.trimmed()}});
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("A.DTINICIO"), f.inicio, f.fim);
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Linha> linhas;
    while (q.next()) {
        Linha l;
        l.funcionario = q.value(0).toString().trimmed();
        l.servico = q.value(1).toString().trimmed();
        l.numero = QStringLiteral("OS: ") + q.value(2).toString().trimmed();
        l.horasOS = q.value(3).toDouble();
        // Estimated hours become seconds: 1.5 gives 5400. Rounding avoids losing a second when the
        // floating-point product falls just under a whole number.
        l.tempoOS = std::llround(l.horasOS * 3600);
        l.tempoReal = q.value(4).toLongLong();
        l.diferenca = l.tempoOS - l.tempoReal;
        l.grupo = f.agrupamento == Agrupamento::Funcionario ? l.funcionario : l.numero;
        linhas.push_back(l);
    }
    return linhas;
}

// The sign is opposite to that of `diferenca`: 5400 estimated against 6000 worked has a
// `diferenca` of -600 but prints "+" with 600 seconds as hours. Equal times print "-" with a zero
// time.
QString TextoDiferenca(qint64 tempoOS, qint64 tempoReal)
{
    return (tempoReal > tempoOS ? QStringLiteral("+") : QStringLiteral("-")) + SegundosParaHoras(std::llabs(tempoOS - tempoReal));
}

// The worker's nickname is added only by order and service, where no column or group heading would
// otherwise tell that the hours are one worker's.
QString Titulo(const Filtro& f)
{
    QString t = QStringLiteral("Relação do Apontamento - ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    if (f.agrupamento == Agrupamento::OrdemServico && f.idFuncionario > 0) t += QStringLiteral(" (") + f.apelido + QLatin1Char(')');
    return t;
}

// Each time goes into the table twice: as text for the detail line and as seconds for the totals,
// since the texts cannot be summed.
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("GRUPO"), QStringLiteral("FUNCIONARIO"), QStringLiteral("SERVICO"), QStringLiteral("NUMERO"),
        QStringLiteral("HORA_REAL"), QStringLiteral("HORA_OS"), QStringLiteral("HORA_DIF"), QStringLiteral("TEMPO_REAL"),
        QStringLiteral("TEMPO_OS"), QStringLiteral("DIFERENCA")});
    for (const Linha& l : linhas)
        dados->acrescenta({l.grupo, l.funcionario, l.servico, l.numero, SegundosParaHoras(l.tempoReal), SegundosParaHoras(l.tempoOS),
                           TextoDiferenca(l.tempoOS, l.tempoReal), l.tempoReal, l.tempoOS, l.diferenca});
    Definicao d = RelatorioVenda::NovoRelatorio(Titulo(f), logomarca);
    d.dados = dados;
    const bool porServico = f.agrupamento == Agrupamento::OrdemServico;
    struct Coluna {
        QString titulo, campo;
        double largura;
        bool direita;
    };
    std::vector<Coluna> colunas{{QStringLiteral("Descrição do Serviço"), QStringLiteral("SERVICO"), 90, false}};
    if (f.agrupamento == Agrupamento::Funcionario) colunas.push_back({QStringLiteral("Nº OS"), QStringLiteral("NUMERO"), 30, false});
    else if (f.agrupamento == Agrupamento::OrdemFuncionario)
        colunas.push_back({QStringLiteral("Funcionário"), QStringLiteral("FUNCIONARIO"), 30, false});
    colunas.push_back({QStringLiteral("Total Hrs"), QStringLiteral("HORA_REAL"), 20, true});
    colunas.push_back({QStringLiteral("Tempo Estimado"), QStringLiteral("HORA_OS"), 22, true});
    colunas.push_back({QStringLiteral("Diferenca"), QStringLiteral("HORA_DIF"), 20, true});
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    double x = 0;
    // Remembers where each field was placed so that the totals land under their columns. `totais`
    // repeats the widths 20, 22 and 20, which must follow the column list.
    std::map<QString, double> posicao;
    for (const Coluna& c : colunas) {
        const Alinhamento a = c.direita ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo).tamanho(8).alinha(a);
        posicao[c.campo] = x;
        x += c.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    // The totals: the real time; by order and service also the estimate and real − estimate.
    const auto totais = [&](Banda& b, Escopo escopo, double y) {
        b.texto({0, y, 40, 5}, QStringLiteral("TOTAL:")).negrito().tamanho(8);
        // The returned function runs while the report prints, after this one has ended, so it
        // captures by value; `campo` may stay a pointer because the names are string literals.
        const auto horas = [escopo](const char* campo, bool nega) {
            return [escopo, campo, nega](const Contexto& ctx) {
                const qint64 s = qint64(ctx.soma(QLatin1String(campo), escopo).toDouble());
                return SegundosParaHoras(nega ? -s : s);
            };
        };
        // The seconds are totalled by sums that never print; the expressions show them as hours.
        for (const char* campo : {"TEMPO_REAL", "TEMPO_OS", "DIFERENCA"})
            b.soma({0, y, 0, 0}, QLatin1String(campo), escopo).se([](const Contexto&) { return false; });
        b.expressao({posicao[QStringLiteral("HORA_REAL")], y, 20, 5}, horas("TEMPO_REAL", false)).negrito().tamanho(8).alinha(Alinhamento::Direita);
        // In the other groupings a service shared by two workers gives two lines, each with the
        // full estimate, so a sum could count it twice. Here each service of an order has its line
        // once per estimate.
        if (porServico) {
            b.expressao({posicao[QStringLiteral("HORA_OS")], y, 22, 5}, horas("TEMPO_OS", false)).negrito().tamanho(8).alinha(Alinhamento::Direita);
            b.expressao({posicao[QStringLiteral("HORA_DIF")], y, 20, 5}, horas("DIFERENCA", true)).negrito().tamanho(8).alinha(Alinhamento::Direita);
        }
    };
    Grupo g;
    g.campoQuebra = QStringLiteral("GRUPO");
    g.novaPagina = f.novaPagina;
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0.5, 120, 5}, QStringLiteral("GRUPO")).negrito().tamanho(9);
    g.rodape.altura = 7;
    g.rodape.linha({0, 0.5}, {190, 0.5});
    // Has to come before the group is copied into `d.grupos`, or the footer would go out without
    // its totals.
    totais(g.rodape, Escopo::Grupo, 1);
    d.grupos.push_back(g);
    d.resumo.altura = 8;
    d.resumo.linha({0, 1}, {190, 1});
    totais(d.resumo, Escopo::Relatorio, 2);
    return d;
}

} // namespace ApontamentoServico
