// The sale note window's totals row at work: a discount typed as a percentage is proposed as a
// value, a value passes the note's discount limit before it is kept, a surcharge is kept as typed.
#include "sales/formVendaCadastro.h"
#include "sales/formVendaTotais.h"

#include "platform/core/Abort.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Dialogos.h"
#include "sales/RegrasVenda.h"
#include "stock/dmENS.h"

#include <QLineEdit>

namespace {

Campo& cab(const char* nome) { return dmENS->cdsMovimentoSaida->FieldByName(QLatin1String(nome)); }

} // namespace

// Entering a discount box keeps what it held: its exit tests only a changed discount.
void TformVendaCadastro::descontoEntrou(QLineEdit* caixa)
{
    // Back in a box whose value was refused: the refused value is still the one to test.
    if (caixa->isModified() || (caixa == pnTotais->dbeDesconto && m_descontoDerivado)) return;
    if (caixa == pnTotais->dbeDescPerc && m_descontoDerivado) {
        // A value proposed from a percentage and not confirmed is dropped: both boxes show the note's.
        pnTotais->mostraDesconto(cab("DESCONTOPERCENTUAL").AsFloat(), cab("VALORDESCONTO").AsCurrency());
        m_descontoDerivado = false;
    }
    if (caixa == pnTotais->dbeDescPerc) {
        m_percentualAnterior = 0;
        LeNumeroDigitado(caixa->text(), m_percentualAnterior);
    } else {
        m_descontoAnterior = Currency();
        LeValorDigitado(caixa->text(), m_descontoAnterior);
    }
}

// Leaving the percentage: a changed percentage gives the discount's value, which is put in its box
// to be confirmed there (its exit runs the limit test); nothing is stored before that.
void TformVendaCadastro::descontoPercentualSaiu()
{
    if (!editando() || !pnTotais->dbeDescPerc->isModified()) return;
    double p = 0;
    if (!LeNumeroDigitado(pnTotais->dbeDescPerc->text(), p) || p < 0 || p > 100) {
        Dialogos::MostraAviso(QStringLiteral("Percentual inválido!"));
        pnTotais->dbeDescPerc->setFocus();
        Abort();
    }
    pnTotais->dbeDescPerc->setModified(false);
    if (std::abs(p - m_percentualAnterior) < 1e-9) return;
    pnTotais->propoeDesconto(DescontoDoPercentual(cab("VALORMERCADORIAS").AsCurrency(), m_nota.mercAvulsa(), p));
    m_descontoDerivado = true;
    pnTotais->dbeDesconto->setFocus();
}

// Leaving the value: a new discount passes the note's discount limit first; refused, it stays in
// its box (and the save asks for it to be confirmed) with the note as it was.
void TformVendaCadastro::descontoValorSaiu()
{
    if (!editando() || (!pnTotais->dbeDesconto->isModified() && !m_descontoDerivado)) return;
    Currency v;
    if (!LeValorDigitado(pnTotais->dbeDesconto->text(), v) || v < Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Valor inválido!"));
        pnTotais->dbeDesconto->setFocus();
        Abort();
    }
    // The discount applies to the registered goods only, and never beyond them.
    if (v > Currency() && v.arredondado(2) > cab("VALORMERCADORIAS").AsCurrency() - m_nota.mercAvulsa()) {
        Dialogos::MostraAviso(QStringLiteral("O desconto não pode ser maior que o valor das mercadorias!"));
        pnTotais->dbeDesconto->setFocus();
        Abort();
    }
    // A value that differs from the one the box held by less than half a cent is not a new discount.
    const Currency meioCentavo = Currency::deRaw(50), diferenca = v - m_descontoAnterior;
    if (v > Currency() && (m_descontoDerivado || diferenca >= meioCentavo || diferenca <= -meioCentavo)) {
        FigurasDescontoNota n;
        n.idMovimento = m_nota.idMovimento();
        n.codTipoNota = int(cab("CODTIPONOTA").AsInteger());
        n.valorMercadorias = cab("VALORMERCADORIAS").AsCurrency();
        n.mercAvulsa = m_nota.mercAvulsa();
        n.descontoItem = cab("VALORDESCONTOITEM").AsCurrency();
        double percentual = PercentualDoDesconto(n.valorMercadorias, n.mercAvulsa, v);
        if (!ConfereDescontoNota(n, v, percentual, percentual, m_nota.perguntas)) {
            pnTotais->dbeDesconto->setFocus();
            Abort();
        }
    }
    pnTotais->dbeDesconto->setModified(false);
    m_descontoDerivado = false;
    m_nota.DescontoValorDigitado(v);
    MostraCabecalho();
}

void TformVendaCadastro::acrescimoSaiu()
{
    if (!editando() || !pnTotais->dbeAcrescimo->isModified()) return;
    Currency v;
    if (!LeValorDigitado(pnTotais->dbeAcrescimo->text(), v) || v < Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Valor inválido!"));
        pnTotais->dbeAcrescimo->setFocus();
        Abort();
    }
    pnTotais->dbeAcrescimo->setModified(false);
    cab("VALORACRESCIMO").SetAsCurrency(v);
    AjustaTotaisNota(*dmENS->cdsMovimentoSaida, m_nota.prestacaoServico(), dmENS->cdsOrdemServico);
    MostraCabecalho();
}
