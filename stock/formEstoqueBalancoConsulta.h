#pragma once
// "Consulta de Balanço": past and open counts by date, counter and page with each line's count,
// adjustment and the balance before it; a product's count lines over a period; the count report
// and the products with balance nobody counted. Read only.
//
// "Acertar Estoque" (TformPegarSaldoEST_BALANCO): after a data purge, posts the balances saved in
// EST_BALANCO back as lines of the adjustment movements.

#include <QDialog>
#include <QList>
#include <QString>

#include <utility>

class DataSet;
class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TformEstoqueBalancoConsulta : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueBalancoConsulta(QWidget* parent = nullptr);
    ~TformEstoqueBalancoConsulta() override;

    DataSet *cdsBal = nullptr, *cdsLote = nullptr, *cdsFiltro = nullptr;
    DBGrid *dbgBal = nullptr, *dbgLote = nullptr, *dbgFiltro = nullptr;
    QDateEdit *edtDtIni = nullptr, *edtDtFim = nullptr;
    QCheckBox* chbNao = nullptr;
    QPushButton *sbFiltra = nullptr, *btnImprimir = nullptr, *btnVisualizar = nullptr, *SpeedButton1 = nullptr, *btnSair = nullptr;
    QGroupBox *gbLoc = nullptr, *gbAusentes = nullptr;
    QLineEdit *edtCodigo = nullptr, *edtId = nullptr, *edtDescricao = nullptr;
    QPushButton *btnFiltrar = nullptr, *sbLimpaFiltro = nullptr, *btnFechar = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    QComboBox *dblGrupo = nullptr, *dblFabricante = nullptr;

    void sbFiltraClick();
    void chbNaoClick();
    void dbgBalCellClick();
    void btnImprimirClick();
    void btnVisualizarClick();
    void btnFiltrarClick();
    void sbLimpaFiltroClick();
    void SpeedButton1Click();
    void BitBtn1Click();

private:
    QString sqlLinhas(const QString& condicao, const QString& ordem) const;
    QList<std::pair<QString, QString>> m_colunasLote;   // field, title of the lines grid
};

class QPlainTextEdit;

class TformPegarSaldoEST_BALANCO : public QDialog {
    Q_OBJECT
public:
    explicit TformPegarSaldoEST_BALANCO(QWidget* parent = nullptr);
    ~TformPegarSaldoEST_BALANCO() override;

    DataSet *cdsEST_BALANCO = nullptr, *cdsENS_ITENSMOVIMENTO = nullptr;
    DBGrid *dbgBalanco = nullptr, *dbgItens = nullptr;
    QPushButton *btnExecutar = nullptr, *btnExecutarSaldoFiscal = nullptr, *btnFechar = nullptr;

    void btnExecutarClick();
    void btnExecutarSaldoFiscalClick();

private:
    void executa(bool grade);
};
