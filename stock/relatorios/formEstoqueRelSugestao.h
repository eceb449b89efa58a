#pragma once
// "Sugestão de Compra": the purchase suggestion by product, printed as a text report, as a page
// report with each product's application, or exported column by column.

#include "stock/relatorios/SugestaoCompra.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
namespace JanelaRelatorioEstoque { class CampoFornecedor; }

class TformEstoqueRelSugestao : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueRelSugestao(QWidget* owner = nullptr);

    QLineEdit* edtFornecedor;
    QComboBox *dblGrupo, *dblSubgrupo, *dblFabricante, *cbOrdem;
    QDateEdit *edtDtInicial, *edtDtFinal;
    QSpinBox* speMeses;
    QCheckBox *chbGrupo, *chbSubgrupo, *chbMovimento, *chbFabricante, *chbSugestaoPositiva, *chbAplicacao;
    QRadioButton *rbMinimo, *rbMedia;
    QListWidget* lbProcessamento;
    QPushButton *btnImprimir, *btnExcel, *btnFechar;

    void btnImprimirClick();
    void btnExcelClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    SugestaoCompra::Filtro filtro() const;
    // Steps shared by both buttons: the rows read and shown, the columns tagged, the mark set.
    std::unique_ptr<DataSet> prepara(const SugestaoCompra::Filtro& f);
    void imprimeComAplicacao(DataSet& ds, const QString& titulo);
    JanelaRelatorioEstoque::CampoFornecedor* m_fornecedor;
};
