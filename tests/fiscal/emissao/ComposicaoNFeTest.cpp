// The NF-e / NFC-e document composed from the fixture movements: golden files (values checked
// against the NF-e layout 4.00: codes of tpImp, idDest, indPres, modFrete, tPag, CST/CSOSN, finNFe),
// the apportioned discount and freight, the stop messages, and the document accepted by the real
// command monitor (which builds the XML and validates it against the official schema).

#include "fiscal/issuing/DadosNFe.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "sales/NFCeVenda.h"
#include "tests/fiscal/emissao/AmbienteEmissao.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

// Reads a golden file as UTF-8 lines. A file that can't be opened gives an empty list, which then
// shows up as a difference in the comparison.
QStringList golden(const QString& nome)
{
    QFile f(QStringLiteral(BALCORA_GOLDEN_NFE "/") + nome);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The file ends in a line feed, so split yields one empty element after it; dropping that
    // element gives back the list that was written.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Compares the composed lines with the golden file, and rewrites that file when
// BALCORA_GRAVA_GOLDEN is set.
void comparaGolden(const QStringList& linhas, const QString& nome)
{
    // Read before any rewriting, so a recording run still compares with the former content and
    // fails if the document changed; the following run compares with the new file.
    const QStringList esperado = golden(nome);
    if (qEnvironmentVariableIsSet("BALCORA_GRAVA_GOLDEN")) {
        QFile f(QStringLiteral(BALCORA_GOLDEN_NFE "/") + nome);
        f.open(QIODevice::WriteOnly);
        // The closing line feed pairs with the removal in golden; without it, a document ending in
        // an empty line would lose that line when read back.
        f.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    // Joined into single strings so that gtest can print a line-by-line difference instead of two
    // long lists.
    EXPECT_EQ(linhas.join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());
}

// Options of a counter sale. The time is a fixed text because it ends up in the golden file, and 9
// is the NF-e layout's code for a recipient that is not an ICMS contributor.
OpcoesNFe opcoesVenda()
{
    OpcoesNFe o;
    o.dataHoraEmissao = QStringLiteral("10/03/2026 10:30:15");
    o.indicadorIE = 9;
    return o;
}

// Options of the issuing window, built on the sale's so the time stays the same. The payments, 10
// in cash and 20 by debit card, add up to the fixture invoice's total of 30.
OpcoesNFe opcoesNota()
{
    OpcoesNFe o = opcoesVenda();
    o.modoNota = true;
    o.frete = 0;
    // 1 is the layout's code for an ICMS contributor; the fixture's company has a state
    // registration.
    o.indicadorIE = 1;
    o.destacarIcms = false;
    o.formaPagamento = FormaPagamentoNFe::MaisFormas;
    o.totais.dinheiro = 10;
    o.totais.cartaoDebito = 20;
    // The commitment text holds parentheses and a comma on purpose, so that free text with command
    // punctuation passes through the composition.
    o.numeroEmpenho = QStringLiteral("2026NE000123");
    o.textoEmpenho = QStringLiteral("Contrato (2026), lote 4");
    return o;
}

// CRT 1 selects Simples Nacional, the regime the fixture's CSOSN 102 items belong to.
TEST(ComposicaoNFe, NFCeDeUmaVendaNoSimplesNacional)
{
    AmbienteEmissao amb;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("1"));
    OrigemNFe origem;
    // The two ids differ for a sale: idNota is the NFC-e's own movement, which has the items, and
    // idMovimento is the sale it came from.
    origem.idNota = amb.nfce;
    origem.idMovimento = amb.venda;
    const ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesVenda());
    // ASSERT ends the test here, since a document that stopped has no lines worth comparing with
    // the golden file.
    ASSERT_TRUE(c.erro.isEmpty()) << c.erro.toStdString();
    comparaGolden(c.linhas, QStringLiteral("nfce-venda.txt"));
    // Sale mode stores no payment split of the form's list unless a form was chosen.
    EXPECT_TRUE(c.totaisPagamento.isEmpty());
}

// A movement with a service order carries the net services in VALORNOTA (services + outside
// services - services discount); the NFC-e's items are goods only, so its total leaves them out,
// while the NF-e of the issuing window keeps the note's whole VALORNOTA.
TEST(ComposicaoNFe, TotalDaNFCeSemOsServicosDaOrdem)
{
    AmbienteEmissao amb;
    OrigemNFe origem;
    origem.idNota = amb.nfce;
    origem.idMovimento = amb.venda;
    OpcoesNFCeVenda ov;
    ov.dataHora = QStringLiteral("10/03/2026 10:30:15");
    // Extracts the document total; "ValorNota=" is 10 characters long, hence mid(10). The checks
    // inside are EXPECT because ASSERT can't be used in a function that returns a value, and
    // value(0) gives an empty string, thus 0, when the line is absent.
    const auto totalNota = [](const ComposicaoNFe& c) {
        EXPECT_TRUE(c.erro.isEmpty()) << c.erro.toStdString();
        const QStringList l = c.linhas.filter(QRegularExpression(QStringLiteral("^ValorNota=")));
        EXPECT_EQ(l.size(), 1);
        return l.value(0).mid(10).toDouble();
    };
    // Both totals are taken before the service order exists, so the later checks measure the
    // change rather than a fixed figure.
    const double nfce = totalNota(ComponheNFCeVenda(CarregaDadosNFe(origem), ov));
    const double nfe = totalNota(ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesVenda()));
    amb.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, VALORDESCONTOSERVICO) "
                               "VALUES (?, 30, 5, 3)"),
                {amb.nfce});
    // 30 + 5 - 3 = 32 is the net service value of the order just inserted; the note's VALORNOTA
    // goes from 20 to 52 to stay consistent with it.
    amb.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = VALORNOTA + 32 WHERE ID_MOVIMENTO = ?"), {amb.nfce});
    // The data is loaded again, so this sees both the order and the raised VALORNOTA, and the
    // NFC-e total must still be the first one.
    EXPECT_DOUBLE_EQ(totalNota(ComponheNFCeVenda(CarregaDadosNFe(origem), ov)), nfce);
    EXPECT_DOUBLE_EQ(totalNota(ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesVenda())), nfe + 32);
}

// "4 - Devolução/Retorno": each item's ICMS section is written only when the movement names the note
// it returns; the rate on the line's whole value (2 x 5.00), the ST amount on that same base.
TEST(ComposicaoNFe, DevolucaoComNotaReferenciadaTrazOIcmsDosItens)
{
    AmbienteEmissao amb;
    // Item 101 gets only an ST base and rate, while its own ICMS base remains 0; item 103 below
    // gets only an ICMS base. Each therefore exercises one half of the section.
    amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET BASEST = 10, ALIQUOTAST = 12 WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = 101"),
                {amb.nfce});
    amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET BASEICMS = 10 WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = 103"), {amb.nfce});
    OpcoesNFCeVenda ov;
    ov.dataHora = QStringLiteral("10/03/2026 10:30:15");
    // In these options 3 stands for the return, whereas OpcoesNFe uses 4 for it in the preview
    // test.
    ov.finalidade = 3;
    // Returns the lines of one section without its header.
    const auto secao = [](const QStringList& linhas, const QString& nome) {
        QStringList s;
        // The condition does the stepping: ++i first moves past the header, then on to each
        // following line, until the next header or the end. An absent section gives index -1, so
        // the loop never starts and the list is empty.
        for (qsizetype i = linhas.indexOf(QLatin1Char('[') + nome + QLatin1Char(']')); i >= 0 && ++i < linhas.size() &&
                                                                                         !linhas[i].startsWith(QLatin1Char('['));)
            s << linhas[i];
        return s;
    };
    OrigemNFe origem;
    origem.idNota = amb.nfce;
    origem.idMovimento = amb.venda;
    // First round without any referenced note: the finality alone must not bring the ICMS
    // sections.
    ComposicaoNFe c = ComponheNFCeVenda(CarregaDadosNFe(origem), ov);
    ASSERT_TRUE(c.erro.isEmpty()) << c.erro.toStdString();
    EXPECT_FALSE(c.linhas.contains(QStringLiteral("[ICMS001]")));
    EXPECT_FALSE(c.linhas.contains(QStringLiteral("[ICMS002]")));

    // A blank key is no reference.
    for (const auto& [id, chave] : {std::pair{1, " "}, std::pair{2, "31260311222333000181550010000001231000001234"}})
        amb.executa(QStringLiteral("INSERT INTO ENS_NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, ID_MOVIMENTO, CHAVENF) VALUES (?, ?, ?)"),
                    {id, amb.venda, QString::fromLatin1(chave)});
    // Of the two rows, only the one with a real key comes back. The rows are stored under the
    // sale's id, not the NFC-e's, so the query uses amb.venda.
    EXPECT_EQ(ChavesDevolucaoNFe(amb.venda), QStringList{QStringLiteral("31260311222333000181550010000001231000001234")});
    // The keys travel in the origin, so the data has to be loaded again for them to reach the
    // composition.
    origem.chavesReferenciadas = ChavesDevolucaoNFe(amb.venda);
    c = ComponheNFCeVenda(CarregaDadosNFe(origem), ov);
    ASSERT_TRUE(c.erro.isEmpty()) << c.erro.toStdString();
    // Item 101 has no ICMS base, so vBC, pICMS and vICMS are absent and only the ST lines appear:
    // 12% of 10.00 is 1.20.
    EXPECT_EQ(secao(c.linhas, QStringLiteral("ICMS001")),
              (QStringList{QStringLiteral("CST=90"), QStringLiteral("CSOSN=102"), QStringLiteral("Orig=0"), QStringLiteral("modBC=5"),
                           QStringLiteral("modalidadeST=5"), QStringLiteral("PercentualMargemST=5"), QStringLiteral("ValorBaseST=10.00"),
                           QStringLiteral("AliquotaST=12.00"), QStringLiteral("vICMSST=1.20")}));
    // Item 103 is the reverse: no ST lines, and 18% of its 1 x 10.00 gives 1.80. The two items
    // also differ in modBC, 5 against 4.
    EXPECT_EQ(secao(c.linhas, QStringLiteral("ICMS002")),
              (QStringList{QStringLiteral("CST=90"), QStringLiteral("CSOSN=102"), QStringLiteral("Orig=0"), QStringLiteral("modBC=4"),
                           QStringLiteral("vBC=10.00"), QStringLiteral("pICMS=18.00"), QStringLiteral("vICMS=1.80")}));
}

// Covers the issuing window's path under CRT 3, the normal regime, with the city code supplied by
// a callback as the fixture's city has none.
TEST(ComposicaoNFe, NotaFiscalComDescontoFreteParcelasECidadeSemIbge)
{
    AmbienteEmissao amb;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    amb.parametro(QStringLiteral("ES_AUT_XML"), QStringLiteral("CNPJ/CPF"));
    OrigemNFe origem;
    origem.idNota = amb.nota;
    // For a note issued directly there is no separate sale, so both ids name the same movement.
    origem.idMovimento = amb.nota;
    origem.modoNota = true;
    origem.observacao = {QStringLiteral("Entrega no balcão"), QStringLiteral("Pedido 55")};
    QStringList perguntadas;
    // Stands in for the lookup by city name: it records each question and answers with a fixed
    // code.
    const ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesNota(), [&](const QString& cidade) {
        perguntadas << cidade;
        return QStringLiteral("3543402");
    });
    ASSERT_TRUE(c.erro.isEmpty()) << c.erro.toStdString();
    // The city is asked for exactly once, and its name arrives in capitals and without accents,
    // not as stored in CLF_CIDADE.
    EXPECT_EQ(perguntadas, QStringList{QStringLiteral("RIBEIRAO PRETO")});
    // The warning is given even though the lookup found a code, because the customer's record
    // itself still lacks it.
    EXPECT_EQ(c.avisos, QStringList{MensagensNFe::DestinatarioSemIbge});
    comparaGolden(c.linhas, QStringLiteral("nfe-nota.txt"));
    // Discount 10.00 over three items of 10.00: 3.33, 3.33 and the rest 3.34; freight likewise.
    EXPECT_EQ(c.linhas.filter(QStringLiteral("vDesc=3.")),
              (QStringList{QStringLiteral("vDesc=3.3300"), QStringLiteral("vDesc=3.3300"), QStringLiteral("vDesc=3.3400")}));
    // The filter text stops at the first digit so that it catches the items' shares of 3.33 and
    // 3.34 but not the total of 10.
    EXPECT_EQ(c.linhas.filter(QStringLiteral("vFrete=3.")),
              (QStringList{QStringLiteral("vFrete=3.3300"), QStringLiteral("vFrete=3.3300"), QStringLiteral("vFrete=3.3400")}));
    // Exactly the two amounts set in opcoesNota come back, each paired with its key and in this
    // order; other payment forms must not appear.
    const QList<QPair<QString, double>> split{{QStringLiteral("TOTAL_DINHEIRO"), 10.0}, {QStringLiteral("TOTAL_CARTAO_D"), 20.0}};
    EXPECT_EQ(c.totaisPagamento, split);
}

// Feeds a composed invoice to the real monitor, so a line the monitor can't turn into valid XML
// fails here even when the golden file agrees with it.
TEST(ComposicaoNFe, MonitorCriaOXmlDaNotaDentroDoSchema)
{
    AmbienteEmissao amb;
    ServicoSefaz servico{1200};
    // The service and the engine's configuration are in place before the monitor object is
    // constructed below. The empty name passes the monitor folder itself.
    ConfiguraMotorTeste(amb.local(QString()), servico, amb.raiz.path());
    monitor::MonitorFiscal monitor;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    OrigemNFe origem;
    origem.idNota = amb.nota;
    origem.idMovimento = amb.nota;
    origem.modoNota = true;
    OpcoesNFe o = opcoesNota();
    o.formaEmissao = 1;
    ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), o, [](const QString&) { return QStringLiteral("3543402"); });
    ASSERT_TRUE(c.erro.isEmpty());
    // The first line holds the command as well as the first section's header. Swapping it for
    // NFe.CriarNFe makes the monitor create the XML without sending it; the remaining lines stay
    // as composed.
    c.linhas[0] = QStringLiteral("NFe.CriarNFe([Identificacao]");
    // The monitor takes the document as one command text, its lines separated by CR LF.
    const QString resposta = monitor.Executa(c.linhas.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(resposta.startsWith(QStringLiteral("OK: "))) << resposta.toStdString();
}

// Each case spoils one piece of the fixture by SQL and expects the composition to stop with the
// matching message.
TEST(ComposicaoNFe, MensagensQueParamOEnvio)
{
    struct Caso {
        const char* nome;
        const char* sql;
        QString mensagem;
    };
    // The NCM case names only the first of the two items that depend on the group, and gives the
    // description as stored, fraction sign and quote included, not in its cleaned form.
    const QList<Caso> casos{
        {"emitente sem IBGE", "UPDATE ECF_CONFIGURACAO SET CODIBGE = NULL", MensagensNFe::EmitenteSemIbge},
        {"cliente sem número", "UPDATE CLF_CLIFORENDERECO SET NUMERO = NULL", MensagensNFe::ClienteSemNumero},
        {"NCM curto", "UPDATE EST_GRUPO SET NCM = '7318'", MensagensNFe::VerifiqueNcm + QStringLiteral("Parafuso sextavado ½\"")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new environment for every case, because the updates are destructive and one case's
        // damage would otherwise trigger its message in the next.
        AmbienteEmissao amb;
        amb.executa(QString::fromUtf8(caso.sql));
        OrigemNFe origem;
        origem.idNota = amb.nfce;
        origem.idMovimento = amb.venda;
        const ComposicaoNFe c = ComponheDocumentoNFe(CarregaDadosNFe(origem), opcoesVenda());
        EXPECT_EQ(c.erro, caso.mensagem);
        // A stopped document must come back without lines, so a caller has nothing partial to
        // send.
        EXPECT_TRUE(c.linhas.isEmpty());
    }
}

// The composed text sits inside a command with parentheses, so free text must lose the punctuation
// and line breaks that could end it early. Capitals and removed accents are checked along the way.
TEST(ComposicaoNFe, TextosLivresNaoFechamOComando)
{
    const QString t = TextoMonitor(QStringLiteral("Av. São João, (fundos)\r\n[x]=\"y\""));
    EXPECT_TRUE(t.startsWith(QStringLiteral("AV. SAO JOAO"))) << t.toStdString();
    for (QChar c : {QChar(u'('), QChar(u')'), QChar(u','), QChar(u'"'), QChar(u'\r'), QChar(u'\n')}) EXPECT_FALSE(t.contains(c));
}

// The emitter and the recipient's address as the issuing window and the sale's NFC-e write them: a
// recipient city whose code is empty or "0" is looked up by its name (none found: no code line), a
// street without number stops.
TEST(ComposicaoNFe, EmitenteEEnderecoDoDestinatarioIguaisNosDoisDocumentos)
{
    // The data is filled in by hand, so no database is involved. The emitter is initialised by
    // position: the empty value before the district is the complement, as the expected section
    // further down shows.
    DadosNFe d;
    d.emitente = {QStringLiteral("11222333000181"), QStringLiteral("0010000000"), QStringLiteral("LOJA"), QStringLiteral("LOJA"),
                  QStringLiteral("3433334444"), QStringLiteral("38400000"), QStringLiteral("RUA A"), QStringLiteral("10"), QString(),
                  QStringLiteral("CENTRO"), QStringLiteral("UBERLANDIA"), QStringLiteral("MG"), QStringLiteral("3170206")};
    d.nota.modelo = QStringLiteral("65");
    d.nota.estado = QStringLiteral("MG");
    d.nota.pessoa = QStringLiteral("F");
    d.nota.cpfCnpj = QStringLiteral("52998224725");
    d.nota.razaoSocial = QStringLiteral("José da Silva");
    // The comma in the street is intended; the expected line reads "RUA SAO JOAO 12" without it.
    d.nota.endereco = QStringLiteral("Rua São João, 12");
    d.nota.numeroRua = QStringLiteral("12");
    d.nota.bairro = QStringLiteral("Centro");
    d.nota.cidade = QStringLiteral("Araguari");
    d.nota.email = QStringLiteral("jose@exemplo.com.br");
    // codigo and numero are the recipient's input, achado is what the lookup answers, and
    // perguntou tells whether the lookup must be consulted at all.
    struct Caso {
        const char* nome;
        QString codigo, numero, achado;
        QStringList linhas;   // from "NomeRazao" on; empty: the document stops
        bool perguntou;
    };
    // The expected block is split around the city code: fim follows inicio directly when no code
    // is found, and a CidadeCod line goes between them otherwise.
    const QStringList fim{QStringLiteral("Cidade=ARAGUARI"), QStringLiteral("UF=MG"), QStringLiteral("IM="),
                          QStringLiteral("PaisCod=1058"), QStringLiteral("Pais=Brasil"), QStringLiteral("Email=JOSE@EXEMPLO.COM.BR")};
    const QStringList inicio{QStringLiteral("NomeRazao=JOSE DA SILVA"), QStringLiteral("Fone="), QStringLiteral("CEP="),
                             QStringLiteral("Logradouro=RUA SAO JOAO 12"), QStringLiteral("Numero=12"), QStringLiteral("Complemento="),
                             QStringLiteral("Bairro=CENTRO")};
    const QList<Caso> casos{
        {"com código", QStringLiteral("3103504"), QStringLiteral("12"), QString(), inicio + QStringList{QStringLiteral("CidadeCod=3103504")} + fim, false},
        {"sem código, achado", QString(), QStringLiteral("12"), QStringLiteral("3103504"),
         inicio + QStringList{QStringLiteral("CidadeCod=3103504")} + fim, true},
        {"código zero, não achado", QStringLiteral("0"), QStringLiteral("12"), QString(), inicio + fim, true},
        {"sem número", QStringLiteral("3103504"), QString(), QString(), {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        d.nota.codigoIbge = c.codigo;
        d.nota.numeroRua = c.numero;
        // Each case runs through both composers, the issuing window's and the sale's, with the
        // same data and the same lookup.
        for (bool nfce : {false, true}) {
            SCOPED_TRACE(nfce ? "NFC-e da venda" : "janela de emissão");
            QStringList perguntadas;
            const BuscaCodigoIbge busca = [&](const QString& cidade) {
                perguntadas << cidade;
                return c.achado;
            };
            OpcoesNFCeVenda ov;
            ov.dataHora = QStringLiteral("10/03/2026 10:30:15");
            const ComposicaoNFe r = nfce ? ComponheNFCeVenda(d, ov, busca) : ComponheDocumentoNFe(d, opcoesVenda(), busca);
            // A recipient with a usable code must not cause a question, while an empty or "0" code
            // causes exactly one, with the cleaned city name.
            EXPECT_EQ(perguntadas, c.perguntou ? QStringList{QStringLiteral("ARAGUARI")} : QStringList{});
            if (c.linhas.isEmpty()) {
                EXPECT_EQ(r.erro, MensagensNFe::ClienteSemNumero);
                EXPECT_TRUE(r.linhas.isEmpty());
                // Goes on to the other composer; after a stop there are no lines to look at.
                continue;
            }
            ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
            const qsizetype de = r.linhas.indexOf(QStringLiteral("NomeRazao=JOSE DA SILVA"));
            ASSERT_GE(de, 0);
            // Compares a contiguous run of lines, so an extra, missing or reordered line fails. In
            // the not-found case this is what proves there is no CidadeCod line.
            EXPECT_EQ(r.linhas.mid(de, c.linhas.size()), c.linhas);
            // The warning depends on whether the lookup was needed, not on whether it succeeded.
            EXPECT_EQ(r.avisos.contains(MensagensNFe::DestinatarioSemIbge), c.perguntou);
        }
    }

    // The emitter's section alike in both; a city code empty or "0" stops each with its own message.
    d.nota.codigoIbge = QStringLiteral("3103504");
    // The last case left the street number empty, which would stop both documents before the
    // emitter could be compared.
    d.nota.numeroRua = QStringLiteral("12");
    OpcoesNFCeVenda ov;
    ov.dataHora = QStringLiteral("10/03/2026 10:30:15");
    // CRT=3 is expected although neither the data nor the options here set it, so this also pins
    // the regime used when none is given.
    const QStringList emitente{QStringLiteral("[Emitente]"), QStringLiteral("CNPJ=11222333000181"), QStringLiteral("IE=0010000000"),
                               QStringLiteral("Razao=LOJA"), QStringLiteral("Fantasia=LOJA"), QStringLiteral("Fone=3433334444"),
                               QStringLiteral("CEP=38400000"), QStringLiteral("Logradouro=RUA A"), QStringLiteral("Numero=10"),
                               QStringLiteral("Complemento="), QStringLiteral("Bairro=CENTRO"), QStringLiteral("CidadeCod=3170206"),
                               QStringLiteral("Cidade=UBERLANDIA"), QStringLiteral("UF=MG"), QStringLiteral("PaisCod=1058"),
                               QStringLiteral("Pais=BRASIL"), QStringLiteral("CRT=3")};
    for (const ComposicaoNFe& r : {ComponheNFCeVenda(d, ov), ComponheDocumentoNFe(d, opcoesVenda())}) {
        const qsizetype de = r.linhas.indexOf(QStringLiteral("[Emitente]"));
        ASSERT_GE(de, 0);
        EXPECT_EQ(r.linhas.mid(de, emitente.size()), emitente);
    }
    // The two composers word this stop differently, so each is checked against its own text. The
    // recipient keeps a valid code, leaving the emitter as the cause.
    for (const char* codigo : {"", "0"}) {
        SCOPED_TRACE(codigo);
        d.emitente.codIbge = QString::fromLatin1(codigo);
        const ComposicaoNFe nfce = ComponheNFCeVenda(d, ov);
        EXPECT_EQ(nfce.erro, QStringLiteral("Cidade sem código do IBGE cadastrado do Emitente, favor verificar"));
        EXPECT_TRUE(nfce.linhas.isEmpty());
        const ComposicaoNFe nfe = ComponheDocumentoNFe(d, opcoesVenda());
        EXPECT_EQ(nfe.erro, MensagensNFe::EmitenteSemIbge);
        EXPECT_TRUE(nfe.linhas.isEmpty());
    }
}

// A note to a buyer abroad, composed without the database.
static DadosNFe notaParaOExterior()
{
    // State EX marks the buyer as foreign. No CNPJ or CPF is set, which is why the test below
    // expects an empty idEstrangeiro. The city code is filled in, so callers can compose without
    // passing a lookup.
    DadosNFe d;
    d.emitente = {QStringLiteral("11222333000181"), QStringLiteral("0010000000"), QStringLiteral("LOJA"), QStringLiteral("LOJA"),
                  QStringLiteral("3433334444"), QStringLiteral("38400000"), QStringLiteral("RUA A"), QStringLiteral("10"), QString(),
                  QStringLiteral("CENTRO"), QStringLiteral("UBERLANDIA"), QStringLiteral("MG"), QStringLiteral("3170206")};
    d.nota.modelo = QStringLiteral("55");
    d.nota.estado = QStringLiteral("EX");
    d.nota.pessoa = QStringLiteral("J");
    d.nota.razaoSocial = QStringLiteral("SHANGHAI TRADING");
    d.nota.endereco = QStringLiteral("NANJING ROAD, 100");
    d.nota.numeroRua = QStringLiteral("100");
    d.nota.bairro = QStringLiteral("HUANGPU");
    d.nota.cidade = QStringLiteral("XANGAI");
    d.nota.codigoIbge = QStringLiteral("9999999");
    return d;
}

// A return invoice's references: one section per referenced key, then one per linked coupon,
// named "NFRef00" + their ordinal (NFRef009, NFRef0010); a foreign recipient's country lines.
TEST(ComposicaoNFe, ReferenciasDaNotaEDestinatarioEstrangeiro)
{
    DadosNFe d = notaParaOExterior();
    // Ten keys are enough to reach a two-digit ordinal. The number is padded to three digits
    // inside the key, 001 to 010, so the keys differ; + binds tighter than <<, so each pass
    // appends one complete string.
    for (int i = 1; i <= 10; ++i)
        d.chavesReferenciadas << QStringLiteral("352405112223330001815500100000%1").arg(i, 3, 10, QLatin1Char('0')) + QStringLiteral("1234567890");
    d.cupons << CupomNFe{QStringLiteral("1"), QStringLiteral("4567")};

    const ComposicaoNFe r = ComponheDocumentoNFe(d, opcoesNota());
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    QStringList secoes;
    for (const QString& l : r.linhas)
        if (l.startsWith(QLatin1String("[NFRef"))) secoes << l;
    QStringList esperadas;
    // The ordinal follows the fixed "00" without padding, so the name grows from NFRef009 to
    // NFRef0010. Ten keys and one coupon make 11, the coupon last.
    for (int i = 1; i <= 11; ++i) esperadas << QStringLiteral("[NFRef00%1]").arg(i);
    EXPECT_EQ(secoes, esperadas);
    const qsizetype ecf = r.linhas.indexOf(QStringLiteral("[NFRef0011]"));
    ASSERT_GE(ecf, 0);
    // The coupon's section carries the ECF number and the coupon number from CupomNFe, with the
    // fixed type and model before them.
    EXPECT_EQ(r.linhas.mid(ecf + 1, 4), (QStringList{QStringLiteral("Tipo=ECF"), QStringLiteral("ModECF=2D"), QStringLiteral("nECF=1"),
                                                      QStringLiteral("nCOO=4567")}));

    // The recipient's section starts with indIEDest=9 although opcoesNota asks for 1: a foreign
    // buyer overrides the option. The country lines are expected even though the data names no
    // country, and Pais keeps its comma while the street loses its own.
    const qsizetype dest = r.linhas.indexOf(QStringLiteral("[Destinatario]"));
    ASSERT_GE(dest, 0);
    EXPECT_EQ(r.linhas.mid(dest + 1, 10),
              (QStringList{QStringLiteral("idEstrangeiro="), QStringLiteral("indIEDest=9"), QStringLiteral("Logradouro=NANJING ROAD 100"),
                           QStringLiteral("Numero=100"), QStringLiteral("Bairro=HUANGPU"), QStringLiteral("CidadeCod=9999999"),
                           QStringLiteral("Cidade=XANGAI"), QStringLiteral("UF=EX"), QStringLiteral("PaisCod=1600"),
                           QStringLiteral("Pais=CHINA, REPUBLICA POPULAR")}));
}

// The document carries what the user chose in the issuing window: a note to a reseller is not a final
// consumer's, and a contingency is the one chosen (SVC-AN, FS-DA...), never SCAN for all of them.
TEST(ComposicaoNFe, ConsumidorFinalEFormaDeEmissaoEscolhidos)
{
    // linhas is the complete list of matching lines, so the normal cases also prove that
    // nFormaEmissao, dhCont and xJust are absent.
    struct Caso {
        const char* nome;
        int consumidorFinal, formaEmissao;
        QStringList linhas;
    };
    // The contingency time repeats the issue time from the options, and the justification is the
    // same for both contingencies.
    const QString hora = QStringLiteral("dhCont=10/03/2026 10:30:15"), justificativa = QStringLiteral("xJust=SISTEMA INDISPONIVEL");
    const QList<Caso> casos{
        {"consumidor final, normal", 1, 1, {QStringLiteral("indFinal=1")}},
        {"revenda, normal", 0, 1, {QStringLiteral("indFinal=0")}},
        {"consumidor final, SVC-AN", 1, 6, {QStringLiteral("indFinal=1"), QStringLiteral("nFormaEmissao=6"), hora, justificativa}},
        {"revenda, FS-DA", 0, 5, {QStringLiteral("indFinal=0"), QStringLiteral("nFormaEmissao=5"), hora, justificativa}},
    };
    // Anchored at the line start and closed by "=", so that longer keys containing these names
    // don't match. filter keeps document order, which the expected lists follow.
    const QRegularExpression chaves(QStringLiteral("^(indFinal|nFormaEmissao|dhCont|xJust)="));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        OpcoesNFe o = opcoesNota();
        o.consumidorFinal = caso.consumidorFinal;
        o.formaEmissao = caso.formaEmissao;
        const ComposicaoNFe r = ComponheDocumentoNFe(notaParaOExterior(), o);
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.linhas.filter(chaves), caso.linhas);
    }
}

// The preview composes what the send composes, but with its own rules for the first line, the
// finality of an exit, an emitter without city code and the exemption group; it stores nothing.
TEST(ComposicaoNFe, PreviaEEnvioDaMesmaNota)
{
    AmbienteEmissao amb;
    amb.parametro(QStringLiteral("ES_NFE_CRT"), QStringLiteral("3"));
    OrigemNFe origem;
    origem.idNota = origem.idMovimento = amb.nota;
    origem.modoNota = true;
    // Composes the invoice as a send or as a preview. Data is loaded on every call, so SQL run
    // between calls takes effect. The adjustment comes last and may override the defaults; an
    // empty one is skipped, as calling an empty std::function would throw.
    const auto compoe = [&](bool previa, const std::function<void(OpcoesNFe&)>& ajusta) {
        OpcoesNFe o = opcoesNota();
        o.previa = previa;
        if (ajusta) ajusta(o);
        return ComponheDocumentoNFe(CarregaDadosNFe(origem), o, [](const QString&) { return QStringLiteral("3543402"); });
    };
    // Returns the lines of one key. Comparing the result with a one-element list also checks that
    // the key occurs just once.
    const auto chave = [](const ComposicaoNFe& c, const QString& k) { return c.linhas.filter(QRegularExpression(QLatin1Char('^') + k + QLatin1Char('='))); };

    struct Caso {
        const char* nome;
        std::function<void(OpcoesNFe&)> ajusta;
        QString primeiraEnvio, primeiraPrevia, finalidadeEnvio, finalidadePrevia;
    };
    const QString enviar = QStringLiteral("NFe.CriarEnviarNFe([Identificacao]"), criar = QStringLiteral("NFe.CriarNFe([Identificacao]");
    // With the sale nature of the fixture, the preview turns finalities 2 and 4 into 1 but keeps
    // 3. Emission form 9 makes even the send use NFe.CriarNFe, so the document is created without
    // being transmitted.
    const QList<Caso> casos{
        {"normal", {}, enviar, criar, QStringLiteral("1"), QStringLiteral("1")},
        {"complementar", [](OpcoesNFe& o) { o.finalidade = 2; }, enviar, criar, QStringLiteral("2"), QStringLiteral("1")},
        {"ajuste", [](OpcoesNFe& o) { o.finalidade = 3; }, enviar, criar, QStringLiteral("3"), QStringLiteral("3")},
        {"devolução", [](OpcoesNFe& o) { o.finalidade = 4; }, enviar, criar, QStringLiteral("4"), QStringLiteral("1")},
        {"off-line", [](OpcoesNFe& o) { o.formaEmissao = 9; }, criar, criar, QStringLiteral("1"), QStringLiteral("1")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const ComposicaoNFe envio = compoe(false, caso.ajusta), previa = compoe(true, caso.ajusta);
        ASSERT_TRUE(envio.erro.isEmpty() && previa.erro.isEmpty());
        EXPECT_EQ(envio.linhas.value(0), caso.primeiraEnvio);
        EXPECT_EQ(previa.linhas.value(0), caso.primeiraPrevia);
        EXPECT_EQ(chave(envio, QStringLiteral("Finalidade")), QStringList{QStringLiteral("Finalidade=") + caso.finalidadeEnvio});
        EXPECT_EQ(chave(previa, QStringLiteral("Finalidade")), QStringList{QStringLiteral("Finalidade=") + caso.finalidadePrevia});
        // Same document otherwise.
        EXPECT_EQ(envio.linhas.size(), previa.linhas.size());
    }

    // A return nature keeps the chosen finality in the preview too.
    amb.executa(QStringLiteral("UPDATE ENS_CFOP SET NATUREZA = 'Devolucao de compra' WHERE CODCFOP = 1"));
    // Same options as the return case above, where the preview gave 1; only the nature text has
    // changed.
    EXPECT_EQ(chave(compoe(true, [](OpcoesNFe& o) { o.finalidade = 4; }), QStringLiteral("Finalidade")), QStringList{QStringLiteral("Finalidade=4")});
    // Puts the sale nature back so the checks that follow start from the fixture's state.
    amb.executa(QStringLiteral("UPDATE ENS_CFOP SET NATUREZA = 'Venda de mercadoria' WHERE CODCFOP = 1"));

    // Exemption group of a CST 40 item: the send writes it for a non-contributor (and the CST 60
    // form for the other items); the preview only for a recipient exempt from registration.
    amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET CODCST = '040' WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = 101"), {amb.nota});
    // Builds an adjustment that sets the registration indicator. The inner lambda copies the
    // number, because it is called after the outer one has returned.
    const auto ie = [](int indicador) { return [indicador](OpcoesNFe& o) { o.indicadorIE = indicador; }; };
    EXPECT_EQ(compoe(false, ie(9)).linhas.filter(QStringLiteral("vICMSDeson=")).size(), 1);
    // The two are items 102 and 103; 101 has the exemption group instead.
    EXPECT_EQ(compoe(false, ie(9)).linhas.count(QStringLiteral("CST=60")), 2);
    EXPECT_TRUE(compoe(false, ie(2)).linhas.filter(QStringLiteral("vICMSDeson=")).isEmpty());
    // With indicator 2 the roles swap: the preview writes the group that the send has just left
    // out, and the other items keep their own CST.
    EXPECT_EQ(compoe(true, ie(2)).linhas.filter(QStringLiteral("vICMSDeson=")).size(), 1);
    EXPECT_EQ(compoe(true, ie(2)).linhas.count(QStringLiteral("CST=60")), 0);
    EXPECT_TRUE(compoe(true, ie(9)).linhas.filter(QStringLiteral("vICMSDeson=")).isEmpty());
    EXPECT_EQ(compoe(true, ie(9)).linhas.count(QStringLiteral("CST=60")), 0);

    // Emitter without city code: the send stops; the preview warns and leaves the code out.
    amb.executa(QStringLiteral("UPDATE ECF_CONFIGURACAO SET CODIBGE = NULL"));
    // This step comes last, since the emitter's code is not restored afterwards.
    EXPECT_EQ(compoe(false, {}).erro, MensagensNFe::EmitenteSemIbge);
    const ComposicaoNFe previa = compoe(true, {});
    ASSERT_TRUE(previa.erro.isEmpty());
    // The order counts: emitter first, then recipient. The emitter's warning has its own wording,
    // different from the message that stops the send.
    EXPECT_EQ(previa.avisos, (QStringList{QStringLiteral("Cidade sem código cadastrado do Emitente, favor verificar"), MensagensNFe::DestinatarioSemIbge}));
    const int emitente = previa.linhas.indexOf(QStringLiteral("[Emitente]")), destinatario = previa.linhas.indexOf(QStringLiteral("[Destinatario]"));
    ASSERT_GT(destinatario, emitente);
    // The search is limited to the lines between the two headers, because the recipient's section
    // has a CidadeCod line of its own, filled by the lookup.
    EXPECT_TRUE(previa.linhas.mid(emitente, destinatario - emitente).filter(QStringLiteral("CidadeCod")).isEmpty());
    // The city name must still be there, so only the code is left out and not the whole city.
    EXPECT_TRUE(previa.linhas.mid(emitente, destinatario - emitente).contains(QStringLiteral("Cidade=SAO PAULO")));
}

} // namespace
