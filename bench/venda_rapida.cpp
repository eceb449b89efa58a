// The quick sale at volume on the embedded engine, with 200,000 products carrying barcodes and a
// promotion leaflet. Prints, each with the machine's load beside it:
//  - "3*<barcode>" to the line on the window's grid: the code typed and Enter through quantity and
//    price, as the operator does (lookup, the leaflet's price, the line's checks and stock, the
//    line written with the totals and balances, the grid shown again) (goal 30 ms); and the same
//    line through the movement alone, without the window;
//  - one weight read from the scale emulator into a quantity, the emulator answering at the pace
//    of a 2,400 baud line (goal 150 ms);
//  - closing a 50-line sale with a part paid now, receivables, procedures and the release row
//    (goal 500 ms).
//   bench_venda_rapida            (BENCH_PRODUTOS scales the product register)
#include "finance/ContaNova.h"
#include "framework/LeituraBalanca.h"
#include "framework/dmGER.h"
#include "registers/clientes/dmCLF.h"
#include "sales/formVendaRapida.h"
#include "framework/Sessao.h"
#include "platform/devices/Balanca.h"
#include "sales/RecusaVenda.h"
#include "sales/VendaRapida.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/EmuladorBalanca.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// The load average of the last minute. If the system can't supply it the array keeps its initial
// 0, so 0.00 may also mean unknown.
double carga()
{
    double c[1] = {0};
    getloadavg(c, 1);
    return c[0];
}
// Takes the list by value, so the sorting leaves the caller's order alone. The list must not be
// empty. With 50 times the median is at index 25 and the p90 at index 45; with 20 they are at 10
// and 18.
void mostra(const char* nome, std::vector<double> t, double meta)
{
    std::sort(t.begin(), t.end());
    std::printf("%s: mediana %.1f ms, p90 %.1f ms, pior %.1f ms (meta %.0f ms); carga %.2f\n", nome, t[t.size() / 2], t[t.size() * 9 / 10],
                t.back(), meta, carga());
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // Without a positive BENCH_PRODUTOS the register has 200,000 products, and it never has fewer
    // than 1,000. The latter keeps at least 100 products on the leaflet, enough for 50 different
    // ones in the window.
    const int produtos = std::max(1000, qEnvironmentVariableIntValue("BENCH_PRODUTOS") > 0 ? qEnvironmentVariableIntValue("BENCH_PRODUTOS")
                                                                                          : 200000);
    amb.criaPerfil(1, QStringLiteral("VENDAS"));
    const int operador = amb.criaUsuario(QStringLiteral("CAIXA"), QStringLiteral("c-1"), 1);
    sessao().IdUsuario = operador;
    sessao().CodPerfil = 1;
    QElapsedTimer t;
    t.start();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UNICA')"));
    // Valid from yesterday to a week ahead, so a run that crosses midnight still finds the leaflet
    // in force.
    executaSql(db, QStringLiteral("INSERT INTO EST_FOLHETO (ID_FOLHETO, NOME, DATA_INICIO, DATA_FIM, STATUS) "
                                  "VALUES (1, 'OFERTAS', CURRENT_DATE - 1, CURRENT_DATE + 7, 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (1, 'BARRAS')"));
    // Condition 5 is the one the closing uses: three parts, one of them paid at once, 30 days
    // apart. The payment forms 11 and 13 and the cash desk 1 inserted below are named there too.
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA, INTERVALO) "
                                  "VALUES (5, '1+2', 3, 1, 30)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (11, 'DINHEIRO', 1)"));
    executaSql(db, QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (13, 'CREDIARIO', 6)"));
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME, CODTIPOCAIXA) VALUES (1, 'CAIXA', 1)"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'CLIENTE')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (1, 1000000)"));
    // Several values point at rows or devices set up elsewhere in main: barcode type 1, note type
    // 1, and port 2, which is where the scale emulator is attached.
    for (auto [chave, valor] : {std::pair{"VE_CODIGO_PREFERIDO", "4"}, {"VE_CODIGO_BARRA", "1"}, {"VE_TIPONOTA_RAPIDA", "1"},
                                {"VE_PLANO_NV", "5"}, {"GE_GRADE_UNICA", "1"}, {"VE_INIBE_MSG_EST_NEG", "SIM"}, {"VE_ESCOLHE_PRECO", "SIM"},
                                {"TL_PORTA", "2"}, {"TL_DATABITS", "2"}})
        amb.sys.MudaValorParametro(QLatin1String(chave), QLatin1String(valor));
    // The counter supplies the ids and the barcode digits, as '789' and ten digits. Each tenth
    // product is on the leaflet at 8 instead of 10, and each hundredth also has a procedure: 42
    // has neither, 30 only the leaflet price, 200 both.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, SALDO, ATIVO) "
        "VALUES (:I, 'PRODUTO ' || :I, 10, 5, 1000, 1); "
        "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 1000); "
        "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
        "VALUES (:I, :I, 1, '789' || LPAD(:I, 10, '0')); "
        "IF (MOD(:I, 10) = 0) THEN INSERT INTO EST_FOLHETO_ITENS (ID_FOLHETO_ITENS, ID_FOLHETO, ID_MERCADORIA, PRECO_PRODUTO, "
        "DATA_INICIO, DATA_FIM) VALUES (:I, 1, :I, 8, CURRENT_DATE - 1, CURRENT_DATE + 7); "
        "IF (MOD(:I, 100) = 0) THEN INSERT INTO EST_MERCADORIA_PROCEDIMENTO (ID_MERCADORIA, ID_ORDEM, CODPROCEDIMENTO) VALUES (:I, 1, 1); "
        "I = I + 1; END END").arg(produtos));
    std::printf("carga: %d mercadorias com código de barras em %.1f s\n", produtos, t.elapsed() / 1000.0);

    // Declared ahead of the window and the sale, so they are still alive when those are destroyed.
    TdmEST est;
    TdmENS ens;
    TdmGER ger;
    TdmCLF clf;
    {
        // Through the window: products on the leaflet (every tenth), so the price is the leaflet's
        // and no price choice opens.
        TformVendaRapida janela;
        // The operator is given before the window is shown, since the sale it opens belongs to
        // that user.
        janela.IdOperador = operador;
        janela.TituloBase = QStringLiteral("Func: CAIXA");
        janela.show();
        Tela tela(&janela);
        // The customer is typed and confirmed first; the product lines come after the header.
        tela.digita(QStringLiteral("eCli"), QStringLiteral("1"));
        tela.clica(QStringLiteral("btnConfirma"));
        std::vector<double> naTela;
        for (int i = 0; i < 50; ++i) {
            // Picks a position among the leaflet's products and multiplies it by 10, so the result
            // is always a multiple of 10 within the register. With 200,000 products the picks
            // start at 10, 79200 and 158390.
            const int produto = 10 * (1 + int((i * 7919LL) % (produtos / 10)));
            // The code is in the field before the clock starts, so the time covers what follows
            // the three Enter keys.
            tela.digita(QStringLiteral("edtCodigo"), QStringLiteral("3*789") + QStringLiteral("%1").arg(produto, 10, 10, QLatin1Char('0')));
            QElapsedTimer l;
            l.start();
            tela.tecla(Qt::Key_Return);   // the code
            tela.tecla(Qt::Key_Return);   // the quantity
            tela.tecla(Qt::Key_Return);   // the price: the line confirmed
            naTela.push_back(l.nsecsElapsed() / 1e6);
            // Checks that the line is on the grid and at the leaflet's 8,00, not the register's
            // 10,00. A question that swallowed one of the Enter keys would show up here, and the
            // texts of the dialogs are printed to tell which it was. The check runs after the time
            // is stored.
            if (tela.linhas(QStringLiteral("dbgProdutos")) != i + 1 ||
                tela.celula(QStringLiteral("dbgProdutos"), i, QStringLiteral("Valor")) != QStringLiteral("8,00")) {
                std::printf("linha %d não chegou à grade: %s\n", i, qPrintable(amb.dialogos.textos().join(QLatin1Char('|'))));
                return 1;
            }
        }
        mostra("\"3*<código de barras>\" digitado até a linha na grade da janela (busca, folheto, conferências, estoque, gravação, totais)",
               naTela, 30);
    }
    // A second sale, separate from the window's, which was destroyed at the end of the block
    // above. The gap between the two results is roughly what the window costs.
    VendaRapida venda(ModoVendaRapida::Venda, operador);
    venda.idCliFor = 1;
    // Who released the sale and the reason are filled in beforehand, so that the closing has a
    // release row to write.
    venda.idLiberou = operador;
    venda.motivoLimite = QStringLiteral("LIMITE ESTOURADO - ");
    const PerguntasVenda perguntas;
    std::vector<double> linhas;
    for (int i = 0; i < 50; ++i) {
        // Runs over the whole register, not only the leaflet, so both prices occur. With 200,000
        // products, five of the 50 fall on a tenth product, such as 7920, and one of those,
        // 166300, also has a procedure.
        const int produto = 1 + int((i * 7919LL) % produtos);
        const QString digitado = QStringLiteral("3*789") + QStringLiteral("%1").arg(produto, 10, 10, QLatin1Char('0'));
        QElapsedTimer l;
        l.start();
        const CodigoDigitado d = SeparaQuantidade(digitado);
        const ProdutoEncontrado p = LocalizaProduto(d.codigo);
        VendaRapida::Linha linha;
        linha.produto = CarregaProduto(p.idMercadoria, venda.codCondicao, 0, DataServidor(), true);
        // The quantity before the asterisk is optional, and without one the line would count as 1.
        // Here "3*789..." gives 3.
        linha.quantidade = d.quantidade.value_or(1);
        linha.preco = linha.produto.preco;
        // The line's checks are done in this call, and a refusal ends the run, since the closing
        // below expects 50 lines.
        if (venda.LancaItem(linha, perguntas).recusada()) {
            std::printf("linha recusada\n");
            return 1;
        }
        // The result is dropped on purpose: reading the lines again stands for the grid being
        // refreshed, so the figure can be compared with the window's.
        venda.Itens();
        linhas.push_back(l.nsecsElapsed() / 1e6);
    }
    mostra("  o mesmo, só o movimento, sem a janela (busca, folheto, conferências, gravação, totais, saldos, grade)", linhas, 30);

    EmuladorBalanca balanca;
    // Makes the emulator answer at the speed of the wire. At 2,400 baud with 8 data bits, 2 stop
    // bits and the start bit, a byte takes 11 bits, or about 4.6 ms, and that sets a floor under
    // the times.
    balanca.noRitmoDaLinha(true);
    // Device 2 must be mapped to the emulator before the first reading, and it is the number
    // stored in TL_PORTA.
    Balanca::defineDispositivo(2, balanca.dispositivo());
    balanca.respondeP05("01250");
    std::vector<double> pesos;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer l;
        l.start();
        // The answer 01250 counts grams and must come out as 1.25 kg. Comparing for equality works
        // because 1.25 has an exact binary form; a weight such as 1.1 would call for more care.
        if (PesoEmQuilos(LePesoBalanca(), 0) != 1.25) {
            std::printf("peso errado\n");
            return 1;
        }
        pesos.push_back(l.nsecsElapsed() / 1e6);
    }
    mostra("peso da balança emulada na quantidade (no ritmo de uma linha de 2.400 baud, 8N2)", pesos, 150);

    // Closing: 30,00 paid now in cash, the rest in two instalments, procedures and release.
    const Currency total = venda.ValorMercadorias();
    QElapsedTimer f;
    f.start();
    VendaRapida::Fechamento fe;
    // The number is taken once and used for both the sale and its receivables, which keeps them
    // linked by document.
    fe.numero = VendaRapida::NovoNumero();
    fe.valorNota = total;
    // The same kind as the instalment payment form, number 13, inserted at the start.
    fe.codEspecie = 6;
    fe.fecha = true;
    fe.data = DataServidor();
    ContaNova c;
    c.documento = fe.numero;
    c.emissao = fe.data;
    c.valor = total;
    // With 200,000 products the sale should total 1,470: 45 lines of 3 at 10 and five of 3 at 8.
    // The 30 paid now then leaves 1,440 for the later instalments.
    c.entrada = Currency(30);
    c.codCliFor = 1;
    c.codCondicao = 5;
    // The part paid now goes by form 11 and the rest by form 13. Both exist in GER_FORMAPAGAMENTO,
    // as does the condition above in its own table.
    c.codFormaEntrada = 11;
    c.codFormaRestante = 13;
    c.codCaixaEntrada = 1;
    c.codCaixa = 1;
    // Ties the receivables to the movement that holds the 50 lines.
    c.idMovimento = venda.idMovimento();
    c.modoVenda = true;
    PlanoParcelas plano;
    plano.conta = c;
    // Planned from the account only after all its fields are set; a value changed in it later
    // would reach neither the plan nor the copy made on the line above.
    plano.parcelas = PlanejaParcelas(c);
    fe.parcelas = plano;
    // A partial reading of the same clock, so the planning is included in the total printed below
    // and not added to it.
    const double planejar = f.nsecsElapsed() / 1e6;
    // The clock is read again only after this returns, so the time covers the whole closing. The
    // goals are printed for comparison and don't affect the exit code.
    venda.FechaVenda(fe);
    std::printf("fechar venda de 50 linhas com entrada, contas, procedimentos e liberação: %.1f ms (planejar as contas %.1f ms; meta 500 ms); "
                "carga %.2f\n",
                f.nsecsElapsed() / 1e6, planejar, carga());
    return 0;
}
