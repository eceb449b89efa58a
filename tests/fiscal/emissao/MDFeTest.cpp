// The cargo manifest as the user meets it, from the main menu: a new manifest with its defaults and
// number, details refused before the first save, the register saved with its choice codes and
// detail lists, the document delivered to the monitor folder (checked line by line), the answer
// stored and printed, and the closing; a stored manifest opened again shows its choices.
#include "fiscal/issuing/MDFe.h"
#include "fiscal/issuing/formEmissaoMDFE.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "platform/core/Espera.h"
#include "platform/ui/Dialogos.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The 44-digit access key used in the canned answers and in the checks. Its parts include the
// state 35, the month 2603, the CNPJ and the model 58.
const char* const Chave = "35260311222333000181580010000000011154685470";

// Checks the two conversions the window relies on, without opening it: list position to stored
// code and back, and the status line of an answer to file and key.
TEST(MDFeEscolhas, CodigosDasListas)
{
    EXPECT_EQ(MDFe::CodigoEscolha(-1), QStringLiteral("-"));
    EXPECT_EQ(MDFe::CodigoEscolha(3), QStringLiteral("3"));
    // Anything but a single digit means no choice. "12" is refused too, since a code is one
    // character and must not be read as position 1 or 12.
    for (const char* sem : {"-", "", " ", "x", "12"}) EXPECT_EQ(MDFe::IndiceEscolha(QLatin1String(sem)), -1) << sem;
    EXPECT_EQ(MDFe::IndiceEscolha(QStringLiteral("2")), 2);
    MDFe::Resposta r;
    r.status = QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\%1-mdfe.xml").arg(QLatin1String(Chave));
    EXPECT_EQ(r.arquivo(), QStringLiteral("C:\\MonitorFiscalNF\\Logs\\%1-mdfe.xml").arg(QLatin1String(Chave)));
    // The path begins after the four characters of "OK: " and is 77 long: 24 for the folder, 44
    // for the key and 9 for "-mdfe.xml".
    EXPECT_EQ(r.arquivo().mid(0, 77), r.status.mid(4, 77));   // the status line's own positions
    EXPECT_EQ(r.chaveArquivo(), QLatin1String(Chave));
    // An error status has a colon and text after it as well, yet it must give no file: the path is
    // taken from an answer that starts with OK.
    r.status = QStringLiteral("ERRO: Rejeição: 611");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.arquivo().isEmpty());
}

// Each test gets its own environment and database contents. The Belo Horizonte id is kept because
// the monitor test inserts a discharge there by hand.
struct MDFeJanela : ::testing::Test {
    AmbienteEmissao a;
    int bh = 0;
    MDFeJanela()
    {
        a.executa(QStringLiteral("UPDATE OR INSERT INTO CLF_ESTADO (SIGLA, NOME) VALUES ('MG', 'MINAS GERAIS')"));
        bh = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (?, 'Belo Horizonte', 'MG', '3106200')"),
                  {bh});
        a.parametro(QStringLiteral("ES_MDFE_EMAIL_RESP"), QStringLiteral("fiscal@lojamodelo.com.br"));
    }
    // The wait hook outlives a test and holds references to its local variables. Clearing it here
    // covers a test that leaves early through a failed ASSERT.
    ~MDFeJanela() override { Espera::aoDormir({}); }
    // There is no WHERE, so the answer is meaningful while the table holds a single manifest, as
    // in the tests below. In SQL one null column turns a whole concatenation into null, read here
    // as an empty text.
    QString mdf(const QString& colunas) { return a.valor(QStringLiteral("SELECT %1 FROM MDF_DADOS").arg(colunas)).toString().trimmed(); }
    // Counts the rows of the whole table. The name goes into the text because a table cannot be a
    // bound parameter.
    int conta(const char* tabela) { return a.valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toInt(); }
};

// The script runs while principal.menu has the window open; the database and the delivered files
// are compared after it closes. The steps depend on each other: saving gives the details a parent,
// sending gives the key, and the closing needs key and protocol.
TEST_F(MDFeJanela, CadastroEnvioRetornoEncerramento)
{
    // Read before the window opens, and the new manifest must offer this same number. It also
    // names the section of the answer and fills the golden file.
    const int numero = a.sys.PegaCodigo(QStringLiteral("NUMEROMDFe"));
    // The monitor's answers: authorisation of the send, then the closing.
    Espera::aoDormir([&](int) {
        // Runs at each wait of the program, so two conditions are needed: the request is already
        // there, and the answer is not, which prevents writing it again on later turns.
        if (QFile::exists(a.local(QStringLiteral("ENT_MDFe.txt"))) && !QFile::exists(a.local(QStringLiteral("sai_mdfe.txt"))))
            a.grava(QStringLiteral("sai_mdfe.txt"),
                    QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\%1-mdfe.xml\n[MDFe%2]\nCStat=100\nXMotivo=Autorizado o uso do MDF-e\n"
                                   "NProt=135260000012345\nChMDFe=%1\n")
                        .arg(QLatin1String(Chave))
                        .arg(numero));
        // Same scheme for the closing, with its own pair of files. Sending and closing can
        // therefore share one hook.
        if (QFile::exists(a.local(QStringLiteral("ent_enc.txt"))) && !QFile::exists(a.local(QStringLiteral("sai_enc.txt"))))
            a.grava(QStringLiteral("sai_enc.txt"), QStringLiteral("OK: Evento registrado e vinculado a MDF-e\nCStat=135\n"));
    });
    auto escolhe = [](Tela& t, const QString& lista, const QString& item) { t.escolhe(lista, item); };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Lets the pending events of the opening run before the window is touched.
        Tela::processa();
        auto& j = *static_cast<TformEmissaoMDFE*>(t.janela());
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Emissor de MDF-e"));
        t.clica(QStringLiteral("btnNovo"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDADOS_MODELO")), QStringLiteral("58"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDADOS_SERIE")), QStringLiteral("1"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDADOS_NUMERO")), QString::number(numero));
        // Before the first save a detail is not added; a driver without CPF is refused and emptied.
        t.abreAba(QStringLiteral("Rodoviário"));
        t.digita(QStringLiteral("edtCondutorNOME"), QStringLiteral("JOAO CARRETEIRO"));
        t.clica(QStringLiteral("btnIncluirCondutor"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Favor informar Nome e CPF do condutor"));
        EXPECT_TRUE(t.texto(QStringLiteral("edtCondutorNOME")).isEmpty());
        // Typed again because the refusal emptied the field.
        t.digita(QStringLiteral("edtCondutorNOME"), QStringLiteral("JOAO CARRETEIRO"));
        t.digita(QStringLiteral("edtCondutorCPF_CONDUTOR"), QStringLiteral("52998224725"));
        t.clica(QStringLiteral("btnIncluirCondutor"));
        // Name and CPF are now complete, so what holds the driver back is the manifest itself,
        // which has no stored row to attach details to.
        EXPECT_EQ(conta("MDF_CONDUTORES"), 0);

        t.abreAba(QStringLiteral("Dados"));
        t.digita(QStringLiteral("dbeDADOS_DTEMISSAO"), QStringLiteral("10/03/2026"));
        t.digita(QStringLiteral("dbeDADOS_UF_DESCAREGAMENTO"), QStringLiteral("SP"));
        // The order matters: the first seven entries belong to the Rodoviário tab and the last
        // three to Totalizadores, and the two loops below split at index 7. The plate is in lower
        // case on purpose; it must be stored as ABC1D23.
        const std::pair<const char*, const char*> valores[] = {
            {"dbeVEICULO_TRACAO_RNTRC", "12345678"},        {"dbeVEICULO_TRACAO_PLACA", "abc1d23"},
            {"dbeVEICULO_TRACAO_UF", "SP"},                 {"dbeVEICULO_TRACAO_RENAVAN", "00912345678"},
            {"dbeVEICULO_TRACAO_TARA_KG", "7000"},          {"dbeVEICULO_TRACAO_CAPACIDADE_KG", "14000"},
            {"dbeVEICULO_TRACAO_CAPACIDADE_M3", "60"},      {"dbeTOTALIZADORES_QTD_NFE", "2"},
            {"dbeTOTALIZADORES_VALOR_TOTAL_MERC", "1234,5"}, {"dbeTOTALIZADORES_PESO_BRUTO_TOTAL", "850,5"}};
        t.abreAba(QStringLiteral("Rodoviário"));
        for (int i = 0; i < 7; ++i) t.digita(QLatin1String(valores[i].first), QString::fromUtf8(valores[i].second));
        escolhe(t, QStringLiteral("cbTipoCarroceria"), QStringLiteral("Fechada/Baú"));
        t.abreAba(QStringLiteral("Totalizadores"));
        for (int i = 7; i < 10; ++i) t.digita(QLatin1String(valores[i].first), QString::fromUtf8(valores[i].second));
        t.abreAba(QStringLiteral("Informações Adicionais"));
        // The quotation marks are part of the test: the delivered document, where quotes also
        // delimit values, is compared with the golden file.
        t.digita(QStringLiteral("dbmINFO_ADICIONAL_CONTRIBUINTE"), QStringLiteral("Entrega \"urgente\""));
        // Stores the manifest and keeps it open, so from here on details have an owner and are
        // accepted.
        t.clica(QStringLiteral("btnSalvarContinuar"));

        // Details of the saved manifest.
        t.abreAba(QStringLiteral("Dados"));
        escolhe(t, QStringLiteral("cbCarregamentoSIGLA_ESTADO"), QStringLiteral("SP"));
        escolhe(t, QStringLiteral("cbCarregamentoCODCIDADE"), QStringLiteral("São Paulo"));
        t.clica(QStringLiteral("btnIncluirCarregamento"));
        for (const char* uf : {"SP", "MG", "RJ"}) {
            escolhe(t, QStringLiteral("cbPercursoSIGLA_ESTADO"), QLatin1String(uf));
            t.clica(QStringLiteral("btnIncluirPercurso"));
        }
        t.abreAba(QStringLiteral("Rodoviário"));
        // The same driver as in the refused attempt. After the window closes exactly one row is
        // expected, which shows that the earlier click left nothing behind.
        t.digita(QStringLiteral("edtCondutorNOME"), QStringLiteral("JOAO CARRETEIRO"));
        t.digita(QStringLiteral("edtCondutorCPF_CONDUTOR"), QStringLiteral("52998224725"));
        t.clica(QStringLiteral("btnIncluirCondutor"));
        t.abreAba(QStringLiteral("Informações dos Documentos"));
        // Two discharges in different states, each with its own invoice. The include button starts
        // an entry and the save button stores it, so both are clicked on every turn.
        for (const auto& [uf, cidade, nfe] : {std::tuple{"SP", "Ribeirão Preto", "35260311222333000181550010000001231000001234"},
                                              {"MG", "Belo Horizonte", "35260311222333000181550010000001241000001240"}}) {
            t.clica(QStringLiteral("btnIncluirDescarga"));
            escolhe(t, QStringLiteral("cbDescargaSIGLA_ESTADO"), QLatin1String(uf));
            escolhe(t, QStringLiteral("cbDescargaCODCIDADE"), QString::fromUtf8(cidade));
            t.digita(QStringLiteral("edtDescargaCHAVE_NF_E"), QLatin1String(nfe));
            t.clica(QStringLiteral("btnSalvarDescarga"));
        }
        for (const char* cte : {"35260311222333000181570010000000011000000011", "35260311222333000181570010000000021000000027"}) {
            t.clica(QStringLiteral("btnIncluirCTe"));
            t.digita(QStringLiteral("edtCTeCTE_CHAVE"), QLatin1String(cte));
            t.clica(QStringLiteral("btnSalvarCTe"));
        }
        t.abreAba(QStringLiteral("Totalizadores"));
        // No seal was typed, so the click must end in the message and add nothing.
        t.clica(QStringLiteral("btnIncluirLacre"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe uma identificacao para o lacre"));
        EXPECT_EQ(conta("MDF_DADOS_LOCAL_DESCARGA"), 2);
        t.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("MDF-e salvo com sucesso"));
        // Back in the list, the single row shows that saving twice, first to continue and then to
        // finish, kept one manifest.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgConsulta"), QStringLiteral("Número")), QStringList{QString::number(numero)});

        // Send, answer stored and printed.
        t.clica(QStringLiteral("btnEnviarMDFe"));
        // The message joins four values of the answer in this order: protocol, reason, status code
        // and key. An authorised manifest then has its send button disabled.
        EXPECT_EQ(a.dialogos.textos().last(),
                  QStringLiteral("135260000012345\nAutorizado o uso do MDF-e\n100\n") + QLatin1String(Chave));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnEnviarMDFe")));
        EXPECT_TRUE(t.texto(QStringLiteral("memoRetorno")).startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\")));
        // Reads the answer back, puts the key in the list and leaves the print command that is
        // compared at the end of the test.
        t.clica(QStringLiteral("btnRetorno"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Chave=") + QLatin1String(Chave));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgConsulta"), QStringLiteral("Chave XML")), QStringList{QLatin1String(Chave)});

        // Closing.
        j.findChild<QAction*>(QStringLiteral("E1"))->trigger();
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEncerramento")));
        // The closing box comes filled from the stored manifest: the key and protocol of the
        // answer, and the city as its IBGE code, 3550308 for São Paulo.
        EXPECT_EQ(t.texto(QStringLiteral("edtChaveEncerramento")), QLatin1String(Chave));
        EXPECT_EQ(t.texto(QStringLiteral("edtProtocoloEncerramento")), QStringLiteral("135260000012345"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCidadeEncerramento")), QStringLiteral("3550308"));
        t.digita(QStringLiteral("edtDataEvento"), QStringLiteral("12/03/2026"));
        t.clica(QStringLiteral("btnEnviarEncerramento"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEncerramento")));
        EXPECT_TRUE(t.texto(QStringLiteral("memoRetorno")).startsWith(QStringLiteral("OK: Evento registrado")));

        // Opened again: the stored choice shows, an unchosen list keeps what it showed.
        t.widget<QComboBox>(QStringLiteral("cbTipoRodado"))->setCurrentIndex(4);
        t.clicaCelula(QStringLiteral("dbgConsulta"), 0, QStringLiteral("Número"), 2);
        EXPECT_EQ(conta("MDF_DADOS_LOCAL_PERCURSO"), 3);
        EXPECT_EQ(t.widget<QComboBox>(QStringLiteral("cbTipoCarroceria"))->currentText(), QStringLiteral("Fechada/Baú"));
        EXPECT_EQ(t.widget<QComboBox>(QStringLiteral("cbTipoRodado"))->currentIndex(), 4);
        t.abreAba(QStringLiteral("Dados"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgPercurso")), 3);
        t.clica(QStringLiteral("btnFechar"));
    }));
    // Everything above was only registered; the window opens here and the script runs before menu
    // returns.
    PrincipalTeste principal(a);
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Cadastros"), QStringLiteral("MDFe")});

    // Read the last piece by position: issuer type 1, then 0, 0 and 0 for transporter, mode and
    // issue form, 2 for the closed body, and "-" for the two lists never chosen, wheel type and
    // unit.
    EXPECT_EQ(mdf(QStringLiteral("DADOS_STATUS || DADOS_MODELO || '|' || TRIM(DADOS_SERIE) || '|' || VEICULO_TRACAO_PLACA || '|' || "
                                 "DADOS_TIPO_EMITENTE || DADOS_TIPO_TRANSPORTADOR || DADOS_MODALIDADE || DADOS_FORMA_EMISSAO || "
                                 "VEICULO_TRACAO_TIPO_CARROCERIA || VEICULO_TRACAO_TIPO_RODADO || TOTALIZADORES_COD_UNIDADE_MEDI")),
              QStringLiteral("A58|1|ABC1D23|10002--"));
    // The closing date stored is the database's current day, not the 12/03/2026 typed in the box;
    // that typed date goes into the command to the monitor.
    EXPECT_EQ(mdf(QStringLiteral("DADOS_CHAVE_XML || '|' || DADOS_ARQUIVO_XML || '|' || PROTOCOLO || '|' || DATA_ENCERRAMENTO")),
              QStringLiteral("%1|C:\\MonitorFiscalNF\\Logs\\%1-mdfe.xml|135260000012345|%2")
                  .arg(QLatin1String(Chave), a.valor(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate().toString(Qt::ISODate)));
    EXPECT_EQ(conta("MDF_CONDUTORES"), 1);
    // The document as delivered, and the print and closing commands.
    QFile golden(QStringLiteral(BALCORA_GOLDEN_NFE "/mdfe-envio.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The golden text has a placeholder for the manifest number, which comes from the database's
    // counter, so it is filled in before comparing.
    EXPECT_EQ(a.le(QStringLiteral("ENT_MDFe.txt")), QString::fromUtf8(golden.readAll()).arg(numero));
    EXPECT_EQ(a.le(QStringLiteral("ENT_IMPRESSAO.txt")),
              QStringLiteral("MDFE.IMPRIMIRDAMDFE(\"C:\\MonitorFiscalNF\\Logs\\%1-mdfe.xml\")\r\n").arg(QLatin1String(Chave)));
    // The five values in the order the command takes them: key, date as typed, city code, CNPJ and
    // protocol.
    EXPECT_EQ(a.le(QStringLiteral("ent_enc.txt")),
              QStringLiteral("MDFE.ENCERRARMDFE(\r\n\"%1\",\r\n\"12/03/2026\",\r\n\"3550308\",\r\n\"11222333000181\",\r\n\"135260000012345\"\r\n")
                  .arg(QLatin1String(Chave)));
}

} // namespace

namespace {

// "Anexar": both boxes are required; the typed key and path are stored on the list's manifest and
// the XML is printed from the list (the command written directly, its answer removed after the wait).
TEST_F(MDFeJanela, AnexarXmlEImprimirDaLista)
{
    // The manifest is inserted directly, with just the columns the list and this test need. Its
    // id, 7, reappears in the names of the print request and answer files.
    a.executa(QStringLiteral("INSERT INTO MDF_DADOS (ID_MDF_DADOS, DADOS_STATUS, DADOS_MODELO, DADOS_SERIE, DADOS_NUMERO, DADOS_DTEMISSAO) "
                             "VALUES (7, 'A', '58', '1', 35, '2026-03-10')"));
    const QString xml = QStringLiteral("C:\\MonitorFiscalNF\\Logs\\%1-mdfe.xml").arg(QLatin1String(Chave));
    // Plays the monitor for the print request, which has its own file per manifest instead of the
    // shared ENT_IMPRESSAO.txt.
    Espera::aoDormir([&](int) {
        if (QFile::exists(a.local(QStringLiteral("ENT_Impressao_MDFe7.txt"))))
            a.grava(QStringLiteral("SAI_Impressao_MDFe7.TXT"), QStringLiteral("OK: DAMDFE impresso\n"));
    });
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        auto& j = *static_cast<TformEmissaoMDFE*>(t.janela());
        j.findChild<QAction*>(QStringLiteral("A1"))->trigger();
        EXPECT_TRUE(t.visivel(QStringLiteral("gbAnexar")));
        // The key is checked before the path. Filling one box at a time brings out each message in
        // turn, and nothing is stored until both are present.
        t.clica(QStringLiteral("btnAnexarXML"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe uma chave para MDF-e"));
        t.digita(QStringLiteral("edtChaveAnexo"), QLatin1String(Chave));
        t.clica(QStringLiteral("btnAnexarXML"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe um arquivo XML para MDF-e"));
        t.digita(QStringLiteral("edtCaminhoAnexo"), xml);
        t.clica(QStringLiteral("btnAnexarXML"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Arquivo Gravado com sucesso"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbAnexar")));
        // Prints from the list using the path just attached; the click on the close button comes
        // after the wait for the answer has ended.
        j.findChild<QAction*>(QStringLiteral("I1"))->trigger();
        t.clica(QStringLiteral("btnFechar"));
    }));
    // Opens the window directly, since the way through the main menu is already covered by the
    // first test.
    AbreFormModal<TformEmissaoMDFE>(nullptr);
    // COALESCE is needed here: the protocol is null, and without it the whole concatenation would
    // be null and hide the key and path.
    EXPECT_EQ(mdf(QStringLiteral("DADOS_CHAVE_XML || '|' || DADOS_ARQUIVO_XML || '|' || COALESCE(PROTOCOLO, '-')")),
              QStringLiteral("%1|%2|-").arg(QLatin1String(Chave), xml));   // no answer read: no protocol
    // The command sits between two lines holding a single blank, and those are part of the
    // expected text.
    EXPECT_EQ(a.le(QStringLiteral("ENT_Impressao_MDFe7.txt")), QStringLiteral(" \r\nMDFE.IMPRIMIRDAMDFE(\"%1\")\r\n \r\n").arg(xml));
    // The hook did write this file, so its absence shows that the window removed it.
    EXPECT_FALSE(QFile::exists(a.local(QStringLiteral("SAI_Impressao_MDFe7.TXT"))));
}

} // namespace

namespace {

// The manifest of the list through the real monitor and the local MDF-e service: sent from the
// window, the answer stored, the DAMDFE printed, and the closing registered by the authority.
TEST_F(MDFeJanela, EnviadoPeloMonitorGravadoImpressoEEncerrado)
{
    // The order of these three matters: the service exists first, the configuration is written
    // against it, and the monitor is created last. Being declared last, the monitor is also
    // destroyed before the service it talks to.
    ServicoSefaz servico{1200};
    ConfiguraMotorTeste(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\")), servico, a.raiz.path());
    monitor::MonitorFiscal monitor;
    const int rp = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (?, 'Ribeirão Preto', 'SP', '3543402')"), {rp});
    // A full manifest written straight to the tables, with the same vehicle and totals as the one
    // typed in the first test. It has no key or protocol yet; those must come from the answer.
    a.executa(QStringLiteral("INSERT INTO MDF_DADOS (ID_MDF_DADOS, DADOS_STATUS, DADOS_MODELO, DADOS_SERIE, DADOS_NUMERO, DADOS_DTEMISSAO, "
                             "DADOS_UF_DESCAREGAMENTO, VEICULO_TRACAO_RNTRC, VEICULO_TRACAO_PLACA, VEICULO_TRACAO_UF, VEICULO_TRACAO_RENAVAN, "
                             "VEICULO_TRACAO_TARA_KG, VEICULO_TRACAO_CAPACIDADE_KG, VEICULO_TRACAO_CAPACIDADE_M3, TOTALIZADORES_QTD_NFE, "
                             "TOTALIZADORES_VALOR_TOTAL_MERC, TOTALIZADORES_PESO_BRUTO_TOTAL) "
                             "VALUES (7, 'A', '58', '1', 35, '2026-03-10', 'MG', '12345678', 'ABC1D23', 'SP', '00912345678', 7000, 14000, 60, 2, "
                             "1234.5, 850.5)"));
    a.executa(QStringLiteral("INSERT INTO MDF_DADOS_LOCAL_CARREGAMENTO (ID_DADOS_LOCAL_CARREGAMENTO, ID_MDF_DADOS, SIGLA_ESTADO) VALUES (1, 7, 'SP')"));
    // The route is stored as one row per state, SP and then MG, matching the two discharges below.
    a.executa(QStringLiteral("INSERT INTO MDF_DADOS_LOCAL_PERCURSO (ID_DADOS_LOCAL_PERCURSO, ID_MDF_DADOS, SIGLA_ESTADO) VALUES (1, 7, 'SP')"));
    a.executa(QStringLiteral("INSERT INTO MDF_DADOS_LOCAL_PERCURSO (ID_DADOS_LOCAL_PERCURSO, ID_MDF_DADOS, SIGLA_ESTADO) VALUES (2, 7, 'MG')"));
    a.executa(QStringLiteral("INSERT INTO MDF_CONDUTORES (ID_CONDUTOR, ID_MDF_DADOS, NOME, CPF_CONDUTOR) VALUES (1, 7, 'JOAO CARRETEIRO', '52998224725')"));
    // The discharge city is referred to by the id just generated, not by the IBGE code, which
    // stays in CLF_CIDADE.
    a.executa(QStringLiteral("INSERT INTO MDF_DADOS_LOCAL_DESCARGA (ID_DADOS_LOCAL_DESCARGA, ID_MDF_DADOS, SIGLA_ESTADO, CODCIDADE, CHAVE_NF_E) "
                             "VALUES (1, 7, 'SP', ?, '35260311222333000181550010000001231000001234')"),
              {rp});
    a.executa(QStringLiteral("INSERT INTO MDF_DADOS_LOCAL_DESCARGA (ID_DADOS_LOCAL_DESCARGA, ID_MDF_DADOS, SIGLA_ESTADO, CODCIDADE, CHAVE_NF_E) "
                             "VALUES (2, 7, 'MG', ?, '35260311222333000181550010000001241000001240')"),
              {bh});
    a.executa(QStringLiteral("INSERT INTO MDF_CTE (ID_CTE, ID_MDF_DADOS, CTE_CHAVE) VALUES (1, 7, '35260311222333000181570010000000011000000011')"));
    // The monitor runs while the window waits.
    Espera::aoDormir([&](int) { monitor.ProcessaEntradas(); });
    QString chave;
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        auto& j = *static_cast<TformEmissaoMDFE*>(t.janela());
        t.clica(QStringLiteral("btnEnviarMDFe"));
        // The same four-line message as with the canned answer, but protocol and key are now
        // produced during the run. Reason and status are compared as text, the key by its length.
        const QStringList valores = a.dialogos.textos().last().split(QLatin1Char('\n'));
        ASSERT_EQ(valores.size(), 4) << a.dialogos.textos().last().toStdString();
        EXPECT_EQ(valores.mid(1, 2), (QStringList{QStringLiteral("Autorizado o uso do MDF-e"), QStringLiteral("100")}));
        // Kept outside the script because the stored row, the XML path and the PDF name are
        // checked against it after the window closes.
        chave = valores[3];
        EXPECT_EQ(chave.size(), 44);
        EXPECT_TRUE(t.texto(QStringLiteral("memoRetorno")).startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\NFe\\11222333000181\\MDFe\\")));
        t.clica(QStringLiteral("btnRetorno"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Chave=") + chave);
        // The print request the answer makes.
        EXPECT_EQ(monitor.ProcessaEntradas(), 1);
        EXPECT_TRUE(a.le(QStringLiteral("SAI_IMPRESSAO.txt")).startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\PDF\\"))) << a.le(QStringLiteral("SAI_IMPRESSAO.txt")).toStdString();

        j.findChild<QAction*>(QStringLiteral("E1"))->trigger();
        EXPECT_EQ(t.texto(QStringLiteral("edtChaveEncerramento")), chave);
        // Belo Horizonte's code, as registered by the fixture, is typed because the loading place
        // inserted above has a state but no city.
        t.digita(QStringLiteral("edtCidadeEncerramento"), QStringLiteral("3106200"));
        t.digita(QStringLiteral("edtDataEvento"), QStringLiteral("12/03/2026"));
        t.clica(QStringLiteral("btnEnviarEncerramento"));
        EXPECT_TRUE(t.texto(QStringLiteral("memoRetorno")).startsWith(QStringLiteral("OK: Evento registrado e vinculado a MDF-e")))
            << t.texto(QStringLiteral("memoRetorno")).toStdString();
        t.clica(QStringLiteral("btnFechar"));
    }));
    AbreFormModal<TformEmissaoMDFE>(nullptr);
    // The hook refers to the local monitor, so it is removed as soon as the window no longer needs
    // it.
    Espera::aoDormir({});
    // The monitor files the XML by CNPJ and by year and month; 202603 agrees with the issue date
    // of 10 March 2026.
    const QString arquivo = QStringLiteral("C:\\MonitorFiscalNF\\NFe\\11222333000181\\MDFe\\202603\\MDFe\\%1-mdfe.xml").arg(chave);
    // The protocol is not known beforehand, so its length, 15, is compared instead of its digits.
    EXPECT_EQ(mdf(QStringLiteral("DADOS_CHAVE_XML || '|' || DADOS_ARQUIVO_XML || '|' || CHAR_LENGTH(TRIM(PROTOCOLO)) || '|' || DATA_ENCERRAMENTO")),
              QStringLiteral("%1|%2|15|%3").arg(chave, arquivo, a.valor(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate().toString(Qt::ISODate)));
    // local() takes a path relative to the monitor's folder; mid(19) drops the 19 characters of
    // "C:\MonitorFiscalNF\".
    EXPECT_TRUE(QFile::exists(a.local(arquivo.mid(19))));
    // The authority holds one manifest with its closing, and the DAMDFE went out as a PDF.
    EXPECT_EQ(servico.mensagensRecebidas().size(), 2);
    // The service keeps the reasons for what it refused; they are printed on failure, which tells
    // more than a wrong count of messages.
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(a.local(QStringLiteral("PDF\\") + chave + QStringLiteral("-mdfe.pdf"))));
}

} // namespace
