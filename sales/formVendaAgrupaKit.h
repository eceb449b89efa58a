#pragma once
// The kit dialogs of the sale note:
//  - "Agrupar Kit" (TformVendaAgrupaKit): the goods of the note that are components of a kit,
//    ticked with Enter or Space, become that kit; its quantity and price are set here, and the
//    ticked components' values follow the kit's price;
//  - "Detalhamento do Agrupamento" (TformVendaAgrupamento): the notes grouped into this one, each
//    opened in detail by a double click.

#include "sales/Requisicao.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

class TformVendaAgrupaKit : public QDialog {
    Q_OBJECT
public:
    // `kit`: the kit's code and description as shown; `idVendedor`: the seller of the kit's line (0 none).
    TformVendaAgrupaKit(QWidget* owner, int idMovimento, int idKit, const QString& kit, int idVendedor);
    // The kit's line written (0 when nothing was written).
    int itemKit() const { return m_itemKit; }

    QTableWidget* dbgProdutos;
    QLineEdit* dbeKit;
    QLineEdit* dbeQte;
    QLineEdit* dbeSomaKit;
    QLineEdit* dbePrecoKit;
    QPushButton* btnConKit;
    QPushButton* btnCanKit;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostraLinha(int i);
    void somaKit();
    void quantidadeDigitada();
    void confirma();

    int m_idMovimento, m_idKit, m_idVendedor;
    QList<ComponenteSolto> m_componentes;
    int m_itemKit = 0;
    bool m_precoDigitado = false;   // "Novo Preço" typed by the user (else it follows the sum)
};

class TformVendaAgrupamento : public QDialog {
    Q_OBJECT
public:
    TformVendaAgrupamento(QWidget* owner, int idMovimento);
    int linhas() const;
    QTableWidget* dbgDetalhes;
};

// "Movimento Relacionado": the notes grouped into the note, or "Não há movimento relacionamento!".
void MostraMovimentoRelacionado(QWidget* owner, int idMovimento);
