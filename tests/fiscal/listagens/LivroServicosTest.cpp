// The service register book: where a period starts, the register lines of the period's service
// lines on pages of 36 lines and 210 columns, the page and register carried to the next month, and
// the window as the menu opens it.
#include "fiscal/listagens/LivroServicos.h"
#include "framework/formRelVideo.h"
#include "tests/fiscal/listagens/AmbienteListagens.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <gtest/gtest.h>

namespace LivroServicos {

namespace {

struct LivroDoMes {
    AmbienteListagens a;
    int venda = 0, cancelada = 0, cliente = 0, servico = 0, linha = 0;
    LivroDoMes()
    {
        venda = a.tipoNota(QStringLiteral("VENDA"));
        cancelada = a.tipoNota(QStringLiteral("NF CANCELADA"), QStringLiteral("N"));
        a.parametro(QStringLiteral("ES_NF_CANCELADA"), QString::number(cancelada));
        cliente = a.cliente(QStringLiteral("OFICINA SAO JOSE LTDA"), QStringLiteral("J"), QStringLiteral("12345678000195"),
                            QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
        servico = 77;
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME) VALUES (77, 'MANUTENCAO PREVENTIVA')"));
    }
    void linhaDeServico(int mov, const char* valor, const char* quantidade)
    {
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, VALOR, QUANTIDADE) VALUES (?, ?, ?, ?, ?)"),
                  {++linha + 9000, mov, servico, QLatin1String(valor), QLatin1String(quantidade)});
    }
    Opcoes marco(Fonte f = Fonte::NotaFiscal) const
    {
        Opcoes o;
        o.inicio = {2026, 3, 1};
        o.fim = {2026, 3, 31};
        o.fonte = f;
        o.paginaInicial = 6;
        o.registroInicial = 41;
        return o;
    }
};

Empresa EmpresaDoLivro(int cancelada) { return {QStringLiteral("LOJA TESTE"), QStringLiteral("11222333000181"), QStringLiteral("0623079040081"), QStringLiteral("4455"), cancelada}; }

} // namespace

TEST(LivroServicos, InicioDoPeriodoContinuaOMesAnterior)
{
    LivroDoMes s;
    s.a.executa(QStringLiteral("INSERT INTO ENS_SERVICO_PAGINA (DTINICIAL, PAGINAINICIAL, PAGINAFINAL, REGISTROINICIAL, REGISTROFINAL) "
                               "VALUES ('2026-02-01', 2, 5, 1, 40)"));
    struct Caso {
        QDate data;
        int pagina, registro;
        QDate fim;
    };
    const Caso casos[] = {{{2026, 3, 1}, 6, 41, {2026, 3, 31}},    // after February
                          {{2026, 2, 1}, 2, 1, {2026, 2, 28}},     // February again: its own numbers
                          {{2026, 5, 1}, 0, 0, {2026, 5, 31}},     // no previous month stored
                          {{2027, 1, 1}, 2, 0, {2027, 1, 31}}};    // January starts on page 2
    for (const Caso& c : casos) {
        const Inicio i = InicioDoPeriodo(c.data);
        EXPECT_EQ(i.pagina, c.pagina) << c.data.toString().toStdString();
        EXPECT_EQ(i.registro, c.registro) << c.data.toString().toStdString();
        EXPECT_EQ(i.fim, c.fim);
    }
    EXPECT_EQ(TextoDoMes({2026, 3, 1}, {2026, 3, 31}), QStringLiteral(" Março de 2026"));
    EXPECT_EQ(TextoDoMes({2026, 1, 1}, {2026, 3, 31}), QStringLiteral("Janeiro a Março de 2026"));
}

// A note with three service lines (one of value 0), a cancelled note without observation: the
// numbered lines at the layout's columns, every line 210 characters, the total.
TEST(LivroServicos, LinhasDoRegistroNasColunasDoLivro)
{
    LivroDoMes s;
    const int nota = s.a.nota(QStringLiteral("1"), s.venda, QStringLiteral("1001"), {2026, 3, 10}, s.cliente);
    s.linhaDeServico(nota, "100.00", "1");
    s.linhaDeServico(nota, "50.00", "2");
    s.linhaDeServico(nota, "0.00", "1");
    const int canc = s.a.nota(QStringLiteral("1"), s.cancelada, QStringLiteral("1002"), {2026, 3, 11}, s.cliente);
    s.linhaDeServico(canc, "80.00", "1");
    s.a.nota(QStringLiteral("1"), s.venda, QStringLiteral("1003"), {2026, 4, 2}, s.cliente);   // next month

    Opcoes o = s.marco();
    o.endereco3Linhas = true;
    const std::vector<LinhaServico> linhas = Linhas(o);
    ASSERT_EQ(linhas.size(), 4u);
    const Livro livro = Escreve(o, EmpresaDoLivro(s.cancelada), linhas);
    const QStringList& l = livro.linhas;
    for (const QString& x : l) EXPECT_EQ(x.size(), 210) << x.toStdString();
    EXPECT_EQ(l[0], QString(210, QLatin1Char('-')));
    EXPECT_EQ(l[1].mid(77, 61), QStringLiteral("R E G I S T R O   D E   E N T R A D A   D E   S E R V I C O S"));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("| Firma: LOJA TESTE   Insc.Estadual: 0623079040081       CNPJ: 11222333000181      Insc.Municipal: 4455"
                                               "         Pagina: 0006    Mes:  Março de 2026")));
    // Three counted lines: value 0 takes no number; the cancelled note prints 0,00.
    EXPECT_TRUE(l[7].startsWith(QStringLiteral("|000041|10/03/26|1001   |OFICINA SAO JOSE LTDA             |") + QStringLiteral("RUA DAS FLORES 120").leftJustified(45) +
                                  QStringLiteral("|") + QString(27, QLatin1Char(' ')) + QStringLiteral("|    100,00|")))
        << l[7].toStdString();
    EXPECT_TRUE(l[7].contains(QStringLiteral("|MANUTENCAO PREVENTIVA         |10/03/26|1001   |                |")));
    // The district line (no phone on file) follows in the address column.
    EXPECT_EQ(l[8].mid(60, 45).trimmed(), QString::fromUtf8("CENTRO - UBERLÂNDIA,MG"));
    EXPECT_TRUE(l[9].startsWith(QStringLiteral("|000042|")));
    EXPECT_TRUE(l[9].contains(QStringLiteral("|    100,00|")));
    EXPECT_TRUE(l[11].startsWith(QStringLiteral("|000043|11/03/26|1002   |")));
    EXPECT_TRUE(l[11].contains(QStringLiteral("|      0,00|")));
    EXPECT_TRUE(l[11].contains(QStringLiteral("|NF CANCELADA    |")));
    EXPECT_EQ(livro.registroAtual, 43);
    EXPECT_EQ(livro.paginaAtual, 7);
    EXPECT_EQ(l.size(), 36);   // one page: filler down to the total
    EXPECT_EQ(l[34], QStringLiteral("|") + QString(106, QLatin1Char(' ')) + QStringLiteral("Total:") + QStringLiteral("200,00").rightJustified(14) +
                         QString(209 - 127, QLatin1Char(' ')) + QStringLiteral("|"));

    // From the service orders a line of value 0 is printed and numbered.
    s.a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, TIPOPS, BAIXAGRADE) VALUES (500, 'ORDEM DE SERVICO', 'S', 'S')"));
    const int os = s.a.nota(QStringLiteral("3"), 500, QStringLiteral("OS-7"), {2026, 3, 12}, s.cliente);
    s.linhaDeServico(os, "0.00", "1");
    const Livro deOS = Escreve(s.marco(Fonte::OrdemServico), EmpresaDoLivro(s.cancelada), Linhas(s.marco(Fonte::OrdemServico)));
    EXPECT_TRUE(deOS.linhas[7].startsWith(QStringLiteral("|000041|12/03/26|OS-7   |")));
    EXPECT_EQ(deOS.registroAtual, 41);
}

// 30 lines: 25 on the first page, a filler line and the subtotal, then the second page with the
// rest and the total; the next run is told where the page and register ended.
TEST(LivroServicos, QuebraDePaginaComSubtotal)
{
    LivroDoMes s;
    for (int i = 0; i < 30; ++i) {
        const int n = s.a.nota(QStringLiteral("1"), s.venda, QString::number(2000 + i), {2026, 3, 1 + i % 28}, s.cliente);
        s.linhaDeServico(n, "10.00", "1");
    }
    const Livro livro = Escreve(s.marco(), EmpresaDoLivro(0), Linhas(s.marco()));
    const QStringList& l = livro.linhas;
    ASSERT_EQ(l.size(), 72);
    EXPECT_EQ(l[32], QStringLiteral("|      |        |       |") + QString(34, QLatin1Char(' ')) + QStringLiteral("|") + QString(45, QLatin1Char(' ')) +
                         QStringLiteral("|") + QString(27, QLatin1Char(' ')) + QStringLiteral("|          |") + QString(30, QLatin1Char(' ')) +
                         QStringLiteral("|        |       |                |"));
    EXPECT_EQ(l[34].mid(104, 23), QStringLiteral("Subtotal:        250,00"));
    EXPECT_TRUE(l[38].contains(QStringLiteral("Pagina: 0007")));
    EXPECT_EQ(l[70].mid(107, 20), QStringLiteral("Total:        300,00"));
    EXPECT_EQ(livro.paginaAtual - 1, 7);
    EXPECT_EQ(livro.registroAtual, 70);
}

// From the menu: the start date fills the numbers from the stored February; printing shows the
// landscape preview and the page range is stored when confirmed, so April continues after March.
TEST(LivroServicos, JanelaImprimeEGravaAPagina)
{
    LivroDoMes s;
    s.a.executa(QStringLiteral("INSERT INTO ENS_SERVICO_PAGINA (DTINICIAL, PAGINAINICIAL, PAGINAFINAL, REGISTROINICIAL, REGISTROFINAL) "
                               "VALUES ('2026-02-01', 2, 5, 1, 40)"));
    const int nota = s.a.nota(QStringLiteral("1"), s.venda, QStringLiteral("1001"), {2026, 3, 10}, s.cliente);
    s.linhaDeServico(nota, "100.00", "1");
    PrincipalTeste principal(s.a.amb);
    QString modo;
    QStringList linhas;
    s.a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnGrava"));   // nothing printed yet
        t.foca(QStringLiteral("dtpDatai"));
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate({2026, 3, 1});
        t.foca(QStringLiteral("spePag"));
        EXPECT_EQ(t.texto(QStringLiteral("spePag")), QStringLiteral("6"));
        EXPECT_EQ(t.texto(QStringLiteral("speReg")), QStringLiteral("41"));
        EXPECT_EQ(t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->date(), QDate(2026, 3, 31));
        s.a.amb.dialogos.naJanela([&](QDialog& d) {
            if (auto* v = dynamic_cast<TformRelVideo*>(&d)) {
                modo = v->Modo;
                linhas = v->Linhas;
            }
            return int(QDialog::Accepted);
        });
        s.a.amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(t.linhas(QStringLiteral("grdFonte")), 1);
        t.clica(QStringLiteral("btnCancelar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Notas Fiscais"), QStringLiteral("Livro de Entrada de Serviços")});
    EXPECT_TRUE(principal.temMenu({QStringLiteral("Medicina do Trabalho"), QStringLiteral("Relatórios"), QStringLiteral("Livro de Entrada de Serviços")}));
    EXPECT_TRUE(s.a.amb.dialogos.textos().value(0).contains(QStringLiteral("Nenhum relatório foi impresso!!!")));
    EXPECT_EQ(modo, QStringLiteral("IM2"));
    EXPECT_TRUE(linhas.value(7).startsWith(QStringLiteral("|000041|10/03/26|1001")));
    EXPECT_EQ(s.a.valor(QStringLiteral("SELECT PAGINAINICIAL || '-' || PAGINAFINAL || '/' || REGISTROINICIAL || '-' || REGISTROFINAL "
                                       "FROM ENS_SERVICO_PAGINA WHERE DTINICIAL = '2026-03-01'")).toString(),
              QStringLiteral("6-6/41-41"));
    const Inicio abril = InicioDoPeriodo({2026, 4, 1});
    EXPECT_EQ(abril.pagina, 7);
    EXPECT_EQ(abril.registro, 42);
}

} // namespace LivroServicos
