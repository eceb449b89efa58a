/*
 * Builds the controls the printing windows share and sends a dataset to the generic text report.
 * The name list and the buttons are made for the window given, and the print action is moved into
 * its button.
 */
#include "registers/pessoal/JanelaRelatorio.h"

#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"

#include "framework/dmSYS.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSqlQuery>

namespace JanelaRelatorio {

QComboBox* ListaNomes(QWidget* dono, const char* nome, const QString& sql)
{
    auto* c = Nomeado(new QComboBox(dono), nome);
    // The blank item carries key 0, the value that the staff report filters take as "any".
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString(), q.value(0).toInt());
    return c;
}

Botoes AdicionaImprimirFechar(QDialog* janela, QBoxLayout* layout, std::function<void()> imprimir)
{
    auto* b = new QHBoxLayout;
    Botoes botoes{CriaBotao(janela, "btnImprimir", QStringLiteral("&Imprimir"), std::move(imprimir)),
                  CriaBotao(janela, "btnFechar", QStringLiteral("&Fechar"), [janela] { janela->reject(); })};
    b->addStretch();
    b->addWidget(botoes.imprimir);
    b->addWidget(botoes.fechar);
    layout->addLayout(b);
    return botoes;
}

void ImprimeColunas(const QString& titulo, DataSet& ds, const std::vector<ColunaTexto>& colunas)
{
    // The order travels in Tag: three columns get 1, 2 and 3, and the dataset's own Tag ends as
    // the count, 3. Fields not listed keep the Tag they had.
    int tag = 0;
    for (const ColunaTexto& c : colunas) {
        Campo& campo = ds.FieldByName(QLatin1String(c.campo));
        campo.Tag = ++tag;
        campo.setDisplayLabel(QString::fromUtf8(c.rotulo));
        campo.setDisplayWidth(c.largura);
    }
    ds.Tag = tag;
    AbreImpressao(titulo, QString(), ds);
}

} // namespace JanelaRelatorio
