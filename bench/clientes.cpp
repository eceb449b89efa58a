// The customer search and the register's record load with 200,000 customers on the embedded
// engine, then the customer report over them with five receivable instalments each: selection with
// the last-purchase and largest-delay filters, its list laid out, dot-matrix labels for 10,000
// customers to the port file, 1,000 pages of laser labels and of letters to PDF. Prints its figures.
//   bench_clientes [customers]
#include "bench/EstatisticasIndices.h"
#include "bench/BancoGuardado.h"
#include "bench/Medicao.h"
#include "bench/ReferenciaMotor.h"
#include "framework/FonteDataSet.h"
#include "framework/dmSYS.h"
#include "platform/data/CursorFirebird.h"
#include "platform/data/DataSet.h"
#include "platform/core/Texto.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/devices/Portas.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Pintura.h"
#include "platform/windows/Caminhos.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/IndiceNomesCliFor.h"
#include "registers/clientes/RelacaoCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "tests/support/BancoTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Customers with a person row, a main address and a phone, generated inside the database.
void preenche(QSqlDatabase& db, int total)
{
    executaSql(db, QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (1, 'CENTRO')"));
    const QString bloco = QStringLiteral(
        "EXECUTE BLOCK (INICIO INTEGER = ?, FIM INTEGER = ?) AS\n"
        "DECLARE I INTEGER;\n"
        "DECLARE NOME VARCHAR(50);\n"
        "BEGIN\n"
        "  I = INICIO;\n"
        "  WHILE (I <= FIM) DO BEGIN\n"
        "    NOME = DECODE(MOD(I, 7), 0, 'MARIA', 1, 'JOSE', 2, 'ANA', 3, 'JOAO', 4, 'FRANCISCO', 5, 'ANTONIA', 'PAULO') || ' ' ||\n"
        "           DECODE(MOD(I / 7, 9), 0, 'SILVA', 1, 'SANTOS', 2, 'OLIVEIRA', 3, 'SOUZA', 4, 'RODRIGUES', 5, 'FERREIRA',\n"
        "                  6, 'ALVES', 7, 'PEREIRA', 'LIMA') || ' ' || I;\n"
        "    INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) VALUES (:I, :I, 'C', 'F', :NOME, CURRENT_DATE);\n"
        "    INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (:I, LPAD(:I, 11, '0'));\n"
        "    INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO, EMITIRCARTACOB) VALUES (:I, 500, 1);\n"
        "    INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CODBAIRRO, CODCIDADE, PRINCIPAL)\n"
        "      VALUES (:I, :I, 'RUA ' || MOD(:I, 500), MOD(:I, 900), 1, MOD(:I, 5000) + 1, 1);\n"
        "    INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (:I, :I, 1, '65', 900000000 + :I, 'S');\n"
        "    I = I + 1;\n"
        "  END\n"
        "END");
    for (int inicio = 1; inicio <= total; inicio += 20000) executaSql(db, bloco, {inicio, std::min(total, inicio + 19999)});
}

// Five receivable instalments a customer over the last 400 days, the older ones paid, some late.
void preencheContas(QSqlDatabase& db, int clientes)
{
    const QString bloco = QStringLiteral(
        "EXECUTE BLOCK (INICIO INTEGER = ?, FIM INTEGER = ?, CLIENTES INTEGER = ?) AS\n"
        "DECLARE I INTEGER;\n"
        "DECLARE C INTEGER;\n"
        "DECLARE E DATE;\n"
        "BEGIN\n"
        "  I = INICIO;\n"
        "  WHILE (I <= FIM) DO BEGIN\n"
        "    C = MOD(I, CLIENTES) + 1;\n"
        "    E = CURRENT_DATE - MOD(I * 37, 400);\n"
        "    INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, ABERTA)\n"
        "      VALUES (:I, :C, 'R', :E, :E + 30, IIF(:E + 30 < CURRENT_DATE, :E + 30 + MOD(:I, 45), NULL), 100, 0);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END");
    const int total = clientes * 5;
    for (int inicio = 1; inicio <= total; inicio += 50000) executaSql(db, bloco, {inicio, std::min(total, inicio + 49999), clientes});
}

// The first rows of a source (a selection cut to the size measured).
class PrimeirasLinhas final : public Relatorio::FonteDados {
public:
    PrimeirasLinhas(const Relatorio::FonteDados& base, int quantas) : m_base(base), m_quantas(std::min(quantas, base.linhas())) {}
    int linhas() const override { return m_quantas; }
    QVariant valor(int linha, const QString& campo) const override { return linha < m_quantas ? m_base.valor(linha, campo) : QVariant(); }

private:
    const Relatorio::FonteDados& m_base;
    int m_quantas;
};

// The customer report over the register.
void medeRelacao(QSqlDatabase& db, int clientes)
{
    QElapsedTimer t;
    t.start();
    preencheContas(db, clientes);
    RecalculaEstatisticas(db, {QStringLiteral("CNT_CONTA")});
    std::printf("%d parcelas a receber geradas em %.1f s\n", clientes * 5, t.elapsed() / 1000.0);
    DataSet selecao;
    RelacaoCliFor::DefineCamposSelecao(selecao);
    RelacaoCliFor::Filtro f;
    f.dias = 90;
    f.ativos = false;
    f.atraso = 40;
    const QDate hoje = DataServidor();
    const Cronometro selecionando;
    const RelacaoCliFor::Situacao s = RelacaoCliFor::CarregaSituacao(hoje);
    const qint64 situacao = selecionando.elapsed();
    RelacaoCliFor::MontaSelecao(f, s, hoje, selecao);
    std::printf("relação: inativos há 90 dias com atraso menor que 40: %d de %d clientes; seleção %s, última compra e maior atraso "
                "%lld ms (meta ≤ 3 s)\n",
                selecao.RecordCount(), clientes, selecionando.texto().constData(), situacao);
    const FonteDataSet fonte(selecao);
    {
        // The list on screen; closed before the labels and letters are printed, as in the window.
        RelacaoCliFor::Cabecalhos c;
        c.titulo = RelacaoCliFor::Cabecalho(f);
        c.outrosDados = QStringLiteral("Outros Dados");
        const Cronometro diagramando;
        const Relatorio::Documento lista = Relatorio::diagrama(RelacaoCliFor::DefinicaoLista(f, c, &fonte));
        std::printf("relação: lista diagramada, %d páginas, em %s (meta da primeira página na tela ≤ 1 s)\n", lista.quantidade(),
                    diagramando.texto().constData());
    }

    // Labels and letters print the window's one selection, as many of its customers as measured.
    QTemporaryDir pasta;
    Portas::defineDestino(QStringLiteral("LPT1"), pasta.filePath(QStringLiteral("lpt1.prn")));
    const PrimeirasLinhas etiquetas(fonte, 33000), dezMil(fonte, 10000), cartas(fonte, 1000);
    const Cronometro escrevendo;
    {
        DocumentoTexto doc(QStringLiteral("LPT1"));
        RelacaoCliFor::EscreveEtiquetasMatriciais(doc, RelacaoCliFor::ModelosEtiqueta()[2], dezMil);
        doc.fecha();
    }
    std::printf("etiquetas matriciais de %d clientes no arquivo da porta: %s, %lld bytes (meta de 10.000 ≤ 1 s)\n", dezMil.linhas(),
                escrevendo.texto().constData(), QFileInfo(pasta.filePath(QStringLiteral("lpt1.prn"))).size());

    {
        const Memoria::Pico memoria;
        const Cronometro imprimindo;
        const Relatorio::Documento folhas = RelacaoCliFor::FolhaEtiquetas(RelacaoCliFor::ModelosEtiqueta()[6], etiquetas);
        Relatorio::gravaPdf(folhas, pasta.filePath(QStringLiteral("etiquetas.pdf")));
        std::printf("etiquetas laser: %d páginas em PDF em %s, %s (meta ≤ 10 s e ≤ 300 MB)\n", folhas.quantidade(),
                    imprimindo.texto().constData(), memoria.texto().constData());
    }

    RelacaoCliFor::DadosCarta dc;
    dc.empresa = QStringLiteral("LOJA EXEMPLO LTDA");
    dc.cidadeEmpresa = QStringLiteral("CUIABÁ");
    dc.hoje = hoje;
    dc.sairEndereco = true;
    dc.texto = QStringLiteral("Prezado cliente, sentimos sua falta e preparamos condições especiais para sua próxima compra\n"
                              "em nossa loja durante todo este mês.\nAtenciosamente");
    const Memoria::Pico memoria;
    const Cronometro imprimindo;
    const Relatorio::Documento doc = Relatorio::diagrama(RelacaoCliFor::DefinicaoCarta(dc, &cartas));
    Relatorio::gravaPdf(doc, pasta.filePath(QStringLiteral("cartas.pdf")));
    std::printf("cartas: %d páginas em PDF em %s, %s (meta ≤ 10 s e ≤ 300 MB)\n", doc.quantidade(), imprimindo.texto().constData(),
                memoria.texto().constData());
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The engine's own time for a page of keys: the statement of the search with these keys.
double motorParaChaves(const ConsultaSql& c, const QList<qint64>& chaves)
{
    QStringList marcas;
    QVariantList valores;
    for (qint64 k : chaves) {
        marcas << QStringLiteral("?");
        valores << QVariant(qlonglong(k));
    }
    return motorMs(dmSYS->SQLConn, c.texto().replace(QStringLiteral(":CHAVES"), marcas.join(QStringLiteral(", "))), valores);
}

// The list as the search window opens it (no cap), in the window's list: its first packet, then
// every row. A search in the names kept in memory tells apart the index's time and the page's read,
// beside the engine's own time for the same keys.
void mede(const char* nome, const OpcoesBuscaCliFor& o)
{
    std::vector<double> tempos, montagens;
    int linhas = 0, pagina = 0;
    double todas = 0;
    ConsultaSql ultima;
    DataSet& ds = *dmCLF->cdsBuscaCliFor;
    ds.setPacketRecords(BuscaCliFor::LinhasPorPacote);
    for (int i = 0; i < 7; ++i) {
        ds.Close();   // the rows of the last search let go, as the window does before the next one
        QElapsedTimer t;
        t.start();
        ultima = BuscaCliFor::MontaSQL(o);
        ds.setConsulta(ultima);
        montagens.push_back(t.nsecsElapsed() / 1e6);
        ds.Open();
        tempos.push_back(t.nsecsElapsed() / 1e6);
        pagina = ds.linhasLidas();
        if (i == 6) {   // every row, once
            linhas = ds.RecordCount();
            todas = t.nsecsElapsed() / 1e6;
        }
    }
    ds.Close();
    QByteArray motor;
    if (ultima.lidaPorChaves()) {
        // The names kept in memory searched alone, as the statement is built.
        QStringList termos;
        if (o.modo == QLatin1String("CONTENHA")) termos << ChaveBusca(o.texto);
        else termos = ChaveBusca(o.texto).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<double> indice;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer t;
            t.start();
            IndiceNomesCliFor::instancia().Procura(termos, o.modo != QLatin1String("QUALQUER TERMO"), o.tipo, 0, false, 0);
            indice.push_back(t.nsecsElapsed() / 1e6);
        }
        motor = QStringLiteral("; nos nomes em memória %1 ms; o motor sozinho para as mesmas %2 chaves: %3 ms")
                    .arg(mediana(indice), 0, 'f', 1)
                    .arg(ultima.chaves().trecho(0, BuscaCliFor::LinhasPorPacote).size())
                    .arg(motorParaChaves(ultima, ultima.chaves().trecho(0, BuscaCliFor::LinhasPorPacote)), 0, 'f', 1)
                    .toUtf8();
    }
    std::printf("busca %-28s primeira página (%d linhas): mediana %.1f ms (a consulta montada em %.1f%s), pior %.1f ms (meta ≤ 50 ms); "
                "todas as %d linhas (uma vez): %.0f ms; carga %s\n",
                nome, pagina, mediana(tempos), mediana(montagens), motor.constData(), *std::max_element(tempos.begin(), tempos.end()),
                linhas, todas, cargaDaMaquina().constData());
}

// The first search after the program starts: the window opens (the index begins to be read in the
// background: from the file the last run left, or whole) and the text is typed at once. `vezes`
// starts, their median and worst.
void medePrimeira(const char* nome, const OpcoesBuscaCliFor& o, const char* como, int vezes, const std::function<void()>& antes)
{
    IndiceNomesCliFor& indice = IndiceNomesCliFor::instancia();
    std::vector<double> tempos, processador;
    bool doArquivo = true;
    for (int i = 0; i < vezes; ++i) {
        antes();
        indice.Invalida();
        const Cronometro c;
        const qint64 cpu0 = Cronometro::processadorMs();
        indice.Prepara();
        DataSet ds(dmSYS->SQLConn, QString());
        ds.setPacketRecords(BuscaCliFor::LinhasPorPacote);
        ds.setConsulta(BuscaCliFor::MontaSQL(o));
        ds.Open();
        tempos.push_back(c.elapsed());
        processador.push_back(double(Cronometro::processadorMs() - cpu0));
        doArquivo = doArquivo && indice.DoArquivo();
    }
    std::printf("primeira busca depois do início %-24s %s, digitada ao abrir a janela: primeira página mediana %.0f ms, pior %.0f ms "
                "(processador mediana %.0f ms; índice %s; meta ≤ 50 ms; carga %s)\n",
                nome, como, mediana(tempos), *std::max_element(tempos.begin(), tempos.end()), mediana(processador),
                doArquivo ? "do arquivo" : "lido inteiro", cargaDaMaquina().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure as soon as it is measured
    const int total = argc > 1 ? std::atoi(argv[1]) : 200000;
    BancoTeste banco;
    // BENCH_BANCO: a file that keeps the generated customers for the next runs (taken when it
    // exists, written after generating them when it does not).
    QElapsedTimer t;
    t.start();
    const bool tomado = tomaOuCarrega(banco.db(), banco.local().caminho, [&] {
        preenche(banco.db(), total);
        std::printf("%d clientes gerados em %.1f s\n", total, t.elapsed() / 1000.0);
        RecalculaEstatisticas(banco.db(), {QStringLiteral("CLF_CLIFOR"), QStringLiteral("CLF_PESSOAFISICA"), QStringLiteral("CLF_CLIENTE"),
                                           QStringLiteral("CLF_CLIFORENDERECO"), QStringLiteral("CLF_TELEFONE")});
    });
    if (tomado) std::printf("%d clientes tomados de %s em %.1f s\n", total, qgetenv("BENCH_BANCO").constData(), t.elapsed() / 1000.0);
    // The index file of the customer search goes to a folder of its own, removed at the end.
    QTemporaryDir pastaDados;
    Caminhos::defineRaizDados(pastaDados.path());
    TdmSYS sys;
    sys.UsaConexao(banco.db());
    TdmCLF clf;

    OpcoesBuscaCliFor o;
    o.tipo = QStringLiteral("C");
    o.campo = QStringLiteral("Nome");
    o.ultimoId = total;
    {
        // The search window prepares the statements of the first searches as it opens.
        const Cronometro preparando;
        BuscaCliFor::PreparaBuscas(o);
        std::printf("janela de busca aberta: consultas das primeiras buscas preparadas em %s\n", preparando.texto().constData());
    }
    o.modo = QStringLiteral("COMECE COM");
    o.texto = QStringLiteral("MARIA");
    mede("COMECE COM 'MARIA'", o);
    o.texto = QStringLiteral("PAULO LIMA 19");
    mede("COMECE COM 'PAULO LIMA 19'", o);
    o.modo = QStringLiteral("CONTENHA");
    o.texto = QStringLiteral("SOUZA");
    {
        const QString arquivo = IndiceNomesCliFor::Arquivo();
        medePrimeira("CONTENHA 'SOUZA'", o, "sem o arquivo do índice", 1, [&] { QFile::remove(arquivo); });
        imprimeReferenciaContido(banco.db(), QStringLiteral("FROM CLF_CLIFOR WHERE NOME IS NOT NULL AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 QStringLiteral("NOME"), o.texto);
        IndiceNomesCliFor::instancia().Invalida();   // waits for the file, written in the background after the first search
        std::printf("arquivo do índice: %.1f MB\n", QFileInfo(arquivo).size() / 1048576.0);
        medePrimeira("CONTENHA 'SOUZA'", o, "com o arquivo da última vez", 7, [] {});
        // Another workstation renamed customers since the file was written: they are read, not the whole index.
        int serie = 0;
        medePrimeira("CONTENHA 'SOUZA'", o, "com o arquivo e 200 nomes mudados desde", 5, [&] {
            ++serie;
            executaSql(banco.db(), QStringLiteral("UPDATE CLF_CLIFOR SET NOME = NOME || ' Z' WHERE MOD(ID_CLIFOR, 4000) = ?"), {serie});
        });
    }
    o.modo = QStringLiteral("CONTENHA");
    o.texto = QStringLiteral("SOUZA");
    mede("CONTENHA 'SOUZA'", o);
    o.texto = QStringLiteral("OLIVEIRA 1999");
    mede("CONTENHA 'OLIVEIRA 1999'", o);
    o.modo = QStringLiteral("TODOS OS TERMOS");
    o.texto = QStringLiteral("ANA LIMA");
    mede("TODOS OS TERMOS 'ANA LIMA'", o);
    o.modo = QStringLiteral("QUALQUER TERMO");
    o.texto = QStringLiteral("ANA LIMA");
    mede("QUALQUER TERMO 'ANA LIMA'", o);
    {
        // Another workstation renames a customer: the next contained-text search brings the names
        // kept in memory up to date (the records changed only) before its first page.
        QSqlDatabase outra = banco.abreOutraConexao(QStringLiteral("outra-estacao"));
        for (const char* modo : {"CONTENHA", "TODOS OS TERMOS", "QUALQUER TERMO"}) {
            std::vector<double> tempos;
            OpcoesBuscaCliFor c = o;
            c.modo = QString::fromLatin1(modo);
            c.texto = c.modo == QLatin1String("CONTENHA") ? QStringLiteral("SOUZA") : QStringLiteral("ANA LIMA");
            DataSet& ds = *dmCLF->cdsBuscaCliFor;
            for (int i = 0; i < 7; ++i) {
                executaSql(outra, QStringLiteral("UPDATE CLF_CLIFOR SET NOME = NOME || ' X' WHERE ID_CLIFOR = ?"), {1 + (i * 7919) % total});
                ds.Close();
                QElapsedTimer t;
                t.start();
                ds.setConsulta(BuscaCliFor::MontaSQL(c));
                ds.Open();
                tempos.push_back(t.nsecsElapsed() / 1e6);
            }
            ds.Close();
            std::printf("busca %s '%s' depois de um nome alterado por outra estação: primeira página mediana %.1f ms, pior %.1f ms "
                        "(meta ≤ 50 ms; carga %s)\n",
                        modo, qPrintable(c.texto), mediana(tempos), *std::max_element(tempos.begin(), tempos.end()),
                        cargaDaMaquina().constData());
        }
    }
    o.modo = QStringLiteral("CONTENHA");
    o.texto = QString();
    mede("lista inteira (ordem de nome)", o);

    std::vector<double> tempos;
    for (int i = 0; i < 50; ++i) {
        const int id = 1 + (i * 3989) % total;
        QElapsedTimer a;
        a.start();
        clf.AbreCliFor(id);
        tempos.push_back(a.nsecsElapsed() / 1e6);
    }
    std::printf("abrir um cliente no cadastro (registro e todas as listas): mediana %.1f ms, pior %.1f ms\n", mediana(tempos),
                *std::max_element(tempos.begin(), tempos.end()));
    // BENCH_SO_BUSCA: the searches and the register only, without the report.
    if (!qEnvironmentVariableIsSet("BENCH_SO_BUSCA")) medeRelacao(banco.db(), total);
    return 0;
}
