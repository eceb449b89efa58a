// The accounts reports on the embedded engine over 500,000 instalments (every tenth settled).
// Prints the time to open the accounts report of a month's receivables on its first page (goal
// 2 s), to write 1,000 of its pages to PDF (goal 10 s), to export 100,000 instalments (goal 3 s;
// then twice as many, for memory that does not grow with the rows), and to work out the
// synthetic cash flow of a month over the open instalments (goal 2 s). The export of 100,000 is
// then taken apart (statement opened with its sort, first row, the other rows read and worked
// out, texts and file), and at the end the engine's console runs the same statement alone, rows
// thrown away, as the floor the export stands on.
//   bench_relatorios_contas
#include "bench/Medicao.h"
#include "finance/RelatorioContas.h"
#include "finance/formContaFluxoCaixa.h"
#include "finance/formContaRelatorio.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "framework/formgeExportarExcel.h"
#include "platform/report/Pintura.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The statement with its values written in, for the engine's console.
QString comValores(const RelatorioContas::Comando& c)
{
    QString sql;
    qsizetype v = 0;
    for (const QChar ch : c.sql) {
        if (ch != QLatin1Char('?') || v >= c.valores.size()) {
            sql += ch;
            continue;
        }
        const QVariant& valor = c.valores[v++];
        if (valor.typeId() == QMetaType::QDate) sql += QStringLiteral("DATE '%1'").arg(valor.toDate().toString(Qt::ISODate));
        else if (valor.typeId() == QMetaType::QString) sql += QLatin1Char('\'') + valor.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        else sql += valor.toString();
    }
    return sql;
}

// The engine's console (isql-fb) on the database file, which no connection may hold: the
// statement's rows go to /dev/null and its own figures are printed.
void referenciaDoMotor(const QString& arquivo, const RelatorioContas::Comando& c)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), arquivo, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!isql.waitForStarted(10000)) {
        std::printf("isql-fb não iniciou: sem a referência do motor\n");
        return;
    }
    Cronometro t;
    isql.write("SET STATS ON;\nOUTPUT /dev/null;\n" + comValores(c).toUtf8() + ";\nOUTPUT;\n");
    isql.closeWriteChannel();
    isql.waitForFinished(600000);
    const QByteArray tempo = t.texto();
    QByteArray figuras;
    for (const QByteArray& linha : (isql.readAllStandardOutput() + isql.readAllStandardError()).split('\n'))
        if (linha.startsWith("Elapsed") || linha.startsWith("Cpu") || linha.startsWith("Reads") || linha.startsWith("Fetches"))
            figuras += (figuras.isEmpty() ? "" : ", ") + linha.simplified();
    std::printf("referência do motor (isql-fb, o mesmo comando, linhas para /dev/null): %s; console inteiro %s\n", figuras.constData(),
                tempo.constData());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;

    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I); "
                                  "I = I + 1; END END"));
    Cronometro carga;
    // Due dates spread over 400 days around today; one in ten settled, one in eight a payable.
    for (int bloco = 0; bloco < 10; ++bloco)
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN "
                                      "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, CATEGORIA, DOCORIGINAL, DUPLICATA, "
                                      "DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, VALORPAGO, TOTALLIQUIDO, ABERTA) VALUES (:I, :I, MOD(:I, 2000) + 1, "
                                      "IIF(MOD(:I, 8) = 0, 'P', 'R'), 'C', :I, :I || '-01', DATEADD(-230 DAY TO CURRENT_DATE), "
                                      "DATEADD(MOD(:I, 400) - 200 DAY TO CURRENT_DATE), IIF(MOD(:I, 10) = 0, CURRENT_DATE, NULL), "
                                      "100 + MOD(:I, 5000) / 100.0, IIF(MOD(:I, 10) = 0, 100 + MOD(:I, 5000) / 100.0, NULL), "
                                      "IIF(MOD(:I, 10) = 0, 100 + MOD(:I, 5000) / 100.0, NULL), IIF(MOD(:I, 10) = 0, 0, 1)); "
                                      "I = I + 1; END END")
                           .arg(1000000 + bloco * 50000)
                           .arg(1000000 + (bloco + 1) * 50000));
    std::printf("500.000 parcelas carregadas em %s\n", carga.texto().constData());
    const QDate hoje = DataServidor();
    RelatorioContas::Comando comandoExportacao;

    // The accounts report of 30 days of receivables (about 33,000 instalments), order by due date.
    SaidaGravada saida;
    {
        TformContaRelatorio janela;
        janela.dbeDtIniRel->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
        janela.dbeDtFimRel->setText(hoje.addDays(29).toString(QStringLiteral("dd/MM/yyyy")));
        Cronometro t;
        janela.btnImprimirClick();
        std::printf("relatório de contas (%d páginas): aberto em %s (meta: primeira página em 2000 ms)\n",
                    saida.previas.empty() ? 0 : saida.previas.back().quantidade(), t.texto().constData());
        if (!saida.previas.empty()) {
            Relatorio::Documento mil = saida.previas.back();
            if (mil.paginas.size() > 1000) mil.paginas.resize(1000);
            QTemporaryDir dir;
            const Memoria::Pico pico;
            t.start();
            Relatorio::gravaPdf(mil, dir.filePath(QStringLiteral("contas.pdf")));
            std::printf("%d páginas em PDF: %s (meta: 1.000 páginas em 10000 ms), %s\n", mil.quantidade(), t.texto().constData(),
                        pico.texto().constData());
        }

        // The export of 100,000 instalments (all receivables of 100 days around today).
        janela.RBTodas->setChecked(true);
        // Then twice as many (200 days): the memory the export takes must not grow with the rows.
        for (const int dias : {50, 100}) {
            janela.dbeDtIniRel->setText(hoje.addDays(-dias).toString(QStringLiteral("dd/MM/yyyy")));
            janela.dbeDtFimRel->setText(hoje.addDays(dias - 1).toString(QStringLiteral("dd/MM/yyyy")));
            amb.dialogos.naJanela([&](QDialog& d) {
                dynamic_cast<TformgeExportarExcel&>(d).btnExportarClick();
                return 0;
            });
            const Memoria::Pico pico;
            t.start();
            janela.btnExcelClick();
            const QByteArray tempo = t.texto(), memoria = pico.texto();
            int linhas = -1;   // the heading is not an instalment
            QFile arquivo(Caminhos::mapeia(QStringLiteral("C:\\EXCEL.TXT")));
            if (arquivo.open(QIODevice::ReadOnly))
                while (!arquivo.readLine().isEmpty()) ++linhas;
            std::printf("exportação de %d parcelas: %s (meta: 100.000 em 3000 ms, memória plana), %s\n", linhas, tempo.constData(),
                        memoria.constData());
        }

        // The export of 100,000 taken apart: its statement read alone (opened with its sort, the
        // first row, the other rows with their names and figures); the texts and the file are
        // what the export took beyond.
        RelatorioContas::Filtro f;
        f.situacao = RelatorioContas::Situacao::Todas;
        f.inicio = hoje.addDays(-50);
        f.fim = hoje.addDays(49);
        RelatorioContas::Opcoes o;
        o.taxas = TaxasDosParametros(hoje);
        comandoExportacao = RelatorioContas::MontaComando(f, 0);
        t.start();
        RelatorioContas::Leitura leitura(comandoExportacao, o);
        const QByteArray aberto = t.texto();
        t.start();
        RelatorioContas::Linha l;
        int linhas = leitura.proxima(l) ? 1 : 0;
        const QByteArray primeira = t.texto();
        t.start();
        while (leitura.proxima(l)) ++linhas;
        std::printf("exportação em partes (%d parcelas): comando aberto (com a ordenação) %s; primeira linha %s; demais linhas lidas %s\n",
                    linhas, aberto.constData(), primeira.constData(), t.texto().constData());
    }

    // The synthetic cash flow of 30 days over the open instalments, bands included.
    {
        Cronometro t;
        const auto dias = FluxoCaixaContas::Dias(FluxoCaixaContas::TipoData::Vencimento, hoje, hoje.addDays(29), 0);
        const auto faixas = FluxoCaixaContas::Faixas(hoje, hoje.addDays(29), 0);
        std::printf("fluxo de caixa sintético (%d dias, %d faixas): %s (meta: 2000 ms)\n", int(dias.size()), int(faixas.size()), t.texto().constData());
    }

    for (const QString& nome : QSqlDatabase::connectionNames()) QSqlDatabase::database(nome, false).close();
    referenciaDoMotor(amb.banco.local().caminho, comandoExportacao);
    return 0;
}
