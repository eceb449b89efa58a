#pragma once
// "Localizar Lançamentos no Caixa": movements of every account the book lists, found by a text of
// their history, name or document, a range of value, direction, state and period; the one chosen
// takes the book to its account and date.

#include "finance/LivroCaixa.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

class TformCaixaLocalizar : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaLocalizar(QWidget* owner = nullptr);
    ~TformCaixaLocalizar() override;

    QList<int> Contas;           // the accounts of the book
    // The choice: the movement, its account, its date and the date kind (0 movement, 1 due).
    int IdEscolhido = 0, CaixaEscolhido = 0, TipoData = 0;
    QDate DataEscolhida;

    QLineEdit *eLocalizar, *eValor1, *eValor2;
    QDateEdit *eDtIni, *eDtFim;
    QComboBox* cbTipoData;
    QCheckBox *chkEntrada, *chkSaida, *chkCompensado, *chkNaoCompensado, *chkEstorno, *chkTransferido, *chkPendente, *chkRejeitado;
    QTableWidget* dbgLocalizar;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void filtra();
    void escolhe();

    bool m_preparada = false;
    QList<std::tuple<int, int, QDate, QDate>> m_linhas;   // id, account, movement date, due date
};
