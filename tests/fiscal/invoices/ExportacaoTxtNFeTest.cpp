// The invoice written as the free NF-e issuer's import file: the records and their field counts as
// the issuer's import layout numbers them, the access key and its check digit, the shares of the
// discount and the freight, the refusals; and the file made from the transport window's
// "&NF-e (peças)" on a note of the database, the issuer started with its arguments, never run.
#include "fiscal/invoices/ExportacaoTxtNFe.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "fiscal/nfe/document/ArquivoTXT.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Processos.h"
#include "registers/clientes/dmCLF.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>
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

// The text of the n-th element of that name in an XML text (the reader names elements as its layout
// table does, in capitals).
QString elementoTxtNFe(const QString& xml, const QString& nome, int ocorrencia = 0)
{
    QXmlStreamReader x(xml);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name().compare(nome, Qt::CaseInsensitive) == 0 && ocorrencia-- == 0)
            return x.readElementText(QXmlStreamReader::IncludeChildElements);
    return {};
}
int contaElementosTxtNFe(const QString& xml, const QString& nome)
{
    QXmlStreamReader x(xml);
    int n = 0;
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name().compare(nome, Qt::CaseInsensitive) == 0) ++n;
    return n;
}

// The example with what the older layouts write differently: a carrier, IPI, substitution, a
// coupon behind the note, instalments and a payment plan.
NotaTxtNFe notaCompleta()
{
    NotaTxtNFe n = notaExemplo();
    n.condicaoPagamento = QStringLiteral("30/60 DIAS");
    n.itens[0].valorIpi = 0.5;
    n.itens[1].cst = QStringLiteral("010");
    n.itens[1].aliquota = 18;
    n.itens[1].baseIcms = 1;
    n.itens[1].valorIcms = 0.18;
    n.baseCalcSt = 1;
    n.valorSt = 0.18;
    n.transportadora = TransportadoraTxtNFe{QStringLiteral("Transportes Ágil"), QStringLiteral("0620001234"), QStringLiteral("J"),
                                            QStringLiteral("Rua A"), QStringLiteral("10"), QStringLiteral("MG"), QStringLiteral("Contagem"),
                                            QStringLiteral("11222333000181")};
    n.placa = QStringLiteral("ABC1D23");
    n.ufPlaca = QStringLiteral("MG");
    n.parcelas = {{QStringLiteral("123/1"), QDate(2024, 6, 20), 6.5}, {QStringLiteral("123/2"), QDate(2024, 7, 20), 6.5}};
    n.cupons = {{QStringLiteral("ECF 07"), QStringLiteral("4567")}};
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
    const QStringList r = ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V400);
    EXPECT_EQ(r.first(), QStringLiteral("NOTAFISCAL|1|"));
    EXPECT_EQ(r.at(1), QStringLiteral("A|4.00|NFe") + chave + QStringLiteral("3|"));
    const QStringList b = campos(registro(r, QStringLiteral("B")));
    ASSERT_EQ(b.size(), 22);
    EXPECT_EQ(b.at(5), QStringLiteral("123"));
    EXPECT_EQ(b.at(13), QStringLiteral("3"));
    EXPECT_EQ(b.at(6), QStringLiteral("2024-05-20T10:15:00-03:00"));
    EXPECT_EQ(b.at(15) + b.at(16), QStringLiteral("11"));   // finNFe, indFinal of a sale

    const std::pair<const char*, int> contagens[] = {{"C", 7}, {"C05", 11}, {"E", 6}, {"E05", 11}, {"I", 21}, {"W02", 19},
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
        const QStringList r = ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V400);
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
        const QStringList r = ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V400);
        EXPECT_EQ(campos(registro(r, QStringLiteral("E"))).at(1), QStringLiteral("9"));
        EXPECT_EQ(registro(r, QStringLiteral("E03")), QStringLiteral("E03||"));
        const QStringList e05 = campos(registro(r, QStringLiteral("E05")));
        EXPECT_EQ(e05.at(4), QStringLiteral("9999999"));
        EXPECT_EQ(e05.at(8) + e05.at(9), QStringLiteral("1058BRASIL"));
        EXPECT_EQ(campos(registro(r, QStringLiteral("B"))).at(9), QStringLiteral("2"));
        EXPECT_TRUE(r.contains(QStringLiteral("N10g|0|500|0.00|0.00|0.00|0.00|")));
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
            ComposicaoTxtNFe(n, OpcoesTxtNFe(), LeiauteTxtNFe::V400);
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

    // The invoice window → "Imprimir" → transport window → "&NF-e (peças)" → the export window.
    const auto pelaNotaFiscal = [&](const std::function<void(Tela&)>& naExportacao, const QString& observacaoDepois = {}) {
        a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
            Tela::processa();
            t.clica(QStringLiteral("btnImprimir"));
            t.tecla(Qt::Key_Escape);
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            Tela::processa();
            EXPECT_TRUE(t.habilitado(QStringLiteral("btnNFE")));
            t.clica(QStringLiteral("btnNFE"));
            if (!observacaoDepois.isEmpty()) {
                EXPECT_EQ(t.texto(QStringLiteral("dbmObservacao")), observacaoDepois);
            }
            t.tecla(Qt::Key_Escape);
        }));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            Tela::processa();
            naExportacao(t);
        }));
        TformNotaFiscalCadastro j(nullptr);
        j.SetTipoCliFor(QStringLiteral("C"));
        j.IdMovimento = id;
        Dialogos::Modal(j);
    };
    pelaNotaFiscal([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("pnPasta")), arquivo);
        EXPECT_EQ(t.texto(QStringLiteral("dbmObsFisco")), QStringLiteral("Fisco padrão"));
        t.digita(QStringLiteral("dbmObservacao"), QStringLiteral("Pedido 77"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("dbmObservacao"), QStringLiteral("Entregar de tarde"), false);
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnGerar"));
    }, QStringLiteral("Pedido 77\nEntregar de tarde"));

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
    f.close();

    // Version 1: layout 1.10, the issuer not offered; an observation typed and the window closed
    // without generating is kept on the note.
    const auto arquivoGerado = [&arquivo] {
        QFile g(arquivo);
        return g.open(QIODevice::ReadOnly) ? QString::fromLatin1(g.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts) : QStringList();
    };
    const auto perguntas = [&a] { return a.dialogos.textos().count(QStringLiteral("Abrir o Emissor de Nota Fiscal Eletrônica?")); };
    pelaNotaFiscal([&](Tela& t) {
        t.digita(QStringLiteral("dbmObservacao"), QStringLiteral("Pedido 78"));
        t.tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(a.texto(QStringLiteral("SELECT OBSERVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), QStringLiteral("Pedido 78"));
    a.parametro(QStringLiteral("ES_NFE_VERSAO"), QStringLiteral("1"));
    pelaNotaFiscal([&](Tela& t) { t.clica(QStringLiteral("btnGerar")); });
    QStringList g = arquivoGerado();
    ASSERT_GE(g.size(), 2);
    EXPECT_EQ(g.mid(0, 2), (QStringList{QStringLiteral("NOTA FISCAL|1|"), QStringLiteral("A|1.10|NFe|")}));
    EXPECT_EQ(registro(g, QStringLiteral("Z")), QStringLiteral("Z||PEDIDO 78"));
    EXPECT_EQ(perguntas(), 1);
    EXPECT_EQ(iniciados.size(), 1);

    // Version 2: layout 2.00 through its own button, the issuer offered (declined).
    a.parametro(QStringLiteral("ES_NFE_VERSAO"), QStringLiteral("2"));
    pelaNotaFiscal([&](Tela& t) {
        a.dialogos.responde(Dialogos::Resposta::Nao);
        t.clica(QStringLiteral("btnGerar"));
    });
    g = arquivoGerado();
    ASSERT_GE(g.size(), 2);
    EXPECT_EQ(g.at(0), QStringLiteral("NOTA FISCAL|1|"));
    EXPECT_EQ(g.at(1), QStringLiteral("A|2.00|NFe%1%2|").arg(chave).arg(digito));
    EXPECT_EQ(campos(registro(g, QStringLiteral("B"))).at(3), QStringLiteral("0"));   // no payment plan: cash
    EXPECT_EQ(perguntas(), 2);
    EXPECT_EQ(iniciados.size(), 1);
    Processos::IniciadorAtual() = instalado;
    QLocale::setDefault(regional);
}

// Each generation read back by the NF-e engine's TXT reader: every value lands in the element its
// layout names, so the reader and the export cannot drift apart; the records have the widths the
// generation gives.
TEST(ExportacaoTxtNFe, QuatroLeiautesLidosDeVoltaPeloMotor)
{
    struct Caso {
        LeiauteTxtNFe leiaute;
        const char* versao;
        const char* cabecalho;
        int camposB, camposC, camposE, camposI, camposW02;
    };
    const Caso casos[] = {{LeiauteTxtNFe::V400, "4.00", "NOTAFISCAL|1|", 22, 7, 6, 21, 19},
                          {LeiauteTxtNFe::V310, "3.10", "NOTAFISCAL|1|", 23, 7, 6, 21, 15},
                          {LeiauteTxtNFe::V200, "2.00", "NOTA FISCAL|1|", 19, 7, 4, 21, 14},
                          {LeiauteTxtNFe::V110, "1.10", "NOTA FISCAL|1|", 18, 6, 3, 18, 14}};
    const NotaTxtNFe n = notaCompleta();
    OpcoesTxtNFe o;
    o.horaEmissao = o.horaEntrada = QTime(9, 30, 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.versao);
        const bool v110 = c.leiaute == LeiauteTxtNFe::V110;
        const QStringList r = ComposicaoTxtNFe(n, o, c.leiaute);
        EXPECT_EQ(r.at(0), QLatin1String(c.cabecalho));
        EXPECT_EQ(r.at(1).section(QLatin1Char('|'), 1, 1), QLatin1String(c.versao));
        const std::pair<const char*, int> larguras[] = {{"B", c.camposB}, {"C", c.camposC}, {"E", c.camposE}, {"I", c.camposI}, {"W02", c.camposW02}};
        for (const auto& [id, quantos] : larguras) EXPECT_EQ(campos(registro(r, QLatin1String(id))).size(), quantos) << id;

        QStringList xmls;
        ASSERT_NO_THROW(xmls = nfe::TxtParaXml(r.join(QStringLiteral("\r\n"))));
        ASSERT_EQ(xmls.size(), 1);
        const QString x = xmls.first();
        const auto e = [&x](const char* nome, int i = 0) { return elementoTxtNFe(x, QLatin1String(nome), i); };
        EXPECT_EQ(e("nNF").toInt(), 123);
        EXPECT_EQ(e("serie"), QStringLiteral("1"));
        EXPECT_EQ(e("natOp"), QStringLiteral("VENDA"));
        if (c.leiaute != LeiauteTxtNFe::V400) {
            EXPECT_EQ(e("indPag"), QStringLiteral("1"));   // "30/60 DIAS": on credit
        }
        EXPECT_EQ(e("CNPJ", 0), QStringLiteral("00000000000000"));   // issuer
        EXPECT_EQ(e("CNPJ", 1), QStringLiteral("11222333000181"));   // recipient
        EXPECT_EQ(e("xNome", 1), QStringLiteral("LOJA SAO JOAO"));
        EXPECT_EQ(contaElementosTxtNFe(x, QStringLiteral("det")), 3);
        EXPECT_EQ(e("xProd", 2), QStringLiteral("PECA 3"));
        EXPECT_EQ(e("NCM", 0).trimmed(), QStringLiteral("84212300"));
        EXPECT_EQ(e("vFrete", 2), QStringLiteral("3.34"));
        // The discount of the two older generations is not rounded and has no remainder.
        EXPECT_EQ(e("vDesc", 2), v110 || c.leiaute == LeiauteTxtNFe::V200 ? QStringLiteral("3.33") : QStringLiteral("3.34"));
        // The substitution of CST 10 repeats the item's ICMS.
        EXPECT_EQ(e("vICMSST", 0), QStringLiteral("0.18"));
        EXPECT_EQ(e("pICMSST", 0), QStringLiteral("18.00"));
        EXPECT_EQ(e("vIPI", 0), v110 ? QStringLiteral("0.00") : QStringLiteral("0.50"));   // 1.10: the total's, no item IPI
        // Totals.
        EXPECT_EQ(e("vNF"), QStringLiteral("13.00"));
        EXPECT_EQ(e("vProd", 3), QStringLiteral("3.00"));
        EXPECT_EQ(e("vOutro"), QStringLiteral("0.00"));   // the items' empty shares leave no element
        EXPECT_EQ(e("vBCST", 1), v110 ? QStringLiteral("0.00") : QStringLiteral("1.00"));
        // Carrier, vehicle and volumes.
        EXPECT_EQ(e("xNome", 2), QStringLiteral("TRANSPORTES AGIL"));
        EXPECT_EQ(e("xMun"), QStringLiteral("CONTAGEM"));   // the example's issuer and recipient have no city name
        EXPECT_EQ(e("UF", 2), QStringLiteral("MG"));
        EXPECT_EQ(e("CNPJ", 2), QStringLiteral("11222333000181"));
        EXPECT_EQ(e("placa"), QStringLiteral("ABC1D23"));
        // Instalments, the coupon behind the note and the payment.
        EXPECT_EQ(contaElementosTxtNFe(x, QStringLiteral("dup")), v110 ? 1 : 2);
        EXPECT_EQ(e("nCOO"), v110 ? QString() : QStringLiteral("4567"));
        EXPECT_EQ(e("vPag"), c.leiaute == LeiauteTxtNFe::V400 ? QStringLiteral("13.00") : QString());
    }
}

// The points where the older generations differ: header and fixed A of 1.10 and its contingency
// series, the payment indicator by plan name, the shortened description, the CSOSN of a
// company of the Simples Nacional in 1.10.
TEST(ExportacaoTxtNFe, DiferencasDosLeiautesAntigos)
{
    NotaTxtNFe n = notaExemplo();
    n.itens[0].nome = QStringLiteral("Filtro de óleo lubrificante motor");
    OpcoesTxtNFe o;
    o.contingencia = true;
    o.serieContingencia = QStringLiteral("900");
    const QStringList r110 = ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V110);
    EXPECT_EQ(r110.mid(0, 2), (QStringList{QStringLiteral("NOTA FISCAL|1|"), QStringLiteral("A|1.10|NFe|")}));
    const std::pair<LeiauteTxtNFe, const char*> series[] = {
        {LeiauteTxtNFe::V110, "900"}, {LeiauteTxtNFe::V200, "999"}, {LeiauteTxtNFe::V310, "999"}, {LeiauteTxtNFe::V400, "999"}};
    for (const auto& [leiaute, serie] : series) {
        const QStringList b = campos(registro(ComposicaoTxtNFe(n, o, leiaute), QStringLiteral("B")));
        EXPECT_EQ(b.at(leiaute == LeiauteTxtNFe::V400 ? 4 : 5), QLatin1String(serie));
    }
    EXPECT_EQ(campos(registro(r110, QStringLiteral("B"))).at(6), QStringLiteral("000000123"));
    EXPECT_EQ(registro(r110, QStringLiteral("C")), QStringLiteral("C|COMERCIO EXEMPLO||||||"));
    EXPECT_TRUE(r110.contains(QStringLiteral("Y07|||")));

    const std::pair<std::optional<QString>, const char*> planos[] = {{std::nullopt, "0"},
                                                                     {QStringLiteral("A VISTA"), "0"},
                                                                     {QStringLiteral("OUTRAS FORMAS"), "2"},
                                                                     {QStringLiteral("30 DIAS"), "1"}};
    for (const auto& [plano, indicador] : planos) {
        n.condicaoPagamento = plano;
        EXPECT_EQ(campos(registro(ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V310), QStringLiteral("B"))).at(3), QLatin1String(indicador))
            << plano.value_or(QStringLiteral("(sem plano)")).toStdString();
    }

    o.nomeCurto = true;
    EXPECT_EQ(campos(registro(ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V200), QStringLiteral("I"))).at(2), QStringLiteral("FILTRO"));
    EXPECT_EQ(campos(registro(ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V310), QStringLiteral("I"))).at(2), QStringLiteral("FILTRO DE OLEO LUBRI"));
    // 1.10 writes the whole description, without the second description or shortening.
    EXPECT_EQ(campos(registro(ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V110), QStringLiteral("I"))).at(2),
              QStringLiteral("FILTRO DE OLEO LUBRIFICANTE MOTOR"));

    o.crt = 1;
    n.itens[0].cst = QStringLiteral("101");
    const QStringList r = ComposicaoTxtNFe(n, o, LeiauteTxtNFe::V110);
    EXPECT_EQ(r.at(r.indexOf(QStringLiteral("H|1||")) + 4), QStringLiteral("O||||||"));
    EXPECT_FALSE(r.join(QLatin1Char('\n')).contains(QStringLiteral("N10")));
}

// The four files of the example, as the layouts lay them out record by record.
TEST(ExportacaoTxtNFe, ArquivosDoExemplo)
{
    OpcoesTxtNFe o;
    o.horaEmissao = o.horaEntrada = QTime(9, 30, 0);
    const std::pair<LeiauteTxtNFe, const char*> arquivos[] = {{LeiauteTxtNFe::V400, "nfe-400.txt"},
                                                              {LeiauteTxtNFe::V310, "nfe-310.txt"},
                                                              {LeiauteTxtNFe::V200, "nfe-200.txt"},
                                                              {LeiauteTxtNFe::V110, "nfe-110.txt"}};
    for (const auto& [leiaute, nome] : arquivos) {
        SCOPED_TRACE(nome);
        QFile f(QStringLiteral(BALCORA_FONTES "/tests/fiscal/invoices/dados/") + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(ComposicaoTxtNFe(notaCompleta(), o, leiaute).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), QString::fromLatin1(f.readAll()));
    }
}
