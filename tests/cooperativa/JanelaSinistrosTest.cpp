// The claims register as the menu opens it: a claim typed in three instalments, one apportioned
// from the register, its detail, a claim invoice with its payables asked of the instalment window
// ("IDNF:"), and the simulation of the chosen rows with its receivable ("IDSI:").
#include "finance/formContaInclui.h"
#include "platform/report/SaidaGravada.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/Simulacao.h"
#include "verticals/cooperative/Sinistros.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// What a handler reads off the instalment window. The values are copied out so that the checks at
// the end can run after that window and the script that opened it have finished.
struct ContaPedida {
    QString tipo, origem, documento;
    int cliente = 0;
    Currency valor;
};

// Makes a handler to queue with naJanela. It keeps a reference to c, so c has to outlive the
// window it is queued for; nota and simulacao are therefore declared in the test body and not
// inside the scripts.
std::function<int(QDialog&)> pedeConta(ContaPedida& c)
{
    return [&c](QDialog& d) {
        // The cast is not checked at run time, so the handler must be queued right before the step
        // that opens a TformContaInclui and not before any other dialog.
        auto& conta = static_cast<TformContaInclui&>(d);
        c = ContaPedida{conta.GetTipoConta(), conta.Origem, conta.Documento, conta.IdCliFor, conta.ValorNota};
        // 0 is the value of QDialog::Rejected; the handler presses nothing in the window and just
        // reads how it was filled in.
        return 0;
    };
}

} // namespace

TEST(JanelaSinistros, CadastroRateioDetalheNotaESimulacao)
{
    Associacao coop;
    const int oficina = coop.a.cliente(QStringLiteral("OFICINA CENTRAL"), QStringLiteral("F"));
    SaidaGravada saida;
    PrincipalTeste principal(coop.a);
    auto& d = coop.a.dialogos;
    ContaPedida nota, simulacao;
    // Scripts are queued before the click that opens their window. This outermost one waits for
    // the menu call near the end, and the inner ones are queued inside it in the same way.
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.janela()->windowTitle(), QStringLiteral("Consulta de Sinistros"));
        j.clica(QStringLiteral("btnNovo"));
        EXPECT_TRUE(j.visivel(QStringLiteral("gbOcorrencia")));
        j.digita(QStringLiteral("edtValor"), QStringLiteral("1000,00"));
        // Confirmed without a member on purpose. The refusal must leave the form open with its
        // amount, because 1000,00 is not typed again before the second confirmation.
        j.clica(QStringLiteral("btnConfirmar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Nome do cliente inválido!"));
        j.escolhe(QStringLiteral("cbCliente"), QStringLiteral("ANA ASSOCIADA"));
        j.escolhe(QStringLiteral("cbVeiculo"), QStringLiteral("AAA1111"));
        j.widget<QSpinBox>(QStringLiteral("spParcelas"))->setValue(3);
        j.widget<QDateEdit>(QStringLiteral("dtOcorrencia"))->setDate(QDate(2024, 6, 1));
        j.widget<QDateEdit>(QStringLiteral("dtVencimento"))->setDate(QDate(2024, 7, 10));
        j.clica(QStringLiteral("btnConfirmar"));
        EXPECT_FALSE(j.visivel(QStringLiteral("gbOcorrencia")));
        // 1000,00 / 3 is 333,33 with a cent left over, and the last instalment takes it: 333,33 +
        // 333,33 + 333,34 = 1000,00.
        EXPECT_EQ(j.coluna(QStringLiteral("grdSinistros"), QStringLiteral("Vlr.Parcela")),
                  (QStringList{QStringLiteral("333,33"), QStringLiteral("333,33"), QStringLiteral("333,34")}));
        EXPECT_EQ(j.coluna(QStringLiteral("grdSinistros"), QStringLiteral("Situação")), QStringList(3, QStringLiteral("SEM RATEIO")));

        // The first instalment apportioned from the register (rule 2: A1, B1, B2).
        j.clicaCelula(QStringLiteral("grdSinistros"), 0, QStringLiteral("Número"));
        // The detail is asked for before the apportioning to meet the refusal; the same button is
        // pressed again once row 0 has shares to show.
        j.clica(QStringLiteral("btnDetalhamento"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Lançamento ainda não possui detalhamento!"));
        d.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_EQ(r.texto(QStringLiteral("edtNumero")), QStringLiteral("000001"));
            EXPECT_FALSE(r.habilitado(QStringLiteral("edtValorParcela")));
            r.escolhe(QStringLiteral("cbVerificacao"), QStringLiteral("Calcular p/veículos ativos na dt.atual independente dt.acidente"));
            r.clica(QStringLiteral("btnGravar"));
            EXPECT_EQ(r.texto(QStringLiteral("lblStatus")), QStringLiteral("Processamento efetuado com sucesso!"));
            r.clica(QStringLiteral("btnFechar"));
        }));
        j.clica(QStringLiteral("btnRateio"));
        EXPECT_EQ(j.celula(QStringLiteral("grdSinistros"), 0, QStringLiteral("Situação")), QStringLiteral("ATIVO"));
        // 333,33 over the three quotas of A1, B1 and B2 gives 111,11 a quota. ANA has one of them
        // and BRUNO two, hence 111,11 and 222,22 in the detail below.
        EXPECT_EQ(j.celula(QStringLiteral("grdSinistros"), 0, QStringLiteral("Vlr.por Cota")), QStringLiteral("111,11"));
        // Row 0 is still the chosen one but has left "SEM RATEIO", so an edit is now refused; its
        // shares were computed from the amount as it stood.
        j.clica(QStringLiteral("btnAlterar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Somente para situação \"SEM RATEIO\"!"));
        j.clica(QStringLiteral("btnDetalhamento"));
        EXPECT_TRUE(j.visivel(QStringLiteral("gbDetalhe")));
        EXPECT_EQ(j.coluna(QStringLiteral("grdMembros"), QStringLiteral("Valor")), (QStringList{QStringLiteral("111,11"), QStringLiteral("222,22")}));
        // Two members are listed but one plate is shown: the vehicle grid holds ANA's vehicle, the
        // member of the first row, and not those of the whole claim.
        EXPECT_EQ(j.coluna(QStringLiteral("grdVeiculos"), QStringLiteral("Placa")), QStringList{QStringLiteral("AAA1111")});
        j.clica(QStringLiteral("btnFechaDetalhe"));

        // An invoice of the claim and its payables.
        d.naJanela(Tela::roteiro([&](Tela& notas) {
            d.naJanela(Tela::roteiro([&](Tela& nf) {
                nf.escolhe(QStringLiteral("cbFornecedor"), QStringLiteral("OFICINA CENTRAL"));
                // Typed in lower case and expected back as "A-77" in the list of invoices.
                nf.digita(QStringLiteral("edtNumero"), QStringLiteral("a-77"));
                nf.digita(QStringLiteral("edtValor"), QStringLiteral("500,00"));
                // The answer and the handler for the payables must both be waiting before
                // btnSalvar is pressed, since the save asks its question and opens the instalment
                // window within that one click.
                d.responde(Dialogos::Resposta::Sim);
                d.naJanela(pedeConta(nota));
                nf.clica(QStringLiteral("btnSalvar"));
            }));
            notas.clica(QStringLiteral("btnNovo"));
            EXPECT_EQ(notas.coluna(QStringLiteral("grdNotas"), QStringLiteral("Nº NF")), QStringList{QStringLiteral("A-77")});
            EXPECT_EQ(notas.texto(QStringLiteral("lblTotal")), QStringLiteral("Total: 500,00"));
            notas.clica(QStringLiteral("btnFechar"));
        }));
        j.clica(QStringLiteral("btnNF"));

        // The three rows simulated for BRUNO, by plate, saved with a receivable.
        j.widget<QTableWidget>(QStringLiteral("grdSinistros"))->clearSelection();
        // The clicks above left row 0 selected, so the selection is cleared first to reach the
        // refusal for an empty choice.
        j.clica(QStringLiteral("btnSimular"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Selecione os sinistros!"));
        j.widget<QTableWidget>(QStringLiteral("grdSinistros"))->selectAll();
        d.naJanela(Tela::roteiro([&](Tela& s) {
            s.clica(QStringLiteral("btnFiltrar"));
            EXPECT_EQ(d.textos().last(), QStringLiteral("Selecione o Cliente!"));
            s.escolhe(QStringLiteral("cbCliente"), QStringLiteral("BRUNO ASSOCIADO"));
            d.responde(Dialogos::Resposta::Sim);   // by plate
            s.clica(QStringLiteral("btnFiltrar"));
            // Three rows over 4 quotas on 01/06/2024 (C1 left later): 83,33, 83,33 and 83,34 a quota, two plates each.
            EXPECT_EQ(s.linhas(QStringLiteral("grdResultado")), 6);
            // BRUNO has two of the four quotas: 2 × (83,33 + 83,33 + 83,34) = 500,00. The same
            // amount is expected in the saved simulation and in the receivable.
            EXPECT_EQ(s.texto(QStringLiteral("lblTotal")), QStringLiteral("Total Geral: R$ 500,00"));
            s.clica(QStringLiteral("btnImprimir"));
            // ASSERT and not EXPECT, because back() on an empty list is undefined. In a lambda it
            // leaves just this script, not the whole test.
            ASSERT_EQ(saida.previas.size(), 1u);
            EXPECT_FALSE(saida.previas.back().paginas.front().acha(QStringLiteral("Rateios Pendentes")).empty());
            EXPECT_FALSE(saida.previas.back().paginas.front().acha(QStringLiteral("Veículo:")).empty());
            // Answers are used in the order queued: No goes to the first question raised by the
            // save and Yes to the second, after which the receivable is asked for.
            d.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Sim);
            d.naJanela(pedeConta(simulacao));
            s.clica(QStringLiteral("btnGravar"));
            s.clica(QStringLiteral("btnLocalizar"));
            EXPECT_EQ(s.coluna(QStringLiteral("grdSimulacoes"), QStringLiteral("Valor Simulado")), QStringList{QStringLiteral("500,00")});
            s.clica(QStringLiteral("btnFechar"));
        }));
        j.clica(QStringLiteral("btnSimular"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Sinistro"), QStringLiteral("Cadastro")});
    // A queued answer left over would mean that a question expected above was not asked.
    EXPECT_EQ(d.respostasPendentes(), 0);
    // The query has no filter because the script saves a single invoice. Its generated id is
    // needed to rebuild the origin key that ties the payables to that invoice.
    const int idNota = coop.a.valor(QStringLiteral("SELECT ID_SINISTRO_NF FROM COP_SINISTRO_NF")).toInt();
    EXPECT_EQ(nota.tipo, QStringLiteral("P"));
    EXPECT_EQ(nota.origem, Cooperativa::OrigemNotaSinistro(idNota));
    EXPECT_EQ(nota.cliente, oficina);
    EXPECT_EQ(nota.valor, Currency(500));
    const int idSimula = coop.a.valor(QStringLiteral("SELECT MAX(ID_SIMULA) FROM COP_SINISTRO_SIMULA")).toInt();
    // The invoice asked for a payable ("P") to the workshop, while the simulation asks for a
    // receivable ("R") from the member it was made for.
    EXPECT_EQ(simulacao.tipo, QStringLiteral("R"));
    EXPECT_EQ(simulacao.origem, Cooperativa::OrigemSimulacao(idSimula));
    EXPECT_EQ(simulacao.cliente, coop.bruno);
    EXPECT_EQ(simulacao.valor, Currency(500));
}
