// The member's documents from the customer register's print: the texts kept in "Configurações",
// the registration sheet and receipt with the adhesion totals, the exclusion letter with or without
// debts, a company's state registration, and the enrolment term's trailers by the plates typed.
#include "platform/report/SaidaGravada.h"
#include "platform/ui/Componentes.h"
#include "registers/assistencia/dmASS.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/veiculos/dmVCL.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"
#include "verticals/cooperative/DocumentosAssociado.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace Cooperativa;

namespace {

// Joins the texts of all pages with line breaks, so a check can also match two consecutive lines,
// as the one for the two clauses does.
QString linhasDoc(const Relatorio::Documento& d)
{
    QStringList t;
    for (const auto& p : d.paginas) t << p.textos();
    return t.join(QLatin1Char('\n'));
}

} // namespace

// Runs the documents window as a user would: save the texts, print the contract, then the receipt.
// The printed pages are collected by SaidaGravada and examined after the window has closed.
TEST(DocumentosAssociado, ConfiguracoesContratoEReciboPelaJanela)
{
    Associacao s;
    // BRUNO has two vehicles, so the receipt must show 2 x 100 = 200,00 of adhesion, and 225,00
    // with the 25,00 enrolment fee.
    s.a.executa(QStringLiteral("UPDATE CLF_CLIENTE SET TAXAINSCRICAO = 25 WHERE ID_CLIFOR = ?"), {s.bruno});
    s.a.executa(QStringLiteral("UPDATE COP_VEICULO SET VALORADESAO = 100 WHERE ID_CLIFOR = ?"), {s.bruno});
    SaidaGravada saida;
    // The register calls the cooperative's documents through this hook; the assertion stops the
    // test before an empty one is called below.
    ASSERT_TRUE(TformCliForCad::DocumentosCooperativa) << "instalado pela cooperativa";
    // The script is registered before the window opens, because the call that opens it returns
    // only after the script has closed it.
    s.a.dialogos.naJanela(Tela::roteiro([](Tela& j) {
        EXPECT_EQ(j.texto(QStringLiteral("cbTipo")), QStringLiteral("Contrato"));
        j.clica(QStringLiteral("btnConfiguracoes"));
        j.digita(QStringLiteral("edtContrato1"), QStringLiteral("Declaro conhecer o regulamento."));
        j.widget<QPlainTextEdit>(QStringLiteral("memContrato2"))->setPlainText(QStringLiteral("CLAUSULA PRIMEIRA\nCLAUSULA SEGUNDA"));
        j.clica(QStringLiteral("btnConfirma"));
        // Confirming stores the texts and hides the settings panel, leaving the window ready to
        // print with them.
        EXPECT_FALSE(j.visivel(QStringLiteral("gbConfiguracoes")));
        j.clica(QStringLiteral("btnImprimir"));
        j.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Recibo"));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnCancelar"));
    }));
    TformCliForCad::DocumentosCooperativa(nullptr, s.bruno, s.b1, QStringLiteral("Contrato"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT CONTRATO1 FROM COP_FORMULARIO WHERE ID_FORMULARIO = 1")), QStringLiteral("Declaro conhecer o regulamento."));
    // One preview for each print, in the order of the clicks: sheet first, receipt second.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QString ficha = linhasDoc(saida.previas[0]);
    // Vehicle b1 was passed, yet both of BRUNO's plates must be on the sheet.
    for (const char* t : {"FICHA DE CADASTRO", "Cliente.....: BRUNO ASSOCIADO", "Tx.Inscrição: 25,00", "BBB1111", "BBB2222",
                          "Declaro conhecer o regulamento.", "CLAUSULA PRIMEIRA\nCLAUSULA SEGUNDA"})
        EXPECT_TRUE(ficha.contains(QString::fromUtf8(t))) << t << "\n" << ficha.toStdString();
    const QString recibo = linhasDoc(saida.previas[1]);
    EXPECT_TRUE(recibo.contains(QStringLiteral("Total Adesão: R$ 200,00"))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("Valor Total: R$ 225,00")));
    EXPECT_TRUE(recibo.contains(QStringLiteral("Declaramos haver recebido a quantia acima referida.")));
}

// The same exclusion letter is built before and after a debt exists, so the debt paragraph can be
// tied to the open account alone. A company then checks the identity lines.
TEST(DocumentosAssociado, ExclusaoComESemDebitosEEmpresaComInscricao)
{
    Associacao s;
    const QDate hoje(2026, 3, 20);
    const QString fecho = QStringLiteral("De total acordo firmo o presente em duas vias");
    Documento d = MontaDocumento(TipoDocumento::Exclusao, s.ana, s.a1, {}, hoje);
    QString t = d.linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(fecho));
    EXPECT_FALSE(t.contains(QStringLiteral("É de responsabilidade")));
    EXPECT_TRUE(t.contains(QStringLiteral("Nº Placa....: AAA1111")));
    s.a.conta(s.ana, QStringLiteral("R"), QStringLiteral("150.00"), QDate(2026, 3, 10));
    // The last argument is the payment date; with it the account is settled and must stay out of
    // the letter.
    s.a.conta(s.ana, QStringLiteral("R"), QStringLiteral("90.00"), QDate(2026, 2, 10), QDate(2026, 2, 10));   // paid
    t = MontaDocumento(TipoDocumento::Exclusao, s.ana, s.a1, {}, hoje).linhas.join(QLatin1Char('\n'));
    // The amount is padded on the left to a fixed width and the line ends in a space, so the text
    // has to match to the character.
    EXPECT_TRUE(t.contains(QStringLiteral("É de responsabilidade do associado a quitação do(s) seguinte(s) débito(s):\n"
                                          "Valor:       150,00  -   Vencimento: 10/03/2026 ")))
        << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("90,00")));

    // A company: CNPJ and the state registration in the identity line.
    s.a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (700, 700, 'C', 'J', 'TRANSPORTES ALFA')"));
    s.a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (700, '11222333000181', '0620001234')"));
    // The company has no vehicle, so 0 is passed and the document must still be built. The CNPJ is
    // stored as bare digits and printed with its mask.
    t = MontaDocumento(TipoDocumento::Contrato, 700, 0, {}, hoje).linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("CPF/CNPJ....: 11.222.333/0001-81"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("RG/Insc.Est: 0620001234")));
}

// The same term is built with blank plates, with partial plates and with no plate list, to show
// when the trailer section appears and how its items are numbered.
TEST(DocumentosAssociado, TermoDeInscricaoSoComAsPlacasDigitadas)
{
    Associacao s;
    const QDate hoje(2026, 3, 20);
    // Three empty fields count as no trailer at all, so the section heading is left out too.
    QString t = MontaDocumento(TipoDocumento::Inscricao, s.bruno, s.b1, {QString(), QString(), QString()}, hoje).linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Placa: BBB1111")));
    EXPECT_FALSE(t.contains(QStringLiteral("Dados da Carreta/Implementos")));
    // "b2222" finds BBB2222, so the match ignores case and accepts part of a plate. "ZZZ" finds
    // nothing and takes no number, which is why "2º" must not appear.
    t = MontaDocumento(TipoDocumento::Inscricao, s.bruno, s.b1, {QStringLiteral("b2222"), QString(), QStringLiteral("ZZZ")}, hoje)
            .linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Dados da Carreta/Implementos\n1º     Placa: BBB2222"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("2º")));
    EXPECT_TRUE(t.contains(QStringLiteral("20 DE MARÇO DE 2026")));
    // The date line names the company's city alone, whatever else its set-up holds.
    s.a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, CIDADE, ESTADO, CEP) "
                               "VALUES (1, 'ASSOCIACAO', 'CURITIBA', NULL, '80010000')"));
    t = MontaDocumento(TipoDocumento::Inscricao, s.bruno, s.b1, {}, hoje).linhas.join(QLatin1Char('\n'));
    // The line breaks on both sides make this a whole-line match: a postcode or a stray separator
    // left by the NULL state would fail it.
    EXPECT_TRUE(t.contains(QStringLiteral("\nCURITIBA, 20 DE MARÇO DE 2026\n"))) << t.toStdString();
}

// The register of a cooperative member: the vehicles tab lists the protected vehicles and prints
// the chosen one's certificate; the register's own print opens the registration sheet.
TEST(DocumentosAssociado, CertificadoPeloVeiculoDoCadastro)
{
    Associacao s;
    // The data modules are declared before the form, so they are destroyed after it and outlive
    // its use of them.
    TdmCNF cnf;
    TdmASS ass;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;
    s.a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    SaidaGravada saida;
    auto cad = std::make_unique<TformCliForCad>();
    SetTag(cad.get(), 1);
    cad->SetTipoCliFor(QStringLiteral("C"));
    cad->SetTipoPessoa(QStringLiteral("F"));
    cad->SetIdCliFor(-s.bruno);
    cad->show();
    Tela c(cad.get());
    c.abreAba(QStringLiteral("Veículos"));
    const QString g = QStringLiteral("dbgVeiculoCooperativa");
    // For a cooperative the vehicles tab shows its own grid in place of the ordinary one.
    EXPECT_FALSE(c.visivel(QStringLiteral("dbgVeiculo")));
    EXPECT_EQ(c.coluna(g, QStringLiteral("Placa")), (QStringList{QStringLiteral("BBB1111"), QStringLiteral("BBB2222")}))
        << c.titulos(g).join(QLatin1Char('|')).toStdString();
    // Rows count from 0, so this picks BBB2222; the certificate at the end must carry that plate
    // and not the first one.
    c.clicaCelula(g, 1, QStringLiteral("Placa"));
    s.a.dialogos.naJanela(Tela::roteiro([](Tela& j) {
        // Opened from a vehicle, the window starts on the certificate; opened from the register's
        // own print, further down, it starts on the contract.
        EXPECT_EQ(j.texto(QStringLiteral("cbTipo")), QStringLiteral("Certificado"));
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnCancelar"));
    }));
    c.clica(QStringLiteral("btnImprimeVeiculoCooperativa"));
    // Other documents: a letter model printed for the member through the letter window.
    s.a.executa(QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, TEXTO) VALUES (1, 'BOAS-VINDAS', 'Prezado #NOME#, seja bem-vindo.')"));
    QString carta;
    s.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.texto(QStringLiteral("cbTipo")), QStringLiteral("Contrato"));
        EXPECT_FALSE(j.visivel(QStringLiteral("gbOutros")));
        j.clica(QStringLiteral("btnOutros"));
        // Printing with no model chosen must be refused with a message and leave the window open
        // for the next steps.
        j.clica(QStringLiteral("btnImprimeOutro"));
        EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Escolha o Modelo!"));
        j.escolhe(QStringLiteral("cbModelo"), QStringLiteral("BOAS-VINDAS"));
        // The letter window opens on top of this one, so its handler is registered from inside the
        // running script, just before the click that opens it. It records the window's name and
        // dismisses it with 0.
        s.a.dialogos.naJanela([&carta](QDialog& d) {
            carta = d.objectName();
            return 0;
        });
        j.clica(QStringLiteral("btnImprimeOutro"));
        j.clica(QStringLiteral("btnCancelar"));
    }));
    c.clica(QStringLiteral("btnImprimir"));
    EXPECT_EQ(carta, QStringLiteral("formCliforTextoCarta"));
    // Nothing left over means that each scripted window really opened; otherwise the checks inside
    // a script could be skipped unnoticed.
    EXPECT_EQ(s.a.dialogos.respostasPendentes(), 0);
    // Only the certificate reached the preview, since the letter went to its own window.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString t = linhasDoc(saida.previas[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("CERTIFICADO DE PARTICIPAÇÃO")));
    EXPECT_TRUE(t.contains(QStringLiteral("Nº Placa....: BBB2222"))) << t.toStdString();
}
