// The day's purchase: the supplier, the purchase order, its receipt into an incoming note, the
// note closed and the stock moved.
#include "stock/formEstoqueReprocessaSaldo.h"
#include "tests/jornada/PrimeiroDia.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Tela.h"

#include <QDate>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The window, its focus and the last windows and messages, for a failure's report.
std::string estado(PrimeiroDia& a, Tela& t)
{
    // Keeps the last five entries of each list. With fewer than five the start index is negative
    // (three entries give -2) and Qt's mid then returns the whole list, so a failure early in the
    // day still reports. The text is built only when a check fails, because gtest evaluates what
    // is streamed into it only then.
    return (t.janela()->objectName() + QStringLiteral(" [") + t.focado() + QStringLiteral("] ") + a.dialogos.janelas().mid(a.dialogos.janelas().size() - 5).join(QLatin1Char(',')) +
            QStringLiteral(" >> ") + a.dialogos.textos().mid(a.dialogos.textos().size() - 5).join(QStringLiteral(" // ")))
        .toStdString();
}

} // namespace

// Each part feeds the next: the order needs the supplier, the city and code settings and the "30
// DIAS" condition; the invoice comes from the order's receipt, and the balance from closing that
// invoice. The steps also rest on rows from earlier in the day: the coffee with its barcode, the
// district and the 5 packs already sold.
void compra(PrimeiroDia& a, PrincipalTeste& p)
{
    // The supplier, a company: its CNPJ typed with the punctuation of the invoice it sends.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        // A window's script is handed over before the click or key that opens the window, and runs
        // inside that call. The nesting of the lambdas therefore follows the nesting of the
        // windows, and the trigger stands after its script.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.escolhe(QStringLiteral("Pessoa"), QStringLiteral("Jurídica"));
            cad.digita(QStringLiteral("dbeNome"), QStringLiteral("TORREFAÇÃO PAULISTA LTDA"));
            cad.digita(QStringLiteral("dbeCNPJ"), QStringLiteral("11.444.777/0001-61"));
            // Moves the focus off the CNPJ, so that field's edit has ended before the address
            // window opens over the form.
            cad.foca(QStringLiteral("dbeNome"));
            // Its address in the city, the district already in the register.
            a.dialogos.naJanela(Tela::roteiro([&](Tela& e) {
                e.digita(QStringLiteral("dbeLogradouro"), QStringLiteral("AVENIDA DO CAFÉ"));
                e.digita(QStringLiteral("Número"), QStringLiteral("900"));
                e.digita(QStringLiteral("CEP"), QStringLiteral("01310-300"));
                e.escolhe(QStringLiteral("dblCidade"), QStringLiteral("SÃO PAULO - SP"));
                e.escolhe(QStringLiteral("dblBairro"), QStringLiteral("BELA VISTA"));
                e.clica(QStringLiteral("Salvar"));
            }));
            cad.clica(QStringLiteral("btnIncluiEndereco"));
            cad.clica(QStringLiteral("btnSalvar"));
            // A disabled save button is the sign that the record was stored and is no longer being
            // edited.
            EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar"))) << estado(a, cad);
            EXPECT_EQ(cad.texto(QStringLiteral("dbeCNPJ")), QStringLiteral("11.444.777/0001-61"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        busca.clica(QStringLiteral("btnNovo"));
        busca.tecla(Qt::Key_Escape);
    }));
    p.tecla(Qt::Key_F8);
    // The window shows the punctuation but the table holds only the 14 digits; TRIM drops any
    // padding of the column before the comparison.
    EXPECT_EQ(valorSql(a.banco.db(), QStringLiteral("SELECT TRIM(J.CNPJ) FROM CLF_PESSOAJURIDICA J JOIN CLF_CLIFOR C ON C.ID_CLIFOR = J.ID_CLIFOR "
                                                     "WHERE C.NOME = 'TORREFAÇÃO PAULISTA LTDA'"))
                  .toString(),
              QStringLiteral("11444777000161"));

    // The company's city (its state tells in-state purchases from the others), read in the city
    // register; the purchases name the goods by their barcode too.
    QString cidade;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        const QStringList nomes = t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Nome"));
        const QStringList ufs = t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("UF"));
        // Name and state must both match, so a city of the same name elsewhere is not taken. The
        // first match ends the loop; without one `cidade` stays empty and the assertion after the
        // menu call stops the purchase.
        for (int i = 0; i < nomes.size() && cidade.isEmpty(); ++i)
            if (nomes[i] == QStringLiteral("SÃO PAULO") && ufs.value(i) == QStringLiteral("SP"))
                cidade = t.celula(QStringLiteral("dbgCadastro"), i, QStringLiteral("Código"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Logradouro"), QStringLiteral("Cadastro de Cidades")});
    ASSERT_FALSE(cidade.isEmpty());
    // Saved before the order is opened, since the order's item is entered by barcode.
    parametros(a, p, {{QStringLiteral("CF_CIDADE_PADRAO"), cidade}, {QStringLiteral("ES_CODIGO_PREFERIDO"), QStringLiteral("2")}});
    // The order: 20 packs of the coffee at 12,50.
    // The supplier's terms: 30 days, a purchase condition.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Novo"));
        // Typed in small letters but listed in capitals: the order further down picks the
        // condition as "30 DIAS", so the two spellings are not interchangeable.
        t.digita(QStringLiteral("dbeNome"), QStringLiteral("30 dias"));
        t.tecla(Qt::Key_Tab);
        t.digita(QStringLiteral("dbeParcelas"), QStringLiteral("1"));
        t.tecla(Qt::Key_Tab);
        t.digita(QStringLiteral("dbeIntervalo"), QStringLiteral("30"));
        t.tecla(Qt::Key_Tab);
        t.marca(QStringLiteral("rbTipoCompra"), true);
        t.clica(QStringLiteral("Salvar"));
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgCondicao"), QStringLiteral("Condição de Pagamento")).contains(QStringLiteral("30 DIAS")))
            << estado(a, t);
        t.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Condições de Pagamento")});
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.digita(QStringLiteral("edtFornecedor"), QStringLiteral("TORREFAÇÃO"));
            // Leaving the supplier field is what completes the name: "TORREFAÇÃO" becomes
            // "TORREFAÇÃO PAULISTA LTDA".
            t.foca(QStringLiteral("dbeVendedor"));
            EXPECT_EQ(t.texto(QStringLiteral("edtFornecedor")), QStringLiteral("TORREFAÇÃO PAULISTA LTDA")) << estado(a, t);
            t.escolhe(QStringLiteral("dblCondicao"), QStringLiteral("30 DIAS"));
            t.escolhe(QStringLiteral("dblForma"), QStringLiteral("DINHEIRO"));
            // Adding the item asks for the password, as do both saves below; each request needs
            // its own answer, prepared before the click.
            a.senhaDoDono();
            t.clica(QStringLiteral("sbGridInsereProd"));
            // A failed ASSERT inside a script leaves only that script, not the whole step.
            ASSERT_TRUE(t.visivel(QStringLiteral("pnlItem"))) << estado(a, t);
            t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891234567895"));
            // The description is filled in from the barcode once the code field loses the focus.
            t.foca(QStringLiteral("edtDescricao"));
            EXPECT_EQ(t.texto(QStringLiteral("edtDescricao")), QStringLiteral("Café Torrado 500g")) << estado(a, t);
            t.digita(QStringLiteral("dbeQuantidade"), QStringLiteral("20"));
            t.digita(QStringLiteral("dbeValor"), QStringLiteral("12,5"));
            t.clica(QStringLiteral("btnSalvarProd"));
            EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Mercadoria")), QStringList{QStringLiteral("Café Torrado 500g")}) << estado(a, t);
            {
                // The name is read whole: its column is as wide as a long product name.
                auto* itens = t.widget<QTableView>(QStringLiteral("dbgItens"));
                // Measured in the grid's own font, with a name longer than the day's product, so
                // the check holds whatever font the machine uses.
                const int coluna = int(t.titulos(QStringLiteral("dbgItens")).indexOf(QStringLiteral("Mercadoria")));
                EXPECT_GE(itens->columnWidth(coluna), itens->fontMetrics().horizontalAdvance(QStringLiteral("Café Torrado e Moído Extra Forte 500g")));
            }
            // 20 x 12,50 = 250,00.
            EXPECT_EQ(t.texto(QStringLiteral("dbeTotal")), QStringLiteral("250,00"));
            a.senhaDoDono();
            // The question comes at both saves of the order, so it is answered twice here and
            // listed twice among the expected messages.
            a.dialogos.responde(Dialogos::Resposta::Nao);   // "Gerar Parcelas para previsão de pagamento?"
            t.clica(QStringLiteral("btnSalvar"));
            // The 20 arrived: the received quantity, then the status "Atendido" receives the order
            // into the supplier's invoice.
            t.clica(QStringLiteral("btnAlterar"));
            t.clica(QStringLiteral("sbGridBaixa"));
            // The received quantity opens already filled with the 20 ordered, so confirming it
            // without typing receives the order in full.
            EXPECT_EQ(t.texto(QStringLiteral("dbeAtendida")), QStringLiteral("20,00")) << estado(a, t);
            t.clica(QStringLiteral("btnConfirmaAtendida"));
            a.senhaDoDono();
            a.dialogos.responde(Dialogos::Resposta::Nao);
            t.clica(QStringLiteral("btnSalvar"));
            EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Qt.Atend.")), QStringList{QStringLiteral("20,00")}) << estado(a, t);
            // The status choice and the script for "Baixar Pedido" are both prepared before the
            // one click that brings them up in turn.
            a.dialogos.escolhe(2);
            a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
                EXPECT_EQ(r.janela()->windowTitle(), QStringLiteral("Baixar Pedido"));
                // The supplier's invoice number; the incoming note is found by it in the next
                // part.
                r.digita(QStringLiteral("edtNumero"), QStringLiteral("5501"));
                r.clica(QStringLiteral("btnConfirma"));
            }));
            t.clica(QStringLiteral("btnStatus"));
            EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Nota Gerada com Sucesso!"))) << estado(a, t);
            t.tecla(Qt::Key_Escape);
        }));
        busca.clica(QStringLiteral("btnNovo"));
        busca.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Estoque"), QStringLiteral("Pedidos de Compra")});
    // Listed in the order shown. The last message comes because 20 ordered less 20 received leaves
    // nothing to split off.
    a.mostra({QStringLiteral("Gerar Parcelas para previsão de pagamento?"), QStringLiteral("Gerar Parcelas para previsão de pagamento?"),
              QStringLiteral("Status do Pedido:"), QStringLiteral("Nota Gerada com Sucesso!"),
              QStringLiteral("Näo há saldo deste pedido a ser desdobrado!")});

    // The supplier's invoice, open from the receipt: its model and total typed as printed, then closed.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        // The whole column is compared, so the receipt must have made exactly one note.
        EXPECT_EQ(busca.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), QStringList{QStringLiteral("5501")});
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            Tela::processa();
            EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("TORREFAÇÃO PAULISTA LTDA"));
            EXPECT_EQ(t.texto(QStringLiteral("dbeTotalProdutos")), QStringLiteral("250,00"));
            t.clica(QStringLiteral("Alterar"));
            // A paper invoice (model 1/1A): an NF-e's access key comes only with its XML.
            t.escolhe(QStringLiteral("dblMod"), QStringLiteral("NOTA FISCAL MODELO 1/1A"));
            // Equal to the products' total of 250,00: the invoice adds no other charge.
            t.digita(QStringLiteral("dbeTotalNota"), QStringLiteral("250"));
            t.foca(QStringLiteral("dbeSeguro"));
            t.clica(QStringLiteral("Salvar"));
            a.dialogos.responde(Dialogos::Resposta::Sim);   // "Deseja encerrar a Nota?"
            // The balance window is driven through its own class instead of a script: calling its
            // timer's handler does the work at once, without waiting for the timer. The cast is
            // unchecked, so this must be the next window to open after the closing question is
            // answered. The 1 returned equals QDialog::Accepted.
            a.dialogos.naJanela([](QDialog& d) {
                static_cast<TformEstoqueReprocessaSaldo&>(d).TimerTimer();
                return 1;
            });
            a.dialogos.responde(Dialogos::Resposta::Nao);
            t.clica(QStringLiteral("btnEncerrar"));
            // The closing date filled with today and the disabled button together show that the
            // note was closed.
            EXPECT_EQ(t.texto(QStringLiteral("dbeDtFecha")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))) << estado(a, t);
            EXPECT_FALSE(t.habilitado(QStringLiteral("btnEncerrar")));
            t.tecla(Qt::Key_Escape);
        }));
        busca.clica(QStringLiteral("btnVisualizar"));
        busca.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Entrada")});
    a.mostra({QStringLiteral("Deseja encerrar a Nota?"), QStringLiteral("Gerar Parcelas?")});

    // The product's balance, read in the product search: 20 received less the 5 sold.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        // Searching every code for an exact match lets the barcode find the product and keeps the
        // result to one row.
        busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("TODOS OS CÓDIGOS"));
        busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("IGUAL"));
        busca.digita(QStringLiteral("edtTexto"), QStringLiteral("7891234567895"));
        busca.tecla(Qt::Key_Return);
        EXPECT_EQ(busca.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Saldo")), QStringList{QStringLiteral("15,00")});
        busca.tecla(Qt::Key_Escape);
    }));
    p.tecla(Qt::Key_F6);
}
