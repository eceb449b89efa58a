// Every way into the receivables browser asks the right the main window's "Contas > Receber"
// asks: the sale note's instalment panel ("Alterar"), "Faturar" on a customer in arrears (the
// credit check and "Detalhar Atraso") and the customer register's "Contas".
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "platform/ui/Componentes.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForCad.h"
#include "sales/RegrasVenda.h"
#include "sales/formVendaCadastro.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

struct AcessoContas : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int cli = a.cliente(QStringLiteral("MARIA DA SILVA"));
    int nota = 0;

    AcessoContas()
    {
        nota = a.nota(venda, cli, 30);
        a.item(nota, a.mercadoria(QStringLiteral("CANETA"), 3, 100), 10, 3);
        // Two instalments of the note, one of them 20 days late.
        a.conta(cli, nota, 15);
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTVENCIMENTO = CURRENT_DATE - 20, DTEMISSAO = CURRENT_DATE - 50 WHERE ID_CONTA = ?"),
                  {a.conta(cli, nota, 15)});
        a.criaPerfil(2, QStringLiteral("GERENCIA"));
        a.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("ger-9"), 2);
        a.defineDireito(1, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Faturar Nota"), 2);
        a.parametro(QStringLiteral("VE_VER_ATRASO_FATURA"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("VE_ACESSA_COND_FECH"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("VE_NOTACREDITO"), QStringLiteral("999"));   // no document type is a credit note
    }
    ~AcessoContas() override { dmENS->dspMovimentoSaidaTag = 0; }

    void naNota(std::function<void(Tela&)> passos)
    {
        dmENS->dspMovimentoSaidaTag = -nota;
        TformVendaCadastro janela(nullptr);
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        Dialogos::Modal(janela);
        dmENS->dspMovimentoSaidaTag = 0;
    }
    // The browser, when it opens, is closed at once; how many times it opened.
    int navegadores(int antes) const
    {
        return int(a.dialogos.janelas().mid(antes).count(QStringLiteral("formContaCadastro")));
    }
};

} // namespace

TEST_F(AcessoContas, TodoCaminhoPedeODireitoDeContasAReceber)
{
    struct Caminho {
        const char* nome;
        int aberturas;   // with the right
        std::function<void()> percorre;
    };
    const auto fecha = [this](int n) {
        for (int i = 0; i < n; ++i)
            a.dialogos.naJanela([](QDialog& d) {
                d.reject();
                return int(QDialog::Rejected);
            });
    };
    const Caminho caminhos[] = {
        {"Alterar das parcelas da nota", 1,
         [&] {
             naNota([&](Tela& t) {
                 fecha(1);
                 t.abreAba(QStringLiteral("2 - Dados Adicionais"));
                 t.abreAba(QStringLiteral("Parcelas"));
                 t.clica("sbGridAlteraParc");
                 t.tecla(Qt::Key_Escape);
             });
         }},
        {"Faturar: consulta de crédito e Detalhar Atraso", 2,
         [&] {
             naNota([&](Tela& t) {
                 fecha(2);
                 a.dialogos.digita(QStringLiteral("ger-9"));
                 a.dialogos.escolhe(2);   // "Cliente em Atraso!!!": "Detalhar Atraso"
                 t.clica("btnFaturar");
                 t.tecla(Qt::Key_Escape);
             });
         }},
        {"Contas do cadastro do cliente", 1,
         [&] {
             fecha(1);
             TformCliForCad cad;
             SetTag(&cad, 1);
             cad.SetTipoCliFor(QStringLiteral("C"));
             cad.SetTipoPessoa(QStringLiteral("F"));
             cad.SetIdCliFor(cli);
             cad.show();
             Tela(&cad).clica("btnContas");
         }},
    };
    for (const bool direito : {true, false}) {
        a.executa(QStringLiteral("DELETE FROM USR_ACESSO WHERE FORMULARIO = 'formPrincipal'"));
        if (!direito) a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Contas"), QStringLiteral("Receber"), 1);
        for (const Caminho& c : caminhos) {
            SCOPED_TRACE(std::string(c.nome) + (direito ? " com o direito" : " sem o direito"));
            const int antes = int(a.dialogos.janelas().size());
            try {
                c.percorre();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what() << "\n" << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
            }
            EXPECT_EQ(navegadores(antes), direito ? c.aberturas : 0);
            // Windows scripted for a browser that never opened are dropped.
            for (int i = 0; i < c.aberturas && !direito; ++i) {
                QDialog vazio;
                a.dialogos.modal(vazio);
            }
            EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
        }
    }
    // Nothing was invoiced along the way.
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).isNull());
}
