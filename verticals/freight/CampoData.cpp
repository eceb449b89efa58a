/*
 * Creates masked date boxes and converts them with the same dd/MM/yyyy format both ways, so an
 * invalid QDate empties the box and an empty box reads back as an invalid QDate.
 */
#include "verticals/freight/CampoData.h"

#include "platform/ui/Componentes.h"

#include <QLineEdit>

namespace Frete {

QLineEdit* NovoCampoData(QWidget* pai, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(110);
    return e;
}

QDate LeData(const QLineEdit* campo) { return QDate::fromString(campo->text(), QStringLiteral("dd/MM/yyyy")); }

void MostraData(QLineEdit* campo, const QDate& data) { campo->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString()); }

} // namespace Frete
