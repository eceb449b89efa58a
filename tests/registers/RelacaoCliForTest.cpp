// The customer and supplier lists, letters and labels: the selection over a small register, the
// dot-matrix labels byte for byte, and the window as the Clientes and Fornecedores menus open it.
#include "framework/FonteDataSet.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/RelacaoCliFor.h"
#include "registers/clientes/formCliforRelatorio.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <tuple>

namespace {

// The small register shared by most tests below, written entirely by the constructor. Its records
// differ in kind, status, category, documents, phones and purchases, so that a filter that is
// wrong changes the list of names. It keeps a reference to the environment, which must therefore
// be declared before it and outlive it.
struct CadastroRelacao {
    AmbienteClientes& a;
    // Read once from the server. The purchases and due dates are offsets from this day and the
    // tests pass the same day to the selection, so "ten days ago" is exactly ten.
    QDate hoje;
    int cidade = 9990001, tipoFone = 1;
    // Ids of the records, filled in by the constructor and used by the tests to locate rows or add
    // more data to a record.
    int ana = 0, bruno = 0, empresa = 0, inativo = 0, fornecedor = 0, excluido = 0, catInativo = 0;

    explicit CadastroRelacao(AmbienteClientes& amb) : a(amb), hoje(DataServidor())
    {
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'SÃO JOÃO DEL-REI', 'MG')"),
                   {cidade});
        // Kind 1 may already be in the database, where a plain INSERT would clash. This statement
        // also settles its name, which the phone list is later expected to print.
        executaSql(a.db(), QStringLiteral("UPDATE OR INSERT INTO CLF_TIPOTELEFONE (CODTIPOTELEFONE, NOME) VALUES (1, 'CELULAR') MATCHING (CODTIPOTELEFONE)"));
        ana = a.criaCliFor(QStringLiteral("ANA ÁVILA"), QStringLiteral("C"), QStringLiteral("12345678909"));
        // Kind "A" is both customer and supplier: Bruno appears in the customers' selection and in
        // the suppliers'.
        bruno = a.criaCliFor(QStringLiteral("BRUNO"), QStringLiteral("A"));
        empresa = a.criaCliFor(QStringLiteral("EMPRESA X"), QStringLiteral("C"), QStringLiteral("11222333000181"), QStringLiteral("J"));
        inativo = a.criaCliFor(QStringLiteral("DESATIVADO"));
        fornecedor = a.criaCliFor(QStringLiteral("FORNECEDOR"), QStringLiteral("F"), QString(), QStringLiteral("J"));
        excluido = a.criaCliFor(QStringLiteral("EXCLUIDO"));
        // The record is marked as deleted and its row stays in the table, so the selection has to
        // leave it out by STATUS.
        executaSql(a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET STATUS = 'E' WHERE ID_CLIFOR = ?"), {excluido});
        catInativo = a.criaCategoria(QStringLiteral("INATIVOS"));
        executaSql(a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = ? WHERE ID_CLIFOR = ?"), {catInativo, inativo});
        // A customer is deactivated by belonging to the category this parameter names; there is no
        // mark on the record itself. Without the parameter the category would be one like the
        // others.
        a.parametro(QStringLiteral("CL_CATCLI_INATIVO"), QString::number(catInativo));
        // The birthdays sit around the turn of the year: Ana on 15 December, Bruno on 5 January
        // and, further down, the company's contact on 28 December. The birthday periods in the
        // tests are chosen to separate them.
        executaSql(a.db(), QStringLiteral("UPDATE CLF_PESSOAFISICA SET DTNASCIMENTO = ?, RG = 'MG-12' WHERE ID_CLIFOR = ?"), {QDate(1980, 12, 15), ana});
        executaSql(a.db(), QStringLiteral("UPDATE CLF_PESSOAFISICA SET DTNASCIMENTO = ? WHERE ID_CLIFOR = ?"), {QDate(1990, 1, 5), bruno});
        executaSql(a.db(), QStringLiteral("UPDATE CLF_PESSOAJURIDICA SET NOMEFANTASIA = 'X LTDA', INSCESTADUAL = '0012' WHERE ID_CLIFOR = ?"),
                   {empresa});
        executaSql(a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET EMAIL = 'ana@x.com.br' WHERE ID_CLIFOR = ?"), {ana});
        // The company's two contacts, one with a birthday.
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONEJURIDICA (CODTELEFONEJURIDICA, ID_CLIFOR, CODTIPO, DDD, NUMERO, NOME, "
                                          "PRINCIPAL, EMAIL, DTNASCIMENTO) VALUES (1, ?, 1, '32', '33710000', 'CARLA', 'S', 'carla@x.com', ?)"),
                   {empresa, QDate(1985, 12, 28)});
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONEJURIDICA (CODTELEFONEJURIDICA, ID_CLIFOR, CODTIPO, DDD, NUMERO, NOME, "
                                          "EMAIL) VALUES (2, ?, 1, '32', '33710001', 'DIEGO', 'diego@x.com')"),
                   {empresa});
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) "
                                          "VALUES (1, ?, 1, '32', '988887777', 'S')"),
                   {ana});
        // Called for what it writes: the district it is given is looked up on the next statement.
        // The id it returns is not needed.
        const int rua = a.criaRua(QStringLiteral("RUA"), QStringLiteral("RUA DAS FLORES"), QStringLiteral("D'ÁVILA"), cidade, QStringLiteral("36300000"));
        (void)rua;
        // The district was created along with the street, so its code has to be read back by name.
        // The apostrophe is doubled because the name is written inside the SQL text here.
        const int bairro = valorSql(a.db(), QStringLiteral("SELECT CODBAIRRO FROM CLF_BAIRRO WHERE NOME = 'D''ÁVILA'")).toInt();
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO, "
                                          "CODBAIRRO, CODCIDADE, CEP, PRINCIPAL) VALUES (1, ?, 'RUA DAS FLORES', 120, 'AP 2', ?, ?, '36300000', 1)"),
                   {ana, bairro, cidade});
        // Ana bought ten days ago and paid her last instalment five days late; Bruno never bought.
        executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, ABERTA) "
                                          "VALUES (1, ?, 'R', ?, ?, ?, 100, 0)"),
                   {ana, hoje.addDays(-40), hoje.addDays(-30), hoje.addDays(-25)});
        // This account brings Ana's last purchase to ten days ago. It is open but falls due in
        // twenty days, so it adds no delay: hers stays at the 5 days of account 1, due 30 days ago
        // and paid 25 days ago.
        executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA) "
                                          "VALUES (2, ?, 'R', ?, ?, 50, 1)"),
                   {ana, hoje.addDays(-10), hoje.addDays(20)});
        // A payable does not count as a purchase.
        executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA) "
                                          "VALUES (3, ?, 'P', ?, ?, 50, 1)"),
                   {bruno, hoje, hoje.addDays(-90)});
    }
};

// Reads one field from the first row to the last, as text; an empty set gives an empty list. It
// leaves the DataSet past its last row, so a test must call Locate before it reads fields of one
// record.
QStringList coluna(DataSet& ds, const char* campo)
{
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) l << ds.FieldByName(QLatin1String(campo)).AsString();
    return l;
}

// Runs the whole selection and returns the names in order. The situation is loaded from the
// database on every call, so accounts written between two calls are taken into account. The rows
// stay in ds for the caller to inspect, and outros receives the text MontaSelecao returns, which
// varies with the model and the filter.
QStringList selecao(const RelacaoCliFor::Filtro& f, const QDate& hoje, DataSet& ds, QString* outros = nullptr)
{
    const QString o = RelacaoCliFor::MontaSelecao(f, RelacaoCliFor::CarregaSituacao(hoje), hoje, ds);
    if (outros) *outros = o;
    return coluna(ds, "NOME");
}

} // namespace

TEST(RelacaoCliFor, FiltrosDaSelecao)
{
    AmbienteClientes a;
    CadastroRelacao c(a);
    DataSet ds;
    // The fields must be defined before the first selection. Once is enough: the calls that follow
    // refill the same DataSet.
    RelacaoCliFor::DefineCamposSelecao(ds);
    // Routes: one of the city; one of a district named as Ana's, registered again under another code.
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (9990001, 'D''ÁVILA')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO USR_ROTA (CODROTA, NOME, TIPOROTA) VALUES (1, 'CIDADE', 'C')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO USR_ROTA (CODROTA, NOME, TIPOROTA) VALUES (2, 'BAIRRO', 'B')"));
    // District 0 leaves the district open, so the city alone decides. The route of the next
    // statement names district 9990001, which is not the code in Ana's address; it can reach her
    // by the name alone.
    executaSql(a.db(), QStringLiteral("INSERT INTO USR_ROTA_DETALHE (CODROTADETALHE, CODROTA, CODCIDADE, CODBAIRRO) VALUES (1, 1, ?, 0)"), {c.cidade});
    executaSql(a.db(), QStringLiteral("INSERT INTO USR_ROTA_DETALHE (CODROTADETALHE, CODROTA, CODCIDADE, CODBAIRRO) VALUES (2, 2, ?, 9990001)"), {c.cidade});
    using F = RelacaoCliFor::Filtro;
    // A delay limit of 5 drops Ana, who was exactly 5 days late, and 6 keeps her, so the limit
    // itself is outside. Those who never bought count as inactive and as not late. The
    // new-customer date also asks for a purchase, which is why Ana alone passes it here. In the
    // birthday periods the year 2000 is a filler: an end earlier than the start means the period
    // goes through 31 December.
    const struct {
        const char* caso;
        std::function<void(F&)> ajusta;
        QStringList esperado;
    } casos[] = {
        // Deleted records, suppliers and the deactivated category are left out; no category is not deactivated.
        {"padrao", [](F&) {}, {"ANA ÁVILA", "BRUNO", "EMPRESA X"}},
        {"fornecedores", [](F& f) { f.modo = 2; }, {"BRUNO", "FORNECEDOR"}},
        {"desativados tambem", [](F& f) { f.naoSairDesativados = false; }, {"ANA ÁVILA", "BRUNO", "DESATIVADO", "EMPRESA X"}},
        {"ativos 30 dias", [](F& f) { f.dias = 30; }, {"ANA ÁVILA"}},
        {"inativos 30 dias", [](F& f) { f.dias = 30; f.ativos = false; }, {"BRUNO", "EMPRESA X"}},
        {"atraso menor que 5", [](F& f) { f.atraso = 5; }, {"BRUNO", "EMPRESA X"}},
        {"atraso menor que 6", [](F& f) { f.atraso = 6; }, {"ANA ÁVILA", "BRUNO", "EMPRESA X"}},
        {"novos clientes", [&](F& f) { f.novosDesde = c.hoje.addDays(-1); }, {"ANA ÁVILA"}},
        // A district with an apostrophe is a value, not SQL.
        {"bairro", [](F& f) { f.bairros = {QStringLiteral("D'ÁVILA")}; }, {"ANA ÁVILA"}},
        {"clientes listados", [](F& f) { f.clientes = {QStringLiteral("BRUNO"), QStringLiteral("EMPRESA X")}; }, {"BRUNO", "EMPRESA X"}},
        {"cidade e estado", [](F& f) { f.cidade = QStringLiteral("SÃO JOÃO DEL-REI"); f.estado = QStringLiteral("MG"); }, {"ANA ÁVILA"}},
        {"pessoa juridica", [](F& f) { f.tipoCliente = 1; }, {"EMPRESA X"}},
        {"com telefone", [](F& f) { f.comTelefone = true; }, {"ANA ÁVILA", "EMPRESA X"}},
        {"categoria", [&](F& f) { f.naoSairDesativados = false; f.categoria1 = c.catInativo; }, {"DESATIVADO"}},
        // A birthday period crossing the year end takes December and January.
        {"aniversario na virada", [](F& f) { f.aniversarioInicio = QDate(2000, 12, 20); f.aniversarioFim = QDate(2000, 1, 10); }, {"BRUNO"}},
        {"aniversario em dezembro", [](F& f) { f.aniversarioInicio = QDate(2000, 12, 10); f.aniversarioFim = QDate(2000, 12, 20); }, {"ANA ÁVILA"}},
        {"aniversario com contatos",
         [](F& f) { f.aniversarioInicio = QDate(2000, 12, 1); f.aniversarioFim = QDate(2000, 12, 31); f.incluirContatos = true; f.ordem = 0; },
         {"ANA ÁVILA", "EMPRESA X"}},
        {"so com email", [](F& f) { f.modelo = RelacaoCliFor::Email; f.somenteComEmail = true; }, {"ANA ÁVILA", "EMPRESA X"}},
        {"rota da cidade", [](F& f) { f.rota = 1; }, {"ANA ÁVILA"}},
        {"rota do bairro pelo nome", [](F& f) { f.rota = 2; }, {"ANA ÁVILA"}},
        // By district and street: the records without an address first.
        {"ordem de bairro", [](F& f) { f.ordem = 3; }, {"BRUNO", "EMPRESA X", "ANA ÁVILA"}},
    };
    for (const auto& caso : casos) {
        // A new filter for each case, so every one starts from the defaults and changes just what
        // its function sets.
        F f;
        caso.ajusta(f);
        EXPECT_EQ(selecao(f, c.hoje, ds), caso.esperado) << caso.caso;
    }

    // What the rows carry.
    F f;
    // Ana bought ten days ago, so an inactivity of 5 days keeps her along with Bruno, who never
    // bought. With a number of days set, DOC2 shows the days since the last purchase; with the
    // default filter, further down, it shows the registration date.
    f.dias = 5;
    f.ativos = false;
    selecao(f, c.hoje, ds);
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID_CLIFOR"), c.ana));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ENDERECO")).AsString(), QStringLiteral("RUA DAS FLORES 120 AP 2"));
    // District and postcode share one field, with two spaces between them, and the stored 36300000
    // is printed as 36300-000.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BAIRRO")).AsString(), QStringLiteral("D'ÁVILA  CEP: 36300-000"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CIDADE")).AsString(), QStringLiteral("SÃO JOÃO DEL-REI, MG"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FONE")).AsString(), QStringLiteral("(32)988887777"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOC1")).AsString(),
              QStringLiteral("ULT.COMPRA.: ") + c.hoje.addDays(-10).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOC2")).AsString(), QStringLiteral("QTE. DIAS..: 10"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ATRASO")).AsInteger(), 5);
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID_CLIFOR"), c.bruno));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOC2")).AsString(), QStringLiteral("QTE. DIAS..: NAO CONSTA"));
    // A record without a purchase carries this number where the others carry their count of days.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ATIVO")).AsInteger(), 999999);

    // A long street with a ten-digit number and a full complement is cut to the list's 80 columns.
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, COMPLEMENTO, "
                                      "CODCIDADE, PRINCIPAL) VALUES (2, ?, ?, 1234567890, ?, ?, 1)"),
               {c.bruno, QString(50, QLatin1Char('R')), QString(20, QLatin1Char('C')), c.cidade});
    // Back to the defaults, so that DOC2 changes from the days without a purchase to the
    // registration date.
    f = F{};
    selecao(f, c.hoje, ds);
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID_CLIFOR"), c.bruno));
    // 50 letters, a space, 10 digits and a space take 62 columns, which leaves 18 for the
    // complement: two of its 20 letters are dropped.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ENDERECO")).AsString(), QString(50, QLatin1Char('R')) + QStringLiteral(" 1234567890 ") + QString(18, QLatin1Char('C')));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOC1")).AsString(), QStringLiteral("ULT.COMPRA.: "));
    // The registration date is read back from the database, since the register above never sets
    // it.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOC2")).AsString(),
              QStringLiteral("DT.CADASTRO: ") +
                  valorSql(a.db(), QStringLiteral("SELECT DTCADASTRO FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {c.bruno}).toDate().toString(QStringLiteral("dd/MM/yyyy")));

    // Documents, e-mails and the contacts of a birthday list.
    QString outros;
    f = F{};
    f.modelo = RelacaoCliFor::EnderecoDocumentos;
    selecao(f, c.hoje, ds, &outros);
    EXPECT_EQ(outros, QStringLiteral("Documentos"));
    // The rows come in name order: Ana, Bruno, the company. Bruno has no document, and his row
    // keeps the bare label. The label itself follows the kind of person: CPF and RG, or CNPJ and
    // IE.
    EXPECT_EQ(coluna(ds, "DOC1"), (QStringList{"CPF: 123.456.789-09", "CPF: ", "CNPJ: 11.222.333/0001-81"}));
    EXPECT_EQ(coluna(ds, "DOC2"), (QStringList{"RG: MG-12", "RG: ", "IE: 0012"}));
    executaSql(a.db(), QStringLiteral("INSERT INTO TRA_CLIFOR (ID_CLIFOR, INSCRICAOINSS) VALUES (?, '1234567')"), {c.ana});
    f.modelo = RelacaoCliFor::CpfPis;
    selecao(f, c.hoje, ds);
    EXPECT_EQ(coluna(ds, "DOC1"), (QStringList{"123.456.789-09", "", "112.223.330-00"}));
    // The number comes from TRA_CLIFOR, where Ana alone has a row; the others stay in the list
    // with an empty field, so the missing row must not remove them.
    EXPECT_EQ(coluna(ds, "DOC2"), (QStringList{"1234567", "", ""}));
    f.modelo = RelacaoCliFor::Email;
    selecao(f, c.hoje, ds, &outros);
    EXPECT_EQ(outros, QStringLiteral("email"));
    // The company's own record has no e-mail, so its contacts supply them: the first goes to DOC1
    // and the second, checked next, to DOC2.
    EXPECT_EQ(coluna(ds, "DOC1"), (QStringList{"ana@x.com.br", "", "carla@x.com"}));
    EXPECT_EQ(coluna(ds, "DOC2"), (QStringList{"", "", "diego@x.com"}));
    f = F{};
    f.modelo = RelacaoCliFor::Telefones;
    f.aniversarioInicio = QDate(2000, 12, 1);
    f.aniversarioFim = QDate(2000, 12, 31);
    f.incluirContatos = true;
    f.ordem = 0;
    selecao(f, c.hoje, ds, &outros);
    EXPECT_EQ(outros, QStringLiteral("Aniversário"));
    // The age is the plain difference of the years, the one completed in the current year, whether
    // or not the birthday has passed: in 2025 it is 2025 - 1980 = 45, even in January.
    const int idadeAna = c.hoje.year() - 1980;
    // Two records give three rows here, because the company takes one for each of its contacts.
    // Carla's row carries her name and birthday; the second contact has no birth date, so the
    // field is empty.
    EXPECT_EQ(coluna(ds, "NOMEFANTASIA"), (QStringList{QStringLiteral("15/12/1980 (%1 anos)").arg(idadeAna), "CARLA - Aniv:28/12/1985", ""}));
    // The company's second phone follows its first row unnamed.
    EXPECT_EQ(coluna(ds, "NOME"), (QStringList{"ANA ÁVILA", "EMPRESA X", ""}));
}

// The last-purchase and delay options at their limits, applied by the statement itself (before
// the look-ups) and by the whole selection: both keep the same records.
TEST(RelacaoCliFor, CompraEAtrasoNosLimites)
{
    AmbienteClientes a;
    CadastroRelacao c(a);
    // The company bought 100 days ago and has an instalment open since 60 days; Bruno's only
    // receivable, deleted, counts for nothing.
    executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA) "
                                      "VALUES (4, ?, 'R', ?, ?, 80, 1)"),
               {c.empresa, c.hoje.addDays(-100), c.hoje.addDays(-60)});
    // If this deleted account counted, Bruno would have bought yesterday and be 200 days late, and
    // he would change sides in nearly every case below.
    executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA, STATUS) "
                                      "VALUES (5, ?, 'R', ?, ?, 80, 1, 'E')"),
               {c.bruno, c.hoje.addDays(-1), c.hoje.addDays(-200)});
    DataSet ds;
    RelacaoCliFor::DefineCamposSelecao(ds);
    // Loaded once for the whole table, so it has to come after both inserts above. Accounts
    // written later would be seen by the statement but not by this copy, and the two results
    // compared below would differ.
    const RelacaoCliFor::Situacao situacao = RelacaoCliFor::CarregaSituacao(c.hoje);
    using F = RelacaoCliFor::Filtro;
    // Both sides include their limit: active keeps a last purchase up to that many days ago,
    // inactive keeps that many or more. So with 10 days Ana is in both lists. Combined options
    // must all hold: inactive for 11 days with a delay below 60 drops Ana for her 10 days and the
    // company for a delay of exactly 60, which leaves Bruno.
    const struct {
        const char* caso;
        std::function<void(F&)> ajusta;
        QStringList esperado;
    } casos[] = {
        // Ana's last purchase was 10 days ago, the company's 100.
        {"ativos 10 dias", [](F& f) { f.dias = 10; }, {"ANA ÁVILA"}},
        {"ativos 9 dias", [](F& f) { f.dias = 9; }, {}},
        {"ativos 100 dias", [](F& f) { f.dias = 100; }, {"ANA ÁVILA", "EMPRESA X"}},
        {"inativos 10 dias", [](F& f) { f.dias = 10; f.ativos = false; }, {"ANA ÁVILA", "BRUNO", "EMPRESA X"}},
        {"inativos 11 dias", [](F& f) { f.dias = 11; f.ativos = false; }, {"BRUNO", "EMPRESA X"}},
        {"inativos 101 dias", [](F& f) { f.dias = 101; f.ativos = false; }, {"BRUNO"}},
        // The open instalment is late since its due date (60 days); Ana paid 5 days late.
        {"atraso menor que 60", [](F& f) { f.atraso = 60; }, {"ANA ÁVILA", "BRUNO"}},
        {"atraso menor que 61", [](F& f) { f.atraso = 61; }, {"ANA ÁVILA", "BRUNO", "EMPRESA X"}},
        {"inativos e atraso", [](F& f) { f.dias = 11; f.ativos = false; f.atraso = 60; }, {"BRUNO"}},
        {"ativos e atraso", [](F& f) { f.dias = 100; f.atraso = 6; }, {"ANA ÁVILA"}},
        {"novos clientes que compraram", [&](F& f) { f.novosDesde = c.hoje.addDays(-1); }, {"ANA ÁVILA", "EMPRESA X"}},
    };
    for (const auto& caso : casos) {
        F f;
        caso.ajusta(f);
        // Runs the statement with its bound values directly, without MontaSelecao. A record that
        // the statement let through and a later step removed would appear in this list and not in
        // the next one.
        const RelacaoCliFor::Consulta consulta = RelacaoCliFor::MontaConsulta(f, c.hoje);
        QSqlQuery q = dmSYS->Executa(consulta.sql, consulta.valores);
        QStringList lidos;
        while (q.next()) lidos << q.value(QStringLiteral("NOME")).toString();
        EXPECT_EQ(lidos, caso.esperado) << caso.caso << " (consulta)";
        // The returned text is of no use here; the rows are read from ds.
        RelacaoCliFor::MontaSelecao(f, situacao, c.hoje, ds);
        EXPECT_EQ(coluna(ds, "NOME"), caso.esperado) << caso.caso << " (seleção)";
    }
}

// The blank rows put before the customers so that printing starts at a chosen label of a sheet
// already in use. The selection itself adds them, so they count as rows.
TEST(RelacaoCliFor, PosicoesDaPrimeiraEtiqueta)
{
    AmbienteClientes a;
    CadastroRelacao c(a);
    DataSet ds;
    RelacaoCliFor::DefineCamposSelecao(ds);
    const auto modelos = RelacaoCliFor::ModelosEtiqueta();
    const struct {
        int modelo, linha, coluna, brancos;
    } casos[] = {{6, 1, 1, 0}, {6, 2, 1, 1}, {6, 1, 2, 11}, {3, 2, 1, 3}, {8, 3, 2, 13}};
    for (const auto& caso : casos) {
        RelacaoCliFor::Filtro f;
        f.modelo = RelacaoCliFor::Etiqueta;
        // The number in the case is the position in the list of models.
        f.etiqueta = modelos[size_t(caso.modelo)];
        f.linhaEtiqueta = caso.linha;
        f.colunaEtiqueta = caso.coluna;
        const QStringList nomes = selecao(f, c.hoje, ds);
        // Three customers pass the default filter, so the size is the blanks plus 3. The next
        // check skips the blanks to make sure that they come first and the names keep their order.
        EXPECT_EQ(nomes.size(), caso.brancos + 3) << caso.modelo << caso.linha << caso.coluna;
        EXPECT_EQ(nomes.mid(caso.brancos), (QStringList{"ANA ÁVILA", "BRUNO", "EMPRESA X"}));
        // A list model ignores the label positions.
        f.modelo = RelacaoCliFor::EnderecoTelefone;
        EXPECT_EQ(selecao(f, c.hoje, ds).size(), 3);
    }
}

// Compares the complete output, control bytes included. A printer without graphics places text by
// counting characters and lines, so a space too many or a missing line would shift every label
// after it.
TEST(RelacaoCliFor, EtiquetasMatriciaisEmBytes)
{
    RelacaoCliFor::ModeloEtiqueta m;
    m.numero = 5;   // 70 x 23, two across: 46 characters a label
    Relatorio::TabelaMemoria t({QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"), QStringLiteral("CIDADE")});
    t.acrescenta({QStringLiteral("José Conceição"), QStringLiteral("Rua Sé 1"), QStringLiteral("Centro  CEP: 36300-000"), QStringLiteral("São João, MG")});
    t.acrescenta({QStringLiteral("Ana"), QString(), QString(), QString()});
    t.acrescenta({QStringLiteral("Um nome muito longo que passa da largura da etiqueta de setenta"), QString(), QString(), QString()});
    DocumentoTexto doc(QStringLiteral("LPT1"));
    RelacaoCliFor::EscreveEtiquetasMatriciais(doc, m, t);
    // One label line as it should be printed: filled or cut to 46 characters, plus 5 spaces up to
    // the next label. It also cuts the expected text: the long name typed below has 47 characters
    // and is compared without its last letter.
    auto campo = [](const char* s) { return QString::fromUtf8(s).leftJustified(46, QLatin1Char(' '), true) + QStringLiteral("     "); };
    // Two labels go side by side and the third alone, with nothing in place of a fourth. A label
    // takes four text lines and two more holding a single space, which makes six. Accents are
    // dropped and letters made capital. The first byte comes once before the first text, and the
    // byte 0x12 once after the last. The 0x0F stands in its own literal because a hex escape would
    // swallow a following letter from A to F.
    const QString esperado = QStringLiteral("\x0F") + campo("JOSE CONCEICAO") + campo("ANA") + QStringLiteral("\r\n") + campo("RUA SE 1") +
                             campo("") + QStringLiteral("\r\n") + campo("CENTRO  CEP: 36300-000") + campo("") + QStringLiteral("\r\n") +
                             campo("SAO JOAO, MG") + campo("") + QStringLiteral("\r\n \r\n \r\n") +
                             campo("UM NOME MUITO LONGO QUE PASSA DA LARGURA DA ETI") + QStringLiteral("\r\n") + campo("") +
                             QStringLiteral("\r\n") + campo("") + QStringLiteral("\r\n") + campo("") + QStringLiteral("\x12\r\n \r\n \r\n");
    // Latin-1 turns each byte into one character, so control bytes are compared along with the
    // text.
    EXPECT_EQ(QString::fromLatin1(doc.bytes()), esperado);

    DocumentoTexto teste(QStringLiteral("LPT1"));
    m.numero = 3;   // three across, 57 characters
    RelacaoCliFor::EscreveTestePosicionamento(teste, m);
    // The trial print fills one row of labels with asterisks to show where the text falls. It is
    // three labels of 57 with 5 spaces between them and, unlike the real labels, none after the
    // last. Four such lines and two nearly blank ones keep the same height of six lines.
    const QString estrelas = QString(57, QLatin1Char('*')) + QStringLiteral("     ") + QString(57, QLatin1Char('*')) + QStringLiteral("     ") +
                             QString(57, QLatin1Char('*'));
    EXPECT_EQ(QString::fromLatin1(teste.bytes()), QStringLiteral("\x1B\x0F") + estrelas + QStringLiteral("\r\n") + estrelas + QStringLiteral("\r\n") +
                                                      estrelas + QStringLiteral("\r\n") + estrelas + QStringLiteral("\x1B\x12\r\n \r\n \r\n"));
}

// The customers' window from its menu: the refusals, a list, laser labels and a letter.
TEST(RelacaoCliFor, RelatoriosPeloMenuDeClientes)
{
    AmbienteClientes a;
    CadastroRelacao c(a);
    SaidaGravada saida;
    // The letter's text has a line break, so its first sentence is a paragraph of its own when it
    // is justified.
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CARTA (CODCARTA, NOME, CARTACOB, TEXTO) VALUES (3, 'AVISO', 'N', ?)"),
               {QStringLiteral("Prezado cliente, informamos que a loja mudou de endereco\nAtenciosamente")});
    PrincipalTeste principal(a.amb);
    // The script clicks Imprimir eight times: three are refused with a message and five give a
    // preview. Messages and previews are each collected in order, so a step added or moved here
    // changes the indexes checked after the menu call.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Relação dos Clientes"));
        EXPECT_EQ(t.itens(QStringLiteral("cbModelo")).size(), 8);   // no contract list outside a software house
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEtiqueta")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnTeste")));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Etiqueta"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEtiqueta")));
        // No label model has been chosen yet, so this click gives the first refusal and no
        // preview. The same happens further down with the letter, before one is chosen.
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("cbEtiqueta"), QStringLiteral("J.Tinta/Laser 25 x 63 (3 col) - A4"));
        t.digita(QStringLiteral("spnLinha"), QStringLiteral("2"));
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Carta"));
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("cbCarta"), QStringLiteral("AVISO"));
        EXPECT_TRUE(t.texto(QStringLiteral("mmCarta")).startsWith(QStringLiteral("Prezado cliente")));
        t.clica(QStringLiteral("btnImprimir"));
        // Nobody on a new-customer date in the future.
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Relação com Endereço/Telefone"));
        // The date is typed as bare digits, and the next check shows that the field puts in the
        // slashes.
        t.digita(QStringLiteral("edtNovosDesde"), c.hoje.addDays(1).toString(QStringLiteral("ddMMyy")));
        EXPECT_EQ(t.texto(QStringLiteral("edtNovosDesde")), c.hoje.addDays(1).toString(QStringLiteral("dd/MM/yy")));
        t.clica(QStringLiteral("btnImprimir"));
        // The date must be emptied before going on: left in the future, it would make the next
        // lists empty too.
        t.digita(QStringLiteral("edtNovosDesde"), QString());
        t.tecla(Qt::Key_Delete);
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Relação com Telefones"));
        t.clica(QStringLiteral("btnImprimir"));
        t.escolhe(QStringLiteral("cbModelo"), QStringLiteral("Relação com Dt.Nascimento/Documentos"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Relatórios")});
    EXPECT_EQ(a.amb.dialogos.textos(), (QStringList{"Escolha o Modelo da Etiqueta!", "Escolha o Modelo da Carta!", "Não existem dados para as opções!"}));
    // Five previews, in the order of the script: labels, letter, address list, phone list and the
    // list with birth dates. The test stops here if one is missing, because they are read by index
    // below.
    ASSERT_EQ(saida.previas.size(), 5u);
    // Labels: the first position left blank, then the customers down the first column.
    const Relatorio::Pagina& etiquetas = saida.previas[0][0];
    ASSERT_EQ(etiquetas.acha(QStringLiteral("ANA ÁVILA")).size(), 1u);
    // The sheet's top margin is 15 mm and a label is 23.8 mm high. Ana's text begins 1.5 mm inside
    // the second label, which shows that the first was skipped.
    EXPECT_NEAR(etiquetas.acha(QStringLiteral("ANA ÁVILA"))[0]->area.top() - 15, 23.8 + 1.5, 0.01);
    // With one blank and three customers, four of the column's 11 places are used, so the last
    // customer is still in the first column.
    EXPECT_EQ(etiquetas.acha(QStringLiteral("EMPRESA X"))[0]->area.left(), etiquetas.acha(QStringLiteral("ANA ÁVILA"))[0]->area.left());
    // The letter: one page a customer, the text justified to 62 columns and signed by the company.
    const Relatorio::Documento& carta = saida.previas[1];
    ASSERT_EQ(carta.quantidade(), 3);
    const QStringList textos = carta[0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("ANA ÁVILA")));
    // The sentence has 56 characters with single spaces. The six missing to reach 62 go one to
    // each gap starting from the right, so the first two gaps stay single.
    EXPECT_TRUE(textos.contains(QStringLiteral("Prezado cliente, informamos  que  a  loja  mudou  de  endereco"))) << textos.join(QLatin1Char('|')).toStdString();
    // The list: two lines a customer and the count.
    const QStringList lista = saida.previas[2][0].textos();
    EXPECT_TRUE(lista.contains(QStringLiteral("Relação dos Clientes")));
    EXPECT_TRUE(lista.contains(QStringLiteral("X LTDA")));
    EXPECT_TRUE(lista.contains(QStringLiteral("Total de Clientes:")));
    EXPECT_TRUE(lista.contains(QStringLiteral("3")));
    // The one-line lists, on Letter paper like the first: phones, and birth dates with documents.
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(saida.previas[i][0].tamanho.width(), 215.9);
        EXPECT_DOUBLE_EQ(saida.previas[i][0].tamanho.height(), 279.4);
    }
    const QStringList fones = saida.previas[3][0].textos();
    // Titles and values must each be a whole printed item, since contains() on a list compares
    // complete texts. Both the phone and its kind are expected for Ana.
    for (const char* t : {"Código", "Nome do Cliente", "Nome Fantasia", "Telefone", "Tipo Telefone", "ANA ÁVILA", "(32)988887777", "CELULAR"})
        EXPECT_TRUE(fones.contains(QString::fromUtf8(t))) << t << " | " << fones.join(QLatin1Char('|')).toStdString();
    const QStringList nascimentos = saida.previas[4][0].textos();
    for (const char* t : {"Código", "Nome", "CPF/CNPJ", "RG/IE", "Dt.Nascimento", "15/12/1980", "CPF: 123.456.789-09", "RG: MG-12"})
        EXPECT_TRUE(nascimentos.contains(QString::fromUtf8(t))) << t << " | " << nascimentos.join(QLatin1Char('|')).toStdString();
}

// The laser label sheets laid out with the models' own measures: page, margins, column gap and
// label band; columns fill top to bottom, then left to right; a configured model takes its sizes
// from its register (label height in screen units, 3.8 a millimetre of the register's figure).
TEST(RelacaoCliFor, FolhasDeEtiquetasNasMedidasDosModelos)
{
    Relatorio::TabelaMemoria t({QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"), QStringLiteral("CIDADE")});
    // Eighty customers are enough to fill more than one sheet of every model below. The numbers
    // have two digits so that no name is the beginning of another, as "CLIENTE 1" would be of
    // "CLIENTE 10".
    for (int i = 1; i <= 80; ++i) t.acrescenta({QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("RUA"), QString(), QString()});
    RelacaoCliFor::ModeloEtiqueta configurado;
    configurado.idConfigurado = 1;
    configurado.paginaLargura = 100;
    configurado.paginaAltura = 60;
    configurado.colunas = 2;
    // More lines than the page can hold: the case below expects two a column, so the count comes
    // from the measures of the page and not from this figure.
    configurado.linhas = 9;
    configurado.margemEsquerda = 5;
    configurado.margemDireita = 5;
    configurado.margemSuperior = 4;
    configurado.margemInferior = 4;
    configurado.espacoColunas = 2;
    configurado.alturaColunas = 20;   // 76 screen units: 20.11 mm
    // Measures in millimetres. The step between columns is the label's width plus the gap, and the
    // labels in a column are the whole ones that fit: for model 6, 282 / 23.8 = 11.8, so 11. The
    // configured model has number 0 here and a height of 20 x 3.8 = 76 units at 96 to the inch, or
    // 20.11 mm; 52 / 20.11 = 2.6 gives 2 labels.
    const struct {
        int numero;
        double largura, altura, esquerda, topo, banda, colunaSeguinte;
        int porColuna, colunas;
    } casos[] = {
        {6, 210, 297, 2, 15, 23.8, 65.6 + 3, 11, 3},          // A4, (297 - 15) / 23.8
        {7, 215.9, 279.4, 5, 18, 25.1, 68.3 + 2, 10, 3},      // Letter, (279.4 - 18 - 10) / 25.1
        {8, 205, 290, 10, 1, 25.1, 92.3, 11, 2},              // (290 - 1 - 1) / 25.1
        {0, 100, 60, 5, 4, 76 * 25.4 / 96, 44 + 2, 2, 2},     // (100 - 5 - 5 - 2) / 2 wide; (60 - 8) / 20.11
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        // The numbered models need nothing but their number; number 0 takes the configured one
        // with the sizes from above.
        RelacaoCliFor::ModeloEtiqueta m = c.numero ? RelacaoCliFor::ModeloEtiqueta{} : configurado;
        m.numero = c.numero;
        const Relatorio::Documento d = RelacaoCliFor::FolhaEtiquetas(m, t);
        const int porPagina = c.porColuna * c.colunas;
        // Division rounded up, so a partly filled last sheet counts. With 33 labels a sheet, 80
        // customers need (80 + 32) / 33 = 3 sheets; with 4 they need 20. Every case has a second
        // sheet, which the last check of the loop reads.
        ASSERT_EQ(d.quantidade(), (80 + porPagina - 1) / porPagina);
        const Relatorio::Pagina& p = d[0];
        EXPECT_DOUBLE_EQ(p.tamanho.width(), c.largura);
        EXPECT_DOUBLE_EQ(p.tamanho.height(), c.altura);
        // Gives the top left corner of a customer's name, or (-1, -1) when the name is missing or
        // repeated on the page. No position expected below is negative, so either fault fails a
        // check instead of reading an empty list.
        auto canto = [&](const Relatorio::Pagina& pg, int i) {
            const auto achados = pg.acha(QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0')));
            return achados.size() == 1 ? achados[0]->area.topLeft() : QPointF(-1, -1);
        };
        EXPECT_NEAR(canto(p, 1).x(), c.esquerda + 2, 1e-6);
        EXPECT_NEAR(canto(p, 1).y(), c.topo + 1.5, 1e-6);
        EXPECT_NEAR(canto(p, 2).y() - canto(p, 1).y(), c.banda, 1e-6);
        // The first customer of the second column follows the last one of the first: on model 6
        // that is customer 12, 68.6 mm to the right of customer 1 and at the same height.
        EXPECT_NEAR(canto(p, c.porColuna + 1).x() - canto(p, 1).x(), c.colunaSeguinte, 1e-6);
        EXPECT_NEAR(canto(p, c.porColuna + 1).y(), canto(p, 1).y(), 1e-6);
        EXPECT_NEAR(canto(d[1], porPagina + 1).y(), c.topo + 1.5, 1e-6);   // the next sheet starts at the top
    }
}

// The suppliers' window: the customer-only filters are off and the lists carry site and e-mail;
// the export offers the result's fields.
TEST(RelacaoCliFor, FornecedoresPeloMenuComExportacao)
{
    AmbienteClientes a;
    CadastroRelacao c(a);
    SaidaGravada saida;
    executaSql(a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET SITE = 'www.forn.com.br', EMAIL = 'vendas@forn.com.br' WHERE ID_CLIFOR = ?"), {c.fornecedor});
    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Relação de Fornecedores"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("gbSairApenas")));
        EXPECT_FALSE(t.habilitado(QStringLiteral("cbTipoCliente")));
        t.clica(QStringLiteral("btnImprimir"));
        // Has to be queued before the click on btnExcel, which opens the export window. Escape
        // leaves that window, and the outer script can then go on to close its own.
        a.amb.dialogos.naJanela(Tela::roteiro([](Tela& exp) {
            EXPECT_EQ(exp.linhas(QStringLiteral("grdCampos")), 16);
            exp.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("btnExcel"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Fornecedores"), QStringLiteral("Relatórios")});
    EXPECT_EQ(a.amb.dialogos.janelas().value(1), QStringLiteral("formgeExportarExcel"));
    // Printing gave one preview and the abandoned export added none.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList lista = saida.previas[0][0].textos();
    EXPECT_TRUE(lista.contains(QStringLiteral("Relação dos Fornecedores")));
    EXPECT_TRUE(lista.contains(QStringLiteral("Site/email")));
    EXPECT_TRUE(lista.contains(QStringLiteral("www.forn.com.br")));
    EXPECT_TRUE(lista.contains(QStringLiteral("vendas@forn.com.br")));
}

// Each record's row carries its main address and phone: the one marked main, else the lowest code;
// a company's phone from its contacts.
TEST(RelacaoCliFor, EnderecoETelefonePrincipaisDeCadaCadastro)
{
    AmbienteClientes a;
    CadastroRelacao c(a);
    // Codes start at 5 because the register already uses address 1. The street is passed in UTF-8
    // and the house number is fixed at 1, which is the number seen in the expected texts.
    const auto endereco = [&](int codigo, int id, const char* rua, int principal) {
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, PRINCIPAL) "
                                          "VALUES (?, ?, ?, 1, ?, ?)"),
                   {codigo, id, QString::fromUtf8(rua), c.cidade, principal});
    };
    endereco(5, c.bruno, "RUA B", 0);   // Bruno's main address is the later one
    endereco(6, c.bruno, "RUA C", 1);
    endereco(7, c.empresa, "RUA E", 0);   // none marked: the lowest code
    endereco(8, c.empresa, "RUA D", 0);
    // Of Bruno's two phones the marked one has the higher code, so taking the lowest code without
    // looking at the mark would give 11111111.
    for (const auto& [codigo, numero, principal] : {std::tuple{7, "11111111", "N"}, std::tuple{8, "22222222", "S"}})
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (?, ?, 1, '32', ?, ?)"),
                   {codigo, c.bruno, QString::fromLatin1(numero), QString::fromLatin1(principal)});
    DataSet ds;
    RelacaoCliFor::DefineCamposSelecao(ds);
    EXPECT_EQ(selecao(RelacaoCliFor::Filtro{}, c.hoje, ds), (QStringList{QStringLiteral("ANA ÁVILA"), QStringLiteral("BRUNO"), QStringLiteral("EMPRESA X")}));
    // The company's streets are in reverse alphabetical order, so "RUA E" can come from its lower
    // code, 7, but not from a sort by street.
    EXPECT_EQ(coluna(ds, "ENDERECO"), (QStringList{QStringLiteral("RUA DAS FLORES 120 AP 2"), QStringLiteral("RUA C 1"), QStringLiteral("RUA E 1")}));
    // The company's phone is Carla's, the contact marked as main; the company has no row in
    // CLF_TELEFONE.
    EXPECT_EQ(coluna(ds, "FONE"), (QStringList{QStringLiteral("(32)988887777"), QStringLiteral("(32)22222222"), QStringLiteral("(32)33710000")}));
    EXPECT_EQ(coluna(ds, "CIDADE"), (QStringList(3, QStringLiteral("SÃO JOÃO DEL-REI, MG"))));
}
