/*
 * Ties Qt input widgets to one field of a dataset through a child binding that holds two
 * callbacks, one drawing the field's value and one writing the widget's content back. Dataset
 * signals lead to the drawing callback; user signals lead to usuarioEditou(), which marks the edit
 * pending and puts a browsing dataset into edit. The write comes later through confirma(), called
 * by the widget or by the dataset through the confirmer registered in liga(). The pending flag
 * keeps dataset signals from redrawing over typed content, and m_mostrando keeps a redraw from
 * counting as typing.
 */
#include "platform/data/Editores.h"

#include "platform/data/DataSet.h"
#include "platform/data/Formatos.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

std::function<void(const QString&)>& avisoErro()
{
    // Built on first use and shared by the whole program; the reference returned lets
    // defineAvisoErro replace the handler and AvisaErroEdicao call it.
    static std::function<void(const QString&)> a;
    return a;
}

} // namespace

void AvisaErroEdicao(const QString& mensagem)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (avisoErro()) avisoErro()(mensagem);
}

QString RotuloDoEditor(const QWidget* editor)
{
    if (!editor) return QString();
    // The buddy link is held by the label, not by the editor, so the labels of the whole window
    // are searched. A buddy label whose caption comes out empty is passed over and the search goes
    // on.
    for (const QLabel* l : editor->window()->findChildren<QLabel*>()) {
        if (l->buddy() != editor) continue;
        // "&Valor: " gives "Valor": the spaces go first, otherwise the colon would not be the last
        // character.
        QString t = l->text().remove(QLatin1Char('&')).trimmed();
        if (t.endsWith(QLatin1Char(':'))) t.chop(1);
        if (!t.isEmpty()) return t;
    }
    return QString();
}

// --- binding ------------------------------------------------------------------------------------

LigacaoCampo::LigacaoCampo(QWidget* editor, std::function<void()> mostra, std::function<void()> grava)
    : QObject(editor), m_mostra(std::move(mostra)), m_grava(std::move(grava))
{
    // The key by which de() finds the binding. The editor is the QObject parent, so it owns the
    // binding and deletes it.
    setObjectName(QStringLiteral("ligacaoCampo"));
}

void LigacaoCampo::defineAvisoErro(std::function<void(const QString&)> aviso) { avisoErro() = std::move(aviso); }

LigacaoCampo* LigacaoCampo::de(const QWidget* editor)
{
    // Direct children only, so that asking a container does not return the binding of an editor
    // nested inside it.
    return editor ? editor->findChild<LigacaoCampo*>(QStringLiteral("ligacaoCampo"), Qt::FindDirectChildrenOnly) : nullptr;
}

// Binds, rebinds or, with a null dataset, unbinds. An edit still pending is dropped, not written;
// DBEdit relies on this for Esc by binding again to the same field.
void LigacaoCampo::liga(DataSet* ds, const QString& campo)
{
    // The links to the former dataset go first, or it would keep redrawing this editor and calling
    // its confirmer.
    for (auto& c : m_conexoes) disconnect(c);
    m_conexoes.clear();
    if (m_ds) m_ds->removeConfirmador(this);
    m_ds = ds;
    // Upper case because the campoAlterado handler compares it with FieldName() case-sensitively.
    m_campo = campo.toUpper();
    m_pendente = false;
    if (ds) {
        auto atualiza = [this] { if (!m_pendente) mostra(); };
        m_conexoes << connect(ds, &DataSet::rolou, this, atualiza);
        m_conexoes << connect(ds, &DataSet::recarregado, this, atualiza);
        m_conexoes << connect(ds, &DataSet::estadoMudou, this, [this] {
            // Leaving edit/insert (post or cancel) drops what was typed and shows the record.
            if (m_ds && !m_ds->emEdicao()) m_pendente = false;
            if (!m_pendente) mostra();
        });
        m_conexoes << connect(ds, &DataSet::campoAlterado, this, [this](Campo* c) {
            if (c && c->FieldName() == m_campo && !m_pendente) mostra();
        });
        m_conexoes << connect(ds, &DataSet::linhaAlterada, this, atualiza);
        // Lets the dataset have the pending edit written while the focus is still in the editor.
        // Registered under this, the same key that removeConfirmador receives.
        ds->adicionaConfirmador(this, [this] { confirma(); });
    }
    mostra();
}

// Looked up at each call, so no field pointer is kept across a closing of the dataset; callers
// have to test for nullptr.
Campo* LigacaoCampo::campo() const { return m_ds && m_ds->Active() ? m_ds->FindField(m_campo) : nullptr; }

bool LigacaoCampo::podeEditar() const
{
    Campo* c = campo();
    // No field counts as not editable, and so does a field of a kind other than Dados, even when
    // its ReadOnly is false.
    return c && !c->ReadOnly() && c->FieldKind() == TipoConteudo::Dados;
}

void LigacaoCampo::mostra()
{
    // Some widgets signal a change when their content is set by code; the flag makes
    // usuarioEditou() ignore those signals and stops a redraw from starting another.
    if (m_mostrando) return;
    m_mostrando = true;
    m_mostra();
    m_mostrando = false;
}

void LigacaoCampo::usuarioEditou()
{
    if (m_mostrando || !m_ds || !m_ds->Active()) return;
    // A browsing dataset that may not enter edit refuses the typing: the redraw puts the record's
    // value back.
    if (!m_ds->emEdicao() && (!AutoEdit || !podeEditar())) {
        mostra();
        return;
    }
    // Kept so that a failed Edit() restores the flag as it was.
    const bool antes = m_pendente;
    m_pendente = true;   // set first: starting the edit must not redraw over what was typed
    if (!m_ds->emEdicao()) {
        try {
            m_ds->Edit();
        } catch (const ErroDados& e) {
            m_pendente = antes;
            mostra();
            AvisaErroEdicao(e.mensagem());
        } catch (const std::exception&) {
            // A handler refused the edit (the user was told already): the editor shows the record.
            m_pendente = antes;
            mostra();
        }
    }
}

void LigacaoCampo::confirma()
{
    // Does nothing without a pending edit, so Enter followed by leaving the editor writes once.
    if (!m_pendente || !m_ds || !m_ds->emEdicao()) return;
    try {
        m_grava();
    } catch (const ErroBanco&) {
        // ErroBanco derives from ErroDados, so it is caught first: the database's text goes on
        // unaltered.
        throw;
    } catch (const ErroDados& e) {
        // Stays pending; the message names the field as the window shows it, not by its column.
        const Campo* c = campo();
        const QString rotulo = RotuloDoEditor(editor());
        if (!c || rotulo.isEmpty() || rotulo == c->DisplayLabel()) throw;
        const auto entreAspas = [](const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); };
        // With DisplayLabel VL_TOTAL and caption Valor total, "VL_TOTAL" in the message becomes
        // "Valor total". The quotes are part of the search, so the same word unquoted stays.
        throw ErroDados(QString(e.mensagem()).replace(entreAspas(c->DisplayLabel()), entreAspas(rotulo)));
    }
    // Reached only when the write did not throw. Until here the edit counts as pending, so a
    // campoAlterado raised by the write itself does not redraw this editor.
    m_pendente = false;
}

namespace {

// Confirms on leaving the editor; a bad value is shown and stays for correction.
void confirmaAoSair(LigacaoCampo* l)
{
    // Runs from Qt event handlers and slots, which exceptions should not leave. The one clause
    // also takes ErroBanco, as a derived class.
    try {
        l->confirma();
    } catch (const ErroDados& e) {
        AvisaErroEdicao(e.mensagem());
    }
}

} // namespace

// --- DBEdit -------------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    // The binding's constructor only stores the callbacks, so m_ligacao is already set when they
    // first read it.
    m_ligacao = new LigacaoCampo(
        this,
        [this] {
            // Comes before the text, because setText() fits the text to the mask and length in
            // force.
            ajustaAoCampo();
            Campo* c = m_ligacao->campo();
            if (!c) { setText(QString()); return; }
            QVariant v = c->Value();
            QString t;
            if (c->DataType() == TipoCampo::Texto && !c->EditMask().isEmpty())
                t = Formatos::Mascara::interpreta(c->EditMask()).aplica(v.toString());
            else if (c->DataType() == TipoCampo::Texto || c->DataType() == TipoCampo::Memo)
                t = v.toString();
            else if (c->DataType() == TipoCampo::Moeda || c->DataType() == TipoCampo::Decimal)
                t = c->formata(v);
            else
                t = c->AsString();
            // The same text again is not set: it would repaint the box for nothing.
            if (t == text() && !isModified()) return;
            // setText() also clears the modified flag, which is why typed text equal to the
            // field's is set again.
            setText(t);
            setCursorPosition(0);
        },
        [this] {
            Campo* c = m_ligacao->campo();
            // When interpreta() throws, SetValue() is not reached: the field keeps its value and
            // confirma() leaves the edit pending.
            if (c) c->SetValue(c->interpreta(text()));
        });
    // Unlike textChanged, textEdited is not emitted by setText().
    connect(this, &QLineEdit::textEdited, m_ligacao, &LigacaoCampo::usuarioEditou);
}

void DBEdit::ajustaAoCampo()
{
    Campo* c = m_ligacao->campo();
    if (!c) return;
    QString mascara;
    if (c->DataType() == TipoCampo::Data) mascara = QStringLiteral("99/99/9999;_");
    else if (c->DataType() == TipoCampo::Texto && !c->EditMask().isEmpty())
        mascara = Formatos::Mascara::interpreta(c->EditMask()).mascaraQt();
    // Each set only when it changes: the box repaints at every one (the length sets the text again).
    if (inputMask() != mascara) setInputMask(mascara);
    bool numero = c->DataType() == TipoCampo::Moeda || c->DataType() == TipoCampo::Decimal || c->DataType() == TipoCampo::Inteiro;
    const Qt::Alignment alinhamento = numero ? Qt::AlignRight : Qt::AlignLeft;
    if (alignment() != alinhamento) setAlignment(alinhamento);
    // Only without a mask, which sets the length by itself; a size of zero leaves the limit alone.
    if (c->DataType() == TipoCampo::Texto && c->Size() > 0 && mascara.isEmpty() && maxLength() != c->Size()) setMaxLength(c->Size());
    // Equal values mean a mismatch: read-only true with podeEditar() true is a locked box over an
    // editable field.
    if (isReadOnly() == m_ligacao->podeEditar()) setReadOnly(!m_ligacao->podeEditar());
}

void DBEdit::setCampo(DataSet* ds, const QString& campo) { m_ligacao->liga(ds, campo); }

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    // With nothing pending, Esc takes the usual path through QLineEdit.
    if (e->key() == Qt::Key_Escape && m_ligacao->pendente()) {
        // Esc drops what was typed in this editor.
        m_ligacao->liga(m_ligacao->dataSet(), m_ligacao->nomeCampo());
        // The event stays accepted, so the same Esc does not go on to close a dialog.
        return;
    }
    QLineEdit::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) confirmaAoSair(m_ligacao);
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    confirmaAoSair(m_ligacao);
}

// --- DBMemo -------------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    m_ligacao = new LigacaoCampo(
        this,
        [this] {
            Campo* c = m_ligacao->campo();
            setPlainText(c ? c->Value().toString() : QString());
            setReadOnly(!m_ligacao->podeEditar());
        },
        [this] {
            // Empty text is written as NULL, not as an empty string.
            if (Campo* c = m_ligacao->campo()) c->SetValue(toPlainText().isEmpty() ? QVariant() : QVariant(toPlainText()));
        });
    // textChanged also follows changes made by code, so only those made with the focus here count
    // as typing.
    connect(this, &QPlainTextEdit::textChanged, m_ligacao, [this] { if (hasFocus()) m_ligacao->usuarioEditou(); });
}

void DBMemo::setCampo(DataSet* ds, const QString& campo) { m_ligacao->liga(ds, campo); }

void DBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    confirmaAoSair(m_ligacao);
}

// --- DBComboBox ---------------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent)
{
    m_ligacao = new LigacaoCampo(
        this,
        [this] {
            Campo* c = m_ligacao->campo();
            QString v = c ? c->Value().toString() : QString();
            // Without m_valores the shown text is the stored value; otherwise the position in
            // m_valores is the item's index. A value not found gives -1, no selection.
            int i = int(m_valores.isEmpty() ? findText(v) : m_valores.indexOf(v));
            setCurrentIndex(i);
        },
        [this] {
            Campo* c = m_ligacao->campo();
            if (!c) return;
            int i = currentIndex();
            QString v = i < 0 ? QString() : (m_valores.isEmpty() ? itemText(i) : m_valores.value(i));
            // No selection, or an empty stored value, writes NULL.
            c->SetValue(v.isEmpty() ? QVariant() : QVariant(v));
        });
    // activated comes from the user's choice, not from setCurrentIndex(). A choice is complete at
    // once, so it is confirmed without waiting for the focus to leave.
    connect(this, &QComboBox::activated, m_ligacao, [this] {
        m_ligacao->usuarioEditou();
        confirmaAoSair(m_ligacao);
    });
}

void DBComboBox::setCampo(DataSet* ds, const QString& campo) { m_ligacao->liga(ds, campo); }

// Each entry of valores must stand at the position of its item, since they are matched by index.
void DBComboBox::setItens(const QStringList& itens, const QStringList& valores)
{
    clear();
    addItems(itens);
    m_valores = valores;
    // Clearing the items lost the selection; the field's value finds it again in the new list.
    m_ligacao->mostra();
}

// --- DBCheckBox ---------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString& texto, QWidget* parent) : QCheckBox(texto, parent)
{
    m_ligacao = new LigacaoCampo(
        this,
        [this] {
            Campo* c = m_ligacao->campo();
            QString v = c ? c->Value().toString() : QString();
            // Anything else, NULL included, shows as unchecked.
            setChecked(c && (v == ValueChecked || (c->DataType() == TipoCampo::Booleano && c->AsBoolean())));
        },
        [this] {
            Campo* c = m_ligacao->campo();
            if (!c) return;
            if (c->DataType() == TipoCampo::Booleano) c->SetValue(isChecked());
            else c->SetValue(isChecked() ? ValueChecked : ValueUnchecked);
        });
    // clicked is not emitted by setChecked(), so a redraw does not come back as an edit.
    connect(this, &QCheckBox::clicked, m_ligacao, [this] {
        m_ligacao->usuarioEditou();
        confirmaAoSair(m_ligacao);
    });
}

void DBCheckBox::setCampo(DataSet* ds, const QString& campo) { m_ligacao->liga(ds, campo); }

// --- DBLookupComboBox ---------------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    m_ligacao = new LigacaoCampo(
        this,
        [this] {
            Campo* c = m_ligacao->campo();
            // Keys are compared as text, the form in which recarrega() stores them. A key missing
            // from the list shows no selection and leaves the field untouched.
            const int i = c && !c->IsNull() ? findData(c->Value().toString()) : -1;
            if (i != currentIndex()) setCurrentIndex(i);   // the same item again only repaints the box
        },
        [this] {
            Campo* c = m_ligacao->campo();
            if (!c) return;
            QVariant chave = currentIndex() < 0 ? QVariant() : currentData();
            c->SetValue(chave);
        });
    connect(this, &QComboBox::activated, m_ligacao, [this] {
        m_ligacao->usuarioEditou();
        confirmaAoSair(m_ligacao);
    });
}

void DBLookupComboBox::setCampo(DataSet* ds, const QString& campo) { m_ligacao->liga(ds, campo); }

void DBLookupComboBox::setLista(DataSet* lista, const QString& keyField, const QString& listField)
{
    // Without this the former list would still rebuild the items at its reloads.
    if (m_lista) disconnect(m_lista, nullptr, this, nullptr);
    m_lista = lista;
    m_chave = keyField;
    m_exibe = listField;
    if (lista) connect(lista, &DataSet::recarregado, this, &DBLookupComboBox::recarrega);
    recarrega();
}

void DBLookupComboBox::recarrega()
{
    if (m_recarregando) return;
    m_recarregando = true;
    clear();
    if (m_lista && m_lista->Active()) {
        int k = m_lista->FieldByName(m_chave).Index();
        int e = m_lista->FieldByName(m_exibe).Index();
        // Rows are read by number, with no scrolling of the list dataset.
        for (int i = 0; i < m_lista->RecordCount(); ++i)
            addItem(m_lista->Fields(e).formata(m_lista->valorNaLinha(i, e)), m_lista->valorNaLinha(i, k).toString());
    }
    m_recarregando = false;
    // The rebuilt items have lost the selection, so the bound field's key is looked up again.
    m_ligacao->mostra();
}
