#pragma once
// "Detalhamento da Compra": the sale behind an instalment (its header and the items whose
// quantity sold minus returned is not zero), and "Legenda" of the state pictures of the accounts
// browser.

#include "finance/BaixaContas.h"

#include <QDialog>

class QLabel;
class QTableWidget;

class TformContaDetalhes : public QDialog {
    Q_OBJECT
public:
    // `conta`: the instalment whose number, value and due date are shown with the sale.
    TformContaDetalhes(QWidget* owner, int idMovimento, const LinhaConta& conta);

    QLabel *lNumero, *lEmissao, *lDocto, *lValorParcela, *lVencto, *lCondicao, *lForma, *lValorNota, *lVendedor;
    QTableWidget* dbgItens;

    // Opens the window modally; tells "Ítens do Movimento não encontrados!" when the sale has no
    // item left, and opens nothing.
    static void Mostra(QWidget* dono, int idMovimento, const LinhaConta& conta);

private:
    bool carrega(int idMovimento);
};

class TformContaImagem : public QDialog {
    Q_OBJECT
public:
    explicit TformContaImagem(QWidget* owner = nullptr);
    QTableWidget* dbgImagem;
};
