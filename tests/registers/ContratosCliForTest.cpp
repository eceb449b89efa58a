// The contract pages of the customer register, driven through their widgets.

#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "registers/clientes/ContratosCliFor.h"
#include "registers/clientes/formCliForCad.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Tela.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Drives the contract pages through Tela, which finds widgets by object name, and checks enabled
// buttons, focus, dialog texts and the stored rows. A test first sets the customer's line of
// business and seeds its rows, then opens the register, because the line of business decides which
// contract pages and panels are there to be driven. Contracts are edited inside a customer that is
// itself in edit, so the checks follow two levels of saving: the contract's own button and the
// customer's btnSalvar. The dialog texts pile up in the shared environment, which makes their
// order part of what is checked.
void ramo(AmbienteClientes& a, const QString& nome)
{
    a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, ?)"), {nome});
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
}

// The list holds the texts shown since the environment was created, so a search in the joined
// string covers the whole test so far, and a failure message prints the full run of dialogs.
QString mensagens(AmbienteClientes& a) { return a.amb.dialogos.textos().join(QLatin1Char('\n')); }

} // namespace

// Three installed software with a contract each: changing "Lote Boleta?" on one contract changes
// it on all three; a short code of another customer's contract is reported, the contract's own is
// not; the software page cannot be left while its row is edited; a new software with its contract
// waits for the customer's save.
TEST(ContratosCliFor, SoftwareELoteBoletaCompartilhado)
{
    AmbienteClientes a;
    ramo(a, QStringLiteral("SOFTWARE E ASSISTENCIA TECNICA"));
    // Software 4 (PONTO) gets no installation or contract below; it is kept free for the row added
    // later through the grid.
    for (const auto& [cod, nome] : {std::pair{1, "ERP"}, std::pair{2, "PDV"}, std::pair{3, "NFE"}, std::pair{4, "PONTO"}})
        executaSql(a.db(), QStringLiteral("INSERT INTO SFT_SOFTWARE (CODSOFTWARE, NOME) VALUES (?, ?)"), {cod, QString::fromUtf8(nome)});
    const int id = a.criaCliFor(QStringLiteral("CLIENTE DO ERP"));
    const int outro = a.criaCliFor(QStringLiteral("OUTRO CLIENTE"));
    // Contracts 11, 12 and 13 go to software 1, 2 and 3, with LOTEBOLETA 0 in all of them. Only
    // contract 12 has a short code, "ERP"; it belongs to the software named PDV, so the code and
    // the software name must not be confused when reading the checks.
    for (int sw = 1; sw <= 3; ++sw) {
        executaSql(a.db(), QStringLiteral("INSERT INTO SFT_CLIFORSOFTWARE (ID_CLIFOR, CODSOFTWARE, DTINSTALACAO, LICENCAS, ATIVO) "
                                          "VALUES (?, ?, '2024-01-10', 2, 'S')"),
                   {id, sw});
        executaSql(a.db(), QStringLiteral("INSERT INTO SFT_CLIFORCONTRATO (CODCONTRATO, ID_CLIFOR, CODSOFTWARE, VALOR, ATIVO, LOTEBOLETA, SIGLA) "
                                          "VALUES (?, ?, ?, 100, 1, 0, ?)"),
                   {10 + sw, id, sw, sw == 2 ? QStringLiteral("ERP") : QString()});
    }
    // The short code ABC is taken by contract 20 of the other customer, which is what makes typing
    // it below a duplicate.
    executaSql(a.db(), QStringLiteral("INSERT INTO SFT_CLIFORCONTRATO (CODCONTRATO, ID_CLIFOR, CODSOFTWARE, SIGLA) VALUES (20, ?, 1, 'ABC')"),
               {outro});
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    // QTabWidget::indexOf gives -1 for a page that is not among its tabs, so a negative index
    // means the proposal page was taken out for this line of business.
    EXPECT_LT(cad->pgcCadastro->indexOf(cad->contratos->tsProposta), 0);
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Contratos"));
    // Stops the test on a mismatch, since the clicks below address rows by position: row 1 counts
    // from zero and must be PDV with contract 12.
    ASSERT_EQ(t.coluna(QStringLiteral("dbgSoftware"), QStringLiteral("Software")), (QStringList{"ERP", "PDV", "NFE"}));

    // The second software's contract: its own short code is not reported, another customer's is.
    t.clicaCelula(QStringLiteral("dbgSoftware"), 1, QStringLiteral("Software"));
    t.clica(QStringLiteral("btnAlteraSoftware"));
    // While the contract row is open the customer cannot be saved; only the contract's own button
    // is offered. It is checked again, the other way round, after btnSalvaContrato.
    EXPECT_FALSE(t.habilitado(QStringLiteral("btnSalvar")));
    EXPECT_TRUE(t.habilitado(QStringLiteral("btnSalvaContrato")));
    // Moving the focus into the short code and out again without typing runs the check on leaving
    // the field with the unchanged "ERP", which must not count the contract as a duplicate of
    // itself.
    t.foca(QStringLiteral("dbeSIGLA"));
    t.foca(QStringLiteral("dbeCOMPLEMENTO"));
    EXPECT_FALSE(mensagens(a).contains(QStringLiteral("sigla"))) << mensagens(a).toStdString();
    t.digita(QStringLiteral("dbeSIGLA"), QStringLiteral("ABC"));
    t.foca(QStringLiteral("dbeCOMPLEMENTO"));
    // Index 0 rather than the last text: the duplicate warning must be the first dialog of the
    // whole test. value() also gives an empty string instead of failing hard when no dialog came
    // up.
    EXPECT_EQ(a.amb.dialogos.textos().value(0), QStringLiteral("Existe Cliente com esta sigla, verifique"));
    // Leaving the page while the row is edited.
    t.foca(QStringLiteral("dbgContratoAss"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Contrato ainda está em Edição!"));
    EXPECT_EQ(t.focado(), QStringLiteral("dbgSoftware"));
    // Ticked on contract 12 only. Contracts 11 and 13 are never opened in this test, so their
    // flags can change only through the sharing.
    t.marca(QStringLiteral("chkLOTEBOLETA"), true);
    t.clica(QStringLiteral("btnSalvaContrato"));
    EXPECT_TRUE(t.habilitado(QStringLiteral("btnSalvar")));

    // A fourth software with its contract.
    t.clica(QStringLiteral("btnIncluiSoftware"));
    // The software is chosen by its name in the grid cell; the last query then finds the row under
    // code 4, so the name was turned into its code.
    t.digitaNaCelula(QStringLiteral("dbgSoftware"), QStringLiteral("Software"), QStringLiteral("PONTO"));
    t.digitaNaCelula(QStringLiteral("dbgSoftware"), QStringLiteral("Instalação"), QStringLiteral("01/03/2024"));
    t.digitaNaCelula(QStringLiteral("dbgSoftware"), QStringLiteral("Licenças"), QStringLiteral("5"));
    // Typed with a decimal comma and read back from the database as 150.00.
    t.digita(QStringLiteral("dbeVALOR"), QStringLiteral("150,00"));
    t.clica(QStringLiteral("btnSalvaContrato"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM SFT_CLIFORCONTRATO WHERE ID_CLIFOR = ?"), {id}), 3);   // not yet
    t.clica(QStringLiteral("btnSalvar"));
    ASSERT_FALSE(cad->Editando()) << mensagens(a).toStdString();

    // One "flag:short code" pair for each seeded contract, in contract order, with "-" for a null
    // code. "1:- 1:ABC 1:-" shows that all three flags went from 0 to 1, and that ABC was stored
    // on contract 12 although it was reported: the message warns but does not block the save.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(LOTEBOLETA || ':' || TRIM(COALESCE(SIGLA, '-')), ' ') FROM "
                                              "(SELECT LOTEBOLETA, SIGLA FROM SFT_CLIFORCONTRATO WHERE ID_CLIFOR = ? AND CODSOFTWARE < 4 "
                                              "ORDER BY CODCONTRATO)"),
                       {id})
                  .toString()
                  .toStdString(),
              "1:- 1:ABC 1:-");
    // The join on customer and software proves that both rows were written and belong together.
    // Licences 5 and value 150.00 were typed; the active marks, "S" on the software and 1 on the
    // contract, were not, so they are filled in for a new row.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT S.LICENCAS || ' ' || S.ATIVO || ' ' || C.VALOR || ' ' || C.ATIVO "
                                              "FROM SFT_CLIFORSOFTWARE S JOIN SFT_CLIFORCONTRATO C ON C.ID_CLIFOR = S.ID_CLIFOR "
                                              "AND C.CODSOFTWARE = S.CODSOFTWARE WHERE S.ID_CLIFOR = ? AND S.CODSOFTWARE = 4"),
                       {id})
                  .toString(),
              QStringLiteral("5 S 150.00 1"));
}

// A new assistance contract takes the billing data of the customer's first contract (its number
// only when above 0); a semi-annual one needs the last slip's date; the save writes the contract
// with the customer at once and leaves the customer in edit.
TEST(ContratosCliFor, ContratoDeAssistenciaCopiaOPrimeiroEExigeUltimaParcela)
{
    AmbienteClientes a;
    // Without "SOFTWARE" in the name, the contracts page stays but its software panel is hidden,
    // as checked below.
    ramo(a, QStringLiteral("ASSISTENCIA TECNICA"));
    executaSql(a.db(), QStringLiteral("INSERT INTO ASS_CLASSIFICACAO1 (CODCLASSIFICACAO1, NOME) VALUES (1, 'MONITORAMENTO')"));
    const int pagador = a.criaCliFor(QStringLiteral("PAGADOR DAS BOLETAS"));
    // 15 and 0 stand on either side of the "above 0" rule: 15 is copied to the new contract, while
    // 0 leaves the number field empty and null in the database.
    for (const int numero : {15, 0}) {
        // Adds the current number to each failure message, which tells the two passes apart.
        SCOPED_TRACE(numero);
        const int id = a.criaCliFor(QStringLiteral("CLIENTE %1").arg(numero));
        // The first contract gets code 515 or 500. Its due type 3 reads "Anual" on screen, its
        // slips go to another customer, and it has no last slip date, so the new contract has none
        // to take over.
        executaSql(a.db(), QStringLiteral("INSERT INTO ASS_CLIFORCONTRATO (CODCONTRATO, ID_CLIFOR, NUMEROCONTRATO, CODCLASSIFICACAO1, VALOR, "
                                          "DIAVENCIMENTO, ID_CLIFOR_BOLETA, AGRUPAR, ATIVO, TIPOVENCIMENTO, RESPONSAVEL) "
                                          "VALUES (?, ?, ?, 1, 80, 10, ?, 0, 1, 3, 'JOAO')"),
                   {500 + numero, id, numero, pagador});
        auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
        Tela t(cad.get());
        EXPECT_LT(cad->pgcCadastro->indexOf(cad->contratos->tsProposta), 0);
        t.clica(QStringLiteral("btnAlterar"));
        t.abreAba(QStringLiteral("Contratos"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlSoftware")));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgContratoAss"), QStringLiteral("Classificação")), QStringList{"MONITORAMENTO"});
        t.clica(QStringLiteral("btnIncluiContratoAss"));
        EXPECT_FALSE(t.visivel(QStringLiteral("btnIncluiContratoAss")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnSalvar")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeNUMEROCONTRATOAss")), numero > 0 ? QString::number(numero) : QString());
        EXPECT_EQ(t.texto(QStringLiteral("dbeRESPONSAVELAss")), QStringLiteral("JOAO"));
        EXPECT_EQ(t.texto(QStringLiteral("dbcTIPOVENCIMENTOAss")), QStringLiteral("Anual"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDIAVENCIMENTOAss")), QStringLiteral("10"));
        EXPECT_EQ(t.texto(QStringLiteral("edtClienteBoleta")), QStringLiteral("PAGADOR DAS BOLETAS"));
        // Changes the copied "Anual" to the type stored as 2, so the row read at the end shows the
        // user's choice and not the copy.
        t.escolhe(QStringLiteral("dbcTIPOVENCIMENTOAss"), QStringLiteral("Semestral"));
        t.digita(QStringLiteral("dbeVALORAss"), QStringLiteral("95,50"));
        t.clica(QStringLiteral("btnSalvaContratoAss"));
        // The expected text has a carriage return between "data" and "da", and the comparison is
        // exact.
        EXPECT_EQ(a.amb.dialogos.textos().last(),
                  QStringLiteral("Para vencimentos \"Semestral e Anual\", informe a data\rda última boleta enviada para este cliente!"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDTULTIMAPARCELAAss"));
        // Still only the seeded contract: the refused save wrote nothing.
        EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ASS_CLIFORCONTRATO WHERE ID_CLIFOR = ?"), {id}), 1);
        t.digita(QStringLiteral("dbeDTULTIMAPARCELAAss"), QStringLiteral("10/01/2024"));
        t.clica(QStringLiteral("btnSalvaContratoAss"));
        EXPECT_TRUE(cad->Editando());
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnSalvar"))) << mensagens(a).toStdString();
        // Leaving out the seeded code singles out the new contract. For 15 the result starts "15
        // 95.50 2 2024-01-10", for 0 it starts "-1 95.50 2 2024-01-10", where -1 stands in for a
        // null number; both end with the payer's id.
        EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT COALESCE(NUMEROCONTRATO, -1) || ' ' || VALOR || ' ' || TIPOVENCIMENTO || ' ' || "
                                                  "DTULTIMAPARCELA || ' ' || ID_CLIFOR_BOLETA FROM ASS_CLIFORCONTRATO "
                                                  "WHERE ID_CLIFOR = ? AND CODCONTRATO <> ?"),
                           {id, 500 + numero})
                      .toString(),
                  QStringLiteral("%1 95.50 2 2024-01-10 %2").arg(numero > 0 ? numero : -1).arg(pagador));
        // The customer is still in edit after the contract's save, so the edit is ended here
        // before the form goes away and the next pass opens another one.
        t.clica(QStringLiteral("btnCancelar"));
    }
}

// Occupational medicine: the proposal is kept with the customer; the print box needs a model and
// asks whether a contract is dated.
TEST(ContratosCliFor, PropostaDeMedicinaEImpressaoDoContrato)
{
    AmbienteClientes a;
    ramo(a, QStringLiteral("MEDICINA DO TRABALHO"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, TEXTO) VALUES (3, 'CONTRATO PADRAO', 'Contrato de #NOMECLIFOR#')"));
    const int id = a.criaCliFor(QStringLiteral("EMPRESA CLIENTE"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    // The reverse of the other two tests: here the proposal page is shown and the contracts page
    // is taken out.
    EXPECT_LT(cad->pgcCadastro->indexOf(cad->contratos->tsContratos), 0);
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Proposta/Contrato"));
    t.escolhe(QStringLiteral("dbcSITUACAOTrb"), QStringLiteral("Em Negociação"));
    t.digita(QStringLiteral("dbeNUMEROCONTRATOTrb"), QStringLiteral("00012024"));
    t.digita(QStringLiteral("dbeVALORPROPOSTATrb"), QStringLiteral("1.250,00"));
    t.marca(QStringLiteral("chkRETERISSTrb"), true);
    t.clica(QStringLiteral("btnSalvar"));
    ASSERT_FALSE(cad->Editando()) << mensagens(a).toStdString();
    // The situation is stored as the letter E, the number keeps its leading zeros because it is
    // text, 1.250,00 becomes 1250.00 and the ticked box becomes S.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT SITUACAO || ' ' || NUMEROCONTRATO || ' ' || VALORPROPOSTA || ' ' || RETERISS "
                                              "FROM TRB_CONTRATO WHERE ID_CLIFOR = ?"),
                       {id})
                  .toString(),
              QStringLiteral("E 00012024 1250.00 S"));

    t.clica(QStringLiteral("btnContratoTrb"));
    ASSERT_TRUE(t.visivel(QStringLiteral("pnlImprimeContrato")));
    t.clica(QStringLiteral("btnImprimeContrato"));
    // With no model chosen the print is refused and the box stays open, so the same box can be
    // used for the second attempt.
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Escolha o Modelo!"));
    EXPECT_TRUE(t.visivel(QStringLiteral("pnlImprimeContrato")));
    t.escolhe(QStringLiteral("cbCarta"), QStringLiteral("CONTRATO PADRAO"));
    // The answer must be queued before the click, because the question comes up while
    // btnImprimeContrato is still being handled.
    a.amb.dialogos.responde(Dialogos::Resposta::Nao);
    QString impresso;
    // The script runs while the letter window is open, inside the click below, and copies its text
    // out through the captured reference; afterwards the window is gone.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& carta) { impresso = carta.texto(QStringLiteral("memTexto")); }));
    t.clica(QStringLiteral("btnImprimeContrato"));
    EXPECT_TRUE(a.amb.dialogos.textos().contains(QStringLiteral("Contrato com data?")));
    // The customer's name has replaced #NOMECLIFOR#, and after the answer "Nao" nothing is added
    // to the model's text.
    EXPECT_EQ(impresso, QStringLiteral("Contrato de EMPRESA CLIENTE"));
    EXPECT_FALSE(t.visivel(QStringLiteral("pnlImprimeContrato")));
}
