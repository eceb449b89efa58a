// The own fleet, the service orders' trips and man-hours on the real engine: totals, kilometres,
// worked hours and the costs a service order prints.
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/fleet/EntregasAgendadas.h"
#include "verticals/fleet/Frota.h"

#include <gtest/gtest.h>

using namespace Frota;

namespace {

// Gives a refusal as its message and success as "(aceito)", so that one EXPECT_EQ checks both that
// the call was refused and for which reason.
QString recusaFr(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Recusa& r) {
        return r.mensagem();
    }
    return QStringLiteral("(aceito)");
}

// A workshop with an open service order, a driver and a mechanic.
struct Oficina {
    AmbienteFinanceiro a;
    int os = 0, motorista = 0, mecanico = 0;
    // The customer comes first because the order's row refers to it. The order number 1001 is what
    // the trip and schedule lists are later expected to show.
    Oficina()
    {
        const int cliente = a.cliente(QStringLiteral("FAZENDA BOA ESPERANCA"));
        os = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO, NUMERO, CODTIPONOTA) VALUES (?, ?, '1', '1001', 14)"),
                  {os, cliente});
        // An hourly cost of 0 is deliberate: it makes the man-hour test derive the driver's cost
        // from his salary, while the mechanic's 20.00 is used directly.
        motorista = funcionario(QStringLiteral("CARLOS MOTORISTA"), "0", "1800.00");
        mecanico = funcionario(QStringLiteral("PEDRO MECANICO"), "20.00", "2200.00");
    }
    // Inserts an employee and returns the new id. The nickname is the first ten characters of the
    // name, for example "CARLOS MOT"; tests that filter by nickname overwrite it.
    int funcionario(const QString& nome, const char* custo, const char* salario)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_FUNCIONARIO"));
        a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, CUSTO_HOMEM_HORA, SALARIO) VALUES (?, ?, ?, ?, ?)"),
                  {id, nome, nome.left(10), QString::fromLatin1(custo), QString::fromLatin1(salario)});
        return id;
    }
};

const QDate Dia(2025, 3, 10);

} // namespace

TEST(Frota, VeiculosAbastecimentosEManutencoes)
{
    Oficina o;
    // The model is the empty field here. The refusal must come before anything is written, which
    // the empty list on the next line confirms.
    EXPECT_EQ(recusaFr([&] { GravaVeiculo(Veiculo{0, QStringLiteral("ABC1D23"), QStringLiteral("FIAT"), QString(), Currency()}); }),
              QStringLiteral("Verifique se todos os campos estão informados, PLACA - MARCA - MODELO"));
    EXPECT_TRUE(Veiculos().isEmpty());
    // Typed in mixed case on purpose: the model is expected back in capitals.
    const int van = GravaVeiculo(Veiculo{0, QStringLiteral("abc1d23"), QStringLiteral("Fiat"), QStringLiteral("Ducato"), Currency::deCentavos(175)});
    ASSERT_EQ(Veiculos().size(), 1);
    EXPECT_EQ(Veiculos()[0].modelo, QStringLiteral("DUCATO"));

    // For a fuelling the odometer reading is required; the maintenance further down is accepted
    // without one.
    EXPECT_EQ(recusaFr([&] { GravaAbastecimento(Abastecimento{0, van, Dia, QStringLiteral("POSTO SOL"), std::nullopt, Currency(40), Currency(150), QString()}); }),
              QStringLiteral("Verifique se todos os campos estão informados!"));
    GravaAbastecimento(Abastecimento{0, van, Dia, QStringLiteral("POSTO SOL"), 15000, Currency(40), Currency(150), QStringLiteral("123")});
    const int segundo = GravaAbastecimento(Abastecimento{0, van, Dia.addDays(5), QStringLiteral("POSTO LUA"), 15420, Currency::deCentavos(5610),
                                                         Currency::deCentavos(21050), QString()});
    // Total adds the amounts paid, 150.00 + 210.50 = 360.50, and not the 40.00 and 56.10 that
    // precede them in the records.
    EXPECT_EQ(Valor2(Total(Abastecimentos(van))), QStringLiteral("360,50"));
    ExcluiAbastecimento(segundo);
    EXPECT_EQ(Abastecimentos(van).size(), 1);
    // Deletion marks the row with STATUS 'E' and keeps it; the list leaves out rows so marked.
    EXPECT_EQ(o.a.texto(QStringLiteral("SELECT STATUS FROM GUI_LANCAMENTOABASTECIMENTO WHERE CODLANCAMENTOABASTECIMENTO = ?"), {segundo}),
              QStringLiteral("E"));

    // Here the supplier text is empty while the kilometres are given, so the text is what gets the
    // record refused.
    EXPECT_EQ(recusaFr([&] { GravaManutencao(Manutencao{0, van, Dia, QString(), 15100, Currency(300), QString()}); }),
              QStringLiteral("Verifique se todos os campos estão informados!"));
    GravaManutencao(Manutencao{0, van, Dia, QStringLiteral("OFICINA DO ZE"), 15100, Currency(300), QStringLiteral("NF 55")});
    GravaManutencao(Manutencao{0, van, Dia.addDays(1), QStringLiteral("PNEUS SA"), std::nullopt, Currency::deCentavos(89990), QString()});
    // 300.00 + 899.90 = 1199.90, printed without a thousands separator.
    EXPECT_EQ(Valor2(Total(Manutencoes(van))), QStringLiteral("1199,90"));

    // A deleted vehicle leaves the fleet but is still offered on the trips.
    ExcluiVeiculo(van);
    EXPECT_TRUE(Veiculos().isEmpty());
    EXPECT_EQ(TodosVeiculos().size(), 1);
}

TEST(Frota, ViagensComKmRodadoEFiltrosPorPrefixo)
{
    Oficina o;
    // Three vehicles for three cases: a cost of 1.75 per km, no cost, and a model that does not
    // begin with VAN.
    const int van = GravaVeiculo(Veiculo{0, QStringLiteral("AAA1111"), QStringLiteral("FIAT"), QStringLiteral("VAN"), Currency::deCentavos(175)});
    const int longa = GravaVeiculo(Veiculo{0, QStringLiteral("BBB2222"), QStringLiteral("FIAT"), QStringLiteral("VAN LONGA"), Currency()});
    const int gol = GravaVeiculo(Veiculo{0, QStringLiteral("CCC3333"), QStringLiteral("VW"), QStringLiteral("GOL"), Currency(1)});

    EXPECT_EQ(recusaFr([] { KmRodado(150, 120); }), QStringLiteral("KM final não pode ser menor que KM inicial, verifique"));
    // An initial reading of 0 counts as not informed, so no distance results, rather than 80 km.
    EXPECT_FALSE(KmRodado(0, 80));
    EXPECT_EQ(KmRodado(1000, 1120), 120);

    Transporte t;
    t.data = t.lancamento = Dia;
    t.veiculo = van;
    t.kmInicial = 1000;
    t.kmFinal = 1120;
    t.horaInicial = QTime(7, 30);
    t.horaFinal = QTime(12, 0);
    // The record is completed one field at a time to fix the order of the checks: service order
    // first, then driver. With both missing, the message is about the order.
    EXPECT_EQ(recusaFr([&] { GravaTransporte(t); }), QStringLiteral("Selecione uma OS para resgistrar o lançamento"));
    t.idMovimento = o.os;
    EXPECT_EQ(recusaFr([&] { GravaTransporte(t); }), QStringLiteral("Selecione um motorista para resgistrar o lançamento"));
    t.motorista = o.motorista;
    GravaTransporte(t);
    // The same variable is changed and saved again. Its id is never set, so each save adds another
    // trip instead of rewriting the first.
    t.veiculo = longa;
    t.kmInicial = 500;
    t.kmFinal = 530;
    GravaTransporte(t);
    t.veiculo = gol;
    // This trip is deleted below, which is why the GOL and its 30 km are missing from the lists
    // and totals that follow.
    const int apagada = GravaTransporte(t);
    t.veiculo = 0;
    GravaTransporte(t);   // stored without a vehicle
    ExcluiTransporte(apagada);

    // The filter holds driver, vehicle model, first day and last day; an empty text does not
    // restrict.
    const FiltroTransporte todos{{}, {}, Dia, Dia};
    EXPECT_EQ(Transportes(todos).size(), 3);
    // The trip without a vehicle still counts its 30 km; the deleted one does not.
    EXPECT_EQ(TotalKm(Transportes(todos)), 120 + 30 + 30);
    const QList<Transporte> vans = Transportes(FiltroTransporte{{}, QStringLiteral("VAN"), Dia, Dia});
    ASSERT_EQ(vans.size(), 2);   // VAN and VAN LONGA
    // Trips come with the latest saved first: VAN LONGA was stored after VAN and precedes it.
    EXPECT_EQ(vans[0].modelo, QStringLiteral("VAN LONGA"));
    EXPECT_EQ(vans[1].numero, QStringLiteral("1001"));
    // The driver matches, but the one GOL trip was deleted, so nothing is left.
    EXPECT_EQ(Transportes(FiltroTransporte{QStringLiteral("CARLOS"), QStringLiteral("GOL"), Dia, Dia}).size(), 0);
    EXPECT_EQ(o.a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO_TRANSPORTE WHERE ID_MOVIMENTO_TRANSPORTE = ?"), {apagada}),
              QStringLiteral("E"));

    // The order's cost print: 120 km at 1,75 cost 210,00; a vehicle without cost per km prints none.
    const QList<Transporte> daOrdem = TransportesDaOrdem(o.os);
    ASSERT_EQ(daOrdem.size(), 3);
    QStringList custos;
    // Two cases print blank: a trip without a vehicle and a vehicle whose cost per km is zero. The
    // list runs from the last saved trip to the first, so the 210,00 of the VAN comes last.
    for (const Transporte& x : daOrdem) custos << (x.temCusto && !x.custo.isZero() ? Valor2(x.custo) : QString());
    EXPECT_EQ(custos, QStringList({QString(), QString(), QStringLiteral("210,00")}));
}

TEST(Frota, HomemHoraDoisPeriodosECustos)
{
    Oficina o;
    const struct {
        QTime i1, f1, i2, f2;
        const char* total;
        double decimal;
    } casos[] = {{QTime(8, 0), QTime(12, 0), QTime(13, 0), QTime(17, 30), "08:30", 8.5},
                 {QTime(7, 0), QTime(11, 15), QTime(13, 0), QTime(), "04:15", 4.25},
                 {QTime(7, 0), QTime(11, 15), QTime(), QTime(), "04:15", 4.25}};
    for (const auto& c : casos) {
        const Horas h = CalculaHoras(c.i1, c.f1, c.i2, c.f2);
        EXPECT_EQ(h.total.toString(QStringLiteral("HH:mm")), QLatin1String(c.total));
        EXPECT_DOUBLE_EQ(h.decimal, c.decimal);
    }
    // A period cannot run past midnight: an end earlier than its start is refused, not carried
    // into the next day.
    EXPECT_EQ(recusaFr([] { CalculaHoras(QTime(12, 0), QTime(8, 0), QTime(), QTime()); }),
              QStringLiteral("A hora final de um período não pode ser anterior à hora inicial."));

    HomemHora h;
    h.data = h.lancamento = Dia;
    h.inicial1 = QTime(8, 0);
    h.final1 = QTime(12, 0);
    h.inicial2 = QTime(13, 0);
    h.final2 = QTime(17, 30);
    h.almoco = h.hospedagem = true;
    h.valorAlmoco = Currency(15);
    h.valorHospedagem = Currency(80);
    // The employee is checked before the service order, the reverse of the trips, where the order
    // comes first.
    EXPECT_EQ(recusaFr([&] { GravaHomemHora(h); }), QStringLiteral("Selecione um funcionário para resgistrar o lançamento"));
    h.funcionario = o.mecanico;
    EXPECT_EQ(recusaFr([&] { GravaHomemHora(h); }), QStringLiteral("Selecione uma OS para resgistrar o lançamento"));
    h.idMovimento = o.os;
    const int id = GravaHomemHora(h);
    // The hours are stored twice, as a time of day and as a decimal number, and the three flags as
    // the words SIM or NÃO, here run together for lunch, dinner and lodging.
    EXPECT_EQ(o.a.texto(QStringLiteral("SELECT TOTAL_HORAS_TRABALHADAS || '|' || HORA_DECIMAL || '|' || ALMOCO || JANTA || HOSPEDAGEM "
                                       "FROM ENS_TRANSPORTE_EQUIPE WHERE ID_TRANSPORTE_EQU = ?"),
                        {id}),
              QStringLiteral("08:30:00.0000|8.50000000|SIMNÃOSIM"));

    // Hourly cost 20,00 × 8,5 h, lunch 15,00 and lodging 80,00.
    TotaisHomemHora t = Totaliza(HomensHora(QStringLiteral("PEDRO MECANICO"), Dia, Dia));
    EXPECT_EQ(Horas2(t.horas), QStringLiteral("8,50"));
    EXPECT_EQ(Valor2(t.custo), QStringLiteral("170,00"));
    // 8.5 h × 20.00 = 170.00, plus 15.00 and 80.00, makes 265.00; the cost on the line above
    // leaves the expenses out.
    EXPECT_EQ(Valor2(t.geral), QStringLiteral("265,00"));

    // The driver (no hourly cost in the register) on the same order: his salary over 220 hours.
    HomemHora m = h;
    m.funcionario = o.motorista;
    m.almoco = m.hospedagem = false;
    m.valorAlmoco = m.valorHospedagem = Currency();
    const int doMotorista = GravaHomemHora(m);
    EXPECT_EQ(HomensHora(QStringLiteral("PEDRO"), Dia, Dia).size(), 0);   // an exact name
    // An empty name does not filter, so both employees are returned.
    EXPECT_EQ(HomensHora(QString(), Dia, Dia).size(), 2);
    const QList<HomemHora> daOrdem = HomensHoraDaOrdem(o.os);
    ASSERT_EQ(daOrdem.size(), 2);
    // 1800.00 / 220 = 8.1818..., shown as 8,18.
    EXPECT_EQ(Valor2(daOrdem[1].custoHora), QStringLiteral("8,18"));
    ExcluiHomemHora(doMotorista);
    // With the driver's entry deleted, the total without a name filter falls back to the
    // mechanic's 265.00.
    t = Totaliza(HomensHora(QString(), Dia, Dia));
    EXPECT_EQ(Valor2(t.geral), QStringLiteral("265,00"));
}

TEST(Frota, EntregasEMontagensAgendadas)
{
    Oficina o;
    const int ze = o.funcionario(QStringLiteral("JOSE"), "0", "0"), zezinho = o.funcionario(QStringLiteral("JOSE FILHO"), "0", "0");
    // The nicknames replace those taken from the names, so that a filter on ZE can match only
    // through the nickname; neither JOSE nor JOSE FILHO begins with it.
    o.a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET APELIDO = 'ZE' WHERE ID_FUNCIONARIO = ?"), {ze});
    o.a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET APELIDO = 'ZEZINHO' WHERE ID_FUNCIONARIO = ?"), {zezinho});
    o.a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, QUANTIDADE_VOLUME) VALUES (1, 'GUARDA-ROUPA 6 PORTAS', 3)"));
    // The dates sit on the edges of the ranges used below: a delivery on the first day, an
    // assembly on the last, and a third row outside 1 to 5 March by either date.
    const struct {
        int id, funcionario;
        QDate entrega, montagem;
    } linhas[] = {{1, ze, QDate(2025, 3, 1), QDate(2025, 3, 2)},
                  {2, zezinho, QDate(2025, 3, 4), QDate(2025, 3, 5)},
                  {3, o.motorista, QDate(2025, 3, 9), QDate(2025, 3, 6)}};
    for (const auto& l : linhas)
        o.a.executa(QStringLiteral("INSERT INTO ENS_AGENDAMENTO (ID_AGENDAMENTO, ID_MOVIMENTO, ID_MERCADORIA, ID_FUNCIONARIO, CLIENTE_LEVOU, DATA_ENTREGA, "
                                   "DATA_MONTAGEM) VALUES (?, ?, 1, ?, 'N', ?, ?)"),
                    {l.id, o.os, l.funcionario, l.entrega, l.montagem});
    const QDate de(2025, 3, 1), ate(2025, 3, 5);
    // The first argument chooses the date that is compared: false for delivery, true for assembly.
    // Both limits are inclusive, or the delivery of 1 March and the assembly of 5 March would be
    // lost.
    EXPECT_EQ(EntregasAgendadas::Lista(false, de, ate, {}).size(), 2);
    EXPECT_EQ(EntregasAgendadas::Lista(true, de, ate, {}).size(), 2);
    // The range is stretched to 6 March so that the driver's assembly fits by date and only the
    // nickname prefix can exclude him.
    const QList<EntregasAgendadas::Linha> doZe = EntregasAgendadas::Lista(true, de, QDate(2025, 3, 6), QStringLiteral("ZE"));
    ASSERT_EQ(doZe.size(), 2);   // ZE and ZEZINHO, not the driver
    EXPECT_EQ(doZe[0].mercadoria, QStringLiteral("GUARDA-ROUPA 6 PORTAS"));
    EXPECT_EQ(doZe[0].volumes, 3);
    EXPECT_EQ(doZe[0].numero, QStringLiteral("1001"));
    // The apostrophe checks that the filter text does not break the query: the answer is an empty
    // list, not an SQL error.
    EXPECT_EQ(EntregasAgendadas::Lista(true, de, ate, QStringLiteral("D'ARC")).size(), 0);
    // For assemblies the title shows the first date alone, even over a range; for deliveries it
    // shows both.
    EXPECT_EQ(EntregasAgendadas::Titulo(true, de, ate), QStringLiteral("Relação de montagem agendada para a data:01/03/2025"));
    EXPECT_EQ(EntregasAgendadas::Titulo(false, de, ate), QStringLiteral("Relação de entrega agendada para a data:01/03/2025 - 05/03/2025"));
}
