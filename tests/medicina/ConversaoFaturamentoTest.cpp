// The billing files of the occupational-medicine contracts turned into receivables, on the real
// engine: instalments with their 100 % splits, exams and bank-slip batch rows; rejected files and
// files or months converted before write nothing.
#include "tests/medicina/Medicina.h"
#include "framework/MenuPrincipal.h"
#include "tests/support/ImprimeQString.h"
#include "tests/support/Tela.h"
#include "verticals/occupational/ConversaoFaturamento.h"

#include <gtest/gtest.h>

using namespace ConversaoFaturamento;
using C = Medicina::Contrato;

namespace {

// A billing-file line: company, contract, employee (empty for the monthly fee), exam, unit value,
// quantity and amount in the file's columns 2, 3, 7, 10, 11, 13 and 14.
QString linhaFat(const QString& empresa, const QString& contrato, const QString& funcionario, const QString& exame, const QString& unitario,
                 const QString& qtd, const QString& valor)
{
    // The letters are fillers that keep the other fields at their positions. A monthly fee of
    // 100,00 for ACME becomes "X;ACME INDUSTRIA;000100;a;b;c;;h;i;;;l;;100,00;o;p;q;r". The single
    // arg call replaces all the markers in one pass, so a value containing a percent sign and a
    // digit is not expanded again.
    return QStringLiteral("X;%1;%2;a;b;c;%3;h;i;%4;%5;l;%6;%7;o;p;q;r").arg(empresa, contrato, funcionario, exame, unitario, qtd, valor);
}

// Three clients with active contracts and the companies file that names them, shared by the
// billing-file tests. Each test builds its own, so it starts with no instalments of its own
// making.
struct Firma {
    Medicina m;
    int acme = 0, beta = 0, prepago = 0;
    QString empresas;
    Firma()
    {
        // Fields left out keep the defaults of Contrato. The three due days differ, so a due date
        // shows whose contract it was taken from.
        acme = m.cliente(QStringLiteral("ACME INDUSTRIA"), C{.numero = "000100", .plano = Medicina::PlanoBasico, .dia = 10});
        beta = m.cliente(QStringLiteral("BETA COMERCIO"), C{.numero = "000200", .plano = Medicina::PlanoCompleto, .dia = 15});
        // With tipoValor 2 a billed amount of zero is expected to become the 150,00 of parameter
        // MT_VLR_MIN_PREPAGO.
        prepago = m.cliente(QStringLiteral("PREPAGO SERVICOS"), C{.numero = "000300", .dia = 5, .tipoValor = 2});
        // Six lines, of which four should be read as companies. Contract 000100 appears twice
        // under different names, and BETA's number has a suffix, 000200-01, that neither its
        // contract row nor the billing lines have.
        empresas = m.arquivo(QStringLiteral("empresas.txt"),
                             {QStringLiteral("CONTRATO;EMPRESA;X"), QStringLiteral("000100;ACME INDUSTRIA LTDA;1"),
                              QStringLiteral("000100;ACME INDUSTRIA FILIAL;1"), QStringLiteral("000200-01;BETA COMERCIO;2"),
                              QStringLiteral("000300;PREPAGO SERVICOS;3"), QStringLiteral(";SEM CONTRATO;4")});
    }
    // Counts rows whatever their STATUS, so an instalment marked 'E' still counts.
    int contas() { return m.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")); }
};

} // namespace

TEST(ConversaoFaturamento, ColunasEContratosDoSoc)
{
    // Pieces are trimmed, and an empty piece in the middle is kept; dropping it would shift each
    // later column by one.
    EXPECT_EQ(Colunas(QStringLiteral(" a ;b;;  c")), (QStringList{"a", "b", "", "c"}));
    // An index past the end yields an empty text, so a short line can be read without checking its
    // length first.
    EXPECT_EQ(Coluna(Colunas(QStringLiteral("a;b")), 5), QString());
    // The ending 00 is dropped from the eight-digit code, while 01 stays as part of the contract
    // number. A six-digit code passes through unchanged.
    EXPECT_EQ(ContratoDoCodigoSoc(QStringLiteral("12345600")), QStringLiteral("123456"));
    EXPECT_EQ(ContratoDoCodigoSoc(QStringLiteral("12345601")), QStringLiteral("12345601"));
    EXPECT_EQ(ContratoDoCodigoSoc(QStringLiteral("123456")), QStringLiteral("123456"));
    // The account of each service type, with one line or several.
    struct Caso {
        int tipo;
        // Expected account when the customer has one line, then when it has several.
        int uma, varias;
    };
    // The last two arguments are fallbacks. The unknown type 99 returns 130 for one line and 555
    // for several; types 13, 16 and 17 also return 130 for one line but have accounts of their own
    // for several.
    for (const Caso& c : {Caso{1, 269, 269}, Caso{4, 122, 122}, Caso{3, 121, 121}, Caso{7, 123, 363}, Caso{11, 361, 361}, Caso{13, 130, 123},
                          Caso{16, 130, 364}, Caso{17, 130, 365}, Caso{99, 130, 555}}) {
        EXPECT_EQ(ContaServicoSoc(c.tipo, false, 130, 555), c.uma) << c.tipo;
        EXPECT_EQ(ContaServicoSoc(c.tipo, true, 130, 555), c.varias) << c.tipo;
    }
}

TEST(ConversaoFaturamento, ArquivoViraParcelasComRateioExamesELote)
{
    Firma f;
    // Line order matters: neighbouring lines of one contract form one instalment. The first three
    // give ACME 1200,00 + 50,00 + 0,00 = 1250,00, and the last one, coming after other contracts,
    // starts a new instalment of 33,33.
    const QString fat = f.m.arquivo(
        QStringLiteral("fat.txt"),
        {linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "1.200,00"),                          // fee
         linhaFat("ACME INDUSTRIA", "000100", "JOAO SILVA", "AUDIOMETRIA", "25,00", "2", "50,00"), // exams
         linhaFat("ACME INDUSTRIA", "000100", "MARIA SOUZA", "ACUIDADE VISUAL", "0,00", "1", "0,00"),
         linhaFat("BETA COMERCIO", "000200", "", "", "", "", "300,00"),
         linhaFat("CANCELADA", "C00999", "", "", "", "", "999,00"),                                  // skipped
         linhaFat("PREPAGO", "000300", "", "", "", "", "0,00"),                                      // raised to the minimum
         linhaFat("ACME INDUSTRIA", "000100", "PEDRO LIMA", "ESPIROMETRIA", "33,33", "1", "33,33")}); // a second run of ACME
    // The companies file comes first, the billing file second. Contract C00999 belongs to no
    // client, yet it is expected to raise no rejection.
    const Leitura l = Le(f.empresas, fat);
    ASSERT_TRUE(l.rejeicoes.isEmpty()) << l.rejeicoes.join('|').toStdString();
    EXPECT_EQ(l.empresas.size(), 4);   // header and the line without contract skipped
    // One entry per billing line, the skipped one included.
    EXPECT_EQ(l.progresso.size(), 7);
    const Resultado r = Converte(l, QDate(2025, 3, 2), 4, 2025);
    // Seven lines make four instalments: ACME, BETA, PREPAGO and ACME again. The exam count of
    // three includes the one with amount zero.
    EXPECT_EQ(r.parcelas, 4);
    EXPECT_EQ(r.exames, 3);

    // Builds one text per instalment in order of creation. The duplicate number varies, so a
    // DOCORIGINAL that matches it is reduced to 'DM' and the expected text can stay fixed. The
    // inner select on CNT_LOTEBOLETA must find at most one row per instalment, or the query itself
    // fails.
    const QString linhas = f.m.texto(
        QStringLiteral("SELECT LIST(X, ' | ') FROM (SELECT C.ID_CLIFOR || ';' || C.VALOR || ';' || C.DTVENCIMENTO || ';' || C.DTEMISSAO || ';' || "
                       "C.CODBANCO || ';' || C.CODTIPODOCUMENTO || ';' || C.CODMOEDA || ';' || C.TIPO || C.CATEGORIA || C.ABERTA || ';' || "
                       "COALESCE(C.HISTORICO, '-') || ';' || IIF(C.DOCORIGINAL = 'DM:' || C.DUPLICATA, 'DM', C.DOCORIGINAL) || ';' || "
                       "(SELECT INSTRUCAO1 FROM CNT_LOTEBOLETA L WHERE L.ID_CONTA = C.ID_CONTA) AS X FROM CNT_CONTA C ORDER BY C.ID_CONTA)"));
    const QString lote = QStringLiteral("NAO RECEBER APOS O VENCIMENTO");
    // Due dates join the contract's day to the month and year given to Converte: days 10, 15 and 5
    // in April 2025. The issue date is the date argument, 2025-03-02. ACME's id fills both the
    // first and the fourth place.
    EXPECT_EQ(linhas, QStringLiteral("%1;1250.00;2025-04-10;2025-03-02;104;11;1;RC1;-;DM;%5 | %2;300.00;2025-04-15;2025-03-02;104;11;1;RC1;-;DM;%5 | "
                                     "%3;150.00;2025-04-05;2025-03-02;104;11;1;RC1;-;DM;%5 | %4;33.33;2025-04-10;2025-03-02;104;11;1;RC1;-;DM;%5")
                          .arg(f.acme)
                          .arg(f.beta)
                          .arg(f.prepago)
                          .arg(f.acme)
                          .arg(lote));
    // Duplicate numbers in sequence, six digits.
    EXPECT_EQ(f.m.texto(QStringLiteral("SELECT LIST(CHAR_LENGTH(DUPLICATA)) FROM CNT_CONTA")), QStringLiteral("6,6,6,6"));
    EXPECT_EQ(f.m.numero(QStringLiteral("SELECT COUNT(DISTINCT DUPLICATA) FROM CNT_CONTA")), 4);

    // Splits: the fee on the plan's account, exams on the exam account; every instalment at 100 %.
    const int contaAcme = r.contas.at(0);
    // Percentages are shares of the instalment's total: 1200 / 1250 = 96 % and 50 / 1250 = 4 %.
    // The exam share is the line's amount, 50,00, not its unit value of 25,00.
    EXPECT_EQ(f.m.texto(QStringLiteral("SELECT LIST(CODCENTROCUSTO || '/' || CODPLANOCONTA || '=' || VALOR || '@' || PERCENTUAL, ' ') FROM "
                                       "(SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODCENTROCUSTO)"),
                        {contaAcme}),
              QStringLiteral("31/120=1200.00@96.0000 32/130=50.00@4.0000"));
    // Index 2 is PREPAGO, as the ids follow the order of the file. The minimum goes whole to the
    // monthly centre, with no exam share.
    EXPECT_EQ(f.m.texto(QStringLiteral("SELECT LIST(CODCENTROCUSTO || '/' || CODPLANOCONTA || '=' || VALOR) FROM CNT_CONTAPCCC WHERE ID_CONTA = ?"),
                        {r.contas.at(2)}),
              QStringLiteral("31/120=150.00"));
    // The join drops an instalment that has no split, so a count of 4 shows both that each one has
    // splits and that their percentages and amounts add up.
    EXPECT_EQ(f.m.numero(QStringLiteral("SELECT COUNT(*) FROM (SELECT C.ID_CONTA FROM CNT_CONTA C JOIN CNT_CONTAPCCC P ON P.ID_CONTA = "
                                        "C.ID_CONTA GROUP BY C.ID_CONTA, C.VALOR HAVING SUM(P.PERCENTUAL) = 100 AND SUM(P.VALOR) = C.VALOR)")),
              4);
    // The exam of amount 0 is listed but not split.
    EXPECT_EQ(f.m.texto(QStringLiteral("SELECT LIST(FUNCIONARIO || ':' || EXAME || ':' || QUANTIDADE || ':' || VALOR || ':' || TIPO, ' | ') FROM "
                                       "(SELECT * FROM CNT_CONTAEXAME WHERE ID_CONTA = ? ORDER BY ID_CONTAEXAME)"),
                        {contaAcme}),
              QStringLiteral("JOAO SILVA:AUDIOMETRIA:2.000:25.00:E | MARIA SOUZA:ACUIDADE VISUAL:1.000:0.00:E"));
}

TEST(ConversaoFaturamento, ArquivoRejeitadoNaoGravaNada)
{
    Firma f;
    struct Caso {
        const char* nome;
        QStringList linhas;
        QString rejeicao;
    };
    // Le puts three entries in the list for a rejection: the message, the company name and an
    // empty text. Joined by bars they end in "|GAMA LTDA|", or in "||" when the name is empty.
    // Line numbers in the messages start at 1.
    const QList<Caso> casos = {
        {"empresa desconhecida",
         {linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "100,00"), linhaFat("GAMA LTDA", "000900", "", "", "", "", "10,00"),
          linhaFat("GAMA LTDA", "000900", "ANA", "RX", "10,00", "1", "10,00")},   // one contract reported once
         QStringLiteral("Contrato:000900 não encontrado! |GAMA LTDA|")},
        {"empresa sem nome", {linhaFat("", "000100", "", "", "", "", "100,00")}, QStringLiteral("Contrato:000100 não encontrado! ||")},
        {"valor ilegível", {linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "12x")},
         QStringLiteral("Linha 1: valor, valor do exame ou quantidade inválido! |ACME INDUSTRIA|")},
    };
    for (const Caso& c : casos) {
        // The same file name is reused, since arquivo overwrites it on each turn. Le does not
        // throw on a bad line: it returns the reading with its rejections, and Converte is the one
        // to refuse it.
        const Leitura l = Le(f.empresas, f.m.arquivo(QStringLiteral("rej.txt"), c.linhas));
        EXPECT_EQ(l.rejeicoes.join('|'), c.rejeicao) << c.nome;
        try {
            Converte(l, QDate(2025, 3, 2), 4, 2025);
            // Reached when nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.nome;
        } catch (const Recusa& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Houve algumas rejeições! Confira-as!\r\rRotina não completada!"));
        }
    }
    // The first case also held a valid ACME line, so zero shows that one rejection stops the whole
    // file.
    EXPECT_EQ(f.contas(), 0);
    // Missing files.
    EXPECT_THROW(Le(f.empresas, f.m.pasta.filePath("nada.txt")), Recusa);
    // Here the companies file is the missing one; the message is checked to show that it, and not
    // the billing file, is named.
    try {
        Le(f.m.pasta.filePath("nada.txt"), f.empresas);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo das empresas não existe!"));
    }
}

TEST(ConversaoFaturamento, ArquivoOuMesJaConvertidoERecusado)
{
    Firma f;
    const QString fat = f.m.arquivo(QStringLiteral("fat.txt"), {linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "100,00")});
    // Leaves ACME with an April instalment and fat.txt recorded as converted, the state that the
    // refusals below depend on.
    Converte(Le(f.empresas, fat), QDate(2025, 3, 2), 4, 2025);
    ASSERT_EQ(f.contas(), 1);
    // The same file again, even for another month.
    EXPECT_THROW(Converte(Le(f.empresas, fat), QDate(2025, 3, 2), 5, 2025), Recusa);
    // Another file billing ACME in April again: refused whole, BETA's line included.
    const QString outro = f.m.arquivo(QStringLiteral("fat2.txt"), {linhaFat("BETA COMERCIO", "000200", "", "", "", "", "300,00"),
                                                                    linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "120,00")});
    // This file is new, so the refusal rests on the client and month alone. The client's id is
    // part of the message, and only its beginning is compared.
    try {
        Converte(Le(f.empresas, outro), QDate(2025, 3, 2), 4, 2025);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("O faturamento de 04/2025 do cliente %1 - ACME INDUSTRIA já foi convertido!").arg(f.acme)))
            << e.mensagem().toStdString();
    }
    // BETA's line comes first in the refused file and BETA had nothing in April, so a count still
    // at 1 shows that no partial result stayed behind.
    EXPECT_EQ(f.contas(), 1);
    // May is another month; an April instalment deleted lets April be converted again.
    EXPECT_EQ(Converte(Le(f.empresas, outro), QDate(2025, 3, 2), 5, 2025).parcelas, 2);
    // STATUS 'E' marks the instalment as deleted. The due date picks out ACME's April row, because
    // those just made for May fall on the 10th and 15th of that month.
    f.m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE DTVENCIMENTO = '2025-04-10'"));
    // A third file is needed, as the first two have been converted by now and would be refused for
    // that reason alone.
    const QString terceiro = f.m.arquivo(QStringLiteral("fat3.txt"), {linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "130,00")});
    EXPECT_EQ(Converte(Le(f.empresas, terceiro), QDate(2025, 3, 2), 4, 2025).parcelas, 1);
}

TEST(ConversaoFaturamento, ExportacaoSocGeraContasDosClientesEscolhidos)
{
    Medicina m;
    // The SOC file writes contracts with eight digits. ANA's 123456 is found through 12345600,
    // whereas BIA's contract already has all eight, 12345601.
    const int ana = m.cliente(QStringLiteral("ANA CLINICA"), C{.numero = "123456", .plano = Medicina::PlanoBasico, .dia = 10});
    const int bia = m.cliente(QStringLiteral("BIA FABRICA"), C{.numero = "12345601", .plano = Medicina::PlanoCompleto, .dia = 20});
    const int cai = m.cliente(QStringLiteral("CAIO TRANSPORTES"), C{.numero = "555555", .dia = 12});
    // Its bank is not the one in parameter CO_BANCO_PADRAO_SOC, so it should be reported as not
    // found although the contract exists.
    m.cliente(QStringLiteral("OUTRO BANCO"), C{.numero = "777777", .banco = Medicina::OutroBanco});
    const QString soc = m.arquivo(QStringLiteral("soc.txt"),
                                  {QStringLiteral("I;3;x;9;9,00"),   // before any customer: ignored
                                   QStringLiteral("P;x;12345600"), QStringLiteral("I;3;x;3;40,00"),   // 120,00 (type 3: times the quantity)
                                   QStringLiteral("P;x;12345601"), QStringLiteral("I;1;x;2;100,00"), QStringLiteral("I;7;x;5;50,00"),
                                   QStringLiteral("I;99;x;1;25,00"), QStringLiteral("I;1;x;1;10,00"),
                                   QStringLiteral("P;x;77777700"), QStringLiteral("I;1;x;1;10,00"),   // another bank
                                   QStringLiteral("P;x;99999900"), QStringLiteral("I;1;x;1;10,00"),   // no contract
                                   QStringLiteral("P;x;55555500"), QStringLiteral("I;2;x;1;80,00"), QStringLiteral("F")});
    LimpaStaging();
    const LeituraSoc l = LeSoc(soc);
    // Codes are reported as the file writes them, with all eight digits and in file order. Reading
    // goes on past them.
    EXPECT_EQ(l.naoEncontrados, (QStringList{"Cliente não encontrado:77777700", "Cliente não encontrado:99999900"}));
    // Customers not found do not block this step; the three that were found go into the staging.
    GravaStaging(l);
    EXPECT_THROW(GravaStaging(LeSoc(soc)), Recusa);   // read twice
    const QList<TotalSoc> totais = TotaisSoc();
    // Fatal on purpose, since the lines below index into the list. A size of 3 also shows that the
    // refused second write added no customer.
    ASSERT_EQ(totais.size(), 3);
    EXPECT_EQ(totais.at(1).nome, QStringLiteral("BIA FABRICA"));
    EXPECT_EQ(totais.at(1).total, Currency::deTextoOuZero("185,00"));

    // From the second customer on (as after a click on it).
    const Resultado r = GeraContasSoc({bia, cai}, QDate(2025, 3, 2), 4, 2025);
    // ANA is in the staging but not in the list passed, so she gets no instalment.
    EXPECT_EQ(r.parcelas, 2);
    EXPECT_EQ(m.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {ana}), 0);
    // The 185.00 is later split by account: types 1 give 100 + 10 = 110 on 269, while type 7 gives
    // 50 on 363 and type 99 adds its 25 to that same account, making 75. The shares are 110 / 185
    // = 59.4595 % and 75 / 185 = 40.5405 %.
    EXPECT_EQ(m.texto(QStringLiteral("SELECT VALOR || ';' || DTVENCIMENTO || ';' || HISTORICO FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {bia}),
              QStringLiteral("185.00;2025-04-20;SOC"));
    // Several lines: centre 1, accounts by type, the unknown type keeping the previous account.
    EXPECT_EQ(m.texto(QStringLiteral("SELECT LIST(CODCENTROCUSTO || '/' || CODPLANOCONTA || '=' || VALOR || '@' || PERCENTUAL, ' ') FROM "
                                     "(SELECT P.* FROM CNT_CONTAPCCC P JOIN CNT_CONTA C ON C.ID_CONTA = P.ID_CONTA WHERE C.ID_CLIFOR = ? "
                                     "ORDER BY P.CODPLANOCONTA)"),
                      {bia}),
              QStringLiteral("1/269=110.00@59.4595 1/363=75.00@40.5405"));
    // One line: the exam centre and the account of its type.
    EXPECT_EQ(m.texto(QStringLiteral("SELECT LIST(P.CODCENTROCUSTO || '/' || P.CODPLANOCONTA || '=' || P.VALOR || '@' || P.PERCENTUAL) FROM CNT_CONTAPCCC P "
                                     "JOIN CNT_CONTA C ON C.ID_CONTA = P.ID_CONTA WHERE C.ID_CLIFOR = ?"),
                      {cai}),
              QStringLiteral("32/122=80.00@100.0000"));
    // One bank-slip row for each of the two instalments.
    EXPECT_EQ(m.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA")), 2);
    // The same customers' month again: refused, nothing written.
    EXPECT_THROW(GeraContasSoc({ana, bia}, QDate(2025, 3, 2), 4, 2025), Recusa);
    // ANA had nothing in April, but BIA did, and the whole request is refused; the count of 2
    // shows that ANA got no instalment either.
    EXPECT_EQ(m.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), 2);
    // The file was converted: it is not read into the staging again.
    LimpaStaging();
    // Emptying the staging does not lift the refusal, so the record of a converted file is kept
    // elsewhere.
    EXPECT_THROW(GravaStaging(LeSoc(soc)), Recusa);
}

// The window from the main menu: a file with a rejected line shows it and writes nothing; the
// corrected file is converted into the chosen month.
TEST(ConversaoFaturamento, JanelaDoMenuMostraRejeicoesEConverte)
{
    Firma f;
    // Its first line is valid, so the final check on the table can show that this line was not
    // written either.
    const QString ruim = f.m.arquivo(QStringLiteral("ruim.txt"), {linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "100,00"),
                                                                  linhaFat("GAMA LTDA", "000900", "", "", "", "", "10,00")});
    const QString bom = f.m.arquivo(QStringLiteral("bom.txt"), {linhaFat("ACME INDUSTRIA", "000100", "", "", "", "", "100,00"),
                                                                linhaFat("BETA COMERCIO", "000200", "JOSE", "RX", "30,00", "1", "30,00")});
    // The script has to be registered before the menu command opens the window. It captures by
    // reference, which works because Executa runs while these locals are still alive.
    f.m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("edtEmpresas"), f.empresas);
        t.digita(QStringLiteral("edtFaturamento"), ruim);
        t.clica(QStringLiteral("CONVERTER"));
        // The three entries of a rejection appear as lines, the last one empty, hence the closing
        // line break.
        EXPECT_EQ(t.texto(QStringLiteral("mmRejeicoes")), QStringLiteral("Contrato:000900 não encontrado! \nGAMA LTDA\n"));
        // The companies are listed even though the billing was rejected, in file order and with
        // both ACME names.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgEmpresas"), QStringLiteral("Empresa")),
                  (QStringList{"ACME INDUSTRIA LTDA", "ACME INDUSTRIA FILIAL", "BETA COMERCIO", "PREPAGO SERVICOS"}));
        // Only the billing path is replaced; the companies file typed earlier stays in its field.
        t.digita(QStringLiteral("edtFaturamento"), bom);
        t.escolhe(QStringLiteral("cbMes"), QStringLiteral("JUNHO"));
        t.digita(QStringLiteral("speAno"), QStringLiteral("2026"));
        t.clica(QStringLiteral("CONVERTER"));
        t.clica(QStringLiteral("Mostrar Somente Empresas Rejeitadas"));
        // The second reading had no rejections, so the filter leaves the grid empty.
        EXPECT_EQ(t.linhas(QStringLiteral("dbgEmpresas")), 0);
        t.tecla(Qt::Key_Escape);
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("ConversaodoFaturamento1Click")));
    // One message per press of the button, in order: the refusal of the first file, then the
    // success of the second.
    EXPECT_EQ(f.m.a.dialogos.textos(), (QStringList{"Houve algumas rejeições! Confira-as!\r\rRotina não completada!", "Faturamento convertido!!!"}));
    // ACME has a single instalment of 100.00, from the corrected file. June 2026 comes from the
    // window's fields, and the days 10 and 15 from the contracts.
    EXPECT_EQ(f.m.texto(QStringLiteral("SELECT LIST(ID_CLIFOR || '=' || VALOR || '@' || DTVENCIMENTO, ' ') FROM (SELECT * FROM CNT_CONTA ORDER BY ID_CONTA)")),
              QStringLiteral("%1=100.00@2026-06-10 %2=30.00@2026-06-15").arg(f.acme).arg(f.beta));
}

// The export's window from the main menu: the customers read, the lines of the one clicked, and
// the instalments generated from it to the end of the list.
TEST(ConversaoFaturamento, JanelaSocGeraAPartirDoClienteClicado)
{
    Medicina m;
    const int ana = m.cliente(QStringLiteral("ANA CLINICA"), C{.numero = "123456", .dia = 10});
    const int bia = m.cliente(QStringLiteral("BIA FABRICA"), C{.numero = "654321", .dia = 20});
    // BIA's type 3 line multiplies, 2 x 40,00 = 80,00, and with 15,00 makes 95,00. The last
    // customer has no contract here.
    const QString soc = m.arquivo(QStringLiteral("soc.txt"), {QStringLiteral("P;x;12345600"), QStringLiteral("I;2;x;1;80,00"),
                                                               QStringLiteral("P;x;65432100"), QStringLiteral("I;3;x;2;40,00"),
                                                               QStringLiteral("I;8;x;1;15,00"), QStringLiteral("P;x;11111100"),
                                                               QStringLiteral("I;1;x;1;5,00")});
    m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("edtArquivo"), soc);
        t.clica(QStringLiteral("Ler arquivo"));
        EXPECT_EQ(t.texto(QStringLiteral("mmResultado")), QStringLiteral("Cliente não encontrado:11111100"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgProcessamento"), QStringLiteral("Total")), (QStringList{"80,00", "95,00"}));
        // Rows count from 0, so this clicks BIA, the second customer. The click fills the detail
        // grid and also sets where the generation starts.
        t.clicaCelula(QStringLiteral("dbgProcessamento"), 1, QStringLiteral("Cliente"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgDetalhamento"), QStringLiteral("Vl.Total")), (QStringList{"80,00", "15,00"}));
        t.escolhe(QStringLiteral("cbMes"), QStringLiteral("MARÇO"));
        t.digita(QStringLiteral("speAno"), QStringLiteral("2026"));
        t.clica(QStringLiteral("Gerar contas"));
        t.tecla(Qt::Key_Escape);
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("ConversaodoFaturamentoSOC1Click")));
    EXPECT_EQ(m.a.dialogos.textos(), QStringList{"Contas geradas com sucesso"});
    // ANA stands above the clicked row and is left out, although her lines were read and totalled.
    EXPECT_EQ(m.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {ana}), 0);
    EXPECT_EQ(m.texto(QStringLiteral("SELECT VALOR || '@' || DTVENCIMENTO || '@' || HISTORICO FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {bia}),
              QStringLiteral("95.00@2026-03-20@SOC"));
}
