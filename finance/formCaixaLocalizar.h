#pragma once
// "Localizar Lançamentos no Caixa": movements of every account the book lists, found by a text of
// their history, name or document, a range of value, direction, state and period; the one chosen
// takes the book to its account and date.

#include "finance/LivroCaixa.h"

#include <QDialog>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

// The direction and state boxes of the book and of its search ("chkEntrada" ... named), all
// ticked but "Estorno/Exclusão", and the filter they make.
struct MarcasEstado {
    QCheckBox *entrada, *saida, *compensado, *naoCompensado, *estorno, *transferido, *pendente, *rejeitado;
    void cria(QWidget* dono, QBoxLayout* layout, const QString& rotuloNaoCompensado);
    void aplica(FiltroLivro& f) const;
};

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
    MarcasEstado marcas;
    QTableWidget* dbgLocalizar;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void filtra();
    void escolhe();

    bool m_preparada = false;
    QList<std::tuple<int, int, QDate, QDate>> m_linhas;   // id, account, movement date, due date
};
