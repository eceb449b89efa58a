#pragma once
// The freight window ("Lançamento de Frete"): one freight with its header, legs, carried invoices,
// value components and the taxes withheld from the owner, rebuilt on every save, with what is left
// to pay the owner; closing it into accounts ("Ence&rrar"), re-opening it ("Ati&var") and printing
// its contract or the owner's payment receipt ("Im&primir").

#include "verticals/freight/DadosFrete.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TformTraFrete : public QDialog {
    Q_OBJECT
public:
    // `codigos`: the consultation's list, walked by the navigation buttons; `codFrete` 0 starts a
    // new freight.
    TformTraFrete(QWidget* owner, const QList<int>& codigos, int codFrete);

    // The freight shown when the window closed (the consultation selects it).
    int CodFreteFinal() const { return m_frete.codFrete; }

    QLineEdit* edtNumero;
    QLineEdit* edtData;
    QComboBox* cbProprietario;
    QComboBox* cbCavalo;
    QComboBox* cbCarreta;
    QComboBox* cbMotorista;
    QComboBox* cbRemetente;
    QComboBox* cbDestinatario;
    QLabel* lblCTRC;
    QLineEdit* edtCTRC;
    QLineEdit* edtNumeroNF;
    QLineEdit* edtNumDT;
    QLineEdit* edtSenha;
    QLineEdit* edtValorTotal;
    QLineEdit* edtPedagio;
    QLineEdit* edtDescarga;
    QCheckBox* chkTemAdm;
    QLineEdit* edtTxAdm;
    QLineEdit* edtValorTxAdm;
    QCheckBox* chkTemIss;
    QLineEdit* edtPercSeguro;
    QLineEdit* edtValorSeguro;
    QPlainTextEdit* edtObservacao;
    QTableWidget* dbgTrechos;
    QTableWidget* dbgNotas;
    QTableWidget* dbgPagar;
    QTableWidget* dbgReceber;
    QPushButton* btnCentroCusto;
    QPushButton* btnEnviaLote;
    QPushButton* btnVerLote;
    QTableWidget* dbgImpostos;
    QLabel* lblDescontos;
    QLabel* lblSaldo;
    QLabel* lblStatus;
    QPushButton* btnInsereTrecho;
    QPushButton* btnAlteraTrecho;
    QPushButton* btnExcluiTrecho;
    QPushButton* btnInsereNF;
    QPushButton* btnAlteraNF;
    QPushButton* btnExcluiNF;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnExcluir;
    QPushButton* btnPrimeiro;
    QPushButton* btnAnterior;
    QPushButton* btnProximo;
    QPushButton* btnUltimo;
    QPushButton* btnEncerrar;
    QPushButton* btnAtivar;
    QPushButton* btnParcelas;
    QPushButton* btnImprimir;
    QPushButton* btnCTe;
    QPushButton* btnFechar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void novo();
    void alterar();
    void salvar();
    void cancelar();
    void excluir();
    void encerrar();
    void ativar();
    void parcelas();
    void imprimir();
    void cte();
    void vaiPara(int posicao);
    void carrega(int codFrete);
    void mostra();
    void coleta();
    void carregaVeiculos();
    void mostraTotais();
    void habilitaBotoes();
    void saiTaxa(QLineEdit* taxa, QLineEdit* valor);
    void saiValorTaxa(QLineEdit* taxa, QLineEdit* valor);
    // The rights check of a Tag 1 button; the employee it identified (0: refused).
    bool direito(QPushButton* b);

    QList<int> m_codigos;
    int m_inicial = 0;
    bool m_mostrada = false;
    bool m_editando = false;
    Frete::Frete m_frete;
};
