#pragma once
// "Desativar mercadorias": the active products without balance and without movement in a period,
// registered before a date, listed and deactivated together after a password.

#include "stock/ManutencaoMercadorias.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TformEstoqueDestativaMerc : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueDestativaMerc(QWidget* owner = nullptr);

    QLineEdit *dtInicial, *dtFinal, *dtCadastro;
    QListWidget* lbMercadorias;
    QLabel* lTotal;
    QPushButton *btnFiltrar, *btnDesativar, *btnMovimento;

    void btnFiltrarClick();
    void btnDesativarClick();
    void btnMovimentoClick();

private:
    QList<ManutencaoMercadorias::Mercadoria> m_lista;
    QDate m_inicio, m_fim, m_limite;
};
