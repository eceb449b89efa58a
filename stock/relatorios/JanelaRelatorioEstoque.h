#pragma once
// Pieces the stock report windows share: a register's names to filter by (an empty first item
// meaning any; Backspace or Delete clears the choice) and the supplier typed by name.

#include <QObject>
#include <QString>

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace JanelaRelatorioEstoque {

// The rows of `sql` (key, name) as items whose data is the key, after an empty item of key -1.
QComboBox* ListaCadastro(QWidget* dono, const char* nome, const QString& sql);
// A list of fixed choices with the one at `atual` chosen, and a check box.
QComboBox* Opcoes(QWidget* dono, const char* nome, const QStringList& itens, int atual = 0);
QCheckBox* Marca(QWidget* dono, const char* nome, const QString& texto, bool marcada);

// The key chosen (-1 none) and the name shown ("" when none).
int Chave(const QComboBox* lista);
QString Nome(const QComboBox* lista);

// The supplier edit: leaving it with a changed text searches the suppliers by the beginning of
// the name; one found puts its name in the edit; a cancelled choice keeps the focus there and
// searches again when it is next left. Only a supplier found (id above 0) filters. With `tipo`
// "C" it searches the customers the same way.
class CampoFornecedor : public QObject {
public:
    explicit CampoFornecedor(QLineEdit* edit, const QString& tipo = QStringLiteral("F"));
    int Id() const { return m_id; }
    QString Nome() const;
    void Limpa();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void sai();
    QLineEdit* m_edit;
    QString m_tipo;
    QString m_lembrado;
    int m_id = 0;
};

} // namespace JanelaRelatorioEstoque
