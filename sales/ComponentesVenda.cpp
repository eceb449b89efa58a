/*
 * Builds the named buttons and boxes of the sale pages, climbs from a widget to its note window,
 * and sets titles and formats on dataset fields before the grid takes them as columns.
 */
#include "sales/ComponentesVenda.h"

#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "sales/formVendaCadastro.h"

#include <QLineEdit>
#include <QPushButton>

QPushButton* BotaoVenda(QWidget* dono, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    // In a dialog, Qt would otherwise let Enter press the button.
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

QPushButton* BotaoNota(QWidget* dono, const char* nome, const QString& texto, const QString& dica)
{
    QPushButton* b = BotaoVenda(dono, nome, texto, dica);
    // Without focus, a click also leaves the cursor in the box being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* CaixaVenda(QWidget* dono, const char* nome, int largura)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    if (largura > 0) e->setFixedWidth(largura);
    return e;
}

TformVendaCadastro* JanelaVendaDe(QWidget* w)
{
    // Starts at `w` itself, so the note window passed in finds itself.
    for (QObject* o = w; o; o = o->parent())
        if (auto* j = qobject_cast<TformVendaCadastro*>(o)) return j;
    return nullptr;
}

void DefineColunasGrade(DBGrid* grade, DataSet* ds, std::initializer_list<ColunaGrade> colunas)
{
    QStringList campos;
    for (const ColunaGrade& c : colunas) {
        Campo& f = ds->FieldByName(QLatin1String(c.campo));
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        // An empty format keeps the field's own; the pointer must not be null.
        if (*c.formato) f.setDisplayFormat(QLatin1String(c.formato));
        campos << QLatin1String(c.campo);
    }
    grade->modelo()->defineColunas(campos);
}
