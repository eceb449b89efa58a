#pragma once
// "Exportar Excel": the column-choice export. The caller sets the dataset, the index of the last
// field offered and the index of the field shown while writing, then shows the window modally.
// Fields 0 to that index are listed by display label, all marked "x" (Enter, Space or a click
// toggles a mark; "&Marcar Tudo" and "&Desmarcar Tudo" in the pop-up menu). "&Exportar" writes
// C:\EXCEL.TXT: the marked labels, then one line per row with the marked fields' texts, each
// followed by ";". "Exportar &Planilha" writes the same columns as a workbook, C:\EXCEL.XLSX.
// In purchase-suggestion mode (geImpressao::SomenteSugestaoDeCompra) only rows whose SUGESTAO is
// above 0 are written.
// A list too long to hold gives a reading instead of rows (Leitura): the dataset then holds only
// the fields (labels and formats), and each export reads the rows as it writes them.
#include <QDialog>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

class DataSet;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

class TformgeExportarExcel : public QDialog {
    Q_OBJECT
public:
    explicit TformgeExportarExcel(QWidget* parent = nullptr);

    DataSet* Dados = nullptr;
    int UltimoCampo = -1;       // index of the last field offered
    int CampoProgresso = -1;    // index of the field shown while writing

    // Fills the next row's values, one per field of Dados in field order (at least up to the last
    // offered and the progress field); false after the last row.
    using Proxima = std::function<bool(QVariantList&)>;
    // When set, each export calls it for a new reading of the rows instead of taking Dados's rows.
    std::function<Proxima()> Leitura;

    QTableWidget* grdCampos = nullptr;
    QLabel* lblProgresso = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnPlanilha = nullptr;
    QPushButton* btnFechar = nullptr;
    QMenu* pmCampos = nullptr;

    void FormShow();
    void btnExportarClick();
    void btnPlanilhaClick();
    void MarcarTudo1Click();
    void DesmarcarTudo1Click();
    void alternaMarca(int linha);
    bool marcado(int linha) const;

    // The lines of C:\EXCEL.TXT for the marked fields (no line ends).
    QStringList linhasExportacao();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    std::vector<int> camposMarcados() const;
    // A reading of the rows to export: the caller's, or the list's rows (in purchase-suggestion
    // mode only those whose SUGESTAO is above 0), values as the list keeps them.
    Proxima abreLeitura();
    void progresso(const QVariantList& valores, qint64 linha);
    // Hands each line of C:\EXCEL.TXT to `linha` as it is made (the heading first).
    void percorreExportacao(const std::function<void(const QString&)>& linha);
};
