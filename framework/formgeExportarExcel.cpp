#include "framework/formgeExportarExcel.h"

#include "framework/geImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Formato.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>


namespace {
const QString kArquivoTexto = QStringLiteral("C:\\EXCEL.TXT");
const QString kArquivoPlanilha = QStringLiteral("C:\\EXCEL.XLSX");
const QString kMarca = QStringLiteral("x");
} // namespace

TformgeExportarExcel::TformgeExportarExcel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formgeExportarExcel"));
    setWindowTitle(QStringLiteral("Exportar Excel"));
    grdCampos = new QTableWidget(0, 2, this);
    grdCampos->setObjectName(QStringLiteral("grdCampos"));
    grdCampos->setHorizontalHeaderLabels({QString(), QStringLiteral("Campo")});
    grdCampos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grdCampos->horizontalHeader()->setStretchLastSection(true);
    grdCampos->verticalHeader()->hide();
    grdCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCampos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCampos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCampos->setContextMenuPolicy(Qt::CustomContextMenu);
    grdCampos->installEventFilter(this);

    pmCampos = new QMenu(this);
    pmCampos->addAction(QStringLiteral("&Marcar Tudo"), this, &TformgeExportarExcel::MarcarTudo1Click);
    pmCampos->addAction(QStringLiteral("&Desmarcar Tudo"), this, &TformgeExportarExcel::DesmarcarTudo1Click);
    connect(grdCampos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmCampos->popup(grdCampos->viewport()->mapToGlobal(p)); });
    connect(grdCampos, &QTableWidget::cellClicked, this, [this](int linha, int) { alternaMarca(linha); });

    lblProgresso = new QLabel(this);
    btnExportar = new QPushButton(QStringLiteral("&Exportar"), this);
    btnPlanilha = new QPushButton(QStringLiteral("Exportar &Planilha"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    for (QPushButton* b : {btnExportar, btnPlanilha, btnFechar}) b->setAutoDefault(false);
    connect(btnExportar, &QPushButton::clicked, this, &TformgeExportarExcel::btnExportarClick);
    connect(btnPlanilha, &QPushButton::clicked, this, &TformgeExportarExcel::btnPlanilhaClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblProgresso, 1);
    botoes->addWidget(btnExportar);
    botoes->addWidget(btnPlanilha);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdCampos);
    layout->addLayout(botoes);
    resize(360, 420);
}

// The fields are listed when the window is shown, from what the caller set.
void TformgeExportarExcel::showEvent(QShowEvent* evento)
{
    if (!evento->spontaneous()) FormShow();
    QDialog::showEvent(evento);
}

void TformgeExportarExcel::FormShow()
{
    grdCampos->setRowCount(0);
    if (!Dados) return;
    const int ultimo = qMin(UltimoCampo, Dados->FieldCount() - 1);
    grdCampos->setRowCount(ultimo + 1);
    for (int i = 0; i <= ultimo; ++i) {
        grdCampos->setItem(i, 0, new QTableWidgetItem(kMarca));
        grdCampos->setItem(i, 1, new QTableWidgetItem(Dados->Fields(i).DisplayLabel()));
    }
    if (ultimo >= 0) grdCampos->setCurrentCell(0, 1);
}

bool TformgeExportarExcel::marcado(int linha) const
{
    const QTableWidgetItem* item = grdCampos->item(linha, 0);
    return item && item->text() == kMarca;
}

void TformgeExportarExcel::alternaMarca(int linha)
{
    if (QTableWidgetItem* item = grdCampos->item(linha, 0)) item->setText(marcado(linha) ? QString() : kMarca);
}

void TformgeExportarExcel::MarcarTudo1Click()
{
    for (int i = 0; i < grdCampos->rowCount(); ++i) grdCampos->item(i, 0)->setText(kMarca);
}

void TformgeExportarExcel::DesmarcarTudo1Click()
{
    for (int i = 0; i < grdCampos->rowCount(); ++i) grdCampos->item(i, 0)->setText(QString());
}

bool TformgeExportarExcel::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == grdCampos && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Space) && grdCampos->currentRow() >= 0) {
            alternaMarca(grdCampos->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

std::vector<int> TformgeExportarExcel::camposMarcados() const
{
    std::vector<int> campos;
    for (int i = 0; i < grdCampos->rowCount(); ++i)
        if (marcado(i)) campos.push_back(i);
    return campos;
}

std::vector<int> TformgeExportarExcel::linhasExportadas() const
{
    std::vector<int> linhas;
    if (!Dados || !Dados->Active()) return linhas;
    const bool sugestao = geImpressao::somenteSugestaoDeCompra();
    const Campo* campoSugestao = sugestao ? Dados->FindField(QStringLiteral("SUGESTAO")) : nullptr;
    for (int l = 0; l < Dados->RecordCount(); ++l) {
        if (campoSugestao && !(Formato::comoCurrency(Dados->valorNaLinha(l, campoSugestao->Index())) > Currency())) continue;
        linhas.push_back(l);
    }
    return linhas;
}

void TformgeExportarExcel::progresso(int linha)
{
    if (CampoProgresso < 0 || !Dados || CampoProgresso >= Dados->FieldCount()) return;
    const Campo& c = Dados->Fields(CampoProgresso);
    lblProgresso->setText(c.formata(Dados->valorNaLinha(linha, CampoProgresso)));
    if (linha % 200 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TformgeExportarExcel::percorreExportacao(const std::function<void(const QString&)>& linha)
{
    if (!Dados) return;
    const std::vector<int> campos = camposMarcados();
    QString cabecalho;
    for (int c : campos) cabecalho += Dados->Fields(c).DisplayLabel() + QLatin1Char(';');
    linha(cabecalho);
    for (int l : linhasExportadas()) {
        progresso(l);
        QString texto;
        for (int c : campos) texto += Dados->Fields(c).formata(Dados->valorNaLinha(l, c)) + QLatin1Char(';');
        linha(texto);
    }
    lblProgresso->clear();
}

QStringList TformgeExportarExcel::linhasExportacao()
{
    QStringList saida;
    percorreExportacao([&saida](const QString& l) { saida << l; });
    return saida;
}

void TformgeExportarExcel::btnExportarClick()
{
    try {
        DocumentoTexto arquivo(kArquivoTexto);
        percorreExportacao([&arquivo](const QString& l) { arquivo.linha(l); });
        arquivo.fecha();
    } catch (const std::exception& e) {
        lblProgresso->clear();
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Arquivo \"C:\\EXCEL.TXT\" gerado com sucesso!"));
}

void TformgeExportarExcel::btnPlanilhaClick()
{
    if (!Dados) return;
    const std::vector<int> campos = camposMarcados();
    QStringList cabecalho;
    for (int c : campos) cabecalho << Dados->Fields(c).DisplayLabel();
    // Each row goes to the sheet as it is read from the list: no copy of the list is kept.
    const std::vector<int> linhas = linhasExportadas();
    size_t proxima = 0;
    try {
        Relatorio::exportaXlsx(Caminhos::mapeia(kArquivoPlanilha), cabecalho, [&](QVariantList& valores) {
            if (proxima >= linhas.size()) return false;
            const int l = linhas[proxima++];
            progresso(l);
            valores.clear();
            for (int c : campos) valores << Dados->valorNaLinha(l, c);
            return true;
        });
    } catch (const std::exception& e) {
        lblProgresso->clear();
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    lblProgresso->clear();
    Dialogos::Mensagem(QStringLiteral("Arquivo \"C:\\EXCEL.XLSX\" gerado com sucesso!"));
}
