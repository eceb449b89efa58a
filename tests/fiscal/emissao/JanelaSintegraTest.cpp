// The Sintegra window as the user meets it: opened from the main menu, the period chosen, the
// official file written from the database with its warning list, the notes stamped; the emitter's
// data kept through its panel.

#include "fiscal/sintegra/FonteSintegraBanco.h"
#include "fiscal/sintegra/formEstoqueSintegra.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/support/ImprimeQString.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

namespace {

// Positions are 1-based and inclusive, as record layouts count them, while mid() takes a 0-based
// start and a length. campo(l, 3, 16) becomes mid(2, 14), the 14 digits of a CNPJ.
QString campo(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

// The outgoing invoice of the fixture closed in March 2026, its model and kind going to Sintegra,
// the company in São Paulo (local participant).
void preparaMes(AmbienteEmissao& amb)
{
    // Model 55 is routed to record 50 and model 65 to record 61. The tests below look for the
    // outgoing invoice in record 50 on the strength of this setting.
    amb.executa(QStringLiteral("UPDATE ENS_MODELONF SET REGISTROSINTEGRA = 50 WHERE IDENTIFICADOR = '55'"));
    amb.executa(QStringLiteral("UPDATE ENS_MODELONF SET REGISTROSINTEGRA = 61 WHERE IDENTIFICADOR = '65'"));
    amb.executa(QStringLiteral("UPDATE GER_TIPONOTA SET SINTEGRA = 'S' WHERE CODTIPONOTA = 3"));
    // Both dates move into March 2026, the period the tests choose. The day comes back as 20260310
    // in positions 31 to 38 of record 50.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTENTRADA = '2026-03-10', DTFECHAMENTO = '2026-03-10' WHERE ID_MOVIMENTO = ?"), {amb.nota});
    // The NFC-e gets an entry date in the month but no closing date here. The window test expects
    // to find it in the warning list as an active NFC-e.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTENTRADA = '2026-03-10' WHERE ID_MOVIMENTO = ?"), {amb.nfce});
    // The same ICMS goes on every item of the invoice. Its three items add up to 3 x 1.80 = 5.40,
    // the tax expected later in record 50.
    amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORICMS = 1.80 WHERE ID_MOVIMENTO = ?"), {amb.nota});
    // The company's address and the default city parameter below must hold the same city code.
    // That match makes the participant local, which the rejected 6102 note further down depends
    // on.
    amb.executa(QStringLiteral("UPDATE CLF_CLIFORENDERECO SET CODCIDADE = 1 WHERE ID_CLIFOR = ?"), {amb.empresa});
    amb.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("1"));
    // Without this parameter set to SIM the check on DTSINTEGRA at the end of the window test
    // would have no stamp to find.
    amb.parametro(QStringLiteral("EC_GRAVA_DTSINTEGRA"), QStringLiteral("SIM"));
}

} // namespace

// The answer to the file type question and the script for the window are registered first;
// principal.menu then opens the window, and the script's checks run inside that call. The checks
// on the file itself come after it returns, when the window is closed.
TEST(JanelaSintegra, ArquivoOficialDoMesComAvisosENotasMarcadas)
{
    AmbienteEmissao amb;
    preparaMes(amb);
    PrincipalTeste principal(amb);
    amb.dialogos.escolhe(2);   // "Arquivo Oficial"
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Sintegra"));
        EXPECT_EQ(t.texto(QStringLiteral("ePasta")), QStringLiteral("C:\\SINTEGRA"));
        EXPECT_FALSE(t.visivel(QStringLiteral("btnSped")));
        // Only the initial date is set by hand. The final date is left for the window to work out
        // when its field receives the focus: 01/03/2026 gives 31/03/2026.
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.foca(QStringLiteral("dtpDataf"));   // entering the final date closes the month
        EXPECT_EQ(t.texto(QStringLiteral("dtpDataf")), QStringLiteral("31/03/2026"));
        // The click returns when the file has been written, so the footer, log and totals can be
        // read on the next lines without waiting.
        t.clica(QStringLiteral("btnConfirmar"));
        // The footer names the file in full.
        EXPECT_EQ(t.texto(QStringLiteral("pnRod")), QStringLiteral("Arquivo gerado com sucesso! Gravado em: ")
                                                         + QDir::toNativeSeparators(Caminhos::mapeia(QStringLiteral("C:\\SINTEGRA\\MOV03-26.TXT"))));
        EXPECT_TRUE(t.texto(QStringLiteral("meLog")).contains(QStringLiteral("Reg: 50 - NF:000456")));
        EXPECT_TRUE(t.texto(QStringLiteral("meErro")).contains(QStringLiteral("!!ATENÇÃO!! - NFCe ativas - !!ATENÇÃO!!\nNFCe Ativa Nº.000123 - José da Silva")));
        EXPECT_EQ(t.texto(QStringLiteral("lTotal74")), QStringLiteral("Reg.74= R$ 0,00"));
        // The window stays open after generating; this click closes it and lets principal.menu
        // return.
        t.clica(QStringLiteral("btnCancelar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Sintegra")});
    EXPECT_TRUE(amb.dialogos.textos().contains(TformEstoqueSintegra::TextoAviso()));

    // The window speaks of C:\SINTEGRA, and mapeia gives the place on disk that stands for it. The
    // name carries month and two-digit year: March 2026 is MOV03-26.
    QFile f(Caminhos::mapeia(QStringLiteral("C:\\SINTEGRA\\MOV03-26.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 maps one byte to one character, so the length check below counts bytes of the record
    // even if a field has accents. The empty piece after the final CRLF is skipped.
    const QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList r50, r54;
    for (const QString& l : linhas) {
        // Records are fixed width. One missing or extra character would shift the fields after it,
        // so every line is measured and the offending one is printed.
        EXPECT_EQ(l.size(), 126) << l.toStdString();
        if (l.startsWith(QLatin1String("50"))) r50 << l;
        if (l.startsWith(QLatin1String("54"))) r54 << l;
    }
    // ASSERT rather than EXPECT, because r50[0] is read right below and would be out of range on
    // an empty list.
    ASSERT_EQ(r50.size(), 1);
    EXPECT_EQ(campo(r50[0], 3, 16), QStringLiteral("11444777000161"));
    // The state registration has 12 digits here and is filled with two blanks on the right to its
    // 14 positions.
    EXPECT_EQ(campo(r50[0], 17, 30), QStringLiteral("582016712113  "));
    EXPECT_EQ(campo(r50[0], 31, 38), QStringLiteral("20260310"));
    // State SP, model 55 and series 001, read as one piece. The next check does the same with
    // number 000456, CFOP 5102 and the issuer letter P.
    EXPECT_EQ(campo(r50[0], 39, 45), QStringLiteral("SP55001"));
    EXPECT_EQ(campo(r50[0], 46, 56), QStringLiteral("0004565102P"));
    // Amounts are written without a separator, the last two digits being cents: 3000 is 30,00.
    // Freight and discount cancel out, leaving the value of the goods.
    EXPECT_EQ(campo(r50[0], 57, 69), QStringLiteral("0000000003000"));   // freight 10,00 less discount 10,00
    // Two 13-digit amounts side by side: the ICMS base, 30,00, and the ICMS itself, 5,40, the sum
    // of the items' 1.80.
    EXPECT_EQ(campo(r50[0], 70, 95), QStringLiteral("00000000030000000000000540"));
    // The rate with two decimals, 18,00, followed by N in the last position of the record.
    EXPECT_EQ(campo(r50[0], 122, 126), QStringLiteral("1800N"));
    // Items by description, the discount spread 3,33 / 3,33 / 3,34, then the freight line.
    ASSERT_EQ(r54.size(), 4);
    EXPECT_EQ(campo(r54[0], 38, 43), QStringLiteral("000103"));
    EXPECT_EQ(campo(r54[1], 38, 43), QStringLiteral("000101"));
    EXPECT_EQ(campo(r54[2], 38, 43), QStringLiteral("000102"));
    // The quantity has three decimals, so 2000 stands for 2 units.
    EXPECT_EQ(campo(r54[2], 52, 62), QStringLiteral("00000002000"));
    EXPECT_EQ(campo(r54[0], 75, 86), QStringLiteral("000000000333"));
    // The last item takes what rounding leaves over: 10,00 - 3,33 - 3,33 = 3,34. With three equal
    // shares the lines would add up to 9,99.
    EXPECT_EQ(campo(r54[2], 75, 86), QStringLiteral("000000000334"));
    // The freight line carries item number 991 in place of a sequence number, and its 10,00 sits
    // in the positions the product lines use for the discount.
    EXPECT_EQ(campo(r54[3], 35, 37), QStringLiteral("991"));
    EXPECT_EQ(campo(r54[3], 75, 86), QStringLiteral("000000001000"));
    EXPECT_EQ(linhas.last().left(2), QStringLiteral("90"));
    // The expected day is asked of the database and not of the test's own clock, so the two sides
    // compare the same notion of today.
    EXPECT_EQ(amb.campoNota(amb.nota, QStringLiteral("DTSINTEGRA")), amb.valor(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toString());
}

// The window is built with its second argument true, which leaves the import group hidden and
// shows the emitter's data. Three refused confirmations come before the one that stores and
// closes, so Modal returns Accepted.
TEST(JanelaSintegra, SoDadosDoEmitenteGravaEFecha)
{
    AmbienteEmissao amb;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("gbImporta")));
        EXPECT_EQ(t.texto(QStringLiteral("eRazao")), QStringLiteral("LOJA MODELO LTDA"));
        t.digita(QStringLiteral("eNumero"), QStringLiteral("12A"));
        t.clica(QStringLiteral("btnConfirma2"));
        // A refused field gets the focus back, which also shows that the window is still open
        // after the click.
        EXPECT_EQ(t.focado(), QStringLiteral("eNumero"));
        t.digita(QStringLiteral("eNumero"), QStringLiteral("120"));
        t.digita(QStringLiteral("eResponsavel"), QStringLiteral("Maria Souza"));
        // CNPJ and CEP are shown and typed with their punctuation; a wrong check digit or a short
        // CEP is refused before anything is stored.
        EXPECT_EQ(t.texto(QStringLiteral("eCNPJ")), QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(t.texto(QStringLiteral("eCEP")), QStringLiteral("01305-000"));
        // The valid number ends in 61; changing the last digit to 60 breaks the check digit alone,
        // with the length still right.
        t.digita(QStringLiteral("eCNPJ"), QStringLiteral("11.444.777/0001-60"));
        t.clica(QStringLiteral("btnConfirma2"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("CNPJ Inválido!"));
        EXPECT_EQ(t.focado(), QStringLiteral("eCNPJ"));
        t.digita(QStringLiteral("eCNPJ"), QStringLiteral("11444777000161"));
        // Seven digits instead of eight. The CNPJ typed just before is now valid, so the CEP is
        // what stops this confirmation.
        t.digita(QStringLiteral("eCEP"), QStringLiteral("01310-10"));
        t.clica(QStringLiteral("btnConfirma2"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("CEP inválido! Digite os 8 algarismos."));
        // The table still has the old CNPJ although the new one passed its own check: a refusal of
        // one field keeps the others from being stored as well.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT CNPJ FROM ECF_CONFIGURACAO")).toString(), QStringLiteral("11222333000181"));
        t.digita(QStringLiteral("eCEP"), QStringLiteral("01310-100"));
        t.clica(QStringLiteral("btnConfirma2"));
    }));
    TformEstoqueSintegra janela(nullptr, true);
    EXPECT_EQ(Dialogos::Modal(janela), QDialog::Accepted);
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("O campo \"Número\" aceita só algarismos.")));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NUMERO FROM ECF_CONFIGURACAO")).toInt(), 120);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT RESPONSAVEL FROM ECF_CONFIGURACAO")).toString(), QStringLiteral("Maria Souza"));
    // Typed as 11444777000161 and 01310-100, both are stored as bare digits.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CNPJ || '|' || CEP FROM ECF_CONFIGURACAO")).toString(), QStringLiteral("11444777000161|01310100"));
    // Saving changes the existing row; a second one would make the queries above ambiguous.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ECF_CONFIGURACAO")).toInt(), 1);
}

// Notes, groups and items are read in three passes over the month; a note the file leaves out of
// record 54 (a rejected CFOP), a note without items and notes before and after the fixture invoice
// must not shift any note's items onto another.
TEST(FonteSintegraBanco, CadaNotaComSeusGruposEItens)
{
    AmbienteEmissao amb;
    preparaMes(amb);
    amb.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (2, '6102', 'Venda fora do estado')"));
    // Adds a note of kind 3, the one preparaMes marked for Sintegra, with issue, entry and closing
    // on the same day and the goods equal to the total. The id is returned so that items can be
    // attached.
    const auto nota = [&](const QString& numero, const QString& dia, int cfop, double valor) {
        const int id = amb.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        amb.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, "
                                   "DTFECHAMENTO, VALORMERCADORIAS, VALORNOTA) VALUES (?, '1', 3, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, numero, amb.empresa, dia, dia, dia, valor, valor});
        amb.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, CODCFOP) VALUES (?, '1', 1, ?)"), {id, cfop});
        return id;
    };
    // Quantity is 1, so the unit value and the line total are the same number. The last argument
    // is the internal CODCFOP, 1 or 2 here, and not the CFOP printed in the file.
    const auto item = [&](int mov, int produto, double total, int cfop) {
        amb.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, "
                                   "CODALIQUOTA, CODCST, QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS) "
                                   "VALUES (?, ?, ?, 'M', ?, 1, '000', 1, ?, ?, 0)"),
                    {amb.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), mov, produto, cfop, total, total});
    };
    const int rejeitada = nota(QStringLiteral("000457"), QStringLiteral("2026-03-05"), 2, 7);   // 6102 to a local company
    item(rejeitada, 101, 7, 2);
    // The id is dropped on purpose: this note must stay without items between two notes that the
    // file lists before and after it.
    nota(QStringLiteral("000458"), QStringLiteral("2026-03-07"), 1, 4);                         // no items
    const int depois = nota(QStringLiteral("000459"), QStringLiteral("2026-03-12"), 1, 50);
    item(depois, 103, 20, 1);
    item(depois, 102, 30, 1);

    // The company's parameters come without a usable period for this test, so both dates are set
    // before generating.
    Sintegra::Parametros p = FonteSintegraBanco::ParametrosDaEmpresa();
    p.dataInicial = QDate(2026, 3, 1);
    p.dataFinal = QDate(2026, 3, 31);
    // Declared before the file that is opened in it, so the file is closed first at the end of the
    // test and the folder can then be removed.
    QTemporaryDir pasta;
    const Sintegra::Resultado r = FonteSintegraBanco::Gera(p, {}, pasta.path());
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList r50, r54;
    for (const QString& l : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Each line is reduced to number, CFOP and total, so a mismatch prints something readable:
        // note 000457 with 7,00 gives "000457 6102 0000000000700".
        if (l.startsWith(QLatin1String("50"))) r50 << campo(l, 46, 51) + QLatin1Char(' ') + campo(l, 52, 55) + QLatin1Char(' ') + campo(l, 57, 69);
        if (l.startsWith(QLatin1String("54"))) r54 << campo(l, 22, 27) + QLatin1Char(' ') + campo(l, 35, 37) + QLatin1Char(' ') + campo(l, 38, 43);
    }
    // The order follows the day, not the number: 5, 7, 10 and 12 March give 457, 458, 456 and 459.
    // The rejected note and the one without items still have their record 50.
    EXPECT_EQ(r50, (QStringList{QStringLiteral("000457 6102 0000000000700"), QStringLiteral("000458 5102 0000000000400"),
                                QStringLiteral("000456 5102 0000000003000"), QStringLiteral("000459 5102 0000000005000")}));
    // Notes 457 and 458 are absent and 459 starts again at item 001. Had the passes lost step, its
    // products 103 and 102 would show under another number. The 991 line has a blank product code.
    EXPECT_EQ(r54, (QStringList{QStringLiteral("000456 001 000103"), QStringLiteral("000456 002 000101"),
                                QStringLiteral("000456 003 000102"), QStringLiteral("000456 991       "),
                                QStringLiteral("000459 001 000103"), QStringLiteral("000459 002 000102")}));
}

// A long month: while the file is being written the log shows the lines written so far and the
// buttons wait; when it ends they are back and the log holds the latest lines only.
TEST(JanelaSintegra, MesLongoMostraAndamento)
{
    AmbienteEmissao amb;
    preparaMes(amb);
    // One block inserts the 4000 notes inside the server, sparing 12000 separate statements. Ids
    // start at 100001 to keep away from those of the fixture, and the company id is put in the
    // text because the block declares no parameters.
    amb.executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4000) DO BEGIN "
        "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, DTFECHAMENTO, "
        "VALORMERCADORIAS, VALORNOTA) VALUES (100000 + :I, '1', 3, LPAD(:I, 6, '0'), %1, '2026-03-20', '2026-03-20', '2026-03-20', 10, 10); "
        "INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, CODCFOP) VALUES (100000 + :I, '1', 1, 1); "
        "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, CODCST, "
        "QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS) VALUES (100000 + :I, 100000 + :I, 101, 'M', 1, 1, '000', 1, 10, 10, 10); "
        "I = I + 1; END END").arg(amb.empresa));
    int vistasDuranteAExecucao = 0;
    // The counter and the timer live outside the script because the count is checked after the
    // window has closed.
    QTimer amostra;
    amb.dialogos.escolhe(1);   // "Arquivo Conferência"
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        auto* log = t.widget<QPlainTextEdit>(QStringLiteral("meLog"));
        auto* confirmar = t.widget<QPushButton>(QStringLiteral("btnConfirmar"));
        QObject::connect(&amostra, &QTimer::timeout, [&] {
            // A sample counts when the button is disabled and record 50 lines are already in the
            // log. The timer can fire during the click only if the generation lets events through,
            // so a blocked window leaves the count at zero.
            if (!confirmar->isEnabled() && log->toPlainText().contains(QLatin1String("Reg: 50 - NF:"))) ++vistasDuranteAExecucao;
        });
        amostra.start(20);
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.foca(QStringLiteral("dtpDataf"));
        t.clica(QStringLiteral("btnConfirmar"));
        // Stopped before the script ends: the timer's function refers to the script's local
        // pointers, which are gone once it returns.
        amostra.stop();
        EXPECT_TRUE(t.texto(QStringLiteral("pnRod")).startsWith(QStringLiteral("Arquivo gerado com sucesso! Gravado em: ")));
        EXPECT_TRUE(confirmar->isEnabled());
        // The cap on the log. The record 75 step, checked next, must still be there, so it is the
        // older lines that give way.
        EXPECT_LE(log->document()->blockCount(), 5000);
        EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("Processando Registro \"75\"")));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    PrincipalTeste principal(amb);
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Sintegra")});
    EXPECT_GT(vistasDuranteAExecucao, 0);
}

// The company's own freight documents (records 70 and 71) come from the freight tables: freights
// of the period with a CFOP in their CT-e data, each with the invoices it carried.
TEST(FonteSintegraBanco, DocumentosDeFreteDasTabelasDeFrete)
{
    AmbienteEmissao amb;
    preparaMes(amb);
    amb.executa(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (7, '5353', 'Transporte')"));
    // Code, date, CFOP and status of four freights. The first should come out; the others each
    // fail one condition: no CFOP, a date in April, status E.
    for (auto [cod, data, cfop, status] : {std::tuple{1, "2026-03-10", 7, "F"}, std::tuple{2, "2026-03-11", 0, "A"},
                                           std::tuple{3, "2026-04-01", 7, "A"}, std::tuple{4, "2026-03-12", 7, "E"}}) {
        amb.executa(QStringLiteral("INSERT INTO TRA_FRETE (CODFRETE, NUMERO, DATA, VALORTOTAL, STATUS) VALUES (?, ?, ?, 1500.75, ?)"),
                    {cod, 900 + cod, QString::fromLatin1(data), QString::fromLatin1(status)});
        // A missing CFOP is sent as a typed null, not as 0, so the row has a real SQL NULL in
        // CODCFOP. The tax agrees with the base: 12% of 1500.75 is 180.09.
        amb.executa(QStringLiteral("INSERT INTO TRA_FRETE_CTE (CODFRETE, CODCFOP, CODREMETENTE, CODDESTINATARIO, BASECALCICMS, ALIQUOTAICMS, "
                                   "VALORICMS, TOMADORSERVICO) VALUES (?, ?, ?, ?, 1500.75, 12, 180.09, '0')"),
                    {cod, cfop > 0 ? QVariant(cfop) : QVariant(QMetaType(QMetaType::Int)), amb.empresa, amb.empresa});
    }
    amb.executa(QStringLiteral("INSERT INTO TRA_FRETE_NF (CODFRETENF, CODFRETE, NUMERONF, DATA, VALOR, NFE) VALUES (1, 1, '4455', '2026-03-09', 30000, "
                               "'35260311222333000181550010000044551000044550')"));
    Sintegra::Parametros p = FonteSintegraBanco::ParametrosDaEmpresa();
    p.dataInicial = QDate(2026, 3, 1);
    p.dataFinal = QDate(2026, 3, 31);
    // The source is asked directly for its documents, without writing a file, so the fields can be
    // compared before any formatting.
    FonteSintegraBanco fonte(p, {});
    const std::vector<Sintegra::DocumentoFrete> docs = fonte.documentosFrete();
    ASSERT_EQ(docs.size(), 1u);   // no CFOP, another month and a deleted freight are left out
    EXPECT_EQ(docs[0].numero, 901);
    EXPECT_EQ(docs[0].cfop, QStringLiteral("5353"));
    // The expected amount is built from text, which avoids bringing a binary fraction into the
    // comparison.
    EXPECT_EQ(docs[0].valorTotal, Currency::deTextoOuZero(QStringLiteral("1500.75")));
    EXPECT_EQ(docs[0].valorIcms, Currency::deTextoOuZero(QStringLiteral("180.09")));
    EXPECT_EQ(docs[0].tomador, QStringLiteral("0"));
    ASSERT_EQ(docs[0].notas.size(), 1u);
    EXPECT_EQ(docs[0].notas[0].numeroNf, QStringLiteral("4455"));
    EXPECT_EQ(docs[0].notas[0].chaveNfe.size(), 44);
}
