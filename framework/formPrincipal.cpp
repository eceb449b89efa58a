/*
 * Runs the program's main window from construction to exit. The constructor builds the widgets,
 * publishes the global pointer and installs an application-wide key filter; the first show then
 * builds the menu for the signed-in user, fills the status bar and starts a one-shot timer for the
 * registered start-up work. The session must be filled before that first show, because rights,
 * profile and caption are read then. The menu actions are kept in a list that the key filter
 * searches, so its shortcuts reach just the entries this user was given. Closing asks first if so
 * configured, then needs the other windows to close.
 */
#include "framework/formPrincipal.h"

#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/PainelLiberacao.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "framework/formParametrosConfig.h"
#include "platform/core/Espera.h"
#include "platform/data/DBGrid.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

// Set at the end of the constructor and cleared by the destructor; it is null outside that span,
// so test it before use.
TformPrincipal* formPrincipal = nullptr;

namespace {

// A function-local static is created on first use, so an area may register from a static
// initialiser without depending on the order in which source files are initialised.
QList<std::function<void(TformPrincipal&)>>& acoesIniciais()
{
    static QList<std::function<void(TformPrincipal&)>> l;
    return l;
}

QString semE(QString t) { return t.remove(QLatin1Char('&')).trimmed(); }

// The menu's Ctrl keys (Ctrl+L, the credit-limit query) answer in every window of the program,
// modal ones included; the function keys stay the main window's, as the windows give them uses of
// their own.
class TeclasCtrlDoMenuPrincipal : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees events before their target does; returning true
    // keeps the key from the focused control. Qt also delivers a key press to the native window
    // object, and the widget test leaves that delivery alone.
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !alvo->isWidgetType() || !formPrincipal) return false;
        const auto* k = static_cast<const QKeyEvent*>(e);
        // Ctrl must be the sole modifier: Ctrl+Shift+L passes through, and so does pressing Ctrl
        // by itself.
        if (k->modifiers() != Qt::ControlModifier || k->key() == Qt::Key_Control) return false;
        const QKeySequence tecla(k->keyCombination());
        for (QAction* a : formPrincipal->AcoesMenu()) {
            if (a->shortcut() != tecla) continue;
            // Goes through the same handler as a mouse click, including its rights check.
            a->trigger();
            return true;
        }
        return false;
    }
};

} // namespace

TformPrincipal::TformPrincipal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("formPrincipal"));
    const QString fundo = Caminhos::mapeia(QStringLiteral("img\\fundo.bmp"));
    QPixmap imagem(fundo);
    // The pixmap is null for a file that cannot be decoded as well as for a missing one. Throwing
    // here leaves formPrincipal unset.
    if (imagem.isNull()) throw ErroImagens{};

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* lblFundo = new QLabel(central);
    lblFundo->setPixmap(imagem);
    lblFundo->setScaledContents(true);
    // With the size ignored, the picture's own dimensions do not force a minimum on the window;
    // the label takes the space left and scales the picture to it.
    lblFundo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(lblFundo, 1);

    auto* paineis = new QHBoxLayout;
    pnlBkpSistema = new QFrame(central);
    pnlBkpSistema->setObjectName(QStringLiteral("pnlBkpSistema"));
    pnlBkpSistema->setFrameShape(QFrame::StyledPanel);
    auto* lb = new QVBoxLayout(pnlBkpSistema);
    lblTituloBKP = new QLabel(QStringLiteral("BKP Sistema"), pnlBkpSistema);
    mmBackup = new QPlainTextEdit(pnlBkpSistema);
    mmBackup->setReadOnly(true);
    lb->addWidget(lblTituloBKP);
    lb->addWidget(mmBackup);
    pnlBkpSistema->hide();
    paineis->addWidget(pnlBkpSistema);

    pnlComandosSQL = new QFrame(central);
    pnlComandosSQL->setObjectName(QStringLiteral("pnlComandosSQL"));
    pnlComandosSQL->setFrameShape(QFrame::StyledPanel);
    auto* ls = new QVBoxLayout(pnlComandosSQL);
    ls->addWidget(new QLabel(QStringLiteral("Gerador de SQL"), pnlComandosSQL));
    memo1 = new QPlainTextEdit(pnlComandosSQL);
    memo1->setReadOnly(true);
    ls->addWidget(memo1);
    pnlComandosSQL->hide();
    paineis->addWidget(pnlComandosSQL);
    pnlNFCeOffLine = new QFrame(central);
    pnlNFCeOffLine->setObjectName(QStringLiteral("pnlNFCeOffLine"));
    pnlNFCeOffLine->setFrameShape(QFrame::StyledPanel);
    auto* ln = new QVBoxLayout(pnlNFCeOffLine);
    ln->addWidget(new QLabel(QStringLiteral("NFC-e / NF-e pendentes de transmissão"), pnlNFCeOffLine));
    dbGridNFCeOffLine = new DBGrid(pnlNFCeOffLine);
    dbGridNFCeOffLine->setObjectName(QStringLiteral("dbGridNFCeOffLine"));
    ln->addWidget(dbGridNFCeOffLine);
    btnReenviarNFCe = new QPushButton(QStringLiteral("Reenviar"), pnlNFCeOffLine);
    btnReenviarNFCe->setObjectName(QStringLiteral("btnReenviarNFCe"));
    btnReenviarNFCe->setAutoDefault(false);
    ln->addWidget(btnReenviarNFCe);
    pnlNFCeOffLine->hide();
    paineis->addWidget(pnlNFCeOffLine);
    paineis->addWidget(PainelLiberacao::Cria(central));
    layout->addLayout(paineis);
    setCentralWidget(central);

    lblPerfil = new QLabel(this);
    lblData = new QLabel(this);
    statusBar()->addWidget(lblPerfil, 1);
    statusBar()->addWidget(lblData, 2);

    timerPrincipal = new QTimer(this);
    // Fires once per start, about 100 ms after FormShow starts it, and only when control is back
    // in the event loop.
    timerPrincipal->setSingleShot(true);
    timerPrincipal->setInterval(100);
    connect(timerPrincipal, &QTimer::timeout, this, &TformPrincipal::timerPrincipalTimer);

    auto* sair = new QAction(this);
    sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(sair, &QAction::triggered, this, &QWidget::close);
    // The action is in no menu; adding it to the window is what makes its shortcut work.
    addAction(sair);

    resize(1024, 700);
    // Published only after the widgets exist, so code that finds the pointer set can use them.
    formPrincipal = this;
    // Ctrl+S in any window ends the program through the main window (with its exit question).
    DefineAcaoSair([] { if (formPrincipal) formPrincipal->close(); });
    // The window owns the filter. The filter outlives the body of the window's destructor, which
    // clears formPrincipal, and from then on its null test lets the events pass.
    qApp->installEventFilter(new TeclasCtrlDoMenuPrincipal(this));
}

TformPrincipal::~TformPrincipal()
{
    // Clears the pointer only if it still names this window, so a newer instance stays registered.
    if (formPrincipal == this) formPrincipal = nullptr;
}

QString TformPrincipal::Titulo(const QString& versao, const QString& complemento)
{
    // Both texts go into a single arg call, so a "%1" inside the version or the complement is not
    // taken for a placeholder.
    return QStringLiteral("Balcora .::. Versão: %1  %2").arg(versao, complemento);
}

QString TformPrincipal::TextoData(const QDate& data)
{
    // A fixed locale keeps the weekday and month names in Portuguese whatever the system language.
    // The day has no leading zero: "5", not "05".
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("Data: %1, %2 de %3 de %4")
        .arg(br.dayName(data.dayOfWeek(), QLocale::LongFormat), QString::number(data.day()),
             br.monthName(data.month(), QLocale::LongFormat), QString::number(data.year()));
}

void TformPrincipal::RegistraAcaoInicial(std::function<void(TformPrincipal&)> acao)
{
    // Only stores the action. One added after the timer has fired waits for another start of the
    // timer.
    acoesIniciais().append(std::move(acao));
}

void TformPrincipal::timerPrincipalTimer()
{
    for (const auto& acao : acoesIniciais()) acao(*this);
}

// Builds the menu bar from the registered entries, creating the menus along each path as they are
// needed, then settles the Alt letters. It starts by emptying the bar and the action list, so a
// repeated call does not double the entries.
void TformPrincipal::montaMenus()
{
    menuBar()->clear();
    m_acoes.clear();
    for (const EntradaMenu& e : MenuPrincipal::Entradas()) {
        // A path needs at least one menu and one item. This also guarantees that the loop below
        // runs and that menu is not null when the action is added.
        if (e.caminho.size() < 2) continue;
        if (e.visivel && !e.visivel()) continue;
        const QString item = MenuPrincipal::ItemDireito(e);
        // An entry without a group has no rights check, here or on the click.
        if (!e.grupo.isEmpty() && !AcessoLiberado(this, objectName(), e.grupo, item)) continue;
        // Find or create the menus along the path.
        QMenu* menu = nullptr;
        // Walks all but the last caption. For "Cadastro", "Tabelas", "Cores", the first is sought
        // on the bar, the second inside it, and "Cores" becomes the action.
        for (int i = 0; i < e.caminho.size() - 1; ++i) {
            const QList<QAction*> acoes = menu ? menu->actions() : menuBar()->actions();
            QMenu* achado = nullptr;
            for (QAction* a : acoes) {
                // The same menu whatever letter an area marked as its key.
                if (a->menu() && QString(a->text()).remove(QLatin1Char('&')) == QString(e.caminho[i]).remove(QLatin1Char('&'))) {
                    achado = a->menu();
                    break;
                }
            }
            if (!achado) achado = menu ? menu->addMenu(e.caminho[i]) : menuBar()->addMenu(e.caminho[i]);
            menu = achado;
        }
        QAction* acao = menu->addAction(e.caminho.last());
        acao->setObjectName(e.nome.isEmpty() ? semE(e.caminho.last()) : e.nome);
        if (!e.atalho.isEmpty()) acao->setShortcut(e.atalho);
        // The handler runs long after this loop, so it holds its own copy of the entry.
        const EntradaMenu entrada = e;
        connect(acao, &QAction::triggered, this, [this, entrada, item] {
            // Rights are checked again at the click, as this connection also serves the shortcut
            // and the key filter.
            if (!entrada.grupo.isEmpty() && !TemAcesso(this, objectName(), entrada.grupo, item)) return;
            if (entrada.acao) entrada.acao();
        });
        m_acoes << acao;
    }
    // Alt and a letter opens one menu only: a menu whose letter another took gets the next free
    // letter of its caption.
    QSet<QChar> usadas;
    for (QAction* a : menuBar()->actions()) {
        const QString texto = a->text();
        const QString limpo = QString(texto).remove(QLatin1Char('&'));
        const int marcada = int(texto.indexOf(QLatin1Char('&')));
        QList<int> candidatas;
        // With the mark removed, its old position is that of the marked letter: in "Ca&dastro"
        // both are 2, the "d". A mark at the very end points past the text and is dropped.
        if (marcada >= 0 && marcada < limpo.size()) candidatas << marcada;
        for (int i = 0; i < limpo.size(); ++i) candidatas << i;
        // The marked letter is tried first, then the caption from its start. After "&Cadastro" has
        // taken C, "&Caixa" finds C used and becomes "C&aixa". Earlier menus win, and a caption
        // with no free letter keeps its text as it was.
        for (int i : candidatas) {
            const QChar letra = limpo.at(i).toUpper();
            if (!letra.isLetter() || usadas.contains(letra)) continue;
            usadas.insert(letra);
            a->setText(limpo.left(i) + QLatin1Char('&') + limpo.mid(i));
            break;
        }
    }
}

// Shows the reminder only while the routine is switched on and SYS_BKP has no row for the current
// date. It can be called again at any moment, for instance after a backup, to bring the panel up
// to date.
void TformPrincipal::AtualizaLembreteBackup()
{
    if (!PegaParametro(QStringLiteral("UT_ROTINA_BKP")).Ligado()) {
        pnlBkpSistema->hide();
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("Select * from SYS_BKP where DT_BKP = ?"), {Espera::agora().date()});
    if (q.next()) {
        pnlBkpSistema->hide();
        lblTituloBKP->setText(QStringLiteral("BKP Sistema"));
        mmBackup->clear();
        return;
    }
    pnlBkpSistema->show();
    lblTituloBKP->setText(QStringLiteral("Ainda não foi feito o bkp do sistema hoje, faça agora mesmo."));
    // The warning lines are appended, so without this each call would add another set.
    mmBackup->clear();
    for (int i = 0; i < 2; ++i)
        mmBackup->appendPlainText(QStringLiteral("**********************---A T E N Ç Ã O---**********************"));
    for (int i = 0; i < 4; ++i)
        mmBackup->appendPlainText(QStringLiteral("--------------BKP do sistema não realizado hoje!---------------"));
}

void TformPrincipal::FormShow()
{
    montaMenus();
    lblPerfil->setText(QStringLiteral("Perfil: ") + sessao().PerfilUsuario);
    lblData->setText(TextoData(DataServidor()));
    setWindowTitle(Titulo(QApplication::applicationVersion(), sessao().ApelidoUsuario));
    const ValorParametro perfilSql = PegaParametro(QStringLiteral("GE_SQL_PERFIL"));
    // Two conditions: the feature is on, and the parameter names the profile of the signed-in
    // user.
    pnlComandosSQL->setVisible(PegaParametro(QStringLiteral("GE_SQL")).Ligado() && perfilSql.Igual(sessao().CodPerfil));
    AtualizaLembreteBackup();
    timerPrincipal->start();
    PainelLiberacao::Inicia(this);
}

void TformPrincipal::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    // Qt sends further show events, for example when a minimised window is restored. The flag is
    // set before FormShow so that a show event arriving during it does not start it again.
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

void TformPrincipal::closeEvent(QCloseEvent* evento)
{
    // The question is asked only when the parameter is on. It comes before any window is closed,
    // so answering no leaves them all open.
    if (PegaParametro(QStringLiteral("GE_SAIR_SISTEMA")).Ligado() && !Dialogos::Confirma(QStringLiteral("Deseja sair do sistema?"))) {
        evento->ignore();
        return;
    }
    // The program ends only when every open window agrees to close: a register being edited
    // refuses with its own message and the program goes on with the edit.
    if (!fechaJanelasAbertas()) {
        evento->ignore();
        return;
    }
    evento->accept();
}

bool TformPrincipal::fechaJanelasAbertas()
{
    // Called afresh for each window instead of walking one saved list, because closing a window
    // may also close or destroy others.
    const auto proxima = [this]() -> QWidget* {
        // The window on top first: a modal window closes before the one that opened it.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this && modal->isVisible()) return modal;
        const QWidgetList janelas = QApplication::topLevelWidgets();
        for (auto it = janelas.crbegin(); it != janelas.crend(); ++it) {
            QWidget* w = *it;
            if (w == this || !w->isVisible()) continue;
            // Popups, tool tips and other window types are passed over; they do not hold up the
            // exit.
            if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) return w;
        }
        return nullptr;
    };
    while (QWidget* janela = proxima()) {
        // close() may delete the window, and the guarded pointer then turns null. Still being
        // visible is what counts as a refusal; otherwise one visible window fewer remains, so the
        // loop comes to an end.
        QPointer<QWidget> aberta(janela);
        janela->close();
        if (aberta && aberta->isVisible()) return false;
    }
    return true;
}

void TformPrincipal::AbreConfiguracoes(const QString& titulo, const QString& setor)
{
    // The dialog lives on the stack, so it exists only until this method returns. The title given
    // replaces the one its constructor set.
    TformParametrosConfig janela(this);
    janela.DefineSetor(setor);
    janela.setWindowTitle(titulo);
    Dialogos::Modal(janela);
    activateWindow();
}
