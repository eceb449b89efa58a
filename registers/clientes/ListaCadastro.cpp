/*
 * Runs the insert, change and delete of a grid over a dataset, whether asked for by button, by key
 * or by double click. Button clicks arrive through signals, while the grid's keys, the birth of
 * its cell editors and the mouse over the buttons arrive through one event filter. Inclui, Altera
 * and Exclui then work on the dataset directly, or hand over to the callback the owner has set.
 * The dataset's state decides what a key means: a letter is a shortcut while browsing and text
 * while a row is edited.
 */
#include "registers/clientes/ListaCadastro.h"

#include "framework/Grade.h"
#include "framework/Registros.h"
#include "framework/geFuncoes.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The grid is the parent, so the list lives as long as it does. Any of the three buttons and the
// footer label may be null.
ListaCadastro::ListaCadastro(DBGrid* grade, DataSet* ds, const QString& substantivo, QPushButton* inclui, QPushButton* altera,
                             QPushButton* exclui, QLabel* rodape)
    : QObject(grade), btnInclui(inclui), btnAltera(altera), btnExclui(exclui), m_grade(grade), m_ds(ds), m_substantivo(substantivo),
      m_rodape(rodape)
{
    if (m_grade->dataSet() != ds) m_grade->setDataSet(ds);
    m_grade->setEnterAvanca(true);
    const struct {
        QPushButton* b;
        const char* verbo;
        const char* tecla;
    } botoes[] = {{inclui, "Inserir ", "I"}, {altera, "Alterar ", "A"}, {exclui, "Excluir ", "E"}};
    for (const auto& b : botoes) {
        if (!b.b) continue;
        b.b->setFocusPolicy(Qt::NoFocus);   // the grid keeps the focus the change and delete need
        // With "uma Referência!" the first hint reads: Inserir uma Referência! - Atalho: "I".
        SetHint(b.b, QLatin1String(b.verbo) + substantivo + QStringLiteral(" - Atalho: \"") + QLatin1String(b.tecla) + QLatin1Char('"'));
        b.b->installEventFilter(this);
    }
    if (inclui) connect(inclui, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Inclui(); }); });
    if (altera) connect(altera, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Altera(); }); });
    if (exclui) connect(exclui, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Exclui(); }); });
    connect(m_grade, &QAbstractItemView::doubleClicked, this, [this] {
        // The enabled button stands for the permission to change. The cast to void gives both
        // branches of the conditional the same type.
        if (duploCliqueAltera && btnAltera && btnAltera->isEnabled() && !m_ds->emEdicao())
            ExecutaAcao([this] { aoAlterar ? aoAlterar() : (void)(m_ds->Edit(), m_grade->setFocus()); });
    });
    connect(m_ds, &DataSet::estadoMudou, this, [this] { AjustaOpcoesGrid(m_grade); });
    m_grade->installEventFilter(this);
    m_areaGrade = m_grade->viewport();
    m_areaGrade->installEventFilter(this);
    AjustaOpcoesGrid(m_grade);
}

bool ListaCadastro::GradeFocada() const
{
    // While a cell is edited the focus belongs to the editor inside the grid, so descendants count
    // too.
    if (m_grade->hasFocus() || m_grade->isAncestorOf(QApplication::focusWidget())) return true;
    Dialogos::Mensagem(QStringLiteral("É necessário selecionar ") + m_substantivo);
    return false;
}

void ListaCadastro::Inclui()
{
    // The callback replaces all the steps below, including opening the dataset and posting a row
    // still in edit.
    if (aoIncluir) {
        aoIncluir();
        // The row just added is the grid's current one, ready for "A" or "E".
        m_grade->setFocus();
        return;
    }
    if (!m_ds->Active()) m_ds->Open();
    if (m_ds->emEdicao()) m_ds->Post();
    if (incluiNoLugar) {
        m_ds->Append();
    } else {
        m_ds->Last();
        m_ds->Append();
    }
    m_grade->setFocus();
    m_grade->editaColuna();
    if (escolhe) AbrePickListGrid(m_grade);
}

void ListaCadastro::Altera()
{
    if (!GradeFocada()) return;
    // Tested before aoAlterar, so that callback can count on an open dataset with a row when it
    // comes through here.
    if (!m_ds->Active() || m_ds->IsEmpty()) return;
    if (aoAlterar) {
        aoAlterar();
        return;
    }
    if (!m_ds->emEdicao()) m_ds->Edit();
    m_grade->setFocus();
    if (escolhe) AbrePickListGrid(m_grade);
}

void ListaCadastro::Exclui()
{
    if (!GradeFocada()) return;
    if (!m_ds->Active() || m_ds->IsEmpty()) return;
    // Called before any edit in progress is cancelled, so the callback may find the dataset still
    // in edit.
    if (aoExcluir) {
        aoExcluir();
        return;
    }
    if (m_ds->emEdicao()) m_ds->Cancel();
    ExcluiRegistro(*m_ds);
}

void ListaCadastro::preparaEditor(QLineEdit* editor)
{
    // The rule is chosen once, from the column that is current when the editor appears. Fields in
    // semAcento are tested first and so escape the upper case.
    const QString campo = m_grade->campoDaColuna(m_grade->currentIndex().column());
    if (semAcento.contains(campo)) {
        // textEdited is emitted for the user's typing and not for setText, so correcting the text
        // here does not call this again. With the editor as context, the connection ends with it.
        connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& t) {
            QString limpo = RetiraAcento(t);
            limpo.remove(QLatin1Char(','));
            if (limpo != t) {
                // The cursor steps back by as many characters as were removed: "ana," with the
                // cursor at 4 becomes "ana" with it at 3.
                const int pos = editor->cursorPosition() - int(t.size() - limpo.size());
                editor->setText(limpo);
                editor->setCursorPosition(std::max(0, pos));
            }
        });
    } else if (maiusculas) {
        connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& t) {
            const QString m = MaiusculaTexto(t);
            if (m != t) {
                // setText moves the cursor to the end, so its place is kept: "CaSA" with the
                // cursor at 2 becomes "CASA", still at 2.
                const int pos = editor->cursorPosition();
                editor->setText(m);
                editor->setCursorPosition(pos);
            }
        });
    }
}

bool ListaCadastro::eventFilter(QObject* alvo, QEvent* e)
{
    // Cell editors are children of the viewport. ChildPolished is awaited because at ChildAdded
    // the child may not be fully constructed, and the cast to QLineEdit would fail. The property
    // keeps an editor from being connected twice.
    if (alvo == m_areaGrade && e->type() == QEvent::ChildPolished) {
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(e)->child())) {
            if (!editor->property("listaCadastro").toBool()) {
                editor->setProperty("listaCadastro", true);
                preparaEditor(editor);
            }
        }
        return false;
    }
    if (alvo == m_grade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control) return true;
        if (k->key() == Qt::Key_Delete && !m_grade->editandoCelula()) return true;
        // The empty test is essential: any string contains the empty one, so without it arrows and
        // other keys that carry no text would be swallowed.
        if (!k->text().isEmpty() && teclasRecusadas.contains(k->text().toUpper()) && !m_grade->editandoCelula()) return true;
        if (k->key() == Qt::Key_F10) {
            const QString coluna = m_grade->campoDaColuna(m_grade->currentIndex().column());
            for (const RegistroF10& r : registrosF10)
                if (r.coluna == coluna && m_ds->emEdicao()) {
                    ExecutaAcao([&] { CadastrosAuxiliares::Escolhe(r.acao, *m_ds, r.campo, r.chave); });
                    return true;
                }
            return false;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !m_ds->emEdicao() && aoEnter) {
            ExecutaAcao([this] { aoEnter(); });
            return true;
        }
        // Modifiers are excluded so that combinations such as Ctrl+A do not press a button.
        if (!m_ds->emEdicao() && k->modifiers() == Qt::NoModifier && AtalhoBotoesGrade(k->key(), btnInclui, btnAltera, btnExclui))
            return true;
        return false;
    }
    if (m_rodape && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
        // The grid's own enter and leave events also get here; the cast lets the buttons alone
        // change the footer.
        auto* b = qobject_cast<QPushButton*>(alvo);
        if (b) m_rodape->setText(e->type() == QEvent::Enter ? Hint(b) : QString());
    }
    return QObject::eventFilter(alvo, e);
}
