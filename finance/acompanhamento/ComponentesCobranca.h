#pragma once
// Pieces the collection follow-up windows share: their buttons, read-only row grids, typed date
// fields and the customer name field looked up on leaving it.

#include <QDate>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ComponentesCobranca {

QPushButton* Botao(QWidget* dono, const char* nome, const QString& texto, const QString& dica = QString());
// Whole rows selected one at a time, nothing edited in place.
QTableWidget* Grade(QWidget* dono, const char* nome, const QStringList& titulos);
// A "dd/mm/yyyy" field; DataDoCampo gives an invalid date for a blank one and refuses a wrong
// one with "Data inválida!".
QLineEdit* CampoData(QWidget* dono, const char* nome);
QDate DataDoCampo(const QLineEdit* campo);
QString TextoData(const QDate& d);
// The question before a lot that still has rows is emptied to be filled again.
QString PerguntaEsvaziarLote();

// A customer typed by name: the look-up runs when the text changed since the last one; the name
// found replaces the text. Nothing found keeps the focus in the field.
class CampoCliente {
public:
    explicit CampoCliente(QLineEdit* campo) : m_campo(campo) {}
    bool acha();
    int id() const { return m_id; }
    void limpa();
    void define(int idCliFor);

private:
    QLineEdit* m_campo;
    int m_id = 0;
    QString m_texto;
};

} // namespace ComponentesCobranca
