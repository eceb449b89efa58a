#pragma once
// Data-aware editors bound to a field of a DataSet (DataSource + DataField of the desktop
// platform). They show the current record's value in Brazilian formats and masks, put the dataset
// into edit when the user types (AutoEdit), and write the typed value into the field when it is
// confirmed (Enter, Tab, leaving the editor) or when the dataset posts. A programmatic change of
// the field updates the editor without being taken for a user edit.

#include "platform/data/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class DataSet;
class Campo;

// Shows a bad value typed into an editor or a grid cell (through the hook the program installs
// with LigacaoCampo::defineAvisoErro; nothing when none is installed).
void AvisaErroEdicao(const QString& mensagem);

// The caption of the label that names the editor (its buddy), without "&" and the closing ":";
// empty when no label names it.
QString RotuloDoEditor(const QWidget* editor);

// The binding shared by every editor; a child object of the editor widget.
class LigacaoCampo : public QObject {
    Q_OBJECT
public:
    LigacaoCampo(QWidget* editor, std::function<void()> mostra, std::function<void()> grava);

    void liga(DataSet* ds, const QString& campo);
    DataSet* dataSet() const { return m_ds; }
    Campo* campo() const;
    const QString& nomeCampo() const { return m_campo; }
    QWidget* editor() const { return qobject_cast<QWidget*>(parent()); }

    // The user typed something not yet written into the field.
    bool pendente() const { return m_pendente; }
    // Called by the editor on a user edit: starts editing the dataset when it is browsing.
    void usuarioEditou();
    // Writes a pending edit into the field (bad text throws ErroDados, naming the field by the
    // editor's label, and stays pending).
    void confirma();
    void mostra();
    bool podeEditar() const;

    bool AutoEdit = true;

    // The binding found on an editor widget, or nullptr.
    static LigacaoCampo* de(const QWidget* editor);
    // How a bad value confirmed by leaving an editor is shown (the program installs its error
    // box; by default the value is just kept pending).
    static void defineAvisoErro(std::function<void(const QString&)> aviso);

private:
    QPointer<DataSet> m_ds;
    QString m_campo;
    std::function<void()> m_mostra;
    std::function<void()> m_grava;
    bool m_pendente = false;
    bool m_mostrando = false;
    QList<QMetaObject::Connection> m_conexoes;
};

// Text, number and date edit (TDBEdit): masks from the field's EditMask, dates dd/mm/yyyy,
// decimal comma for numbers.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void setCampo(DataSet* ds, const QString& campo);
    LigacaoCampo* ligacao() const { return m_ligacao; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void ajustaAoCampo();
    LigacaoCampo* m_ligacao;
};

// Multi-line text (TDBMemo); written when it loses the focus or the dataset posts.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setCampo(DataSet* ds, const QString& campo);
    LigacaoCampo* ligacao() const { return m_ligacao; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    LigacaoCampo* m_ligacao;
};

// Fixed list (TDBComboBox): `itens` shown; `valores` stored (same as the items when empty).
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void setCampo(DataSet* ds, const QString& campo);
    void setItens(const QStringList& itens, const QStringList& valores = {});
    LigacaoCampo* ligacao() const { return m_ligacao; }

private:
    QStringList m_valores;
    LigacaoCampo* m_ligacao;
};

// Check box (TDBCheckBox) storing ValueChecked / ValueUnchecked ("S" / "N" by default).
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& texto = QString(), QWidget* parent = nullptr);
    void setCampo(DataSet* ds, const QString& campo);
    QString ValueChecked = QStringLiteral("S");
    QString ValueUnchecked = QStringLiteral("N");
    LigacaoCampo* ligacao() const { return m_ligacao; }

private:
    LigacaoCampo* m_ligacao;
};

// Lookup list (TDBLookupComboBox): lists ListField of the rows of `lista` and stores its KeyField
// into the bound field.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void setCampo(DataSet* ds, const QString& campo);
    void setLista(DataSet* lista, const QString& keyField, const QString& listField);
    LigacaoCampo* ligacao() const { return m_ligacao; }

private:
    void recarrega();
    QPointer<DataSet> m_lista;
    QString m_chave, m_exibe;
    LigacaoCampo* m_ligacao;
    bool m_recarregando = false;
};
