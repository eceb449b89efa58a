/*
 * Fills a test database for the sales tests with plain SQL inserts instead of going through the
 * program's windows. The constructor sets up the data modules, a signed-in seller, a barcode type
 * and the single grade; mercadoria() later reads the last two from the members. The other helpers
 * take a fresh key from sys.NovoCodigo, and those that create a record with a key of its own
 * return it for the next call. That sets the order: customer and kind before the note, note before
 * its lines and instalments.
 */
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include "framework/Sessao.h"
#include "stock/RotinasEstoque.h"

AmbienteVenda::AmbienteVenda(BancoTeste::Modo modo) : AmbienteFramework(modo)
{
    est = new TdmEST;
    ens = new TdmENS;
    vnd = new TdmVND;
    criaPerfil(1, QStringLiteral("VENDAS"));
    usuario = criaUsuario(QStringLiteral("VENDEDOR"), QStringLiteral("vend-1"), 1);
    // The session is filled by hand, with no login. Profile 1 is the one tests pass to
    // defineDireito to change this seller's rights.
    sessao().IdUsuario = usuario;
    sessao().CodPerfil = 1;
    tipoCodigoBarras = sys.NovoCodigo(QStringLiteral("CODTIPOCODIGOMERCADORIA"));
    executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, "
                           "REPETECONTEUDO) VALUES (?, 'BARRAS', 'N', 'N', 'N')"),
            {tipoCodigoBarras});
    // The business works without grades: every balance is kept in the single grade.
    gradeUnica = sys.NovoCodigo(QStringLiteral("CODGRADE"));
    executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, 'UNICA', 'S')"), {gradeUnica});
    parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(gradeUnica));
}

AmbienteVenda::~AmbienteVenda()
{
    // Runs before the base destructor, so the modules go while the base environment still exists,
    // in reverse order of creation.
    delete vnd;
    delete ens;
    delete est;
}

int AmbienteVenda::cliente(const QString& nome, double limite)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    // One customer is three rows sharing the same ID; the limit sits in the last, as text with two
    // decimals.
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'C', 'F', ?)"), {id, id, nome});
    executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR) VALUES (?)"), {id});
    executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (?, ?)"), {id, QString::number(limite, 'f', 2)});
    return id;
}

int AmbienteVenda::mercadoria(const QString& descricao, double preco, double saldo, const QString& codigoBarras)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_MERCADORIA"));
    // The cost is half the sale price: a price of 3 is stored with a cost of 1.50.
    executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO) VALUES (?, ?, ?, ?, 1)"),
            {id, descricao, QString::number(preco, 'f', 2), QString::number(preco / 2, 'f', 2)});
    if (!codigoBarras.isEmpty())
        executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                               "VALUES (?, ?, ?, ?)"),
                {sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), id, tipoCodigoBarras, codigoBarras});
    // A zero balance writes no adjustment lines and skips the recalculation.
    if (saldo != 0) {
        // Adjustment lines are exits: a negative quantity adds to the balance and to the grade.
        for (int mov : {MovimentoAcertoSaldo, MovimentoAcertoGrade}) {
            CriaMovimentoAcerto(mov, mov == MovimentoAcertoGrade ? 1 : 0);
            // The same line goes under both movements: a balance of 100 is stored as -100.00000 in
            // each.
            executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                   "DTMOVIMENTO, VALORMERCADORIA, CODGRADE) VALUES (?, ?, ?, ?, 'M', CURRENT_DATE, 0, ?)"),
                    {sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), mov, id, QString::number(-saldo, 'f', 5), gradeUnica});
        }
        // Recalculated only after both lines are in, since saldo() reads the product's SALDO
        // column and not the lines.
        ReprocessaSaldoMercadoria(id);
    }
    return id;
}

void AmbienteVenda::item(int idMovimento, int idMercadoria, double quantidade, double preco)
{
    // Only the total is rounded to cents: 10 at 3 gives 30.00. The statement leaves the note's
    // header alone, so the matching value has to be given to nota().
    executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                           "DTMOVIMENTO, VALORMERCADORIA, VALORTOTAL) VALUES (?, ?, ?, ?, 'M', CURRENT_DATE, ?, ?)"),
            {sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), idMovimento, idMercadoria, QString::number(quantidade, 'f', 5),
             QString::number(preco, 'f', 5), QString::number(quantidade * preco, 'f', 2)});
}

int AmbienteVenda::tipoNota(const QString& nome, bool orcamento)
{
    const int id = sys.NovoCodigo(QStringLiteral("CODTIPONOTA"));
    const QString f = orcamento ? QStringLiteral("N") : QStringLiteral("S");
    // TIPOPS is 'P' for both sorts; a test that needs a service order kind updates it to 'S'
    // afterwards.
    executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO, TIPOPS) "
                           "VALUES (?, ?, ?, ?, ?, 'V', 'S', 'P')"),
            {id, nome, f, f, f});
    return id;
}

int AmbienteVenda::nota(int tipo, int idCliFor, double valorNota, const QString& status)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    // An empty status or a customer of 0 or less is bound as a typed null. The one value fills
    // both VALORNOTA and VALORMERCADORIAS.
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, STATUS, ID_CLIFOR, NUMERO, DTEMISSAO, VALORNOTA, "
                           "VALORMERCADORIAS) VALUES (?, '3', ?, ?, ?, ?, CURRENT_DATE, ?, ?)"),
            {id, tipo, status.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status),
             idCliFor > 0 ? QVariant(idCliFor) : QVariant(QMetaType(QMetaType::Int)), QString::number(id),
             QString::number(valorNota, 'f', 2), QString::number(valorNota, 'f', 2)});
    return id;
}

int AmbienteVenda::conta(int idCliFor, int idMovimento, double v, const QDate& pagamento)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_CONTA"));
    const QDate venc = QDate::currentDate().addDays(30);
    // A valid payment date decides three columns together: the date itself, VALORPAGO equal to the
    // full value and ABERTA 0. Without one, the first two are null and ABERTA is 1. The due date
    // is 30 days ahead either way, so a test for arrears moves it back itself.
    executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, "
                           "DTPAGAMENTO, VALOR, VALORPAGO, ABERTA, ID_CONTAORIGINAL, ID_MOVIMENTO) "
                           "VALUES (?, ?, 'R', ?, ?, CURRENT_DATE, ?, ?, ?, ?, ?, ?, ?)"),
            {id, idCliFor, QString::number(id), QString::number(id) + QStringLiteral("-01"), venc,
             pagamento.isValid() ? QVariant(pagamento) : QVariant(QMetaType(QMetaType::QDate)), QString::number(v, 'f', 2),
             pagamento.isValid() ? QVariant(QString::number(v, 'f', 2)) : QVariant(QMetaType(QMetaType::QString)),
             pagamento.isValid() ? 0 : 1, id, idMovimento});
    return id;
}

int AmbienteVenda::ultimaNota()
{
    // Relies on note keys growing and staying below the adjustment movement's. With no note, MAX
    // is null and the result is 0.
    return valor(QStringLiteral("SELECT MAX(ID_MOVIMENTO) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO < ?"), {MovimentoAcertoSaldo}).toInt();
}

void NovaNotaPelaLista(DialogosRoteiro& dialogos)
{
    // This only queues the script. The click opens the new note while the list is still open, so
    // the next queued script is taken from inside this one.
    dialogos.naJanela(Tela::roteiro([](Tela& lista) { lista.clica(QStringLiteral("btnNovo")); }));
}
