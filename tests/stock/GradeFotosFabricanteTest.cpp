// Grade entry by colour and size, product photos and the manufacturers' register.
#include "stock/formEstoqueFabricante.h"
#include "stock/formEstoqueGrade.h"
#include "stock/formMercadoriaFotos.h"
#include "tests/stock/AmbienteEstoque.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(GradeMercadoria, TamanhosDaDivisao)
{
    EXPECT_EQ(TamanhosDaDivisao(QStringLiteral("P/M/G")), (QStringList{QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G")}));
    // A closing slash must not add an empty size.
    EXPECT_EQ(TamanhosDaDivisao(QStringLiteral("P/M/G/")), TamanhosDaDivisao(QStringLiteral("P/M/G")));
    QStringList vinte;
    for (int i = 1; i <= 20; ++i) vinte << QString::number(30 + i);
    // At most 18 sizes are taken: of 31 to 50, those up to 48 remain.
    EXPECT_EQ(TamanhosDaDivisao(vinte.join(QLatin1Char('/'))), vinte.mid(0, 18));
    // The blank after the abbreviation is removed before the hyphen is added. Without an
    // abbreviation the hyphen goes too.
    EXPECT_EQ(NomeGradeCorTamanho(QStringLiteral("AZ "), QStringLiteral("P")), QStringLiteral("AZ-P"));
    EXPECT_EQ(NomeGradeCorTamanho(QString(), QStringLiteral("P")), QStringLiteral("P"));
}

TEST(GradeMercadoria, LancamentoPorCorCriaGradesEGuardaSoOsTamanhosInformados)
{
    AmbienteEstoque amb;
    amb.executa(QStringLiteral("INSERT INTO EST_TIPOGRADE (CODTIPOGRADE, DESCRICAO, DIVISAO) VALUES (1, 'ROUPA', 'P/M/G')"));
    amb.executa(QStringLiteral("INSERT INTO EST_COR (CODCOR, NOME, SIGLA) VALUES (1, 'AZUL', 'AZ ')"));
    amb.executa(QStringLiteral("INSERT INTO EST_COR (CODCOR, NOME, SIGLA) VALUES (2, 'VERMELHO', 'VM')"));
    amb.executa(QStringLiteral("INSERT INTO EST_COR (CODCOR, NOME, SIGLA) VALUES (3, 'BRANCO', '')"));
    const int id = amb.mercadoria(QStringLiteral("CAMISETA"));
    // The product must have its grade type before it is opened, because the window takes its sizes
    // from there.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODTIPOGRADE = 1 WHERE ID_MERCADORIA = ?"), {id});
    amb.est->AbreMercadoriaPorId(id);
    amb.est->cdsTipoGrade->Tag = 2;

    TformEstoqueGrade janela;
    janela.FormShow();
    EXPECT_EQ(janela.Tamanhos(), (QStringList{QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G")}));
    // Opening the window has already stored the three sizes, before any quantity is entered.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_TAMANHO")).toInt(), 3);
    // Plays one entry, new or changed, from the button to saving. Quantities go into the boxes by
    // position, so the list follows the order P, M, G. The colour is found by its code, not by its
    // place in the list.
    auto lanca = [&](bool novo, int cor, std::initializer_list<double> quantidades) {
        novo ? janela.btnNovoClick() : janela.btnAlterarClick();
        janela.dblCor->setCurrentIndex(janela.dblCor->findData(cor));
        int i = 0;
        for (double q : quantidades) janela.edtQ[i++]->setValue(q);
        janela.btnSalvarClick();
        EXPECT_FALSE(janela.Entrando());
    };
    // Gives the product's rows as text in grade order. The inner select does the ordering, so the
    // text can be compared directly.
    auto linhas = [&] {
        return amb.valor(QStringLiteral("SELECT LIST(G.NOME || '=' || CAST(MG.SALDO AS INTEGER), ',') FROM "
                                        "(SELECT * FROM EST_MERCADORIAGRADE ORDER BY CODGRADE) MG "
                                        "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE WHERE MG.ID_MERCADORIA = ?"),
                         {id})
            .toString();
    };

    // The M gets a grade although its quantity is 0, but no row for the product. The total is 2 +
    // 0 + 5 = 7.
    lanca(true, 1, {2, 0, 5});
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM EST_GRADE ORDER BY CODGRADE)")).toString(),
              QStringLiteral("AZ-P,AZ-M,AZ-G"));
    EXPECT_EQ(linhas(), QStringLiteral("AZ-P=2,AZ-G=5"));
    EXPECT_EQ(janela.lblTotalCor->text(), QStringLiteral("7"));

    // Changing the colour of the rows removes those of the old colour.
    lanca(false, 2, {1, 0, 0});
    EXPECT_EQ(linhas(), QStringLiteral("VM-P=1"));
    // A colour without abbreviation names its grades by the size alone.
    lanca(true, 3, {0, 4, 0});
    EXPECT_EQ(linhas(), QStringLiteral("VM-P=1,M=4"));
    // Every size emptied: the colour's rows go as well.
    janela.MostraCor(2);
    lanca(false, 2, {0, 0, 0});
    EXPECT_EQ(linhas(), QStringLiteral("M=4"));
}

TEST(FotosMercadoria, CopiaComNomeDoProdutoERecusaSemPasta)
{
    AmbienteEstoque amb;
    QTemporaryDir pasta, origem;
    const int id = amb.mercadoria(QStringLiteral("VASO"));
    const QString arquivo = origem.path() + QStringLiteral("/vaso azul.jpeg");
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    ASSERT_TRUE(imagem.save(arquivo, "JPEG"));

    // An empty folder path stands for the setting that was not made. The attempt ends in a
    // message.
    TformMercadoriaFotos semPasta(nullptr, QString(), amb.est->cdsEST_MERCADORIA_FOTOS, id, QStringLiteral("CAMINHO_FOTO"));
    semPasta.Adicionar(arquivo);
    EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("Caminho para gravação das imagens não existe ou não configurado!")));

    TformMercadoriaFotos janela(nullptr, pasta.path(), amb.est->cdsEST_MERCADORIA_FOTOS, id, QStringLiteral("CAMINHO_FOTO"));
    janela.FormShow();
    // The same picture is added twice to show that the second copy gets the next number and does
    // not overwrite the first.
    janela.Adicionar(arquivo);
    janela.Adicionar(arquivo);
    // The name is the field name, the id with six digits, a number with three digits, and the
    // extension without a dot: CAMINHO_FOTO000001-001jpeg for id 1.
    const QString primeiro = QStringLiteral("CAMINHO_FOTO%1-001jpeg").arg(id, 6, 10, QLatin1Char('0'));
    EXPECT_TRUE(QFile::exists(pasta.path() + QLatin1Char('/') + primeiro));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(CAMINHO_FOTO, ',') FROM (SELECT CAMINHO_FOTO FROM EST_MERCADORIA_FOTOS "
                                       "ORDER BY ID_MERCADORIA_FOTOS)"))
                  .toString(),
              primeiro + QLatin1Char(',') + QString(primeiro).replace(QStringLiteral("-001"), QStringLiteral("-002")));

    // With the hundred names taken nothing is copied or stored.
    for (int n = 3; n <= 100; ++n)
        QFile(pasta.path() + QStringLiteral("/CAMINHO_FOTO%1-%2jpeg").arg(id, 6, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0')))
            .open(QIODevice::WriteOnly);
    // The numbers 003 to 100 are held by empty files that have no row in the table, so the refusal
    // must come from looking at the folder.
    janela.Adicionar(arquivo);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA_FOTOS")).toInt(), 2);

    // Deleting a photo removes its row; the file stays.
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    // The confirmation is asked during the click, so its answer is queued beforehand.
    janela.btnExcluirClick();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA_FOTOS")).toInt(), 1);
    EXPECT_TRUE(QFile::exists(pasta.path() + QLatin1Char('/') + primeiro));
}

TEST(FabricanteMercadoria, IncluiComChaveDoContador)
{
    AmbienteEstoque amb;
    TformEstoqueFabricante janela;
    // With no manufacturer on record there is nothing to change.
    EXPECT_FALSE(janela.btnAlterar->isEnabled());
    janela.btnNovoClick();
    EXPECT_TRUE(janela.btnSalvar->isEnabled());
    // The values go straight into the data set, as the window's fields would put them there.
    amb.est->cdsFabricante->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("ACME LTDA"));
    amb.est->cdsFabricante->FieldByName(QStringLiteral("CODCIDADE")).SetValue(1);   // a city of Rondônia
    // The state follows the city at once, before anything is saved.
    EXPECT_EQ(janela.lblUF->text(), QStringLiteral("RO"));
    janela.btnSalvarClick();
    // The test sets no key, so a code above 0 shows that saving supplied one.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT NOME FROM EST_FABRICANTE WHERE CODFABRICANTE > 0")).toString(), QStringLiteral("ACME LTDA"));
    EXPECT_TRUE(janela.btnAlterar->isEnabled());
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    // Deleting works on the record just saved, which is still the current one.
    janela.btnExcluirClick();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_FABRICANTE")).toInt(), 0);
}
