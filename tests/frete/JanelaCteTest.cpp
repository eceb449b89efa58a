// The CT-e of a freight as the user meets it: from the consultation to the freight window's
// "CT-e", the CT-e data proposed from the freight, kept, and the text file written with the
// number drawn once; the shipper's send batch offered for its shipper only.
#include "framework/Sessao.h"
#include "tests/frete/Transportadora.h"
#include "tests/support/Tela.h"
#include "verticals/freight/dmTRA.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a haulier with one freight ready for a CT-e, then drives the application's own windows to
// fill it in, save it and write its text file. The fixture stores the register rows, the
// parameters and the freight, and each test goes from the main menu through the consultation and
// the freight window to the CT-e window. Window scripts and answers wait in the shared dialogos
// object, so each must be queued before the click that needs it. The results are read from the
// windows, from the database by codFrete, and from the lines of the written file.
struct CteDoFrete {
    Transportadora t;
    TdmTRA tra;
    QTemporaryDir pasta;
    int codFrete = 0;
    QString arquivo;
    CteDoFrete()
    {
        // The profile comes before the user created with it, and the session then carries that
        // same user and profile 1, under which the windows open.
        t.a.criaPerfil(1, QStringLiteral("FRETE"));
        sessao().IdUsuario = t.a.criaUsuario(QStringLiteral("FRETE"), QStringLiteral("fre-1"), 1);
        sessao().CodPerfil = 1;
        t.a.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, RAZAONFE, CNPJ, INSCRICAO, CODIBGE, ESTADO, CIDADE) "
                                   "VALUES (1, 'TRANSPORTES', 'Transportes Rápidos Ltda', '11222333000181', '0620001234', 3106200, 'MG', 'BELO HORIZONTE')"));
        // Shipper and consignee share this CPF; it comes back as the second field after the record
        // name in the REM line.
        t.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET CPF = '52998224725' WHERE ID_CLIFOR IN (?, ?)"), {t.remetente, t.destinatario});
        // The IBGE codes of these two cities are what the file must show for the leg: 3118601 for
        // the origin and 4106902 for the destination.
        t.a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (9001, 'CONTAGEM', 'MG', '3118601')"));
        t.a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (9002, 'CURITIBA', 'PR', '4106902')"));
        // 901 is the row's key and 6353 the fiscal code. TR_CFOP below holds the key, while the
        // window and the file show the code.
        t.a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (901, '6353', 'PRESTACAO DE SERVICO DE TRANSPORTE')"));
        t.a.executa(QStringLiteral("INSERT INTO TRA_UNIDADE (CODUNIDADE, NOME) VALUES (1, '01 - KG')"));
        arquivo = pasta.filePath(QStringLiteral("cte.txt"));
        // Only the first element names std::pair; the list's type is deduced from it and the other
        // braces convert to that type.
        for (const auto& [chave, valor] : {std::pair{"GE_TRABALHA_CTE", "SIM"}, {"TR_AUTO_CTE", "SIM"}, {"TR_CFOP", "901"}})
            t.a.parametro(QLatin1String(chave), QLatin1String(valor));
        // This parameter gets the full path of cte.txt, not just the folder, and linhasDoArquivo
        // reads from the same path.
        t.a.parametro(QStringLiteral("ES_PASTA_NFE"), arquivo);

        Frete::Frete f = t.frete(QDate(2026, 3, 16), "1000");
        // The city codes must match the rows inserted above, because the file's IBGE codes are
        // stored there and not in the leg.
        f.trechos << Frete::Trecho{0, Currency(1000), 9001, 9002, QStringLiteral("CONTAGEM"), QStringLiteral("CURITIBA")};
        // The two invoices cover the two ways of declaring one: this one has an NF-e key and ends
        // up as an INFNFE line.
        Frete::NotaFrete comChave;
        comChave.numero = QStringLiteral("123");
        comChave.valor = Currency(600);
        comChave.chaveNfe = QStringLiteral("31260311222333000181550010000001231000001230");
        // Without a key the invoice has to be described by number, date, values and CFOP, which
        // are the fields checked in the INFNF line.
        Frete::NotaFrete papel;
        papel.numero = QStringLiteral("456");
        papel.data = QDate(2026, 3, 15);
        papel.valor = papel.valorProduto = Currency(400);
        papel.cfop = 5102;
        f.notas << comChave << papel;
        codFrete = Frete::GravaFrete(f).codFrete;
    }
    QStringList linhasDoArquivo() const
    {
        // A file that can't be opened gives an empty list. Blank lines are dropped, so indexes
        // count only lines with content, and the bytes are read as Latin-1 with CRLF endings.
        QFile a(arquivo);
        return a.open(QIODevice::ReadOnly) ? QString::fromLatin1(a.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts) : QStringList();
    }
    // Cooperativa › Lançamento de Frete, the freight in the list, "Visualizar", then `naJanela`.
    void peloFrete(const std::function<void(Tela&)>& naJanela)
    {
        PrincipalTeste principal(t.a);
        // The scripts nest as the windows do: this one handles the consultation, and the one for
        // the freight window is queued inside it, just before the click on "Visualizar".
        t.a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            t.a.dialogos.naJanela(Tela::roteiro([&](Tela& f) { naJanela(f); }));
            c.clica(QStringLiteral("btnVisualizar"));
            c.clica(QStringLiteral("btnFechar"));
        }));
        principal.menu({QStringLiteral("Cooperativa"), QStringLiteral("Lançamento de Frete")});
    }
};

} // namespace

TEST(JanelaCte, PropostoGuardadoEGeradoComONumeroDoContador)
{
    CteDoFrete c;
    c.peloFrete([&](Tela& f) {
        EXPECT_TRUE(f.visivel(QStringLiteral("btnCTe")));
        EXPECT_EQ(f.texto(QStringLiteral("lblCTRC")), QStringLiteral("CTRC"));
        // Queued here but run by the click on btnCTe further down, so the checks on lblCTRC around
        // that click show the state before and after generation.
        c.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
            // A CT-e not filled yet: in edit, with what the freight proposes.
            EXPECT_EQ(j.texto(QStringLiteral("btnSalvar")), QStringLiteral("Salvar"));
            EXPECT_FALSE(j.habilitado(QStringLiteral("btnGerar")));
            EXPECT_EQ(j.texto(QStringLiteral("cbRemetente")), QStringLiteral("INDUSTRIA MODELO"));
            EXPECT_EQ(j.texto(QStringLiteral("cbCFOP")), QStringLiteral("6353"));
            EXPECT_EQ(j.texto(QStringLiteral("lblNatureza")), QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE"));
            // The proposed arrival is the freight's own date, 2026-03-16.
            EXPECT_EQ(j.texto(QStringLiteral("edtPrevChegada")), QStringLiteral("16/03/2026"));
            // The driver's name and CPF come out blank with their labels kept, and the invoice
            // numbers are joined in the order they were added.
            EXPECT_EQ(j.texto(QStringLiteral("edtObservacao")),
                      QStringLiteral("Motorista:   -  CPF:   -  Placa: ABC-1234  -  NF(s): 123, 456"));
            j.escolhe(QStringLiteral("cbIcms"), QStringLiteral("3 - 45/41 = ICMS não tributado"));
            // Typed in lower case with an accent to follow both conversions: the database keeps
            // "SOJA EM GRÃOS", while the file has "SOJA EM GRAOS".
            j.digita(QStringLiteral("edtCarga"), QStringLiteral("soja em grãos"));
            j.digita(QStringLiteral("edtQtde1"), QStringLiteral("1500"));
            j.escolhe(QStringLiteral("cbUnidade1"), QStringLiteral("01 - KG"));
            j.digita(QStringLiteral("edtTipoMedida1"), QStringLiteral("peso bruto"));
            j.escolhe(QStringLiteral("cbTomador"), QStringLiteral("3 - Destinatário"));
            j.clica(QStringLiteral("btnSalvar"));
            // Saving locks the fields and turns the button into "Editar"; only then can the file
            // be generated.
            EXPECT_EQ(j.texto(QStringLiteral("btnSalvar")), QStringLiteral("Editar"));
            EXPECT_TRUE(j.habilitado(QStringLiteral("btnGerar")));
            EXPECT_FALSE(j.habilitado(QStringLiteral("edtCarga")));
            // The shipper is not the one of the send batch.
            j.clica(QStringLiteral("btnPlovex"));
            EXPECT_EQ(c.t.a.dialogos.textos().last(), QStringLiteral("Remetente inválido!"));
            j.clica(QStringLiteral("btnGerar"));
        }));
        f.clica(QStringLiteral("btnCTe"));
        EXPECT_EQ(f.texto(QStringLiteral("lblCTRC")), QStringLiteral("CTe"));
        EXPECT_FALSE(f.texto(QStringLiteral("edtCTRC")).isEmpty());
        f.clica(QStringLiteral("btnFechar"));
    });
    EXPECT_TRUE(c.t.a.dialogos.textos().contains(QStringLiteral("Conhecimento Eletrônico gerado com sucesso!")));
    // The first 3 is the ICMS option and the second the payer option, both chosen by their leading
    // digit, hence "33" before the bar.
    EXPECT_EQ(c.t.texto(QStringLiteral("SELECT CODICMS || TOMADORSERVICO || '|' || CARGAPREDOMINANTE FROM TRA_FRETE_CTE WHERE CODFRETE = ?"), {c.codFrete}),
              QStringLiteral("33|SOJA EM GRÃOS"));
    const QString numero = c.t.texto(QStringLiteral("SELECT CTRC FROM TRA_FRETE WHERE CODFRETE = ?"), {c.codFrete});
    EXPECT_GT(numero.toInt(), 0);
    const QStringList l = c.linhasDoArquivo();
    // Fatal on purpose: the fixed index and last() below need a filled list.
    ASSERT_GE(l.size(), 20);
    // Empty fields are kept by the split, so positions stay fixed: 3 is the CFOP, 8 the CT-e
    // number and 23 to 28 the origin and destination cities.
    const QStringList ide = l.at(2).split(QLatin1Char('|'));
    EXPECT_EQ(ide.at(3), QStringLiteral("6353"));
    EXPECT_EQ(ide.at(8), numero);   // nCT from the counter, kept on the freight
    EXPECT_EQ(ide.mid(23, 6), (QStringList{QStringLiteral("3118601"), QStringLiteral("CONTAGEM"), QStringLiteral("MG"), QStringLiteral("4106902"),
                                           QStringLiteral("CURITIBA"), QStringLiteral("PR")}));
    EXPECT_TRUE(l.contains(QStringLiteral("TOMA03|3|")));
    // Participants without a house number are written "S/N".
    EXPECT_TRUE(l.contains(QStringLiteral("REM||52998224725||INDUSTRIA MODELO|||S/N|||||||1058|BRASIL||"))) << l.join(QLatin1Char('\n')).toStdString();
    // The option "3 - 45/41" is stored as 3 but written as situation 41 in an ICMS45 record.
    EXPECT_TRUE(l.contains(QStringLiteral("ICMS45|41|0.00|0.00|0.00|")));
    EXPECT_TRUE(l.contains(QStringLiteral("INFCARGA|1000.00|SOJA EM GRAOS||")));
    EXPECT_TRUE(l.contains(QStringLiteral("INFQ|01|PESO BRUTO|1500.0000|")));
    EXPECT_TRUE(l.contains(QStringLiteral("INFNFE|31260311222333000181550010000001231000001230||")));
    EXPECT_TRUE(l.contains(QStringLiteral("INFNF|||1|456|2026-03-15|0.00|0.00|0.00|0.00|400.00|400.00|5102|||")));
    // The paper invoice must not also leave an INFNFE line with an empty key.
    EXPECT_FALSE(l.contains(QStringLiteral("INFNFE|||")));
    EXPECT_EQ(l.last(), QStringLiteral("RODO|00123456|2026-03-16|0||"));

    // A second generation reuses the number; the filled CT-e opens read-only.
    QFile::remove(c.arquivo);
    c.peloFrete([&](Tela& f) {
        c.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
            EXPECT_EQ(j.texto(QStringLiteral("btnSalvar")), QStringLiteral("Editar"));
            EXPECT_EQ(j.texto(QStringLiteral("cbTomador")), QStringLiteral("3 - Destinatário"));
            j.clica(QStringLiteral("btnGerar"));
        }));
        f.clica(QStringLiteral("btnCTe"));
        f.clica(QStringLiteral("btnFechar"));
    });
    // The first file was removed, so this number can only come from the second generation. value()
    // gives an empty string when the line or field is absent, which fails the comparison instead
    // of indexing out of range.
    EXPECT_EQ(c.linhasDoArquivo().value(2).split(QLatin1Char('|')).value(8), numero);
    EXPECT_EQ(c.t.texto(QStringLiteral("SELECT CTRC FROM TRA_FRETE WHERE CODFRETE = ?"), {c.codFrete}), numero);
}

// The send batch's shipper: saving offers the batch, and a freight enters it once.
TEST(JanelaCte, RemetenteDoLoteEntraUmaVez)
{
    CteDoFrete c;
    // The name alone makes the difference here: under its former name the same shipper was refused
    // with "Remetente inválido!" in the test above. It is changed before the window opens.
    c.t.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET NOME = 'PLOVEX LOGISTICA' WHERE ID_CLIFOR = ?"), {c.t.remetente});
    c.peloFrete([&](Tela& f) {
        c.t.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
            j.digita(QStringLiteral("edtQtde1"), QStringLiteral("10"));
            // Answers the question asked on saving, which puts the freight in the batch. The
            // second "Sim" is for the button, which then finds the freight already there.
            c.t.a.dialogos.responde(Dialogos::Resposta::Sim);
            j.clica(QStringLiteral("btnSalvar"));
            c.t.a.dialogos.responde(Dialogos::Resposta::Sim);
            j.clica(QStringLiteral("btnPlovex"));
            EXPECT_EQ(c.t.a.dialogos.textos().last(), QStringLiteral("CTE já se encontra no lote!"));
            j.tecla(Qt::Key_Escape);
        }));
        f.clica(QStringLiteral("btnCTe"));
        f.clica(QStringLiteral("btnFechar"));
    });
    EXPECT_EQ(c.t.texto(QStringLiteral("SELECT COUNT(*) || '|' || MIN(STATUS) || MIN(STATUSENVIO) FROM TRA_LOTE_CTE WHERE CODFRETE = ?"), {c.codFrete}),
              QStringLiteral("1|IP"));
    // Nothing left in the queue means both questions were really asked.
    EXPECT_EQ(c.t.a.dialogos.respostasPendentes(), 0);
}
