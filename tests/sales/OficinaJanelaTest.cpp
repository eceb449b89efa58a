// A workshop's service order in the note window, as the menu opens it: the plate search (the
// registered owner, or an earlier service's customer and vehicle), and who may type a service line
// and change its price.
#include "registers/clientes/dmCLF.h"
#include "sales/formVendaCadastro.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Drives the note window with simulated keys and clicks for a workshop's service orders and checks
// the rows it writes. The script for a window is queued in the environment's dialogs before the
// action that opens it, and runs while that window is open. SetUp turns the kind into a service
// order and adds the vehicle data that the stored orders refer to. Members are initialised in
// declaration order and the ids come from the environment, so `a` has to stay first.
struct OficinaJanela : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    int dono = a.cliente(QStringLiteral("DONO DO CARRO"));
    int outro = a.cliente(QStringLiteral("CLIENTE ANTIGO"));
    int mecanico = a.criaUsuario(QStringLiteral("MECANICO"), QStringLiteral("mec-1"), 1);

    void SetUp() override
    {
        a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
        a.executa(QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (1, 'FIAT')"));
        a.executa(QStringLiteral("INSERT INTO VCL_MODELO (CODMODELO, CODMARCA, NOME) VALUES (5, 1, 'UNO')"));
        a.executa(QStringLiteral("INSERT INTO VCL_COR (CODCOR, NOME) VALUES (3, 'PRATA')"));
        a.executa(QStringLiteral("INSERT INTO VCL_MOTOR (CODMOTOR, NOME) VALUES (2, '1.0 FLEX')"));
    }
    // A stored service order of `dias` ago whose vehicle carries the plate.
    int ordemAntiga(int idCliFor, const QString& placa, int dias, int km, const QString& avulso = QString())
    {
        const int id = a.nota(os, idCliFor, 0);
        // The note is created first and then dated back, since the plate search orders the
        // services by date; 90 gives the day 90 days before today.
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = ? WHERE ID_MOVIMENTO = ?"), {QDate::currentDate().addDays(-dias), id});
        a.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA, CODMODELO, CODCOR, CODMOTOR, ANO, KMATUAL) "
                                 "VALUES (?, ?, 5, 3, 2, 2015, ?)"),
                  {id, placa, km});
        if (!avulso.isEmpty())
            a.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, ?)"), {id, avulso});
        return id;
    }
    // A new service order from the menu (F7, the list's "Novo"), its kind chosen; `passos` go on.
    void novaOrdem(const std::function<void(Tela&)>& passos)
    {
        PrincipalTeste principal(a);
        NovaNotaPelaLista(a.dialogos);
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
            t.tecla(Qt::Key_Return);
            passos(t);
            t.tecla(Qt::Key_Escape);
        }));
        principal.tecla(Qt::Key_F7);
    }
    // Sums up customer, flag, plate, model and mileage as one text. ID_CLIFOR has no COALESCE, so
    // an order without a registered customer would give null here; the walk-in test uses a query
    // of its own. An order without a vehicle row finds nothing.
    QString veiculoDaNota(int id)
    {
        return a.texto(QStringLiteral("SELECT M.ID_CLIFOR || '|' || COALESCE(M.CLIENTECADASTRADO, '') || '|' || V.PLACA || '|' || "
                                      "COALESCE(V.CODMODELO, 0) || '|' || COALESCE(V.KMATUAL, 0) FROM ENS_MOVIMENTO M "
                                      "JOIN ENS_VEICULOAVULSO V ON V.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                       {id});
    }
};

} // namespace

// The plate typed in lower case with its hyphen finds the registered owner; an unknown plate
// leaves the note as it was.
TEST_F(OficinaJanela, PlacaAchaODonoCadastrado)
{
    a.parametro(QStringLiteral("VE_OS_PLACA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO VCL_CLIFORVEICULO (ID_VEICULO, ID_CLIFOR, PLACA, CODMODELO) VALUES (1, ?, 'ABC1D23', 5)"), {dono});
    novaOrdem([&](Tela& t) {
        ASSERT_TRUE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        EXPECT_EQ(t.focado(), QStringLiteral("editPlacaBusca"));
        // The miss comes first, to show that the panel stays open and takes another plate.
        t.digita(QStringLiteral("editPlacaBusca"), QStringLiteral("zzz-0000"));
        t.clica(QStringLiteral("sbFiltra"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Cliente não encontrado!"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCliente")), QString());
        // The register holds ABC1D23, so the search has to drop the hyphen and ignore the case.
        t.digita(QStringLiteral("editPlacaBusca"), QStringLiteral("abc-1d23"));
        t.clica(QStringLiteral("sbFiltra"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Cliente encontrado: DONO DO CARRO"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("DONO DO CARRO"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        // Alt+S saves; a disabled Salvar shows that the save went through and the edit ended.
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
    });
    // This search brings the owner and the plate. The model of the registered vehicle, 5, is not
    // copied, and the mileage stays empty, hence the two zeros.
    EXPECT_EQ(veiculoDaNota(a.ultimaNota()), QStringLiteral("%1|S|ABC1D23|0|0").arg(dono));
}

// Enter in the plate lists the plate's earlier services, newest first; the row chosen gives the
// note its vehicle and customer, a walk-in one by name.
TEST_F(OficinaJanela, ServicosDaPlacaDaoClienteEVeiculo)
{
    a.parametro(QStringLiteral("VE_OS_PLACA"), QStringLiteral("SIM"));
    // Two orders with the plate, 90 and 10 days old, and a newer one with another plate, which
    // must not be listed.
    ordemAntiga(outro, QStringLiteral("XYZ9A87"), 90, 40000);
    ordemAntiga(0, QStringLiteral("XYZ9A87"), 10, 52000, QStringLiteral("MOTORISTA AVULSO"));
    ordemAntiga(dono, QStringLiteral("OUT0000"), 5, 100);
    novaOrdem([&](Tela& t) {
        t.digita(QStringLiteral("editPlacaBusca"), QStringLiteral("nada-123"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nenhum serviço encontrado para esta placa"));
        EXPECT_FALSE(t.visivel(QStringLiteral("groupServicosPlaca")));
        t.digita(QStringLiteral("editPlacaBusca"), QStringLiteral("xyz-9a87"));
        t.tecla(Qt::Key_Return);
        ASSERT_TRUE(t.visivel(QStringLiteral("groupServicosPlaca")));
        // Newest first: the order of 10 days ago with 52000 km, then the one of 90 days ago with
        // 40000.
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridENS_VEICULOAVULSO"), QStringLiteral("Km")),
                  (QStringList{QStringLiteral("52.000"), QStringLiteral("40.000")}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridENS_VEICULOAVULSO"), QStringLiteral("Modelo")), (QStringList{QStringLiteral("UNO"), QStringLiteral("UNO")}));
        // The older one, by its registered customer.
        t.clicaCelula(QStringLiteral("dbGridENS_VEICULOAVULSO"), 1, QStringLiteral("Cliente"), 2);
        EXPECT_FALSE(t.visivel(QStringLiteral("groupServicosPlaca")));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnlBuscaClientePlaca")));
        EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("CLIENTE ANTIGO"));
        EXPECT_EQ(t.texto(QStringLiteral("dbePlaca")), QStringLiteral("XYZ9A87"));
        EXPECT_EQ(t.texto(QStringLiteral("dblVeiculo")), QStringLiteral("UNO"));
        EXPECT_EQ(t.texto(QStringLiteral("dblCor")), QStringLiteral("PRATA"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
    });
    const int primeira = a.ultimaNota();
    // The mileage and the model come from the chosen order, here 40000 and 5, together with its
    // customer.
    EXPECT_EQ(veiculoDaNota(primeira), QStringLiteral("%1|S|XYZ9A87|5|40000").arg(outro));
    // The order just saved comes first now; the walk-in one of 10 days ago, by the keys.
    novaOrdem([&](Tela& t) {
        t.digita(QStringLiteral("editPlacaBusca"), QStringLiteral("XYZ9A87"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbGridENS_VEICULOAVULSO"));
        // Three rows now: the order just saved, which copied 40000 km, then 52000 and 40000 as
        // before.
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridENS_VEICULOAVULSO"), QStringLiteral("Km")),
                  (QStringList{QStringLiteral("40.000"), QStringLiteral("52.000"), QStringLiteral("40.000")}));
        // The cursor starts on the first row, so one step down reaches the walk-in order and Enter
        // picks it.
        t.tecla(Qt::Key_Down);
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("CLIENTE NÃO CADASTRADO"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
    });
    // Without this check a failed save would leave the first order as the last one, and the query
    // below would look at the wrong note.
    ASSERT_NE(a.ultimaNota(), primeira);
    // The inner joins require both companion rows to have been copied to the new order; the null
    // customer shows as 0.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COALESCE(M.ID_CLIFOR, 0) || '|' || M.CLIENTECADASTRADO || '|' || A.NOME || '|' || V.KMATUAL "
                                     "FROM ENS_MOVIMENTO M JOIN ENS_CLIENTEAVULSO A ON A.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                     "JOIN ENS_VEICULOAVULSO V ON V.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                      {a.ultimaNota()}),
              QStringLiteral("0|N|MOTORISTA AVULSO|52000"));
}

// With VE_PEDESENHA_SERV the first service of an edit asks who types it (cancelled: no line is
// opened) and stamps the line; a price typed over the service's own needs "Alterar valor do
// serviço", refused the price comes back and nothing is written.
TEST_F(OficinaJanela, SenhaDosServicosEValorProtegido)
{
    a.parametro(QStringLiteral("VE_PEDESENHA_SERV"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, CODCENTROCUSTO, CODPLANOCONTA) VALUES (1, 'ALINHAMENTO', 80, 1, 1)"));
    // With this row the profile may not change the price of a service, which leads to the refusal
    // below.
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Alterar valor do serviço"), 1);
    novaOrdem([&](Tela& t) {
        t.digita(QStringLiteral("edtCliente"), QString::number(dono));
        t.tecla(Qt::Key_Return);
        // The order is saved and opened again, so the password question is tested at the start of
        // a fresh edit.
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("3 - Peças e Serviços"));
        // The reply is queued before the click that opens the prompt; nullopt stands for
        // cancelling it, and the line panel must then stay closed.
        a.dialogos.digita(std::nullopt);   // the prompt cancelled
        t.clica(QStringLiteral("sbGridInsereServ"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnServico")));
        a.dialogos.digita(QStringLiteral("mec-1"));
        t.clica(QStringLiteral("sbGridInsereServ"));
        ASSERT_TRUE(t.visivel(QStringLiteral("pnServico")));
        t.escolhe(QStringLiteral("dblkcbServico"), QStringLiteral("ALINHAMENTO"));
        t.escolhe(QStringLiteral("dblMecanico"), QStringLiteral("MECANICO"));
        // The service costs 80.00 in its register; 95 is the changed price that needs the right.
        t.digita(QStringLiteral("dbeValorServico"), QStringLiteral("95"));
        t.clica(QStringLiteral("btnSalvarServ"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Este usuário não tem permissão alterar valor do serviço!"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeValorServico")), QStringLiteral("80,00"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnServico")));
        // The refusal puts 80,00 back and keeps the panel open, but no line may have been written
        // by then.
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SERVICOSOS")).toInt(), 0);
        // The same line is accepted now, as its price is again that of the register.
        t.clica(QStringLiteral("btnSalvarServ"));
        EXPECT_FALSE(t.visivel(QStringLiteral("pnServico")));
        // The second line of the same edit asks no password (an unscripted prompt fails the test).
        t.clica(QStringLiteral("sbGridInsereServ"));
        EXPECT_TRUE(t.visivel(QStringLiteral("pnServico")));
        t.clica(QStringLiteral("btnCancelarServ"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
    });
    // One line at the registered price, stamped with the user whose password was typed at the
    // prompt.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT VALOR || '|' || ID_LANCOU FROM ENS_SERVICOSOS")), QStringLiteral("80.00|%1").arg(mecanico));
}

// "NF Serviço": with no service line it says so; the number, date and remark of the line on the
// cursor are written for it ("Grava") or for every line of the order ("Grava em todos"); a bad
// date is refused with the box open.
TEST_F(OficinaJanela, NotaFiscalDeServicoDaLinhaEDeTodas)
{
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, CODCENTROCUSTO, CODPLANOCONTA) VALUES (1, 'ALINHAMENTO', 80, 1, 1)"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME, VALOR, CODCENTROCUSTO, CODPLANOCONTA) VALUES (2, 'BALANCEAMENTO', 40, 1, 1)"));
    const int id = a.nota(os, dono, 0);
    // Fixed ids 901 and 902 give the lines a known order, which the grid rows and the query below
    // rely on.
    for (auto [linha, servico, valor] : {std::tuple{901, 1, 80}, std::tuple{902, 2, 40}})
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO, TIPO, VALOR, QUANTIDADE) "
                                 "VALUES (?, ?, ?, 'I', ?, 1)"),
                  {linha, id, servico, valor});
    const int vazia = a.nota(os, dono, 0);
    // Gives number/date/remark for each line, separated by commas. The inner SELECT sorts by id so
    // that LIST joins the lines in a fixed order, and COALESCE keeps a line with empty fields from
    // vanishing as null.
    const QString nfs = QStringLiteral("SELECT LIST(COALESCE(NUMERONF, 0) || '/' || COALESCE(CAST(DTEMISSAONF AS VARCHAR(10)), '') || '/' || COALESCE(OBSERVACAONF, ''), ',') "
                                       "FROM (SELECT * FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? ORDER BY ID_SERVICOSOS)");
    // Opens a stored order directly in the window, without the menu. The script is queued before
    // Modal, which returns only when the window is closed, and IdMovimentoInicial is set before it
    // opens.
    auto abre = [&](int nota, const std::function<void(Tela&)>& passos) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.abreAba(QStringLiteral("3 - Peças e Serviços"));
            passos(t);
            t.tecla(Qt::Key_Escape);
        }));
        TformVendaCadastro janela(nullptr);
        janela.IdMovimentoInicial = nota;
        Dialogos::Modal(janela);
    };
    abre(vazia, [&](Tela& t) {
        t.clica(QStringLiteral("sbGridSerNF"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Não nenhum serviço lançado!"));
    });
    abre(id, [&](Tela& t) {
        t.clicaCelula(QStringLiteral("dbgServicos"), 1, QStringLiteral("Descrição"));
        // The script for the invoice box is queued before the click on sbGridSerNF that opens it.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& nf) {
            EXPECT_EQ(nf.texto(QStringLiteral("lblServicoNF")), QStringLiteral("BALANCEAMENTO"));
            nf.digita(QStringLiteral("dbeNumeroNF"), QStringLiteral("1234"));
            // The digits are day, month and year: 31 February does not exist, so saving is
            // refused. The next lines type on in the same box, which shows that it stayed open
            // with the number kept.
            nf.digita(QStringLiteral("dbeDtEmissaoNF"), QStringLiteral("31022026"));
            nf.clica(QStringLiteral("btnGravaNF"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Data de emissão inválida!"));
            nf.digita(QStringLiteral("dbeDtEmissaoNF"), QStringLiteral("10032026"));
            nf.digita(QStringLiteral("dbeObsNF"), QStringLiteral("ISS RETIDO"));
            nf.clica(QStringLiteral("btnGravaNF"));
        }));
        t.clica(QStringLiteral("sbGridSerNF"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgServicos"), 1, QStringLiteral("NF Serviço")), QStringLiteral("1234"));
    });
    EXPECT_EQ(a.texto(nfs, {id}), QStringLiteral("0//,1234/2026-03-10/ISS RETIDO"));
    abre(id, [&](Tela& t) {
        t.clicaCelula(QStringLiteral("dbgServicos"), 1, QStringLiteral("Descrição"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& nf) {
            EXPECT_EQ(nf.texto(QStringLiteral("dbeNumeroNF")), QStringLiteral("1234"));
            nf.clica(QStringLiteral("btngravatodos"));
        }));
        t.clica(QStringLiteral("sbGridSerNF"));
    });
    EXPECT_EQ(a.texto(nfs, {id}), QStringLiteral("1234/2026-03-10/ISS RETIDO,1234/2026-03-10/ISS RETIDO"));
}
