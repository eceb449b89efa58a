/*
 * Builds and tears down the database, clock and folders that the issuing tests run against. The
 * constructor redirects global services (waits, current time, data root) to test values, creates
 * the data modules, and then inserts rows in dependency order, from lookup tables to customers and
 * products to movements with their items. The ids it generates are kept in fields, so tests can
 * alter single rows by SQL before composing a document. The destructor undoes the global
 * redirection. The file helpers translate between Unicode text in tests and Windows-1252 files in
 * the monitor folder.
 */
#include "tests/fiscal/emissao/AmbienteEmissao.h"

#include "framework/Sessao.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFile>

// The base class part is complete before this body runs, so banco can take inserts from the first
// line. Amounts and ids set here are relied on by the golden files and by literals in the tests,
// so changing one means revisiting both.
AmbienteEmissao::AmbienteEmissao()
{
    Espera::modoInstantaneo(true);
    // The frozen moment matches the date and time the tests put in their options, and its day is
    // the DTEMISSAO of the movements below.
    Espera::fixaAgora(QDateTime(QDate(2026, 3, 10), QTime(10, 30, 15)));
    // The root must be set before the first mapeia call, otherwise the Logs path would be resolved
    // against another root. raiz is a member, so its temporary directory already exists here.
    Caminhos::defineRaizDados(raiz.filePath(QStringLiteral("dados")));
    // mkpath creates the missing parents as well, so the monitor folder itself exists for grava,
    // which opens files but creates no directory.
    QDir().mkpath(Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\Logs")));
    // The four modules are owned through raw pointers and released in the destructor.
    ecf = new TdmECF;
    ent = new TdmENT;
    nfe = new TDMNFE;
    ens = new TdmENS;
    // The profile comes before the user that is given its number, and the session below repeats
    // that same number 1.
    criaPerfil(1, QStringLiteral("FISCAL"));
    sessao().IdUsuario = criaUsuario(QStringLiteral("FISCAL"), QStringLiteral("fis-1"), 1);
    sessao().CodPerfil = 1;

    // The emitter: the test company the local test service's certificate belongs to.
    executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (RAZAO, RAZAONFE, NOMEFANTASIA, ENDERECO, NUMERO, CEP, COMPLEMENTO, BAIRRO, "
                           "CIDADE, ESTADO, TELEFONE, CNPJ, INSCRICAO, CODIBGE) VALUES ('LOJA MODELO LTDA', 'LOJA MODELO LTDA', "
                           "'Loja Modelo', 'Rua Augusta, 100', 100, '01305000', 'LOJA 2', 'Consolação', 'São Paulo', 'SP', "
                           "'1133334444', '11222333000181', '110042490114', 3550308)"));
    // UPDATE OR INSERT without a MATCHING clause goes by the primary key, so these lookup rows
    // work whether or not the database already has a row with that key.
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_ESTADO (SIGLA, NOME, ALIQ_INTERNA, ALIQ_EXTERNA, ALIQ_FCP) VALUES ('SP', 'SAO PAULO', 18, 12, 0)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_ESTADO (SIGLA, NOME, ALIQ_INTERNA, ALIQ_EXTERNA, ALIQ_FCP) VALUES ('RJ', 'RIO DE JANEIRO', 20, 12, 2)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (1, 'São Paulo', 'SP', '3550308')"));
    // The missing IBGE code is deliberate: it makes the invoice's customer city go through the
    // lookup callback and raise the recipient warning.
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (2, 'Ribeirão Preto', 'SP', NULL)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (1, 'Sé')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (2, 'Centro')"));

    // Customers: a consumer (CPF) and a company in a city without IBGE code.
    consumidor = sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    // The generated id fills both ID_CLIFOR and CODCF.
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, EMAIL) VALUES (?, ?, 'C', 'F', 'José da Silva', "
                           "'jose@exemplo.com.br')"),
            {consumidor, consumidor});
    executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, '52998224725')"), {consumidor});
    // The street number has its own column besides the street text; a test sets it to NULL to
    // provoke the message that stops the document.
    executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE, CEP, "
                           "PRINCIPAL) VALUES (1, ?, 'Praça da Sé', 10, 1, 1, '01001000', 1)"),
            {consumidor});
    empresa = sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, EMAIL) VALUES (?, ?, 'C', 'J', 'Comércio Ribeirão "
                           "Ltda', 'compras@ribeirao.com.br')"),
            {empresa, empresa});
    executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ, INSCESTADUAL) VALUES (?, '11444777000161', '582016712113')"), {empresa});
    executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE, CEP, "
                           "PRINCIPAL) VALUES (2, ?, 'Rua General Osório, 55', 55, 2, 2, '14010000', 1)"),
            {empresa});

    // Products: units, rates, a group with NCM, the NCM code type and the approximate-tax table.
    executa(QStringLiteral("UPDATE OR INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (1, 'UN')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (1, '18%', 18)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO EST_GRUPO (CODGRUPO, NOME, NCM, CEST) VALUES (1, 'FERRAGENS', '73181500', '1000100')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (5, 'NCM')"));
    // Says which code type holds a product's NCM; it must equal the CODTIPOCODIGOMERCADORIA
    // inserted just above.
    parametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("5"));
    executa(QStringLiteral("UPDATE OR INSERT INTO EST_IBPTAX (CODIGO, ALIQNAC, ALIQIMP) VALUES ('73181500', 10, 20)"));
    // One code serves for both PIS and COFINS. Unit and group are fixed at 1, so a product without
    // a code of its own has only the group's NCM, 73181500.
    const auto produto = [this](int id, const QString& nome, int codPis) {
        executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODUNIDADE, CODGRUPO, CODPIS, CODCOFINS, ATIVO) "
                               "VALUES (?, ?, 1, 1, ?, ?, 1)"),
                {id, nome, codPis, codPis});
    };
    // This name and the next carry a fraction sign, a quote, parentheses and a comma, characters
    // that matter when a description becomes part of a monitor command.
    produto(101, QStringLiteral("Parafuso sextavado ½\""), 4);
    produto(102, QStringLiteral("Porca (M8), zincada"), 1);
    produto(103, QStringLiteral("Arruela lisa"), 1);
    // Product 102 alone gets its own NCM, so it differs from the group's. Products 101 and 103
    // depend on the group, which is why shortening the group's NCM affects them.
    executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                           "VALUES (1, 102, 5, '73181600')"));

    executa(QStringLiteral("UPDATE OR INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (1, 'NF-e', '55')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO ENS_MODELONF (CODMODELONF, NOME, IDENTIFICADOR) VALUES (2, 'NFC-e', '65')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '5102', 'Venda de mercadoria')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, MODULO) VALUES (3, 'NOTA FISCAL', 'N')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, MODULO) VALUES (9, 'NF CANCELADA', 'N')"));
    executa(QStringLiteral("UPDATE OR INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (1, 'A VISTA', 1)"));
    executa(QStringLiteral("UPDATE OR INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (2, '30/60/90 DIAS', 3)"));

    // VALORNOTA is derived as goods less discount, without freight: 30 - 10 gives 20 for the
    // invoice, which is corrected further down.
    const auto movimento = [this](int cliente, const QString& numero, double mercadorias, double desconto, int condicao) {
        const int id = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, ID_CLIFOR, DTEMISSAO, VALORMERCADORIAS, "
                               "VALORDESCONTO, VALORNOTA, CODCONDICAOPAGAMENTO) VALUES (?, '1', 3, ?, ?, '2026-03-10', ?, ?, ?, ?)"),
                {id, numero, cliente, mercadorias, desconto, mercadorias - desconto, condicao});
        return id;
    };
    // The line total is quantity times unit price, so 2 x 5 stores 10. CFOP and rate are fixed at
    // row 1, meaning 5102 and 18%; the ICMS base is passed separately because it may be zero.
    const auto item = [this](int mov, int produto, double qtd, double preco, const QString& cst, double base) {
        executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, CODCFOP, CODALIQUOTA, "
                               "CODCST, QUANTIDADE, VALORMERCADORIA, VALORTOTAL, BASEICMS) VALUES (?, ?, ?, 'M', 1, 1, ?, ?, ?, ?, ?)"),
                {sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), mov, produto, cst, qtd, preco, qtd * preco, base});
    };

    // The counter sale and its NFC-e (Simples Nacional: CSOSN 102).
    venda = movimento(consumidor, QStringLiteral("777"), 20, 0, 1);
    // A second movement with the sale's customer and total; the items hang on this one, 2 x 5 + 1
    // x 10 = 20, matching its header.
    nfce = movimento(consumidor, QStringLiteral("000123"), 20, 0, 1);
    executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, CODCFOP) VALUES (?, '1', 2, 1)"), {nfce});
    item(nfce, 101, 2, 5, QStringLiteral("102"), 0);
    item(nfce, 103, 1, 10, QStringLiteral("102"), 0);

    // The invoice (normal regime, CST 000): three items of 10.00, discount 10.00, freight 10.00, three instalments.
    nota = movimento(empresa, QStringLiteral("000456"), 30, 10, 2);
    // The ICMS header agrees with the items: three bases of 10 make 30, and 18% of 30 is 5.40.
    executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, CODMODELONF, CODCFOP, VALORFRETE, BASECALCICM, VALORICM) "
                           "VALUES (?, '1', 1, 1, 10, 30, 5.40)"),
            {nota});
    // Adds the freight that the movimento helper leaves out: 30 - 10 + 10 = 30.
    executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 30 WHERE ID_MOVIMENTO = ?"), {nota});
    item(nota, 101, 1, 10, QStringLiteral("000"), 10);
    item(nota, 102, 2, 5, QStringLiteral("000"), 10);
    item(nota, 103, 1, 10, QStringLiteral("000"), 10);
    // Its carrier and volumes.
    executa(QStringLiteral("INSERT INTO ENT_TRANSPORTADORA (CODTRANSPORTADORA, CODCIDADE, CODBAIRRO, NOME, PESSOA, CNPJ, INSCRICAOESTADUAL, "
                           "RNTC, LOGRADOURO, NUMLOGRADOURO) VALUES (7, 1, 1, 'Rápido Paulista, Transportes', 'J', '11222333000262', "
                           "'110042490114', '12345678', 'Av. do Estado, km 2', 900)"));
    executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODTRANSPORTADORA = 7 WHERE ID_MOVIMENTO = ?"), {nota});
    executa(QStringLiteral("INSERT INTO ENS_NOTASAIDA (ID_MOVIMENTO, QUANTIDADE, ESPECIE, MARCA, NUMERO, PESOBRUTO, PESOLIQUIDO, PLACA, "
                           "CODCIDADE) VALUES (?, 2, 'Caixa', 'Própria', '1-2', '12.5', '12', 'abc1d23', 1)"),
            {nota});
    // Instalments 456-1 to 456-3 fall due on the 10th of April, May and June 2026; 3 x 10 equals
    // the note's 30.
    for (int i = 1; i <= 3; ++i)
        executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, "
                               "ABERTA, ID_MOVIMENTO) VALUES (?, ?, 'R', '456', ?, '2026-03-10', ?, 10, 1, ?)"),
                {sys.NovoCodigo(QStringLiteral("ID_CONTA")), empresa, QStringLiteral("456-%1").arg(i), QDate(2026, 3, 10).addMonths(i), nota});
}

// This body runs before the base class is destroyed, so the modules go while the database object
// still exists. The data root is cleared before raiz, destroyed after the body, removes its
// directory.
AmbienteEmissao::~AmbienteEmissao()
{
    delete ent;
    delete ens;
    delete nfe;
    delete ecf;
    Caminhos::defineRaizDados(QString());
    // The frozen clock and instant waits are global and would otherwise carry over into later
    // tests of the same process.
    Espera::fixaAgora(QDateTime());
    Espera::modoInstantaneo(false);
}

// An empty name yields the monitor folder itself, which the monitor test uses to configure the
// engine.
QString AmbienteEmissao::local(const QString& nome) const { return Caminhos::mapeia(QStringLiteral("C:\\MonitorFiscalNF\\") + nome); }

// Returns an empty string when the file can't be opened, so a caller can't tell a missing file
// from an empty one.
QString AmbienteEmissao::le(const QString& nome) const
{
    QFile f(local(nome));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return Codificacao::deWindows1252(f.readAll());
}

// Replaces the whole content of the file. Pass text with plain line feeds: each one becomes CR LF
// here, because the file is opened without Qt's text mode.
void AmbienteEmissao::grava(const QString& nome, const QString& texto) const
{
    QFile f(local(nome));
    f.open(QIODevice::WriteOnly);
    QString t = texto;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    f.write(Codificacao::paraWindows1252(t));
}
