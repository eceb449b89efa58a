/*
 * Gathers the contract type, category, order and two options into a RelacaoContratos::Filtro and
 * previews the resulting list. Imprimir loads the data, stops with a message if there are no
 * lines, and otherwise lays out the definition and opens the preview. The dialog also filters the
 * key events of its two selection boxes, so that Delete clears them.
 */
#include "verticals/support/formSoftwareRelatorio.h"

#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/JanelasSuporte.h"
#include "verticals/support/RelacaoContratos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The query must return the id first and the text second. Item 0 is blank with id 0, the position
// that eventFilter goes back to.
QComboBox* lista(QWidget* pai, const char* nome, const QString& sql)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    return c;
}

} // namespace

TformSoftwareRelatorio::TformSoftwareRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formSoftwareRelatorio"));
    setWindowTitle(QStringLiteral("Relação Contratos"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbTipoContrato = lista(this, "cbTipoContrato", QStringLiteral("SELECT CODTIPOCONTRATO, NOME FROM SFT_TIPOCONTRATO ORDER BY NOME"));
    cbCategoria = lista(this, "cbCategoria", QStringLiteral("SELECT CODCATEGORIA, NOME FROM CLF_CATEGORIA ORDER BY NOME"));
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Nome"), QStringLiteral("Nome Fantasia"), QStringLiteral("Valor")});
    cbOrdem->setCurrentIndex(1);
    f->addRow(QStringLiteral("Tipo Contrato:"), cbTipoContrato);
    f->addRow(QStringLiteral("Categoria:"), cbCategoria);
    f->addRow(QStringLiteral("Ordem:"), cbOrdem);
    l->addLayout(f);
    chkSoftware = Nomeado(new QCheckBox(QStringLiteral("Sair Software/Versão"), this), "chkSoftware");
    chkTotalizar = Nomeado(new QCheckBox(QStringLiteral("Totalizar"), this), "chkTotalizar");
    chkTotalizar->setChecked(true);
    l->addWidget(chkSoftware);
    l->addWidget(chkTotalizar);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    // Delete empties a filter box.
    cbTipoContrato->installEventFilter(this);
    // Just the two boxes built by lista are watched. cbOrdem has no blank item to return to, and
    // eventFilter casts its target to QComboBox without checking, so a watched object must be one.
    cbCategoria->installEventFilter(this);
    resize(248, 237);
}

// Returning true consumes the Delete key, so the box doesn't handle it as well. Other events take
// the normal path.
bool TformSoftwareRelatorio::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        static_cast<QComboBox*>(alvo)->setCurrentIndex(0);
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

void TformSoftwareRelatorio::Imprimir()
{
    RelacaoContratos::Filtro f;
    f.tipoContrato = cbTipoContrato->currentData().toInt();
    f.categoria = cbCategoria->currentData().toInt();
    // The index is cast straight to the enumeration, so the items of cbOrdem have to follow the
    // order of its values.
    f.ordem = RelacaoContratos::Ordem(cbOrdem->currentIndex());
    f.softwareVersao = chkSoftware->isChecked();
    f.totalizar = chkTotalizar->isChecked();
    const RelacaoContratos::Dados d = RelacaoContratos::Carrega(f);
    if (d.linhas->linhas() == 0) {
        Dialogos::Mensagem(QStringLiteral("Não existem dados para as opções!"));
        return;
    }
    // Takes the same filter as the loading, so layout and data follow the same options.
    const Relatorio::Definicao def = RelacaoContratos::Definicao(d, f);
    Relatorio::Saida::previa(Relatorio::diagrama(def), def.titulo);
}
