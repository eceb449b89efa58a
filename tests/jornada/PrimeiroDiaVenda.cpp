// The sale of the day: the emitter's data, a product with its barcode, a customer with a CPF,
// a sale note typed by barcode, invoiced in instalments, its NFC-e authorised.
#include "stock/formEstoqueReprocessaSaldo.h"
#include "tests/jornada/PrimeiroDia.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Tela.h"

#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

// The emitter as the shop is registered at the tax office, typed in the Sintegra window's panel.
void dadosDoEmitente(PrimeiroDia& a, PrincipalTeste& p)
{
    // The script is queued before the window exists. The menu call at the end of the function
    // opens the window, the script runs in it, and the call returns once it is closed. Every
    // window of the day is driven this way, so a script queued after its opening action would come
    // too late.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Pairs of widget name and typed text. The month's files depend on these values: the
        // Sintegra record 10 is checked for this CNPJ without punctuation, 11222333000181, and the
        // SPED window must come up with the state SP.
        const QList<std::pair<const char*, const char*>> campos = {
            {"eRazao", "MERCADINHO BOA VISTA LTDA"},     {"eRazaoNFe", "MERCADINHO BOA VISTA LTDA"},
            {"eFantasia", "MERCADINHO BOA VISTA"},       {"eEndereco", "RUA DAS FLORES"},
            {"eNumero", "120"},                          {"eBairro", "CENTRO"},
            {"eCidade", "SAO PAULO"},                    {"eUF", "SP"},
            {"eCEP", "01310-100"},                       {"eResponsavel", "MARIA SOUZA"},
            {"eCNPJ", "11.222.333/0001-81"},             {"eInscricao", "110042490114"},
            {"eCNAE", "4712100"},                        {"eTelefone", "1133224455"},
            {"eIBGE", "3550308"},
        };
        t.clica(QStringLiteral("btnConfig"));
        for (const auto& [nome, valor] : campos) t.digita(QLatin1String(nome), QString::fromUtf8(valor));
        t.clica(QStringLiteral("btnConfirma2"));
        // The panel closing is the sign that the data was accepted; if it stays open, the messages
        // shown so far are printed with the failure.
        EXPECT_FALSE(t.visivel(QStringLiteral("gbDados"))) << a.dialogosAte().toStdString();
        // Shown again as stored: the documents with their punctuation.
        t.clica(QStringLiteral("btnConfig"));
        EXPECT_EQ(t.texto(QStringLiteral("eCNPJ")), QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(t.texto(QStringLiteral("eCEP")), QStringLiteral("01310-100"));
        // Two cancels for two levels: the first leaves the data panel, opened this time just to
        // read it, the second closes the Sintegra window so that the menu call can return.
        t.clica(QStringLiteral("btnCancela2"));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    p.menu({QStringLiteral("Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Sintegra")});
}

// A product with its cost, sale price and EAN-13, from the product search (F6).
void mercadoria(PrimeiroDia& a, PrincipalTeste& p)
{
    // Two nested scripts: the outer one drives the search window, the inner one the product form
    // that the search opens. The inner one is queued from inside the outer, just before the click
    // that needs it.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.digita(QStringLiteral("Descrição"), QStringLiteral("Café Torrado 500g"));
            cad.tecla(Qt::Key_Return);
            cad.digita(QStringLiteral("Pr.Custo"), QStringLiteral("12,5"));
            cad.tecla(Qt::Key_Return);
            // Typed with a decimal comma and one decimal; the sale note later shows the same price
            // as 19,90, and all the day's totals are multiples of it.
            cad.digita(QStringLiteral("Pr.Venda"), QStringLiteral("19,9"));
            cad.tecla(Qt::Key_Return);
            cad.clica(QStringLiteral("btnIncluiCodigo"));
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Tipo de Código: F10"), QStringLiteral("CODIGO DE BARRAS"));
            cad.tecla(Qt::Key_Return);
            // A valid EAN-13: the digits in odd places add up to 36, those in even places to 33,
            // and 36 + 3 × 33 = 135 needs a check digit of 5 to reach 140. Both sale notes type
            // this same code to find the product.
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Código"), QStringLiteral("7891234567895"));
            cad.tecla(Qt::Key_Return);
            // Its NCM (roasted coffee), which every fiscal document needs.
            cad.clica(QStringLiteral("btnIncluiCodigo"));
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Tipo de Código: F10"), QStringLiteral("NCM"));
            cad.tecla(Qt::Key_Return);
            // Checked again at the end of the day, in positions 33-40 of the Sintegra record 75; a
            // change here must be made there too.
            cad.digitaNaCelula(QStringLiteral("dbgCodigo"), QStringLiteral("Código"), QStringLiteral("09012100"));
            cad.tecla(Qt::Key_Return);
            cad.clica(QStringLiteral("btnSalvar"));
            // A disabled save button stands for a finished save: the form has nothing left to
            // store. The same sign is used for the customer and for the sale notes.
            EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar"))) << a.dialogosAte().toStdString();
            // The codes read whole: the type with its title, the 13-digit barcode.
            auto* codigos = cad.widget<QTableView>(QStringLiteral("dbgCodigo"));
            EXPECT_GE(codigos->columnWidth(0), 200);
            EXPECT_GE(codigos->columnWidth(1), 140);
            cad.clica(QStringLiteral("btnFechar"));
        }));
        busca.clica(QStringLiteral("Incluir Mercadoria"));
        // Searches the product by its barcode with an exact match, over all kinds of code. The
        // expected list has a single name, so a missing code and a second product under the same
        // code both fail here.
        busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("TODOS OS CÓDIGOS"));
        busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("IGUAL"));
        busca.digita(QStringLiteral("edtTexto"), QStringLiteral("7891234567895"));
        busca.tecla(Qt::Key_Return);
        EXPECT_EQ(busca.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Descrição")), QStringList{QStringLiteral("Café Torrado 500g")});
        busca.tecla(Qt::Key_Escape);
    }));
    p.tecla(Qt::Key_F6);
}

// A customer with a CPF, from the customer search (F5).
void cliente(PrimeiroDia& a, PrincipalTeste& p)
{
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.digita(QStringLiteral("dbeNome"), QStringLiteral("João da Silva"));
            // The CPF must have right check digits: for 529982247 the weighted sum 295 leaves 9
            // when divided by 11, giving 11 - 9 = 2, and the next sum, 347, leaves 6, giving 5,
            // hence the ending 25.
            cad.digita(QStringLiteral("dbeCPF"), QStringLiteral("529.982.247-25"));
            cad.foca(QStringLiteral("dbeNome"));
            // The address the NFC-e names: the street typed, the district added to its register
            // from the address window and chosen there, the city from the IBGE list.
            a.dialogos.naJanela(Tela::roteiro([&](Tela& e) {
                e.digita(QStringLiteral("dbeLogradouro"), QStringLiteral("RUA DAS PALMEIRAS"));
                e.digita(QStringLiteral("Número"), QStringLiteral("45"));
                e.digita(QStringLiteral("CEP"), QStringLiteral("01310-200"));
                e.escolhe(QStringLiteral("dblCidade"), QStringLiteral("SÃO PAULO - SP"));
                a.dialogos.naJanela(Tela::roteiro([&](Tela& bairros) {
                    // The whole list of titles is compared, so a further visible column in this
                    // register, such as an internal code, would fail the test.
                    EXPECT_EQ(bairros.titulos(QStringLiteral("dbgCadastro")), QStringList{QStringLiteral("Nome")});
                    bairros.clica(QStringLiteral("btnIncluir"));
                    bairros.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Nome"), QStringLiteral("BELA VISTA"));
                    bairros.clica(QStringLiteral("btnGravar"));
                    bairros.foca(QStringLiteral("dbgCadastro"));
                    // Return on the grid takes the current row back to the address window, where
                    // the district is checked as soon as the button's click returns.
                    bairros.tecla(Qt::Key_Return);
                }));
                e.clica(QStringLiteral("btnBairro"));
                EXPECT_EQ(e.texto(QStringLiteral("dblBairro")), QStringLiteral("BELA VISTA"));
                e.clica(QStringLiteral("Salvar"));
            }));
            cad.clica(QStringLiteral("btnIncluiEndereco"));
            // The address just added is the one "A" changes.
            a.dialogos.naJanela(Tela::roteiro([&](Tela& e) {
                EXPECT_EQ(e.texto(QStringLiteral("dbeLogradouro")), QStringLiteral("RUA DAS PALMEIRAS"));
                // Leaves by Cancelar, since this second visit is there to read the address and not
                // to change it.
                e.clica(QStringLiteral("Cancelar"));
            }));
            cad.clica(QStringLiteral("btnAlteraEndereco"));
            cad.clica(QStringLiteral("btnSalvar"));
            EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar"))) << a.dialogosAte().toStdString();
            EXPECT_EQ(cad.texto(QStringLiteral("dbeCPF")), QStringLiteral("529.982.247-25"));
            // The builder's walk-in customer holds code 1: the shop's first customer is 2.
            EXPECT_EQ(cad.texto(QStringLiteral("campoCODCF")), QStringLiteral("2"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        busca.clica(QStringLiteral("btnNovo"));
        busca.tecla(Qt::Key_Escape);
    }));
    // Returns after both the customer form and the search are closed; from here on the sale notes
    // can find the customer by the start of the name.
    p.tecla(Qt::Key_F5);
}

// Payment forms (a grid register) and a 3×30 condition, from the Contas › Cadastros menu.
void formasECondicao(PrimeiroDia& a, PrincipalTeste& p)
{
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The builder's forms (cash, cheque, cards) are there; the store credit is the shop's own.
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Forma de Pagamento")).contains(QStringLiteral("DINHEIRO")));
        t.clica(QStringLiteral("btnIncluir"));
        // The sale note picks this form by name, both as its payment form and for the rest after
        // the down payment, so this function must run before notaDeVenda.
        t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Forma de Pagamento"), QStringLiteral("CREDIÁRIO"));
        // Leaves the cell before the next one is filled, so that the name typed is taken by the
        // grid.
        t.tecla(Qt::Key_Tab);
        t.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Espécie"), QStringLiteral("6"));
        t.clica(QStringLiteral("btnGravar"));
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Forma de Pagamento")).contains(QStringLiteral("CREDIÁRIO")))
            << a.dialogosAte().toStdString();
        t.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Forma de Pagamento")});

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Novo"));
        t.digita(QStringLiteral("dbeNome"), QStringLiteral("entrada + 2x30"));
        t.tecla(Qt::Key_Tab);
        // The three instalments include the down payment: one today and two more at intervals of
        // 30 days, which is what "entrada + 2x30" says.
        t.digita(QStringLiteral("dbeParcelas"), QStringLiteral("3"));
        t.tecla(Qt::Key_Tab);
        t.digita(QStringLiteral("dbeIntervalo"), QStringLiteral("30"));
        t.tecla(Qt::Key_Tab);
        t.marca(QStringLiteral("chkEntrada"), true);
        t.clica(QStringLiteral("Salvar"));
        // The name was typed in small letters and is listed in capitals; the sale note and the
        // invoice window choose it in this second spelling.
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgCondicao"), QStringLiteral("Condição de Pagamento")).contains(QStringLiteral("ENTRADA + 2X30")))
            << a.dialogosAte().toStdString();
        t.tecla(Qt::Key_Escape);
    }));
    p.menu({QStringLiteral("Contas"), QStringLiteral("Cadastros"), QStringLiteral("Condições de Pagamento")});
}

// The builder's cash account given to the owner (Caixa › Conta\Caixa › Funcionários): the
// instalment window offers each employee the accounts that are theirs.
void caixaDoDono(PrimeiroDia& a, PrincipalTeste& p)
{
    a.dialogos.naJanela(Tela::roteiro([&](Tela& contas) {
        // The position of the name in the column serves as the row to click, and indexOf gives -1
        // when the account is absent. The ASSERT that follows then leaves just this script, not
        // the whole journey.
        const int linha = int(contas.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Conta/Caixa")).indexOf(QStringLiteral("CAIXA")));
        ASSERT_GE(linha, 0);
        // Makes CAIXA the current row before the employees window is opened, so that the access is
        // given to this account and not to another one in the list.
        contas.clicaCelula(QStringLiteral("dbgCadastro"), linha, QStringLiteral("Conta/Caixa"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& acesso) {
            acesso.clica(QStringLiteral("btnIncluir"));
            acesso.digitaNaCelula(QStringLiteral("dbgCadastro"), QStringLiteral("Funcionário"), QStringLiteral("DONO"));
            acesso.clica(QStringLiteral("btnGravar"));
            EXPECT_EQ(acesso.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Funcionário")), QStringList{QStringLiteral("DONO")})
                << a.dialogosAte().toStdString();
            acesso.clica(QStringLiteral("btnFechar"));
        }));
        // Opens the window answered by the script just above. Without this access, the invoice
        // window would not offer CAIXA to DONO for the down payment and the rest.
        contas.clica(QStringLiteral("btnFuncionarios"));
        contas.clica(QStringLiteral("btnFechar"));
    }));
    p.menu({QStringLiteral("Caixa"), QStringLiteral("Conta\\Caixa")});
}

// A sale note for the customer, the product typed by its barcode, saved.
void notaDeVenda(PrimeiroDia& a, PrincipalTeste& p)
{
    // Key F7 leads to two windows in turn, so two scripts are queued side by side: this one
    // answers the list and the next one the note. Their order must follow the order in which the
    // windows open.
    a.dialogos.naJanela(Tela::roteiro([](Tela& lista) { lista.clica(QStringLiteral("btnNovo")); }));   // F7: the sale list, then a new note
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.foca(QStringLiteral("dblcbTipoLan"));
        t.tecla(Qt::Key_Return);
        // Just the start of the name is typed; Return completes it, and the label checked next
        // proves that the right customer was found.
        t.digita(QStringLiteral("edtCliente"), QStringLiteral("JOÃO DA"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("João da Silva")) << a.dialogosAte().toStdString();
        t.tecla(Qt::Key_I);
        // Works as a barcode because the test has already set ES_COD_PADRAO and
        // VE_CODIGO_PREFERIDO through parametros; those must be in place before the note is
        // opened.
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891234567895"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto3")), QStringLiteral("Café Torrado 500g")) << a.dialogosAte().toStdString();
        EXPECT_EQ(t.texto(QStringLiteral("dbePrecoProduto")), QStringLiteral("19,90"));
        // 5 × 19,90 gives the 99,50 expected below. No purchase has been entered yet, so stock
        // goes from 0 to -5, which explains the negative stock warning listed at the end of this
        // function.
        t.digita(QStringLiteral("dbeQtdeProduto"), QStringLiteral("5"));
        t.tecla(Qt::Key_Return);
        t.tecla(Qt::Key_Return);
        // Ends the entry of items, which would otherwise wait for another product; the grid and
        // the total are read after that.
        t.tecla(Qt::Key_Escape);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Descrição")), QStringList{QStringLiteral("Café Torrado 500g")})
            << a.dialogosAte().toStdString();
        EXPECT_EQ(t.texto(QStringLiteral("dbeTotalNota")), QStringLiteral("99,50"));
        t.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("DONO"));
        t.escolhe(QStringLiteral("dblcbPlano"), QStringLiteral("ENTRADA + 2X30"));
        t.escolhe(QStringLiteral("dbFormaPagamento"), QStringLiteral("CREDIÁRIO"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar"))) << a.dialogosAte().toStdString();

        // Invoiced: the owner's password, three instalments of the store credit, the first of
        // them, 19,50, paid down in cash.
        a.senhaDoDono();
        // The password, this answer and the two window scripts below are all lined up before
        // btnFaturar is clicked, because that one click runs through the whole invoicing before it
        // returns.
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma faturamento da Nota?"
        a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            EXPECT_EQ(f.texto(QStringLiteral("lValorNota")), QStringLiteral("99,50"));
            f.escolhe(QStringLiteral("cbCondicaoNV"), QStringLiteral("ENTRADA + 2X30"));
            // Replaces an even split: 99,50 - 19,50 leaves 80,00, shared by the two remaining
            // instalments as 40,00 each, the values the review window must list.
            f.digita(QStringLiteral("edtEntrada"), QStringLiteral("19,50"));
            f.tecla(Qt::Key_Tab);
            f.escolhe(QStringLiteral("cbFormaEntrada"), QStringLiteral("DINHEIRO"));
            f.escolhe(QStringLiteral("cbCaixaEntrada"), QStringLiteral("CAIXA"));
            f.escolhe(QStringLiteral("cbFormaRestante"), QStringLiteral("CREDIÁRIO"));
            f.escolhe(QStringLiteral("cbCaixaRestante"), QStringLiteral("CAIXA"));
            f.clica(QStringLiteral("btnOKnv"));
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& revisao) {
            EXPECT_EQ(revisao.coluna(QStringLiteral("dbgParcelas"), QStringLiteral("Valor")),
                      (QStringList{QStringLiteral("19,50"), QStringLiteral("40,00"), QStringLiteral("40,00")}));
            revisao.clica(QStringLiteral("btnFechar"));
        }));
        t.clica(QStringLiteral("btnFaturar"));
        // The two buttons together show the note's new state: it can no longer be invoiced, and
        // btnAtivar has become available.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnFaturar"))) << a.dialogosAte().toStdString();
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnAtivar")));

        // The NFC-e from the print form, through the monitor, authorised; its DANFC-e printed.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& imp) {
            imp.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("NFC-e"));
            // Already filled in from the VE_CST_NFCE parameter, set to 102 by the test; the script
            // chooses nothing here.
            EXPECT_EQ(imp.texto(QStringLiteral("cbCST")), QStringLiteral("102 - SIMPLES - TRIBUTADA SEM PERMISSÃO DE CRÉDITO"));
            imp.clica(QStringLiteral("btnNFCE"));
            EXPECT_EQ(imp.texto(QStringLiteral("lblRespostaServidor")), QStringLiteral("Enviando NF-e...")) << a.dialogosAte().toStdString();
            // The click just leaves a request for the monitor, so the form still says it is
            // sending. The test makes the monitor work by hand, and the result 1 means that
            // exactly one request was waiting.
            EXPECT_EQ(a.monitor->ProcessaEntradas(), 1);
            auto* timer = imp.janela()->findChild<QTimer*>(QStringLiteral("Timer1"));
            QElapsedTimer relogio;
            relogio.start();
            // Lets the form's events run until Timer1 stops, the sign that the answer has been
            // read to its end. The limit of 5000 ms keeps a lost answer from hanging the test; the
            // label check that follows then fails and prints what came back.
            do {
                Tela::processa();
            } while (timer->isActive() && relogio.elapsed() < 5000);
            EXPECT_TRUE(imp.texto(QStringLiteral("lblRespostaServidor")).startsWith(QStringLiteral("Ultima NF emitida ")))
                << imp.texto(QStringLiteral("lblRespostaServidor")).toStdString() << "\n" << imp.texto(QStringLiteral("memoRetornoSaiTXT")).toStdString();
            EXPECT_EQ(a.monitor->ProcessaEntradas(), 1);   // the DANFC-e
            imp.clica(QStringLiteral("btnCanImp"));
        }));
        // Runs the stock recalculation at once by calling its timer handler, with no wait for the
        // real timer, and returns 1 as the result of the dialog. The cast is unchecked, so this
        // entry must keep its place in the queue, where that form is the next window.
        a.dialogos.naJanela([](QDialog& d) {
            static_cast<TformEstoqueReprocessaSaldo&>(d).TimerTimer();
            return 1;
        });
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    p.tecla(Qt::Key_F7);
    // Texts in the order they appeared. The end of the journey compares all messages shown with
    // those expected, so a new, missing or reworded message in the sale must be reflected here.
    a.mostra({QStringLiteral("Estoque grade ficará negativo!\r\rEstoque Anterior: (0,00) - Qte.Saída: (5,00) = Saldo Atual: (-5,00)"),
              QStringLiteral("ATENÇÃO - Não esqueça de tirar o documento fiscal! - ATENÇÃO"),
              QStringLiteral("Confirma faturamento da Nota?")});
    // What the sale left in the books (read only): the customer's three receivables, the down
    // payment due today and already settled into the owner's cash account, paid at the counter.
    EXPECT_EQ(valorSql(a.banco.db(), QStringLiteral("SELECT LIST(VALOR || ':' || IIF(DTVENCIMENTO = CURRENT_DATE, 'hoje', 'logo') || ':' || "
                                                     "ABERTA || ':' || COALESCE(VALORPAGO, 0) || ':' || TRIM(COALESCE(HISTORICO, '')), ' ') "
                                                     "FROM (SELECT * FROM CNT_CONTA ORDER BY DTVENCIMENTO, ID_CONTA)"))
                  .toString(),
              QStringLiteral("19.50:hoje:0:19.50:RC PRESTACAO 40.00:logo:1:0.00: 40.00:logo:1:0.00:"));
}
