// The cooperative's vehicles edited in the customer register: a vehicle inserted while the member
// is edited, its plate reported when another active vehicle carries it ("Placas Repetidas"), the
// exit date refused before the adhesion, the replacement question, the register's own buttons held
// while the vehicle is edited, and a deletion answered No and then Yes.
#include "platform/ui/Componentes.h"
#include "registers/assistencia/dmASS.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/clientes/formCliforDocumentos.h"
#include "registers/confeccao/dmCNF.h"
#include "registers/veiculos/dmVCL.h"
#include "tests/cooperativa/Associacao.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QImage>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VeiculosCadastro, IncluiComPlacaRepetidaDatasESubstituicao)
{
    Associacao s;
    TdmCNF cnf;
    TdmASS ass;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;
    s.a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    auto cad = std::make_unique<TformCliForCad>();
    SetTag(cad.get(), 1);
    cad->SetTipoCliFor(QStringLiteral("C"));
    cad->SetTipoPessoa(QStringLiteral("F"));
    cad->SetIdCliFor(-s.bruno);
    cad->show();
    Tela c(cad.get());
    c.abreAba(QStringLiteral("Veículos"));
    // The contract totals: the fees of the two vehicles' group, their values, no fixed part.
    auto totais = [&c] {
        return QStringList{c.texto(QStringLiteral("lblMensalidadeContrato")), c.texto(QStringLiteral("lblTotalContrato")),
                           c.texto(QStringLiteral("lblValorFixoContrato"))};
    };
    EXPECT_EQ(totais(), (QStringList{"100,00", "17.000,00", ""}));
    // The vehicles change while the member does.
    EXPECT_FALSE(c.habilitado(QStringLiteral("btnIncluiVeiculoCop")));
    c.clica(QStringLiteral("btnAlterar"));
    c.abreAba(QStringLiteral("Veículos"));
    c.clica(QStringLiteral("btnIncluiVeiculoCop"));
    EXPECT_TRUE(c.visivel(QStringLiteral("btnSalvaVeiculoCop")));
    EXPECT_FALSE(c.visivel(QStringLiteral("btnIncluiVeiculoCop")));
    EXPECT_FALSE(c.habilitado(QStringLiteral("btnSalvar")));
    EXPECT_FALSE(c.habilitado(QStringLiteral("dbgVeiculoCooperativa")));

    // Ana's plate: reported and listed, and kept.
    QStringList listadas;
    s.a.dialogos.naJanela(Tela::roteiro([&](Tela& j) {
        auto* g = j.widget<QTableWidget>(QStringLiteral("grdPlacas"));
        for (int i = 0; i < g->rowCount(); ++i) listadas << g->item(i, 0)->text() + QLatin1Char('/') + g->item(i, 1)->text();
        j.clica(QStringLiteral("btnFechar"));
    }));
    c.digita(QStringLiteral("dbePLACACop"), QStringLiteral("aaa1111"));
    c.foca(QStringLiteral("dbeCHASSISCop"));
    EXPECT_EQ(listadas, QStringList{QStringLiteral("AAA1111/ANA ASSOCIADA")});
    EXPECT_TRUE(s.a.dialogos.textos().contains(QStringLiteral("Placa já Cadastrada!")));

    // An exit before the adhesion (today) is refused on leaving the field and on saving.
    c.digita(QStringLiteral("dbeDTSAIDACop"), QStringLiteral("01012020"));
    c.foca(QStringLiteral("dbeCHASSISCop"));
    EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Data de Saída inválida!"));
    c.clica(QStringLiteral("btnSalvaVeiculoCop"));
    EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Data de Saída inválida!"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.bruno}), QStringLiteral("2"));
    c.digita(QStringLiteral("dbeDTSAIDACop"), QString());
    c.tecla(Qt::Key_Delete);   // the exit date cleared
    c.digita(QStringLiteral("dbePLACACop"), QStringLiteral("CCC-3333"));
    c.digita(QStringLiteral("dbeVALORCop"), QStringLiteral("12000"));
    s.a.dialogos.responde(Dialogos::Resposta::Nao);   // not a replacement
    c.clica(QStringLiteral("btnSalvaVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT PLACA || '/' || SUBSTITUIDO || '/' || VALOR || '/' || BOLETA_AGRUPADA FROM COP_VEICULO "
                                     "WHERE ID_CLIFOR = ? AND DTSAIDA IS NULL AND PLACA = 'CCC3333'"),
                      {s.bruno}),
              QStringLiteral("CCC3333/N/12000.00/S"))
        << s.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.visivel(QStringLiteral("btnIncluiVeiculoCop")));
    EXPECT_TRUE(c.habilitado(QStringLiteral("btnSalvar")));
    EXPECT_EQ(totais(), (QStringList{"100,00", "29.000,00", ""}));   // 12.000,00 falls in no group

    // Only the plate changed: no question.
    c.clicaCelula(QStringLiteral("dbgVeiculoCooperativa"), 0, QStringLiteral("Placa"));
    c.clica(QStringLiteral("btnAlteraVeiculoCop"));
    c.digita(QStringLiteral("dbePLACACop"), QStringLiteral("BBB1112"));
    c.clica(QStringLiteral("btnSalvaVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT PLACA FROM COP_VEICULO WHERE CODVEICULO = ?"), {s.b1}), QStringLiteral("BBB1112"));

    // A deletion answered No keeps the vehicle; Yes deletes it.
    s.a.dialogos.responde(Dialogos::Resposta::Nao);
    c.clica(QStringLiteral("btnExcluiVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.bruno}), QStringLiteral("3"));
    s.a.dialogos.responde(Dialogos::Resposta::Sim);
    c.clica(QStringLiteral("btnExcluiVeiculoCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.bruno}), QStringLiteral("2"));
    EXPECT_EQ(totais(), (QStringList{"50,00", "21.000,00", ""}));
    EXPECT_EQ(s.a.dialogos.respostasPendentes(), 0);
}

// A saved vehicle in the register: its quotas and fixed fee part in the list, its accessories and
// extras typed in their lists and written as each is posted, its pictures added to the
// cooperative's folder, and the member's registration and adhesion fees in one receivable.
TEST(VeiculosCadastro, CotasAcessoriosImagensETaxas)
{
    Associacao s;
    TdmCNF cnf;
    TdmASS ass;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;
    QTemporaryDir pasta;
    s.a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    s.a.parametro(QStringLiteral("CP_PERC_VALFIXO"), QStringLiteral("2"));
    s.a.parametro(QStringLiteral("CP_PASTA_IMAGEM"), pasta.path());
    for (auto [chave, valor] : {std::pair{"CO_CC_PARAO", 21}, {"CP_PC_TXINSCRICAO", 50}, {"CP_PC_TXADESAO", 51}})
        s.a.parametro(QString::fromLatin1(chave), QString::number(valor));
    s.a.executa(QStringLiteral("INSERT INTO COP_ACESSORIO (CODACESSORIO, NOME) VALUES (1, 'ALARME')"));
    s.a.executa(QStringLiteral("INSERT INTO COP_ADICIONAL (CODADICIONAL, NOME) VALUES (1, 'RASTREADOR')"));
    s.a.executa(QStringLiteral("UPDATE COP_VEICULO SET VALORAGREGADO = 15000 WHERE CODVEICULO = ?"), {s.b2});
    auto cad = std::make_unique<TformCliForCad>();
    SetTag(cad.get(), 1);
    cad->SetTipoCliFor(QStringLiteral("C"));
    cad->SetTipoPessoa(QStringLiteral("F"));
    cad->SetIdCliFor(-s.bruno);
    cad->show();
    Tela c(cad.get());
    c.abreAba(QStringLiteral("Veículos"));
    const QString g = QStringLiteral("dbgVeiculoCooperativa");
    // 8.000: one quota; 9.000 + 15.000 = 24.000: the three of the second band; 2 % of the value fixed.
    EXPECT_EQ(c.coluna(g, QStringLiteral("Placa")), (QStringList{"BBB1111", "BBB2222"}));
    EXPECT_EQ(c.coluna(g, QStringLiteral("Cotas")), (QStringList{"1,00", "3,00"}));
    EXPECT_EQ(c.coluna(g, QStringLiteral("Valor Fixo")), (QStringList{"160,00", "180,00"}));

    // The member's fees: the window as the tab's button opens it.
    ASSERT_TRUE(c.habilitado(QStringLiteral("btnTaxasVeiculoCop")));
    s.a.dialogos.naJanela(Tela::roteiro([](Tela& j) {
        j.widget<QDateEdit>(QStringLiteral("dtVencimento"))->setDate(QDate(2026, 1, 20));
        j.clica(QStringLiteral("btnGerar"));   // nothing typed
        j.digita(QStringLiteral("edtTxInscricao"), QStringLiteral("100"));
        j.digita(QStringLiteral("edtTxAdesao"), QStringLiteral("50,50"));
        j.clica(QStringLiteral("btnGerar"));
    }));
    c.clica(QStringLiteral("btnTaxasVeiculoCop"));
    EXPECT_TRUE(s.a.dialogos.textos().contains(QStringLiteral("Digite algum valor!")));
    EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Parcela gerada com sucesso!"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT VALOR || '/' || HISTORICO || '/' || DTVENCIMENTO || '/' || IIF(DUPLICATA = 'TX-' || LPAD(ID_CONTA, 6, '0'), 'TX', DUPLICATA) "
                                     "FROM CNT_CONTA WHERE ID_CLIFOR = ?"),
                      {s.bruno}),
              QStringLiteral("150.50/TAXA(s)/2026-01-20/TX"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT LIST(CODPLANOCONTA || '=' || VALOR || '(' || PERCENTUAL || ')', ' ') FROM "
                                     "(SELECT P.* FROM CNT_CONTAPCCC P JOIN CNT_CONTA C ON C.ID_CONTA = P.ID_CONTA WHERE C.ID_CLIFOR = ? "
                                     "ORDER BY P.CODPLANOCONTA)"),
                      {s.bruno}),
              QStringLiteral("50=100.00(66.4452) 51=50.50(33.5548)"));

    // Accessories and extras while the member is edited, each written as it is posted.
    c.clica(QStringLiteral("btnAlterar"));
    c.abreAba(QStringLiteral("Veículos"));
    c.clicaCelula(g, 0, QStringLiteral("Placa"));
    c.abreAba(QStringLiteral("Acessórios/Opcionais"));
    c.clica(QStringLiteral("btnIncluiAcessorioCop"));
    c.digitaNaCelula(QStringLiteral("dbgAcessorioCop"), QStringLiteral("Acessório"), QStringLiteral("ALARME"));
    c.digitaNaCelula(QStringLiteral("dbgAcessorioCop"), QStringLiteral("Valor"), QStringLiteral("350"));
    c.tecla(Qt::Key_Return);
    c.clica(QStringLiteral("btnIncluiAdicionalCop"));
    c.digitaNaCelula(QStringLiteral("dbgAdicionalCop"), QStringLiteral("Opcional"), QStringLiteral("RASTREADOR"));
    c.digitaNaCelula(QStringLiteral("dbgAdicionalCop"), QStringLiteral("Valor"), QStringLiteral("25"));
    c.tecla(Qt::Key_Return);
    c.foca(QStringLiteral("dbgAcessorioCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT CODVEICULO || '/' || CODACESSORIO || '/' || VALOR FROM COP_VEICULO_ACESSORIO")),
              QString::number(s.b1) + QStringLiteral("/1/350.00"))
        << s.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s.texto(QStringLiteral("SELECT CODVEICULO || '/' || CODADICIONAL || '/' || VALOR FROM COP_VALOR_ADICIONAL")),
              QString::number(s.b1) + QStringLiteral("/1/25.00"));
    // The other vehicle has none.
    c.clicaCelula(g, 1, QStringLiteral("Placa"));
    EXPECT_EQ(c.linhas(QStringLiteral("dbgAcessorioCop")), 0);

    // A picture of the second vehicle, copied into the cooperative's folder.
    QTemporaryDir origem;
    QImage foto(4, 4, QImage::Format_RGB32);
    foto.fill(Qt::red);
    ASSERT_TRUE(foto.save(origem.filePath(QStringLiteral("frente.png"))));
    const auto escolhia = TformCliforDocumentos::EscolheArquivo();
    TformCliforDocumentos::EscolheArquivo() = [&origem](QWidget*) { return origem.filePath(QStringLiteral("frente.png")); };
    s.a.dialogos.naJanela(Tela::roteiro([](Tela& j) {
        j.clica(QStringLiteral("btnAdicionar"));
        j.tecla(Qt::Key_Escape);
    }));
    c.clica(QStringLiteral("btnImagensVeiculoCop"));
    TformCliforDocumentos::EscolheArquivo() = escolhia;
    const QString imagem = s.texto(QStringLiteral("SELECT IMAGEM FROM COP_VEICULO_FOTO WHERE CODVEICULO = ?"), {s.b2});
    EXPECT_TRUE(imagem.startsWith(QStringLiteral("veiculo"))) << imagem.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(imagem.trimmed())));
    EXPECT_EQ(s.a.dialogos.respostasPendentes(), 0);
}

// A cooperative of animals: the member's animals in their own list, no vehicles tab. A new animal is
// saved with the cooperative row that makes it take part (name as chassis, age as axles,
// registration, value, referral, its key as the reference code, the texts cut to their columns) and
// the member's contract totals are read again; a change (its value, its exit given and cleared)
// brings the row along and writes no second one; the name is required; the age takes digits only; print gives the certificate of the animal's row and its pictures are
// that row's; a deletion answered No keeps the animal, one the database refuses halfway changes
// nothing, and Yes deletes the animal with its row (out of the totals).
TEST(VeiculosCadastro, AnimaisDaCooperativaDeAnimais)
{
    Associacao s;
    TdmCNF cnf;
    TdmASS ass;
    TdmCLF clf;
    TdmVCL vcl;
    TdmRAC rac;
    s.a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    s.a.parametro(QStringLiteral("CP_TIPO"), QStringLiteral("A"));
    s.a.parametro(QStringLiteral("CP_PERC_MENSALIDADE"), QStringLiteral("2"));
    s.a.parametro(QStringLiteral("CP_PERC_VALFIXO"), QStringLiteral("3"));
    auto cad = std::make_unique<TformCliForCad>();
    SetTag(cad.get(), 1);
    cad->SetTipoCliFor(QStringLiteral("C"));
    cad->SetTipoPessoa(QStringLiteral("F"));
    cad->SetIdCliFor(-s.ana);
    cad->show();
    Tela c(cad.get());
    QStringList abas;
    for (QTabBar* barra : cad->findChildren<QTabBar*>())
        for (int i = 0; i < barra->count(); ++i)
            if (barra->isVisible() && barra->isTabVisible(i)) abas << barra->tabText(i).remove(QLatin1Char('&')).trimmed();
    EXPECT_TRUE(abas.contains(QStringLiteral("Animais"))) << abas.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(abas.contains(QStringLiteral("Veículos")));
    c.abreAba(QStringLiteral("Animais"));
    EXPECT_TRUE(c.visivel(QStringLiteral("dbgAnimalCop")));
    // Ana's row of 5.000,00: 2 % as the fee, 3 % fixed.
    auto totais = [&c] {
        return QStringList{c.texto(QStringLiteral("lblMensalidadeContrato")), c.texto(QStringLiteral("lblTotalContrato")),
                           c.texto(QStringLiteral("lblValorFixoContrato"))};
    };
    EXPECT_EQ(totais(), (QStringList{"100,00", "5.000,00", "150,00"}));
    EXPECT_FALSE(c.habilitado(QStringLiteral("btnImprimeAnimalCop")));   // no animal yet
    EXPECT_FALSE(c.visivel(QStringLiteral("dbgAnimal")));   // not the pet shop's list
    EXPECT_FALSE(c.habilitado(QStringLiteral("btnIncluiAnimalCop")));
    c.clica(QStringLiteral("btnAlterar"));
    c.abreAba(QStringLiteral("Animais"));
    c.clica(QStringLiteral("btnIncluiAnimalCop"));
    EXPECT_TRUE(c.visivel(QStringLiteral("btnSalvaAnimalCop")));
    EXPECT_FALSE(c.habilitado(QStringLiteral("btnSalvar")));
    EXPECT_FALSE(c.habilitado(QStringLiteral("dbgAnimalCop")));

    c.clica(QStringLiteral("btnSalvaAnimalCop"));
    EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Nome do Animal é obrigatório!"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM RAC_ANIMAL")), QStringLiteral("0"));

    c.digita(QStringLiteral("dbeNOMECop"), QStringLiteral("TROVAO DA SERRA DO MAR AZUL"));
    c.digita(QStringLiteral("dbeIDADECop"), QStringLiteral("7a"));
    EXPECT_EQ(c.texto(QStringLiteral("dbeIDADECop")), QStringLiteral("7"));
    c.digita(QStringLiteral("dbeVALOR_ANIMALCop"), QStringLiteral("15000"));
    c.digita(QStringLiteral("dbeREGISTROCop"), QStringLiteral("ABQM-123"));
    c.digita(QStringLiteral("dbeINDICACAOCop"), QStringLiteral("INDICADO POR JOAO DA SILVA"));
    c.clica(QStringLiteral("btnSalvaAnimalCop"));
    const QString animal = s.texto(QStringLiteral("SELECT ID_ANIMAL FROM RAC_ANIMAL WHERE ID_CLIFOR = ?"), {s.ana});
    ASSERT_FALSE(animal.isEmpty()) << s.a.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s.texto(QStringLiteral("SELECT NOME || '/' || IDADE || '/' || VALOR_ANIMAL || '/' || DATA_CADASTRO FROM RAC_ANIMAL WHERE ID_ANIMAL = ?"),
                      {animal}),
              QStringLiteral("TROVAO DA SERRA DO MAR AZUL/7/15000.00/") + s.texto(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT CHASSIS || '/' || EIXOS || '/' || DUT || '/' || VALOR || '/' || RENAVAM || '/' || BOLETA_AGRUPADA || '/' || "
                                     "QTEMENSALIDADE || '/' || COALESCE(ANO, '-') || '/' || CASE WHEN DTADESAO = CURRENT_DATE THEN 'HOJE' END FROM COP_VEICULO "
                                     "WHERE ID_CLIFOR = ? AND CODTABELAFIPE = ?"),
                      {s.ana, animal}),
              QStringLiteral("TROVAO DA SERRA DO M/7/ABQM-123/15000.00/INDICADO POR JO/S/1/-/HOJE"));
    EXPECT_EQ(c.coluna(QStringLiteral("dbgAnimalCop"), QStringLiteral("Nome")), QStringList{QStringLiteral("TROVAO DA SERRA DO MAR AZUL")});
    EXPECT_EQ(totais(), (QStringList{"400,00", "20.000,00", "600,00"}));
    EXPECT_TRUE(c.habilitado(QStringLiteral("btnSalvar")));
    EXPECT_TRUE(c.visivel(QStringLiteral("btnIncluiAnimalCop")));

    // A change brings the animal's row along, writing no second one.
    c.clica(QStringLiteral("btnAlteraAnimalCop"));
    c.digita(QStringLiteral("dbeNOMECop"), QStringLiteral("ESTRELA"));
    c.digita(QStringLiteral("dbeVALOR_ANIMALCop"), QStringLiteral("25000"));
    c.clica(QStringLiteral("btnSalvaAnimalCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT NOME FROM RAC_ANIMAL WHERE ID_ANIMAL = ?"), {animal}), QStringLiteral("ESTRELA"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.ana}), QStringLiteral("2"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT CHASSIS || '/' || VALOR || '/' || DUT FROM COP_VEICULO WHERE CODTABELAFIPE = ?"), {animal}),
              QStringLiteral("ESTRELA/25000.00/ABQM-123"));
    EXPECT_EQ(totais(), (QStringList{"600,00", "30.000,00", "900,00"}));

    const QString linha = s.texto(QStringLiteral("SELECT CODVEICULO FROM COP_VEICULO WHERE CODTABELAFIPE = ?"), {animal});

    // Print and pictures of an animal are not offered by this register.
    for (const char* botao : {"btnImprimeAnimalCop", "btnImagensAnimalCop"}) {
        ASSERT_TRUE(c.habilitado(QLatin1String(botao)));
        c.clica(QLatin1String(botao));
        EXPECT_EQ(s.a.dialogos.textos().last(), QStringLiteral("Não implementado"));
    }
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO_FOTO WHERE CODVEICULO = ?"), {linha}), QStringLiteral("0"));

    s.a.dialogos.responde(Dialogos::Resposta::Nao);
    c.clica(QStringLiteral("btnExcluiAnimalCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM RAC_ANIMAL")), QStringLiteral("1"));
    // The database refuses the animal after its row was deleted: both stay.
    s.a.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_ANIMAL 'Animal preso'"));
    s.a.executa(QStringLiteral("CREATE TRIGGER T_TESTE_ANIMAL FOR RAC_ANIMAL BEFORE DELETE AS BEGIN EXCEPTION E_TESTE_ANIMAL; END"));
    s.a.dialogos.responde(Dialogos::Resposta::Sim);
    c.clica(QStringLiteral("btnExcluiAnimalCop"));
    EXPECT_TRUE(s.a.dialogos.textos().last().contains(QStringLiteral("Animal preso"))) << s.a.dialogos.textos().last().toStdString();
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE CODVEICULO = ?"), {linha}), QStringLiteral("1"));
    EXPECT_EQ(c.linhas(QStringLiteral("dbgAnimalCop")), 1);
    s.a.executa(QStringLiteral("DROP TRIGGER T_TESTE_ANIMAL"));
    // The animal's exit is its row's: out of the totals.
    c.clica(QStringLiteral("btnAlteraAnimalCop"));
    c.digita(QStringLiteral("dbeDATA_SAIDACop"), QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    c.clica(QStringLiteral("btnSalvaAnimalCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT IIF(DTSAIDA = CURRENT_DATE, 'HOJE', DTSAIDA) FROM COP_VEICULO WHERE CODVEICULO = ?"), {linha}),
              QStringLiteral("HOJE"));
    EXPECT_EQ(totais(), (QStringList{"100,00", "5.000,00", "150,00"}));
    c.clica(QStringLiteral("btnAlteraAnimalCop"));
    c.digita(QStringLiteral("dbeDATA_SAIDACop"), QString());
    c.tecla(Qt::Key_Delete);
    c.clica(QStringLiteral("btnSalvaAnimalCop"));
    EXPECT_EQ(totais(), (QStringList{"600,00", "30.000,00", "900,00"}));
    s.a.dialogos.responde(Dialogos::Resposta::Sim);
    c.clica(QStringLiteral("btnExcluiAnimalCop"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM RAC_ANIMAL")), QStringLiteral("0"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE CODVEICULO = ?"), {linha}), QStringLiteral("0"));
    EXPECT_EQ(s.texto(QStringLiteral("SELECT COUNT(*) FROM COP_VEICULO WHERE ID_CLIFOR = ?"), {s.ana}), QStringLiteral("1"));   // her own vehicle stays
    EXPECT_EQ(totais(), (QStringList{"100,00", "5.000,00", "150,00"}));
    EXPECT_EQ(s.a.dialogos.respostasPendentes(), 0);
}
