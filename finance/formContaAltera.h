#pragma once
// "Alteração de Contas": the descriptive data of one instalment chosen in the accounts browser,
// under the locks of its state and of the parameters; the payment data of a settled one shown
// without change; the checker's mark and a separate notary-cost instalment. Saving writes the
// change, its audit and the rescaled split together, or nothing (finance/ManutencaoContas).

#include "finance/ManutencaoContas.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TformContaAltera : public QDialog {
    Q_OBJECT
public:
    // What the browser hands over: the instalment, its kind, whether the user may only look
    // (no "Alterar conta" right), the employee the change is audited under, and the cheque of the
    // browser's row (0 none).
    struct Abertura {
        int idConta = 0;
        QString tipo = QStringLiteral("R");
        bool somenteLeitura = false;
        int funcionarioAuditoria = 0;
        int idCheque = 0;
    };
    TformContaAltera(QWidget* owner, const Abertura& abertura);

    bool Gravou = false;

    QWidget* pnNumero;
    QLineEdit *dbeDuplicata, *dbeDocOriginal;
    QWidget* pnGeral;
    QLabel* lCliente;
    QLineEdit* eCli;
    QPushButton *btnCliente, *btnFornecedor;
    QLabel* lValor;
    QLineEdit *dbeValor, *dbeDtEmissao, *dbeDtVencimento, *dbeDtLancamento, *dbeHistorico, *dbeNossoNumero;
    QComboBox *dblkcbLocalCobranca, *dblkcbMoeda, *dblkcbTpDocumento, *dblkcbClassificacao, *dblkcbFluxoCaixa;
    QPushButton *sbLocalCobranca, *sbMoeda, *sbTpDocumento, *sbClassificacao, *sbFC;
    QCheckBox* chkTipoContabil;
    QLineEdit *dbeConferente, *dbeDtConferencia;
    QGroupBox* pnPagamento;
    QLineEdit *dbeMulta, *dbeJuros, *dbeDesconto, *dbeLiquido, *dbeDtPagamento, *dbeValorPago, *dbeCaixa, *eLocalizacao, *eUsuario;
    QPushButton *BtnOk, *BtnCancelar, *btnTC, *BitBtn1;
    QGroupBox* pnTC;   // "Despesas Cartorais"
    QLineEdit* eValorTC;
    QPushButton *btnOKTC, *btnCancelaTC;

    void BtnOkClick();
    void BitBtn1Click();
    void btnTCClick();
    void btnOKTCClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void preparaJanela();
    void mostraDados();
    DadosConta leTela() const;
    void saiCliente();
    void abreRegistro(QComboBox* caixa);
    void carregaLista(QComboBox* caixa, const QString& sql, int codigo);

    Abertura m_abertura;
    DadosConta m_antes;        // as read, for the check that nobody changed it and for the audit
    QString m_textoCliente;    // the name when the box was entered ("#" after a name not found)
    int m_idCliFor = 0;
    bool m_preparada = false;
};
