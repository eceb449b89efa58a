/*
 * Routes previews and print jobs to the installed provider, or to Qt's dialog and printers when
 * none is installed. A progressive preview goes first to a progressive provider, then as a
 * finished document to an ordinary one, and otherwise to a Qt window that lays out pages while it
 * is open. That window and the preview of a finished document share one class, PreviaEmEtapas,
 * which sees its pages through callbacks. The recording providers at the end use the same two
 * global slots.
 */
#include "platform/report/Saida.h"

#include "platform/report/PreviaProgressiva.h"

#include "platform/report/Pintura.h"
#include "platform/report/SaidaGravada.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <exception>

namespace Relatorio::Saida {
namespace {

// Qt's preview paints its pages into pictures; printing or saving from it paints on the real device.
bool paraPrevia(QPrinter* impressora)
{
    return impressora->paintEngine() && impressora->paintEngine()->type() == QPaintEngine::Picture;
}

// The preview window fed in steps. It opens on what `prontas` says is ready and, while the event
// loop runs, takes slices of `avanca` (laying out the rest) and repaints as pages are added: when
// their number doubled, and once at the end, so a long report is painted about three times over
// and not once per page. The window's title tells that pages are still being prepared.
class PreviaEmEtapas {
public:
    // The callbacks that ProvedorQt supplies hold references to the caller's document or layout.
    // That works because `exibe` returns only after the window has closed, so the caller's object
    // outlives every call.
    struct Fonte {
        std::function<bool()> avanca;              // one step; false once everything is ready
        std::function<int(QPrinter&)> pintaProntas; // paints the ready pages as they may be shown now
        std::function<const Documento&()> inteiro; // everything, laid out now if need be
        std::function<int()> prontas;
        std::function<bool()> terminada;
    };

    PreviaEmEtapas(Fonte fonte, const QString& titulo) : m_fonte(std::move(fonte)), m_titulo(titulo) {}

    void exibe()
    {
        QPrinter impressora(QPrinter::HighResolution);
        QPrintPreviewDialog dialogo(&impressora);
        m_dialogo = &dialogo;
        QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo, [this](QPrinter* p) { pinta(p); });
        QTimer passo;
        QObject::connect(&passo, &QTimer::timeout, &dialogo, [this, &passo] { prossegue(passo); });
        // A zero interval makes the timer fire whenever the event loop has nothing else waiting,
        // so layout goes on between the user's clicks. It does nothing until exec below runs the
        // loop, and it is not started when everything is ready already.
        if (!m_fonte.terminada()) passo.start(0);
        mostraTitulo();
        dialogo.resize(900, 700);
        m_desdeAtualizacao.start();
        dialogo.exec();
        m_dialogo = nullptr;
        // Errors raised in the slots are kept until here, because an exception must not travel
        // through Qt's event loop. Once exec has returned it can reach the caller normally.
        if (m_erro) std::rethrow_exception(m_erro);
    }

private:
    Fonte m_fonte;
    QString m_titulo;
    QPrintPreviewDialog* m_dialogo = nullptr;
    // Pages painted in the last preview pass; `prossegue` measures growth against it.
    int m_mostradas = 0;
    QElapsedTimer m_desdeAtualizacao;
    std::exception_ptr m_erro;

    void pinta(QPrinter* p)
    {
        if (paraPrevia(p)) {
            m_mostradas = m_fonte.pintaProntas(*p);
            return;
        }
        // printing or saving: every page, laid out first
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // May lay out the remaining pages, hence the wait cursor. The cursor is restored on
            // the normal path and in the catch, because Qt stacks override cursors and each set
            // needs its own restore.
            const Documento& d = m_fonte.inteiro();
            QGuiApplication::restoreOverrideCursor();
            Relatorio::imprime(d, *p);
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            falhou();
        }
    }

    void prossegue(QTimer& passo)
    {
        QElapsedTimer fatia;
        fatia.start();
        try {
            // Takes steps for about 40 ms and then returns to the event loop so the window stays
            // responsive. The time is checked between steps, so one long step may overrun it.
            while (fatia.elapsed() < 40 && m_fonte.avanca()) {
            }
        } catch (...) {
            passo.stop();
            falhou();
            return;
        }
        const bool fim = m_fonte.terminada();
        if (fim) passo.stop();
        // With 5 pages shown the next repaint waits for 10, and for at least 300 ms since the last
        // one. qMax covers a preview that has shown nothing yet: it waits for 2. The end repaints
        // regardless, so the last pages are not left out.
        if (fim || (m_fonte.prontas() >= 2 * qMax(1, m_mostradas) && m_desdeAtualizacao.elapsed() >= 300)) {
            // updatePreview makes the dialog emit paintRequested again, which leads back to
            // `pinta` and renews m_mostradas.
            if (auto* w = m_dialogo->findChild<QPrintPreviewWidget*>()) w->updatePreview();
            m_desdeAtualizacao.restart();
        }
        mostraTitulo();
    }

    void mostraTitulo()
    {
        m_dialogo->setWindowTitle(m_fonte.terminada() ? m_titulo
                                                      : QStringLiteral("%1 (preparando as páginas: %2 prontas...)").arg(m_titulo).arg(m_fonte.prontas()));
    }

    // A reading or layout error closes the preview; `exibe` throws it to the caller.
    void falhou()
    {
        // Must be called from inside a catch block: elsewhere current_exception is null and
        // `exibe` would return as if nothing had failed.
        m_erro = std::current_exception();
        m_dialogo->reject();
    }
};

class ProvedorQt final : public Provedor {
public:
    // The window opens painting page one only; the other pages follow at once.
    void previa(const Documento& documento, const QString& legenda) override
    {
        // The count is shared by the lambdas below, so raising it in avanca is seen by the others.
        // An empty document starts at 0 of 0 and counts as finished, so the timer never starts.
        auto prontas = std::make_shared<int>(qMin(1, documento.quantidade()));
        PreviaEmEtapas::Fonte f;
        f.avanca = [prontas, &documento] {
            *prontas = documento.quantidade();
            // False ends the loop in `prossegue` at once; terminada is then true, which stops the
            // timer and triggers the final repaint.
            return false;
        };
        f.pintaProntas = [prontas, &documento](QPrinter& p) {
            Relatorio::imprime(documento, p, 1, *prontas);
            return *prontas;
        };
        f.inteiro = [&documento]() -> const Documento& { return documento; };
        f.prontas = [prontas] { return *prontas; };
        f.terminada = [prontas, &documento] { return *prontas >= documento.quantidade(); };
        PreviaEmEtapas(std::move(f), legenda.isEmpty() ? documento.titulo : legenda).exibe();
    }

    static void previaProgressiva(DiagramacaoProgressiva& dg, const QString& legenda)
    {
        // Page one is prepared before any window exists, so an error in it goes straight to the
        // caller.
        dg.preparaAte(1);
        PreviaEmEtapas::Fonte f;
        f.avanca = [&dg] { return dg.avanca(); };
        f.pintaProntas = [&dg](QPrinter& p) {
            // The number returned is that of the very document painted, so m_mostradas matches
            // what the user sees.
            const Documento d = dg.parcial();
            Relatorio::imprime(d, p);
            return d.quantidade();
        };
        f.inteiro = [&dg]() -> const Documento& { return dg.termina(); };
        f.prontas = [&dg] { return dg.paginasProntas(); };
        f.terminada = [&dg] { return dg.terminada(); };
        PreviaEmEtapas(std::move(f), legenda.isEmpty() ? dg.documento().titulo : legenda).exibe();
    }

    bool imprime(const Documento& documento, int de, int ate) override
    {
        if (QPrinterInfo::defaultPrinter().isNull()) return false;
        QPrinter impressora(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        return Relatorio::imprime(documento, impressora, de, ate);
    }

    bool imprimeEm(const Documento& documento, const QString& nome, int copias) override
    {
        QPrinterInfo info = nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
        if (info.isNull()) return false;
        QPrinter impressora(info, QPrinter::HighResolution);
        impressora.setDuplex(QPrinter::DuplexNone);
        // The printer is asked for the copies in one job, with at least one even if `copias` is 0
        // or negative.
        impressora.setCopyCount(qMax(1, copias));
        return Relatorio::imprime(documento, impressora);
    }
};

// Neither slot owns its provider. Installing another replaces the former, and nullptr brings back
// the default.
Provedor* g_provedor = nullptr;
ProvedorProgressivo* g_progressivo = nullptr;

Provedor& atual()
{
    static ProvedorQt qt;
    return g_provedor ? *g_provedor : qt;
}

} // namespace

void defineProvedor(Provedor* provedor) { g_provedor = provedor; }
void previa(const Documento& documento, const QString& legenda) { atual().previa(documento, legenda); }
void defineProvedorProgressivo(ProvedorProgressivo* provedor) { g_progressivo = provedor; }

void previa(DiagramacaoProgressiva& diagramacao, const QString& legenda)
{
    if (g_progressivo) g_progressivo->previa(diagramacao, legenda);
    else if (g_provedor) g_provedor->previa(diagramacao.termina(), legenda);
    else ProvedorQt::previaProgressiva(diagramacao, legenda);
}

void previa(Definicao definicao, const QString& legenda)
{
    // `dg` is a local that the preview works on by reference; this is sound because the call below
    // returns only when the preview is over.
    DiagramacaoProgressiva dg(std::move(definicao));
    previa(dg, legenda);
}

void previa(std::vector<Definicao> definicoes, const QString& legenda)
{
    DiagramacaoProgressiva dg(std::move(definicoes));
    previa(dg, legenda);
}


bool imprime(const Documento& documento, int de, int ate) { return atual().imprime(documento, de, ate); }
bool imprimeEm(const Documento& documento, const QString& impressora, int copias)
{
    return atual().imprimeEm(documento, impressora, copias);
}

bool Provedor::imprimeEm(const Documento& documento, const QString& impressora, int copias)
{
    if (!impressora.isEmpty()) return false;   // a provider without printer choice knows only its default
    // Each copy is a separate job of the whole document. The first failure stops the loop, so
    // false can come after some copies were already printed.
    for (int i = 0; i < qMax(1, copias); ++i)
        if (!imprime(documento, 1, 0)) return false;
    return true;
}

} // namespace Relatorio::Saida

// Destruction clears the slot instead of putting back an earlier provider, so keep one recorder
// alive at a time.
SaidaGravada::SaidaGravada() { Relatorio::Saida::defineProvedor(this); }
SaidaGravada::~SaidaGravada() { Relatorio::Saida::defineProvedor(nullptr); }

PreviaGravada::PreviaGravada() { Relatorio::Saida::defineProvedorProgressivo(this); }
PreviaGravada::~PreviaGravada() { Relatorio::Saida::defineProvedorProgressivo(nullptr); }

void PreviaGravada::previa(Relatorio::DiagramacaoProgressiva& diagramacao, const QString& legenda)
{
    diagramacao.preparaAte(1);
    paginasNaAbertura.push_back(diagramacao.paginasProntas());
    if (aoAbrir) aoAbrir(diagramacao);
    // The finished document goes through the ordinary route, so a SaidaGravada must be installed
    // too, or the Qt window opens.
    Relatorio::Saida::previa(diagramacao.termina(), legenda);
}

void SaidaGravada::previa(const Relatorio::Documento& documento, const QString& legenda)
{
    // The document is stored before aoMostrar runs, so the hook already finds it at the back of
    // `previas`.
    previas.push_back(documento);
    legendas.push_back(legenda);
    if (aoMostrar) aoMostrar(documento);
}

bool SaidaGravada::imprime(const Relatorio::Documento& documento, int de, int ate)
{
    if (!impressoraDisponivel) return false;
    // The range is kept as asked: an `ate` of 0 is recorded as 0 and not turned into the last
    // page.
    impressoes.push_back({documento, de, ate, QString(), 1});
    return true;
}

bool SaidaGravada::imprimeEm(const Relatorio::Documento& documento, const QString& impressora, int copias)
{
    if (!impressoraDisponivel) return false;
    impressoes.push_back({documento, 1, 0, impressora, copias});
    return true;
}
