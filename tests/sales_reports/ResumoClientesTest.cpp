// Sales per customer: the month count of a period, the refusals, the ranked totals (walk-in
// customers, quotes and nothing-bought customers left out) and the month-by-month model with its
// average, printed through the generic printout from the menu.
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "sales/reports/ResumoClientes.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

using namespace ResumoClientes;

// A month counts once it is started, measured from the starting day: 15 January to 14 February is
// one month, and one day more makes it two.
TEST(ResumoClientesPeriodo, MesesERecusas)
{
    struct Caso {
        QDate de, ate;
        int meses;
    };
    for (const Caso& c : {Caso{{2026, 1, 15}, {2026, 2, 14}, 1}, Caso{{2026, 1, 15}, {2026, 2, 15}, 2},
                          Caso{{2026, 3, 1}, {2026, 3, 31}, 1}, Caso{{2026, 1, 1}, {2026, 7, 31}, 7}})
        EXPECT_EQ(Meses(c.de, c.ate), c.meses) << c.de.toString().toStdString() << " " << c.ate.toString().toStdString();
    Filtro f;
    f.inicio = QDate(2026, 1, 1);
    f.fim = QDate(2026, 7, 31);
    // The filter's initial model has no month limit, so the same seven months pass here and fail
    // once the six-month model is set.
    EXPECT_TRUE(Recusa(f).isEmpty());                       // seven months: the total model runs
    f.modelo = Modelo::SeisMeses;
    EXPECT_EQ(Recusa(f), QStringLiteral("Período maior que 6 meses incompatível com o modelo!"));
    f.modelo = Modelo::DozeMeses;
    EXPECT_TRUE(Recusa(f).isEmpty());
    // From 1 January 2026 to 1 January 2027 a thirteenth month has just begun, one day past what
    // the twelve-month model accepts.
    f.fim = QDate(2027, 1, 1);
    EXPECT_EQ(Recusa(f), QStringLiteral("Período maior que 12 meses incompatível com o modelo!"));
    // The twelve-month model is still set, so this also shows that a missing date is reported as
    // such and not as a period that is too long.
    f.inicio = QDate();
    EXPECT_EQ(Recusa(f), QStringLiteral("Período inicial e final\n é obrigatório!"));
}

// Notes from January to April around a first-quarter filter. The ones a report must leave out are
// worth 999 each, so a wrongly included note shows up at once in a total.
struct ClientesTrimestre : ::testing::Test {
    MesVendas m;
    void SetUp() override
    {
        const int pedro = m.cliente(QStringLiteral("PEDRO")), lia = m.cliente(QStringLiteral("LIA"));
        const auto nota = [&](int cliente, double valor, const QDate& dia, int tipo = 0) {
            const int id = m.notaFechada({m.ana, m.avista, valor, 0, 0, 0, {}, dia, tipo});
            // `notaFechada` puts every note on `cliente_`, so the customer is replaced afterwards;
            // 0 becomes NULL, a note with no registered customer.
            m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = ? WHERE ID_MOVIMENTO = ?"),
                      {cliente ? QVariant(cliente) : QVariant(QMetaType(QMetaType::Int)), id});
        };
        nota(m.cliente_, 100, QDate(2026, 1, 10));
        nota(m.cliente_, 50, QDate(2026, 3, 2));
        nota(pedro, 300, QDate(2026, 3, 20));
        nota(lia, 10, QDate(2026, 2, 5));
        nota(lia, 999, QDate(2026, 2, 6), m.orcamento);     // quote
        nota(0, 999, QDate(2026, 2, 7));                    // walk-in customer
        nota(pedro, 999, QDate(2026, 4, 1));                // after the period
    }
    // The first quarter, which holds all the seeded notes but Pedro's April one.
    Filtro trimestre(Modelo modelo = Modelo::Total) const
    {
        Filtro f;
        f.inicio = QDate(2026, 1, 1);
        f.fim = QDate(2026, 3, 31);
        f.modelo = modelo;
        return f;
    }
};

TEST_F(ClientesTrimestre, TotaisEMesAMes)
{
    QStringList totais;
    // Largest total first: Pedro 300, Joana 100 + 50 = 150, Lia 10 without her quote.
    for (const Cliente& c : Calcula(trimestre()).clientes) totais << c.nome + QLatin1Char('=') + c.total.formatado();
    EXPECT_EQ(totais, (QStringList{"PEDRO=300,00", "JOANA D'ARC=150,00", "LIA=10,00"}));
    Filtro todos = trimestre();
    // Letting in notes without a registered customer adds a fourth entry, the 999 walk-in. With
    // the order reversed Lia's 10 comes first.
    todos.somenteCadastrados = false;
    todos.ordem = Ordem::MenorCompra;
    EXPECT_EQ(Calcula(todos).clientes.size(), 4u);
    EXPECT_EQ(Calcula(todos).clientes.front().nome, QStringLiteral("LIA"));

    // The average divides by the months of the period, not by those with purchases: Joana's 150
    // over three months is 50,00 although February is empty, and Lia's 10 gives 3,33.
    const Resultado r = Calcula(trimestre(Modelo::SeisMeses));
    EXPECT_EQ(r.rotulosMeses, (QStringList{"01/2026", "02/2026", "03/2026"}));
    QStringList meses;
    for (const Cliente& c : r.clientes) {
        QStringList l{c.nome};
        for (const Currency& v : c.meses) l << v.formatado();
        meses << l.join(QLatin1Char(' ')) + QStringLiteral(" | ") + c.total.formatado() + QLatin1Char(' ') + c.media.formatado();
    }
    EXPECT_EQ(meses, (QStringList{"PEDRO 0,00 0,00 300,00 | 300,00 100,00", "JOANA D'ARC 100,00 0,00 50,00 | 150,00 50,00",
                                  "LIA 0,00 10,00 0,00 | 10,00 3,33"}));
}

// A note's name is its registered customer's, else its walk-in customer's (also when the register
// it points to is gone), and notes are summed by that name with case and accents ignored; the city
// is the registered customer's main address's, else the walk-in customer's, none counting as in town.
TEST_F(ClientesTrimestre, NomeECidadeDeCadaNota)
{
    m.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990001, 'CIDADE DA LOJA', 'SP')"));
    m.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (990002, 'OUTRA CIDADE', 'SP')"));
    // Makes 990001 the home city, so 990002 counts as out of town.
    m.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("990001"));
    const int pedro = m.cliente(QStringLiteral("PEDRO"));   // a second register of the same name
    // The address goes to the PEDRO seeded by the fixture, picked as the one whose key differs
    // from the new register. His note of 300 is thereby out of town, while the new Pedro has no
    // address.
    m.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, CODCIDADE, PRINCIPAL) "
                             "SELECT 990001, ID_CLIFOR, 'RUA A', 990002, 1 FROM CLF_CLIFOR WHERE NOME = 'PEDRO' AND ID_CLIFOR <> ?"),
              {pedro});
    // Every note is dated 10 February, inside the quarter. A walk-in row is written only when a
    // name is given, and it can exist beside a registered customer, which tests which of the two
    // wins.
    const auto nota = [&](QVariant cliente, const QString& avulso, QVariant cidade, double valor) {
        const int id = m.notaFechada({m.ana, m.avista, valor, 0, 0, 0, {}, QDate(2026, 2, 10)});
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = ? WHERE ID_MOVIMENTO = ?"), {cliente, id});
        if (!avulso.isEmpty())
            m.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME, CODCIDADE) VALUES (?, ?, ?)"), {id, avulso, cidade});
    };
    const QVariant nenhum(QMetaType(QMetaType::Int));
    nota(pedro, {}, nenhum, 5);                                     // no address: in town
    nota(nenhum, QStringLiteral("Pédro"), 990001, 7);               // walk-in, in town
    nota(nenhum, QStringLiteral("pedro"), 990002, 11);              // walk-in, out of town
    nota(pedro, QStringLiteral("OUTRO NOME"), 990002, 13);          // registered: its own name and city
    // No customer is seeded with this key. The note still has a customer key, so it counts as
    // registered even though its name comes from the walk-in row.
    nota(987654, QStringLiteral("lía"), 990002, 17);                // register gone: the walk-in's
    struct Caso {
        bool cadastrados;
        Cidade cidade;
        QStringList totais;
    };
    // Pedro registered: 300 + 5 + 13 = 318, and the walk-ins 7 and 11 bring him to 336. In town he
    // has 5 + 7 = 12, out of town 300 + 11 + 13 = 324, which add up to 336 again. Lia has 10 in
    // town and 17 out. The nameless 999 has no city and therefore counts as in town.
    for (const Caso& c : {Caso{true, Cidade::Todos, {"PEDRO=318,00", "JOANA D'ARC=150,00", "LIA=27,00"}},
                          Caso{false, Cidade::Todos, {"=999,00", "PEDRO=336,00", "JOANA D'ARC=150,00", "LIA=27,00"}},
                          Caso{false, Cidade::Dentro, {"=999,00", "JOANA D'ARC=150,00", "PEDRO=12,00", "LIA=10,00"}},
                          Caso{false, Cidade::Fora, {"PEDRO=324,00", "LIA=17,00"}}}) {
        Filtro f = trimestre();
        f.somenteCadastrados = c.cadastrados;
        f.cidade = c.cidade;
        QStringList totais;
        for (const Cliente& cl : Calcula(f).clientes) {
            QString nome;   // the spelling of one of the notes: compared without case and accents
            // Decomposing splits an accented letter into its base letter and a combining mark.
            // Dropping the marks and raising the case turns "Pédro" into "PEDRO", so the check
            // does not depend on which note's spelling the result kept.
            for (const QChar ch : cl.nome.normalized(QString::NormalizationForm_D))
                if (ch.category() != QChar::Mark_NonSpacing) nome += ch.toUpper();
            totais << nome + QLatin1Char('=') + cl.total.formatado();
        }
        EXPECT_EQ(totais, c.totais) << c.cadastrados << int(c.cidade);
    }
}

TEST_F(ClientesTrimestre, JanelaDoMenuImprimeOsPrimeiros)
{
    QStringList impresso;
    QString titulo;
    // Starts at a value the window is not expected to give, so the later check for 2 proves that
    // the capture ran.
    int limite = -1;
    // Stands in for the user at the print window: copies its title, limit and rows into the locals
    // above, then rejects it so nothing is printed. It is used twice, hence the clearing of
    // `impresso`.
    auto captura = [&](QDialog& d) {
        auto* janela = dynamic_cast<TformgeImpressao*>(&d);
        EXPECT_NE(janela, nullptr);
        // The expectation above does not stop the test, so this return keeps a wrong window from
        // being dereferenced.
        if (!janela) return 0;
        titulo = janela->Titulo;
        limite = janela->Limite;
        impresso.clear();
        const std::vector<ColunaImpressao> colunas = TformgeImpressao::colunasDe(*janela->Dados);
        QStringList cab;
        // A "+" after the label marks a column that the printout sums.
        for (const ColunaImpressao& c : colunas) cab << c.rotulo + (c.soma ? QStringLiteral("+") : QString());
        impresso << cab.join(QLatin1Char('|'));
        DataSet& ds = *janela->Dados;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList l;
            for (const ColunaImpressao& c : colunas) l << ds.FieldByName(c.campo).AsString();
            impresso << l.join(QLatin1Char('|'));
        }
        return int(QDialog::Rejected);
    };
    PrincipalTeste principal(m);
    // Registered before the menu call at the end, which opens the window and so runs these steps.
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01012026"));
        // January to July is seven months, one more than the chosen model takes.
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31072026"));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Mês a mês - máx.6 meses (Formato: Retrato)"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Período maior que 6 meses incompatível com o modelo!")));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        // Queued just before the click because that click opens the print window from inside this
        // script.
        m.dialogos.naJanela(captura);
        t.clica(QStringLiteral("btnImprimir"));
        // Months without purchases are blank here, while the calculated model holds 0,00 for them.
        // The average has no "+", since adding up averages would mean nothing.
        EXPECT_EQ(impresso, (QStringList{"NOME|01/2026+|02/2026+|03/2026+|TOTAL+|MEDIA", "PEDRO|||300,00|300,00|100,00",
                                         "JOANA D'ARC|100,00||50,00|150,00|50,00", "LIA||10,00||10,00|3,33"}));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Total dos meses agrupado"));
        // The limit reaches the print window in two ways, as its `Limite` value and as the suffix
        // of the title.
        t.digita(QStringLiteral("edPrimeiros"), QStringLiteral("2"));
        m.dialogos.naJanela(captura);
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(titulo, QStringLiteral("VENDAS POR CLIENTE - de 01/01/2026 à 31/03/2026 (OS 2 PRIMEIROS)"));
        EXPECT_EQ(limite, 2);
        EXPECT_EQ(impresso.value(0), QStringLiteral("Ordem|Cliente|Valor Compra+"));
        EXPECT_EQ(impresso.value(1), QStringLiteral("1|PEDRO|300,00"));
        // January 2025 has no notes, so a message appears instead of the print window, and no
        // capture is queued for this click.
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01012025"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31012025"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Não existem dados para as opções!")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Pré-Vendas por Cliente"),
                    QStringLiteral("Resumido")});
}

} // namespace
