/*
 * Drives a file-based fiscal monitor end to end: a test hands it a command in an entry file, then
 * compares the answer file, the documents stored on disk and what the simulated authority or mail
 * server received. Most tests go through envia for that round trip and use local to find on the
 * test disk a file the monitor names by its Windows path. Settings must be on disk before
 * criaMonitor. The monitor and the services keep their state from one command to the next within a
 * test, so the order of the sends matters.
 */
#include "tests/fiscal/monitor/Ambiente.h"
#include "tests/support/ServidorSmtp.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Codificacao.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

using monitor::MonitorFiscal;

namespace {

// Reads a whole file as UTF-8. A file that cannot be opened gives an empty string instead of an
// error, so a caller notices it through a content check that fails.
QString le(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The key of another number (digits 26-34) with its check digit.
QString chaveComNumero(const QString& chave, int numero)
{
    // The number takes nine digits, padded with zeros: 999 becomes 000000999. The first 25 digits
    // and the 9 after the number are kept; the old check digit, the last of the 44, is left out
    // and computed again below.
    QString outra = chave.left(25) + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + chave.mid(34, 9);
    int soma = 0;
    // Modulo 11 over the 43 digits, from right to left with the weights 2 to 9 and then 2 again.
    for (int i = 42, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
        soma += outra.at(i).digitValue() * peso;
    // A remainder of 0 or 1 gives the digit 0, otherwise it is 11 minus the remainder: a sum of
    // 257 leaves 4 and gives 7. With a valid digit the key can stand for a document that is well
    // formed but unknown, instead of being refused for its format.
    return outra + QString::number(soma % 11 < 2 ? 0 : 11 - soma % 11);
}

} // namespace

// The answer's name is the entry's name with its first three letters exchanged, keeping their
// case: ENT gives SAI, Ent gives Sai, ent gives sai. The rest of the name and the extension stay
// as they came. It needs no monitor folder, so it runs without the fixture.
TEST(NomesDoMonitor, RespostaDeCadaEntrada)
{
    const QList<QPair<QString, QString>> casos = {
        {"ent.txt", "sai.txt"}, {"ENT.TXT", "SAI.TXT"}, {"entcidade.txt", "saicidade.txt"}, {"ENT123.txt", "SAI123.txt"},
        {"ENTInutilizarNFe.txt", "SAIInutilizarNFe.txt"}, {"entProvisorioEnvioNFceOffLine.txt", "saiProvisorioEnvioNFceOffLine.txt"},
        {"ENT_MDFe.txt", "SAI_MDFe.txt"}, {"EntLimparLista.TXT", "SaiLimparLista.TXT"}};
    for (const auto& [e, s] : casos)
        EXPECT_EQ(MonitorFiscal::NomeResposta(e), s) << e.toStdString();
}

// Commands that must end in an error text, from an empty file to a document with an impossible
// date. Only the start of the first answer line is compared, so the monitor may add details after
// it.
TEST_F(AmbienteMonitor, ComandosMalFormadosDesconhecidosOuForaDasPastasRespondemErro)
{
    criaMonitor();
    // The rows go from the outside in: empty text, text that is no command, unknown method, bad
    // argument, file not found or out of bounds, bad document. The last two leave their
    // parenthesis open and are still expected to fail on their data, 31/02 being no date, whereas
    // the open NFe.CancelarNFe(123 is answered as incomplete.
    const QList<QPair<QString, QString>> casos = {
        {"", "ERRO: Arquivo de comando vazio"},
        {" \r\n \r\n", "ERRO: Arquivo de comando vazio"},
        {"isto nao e um comando", "ERRO: Comando mal formado"},
        {"NFe.Inexistente(\"x\")", "ERRO: Comando desconhecido: NFe.Inexistente"},
        {"MDFe.CRIARENVIARMDFE(\"[infMDFe]\r\nversao=3.00\r\n\")", "ERRO: Documento do MDF-e sem a seção [ide]"},
        {"MDFe.Inexistente(\"x\")", "ERRO: Comando MDFe.Inexistente não disponível"},
        {"ESCPOS.Imprimir(\"x\")", "ERRO: ESCPOS.Imprimir: informe a porta da impressora de cupom"},
        {"ESCPOS.Cortar()", "ERRO: Comando desconhecido: ESCPOS.Cortar"},
        {"NFe.CancelarNFe(123", "ERRO: Comando NFe.CancelarNFe incompleto"},
        {"NFe.SetFormaEmissao(12)", "ERRO: NFe.SetFormaEmissao: informe a forma de emissão de 1 a 9"},
        {"NFe.ImprimirDanfe(\"/etc/passwd\")", "ERRO: Arquivo não encontrado"},
        {"NFe.ImprimirDanfe(\"C:\\MonitorFiscalNF\\..\\..\\..\\chave-segredos\")", "ERRO: Arquivo fora das pastas do monitor"},
        {"NFe.EnviarNFe(C:\\Windows\\nada.xml, 1,1,1,1)", "ERRO: Arquivo não encontrado"},
        {"NFe.ConsultarNFe(\"Logs\\sem-chave.xml\")", "ERRO: NFe.ConsultarNFe: nenhuma chave de acesso"},
        {"NFe.CriarEnviarNFe([Identificacao]\r\nModelo=55\r\nNumero=1\r\ndhEmi=31/02/2024 10:00:00", "ERRO: Data inválida"},
        {"NFe.CriarEnviarNFe([Identificacao]\r\nModelo=57\r\nNumero=1", "ERRO: Valor inválido em [Identificacao] Modelo=57"},
    };
    for (const auto& [comando, inicio] : casos) {
        // The same entry name serves all the rows, so an entry left behind by one command would
        // get in the way of the next.
        const Resposta r = envia(QStringLiteral("ent.txt"), comando);
        ASSERT_TRUE(r.existe) << comando.toStdString();
        // value(0) gives an empty string when the answer has no lines, so an empty answer is
        // reported with its command instead of stopping the run on an index out of range.
        EXPECT_TRUE(r.linhas.value(0).startsWith(inicio)) << comando.toStdString() << " -> " << r.linhas.value(0).toStdString();
    }
    // The entry files were taken (deleted) and every one answered.
    EXPECT_FALSE(QFile::exists(monitor->PastaLocal() + QStringLiteral("ent.txt")));
}

// An entry is taken when its writer has closed it, not when it has stopped changing. The test
// writes a command in two pieces through one open handle, then a second command that is closed
// while still cut short.
TEST_F(AmbienteMonitor, EntradaAindaAbertaPeloEscritorEsperaQueEleTermine)
{
    criaMonitor();
    const QString entrada = monitor->PastaLocal() + QStringLiteral("ENTInutilizarNFe.txt");
    QFile f(entrada);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text stops in the middle of the justification. Taken now, it would be answered as an
    // incomplete command and the rest of the writer's text would be lost.
    f.write("NFE.InutilizarNFe( 11222333000181, NUMERACAO");   // the writer is not done
    f.flush();
    // However long it pauses: held open for writing, it is not taken.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    // ProcessaEntradas returns how many entries it answered: 0 while the file is held open, and 1
    // after the close below.
    EXPECT_EQ(monitor->ProcessaEntradas(), 0);
    EXPECT_TRUE(QFile::exists(entrada));
    f.write(" PULADA, 2026, 55, 1, 700, 701)\r\n");
    f.close();
    EXPECT_EQ(monitor->ProcessaEntradas(), 1);
    // Status 102 and first number 700 show that both pieces were read as one command, since the
    // numbers arrived only with the second piece.
    const IniTexto r = IniTexto::deArquivo(monitor->PastaLocal() + QStringLiteral("SAIInutilizarNFe.txt"));
    EXPECT_EQ(r.valor(QStringLiteral("INUTILIZACAO"), QStringLiteral("CStat")), QStringLiteral("102"));
    EXPECT_EQ(r.valor(QStringLiteral("INUTILIZACAO"), QStringLiteral("NumeroInicial")), QStringLiteral("700"));
    // Closed cut: its writer is done with it, so it is answered for what it holds.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("NFe.CancelarNFe(3526");
    f.close();
    EXPECT_EQ(monitor->ProcessaEntradas(), 1);
    EXPECT_TRUE(IniTexto::deArquivo(monitor->PastaLocal() + QStringLiteral("SAIInutilizarNFe.txt")).texto().startsWith(QStringLiteral("ERRO: Comando NFe.CancelarNFe incompleto")));
}

// One wrong value at a time in an otherwise valid document: the answer must name the section and
// the key, with the value as it was typed, so that the user can find it.
TEST_F(AmbienteMonitor, DocumentoComValorRuimNomeiaSecaoEChave)
{
    criaMonitor();
    const QString doc = ComandoDocumento(Documento{});
    // The rows pair by index with the texts in esperados, so the two lists have to grow together.
    // replace changes all occurrences, and the answer names the first item that has the bad value.
    // With [Produto001] renamed to a suffix that is no number, the document counts as having no
    // items.
    const QList<QPair<QString, QString>> trocas = {
        {"Quantidade=2.0000", "Quantidade=dois"},
        {"NCM=22021000", "NCM=2202"},
        {"CFOP=5102", "CFOP=51"},
        {"[Emitente]\r\nCNPJ=11222333000181", "[Emitente]\r\nCNPJ="},
        {"[Produto001]", "[ProdutoXYZ]"},
    };
    const QStringList esperados = {"ERRO: Valor inválido em [Produto001] Quantidade=dois", "ERRO: Valor inválido em [Produto001] NCM=2202",
                                   "ERRO: Valor inválido em [Produto001] CFOP=51", "ERRO: Valor inválido em [Emitente] CNPJ=",
                                   "ERRO: Documento sem itens"};
    for (int i = 0; i < trocas.size(); ++i) {
        // A fresh copy for each row, otherwise the errors would pile up and the first one would
        // answer for the later rows.
        QString ruim = doc;
        ruim.replace(trocas[i].first, trocas[i].second);
        const Resposta r = envia(QStringLiteral("ent.txt"), ruim);
        EXPECT_TRUE(r.linhas.value(0).startsWith(esperados[i])) << r.linhas.value(0).toStdString();
    }
    // All five were stopped before sending. This also catches a replacement that matched nothing,
    // as the untouched document would have gone to the authority.
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());
}

TEST_F(AmbienteMonitor, MonitorSemCertificadoDizQueNaoEstaConfigurado)
{
    // Built on a folder of its own and handed to envia as the third argument, in place of the
    // fixture's monitor, which this test does not create.
    MonitorFiscal m(QStringLiteral("C:\\MonitorNaoConfigurado\\"));
    const Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(Documento{}), &m);
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Monitor fiscal não configurado"))) << r.texto.toStdString();
    // Its settings file exists from the start, with the XML folder the program reads.
    const IniTexto ini = IniTexto::deArquivo(m.PastaLocal() + QStringLiteral("MonitorFiscal.ini"));
    // PathNFe defaults to a subfolder of the monitor's own folder, written in Windows form even
    // though the file is reached here through PastaLocal.
    EXPECT_EQ(ini.valor(QStringLiteral("Arquivos"), QStringLiteral("PathNFe")), QStringLiteral("C:\\MonitorNaoConfigurado\\NFe"));
}

// City lookup by name. Case, accents and the hyphen do not count: SAO JOAO DEL-REI and its
// lower-case accented spelling without the hyphen give the same code.
TEST_F(AmbienteMonitor, CidadePeloNomeSemAcentosNaQuintaLinha)
{
    criaMonitor();
    const QList<QPair<QString, QString>> casos = {{"SAO JOAO DEL-REI", "3162500"}, {"são joão del rei", "3162500"},
                                                  {"ALTA FLORESTA D'OESTE", "1100015"}, {"SAO PAULO", "3550308"}};
    for (const auto& [cidade, codigo] : casos) {
        const Resposta r = envia(QStringLiteral("entcidade.txt"), QStringLiteral("IBGE.BuscarPorNome(\"%1\")").arg(cidade));
        ASSERT_GE(r.linhas.size(), 5) << r.texto.toStdString();
        // The code is read by position, from the fifth line, seven characters after the first
        // eleven. An extra line above it or a longer key name would break this reading even if the
        // INI content stayed right.
        EXPECT_EQ(r.linhas[4].mid(11, 7), codigo) << cidade.toStdString();
    }
    // Several cities of one name: each its own section; the state narrows it.
    Resposta r = envia(QStringLiteral("entcidade.txt"), QStringLiteral("IBGE.BuscarPorNome(\"BOM JESUS\")"));
    EXPECT_TRUE(r.ini.temSecao(QStringLiteral("Cidade2")));
    r = envia(QStringLiteral("entcidade.txt"), QStringLiteral("IBGE.BuscarPorNome(\"BOM JESUS\",\"RS\")"));
    EXPECT_EQ(r.valor(QStringLiteral("Cidade1"), QStringLiteral("UF")), QStringLiteral("RS"));
    EXPECT_FALSE(r.ini.temSecao(QStringLiteral("Cidade2")));
    r = envia(QStringLiteral("entcidade.txt"), QStringLiteral("IBGE.BuscarPorNome(\"CIDADE QUE NAO EXISTE\")"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Nenhuma cidade encontrada")));
    // An error must stay shorter than five lines, so that a reader going straight to the fifth
    // line finds nothing there to take for a city code.
    EXPECT_LT(r.linhas.size(), 5);
}

// Three sends of document number 123: authorised, then refused as the same key again, then refused
// as the same number under another key. The later ones depend on the first having been authorised.
TEST_F(AmbienteMonitor, NFeAutorizadaRejeitadaEDuplicadaComOutraChave)
{
    criaMonitor();
    Documento doc;
    doc.numero = 123;
    // Issued now, because the folder of the authorised file carries the month of issue and the
    // test works that month out from today's date.
    doc.dhEmi = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // With the single-space framing lines some writers add.
    Resposta r = envia(QStringLiteral("ent.txt"), QStringLiteral(" \r\n") + ComandoDocumento(doc) + QStringLiteral(" \r\n"));
    ASSERT_TRUE(r.existe);
    EXPECT_EQ(r.linhas[0], QStringLiteral("OK: Autorizado o uso da NF-e")) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("NFe123"), QStringLiteral("cStat")), QStringLiteral("100"));
    EXPECT_EQ(r.valor(QStringLiteral("RETORNO"), QStringLiteral("XMotivo")), QStringLiteral("Autorizado o uso da NF-e"));
    // Sections and keys are looked up without regard to case: this reads from NFE123 what is read
    // from NFe123 above.
    const QString chave = r.valor(QStringLiteral("NFE123"), QStringLiteral("chDFe"));
    ASSERT_EQ(chave.size(), 44);
    // In the 44-digit key the number takes digits 26 to 34, here 000000123, the form of issue is
    // digit 35, and the next eight are cNF, here 00004321. The last one is the check digit.
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000000123"));
    EXPECT_EQ(chave.mid(35, 8), QStringLiteral("00004321"));   // the movement id the program wrote as cNF
    const QString arquivo = r.valor(QStringLiteral("NFe_Arq123"), QStringLiteral("Arquivo"));
    EXPECT_EQ(arquivo, r.valor(QStringLiteral("NFE_ARQ123"), QStringLiteral("arquivo")));
    // Filed under PathNFe by CNPJ and month of issue, where the program's invoice search looks.
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(arquivo, QStringLiteral("C:\\MonitorFiscalNF\\NFe\\11222333000181\\NFe\\") + mes + QStringLiteral("\\NFe\\") + chave
                           + QStringLiteral("-nfe.xml"));
    EXPECT_FALSE(arquivo.contains(QStringLiteral("Logs")));
    const QString proc = local(arquivo);
    ASSERT_TRUE(QFile::exists(proc));
    EXPECT_TRUE(le(proc).contains(QStringLiteral("<cStat>100</cStat>")));
    QString saida;
    // The stored file is tested by tools outside the monitor: the schema for its structure and
    // xmlsec1 for the signature over infNFe. A monitor that agreed only with itself would not
    // pass.
    EXPECT_TRUE(SchemaAceita(proc, QStringLiteral("procNFe_v4.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(proc, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    // The last batch sent is kept for the program.
    EXPECT_TRUE(le(monitor->PastaLocal() + QStringLiteral("Logs/1-env-lot.xml")).contains(chave));

    // The same document again: the authority refuses it (rejection above 200, with its text), and it is kept in Logs.
    r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    EXPECT_EQ(r.linhas[0], QStringLiteral("ERRO: Rejeicao: Duplicidade de NF-e"));
    EXPECT_EQ(r.valor(QStringLiteral("NFe123"), QStringLiteral("cStat")), QStringLiteral("204"));
    EXPECT_EQ(r.valor(QStringLiteral("RETORNO"), QStringLiteral("CStat")), QStringLiteral("204"));
    // The refused document goes to Logs, not to the monthly folder, so an XML in the monthly
    // folder is not confused with a refused one.
    EXPECT_EQ(r.valor(QStringLiteral("NFe_Arq123"), QStringLiteral("Arquivo")),
              QStringLiteral("C:\\MonitorFiscalNF\\Logs\\") + chave + QStringLiteral("-nfe.xml"));

    // Same number under another key (another movement): 539, the authorised key between brackets,
    // and that document in Arqs.
    doc.cNF = 9876;
    r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    EXPECT_EQ(r.valor(QStringLiteral("RETORNO"), QStringLiteral("CStat")), QStringLiteral("539"));
    const QString motivo = r.valor(QStringLiteral("RETORNO"), QStringLiteral("XMOTIVO"));
    const int a = motivo.indexOf(QLatin1Char('['));
    // Takes the text between the brackets: with '[' at 10 and ']' at 55 it reads 44 characters
    // from 11. Without brackets the whole text would be compared and the check would fail.
    EXPECT_EQ(motivo.mid(a + 1, motivo.indexOf(QLatin1Char(']')) - a - 1), chave) << motivo.toStdString();
    EXPECT_TRUE(QFile::exists(monitor->PastaLocal() + QStringLiteral("Arqs/") + chave + QStringLiteral("-nfe.xml")));

    // The DANFE of the stored document, as PDF through the printouts.
    r = envia(QStringLiteral("ENT55.txt"), QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(arquivo));
    ASSERT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: "))) << r.texto.toStdString();
    // "OK: " has four characters, so mid(4) is the path of the PDF.
    EXPECT_TRUE(QFile::exists(local(r.linhas[0].mid(4)))) << r.linhas[0].toStdString();
}

TEST_F(AmbienteMonitor, LoteEmProcessamentoDepoisConsultado)
{
    // Sent by receipt (the authority's asynchronous way), which it still has in processing.
    IniTexto ini;
    // EnvioSincrono has to be in the file before criaMonitor. The folder does not exist yet at
    // this point, hence the mkpath before the file is saved.
    ini.define(QStringLiteral("Monitor"), QStringLiteral("EnvioSincrono"), QStringLiteral("0"));
    QDir().mkpath(local(QStringLiteral("C:\\MonitorFiscalNF\\")));
    ini.grava(local(QStringLiteral("C:\\MonitorFiscalNF\\MonitorFiscal.ini")));
    criaMonitor();
    // A figure high enough for the batch to be still in processing whenever the monitor asks for
    // its receipt during the send. The command then has to give up waiting and answer with what it
    // knows.
    servico.defineConsultasEmProcessamento(100);
    Documento doc;
    doc.numero = 77;
    doc.interestadual = true;
    Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    EXPECT_EQ(r.valor(QStringLiteral("RETORNO"), QStringLiteral("XMotivo")), QStringLiteral("Lote em processamento")) << r.texto.toStdString();
    const QString chave = r.valor(QStringLiteral("NFe77"), QStringLiteral("chDFe"));
    // While the outcome is unknown the document stays in Logs, signed and valid but without a
    // protocol. It is therefore checked against the schema of the plain document here and against
    // that of the processed one after the consultation.
    const QString logs = QStringLiteral("C:\\MonitorFiscalNF\\Logs\\") + chave + QStringLiteral("-nfe.xml");
    EXPECT_EQ(r.valor(QStringLiteral("NFe_Arq77"), QStringLiteral("Arquivo")), logs);
    ASSERT_TRUE(QFile::exists(local(logs)));
    QString saida;
    EXPECT_TRUE(SchemaAceita(local(logs), QStringLiteral("nfe_v4.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(local(logs), QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    // The last batch, as the program reloads it through the engine to find the key.
    const QString lote = monitor->PastaLocal() + QStringLiteral("Logs/1-env-lot.xml");
    EXPECT_TRUE(SchemaAceita(lote, QStringLiteral("enviNFe_v4.00.xsd"), &saida)) << saida.toStdString();
    {
        nfe::TFisNFe leitor;
        ASSERT_TRUE(leitor.NotasFiscais.LoadFromFile(lote));
        ASSERT_EQ(leitor.NotasFiscais.Count(), 1);
        // The Id in the XML is the key with the letters NFe in front, so mid(3) leaves the 44
        // digits.
        EXPECT_EQ(leitor.NotasFiscais[0].NFe.infNFe.ID.mid(3), chave);
    }
    // The program reloads the last batch and consults the document kept in Logs (relative path in
    // the fixed-folder mode, "Logs\" before the stored full path).
    r = envia(QStringLiteral("ent.txt"), QStringLiteral(" \r\nNFe.CONSULTARNFE(\"Logs\\%1\")\r\n ").arg(logs));
    EXPECT_EQ(r.valor(QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")), QStringLiteral("Autorizado o uso da NF-e")) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("NFe77"), QStringLiteral("cStat")), QStringLiteral("100"));
    const QString arquivo = r.valor(QStringLiteral("NFe_Arq77"), QStringLiteral("Arquivo"));
    EXPECT_FALSE(arquivo.contains(QStringLiteral("Logs")));
    EXPECT_TRUE(SchemaAceita(local(arquivo), QStringLiteral("procNFe_v4.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(local(arquivo), QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    // Once found authorised, the document is filed with its protocol outside Logs and the pending
    // copy is removed. If it stayed, it would still look like one waiting for an answer.
    EXPECT_FALSE(QFile::exists(local(logs)));

    // A key the authority does not know.
    const QString outra = chaveComNumero(chave, 999);
    // No file of this name exists: the key has to be taken from the name itself, and it reaches
    // the authority because chaveComNumero gave it a valid check digit.
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.CONSULTARNFE(\"%1-nfe.xml\")").arg(outra));
    EXPECT_EQ(r.valor(QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")), QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
}

// The life of one authorised document: correction letter, print of the event, cancellation, a
// second cancellation and a consultation. Number voiding follows, which does not depend on that
// document. The correction comes before the cancellation because both events act on the same key.
TEST_F(AmbienteMonitor, CancelamentoCartaDeCorrecaoEInutilizacao)
{
    criaMonitor();
    Documento doc;
    doc.numero = 500;
    Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    const QString chave = r.valor(QStringLiteral("NFe500"), QStringLiteral("chDFe"));
    ASSERT_EQ(r.valor(QStringLiteral("NFe500"), QStringLiteral("cStat")), QStringLiteral("100"));
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    // Events go into a folder beside the month's documents, with one subfolder for each kind of
    // event.
    const QString eventos = QStringLiteral("C:\\MonitorFiscalNF\\NFe\\11222333000181\\NFe\\") + mes + QStringLiteral("\\Evento\\");

    // Correction letter as the program writes it: quoted document, text in capitals.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("NFE.CARTADECORRECAO(\"[CCE]\r\nidLote=1\r\n[EVENTO001]\r\nchNFe=%1\r\ncOrgao=35\r\n"
                                                          "CNPJ=11222333000181\r\ndhEvento=%2\r\nnSeqEvento=1\r\n"
                                                          "xCorrecao=TROCA DE CFOP, ENDERECO DE ENTREGA CORRIGIDO\"")
                                              .arg(chave, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    EXPECT_EQ(r.valor(QStringLiteral("EVENTO001"), QStringLiteral("cStat")), QStringLiteral("135")) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("EVENTO001"), QStringLiteral("nSeqEvento")), QStringLiteral("1"));
    EXPECT_EQ(r.valor(QStringLiteral("EVENTO001"), QStringLiteral("chNFe")), chave);
    // The file name is the event code, the key and the sequence in two digits: nSeqEvento=1 ends
    // the name in 01.
    const QString cce = eventos + QStringLiteral("CCe\\110110") + chave + QStringLiteral("01-procEventoNFe.xml");
    EXPECT_EQ(r.valor(QStringLiteral("EVENTO001"), QStringLiteral("Arquivo")), cce);
    QString saida;
    EXPECT_TRUE(SchemaAceita(local(cce), QStringLiteral("procCCeNFe_v1.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(local(cce), QStringLiteral("infEvento"), &saida)) << saida.toStdString();
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirEvento(%1)").arg(cce));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: "))) << r.texto.toStdString();

    // Cancellation: key, then a justification holding a comma (kept whole).
    r = envia(QStringLiteral("ent.txt"), QStringLiteral(" \r\nNFe.CancelarNFe(%1,CLIENTE DESISTIU, PEDIDO REFEITO)\r\n ").arg(chave));
    EXPECT_EQ(r.valor(QStringLiteral("CANCELAMENTO"), QStringLiteral("XMotivo")), QStringLiteral("Evento registrado e vinculado a NF-e"))
        << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("CANCELAMENTO"), QStringLiteral("ChNFe")), chave);
    // The path the program composes for the cancellation event.
    const QString canc = eventos + QStringLiteral("Cancelamento\\110111") + chave + QStringLiteral("01-procEventoNFe.xml");
    ASSERT_TRUE(QFile::exists(local(canc)));
    EXPECT_TRUE(le(local(canc)).contains(QStringLiteral("CLIENTE DESISTIU, PEDIDO REFEITO")));
    EXPECT_TRUE(SchemaAceita(local(canc), QStringLiteral("procEventoCancNFe_v1.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(local(canc), QStringLiteral("infEvento"), &saida)) << saida.toStdString();
    // Again: already cancelled.
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.CancelarNFe(%1,CLIENTE DESISTIU DA COMPRA)").arg(chave));
    EXPECT_EQ(r.valor(QStringLiteral("CANCELAMENTO"), QStringLiteral("XMotivo")), QStringLiteral("Rejeicao: Duplicidade de Evento"));
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.CONSULTARNFE(\"%1\")").arg(chave));
    EXPECT_EQ(r.valor(QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")), QStringLiteral("Cancelamento de NF-e homologado"));
    // A justification too short is refused before anything is sent.
    const int antes = servico.mensagensRecebidas().size();
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.CancelarNFe(%1,ERRO)").arg(chave));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: NFe.CancelarNFe: a justificativa")));
    EXPECT_EQ(servico.mensagensRecebidas().size(), antes);

    // Number voiding: blank after the parenthesis, ", " between values, as typed.
    const QString inut = QStringLiteral("NFE.InutilizarNFe( 11222333000181, NUMERACAO PULADA POR FALHA, 2026, 55, 1, 600, 605)");
    r = envia(QStringLiteral("ENTInutilizarNFe.txt"), inut);
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("OK: Inutilizacao de numero homologado")) << r.texto.toStdString();
    const QString arqInut = r.valor(QStringLiteral("INUTILIZACAO"), QStringLiteral("Arquivo"));
    EXPECT_TRUE(SchemaAceita(local(arqInut), QStringLiteral("procInutNFe_v4.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(local(arqInut), QStringLiteral("infInut"), &saida)) << saida.toStdString();
    r = envia(QStringLiteral("ENTInutilizarNFe.txt"), inut);
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Rejeicao: Ja existe pedido de Inutilizacao"))) << r.texto.toStdString();
    // A CNPJ that is no CNPJ never reaches the authority, and no earlier status answers for it.
    r = envia(QStringLiteral("ENTInutilizarNFe.txt"), QStringLiteral("NFE.InutilizarNFe( 11222333000180, NUMERACAO PULADA POR FALHA, 2026, 55, 1, 610, 611)"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: CNPJ: 11222333000180, inválido"))) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("INUTILIZACAO"), QStringLiteral("CStat")), QStringLiteral("0"));
    // Cancelling a key the authority does not know answers in the cancellation's section.
    const QString outra = chaveComNumero(chave, 999);
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.CancelarNFe(%1,CLIENTE DESISTIU DA COMPRA)").arg(outra));
    EXPECT_TRUE(r.valor(QStringLiteral("CANCELAMENTO"), QStringLiteral("XMotivo")).startsWith(QStringLiteral("Rejeicao"))) << r.texto.toStdString();
}

// The consumer document through its ways of being issued: sent at once, printed, created offline
// and sent later, and finally met by an authority that is down. Numbers 31, 32 and 33 keep the
// sections of the answers apart.
TEST_F(AmbienteMonitor, NFCeComQRCodeEOffLineReenviada)
{
    criaMonitor();
    Documento doc;
    doc.modelo = 65;
    doc.numero = 31;
    doc.itens = 3;
    Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    EXPECT_EQ(r.valor(QStringLiteral("NFe31"), QStringLiteral("cStat")), QStringLiteral("100")) << r.texto.toStdString();
    const QString arquivo = r.valor(QStringLiteral("NFe_Arq31"), QStringLiteral("Arquivo"));
    // For model 65 the first line carries the path of the file, whereas for model 55 it carries
    // the authority's text. The reader of the sale's answer relies on this difference.
    EXPECT_EQ(r.linhas[0], QStringLiteral("OK: ") + arquivo);
    EXPECT_NE(r.valor(QStringLiteral("Envio"), QStringLiteral("CStat")), QStringLiteral("0"));   // "0" would mean: go offline
    const QString xml = le(local(arquivo));
    // The QR text may stand in a CDATA section or directly in the element; both are accepted.
    EXPECT_TRUE(xml.contains(QStringLiteral("<qrCode><![CDATA[")) || xml.contains(QStringLiteral("<qrCode>"))) << xml.left(400).toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("|2|2|1|")));
    QString saida;
    EXPECT_TRUE(SchemaAceita(local(arquivo), QStringLiteral("procNFe_v4.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(local(arquivo), QStringLiteral("infNFe"), &saida)) << saida.toStdString();

    // The DANFC-e of the sale, as the program asks for it after the answer.
    r = envia(QStringLiteral("entImprimeNFC-e.txt"), QStringLiteral(" \r\nNFe.ImprimirDanfe(\"%1\")\r\n ").arg(arquivo));
    ASSERT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: "))) << r.texto.toStdString();
    // A PDF begins with %PDF. The rest of the file is binary and does not survive the UTF-8
    // conversion in le, so only this beginning is compared.
    EXPECT_TRUE(le(local(r.linhas[0].mid(4))).startsWith(QStringLiteral("%PDF")));

    // Offline: the form of issue switched to 9, the document created and kept in Logs.
    r = envia(QStringLiteral("ENTSetFormaEmissao.txt"), QStringLiteral("NFe.SetFormaEmissao(9)"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK")));
    doc.numero = 32;
    doc.offline = true;
    r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    ASSERT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\"))) << r.texto.toStdString();
    // The program reads the key at column 29 of the status line and the path from column 5.
    const QString chave = r.linhas[0].mid(28, 44);
    EXPECT_EQ(chave.mid(34, 1), QStringLiteral("9"));
    EXPECT_EQ(r.linhas[0].mid(4), QStringLiteral("C:\\MonitorFiscalNF\\Logs\\") + chave + QStringLiteral("-nfe.xml"));
    EXPECT_EQ(r.linhas[1], QStringLiteral("Arquivo=") + r.linhas[0].mid(4));
    EXPECT_TRUE(servico.mensagensRecebidas().size() == 1);   // nothing sent offline
    // The answer is not assigned to r on purpose: r still holds the offline answer, whose path the
    // next command needs.
    envia(QStringLiteral("ENTSetFormaEmissao.txt"), QStringLiteral("NFe.SetFormaEmissao(1)"));

    // Re-sent later by the pending panel.
    r = envia(QStringLiteral("entProvisorioEnvioNFceOffLine.txt"), QStringLiteral("NFe.EnviarNFe(%1, 1,1,1,1)").arg(r.linhas[0].mid(4)));
    EXPECT_EQ(r.valor(QStringLiteral("NFe32"), QStringLiteral("CStat")), QStringLiteral("100")) << r.texto.toStdString();
    const QString autorizado = r.valor(QStringLiteral("NFe_Arq32"), QStringLiteral("Arquivo"));
    EXPECT_FALSE(autorizado.contains(QStringLiteral("Logs")));
    // The document keeps form of issue 9 although the monitor is back at 1. It is part of the
    // signed key and content, so the later send must not rewrite it.
    EXPECT_TRUE(le(local(autorizado)).contains(QStringLiteral("<tpEmis>9</tpEmis>")));
    EXPECT_TRUE(SchemaAceita(local(autorizado), QStringLiteral("procNFe_v4.00.xsd"), &saida)) << saida.toStdString();
    EXPECT_TRUE(Xmlsec1Aceita(local(autorizado), QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();

    // The authority out of service: "Envio" CStat 0 (the sale form offers the offline issue) and
    // the document kept in Logs.
    servico.defineFalha(ServicoSefaz::Falha::Http500);
    doc.numero = 33;
    doc.offline = false;
    r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: "))) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("Envio"), QStringLiteral("CStat")), QStringLiteral("0"));
    // With no answer from the authority, the text of the previous success must not appear here.
    EXPECT_NE(r.valor(QStringLiteral("RETORNO"), QStringLiteral("XMotivo")), QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_TRUE(r.valor(QStringLiteral("NFe_Arq33"), QStringLiteral("Arquivo")).startsWith(QStringLiteral("C:\\MonitorFiscalNF\\Logs\\")));
}

// A created document corrected by hand before NFe.EnviarNFe: its old signature no longer covers
// it, so it is signed again (and an NFC-e gets back the QR supplement it lost); a document the
// monitor's certificate cannot sign is refused before anything is sent.
TEST_F(AmbienteMonitor, EnviarNFeAssinaDeNovoODocumentoAlteradoDepoisDeAssinado)
{
    criaMonitor();
    // Creates a document without sending it, by putting NFe.CriarNFe in place of the command that
    // also sends, and returns the path of the signed XML. cNF follows the number, so 61 gives
    // 5061. The check inside is an EXPECT because an ASSERT cannot leave a function that returns a
    // value.
    auto criado = [&](int modelo, int numero) {
        Documento doc;
        doc.modelo = modelo;
        doc.numero = numero;
        doc.cNF = 5000 + numero;
        const Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc).replace(QStringLiteral("NFe.CriarEnviarNFe("), QStringLiteral("NFe.CriarNFe(")));
        EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: "))) << r.texto.toStdString();
        return r.linhas.value(0).mid(4);
    };
    // mexe takes the XML as stored and returns it edited. marca has to be found again in the
    // authorised file, which shows that the edit was sent and not an earlier copy.
    struct Caso {
        const char* nome;
        int modelo;
        std::function<QString(QString)> mexe;
        const char* marca;   // the correction, found in the authorised document
    };
    const Caso casos[] = {
        {"NF-e com o endereço do destinatário corrigido", 55,
         [](QString x) { return x.replace(QStringLiteral("<xLgr>PRACA DA SE"), QStringLiteral("<xLgr>PRACA DA SE LADO PAR")); },
         "PRACA DA SE LADO PAR"},
        {"NFC-e sem o grupo do QR Code", 65,
         [](QString x) {
             // Cuts from the opening tag to the end of the closing one, whose text has 13
             // characters: with the tags at 100 and 300 it removes 213 characters from 100. The
             // group lies outside infNFe, the element that is signed, so here it is the QR group
             // that has to be put back.
             const qsizetype i = x.indexOf(QLatin1String("<infNFeSupl>"));
             return x.remove(i, x.indexOf(QLatin1String("</infNFeSupl>")) + 13 - i);
         },
         "<tpEmis>1</tpEmis>"},
        {"NFC-e com a informação complementar corrigida", 65,
         [](QString x) { return x.replace(QStringLiteral("<infCpl>"), QStringLiteral("<infCpl>PEDIDO 77 ")); }, "<infCpl>PEDIDO 77 "},
    };
    int numero = 60;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The number is raised before use, so the three cases are 61, 62 and 63, and the sections
        // read below follow it.
        const QString arquivo = criado(c.modelo, ++numero);
        const QString antes = le(local(arquivo));
        const QString depois = c.mexe(antes);
        // An edit that matched nothing would leave the signature valid and the case would prove
        // nothing, so it stops here.
        ASSERT_NE(antes, depois);
        escreve(local(arquivo), depois.toUtf8());
        QString saida;
        const Resposta r = envia(QStringLiteral("entProvisorioEnvioNFceOffLine.txt"), QStringLiteral("NFe.EnviarNFe(%1, 1,1,1,1)").arg(arquivo));
        EXPECT_EQ(r.valor(QStringLiteral("NFe%1").arg(numero), QStringLiteral("CStat")), QStringLiteral("100")) << r.texto.toStdString();
        const QString autorizado = local(r.valor(QStringLiteral("NFe_Arq%1").arg(numero), QStringLiteral("Arquivo")));
        EXPECT_TRUE(Xmlsec1Aceita(autorizado, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
        EXPECT_TRUE(SchemaAceita(autorizado, QStringLiteral("procNFe_v4.00.xsd"), &saida)) << saida.toStdString();
        const QString xml = le(autorizado);
        EXPECT_TRUE(xml.contains(QLatin1String(c.marca)));
        // Exactly one QR code for model 65, so it was neither left out nor added a second time to
        // a document that still had it. Model 55 has none.
        EXPECT_EQ(xml.count(QLatin1String("<qrCode>")), c.modelo == 65 ? 1 : 0);
    }
    EXPECT_TRUE(servico.rejeicoes().isEmpty()) << servico.rejeicoes().join(QLatin1Char('\n')).toStdString();

    // Another company's document: no signature of ours can cover it, and nothing is sent.
    const QString arquivo = criado(55, 70);
    // Puts another valid CNPJ wherever the issuer's stands. This breaks the signature, and signing
    // again is impossible because the test certificate belongs to the first CNPJ.
    escreve(local(arquivo), le(local(arquivo)).replace(QStringLiteral("<CNPJ>11222333000181</CNPJ>"), QStringLiteral("<CNPJ>11444777000161</CNPJ>")).toUtf8());
    const int enviadas = servico.mensagensRecebidas().size();
    const Resposta r = envia(QStringLiteral("entProvisorioEnvioNFceOffLine.txt"), QStringLiteral("NFe.EnviarNFe(%1, 1,1,1,1)").arg(arquivo));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: A assinatura da NF-e 70 não confere ("))) << r.texto.toStdString();
    // The first line gives both reasons: the signature does not match, and why it could not be
    // made again. The detail between the parentheses is left unchecked.
    EXPECT_TRUE(r.linhas.value(0).endsWith(QStringLiteral("e não foi possível assiná-la de novo: O CNPJ do Documento é diferente do CNPJ do Certificado Digital")))
        << r.texto.toStdString();
    EXPECT_EQ(servico.mensagensRecebidas().size(), enviadas);
}

// A document kept in Logs and found authorised by a consultation is answered as authorised, with
// no [Envio] section: nothing was sent by that command (an earlier send's answer is not repeated).
TEST_F(AmbienteMonitor, ConsultaDeDocumentoAutorizadoNaoRepeteOEnvioAnterior)
{
    criaMonitor();
    Documento doc;
    doc.numero = 81;
    doc.cNF = 8081;
    Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc).replace(QStringLiteral("NFe.CriarEnviarNFe("), QStringLiteral("NFe.CriarNFe(")));
    const QString logs = r.linhas.value(0).mid(4);
    // The bytes are kept before the send, because an authorised document leaves Logs. They are
    // needed below to put the pending copy back exactly as it was, signature included.
    const QByteArray guardado = bytesDe(local(logs));
    ASSERT_FALSE(guardado.isEmpty()) << r.texto.toStdString();
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.EnviarNFe(%1, 1,1,1,1)").arg(logs));
    ASSERT_EQ(r.valor(QStringLiteral("NFe81"), QStringLiteral("CStat")), QStringLiteral("100")) << r.texto.toStdString();
    // The real send did fill the Envio section, by its receipt or by its status. Without this the
    // check that it is absent at the end could pass for the wrong reason.
    ASSERT_FALSE(r.valor(QStringLiteral("Envio"), QStringLiteral("NRec")).isEmpty() && r.valor(QStringLiteral("Envio"), QStringLiteral("CStat")).isEmpty());
    // As if the answer had been lost: the document is back in Logs, the program asks about it.
    escreve(local(logs), guardado);
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.ConsultarNFe(%1)").arg(logs));
    EXPECT_EQ(r.valor(QStringLiteral("CONSULTA"), QStringLiteral("CStat")), QStringLiteral("100")) << r.texto.toStdString();
    EXPECT_EQ(r.valor(QStringLiteral("NFe81"), QStringLiteral("cStat")), QStringLiteral("100")) << r.texto.toStdString();
    EXPECT_FALSE(r.texto.contains(QLatin1String("[Envio]"))) << r.texto.toStdString();
}

// Two monitors in one process, each on the folder of its user, with a command waiting in both. The
// answers and files must not mix.
TEST_F(AmbienteMonitor, DuasPastasDeUsuarioServidasAoMesmoTempo)
{
    // The installer's file: one folder per Windows user.
    QFile usuarios(Caminhos::pastaTemp() + QStringLiteral("/USUARIOMONITOR.ini"));
    ASSERT_TRUE(usuarios.open(QIODevice::WriteOnly));
    usuarios.write("[Usuarios]\r\ncaixa1=D:\\Monitores\\Caixa1\\\r\ncaixa2=D:\\Monitores\\Caixa2\\\r\n");
    usuarios.close();
    const QString p1 = MonitorFiscal::PastaDoUsuario(QStringLiteral("caixa1"));
    // The user is found whatever the case of the name: the file has caixa2 and CAIXA2 is asked
    // for. The file has to be written before this call.
    const QString p2 = MonitorFiscal::PastaDoUsuario(QStringLiteral("CAIXA2"));
    ASSERT_EQ(p2, QStringLiteral("D:\\Monitores\\Caixa2\\"));
    // The engine of each folder is configured before its monitor is built below, so that both
    // start able to sign and send.
    configuraMotor(local(p1), servico, raiz.path());
    configuraMotor(local(p2), servico, raiz.path());
    MonitorFiscal m1(p1), m2(p2);
    // A poll far longer than the wait below: answers within it were noticed from the folder.
    m1.Inicia(120000);
    m2.Inicia(120000);
    Documento a, b;
    a.numero = 901;
    b.numero = 902;
    b.cNF = 902;
    // The text is written in full under a .tmp name and then renamed, so the folder never shows a
    // half-written entry. rename does not replace an existing file, which is enough here as the
    // entry names are still free.
    auto grava = [](const QString& arquivo, const QString& texto) {
        // As the program delivers: the scratch file copied onto the entry file in one step.
        QFile f(arquivo + QStringLiteral(".tmp"));
        f.open(QIODevice::WriteOnly);
        f.write(Codificacao::paraWindows1252(texto));
        f.close();
        QFile::rename(arquivo + QStringLiteral(".tmp"), arquivo);
    };
    grava(m1.PastaLocal() + QStringLiteral("ent.txt"), ComandoDocumento(a));
    grava(m2.PastaLocal() + QStringLiteral("ent.txt"), ComandoDocumento(b));
    QElapsedTimer t;
    t.start();
    // The monitors live in this thread, so folder notifications reach them only while events are
    // processed. The loop runs in slices of up to 50 ms until both answers exist or 60 seconds
    // have gone by.
    while (t.elapsed() < 60000 && !(QFile::exists(m1.PastaLocal() + QStringLiteral("sai.txt")) && QFile::exists(m2.PastaLocal() + QStringLiteral("sai.txt"))))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const IniTexto r1 = IniTexto::deArquivo(m1.PastaLocal() + QStringLiteral("sai.txt"));
    const IniTexto r2 = IniTexto::deArquivo(m2.PastaLocal() + QStringLiteral("sai.txt"));
    EXPECT_EQ(r1.valor(QStringLiteral("NFe901"), QStringLiteral("cStat")), QStringLiteral("100"));
    EXPECT_EQ(r2.valor(QStringLiteral("NFe902"), QStringLiteral("cStat")), QStringLiteral("100"));
    // The document of one user must leave no section in the other's answer.
    EXPECT_FALSE(r1.temSecao(QStringLiteral("NFe902")));
    EXPECT_FALSE(r2.temSecao(QStringLiteral("NFe901")));
    EXPECT_TRUE(r1.valor(QStringLiteral("NFe_Arq901"), QStringLiteral("Arquivo")).startsWith(QStringLiteral("D:\\Monitores\\Caixa1\\NFe\\")));
    EXPECT_TRUE(r2.valor(QStringLiteral("NFe_Arq902"), QStringLiteral("Arquivo")).startsWith(QStringLiteral("D:\\Monitores\\Caixa2\\NFe\\")));
    EXPECT_LT(t.elapsed(), 60000);   // notified, not found by the poll
}

// Sends an authorised document by e-mail through a local server that asks for TLS and a login,
// then looks at what the server received: login, recipient, subject and attachments.
TEST_F(AmbienteMonitor, EmailComXmlEDanfePorSmtpComTls)
{
    ServidorSmtp smtp;
    IniTexto ini;
    const QString e = QStringLiteral("Email");
    ini.define(e, QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    // The port is asked of the running test server, so it has to be created before the settings
    // are written.
    ini.define(e, QStringLiteral("Porta"), QString::number(smtp.porta()));
    ini.define(e, QStringLiteral("Usuario"), QStringLiteral("loja@balcora.com.br"));
    ini.define(e, QStringLiteral("Senha"), QStringLiteral("senha-do-email"));
    ini.define(e, QStringLiteral("Remetente"), QStringLiteral("loja@balcora.com.br"));
    ini.define(e, QStringLiteral("Seguranca"), QStringLiteral("STARTTLS"));
    // Points the monitor at the test authority's certificates. Without it the server's certificate
    // has no known root and the send fails, as the next test shows.
    ini.define(e, QStringLiteral("PastaCertificadosCA"), PkiTeste::instancia().pastaCA);
    const QString arqIni = local(QStringLiteral("C:\\MonitorFiscalNF\\MonitorFiscal.ini"));
    QDir().mkpath(QFileInfo(arqIni).path());
    ini.grava(arqIni);
    criaMonitor();
    // The password typed in clear is kept only encrypted.
    EXPECT_FALSE(le(arqIni).contains(QStringLiteral("senha-do-email")));
    EXPECT_TRUE(IniTexto::deArquivo(arqIni).valor(e, QStringLiteral("Senha")).startsWith(QStringLiteral("enc1:")));

    Documento doc;
    doc.numero = 71;
    Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    const QString arquivo = r.valor(QStringLiteral("NFe_Arq71"), QStringLiteral("Arquivo"));
    ASSERT_EQ(r.valor(QStringLiteral("NFe71"), QStringLiteral("cStat")), QStringLiteral("100"));
    r = envia(QStringLiteral("ENTEMAIL.txt"), QStringLiteral("NFe.EnviarEmail(\"COMPRAS@CLIENTE.COM.BR\",\"%1\",1,\"Envio de NFe\")").arg(arquivo));
    EXPECT_EQ(r.linhas.value(0), QStringLiteral("OK: Email enviado para COMPRAS@CLIENTE.COM.BR")) << r.texto.toStdString();
    ASSERT_EQ(smtp.mensagens().size(), 1);
    const ServidorSmtp::Mensagem m = smtp.mensagens().first();
    EXPECT_TRUE(m.cifrada);
    EXPECT_EQ(m.usuario, QStringLiteral("loja@balcora.com.br"));
    // The server gets the password as it was typed, so the encrypted form in the file can be
    // turned back by the monitor.
    EXPECT_EQ(m.senha, QStringLiteral("senha-do-email"));
    EXPECT_EQ(m.para, QStringList{QStringLiteral("<COMPRAS@CLIENTE.COM.BR>")});
    EXPECT_TRUE(m.dados.contains("Subject: Envio de NFe"));
    EXPECT_TRUE(m.dados.contains("-nfe.xml\"")) << m.dados.left(600).toStdString();
    EXPECT_TRUE(m.dados.contains("application/pdf"));

    // An address that could inject headers or commands is refused; nothing is sent.
    r = envia(QStringLiteral("ENTEMAIL.txt"), QStringLiteral("NFe.EnviarEmail(\"a@b.com>\r\nRCPT TO:<x@y.com\",\"%1\",1,\"x\")").arg(arquivo));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: "))) << r.texto.toStdString();
    EXPECT_EQ(smtp.mensagens().size(), 1);
}

// The same send without PastaCertificadosCA in the settings. It has to stop at the server's
// certificate, before the message and its attachments leave.
TEST_F(AmbienteMonitor, EmailRecusaServidorSemCertificadoConfiavel)
{
    ServidorSmtp smtp;
    IniTexto ini;
    ini.define(QStringLiteral("Email"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    ini.define(QStringLiteral("Email"), QStringLiteral("Porta"), QString::number(smtp.porta()));
    ini.define(QStringLiteral("Email"), QStringLiteral("Remetente"), QStringLiteral("loja@balcora.com.br"));
    const QString arqIni = local(QStringLiteral("C:\\MonitorFiscalNF\\MonitorFiscal.ini"));
    QDir().mkpath(QFileInfo(arqIni).path());
    ini.grava(arqIni);
    criaMonitor();
    Documento doc;
    doc.numero = 72;
    Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    const QString arquivo = r.valor(QStringLiteral("NFe_Arq72"), QStringLiteral("Arquivo"));
    // The test CA is not among the system's roots: the server is not trusted, nothing is sent.
    r = envia(QStringLiteral("ENTEMAIL.txt"), QStringLiteral("NFe.EnviarEmail(\"compras@cliente.com.br\",\"%1\",1,\"Envio de NFe\")").arg(arquivo));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Falha no envio do e-mail"))) << r.texto.toStdString();
    EXPECT_TRUE(smtp.mensagens().isEmpty());
}

namespace {

// Replaces `de` (which must be there) in the document.
QString com(QString doc, const QString& de, const QString& para)
{
    // Without this check a fragment that no longer matches would turn a variant into the base
    // document, which is valid and would hide the mistake. replace changes all occurrences, so a
    // new CFOP reaches all items that had the old one.
    EXPECT_TRUE(doc.contains(de)) << de.toStdString();
    return doc.replace(de, para);
}

} // namespace

// Runs the base document through variants that touch other branches of the conversion to XML: tax
// regime, import, foreign buyer, return, transport with instalments, and entry note. They are only
// created, never sent.
TEST_F(AmbienteMonitor, VariantesDoDocumentoGeramXmlValido)
{
    criaMonitor();
    Documento base;
    base.offline = false;
    const QString nfe = com(ComandoDocumento(base), QStringLiteral("NFe.CriarEnviarNFe("), QStringLiteral("NFe.CriarNFe("));
    // The first item's ICMS section exactly as ComandoDocumento writes it, since com needs a
    // literal match. Its figures agree: 18% of 22.00 is 3.96.
    const QString item1 = QStringLiteral("[ICMS001]\r\nOrig=0\r\nCST=00\r\nmodBC=3\r\nvBC=22.0000\r\npICMS=18.0000\r\nvICMS=3.9600");
    // trocas are applied in order, each to the result of the one before. noXml lists fragments
    // that must be in the XML, in any order.
    struct Caso {
        const char* nome;
        QList<QPair<QString, QString>> trocas;
        QStringList noXml;
    };
    // Some rows check a conversion and not just a copy: nCOO=4567 becomes 004567, pDevol=100
    // becomes 100.00, and CSOSN=900 given beside CST=90 comes out as CSOSN. Rows that split an
    // amount keep its total: two instalments and two payments of 23.00 for 46.00. Empty keys such
    // as vIPIDevol= must be accepted too.
    const QList<Caso> casos = {
        {"Simples Nacional com CSOSN repetido",
         {{"CRT=3", "CRT=1"}, {item1, "[ICMS001]\r\nCSOSN=102\r\nOrig=0\r\nCSOSN=102"},
          {"[ICMS002]\r\nOrig=0\r\nCST=00", "[ICMS002]\r\nCSOSN=900\r\nCST=90\r\nOrig=0"}},
         {"<CRT>1</CRT>", "<CSOSN>102</CSOSN>", "<CSOSN>900</CSOSN>"}},
        {"Importacao com declaracao e adicao",
         {{"[Produto001]\r\nCFOP=5102", "[Produto001]\r\nCFOP=3102"},
          {"[ICMS001]", "[impostoDevol001]\r\nnDi=2412345678\r\ndDi=20/04/2024\r\nxLocDesemb=PORTO DE SANTOS\r\nUFDesemb=SP\r\n"
                        "dDesemb=25/04/2024\r\ntpViaTransp=1\r\nvAFRMM=25.00\r\ntpIntermedio=1\r\nCNPJ=11222333000181\r\nUFTerceiro=\r\n"
                        "cExportador=0\r\n[LADI001001001]\r\nnAdicao=1\r\nnSeqAdi=1\r\ncFabricante=0\r\nnDraw=001\r\n[ICMS001]"},
          {"[PIS001]\r\nCST=04", "[IPI001]\r\ncEnq=999\r\nCST=99\r\nvBC= 11.0000\r\npIPI=0.0000\r\nvIPI=0.0000\r\n[II001]\r\nvBC=0.0000\r\n"
                                 "vDespAdu=0.0000\r\nvII=0.0000\r\nvIOF=0.0000\r\n[PIS001]\r\nCST=99\r\nvBC=0.0000\r\npPIS=0.0000\r\n"
                                 "qBCProd=0.0000\r\nvAliqProd=0.0000\r\nvPIS=0.0000"}},
         {"<nDI>2412345678</nDI>", "<nAdicao>1</nAdicao>", "<II>", "<CST>99</CST>"}},
        {"Destinatario estrangeiro",
         {{"idDest=1", "idDest=3"},
          {"[Destinatario]\r\nCNPJ=11444777000161\r\nIE=\r\nindIEDest=9\r\nNomeRazao=CLIENTE DE SAO PAULO LTDA",
           "[Destinatario]\r\nidEstrangeiro=\r\nindIEDest=9\r\nNomeRazao=FOREIGN BUYER CO"},
          {"Cidade=SAO PAULO\r\nUF=SP\r\nIM=\r\nPaisCod=1058\r\nPais=Brasil", "Cidade=XANGAI\r\nUF=EX\r\nPaisCod=1600\r\nPais=CHINA, REPUBLICA POPULAR"},
          {"CFOP=5102", "CFOP=7102"}},
         {"<idEstrangeiro", "<UF>EX</UF>", "<cPais>1600</cPais>", "<xPais>CHINA, REPUBLICA POPULAR</xPais>", "<idDest>3</idDest>"}},
        {"Devolucao com IPI devolvido e referencia",
         {{"Finalidade=1", "Finalidade=4"},
          {"[Emitente]", "[NFRef001]\r\nTipo=NFe\r\nrefNFe=35240511222333000181550010000001011234567890\r\n[NFRef0010]\r\nTipo=ECF\r\nModECF=2D\r\nnECF=1\r\nnCOO=4567\r\n[Emitente]"},
          {"[ICMS001]", "[impostoDevol001]\r\npDevol=100\r\nvIPIDevol=\r\n[ICMS001]"}},
         {"<finNFe>4</finNFe>", "<refNFe>35240511222333000181550010000001011234567890</refNFe>", "<nCOO>004567</nCOO>", "<pDevol>100.00</pDevol>"}},
        {"Transporte, fatura, duplicatas e pagamentos divididos",
         {{"[Transportador]\r\nmodFrete=9",
           "[Transportador]\r\nmodFrete=0\r\nCNPJCPF=11444777000161\r\nxNome=TRANSPORTES RAPIDOS\r\nIE=ISENTO\r\nxEnder=RODOVIA DUTRA KM 200 CENTRO\r\n"
           "xMun=GUARULHOS\r\nUF=SP\r\nvServ=0.0000\r\nvBCRet=0.0000\r\nCFOP=\r\ncMunFG=\r\nPlaca=\r\nUFPlaca=\r\nRNTC=\r\n"
           "[Volume001]\r\nqvol=3\r\nesp=CAIXA\r\nMarca=UTIL\r\nnVol=1\r\npesoB=32.125\r\npesoL=30.5\r\n"
           "[Fatura]\r\nnFat=1534\r\nvOrig=46.0000\r\nvDesc=0.00\r\nvLiq=46.0000\r\n[Duplicata001]\r\nnDup=001\r\ndVenc=10/06/2030\r\nvDup=23.0000\r\n"
           "[Duplicata002]\r\nnDup=002\r\ndVenc=10/07/2030\r\nvDup=23.0000"},
          {"[PAG001]\r\ntpag=01\r\nvPag=46.0000\r\nCNPJ=\r\ntBand=\r\ncAut=",
           "[PAG001]\r\ntpag=01\r\nvPag=23.0000\r\nCNPJ=\r\ntBand=\r\ncAut=\r\n[PAG002]\r\ntpag=04\r\nvPag=23.0000\r\ntpIntegra=2\r\ntBand=01\r\ncAut=067522"},
          {"[DadosAdicionais]", "[Compra]\r\nxNEmp=EMPENHO 55\r\nxCont=CONTRATO 9\r\n[DadosAdicionais]"}},
         {"<xNome>TRANSPORTES RAPIDOS</xNome>", "<qVol>3</qVol>", "<nDup>002</nDup>", "<tPag>04</tPag>", "<tpIntegra>2</tpIntegra>", "<xNEmp>EMPENHO 55</xNEmp>"}},
        {"Nota de entrada sem pagamento e partilha do ICMS",
         {{"Tipo=1", "Tipo=0"}, {"tpag=01\r\nvPag=46.0000", "tpag=90\r\nvPag="},
          {"[PIS001]", "[ICMSUFDest001]\r\nvBCUFDest=0.0000\r\npFCPUFDest=18.00\r\npICMSUFDest=0.0000\r\npICMSInter=4.00\r\npICMSInterPart=100\r\n"
                       "vFCPUFDest=0.0000\r\nvICMSUFDest=0.0000\r\nvICMSUFRemet=0.0000\r\n[PIS001]"}},
         {"<tpNF>0</tpNF>", "<tPag>90</tPag>", "<pICMSInter>4.00</pICMSInter>"}},
    };
    for (const Caso& c : casos) {
        // Starts again from the base document, so no variant carries over into the next.
        QString doc = nfe;
        for (const auto& [de, para] : c.trocas)
            doc = com(doc, de, para);
        const Resposta r = envia(QStringLiteral("ent.txt"), doc);
        // An OK with a path in Logs means that the document was created and stored there; a
        // refusal would show its reason in this line, next to the name of the case.
        EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\"))) << c.nome << ": " << r.linhas.value(0).toStdString();
        const QString xml = le(local(r.linhas.value(0).mid(4)));
        for (const QString& trecho : c.noXml)
            EXPECT_TRUE(xml.contains(trecho)) << c.nome << ": " << trecho.toStdString();
    }
    EXPECT_TRUE(servico.mensagensRecebidas().isEmpty());   // created and validated, nothing sent
}

TEST_F(AmbienteMonitor, DanfeEEventoVaoParaAImpressoraConfigurada)
{
    // Has to exist before the first print command and until the last check, as it collects the
    // jobs and previews that would otherwise reach a device.
    SaidaGravada saida;   // prints are recorded, never sent to a printer
    IniTexto ini;
    ini.define(QStringLiteral("DANFE"), QStringLiteral("Impressora"), QStringLiteral("Balcao"));
    const QString arqIni = local(QStringLiteral("C:\\MonitorFiscalNF\\MonitorFiscal.ini"));
    QDir().mkpath(QFileInfo(arqIni).path());
    ini.grava(arqIni);
    criaMonitor();
    Documento doc;
    doc.numero = 88;
    Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc));
    const QString arquivo = r.valor(QStringLiteral("NFe_Arq88"), QStringLiteral("Arquivo"));
    const QString chave = r.valor(QStringLiteral("NFe88"), QStringLiteral("chDFe"));
    r = envia(QStringLiteral("ent.txt"), QStringLiteral(" \r\nNFe.ImprimirDanfe(\"%1\")\r\n ").arg(arquivo));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\PDF\\"))) << r.texto.toStdString();
    // Stops here if nothing was printed, because the next lines read the first job.
    ASSERT_EQ(saida.impressoes.size(), 1u);
    EXPECT_EQ(saida.impressoes[0].impressora, QStringLiteral("Balcao"));
    EXPECT_FALSE(saida.impressoes[0].documento.paginas.empty());
    EXPECT_TRUE(saida.previas.empty());   // never a preview window: the monitor runs unattended

    // This answer is not examined. The cancellation is there to leave an event file on disk, whose
    // path the next command puts together from month, event code, key and sequence 01.
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.CancelarNFe(%1,CLIENTE DESISTIU DA COMPRA)").arg(chave));
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    r = envia(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirEvento(C:\\MonitorFiscalNF\\NFe\\11222333000181\\NFe\\") + mes
                                             + QStringLiteral("\\Evento\\Cancelamento\\110111") + chave + QStringLiteral("01-procEventoNFe.xml)"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: "))) << r.texto.toStdString();
    // The count goes from one to two: the event was printed once, and the cancellation itself
    // printed nothing.
    EXPECT_EQ(saida.impressoes.size(), 2u);
}

namespace {

// Runs an external tool for up to 30 seconds and returns its standard output. A tool that is not
// installed gives an empty string, so the test fails on the content it expected.
QString executa(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One title section for BOLETO.IncluirTitulos, due on 10/05/2024. It ends without a line break, so
// the caller adds the blank line between titles or the closing quote.
QString titulo(int n, const QString& valor, const QString& nosso)
{
    // The marker %1 appears twice, in the section name and in the document number: n=2 gives
    // [Titulo2] and 000123-2. The our-number then fills %2 and the value %3, the reverse of the
    // parameter order. The padded name and the punctuated CPF and CEP are part of the test.
    return QStringLiteral("[Titulo%1]\r\nNumeroDocumento=000123-%1\r\nNossoNumero=%2\r\nCarteira=09\r\nValorDocumento=%3\r\n"
                          "Sacado.NomeSacado=JOSE DA SILVA                           \r\nSacado.Pessoa=0\r\nSacado.CNPJCPF=529.982.247-25\r\n"
                          "Sacado.Logradouro=RUA DAS FLORES\r\nSacado.Numero=10\r\nSacado.Bairro=CENTRO\r\nSacado.Complemento=\r\n"
                          "Sacado.Cidade=SAO PAULO\r\nSacado.UF=SP\r\nSacado.CEP=01001-000\r\nSacado.Email=jose@exemplo.com.br\r\n"
                          "Mensagem=NAO RECEBER APOS 30 DIAS|||\r\nValorMoraJuros=0,05\r\nVencimento=10/05/2024\r\nDataMulta=13/05/2024\r\n"
                          "DataMoraJuros=13/05/2024")
        .arg(n)
        .arg(nosso, valor);
}

} // namespace

TEST_F(AmbienteMonitor, BoletosDaListaImpressosEmPdfEEnviadosPorEmail)
{
    ServidorSmtp smtp;
    IniTexto ini;
    const QString b = QStringLiteral("Boleto");
    ini.define(b, QStringLiteral("Banco"), QStringLiteral("237"));
    // Five digits with a leading zero. The bar code has room for four and must show 1234.
    ini.define(b, QStringLiteral("Agencia"), QStringLiteral("01234"));
    ini.define(b, QStringLiteral("Conta"), QStringLiteral("0012345"));
    ini.define(b, QStringLiteral("DigitoConta"), QStringLiteral("6"));
    ini.define(b, QStringLiteral("Cedente"), QStringLiteral("COMERCIAL BALCORA LTDA"));
    ini.define(QStringLiteral("Email"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    ini.define(QStringLiteral("Email"), QStringLiteral("Porta"), QString::number(smtp.porta()));
    ini.define(QStringLiteral("Email"), QStringLiteral("Remetente"), QStringLiteral("loja@balcora.com.br"));
    ini.define(QStringLiteral("Email"), QStringLiteral("PastaCertificadosCA"), PkiTeste::instancia().pastaCA);
    const QString arqIni = local(QStringLiteral("C:\\MonitorFiscalNF\\MonitorFiscal.ini"));
    QDir().mkpath(QFileInfo(arqIni).path());
    ini.grava(arqIni);
    criaMonitor();

    // The list lives in the monitor from one command to the next: the two titles included below
    // are the ones that are printed, mailed and put into the remittance.
    Resposta r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.LimparLista"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK"))) << r.texto.toStdString();
    // Two titles, the command closed after the last one's date with the output type.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.IncluirTitulos(\"") + titulo(1, QStringLiteral("150,00"), QStringLiteral("500"))
                                            + QStringLiteral("\r\n\r\n") + titulo(2, QStringLiteral("1.234,56"), QStringLiteral("501"))
                                            + QStringLiteral("\", \"I\")"));
    ASSERT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: 2 boleto(s) em C:\\MonitorFiscalNF\\PDF\\"))) << r.texto.toStdString();
    // The first line has the path between " em " and " - ". The first section call keeps what
    // follows " em ", and the second cuts at the first " - ".
    const QString pdf = local(r.linhas[0].section(QStringLiteral(" em "), 1).section(QStringLiteral(" - "), 0, 0));
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    const QString texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("JOSE DA SILVA"))) << texto.left(500).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,56")));
    // The bar code as the bank reads it: bank 237, currency 9, the due-date factor (days since
    // 07/10/1997), the value in cents, then the free field with agency, wallet and our-number.
    QTemporaryDir imagens;
    // Draws the pages at 300 dpi, fine enough for the bars to be read, as p-1.png and so on.
    // Reading the drawn page checks the bars themselves and not only the number behind them.
    executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, imagens.filePath(QStringLiteral("p"))});
    const QString lidos = executa(QStringLiteral("zbarimg"), {QStringLiteral("-q"), imagens.filePath(QStringLiteral("p-1.png"))});
    // zbarimg prints the type of code, a colon and the digits, so what follows the first colon is
    // the code, less the line end.
    const QString barras = lidos.section(QLatin1Char(':'), 1).trimmed();
    ASSERT_EQ(barras.size(), 44) << lidos.toStdString();
    EXPECT_EQ(barras.left(4), QStringLiteral("2379"));
    // From 07/10/1997 to 10/05/2024 there are 9712 days. The digit before it, at index 4, is the
    // code's own check digit and is not compared.
    EXPECT_EQ(barras.mid(5, 4), QString::number(QDate(1997, 10, 7).daysTo(QDate(2024, 5, 10))));
    // 150,00 is 15000 cents, padded to ten digits.
    EXPECT_EQ(barras.mid(9, 10), QStringLiteral("0000015000"));
    EXPECT_EQ(barras.mid(19, 4), QStringLiteral("1234"));          // agency without its digit
    EXPECT_EQ(barras.mid(23, 2), QStringLiteral("09"));            // wallet
    EXPECT_EQ(barras.mid(25, 11), QStringLiteral("00000000500"));  // our-number
    EXPECT_EQ(barras.mid(36, 7), QStringLiteral("0012345"));       // account

    // The e-mail run: the list's slips to the customer, answered with SUCESSO on the last line.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.EnviarEmail(\"jose@exemplo.com.br\")"));
    EXPECT_TRUE(r.linhas.value(0).contains(QStringLiteral("SUCESSO"))) << r.texto.toStdString();
    ASSERT_EQ(smtp.mensagens().size(), 1);
    EXPECT_TRUE(smtp.mensagens()[0].dados.contains("boletos.pdf"));

    // The remittance of the list (list-only titles count as well), in the bank's CNAB 400 layout:
    // detail record "1", our-number at 71-81, due date at 121-126, value in cents at 127-139.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.GerarRemessa(\"C:\\MonitorFiscalNF\\remessa\\\", 15,000015.rem )"));
    ASSERT_TRUE(r.linhas.value(0).contains(QStringLiteral("SUCESSO"))) << r.texto.toStdString();
    QFile rem(monitor->PastaLocal() + QStringLiteral("remessa/000015.rem"));
    ASSERT_TRUE(rem.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the CR at the end of each record, hence the 401 checked
    // below. A header, two titles and a trailer make four records; a final line feed adds an empty
    // piece, so the size is checked as at least four.
    const QList<QByteArray> registros = rem.readAll().split('\n');
    ASSERT_GE(registros.size(), 4);
    EXPECT_TRUE(registros[0].startsWith("01REMESSA01COBRANCA"));
    EXPECT_EQ(registros[0].mid(76, 3), "237");
    EXPECT_EQ(registros[1].left(1), "1");
    // mid counts from 0 and the layout from 1, so position 71 is index 70.
    EXPECT_EQ(registros[1].mid(70, 11), "00000000500");
    EXPECT_EQ(registros[1].mid(120, 6), "100524");
    EXPECT_EQ(registros[1].mid(126, 13), "0000000015000");
    // The second title, 1.234,56, is 123456 cents in 13 digits. The thousands point must not be
    // taken for a decimal one.
    EXPECT_EQ(registros[2].mid(126, 13), "0000000123456");
    EXPECT_EQ(registros[3].left(1), "9");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(registros[i].size(), 401) << i;   // 400 characters and the CR
    // Never outside the monitor folder, never a path for a name.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.GerarRemessa(\"C:\\Outra\\\", 16,000016.rem )"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Pasta fora da pasta do monitor"))) << r.texto.toStdString();
    // The folder is allowed but the name climbs out of it with ../, so the name has to be checked
    // apart from the folder.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.GerarRemessa(\"C:\\MonitorFiscalNF\\remessa\\\", 16,../000016.rem )"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: BOLETO.GerarRemessa: nome de arquivo inválido"))) << r.texto.toStdString();

    // A title that cannot become a slip is refused whole.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.IncluirTitulos(\"") + titulo(1, QStringLiteral("dez reais"), QStringLiteral("502"))
                                            + QStringLiteral("\", \"\")"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Valor inválido em [Titulo1] ValorDocumento"))) << r.texto.toStdString();
    // Empties the list so that the next command finds no slip to send and has to say so, instead
    // of answering with success.
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.LimparLista"));
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.EnviarEmail(\"jose@exemplo.com.br\")"));
    EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("ERRO: Nenhum boleto na lista")));
}

// The same commands for bank 104, which is identified by the beneficiary code instead of the
// account and takes a remittance with records of 240 characters.
TEST_F(AmbienteMonitor, BoletosDaCaixaComCodigoDeBarrasERemessa240)
{
    IniTexto ini;
    const QString b = QStringLiteral("Boleto");
    ini.define(b, QStringLiteral("Banco"), QStringLiteral("104"));
    ini.define(b, QStringLiteral("Agencia"), QStringLiteral("1234"));
    ini.define(b, QStringLiteral("DigitoAgencia"), QStringLiteral("5"));
    ini.define(b, QStringLiteral("Beneficiario"), QStringLiteral("1234567"));
    ini.define(b, QStringLiteral("Cedente"), QStringLiteral("COMERCIAL BALCORA LTDA"));
    ini.define(b, QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"));
    const QString arqIni = local(QStringLiteral("C:\\MonitorFiscalNF\\MonitorFiscal.ini"));
    QDir().mkpath(QFileInfo(arqIni).path());
    ini.grava(arqIni);
    criaMonitor();
    envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.LimparLista"));
    // The output type is empty here, so the titles are only put on the list and the answer counts
    // titles, without the path of a PDF.
    Resposta r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.IncluirTitulos(\"") + titulo(1, QStringLiteral("150,00"), QStringLiteral("123"))
                                                      + QStringLiteral("\", \"\")"));
    ASSERT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: 1 título(s)"))) << r.texto.toStdString();
    r = envia(QStringLiteral("ENT.TXT"), QStringLiteral("BOLETO.GerarRemessa(\"C:\\MonitorFiscalNF\\remessa\\\", 7,000007.rem )"));
    ASSERT_TRUE(r.linhas.value(0).contains(QStringLiteral("SUCESSO"))) << r.texto.toStdString();
    QFile rem(monitor->PastaLocal() + QStringLiteral("remessa/000007.rem"));
    ASSERT_TRUE(rem.open(QIODevice::ReadOnly));
    const QList<QByteArray> l = rem.readAll().split('\n');
    // Six records at least for a single title. Index 0 is the file header and index 2 the first
    // detail of the batch.
    ASSERT_GE(l.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(l[i].size(), 241) << i;   // 240 characters and the CR
    EXPECT_EQ(l[0].left(3), "104");
    EXPECT_EQ(l[0].mid(157, 6), "000007");              // remittance number, 158-163
    EXPECT_EQ(l[2].mid(8, 6), "00001P");                // segment P
    // The our-number 123 is padded to 15 digits behind the modality, 17 in all.
    EXPECT_EQ(l[2].mid(40, 17), "14000000000000123");   // modality 14 and the our-number
    // The year has four digits here, where the 400 layout of the previous test writes 100524, and
    // the value below takes 15 digits instead of 13.
    EXPECT_EQ(l[2].mid(77, 8), "10052024");             // due date, 78-85
    EXPECT_EQ(l[2].mid(85, 15), "000000000015000");     // value, 86-100
}

TEST_F(AmbienteMonitor, ConfiguracaoDoMotorDigitadaComCaminhoWindowsESenhasEmClaro)
{
    // The engine settings as an installer types them: the certificate by its Windows path, its
    // password and the proxy's in clear.
    const QString pasta = local(QStringLiteral("C:\\MonitorFiscalNF\\"));
    // Writes a working engine file first. The test then changes just the entries an installer
    // would type, so the rest of the configuration stays valid.
    configuraMotor(pasta, servico, raiz.path());
    ASSERT_TRUE(QFile::copy(PkiTeste::instancia().pfxEmpresa, pasta + QStringLiteral("/loja.pfx")));
    const QString arquivo = pasta + QStringLiteral("/MonitorFiscalNFe.ini");
    IniTexto ini = IniTexto::deArquivo(arquivo);
    ini.define(QStringLiteral("DFe"), QStringLiteral("ArquivoPFX"), QStringLiteral("C:\\MonitorFiscalNF\\loja.pfx"));
    // Section and key are in lower case on purpose: they must reach the same entry that is read
    // further down as DFe and Senha.
    ini.define(QStringLiteral("dfe"), QStringLiteral("senha"), QString::fromLatin1(PkiTeste::kSenha));
    ini.define(QStringLiteral("Proxy"), QStringLiteral("Senha"), QStringLiteral("abcd1234"));   // looks like Base64, is not
    ini.grava(arquivo);

    for (int vez = 0; vez < 2; ++vez) {   // typed, then as the monitor re-saved it
        // The first pass reads the passwords in clear and saves them encrypted; the second reads
        // what the first saved. Two passes would expose a value encrypted twice or one that cannot
        // be read back. The new monitor is built before the previous one is destroyed.
        monitor = std::make_unique<MonitorFiscal>(QStringLiteral("C:\\MonitorFiscalNF\\"));
        // A reference into the engine of the current monitor, valid only until the next pass
        // replaces it.
        const auto& conf = monitor->Motor().Configuracoes();
        EXPECT_EQ(conf.Certificados().Senha(), QString::fromLatin1(PkiTeste::kSenha)) << vez;
        EXPECT_EQ(conf.WebServices().ProxyPass(), QStringLiteral("abcd1234")) << vez;
        const IniTexto gravado = IniTexto::deArquivo(arquivo);
        // The path is kept as it was typed. The monitor uses the translated one to open the
        // certificate, but must not write it over the Windows path.
        EXPECT_EQ(gravado.valor(QStringLiteral("DFe"), QStringLiteral("ArquivoPFX")), QStringLiteral("C:\\MonitorFiscalNF\\loja.pfx")) << vez;
        EXPECT_TRUE(gravado.valor(QStringLiteral("DFe"), QStringLiteral("Senha")).startsWith(QStringLiteral("enc1:"))) << vez;
        EXPECT_TRUE(gravado.valor(QStringLiteral("Proxy"), QStringLiteral("Senha")).startsWith(QStringLiteral("enc1:"))) << vez;
        // Searches the whole file, so a copy of the password left under another key or section
        // would be noticed as well.
        EXPECT_FALSE(gravado.texto().contains(QString::fromLatin1(PkiTeste::kSenha))) << vez;
        // The certificate opens with that password: the document is signed.
        Documento doc;
        doc.numero = 70 + vez;
        // Creating without sending is enough here, because the signature already needs the
        // certificate and its password. The number is 70 on the first pass and 71 on the second.
        const Resposta r = envia(QStringLiteral("ent.txt"), ComandoDocumento(doc).replace(QStringLiteral("NFe.CriarEnviarNFe("), QStringLiteral("NFe.CriarNFe(")));
        EXPECT_TRUE(r.linhas.value(0).startsWith(QStringLiteral("OK: C:\\MonitorFiscalNF\\Logs\\"))) << vez << ": " << r.texto.toStdString();
    }
}
