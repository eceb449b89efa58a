/*
 * Gives register windows their common behaviour: the button bar, the keyboard, field colours and
 * required fields. Button clicks run through ExecutaAcao and act on the dataset given to
 * setDataSetCadastro; its signals come back to AtualizaBotoes, which sets the buttons and colours
 * for the new state. Once the window is shown, an event filter on its child widgets passes their
 * keys to FormKeyDown and remembers where text was typed. Saving uses that memory to confirm a
 * pending value, then checks the required fields, and only then posts the record.
 */
#include "framework/formPadraoCad.h"

#include "framework/geFuncoes.h"

#include "framework/Acesso.h"
#include "framework/Registros.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/data/Editores.h"
#include "platform/data/Formatos.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

const QColor TformPadraoCad::CorNavegacao = QColor(0xF0, 0xF0, 0xF0);
const QColor TformPadraoCad::CorEdicao = QColor(Qt::white);

namespace {

// A static inside the function is built on first use, whatever the order in which the program's
// units are initialised. It starts empty, so FormKeyDown tests it before calling.
TformPadraoCad::TeclaGlobal& teclasAtalho()
{
    static TformPadraoCad::TeclaGlobal t;
    return t;
}


// On a bound editor these last until the next ColoreCampos, which AtualizaBotoes runs.
const QColor CorRequeridoVazio(0xFF, 0xFF, 0x00);
const QColor CorRequeridoPreenchido(0xFF, 0xFF, 0xC0);

// Both the noted colour and the real palette must match before the work is skipped, since other
// code may have changed the palette in between.
void pinta(QWidget* w, const QColor& cor)
{
    // Windows colour their boxes again whenever their buttons change state: a box already in its
    // colour is left as it is (setting a palette restyles the widget).
    if (w->property("corCampo").value<QColor>() == cor && w->palette().color(QPalette::Base) == cor) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
    w->setProperty("corCampo", cor);
}

bool editavel(QWidget* w, LigacaoCampo* l)
{
    // A Tag of -1 marks an editor as not editable even while it is enabled.
    if (!w->isEnabled() || Tag(w) == -1) return false;
    if (auto* le = qobject_cast<QLineEdit*>(w); le && le->isReadOnly()) return false;
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w); pe && pe->isReadOnly()) return false;
    return l->podeEditar();
}

// The value a data editor shows or holds, as text (what was typed when not yet confirmed).
bool editorVazio(QWidget* w, LigacaoCampo* l)
{
    // Until the text is confirmed the field still holds its old value, so the text on screen is
    // what counts.
    if (l->pendente()) {
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            Campo* c = l->campo();
            if (c && !c->EditMask().isEmpty()) return Formatos::Mascara::interpreta(c->EditMask()).valorGuardado(le->text()).isEmpty();
            // A date typed without a mask may hold only its slashes: "  /  /    " is empty once
            // they are removed.
            if (c && c->DataType() == TipoCampo::Data) return le->text().remove(QLatin1Char('/')).trimmed().isEmpty();
            return le->text().trimmed().isEmpty();
        }
        if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return pe->toPlainText().trimmed().isEmpty();
    }
    Campo* c = l->campo();
    // An editor with no field behind it counts as empty.
    return !c || c->IsNull() || c->Value().toString().trimmed().isEmpty();
}

} // namespace

// Tries the window's own label first, then the field's display label and then the bound field
// name; an unbound control gives its object name.
QString RotuloCampo(QWidget* editor)
{
    if (!editor) return QString();
    if (const QString rotulo = RotuloDoEditor(editor); !rotulo.isEmpty()) return rotulo;
    LigacaoCampo* l = LigacaoCampo::de(editor);
    if (!l) return editor->objectName();
    return l->campo() ? l->campo()->DisplayLabel() : l->nomeCampo();
}

// Touches only editors bound to a field. Those that cannot be edited take the window's background
// colour, whatever colour was asked for.
void ColoreCampos(QWidget* form, const QColor& cor)
{
    const QColor janela = form->palette().color(QPalette::Window);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        LigacaoCampo* l = LigacaoCampo::de(w);
        if (!l) continue;
        pinta(w, editavel(w, l) ? cor : janela);
    }
}

namespace {

// A data field of a window: an editor bound to a field, or a control the window marks as one
// (property "campoDados") because it keeps its value itself.
bool campoDeDados(QWidget* w) { return LigacaoCampo::de(w) || w->property("campoDados").toBool(); }

// Bound editors are judged by their pending text or field value, the rest by what they display.
bool controleVazio(QWidget* w)
{
    if (LigacaoCampo* l = LigacaoCampo::de(w)) return editorVazio(w, l);
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        QString t = le->text();
        // A masked edit shows its separators when empty ("  /  /    ").
        if (!le->inputMask().isEmpty()) t.remove(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]")));
        return t.trimmed().isEmpty();
    }
    // Text typed into an editable combo without selecting an item still counts as empty, because
    // the index stays -1.
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex() < 0 || c->currentText().trimmed().isEmpty();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return pe->toPlainText().trimmed().isEmpty();
    // Other kinds of control, a check box for one, never count as empty.
    return false;
}

} // namespace

namespace CamposRequeridos {

QSet<QString> Lista(const QString& formulario)
{
    QSet<QString> campos;
    // Without a form name or the system data module there is no user list, and only fields with
    // Tag 99 are required.
    if (formulario.isEmpty() || !dmSYS) return campos;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CAMPO FROM SYS_CAMPOREQUERIDO WHERE FORMULARIO = ?"), {formulario});
    while (q.next()) campos.insert(q.value(0).toString().trimmed());
    return campos;
}

// Both ways can be repeated: marking a field twice keeps one row, and unmarking one that is not
// listed deletes nothing. dmSYS must exist; ConfiguraCampoRequerido checks that before it connects
// the menu.
void Define(const QString& formulario, const QString& campo, bool requerido)
{
    if (requerido)
        dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO SYS_CAMPOREQUERIDO (FORMULARIO, CAMPO) VALUES (?, ?) MATCHING (FORMULARIO, CAMPO)"),
                       {formulario, campo});
    else
        dmSYS->Executa(QStringLiteral("DELETE FROM SYS_CAMPOREQUERIDO WHERE FORMULARIO = ? AND CAMPO = ?"), {formulario, campo});
}

} // namespace CamposRequeridos

// Counts the empty required fields and paints every required one it checks, so the user sees which
// ones to fill.
int ContaCamposRequeridos(QWidget* form)
{
    // The list is kept under the form's object name, so windows that share a name also share their
    // required fields.
    const QSet<QString> doUsuario = CamposRequeridos::Lista(form->objectName());
    int vazios = 0;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Tag -10 exempts a field even when the user's list names it.
        if (!campoDeDados(w) || Tag(w) == -10) continue;
        // A field is required either by the window (Tag 99) or by the user's list; the list can
        // add to the window's choice but not undo it.
        if (Tag(w) != 99 && (w->objectName().isEmpty() || !doUsuario.contains(w->objectName()))) continue;
        // A disabled field cannot be filled in by the user, so it must not block the save.
        if (!w->isEnabled() || (w->parentWidget() && !w->parentWidget()->isEnabled())) continue;
        if (controleVazio(w)) {
            ++vazios;
            pinta(w, CorRequeridoVazio);
        } else {
            pinta(w, CorRequeridoPreenchido);
        }
    }
    return vazios;
}

// Lets a user who may edit profiles right-click a field to make it required or optional. For
// others, or when the access check throws, the window simply opens without this.
void ConfiguraCampoRequerido(QWidget* form)
{
    if (!dmSYS) return;
    try {
        if (!AcessoLiberado(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil")))
            return;
    } catch (const std::exception&) {
        return;
    }
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // A bound editor the window left unnamed is kept in the list by its field's name.
        if (LigacaoCampo* l = LigacaoCampo::de(w); l && w->objectName().isEmpty()) {
            // Two editors on a field NOME become "campoNOME" and "campoNOME_2". The list stores
            // these names, so changing the order of such editors in the window moves the
            // requirement from one to the other.
            QString nome = QStringLiteral("campo") + l->nomeCampo();
            for (int n = 2; form->findChild<QWidget*>(nome); ++n) nome = QStringLiteral("campo%1_%2").arg(l->nomeCampo()).arg(n);
            w->setObjectName(nome);
        }
        // showEvent calls this at each showing; without the mark a second one would connect the
        // handler again and ask the question twice.
        if (!campoDeDados(w) || w->objectName().isEmpty() || w->property("campoRequeridoLigado").toBool()) continue;
        w->setProperty("campoRequeridoLigado", true);
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QWidget::customContextMenuRequested, w, [form, w] {
            const QString formulario = form->objectName();
            // Read again at each click, so the question and the change start from what is stored
            // now, not from when the window opened.
            const bool requerido = CamposRequeridos::Lista(formulario).contains(w->objectName());
            const QString pergunta = QStringLiteral("O campo \"") + RotuloCampo(w) + QStringLiteral("\"") +
                                     (requerido ? QStringLiteral(" deixará de ser obrigatório nesta janela.")
                                                : QStringLiteral(" passará a ser obrigatório nesta janela.")) +
                                     QStringLiteral("\nConfirma?");
            if (!Dialogos::Confirma(pergunta)) return;
            ExecutaAcao([&] { CamposRequeridos::Define(formulario, w->objectName(), !requerido); });
        });
    }
}

// There is a single handler for all windows, and a later call replaces the earlier one.
void TformPadraoCad::defineTeclasAtalho(TeclaGlobal teclas) { teclasAtalho() = std::move(teclas); }


TformPadraoCad::TformPadraoCad(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPadraoCad"));
    auto* layout = new QVBoxLayout(this);
    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* botoes = new QHBoxLayout(pnlBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    // Builds one button, stores it in the member passed by reference and routes its click to the
    // given method through ExecutaAcao.
    auto cria = [&](QPushButton*& b, const char* nome, const QString& texto, void (TformPadraoCad::*acao)()) {
        b = new QPushButton(texto, pnlBotoes);
        b->setObjectName(QLatin1String(nome));
        // Like the platform's speed buttons, they take no focus: the field being typed in keeps it.
        b->setFocusPolicy(Qt::NoFocus);
        // Keeps Enter from clicking a button when the key reaches QDialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, acao] { ExecutaAcao([this, acao] { (this->*acao)(); }); });
        botoes->addWidget(b);
    };
    cria(btnNovo, "btnNovo", QStringLiteral("Novo"), &TformPadraoCad::btnNovoClick);
    cria(btnAlterar, "btnAlterar", QStringLiteral("Alterar"), &TformPadraoCad::btnAlterarClick);
    cria(btnSalvar, "btnSalvar", QStringLiteral("Salvar"), &TformPadraoCad::btnSalvarClick);
    cria(btnCancelar, "btnCancelar", QStringLiteral("Cancelar"), &TformPadraoCad::btnCancelarClick);
    cria(btnExcluir, "btnExcluir", QStringLiteral("Excluir"), &TformPadraoCad::btnExcluirClick);
    cria(btnPrimeiro, "btnPrimeiro", QStringLiteral("Primeiro"), &TformPadraoCad::btnPrimeiroClick);
    cria(btnAnterior, "btnAnterior", QStringLiteral("Anterior"), &TformPadraoCad::btnAnteriorClick);
    cria(btnProximo, "btnProximo", QStringLiteral("Próximo"), &TformPadraoCad::btnProximoClick);
    cria(btnUltimo, "btnUltimo", QStringLiteral("Último"), &TformPadraoCad::btnUltimoClick);
    // cabeNaTela looks for this stretch: buttons before it may move to another row, while Fechar
    // after it stays.
    botoes->addStretch();
    cria(btnFechar, "btnFechar", QStringLiteral("Fechar"), &TformPadraoCad::btnFecharClick);
    layout->addWidget(pnlBotoes);
    // A second row for the buttons that do not fit the screen's width (see cabeNaTela).
    pnlBotoes2 = new QWidget(this);
    pnlBotoes2->setObjectName(QStringLiteral("pnlBotoes2"));
    auto* linhas = new QVBoxLayout(pnlBotoes2);
    linhas->setContentsMargins(0, 0, 0, 0);
    pnlBotoes2->hide();
    layout->addWidget(pnlBotoes2);
    pnlDados = new QWidget(this);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    new QVBoxLayout(pnlDados);
    layout->addWidget(pnlDados, 1);
    // With no dataset yet this leaves only Fechar enabled.
    AtualizaBotoes();
}

void TformPadraoCad::setDataSetCadastro(DataSet* ds)
{
    // The former dataset must stop driving the buttons once another one takes its place.
    if (m_ds) disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        auto atualiza = [this] { AtualizaBotoes(); };
        connect(ds, &DataSet::estadoMudou, this, atualiza);
        connect(ds, &DataSet::recarregado, this, atualiza);
        connect(ds, &DataSet::rolou, this, atualiza);
    }
    AtualizaBotoes();
}

// An open but empty dataset enables Novo and Fechar; one being edited enables Salvar, Cancelar and
// Fechar. Browsing a record enables everything except Salvar and Cancelar.
void TformPadraoCad::AtualizaBotoes()
{
    const bool ativo = m_ds && m_ds->Active();
    const bool editando = ativo && m_ds->emEdicao();
    const bool temRegistro = ativo && !m_ds->IsEmpty();
    btnNovo->setEnabled(ativo && !editando);
    btnAlterar->setEnabled(temRegistro && !editando);
    btnExcluir->setEnabled(temRegistro && !editando);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    for (QPushButton* b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo}) b->setEnabled(temRegistro && !editando);
    btnFechar->setEnabled(true);
    ColoreCampos(this, editando ? CorEdicao : CorNavegacao);
}

// Forgets the last typing, so that a later save does not go back to a field typed in before the
// record was changed or cancelled.
void TformPadraoCad::resetaMemoriaTeclas()
{
    m_ultimaTecla = m_penultimaTecla = 0;
    m_ultimaImprimivel = false;
    m_campoDigitado = nullptr;
}

void TformPadraoCad::FormShow() { resetaMemoriaTeclas(); }

void TformPadraoCad::btnNovoClick()
{
    resetaMemoriaTeclas();
    if (m_ds) IncluiRegistro(*m_ds);
    focusNextChild();
}

void TformPadraoCad::btnAlterarClick()
{
    resetaMemoriaTeclas();
    if (m_ds) AlteraRegistro(*m_ds);
}

// The order matters: the pending text must reach its field first, because both the required check
// and GravaRegistro work on field values.
void TformPadraoCad::btnSalvarClick()
{
    // (1) A value typed in a field and not confirmed with Enter or Tab: the click confirms it, as
    // leaving the field would; a value the field cannot take refuses the save.
    if (m_ultimaImprimivel && m_campoDigitado) {
        // Null when the typing went to a control that is not bound to a field; the whole step is
        // then passed over.
        LigacaoCampo* l = LigacaoCampo::de(m_campoDigitado);
        if (l && l->pendente()) {
            try {
                // An exception here needs no handling of its own: a refused value stays pending,
                // and the next test reports it.
                l->confirma();
            } catch (const std::exception&) {
            }
        }
        if (l && l->pendente()) {
            QString nome = RotuloCampo(m_campoDigitado);
            Dialogos::MostraAviso(QStringLiteral("Após alteração do campo") + QStringLiteral(" ") + QStringLiteral("\"") + nome +
                                  QStringLiteral("\"") + QStringLiteral(" pressione \"ENTER\" ou \"TAB\"") + QStringLiteral("\n") +
                                  QStringLiteral("para confirmar a digitação!"));
            // Puts the user back on the refused value; Abort() then ends the click before the
            // record is posted.
            m_campoDigitado->setFocus();
            Abort();
        }
    }
    // (2) Required fields left empty.
    if (Tag(btnSalvar) == 0) {
        // Reached only while btnSalvar's Tag is 0; a window that sets another value saves without
        // this count.
        const int vazios = ContaCamposRequeridos(this);
        if (vazios == 1) {
            Dialogos::MostraAviso(QStringLiteral("Existe ") + QString::number(vazios) + QStringLiteral(" campo necessário vazio!") +
                                  QStringLiteral("\n") + QStringLiteral("Preencha o campo destacado para realizar o cadastro!"));
            Abort();
        }
        if (vazios > 1) {
            Dialogos::MostraAviso(QStringLiteral("Existem ") + QString::number(vazios) +
                                  QStringLiteral(" campos necessários vazios!") + QStringLiteral("\n") +
                                  QStringLiteral("Preencha os campos destacados para realizar o cadastro!"));
            Abort();
        }
    }
    if (m_ds) GravaRegistro(*m_ds);
}

void TformPadraoCad::btnCancelarClick()
{
    resetaMemoriaTeclas();
    if (m_ds) CancelaRegistro(*m_ds);
}

void TformPadraoCad::btnExcluirClick()
{
    if (m_ds) ExcluiRegistro(*m_ds);
}

// QDialog answers close() by calling reject(), so the question about an unsaved record is asked
// there.
void TformPadraoCad::btnFecharClick() { close(); }

void TformPadraoCad::btnPrimeiroClick() { if (m_ds) PrimeiroRegistro(*m_ds); }
void TformPadraoCad::btnAnteriorClick() { if (m_ds) RegistroAnterior(*m_ds); }
void TformPadraoCad::btnProximoClick() { if (m_ds) ProximoRegistro(*m_ds); }
void TformPadraoCad::btnUltimoClick() { if (m_ds) UltimoRegistro(*m_ds); }

// A shortcut obeys the same state as the mouse: a disabled or hidden button does nothing.
void TformPadraoCad::clica(QPushButton* b)
{
    if (b->isEnabled() && b->isVisible()) b->click();
}

// Returns true when the key is used up. Both the event filter and keyPressEvent call it, the
// second for keys that reach the window itself.
bool TformPadraoCad::FormKeyDown(QKeyEvent* e)
{
    const int k = e->key();
    const Qt::KeyboardModifiers mod = e->modifiers();
    // Alt must be the only modifier. The key is used up even when clica finds the button disabled.
    if (mod == Qt::AltModifier) {
        switch (k) {
        case Qt::Key_S: clica(btnSalvar); return true;
        case Qt::Key_C: clica(btnCancelar); return true;
        case Qt::Key_X: clica(btnExcluir); return true;
        case Qt::Key_N: clica(btnNovo); return true;
        case Qt::Key_A: clica(btnAlterar); return true;
        default: break;
        }
    }
    if (mod == Qt::ControlModifier && k == Qt::Key_S) {
        ExecutaAcao([] { VerificaAtalhoSair(QChar(19)); });
        return true;
    }
    const bool global = (mod == Qt::NoModifier && (k == Qt::Key_F5 || k == Qt::Key_F6 || k == Qt::Key_F8 ||
                                                   k == Qt::Key_F9 || k == Qt::Key_F11)) ||
                        (mod == Qt::ControlModifier && k == Qt::Key_L);
    if (global && teclasAtalho()) {
        bool usada = false;
        // The shared handler says whether it used the key; if not, the key goes on through the
        // rules below.
        ExecutaAcao([&] { usada = teclasAtalho()(k, mod, focusWidget()); });
        if (usada) return true;
    }
    QWidget* foco = focusWidget();
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && mod == Qt::NoModifier) {
        // Enter moves on, except where it belongs to the control (memos, grids and the cell being
        // typed in a grid, which the grid takes to its next column or posts).
        if (qobject_cast<QPlainTextEdit*>(foco) || qobject_cast<QTextEdit*>(foco)) return false;
        // Climbs through the parents because a cell's editor is a descendant of the grid, not the
        // grid itself.
        for (QWidget* w = foco; w && w != this; w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w)) return false;
        if (LigacaoCampo* l = LigacaoCampo::de(foco)) {
            // If the value is refused the key stops here and the focus stays on the field.
            if (!ExecutaAcao([l] { l->confirma(); })) return true;
        }
        // The value is confirmed, so a save right after this has no typing left to check.
        m_ultimaImprimivel = false;
        focusNextChild();
        return true;
    }
    if (k == Qt::Key_Escape && mod == Qt::NoModifier) {
        if (LigacaoCampo* l = LigacaoCampo::de(foco); l && l->pendente()) return false;   // the editor drops its text
        close();
        return true;
    }
    return false;
}

// Runs at each showing, so widgets added since the last one are covered too. Removing the filter
// first keeps a single one per widget.
void TformPadraoCad::instalaFiltros()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

bool TformPadraoCad::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Key memory: the last two keys and the field a printable key went to.
        m_penultimaTecla = m_ultimaTecla;
        // The memory is updated before FormKeyDown runs, because Enter clears m_ultimaImprimivel
        // there and that must be the last word.
        m_ultimaTecla = k->key();
        const bool imprimivel = !k->text().isEmpty() && k->text()[0].isPrint() &&
                                !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        if (imprimivel) m_campoDigitado = qobject_cast<QWidget*>(alvo);
        // Tab leaves the field, which confirms it. Backspace and Delete change the text as a
        // letter does, while keys such as the arrows leave the flag as it was.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) m_ultimaImprimivel = false;
        else if (imprimivel || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) m_ultimaImprimivel = true;
        if (FormKeyDown(k)) return true;
    }
    return QDialog::eventFilter(alvo, e);
}

void TformPadraoCad::keyPressEvent(QKeyEvent* e)
{
    if (FormKeyDown(e)) return;
    QDialog::keyPressEvent(e);
}

// Every window fits the screen (1366 × 768 and up): buttons a descendant added beyond the
// screen's width go to a second row, and the window is no wider or taller than the screen.
void TformPadraoCad::cabeNaTela()
{
    QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    // On a screen area 1366 pixels wide a row of buttons may take up to 1342.
    const int limite = area.width() - 24;
    // The casts here and for pnlBotoes2 rely on the layout types the constructor installs.
    auto* linha1 = static_cast<QHBoxLayout*>(pnlBotoes->layout());
    QList<QWidget*> movidos;
    while (linha1->sizeHint().width() > limite) {
        // The last button before the stretch (Fechar stays at the right of the first row).
        int estica = -1;
        for (int i = 0; i < linha1->count(); ++i)
            if (linha1->itemAt(i)->spacerItem()) estica = i;
        // Requiring more than one item before the stretch leaves at least one button in the first
        // row.
        QWidget* w = estica > 1 ? linha1->itemAt(estica - 1)->widget() : nullptr;
        // With nothing left to move, the loop has to end even if the row is still too wide.
        if (!w) break;
        linha1->removeWidget(w);
        // Buttons leave from right to left, so putting each at the front keeps their order: D goes
        // first, then C, and the list reads C, D.
        movidos.prepend(w);
    }
    // The moved buttons fill as many further rows as they need, in their order.
    auto* linhas = static_cast<QVBoxLayout*>(pnlBotoes2->layout());
    QHBoxLayout* linha = nullptr;
    int usado = 0;
    for (QWidget* w : movidos) {
        // Hidden buttons move along but take up no width.
        const int largura = w->isHidden() ? 0 : w->sizeHint().width() + 6;
        // With a limit of 1342, two buttons counted as 706 each add up to 1412, so the second
        // opens a new row.
        if (!linha || usado + largura > limite) {
            if (linha) linha->addStretch();
            linha = new QHBoxLayout;
            linhas->addLayout(linha);
            usado = 0;
        }
        linha->addWidget(w);
        usado += largura;
    }
    if (linha) {
        linha->addStretch();
        pnlBotoes2->show();
    }
    // The layouts keep their old sizes until invalidated; activating now makes the test below see
    // the width without the moved buttons.
    pnlBotoes->layout()->invalidate();
    layout()->invalidate();
    layout()->activate();
    // A window 900 high on an area of 768 is cut to 736, leaving 32 pixels of that area free.
    if (width() > area.width() || height() > area.height())
        resize(std::min(width(), area.width()), std::min(height(), area.height() - 32));
}

// The rows are fitted before the window appears. AtualizaBotoes comes last, so that buttons and
// colours match the state FormShow leaves.
void TformPadraoCad::showEvent(QShowEvent* e)
{
    cabeNaTela();
    QDialog::showEvent(e);
    instalaFiltros();
    ConfiguraCampoRequerido(this);
    FormShow();
    AtualizaBotoes();
}

void TformPadraoCad::reject()
{
    // A record being edited is not lost by closing: the user says whether to save it.
    if (m_ds && m_ds->Active() && m_ds->emEdicao()) {
        // The window stays open if the question or the save does not go through, and also if the
        // record is still being edited afterwards.
        if (!ExecutaAcao([this] { ConfirmaGravacao(*m_ds); })) return;
        if (m_ds->emEdicao()) return;
    }
    QDialog::reject();
}
