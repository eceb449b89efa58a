#pragma once
// "Acerto de Estoque": corrects one product to the balance the user types, by an adjustment line
// (old balance - new balance) on the product-balance (9999998) or grade-balance (9999999)
// adjustment movement, with the authorising staff member; the balance procedures then derive it.

#include <QDialog>
#include <QMap>
#include <QPair>

class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

class TformEstoqueAcerto : public QDialog {
    Q_OBJECT
public:
    // `idMercadoria`: the product; the authorising staff member is the one the rights check left.
    TformEstoqueAcerto(QWidget* parent, int idMercadoria);

    int Tag = 0;   // 99 when opened from the product search
    QGroupBox* rgTipo = nullptr;
    QRadioButton *rbSaldo = nullptr, *rbSaldoGrade = nullptr;
    QLineEdit* edtSaldoAtual = nullptr;
    QDoubleSpinBox* edtNovoSaldo = nullptr;
    QPlainTextEdit* mmProcessamento = nullptr;
    QPushButton *btnSalvar = nullptr, *btnCancelar = nullptr;

    void TipoClick();
    void btnSalvarClick();

private:
    int m_idMercadoria;
    int m_vendedor;
    double m_saldoAtual = 0;
};

// Before any stock adjustment: refuses while a note window holds the movement datasets and asks
// the right "Acerto de Estoque" of the caller's rights form, which must ask for a password so that
// the adjuster is known. The adjuster's id, or 0 when the adjustment must not go on.
int IdentificaAjustador(const QString& formulario);
// Opens the manual adjustment for a product as the search does (after IdentificaAjustador).
void AbreAcertoEstoque(QWidget* parent, int idMercadoria, const QString& formulario, int tag);
// Writes the grade adjustment lines (old balance - new balance per grade, those not 0) on the
// grade-balance adjustment movement in one transaction, with the adjuster; the grade balances are
// then recomputed. Returns the number of lines written.
int GravaAcertoGrade(int idMercadoria, const QMap<int, QPair<double, double>>& atualENovo, int ajustador);
