/*
 * Works out employees' commission on the notes closed in a period, one row per note and employee,
 * and lays it out as a printable report. Leitor's constructor fixes the settings and splits the
 * employees into packets; le turns a packet into one SQL statement and its rows, and proximo hands
 * the rows out batch by batch. From there the rows go one of two ways: Calcula gathers them into a
 * Resultado, or a packet source feeds them to the report as it asks for more. Both MontaRelatorio
 * overloads share the same field list, row builder and layout. Rows must stay sorted by employee
 * throughout, because the report breaks its groups on the employee's id.
 */
#include "sales/reports/ComissaoServicos.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/FonteDados.h"
#include "platform/report/FontePacotes.h"
#include "platform/report/Formato.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSet>
#include <QSqlQuery>

namespace ComissaoServicos {

namespace {

// The rate is a percentage, so it is divided by 100.00 and the result rounded to cents, ties going
// to the even cent: 250.00 at 3.5 gives 8.75, and 0.50 at 5 gives 0.025, which becomes 0.02.
Currency taxaComissaoOS(Currency base, double taxa)
{
    return Proporcional(base, Currency::deDouble(taxa), Currency::deCentavos(10000), 2, Desempate::Par);
}

} // namespace

// The rows of the employees `funcionarios` (all when empty; else those in the list, or those not
// in it when `fora`), in report order.
struct Leitor::Estado {
    Filtro f;
    // Each setting consulted through p in this reader is named here; a new one must be added to
    // the list before it is used.
    ParametrosLidos p{{QStringLiteral("VE_COMIS_PC_AVULSA"), QStringLiteral("CL_SEMCOMISSAO"), QStringLiteral("VE_COMISSAO_NM"),
                       QStringLiteral("VE_VEN_COMSERV"), QStringLiteral("CX_CAIXA_COM_FC"), QStringLiteral("VE_COMISSAO_GER")}};
    // Fixed in the constructor before the first call of le, since it decides both the SQL columns
    // and join and the fallback applied to each row.
    bool servicoDaOrdem = false;
    // The packets still to read: employees in the list, or (fora) out of it; one empty list = all.
    struct Pacote {
        QList<int> funcionarios;
        // Has no effect with an empty list, because le then adds no condition on the packet's
        // employees.
        bool fora = false;
    };
    // Taken from the front, so the packets must stand in report order: the rows of one must all
    // come before those of the next.
    std::vector<Pacote> pacotes;
    // The first non-empty batch, read ahead by the constructor and given away by the first call of
    // proximo.
    std::vector<Linha> pendentes;
    // Kept apart from pendentes because that vector is emptied by proximo, while the answer must
    // stay the same for the reader's whole life.
    bool vazio = false;

    std::vector<Linha> le(const Pacote& pacote);
};

// Builds two nested queries: `linhas` filters and sums the commission lines, and `c` joins those
// sums to the note, customer and employee, filters by note and sorts. The inner text is pasted
// into the outer one, so its bound values have to be carried along by hand.
std::vector<Linha> Leitor::Estado::le(const Pacote& pacote)
{
    // The lines of the period (VW_COMISSAO reads the notes closed in it first) summed per note and
    // employee; the note, its customer and the employee are joined to those sums, not to every line.
    // One side alone is read from its own view (the other side's notes are not read at all).
    const bool soPecas = f.modo == Modo::NotasVenda || f.modelo == Modelo::Pecas;
    // The sales-notes mode wins over the model: in that mode the goods view is read even when the
    // model asks for services.
    const QString origem = soPecas ? QStringLiteral("VW_COMISSAO_MERC")
                           : f.modelo == Modelo::Servicos ? QStringLiteral("VW_COMISSAO_SERVICO")
                                                          : QStringLiteral("VW_COMISSAO");
    // One named marker per employee: ids 7 and 12 give ":PACOTE0, :PACOTE1", with 7 and 12 in
    // `ids` under the names without the colon.
    QStringList marcas;
    QVariantMap ids;
    for (int i = 0; i < pacote.funcionarios.size(); ++i) {
        marcas << QStringLiteral(":PACOTE%1").arg(i);
        ids.insert(QStringLiteral("PACOTE%1").arg(i), pacote.funcionarios[i]);
    }
    const QString listados = marcas.join(QStringLiteral(", "));
    QString fonte = origem + QStringLiteral(" C");
    QVariantMap valoresFonte;
    if (soPecas && !pacote.funcionarios.isEmpty() && !pacote.fora) {
        // A line's employee is its own seller or else the note's, so only the period's notes sold by
        // one of the packet, or with a line sold by one, can give its rows: those notes are picked
        // first and their lines alone read (else every line of the period is read and grouped to
        // keep a few). The outer join makes the engine begin with them; the conditions below on the
        // lines keep it an inner join in meaning.
        ConsultaSql notas(QStringLiteral("SELECT N.ID_MOVIMENTO FROM ENS_MOVIMENTO N"));
        // The period is tested on the note here and again on the line's own closing date below;
        // both use the same start and end.
        RelatorioVenda::CondicaoPeriodo(notas, QStringLiteral("N.DTFECHAMENTO"), f.inicio, f.fim);
        // The markers are cited here without values. These arrive with the condition on
        // C.ID_FUNCIONARIO further down, which is added whenever the packet's list is not empty,
        // as it is here.
        notas.onde(QStringLiteral("N.ID_USRVENDEDOR IN (%1) OR EXISTS (SELECT 1 FROM ENS_ITENSMOVIMENTO J "
                                  "WHERE J.ID_MOVIMENTO = N.ID_MOVIMENTO AND J.ID_VENDEDOR IN (%1))")
                       .arg(listados));
        // The view keeps the alias C in both forms of the source, so the sums and conditions below
        // work unchanged whichever one is used.
        fonte = QStringLiteral("(") + notas.texto() + QStringLiteral(") K LEFT JOIN ") + origem + QStringLiteral(" C ON C.ID_MOVIMENTO = K.ID_MOVIMENTO");
        // Saved because only the text of `notas` goes into the new source; its period values would
        // otherwise be lost.
        valoresFonte = notas.valores();
    }
    // Lines of origin 'M' count as goods and all others, a NULL origin included, as services. Two
    // goods lines with totals 100 and 50 and bases 90 and 50 give LIQUIDOMERC 140 and DESCONTOMERC
    // 10. The conditions added below pick single lines before they are summed, so they change the
    // amounts and not just which rows appear.
    ConsultaSql linhas(QStringLiteral(
        "SELECT C.ID_MOVIMENTO, C.ID_FUNCIONARIO, SUM(CASE WHEN C.ORIGEM = 'M' THEN C.BASECALCULO ELSE 0 END) AS LIQUIDOMERC, "
        "SUM(CASE WHEN C.ORIGEM = 'M' THEN 0 ELSE C.BASECALCULO END) AS LIQUIDOSERV, SUM(C.COMISSAOMERC) AS COMISSAOMERC, "
        "SUM(C.COMISSAOSERV) AS COMISSAOSERV, SUM(CASE WHEN C.ORIGEM = 'M' THEN C.VALORTOTAL - C.BASECALCULO ELSE 0 END) AS DESCONTOMERC, "
        "SUM(C.VALORTOTAL) AS VALORTOTAL, SUM(C.PRECOBRUTO) AS PRECOBRUTO FROM %1 WHERE C.ID_FUNCIONARIO IS NOT NULL "
        "GROUP BY C.ID_MOVIMENTO, C.ID_FUNCIONARIO").arg(fonte));
    for (auto it = valoresFonte.cbegin(); it != valoresFonte.cend(); ++it) linhas.valor(it.key(), it.value());
    RelatorioVenda::CondicaoPeriodo(linhas, QStringLiteral("C.DTFECHAMENTO"), f.inicio, f.fim);
    // Zero or a negative id means no single employee was chosen.
    if (f.funcionario > 0) linhas.onde(QStringLiteral("C.ID_FUNCIONARIO = :FUNCIONARIO"), {{QStringLiteral("FUNCIONARIO"), f.funcionario}});
    if (!pacote.funcionarios.isEmpty())
        linhas.onde(QStringLiteral("C.ID_FUNCIONARIO %1IN (%2)").arg(pacote.fora ? QStringLiteral("NOT ") : QString(), listados), ids);
    // Loose parts earn no commission unless the setting says so.
    if (!p[QStringLiteral("VE_COMIS_PC_AVULSA")].Ligado()) linhas.onde(QStringLiteral("C.TIPOITEM <> 'A'"));

    // The note's conditions: a sale-side note in force that is not a quote, of a kind that sells.
    QStringList nota{QStringLiteral("M.TIPO = '3'"), QStringLiteral("(M.STATUS IS NULL OR M.STATUS <> 'E')"),
                     QStringLiteral("NOT (COALESCE(T.BAIXASALDO, '') = 'N' AND COALESCE(T.BAIXAGRADE, '') = 'N' AND "
                                    "COALESCE(T.GERAPARCELA, '') = 'N')"),
                     QStringLiteral("(T.VENDA IS NULL OR T.VENDA = 'V' OR T.VENDA = 'S')")};
    // Starts from the inner query's values, since its text becomes part of the final statement;
    // the note's own conditions add theirs.
    QVariantMap valores = linhas.valores();
    // Adds one condition and, if named, its value. The parentheses matter: several texts contain
    // OR and the list is joined with AND, which binds tighter, so a bare "A OR B" would let rows
    // past the other conditions.
    const auto condicao = [&](const QString& texto, const QString& nome = {}, const QVariant& v = {}) {
        nota << QLatin1Char('(') + texto + QLatin1Char(')');
        if (!nome.isEmpty()) valores.insert(nome, v);
    };
    if (f.tipoNota > 0) condicao(QStringLiteral("M.CODTIPONOTA = :TIPONOTA"), QStringLiteral("TIPONOTA"), f.tipoNota);
    // The customer is outer-joined, so a note without a registered one has a NULL classification.
    // Asking for one classification drops such notes; excluding one keeps them, thanks to the
    // explicit IS NULL.
    if (f.classificacao > 0)
        condicao(f.sairApenasClassificacao ? QStringLiteral("CL.CODCLASSIFICACAOCF = :CLASSIFICACAO")
                                           : QStringLiteral("CL.CODCLASSIFICACAOCF IS NULL OR CL.CODCLASSIFICACAOCF <> :CLASSIFICACAO"),
                 QStringLiteral("CLASSIFICACAO"), f.classificacao);
    // The sales-notes mode takes precedence: somenteOS is not looked at when it is on.
    if (f.modo == Modo::NotasVenda) condicao(QStringLiteral("T.TIPOPS = 'P'"));
    else if (f.somenteOS) condicao(QStringLiteral("T.TIPOPS = 'S'"));
    // These are payment conditions to leave out, each with its own marker. With 3 and 8 in the
    // list, a note paid under 5 stays, one under 8 goes, and one with no condition stays.
    for (int i = 0; i < f.condicoes.size(); ++i)
        condicao(QStringLiteral("M.CODCONDICAOPAGAMENTO IS NULL OR M.CODCONDICAOPAGAMENTO <> :COND%1").arg(i), QStringLiteral("COND%1").arg(i),
                 f.condicoes[i]);
    // Customers of that classification earn no commission.
    if (const int sem = p.Inteiro(QStringLiteral("CL_SEMCOMISSAO")); sem > 0)
        condicao(QStringLiteral("CL.CODCLASSIFICACAOCF <> :SEMCOMISSAO OR CL.CODCLASSIFICACAOCF IS NULL"), QStringLiteral("SEMCOMISSAO"), sem);
    // The "3" is a column position in the SELECT below, the customer's name taken from either
    // source; moving the columns would silently change this order.
    const QString ordem = f.ordem == 1 ? QStringLiteral("M.NUMERO") : f.ordem == 2 ? QStringLiteral("3") : QStringLiteral("M.DTFECHAMENTO");
    // The loop below reads the columns by position, 0 to 20, so the two must change together. The
    // order's two values come last and are replaced by zeros when not wanted, which keeps the
    // positions fixed. Sorting starts with employee name and id, the same order the constructor
    // uses to cut the packets, and ends with the note's id so that ties come out the same way each
    // time.
    ConsultaSql c(QStringLiteral("SELECT M.NUMERO, M.DTFECHAMENTO, COALESCE(CL.NOME, CA.NOME), M.VALORNOTA, M.CODCONDICAOPAGAMENTO, VA.PLACA, "
                                 "G.ID_MOVIMENTO, G.ID_FUNCIONARIO, F.NOME, COALESCE(F.COMISSAOPECA, 0), COALESCE(F.COMISSAOSERVICO, 0), "
                                 "G.LIQUIDOMERC, G.LIQUIDOSERV, G.COMISSAOMERC, G.COMISSAOSERV, G.COMISSAOMERC + G.COMISSAOSERV, "
                                 "G.DESCONTOMERC, G.VALORTOTAL, G.PRECOBRUTO, %1 FROM (")
                      .arg(servicoDaOrdem ? QStringLiteral("OS.VALORSERVICO, OS.VALORDESCONTOSERVICO") : QStringLiteral("0, 0")) +
                  linhas.texto() +
                  QStringLiteral(") G JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = G.ID_MOVIMENTO "
                                 "LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                 "LEFT JOIN CLF_CLIFOR CL ON CL.ID_CLIFOR = M.ID_CLIFOR "
                                 "LEFT JOIN ENS_CLIENTEAVULSO CA ON CA.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                 "LEFT JOIN ENS_VEICULOAVULSO VA ON VA.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                 "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = G.ID_FUNCIONARIO ") +
                  // The order's service value is read only where it may pay.
                  (servicoDaOrdem ? QStringLiteral("LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = G.ID_MOVIMENTO ") : QString()) +
                  QStringLiteral("WHERE ") + nota.join(QStringLiteral(" AND ")) +
                  QStringLiteral(" ORDER BY F.NOME, G.ID_FUNCIONARIO, %1, G.ID_MOVIMENTO").arg(ordem));
    // Covers both levels: the inner query's values were copied into this map before the note's
    // were added.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) c.valor(it.key(), it.value());
    QSqlQuery q = RelatorioVenda::Abre(c);
    const bool semTaxaSemComissao = p[QStringLiteral("CX_CAIXA_COM_FC")].Ligado();
    std::vector<Linha> r;
    while (q.next()) {
        Linha l;
        l.numero = q.value(0).toString().trimmed();
        l.fechamento = q.value(1).toDate();
        l.cliente = q.value(2).toString().trimmed();
        l.valorNota = MoedaDe(q.value(3));
        l.codCondicao = q.value(4).toInt();
        l.placa = q.value(5).toString().trimmed();
        l.idMovimento = q.value(6).toInt();
        l.idFuncionario = q.value(7).toInt();
        l.funcionario = q.value(8).toString().trimmed();
        l.comFuncMerc = q.value(9).toDouble();
        l.comFuncServ = q.value(10).toDouble();
        l.liquidoMerc = MoedaDe(q.value(11));
        l.liquidoServ = MoedaDe(q.value(12));
        l.comissaoMerc = MoedaDe(q.value(13));
        l.comissaoServ = MoedaDe(q.value(14));
        l.totalComissao = MoedaDe(q.value(15));
        l.descontoMerc = MoedaDe(q.value(16));
        l.valorTotal = MoedaDe(q.value(17));
        l.precoBruto = MoedaDe(q.value(18));
        // The fields ending in 2 are the figures the report prints and may be changed below; the
        // plain ones keep what the lines added up to.
        l.liquidoServ2 = l.liquidoServ;
        l.comissaoMerc2 = l.comissaoMerc;
        l.comissaoServ2 = l.comissaoServ;
        l.totalComissao2 = l.totalComissao;
        // The order's own service value pays the employee's service rate when its lines paid none.
        if (servicoDaOrdem && l.comissaoServ.isZero() && l.comFuncServ > 0) {
            // The order's service value net of its discount. With 300.00 less 20.00 and a rate of
            // 10, the base becomes 280.00 and the commission 28.00; if the goods paid 15.00, the
            // total is 43.00. Nothing is counted twice, as this is reached only when the lines'
            // service commission is zero.
            const Currency servico = MoedaDe(q.value(19)) - MoedaDe(q.value(20));
            // A discount that equals or exceeds the service leaves the line's own figures in
            // place.
            if (servico > Currency()) {
                l.liquidoServ2 = servico;
                l.comissaoServ2 = taxaComissaoOS(servico, l.comFuncServ);
                l.totalComissao2 = l.totalComissao + l.comissaoServ2;
            }
        }
        // With the setting on, an employee whose two rates are both zero gets no printed
        // commission, even where the lines carried some. The row and its bases stay in the report.
        if (semTaxaSemComissao && l.comFuncMerc + l.comFuncServ == 0) l.comissaoMerc2 = l.comissaoServ2 = l.totalComissao2 = Currency();
        r.push_back(l);
    }
    return r;
}

// The order matters: le depends on the filter, the settings and servicoDaOrdem, so all are set
// before the first packet is read at the end.
Leitor::Leitor(const Filtro& f) : m(std::make_unique<Estado>())
{
    m->f = f;
    // The order's own service value may pay only when goods and services are reported together in
    // services mode and both settings allow it.
    m->servicoDaOrdem = f.modelo == Modelo::Ambos && f.modo == Modo::Servicos && m->p.Inteiro(QStringLiteral("VE_COMISSAO_NM")) == 1 &&
                        m->p[QStringLiteral("VE_VEN_COMSERV")].Ligado();
    // The goods side's employee is the line's seller or else the note's. Every row waits for the
    // whole statement's sort, so the employees are read in two packets: those ordered up to the
    // first seller of a note of the period (a few notes' worth, the first pages), then the rest.
    // Any first part of the order gives the same rows in the same order; this one is rarely empty.
    const bool soPecas = f.modo == Modo::NotasVenda || f.modelo == Modelo::Pecas;
    // With a single employee chosen there is nothing to split; the one unrestricted packet added
    // below serves, and le applies the employee filter.
    if (soPecas && f.funcionario <= 0) {
        ConsultaSql vendedores(QStringLiteral("SELECT DISTINCT M.ID_USRVENDEDOR FROM ENS_MOVIMENTO M WHERE M.TIPO = '3'"));
        RelatorioVenda::CondicaoPeriodo(vendedores, QStringLiteral("M.DTFECHAMENTO"), f.inicio, f.fim);
        // The sellers named on the period's notes; notes without a seller are skipped.
        QSet<int> daNota;
        for (QSqlQuery q = RelatorioVenda::Abre(vendedores); q.next();)
            if (!q.value(0).isNull()) daNota.insert(q.value(0).toInt());
        // Employees in report order up to and including the first who sold a note. If the order is
        // 4, 9, 2, 6 and 2 is the first seller, the list is 4, 9, 2: the first packet reads those
        // three and the second all others. If no seller is found in the table, the list holds all
        // its employees and the second packet still picks up ids outside it.
        QList<int> ate;
        for (QSqlQuery q = RelatorioVenda::Abre(ConsultaSql(QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO "
                                                                            "ORDER BY NOME, ID_FUNCIONARIO")));
             q.next();) {
            ate << q.value(0).toInt();
            if (daNota.contains(ate.last())) break;
        }
        // A long list of employees before the first seller: one statement reads them all.
        if (!daNota.isEmpty() && ate.size() <= 500) m->pacotes = {{ate, false}, {ate, true}};
    }
    // No split was made, so one packet with an empty list reads all employees in a single
    // statement.
    if (m->pacotes.empty()) m->pacotes.push_back({});
    // The first rows are read now: the caller knows whether there is anything to show.
    while (m->pendentes.empty() && !m->pacotes.empty()) {
        // The first packet may give nothing, for instance when the note conditions drop all its
        // notes, so reading goes on until rows turn up or no packet is left.
        m->pendentes = m->le(m->pacotes.front());
        m->pacotes.erase(m->pacotes.begin());
    }
    m->vazio = m->pendentes.empty();
}

// Defined here because Estado is complete only in this source, and destroying the unique_ptr needs
// the complete type.
Leitor::~Leitor() = default;

bool Leitor::vazio() const { return m->vazio; }

// Replaces the contents of `linhas` with the next batch and tells whether packets remain. The last
// batch comes with false, so a caller must use the rows before looking at the answer. The rows are
// moved out, so a reader can be gone through once.
bool Leitor::proximo(std::vector<Linha>& linhas)
{
    linhas = std::move(m->pendentes);
    // A moved-from vector has no guaranteed content; clearing it keeps a later call from returning
    // the first rows again.
    m->pendentes.clear();
    // Empty packets are skipped, so an empty batch means the end, and true always comes with rows.
    while (linhas.empty() && !m->pacotes.empty()) {
        linhas = m->le(m->pacotes.front());
        m->pacotes.erase(m->pacotes.begin());
    }
    return !m->pacotes.empty();
}

// Applies the manager's percentage to a net goods total: 10,000.00 at 1.5 gives 150.00.
Currency Leitor::comissaoGerente(Currency liquido) const
{
    return taxaComissaoOS(liquido, m->p[QStringLiteral("VE_COMISSAO_GER")].Numero(0));
}

// Reads all packets into memory. The manager's commission is taken once on the grand total, not
// added up row by row, because rounding would differ: two rows of 0.50 at 5 give 0.05 on their sum
// but 0.02 each, 0.04 together.
Resultado Calcula(const Filtro& f)
{
    Leitor leitor(f);
    Resultado r;
    Currency liquidoGeral;
    for (bool mais = true; mais;) {
        std::vector<Linha> linhas;
        mais = leitor.proximo(linhas);
        for (Linha& l : linhas) {
            // Must come before the move on the next line, which leaves `l` without dependable
            // contents.
            liquidoGeral += l.liquidoMerc;
            r.linhas.push_back(std::move(l));
        }
    }
    r.comissaoGerente = leitor.comissaoGerente(liquidoGeral);
    return r;
}

QString Titulo(const Filtro& f)
{
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    QString t = f.inicio.toString(fmt) + QStringLiteral(" à ") + f.fim.toString(fmt);
    // Tested as in the query, so the title mentions a classification exactly when the rows were
    // filtered by one.
    if (f.classificacao > 0)
        t += (f.sairApenasClassificacao ? QStringLiteral(" - Classificacao = ") : QStringLiteral(" - Classificacao <> ")) + f.nomeClassificacao;
    return t;
}

namespace {

// Matched by position with the values linhaComissaoOS returns; a field added, removed or moved
// here needs the same change there.
const QStringList camposComissaoOS{
    QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("FUNCIONARIO"), QStringLiteral("COM_FUNC_MERC"), QStringLiteral("COM_FUNC_SERV"),
    QStringLiteral("NUMERO"), QStringLiteral("DTFECHAMENTO"), QStringLiteral("CLIENTE"), QStringLiteral("PLACA"), QStringLiteral("VALORNOTA2"),
    QStringLiteral("LIQUIDOMERC2"), QStringLiteral("LIQUIDOSERV2"), QStringLiteral("COMISSAOMERC2"), QStringLiteral("COMISSAOSERV2"),
    QStringLiteral("TOTALCOMISSAO2"), QStringLiteral("VALOR"), QStringLiteral("COMISSAO"), QStringLiteral("PRECOBRUTO2"),
    QStringLiteral("PRECOLIQUIDO2"), QStringLiteral("DESCONTOMERC2"), QStringLiteral("NALIQUIDO"), QStringLiteral("COMISSAOGERENCIA")};

// One row of the report's table; `gerencia` is the manager's share of the rows up to this one, so
// the summary (laid out on the last row) prints the whole report's.
QVariantList linhaComissaoOS(const Linha& l, bool servicos, Currency gerencia)
{
    const auto m = [](const Currency& c) { return QVariant::fromValue(c); };
    // VALOR and COMISSAO carry either the service or the goods pair, so the one-sided layout can
    // use the same two columns for both. NALIQUIDO is the full total less the goods discount.
    return {l.idFuncionario, l.funcionario, l.comFuncMerc, l.comFuncServ, l.numero, l.fechamento, l.cliente, l.placa, m(l.valorNota),
            m(l.liquidoMerc), m(l.liquidoServ2), m(l.comissaoMerc2), m(l.comissaoServ2), m(l.totalComissao2),
            m(servicos ? l.liquidoServ2 : l.liquidoMerc), m(servicos ? l.comissaoServ2 : l.comissaoMerc2), m(l.precoBruto),
            m(l.precoLiquido()), m(l.descontoMerc), m(l.valorTotal - l.descontoMerc), m(gerencia)};
}

// The sales-notes mode reads goods whatever the model says, so the model alone does not decide.
bool soServicosOS(const Filtro& f) { return f.modelo == Modelo::Servicos && f.modo != Modo::NotasVenda; }

// Chooses one of three layouts: the wide goods one, the full one with goods and services side by
// side, or the one-sided one. Columns are picked, trimmed and fitted first; then a single pass
// over them lays out headings, details, group totals and grand totals, which keeps these aligned.
Relatorio::Definicao definicaoComissaoOS(std::shared_ptr<Relatorio::FonteDados> dados, const Filtro& f, const Opcoes& o)
{
    using namespace Relatorio;
    const bool listagem = f.modo == Modo::Listagem;
    const bool notas = f.modo == Modo::NotasVenda;
    // Listing mode never uses the wide goods layout, since it shows no commission.
    const bool mercadorias = o.bc == 1 && !listagem;
    const bool completo = !mercadorias && f.modelo == Modelo::Ambos && !notas;
    const bool servicos = soServicosOS(f);
    const QString titulo = notas ? QStringLiteral("Relatório de Comissão")
                           : listagem ? QStringLiteral("Ordem de Serviço por vendedor")
                                      : QStringLiteral("Relatório de Comissão de Serviços");
    Definicao d = RelatorioVenda::NovoRelatorio(titulo + QStringLiteral(" - ") + Titulo(f), o.logomarca, mercadorias);
    d.dados = dados;
    if (!o.cabecalhoRodape) {
        d.cabecalhoPagina = Banda();
        d.rodapePagina = Banda();
    }
    // Follows the same flag given to NovoRelatorio above; the rules and the right-hand fields are
    // placed against this width.
    const double pagina = mercadorias ? 277 : 190;
    // An empty mask marks plain text, and `soma` asks for a total in the group footer and, in most
    // layouts, in the summary.
    struct ColunaComissao {
        QString titulo, campo;
        double largura;
        QString mascara;
        bool soma;
    };
    const QString dinheiro = QStringLiteral("#,##0.00");
    const QString nOS = notas ? QStringLiteral("Nº Nota") : QStringLiteral("Nº OS");
    const QString vOS = notas ? QStringLiteral("Valor Nota") : QStringLiteral("Valor OS");
    std::vector<ColunaComissao> colunas;
    if (mercadorias)
        colunas = {{QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 18, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Nº Nota"), QStringLiteral("NUMERO"), 16, {}, false},
                   {QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 70, {}, false},
                   {QStringLiteral("Vlr.na nota"), QStringLiteral("NALIQUIDO"), 24, dinheiro, true},
                   {QStringLiteral("Valor Bruto"), QStringLiteral("PRECOBRUTO2"), 24, dinheiro, true},
                   {QStringLiteral("Vlr.à Vista"), QStringLiteral("PRECOLIQUIDO2"), 24, dinheiro, true},
                   {QStringLiteral("Desconto"), QStringLiteral("DESCONTOMERC2"), 24, dinheiro, true},
                   {QStringLiteral("Base Cálc."), QStringLiteral("LIQUIDOMERC2"), 24, dinheiro, true},
                   {QStringLiteral("Vl.Comissão"), QStringLiteral("COMISSAOMERC2"), 24, dinheiro, true}};
    else if (completo)
        colunas = {{QStringLiteral("Placa"), QStringLiteral("PLACA"), 15, {}, false}, {vOS, QStringLiteral("VALORNOTA2"), 18, dinheiro, o.totalNota},
                   {nOS, QStringLiteral("NUMERO"), 13, {}, false}, {QStringLiteral("Vl.Serviço"), QStringLiteral("LIQUIDOSERV2"), 18, dinheiro, true},
                   {QStringLiteral("Com.Serv."), QStringLiteral("COMISSAOSERV2"), 16, dinheiro, true},
                   {QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 14, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Vl.Peças"), QStringLiteral("LIQUIDOMERC2"), 18, dinheiro, true},
                   {QStringLiteral("Com.Peças"), QStringLiteral("COMISSAOMERC2"), 16, dinheiro, true},
                   {QStringLiteral("Tot.Comissão"), QStringLiteral("TOTALCOMISSAO2"), 18, dinheiro, true},
                   {QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 40, {}, false}};
    else
        colunas = {{QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 55, {}, false}, {vOS, QStringLiteral("VALORNOTA2"), 20, dinheiro, o.totalNota},
                   {nOS, QStringLiteral("NUMERO"), 14, {}, false},
                   {servicos ? QStringLiteral("Vl.Serviço") : QStringLiteral("Vlr.Peças"), QStringLiteral("VALOR"), 20, dinheiro, true},
                   {QStringLiteral("Vl.Comissão"), QStringLiteral("COMISSAO"), 20, dinheiro, true},
                   {QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 16, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Placa"), QStringLiteral("PLACA"), 16, {}, false}};
    // Listing mode: no commission at all; "Sair Total Nota" off: no note value.
    std::erase_if(colunas, [&](const ColunaComissao& c) {
        // The name test catches all the commission columns, TOTALCOMISSAO2 among them, while VALOR
        // is compared whole so that VALORNOTA2 survives and depends on its own option.
        return (listagem && (c.campo.contains(QLatin1String("COMISSAO")) || c.campo == QLatin1String("VALOR"))) ||
               (!o.totalNota && c.campo == QLatin1String("VALORNOTA2"));
    });
    // Done after the removal, so the widths are fitted to the columns that will really be printed.
    RelatorioVenda::CabeNaPagina(colunas, pagina);
    d.cabecalhoColunas.altura = 6;
    // Without detail the goods layout gives its rows no height: they still feed the sums, but only
    // the employees' totals show.
    d.detalhe.altura = mercadorias && !o.detalhado ? 0 : 4.5;
    Grupo g;
    // Breaks on the id and not the name, so two employees with the same name keep separate totals.
    g.campoQuebra = QStringLiteral("ID_FUNCIONARIO");
    g.novaPagina = o.saltaPagina;
    g.repeteCabecalho = !(mercadorias && o.saltaPagina);
    const QString taxa = QStringLiteral("#0.00");
    if (!(mercadorias && !o.detalhado)) {
        g.cabecalho.altura = 5;
        g.cabecalho.campo({0, 0, 90, 5}, QStringLiteral("FUNCIONARIO")).negrito().tamanho(8);
        if (o.percentual && !listagem && completo) {
            g.cabecalho.texto({95, 0, 25, 5}, QStringLiteral("Comissão Peças:")).tamanho(7);
            g.cabecalho.campo({120, 0, 12, 5}, QStringLiteral("COM_FUNC_MERC"), taxa).tamanho(7);
            g.cabecalho.texto({135, 0, 30, 5}, QStringLiteral("Comissão Serviços:")).tamanho(7);
            g.cabecalho.campo({165, 0, 12, 5}, QStringLiteral("COM_FUNC_SERV"), taxa).tamanho(7);
        }
    }
    g.rodape.altura = 6;
    // The summarised goods layout has no group header, so the employee's name goes beside the
    // totals instead.
    if (mercadorias && !o.detalhado) g.rodape.campo({0, 0.5, 60, 5}, QStringLiteral("FUNCIONARIO")).negrito().tamanho(7);
    else {
        g.rodape.texto({0, 0.5, 14, 5}, mercadorias ? QString() : QStringLiteral("Qte OS:")).tamanho(7);
        if (!mercadorias) g.rodape.contagem({14, 0.5, 10, 5}, Escopo::Grupo).tamanho(7);
    }
    // The summary's contents are laid out below in any case; a height of zero is what leaves the
    // grand total out.
    d.resumo.altura = o.totalGeral ? 12 : 0;
    d.resumo.linha({0, 0.5}, {pagina, 0.5});
    if (!mercadorias) {
        d.resumo.texto({0, 1.5, 25, 5}, QStringLiteral("Qte OS GERAL:")).negrito().tamanho(7);
        d.resumo.contagem({25, 1.5, 10, 5}, Escopo::Relatorio).negrito().tamanho(7);
    }
    double x = 0;
    // The two total labels are placed once, just left of the first summed column. The max keeps
    // them on the page if that column starts near the left edge: at x = 20 "Totais:" starts at 4,
    // at x = 10 it starts at 0.
    bool rotuloTotais = false;
    for (const ColunaComissao& c : colunas) {
        // Text and dates go left and amounts right; heading, detail and totals share the alignment
        // so that figures line up.
        const Alinhamento a = c.mascara.isEmpty() || c.mascara.startsWith(QLatin1String("dd")) ? Alinhamento::Esquerda : Alinhamento::Direita;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(7).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        if (c.soma) {
            if (!rotuloTotais) {
                g.rodape.texto({std::max(0.0, x - 16), 0.5, 15, 5}, QStringLiteral("Totais:")).negrito().tamanho(7).alinha(Alinhamento::Direita);
                d.resumo.texto({std::max(0.0, x - 22), 6.5, 21, 5}, QStringLiteral("Total Geral:")).negrito().tamanho(7).alinha(Alinhamento::Direita);
                rotuloTotais = true;
            }
            g.rodape.soma({x, 0.5, c.largura, 5}, c.campo, Escopo::Grupo, c.mascara).tamanho(7).alinha(a);
            // The goods layout's grand total holds only the base and the commission.
            if (!mercadorias || c.campo == QLatin1String("LIQUIDOMERC2") || c.campo == QLatin1String("COMISSAOMERC2"))
                d.resumo.soma({x, 6.5, c.largura, 5}, c.campo, Escopo::Relatorio, c.mascara).negrito().tamanho(7).alinha(a);
        }
        x += c.largura + 1;
    }
    // The one-sided layout shows the single rate that applies in the employee's footer, and the
    // manager's commission in the summary.
    if (!mercadorias && !completo && !listagem) {
        if (o.percentual) {
            g.rodape.texto({pagina - 40, 0.5, 20, 5}, QStringLiteral("Comissão:")).tamanho(7);
            g.rodape.campo({pagina - 20, 0.5, 20, 5}, servicos ? QStringLiteral("COM_FUNC_SERV") : QStringLiteral("COM_FUNC_MERC"), taxa).tamanho(7);
        }
        // The extra line starts at 11.5 and is 5 high, so the usual 12 would not hold it. With the
        // grand total off, the height stays zero.
        if (o.totalGeral) d.resumo.altura = 17;
        d.resumo.texto({0, 11.5, 35, 5}, QStringLiteral("Comissão Gerência:")).negrito().tamanho(7);
        d.resumo.campo({35, 11.5, 25, 5}, QStringLiteral("COMISSAOGERENCIA"), dinheiro).negrito().tamanho(7);
    }
    if (mercadorias) {
        d.resumo.texto({0, 1.5, 150, 5}, QStringLiteral("Obs: o total da coluna vlr.na nota já está líquido com desconto")).tamanho(7);
    }
    d.cabecalhoColunas.linha({0, 5.5}, {pagina, 5.5});
    // The group is copied in, so this has to follow the last change to `g`.
    d.grupos.push_back(g);
    return d;
}

} // namespace

// For a result already held in memory: each row gets the same final manager's commission, so
// whichever row the summary reads shows the right figure.
Relatorio::Definicao MontaRelatorio(const Resultado& r, const Filtro& f, const Opcoes& o)
{
    auto dados = std::make_shared<Relatorio::TabelaMemoria>(camposComissaoOS);
    // The manager's share printed is the one of the whole result.
    for (const Linha& l : r.linhas) dados->acrescenta(linhaComissaoOS(l, soServicosOS(f), r.comissaoGerente));
    return definicaoComissaoOS(dados, f, o);
}

// For rows still being read: the report pulls one batch at a time, so the first pages need not
// wait for the second packet. The reader must not have been used before, or the rows already taken
// would be absent.
Relatorio::Definicao MontaRelatorio(std::shared_ptr<Leitor> leitor, const Filtro& f, const Opcoes& o)
{
    // Shared with the callback so that the running goods total carries over from one packet to the
    // next.
    auto liquido = std::make_shared<Currency>();
    // The callback outlives this call, so it holds the reader by shared pointer and the services
    // flag by value instead of referring to `f`.
    auto dados = std::make_shared<Relatorio::FontePacotes>(camposComissaoOS, [leitor, liquido, servicos = soServicosOS(f)](Relatorio::TabelaMemoria& t) {
        std::vector<Linha> linhas;
        const bool mais = leitor->proximo(linhas);
        for (const Linha& l : linhas) {
            *liquido += l.liquidoMerc;
            // Each row carries the commission on the total so far: rows of 100.00 and 300.00 at 2
            // get 2.00 and 8.00. The last row thus matches what Calcula works out, though the
            // grand total is not known in advance.
            t.acrescenta(linhaComissaoOS(l, servicos, leitor->comissaoGerente(*liquido)));
        }
        return mais;
    });
    return definicaoComissaoOS(dados, f, o);
}

} // namespace ComissaoServicos
