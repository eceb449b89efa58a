#pragma once
// The goods lines of the sale note window (" Ítens da Nota"): the line list with its commands
// (include, change, delete: I, A, E on the list), the grouped list beside it ("A&grupar": one row
// per product and grade, with the kit menu), the check-out, the costs, the product's register and
// the count of goods. The entry panel of a line (the window's `pnLinha`) sits at its foot.
//
// The group reads the note's lines through the data module's line lists (their order and columns
// chosen by the parameters when the window opens, and given back when it closes); it writes only
// through the note (a line deleted, a kit grouped, a line's seller or grade) and asks the window
// to show the note again afterwards.

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <functional>

class DBGrid;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class TformVendaCadastro;

class TgbItensNota : public QGroupBox {
public:
    TgbItensNota(QWidget* dono, TformVendaCadastro* janela);

    DBGrid* dbgProdutos;
    QPushButton* sbGridInsereProd;
    QPushButton* sbGridAlteraProd;
    QPushButton* sbGridExcluiProd;
    // "A&grupar": the note's goods one row per product and grade beside the lines ("Desa&grupar"
    // hides it); a double click changes the product's price as the line change does.
    QPushButton* btnAgrupar;
    DBGrid* dbgAgrupado;
    QPushButton* sbConferencia;   // "Conferência"
    QPushButton* sbPrecoCusto;    // "Exibir Custos": the costs and profit of the stored note
    QPushButton* spCadMerc;       // the line's product in its register
    QLabel* lblHintProdutos;      // the hint of the goods buttons under the mouse
    QLabel* lTotItens;
    // The kit menu of the grouped list.
    QMenu* pmAgrupado;
    QAction* AgrupartensdoKit1;
    QAction* AgruparKit1;   // "&Exibir ítens do Kit" (checked: the components show too)
    QAction* DesagrupartensdoKit1;
    QAction* IncluirDevolverPeasdotens1;
    QAction* Verpesototal1;
    // The line list's menu: the seller or the grade of the selected line, each behind its right,
    // and the note's total weight.
    QMenu* PopupMenu1;
    QAction* AlterarVendedordotemselecionado1;
    QAction* AlteraraGradedoProduto1;
    QAction* VerPesoTotal2;

    // What the parameters choose when the window opens: the list's columns and the lines' order.
    void aplicaParametros();
    // The line lists' texts as they were before the window chose their order.
    void restauraListas();
    // The note's lines read again (goods, or consumption material with `consumo`), with the count.
    void abre();
    // A new line joins the list where its order puts it, without reading the others again.
    void acrescenta(int idItem);
    // Goods (and kit lines) on the main and parts pages, consumption material on its own page.
    void filtraPagina(bool consumo);
    void aplicaColunas();
    // The commands enabled as the note stands: `itens` while it is in edit with no line open.
    void atualizaBotoes(bool itens, bool linhaAberta, bool excluida);
    // A key of the line list or the grouped list: true when it was theirs.
    bool tecla(QObject* alvo, QKeyEvent* k);

private:
    void montaMenus();
    void conecta();
    void tituloClicado(int coluna);
    void abreAgrupado();
    void agrupaClicado();
    void agrupadoDuploClique();
    void agrupadoTituloClicado(int coluna);
    void filtraAgrupado();
    void excluiLinha();
    // Writes into the selected line, shows the note again and selects the same line.
    void alteraItemSelecionado(const std::function<void(int idItem)>& grava);
    void alteraVendedorItem();
    void alteraGradeItem();
    // The start shared by the kit actions: the closed sale note refused, the right asked; with
    // `precisaKit` the selected grouped row must be a kit. The kit's product (0 when none is
    // needed), or -1 when refused.
    int inicioKit(bool precisaKit);
    void agrupaKit();
    void desagrupaKit();
    void incluiKit();
    void pesoTotal();

    TformVendaCadastro* m_janela;
    // What the line grid shows, read from the parameters when the window opens.
    struct Colunas {
        bool grade = false;        // GE_TRABALHA_GRADE
        bool medidas = false;      // VE_LARGURA_COMPRIMEN "S"
        bool consignada = false;   // consignment business
        bool requisicao = false;   // GE_TRABALHA_REQ, outside quotes
        QString mascaraCodigo;     // GE_MASCARA_CODIGO as a number format
    } m_colunas;
    QString m_sqlItensOriginal;   // the line list's text before the window chose its order
    QStringList m_ordemItens;     // the list's order as fields the dataset can follow (empty: it cannot)
    QString m_sqlAgrupadoOriginal;
};
