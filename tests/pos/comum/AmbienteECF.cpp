/*
 * Fills a test database with the rows and parameters a sale reads, then gives tests short calls
 * that insert customers, products and sale notes by SQL. Later steps lean on codes fixed by
 * earlier ones: the city and district serve customer addresses, and movement 900000 carries the
 * opening stock of products. Rows made by the helpers take their ids from `sys.NovoCodigo`, while
 * the constructor's own rows mostly use literal codes that must agree with the fields and
 * parameters.
 */
#include "tests/pos/comum/AmbienteECF.h"

#include "pos/formPrincipal.h"
#include "stock/RotinasEstoque.h"
#include "tests/support/Tela.h"

#include <QSqlQuery>

AmbienteECF::AmbienteECF(BancoTeste::Modo modo) : AmbienteFramework(modo)
{
    ecf = std::make_unique<Ecf::TdmECF2>();
    // Profile 1 comes first because both users below are created in it.
    criaPerfil(1, QStringLiteral("CAIXA"));
    operador = criaUsuario(QStringLiteral("CAIXA"), QStringLiteral("Caixa-2024"), 1);
    vendedor = criaUsuario(QStringLiteral("VENDEDOR"), QStringLiteral("Vend-2024"), 1);
    // MIN gives NULL when no city matches, and NULL converts to 0, so 0 means "not found". A city
    // already in the database is reused rather than inserted twice.
    cidade = valor(QStringLiteral("SELECT MIN(CODCIDADE) FROM CLF_CIDADE WHERE CODIGO_IBGE = '4205407'")).toInt();
    if (cidade == 0) {
        cidade = 9000001;
        executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) "
                               "VALUES (?, 'FLORIANOPOLIS', 'SC', '4205407')"),
                {cidade});
    }
    executa(QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (9000001, 'CENTRO DE TESTE')"));
    // Must follow the city and district: `cliente()` adds an address by default, using `cidade`
    // and district 9000001.
    avulso = cliente(QStringLiteral("CONSUMIDOR FINAL"));
    executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (1, 'A VISTA', 1)"));
    // Codes 1 and 2 are the values of `aliquota17` and `aliquotaIsenta` in the header; change them
    // together.
    executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (1, '17%', 17)"));
    executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (2, 'ISENTO', 0)"));
    executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                           "VALUES (3, 'NFC-E', 'S', 'S', 'N', 'V', 'S')"));
    // The main program's pre-sale kind: its notes do not move stock (the NFC-e made of them does).
    tipoVenda = 4;
    // The 4 is written out in the SQL and must stay equal to `tipoVenda`, which `preVenda()` puts
    // on its notes.
    executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                           "VALUES (4, 'PRE-VENDA', 'N', 'N', 'N', 'V', 'S')"));
    // Stock entries of the fixtures: an incoming invoice kind.
    executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                           "VALUES (5, 'COMPRA', 'S', 'S', 'N', 'E', 'S')"));
    // The parent of every opening stock line: `mercadoria()` names 900000 literally, so this row
    // has to exist before a product with stock is made.
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO) "
                           "VALUES (900000, '2', 5, 'ENTRADA', CURRENT_DATE)"));
    // These repeat the literal codes of the two inserts below. `mercadoria()` also writes the
    // barcode type as a literal 1.
    tipoCodigoBarras = 1;
    tipoNcm = 2;
    executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, "
                           "REPETECONTEUDO) VALUES (1, 'BARRAS', 'N', 'N', 'N')"));
    executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, "
                           "REPETECONTEUDO) VALUES (2, 'NCM', 'N', 'S', 'S')"));
    // Parameters are stored as text. "1" and "2" here are the BARRAS and NCM code types just
    // inserted.
    parametro(QStringLiteral("ES_COD_PADRAO"), QStringLiteral("1"));
    parametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("2"));
    parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString::number(avulso));
    parametro(QStringLiteral("VE_PLANO_NV"), QStringLiteral("1"));
    parametro(QStringLiteral("VE_CFOP_NFCE"), QString::number(cfopNfce));
    parametro(QStringLiteral("ES_CFOP_PADRAO_060"), QString::number(cfop060));
    parametro(QStringLiteral("ES_CFOP_PADRAO_000"), QString::number(cfop000));
    parametro(QStringLiteral("VE_ALIQUOTA_NFCE"), QString::number(aliquotaIsenta));
    parametro(QStringLiteral("VE_CST_NFCE"), QStringLiteral("102"));
    parametro(QStringLiteral("VE_MODELO_NFCE"), QStringLiteral("65"));
}

AmbienteECF::~AmbienteECF() = default;

int AmbienteECF::cliente(const QString& nome, bool comEndereco)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    // One number serves as both ID_CLIFOR and CODCF. PESSOA 'F' goes with the CLF_PESSOAFISICA row
    // that follows.
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'C', 'F', ?)"), {id, id, nome});
    executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR) VALUES (?)"), {id});
    if (comEndereco)
        executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, "
                               "CODCIDADE, CEP, PRINCIPAL) VALUES (?, ?, 'RUA FELIPE SCHMIDT', 100, 9000001, ?, '88010000', 1)"),
                {sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), id, cidade});
    return id;
}

int AmbienteECF::mercadoria(const QString& descricao, double preco, const QString& cst, int aliquota, double saldoInicial,
                            const QString& codigoBarras, bool ativo)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_MERCADORIA"));
    // The price is sent as text with two decimals, 22.5 as "22.50", so no binary fraction reaches
    // the database. An empty `cst` and a rate code of 0 become typed NULLs, not an empty string or
    // a reference to code 0.
    executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, CODCST, "
                           "CODALIQUOTA) VALUES (?, ?, ?, 0, ?, ?, ?)"),
            {id, descricao, QString::number(preco, 'f', 2), ativo ? 1 : 0,
             cst.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cst),
             aliquota > 0 ? QVariant(aliquota) : QVariant(QMetaType(QMetaType::Int))});
    if (!codigoBarras.isEmpty())
        executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                               "VALUES (?, ?, 1, ?)"),
                {sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), id, codigoBarras});
    // Stock is entered as a movement line and the balance is then worked out from it, so the two
    // agree when balances are reprocessed later. A start of 0 writes no line at all.
    if (saldoInicial != 0) {
        executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                               "DTMOVIMENTO, VALORMERCADORIA) VALUES (?, 900000, ?, ?, 'M', CURRENT_DATE, 0)"),
                {sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, QString::number(saldoInicial, 'f', 5)});
        ReprocessaSaldos({id});
    }
    return id;
}

double AmbienteECF::saldo(int idMercadoria)
{
    // Reads the balance stored on the product, not a sum of its movement lines.
    return valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria}).toDouble();
}

int AmbienteECF::preVenda(int idCliFor, const QList<Linha>& linhas, double desconto)
{
    const int id = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    double total = 0;
    // Goods are summed before the discount. Two at 10 and one at 22.5 with a discount of 2.5 give
    // VALORMERCADORIAS 42.50, VALORDESCONTO 2.50 and VALORNOTA 40.00.
    for (const Linha& l : linhas) total += l.quantidade * l.preco;
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, "
                           "ID_USRVENDEDOR, VALORMERCADORIAS, VALORDESCONTO, VALORNOTA, COMPRADOR) "
                           "VALUES (?, '3', ?, ?, ?, CURRENT_DATE, ?, ?, ?, ?, 'MARIA')"),
            {id, tipoVenda, idCliFor, QString::number(5000 + id), vendedor, QString::number(total, 'f', 2),
             QString::number(desconto, 'f', 2), QString::number(total - desconto, 'f', 2)});
    // The lines come after the note whose id they carry. They keep their full value, as the
    // discount is held on the note alone. No balance is reprocessed, since this note kind has
    // BAIXASALDO 'N'.
    for (const Linha& l : linhas)
        executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                               "DTMOVIMENTO, VALORMERCADORIA, VALORTOTAL) VALUES (?, ?, ?, ?, 'M', CURRENT_DATE, ?, ?)"),
                {sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id, l.idMercadoria, QString::number(l.quantidade, 'f', 5),
                 QString::number(l.preco, 'f', 5), QString::number(l.quantidade * l.preco, 'f', 2)});
    return id;
}

std::unique_ptr<Ecf::TformPrincipal> AmbienteECF::abreTela()
{
    auto tela = std::make_unique<Ecf::TformPrincipal>();
    // The operator is set before `show()`, because showing the screen runs its defaults. Pending
    // events are then handled, so the caller receives a settled screen, which it owns.
    tela->DefineOperador(operador, QStringLiteral("CAIXA"));
    tela->show();
    Tela::processa();
    return tela;
}
