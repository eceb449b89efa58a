/*
 * Turns the counter database into a terminal that issues notes against a local test service. The
 * constructor points process-wide settings at a temporary folder, writes ECF.ini there, adds the
 * emitter and the product data a note needs, and installs the NFC-e hooks last; the destructor
 * undoes the process-wide part. The sale helper skips item entry: it writes the sale through the
 * program's own functions, then loads it into the screen.
 */
#include "tests/pos/comum/AmbienteNFCe.h"

#include "framework/Sessao.h"
#include "platform/core/Espera.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Caminhos.h"
#include "pos/ConfiguracaoECF.h"
#include "pos/GanchosECF.h"
#include "pos/VendaECF.h"
#include "pos/formPrincipal.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/support/Tela.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace Ecf;

namespace {

// Replaces any earlier content. A file that cannot be opened throws, so the setup stops here
// instead of failing later in a less obvious place.
void gravaArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("não foi possível gravar " + caminho.toStdString());
    f.write(conteudo);
}

} // namespace

// `pasta` must already be the program folder known to Caminhos: ArquivoECFIni() takes no folder,
// so otherwise ECF.ini and the files named here would end up apart.
void ConfiguraTerminalNFCe(const QString& pasta, const ServicoSefaz& servico)
{
    const PkiTeste& pki = PkiTeste::instancia();
    const QDir d(pasta);
    // The service's address table has to be on disk under the name that IniServicos gives below.
    gravaArquivo(d.filePath(QStringLiteral("servicos.ini")), servico.tabelaServicos().toUtf8());
    ValoresECF v;
    // Collects the values under section and key; nothing reaches ECF.ini until the single write at
    // the end.
    const auto poe = [&v](const char* s, const char* k, const QString& valor) { v.insert(Chave(QLatin1String(s), QLatin1String(k)), valor); };
    poe("Certificado", "Caminho", pki.pfxEmpresa);
    poe("Certificado", "Senha", QString::fromLatin1(PkiTeste::kSenha));
    poe("Geral", "ModeloDF", QStringLiteral("1"));
    poe("Geral", "VersaoDF", QStringLiteral("3"));
    poe("Geral", "IdToken", QStringLiteral("1"));
    poe("Geral", "Token", QString::fromLatin1(ServicoSefaz::kCsc));
    poe("Geral", "PathSalvar", d.filePath(QStringLiteral("Logs")));
    poe("Geral", "PathSchemas", QStringLiteral(BALCORA_SCHEMAS));
    poe("WebService", "UF", QStringLiteral("SP"));
    poe("WebService", "Ambiente", QStringLiteral("1"));
    poe("WebService", "TimeOut", QStringLiteral("30000"));
    poe("WebService", "PastaCertificadosCA", pki.pastaCA);
    poe("Arquivos", "Salvar", QStringLiteral("1"));
    poe("Arquivos", "PathNFe", d.filePath(QStringLiteral("nfce")));
    poe("Arquivos", "IniServicos", d.filePath(QStringLiteral("servicos.ini")));
    poe("NFCe", "CNPJCredenciadora", QStringLiteral("01027058000191"));
    GravaConfiguracaoECF(ArquivoECFIni(), v);
}

AmbienteNFCe::AmbienteNFCe(BancoTeste::Modo modo) : AmbienteECF(modo)
{
    // The key file, program folder and signed-in user are in place before ConfiguraTerminalNFCe
    // writes the settings. All of them are process-wide, not part of this object.
    CofreSegredos::defineArquivoChave(pasta.filePath(QStringLiteral("chave-segredos")));
    Espera::modoInstantaneo(true);
    Caminhos::definePastaPrograma(pasta.path());
    // The terminal is set up by an administrator ("F10 - ADM" is theirs).
    criaPerfil(2, QStringLiteral("ADMINISTRADOR"));
    gerente = criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("Gerente-2024"), 2);
    // The signed-in user is the manager, while the sale screen is still given `operador` by
    // `abreTela()`.
    sessao().IdUsuario = gerente;
    ConfiguraTerminalNFCe(pasta.path(), servico);

    // The emitter: the company of the test certificate.
    executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, NOMEFANTASIA, ENDERECO, NUMERO, CEP, BAIRRO, "
                             "CIDADE, ESTADO, TELEFONE, CNPJ, INSCRICAO, CODIBGE) VALUES (1, 'LOJA MODELO LTDA', 'Loja Modelo', "
                             "'Rua Augusta', 100, '01305000', 'Consolacao', 'Sao Paulo', 'SP', '1133334444', ?, '110042490114', 3550308)"),
              {QString::fromLatin1(PkiTeste::kCnpjEmpresa)});
    // Type 3 is named again by ES_CODIGO_CEST and as a literal in `produto()`; the three must
    // agree.
    executa(QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME, OBRIGATORIO, REPETECODIGO, "
                             "REPETECONTEUDO) VALUES (3, 'CEST', 'N', 'S', 'S')"));
    parametro(QStringLiteral("ES_CODIGO_CEST"), QStringLiteral("3"));
    parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
    executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (1, 'UN')"));
    // 11, 12 and 13 are the values of `cfopNfce`, `cfop060` and `cfop000`, which the base class
    // stored as parameters. MATCHING updates a code that already exists instead of clashing with
    // it.
    for (const auto& [codigo, cfop] : {std::pair{11, "5102"}, {12, "5405"}, {13, "5102"}})
        executa(QStringLiteral("UPDATE OR INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, ?, 'VENDA') MATCHING (CODCFOP)"),
                  {codigo, QString::fromLatin1(cfop)});
    // The products come after unit 1 and the CEST type, since `produto()` refers to both by
    // number.
    pano = produto(QStringLiteral("PANO DE PRATO"), 10, QStringLiteral("0101001"));
    balde = produto(QStringLiteral("BALDE 10L"), 22.5);
    rodo = produto(QStringLiteral("RODO 40CM"), 7.9);
    InstalaNFCe();
}

AmbienteNFCe::~AmbienteNFCe()
{
    // These outlive the object, so a hook or path left set would reach the next test in the
    // process. The body runs before the members are destroyed, so no setting still names the
    // temporary folder when it is removed.
    FechamentoVenda = nullptr;
    ConfiguracaoNFCe = nullptr;
    Caminhos::definePastaPrograma(QString());
    Espera::modoInstantaneo(false);
    CofreSegredos::defineArquivoChave(QString());
}


int AmbienteNFCe::produto(const QString& nome, double preco, const QString& cest)
{
    // CST 102, rate code 1 and an opening stock of 50. `mercadoria()` sets neither unit nor NCM,
    // so the statements below add them.
    const int id = mercadoria(nome, preco, QStringLiteral("102"), 1, 50);
    executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODUNIDADE = 1 WHERE ID_MERCADORIA = ?"), {id});
    executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                             "VALUES (?, ?, 2, '63079090')"),
              {sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), id});
    if (!cest.isEmpty())
        executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                                 "VALUES (?, ?, 3, ?)"),
                  {sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), id, cest});
    return id;
}


// The sale screen shown: its status check (service status) runs first.
std::unique_ptr<Ecf::TformPrincipal> AmbienteNFCe::abreTelaComStatus()
{
    // The answer is queued before the screen opens, because the status window appears while
    // `abreTela()` is still running.
    dialogos.naJanela(esperaFechar());
    return abreTela();
}


// A sale on the screen with these lines (product, quantity), as the item entry leaves it.
int AmbienteNFCe::vendaNaTela(Ecf::TformPrincipal& tela, const QList<QPair<int, double>>& linhas, int cliente)
{
    CabecalhoVenda c;
    // 0 stands for "no customer given" and falls back to the walk-in customer.
    c.idCliFor = cliente ? cliente : avulso;
    c.codCondicao = plano;
    c.idUsuario = operador;
    const VendaCriada v = InsereVenda(c);
    Currency total;
    for (const auto& [produto, qtd] : linhas) {
        const Currency preco = Currency::deDouble(valor(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                                          {produto})
                                                      .toDouble());
        // Each line is rounded to two decimals before it is added, and the item stores that same
        // figure, so the total matches the items. Two at 22.50 and three at 7.90 give 45.00 +
        // 23.70 = 68.70.
        InsereItem(v.idMovimento, produto, RegraFiscalItem(produto, OrigemItem::TelaVenda), qtd, preco, (preco * qtd).arredondado(2));
        total += (preco * qtd).arredondado(2);
    }
    // The screen keeps the sale and customer ids in these labels. They are filled before
    // RecarregaItens, which is passed no id.
    tela.lblID_MOVIMENTO->setText(QString::number(v.idMovimento));
    tela.lblID_CLIFOR->setText(QString::number(c.idCliFor));
    tela.RecarregaItens();
    tela.MostraTotalCupom(total);
    return v.idMovimento;
}

void AmbienteNFCe::mudaConfiguracao(const QString& chave, const QString& valor)
{
    // Reads the whole configuration, changes one entry and writes it all back, so the other keys
    // keep their values.
    ValoresECF v = LeConfiguracaoECF(ArquivoECFIni());
    v.insert(chave, valor);
    GravaConfiguracaoECF(ArquivoECFIni(), v);
}

std::function<int(QDialog&)> AmbienteNFCe::esperaFechar()
{
    // Captures nothing, so the function can be queued and run later without depending on an
    // environment object.
    return [](QDialog& j) {
        // Waits at most 3000 × 10 ms, about 30 seconds. qWait keeps events running, without which
        // the window could not finish its work. Rejected is also the result a dialog starts with,
        // so a window closed that way is noticed by its no longer being visible. When time runs
        // out the result is still Rejected.
        for (int i = 0; i < 3000 && j.isVisible() && j.result() == QDialog::Rejected; ++i) QTest::qWait(10);
        return j.result();
    };
}
