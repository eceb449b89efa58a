#pragma once
// The quick sale's print box ("Imprimir Nota", "Imprimir Contrato" in a photography studio): the
// delivery place; for a sale left to be invoiced (VE_VENC_AVULSO_VRAP without VE_FATURA_VRAPIDA)
// up to three due dates, checked against today and VE_PRZ_VEN_AVU_VRAP, with the condition and
// the document kind; or, with VE_PEDIR_DADOSVEIC, the walk-in vehicle, stored as its plate is left.
// The box checks its own fields; the window prints and owns the condition's change.

#include <QGroupBox>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VendaRapida;

// True when a date field shows only its mask ("__/__/__"): nothing typed.
bool DataMascaradaVazia(const QString& texto);

class PainelImpressaoRapida : public QGroupBox {
    Q_OBJECT
public:
    // `venda` gives the movement in progress (null between movements).
    PainelImpressaoRapida(QWidget* janela, std::function<VendaRapida*()> venda);
    ~PainelImpressaoRapida() override;

    QLineEdit* dbeLogradouro;
    QWidget* pnVencimentos;
    QLineEdit *dbeVenc1, *dbeVenc2, *dbeVenc3;
    QLabel *lVenc1, *lVenc2, *lVenc3;
    QComboBox *dblcbPlano2, *dblTpDocumento;
    QWidget* pnPlaca;
    QLineEdit *dbeRenavam, *dbePlaca, *dbeCidade;
    QLabel* lEstado;
    QPushButton *btnImprimir, *btnFecharImp;

    // A new movement: fields cleared, the default city shown for the vehicle, the first document kind.
    void Limpa();
    // The due-date fields the box's condition leaves open (instalments less the down payment: one to three).
    void HabilitaVencimentos();
    // True when the date is wrong: before today or beyond VE_PRZ_VEN_AVU_VRAP days (told, focused).
    bool ValidaVencimento(QLineEdit* campo);
    bool vencimentosValidos();
    // The text printed on the note: the delivery place and the due dates typed; empty without dates.
    QString termo() const;
    QString local() const;
    // The fields stop answering (the window is going, and its movement with it).
    void desliga();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void dbePlacaExit();

    std::function<VendaRapida*()> m_venda;
    QString m_placaGravada;   // the walk-in vehicle's plate stored for this movement
};
