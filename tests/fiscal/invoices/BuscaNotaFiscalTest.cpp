// The invoice search as the user meets it: opened from the main menu, its filters, the NF-e panel
// of the current note, the selection sum, the invoice window moving through the list, the billing
// queue offered when sales wait, and the NF-e housekeeping of its pop-up menu (an XML attached
// only when it is the note's document, authorised only with the tax authority's status 100).
#include "fiscal/invoices/formNotaFiscalBusca.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "registers/clientes/dmCLF.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/support/Tela.h"

#include "platform/data/DBGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

const QString Chave = QStringLiteral("31260311222333000181550010000004561000004561");

struct BuscaNotaFiscal : ::testing::Test {
    AmbienteEmissao a;
    TdmCLF clf;

    BuscaNotaFiscal()
    {
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTENTRADA = DTEMISSAO WHERE ID_MOVIMENTO = ?"), {a.nota});
        a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE = NULL, ARQUIVO = NULL, STATUS_NFE_NFCE = NULL WHERE ID_MOVIMENTO = ?"),
                  {a.nota});
    }
    // An NF-e file of the note in the monitor's folder: its key, the recipient and the status given.
    QString xml(const QString& chave, const QString& cnpj, const QString& cStat)
    {
        const QString nome = QStringLiteral("Arqs\\") + chave + QStringLiteral("-nfe.xml");
        QDir().mkpath(QFileInfo(a.local(nome)).absolutePath());
        QFile f(a.local(nome));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                               "<NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><nNF>456</nNF><dhEmi>2026-03-10T10:00:00-03:00</dhEmi></ide>"
                               "<dest><CNPJ>%2</CNPJ></dest></infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe>"
                               "<cStat>%3</cStat></infProt></protNFe></nfeProc>")
                    .arg(chave, cnpj, cStat)
                    .toUtf8());
        return QStringLiteral("C:\\MonitorFiscalNF\\") + nome;
    }
    // The search of outgoing notes on every note of March 2026.
    static void marco(Tela& t)
    {
        t.clica(QStringLiteral("rbTodas"));
        t.digita(QStringLiteral("dtpi"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtpf"), QStringLiteral("31032026"));
        t.clica(QStringLiteral("btnFiltro"));
    }
    static void anexa(Tela& t, const QString& caminho)
    {
        TformNotaFiscalBusca::EscolheArquivo = [caminho](QWidget*, const QString&, const QString&, const QString&) { return caminho; };
        t.janela()->findChild<QAction*>(QStringLiteral("AnexarXML"))->trigger();
        EXPECT_TRUE(t.visivel(QStringLiteral("gbAnexar")));
        t.clica(QStringLiteral("btnProcuraXML"));
        t.clica(QStringLiteral("btnAnexar"));
    }
};

TEST_F(BuscaNotaFiscal, MenuFiltrosPainelNFeSelecaoENavegacao)
{
    a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE = ?, ARQUIVO = 'C:\\MonitorFiscalNF\\Arqs\\x.xml', STATUS_NFE_NFCE = 'A' "
                             "WHERE ID_MOVIMENTO = ?"),
              {Chave, a.nota});
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Consulta de Notas Fiscais de Saída"));
        marco(t);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")),
                  (QStringList{QStringLiteral("000123"), QStringLiteral("000456"), QStringLiteral("777")}));
        // Every row selected: the count and the sum.
        t.clicaCelula(QStringLiteral("dbgBusca"), 0, QStringLiteral("Nº Nota"));
        t.tecla(Qt::Key_A, Qt::ControlModifier);
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("eQte")), QStringLiteral("3"));
        EXPECT_EQ(t.texto(QStringLiteral("eSelecao")), QStringLiteral("R$ 70,00"));
        // A text criterion ignores the period and the panel shows the note's NF-e.
        t.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
        t.digita(QStringLiteral("eTexto"), QStringLiteral("0004"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), QStringList{QStringLiteral("000456")});
        EXPECT_EQ(t.texto(QStringLiteral("editSituacaoNFe")), QStringLiteral("Autorizada"));
        EXPECT_EQ(t.texto(QStringLiteral("editChave")), Chave);
        EXPECT_EQ(t.texto(QStringLiteral("editModeloNFE")), QStringLiteral("55"));
        // A value typed with its comma.
        t.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("VALOR DA NOTA"));
        t.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("IGUAL A"));
        t.digita(QStringLiteral("eTexto"), QStringLiteral("20,00"));
        t.clica(QStringLiteral("btnFiltro"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), (QStringList{QStringLiteral("777"), QStringLiteral("000123")}));
        // "Cancelada" needs its kind.
        t.clica(QStringLiteral("rbCancelada"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Configure o parâmetro 197, para conseguir aplicar este filtro "));
        a.parametro(QStringLiteral("ES_NF_CANCELADA"), QStringLiteral("99"));
        t.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("NUMERO"));
        t.digita(QStringLiteral("eTexto"), QString());
        t.tecla(Qt::Key_Backspace);
        t.clica(QStringLiteral("rbCancelada"));
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")).isEmpty());

        // The invoice window moves through the list it was opened from.
        marco(t);
        t.clicaCelula(QStringLiteral("dbgBusca"), 0, QStringLiteral("Nº Nota"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& n) {
            Tela::processa();
            EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("000123"));
            EXPECT_FALSE(n.habilitado(QStringLiteral("btnAnterior")));
            EXPECT_TRUE(n.habilitado(QStringLiteral("btnProximo")));
            n.clica(QStringLiteral("btnProximo"));
            EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("000456"));
            EXPECT_TRUE(n.janela()->windowTitle().startsWith(QStringLiteral("Nota nº: 000456")));
            n.clica(QStringLiteral("btnUltimo"));
            EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("777"));
            EXPECT_FALSE(n.habilitado(QStringLiteral("btnProximo")));
            n.clica(QStringLiteral("btnPrimeiro"));
            EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("000123"));
            n.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("btnVisualizar"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Saída")});
    EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formNotaFiscalCadastro")), 1);
}

// The criteria on each column find the rows the note list shows, wherever the name is kept: a
// registered customer's name (accents and case ignored), a walk-in name only where the note has no
// registered name, the trade name; the kind's stock flag and the loan kind filter; a title click
// orders by its column and the next filter by the search field again.
TEST_F(BuscaNotaFiscal, CriteriosNomesContabilEmprestimoEOrdem)
{
    a.executa(QStringLiteral("UPDATE OR INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO) VALUES (4, 'REMESSA', 'N')"));
    a.executa(QStringLiteral("UPDATE OR INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO) VALUES (5, 'EMPRESTIMO', 'S')"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET BAIXASALDO = 'S' WHERE CODTIPONOTA = 3"));
    a.executa(QStringLiteral("UPDATE CLF_PESSOAJURIDICA SET NOMEFANTASIA = 'Ribeirão Matriz' WHERE ID_CLIFOR = ?"), {a.empresa});
    const auto nota = [&](const QVariant& cliente, const QString& numero, int tipo, double valor, const QString& avulso) {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, VALORNOTA) "
                                 "VALUES (?, '1', ?, ?, ?, '2026-03-20', ?)"),
                  {id, tipo, numero, cliente, valor});
        if (!avulso.isEmpty())
            a.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, ?)"), {id, avulso});
    };
    nota(QVariant(QMetaType::fromType<int>()), QStringLiteral("901"), 3, 5, QStringLiteral("Josefa Avulsa"));
    nota(a.consumidor, QStringLiteral("902"), 3, 6, QStringLiteral("OUTRA PESSOA"));   // the registered name stands
    nota(a.empresa, QStringLiteral("903"), 4, 7, QString());
    nota(a.empresa, QStringLiteral("904"), 5, 8, QString());
    a.parametro(QStringLiteral("ES_NOTA_EMPRESTIMO"), QStringLiteral("5"));

    TformNotaFiscalBusca busca(QStringLiteral("S"));
    busca.show();
    Tela t(&busca);
    Tela::processa();
    const auto numeros = [&] { return t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")); };
    marco(t);
    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("000123"), QStringLiteral("000456"), QStringLiteral("777"), QStringLiteral("901"),
                                      QStringLiteral("902"), QStringLiteral("903")}));   // the loan apart
    t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Não"));
    t.clica(QStringLiteral("btnFiltro"));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("903")});
    t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Todas"));

    const struct {
        const char* campo;
        const char* criterio;
        const char* texto;
        QStringList notas;
    } casos[] = {
        {"NOME/RAZÃO", "CONTENHA", "JOSE", {"777", "000123", "902", "901"}},   // José da Silva before JOSEFA
        {"NOME/RAZÃO", "CONTENHA", "OUTRA", {}},
        {"NOME/RAZÃO", "COMECE COM", "JOSEFA", {"901"}},
        {"NOME/RAZÃO", "TODOS OS TERMOS", "SILVA JOSE", {"777", "000123", "902"}},
        {"NOME/RAZÃO", "QUALQUER TERMO", "AVULSA RIBEIRAO", {"000456", "903", "901"}},
        {"NOME FANTASIA", "CONTENHA", "MATRIZ", {"000456", "903"}},
        {"NUMERO", "IGUAL A", "902", {"902"}},
        {"NUMERO", "COMECE COM", "90", {"901", "902", "903"}},
        {"NUMERO", "CONTENHA", "0%", {}},   // the text taken literally
        {"SÉRIE", "IGUAL A", "1", {"000123", "000456"}},
        {"VALOR DA NOTA", "IGUAL A", "7,00", {"903"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(c.campo), QLatin1String(c.criterio), QLatin1String(c.texto)).toStdString());
        t.escolhe(QStringLiteral("cbCamposBusca"), QString::fromUtf8(c.campo));
        t.escolhe(QStringLiteral("cbOpcoesBusca"), QLatin1String(c.criterio));
        t.digita(QStringLiteral("eTexto"), QLatin1String(c.texto));
        t.clica(QStringLiteral("btnFiltro"));
        EXPECT_EQ(numeros(), c.notas);
    }

    // A title click orders by its column; the next filter by the search field again.
    t.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("NUMERO"));
    t.digita(QStringLiteral("eTexto"), QString());
    t.tecla(Qt::Key_Backspace);
    marco(t);
    auto* grade = busca.findChild<DBGrid*>(QStringLiteral("dbgBusca"));
    emit grade->horizontalHeader()->sectionClicked(int(t.titulos(QStringLiteral("dbgBusca")).indexOf(QStringLiteral("Valor da Nota"))));
    Tela::processa();
    EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Valor da Nota")),
              (QStringList{QStringLiteral("5,00"), QStringLiteral("6,00"), QStringLiteral("7,00"), QStringLiteral("20,00"),
                           QStringLiteral("20,00"), QStringLiteral("30,00")}));
    t.clica(QStringLiteral("btnFiltro"));
    EXPECT_EQ(numeros().first(), QStringLiteral("000123"));

    // The loans' own search lists the loan kind alone.
    TformNotaFiscalBusca emprestimos(QStringLiteral("SE"));
    emprestimos.show();
    Tela e(&emprestimos);
    Tela::processa();
    marco(e);
    EXPECT_EQ(e.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), QStringList{QStringLiteral("904")});
}

// "Ativa" and "Encerrada" open on the last note of the list (the last row on screen, the cursor on
// it) without reading the month's other notes; the list is the one "Executar filtro" gives, in its
// order, and the invoice window opened on that note moves up through it, still without reading it
// whole.
TEST_F(BuscaNotaFiscal, AtivaEEncerradaAbremNaUltimaNotaSemLerAsOutras)
{
    // Nothing read in the background meanwhile: on a loaded machine the steps below take longer
    // than the list's wait before it reads the rest.
    struct EsperaLonga {
        EsperaLonga() { DataSet::defineEsperaLeituraRestante(600000); }
        ~EsperaLonga() { DataSet::defineEsperaLeituraRestante(1000); }
    } espera;
    // A thousand notes of the last twenty days, one in three still open.
    a.executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                             "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, DTENTRADA, "
                             "DTFECHAMENTO, VALORNOTA) VALUES (900000 + :I, '1', 3, '7' || LPAD(:I, 5, '0'), %1, CURRENT_DATE - MOD(:I, 20), "
                             "CURRENT_DATE - MOD(:I, 20), IIF(MOD(:I, 3) = 0, NULL, CURRENT_DATE - MOD(:I, 20)), 10); I = I + 1; END END")
                  .arg(a.empresa));
    const auto numeros = [](bool abertas) {
        QStringList n;
        for (int i = 1; i <= 1000; ++i)
            if ((i % 3 == 0) == abertas) n << QStringLiteral("7%1").arg(i, 5, 10, QLatin1Char('0'));
        return n;
    };
    TformNotaFiscalBusca busca(QStringLiteral("S"));
    busca.resize(1366, 700);
    busca.show();
    Tela t(&busca);
    Tela::processa();
    auto* grade = busca.findChild<DBGrid*>(QStringLiteral("dbgBusca"));
    const struct {
        const char* escolha;
        bool abertas;
    } casos[] = {{"rbEncerrada", false}, {"rbAtiva", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escolha);
        const QStringList esperadas = numeros(c.abertas);
        t.clica(QLatin1String(c.escolha));
        Tela::processa();
        const int ultima = t.linhas(QStringLiteral("dbgBusca")) - 1;
        EXPECT_EQ(t.linhaAtual(QStringLiteral("dbgBusca")), ultima);
        EXPECT_EQ(t.celula(QStringLiteral("dbgBusca"), ultima, QStringLiteral("Nº Nota")), esperadas.last());
        // The whole row on screen, at the bottom of the grid.
        const QRect r = grade->visualRect(grade->model()->index(ultima, 0));
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.bottom(), grade->viewport()->height());
        EXPECT_GT(r.bottom(), grade->viewport()->height() - 2 * r.height());
        EXPECT_LT(t.linhas(QStringLiteral("dbgBusca")), esperadas.size());    // the others not read
        EXPECT_EQ(t.texto(QStringLiteral("eQte")), QStringLiteral("1"));         // that row selected
        EXPECT_EQ(t.texto(QStringLiteral("eSelecao")), QStringLiteral("R$ 10,00"));
        // Home goes to the first note, reading the rest: the whole list, in its order.
        t.foca(QStringLiteral("eTexto"));
        t.tecla(Qt::Key_Home);
        EXPECT_EQ(t.linhaAtual(QStringLiteral("dbgBusca")), 0);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), esperadas);
        t.clica(QStringLiteral("btnFiltro"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nº Nota")), esperadas);
    }

    // The invoice window on the last open note: nothing after it, the notes before it one by one.
    t.clica(QStringLiteral("rbAtiva"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& n) {
        Tela::processa();
        EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("700999"));
        EXPECT_FALSE(n.habilitado(QStringLiteral("btnProximo")));
        EXPECT_FALSE(n.habilitado(QStringLiteral("btnUltimo")));
        EXPECT_TRUE(n.habilitado(QStringLiteral("btnAnterior")));
        n.clica(QStringLiteral("btnAnterior"));
        EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("700996"));
        EXPECT_TRUE(n.habilitado(QStringLiteral("btnProximo")));
        n.tecla(Qt::Key_Escape);
    }));
    t.clica(QStringLiteral("btnVisualizar"));
    EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formNotaFiscalCadastro")), 1);
    EXPECT_LT(t.linhas(QStringLiteral("dbgBusca")), numeros(true).size());   // still not read whole
}

// About a second after opening, sales waiting in the billing queue open the billing window; the
// invoice it creates opens at once.
TEST_F(BuscaNotaFiscal, FilaDeFaturamentoAbreANotaCriada)
{
    a.executa(QStringLiteral("INSERT INTO ENS_FATURAMENTO (ID_MOVIMENTO) VALUES (?)"), {a.venda});
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {a.nota});
    int chamadas = 0;
    const JanelaFaturamento instalada = janelaFaturamento();   // the program's, put back below
    janelaFaturamento() = [&](QWidget*) {
        ++chamadas;
        return a.nota;
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& n) {
        Tela::processa();
        EXPECT_EQ(n.texto(QStringLiteral("dbeNumero")), QStringLiteral("000456"));
        n.tecla(Qt::Key_Escape);
    }));
    {
        TformNotaFiscalBusca busca(QStringLiteral("S"));
        busca.show();
        Tela::processa();
        Tela b(&busca);
        EXPECT_EQ(chamadas, 1);
        EXPECT_EQ(a.dialogos.janelas().count(QStringLiteral("formNotaFiscalCadastro")), 1);
        // Incoming notes have no queue.
        janelaFaturamento() = instalada;
        a.executa(QStringLiteral("DELETE FROM ENS_FATURAMENTO"));
        b.clica(QStringLiteral("btnFaturamento"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Não há notas pendentes para faturamento no lote!"));
    }
    TformNotaFiscalBusca entrada(QStringLiteral("E"));
    EXPECT_FALSE(Tela(&entrada).visivel(QStringLiteral("btnFaturamento")));
}

// An XML is attached only when it is the note's document; only the authority's status 100 makes
// the note "Autorizada"; an authorised note's key is cleared only by the administrator.
TEST_F(BuscaNotaFiscal, AnexarXmlConfereChaveEAutorizacao)
{
    const QString outra = QString(Chave).replace(43, 1, QLatin1Char('9'));
    TformNotaFiscalBusca busca(QStringLiteral("S"));
    busca.show();
    Tela t(&busca);
    Tela::processa();
    marco(t);
    t.clicaCelula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Nº Nota"));
    ASSERT_EQ(t.texto(QStringLiteral("eTexto")), QString());

    // Another customer's document: refused with both remarks, nothing stored.
    anexa(t, xml(Chave, QStringLiteral("99888777000166"), QStringLiteral("100")));
    EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("CPF/CNPJ Destinatário no XML (99888777000166).")));
    EXPECT_TRUE(a.dialogos.textos().last().endsWith(QStringLiteral("Arquivo não pode ser anexado!\rCorrija os dados ou verifique se a NF selecionada está correta!")));
    EXPECT_TRUE(a.campoNota(a.nota, QStringLiteral("CHAVE")).isEmpty());
    t.clica(QStringLiteral("btnCancelaAnexo"));

    // A key typed that is not the file's: refused.
    const QString certo = xml(Chave, QStringLiteral("11444777000161"), QStringLiteral("204"));
    TformNotaFiscalBusca::EscolheArquivo = [certo](QWidget*, const QString&, const QString&, const QString&) { return certo; };
    busca.findChild<QAction*>(QStringLiteral("AnexarXML"))->trigger();
    t.clica(QStringLiteral("btnProcuraXML"));
    EXPECT_EQ(t.texto(QStringLiteral("editChaveNFe")), Chave);
    t.digita(QStringLiteral("editChaveNFe"), outra);
    t.clica(QStringLiteral("btnAnexar"));
    EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("Chave do XML (") + Chave + QStringLiteral(").")));
    EXPECT_TRUE(a.campoNota(a.nota, QStringLiteral("CHAVE")).isEmpty());
    t.clica(QStringLiteral("btnCancelaAnexo"));

    // The note's own file without authorisation: key and file stored, the status left alone.
    anexa(t, certo);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Caminho e/ou chave gravados com sucesso"));
    EXPECT_EQ(a.campoNota(a.nota, QStringLiteral("CHAVE")).trimmed(), Chave);
    EXPECT_TRUE(a.campoNota(a.nota, QStringLiteral("STATUS_NFE_NFCE")).trimmed().isEmpty());
    EXPECT_TRUE(a.le(QStringLiteral("ENT%1.txt").arg(a.nota)).contains(QStringLiteral("NFe.ImprimirDanfe(\"") + certo + QStringLiteral("\")")));
    EXPECT_FALSE(t.visivel(QStringLiteral("gbAnexar")));

    // Authorised (status 100): the note becomes "Autorizada".
    a.executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET CHAVE = NULL, ARQUIVO = NULL WHERE ID_MOVIMENTO = ?"), {a.nota});
    anexa(t, xml(Chave, QStringLiteral("11444777000161"), QStringLiteral("100")));
    EXPECT_EQ(a.campoNota(a.nota, QStringLiteral("STATUS_NFE_NFCE")).trimmed(), QStringLiteral("A"));
    EXPECT_EQ(t.texto(QStringLiteral("editSituacaoNFe")), QStringLiteral("Autorizada"));

    // Clearing an authorised note's key: refused for a user who is not an administrator.
    a.criaPerfil(5, QStringLiteral("CAIXA"));
    sessao().IdUsuario = a.criaUsuario(QStringLiteral("ANA"), QString(), 5);
    sessao().CodPerfil = 5;
    busca.findChild<QAction*>(QStringLiteral("Limpar"))->trigger();
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Verifique se esse documento já foi autorizado"));
    EXPECT_EQ(a.campoNota(a.nota, QStringLiteral("CHAVE")).trimmed(), Chave);
    // The profile given the right clears it.
    a.defineDireito(5, QStringLiteral("formNotaFiscalBusca"), QStringLiteral("BOTAO"), QStringLiteral("Limpar chave/xml de NF-e autorizada"), 4);
    a.dialogos.escolhe(2);
    busca.findChild<QAction*>(QStringLiteral("Limpar"))->trigger();
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Caminho do arquivo de NF-e deletado com sucesso"));
    EXPECT_TRUE(a.campoNota(a.nota, QStringLiteral("CHAVE")).isEmpty());
}

} // namespace
