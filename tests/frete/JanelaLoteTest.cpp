// The shipper's batch windows as the menu opens them: CT-e entries added by number, the file
// written and stamped, the batch finalized and an earlier file selected again; occurrences typed
// and written.
#include "framework/Sessao.h"
#include "tests/frete/Transportadora.h"
#include "tests/support/Tela.h"
#include "verticals/freight/dmTRA.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the batch windows for CT-e and for occurrences, and the contract observation window, from
// the main menu, then checks the written files and the stored rows. The fixture sets the company's
// CNPJ and the LO_ parameters, with a temporary folder as the output place. Each test queues its
// window script before calling the menu, and queues the answers to questions before the click that
// asks them. The batch tests go from entry to generation to finalizing, and open the file only
// after the menu call has returned.
struct Lote {
    Transportadora t;
    TdmTRA tra;
    QTemporaryDir pasta;
    Lote()
    {
        // Works whether or not row 1 already exists, since Firebird matches on the primary key.
        // The CNPJ set here is found again in the occurrence line.
        t.a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, CNPJ) VALUES (1, '11222333000181')"));
        // LO_PASTA is a folder here; the code under test adds the names conemb.txt and ocoren.txt.
        for (auto [chave, valor] : {std::pair{"LO_PASTA", pasta.path()}, {"LO_CP_REMETENTE", QStringLiteral("TRANSPORTES RAPIDO")},
                                    {"LO_CP_DESTINATARIO", QStringLiteral("PLOVEX")}, {"LO_INTERCAMBIO", QStringLiteral("CON")}})
            t.a.parametro(QString::fromLatin1(chave), valor);
    }
};

} // namespace

TEST(JanelaLote, ConhecimentosDoLoteGeradosEFinalizados)
{
    Lote l;
    Frete::Frete f = l.t.frete(QDate(2026, 3, 2), "1234.56");
    // The entry panel looks the freight up by this number, so it has to be set before the freight
    // is saved.
    f.ctrc = 4521;
    Frete::GravaFrete(f);
    PrincipalTeste principal(l.t.a);
    auto& d = l.t.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.linhas(QStringLiteral("dbgLote")), 0);
        j.clica(QStringLiteral("btnNovo"));
        EXPECT_TRUE(j.visivel(QStringLiteral("pnlEntrada")));
        j.digita(QStringLiteral("edtNumeroCTE"), QStringLiteral("ABC"));
        j.clica(QStringLiteral("btnSalvarEntrada"));
        j.digita(QStringLiteral("edtNumeroCTE"), QStringLiteral("999"));
        j.clica(QStringLiteral("btnSalvarEntrada"));
        // The last two messages, in order: "ABC" is not a number, and 999 is a number no freight
        // has. Neither closes the panel, so the user can correct the entry.
        EXPECT_EQ(d.textos().mid(d.textos().size() - 2), (QStringList{QStringLiteral("CTE inválido!"), QStringLiteral("CTE não encontrado!")}));
        EXPECT_TRUE(j.visivel(QStringLiteral("pnlEntrada")));
        j.digita(QStringLiteral("edtNumeroCTE"), QStringLiteral("4521"));
        j.clica(QStringLiteral("btnSalvarEntrada"));
        EXPECT_FALSE(j.visivel(QStringLiteral("pnlEntrada")));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgLote"), QStringLiteral("CTE")), QStringList{QStringLiteral("4521")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgLote"), QStringLiteral("Status")), QStringList{QStringLiteral("I")});

        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnGerar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Arquivos gerado com Sucesso!\n\nCaminho: ") + l.pasta.path());
        // Generating stamps the row but leaves it in the grid; finalizing is what clears it.
        EXPECT_FALSE(j.coluna(QStringLiteral("dbgLote"), QStringLiteral("Dt.Geração")).first().isEmpty());

        // Two queued replies for one click: "Sim" to the question, then option 1 of the choice
        // that follows. Option 3, used in the occurrences test, abandons instead.
        d.responde(Dialogos::Resposta::Sim).escolhe(1);
        j.clica(QStringLiteral("btnFinalizar"));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgLote")), 0);

        // The earlier file comes back to be written again.
        j.clica(QStringLiteral("btnLotesEnviados"));
        // Finalizing has marked the file E. Selecting it brings its entry back to the grid, and
        // the status is still E in the table at the end.
        EXPECT_EQ(j.coluna(QStringLiteral("dbgLotes"), QStringLiteral("Status")), QStringList{QStringLiteral("E")});
        j.clica(QStringLiteral("btnSelecionar"));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgLote")), 1);
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Lote de Envio")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    QFile arquivo(QDir(l.pasta.path()).filePath(QStringLiteral("conemb.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // A single CT-e gives five lines, each closed by CRLF.
    EXPECT_EQ(arquivo.readAll().count("\r\n"), 5);
    EXPECT_EQ(l.t.texto(QStringLiteral("SELECT STATUSENVIO FROM TRA_LOTE_CTE")), QStringLiteral("E"));
}

TEST(JanelaLote, OcorrenciasDigitadasEGeradas)
{
    Lote l;
    // The name is what the combo offers; code 1 is shown as "01" in the grid and written that way
    // in the file.
    l.t.a.executa(QStringLiteral("INSERT INTO TRA_TIPOOCORRENCIA (CODTIPOOCORRENCIA, NOME) VALUES (1, 'ENTREGA REALIZADA NORMALMENTE')"));
    PrincipalTeste principal(l.t.a);
    auto& d = l.t.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnNovo"));
        j.digita(QStringLiteral("edtNumeroNF"), QStringLiteral("1234"));
        j.digita(QStringLiteral("edtSerieNF"), QStringLiteral("1"));
        j.escolhe(QStringLiteral("cbOcorrencia"), QStringLiteral("ENTREGA REALIZADA NORMALMENTE"));
        j.digita(QStringLiteral("edtDetalhamento"), QStringLiteral("SEM AVARIAS"));
        j.clica(QStringLiteral("btnSalvarOcorrencia"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgOcorrencia"), QStringLiteral("Nº NF")), QStringList{QStringLiteral("1234")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgOcorrencia"), QStringLiteral("CO")), QStringList{QStringLiteral("01")});
        d.responde(Dialogos::Resposta::Sim);
        j.clica(QStringLiteral("btnGerar"));
        d.responde(Dialogos::Resposta::Sim).escolhe(3);   // abandoned: nothing changes
        j.clica(QStringLiteral("btnFinalizar"));
        // The abandoned finalizing leaves the occurrence in the grid, although its file has
        // already been written.
        EXPECT_EQ(j.linhas(QStringLiteral("dbgOcorrencia")), 1);
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Lote de Ocorrências")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    QFile arquivo(QDir(l.pasta.path()).filePath(QStringLiteral("ocoren.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = arquivo.readAll().split('\n');
    // Guards the access to the fourth line, where the occurrence is.
    ASSERT_GE(linhas.size(), 4);
    // The 44 characters are 342, the 14-digit CNPJ, the series padded to 3 ("1  "), the invoice
    // padded to 8 (1234 becomes 00001234), the occurrence code 01, the date in 8 digits, then 0000
    // and 00. No date was typed, so the expected one is the day of the run.
    EXPECT_EQ(linhas[3].left(44), QByteArray("34211222333000181" "1  " "00001234" "01") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy")).toLatin1() +
                                       "0000" "00");
    // P because finalizing was abandoned, S because generating had already stamped DTARQUIVO.
    EXPECT_EQ(l.t.texto(QStringLiteral("SELECT STATUS || '|' || IIF(DTARQUIVO IS NULL, 'N', 'S') FROM TRA_OCORRENCIA")), QStringLiteral("P|S"));
}

// The contract clauses kept in the one settings row, from the menu.
TEST(JanelaLote, ObservacaoDoContrato)
{
    Lote l;
    PrincipalTeste principal(l.t.a);
    l.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.texto(QStringLiteral("edtObsContrato")), QString());
        j.digita(QStringLiteral("edtObsContrato"), QStringLiteral("1. O CONTRATADO RESPONDE PELA CARGA."));
        j.clica(QStringLiteral("btnConfirma"));
    }));
    principal.menu({QStringLiteral("Configurações"), QStringLiteral("Observação do Contrato")});
    // Opening the window again shows that the confirmed text was stored; this time the new text is
    // typed and cancelled.
    l.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.texto(QStringLiteral("edtObsContrato")), QStringLiteral("1. O CONTRATADO RESPONDE PELA CARGA."));
        j.digita(QStringLiteral("edtObsContrato"), QStringLiteral("OUTRA"));
        j.clica(QStringLiteral("btnCancela"));
    }));
    principal.menu({QStringLiteral("Configurações"), QStringLiteral("Observação do Contrato")});
    // Confirming creates row 1, and opening the window a second time adds no other.
    EXPECT_EQ(l.t.texto(QStringLiteral("SELECT COUNT(*) || '|' || MAX(ID_CONFIGURACAO) FROM TRA_CONFIGURACAO")), QStringLiteral("1|1"));
}
