/*
 * Invoices a stored sale note in two stages: it settles checks and questions one by one, then
 * hands the answers as one record to GravaFaturamento. The order matters, because each step uses
 * what the earlier ones fixed: the note's kind decides whether instalments are due, the discount
 * decides the value, and the value decides whether stored instalments still fit. Changes to the
 * header on the way (closing kind, totals, discount) are stored at once through
 * GravaCabecalhoNota, ahead of the final write. The employee is held in the session while the
 * command runs.
 */
#include "sales/ComandoFaturamento.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "finance/dmCNT.h"
#include "platform/core/Abort.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "sales/DescontoVenda.h"
#include "sales/NotaVenda.h"
#include "sales/RegrasVenda.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Who invoices is kept for the writes of the command only.
struct FuncionarioDaBaixa {
    // Works through its destructor, so the employee goes back to 0 on an early return and when an
    // exception passes through as well.
    ~FuncionarioDaBaixa() { sessao().FuncionarioBaixa = 0; }
};

} // namespace

TipoNotaFaturamento TipoNotaDoFaturamento(int codTipoNota)
{
    // Both flags start false, so a kind that is not found makes no instalments. Only "S" turns a
    // flag on; NULL or any other letter leaves it off.
    TipoNotaFaturamento t;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT GERAPARCELA, BAIXASALDO FROM GER_TIPONOTA WHERE CODTIPONOTA = ?"), {codTipoNota});
    if (q.next()) {
        t.geraParcela = q.value(0).toString().trimmed() == QStringLiteral("S");
        t.baixaSaldo = q.value(1).toString().trimmed() == QStringLiteral("S");
    }
    return t;
}

CondicaoFaturamento CondicaoDoFaturamento(int codCondicao)
{
    // A condition that is not found, or NULL figures, give 0 instalments; executa() then skips the
    // customer check and the instalment form.
    CondicaoFaturamento c;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PARCELAS, ENTRADA FROM GER_CONDICAOPAGAMENTO WHERE CODCONDICAOPAGAMENTO = ?"),
                                 {codCondicao});
    if (q.next()) {
        c.parcelas = q.value(0).toInt();
        c.entrada = q.value(1).toInt();
    }
    return c;
}

void GravaCabecalhoNota(DataSet& c)
{
    // The edited record has to be posted before the pending updates are sent. A count of errors
    // above 0 ends the command here, so the callers do not go on with a header the database
    // refused.
    if (c.emEdicao()) c.Post();
    if (c.ApplyUpdates(0) > 0) Abort();
}

Campo& FaturamentoNota::cab(const char* nome) const { return m_nota.cabecalho().FieldByName(QLatin1String(nome)); }

FaturamentoNota::FaturamentoNota(NotaVenda& nota, PerguntasFaturamento& perguntas, const QString& tiposDevolucao)
    : m_nota(nota), m_perguntas(perguntas), m_tiposDevolucao(tiposDevolucao)
{
}

// The discount of an invoicing: the consignment ranges applied (VE_DESCONTO_AUTO in a consignment
// business), or asked in the discount box (VE_PEDIR_DESCONTO); the header stored. False when the
// box is cancelled.
bool FaturamentoNota::desconto(bool servico)
{
    const int id = m_nota.idMovimento();
    DataSet* c = &m_nota.cabecalho();
    const bool automatico = PegaParametro(QStringLiteral("VE_DESCONTO_AUTO")).Ligado();
    // The two ways exclude each other. With VE_DESCONTO_AUTO on outside a consignment business
    // neither runs: the note keeps its discount and the invoicing goes on.
    if (automatico && RamoConsignado()) {
        c->Edit();
        if (DescontoAutomatico(int(cab("CODTIPONOTA").AsInteger())))
            cab("VALORDESCONTO").SetAsCurrency(ArredondaMoeda(CalculaDescontoConsignacao(id, true).total()));
        // Cleared first, so that a note without discount or without goods does not keep an old
        // percentage. It is derived from the value just set, or from the value already on the note
        // when its kind takes no automatic discount.
        cab("DESCONTOPERCENTUAL").SetValue(0);
        const Currency desconto = cab("VALORDESCONTO").AsCurrency(), mercadorias = cab("VALORMERCADORIAS").AsCurrency();
        if (desconto > Currency() && mercadorias > Currency()) cab("DESCONTOPERCENTUAL").SetValue(PercentualDaNota(desconto, mercadorias));
        // The totals come after the discount fields and before the header is stored, so that
        // discount and totals reach the database together.
        AjustaTotaisNota(*c, servico, &m_nota.ordemServico());
        GravaCabecalhoNota(*c);
    } else if (!automatico && PegaParametro(QStringLiteral("VE_PEDIR_DESCONTO")).Ligado()) {
        const std::optional<double> percentual = m_perguntas.descontoPercentual(servico);
        // The box is answered before Edit(), so a cancel does not put the header in edit.
        if (!percentual) return false;
        c->Edit();
        cab("DESCONTOPERCENTUAL").SetValue(*percentual);
        cab("VALORDESCONTO").SetAsCurrency(DescontoDoPercentual(cab("VALORMERCADORIAS").AsCurrency(), m_nota.mercAvulsa(), *percentual));
        AjustaTotaisNota(*c, servico, &m_nota.ordemServico());
        GravaCabecalhoNota(*c);
    }
    return true;
}

ResultadoComandoFaturamento FaturamentoNota::executa()
{
    ResultadoComandoFaturamento r;
    const int id = m_nota.idMovimento();
    DataSet* c = &m_nota.cabecalho();
    // Declared ahead of the first return, so that every way out of the method passes through its
    // destructor.
    const FuncionarioDaBaixa baixa;
    if (!m_perguntas.creditoDoCliente()) return r;
    // With VE_ACESSA_COND_FECH off, the payment form and the customer must already be on the note;
    // with it on, neither is demanded at this point.
    if (!PegaParametro(QStringLiteral("VE_ACESSA_COND_FECH")).Ligado()) {
        if (cab("CODFORMAPAGAMENTO").AsInteger() <= 0) {
            m_perguntas.aviso(QStringLiteral("Informe uma espécie"));
            return r;
        }
        if (!m_perguntas.clienteMostrado()) {
            m_perguntas.aviso(QStringLiteral("Informe um Cliente"));
            return r;
        }
    }
    const int funcionario = m_perguntas.funcionario();
    if (funcionario <= 0) return r;
    // Set only after the right was granted, and before the first header write of the command.
    sessao().FuncionarioBaixa = funcionario;

    const int cliente = int(cab("ID_CLIFOR").AsInteger());
    if (PegaParametro(QStringLiteral("VE_VER_ATRASO_FATURA")).Ligado() && cliente > 0 && PegaMaiorAtraso(cliente) >= 1 &&
        !m_perguntas.faturaEmAtraso(cliente))
        return r;
    // A consignment note with value is invoiced as the closing kind of consignments.
    if (!PegaParametro(QStringLiteral("VE_FAT_CONSIGNADA")).Ligado() &&
        PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Igual(int(cab("CODTIPONOTA").AsInteger())) &&
        !cab("VALORNOTA").AsCurrency().isZero()) {
        c->Edit();
        cab("CODTIPONOTA").SetValue(PegaParametro(QStringLiteral("VE_NOTA_FECHACOND")).Inteiro(0));
        GravaCabecalhoNota(*c);
    }
    if (!cab("DTFECHAMENTO").IsNull()) {
        m_perguntas.aviso(QStringLiteral("Nota já encerrada!"));
        return r;
    }
    // Read after the change to the closing kind above, so the flags belong to the kind the note is
    // invoiced as.
    const TipoNotaFaturamento tipo = TipoNotaDoFaturamento(int(cab("CODTIPONOTA").AsInteger()));
    const CondicaoFaturamento cond = CondicaoDoFaturamento(int(cab("CODCONDICAOPAGAMENTO").AsInteger()));
    int clienteCheque = 0, clienteCartao = 0;
    if (tipo.geraParcela && cond.parcelas > 0) {
        if (!PegaParametro(QStringLiteral("VE_FECHAR_ZERADA")).Ligado() && cab("VALORNOTA").AsCurrency().isZero()) {
            // Only the exchange and return kinds close without value (the kind's code among theirs).
            const QStringList devolucao = m_tiposDevolucao.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
            const QString codigo = QString::number(cab("CODTIPONOTA").AsInteger());
            // Codes are compared whole: with "7,12" the list is 7 and 12, so kind 12 passes and
            // kind 1 does not. With a single code the text itself is compared, trimmed.
            const bool listada = devolucao.size() > 1 ? devolucao.contains(codigo) : m_tiposDevolucao.trimmed() == codigo;
            if (!listada) {
                m_perguntas.aviso(QStringLiteral("Nota não possui valor!\r\rSomente notas com Tipo de Lançamento \"Troca/Devolução\"\r"
                                                 "podem ser fechadas sem valor!"));
                return r;
            }
        }
        // Fills both customers by reference; they stay 0 when this step is skipped, and go to the
        // instalment form further down.
        if (!m_perguntas.clienteDasParcelas(clienteCheque, clienteCartao)) return r;
    }

    // The totals are brought up to date and stored before anything else is asked.
    QDate dataFaturamento = DataServidor();
    m_nota.RecalculaTotais();
    // The recalculation may leave the header in edit; when it does not, there is nothing to store.
    if (c->emEdicao()) GravaCabecalhoNota(*c);
    const bool servico = m_nota.prestacaoServico();
    if (!desconto(servico)) return r;
    m_perguntas.notaMudou();
    if (PegaParametro(QStringLiteral("VE_PEDIR_DT_FATURAR")).Ligado() && m_nota.modoVenda()) {
        const std::optional<QDate> data = m_perguntas.dataFaturamento();
        // An invalid date counts as a cancel. Without the question the server's date stands.
        if (!data || !data->isValid()) return r;
        dataFaturamento = *data;
    }
    // Where discounts are given through "Desconto" only, the lines' own discounts are not reviewed.
    if (!PegaParametro(QStringLiteral("VE_EXIBIR_DESCONTO")).Ligado() && PegaParametro(QStringLiteral("VE_GRAVA_DESC_INDIV")).Ligado())
        m_perguntas.revisaDescontos(id);
    if (!m_perguntas.confirma(QStringLiteral("Confirma faturamento da Nota?"))) return r;
    // A note already linked to an invoice is not offered the invoice-issue queue.
    const bool emitirNF = PegaParametro(QStringLiteral("VE_FATURAR_FECHA")).Ligado() &&
                          !dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO_OS = ?"), {id}).next() &&
                          !NotaNaFilaFaturamento(id) && m_perguntas.emitirNF();
    // Taken after the totals and the discount are settled, because the instalment comparison and
    // the final write both rely on it.
    const Currency valorNota = cab("VALORNOTA").AsCurrency();
    bool ajustaParcelas = false;
    if (m_nota.modoVenda()) {
        Currency soma;
        const QList<ParcelaFaturada> parcelas = ParcelasNota(id);
        for (const ParcelaFaturada& p : parcelas) soma += p.valor;
        // Compares the rounded sum with the note's value without its sign. Three instalments of
        // 33.33 make 99.99 against 100.00 and are adjusted; 150.00 against a note of -150.00 fits.
        // An empty list is not an adjustment: that note is handled by the plan below.
        ajustaParcelas = !parcelas.isEmpty() && ArredondaMoeda(soma) != ArredondaMoeda(valorNota < Currency() ? -valorNota : valorNota);
        if (ajustaParcelas) m_perguntas.mensagem(QStringLiteral("Os valores das parcelas serão ajustados devido\rà mudança nos valores da Nota!"));
    }

    // The instalments of a note without them are asked now, before anything is written.
    std::optional<PlanoParcelas> plano;
    if (m_nota.modoVenda() && !ajustaParcelas && ParcelasNota(id).isEmpty() && tipo.geraParcela && cond.parcelas > 0 && !valorNota.isZero()) {
        plano = m_perguntas.parcelas(dataFaturamento, clienteCheque, clienteCartao);
        // The instalment form was cancelled: the note stays open and nothing is written.
        if (!plano) return r;
    }

    // Assigns only the base part of the result; diversasFormas belongs to the derived type and is
    // set afterwards.
    static_cast<ResultadoFaturamento&>(r) = GravaFaturamento({.idMovimento = id,
                                                              .data = dataFaturamento,
                                                              .idFuncionario = funcionario,
                                                              .servico = servico,
                                                              .idCliFor = cliente,
                                                              .valorNota = valorNota,
                                                              .ajustaParcelas = ajustaParcelas,
                                                              .parcelas = plano,
                                                              .emitirNF = emitirNF});
    // The plan is tested before it is read, since it stays empty when no instalments were asked
    // for.
    r.diversasFormas = r.faturada && plano && plano->diversasFormas;
    return r;
}
