#pragma once
// "Consulta de Cheque Vinculado": the cheque with which one instalment was paid or received. Its
// written data can be corrected; while the instalment is open it can be deleted, its cash
// movement reversed. The accounts browser opens it through AbreChequeConta.

#include "finance/BaixaContas.h"
#include "finance/CadastroCheques.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TformChequeInclui : public QDialog {
    Q_OBJECT
public:
    explicit TformChequeInclui(QWidget* owner = nullptr);
    ~TformChequeInclui() override;

    void SetTipoConta(const QString& tipo) { m_tipo = tipo; }
    void SetIdConta(const QString& id) { m_idConta = id; }
    void SetSituacaoConta(const TSituacaoConta& s) { m_situacao = s; }
    QString GetTipoConta() const { return m_tipo; }
    QString GetIdConta() const { return m_idConta; }
    TSituacaoConta GetSituacaoConta() const { return m_situacao; }

    QComboBox* cbBanco;
    QLineEdit *eAgencia, *eNumero, *eEmitente, *eValor, *eCaixa, *eObservacao, *eEmissao, *eVencimento, *eHistorico, *eDtBaixa;
    QLabel *lHistorico, *lDtBaixa;
    QPushButton *btnSalvar, *btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void CarregaChequeConta();
    void altera();
    void exclui();
    void salva();

    QString m_tipo, m_idConta;
    TSituacaoConta m_situacao;
    DadosCheque m_cheque;
    bool m_preparada = false;
};

// Opens the cheque of an instalment, as the accounts browser's cheque button does.
void AbreChequeConta(QWidget* dono, const QString& tipo, int idConta, const TSituacaoConta& situacao);
