/*
 * Shows, previews or prints a text report according to Modo, which is trimmed and upper-cased
 * wherever it is tested. Showing the window runs FormShow at once to arrange the widgets, then
 * FormActivate from the event loop to do the work of the modes other than "V" and close the
 * window. In mode "V" the window stays open, and a timer calls continua, which appends lines to
 * both Linhas and Memo1 until Continuacao answers false. LeRestante must finish that reading
 * before the text is taken for printing. m_continuacaoTerminada is the shared sign that nothing
 * more is to be read.
 */
#include "framework/formRelVideo.h"

#include "framework/Parametros.h"
#include "framework/Promissoria.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/Saida.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

using Relatorio::FormatoTexto;
using Relatorio::pixelsParaMm;

// May stay empty: linhasDoRelatorio tests it first, because calling an empty std::function throws
// std::bad_function_call.
std::function<QStringList()> TformRelVideo::LinhasPadrao;
std::function<std::shared_ptr<const Relatorio::FonteDados>()> TformRelVideo::PromissoriasPadrao;

namespace {

const QString kCaption = QStringLiteral("Relatório em Vídeo");

FormatoTexto formato(QPageLayout::Orientation orientacao, double pontos, double pixelsLinha)
{
    FormatoTexto f;
    f.papel.orientacao = orientacao;
    f.fonte.pontos = pontos;
    f.alturaLinha = pixelsParaMm(pixelsLinha);
    return f;
}

} // namespace

TformRelVideo::TformRelVideo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formRelVideo"));
    setWindowTitle(kCaption);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    pnlImprimindo = new QLabel(QStringLiteral("Imprimindo..."), this);
    pnlImprimindo->setAlignment(Qt::AlignCenter);
    pnlImprimindo->hide();

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlImprimindo);
    layout->addWidget(Memo1);
    layout->addLayout(botoes);

    // The rest of a continued report, in slices between the user's events.
    m_leitura = new QTimer(this);
    // With interval 0 the timer fires whenever the event loop has nothing else waiting, so the 40
    // ms slices alternate with typing, scrolling and painting.
    m_leitura->setInterval(0);
    connect(m_leitura, &QTimer::timeout, this, [this] {
        try {
            if (!continua(40)) m_leitura->stop();
        } catch (const std::exception& e) {
            m_leitura->stop();
            // Marks the reading as over after a failure, so a later LeRestante does not call the
            // failed continuation again and the title drops its reading note.
            m_continuacaoTerminada = true;
            Memo1CursorChange();
            Dialogos::MostraErro(QString::fromUtf8(e.what()));
        }
    });
    connect(btnImprimir, &QPushButton::clicked, this, &TformRelVideo::btnImprimirClick);
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TformRelVideo::Memo1CursorChange);
}

// Maps a mode to its paper, font size and line height. Only "P" can give nullopt, when layoutCarne
// is neither 1 nor 2; callers that pass another mode rely on this and dereference the result
// without a test.
std::optional<FormatoTexto> TformRelVideo::formatoDoModo(const QString& modo, int layoutCarne)
{
    const QString m = modo.trimmed().toUpper();
    if (m == QLatin1String("P")) {
        FormatoTexto f;
        f.papel.margemEsquerda = f.papel.margemDireita = f.papel.margemTopo = f.papel.margemBase = 5;
        if (layoutCarne == 1) f.papel.personalizado = QSizeF(210, 99);          // a third of an A4 sheet
        else if (layoutCarne == 2) f.papel.personalizado = QSizeF(210, 148.5);  // half an A4 sheet
        else return std::nullopt;
        f.alturaLinha = pixelsParaMm(15);
        return f;
    }
    if (m == QLatin1String("I80+")) return formato(QPageLayout::Portrait, 10, 16);
    if (m == QLatin1String("I60")) return formato(QPageLayout::Portrait, 14, 20);
    if (m == QLatin1String("IM2")) return formato(QPageLayout::Landscape, 8, 13);
    // The mode was upper-cased above, so a caller's "IMnota" matches here.
    if (m == QLatin1String("IMNOTA")) return formato(QPageLayout::Landscape, 7, 12);
    // "I", "I80", "IN", "V" (its print button) and any other "I…"
    return formato(QPageLayout::Portrait, 10, 15);
}

QStringList TformRelVideo::lerArquivoRelatorio()
{
    QFile f(Caminhos::mapeia(QStringLiteral("c:\\rel.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString texto = Codificacao::deWindows1252(f.readAll());
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // Text that ends in a line break splits into one piece too many: "a\r\nb\r\n" gives "a", "b"
    // and "", and the last is dropped to leave two lines. An empty file ends as an empty list, the
    // same result as a missing one.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

QStringList TformRelVideo::linhasDoRelatorio() const
{
    // Lines set by the caller win. The provider is asked when Linhas is empty, and without a
    // provider the empty list is returned.
    if (!Linhas.isEmpty() || !LinhasPadrao) return Linhas;
    return LinhasPadrao();
}

void TformRelVideo::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    FormShow();
    // Deferred to the event loop so that the show has finished before a mode opens its preview and
    // calls accept.
    QTimer::singleShot(0, this, &TformRelVideo::FormActivate);
}

void TformRelVideo::FormShow()
{
    const QString m = Modo.trimmed().toUpper();
    if (m == QLatin1String("V")) {
        // the file the caller wrote; callers that only filled the lines get those, and a continued
        // report the lines written so far (its file is written once it is whole)
        QStringList linhas;
        if (Continuacao) {
            linhas = Linhas;
        } else {
            linhas = lerArquivoRelatorio();
            // An empty list can mean an empty file or a missing one. The exists test tells them
            // apart: an existing empty file shows as empty, and a missing one falls back to the
            // lines in memory.
            if (linhas.isEmpty() && !QFile::exists(Caminhos::mapeia(QStringLiteral("c:\\rel.txt")))) linhas = linhasDoRelatorio();
        }
        Memo1->setPlainText(linhas.join(QLatin1Char('\n')));
        Memo1->moveCursor(QTextCursor::Start);
        resize(798, 540);
        Memo1CursorChange();
        // The timer starts after the first lines are in the box, since continua adds its text
        // after the last of them.
        if (Continuacao && !m_continuacaoTerminada) m_leitura->start();
        return;
    }
    Memo1->hide();
    btnImprimir->hide();
    if (m == QLatin1String("P")) {
        pnlImprimindo->show();
        resize(220, 80);
    }
}

void TformRelVideo::FormActivate()
{
    // A second show queues this call again; the flag keeps the report from being previewed or
    // printed twice.
    if (m_ativado) return;
    if (Modo.trimmed().toUpper() == QLatin1String("V")) return;
    m_ativado = true;
    // runs from the event loop: a failure is told to the user and the window still closes
    try {
        executaModo();
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        accept();
    }
}

void TformRelVideo::executaModo()
{
    const QString m = Modo.trimmed().toUpper();
    if (m == QLatin1String("PRO")) {
        // The caller's notes come first, then the provider's. With neither, notas is null, nothing
        // is previewed and the window still closes.
        auto notas = Promissorias ? Promissorias : (PromissoriasPadrao ? PromissoriasPadrao() : nullptr);
        if (notas) {
            const bool grande = PegaParametro(QStringLiteral("VE_PROMISSORIA_TAM")).Igual(1);
            Relatorio::Saida::previa(Relatorio::diagrama(Promissoria::definicao(notas, grande)), kCaption);
        }
        fechaDepoisDaPrevia();
        return;
    }
    if (m.startsWith(QLatin1Char('I'))) {
        const auto f = formatoDoModo(m);
        if (Continuacao) {
            // opens on the first page; the continuation is read as the layout reaches it
            Relatorio::Saida::previa(Relatorio::definicaoTexto(Linhas, Continuacao, *f, LarguraContinuacao, kCaption), kCaption);
            fechaDepoisDaPrevia();
            return;
        }
        Relatorio::Saida::previa(Relatorio::diagrama(Relatorio::definicaoTexto(linhasDoRelatorio(), *f, kCaption)), kCaption);
        fechaDepoisDaPrevia();
        return;
    }
    if (m == QLatin1String("P")) {
        const int layout = PegaParametro(QStringLiteral("VE_CARNE_IMP")).Inteiro(0);
        const bool previa = PegaParametro(QStringLiteral("VE_CUPOM_PREVIEW")).Ligado();
        if (const auto f = formatoDoModo(m, layout)) {
            const auto doc = Relatorio::diagrama(Relatorio::definicaoTexto(linhasDoRelatorio(), *f, kCaption));
            if (previa) Relatorio::Saida::previa(doc, kCaption);
            else if (!Relatorio::Saida::imprime(doc))
                Dialogos::MostraErro(QStringLiteral("Não foi possível imprimir: nenhuma impressora disponível."));
        }
        accept();
        return;
    }
    // Reached by a mode that matches none of the above, such as an empty one: the window just
    // closes.
    accept();
}

void TformRelVideo::fechaDepoisDaPrevia()
{
    Espera::dorme(100);
    accept();
}

// Calls Continuacao repeatedly, gathers the lines in novas and adds them to Linhas and Memo1 in
// one go. The clock is read between calls, so one slow call can overrun the slice, and a positive
// ms gives at least one call unless the reading is already over.
bool TformRelVideo::continua(int ms)
{
    if (m_continuacaoTerminada || !Continuacao) {
        m_continuacaoTerminada = true;
        return false;
    }
    QElapsedTimer fatia;
    fatia.start();
    QStringList novas;
    bool mais = true;
    while (mais && fatia.elapsed() < ms) mais = Continuacao(novas);
    if (!novas.isEmpty()) {
        Linhas += novas;
        // added at the end without moving the reader's place in the text
        QTextCursor fim(Memo1->document());
        fim.movePosition(QTextCursor::End);
        // The text in the box has no line break after its last line, so one goes first: new lines
        // "c" and "d" are inserted as "\nc\nd".
        fim.insertText(QLatin1Char('\n') + novas.join(QLatin1Char('\n')));
    }
    if (!mais) {
        m_continuacaoTerminada = true;
        // The cursor may not have moved, so the title is refreshed by hand to lose its reading
        // note.
        Memo1CursorChange();
    }
    return mais;
}

// Reads to the end without returning to the event loop, so the window does not respond meanwhile.
// The timer is stopped first because this loop takes over its work. Once the end has been reached,
// a further call returns at once.
void TformRelVideo::LeRestante()
{
    m_leitura->stop();
    while (continua(1000)) {
    }
}

void TformRelVideo::btnImprimirClick()
{
    LeRestante();
    const auto f = formatoDoModo(QStringLiteral("I80"));
    // Taken from the box and not from Linhas, so the user's edits are part of the preview.
    const QStringList linhas = Memo1->toPlainText().split(QLatin1Char('\n'));
    Relatorio::Saida::previa(Relatorio::diagrama(Relatorio::definicaoTexto(linhas, *f, kCaption)), kCaption);
}

void TformRelVideo::Memo1CursorChange()
{
    if (Modo.trimmed().toUpper() != QLatin1String("V")) return;
    const QTextCursor c = Memo1->textCursor();
    // Qt counts blocks and positions from 0 and the title from 1: a cursor at the very start reads
    // "Linha: 1 Coluna: 1".
    setWindowTitle(kCaption + QStringLiteral(" - Linha: ") + QString::number(c.blockNumber() + 1) +
                   QStringLiteral(" Coluna: ") + QString::number(c.positionInBlock() + 1) +
                   (!Continuacao || m_continuacaoTerminada ? QString() : QStringLiteral(" (lendo o restante: %1 linhas...)").arg(Linhas.size())));
}
