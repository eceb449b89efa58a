// The customer's document pictures and registration sheet, opened from the register's buttons.
#include "framework/NomeImagem.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/SaidaGravada.h"
#include "platform/ui/Componentes.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/clientes/formcliforFichaCadastro.h"
#include "registers/clientes/formCliforDocumentos.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the picture window and the registration sheet as a user reaches them, from buttons of an
// open customer register. Those windows are worked by a script handed to naJanela before the click
// that opens them, since the click does not come back until the window closes. Effects are then
// read from the folder, the database and the pages caught by SaidaGravada. Some functions, such as
// NomeLivreImagem and those of FichaCadastro, are also called directly for cases that are easier
// to set up without a window.
QString imagem(const QString& pasta, const QString& nome)
{
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(Qt::red);
    const QString arquivo = pasta + QLatin1Char('/') + nome;
    i.save(arquivo, "PNG");
    return arquivo;
}

} // namespace

TEST(DocumentosCliFor, NomesDasImagens)
{
    QTemporaryDir pasta;
    // The last four characters of the chosen name: ".png", or "jpeg" without its dot.
    EXPECT_EQ(NomeLivreImagem(pasta.path(), QStringLiteral("imagem"), 42, QStringLiteral("/x/scan.png")), QStringLiteral("imagem000042-001.png"));
    EXPECT_EQ(NomeLivreImagem(pasta.path(), QStringLiteral("imagem"), 42, QStringLiteral("/x/foto.jpeg")), QStringLiteral("imagem000042-001jpeg"));
    // An empty file is enough to take number 001, because the search goes by the names present in
    // the folder.
    QFile(pasta.path() + QStringLiteral("/imagem000042-001.png")).open(QIODevice::WriteOnly);
    EXPECT_EQ(NomeLivreImagem(pasta.path(), QStringLiteral("imagem"), 42, QStringLiteral("scan.png")), QStringLiteral("imagem000042-002.png"));
    // Fills 002 to 100, so with 001 all the numbers are taken and the result is an empty name,
    // which a caller has to handle.
    for (int n = 2; n <= 100; ++n)
        QFile(pasta.path() + QStringLiteral("/imagem000042-%1.png").arg(n, 3, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(NomeLivreImagem(pasta.path(), QStringLiteral("imagem"), 42, QStringLiteral("scan.png")).isEmpty());   // the 101st
}

// "Documento" of the register: the picture copied into the configured folder under its new name,
// its row written with the customer; a missing folder is told and nothing is added.
TEST(DocumentosCliFor, ImagemAdicionadaPeloCadastro)
{
    AmbienteClientes a;
    QTemporaryDir origem, destino;
    const int id = a.criaCliFor(QStringLiteral("RITA"));
    const QString escolhido = imagem(origem.path(), QStringLiteral("rg frente.png"));
    // Replaces the file chooser with one that returns the prepared picture. The hook is shared by
    // the whole class and the lambda refers to a local variable, so it must be cleared before the
    // test ends.
    TformCliforDocumentos::EscolheArquivo() = [&](QWidget*) { return escolhido; };
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());

    // Set with the register already open: the folder is looked up when the picture window is used,
    // so the second attempt below works without reopening the customer.
    a.parametro(QStringLiteral("CL_PASTA_IMAGEM"), origem.path() + QStringLiteral("/nao-existe"));
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& d) { d.clica(QStringLiteral("btnAdicionar")); }));
    t.clica(QStringLiteral("btnDocumento"));
    EXPECT_TRUE(a.amb.dialogos.textos().last().startsWith(QStringLiteral("Caminho para gravação das imagens não existe ou não configurado!")));

    a.parametro(QStringLiteral("CL_PASTA_IMAGEM"), destino.path());
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& d) {
        d.clica(QStringLiteral("btnAdicionar"));
        // The new row is already in the grid while the window is still open.
        EXPECT_EQ(d.coluna(QStringLiteral("dbgImagens"), QStringLiteral("IMAGEM")).size(), 1);
    }));
    t.clica(QStringLiteral("btnDocumento"));
    // The customer's id is padded to six digits: id 42 would give imagem000042-001.png. Nothing of
    // the chosen name "rg frente.png" remains but its ending.
    const QString nome = QStringLiteral("imagem%1-001.png").arg(id, 6, 10, QLatin1Char('0'));
    EXPECT_TRUE(QFile::exists(destino.path() + QLatin1Char('/') + nome));
    // LIST would join several names with commas, so equality with one name also proves that the
    // attempt with the missing folder left no row.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(IMAGEM) FROM CLF_CLIFORIMAGEM WHERE ID_CLIFOR = ?"), {id}).toString(), nome);

    // Deleting asks, removes the row and keeps the file.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
        // Queued before the click, since the question is asked while btnExcluir is being handled.
        a.amb.dialogos.responde(Dialogos::Resposta::Sim);
        d.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Deseja excluir a Imagem selecionada?"));
    }));
    t.clica(QStringLiteral("btnDocumento"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFORIMAGEM")), 0);
    EXPECT_TRUE(QFile::exists(destino.path() + QLatin1Char('/') + nome));
    // Puts the hook back; left in place it would refer to a string that no longer exists once this
    // test returns.
    TformCliforDocumentos::EscolheArquivo() = nullptr;
}

TEST(FichaCadastro, AutorizacaoComDependentesEObservacaoPadrao)
{
    AmbienteClientes a;
    SaidaGravada saida;
    a.parametro(QStringLiteral("CL_FC_LINHA1"), QStringLiteral("Compras acima do limite dependem de aprovação."));
    a.parametro(QStringLiteral("CL_FC_LINHA2"), QStringLiteral("."));   // one character: left out
    const int id = a.criaCliFor(QStringLiteral("PEDRO ALVES"), QStringLiteral("C"), QStringLiteral("52998224725"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (?, 1500)"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_PARENTESCO (CODPARENTESCO, NOME) VALUES (1, 'FILHO')"));
    // JOAO is authorised and must be named in the sentence; LIA, with "N", must not appear
    // anywhere on the sheet.
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO, AUTORIZADO) VALUES (1, ?, 'JOAO', 1, 'S')"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO, AUTORIZADO) VALUES (2, ?, 'LIA', 1, 'N')"), {id});
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& f) {
        f.digita(QStringLiteral("edtAutorizado"), QStringLiteral("MARTA ALVES"));
        f.clica(QStringLiteral("btnImprimir"));
    }));
    t.clica(QStringLiteral("btnImprimir"));
    ASSERT_EQ(saida.previas.size(), 1u);
    // Joined with a bar so that the end of one printed text can be told from the start of the
    // next.
    const QString tudo = saida.previas[0][0].textos().join(QLatin1Char('|'));
    EXPECT_TRUE(tudo.contains(QStringLiteral("FICHA DE CADASTRO"))) << tudo.toStdString();
    // The person typed in the window comes first, followed by the authorised dependents, separated
    // by commas.
    EXPECT_TRUE(tudo.contains(QStringLiteral("Eu, PEDRO ALVES autorizo MARTA ALVES, JOAO a comprar(em) sob minha total responsabilidade na ")))
        << tudo.toStdString();
    // Printed with a decimal comma but without a thousands separator.
    EXPECT_TRUE(tudo.contains(QStringLiteral("LIMITE: 1500,00")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("529.982.247-25")));
    // The bar right after the sentence shows that the one-character second line was not added to
    // it.
    EXPECT_TRUE(tudo.contains(QStringLiteral("Compras acima do limite dependem de aprovação.|")));
    // Searches all the texts of the page, so other seeded data must not contain these capital
    // letters.
    EXPECT_FALSE(tudo.contains(QStringLiteral("LIA")));
    // The authorised person is kept in the customer's terms.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT NOME_AUTORIZADO FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("MARTA ALVES"));

    // Nobody authorised: no authorisation block, and the signature moves up.
    const auto comAutorizacao = saida.previas[0][0].acha(QStringLiteral("Assinatura do Cliente"));
    EXPECT_TRUE(FichaCadastro::Autorizados(QString(), {}).isEmpty());
    // Builds the sheet without the window. Nobody is authorised in this data, although MARTA ALVES
    // is now stored with the customer, so the block must be missing.
    FichaCadastro::Dados dados = FichaCadastro::Le(id, 1);
    const Relatorio::Documento sem = Relatorio::diagrama(FichaCadastro::Definicao(dados, 1, {}));
    // Exactly one signature on each page makes index 0 below the right one to compare; a smaller
    // top means higher on the page.
    ASSERT_EQ(comAutorizacao.size(), 1u);
    ASSERT_EQ(sem[0].acha(QStringLiteral("Assinatura do Cliente")).size(), 1u);
    EXPECT_LT(sem[0].acha(QStringLiteral("Assinatura do Cliente"))[0]->area.top(), comAutorizacao[0]->area.top());
    EXPECT_TRUE(sem[0].contendo(QStringLiteral("autorizo")).empty());
}

// The small card prints as the window opens; the guarantee cheque's receipt keeps its numbers.
TEST(FichaCadastro, FichaPequenaEChequeCalcao)
{
    AmbienteClientes a;
    SaidaGravada saida;
    a.parametro(QStringLiteral("CL_FC_TAMANHO"), QStringLiteral("3"));
    const int id = a.criaCliFor(QStringLiteral("LUIZA"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR) VALUES (?)"), {id});
    // No button is clicked, because this window prints by itself. qWait keeps the event loop
    // running so that it can print and close; the script then gives the window's own result, or -1
    // if it is still open after 200 ms.
    a.amb.dialogos.naJanela([](QDialog& j) {
        QTest::qWait(200);
        return j.isVisible() ? -1 : j.result();
    });
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    t.clica(QStringLiteral("btnImprimir"));
    ASSERT_EQ(saida.previas.size(), 1u);
    // The page height is what tells the small card from the full sheet.
    EXPECT_DOUBLE_EQ(saida.previas[0][0].tamanho.height(), 82);
    EXPECT_FALSE(saida.previas[0][0].acha(QStringLiteral("LUIZA")).empty());

    // Changes the size while the register stays open; the next window then waits for its buttons
    // instead of printing at once.
    a.parametro(QStringLiteral("CL_FC_TAMANHO"), QStringLiteral("1"));
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& f) {
        f.clica(QStringLiteral("btnChequeCalcao"));
        // The numbers start with zeros and must be kept as text, both on the receipt and in the
        // customer's row.
        f.digita(QStringLiteral("edtNumCheque"), QStringLiteral("000123"));
        f.digita(QStringLiteral("edtNumBanco"), QStringLiteral("001"));
        f.digita(QStringLiteral("edtNumAgencia"), QStringLiteral("4321"));
        f.clica(QStringLiteral("btnImprimirCheque"));
    }));
    t.clica(QStringLiteral("btnImprimir"));
    // Previews add up over the test: the card is at 0, so the receipt is at 1. A count of exactly
    // 2 also shows that the sheet itself was not printed along with it.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QStringList textos = saida.previas[1][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("COMPROVANTE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Cliente.....: LUIZA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("000123")));
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT TRIM(NUMCHEQUE) || '/' || TRIM(NUMBANCO) || '/' || TRIM(NUMAGENCIA) FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {id})
                  .toString(),
              QStringLiteral("000123/001/4321"));
}

// A carrier's sheet: the date box replaces the authorisation, and below the company's fields the
// phones, vehicles and partners print in the columns of fixed width the form has.
TEST(FichaCadastro, TransporteComTelefonesVeiculosESocios)
{
    AmbienteClientes a;
    SaidaGravada saida;
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'TRANSPORTE')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    a.parametro(QStringLiteral("TR_EMAIL"), QStringLiteral("frete@exemplo.com.br"));
    a.parametro(QStringLiteral("TR_COMPLEMENTO_IMPCF"), QStringLiteral("TRANSPORTES EXEMPLO"));
    const int id = a.criaCliFor(QStringLiteral("RODOVIAS DO NORTE LTDA"), QStringLiteral("C"), QStringLiteral("11222333000181"), QStringLiteral("J"));
    executaSql(a.db(), QStringLiteral("UPDATE CLF_PESSOAJURIDICA SET NOMEFANTASIA = 'RODONORTE', RAMOATIVIDADE = 'CARGAS' WHERE ID_CLIFOR = ?"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONEJURIDICA (CODTELEFONEJURIDICA, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) "
                                      "VALUES (1, ?, 1, '65', '999887766', 'S')"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO TRA_CATEGORIA (CODCATVEICULO, NOME) VALUES (1, 'CAVALO MECANICO')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO TRA_CATEGORIA (CODCATVEICULO, NOME) VALUES (2, 'CARRETA')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (1, 'SCANIA')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MODELO (CODMODELO, CODMARCA, NOME) VALUES (1, 1, 'R440 HIGHLINE 6X4')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_COR (CODCOR, NOME) VALUES (1, 'BRANCA')"));
    // The trailer goes in before the tractor unit, whose row refers to it as vehicle 2. It has no
    // model, colour, years or chassis, which gives the block a nearly empty row.
    executaSql(a.db(), QStringLiteral("INSERT INTO TRA_VEICULO (CODVEICULO, ID_CLIFOR, CODCATVEICULO, PLACA, DTADESAO) VALUES (2, ?, 2, 'BBB2222', '2024-03-05')"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO TRA_VEICULO (CODVEICULO, ID_CLIFOR, CODCATVEICULO, CODMODELO, CODCOR, CODVEICULO_VINCULADO, PLACA, "
                                      "ANOMODELO, ANOFABRICACAO, CHASSI, DTADESAO) VALUES (1, ?, 1, 1, 1, 2, 'AAA1111', 2021, 2020, "
                                      "'9BSR6X400M3912345', '2024-03-01')"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORSOCIO (ID_SOCIO, ID_CLIFOR, NOME, CPF, RG) VALUES (1, ?, 'JOSE DA SILVA', '52998224725', '1234567')"), {id});
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id, QStringLiteral("J"));
    Tela t(cad.get());
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& f) {
        // The line of business swaps the controls: the authorisation box and the usual print
        // button are hidden, and the carrier's box with its own button takes their place.
        EXPECT_FALSE(f.visivel(QStringLiteral("gbAutoriza")));
        EXPECT_FALSE(f.visivel(QStringLiteral("btnImprimir")));
        EXPECT_TRUE(f.visivel(QStringLiteral("gbImpressaoTransporte")));
        // Choosing the registration date is what puts the label "Dt.Cadastro:" on the sheet.
        f.clica(QStringLiteral("rbDataCadastro"));
        f.clica(QStringLiteral("btnImprimirTransporte"));
    }));
    t.clica(QStringLiteral("btnImprimir"));
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    const QString tudo = textos.join(QLatin1Char('|'));
    // Looking in the list compares whole printed texts, so this one must end right after "CNPJ: ",
    // while the search in the joined string also finds parts of a text.
    EXPECT_TRUE(textos.contains(QStringLiteral("TRANSPORTES EXEMPLO  -  CNPJ: "))) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral(" - email: frete@exemplo.com.br"))) << tudo.toStdString();
    for (const char* campo : {"CNPJ........:", "N.Fantasia..:", "Ins.Estadual:", "Ramo Ativid.:", "Dt.Cadastro:"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(campo))) << campo;
    EXPECT_TRUE(textos.contains(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(textos.contains(QStringLiteral("RODONORTE")));
    // The driver's licence belongs to natural persons and must not be printed for a company.
    EXPECT_FALSE(textos.contains(QStringLiteral("Registro CNH:")));
    // The block, column by column as the form lays it out.
    const QStringList bloco{
        QStringLiteral("DDD  Telefone   Tipo"),
        QString(38, QLatin1Char('-')),
        QStringLiteral("65   999887766  CELULAR"),
        QString(),
        QStringLiteral("Categoria  Placa    Adesao   Carreta    Marca      Modelo       Cor      Mod/Fab   Chassi"),
        QString(98, QLatin1Char('-')),
        QStringLiteral("CAVALO MEC AAA1111  01/03/24 BBB2222    SCANIA     R440 HIGHLIN BRANCA   2021/2020 9BSR6X400M39123"),
        QStringLiteral("CARRETA    BBB2222  05/03/24") + QString(49, QLatin1Char(' ')) + QLatin1Char('/'),
        QString(),
        QStringLiteral("Sócio Administrador                               CPF                 RG"),
        QString(88, QLatin1Char('-')),
        QStringLiteral("JOSE DA SILVA                                     529.982.247-25      1234567"),
    };
    // Values are cut to their column: CAVALO MECANICO to 10 characters, R440 HIGHLINE 6X4 to 12
    // and the chassis to 15. AAA1111 comes first though it was inserted last. The trailer's row
    // has 28 characters and 49 blanks before the "/", which puts it at index 77, under the one in
    // 2021/2020.
    EXPECT_EQ(FichaCadastro::LeTransporte(id, false, QDate(2026, 1, 2)).bloco, bloco);
    for (const QString& l : bloco) {
        // Empty lines only separate the groups; their place is covered by the comparison above.
        if (!l.isEmpty()) {
            EXPECT_TRUE(textos.contains(l)) << l.toStdString();
        }
    }
    EXPECT_TRUE(textos.contains(QStringLiteral("Assinatura do Cliente")));

    // A natural person: the driver's documents, and today as the issue date; no partners' block.
    const int motorista = a.criaCliFor(QStringLiteral("CARLOS MOTORISTA"), QStringLiteral("C"), QStringLiteral("52998224725"));
    // The INSS number and the licence data are kept in a carrier table of their own, apart from
    // the customer's main record.
    executaSql(a.db(), QStringLiteral("INSERT INTO TRA_CLIFOR (ID_CLIFOR, INSCRICAOINSS, CNH, CATEGORIA) VALUES (?, '12345678901', '04512345678', 'E')"), {motorista});
    // The date is passed in rather than taken from the clock, so the issue date can be compared
    // with a fixed 02/01/2026.
    const FichaCadastro::Transporte p = FichaCadastro::LeTransporte(motorista, true, QDate(2026, 1, 2));
    QStringList rotulos;
    // Label and value are joined so that one comparison proves that each value stands beside its
    // own label.
    for (const auto& [rotulo, valor] : p.dados.campos) rotulos << rotulo + valor;
    for (const char* c : {"CPF.........:529.982.247-25", "Insc.INSS...:12345678901", "Registro CNH:04512345678", "Categ.CNH..:E", "Dt.Emissão.:02/01/2026"})
        EXPECT_TRUE(rotulos.contains(QString::fromUtf8(c))) << c;
    // With no phones, vehicles or partners entered for this person, even the headings and dashes
    // are left out.
    EXPECT_TRUE(p.bloco.isEmpty());
}
