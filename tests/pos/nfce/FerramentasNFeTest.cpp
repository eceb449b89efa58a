// The NF-e tool panel of "F10 - ADM" as the supervisor meets it: the sample NF-e created and sent,
// consulted, its receipt queried, the taxpayer register, number voiding, cancellation, correction
// letter, recipient's manifest and distribution against the local tax-authority test service
// (mutual TLS); the document checks, the DANFE printed and written as PDF, the protocol added to
// a file, e-mail to a local SMTP server, and the import of an XML or TXT file into the tree.
#include "pos/formConfiguracaoNFCe.h"
#include "pos/formPrincipal.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/pos/comum/AmbienteNFCe.h"
#include "tests/support/ServidorSmtp.h"
#include "tests/support/Tempo.h"
#include "tests/support/Tela.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Ecf;

namespace {

struct FerramentasNFe : ::testing::Test {
    AmbienteNFCe a;
    const PkiTeste& pki = PkiTeste::instancia();

    FerramentasNFe()
    {
        const auto poe = [this](const char* chave, const QString& valor) { a.mudaConfiguracao(QLatin1String(chave), valor); };
        poe("Emitente/CNPJ", QString::fromLatin1(PkiTeste::kCnpjEmpresa));
        poe("Emitente/IE", QStringLiteral("110042490114"));
        poe("Emitente/RazaoSocial", QStringLiteral("LOJA MODELO LTDA"));
        poe("Emitente/Fantasia", QStringLiteral("Loja Modelo"));
        poe("Emitente/Logradouro", QStringLiteral("Rua Augusta"));
        poe("Emitente/Numero", QStringLiteral("100"));
        poe("Emitente/Bairro", QStringLiteral("Consolacao"));
        poe("Emitente/CEP", QStringLiteral("01305000"));
        poe("Emitente/CodCidade", QStringLiteral("3550308"));
        poe("Emitente/Cidade", QStringLiteral("Sao Paulo"));
        poe("Emitente/UF", QStringLiteral("SP"));
    }

    // "F10 - ADM" with these steps on the panel; the windows these steps open are scripted inside them.
    void noPainel(const std::function<void(Tela&)>& passos)
    {
        auto tela = a.abreTelaComStatus();
        a.dialogos.naJanela(Tela::roteiro([passos](Tela& f) {
            passos(f);
            f.tecla(Qt::Key_Escape);
        }));
        tela->sButton2->click();
    }
    // The next file dialog picks this file.
    void escolhe(const QString& caminho)
    {
        a.dialogos.naJanela(Tela::roteiro([caminho](Tela& d) {
            d.digita(QStringLiteral("fileNameEdit"), caminho);
            d.tecla(Qt::Key_Return);
        }));
    }
    // The next input boxes, in order.
    void digita(std::initializer_list<QString> textos)
    {
        for (const QString& t : textos) a.dialogos.digita(t);
    }
    static QString memo(Tela& f, const char* nome) { return f.widget<QPlainTextEdit>(QLatin1String(nome))->toPlainText(); }
    static QStringList linhas(Tela& f, const char* nome) { return memo(f, nome).split(QLatin1Char('\n')); }
    // The value after "label: " on the last line of "Dados" that begins with it.
    static QString dado(Tela& f, const QString& rotulo)
    {
        const QStringList l = linhas(f, "memoDados");
        for (int i = l.size() - 1; i >= 0; --i)
            if (l[i].startsWith(rotulo)) return l[i].mid(rotulo.size());
        return QStringLiteral("<sem ") + rotulo + QLatin1Char('>');
    }
    // Files under the program folder whose names match.
    QStringList arquivos(const QString& filtro) const
    {
        QStringList r;
        for (QDirIterator it(a.pasta.path(), {filtro}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) r << it.next();
        return r;
    }
    // The whole tree, one line per node, indented by depth.
    static QStringList despeja(QTreeWidget* arvore)
    {
        QStringList r;
        std::function<void(QTreeWidgetItem*, int)> visita = [&](QTreeWidgetItem* no, int nivel) {
            r << QString(nivel * 2, QLatin1Char(' ')) + no->text(0);
            for (int i = 0; i < no->childCount(); ++i) visita(no->child(i), nivel + 1);
        };
        for (int i = 0; i < arvore->topLevelItemCount(); ++i) visita(arvore->topLevelItem(i), 0);
        return r;
    }
    static QStringList filhos(QTreeWidgetItem* no)
    {
        QStringList r;
        for (int i = 0; i < no->childCount(); ++i) r << no->child(i)->text(0);
        return r;
    }
    static QTreeWidgetItem* filho(QTreeWidgetItem* no, const QString& texto)
    {
        for (int i = 0; i < no->childCount(); ++i)
            if (no->child(i)->text(0) == texto) return no->child(i);
        return nullptr;
    }
};

} // namespace

// Every service button against the local test service, with its result lines; each answer well
// within the time a supervisor waits.
TEST_F(FerramentasNFe, BotoesDosServicos)
{
    QString chave, recibo, protocolo;
    QList<qint64> tempos;
    QElapsedTimer relogio;
    const auto mede = [&](Tela& f, const char* botao) {
        relogio.start();
        f.clica(QLatin1String(botao));
        tempos << relogio.elapsed();
    };
    noPainel([&](Tela& f) {
        // An empty batch number is refused before anything is composed.
        digita({QStringLiteral("15"), QStringLiteral("  ")});
        f.clica(QStringLiteral("Criar e Enviar"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Número do Lote inválido."));

        digita({QStringLiteral("15"), QStringLiteral("7")});
        mede(f, "btnCriarEnviar");
        EXPECT_EQ(dado(f, QStringLiteral("cStat: ")), QStringLiteral("100")) << memo(f, "memoDados").toStdString();
        EXPECT_EQ(dado(f, QStringLiteral("xMotivo: ")), QStringLiteral("Autorizado o uso da NF-e"));
        recibo = dado(f, QStringLiteral("Recibo: "));
        protocolo = dado(f, QStringLiteral("Protocolo: "));
        EXPECT_FALSE(protocolo.isEmpty());
        EXPECT_TRUE(memo(f, "WBResposta").contains(QStringLiteral("<retConsReciNFe")));
        EXPECT_TRUE(QFile::exists(a.pasta.filePath(QStringLiteral("temp.xml"))));

        // The authorised document was saved: consulted from its file, then by its key.
        const QStringList salvos = arquivos(QStringLiteral("*-nfe.xml"));
        ASSERT_EQ(salvos.size(), 1);
        chave = QFileInfo(salvos.first()).fileName().left(44);
        EXPECT_EQ(chave.mid(20, 2), QStringLiteral("55"));
        escolhe(salvos.first());
        mede(f, "btnConsultar");
        EXPECT_EQ(a.dialogos.textos().last(), protocolo);
        auto* arvore = f.widget<QTreeWidget>(QStringLiteral("TreeViewRetornoConsulta"));
        ASSERT_EQ(arvore->topLevelItemCount(), 1);
        EXPECT_EQ(arvore->topLevelItem(0)->text(0), QStringLiteral("retConsSitNFe"));
        EXPECT_TRUE(arvore->findItems(QStringLiteral("Signature"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        EXPECT_FALSE(arvore->findItems(QChar(0x00A0) + protocolo, Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        EXPECT_TRUE(memo(f, "MemoResp").contains(QStringLiteral("Empresa: LOJA MODELO LTDA")));

        digita({chave});
        mede(f, "btnConsultarChave");
        EXPECT_TRUE(memo(f, "memoRespWS").contains(protocolo));

        digita({recibo});
        mede(f, "btnConsultarRecibo");
        EXPECT_EQ(dado(f, QStringLiteral("Recibo: ")), recibo);
        EXPECT_EQ(dado(f, QStringLiteral("cStat: ")), QStringLiteral("104"));

        // The register query goes by CPF for 11 digits typed with dots and a dash, by CNPJ for 14.
        digita({QStringLiteral("SP"), QStringLiteral("529.982.247-25")});
        mede(f, "btnConsCad");
        EXPECT_TRUE(a.servico.mensagensRecebidas().last().contains(QStringLiteral("<CPF>52998224725</CPF>")));
        digita({QStringLiteral("SP"), QStringLiteral("11.444.777/0001-61")});
        f.clica(QStringLiteral("Consulta Cadastro"));
        EXPECT_TRUE(a.servico.mensagensRecebidas().last().contains(QStringLiteral("<CNPJ>11444777000161</CNPJ>")));
        EXPECT_TRUE(linhas(f, "memoDados").contains(QStringLiteral("Consulta Cadastro")));

        digita({QStringLiteral("26"), QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("110"),
                QStringLiteral("Numeracao pulada por falha no sistema")});
        mede(f, "btnInutilizar");
        EXPECT_EQ(dado(f, QStringLiteral("cStat: ")), QStringLiteral("102"));
        EXPECT_EQ(dado(f, QStringLiteral("CNPJ: ")), QLatin1String(PkiTeste::kCnpjEmpresa));
        EXPECT_TRUE(linhas(f, "memoDados").contains(QStringLiteral("Inutilização")));

        // Events by key: the author defaults to the key's CNPJ (the box's initial text is kept).
        digita({chave, QStringLiteral("1"), QString::fromLatin1(PkiTeste::kCnpjEmpresa), QStringLiteral("1"),
                QStringLiteral("Correcao do endereco de entrega do destinatario")});
        mede(f, "btnCartaCorrecao");
        EXPECT_TRUE(a.servico.mensagensRecebidas().last().contains(QStringLiteral("<tpEvento>110110</tpEvento>")));
        EXPECT_TRUE(memo(f, "MemoResp").contains(QStringLiteral("<cStat>135</cStat>"))) << memo(f, "MemoResp").toStdString();

        digita({chave, QStringLiteral("2"), QString::fromLatin1(PkiTeste::kCnpjEmpresa), protocolo,
                QStringLiteral("Cancelamento por erro de digitacao")});
        mede(f, "btnCancelarChave");
        EXPECT_TRUE(a.servico.mensagensRecebidas().last().contains(QStringLiteral("<tpEvento>110111</tpEvento>")));
        EXPECT_TRUE(memo(f, "memoRespWS").contains(QStringLiteral("<cStat>135</cStat>")));

        digita({chave, QStringLiteral("3"), QString::fromLatin1(PkiTeste::kCnpjEmpresa)});
        mede(f, "btnManifDestConfirmacao");
        EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("cOrgao: 91"))) << a.dialogos.textos().last().toStdString();
        EXPECT_TRUE(a.dialogos.textos().last().contains(QStringLiteral("tpEvento: 210200")));

        digita({QStringLiteral("35"), QString::fromLatin1(PkiTeste::kCnpjEmpresa), QStringLiteral("0"), QString()});
        mede(f, "btnDistribuicaoDFe");
        EXPECT_TRUE(memo(f, "MemoResp").contains(QStringLiteral("137"))) << memo(f, "MemoResp").toStdString();

        // The correction letter and the voiding, printed from their saved files through the DANFE
        // component (the event without its document: that file dialog cancelled).
        const QStringList cce = arquivos(QStringLiteral("110110*-procEventoNFe.xml"));
        const QStringList inu = arquivos(QStringLiteral("*-procInutNFe.xml"));
        ASSERT_EQ(cce.size(), 1);
        ASSERT_EQ(inu.size(), 1);
        const size_t impressoes = a.saida.impressoes.size();
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        escolhe(cce.first());
        f.clica(QStringLiteral("Imprimir Evento"));
        escolhe(inu.first());
        f.clica(QStringLiteral("Inutilizar Imprimir"));
        EXPECT_EQ(a.saida.impressoes.size(), impressoes + 2);

        // A cancelled input box ends the action without a request.
        const int pedidos = int(a.servico.mensagensRecebidas().size());
        a.dialogos.digita(std::nullopt);
        f.clica(QStringLiteral("Consultar pela Chave"));
        EXPECT_EQ(a.servico.mensagensRecebidas().size(), pedidos);
    });
    EXPECT_TRUE(a.servico.rejeicoes().isEmpty()) << a.servico.rejeicoes().join(QLatin1Char('\n')).toStdString();
    for (qint64 t : tempos) EXPECT_LT(t, limiteTempo(3000));
    std::cout << "Tempos (ms) dos botões do painel: ";
    for (qint64 t : tempos) std::cout << t << ' ';
    std::cout << std::endl;
}

// The checks, the printouts, the protocol added to a file and the e-mail, on the sample document.
TEST_F(FerramentasNFe, ValidacoesImpressaoEEmail)
{
    ServidorSmtp smtp;
    a.mudaConfiguracao(QStringLiteral("Email/Host"), QStringLiteral("127.0.0.1"));
    a.mudaConfiguracao(QStringLiteral("Email/Port"), QString::number(smtp.porta()));
    a.mudaConfiguracao(QStringLiteral("Email/User"), QStringLiteral("loja@balcora.com.br"));
    a.mudaConfiguracao(QStringLiteral("Email/Pass"), QStringLiteral("senha-do-email"));
    a.mudaConfiguracao(QStringLiteral("Email/Assunto"), QStringLiteral("Sua NF-e"));
    QElapsedTimer relogio;
    qint64 tempoEmail = -1;
    noPainel([&](Tela& f) {
        digita({QStringLiteral("21")});
        f.clica(QStringLiteral("Gerar NFe"));
        const QString gerado = memo(f, "MemoResp").section(QLatin1Char('\n'), 0, 0).mid(QStringLiteral("Arquivo gerado em: ").size());
        ASSERT_TRUE(QFile::exists(gerado)) << gerado.toStdString();
        EXPECT_TRUE(linhas(f, "memoDados").contains(QStringLiteral("Arquivo gerado em: ") + gerado));

        escolhe(gerado);
        f.clica(QStringLiteral("Validar XML"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nota Fiscal Eletrônica Valida"));

        escolhe(gerado);
        f.clica(QStringLiteral("Validar Assinatura"));
        EXPECT_TRUE(linhas(f, "MemoResp").contains(QStringLiteral("OK: Assinatura Válida")));
        EXPECT_TRUE(linhas(f, "MemoResp").contains(QStringLiteral("CNPJ: ") + QLatin1String(PkiTeste::kCnpjEmpresa)));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("ASSINATURA VÁLIDA"));

        // The sample takes the note number as its numeric code, which the authoriser refuses.
        escolhe(gerado);
        f.clica(QStringLiteral("Validar Regras de Negócio"));
        EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Erros encontrados\nTempo: 00:00:")));
        EXPECT_TRUE(memo(f, "memoDados").contains(QStringLiteral("Erro: Erro(s) nas Regras de negócios da nota: 21\n897-Rejeição")))
            << memo(f, "memoDados").toStdString();

        // Printing through the DANFE component; "Gerar PDF" answered No after the first file.
        const size_t antes = a.saida.impressoes.size();
        escolhe(gerado);
        f.clica(QStringLiteral("Imprimir DANFE"));
        EXPECT_EQ(a.saida.impressoes.size(), antes + 1);
        escolhe(gerado);
        a.dialogos.responde(Dialogos::Resposta::Nao);
        f.clica(QStringLiteral("Gerar PDF"));
        const QString pdf = memo(f, "MemoResp").section(QLatin1Char('\n'), -1).mid(QStringLiteral("Arquivo gerado em: ").size());
        ASSERT_TRUE(QFile::exists(pdf)) << memo(f, "MemoResp").toStdString();
        QFile p(pdf);
        p.open(QIODevice::ReadOnly);
        EXPECT_TRUE(p.read(5) == "%PDF-");

        // Sent, then its protocol added to a copy named in upper case.
        digita({QStringLiteral("22"), QStringLiteral("1")});
        f.clica(QStringLiteral("Criar e Enviar"));
        const QStringList salvos = arquivos(QStringLiteral("*550010000000221*-nfe.xml"));
        ASSERT_EQ(salvos.size(), 1);
        const QString maiusculo = a.pasta.filePath(QFileInfo(salvos.first()).fileName().left(44) + QStringLiteral("-NFE.XML"));
        QFile::copy(salvos.first(), maiusculo);
        escolhe(maiusculo);
        f.clica(QStringLiteral("Adicionar nfeProc ao XML"));
        const QString proc = a.pasta.filePath(QFileInfo(maiusculo).fileName().left(44) + QStringLiteral("-procNfe.xml"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Arquivo gravado em: ") + proc);
        EXPECT_TRUE(memo(f, "memoLog").contains(proc));
        QFile x(proc);
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        const QByteArray conteudo = x.readAll();
        EXPECT_TRUE(conteudo.contains("<nfeProc") && conteudo.contains("<protNFe"));

        // A file sent as it stands, then cancelled from its authorised file.
        digita({QStringLiteral("23")});
        f.clica(QStringLiteral("Gerar NFe"));
        const QString outro = memo(f, "MemoResp").section(QLatin1Char('\n'), 0, 0).mid(QStringLiteral("Arquivo gerado em: ").size());
        escolhe(outro);
        f.clica(QStringLiteral("Carregar XML e Enviar"));
        EXPECT_EQ(dado(f, QStringLiteral("cStat: ")), QStringLiteral("100")) << memo(f, "memoDados").toStdString();
        const QString protocolo = dado(f, QStringLiteral("Protocolo: "));
        escolhe(outro);
        digita({QStringLiteral("4"), QStringLiteral("Cancelamento por erro de digitacao")});
        f.clica(QStringLiteral("Cancelamento NFe com XML"));
        EXPECT_TRUE(a.servico.mensagensRecebidas().last().contains(QStringLiteral("<nProt>") + protocolo + QStringLiteral("</nProt>")));
        EXPECT_TRUE(a.dialogos.textos().mid(a.dialogos.textos().size() - 2).first().startsWith(QStringLiteral("128")))
            << a.dialogos.textos().join(QLatin1Char('|')).toStdString();

        // E-mail of the document with its XML and DANFE to the local SMTP server.
        digita({QStringLiteral("cliente@exemplo.com.br")});
        escolhe(proc);
        relogio.start();
        f.clica(QStringLiteral("Enviar NFe Email"));
        tempoEmail = relogio.elapsed();
    });
    ASSERT_EQ(smtp.mensagens().size(), 1) << a.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    const ServidorSmtp::Mensagem m = smtp.mensagens().first();
    EXPECT_TRUE(m.cifrada);
    EXPECT_EQ(m.para, QStringList{QStringLiteral("<cliente@exemplo.com.br>")});
    EXPECT_TRUE(m.dados.contains("Subject: Sua NF-e"));
    EXPECT_TRUE(m.dados.contains("-nfe.xml"));
    EXPECT_TRUE(m.dados.contains(".pdf"));
    EXPECT_LT(tempoEmail, limiteTempo(1000));
    std::cout << "E-mail com XML e PDF: " << tempoEmail << " ms" << std::endl;
}

// "Importar TXT/XML": an XML file and the TXT of the same document give the same tree (layouts 4.00
// and 3.10); a file that is neither is refused and the tree keeps what it showed.
TEST_F(FerramentasNFe, ImportacaoDeXmlETxtNaArvore)
{
    for (const char* versao : {"3", "2"}) {   // 4.00, 3.10
        SCOPED_TRACE(versao);
        a.mudaConfiguracao(QStringLiteral("Geral/VersaoDF"), QLatin1String(versao));
        noPainel([&](Tela& f) {
            digita({QStringLiteral("31")});
            f.clica(QStringLiteral("Gerar NFe"));
            const QString xml = memo(f, "MemoResp").section(QLatin1Char('\n'), 0, 0).mid(QStringLiteral("Arquivo gerado em: ").size());
            escolhe(xml);
            f.clica(QStringLiteral("Importar TXT/XML"));
            auto* arvore = f.widget<QTreeWidget>(QStringLiteral("trvwNFe"));
            ASSERT_EQ(arvore->topLevelItemCount(), 1);
            QTreeWidgetItem* raiz = arvore->topLevelItem(0);
            const QString id = raiz->text(0);
            EXPECT_EQ(id.size(), 47);
            EXPECT_EQ(filhos(raiz), (QStringList{QStringLiteral("ID= ") + id, "procNFe", "Ide", "Emit", "Dest", "Produto001", "Total", "Transp",
                                                 "Cobr", "InfAdic"}));
            EXPECT_TRUE(filhos(filho(raiz, QStringLiteral("procNFe"))).contains(QStringLiteral("cStat= 0")));
            EXPECT_TRUE(filhos(filho(raiz, QStringLiteral("Ide"))).contains(QStringLiteral("nNF= 31")));
            QTreeWidgetItem* emitente = filho(raiz, QStringLiteral("Emit"));
            EXPECT_EQ(emitente->child(0)->text(0), QStringLiteral("CNPJCPF= ") + QLatin1String(PkiTeste::kCnpjEmpresa));
            EXPECT_TRUE(filhos(filho(emitente, QStringLiteral("EnderEmit"))).contains(QStringLiteral("UFSP")));
            QTreeWidgetItem* item = filho(raiz, QStringLiteral("Produto001"));
            EXPECT_TRUE(filhos(item).contains(QStringLiteral("cProd=067522")));
            EXPECT_TRUE(filhos(filho(filho(item, QStringLiteral("Imposto")), QStringLiteral("ICMS"))).contains(QStringLiteral("vICMS=18")));
            EXPECT_EQ(filhos(filho(raiz, QStringLiteral("Cobr"))), (QStringList{"Fat", "Duplicata001", "Duplicata002"}));
            const QStringList doXml = despeja(arvore);

            // The same document written as TXT by "Gerar TXT" and read back.
            digita({QStringLiteral("31"), QStringLiteral("1")});
            f.clica(QStringLiteral("Gerar TXT"));
            const QString txt = memo(f, "MemoResp").mid(QStringLiteral("Arquivo gerado em: ").size());
            ASSERT_TRUE(QFile::exists(txt));
            escolhe(txt);
            f.clica(QStringLiteral("Importar TXT/XML"));
            QStringList doTxt = despeja(arvore);
            // Issued a moment apart: the times of issue and exit may differ by the second.
            const auto semHoras = [](QStringList l) {
                for (QString& s : l)
                    if (s.contains(QStringLiteral("dEmi=")) || s.contains(QStringLiteral("dSaiEnt=")) || s.contains(QStringLiteral("hSaiEnt="))
                        || s.contains(QStringLiteral("dhCont=")))
                        s = s.section(QLatin1Char('='), 0, 0);
                return l;
            };
            EXPECT_EQ(semHoras(doTxt).mid(1), semHoras(doXml).mid(1));

            // Neither TXT nor XML: refused, the tree as it was.
            QFile lixo(a.pasta.filePath(QStringLiteral("lixo.xml")));
            ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
            lixo.write("isto nao e uma nota");
            lixo.close();
            escolhe(lixo.fileName());
            f.clica(QStringLiteral("Importar TXT/XML"));
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Arquivo NFe Inválido"));
            EXPECT_EQ(despeja(arvore), doTxt);
        });
    }
}

// A TXT document of three items: three item groups, in item order.
TEST_F(FerramentasNFe, TresItensTresGruposDeProduto)
{
    QString txt = QStringLiteral("NOTAFISCAL|1|\r\nA|4.00|NFe35241211222333000181550010000004521000004525|\r\n"
                                 "B|35|00000452|VENDA|55|1|452|2024-12-10T09:15:00-03:00||1|1|3550308|1|1|5|2|1|0|1|0|4.01_b026|||\r\n"
                                 "C|COMERCIAL BALCORA LTDA|BALCORA|110042490114||||3|\r\nC02|11222333000181|\r\n");
    for (int i = 1; i <= 3; ++i)
        txt += QStringLiteral("H|%1||\r\nI|10%1|SEM GTIN|PRODUTO %1|22021000||5102|UN|1.0000|1.0000000000|1.00|SEM GTIN|UN|1.0000|1.0000000000|||||1||||||\r\n")
                   .arg(i);
    QFile f(a.pasta.filePath(QStringLiteral("tres.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(txt.toLatin1());
    f.close();
    noPainel([&](Tela& t) {
        escolhe(f.fileName());
        t.clica(QStringLiteral("Importar TXT/XML"));
        auto* arvore = t.widget<QTreeWidget>(QStringLiteral("trvwNFe"));
        ASSERT_EQ(arvore->topLevelItemCount(), 1);
        QTreeWidgetItem* raiz = arvore->topLevelItem(0);
        EXPECT_EQ(raiz->text(0), QStringLiteral("NFe35241211222333000181550010000004521000004525"));
        QStringList produtos;
        for (const QString& g : filhos(raiz))
            if (g.startsWith(QStringLiteral("Produto"))) produtos << g + QLatin1Char(' ') + filhos(filho(raiz, g)).value(1);
        EXPECT_EQ(produtos, (QStringList{"Produto001 cProd=101", "Produto002 cProd=102", "Produto003 cProd=103"}));
    });
}
