/*
 * Edits the text of a letter model, or prints it merged for one customer, in a single dialog whose
 * constructor decides the mode. Editing binds a memo to the TEXTO field of the shared
 * dmCLF->cdsCarta, and the state of that dataset drives the buttons and blocks closing. Printing
 * merges the customer's markers into a plain memo, and what stands there when the print button is
 * pressed goes to the report preview. The button added to the letters grid leads to editing,
 * ImprimeCartaCliFor to printing.
 */
#include "registers/clientes/formCliforTextoCarta.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "platform/core/Abort.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Upper case lets the searches below match however the value was typed: "Escola" is found as
// "ESCOLA".
QString ramo() { return PegaRamoAtividade().toUpper(); }

// The letters register gets its "&Texto" button: the text of the letter on the grid's row.
const bool registrado = [] {
    // The lambda is called while static objects are initialised; the bool exists just to make that
    // call happen.
    TformCadGrid::registraAjuste(QStringLiteral("cdsCarta"), [](TformCadGrid& janela, DataSet& ds) {
        auto* texto = new QPushButton(QStringLiteral("&Texto"), janela.pnlExtra);
        texto->setObjectName(QStringLiteral("btnTexto"));
        janela.pnlExtra->layout()->addWidget(texto);
        janela.pnlExtra->show();
        QObject::connect(texto, &QPushButton::clicked, &janela, [&janela, &ds] {
            ExecutaAcao([&janela, &ds] {
                if (!ds.Active() || ds.IsEmpty()) return;
                // A row still being edited is posted before its code is read; if Post throws, the
                // text dialog is not opened.
                if (ds.emEdicao()) ds.Post();
                TformCliforTextoCarta t(&janela, int(ds.FieldByName(QStringLiteral("CODCARTA")).AsInteger()));
                Dialogos::Modal(t);
            });
        });
    });
    return true;
}();

} // namespace

TformCliforTextoCarta::TformCliforTextoCarta(QWidget* parent, int codCarta) : QDialog(parent)
{
    DataSet* cartas = dmCLF->cdsCarta;
    if (!cartas->Active()) cartas->Open();
    cartas->Locate(QStringLiteral("CODCARTA"), codCarta);
    m_carta.codigo = codCarta;
    m_carta.nome = cartas->FieldByName(QStringLiteral("NOME")).AsString().trimmed();
    m_carta.cartaCob = cartas->FieldByName(QStringLiteral("CARTACOB")).AsString().trimmed();
    // The type and the name must be set before monta, which takes the font size from one and the
    // window title from the other.
    m_pedido.tipo = m_carta.cartaCob;
    monta();
    dbmTexto->setCampo(cartas, QStringLiteral("TEXTO"));
    m_pilha->setCurrentWidget(dbmTexto);
    lblStatus->setText(QStringLiteral("Não é necessário justificar o texto. O mesmo será feito na impressão."));
    btnImprimir->hide();
    atualizaBotoes();
}

TformCliforTextoCarta::TformCliforTextoCarta(QWidget* parent, int codCarta, int idCliFor, const TextoCarta::Pedido& pedido)
    : QDialog(parent), m_imprimir(true), m_pedido(pedido)
{
    m_carta = TextoCarta::LeCarta(codCarta);
    // A type given by the caller wins; an empty one falls back to the letter's own CARTACOB. This
    // has to precede monta and the markers, which both receive the type.
    if (m_pedido.tipo.isEmpty()) m_pedido.tipo = m_carta.cartaCob;
    monta();
    m_pilha->setCurrentWidget(memTexto);
    lblStatus->setText(QStringLiteral("O texto será justificado no ato da impressão."));
    // The merge works line by line, so the text is split and joined again. The result stays
    // editable in the memo, and changes made there affect the printout without being written to
    // the letter.
    const QStringList linhas = m_carta.texto.split(QLatin1Char('\n'));
    memTexto->setPlainText(
        TextoCarta::Mescla(linhas, TextoCarta::MarcadoresCliFor(idCliFor, m_pedido, DataServidor())).join(QLatin1Char('\n')));
    btnOpcoes->hide();
    atualizaBotoes();
}

void TformCliforTextoCarta::monta()
{
    setObjectName(QStringLiteral("formCliforTextoCarta"));
    setWindowTitle(m_carta.nome);
    m_escola = ramo().contains(QLatin1String("ESCOLA"));
    auto* l = new QVBoxLayout(this);
    m_pilha = new QStackedWidget(this);
    dbmTexto = new DBMemo(m_pilha);
    dbmTexto->setObjectName(QStringLiteral("dbmTexto"));
    memTexto = new QPlainTextEdit(m_pilha);
    memTexto->setObjectName(QStringLiteral("memTexto"));
    memTexto->setObjectName(QStringLiteral("memTexto"));
    const QString tipo = m_pedido.tipo;
    // Size by letter type: "T" gives 8, "TG" and "N" give 11, or 10 when the line of business
    // contains ESCOLA, and the rest give 13. So "N" in a school is shown at 10 and "CARTACOB" at
    // 13.
    const double pontos = tipo == QLatin1String("T") ? 8
                          : (tipo == QLatin1String("TG") || tipo == QLatin1String("N")) ? (m_escola ? 10 : 11)
                                                                                         : 13;
    // The cast gives both entries one pointer type, which the braced list needs. Wrapping is off
    // so that each line on screen is one line of the text.
    for (QPlainTextEdit* m : {static_cast<QPlainTextEdit*>(dbmTexto), memTexto}) {
        QFont f(QStringLiteral("Courier New"));
        f.setStyleHint(QFont::Monospace);
        f.setPointSizeF(pontos);
        m->setFont(f);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_pilha->addWidget(m);
    }
    l->addWidget(m_pilha, 1);
    auto* b = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto) {
        auto* p = new QPushButton(texto, this);
        p->setObjectName(QLatin1String(nome));
        b->addWidget(p);
        return p;
    };
    btnAlterar = botao("btnAlterar", QStringLiteral("&Alterar"));
    btnSalvar = botao("btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar"));
    btnImprimir = botao("btnImprimir", QStringLiteral("Im&primir"));
    btnOpcoes = botao("btnOpcoes", QStringLiteral("&Opções"));
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"));
    b->addStretch();
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    l->addLayout(b);
    l->addWidget(lblStatus);
    connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlterarClick(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelarClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnOpcoes, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnOpcoesClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // accept passes through neither reject nor closeEvent, so their check for an open edit
            // does not apply here; an edit still open is dropped first.
            if (emEdicao()) dmCLF->cdsCarta->Cancel();
            accept();
        });
    });
    resize(797, 445);
}

// The dataset is shared, so printing answers false whatever its state; a print dialog neither
// blocks on nor cancels an edit begun elsewhere.
bool TformCliforTextoCarta::emEdicao() const { return !m_imprimir && dmCLF->cdsCarta->emEdicao(); }

// Reads the state afresh instead of listening for changes, so it has to be called after each Edit,
// Post or Cancel. While editing, Salvar and Cancelar are enabled and Alterar and Fechar are not.
void TformCliforTextoCarta::atualizaBotoes()
{
    const bool editando = emEdicao();
    btnAlterar->setEnabled(!m_imprimir && !editando);
    btnFechar->setEnabled(!editando);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    dbmTexto->setReadOnly(!editando);
    memTexto->setReadOnly(!m_imprimir);
}

void TformCliforTextoCarta::btnAlterarClick()
{
    if (m_imprimir) return;
    dmCLF->cdsCarta->Edit();
    atualizaBotoes();
    dbmTexto->setFocus();
}

void TformCliforTextoCarta::btnSalvarClick()
{
    if (!emEdicao()) return;
    // A change still pending in the memo is confirmed into the dataset before Post, so that the
    // last typing is part of what is written.
    if (dbmTexto->ligacao()->pendente()) dbmTexto->ligacao()->confirma();
    try {
        dmCLF->cdsCarta->Post();   // written at once; a refusal was shown and keeps the edit
    } catch (...) {
        // The buttons are set from the state the failed Post left behind, then the exception goes
        // on to the caller.
        atualizaBotoes();
        throw;
    }
    atualizaBotoes();
}

void TformCliforTextoCarta::btnCancelarClick()
{
    if (!emEdicao()) return;
    dmCLF->cdsCarta->Cancel();
    atualizaBotoes();
}

void TformCliforTextoCarta::btnOpcoesClick()
{
    Dialogos::Mensagem(TextoCarta::ListaMarcadores(ramo().contains(QLatin1String("SOFTWARE"))));
}

void TformCliforTextoCarta::btnImprimirClick()
{
    if (!m_imprimir) return;
    // Takes the lines from the memo, not from m_carta, so the user's corrections are printed. The
    // line width follows from the letter type and the school flag.
    const QList<TextoCarta::LinhaImpressa> linhas =
        TextoCarta::PreparaLinhas(memTexto->toPlainText().split(QLatin1Char('\n')), TextoCarta::FormatoDoTipo(m_pedido.tipo, m_escola).largura,
                                  m_escola);
    TextoCarta::Empresa empresa = TextoCarta::EmpresaAtual();
    const bool semCabecalho = PegaParametro(QStringLiteral("CF_CARTA_SEMCAB")).Ligado();
    Relatorio::Saida::previa(Relatorio::diagrama(TextoCarta::Definicao(m_carta, m_pedido.tipo, linhas, empresa, semCabecalho, m_escola)),
                             m_carta.nome);
    // Closes the dialog shortly after the preview call returns; with this as context, the timer
    // does nothing if the dialog is destroyed first.
    QTimer::singleShot(100, this, &QDialog::accept);
}

void TformCliforTextoCarta::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can receive several show events; the flag limits the automatic printing to the
    // first.
    if (m_mostrada) return;
    m_mostrada = true;
    // Type CARTACOB, or a letter whose CARTACOB is "*", prints without a click. The zero timer
    // puts this off until control is back in the event loop, after the show event has finished.
    if (m_imprimir && (m_pedido.tipo == QLatin1String("CARTACOB") || m_carta.cartaCob == QLatin1String("*")))
        QTimer::singleShot(0, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
}

void TformCliforTextoCarta::reject()
{
    // Esc arrives here, while the title bar's close button arrives first at closeEvent; both
    // refuse while an edit is open, so the text must be saved or cancelled.
    if (emEdicao()) {
        Dialogos::Mensagem(QStringLiteral("Texto em Edição!"));
        return;
    }
    QDialog::reject();
}

void TformCliforTextoCarta::closeEvent(QCloseEvent* e)
{
    if (emEdicao()) {
        Dialogos::Mensagem(QStringLiteral("Texto em Edição!"));
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ImprimeCartaCliFor(QWidget* pai, int codCarta, int idCliFor, const TextoCarta::Pedido& pedido)
{
    // A codigo of 0 means the letter was not found. Testing it here avoids opening a dialog with
    // no text; the constructor then loads the letter again for itself.
    if (TextoCarta::LeCarta(codCarta).codigo == 0) {
        Dialogos::Mensagem(QStringLiteral("Modelo de carta não encontrado!"));
        return;
    }
    TformCliforTextoCarta janela(pai, codCarta, idCliFor, pedido);
    Dialogos::Modal(janela);
}
