// The municipal service invoice as the user meets it: "NFSe SigCorp" on the transport window sends
// the note's RPS to a local HTTPS SOAP service that checks the call (the link shown, opened and
// kept; a rejection shown with nothing kept; missing data refused before anything is sent), the
// "&NFS-e (serviço)" upload file with its RPS number, and "Gerar NFSe" of the bank-return window
// making one service note per row from the current one on.
#include "finance/formContaRetCob.h"
#include "fiscal/invoices/NFSe.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "fiscal/invoices/formNotaFiscalTransportadoraCad.h"
#include "fiscal/issuing/dmNFE.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoNFSe.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The fixture hands this one value to both the local service and the ES_SENHA_NFSE parameter, so
// the first call is accepted. The transport test then searches the dialog texts for it, so it must
// be a string that no message would contain by chance.
const char* const SenhaMunicipal = "Prefeitura#2026";

// A file that cannot be opened reads as an empty array, the same as an empty file, so a missing
// upload file appears as a content mismatch and not as a separate error.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Member order matters here: `a` comes first because the initializer of `tipoSaida` already calls
// it, and the constructor body needs `servico` and `pasta` ready for their host and path.
// GoogleTest builds a new fixture for each TEST_F, so rows, counters and opened links do not carry
// over between tests.
struct NFSeNota : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    TDMNFE nfe;
    ServicoNFSe servico{QLatin1String(SenhaMunicipal)};
    QTemporaryDir pasta;
    int tipoSaida = a.tipoNota(QStringLiteral("VENDA NF"));
    int cidade = 0, outraCidade = 0, cfop = 0;
    // Collects the links the application asks to open, so that a test can count and compare them
    // without starting a browser.
    QList<QUrl> abertos;
    // A copy of the installed link opener, taken before the constructor body replaces it; the
    // destructor puts it back.
    std::function<void(const QUrl&)> abreInstalado = NFSe::AbreLink();

    NFSeNota()
    {
        // This city carries the exact name the code compares with, NFSe::Municipio. For a company,
        // that name decides between customer type 3 (same city) and 4 (elsewhere).
        cidade = cidadeIbge(QLatin1String(NFSe::Municipio), QStringLiteral("3170701"));
        outraCidade = cidadeIbge(QStringLiteral("BELO HORIZONTE"), QStringLiteral("3106200"));
        a.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, CNPJ, INSCMUNICIPAL, CODIBGE) "
                                 "VALUES (1, 'OFICINA MODELO', '11222333000181', '123456', 3170701)"));
        cfop = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
        a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, '5933', 'PRESTACAO DE SERVICO')"), {cfop});
        // The code 290 is fixed, not drawn, because the bank-return test expects the generated
        // note to carry exactly this CODCFOP.
        a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (290, '5933', 'SERVICO RETORNO')"));
        // Service 10 backs both kinds of note: its 1401 is the service code expected in the RPS,
        // and its 3% gives the tax of the bank-return note, 151.00 x 3% = 4.53.
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS, CODPREFEITURA) VALUES (10, 'MANUTENCAO', 3, '1401')"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, ALIQUOTAISS, CODPREFEITURA) VALUES (11, 'INSTALACAO', 5, '0702')"));
        a.parametro(QStringLiteral("ES_SENHA_NFSE"), QLatin1String(SenhaMunicipal));
        a.parametro(QStringLiteral("ES_AMBIENTE_ISS"), QStringLiteral("H"));
        // Calls must go to the local service; the rejection text checked below contains this same
        // host inside the URL.
        a.parametro(QStringLiteral("ES_HOST_NFSE_H"), servico.host());
        a.parametro(QStringLiteral("ES_NFSE_PASTA_CA"), PkiTeste::instancia().pastaCA);
        // The upload file NFS-e.XML is written to this temporary folder and read back from it, so
        // each test starts with an empty one.
        a.parametro(QStringLiteral("ES_PASTA_NFSE"), pasta.path());
        a.parametro(QStringLiteral("GE_NFSE"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("GE_NF_FORMULARIO"), QStringLiteral("SIM"));
        a.parametro(QStringLiteral("ES_TIPO_NF_SAIDA"), QString::number(tipoSaida));
        // The opener is shared beyond this fixture and the lambda captures `this`, so it must not
        // stay installed once the fixture is gone.
        NFSe::AbreLink() = [this](const QUrl& u) { abertos << u; };
    }
    ~NFSeNota() override { NFSe::AbreLink() = abreInstalado; }

    // Inserts a city in state MG and returns its CODCIDADE, which is what the customer address
    // refers to. The IBGE code is kept apart and is what reaches the service as
    // tomador_cod_cidade.
    int cidadeIbge(const QString& nome, const QString& ibge)
    {
        const int c = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (?, ?, 'MG', ?)"), {c, nome, ibge});
        return c;
    }

    // A customer with document and address; an empty document leaves it without one.
    int tomador(const QString& nome, const QString& pessoa, const QString& documento, int codCidade)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, EMAIL) VALUES (?, ?, 'C', ?, ?, 'contato@cliente.test')"),
                  {id, id, pessoa, nome});
        // Any value other than "J" is stored as a natural person. An empty document is bound as an
        // invalid QVariant, which Qt writes as NULL and not as an empty string.
        if (pessoa == QLatin1String("J"))
            a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCMUNICIPAL) VALUES (?, ?, '998877')"),
                      {id, documento.isEmpty() ? QVariant() : QVariant(documento)});
        else
            a.executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, ?)"),
                      {id, documento.isEmpty() ? QVariant() : QVariant(documento)});
        a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, CEP, PRINCIPAL) "
                                 "VALUES (?, ?, 'RUA DAS FLORES', 45, ?, '35010000', 1)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, codCidade});
        return id;
    }

    // An outgoing note of two service lines (200 at 3% and 100 at 5%).
    int notaServico(int cliente)
    {
        const int id = a.nota(tipoSaida, cliente, 300);
        // The observation is the text expected as descricaoNF in the RPS. The issue date is fixed
        // and differs from the day of the run, which shows that the RPS carries the current date
        // instead.
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000321', DTEMISSAO = '2026-03-10', "
                                 "OBSERVACAO = 'Manutenção preventiva de março' WHERE ID_MOVIMENTO = ?"),
                  {id});
        // The tax is the sum of the two lines, 200 x 3% + 100 x 5% = 6 + 5 = 11, whereas the rate
        // column holds only the first line's 3. Applying 3% to the whole base of 300 would give 9.
        a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, BASECALCULOISS, ALIQUOTAISS, VALORISS) "
                                 "VALUES (?, ?, 300, 3, 11)"),
                  {id, cfop});
        // This description differs from the observation on purpose of the check: if it were sent
        // as descricaoNF, the comparison would fail.
        a.executa(QStringLiteral("INSERT INTO ENS_NOTASAIDA (ID_MOVIMENTO, DESCRICAOSERVICO) VALUES (?, 'Revisão completa')"), {id});
        // The line of service 10 is inserted first; its code and its 3% are the ones the RPS is
        // expected to carry for the whole note. Only the first element names std::tuple, and the
        // second takes its type from it.
        for (const auto& [cod, valor, aliquota] : {std::tuple{10, "200.00", "3"}, {11, "100.00", "5"}})
            a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, ALIQUOTAISS, QUANTIDADE) "
                                     "VALUES (?, ?, ?, ?, ?, 1)"),
                      {a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS")), id, cod, QLatin1String(valor), QLatin1String(aliquota)});
        return id;
    }

    // The invoice window on the note, "Im&primir", and the transport window driven by `passos`.
    void naTransportadora(int id, const std::function<void(Tela&)>& passos)
    {
        // Both scripts are registered before any window opens, because Modal does not return until
        // the invoice window closes. The first script runs in the invoice window, and its click on
        // btnImprimir opens the transport window, which takes the second script. Each one ends
        // with Escape; without it the modal loop would keep the test waiting.
        a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
            Tela::processa();
            t.clica(QStringLiteral("btnImprimir"));
            t.tecla(Qt::Key_Escape);
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            Tela::processa();
            passos(t);
            t.tecla(Qt::Key_Escape);
        }));
        TformNotaFiscalCadastro j(nullptr);
        j.SetTipoCliFor(QStringLiteral("C"));
        // The note must be set before Modal, since the window opens on the note with this id.
        j.IdMovimento = id;
        Dialogos::Modal(j);
    }

    QString link(int id) { return a.texto(QStringLiteral("SELECT LINKS_NFSE_IMPRESSAO FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id}); }
};

// A plain TEST: these rules work on text alone, so no database, window or service is built.
TEST(NFSeRegras, SituacaoTomadorELink)
{
    // The mixed case entries show that matching ignores case. A text outside the known ones, such
    // as SUSPENSA, gives an empty code, just as an empty text does.
    const std::pair<const char*, const char*> situacoes[] = {
        {"TRIBUTADA NO PRESTADOR", "tp"}, {"tributada no tomador", "tt"}, {"isenta", "is"},
        {"IMUNE", "im"}, {"Nao Tributada", "nt"}, {"SUSPENSA", ""}, {"", ""}};
    for (const auto& [texto, codigo] : situacoes) EXPECT_EQ(NFSe::Situacao(QString::fromUtf8(texto)), QLatin1String(codigo)) << texto;
    // A natural person is type 2 whatever the city; only for a company does the city matter, 3
    // inside NFSe::Municipio and 4 outside. Without a person kind the result is 0.
    EXPECT_EQ(NFSe::TipoTomador(QStringLiteral("F"), QStringLiteral("BELO HORIZONTE")), 2);
    EXPECT_EQ(NFSe::TipoTomador(QStringLiteral("F"), QLatin1String(NFSe::Municipio)), 2);
    EXPECT_EQ(NFSe::TipoTomador(QStringLiteral("J"), QLatin1String(NFSe::Municipio)), 3);
    EXPECT_EQ(NFSe::TipoTomador(QStringLiteral("J"), QStringLiteral("BELO HORIZONTE")), 4);
    EXPECT_EQ(NFSe::TipoTomador(QString(), QLatin1String(NFSe::Municipio)), 0);
    // The link starts at "https" and stops before "#", so the words in front and the fragment are
    // both dropped. A text that holds no link gives an empty string.
    EXPECT_EQ(NFSe::LinkImpressao(QStringLiteral("Imprimir: https://nfse.test/imp?n=7#pg")), QStringLiteral("https://nfse.test/imp?n=7"));
    EXPECT_EQ(NFSe::LinkImpressao(QStringLiteral("ab")), QString());
}

// The request the service receives, the link kept and opened; a rejection and missing data keep
// nothing and never show the password.
TEST_F(NFSeNota, SigCorpPelaJanelaDeTransporte)
{
    const int cli = tomador(QStringLiteral("MARIA DAS DORES"), QStringLiteral("F"), QStringLiteral("52998224725"), outraCidade);
    const int id = notaServico(cli);
    const QDate hoje = QDate::currentDate();
    // The password is kept encrypted.
    EXPECT_TRUE(a.texto(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = 'ES_SENHA_NFSE'")).startsWith(QStringLiteral("enc1:")));
    // Copied right after the accepted call, because the service reports only its latest RPS and
    // the script goes on to click again with another password.
    QHash<QString, QString> rps;
    naTransportadora(id, [&](Tela& t) {
        EXPECT_TRUE(t.visivel(QStringLiteral("btnSigCorp")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnNFSe")));   // the upload file is installed
        t.escolhe(QStringLiteral("cbSituacaoTributacao"), QStringLiteral("ISENTA"));
        t.clica(QStringLiteral("btnSigCorp"));
        // The message shows the link just as the service returned it, while the field and the
        // database hold the version cut by LinkImpressao.
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Link: %1\rAuth: AUT1001").arg(ServicoNFSe::linkRecebido(1001)));
        EXPECT_EQ(t.texto(QStringLiteral("edtLinkNFsESigCorp")), QStringLiteral("https://nfse.prefeitura.test/imprime.php?nota=1001&cod=AUT1001"));
        rps = servico.ultimoRps();

        // The password refused by the municipality: its texts and the address, nothing kept.
        a.parametro(QStringLiteral("ES_SENHA_NFSE"), QStringLiteral("outra-senha"));
        t.clica(QStringLiteral("btnSigCorp"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("URL: https://%1/testevaladares/ws/sigiss_ws.php?wsdl\rPROCESSO: Emissão de nota\r"
                                                             "ERRO: Senha inválida para o prestador")
                                                  .arg(servico.host()));
        // The placeholder password is not a configured one: nothing is sent.
        a.parametro(QStringLiteral("ES_SENHA_NFSE"), QStringLiteral("senha"));
        // The call count is taken before the click; an equal count afterwards proves that the
        // refusal happened before any request was made.
        const int chamadas = servico.chamadas();
        t.clica(QStringLiteral("btnSigCorp"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Configure a senha para emissão de NFS-e parâmetro"));
        EXPECT_EQ(servico.chamadas(), chamadas);
    });
    // Value and base are the total of both lines, 200 + 100 = 300, sent without decimals. The
    // rps_num is 0 because this test never generates the upload file, which is the step that gives
    // a note its RPS number.
    const std::pair<const char*, QString> esperados[] = {
        {"ccm", QStringLiteral("123456")}, {"cnpj", QStringLiteral("11222333000181")}, {"aliquota_simples", QStringLiteral("3")},
        {"id_sis_legado", QString::number(id)}, {"servico", QStringLiteral("1401")}, {"valor", QStringLiteral("300")},
        {"base", QStringLiteral("300")}, {"descricaoNF", QStringLiteral("Manutenção preventiva de março")}, {"tomador_tipo", QStringLiteral("2")},
        {"tomador_cnpj", QStringLiteral("52998224725")}, {"tomador_razao", QStringLiteral("MARIA DAS DORES")},
        {"tomador_endereco", QStringLiteral("RUA DAS FLORES")}, {"tomador_numero", QStringLiteral("45")},
        {"tomador_CEP", QStringLiteral("35010000")}, {"tomador_cod_cidade", QStringLiteral("3106200")},
        {"situacao", QStringLiteral("is")}, {"rps_num", QStringLiteral("0")}, {"dia_emissao", QString::number(hoje.day())},
        {"mes_emissao", QString::number(hoje.month())}, {"ano_emissao", QString::number(hoje.year())}};
    EXPECT_EQ(rps.value(QStringLiteral("senha")), QLatin1String(SenhaMunicipal));
    for (const auto& [campo, valor] : esperados) EXPECT_EQ(rps.value(QLatin1String(campo)), valor) << campo;
    // Only the first click counts as authorised. The stored link must still be that of note 1001
    // after the two refusals.
    EXPECT_EQ(servico.autorizadas(), 1);
    EXPECT_EQ(link(id), QStringLiteral("https://nfse.prefeitura.test/imprime.php?nota=1001&cod=AUT1001"));
    // ASSERT, not EXPECT, because first() on an empty list is invalid. A size of one also shows
    // that the refused clicks opened nothing.
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.first().toString(), link(id));
    // The password is never shown.
    for (const QString& m : a.dialogos.textos()) EXPECT_FALSE(m.contains(QLatin1String(SenhaMunicipal))) << m.toStdString();
}

// The portal's upload file: the note's RPS number drawn once, the file as the portal reads it.
TEST_F(NFSeNota, ArquivoParaOPortal)
{
    const int cli = tomador(QStringLiteral("CONSTRUTORA ALFA LTDA"), QStringLiteral("J"), QStringLiteral("45997418000153"), cidade);
    const int id = notaServico(cli);
    // Read before the window opens: the note is expected to receive exactly this number, on the
    // label and in the RPS column.
    const QString rps = QString::number(a.sys.PegaCodigo(QStringLiteral("CODRPS")));
    naTransportadora(id, [&](Tela& t) {
        t.clica(QStringLiteral("btnNFSe"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota gerada com sucesso!"));
        EXPECT_EQ(t.texto(QStringLiteral("lblRPS")), rps);
        t.clica(QStringLiteral("btnNFSe"));   // generated again: the same number
        EXPECT_EQ(t.texto(QStringLiteral("lblRPS")), rps);
    });
    EXPECT_EQ(a.texto(QStringLiteral("SELECT RPS FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id}), rps);
    // The whole text is compared with a stored reference, so a change to fixture data that appears
    // in the file needs the same change in the reference. BALCORA_FONTES must be a string literal,
    // as it is joined to the path at compile time.
    const QByteArray gerado = le(QDir(pasta.path()).filePath(QStringLiteral("NFS-e.XML")));
    EXPECT_EQ(QString::fromUtf8(gerado), QString::fromUtf8(le(QStringLiteral(BALCORA_FONTES "/tests/fiscal/invoices/dados/NFS-e.XML"))));
}

// "Gerar NFSe" from the second row of a bank return: row two authorised and linked, row three
// (a customer without CPF) refused and left unwritten, row one untouched; each row's answer told.
TEST_F(NFSeNota, LoteDoRetornoDeCobranca)
{
    // The three arrays run in parallel: customer i owns account i, which belongs to return row i +
    // 1. CARLA's empty document is what makes the third row fail.
    const int clientes[] = {tomador(QStringLiteral("ANA"), QStringLiteral("F"), QStringLiteral("11144477735"), cidade),
                            tomador(QStringLiteral("BRUNO"), QStringLiteral("F"), QStringLiteral("52998224725"), cidade),
                            tomador(QStringLiteral("CARLA"), QStringLiteral("F"), QString(), cidade)};
    int contas[3];
    for (int i = 0; i < 3; ++i) {
        // Each row has its own amount, 150, 151 and 152, so the 151.00 found on the new note
        // proves it came from the second row.
        contas[i] = a.conta(clientes[i], 0, 150 + i, QDate::currentDate());
        a.executa(QStringLiteral("INSERT INTO CNT_RETORNO_COBRANCA (ID_RETORNO_COBRANCA, LEITURA, CODBANCO, NUMERO, NOME, VALOR, VALORPAGO, "
                                 "ID_CONTA) VALUES (?, 0, 1, ?, ?, ?, ?, ?)"),
                  {i + 1, QStringLiteral("0001%1-1").arg(i), QStringLiteral("CLIENTE %1").arg(i), 150 + i, 150 + i, contas[i]});
    }
    const int antes = a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        t.escolhe(QStringLiteral("cbBanco"), QStringLiteral("Bradesco"));
        t.escolhe(QStringLiteral("cbSituacao"), QStringLiteral("TRIBUTADA NO PRESTADOR"));
        // Rows count from zero, so index 1 is the second row. The click makes it the current one,
        // and the run starts there and leaves ANA's row out.
        t.clicaCelula(QStringLiteral("DBGrid1"), 1, QStringLiteral("Nº Conta"));
        // The answer is queued before the click, since the confirmation question appears while the
        // click is still being handled.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnGerarNFSe"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    AbreFormModal<TformContaRetCob>(nullptr);
    const QStringList textos = a.dialogos.textos();
    // Guards the access to the last two texts, the question and the summary.
    ASSERT_GE(textos.size(), 2);
    EXPECT_EQ(textos[textos.size() - 2], QStringLiteral("Gerar NFSe? Esse procedimento pode demorar alguns minutos."));
    // The total is 2 and not 3, because rows before the current one are not counted. One refused
    // row does not stop the summary from reporting the other.
    EXPECT_EQ(textos.last(), QStringLiteral("1 de 2 NFS-e geradas.\nConta 00011-1: NFS-e gerada %1\nConta 00012-1: Cliente sem CNPJ/CPF, verifique")
                                 .arg(NFSe::LinkImpressao(ServicoNFSe::linkRecebido(1001))));
    // Just one new movement: CARLA's refusal must not leave a half-made note behind.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), antes + 1);
    const int nova = a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM CNT_CONTA WHERE ID_CONTA = ?"), {contas[1]}).toInt();
    ASSERT_GT(nova, 0);
    // Joining the columns checks the note, its invoice data and its service line in one
    // comparison; a NULL in any of them would normally make the whole text NULL and fail. The 4.53
    // is 151.00 x 3%, and 00011-1 is the number of the return row.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT M.TIPO || '|' || M.CODTIPONOTA || '|' || M.VALORNOTA || '|' || N.CODCFOP || '|' || N.VALORISS || '|' || "
                                     "N.NUMEROFATURA || '|' || S.CODENSSERVICO || '|' || S.VALOR || '|' || N.LINKS_NFSE_IMPRESSAO "
                                     "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                     "JOIN ENS_SERVICOSOS S ON S.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {nova}),
              QStringLiteral("1|2|151.00|290|4.53|00011-1|10|151.00|") + NFSe::LinkImpressao(ServicoNFSe::linkRecebido(1001)));
    // The generated note sends the name of service 10 as its description.
    EXPECT_EQ(servico.ultimoRps().value(QStringLiteral("descricaoNF")), QStringLiteral("MANUTENCAO"));
    EXPECT_EQ(servico.ultimoRps().value(QStringLiteral("situacao")), QStringLiteral("tp"));
    // Comparing with > 0 treats both NULL and 0 as not linked, so the first and third accounts
    // pass only if no note was attached to them.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO > 0 AND ID_CONTA IN (?, ?)"), {contas[0], contas[2]}).toInt(), 0);
}

} // namespace
