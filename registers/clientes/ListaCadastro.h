#pragma once
// One list of the customer register (phones, addresses, references, cards, dependants ...): a grid
// on a dataset of the record with its insert, change and delete buttons, and the protocol they
// share. The buttons work while the register edits the record (the window enables them); I, A and
// E in the grid press them; changing or deleting needs the grid to have the focus; deleting asks
// first. Rows go into the record and are written with it.

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class DBGrid;
class DataSet;
class QLabel;
class QLineEdit;
class QPushButton;

class ListaCadastro : public QObject {
    Q_OBJECT
public:
    // `substantivo` ends the focus message ("uma Referência!") and names the buttons' hints
    // ("Inserir uma Referência!").
    ListaCadastro(DBGrid* grade, DataSet* ds, const QString& substantivo, QPushButton* inclui, QPushButton* altera,
                  QPushButton* exclui, QLabel* rodape = nullptr);

    DBGrid* grade() const { return m_grade; }
    DataSet* dataSet() const { return m_ds; }
    QPushButton *btnInclui, *btnAltera, *btnExclui;

    // The list's lookup of its first column unfolds on insert and change.
    bool escolhe = false;
    // Typed letters become upper case (accents kept), except in these fields.
    bool maiusculas = true;
    // Fields typed without accents and without "," (e-mails).
    QSet<QString> semAcento;
    // In place of the plain insert, change or delete (editor windows, extra checks).
    std::function<void()> aoIncluir, aoAlterar, aoExcluir;
    // A double click on a row changes it (without the focus test).
    bool duploCliqueAltera = false;
    // Insert appends where the cursor is, without moving to the end.
    bool incluiNoLugar = false;
    // Keys refused in the grid ("SC" for the addresses).
    QString teclasRecusadas;
    // Enter on the grid while browsing.
    std::function<void()> aoEnter;
    // F10 on a lookup column opens its register as a picker: the column (lookup field), the main
    // window action of the register, the list's key field and the register's key.
    struct RegistroF10 {
        QString coluna, acao, campo, chave;
    };
    QList<RegistroF10> registrosF10;

    void Inclui();
    void Altera();
    void Exclui();
    // The change or delete test: the grid has the focus; otherwise tells the user and is false.
    bool GradeFocada() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void preparaEditor(QLineEdit* editor);
    DBGrid* m_grade;
    QWidget* m_areaGrade = nullptr;   // the grid's viewport, kept: the filter runs while the grid is being destroyed
    DataSet* m_ds;
    QString m_substantivo;
    QLabel* m_rodape;
};
