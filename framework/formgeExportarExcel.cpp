/*
 * Lets the user mark fields of a dataset and writes the marked columns of its rows to a text file
 * or a workbook. FormShow fills the grid so that a row's number is also the field's index, and the
 * marks in column 0 are the only record of the choice. Both exports take the marked indexes first,
 * then pull rows one at a time from the function abreLeitura returns, calling progresso as they
 * go. The text export goes through percorreExportacao, while the workbook export hands raw values
 * to the sheet writer. Exceptions raised while rows are read or written end in the two button
 * handlers, which show the message and clear the progress label.
 */
#include "framework/formgeExportarExcel.h"

#include "framework/geImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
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
// This text in column 0 is itself the state that marcado reads back, so whatever sets a mark must
// write exactly this value.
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
    // The key presses of the grid pass through eventFilter before the table handles them.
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
    // Push buttons in a QDialog are auto-default, so Enter could press one; here Enter is meant to
    // toggle a mark.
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
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Running FormShow then would rebuild the grid and lose the user's marks.
    if (!evento->spontaneous()) FormShow();
    QDialog::showEvent(evento);
}

void TformgeExportarExcel::FormShow()
{
    grdCampos->setRowCount(0);
    if (!Dados) return;
    // Keeps the last index within the dataset: with UltimoCampo 7 and 5 fields, min(7, 4) gives 4
    // and so five rows. The default of -1 gives no rows.
    const int ultimo = qMin(UltimoCampo, Dados->FieldCount() - 1);
    grdCampos->setRowCount(ultimo + 1);
    for (int i = 0; i <= ultimo; ++i) {
        grdCampos->setItem(i, 0, new QTableWidgetItem(kMarca));
        grdCampos->setItem(i, 1, new QTableWidgetItem(Dados->Fields(i).DisplayLabel()));
    }
    // Gives the grid a current row, which eventFilter needs before Enter or Space can toggle
    // anything.
    if (ultimo >= 0) grdCampos->setCurrentCell(0, 1);
}

bool TformgeExportarExcel::marcado(int linha) const
{
    const QTableWidgetItem* item = grdCampos->item(linha, 0);
    // A row outside the grid has no item and counts as unmarked.
    return item && item->text() == kMarca;
}

void TformgeExportarExcel::alternaMarca(int linha)
{
    if (QTableWidgetItem* item = grdCampos->item(linha, 0)) item->setText(marcado(linha) ? QString() : kMarca);
}

void TformgeExportarExcel::MarcarTudo1Click()
{
    // The items are used without a null test because FormShow creates one in column 0 of each row
    // it adds.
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
            // Returning true ends the key's journey here, so neither the table nor the dialog acts
            // on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Gives the indexes in ascending order, so exported columns follow field order whatever order they
// were marked in.
std::vector<int> TformgeExportarExcel::camposMarcados() const
{
    std::vector<int> campos;
    for (int i = 0; i < grdCampos->rowCount(); ++i)
        if (marcado(i)) campos.push_back(i);
    return campos;
}

// Returns a function that fills the next row and answers false at the end. Each call to this
// method starts a new reading, so one export does not continue where another stopped. The returned
// function uses this dialog and its dataset, so both must outlive it.
TformgeExportarExcel::Proxima TformgeExportarExcel::abreLeitura()
{
    if (!Dados) return [](QVariantList&) { return false; };
    // Tested before Active() because, with a reading set, the dataset needs to hold just the
    // fields and not rows.
    if (Leitura) {
        // The caller's values are stored as the fields would keep them, so both sources give the
        // same texts and cells.
        return [this, proxima = Leitura()](QVariantList& valores) {
            if (!proxima(valores)) return false;
            // Both bounds are needed: a reading may give fewer values than there are fields, or
            // more.
            for (int c = 0; c < valores.size() && c < Dados->FieldCount(); ++c) valores[c] = Dados->Fields(c).converte(valores[c]);
            return true;
        };
    }
    if (!Dados->Active()) return [](QVariantList&) { return false; };
    const Campo* sugestao = geImpressao::somenteSugestaoDeCompra() ? Dados->FindField(QStringLiteral("SUGESTAO")) : nullptr;
    // Without a SUGESTAO field the index is -1, which switches the row test off and lets all rows
    // through.
    const int indiceSugestao = sugestao ? sugestao->Index() : -1;
    // The captured l is the position kept between calls. With SUGESTAO values 5, 0 and 3 under the
    // filter, the first call gives row 0, the second skips row 1 and gives row 2, and the third
    // answers false.
    return [this, indiceSugestao, l = 0](QVariantList& valores) mutable {
        for (; l < Dados->RecordCount(); ++l) {
            if (indiceSugestao >= 0 && !(Formato::comoCurrency(Dados->valorNaLinha(l, indiceSugestao)) > Currency())) continue;
            valores.clear();
            for (int c = 0; c < Dados->FieldCount(); ++c) valores << Dados->valorNaLinha(l, c);
            // The return leaves the loop before its own increment, so the position moves on here;
            // otherwise the same row would come back for ever.
            ++l;
            return true;
        }
        return false;
    };
}

void TformgeExportarExcel::progresso(const QVariantList& valores, qint64 linha)
{
    // The label is painted only when events are let through: it is set just before.
    if (linha % 200 != 0) return;
    // Reached on rows 0, 200, 400 and so on. The field index is checked against both the row and
    // the dataset, and a CampoProgresso of -1 leaves the label alone.
    if (CampoProgresso >= 0 && CampoProgresso < valores.size() && CampoProgresso < Dados->FieldCount())
        lblProgresso->setText(Dados->Fields(CampoProgresso).formata(valores[CampoProgresso]));
    // Repaints the window but holds back clicks and keys, so the user cannot start a second export
    // or close the window in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TformgeExportarExcel::percorreExportacao(const std::function<void(const QString&)>& linha)
{
    if (!Dados) return;
    const std::vector<int> campos = camposMarcados();
    QString cabecalho;
    for (int c : campos) cabecalho += Dados->Fields(c).DisplayLabel() + QLatin1Char(';');
    linha(cabecalho);
    const Proxima proxima = abreLeitura();
    QVariantList valores;
    QString texto;
    for (qint64 n = 0; proxima(valores); ++n) {
        progresso(valores, n);
        texto.resize(0);
        for (int c : campos) {
            // A row shorter than the field list still gets its separator, so columns stay aligned.
            // With fields 0 and 2 marked, the texts "10", "x" and "7" give "10;7;", and a row
            // holding just "10" gives "10;;".
            if (c < valores.size()) texto += Dados->Fields(c).formata(valores[c]);
            texto += QLatin1Char(';');
        }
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
        // Written as the rows are read, through a temporary file that takes the name only when
        // whole: a failed export leaves the previous file.
        ArquivoAtomico arquivo(Caminhos::mapeia(kArquivoTexto));
        arquivo.abre();
        // Collects whole lines until they reach 64 * 1024 characters, so the file is encoded and
        // written in large blocks and not line by line.
        QString pendente;
        const auto grava = [&] {
            arquivo.escreve(Codificacao::paraWindows1252(pendente));
            pendente.resize(0);
        };
        percorreExportacao([&](const QString& l) {
            pendente += l;
            pendente += QLatin1String("\r\n");
            if (pendente.size() >= 64 * 1024) grava();
        });
        // Writes the remainder that did not reach the block size. It must come before confirma, or
        // the end of the list would be missing from the file.
        grava();
        arquivo.confirma();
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
    // Each row goes to the sheet as it is read: no copy of the list is kept.
    QVariantList lidos;
    qint64 n = 0;
    try {
        // Opened inside the try because the caller's Leitura runs here and its exceptions should
        // reach the user as a message.
        const Proxima proxima = abreLeitura();
        Relatorio::exportaXlsx(Caminhos::mapeia(kArquivoPlanilha), cabecalho, [&](QVariantList& valores) {
            if (!proxima(lidos)) return false;
            progresso(lidos, n++);
            valores.clear();
            // lidos holds the full row and valores receives the marked fields. value(c) gives an
            // empty QVariant when the row is too short, so later cells keep their column.
            for (int c : campos) valores << lidos.value(c);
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
