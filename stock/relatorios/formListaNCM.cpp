/*
 * Shows a dialog that loads a spreadsheet into a grid and runs the NCM conversion on the grid's
 * first column. The grid is the only link between the two buttons: one fills it, and the other
 * reads the codes back from it without reopening the file. Progress lines go to the memo and the
 * outcome to the label at the foot. The menu entry is registered during static initialization.
 */
#include "stock/relatorios/formListaNCM.h"

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/ImportacaoNCM.h"
#include "stock/relatorios/LeitorPlanilha.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TformListaNCM::TformListaNCM(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formListaNCM"));
    setWindowTitle(QStringLiteral("Lista NCM"));
    auto* v = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    btnFat = Nomeado(new QPushButton(QStringLiteral("Abrir planilha..."), this), "btnFat");
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("Converter"), this), "BitBtn1");
    topo->addWidget(btnFat);
    topo->addWidget(BitBtn1);
    topo->addStretch();
    v->addLayout(topo);
    auto* corpo = new QHBoxLayout;
    auto* caixaGrade = new QGroupBox(QStringLiteral(" NCM Arquivo XLS "), this);
    auto* lg = new QVBoxLayout(caixaGrade);
    StringGrid1 = Nomeado(new QTableWidget(caixaGrade), "StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lg->addWidget(StringGrid1);
    auto* caixaLog = new QGroupBox(QStringLiteral(" Processamento "), this);
    auto* ll = new QVBoxLayout(caixaLog);
    Memo1 = Nomeado(new QPlainTextEdit(caixaLog), "Memo1");
    Memo1->setReadOnly(true);
    ll->addWidget(Memo1);
    corpo->addWidget(caixaGrade, 1);
    corpo->addWidget(caixaLog, 1);
    v->addLayout(corpo, 1);
    pnMsg = Nomeado(new QLabel(this), "pnMsg");
    pnMsg->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    v->addWidget(pnMsg);
    // A push button in a QDialog is auto-default unless told otherwise, so Enter could start a
    // conversion.
    for (QPushButton* b : {btnFat, BitBtn1}) b->setAutoDefault(false);
    connect(btnFat, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFatClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn1Click(); }); });
    resize(800, 500);
}

void TformListaNCM::btnFatClick()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), Caminhos::mapeia(QStringLiteral("C:\\Temp")));
    if (!arquivo.isEmpty()) LePlanilhaNCM(arquivo);
}

// The file is read before the grid is cleared, so an exception while reading leaves the previous
// rows in place.
bool TformListaNCM::LePlanilhaNCM(const QString& caminho)
{
    const std::vector<QStringList> linhas = LeitorPlanilha::PrimeiraPlanilha(caminho);
    // The first row fixes the width. With three cells there, a row of one cell gets two empty
    // ones, because value(c) returns an empty string past the end.
    const int colunas = linhas.empty() ? 0 : int(linhas.front().size());
    StringGrid1->clear();
    StringGrid1->setRowCount(int(linhas.size()));
    StringGrid1->setColumnCount(colunas);
    for (int r = 0; r < int(linhas.size()); ++r)
        for (int c = 0; c < colunas; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem(linhas[size_t(r)].value(c)));
    return true;
}

void TformListaNCM::BitBtn1Click()
{
    std::vector<QStringList> linhas;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        // A missing cell becomes an empty string, so each grid row still hands one entry to the
        // conversion.
        const QTableWidgetItem* i = StringGrid1->columnCount() > 0 ? StringGrid1->item(r, 0) : nullptr;
        linhas.push_back({i ? i->text() : QString()});
    }
    if (linhas.empty()) {
        Dialogos::Mensagem(QStringLiteral("Abra primeiro a planilha com os códigos NCM."));
        return;
    }
    pnMsg->setText(QStringLiteral("Aguarde, processando..."));
    try {
        ImportacaoNCM::Converte(linhas, [this](const QString& l) { Memo1->appendPlainText(l); });
    } catch (...) {
        // This text promises that nothing was changed, so it holds only while Converte leaves no
        // partial update behind when it throws.
        pnMsg->setText(QStringLiteral("Processo interrompido: nenhuma mercadoria foi alterada."));
        // Rethrown so that the ExecutaAcao wrapper around the click still receives the original
        // exception.
        throw;
    }
    pnMsg->setText(QStringLiteral("Processo finalizado"));
}

namespace {

// The lambda reads formPrincipal when the entry is chosen, not at registration, when the main
// window need not exist yet.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Importar  Tabela NCM - PIS/CONFINS")}, QStringLiteral("Estoque"),
                             QStringLiteral("Importar Tabela NCM - PIS/CONFINS"), [] { AbreFormModal<TformListaNCM>(formPrincipal); }, {}, {},
                             QStringLiteral("ImportarTabelaNCM1")});
    return true;
}();

} // namespace
