// Printed sale documents at volume, without the database: the carnê of a 24-instalment sale, the
// three fiscal-coupon export files of a 200-item sale, a carnê lot of 5,000 slips written to the
// port file, and 1,000 pages of the A4 carnê report (5,000 slips) laid out and written as PDF.
// Then, on the embedded engine, the quote e-mail as the sale print form sends it: the page note of
// a 20-item quote printed and its pages saved as pictures, then "Enviar" until the local SMTP
// server (STARTTLS, authentication) has accepted the message with page 1 attached.
// Prints wall and processor time, the machine's load and the process's peak memory.

#include "finance/RelatorioCarne.h"
#include "finance/formContaRelCarnes.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Pintura.h"
#include "sales/CarneVenda.h"
#include "sales/CupomFiscalExportado.h"
#include "sales/EmailOrcamento.h"
#include "sales/formVendaImpVenda.h"
#include "platform/report/SaidaGravada.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/ServidorSmtp.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Reads the kernel's VmHWM line, the highest resident memory since the process started, so it
// never falls back after a heavy step. Linux only; -1 when the file can't be opened or has no such
// line. A line "VmHWM:   204800 kB" loses its six-character label and the padding, is split at the
// space and gives 204800.
long picoMemoriaKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The caller must start r and take c together, just before the work, since both are read here.
// Processor time is that of the whole process, so with several threads it can exceed the wall
// time. The limit is only printed, not checked.
void mostra(const char* oque, const QElapsedTimer& r, std::clock_t c, const char* limite)
{
    std::printf("%-58s %8.1f ms (cpu %8.1f ms)  limite %s\n", oque, r.nsecsElapsed() / 1e6, double(std::clock() - c) * 1000 / CLOCKS_PER_SEC, limite);
}

// Load average of the last minute. If the system can't supply it, the array keeps its initial 0.
double cargaAgora()
{
    double carga[1] = {0};
    getloadavg(carga, 1);
    return carga[0];
}

// The quote e-mail, five times: "Imprimir" on the page note until the e-mail panel shows (the pages
// laid out, previewed and saved as JPEG pictures), then "Enviar" until the server has the message.
void emailOrcamento()
{
    AmbienteVenda a;
    SaidaGravada saida;
    ServidorSmtp smtp;
    // A process-wide setting, not restored when this function returns; it has to be in place
    // before the first message is sent.
    EmailOrcamento::PastaCertificadosCA = PkiTeste::instancia().pastaCA;
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, ENDERECO, NUMERO, BAIRRO, CIDADE, ESTADO, "
                             "TELEFONE, CNPJ) VALUES (1, 'LOJA BALCORA LTDA', 'RUA DIREITA', 100, 'CENTRO', 'UBERABA', 'MG', "
                             "'3433334444', '11222333000181') MATCHING (ID_CONFIGURACAO)"));
    const int cliente = a.cliente(QStringLiteral("MARIA DA SILVA"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET EMAIL = 'maria@cliente.com.br' WHERE ID_CLIFOR = ?"), {cliente});
    const int orcamento = a.nota(a.tipoNota(QStringLiteral("ORCAMENTO"), true), cliente, 2000);
    // 20 items of 2 units at 50 make 2000, the value given to the quote above; change them
    // together.
    for (int i = 1; i <= 20; ++i) a.item(orcamento, a.mercadoria(QStringLiteral("PRODUTO %1").arg(i), 50), 2, 50);
    // The port is known only once the local server exists, so these parameters are written after
    // smtp is created and before the form opens.
    for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QString>>{
             {"VE_EMAIL_PERGUNTAR", QStringLiteral("SIM")}, {"VE_EMAIL_CONTA", QStringLiteral("loja@balcora.com.br")},
             {"VE_EMAIL_SMTP", QStringLiteral("localhost")}, {"VE_EMAIL_PORTA", QString::number(smtp.porta())},
             {"VE_EMAIL_SENHA", QStringLiteral("s3gr3d0")}, {"VE_EMAIL_CAMINHO", QStringLiteral("temp")}})
        a.parametro(QString::fromLatin1(k), v);

    std::vector<double> impressao, envio, envioCpu;
    for (int vez = 0; vez < 5; ++vez) {
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Deseja enviar o orçamento no email do cliente?"
        // The answer and this script are registered before AbreDaVenda because they act on the
        // window that call opens. The script stores its readings in the vectors outside the loop,
        // one per run.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.escolhe(QStringLiteral("cbImpressao"), QStringLiteral("Nota/OS"));
            t.foca(QStringLiteral("rbJatoTinta"));
            t.tecla(Qt::Key_Space);
            QElapsedTimer r;
            r.start();
            // The reading on the next line relies on the click finishing the whole job before it
            // returns: pages printed, question answered, e-mail panel shown.
            t.clica(QStringLiteral("btnImprimir"));
            impressao.push_back(r.nsecsElapsed() / 1e6);
            t.digita(QStringLiteral("editEmail"), QStringLiteral("compras@cliente.com.br"));
            // Taken after the address is typed, so the typing counts in neither figure. The
            // processor time also includes whatever the local server does inside this process.
            const std::clock_t c = std::clock();
            r.restart();
            t.clica(QStringLiteral("btnEnviarEmail"));
            envio.push_back(r.nsecsElapsed() / 1e6);
            envioCpu.push_back(double(std::clock() - c) * 1000 / CLOCKS_PER_SEC);
        }));
        TformVendaImpVenda::AbreDaVenda(nullptr, orcamento);
    }
    const auto mensagens = smtp.mensagens();
    // True only with exactly one message per run, each encrypted and carrying the picture of page
    // 1. A failure just prints "NÃO"; the exit code stays 0.
    const bool aceitas = mensagens.size() == 5 && std::all_of(mensagens.begin(), mensagens.end(), [](const ServidorSmtp::Mensagem& m) {
                             return m.cifrada && m.dados.contains("name=\"Pagina1.jpg\"");
                         });
    std::sort(impressao.begin(), impressao.end());
    std::sort(envio.begin(), envio.end());
    std::sort(envioCpu.begin(), envioCpu.end());
    // Index 2 is the middle of five sorted readings, so the run count, this index and the expected
    // message count go together. Wall and processor times are sorted apart, so the two medians may
    // come from different runs.
    std::printf("%-58s %8.1f ms (cpu %8.1f ms)  limite 1 s; 5 vezes: %.1f a %.1f ms, carga %.1f\n",
                "e-mail do orçamento aceito pelo servidor SMTP (mediana)", envio[2], envioCpu[2], envio.front(), envio.back(), cargaAgora());
    std::printf("  antes, nota em página até o painel do e-mail (páginas em JPEG): mediana %.1f ms (%.1f a %.1f ms)\n", impressao[2],
                impressao.front(), impressao.back());
    std::printf("  %lld mensagens aceitas pelo servidor, cifradas, com a página 1: %s; JPEG de %lld bytes\n", qlonglong(mensagens.size()),
                aceitas ? "sim" : "NÃO", qlonglong(mensagens.isEmpty() ? 0 : mensagens.first().dados.size()));
}

} // namespace

// The e-mail part runs last, after the peak memory is printed, so its database and windows don't
// weigh on that figure.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Unbuffered, so each result shows as soon as its step ends, even when the output goes to a
    // pipe or file.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    QTemporaryDir pasta;

    VendaDocumento venda;
    venda.numero = QStringLiteral("001234");
    venda.emissao = QDate(2026, 3, 10);
    venda.nome = QStringLiteral("MARIA DA SILVA");
    for (int i = 0; i < 24; ++i) {
        ParcelaDocumento p;
        p.duplicata = QStringLiteral("001234-%1").arg(i + 1);
        // Counted from the issue date each time, not from the previous instalment, so a month-end
        // date wouldn't drift after a short month. Here the first falls on 2026-04-10 and the 24th
        // on 2028-03-10.
        p.vencimento = venda.emissao.addMonths(i + 1);
        p.valor = Currency::deCentavos(10050);
        venda.parcelas << p;
    }
    EmpresaDocumento empresa{QStringLiteral("LOJA BALCORA LTDA"), QStringLiteral("RUA DIREITA, 100"), QStringLiteral("UBERABA - MG"), {}, {}};
    QElapsedTimer r;
    std::clock_t c = std::clock();
    r.start();
    OpcoesCarne o;
    const CarneCanhoto carne = MontaCarne(venda, empresa, o);
    DocumentoTexto texto(pasta.filePath(QStringLiteral("carne.txt")));
    EscreveCarneTexto(texto, venda, empresa, venda.nome, 5);
    OpcoesPromissoria op;
    op.cadaParcela = op.vencimento = true;
    const auto notas = MontaPromissorias(venda, empresa, op);
    mostra("carnê e promissórias de 24 parcelas (linhas)", r, c, "300 ms até a prévia");
    std::printf("  %lld linhas, %d promissórias\n", qlonglong(carne.linhas.size()), notas->linhas());

    CupomFiscal::Venda cupom;
    cupom.numero = QStringLiteral("001234");
    cupom.emissao = venda.emissao;
    // In cents: 200 items of 100.00 make 20,000.00, so this must follow the item count and price
    // below.
    cupom.valorNota = Currency::deCentavos(2000000);
    cupom.especie = 1;
    cupom.assinaturaNV = cupom.assinaturaNI = QString(32, QLatin1Char('0'));
    cupom.hora = QTime(10, 0);
    cupom.hoje = venda.emissao;
    for (int i = 0; i < 200; ++i) {
        CupomFiscal::Item it;
        it.codigo = i + 1;
        it.descricao = QStringLiteral("PRODUTO %1").arg(i + 1);
        it.quantidade = 1;
        it.valor = it.total = Currency::deCentavos(10000);
        it.tributacao = QStringLiteral("18");
        cupom.itens << it;
    }
    // Nine runs (each file forced to disk, so the time follows the disk): the median and the spread.
    std::vector<double> paredes, cpus;
    for (int vez = 0; vez < 9; ++vez) {
        c = std::clock();
        r.restart();
        // Building the contents and writing them are timed together.
        const CupomFiscal::Arquivos arq = CupomFiscal::Monta(cupom);
        CupomFiscal::Grava(arq, pasta.path(), cupom.numero, QStringLiteral("01"));
        paredes.push_back(r.nsecsElapsed() / 1e6);
        cpus.push_back(double(std::clock() - c) * 1000 / CLOCKS_PER_SEC);
    }
    std::sort(paredes.begin(), paredes.end());
    std::sort(cpus.begin(), cpus.end());
    double carga[1] = {0};
    getloadavg(carga, 1);
    // Index 4 is the middle of nine sorted runs. The load goes beside it because other work on the
    // machine lengthens the wall time.
    std::printf("%-58s %8.1f ms (cpu %8.1f ms)  limite 50 ms; 9 vezes: %.1f a %.1f ms, carga %.1f\n",
                "três arquivos do cupom de 200 itens (mediana)", paredes[4], cpus[4], paredes.front(), paredes.back(), carga[0]);

    LoteCarne::Conta conta;
    conta.idCliFor = 42;
    conta.nome = venda.nome;
    conta.duplicata = QStringLiteral("001234-1");
    conta.vencimento = venda.emissao;
    conta.valor = Currency::deCentavos(123450);
    // Restarted after the sample account is filled in but before the file is opened, so opening it
    // counts.
    c = std::clock();
    r.restart();
    DocumentoTexto lote(pasta.filePath(QStringLiteral("carnes.prn")));
    for (int i = 0; i < 5000; ++i)
        for (const QString& l : LoteCarne::Slip(conta, 2, empresa.nome, empresa.endereco)) lote.linha(l);
    // Closed before the time is taken, so that whatever closing still has to write is counted.
    lote.fecha();
    mostra("lote de 5.000 carnês de 18 linhas para o arquivo da porta", r, c, "2 s");

    auto parcelas = std::make_shared<Relatorio::TabelaMemoria>(QStringList{
        QStringLiteral("ID_CONTA"), QStringLiteral("NOME"), QStringLiteral("DOCORIGINAL"), QStringLiteral("DUPLICATA"), QStringLiteral("DTVENCIMENTO"),
        QStringLiteral("VALOR"), QStringLiteral("DTEMISSAO")});
    // Values go in by position, in the order of the column names above. Currency is not a built-in
    // QVariant type, hence fromValue.
    for (int i = 0; i < 5000; ++i)
        parcelas->acrescenta({i, venda.nome, venda.numero, QStringLiteral("001234-%1").arg(i + 1), venda.emissao.addDays(i),
                              QVariant::fromValue(Currency::deCentavos(10050)), venda.emissao});
    // The clock starts with the table already filled: only layout and PDF writing are measured.
    c = std::clock();
    r.restart();
    // All pages are laid out and held in doc before the PDF is written, so the memory peak grows
    // with the number of slips.
    const Relatorio::Documento doc = Relatorio::diagrama(RelatorioCarne::definicao(parcelas));
    Relatorio::gravaPdf(doc, pasta.filePath(QStringLiteral("carne.pdf")), 150);
    mostra("relatório de carnê A4 em PDF", r, c, "10 s e 300 MB");
    // The peak covers everything since the start, not just this report. A failed reading of -1
    // shows as 0 MB, since -1 / 1024 is 0 in integer division.
    std::printf("  %d páginas; memória máxima do processo %ld MB\n", doc.quantidade(), picoMemoriaKb() / 1024);

    emailOrcamento();
    return 0;
}
