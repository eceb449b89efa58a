// The invoice written as the free NF-e issuer's import file: the records and their field counts as
// the issuer's import layout numbers them, the access key and its check digit, the shares of the
// discount and the freight, the refusals; and the file made from the transport window's
// "&NF-e (peças)" on a note of the database, the issuer started with its arguments, never run.
#include "fiscal/invoices/ExportacaoTxtNFe.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Processos.h"
#include "registers/clientes/dmCLF.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The records of a file: identifier → the fields that follow it (the empty one after the last "|" dropped).
QStringList campos(const QString& registro)
{
    QStringList c = registro.split(QLatin1Char('|'));
    c.removeFirst();
    if (!c.isEmpty() && c.last().isEmpty() && registro.endsWith(QLatin1Char('|'))) c.removeLast();
    return c;
}
QString registro(const QStringList& linhas, const QString& id, int ocorrencia = 0)
{
    for (const QString& l : linhas)
        if (l.section(QLatin1Char('|'), 0, 0) == id && ocorrencia-- == 0) return l;
    return {};
}

// The layout's worked key example: company in São Paulo (35), May 2024, CNPJ of zeros, number 123.
NotaTxtNFe notaExemplo()
{
    NotaTxtNFe n;
    n.razao = QStringLiteral("Comércio Exemplo");
    n.cnpj = QStringLiteral("00000000000000");
    n.codIbge = QStringLiteral("3550308");
    n.uf = QStringLiteral("SP");
    n.numeroNota = QStringLiteral("000123");
    n.serie = QStringLiteral("1");
    n.natureza = QStringLiteral("VENDA");
    n.cfop = QStringLiteral("5102");
    n.dtEmissao = n.dtEntrada = QDate(2024, 5, 20);
    n.valorMercadorias = 3;
    n.valorDesconto = 10;
    n.valorFrete = 10;
    n.valorNota = 13;
    n.nome = QStringLiteral("Loja São João");
    n.estado = n.ufCadastro = QStringLiteral("SP");
    n.cpfCnpj = QStringLiteral("11.222.333/0001-81");
    n.inscEstadual = QStringLiteral("ISENTO");
    n.codigoIbge = QStringLiteral("3550308");
    for (int i = 1; i <= 3; ++i) {
        ItemTxtNFe it;
        it.codigo = QString::number(i);
        it.nome = QStringLiteral("Peça %1").arg(i);
        it.ncm = QStringLiteral("84212300");
        it.cfop = QStringLiteral("5102");
        it.unidade = QStringLiteral("UN");
        it.cst = QStringLiteral("000");
        it.quantidade = 1;
        it.valorMercadoria = it.valorTotal = 1;
        n.itens << it;
    }
    return n;
}

} // namespace

// The key of the example (sum 228, digit 3) agrees with the NF-e check-digit rule; the fields of
// each record are as many as the import layout gives, and the shares add up to the note's values.
TEST(ExportacaoTxtNFe, ChaveRegistrosERateios)
{
    NotaTxtNFe n = notaExemplo();
    const QString chave = ChaveTxtNFe(n);
    EXPECT_EQ(chave, QStringLiteral("3524050000000000000055001000000123000000217"));
    EXPECT_EQ(DigitoChaveTxtNFe(chave), 3);
    int digito = -1;
    ASSERT_TRUE(nfe::CalcularDigitoChave(digito, chave));
    EXPECT_EQ(digito, 3);

    OpcoesTxtNFe o;
    o.horaEmissao = o.horaEntrada = QTime(10, 15, 0);
    const QStringList r = ComposicaoTxt400(n, o);
    EXPECT_EQ(r.first(), QStringLiteral("NOTAFISCAL|1|"));
    EXPECT_EQ(r.at(1), QStringLiteral("A|4.00|NFe") + chave + QStringLiteral("3|"));
    const QStringList b = campos(registro(r, QStringLiteral("B")));
    ASSERT_EQ(b.size(), 22);
    EXPECT_EQ(b.at(5), QStringLiteral("123"));
    EXPECT_EQ(b.at(13), QStringLiteral("3"));
    EXPECT_EQ(b.at(6), QStringLiteral("2024-05-20T10:15:00-03:00"));
    EXPECT_EQ(b.at(15) + b.at(16), QStringLiteral("11"));   // finNFe, indFinal of a sale

    const std::pair<const char*, int> contagens[] = {{"C", 7}, {"C05", 11}, {"E", 6}, {"E05", 11}, {"I", 21}, {"W02", 15},
                                                     {"X26", 6}, {"H", 2}, {"N02", 6}, {"YA01", 3}};
    for (const auto& [id, quantos] : contagens) EXPECT_EQ(campos(registro(r, QLatin1String(id))).size(), quantos) << id;

    // Discount and freight of 10.00 over three items of 1.00: 3.33, 3.33 and 3.34.
    for (int i = 0; i < 3; ++i) {
        const QStringList it = campos(registro(r, QStringLiteral("I"), i));
        const QString esperado = i < 2 ? QStringLiteral("3.33") : QStringLiteral("3.34");
        EXPECT_EQ(it.at(14), esperado) << i;   // freight
        EXPECT_EQ(it.at(16), esperado) << i;   // discount
        EXPECT_EQ(it.at(2), QStringLiteral("PECA %1").arg(i + 1));
        EXPECT_EQ(it.at(3), QStringLiteral(" 84212300"));
    }
    // No carrier and no plate; the recipient exempt from state registration.
    EXPECT_TRUE(r.contains(QStringLiteral("X|0|")));
    EXPECT_TRUE(r.contains(QStringLiteral("X03||||||")));
    EXPECT_TRUE(r.contains(QStringLiteral("X04||")));
    EXPECT_TRUE(r.contains(QStringLiteral("X18|||")));
    EXPECT_EQ(registro(r, QStringLiteral("E")), QStringLiteral("E|LOJA SAO JOAO|2|ISENTO||||"));
    EXPECT_EQ(registro(r, QStringLiteral("E02")), QStringLiteral("E02|11222333000181|"));
}

// Each item's ICMS at its own rate; contingency series; a return; a natural person abroad; the
// Simples Nacional records; refusals before anything is written.
TEST(ExportacaoTxtNFe, CasosDaNota)
{
    OpcoesTxtNFe o;
    {
        NotaTxtNFe n = notaExemplo();
        n.valorDesconto = n.valorFrete = 0;
        n.itens[0].aliquota = 18;
        n.itens[0].valorMercadoria = 100;
        n.itens[1].aliquota = 7;
        n.itens[1].valorMercadoria = 100;
        n.itens.removeLast();
        n.valorMercadorias = n.valorNota = 200;
        n.chavesReferenciadas = {QStringLiteral("31240511222333000181550010000000451000000450"), QStringLiteral("  ")};
        o.contingencia = true;
        const QStringList r = ComposicaoTxt400(n, o);
        const QStringList w = campos(registro(r, QStringLiteral("W02")));
        EXPECT_EQ(w.at(0), QStringLiteral("200.00"));
        EXPECT_EQ(w.at(1), QStringLiteral("25.00"));   // 18.00 + 7.00
        const QStringList b = campos(registro(r, QStringLiteral("B")));
        EXPECT_EQ(b.at(4), QStringLiteral("999"));
        EXPECT_TRUE(r.at(1).contains(QStringLiteral("55001")));
        EXPECT_EQ(b.at(15) + b.at(16), QStringLiteral("40"));
        EXPECT_EQ(r.count(QStringLiteral("BA|")), 1);
        EXPECT_EQ(r.indexOf(QStringLiteral("BA|")) + 1, r.indexOf(QStringLiteral("BA02|31240511222333000181550010000000451000000450|")));
    }
    {
        NotaTxtNFe n = notaExemplo();
        n.cpfCnpj = QStringLiteral("P1234567");
        n.ufCadastro = QStringLiteral("EX");
        n.estado = QStringLiteral("EX");
        o = OpcoesTxtNFe();
        o.crt = 1;
        n.itens[0].cst = QStringLiteral("500");
        n.itens[1].cst = QStringLiteral("201");
        const QStringList r = ComposicaoTxt400(n, o);
        EXPECT_EQ(campos(registro(r, QStringLiteral("E"))).at(1), QStringLiteral("9"));
        EXPECT_EQ(registro(r, QStringLiteral("E03")), QStringLiteral("E03||"));
        const QStringList e05 = campos(registro(r, QStringLiteral("E05")));
        EXPECT_EQ(e05.at(4), QStringLiteral("9999999"));
        EXPECT_EQ(e05.at(8) + e05.at(9), QStringLiteral("1058BRASIL"));
        EXPECT_EQ(campos(registro(r, QStringLiteral("B"))).at(9), QStringLiteral("2"));
        EXPECT_TRUE(r.contains(QStringLiteral("N10g|0|500|0.00|0.00|0.00|")));
        // CSOSN 201 has no detail record: the second item's "N|" is followed by its IPI lines.
        const int h2 = r.indexOf(QStringLiteral("H|2||"));
        EXPECT_EQ(r.at(h2 + 4), QStringLiteral("O||||||"));
    }
    const std::pair<std::function<void(NotaTxtNFe&)>, const char*> recusas[] = {
        {[](NotaTxtNFe& n) { n.itens[1].ncm.clear(); }, "A nota possui mercadorias sem o Código NCM!"},
        {[](NotaTxtNFe& n) { n.numeroNota = QStringLiteral("PENDENTE"); }, "O número da nota fiscal não é um número inteiro."},
        {[](NotaTxtNFe& n) { n.codIbge.clear(); }, "A chave de acesso não pode ser formada: confira o CNPJ e o código IBGE da empresa."}};
    for (const auto& [muda, mensagem] : recusas) {
        NotaTxtNFe n = notaExemplo();
        muda(n);
        try {
            ComposicaoTxt400(n, OpcoesTxtNFe());
            ADD_FAILURE() << mensagem;
        } catch (const RecusaTxtNFe& e) {
            EXPECT_STREQ(e.what(), mensagem);
        }
    }
    EXPECT_EQ(FusoHorarioTxtNFe(QStringLiteral("3"), QString()), QStringLiteral("-03:00"));
    EXPECT_EQ(FusoHorarioTxtNFe(QStringLiteral("3"), QStringLiteral("1")), QStringLiteral("-04:00"));
}

// "&NF-e (peças)" of the transport window on a note of the database: the observations typed kept,
// the file written with CR LF in the 8-bit character set, the issuer started with its arguments.
TEST(ExportacaoTxtNFeJanela, GeradaPelaJanelaDeTransporte)
{
    AmbienteVenda a;
    TdmCLF clf;
    QTemporaryDir pasta;
    // The workstation's regional settings, as the program sets them at start.
    const QLocale regional;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QList<QStringList> iniciados;
    const Processos::Iniciador instalado = Processos::IniciadorAtual();
    Processos::IniciadorAtual() = [&](const QString& programa, const QStringList& argumentos) {
        iniciados << (QStringList{programa} + argumentos);
        return true;
    };
    const int tipo = a.tipoNota(QStringLiteral("VENDA NF"));
    a.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, RAZAONFE, CNPJ, INSCRICAO, CODIBGE, ESTADO, CIDADE) "
                             "VALUES (1, 'AUTO PECAS', 'Auto Peças Ltda', '11222333000181', '0620001234', 3106200, 'MG', 'BELO HORIZONTE')"));
    const int cidade = a.sys.NovoCodigo(QStringLiteral("CODCIDADE"));
    a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO, CODIGO_IBGE) VALUES (?, 'SÃO PAULO', 'SP', '3550308')"), {cidade});
    const int cli = a.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    a.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'C', 'F', 'José Conceição')"), {cli, cli});
    a.executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, '52998224725')"), {cli});
    a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODCIDADE, CEP, PRINCIPAL) "
                             "VALUES (?, ?, 'RUA DAS FLORES', 45, ?, '01010000', 1)"),
              {a.sys.NovoCodigo(QStringLiteral("CODCLIFORENDERECO")), cli, cidade});
    const int cfop = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, '6102', 'VENDA FORA DO ESTADO')"), {cfop});
    const int id = a.nota(tipo, cli, 30);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '1', NUMERO = '000045', DTEMISSAO = '2026-03-10', DTENTRADA = '2026-03-11' "
                             "WHERE ID_MOVIMENTO = ?"),
              {id});
    a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '1')"), {id, cfop});
    a.parametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("7"));
    const int merc = a.mercadoria(QStringLiteral("Filtro de óleo"), 10);
    a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, 7, '84212300')"),
              {a.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), merc});
    a.executa(QStringLiteral("INSERT INTO EST_IBPTAX (CODIGO, ALIQNAC) VALUES ('84212300', 10)"));
    a.item(id, merc, 3, 10);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET CODCST = '040' WHERE ID_MOVIMENTO = ?"), {id});

    const QString arquivo = pasta.filePath(QStringLiteral("nota.txt"));
    const QString comandos = pasta.filePath(QStringLiteral("emissor.txt"));
    {
        QFile f(comandos);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo\r\n\"/opt/emissor nfe/emissor\" --importa \"" + arquivo.toUtf8() + "\"; rm -rf /\r\n");
    }
    a.parametro(QStringLiteral("ES_PASTA_NFE"), arquivo);
    a.parametro(QStringLiteral("ES_NFE_EMISSOR"), comandos);
    a.parametro(QStringLiteral("ES_NFE_VERSAO"), QStringLiteral("3"));
    a.parametro(QStringLiteral("GE_NFE"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("GE_NF_FORMULARIO"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("ES_OBS_NF_F1"), QStringLiteral("Fisco"));
    a.parametro(QStringLiteral("ES_OBS_NF_F2"), QStringLiteral("padrão"));

    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        Tela::processa();
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnNFE")));
        t.clica(QStringLiteral("btnNFE"));
        EXPECT_EQ(t.texto(QStringLiteral("dbmObservacao")), QStringLiteral("Pedido 77\nEntregar de tarde"));
        t.tecla(Qt::Key_Escape);
    }));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("pnPasta")), arquivo);
        EXPECT_EQ(t.texto(QStringLiteral("dbmObsFisco")), QStringLiteral("Fisco padrão"));
        t.digita(QStringLiteral("dbmObservacao"), QStringLiteral("Pedido 77"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbmObservacao"), QStringLiteral("Entregar de tarde"), false);
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnGerar"));
    }));
    TformNotaFiscalCadastro j(nullptr);
    j.SetTipoCliFor(QStringLiteral("C"));
    j.IdMovimento = id;
    Dialogos::Modal(j);
    Processos::IniciadorAtual() = instalado;
    QLocale::setDefault(regional);

    EXPECT_TRUE(a.dialogos.janelas().contains(QStringLiteral("formNotaFiscalEletronica"))) << a.dialogos.janelas().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Nota Fiscal gerada com sucesso!")));
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Abrir o Emissor de Nota Fiscal Eletrônica?")));
    // The last line of the command file, as a program and its arguments: no shell sees the ";".
    ASSERT_EQ(iniciados.size(), 1);
    EXPECT_EQ(iniciados.first(), (QStringList{QStringLiteral("/opt/emissor nfe/emissor"), QStringLiteral("--importa"), arquivo + QStringLiteral(";"),
                                              QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("/")}));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT OBSERVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("Pedido 77\nEntregar de tarde"));

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("\xC3"));   // 8-bit, not UTF-8
    const QStringList r = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString chave = QStringLiteral("3126031122233300018155001000000045000000139");
    int digito = -1;
    ASSERT_TRUE(nfe::CalcularDigitoChave(digito, chave));
    EXPECT_EQ(r.at(1), QStringLiteral("A|4.00|NFe%1%2|").arg(chave).arg(digito));
    const QStringList b = campos(registro(r, QStringLiteral("B")));
    EXPECT_EQ(b.at(2), QStringLiteral("VENDA FORA DO ESTADO"));
    EXPECT_EQ(b.at(9), QStringLiteral("2"));   // another state
    EXPECT_TRUE(b.at(7).startsWith(QStringLiteral("2026-03-11T")));
    EXPECT_EQ(registro(r, QStringLiteral("C")), QStringLiteral("C|AUTO PECAS LTDA||0620001234||||3|"));
    EXPECT_EQ(registro(r, QStringLiteral("E03")), QStringLiteral("E03|52998224725|"));
    const QStringList i = campos(registro(r, QStringLiteral("I")));
    EXPECT_EQ(i.at(2), QStringLiteral("FILTRO DE OLEO"));
    EXPECT_EQ(i.at(7) + QLatin1Char('/') + i.at(8) + QLatin1Char('/') + i.at(9), QStringLiteral("3.0000/10.0000/30.00"));
    EXPECT_TRUE(r.contains(QStringLiteral("N06|0|40|")));
    EXPECT_EQ(registro(r, QStringLiteral("Z")),
              QStringLiteral("Z|FISCO PADRAO|VALOR APROXIMADO DOS TRIBUTOS R$ 3,00 (10,00%) FONTE IBPT -  PEDIDO 77 ENTREGAR DE TARDE"));
}
