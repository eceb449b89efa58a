#pragma once
// "Etiqueta de Mercadoria": the shared label batch, products added to it, and the print run
// (sheets, dot-matrix labels or a label printer, as the "EM" settings say).
#include <QDialog>

class DBGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TformEtiquetaMercadoria : public QDialog {
    Q_OBJECT
public:
    explicit TformEtiquetaMercadoria(QWidget* parent = nullptr);
    ~TformEtiquetaMercadoria() override;

    DBGrid* dbgEtiq = nullptr;
    QLineEdit *edtCodigo = nullptr, *dbCodigo = nullptr;
    QComboBox *DblDes = nullptr, *dblGrade = nullptr, *cbModelo = nullptr;
    QSpinBox *dbeQte = nullptr, *speLin = nullptr, *speCol = nullptr, *speEsp = nullptr;
    QPushButton *BtnIncluir = nullptr, *BtnImprimir = nullptr, *BtnExcluir = nullptr, *BtnEsvaziar = nullptr,
                *btnConfig = nullptr, *BtnFechar = nullptr, *sbLimpaFiltro = nullptr;
    QLabel* lblCodigo = nullptr;

    void BtnIncluirClick();
    void BtnImprimirClick();
    void BtnExcluirClick();
    void BtnEsvaziarClick();
    void btnConfigClick();
    void dbCodigoEnter();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormShow();
    void recarregaLote();
    void escolheMercadoria(int id);
    void carregaGrades(int id);
    void limpaEntrada();
    int idEscolhido() const;
    QString m_tituloPadrao;
};
