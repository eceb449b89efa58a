/*
 * Lets the user pick a folder and import its price table into the product register, showing
 * progress as it goes. The folder field holds the path as the user sees it, and Caminhos::mapeia
 * translates it at the moment of use. The import itself is done by ImportacaoFarma::Importa, which
 * reports through a callback that fills the log. Success is written in the label at the bottom,
 * while a runtime error becomes a warning dialog.
 */
#include "stock/relatorios/formEstoqueImportar.h"

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/ImportacaoFarma.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TformEstoqueImportar::TformEstoqueImportar(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueImportar"));
    setWindowTitle(QStringLiteral("Importar Tabela"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edtPasta = Nomeado(new QLineEdit(QStringLiteral("c:\\ABCFarma"), this), "edtPasta");
    btnFat = Nomeado(new QPushButton(QStringLiteral("..."), this), "btnFat");
    auto* pasta = new QHBoxLayout;
    pasta->addWidget(edtPasta, 1);
    pasta->addWidget(btnFat);
    f->addRow(QStringLiteral("Pasta ABCFarma"), pasta);
    speConverter = Nomeado(new QSpinBox(this), "speConverter");
    // A new spin box holds 0, so that is what Importa receives when the user leaves the field
    // alone.
    speConverter->setRange(0, 9999999);
    f->addRow(QStringLiteral("Converter primeiras:"), speConverter);
    v->addLayout(f);
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("Converter"), this), "BitBtn1");
    v->addWidget(BitBtn1, 0, Qt::AlignLeft);
    mmLog = Nomeado(new QPlainTextEdit(this), "mmLog");
    mmLog->setReadOnly(true);
    v->addWidget(mmLog, 1);
    pnMsg = Nomeado(new QLabel(this), "pnMsg");
    v->addWidget(pnMsg);
    for (QPushButton* b : {btnFat, BitBtn1}) b->setAutoDefault(false);
    connect(btnFat, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFatClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn1Click(); }); });
    resize(600, 450);
}

// The user points at a DBF file, but just its folder is kept: choosing D:\Dados\X.DBF puts
// D:/Dados in the field. Cancelling returns an empty name and leaves the field as it was.
void TformEstoqueImportar::btnFatClick()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Importar Tabela"), Caminhos::mapeia(QStringLiteral("c:\\ABCFarma")),
                                                         QStringLiteral("Arquivo DBF (*.DBF *.dbf)"));
    if (!arquivo.isEmpty()) edtPasta->setText(QFileInfo(arquivo).absolutePath());
}

void TformEstoqueImportar::BitBtn1Click()
{
    // Cleared before the attempt, so a failed run cannot leave the success text of an earlier one
    // on screen.
    pnMsg->clear();
    mmLog->clear();
    const QString pasta = edtPasta->text().trimmed();
    try {
        ImportacaoFarma::Importa(Caminhos::mapeia(pasta), speConverter->value(), [this](const QString& l) {
            mmLog->appendPlainText(l);
            // The import runs in the interface thread, so pending events are handled here to let
            // the log repaint. User input stays queued meanwhile, otherwise a second click on the
            // button could start another import inside this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::runtime_error& e) {
        // The folder as the user typed it, not where the program keeps it.
        QString texto = QString::fromUtf8(e.what());
        // The match depends on the exact start of the message thrown by the import, so both texts
        // must change together. With D:\Dados typed, the user reads D:\Dados\tabela.dbf rather
        // than the mapped path.
        if (texto.startsWith(QStringLiteral("Arquivo não encontrado!")))
            texto = QStringLiteral("Arquivo não encontrado!\n\n") + pasta + QStringLiteral("\\tabela.dbf");
        Dialogos::Mensagem(texto, QString(), Dialogos::Icone::Aviso);
        return;
    }
    pnMsg->setText(QStringLiteral("Importação efetuada com sucesso!"));
}

namespace {

// Runs during static initialization, whose order between source files is not defined, so Registra
// must not depend on other globals being ready.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Importar Tabela")}, QStringLiteral("Estoque"),
                             QStringLiteral("Importar Tabela"), [] { AbreFormModal<TformEstoqueImportar>(formPrincipal); }, {}, {},
                             QStringLiteral("ImportarTabela1")});
    return true;
}();

} // namespace
