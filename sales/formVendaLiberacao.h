#pragma once
// The credit desk's release window: the day's pending requests of the counter sales, refreshed
// every 100 ms while the list is shown (an empty list closes the window); "&Aceitar" takes the
// request under the cursor over (one desk per request), the details page shows the customer's
// figures and the day's history, and "&Liberar Venda" or "&Bloquear Venda" decide it under the
// password of an employee with the cash right. A request taken and left undecided goes back to
// pending when the window closes.

#include <QDialog>

class DBGrid;
class DataSet;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;

class TformVendaLiberacao : public QDialog {
    Q_OBJECT
public:
    explicit TformVendaLiberacao(QWidget* owner = nullptr);
    ~TformVendaLiberacao() override;

    QStackedWidget* pcPaginas;       // 0 "Aceitar", 1 "Liberar"
    DBGrid* dbgLiberacao;
    QPushButton *btnAceitar, *btnNaoAceitar, *btnAtualizar;
    QLineEdit* eValorLiberar;        // "Liberar Valor"
    QCheckBox *chkDinheiro, *chkCartao, *chkCheque, *chkCrediario;
    QListWidget* lbHistorico;
    QPushButton *btnLiberar, *btnBloquear, *btnContas;
    QLabel* lblMensagem;
    QTimer* Timer;

    // The request this window took (0 none).
    int idTomada() const { return m_tomada; }

    void Atualiza();
    void Aceita();
    void Decide(QChar situacao);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostraDetalhes();
    void fecha();
    DataSet* m_lista;
    QList<QLineEdit*> m_detalhes;
    int m_tomada = 0;
    bool m_naoAceitou = false;
    bool m_fechando = false;
};
