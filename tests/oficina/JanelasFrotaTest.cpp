// The fleet, trips and man-hour windows as their menu items open them.
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "platform/report/SaidaGravada.h"
#include "tests/support/Tela.h"
#include "verticals/fleet/Frota.h"

#include <QAction>
#include <QDateEdit>
#include <gtest/gtest.h>

namespace {

// Common ground for the fleet tests: a database with one service order, numbered 1001 and dated
// today, and two employees. The driver costs nothing per hour and the mechanic 20.00, the rate
// behind the man-hour totals. The ids are kept as fields so that tests can add rows pointing to
// them.
struct OficinaJanelas {
    // Declared before the other fields, so it is built first and destroyed last; the constructor
    // body already needs its database.
    AmbienteFinanceiro a;
    int os = 0, motorista = 0, mecanico = 0;
    QDate hoje;
    OficinaJanelas()
    {
        hoje = DataServidor();
        const int cliente = a.cliente(QStringLiteral("FAZENDA BOA ESPERANCA"));
        os = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO, NUMERO, CODTIPONOTA, DTEMISSAO) VALUES (?, ?, '1', '1001', 14, ?)"),
                  {os, cliente, hoje});
        motorista = funcionario(QStringLiteral("CARLOS MOTORISTA"), "0");
        mecanico = funcionario(QStringLiteral("PEDRO MECANICO"), "20.00");
    }
    // Inserts an employee and returns the new id. The cost is passed as text with a decimal point.
    // The nickname is the first ten characters of the name, so PEDRO MECANICO becomes PEDRO MECA;
    // a test that looks someone up by nickname sets its own.
    int funcionario(const QString& nome, const char* custo)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_FUNCIONARIO"));
        a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, CUSTO_HOMEM_HORA) VALUES (?, ?, ?, ?)"),
                  {id, nome, nome.left(10), QString::fromLatin1(custo)});
        return id;
    }
};

// Triggers one of the window's actions by object name. The name must belong to an existing action,
// since the result of the search is used at once.
void aciona(Tela& t, const char* acao) { t.janela()->findChild<QAction*>(QLatin1String(acao))->trigger(); }

} // namespace

TEST(JanelasFrota, VeiculoAbastecimentosEManutencaoComTotais)
{
    OficinaJanelas o;
    PrincipalTeste principal(o.a);
    auto& d = o.a.dialogos;
    // Runs when the menu entry at the end opens the fleet window. The steps build on each other: a
    // vehicle is saved, then selected, and its refuelling and maintenance entries are made for
    // that selection.
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.digita(QStringLiteral("edtPlaca"), QStringLiteral("ABC1D23"));
        j.digita(QStringLiteral("edtMarca"), QStringLiteral("FIAT"));
        // The model is still empty, so the save is refused. The focus goes to the first of the
        // three required fields, not to the missing one.
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Verifique se todos os campos estão informados, PLACA - MARCA - MODELO"));
        EXPECT_EQ(j.focado(), QStringLiteral("edtPlaca"));
        j.digita(QStringLiteral("edtModelo"), QStringLiteral("DUCATO"));
        j.digita(QStringLiteral("edtCustoKm"), QStringLiteral("1,75"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgVeiculos"), QStringLiteral("Modelo")), QStringList{QStringLiteral("DUCATO")});
        // A successful save empties the fields, ready for another vehicle, so the row must be
        // picked in the list before entries are made for it.
        EXPECT_EQ(j.texto(QStringLiteral("edtPlaca")), QString());
        j.clicaCelula(QStringLiteral("dbgVeiculos"), 0, QStringLiteral("Placa"));
        aciona(j, "acLancarAbastecimento");
        EXPECT_TRUE(j.visivel(QStringLiteral("gbAbastecimento")));
        EXPECT_EQ(j.texto(QStringLiteral("lblVeiculoAbast")), QStringLiteral("ABC1D23 FIAT DUCATO"));
        // Two refuellings whose values give the total checked below: 150,00 + 210,50 = 360,50. The
        // supplier is typed each time because every save starts a new empty row.
        for (const auto& [km, litros, valor] : {std::tuple{"15000", "40", "150,00"}, std::tuple{"15420", "56,10", "210,50"}}) {
            j.digita(QStringLiteral("edtFornecedorAbast"), QStringLiteral("POSTO SOL"));
            j.digita(QStringLiteral("edtKmAbast"), QLatin1String(km));
            j.digita(QStringLiteral("edtLitros"), QLatin1String(litros));
            j.digita(QStringLiteral("edtValorAbast"), QString::fromUtf8(valor));
            j.clica(QStringLiteral("btnSalvarAbast"));
        }
        EXPECT_EQ(j.linhas(QStringLiteral("dbgAbastecimentos")), 2);
        EXPECT_EQ(j.texto(QStringLiteral("edtTotalAbast")), QStringLiteral("360,50"));
        j.clica(QStringLiteral("btnSalvarAbast"));   // the new row still empty
        EXPECT_EQ(d.textos().last(), QStringLiteral("Verifique se todos os campos estão informados!"));
        // Deleting leaves the total as it was until the next save.
        j.clicaCelula(QStringLiteral("dbgAbastecimentos"), 1, QStringLiteral("Data"));
        // Queued ahead of the action, which asks for confirmation before deleting.
        d.responde(Dialogos::Resposta::Sim);
        aciona(j, "acDeletarAbastecimento");
        EXPECT_EQ(j.linhas(QStringLiteral("dbgAbastecimentos")), 1);
        EXPECT_EQ(j.texto(QStringLiteral("edtTotalAbast")), QStringLiteral("360,50"));

        aciona(j, "acLancarManutencao");
        j.digita(QStringLiteral("edtFornecedorManut"), QStringLiteral("OFICINA DO ZE"));
        j.digita(QStringLiteral("edtValorManut"), QStringLiteral("300"));
        j.clica(QStringLiteral("btnSalvarManut"));
        // The total is formatted with two decimals even though the value was typed as a whole
        // number.
        EXPECT_EQ(j.texto(QStringLiteral("edtTotalManut")), QStringLiteral("300,00"));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"), QStringLiteral("Frota")});
    EXPECT_EQ(d.respostasPendentes(), 0);
}

TEST(JanelasFrota, TransporteEHomemHoraPeloMenu)
{
    OficinaJanelas o;
    // An id of 0 stores a new vehicle. Its cost per km is given in cents, 175 for 1,75.
    Frota::GravaVeiculo(Frota::Veiculo{0, QStringLiteral("AAA1111"), QStringLiteral("FIAT"), QStringLiteral("VAN"), Currency::deCentavos(175)});
    PrincipalTeste principal(o.a);
    auto& d = o.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.escolhe(QStringLiteral("cbVeiculo"), QStringLiteral("VAN"));
        // The final reading is below the initial one, which is refused when Return is pressed,
        // with the focus back on the wrong field. Correcting it to 270 gives 270 - 150 = 120 km.
        j.digita(QStringLiteral("edtKmInicial"), QStringLiteral("150"));
        j.digita(QStringLiteral("edtKmFinal"), QStringLiteral("120"));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(d.textos().last(), QStringLiteral("KM final não pode ser menor que KM inicial, verifique"));
        EXPECT_EQ(j.focado(), QStringLiteral("edtKmFinal"));
        j.digita(QStringLiteral("edtKmFinal"), QStringLiteral("270"));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(j.texto(QStringLiteral("edtKmRodado")), QStringLiteral("120"));
        // The checks run one at a time, the order before the driver. Each message is met by
        // filling in just that field and saving again, which proves the sequence.
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Selecione uma OS para resgistrar o lançamento"));
        j.escolhe(QStringLiteral("cbOS"), QStringLiteral("1001"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Selecione um motorista para resgistrar o lançamento"));
        j.escolhe(QStringLiteral("cbMotorista"), QStringLiteral("CARLOS MOTORISTA"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgTransportes"), QStringLiteral("Km.Total")), QStringList{QStringLiteral("120")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgTransportes"), QStringLiteral("OS")), QStringList{QStringLiteral("1001")});
        EXPECT_EQ(j.texto(QStringLiteral("Total KM Rodado")), QStringLiteral("120"));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Cadastros"), QStringLiteral("Controle de Transportes")});

    // The second window's script is queued after the first window has closed, so the two menu
    // calls cannot take each other's script.
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.escolhe(QStringLiteral("cbOS"), QStringLiteral("1001"));
        // Hours are typed as four digits without the colon. The periods are 08:00 to 12:00, 4
        // hours, and 13:00 to 17:30, 4 hours 30, which make 08:30.
        j.digita(QStringLiteral("edtHrInicial1"), QStringLiteral("0800"));
        j.digita(QStringLiteral("edtHrFinal1"), QStringLiteral("1200"));
        j.digita(QStringLiteral("edtHrInicial2"), QStringLiteral("1300"));
        j.digita(QStringLiteral("edtHrFinal2"), QStringLiteral("1730"));
        j.escolhe(QStringLiteral("cbAlmoco"), QStringLiteral("SIM"));
        j.digita(QStringLiteral("edtVlAlmoco"), QStringLiteral("15"));
        j.escolhe(QStringLiteral("cbHosp"), QStringLiteral("SIM"));
        j.digita(QStringLiteral("edtVlHosp"), QStringLiteral("80"));
        j.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Selecione um funcionário para resgistrar o lançamento"));
        // Brings in the hourly cost of 20.00, without which the totals below could not be worked
        // out.
        j.escolhe(QStringLiteral("cbColaborador"), QStringLiteral("PEDRO MECANICO"));
        j.clica(QStringLiteral("btnSalvar"));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgHomemHora"), QStringLiteral("Tt.Horas")), QStringList{QStringLiteral("08:30")});
        // 08:30 is 8,50 in decimal hours; 8,50 x 20,00 = 170,00 of labour, and adding 15,00 for
        // lunch and 80,00 for lodging gives 265,00.
        EXPECT_EQ(j.texto(QStringLiteral("edtTtHoras")), QStringLiteral("8,50"));
        EXPECT_EQ(j.texto(QStringLiteral("edtCustoHH")), QStringLiteral("170,00"));
        EXPECT_EQ(j.texto(QStringLiteral("edtTtGeral")), QStringLiteral("265,00"));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Cadastros"), QStringLiteral("Controle Homem Hora")});
    EXPECT_EQ(d.respostasPendentes(), 0);
}

TEST(JanelasFrota, EntregasAgendadasPeloMenu)
{
    OficinaJanelas o;
    // The fitter's list shows nicknames, so a distinct one makes it plain that the choice below is
    // made by nickname and not by name.
    o.a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET APELIDO = 'ZEZINHO' WHERE ID_FUNCIONARIO = ?"), {o.mecanico});
    o.a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, QUANTIDADE_VOLUME) VALUES (1, 'GUARDA-ROUPA', 3)"));
    // Dated with the local clock, like the title expected below, because the script prints with
    // the date the window proposes and does not set one.
    o.a.executa(QStringLiteral("INSERT INTO ENS_AGENDAMENTO (ID_AGENDAMENTO, ID_MOVIMENTO, ID_MERCADORIA, ID_FUNCIONARIO, CLIENTE_LEVOU, DATA_MONTAGEM) "
                               "VALUES (1, ?, 1, ?, 'N', ?)"),
                {o.os, o.mecanico, QDate::currentDate()});
    SaidaGravada saida;
    PrincipalTeste principal(o.a);
    auto& d = o.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_FALSE(j.habilitado(QStringLiteral("cbMontador")));
        // The fitter can be chosen only after the assembly report is selected.
        j.clica(QStringLiteral("rbMontagem"));
        EXPECT_TRUE(j.habilitado(QStringLiteral("cbMontador")));
        j.escolhe(QStringLiteral("cbMontador"), QStringLiteral("ZEZINHO"));
        j.clica(QStringLiteral("btnImprimir"));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Entregas")});
    // An ASSERT, as the next checks index into this preview.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString titulo = QStringLiteral("Relação de montagem agendada para a data:") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(saida.previas[0][0].acha(titulo).size(), 1u);
    EXPECT_EQ(saida.previas[0][0].acha(QStringLiteral("GUARDA-ROUPA")).size(), 1u);
}

// The maker's support login ("Perfil: CV") sees the repairs of the stored totals over every row:
// first the rows without a second period get the first period as their total (a row whose end is
// before its start is left), then every row's decimal hours follow its total. Other profiles do
// not see them.
TEST(JanelasFrota, ReparoDosTotaisDoSuporte)
{
    OficinaJanelas o;
    // Stores a man-hour row as given, with no calculation, so that wrong totals can be set up. A
    // null second period is written as SQL NULL and not as an empty text. Row 3 also gets status
    // E, to show that the repair takes in deleted rows.
    auto linha = [&](int id, const char* i1, const char* f1, const char* i2, const char* f2, const char* total, const char* decimal) {
        o.a.executa(QStringLiteral("INSERT INTO ENS_TRANSPORTE_EQUIPE (ID_TRANSPORTE_EQU, ID_FUNCIONARIO, ID_MOVIMENTO, DATA, HR_INICIAL1, HR_FINAL1, "
                                   "HR_INICIAL2, HR_FINAL2, TOTAL_HORAS_TRABALHADAS, HORA_DECIMAL, STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, o.mecanico, o.os, o.hoje, QString::fromLatin1(i1), QString::fromLatin1(f1), i2 ? QVariant(QString::fromLatin1(i2)) : QVariant(),
                     f2 ? QVariant(QString::fromLatin1(f2)) : QVariant(), QString::fromLatin1(total), QString::fromLatin1(decimal),
                     id == 3 ? QVariant(QStringLiteral("E")) : QVariant()});
    };
    linha(1, "07:00", "11:15", nullptr, nullptr, "00:00", "0");            // second period empty: total missing
    linha(2, "08:00", "12:00", "13:00", "17:30", "08:30", "3");            // decimal wrong
    linha(3, "09:00", "10:00", nullptr, nullptr, "05:00", "5");            // deleted: repaired too
    linha(4, "10:00", "09:00", nullptr, nullptr, "01:00", "1");            // end before start: left as it is
    auto& d = o.a.dialogos;
    // The profile has to be set before the window opens, as it decides whether the repair buttons
    // are visible.
    sessao().PerfilUsuario = QStringLiteral("ADM");
    d.naJanela(Tela::roteiro([](Tela& j) {
        EXPECT_FALSE(j.visivel(QStringLiteral("btnCorrigeVazios")));
        j.tecla(Qt::Key_Escape);
    }));
    {
        // The inner block destroys this main window before the profile changes and another one is
        // built for it.
        PrincipalTeste principal(o.a);
        principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Cadastros"), QStringLiteral("Controle Homem Hora")});
    }
    sessao().PerfilUsuario = QStringLiteral("CV");
    d.naJanela(Tela::roteiro([](Tela& j) {
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ(j.coluna(QStringLiteral("dbgReparo"), QStringLiteral("Total")), (QStringList{"00:00", "08:30", "05:00", "01:00"}));
        j.clica(QStringLiteral("btnCorrigeVazios"));
        // Row 1 gets 11:15 - 07:00 = 04:15 and row 3 gets 10:00 - 09:00 = 01:00. Row 2 has a
        // second period and row 4 ends before it starts, so both keep their totals.
        EXPECT_EQ(j.coluna(QStringLiteral("dbgReparo"), QStringLiteral("Total")), (QStringList{"04:15", "08:30", "01:00", "01:00"}));
        j.clica(QStringLiteral("btnCorrigeTotal"));
        // The decimals come from the totals just repaired: 04:15 becomes 4 + 15/60 = 4,25, and row
        // 2 goes from 3 to 8,50. Pressed in the other order, row 1 would have been computed from
        // its old 00:00.
        EXPECT_EQ(j.coluna(QStringLiteral("dbgReparo"), QStringLiteral("Decimal")), (QStringList{"4,25", "8,50", "1,00", "1,00"}));
        j.tecla(Qt::Key_Escape);
    }));
    {
        PrincipalTeste principal(o.a);
        principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Cadastros"), QStringLiteral("Controle Homem Hora")});
    }
    // The session outlives the test, so the support profile is cleared to keep it from reaching
    // the next one.
    sessao().PerfilUsuario.clear();
    EXPECT_EQ(d.respostasPendentes(), 0);
}
