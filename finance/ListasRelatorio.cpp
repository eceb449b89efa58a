/*
 * Fills a combo box from a two-column query and reads the chosen key back, with an event filter
 * that returns the box to its first row; that row carries key 0, so clearing and choosing nothing
 * give the same answer.
 */
#include "finance/ListasRelatorio.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QSqlQuery>

namespace ListasRelatorio {

namespace {

// The watched list is its parent, so Qt deletes the filter together with the list.
class Limpa : public QObject {
public:
    Limpa(QComboBox* lista, bool esc) : QObject(lista), m_esc(esc) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Backspace && k != Qt::Key_Delete && !(m_esc && k == Qt::Key_Escape)) return false;
        static_cast<QComboBox*>(alvo)->setCurrentIndex(0);
        return true;
    }

private:
    bool m_esc;
};

} // namespace

QComboBox* Lista(QWidget* dono, const char* nome, const QString& sql)
{
    auto* c = Nomeado(new QComboBox(dono), nome);
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    c->setMinimumWidth(220);
    return c;
}

// A list with no current row yields an invalid variant, which converts to 0.
int Chave(const QComboBox* lista) { return lista->currentData().toInt() > 0 ? lista->currentData().toInt() : 0; }

void LimpaComTeclas(QComboBox* lista, bool esc) { lista->installEventFilter(new Limpa(lista, esc)); }

} // namespace ListasRelatorio
