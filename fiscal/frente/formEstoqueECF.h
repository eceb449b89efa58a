#pragma once
// "Comunicação ECF": the manual exchange with the site's outside front end (EC_PROG_ECF): the
// customer, product and service registers sent as files, and the front end's coupon and Z
// reduction files imported from the exchange folder. Long runs keep the window responsive and
// list what they handle in the progress memo.

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TformEstoqueECF : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueECF(QWidget* parent = nullptr);

    QPushButton *btnClientes, *btnProdutos, *btnServicos, *btnCupons, *btnReducao, *btnFechar, *btnImprimir;
    QPlainTextEdit *meObs, *meNota, *meErro;
    QLabel* pnRod;
    QGroupBox* gbProdutos;
    QDateEdit* dtpCadastro;
    QPushButton *btnConfirmaProdutos, *btnCancelaProdutos;
    QGroupBox* gbImportacao;
    QDateEdit *dtpDatai, *dtpDataf;
    QLineEdit* edtPasta;
    QPushButton *btnConfirmaImportacao, *btnCancelaImportacao;

    void btnClientesClick();
    void btnProdutosClick();
    void btnConfirmaProdutosClick();
    void btnServicosClick();
    void btnCuponsClick();
    void btnReducaoClick();
    void btnConfirmaImportacaoClick();
    void btnImprimirClick();

private:
    void abreImportacao(const QString& titulo);
    // Progress lines reach the list in packets (at most every tenth of a second), so that a run
    // over 200,000 products does not spend its time painting; descarregaObs shows what is left.
    void obs(const QString& linha);
    void descarregaObs();
    QStringList m_obsPendentes;
    QElapsedTimer m_obsRelogio;
};
