/*
 * Carries out the discount of a sale note, from asking who gives it to storing the figures.
 * `executa` identifies the employee, refreshes the totals, offers the stored discounts for editing
 * and then takes one of two paths: `automatico` for note kinds with consignment ranges, or the
 * manual one, where goods and services are judged apart. Both store through `grava`, which runs
 * their writes as a callback in one transaction with the header. Notices raised meanwhile are held
 * by AvisosDoDesconto until the commit. The result tells apart what was stored and what was
 * refused.
 */
#include "sales/ComandoDesconto.h"

#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "sales/NotaVenda.h"
#include "sales/RegrasVenda.h"

#include <QList>
#include <QSqlQuery>

namespace {

// The accessories' figures of a consignment note on its consignment row (inserted when missing); a
// null percentage keeps the agreed one.
void gravaAcessoriosConsignacao(int id, const QVariant& valorAcessorio, const QVariant& descontoAcessorio, const QVariant& percentual)
{
    // An UPDATE on a missing row would change nothing without complaint, hence the INSERT first.
    // The callers run inside the callback of `grava`, so a refused header save undoes both
    // statements.
    if (!dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_MOVIMENTO_CONSIGNACAO WHERE ID_MOVIMENTO = ?"), {id}).next())
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CONSIGNACAO (ID_MOVIMENTO) VALUES (?)"), {id});
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_CONSIGNACAO SET VALORACESSORIO = ?, DESCONTOACESSORIO = ?, "
                                  "PERCENTUALDESCONTO = COALESCE(?, PERCENTUALDESCONTO) WHERE ID_MOVIMENTO = ?"),
                   {valorAcessorio, descontoAcessorio, percentual, id});
}

// The note's percentage re-derived from a discount the consignment ranges gave.
void percentualDasFaixas(DataSet& cabecalho, Currency desconto, Currency mercadorias)
{
    // With no discount or no goods there is no ratio to take, and the field keeps the value it
    // had.
    if (desconto > Currency() && mercadorias > Currency())
        cabecalho.FieldByName(QStringLiteral("DESCONTOPERCENTUAL")).SetValue(PercentualDaNota(desconto, mercadorias));
}

// While the discount is written the note's notices wait (no window opens inside the transaction):
// they are shown once it committed, and dropped when it rolled back (nothing they tell was kept).
class AvisosDoDesconto {
public:
    // The replacement callback captures `this`, so the object must outlive the calls to it. That
    // is why it can't be copied and why the destructor puts the old callback back, also when the
    // write is refused.
    explicit AvisosDoDesconto(PerguntasVenda& perguntas) : m_perguntas(perguntas), m_mostra(perguntas.mostra)
    {
        perguntas.mostra = [this](const RecusaVenda& r) { m_avisos << r; };
    }
    ~AvisosDoDesconto() { m_perguntas.mostra = m_mostra; }
    AvisosDoDesconto(const AvisosDoDesconto&) = delete;
    AvisosDoDesconto& operator=(const AvisosDoDesconto&) = delete;
    // Called after the commit.
    void mostra()
    {
        // Restored before showing, so that a notice raised by a window goes straight out instead
        // of being appended to the list under iteration. The destructor restoring it again changes
        // nothing.
        m_perguntas.mostra = m_mostra;
        for (const RecusaVenda& r : std::as_const(m_avisos))
            if (m_mostra) m_mostra(r);
        m_avisos.clear();
    }

private:
    PerguntasVenda& m_perguntas;
    std::function<void(const RecusaVenda&)> m_mostra;
    QList<RecusaVenda> m_avisos;
};

// The services' discount and the agreed consignment percentage of the note, as stored.
struct DescontosGravados {
    Currency valorServico, descServico;
    double percServico = 0;
    double percConsignacao = 0;
};
// Missing rows are no error: the figures stay at zero, and a zero service value later makes the
// manual path leave the services alone.
DescontosGravados descontosGravados(int id)
{
    DescontosGravados d;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORSERVICO, VALORDESCONTOSERVICO, DESCPERCENTUALSERV FROM ENS_ORDEMSERVICO "
                                                "WHERE ID_MOVIMENTO = ?"),
                                 {id});
    if (q.next()) {
        d.valorServico = MoedaDe(q.value(0));
        d.descServico = MoedaDe(q.value(1));
        d.percServico = q.value(2).toDouble();
    }
    QSqlQuery k = dmSYS->Executa(QStringLiteral("SELECT PERCENTUALDESCONTO FROM ENS_MOVIMENTO_CONSIGNACAO WHERE ID_MOVIMENTO = ?"), {id});
    if (k.next()) d.percConsignacao = k.value(0).toDouble();
    return d;
}

} // namespace

Campo& DescontoNota::cab(const char* nome) const { return m_nota.cabecalho().FieldByName(QLatin1String(nome)); }

DescontoNota::DescontoNota(NotaVenda& nota, PerguntasDesconto& perguntas) : m_nota(nota), m_perguntas(perguntas) {}

// The header in edit, changed by `escreve`, stamped with who gave the discount and when, and
// stored; the other writes of `escreve` go with it. One transaction: refused, nothing is kept, the
// header's change is dropped and the refusal left in the note. The note's notices are shown after
// the commit.
bool DescontoNota::grava(const std::function<void()>& escreve, int quem)
{
    // Declared outside the lambda so that it outlives the transaction: `t` is gone, committed or
    // not, before a held notice can open a window.
    AvisosDoDesconto avisos(m_nota.perguntas);
    const bool gravado = [&] {
        Transacao t(dmSYS->SQLConn);
        if (!m_nota.Alterar()) return false;
        escreve();
        // Stamped after `escreve` and before Salvar, so that employee, date and time go into the
        // same save as the figures.
        cab("ID_USRCONFERIU").SetValue(quem);
        cab("DT_DESCONTO").SetAsDate(DataServidor());
        cab("HR_DESCONTO").SetValue(HoraServidor());
        if (!m_nota.Salvar()) {
            // The rollback undoes what `escreve` wrote by SQL, but not the header held in memory;
            // this drops that change.
            m_nota.CancelaCabecalho();
            return false;
        }
        t.commit();
        return true;
    }();
    if (gravado) avisos.mostra();
    return gravado;
}

// The discount of a note whose kind takes the consignment ranges: the percentage typed over the
// goods (above VE_DESC_MAX_MERC only with the right), or the ranges' own.
ResultadoDesconto DescontoNota::automatico(int quem, Currency mercadorias, double p)
{
    ResultadoDesconto r;
    r.perguntou = true;
    // The right is looked up just when the percentage exceeds the limit: with a limit of 5, 5
    // passes and 5.01 needs it.
    if (p > PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Numero(0) &&
        VerificaAcessoFuncionario(sessao().CodPerfil, FormularioVenda, QStringLiteral("BOTAO"),
                                  QStringLiteral("Dar desconto além do permitido")) <= 0) {
        r.perguntou = false;
        r.recusa = {QStringLiteral("Desconto não permitido!"), true};
        return r;
    }
    const int id = m_nota.idMovimento();
    r.gravado = grava(
        [&] {
            // Computed for both branches, because a typed percentage also needs `vendaA` for the
            // accessories' row.
            const DescontoConsignacao faixas = CalculaDescontoConsignacao(id, true);
            if (p > 0) {
                gravaAcessoriosConsignacao(id, MoedaVezes(faixas.vendaA, p / 100).paraTextoSql(2), QString::number(p, 'f', 2),
                                           QString::number(p, 'f', 8));
                // A typed percentage applies to the whole goods value: 10 over 500.00 stores a
                // discount of 50.00. The header keeps it with six decimals, ties going to the even
                // digit, and the consignment row with eight.
                cab("DESCONTOPERCENTUAL").SetValue(ArredondaDecimal(p, 6, Desempate::Par));
                cab("VALORDESCONTO").SetAsCurrency(MoedaVezes(mercadorias, p / 100));
            } else {
                // The percentage goes as a written zero, not null, so it replaces the one agreed
                // before.
                gravaAcessoriosConsignacao(id, faixas.vendaA.paraTextoSql(2), faixas.descA.paraTextoSql(2), QString::number(0.0, 'f', 8));
                cab("VALORDESCONTO").SetAsCurrency(ArredondaMoeda(faixas.total()));
                // Derived from the ranges' total before rounding, while the value stored above is
                // the rounded one.
                percentualDasFaixas(m_nota.cabecalho(), faixas.total(), mercadorias);
            }
        },
        quem);
    if (!r.gravado) r.recusa = m_nota.recusa();
    return r;
}

// The order of steps counts: the employee is known before figures are shown, and the totals are
// refreshed before they are read. Giving up at the employee question returns no refusal, so an
// empty refusal doesn't mean a stored discount; `gravado` tells that.
ResultadoDesconto DescontoNota::executa()
{
    ResultadoDesconto r;
    const int id = m_nota.idMovimento();
    const int codTipo = int(cab("CODTIPONOTA").AsInteger());
    const bool automatico = DescontoAutomatico(codTipo);
    if (automatico) m_perguntas.mensagem(QStringLiteral("Desconto para esta nota é automático!\r\rSó altere se for necessário!"));
    const std::optional<int> funcionario = m_perguntas.funcionario();
    if (!funcionario) return r;
    const int quem = *funcionario;
    // The discount is stamped with an employee's id, and the master user stands for no particular
    // employee.
    if (quem == UsuarioMestre) {
        r.recusa = {QStringLiteral("O botão de \"Desconto\" tem que estar configurado\rpara \"Pedir Senha\", para que seja registrado "
                                   "o funcionário que\restá efetuando a operação!") +
                        ComoConfigurarPedirSenha(),
                    false};
        return r;
    }
    if (quem == 0) return r;

    // Comes before the header's goods value and discount are read below; read earlier, they could
    // be stale.
    m_nota.RecalculaTotais();
    const DescontosGravados gravados = descontosGravados(id);
    const Currency mercadorias = cab("VALORMERCADORIAS").AsCurrency();
    const double percentualNota = cab("DESCONTOPERCENTUAL").AsFloat();
    OpcoesVenda o;
    o.mercAvulsa = m_nota.mercAvulsa();
    // Parts are the goods less the loose items: 300.00 with 50.00 loose gives 250.00.
    o.valorPecas = mercadorias - o.mercAvulsa;
    o.automatico = automatico;
    o.servicos = m_nota.prestacaoServico();
    // The automatic path starts from the percentage on the consignment row, the manual one from
    // the discounts of the header and the service order.
    if (automatico) {
        o.descontoPercentual = gravados.percConsignacao;
    } else {
        o.valorServico = gravados.valorServico;
        o.descontoValor = cab("VALORDESCONTO").AsCurrency();
        o.descontoPercentual = percentualNota;
        o.sDescontoValor = gravados.descServico;
        o.sDescontoPercentual = gravados.percServico;
    }
    // `o` goes in with the stored figures and is read afterwards as the user left them, so the
    // comparisons below find what changed.
    const std::optional<double> mostrado = m_perguntas.desconto(o);
    r.perguntou = true;
    m_nota.funcionarioAuditoria = quem;
    if (!mostrado) {
        // A note left without goods loses a discount it still carries.
        if (mercadorias.isZero() && (percentualNota > 0 || cab("VALORDESCONTO").AsCurrency() > Currency()) && m_nota.Alterar()) {
            // This clearing saves the header directly, not through `grava`, so the employee, date
            // and time of the discount are not stamped.
            cab("DESCONTOPERCENTUAL").SetValue(0);
            cab("VALORDESCONTO").SetValue(0);
            if (!m_nota.Salvar()) {
                r.recusa = m_nota.recusa();
                m_nota.CancelaCabecalho();
            }
        }
        return r;
    }
    if (automatico) return this->automatico(quem, mercadorias, o.descontoPercentual);

    // Manual: the goods and the services are decided apart.
    bool s = o.sDescontoPercentual != gravados.percServico;
    // An unchanged percentage still counts as a change of the goods when the header carries no
    // discount value.
    bool g = o.descontoPercentual != percentualNota || cab("VALORDESCONTO").AsCurrency().isZero();
    // A new percentage above zero has to pass the limit. Going from 5 to 0 skips the check and
    // keeps `s` true from the comparison, so the services' discount is removed.
    if (o.sDescontoPercentual > 0 && o.sDescontoPercentual != gravados.percServico) s = ConfereDescontoMaximo(o.sDescontoPercentual, m_nota.perguntas);
    if (o.descontoPercentual > 0 && o.descontoPercentual != percentualNota) {
        FigurasDescontoNota n;
        n.idMovimento = id;
        n.codTipoNota = codTipo;
        n.valorMercadorias = mercadorias;
        n.mercAvulsa = o.mercAvulsa;
        n.descontoItem = cab("VALORDESCONTOITEM").AsCurrency();
        g = ConfereDescontoNota(n, o.descontoValor, o.descontoPercentual, *mostrado, m_nota.perguntas);
    }
    // Without goods, or without services below, there is nothing to discount whatever the checks
    // answered. With both flags off no transaction is opened.
    if (mercadorias <= Currency()) g = false;
    if (gravados.valorServico <= Currency()) s = false;
    if (!g && !s) return r;

    r.gravado = grava(
        [&] {
            // Plain SQL on the service order, kept or undone together with the header's save.
            if (s)
                dmSYS->Executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET VALORDESCONTOSERVICO = ?, DESCPERCENTUALSERV = ? WHERE ID_MOVIMENTO = ?"),
                               {o.sDescontoValor.paraTextoSql(2), QString::number(o.sDescontoPercentual, 'f', 8), id});
            if (g) {
                cab("DESCONTOPERCENTUAL").SetValue(ArredondaDecimal(o.descontoPercentual, 6, Desempate::Par));
                cab("VALORDESCONTO").SetAsCurrency(o.descontoValor);
            }
            // Must follow the block above: here the ranges' total replaces the typed value and the
            // percentage is derived again from it, even when just the services changed.
            // `automatico` is false at this point, the other path having returned.
            if (RamoConsignado()) {
                const DescontoConsignacao faixas = CalculaDescontoConsignacao(id, automatico);
                cab("VALORDESCONTO").SetAsCurrency(ArredondaMoeda(faixas.total()));
                // The null text keeps the agreed percentage as stored, through the COALESCE of the
                // UPDATE.
                gravaAcessoriosConsignacao(id, faixas.vendaA.paraTextoSql(2), faixas.descA.paraTextoSql(2),
                                           QVariant(QMetaType(QMetaType::QString)));
                percentualDasFaixas(m_nota.cabecalho(), faixas.total(), mercadorias);
            }
        },
        quem);
    if (!r.gravado) {
        r.recusa = m_nota.recusa();
        return r;
    }
    // Spreading over the items comes after the commit, so a failure here leaves the note's
    // discount stored: `gravado` stays true beside a refusal, and callers need to look at both.
    if (g && PegaParametro(QStringLiteral("VE_GRAVA_DESC_INDIV")).Ligado() && !m_perguntas.revisaDescontos(id))
        r.recusa = {QStringLiteral("O desconto da nota não pôde ser distribuído entre os ítens:\ro restante do desconto "
                                   "é maior que o valor das mercadorias sem desconto próprio."),
                    true};
    return r;
}
