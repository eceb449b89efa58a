// The product search: every match mode on list columns, code types and every code; typed
// quotes, "%" and "_" taken literally; what is handed back on conclusion.
#include "framework/LeituraEmPartes.h"
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "stock/IndiceDescricoesMercadoria.h"
#include "stock/RotinasMercadoria.h"
#include "stock/formEstoqueBusca.h"
#include "stock/formEstoqueCodigoSemelhante.h"
#include "tests/stock/AmbienteEstoque.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

struct AmbienteBusca : AmbienteEstoque {
    int padrao = 0, barra = 0;
    int parafuso = 0, porca = 0, arruela = 0, camisa = 0, velho = 0, outro = 0;
    AmbienteBusca()
    {
        padrao = tipoCodigo(QStringLiteral("PADRAO"));
        barra = tipoCodigo(QStringLiteral("BARRA"));
        parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(padrao));
        parametro(QStringLiteral("ES_CAMPO_BUSCA"), QStringLiteral("DESCRIÇÃO"));
        parafuso = mercadoria(QStringLiteral("PARAFUSO 10MM"), 1.5);
        porca = mercadoria(QStringLiteral("PORCA 10MM"), 0.5);
        arruela = mercadoria(QStringLiteral("ARRUELA 100% INOX"), 0.2);
        camisa = mercadoria(QStringLiteral("CAMISA O'NEILL"), 80);
        velho = mercadoria(QStringLiteral("PARAFUSO VELHO"), 1);
        outro = mercadoria(QStringLiteral("ARRUELA COMUM"), 0.1);
        executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 0 WHERE ID_MERCADORIA = ?"), {velho});
        codigo(parafuso, padrao, QStringLiteral("P-001"));
        codigo(parafuso, barra, QStringLiteral("7891000000011"));
        codigo(porca, padrao, QStringLiteral("P-002"));
        codigo(porca, barra, QStringLiteral("7891000000028"));
        codigo(arruela, padrao, QStringLiteral("A_1"));
        codigo(outro, padrao, QStringLiteral("AX1"));
        codigo(camisa, padrao, QStringLiteral("D'1"));
        codigo(velho, padrao, QStringLiteral("P-009"));
    }
};

// The ids of the list, in order.
QList<int> ids(DataSet* ds)
{
    QList<int> r;
    for (int i = 0; i < ds->RecordCount(); ++i) r << ds->valorNaLinha(i, ds->FieldByName(QStringLiteral("CODIGO")).Index()).toInt();
    return r;
}

void escolheTipo(TformEstoqueBusca& j, const QString& nome)
{
    for (int i = j.QtdCamposBusca; i < j.cbCamposBusca->count(); ++i)
        if (j.cbCamposBusca->itemText(i).left(50).trimmed() == nome) j.cbCamposBusca->setCurrentIndex(i);
}

} // namespace

TEST(BuscaMercadoria, TodosOsModosPorCampoETipoDeCodigo)
{
    AmbienteBusca amb;
    TformEstoqueBusca janela;
    janela.FormShow();
    struct Caso {
        const char* campo;   // list field label, code type name or "TODOS OS CÓDIGOS"
        const char* modo;
        QString texto;
        QList<int> esperado;
    };
    const Caso casos[] = {
        {"DESCRIÇÃO", "COMECE COM", QStringLiteral("PARAFUSO"), {amb.parafuso}},
        {"DESCRIÇÃO", "CONTENHA", QStringLiteral("10MM"), {amb.parafuso, amb.porca}},
        {"DESCRIÇÃO", "CONTENHA", QStringLiteral("100%"), {amb.arruela}},
        {"DESCRIÇÃO", "CONTENHA", QStringLiteral("O'NEILL"), {amb.camisa}},
        {"DESCRIÇÃO", "IGUAL", QStringLiteral("PORCA 10MM"), {amb.porca}},
        {"DESCRIÇÃO", "QUALQUER TERMO", QStringLiteral("PORCA INOX"), {amb.arruela, amb.porca}},
        {"DESCRIÇÃO", "TODOS OS TERMOS", QStringLiteral("ARRUELA INOX"), {amb.arruela}},
        {"CODIGO PADRÃO", "COMECE COM", QStringLiteral("A_"), {amb.arruela}},
        {"CÓDIGO", "IGUAL", QString::number(amb.porca), {amb.porca}},
        {"BARRA", "IGUAL", QStringLiteral("7891000000028"), {amb.porca}},
        {"BARRA", "CONTENHA", QStringLiteral("00001"), {amb.parafuso}},
        {"PADRAO", "CONTENHA", QStringLiteral("'"), {amb.camisa}},
        {"PADRAO", "QUALQUER TERMO", QStringLiteral("P-001 AX"), {amb.outro, amb.parafuso}},
        {"TODOS OS CÓDIGOS", "COMECE COM", QStringLiteral("789"), {amb.parafuso, amb.porca}},
        {"TODOS OS CÓDIGOS", "TODOS OS TERMOS", QStringLiteral("P- 2"), {amb.porca}},
    };
    for (const Caso& c : casos) {
        const QString campo = QString::fromUtf8(c.campo);
        const int pos = janela.IndiceCampo(campo);
        if (pos > 0 && pos < janela.QtdCamposBusca) janela.cbCamposBusca->setCurrentIndex(pos);
        else escolheTipo(janela, campo);
        janela.cbOpcoesBusca->setCurrentText(QString::fromUtf8(c.modo));
        janela.edtTexto->setText(c.texto);
        janela.actFiltrarExecute();
        EXPECT_EQ(ids(amb.est->cdsBuscaMerc), c.esperado) << c.campo << " " << c.modo << " " << c.texto.toStdString();
    }
    EXPECT_TRUE(amb.dialogos.mensagens().isEmpty()) << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();

    // Inactive products under "Inativas".
    janela.DefineSituacao(CriteriosBuscaMercadoria::Situacao::Inativas);
    janela.cbCamposBusca->setCurrentIndex(janela.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
    janela.cbOpcoesBusca->setCurrentText(QStringLiteral("COMECE COM"));
    janela.edtTexto->setText(QStringLiteral("PARAFUSO"));
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{amb.velho});

    // A heading is no search field.
    janela.cbCamposBusca->setCurrentIndex(0);
    janela.actFiltrarExecute();
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("É necessário informar a opções de busca!"));
}

// The statements the window prepares once it is shown are the ones its first searches by the
// business's field run: searching then prepares none of its own.
TEST(BuscaMercadoria, PrimeirasBuscasJaPreparadas)
{
    AmbienteBusca amb;
    const auto preparadas = [&] {
        QSqlQuery q(amb.banco.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT MON$SQL_TEXT FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                          "AND MON$SQL_TEXT CONTAINING 'VW_MERCADORIA_CODIGO_PADRAO'")));
        QStringList textos;
        while (q.next()) textos << q.value(0).toString();
        textos.sort();
        return textos;
    };
    TformEstoqueBusca janela;
    janela.FormShow();
    const QStringList antes = preparadas();
    QApplication::processEvents();
    const QStringList prontas = preparadas();
    EXPECT_EQ(prontas.size(), antes.size() + 2);
    for (const auto& [modo, texto] : {std::pair{"COMECE COM", "PARAFUSO"}, {"CONTENHA", "10MM"}, {"TODOS OS TERMOS", "ARRUELA INOX"}}) {
        SCOPED_TRACE(modo);
        janela.cbOpcoesBusca->setCurrentText(QLatin1String(modo));
        janela.edtTexto->setText(QLatin1String(texto));
        janela.actFiltrarExecute();
        EXPECT_FALSE(amb.est->cdsBuscaMerc->IsEmpty());
        amb.est->cdsBuscaMerc->Close();
        EXPECT_EQ(preparadas(), prontas);
    }
}

TEST(BuscaMercadoria, ConclusaoDevolveIdECodigoPadrao)
{
    AmbienteBusca amb;
    TformEstoqueBusca janela;
    janela.FormShow();
    EXPECT_EQ(janela.PegaCodigoEscolhido(), 0);
    escolheTipo(janela, QStringLiteral("BARRA"));
    janela.cbOpcoesBusca->setCurrentText(QStringLiteral("IGUAL"));
    janela.edtTexto->setText(QStringLiteral("7891000000028"));
    janela.actFiltrarExecute();
    // The list shows the code found; the caller gets the product's standard code.
    EXPECT_EQ(amb.est->cdsBuscaMerc->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString(), QStringLiteral("7891000000028"));
    janela.actConluidoExecute();
    EXPECT_EQ(janela.PegaCodigoEscolhido(), amb.porca);
    EXPECT_EQ(amb.est->CodigoPadraoEscolhido, QStringLiteral("P-002"));
    EXPECT_EQ(amb.est->cdsMercadoria->Tag, amb.porca);

    // A report asking for the last product of a range gets it in the range record.
    amb.est->TagFaixa = 98;
    TformEstoqueBusca faixa;
    faixa.FormShow();
    faixa.cbCamposBusca->setCurrentIndex(faixa.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
    faixa.edtTexto->setText(QStringLiteral("CAMISA"));
    faixa.actFiltrarExecute();
    faixa.actConluidoExecute();
    EXPECT_EQ(amb.est->cdsMerc->FieldByName(QStringLiteral("ID_FINAL")).AsInteger(), amb.camisa);
    EXPECT_EQ(amb.est->cdsMerc->FieldByName(QStringLiteral("CP_FINAL")).AsString(), QStringLiteral("D'1"));
    EXPECT_TRUE(amb.est->cdsMerc->FieldByName(QStringLiteral("ID_INICIAL")).IsNull());

    // Concluding on an empty list changes nothing.
    TformEstoqueBusca outra;
    outra.FormShow();
    outra.cbCamposBusca->setCurrentIndex(outra.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
    outra.edtTexto->setText(QStringLiteral("NADA DISSO"));
    outra.actFiltrarExecute();
    outra.actConluidoExecute();
    EXPECT_EQ(outra.PegaCodigoEscolhido(), 0);
    EXPECT_EQ(outra.result(), 0);
}

TEST(BuscaMercadoria, ListaVaziaMostraSoAsIncluidasDepoisDeAbrir)
{
    AmbienteBusca amb;
    amb.parametro(QStringLiteral("ES_VEREST_VAZIO"), QStringLiteral("SIM"));
    TformEstoqueBusca janela;
    EXPECT_TRUE(amb.est->cdsBuscaMerc->IsEmpty());
    janela.FormShow();
    const int nova = amb.mercadoria(QStringLiteral("NOVA"));
    janela.cbCamposBusca->setCurrentIndex(janela.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
    janela.edtTexto->clear();
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{nova});
    // A typed text lists only its matches, not what was created since.
    janela.cbOpcoesBusca->setCurrentText(QStringLiteral("CONTENHA"));
    janela.edtTexto->setText(QStringLiteral("PORCA"));
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), (QList<int>{amb.porca}));
}

TEST(BuscaMercadoria, AtivarDesativarEClassificacoes)
{
    AmbienteBusca amb;
    TformEstoqueBusca janela;
    janela.FormShow();
    janela.cbCamposBusca->setCurrentIndex(janela.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
    janela.edtTexto->setText(QStringLiteral("PORCA"));
    janela.actFiltrarExecute();
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = NULL WHERE ID_MERCADORIA = ?"), {amb.porca});
    janela.Ativar1Click();   // an empty ATIVO counts as active: it becomes inactive
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ATIVO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {amb.porca}).toInt(), 0);
    // A blocked right says so and changes nothing.
    amb.defineDireito(1, QStringLiteral("formEstoqueBusca"), QStringLiteral("BOTAO"), QStringLiteral("Ativar/Desativar Mercadoria"), 1);
    janela.DefineSituacao(CriteriosBuscaMercadoria::Situacao::Todas);
    janela.actFiltrarExecute();
    janela.Ativar1Click();
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Acesso negado!"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ATIVO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {amb.porca}).toInt(), 0);
    janela.DefineSituacao(CriteriosBuscaMercadoria::Situacao::Ativas);

    // ES_CLASSIFICACAO_F6 keeps only the product types it names.
    amb.est->cdsClassificacao->Open();
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 4 WHERE ID_MERCADORIA = ?"), {amb.arruela});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 1 WHERE ID_MERCADORIA <> ?"), {amb.arruela});
    amb.parametro(QStringLiteral("ES_CLASSIFICACAO_F6"), QStringLiteral("PC"));
    janela.cbOpcoesBusca->setCurrentText(QStringLiteral("COMECE COM"));
    janela.edtTexto->setText(QStringLiteral("ARRUELA"));
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{amb.arruela});
    // "Visualisar todas as classificações" lifts it only for users who may open the invoices.
    janela.menuTodasClassificacoesClick();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{amb.arruela});
    MenuPrincipal::Registra({{QStringLiteral("&Movimento"), QStringLiteral("&Notas Fiscais")}, QStringLiteral("Movimento"),
                             QStringLiteral("Notas Fiscais"), [] {}, {}, {}, QStringLiteral("actNotasFiscais")});
    amb.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Movimento"), QStringLiteral("Notas Fiscais"), 1);
    janela.menuTodasClassificacoesClick();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{amb.arruela});
    amb.executa(QStringLiteral("DELETE FROM USR_ACESSO"));
    janela.menuTodasClassificacoesClick();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), (QList<int>{amb.arruela, amb.outro}));
}

TEST(AchaMercadoria, NenhumaUmaOuEscolhaEntreSemelhantes)
{
    AmbienteBusca amb;
    EXPECT_EQ(AchaMercadoria(QStringLiteral("Z"), QStringLiteral("C")), 0);
    amb.parametro(QStringLiteral("ES_COD_PADRAO_NF"), QString::number(amb.barra));
    EXPECT_EQ(AchaMercadoria(QStringLiteral("P-002"), QStringLiteral("C")), 1);
    EXPECT_EQ(amb.est->cdsCodigoPadrao->Tag, amb.porca);
    // The invoice reference (another code type) beside the standard code.
    EXPECT_EQ(amb.est->cdsCodigoPadrao->FieldByName(QStringLiteral("REFERENCIA")).AsString(), QStringLiteral("7891000000028"));
    // Several: the picker chooses, or is closed.
    amb.dialogos.naJanela([](QDialog& j) {
        auto& w = static_cast<TformEstoqueCodigoSemelhante&>(j);
        w.btnConfirmarClick();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(AchaMercadoria(QStringLiteral("ARRUELA"), QStringLiteral("D")), 1);
    EXPECT_EQ(amb.est->cdsCodigoPadrao->Tag, amb.arruela);
    amb.dialogos.naJanela([](QDialog& j) {
        static_cast<TformEstoqueCodigoSemelhante&>(j).btnCancelarClick();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(AchaMercadoria(QStringLiteral("P-00"), QStringLiteral("C")), -1);
    EXPECT_EQ(amb.est->cdsCodigoPadrao->Tag, 0);
    EXPECT_EQ(amb.dialogos.janelas(),
              (QStringList{QStringLiteral("formEstoqueCodigoSemelhante"), QStringLiteral("formEstoqueCodigoSemelhante")}));
}

TEST(BuscaMercadoria, JanelaMostradaComoNoPrograma)
{
    AmbienteBusca amb;
    amb.parametro(QStringLiteral("ES_TIPO_BUSCA"), QStringLiteral("3"));
    amb.parametro(QStringLiteral("ES_CRITERIO_BUSCA"), QStringLiteral("CONTENHA"));
    TformEstoqueBusca janela;
    janela.show();
    QApplication::processEvents();
    EXPECT_EQ(janela.cbOpcoesBusca->currentText(), QStringLiteral("CONTENHA"));
    // Every active product, by description; the codes of the current one beside.
    EXPECT_EQ(amb.est->cdsBuscaMerc->RecordCount(), 6);
    EXPECT_EQ(janela.cbCamposBusca->currentText(), QStringLiteral("DESCRIÇÃO"));
    EXPECT_GT(janela.cdsBuscaCodMercadoria->RecordCount(), 0);
    // Descriptions and bar codes are seen whole.
    const auto cabe = [](DBGrid* grade, const QString& campo, const QString& texto) {
        const int coluna = grade->modelo()->colunaDoCampo(campo);
        return coluna >= 0 && grade->columnWidth(coluna) > grade->fontMetrics().horizontalAdvance(texto);
    };
    EXPECT_TRUE(cabe(janela.dbgBusca, QStringLiteral("DESCRICAO"), QStringLiteral("ARRUELA 100% INOX")));
    EXPECT_TRUE(cabe(janela.dbgCodigos, QStringLiteral("CODIGO"), QStringLiteral("7891000000011")));
    // Typing a description moves to the first product beginning with it, whatever the case.
    emit janela.edtTexto->textEdited(QStringLiteral("porc"));
    EXPECT_EQ(amb.est->cdsBuscaMerc->FieldByName(QStringLiteral("CODIGO")).AsInteger(), amb.porca);
    janela.edtTexto->clear();
    // Enter on an empty text switches the field (ES_TIPO_BUSCA 3: description and code).
    janela.edtTextoEnter();
    EXPECT_EQ(janela.cbCamposBusca->currentText(), QStringLiteral("CÓDIGO"));
    janela.edtTextoEnter();
    EXPECT_EQ(janela.cbCamposBusca->currentText(), QStringLiteral("DESCRIÇÃO"));
    janela.edtTexto->setText(QStringLiteral("ORCA"));
    janela.edtTextoEnter();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{amb.porca});
    janela.actConluidoExecute();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.PegaCodigoEscolhido(), amb.porca);
}

TEST(BuscaMercadoria, BuscaCompletaEFiltroDetalhado)
{
    AmbienteBusca amb;
    amb.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, TIPO, PESSOA, NOME) VALUES (1, 'F', 'J', 'ACME 50% LTDA')"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ID_CLIFOR = 1, APLICACAO = 'MARCENARIA' WHERE ID_MERCADORIA IN (?, ?)"),
                {amb.parafuso, amb.arruela});
    TformEstoqueBusca janela;
    janela.FormShow();
    // With no simple text the complete-search fields select.
    janela.edtTexto->clear();
    janela.edtFornecedor->setText(QStringLiteral("50%"));
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), (QList<int>{amb.arruela, amb.parafuso}));
    janela.edtProduto->setText(QStringLiteral("PARA"));
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{amb.parafuso});
    // The detailed filter narrows a field search.
    janela.edtFornecedor->clear();
    janela.edtProduto->clear();
    janela.cbCamposBusca->setCurrentIndex(janela.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
    janela.cbOpcoesBusca->setCurrentText(QStringLiteral("CONTENHA"));
    janela.edtTexto->setText(QStringLiteral("1"));
    janela.cbCampoFiltro->setCurrentText(QStringLiteral("APLICACAO"));
    janela.edtFiltro->setText(QStringLiteral("MARCEN"));
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), (QList<int>{amb.arruela, amb.parafuso}));
}

// Descriptions that merely contain texts are found in memory: the same products, in the same
// order, as the database's own LIKE over the descriptions (case and accents ignored by their
// collation), and the index follows what is saved.
TEST(BuscaMercadoria, DescricaoNaMemoriaConcordaComOBanco)
{
    AmbienteBusca amb;
    for (const char* d : {"caneta azul", "CANETA AZUL", "CANETA  AZUL FINA", "AZULEJO CANETADO", "AÇÚCAR 1KG", "acucar",
                          "50% OFF_X", "50 OFF X", "ZETA", "CANETA AZUL"})
        amb.mercadoria(QString::fromUtf8(d));
    const int semDescricao = amb.mercadoria(QString());
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = NULL WHERE ID_MERCADORIA = ?"), {semDescricao});
    TformEstoqueBusca janela;
    janela.FormShow();
    janela.cbCamposBusca->setCurrentIndex(janela.IndiceCampo(QStringLiteral("DESCRIÇÃO")));

    // The database's answer: every term as LIKE '%term%', active products, by description.
    auto doBanco = [&](const QStringList& termos, bool todos) {
        QStringList partes;
        QVariantList valores;
        for (QString t : termos) {
            t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
            partes << QStringLiteral("DESCRICAO LIKE ? ESCAPE '\\'");
            valores << QStringLiteral("%") + t + QStringLiteral("%");
        }
        QSqlQuery q(amb.banco.db());
        q.prepare(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE (ATIVO IS NULL OR ATIVO = 1) AND (") +
                  partes.join(todos ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
                  QStringLiteral(") ORDER BY DESCRICAO, ID_MERCADORIA"));
        for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
        EXPECT_TRUE(q.exec());
        QList<int> r;
        while (q.next()) r << q.value(0).toInt();
        return r;
    };
    struct Caso { const char* modo; const char* texto; QStringList termos; bool todos; };
    const Caso casos[] = {
        {"CONTENHA", "CANETA AZUL", {QStringLiteral("CANETA AZUL")}, true},
        {"CONTENHA", "azul", {QStringLiteral("azul")}, true},
        {"CONTENHA", "50% OFF_", {QStringLiteral("50% OFF_")}, true},
        {"CONTENHA", "ÇÚ", {QStringLiteral("ÇÚ")}, true},
        {"TODOS OS TERMOS", "AZUL CANETA", {QStringLiteral("AZUL"), QStringLiteral("CANETA")}, true},
        {"TODOS OS TERMOS", "NETA ZUL", {QStringLiteral("NETA"), QStringLiteral("ZUL")}, true},
        {"QUALQUER TERMO", "ZETA 1KG FINA", {QStringLiteral("ZETA"), QStringLiteral("1KG"), QStringLiteral("FINA")}, false},
        {"QUALQUER TERMO", "NADA", {QStringLiteral("NADA")}, false},
    };
    for (const Caso& c : casos) {
        janela.cbOpcoesBusca->setCurrentText(QString::fromUtf8(c.modo));
        janela.edtTexto->setText(QString::fromUtf8(c.texto));
        janela.actFiltrarExecute();
        EXPECT_TRUE(amb.est->cdsBuscaMerc->lidoPorChaves());
        EXPECT_EQ(ids(amb.est->cdsBuscaMerc), doBanco(c.termos, c.todos)) << c.modo << " " << c.texto;
    }

    // A description saved meanwhile is searched as saved; a new product shows up.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'BORRACHA' WHERE DESCRICAO = 'ZETA'"));
    const int nova = amb.mercadoria(QStringLiteral("ZETA NOVA"));
    janela.cbOpcoesBusca->setCurrentText(QStringLiteral("CONTENHA"));
    janela.edtTexto->setText(QStringLiteral("ZETA"));
    janela.actFiltrarExecute();
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), QList<int>{nova});

    // After a change only the products written down as changed are read again: a description
    // rewritten behind the index's back (its trigger off) stays as the index knew it, while the
    // products changed meanwhile, removed or left without a description follow the database.
    const int lapis = amb.mercadoria(QStringLiteral("LAPIS PRETO"));
    const auto achados = [&](const char* texto) {
        janela.edtTexto->setText(QString::fromUtf8(texto));
        janela.actFiltrarExecute();
        return ids(amb.est->cdsBuscaMerc);
    };
    ASSERT_EQ(achados("LAPIS"), QList<int>{lapis});
    amb.executa(QStringLiteral("ALTER TRIGGER TG_EST_MERCADORIA_DESCRICOES INACTIVE"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'GIZ PRETO' WHERE ID_MERCADORIA = ?"), {lapis});
    amb.executa(QStringLiteral("ALTER TRIGGER TG_EST_MERCADORIA_DESCRICOES ACTIVE"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'LAPIS AZUL' WHERE ID_MERCADORIA = ?"), {nova});
    amb.executa(QStringLiteral("DELETE FROM EST_MERCADORIA WHERE DESCRICAO = 'BORRACHA'"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = NULL WHERE DESCRICAO = 'AÇÚCAR 1KG'"));
    // The index still knows "LAPIS PRETO": that product is listed (after "LAPIS AZUL"), as it now
    // reads ("GIZ PRETO").
    EXPECT_EQ(achados("LAPIS"), (QList<int>{nova, lapis}));
    EXPECT_TRUE(achados("BORRACHA").isEmpty());
    EXPECT_EQ(achados("ÇÚ").size(), 1);                 // "acucar" only

    // A clicked column title sorts the rows found.
    janela.edtTexto->setText(QStringLiteral("CANETA"));
    janela.actFiltrarExecute();
    const QList<int> porDescricao = ids(amb.est->cdsBuscaMerc);
    ASSERT_EQ(porDescricao.size(), 5);   // in any case
    emit janela.dbgBusca->tituloClicado(janela.dbgBusca->modelo()->colunaDoCampo(QStringLiteral("CODIGO")));
    QList<int> crescente = porDescricao;
    std::sort(crescente.begin(), crescente.end());
    EXPECT_EQ(ids(amb.est->cdsBuscaMerc), crescente);
}

// A description search's list read a packet at a time as it is scrolled is the whole match list,
// in every mode; descriptions changed by another workstation and taken by the index between two
// packets (renamed into the part not yet read, left without a description, added) do not move it,
// while a new search finds them.
TEST(BuscaMercadoria, ListaEmPacotesNaoMudaComOIndice)
{
    AmbienteBusca amb;
    amb.executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, SALDO) VALUES (1000 + :I, "
        "DECODE(MOD(:I, 4), 0, 'CABO AZUL', 1, 'PORCA INOX', 2, 'CABO PORCA', 'TINTA') || ' ' || LPAD(MOD(:I * 37, 401), 3, '0'), "
        "1, 1, 1, 0); I = I + 1; END END"));
    const auto doBanco = [&](const QStringList& termos, bool todos) {
        QStringList partes;
        for (const QString& t : termos) partes << QStringLiteral("DESCRICAO CONTAINING '%1'").arg(t);
        QSqlQuery q(amb.banco.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE (ATIVO IS NULL OR ATIVO = 1) AND (") +
                           partes.join(todos ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
                           QStringLiteral(") ORDER BY DESCRICAO, ID_MERCADORIA")));
        QList<int> r;
        while (q.next()) r << q.value(0).toInt();
        return r;
    };
    TformEstoqueBusca janela;
    janela.FormShow();
    janela.cbCamposBusca->setCurrentIndex(janela.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
    QSqlDatabase outra = amb.banco.abreOutraConexao(QStringLiteral("outra-estacao"));
    struct Caso { const char* modo; const char* texto; QStringList termos; bool todos; };
    const Caso casos[] = {
        {"CONTENHA", "cabo", {QStringLiteral("CABO")}, true},
        {"TODOS OS TERMOS", "PORCA CABO", {QStringLiteral("PORCA"), QStringLiteral("CABO")}, true},
        {"QUALQUER TERMO", "AZUL INOX", {QStringLiteral("AZUL"), QStringLiteral("INOX")}, false},
    };
    int serie = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        const QList<int> antes = doBanco(c.termos, c.todos);
        ASSERT_GT(antes.size(), LinhasPorPacoteBuscaMercadoria);
        janela.cbOpcoesBusca->setCurrentText(QString::fromUtf8(c.modo));
        janela.edtTexto->setText(QString::fromUtf8(c.texto));
        janela.actFiltrarExecute();
        DataSet* lista = amb.est->cdsBuscaMerc;
        ASSERT_EQ(lista->linhasLidas(), LinhasPorPacoteBuscaMercadoria);
        ++serie;
        executaSql(outra, QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'AAA ' || DESCRICAO WHERE ID_MERCADORIA = ?"), {antes.last()});
        executaSql(outra, QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = NULL WHERE ID_MERCADORIA = ?"), {antes[antes.size() - 2]});
        executaSql(outra, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, SALDO) "
                                         "VALUES (?, 'CABO PORCA AZUL INOX', 1, 1, 1, 0)"), {5000 + serie});
        const QList<qint64> agora = IndiceDescricoesMercadoria::instancia().Procura(c.termos, c.todos);   // the index takes the changes
        QList<int> novos;
        for (qint64 id : agora) novos << int(id);
        EXPECT_EQ(novos, doBanco(c.termos, c.todos));
        EXPECT_EQ(ids(lista), antes);
    }
}

// The descriptions kept in a file between runs of the program never change what a search finds.
// A file up to date, or behind changes that another workstation made since, is taken with those
// changes; one cut short, damaged, of another database, or whose database no longer holds the
// changes it ends with (the log emptied, the version gone back) or has too many changes since is
// left aside, and the descriptions are read whole. The search window begins the read as it opens.
TEST(BuscaMercadoria, DescricoesGuardadasNuncaMudamOQueSeAcha)
{
    BancoTeste outro(BancoTeste::Modo::Embarcado, QStringLiteral("outro-banco"));   // outlives the test's own database
    AmbienteBusca amb;
    IndiceDescricoesMercadoria& indice = IndiceDescricoesMercadoria::instancia();
    const QString arquivo = IndiceDescricoesMercadoria::Arquivo();
    const struct {
        QStringList termos;
        bool todos;
    } buscas[] = {
        {{QStringLiteral("PARAFUSO")}, true},
        {{QStringLiteral("10MM")}, true},
        {{QStringLiteral("ARRUELA"), QStringLiteral("CAMISA")}, false},
        {{QStringLiteral("PARAFUSO"), QStringLiteral("10MM")}, true},
        {{QStringLiteral("NOVA")}, true},
    };
    const auto achados = [&] {
        QList<QList<qint64>> r;
        for (const auto& b : buscas) r << indice.Procura(b.termos, b.todos);
        return r;
    };
    const auto leArquivo = [](const QString& nome = IndiceDescricoesMercadoria::Arquivo()) {
        QFile f(nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto gravaArquivo = [&](const QByteArray& dados) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
    };

    // The file another database of the same layout leaves.
    QByteArray deOutroBanco;
    {
        executaSql(outro.db(), QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (1, 'PARAFUSO ESTRANHO', 1)"));
        dmSYS->UsaConexao(outro.db());
        indice.Invalida();
        EXPECT_EQ(indice.Procura({QStringLiteral("PARAFUSO")}, true), QList<qint64>{1});
        deOutroBanco = leArquivo();
        dmSYS->UsaConexao(amb.banco.db());
        indice.Invalida();
    }
    ASSERT_FALSE(deOutroBanco.isEmpty());

    QSqlDatabase outra = amb.banco.abreOutraConexao(QStringLiteral("outra-estacao"));
    const struct {
        const char* nome;
        std::function<void()> muda;
        bool doArquivo;
    } casos[] = {
        {"nada mudou", [] {}, true},
        {"mudado por outra estação",
         [&] {
             executaSql(outra, QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'PORCA NOVA 10MM' WHERE ID_MERCADORIA = ?"), {amb.porca});
             executaSql(outra, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (900, 'PARAFUSO NOVO', 1)"));
             executaSql(outra, QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = NULL WHERE ID_MERCADORIA = ?"), {amb.velho});
             executaSql(outra, QStringLiteral("DELETE FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ?"), {amb.camisa});
             executaSql(outra, QStringLiteral("DELETE FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {amb.camisa});
         },
         true},
        {"cortado no fim", [&] { gravaArquivo(leArquivo().chopped(1)); }, false},
        {"cortado ao meio", [&] { gravaArquivo(leArquivo().left(leArquivo().size() / 2)); }, false},
        {"vazio", [&] { gravaArquivo(QByteArray()); }, false},
        {"uma descrição trocada no arquivo",
         [&] {
             QByteArray d = leArquivo();
             const QString texto = QStringLiteral("PARAFUSO");
             const qsizetype onde = d.indexOf(QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2));
             ASSERT_GE(onde, 0);
             d[onde] = 'X';
             gravaArquivo(d);
         },
         false},
        {"de outro banco", [&] { gravaArquivo(deOutroBanco); }, false},
        {"mudanças apagadas do banco",
         [&] {
             executaSql(outra, QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'ARRUELA APAGADA' WHERE ID_MERCADORIA = ?"), {amb.parafuso});
             executaSql(outra, QStringLiteral("DELETE FROM EST_DESCRICOES_ALTERADAS"));
         },
         false},
        {"muitas mudanças desde",
         [&] {
             executaSql(outra, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 6100) DO BEGIN "
                                              "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (:I, 'LOTE NOVA ' || :I, 1); "
                                              "I = I + 1; END END"));
         },
         false},
        {"versão das descrições voltou (o banco posto de volta de uma cópia mais antiga)",
         [&] {
             executaSql(outra, QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'PARAFUSO DE VOLTA' WHERE ID_MERCADORIA = ?"), {amb.parafuso});
             executaSql(outra, QStringLiteral("DELETE FROM EST_DESCRICOES_ALTERADAS WHERE VERSAO = (SELECT MAX(VERSAO) FROM EST_DESCRICOES_ALTERADAS)"));
             executaSql(outra, QStringLiteral("ALTER SEQUENCE SEQ_EST_DESCRICOES RESTART WITH 1"));
         },
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);

        // The descriptions read whole and kept in their file, as the program leaves them.
        indice.Invalida();
        QFile::remove(arquivo);
        indice.Procura(buscas[0].termos, true);
        ASSERT_TRUE(QFile::exists(arquivo));
        caso.muda();
        indice.Invalida();
        {
            TformEstoqueBusca janela;
            janela.FormShow();   // the window begins the read
            EXPECT_FALSE(indice.Carregado());
            indice.EsperaCarga();
        }
        const QList<QList<qint64>> comArquivo = achados();
        EXPECT_EQ(indice.DoArquivo(), caso.doArquivo);
        indice.Invalida();
        QFile::remove(arquivo);
        EXPECT_EQ(comArquivo, achados());
        EXPECT_FALSE(indice.DoArquivo());
    }
}

// A search begun on the descriptions taken from their file reads them where the file is: it goes on
// giving what it began with after the index let them go and another start wrote the file anew.
TEST(BuscaMercadoria, BuscaSegueDepoisDeOArquivoSerRegravado)
{
    AmbienteBusca amb;
    amb.executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (1000 + :I, "
        "DECODE(MOD(:I, 3), 0, 'CABO AZUL', 1, 'PORCA INOX', 'CABO PORCA') || ' ' || LPAD(MOD(:I * 37, 301), 3, '0'), 1); "
        "I = I + 1; END END"));
    IndiceDescricoesMercadoria& indice = IndiceDescricoesMercadoria::instancia();
    const QString arquivo = IndiceDescricoesMercadoria::Arquivo();
    const QStringList cabo{QStringLiteral("CABO")};
    indice.Invalida();
    QFile::remove(arquivo);
    const QList<qint64> antes = indice.Procura(cabo, true);   // read whole, and its file written
    ASSERT_EQ(antes.size(), 200);
    indice.Invalida();
    indice.Prepara();
    const ListaChaves lista = indice.Chaves(cabo, true);
    ASSERT_TRUE(indice.DoArquivo());
    EXPECT_EQ(lista.trecho(0, 10), antes.mid(0, 10));

    // Another start, every description changed meanwhile: the file read whole and written anew,
    // and the index held let go.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DESCRICAO = 'ZZ ' || DESCRICAO"));
    indice.Invalida();
    QFile::remove(arquivo);
    EXPECT_EQ(indice.Procura(cabo, true).size(), 200);
    indice.Invalida();
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(lista.trecho(10, 1000), antes.mid(10));
    EXPECT_EQ(lista.todas(), antes);
}

// The descriptions read whole in parts (ranges of a few keys, on three readers at once, with wide
// gaps among the keys), each range packed in one piece, give exactly what one statement fetched row
// by row on one connection gives: the same file, byte for byte, and the same products found. Also
// with no product at all, and with descriptions that hold the packing's marks and digits, empty,
// multi-byte and longest ones, keys at the integer's ends.
TEST(BuscaMercadoria, DescricoesLidasEmPartesComoNumaLeitura)
{
    AmbienteBusca amb;
    IndiceDescricoesMercadoria& indice = IndiceDescricoesMercadoria::instancia();
    const QString arquivo = IndiceDescricoesMercadoria::Arquivo();
    const struct Leitura {
        int leitores;
        qint64 largura;
        bool emBloco;
    } emPartes{3, 5, true}, inteira{1, LeituraEmPartes::LarguraPadrao, false};
    const auto le = [&](Leitura l, const QStringList& termos) {
        DataSet::defineLeitoresAdiante(l.leitores);
        LeituraEmPartes::defineLargura(l.largura);
        LeituraEmPartes::defineEmBloco(l.emBloco);
        indice.Invalida();
        QFile::remove(arquivo);
        const QList<qint64> achados = indice.Procura(termos, false);   // read whole, its file written
        DataSet::defineLeitoresAdiante(0);
        LeituraEmPartes::defineLargura(LeituraEmPartes::LarguraPadrao);
        LeituraEmPartes::defineEmBloco(true);
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return std::pair{achados, f.readAll()};
    };
    const QStringList termos{QStringLiteral("CABO"), QStringLiteral("AVILA"), QStringLiteral("PARAFUSO"), QStringLiteral("3:X")};

    amb.executa(QStringLiteral("DELETE FROM EST_CODIGOMERCADORIA"));
    amb.executa(QStringLiteral("DELETE FROM EST_MERCADORIA"));
    EXPECT_EQ(le(emPartes, termos), le(inteira, termos));
    EXPECT_TRUE(le(emPartes, termos).first.isEmpty());

    // Keys in runs with gaps of every size among them (a range with none, many ranges with none),
    // equal descriptions across ranges, accents, one without a description.
    amb.executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4000) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES ("
        "DECODE(MOD(:I, 4), 0, :I, 1, 100 + :I, 2, 100000 + :I * 7, 2000000000 - :I), "
        "DECODE(MOD(:I, 5), 0, 'CABO AZUL', 1, 'cabo azul ' || MOD(:I, 3), 2, 'Parafuso Ávila', 3, 'PARAFUSO AVILA', 'ÁGUA ' || :I), 1); "
        "I = I + 1; END END"));
    amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (50, NULL, 1)"));
    const std::pair<int, QString> estranhas[] = {
        {std::numeric_limits<int>::min(), QString("")},
        {-7, QStringLiteral("12:3;4 CABO")},
        {1, QString::fromUtf8("ÁÇÑ€𝐀 ação; 3:x")},
        {2, QString::fromUtf8("𝐀").repeated(50)},
        {3, QStringLiteral("CABO  ")},
        {5, QStringLiteral(";")},
        {std::numeric_limits<int>::max(), QStringLiteral("0:")},
    };
    for (const auto& [id, descricao] : estranhas)
        amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (?, ?, 1)"), {id, descricao});
    const auto [achados, bytes] = le(emPartes, termos);
    EXPECT_EQ(achados.size(), 3203);
    EXPECT_EQ(le(inteira, termos), std::pair(achados, bytes));
}

// The main program begins reading the descriptions in its main window's start-up work, once the
// user is in and the window is up: on a workstation without the index file the search window
// opened afterwards joins that read, and its first search reads nothing whole again (the file,
// written by that one read, is not written anew). Replacing the program's connection stops a read
// under way and closes its connections.
TEST(BuscaMercadoria, InicioDoProgramaComecaALeituraDasDescricoes)
{
    AmbienteBusca amb;
    amb.executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20000) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO) VALUES (1000 + :I, "
        "DECODE(MOD(:I, 3), 0, 'CABO AZUL', 1, 'PORCA INOX', 'CABO PORCA') || ' ' || :I, 1); I = I + 1; END END"));
    IndiceDescricoesMercadoria& indice = IndiceDescricoesMercadoria::instancia();
    indice.Invalida();
    const QString arquivo = IndiceDescricoesMercadoria::Arquivo();
    QFile::remove(arquivo);
    const auto outrasConexoes = [&] {
        return amb.valor(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")).toInt();
    };
    const int conexoes = outrasConexoes();

    PrincipalTeste principal(amb);   // shown, its start-up work not yet run
    EXPECT_FALSE(QFile::exists(arquivo));
    principal.janela().timerPrincipal->start();   // as showing the window starts it
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(arquivo); }, 60000));
    QFile::remove(arquivo);
    {
        TformEstoqueBusca janela;
        janela.FormShow();   // joins the read begun at the start
        EXPECT_EQ(indice.Procura({QStringLiteral("CABO")}, true).size(), 13333);
        EXPECT_EQ(indice.Procura({QStringLiteral("PORCA")}, true).size(), 13335);
    }
    EXPECT_TRUE(indice.Carregado());
    EXPECT_FALSE(indice.DoArquivo());
    indice.Invalida();   // waits for a file being written, if any
    EXPECT_FALSE(QFile::exists(arquivo));   // nothing read whole a second time

    // The connection replaced while the start-up's read goes on: it stops, its connections closed.
    principal.janela().timerPrincipalTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outrasConexoes() > conexoes; }, 10000));   // its connection open
    dmSYS->UsaConexao(dmSYS->SQLConn);
    EXPECT_FALSE(indice.Carregado());
    EXPECT_EQ(outrasConexoes(), conexoes);
}

// The list's price with the default surcharge (VE_TAXA_AVULSA) as the grid shows it: worked
// exactly and rounded once as the picture rounds (1,00 at 12,5 % is 1,125: 1,13).
TEST(BuscaMercadoria, PrecoComTaxaNaGradeArredondadoUmaSoVez)
{
    AmbienteEstoque amb;
    amb.parametro(QStringLiteral("VE_TAXA_AVULSA"), QStringLiteral("SIM"));
    amb.est->TaxaPadrao = 12.5;
    amb.mercadoria(QStringLiteral("A LIXA"), 1);       // 1,125
    amb.mercadoria(QStringLiteral("B PREGO"), 0.2);    // 0,225
    amb.mercadoria(QStringLiteral("C COLA"), 3);       // 3,375
    amb.mercadoria(QStringLiteral("D FITA"), 20.3);    // 22,8375
    TformEstoqueBusca janela;
    janela.show();
    QApplication::processEvents();
    Tela tela(&janela);
    EXPECT_EQ(tela.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Preço")),
              (QStringList{QStringLiteral("1,13"), QStringLiteral("0,23"), QStringLiteral("3,38"), QStringLiteral("22,84")}));
}
