#pragma once
// "Lançamentos/Saldos por Grade": a product's balances by colour and size, and the entry of new
// balances colour by colour into 18 size slots (the sizes of the product's grade type).

#include <QDialog>

class DataSet;
class DBGrid;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The sizes of a grade type's division ("36/38/40"), at most 18; empty entries are skipped.
QStringList TamanhosDaDivisao(const QString& divisao);
// The grade name of a colour abbreviation and a size ("AZ-P"; the size alone without abbreviation).
QString NomeGradeCorTamanho(const QString& siglaCor, const QString& tamanho);

class TformEstoqueGrade : public QDialog {
    Q_OBJECT
public:
    static constexpr int Slots = 18;
    explicit TformEstoqueGrade(QWidget* parent = nullptr);

    QLabel* lblQ[Slots] = {};
    QDoubleSpinBox* edtQ[Slots] = {};
    QComboBox* dblCor = nullptr;             // item data: CODCOR
    DBGrid* dbgCores = nullptr;
    QGroupBox* gbGradePorCor = nullptr;
    QLabel* lblTotalCor = nullptr;
    QLabel* lblEstoqueTotal = nullptr;
    QPushButton *btnNovo = nullptr, *btnAlterar = nullptr, *btnSalvar = nullptr, *btnCancelar = nullptr, *btnFechar = nullptr;
    DataSet* cdsAgrupado = nullptr;          // the colours of the product's grade rows

    void FormShow();
    // The sizes shown, slot by slot.
    const QStringList& Tamanhos() const { return m_tamanhos; }
    void MostraCor(int codCor);
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void AtualizaTotalCor();
    bool Entrando() const { return m_entrando; }
    int CodCor() const { return m_codCor; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void abreEntrada(bool novo);
    void fechaEntrada();
    void abreCores();
    void carregaCores();
    int idMercadoria() const;
    QStringList m_tamanhos;
    bool m_mostrado = false;
    bool m_entrando = false;
    bool m_novo = false;
    int m_codCor = 0;
    int m_codCorAnt = 0;
};
