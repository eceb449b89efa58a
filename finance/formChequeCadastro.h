#pragma once
// The cheque register ("Cadastro de Cheques a Receber" / "a Pagar"): the cheques of one direction
// by situation and issue period or found by a column, the correction of a cheque's data and its
// settlement, compensation and return. Cheques are created elsewhere; this window writes only the
// cheque row.

#include "finance/CadastroCheques.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

class TformChequeCadastro : public QDialog {
    Q_OBJECT
public:
    explicit TformChequeCadastro(QWidget* owner = nullptr);
    ~TformChequeCadastro() override;

    void SetTipoCheque(const QString& tipo);
    QString GetTipoCheque() const { return m_tipo; }

    QPushButton *btnAlterar, *btnSalvar, *btnCancelar, *btnImprimir, *btnBaixar, *btnCompensar, *btnFechar, *btnFiltrarDados;
    QList<QRadioButton*> rgSituacao;
    QComboBox *cbCampo, *cbCriterio, *cbBanco;
    QLineEdit *eDescricao;
    QTableWidget* dbgCheque;
    QWidget* pnDados;
    QLineEdit *eAgencia, *eNumero, *eCliFor, *eEmissao, *eVencimento, *eEmitente, *eObservacao, *eValor, *eDtBaixa, *eCompensado, *eHistorico;
    QCheckBox* chkDevolvido;
    QLineEdit *eQtde, *eTotal;
    QGroupBox *pnPeriodo, *pnBaixar, *pnCompensar;
    QLineEdit *eDtInicial, *eDtFinal, *eDtBaixaBox, *eHistoricoBox, *eDtCompensacaoBox;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void abre(const ConsultaCheques& c);
    void carregaCheque();
    void mostraCheque();
    void estado(bool editando);
    void situacao(int i);
    void confirmaPeriodo();
    void filtraTexto();
    void alterar();
    void salvar();
    void cancelar();
    void baixar();
    void compensar();
    void confereCliFor();
    void caixa(QGroupBox* b, bool aberta);

    QString m_tipo = QStringLiteral("R");
    bool m_preparada = false;
    bool m_editando = false;
    int m_situacaoPendente = 0;
    QString m_textoCliFor;
    QList<int> m_ids;
    DadosCheque m_cheque;
};
