/*
 * Builds the filter controls of the report windows and reads the user's choice back. A register
 * list carries each key as item data, which Chave reads and Nome uses to tell a real choice from
 * the blank item. CampoFornecedor watches its edit's focus: the text on entry is kept in
 * m_lembrado, and on leaving, a changed text is turned into m_id, so the id follows the text only
 * after focus has left.
 */
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include "framework/ExecutaSql.h"
#include "framework/ServicosCliFor.h"
#include "platform/ui/Componentes.h"
#include "framework/dmSYS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTimer>

namespace JanelaRelatorioEstoque {

namespace {

// Backspace and Delete clear a list's choice.
class LimpaLista : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
                // Index 0 is the blank item that ListaCadastro puts first; returning true keeps
                // the key from the combo box.
                static_cast<QComboBox*>(alvo)->setCurrentIndex(0);
                return true;
            }
        }
        return false;
    }
};

} // namespace

QComboBox* ListaCadastro(QWidget* dono, const char* nome, const QString& sql)
{
    auto* lista = new QComboBox(dono);
    lista->setObjectName(QLatin1String(nome));
    lista->addItem(QString(), -1);
    // Column 0 is the key and column 1 the name, the reverse of addItem's arguments.
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn, sql);
    while (q.next()) lista->addItem(q.value(1).toString(), q.value(0).toInt());
    lista->installEventFilter(new LimpaLista(lista));
    return lista;
}

QComboBox* Opcoes(QWidget* dono, const char* nome, const QStringList& itens, int atual)
{
    auto* c = new QComboBox(dono);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    c->setCurrentIndex(atual);
    return c;
}

QCheckBox* Marca(QWidget* dono, const char* nome, const QString& texto, bool marcada)
{
    auto* c = new QCheckBox(texto, dono);
    c->setObjectName(QLatin1String(nome));
    c->setChecked(marcada);
    return c;
}

int Chave(const QComboBox* lista)
{
    // Items without data, such as those of Opcoes, give an invalid QVariant and so -1.
    const QVariant v = lista->currentData();
    return v.isValid() ? v.toInt() : -1;
}

QString Nome(const QComboBox* lista) { return Chave(lista) > 0 ? lista->currentText() : QString(); }

CampoFornecedor::CampoFornecedor(QLineEdit* edit, const QString& tipo) : QObject(edit), m_edit(edit), m_tipo(tipo)
{
    edit->installEventFilter(this);
}

QString CampoFornecedor::Nome() const { return m_id > 0 ? m_edit->text().trimmed() : QString(); }

void CampoFornecedor::Limpa()
{
    m_edit->clear();
    m_lembrado.clear();
    m_id = 0;
}

bool CampoFornecedor::eventFilter(QObject* alvo, QEvent* e)
{
    // While the "#" mark stands, entry does not overwrite it, so the next exit sees a difference
    // and searches even if nothing was typed.
    if (alvo == m_edit && e->type() == QEvent::FocusIn && m_lembrado != QLatin1String("#")) m_lembrado = m_edit->text();
    if (alvo == m_edit && e->type() == QEvent::FocusOut) ExecutaAcao([this] { sai(); });
    return false;
}

void CampoFornecedor::sai()
{
    const QString texto = m_edit->text().trimmed();
    if (texto == m_lembrado.trimmed()) return;
    if (texto.isEmpty()) {
        m_id = 0;
        m_lembrado.clear();
        return;
    }
    m_id = ServicosCliFor::Acha(texto, m_tipo);
    if (m_id > 0) {
        QSqlQuery q = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_id});
        // The full name is also remembered, so leaving again without typing costs no search.
        if (q.next()) m_edit->setText(q.value(0).toString().trimmed());
        m_lembrado = m_edit->text();
        return;
    }
    if (m_id < 0) {
        m_lembrado = QStringLiteral("#");
        // Put off to the next turn of the event loop, as focus is still moving during FocusOut.
        QTimer::singleShot(0, m_edit, [e = m_edit] { e->setFocus(); });
    } else {
        // Nothing found: the text stays and is not searched again until it changes.
        m_lembrado = m_edit->text();
    }
}

} // namespace JanelaRelatorioEstoque
