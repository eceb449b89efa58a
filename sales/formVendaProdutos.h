#pragma once
// The entry panel of a goods line of the sale note window: the code (system code, standard code
// or, with VE_CODIGO_PREFERIDO 3, product and grade) or the description, the grade, quantity and
// price, the requester of a service note's line, unregistered goods (description, cost price, cost
// centre and account) and goods sold by measure (pieces × width × length give the quantity). A line
// is opened for insertion or change, resolved to a product and priced, then checked and written by
// the note (NotaVenda::GravaItem); after an insertion the next line opens at once. While a line is
// open the cursor stays in the panel, and the window's other commands wait.
//
// The panel's boxes send their keys and focus changes through the window's event filter, which
// hands them here first (filtra), so the window's own keys (Alt+S, Esc, Enter from box to box)
// keep their order.

#include "sales/NotaVenda.h"

#include <QList>
#include <QString>
#include <QWidget>

class DataSet;
class QComboBox;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TformVendaCadastro;

class TpnProdutos : public QWidget {
    Q_OBJECT
public:
    // Built in the window's goods group; `usuarios` is the window's list of staff (the requesters).
    TpnProdutos(QWidget* grupo, TformVendaCadastro* janela, DataSet* usuarios);

    QWidget* pnProdutos;
    QLineEdit* edtCodigo;
    QLineEdit* dbeProduto3;
    QLineEdit* dbeQtdeProduto;
    QLineEdit* dbePrecoProduto;
    QPushButton* sbSemCadastro;           // "Mercadoria sem cadastro"
    QPushButton* sbBuscarProdutos;        // "Cadastro de Mercadorias": the product search (F10 in the code)
    QWidget* pnAvulsa;
    QLineEdit* dbeMercAvulsa;
    QLineEdit* dbeCustoProd;              // the unregistered goods' cost price (VE_TITULO_PC_AVULSA names it)
    QGroupBox* gbProdComp;                // "Dados Adicionais - Mercadoria sem cadastro": cost centre and account
    QComboBox* dblCC;
    QComboBox* dblConta;
    QPushButton* btnTudo;                 // "Visualizar todas as Contas"
    QPushButton *btnCC, *btnPC;           // the cost centres' and the accounts' registers
    QComboBox* dblSolicitante;            // the requester of a service note's line
    QComboBox* dblGrade;                  // the line's grade (GE_TRABALHA_GRADE): the product's active grades
    QPushButton* btnSalvarProd;
    QPushButton* btnCancelarProd;
    // Goods sold by measure (VE_LARGURA_COMPRIMEN "S"): the first key typed in the quantity opens
    // the box of pieces, width and length; its "Salvar" makes the quantity pieces × width × length.
    QGroupBox* groupLarguraComprimento;
    QLineEdit* dbEditQT_PECAS;
    QLineEdit* dbeditLargura;
    QLineEdit* dbeditComprimento;
    QPushButton* BitBtn8;                 // "Salvar"
    QPushButton* BitBtn9;                 // "Cancelar"

    // A line is open (being inserted or changed).
    bool aberta() const { return m_aberta; }
    // The page of the window on which the open line began.
    int paginaDaLinha() const { return m_pagina; }
    // Opens a new line, or the line on the cursor of the window's list (nothing while one is open,
    // or outside the note's edit).
    void abre(bool nova);
    // Closes the open line without writing it; with `outraSegue` the panel stays shown for the
    // next line.
    void fecha(bool outraSegue = false);
    // Checks and writes the open line.
    void salva();
    // A key or focus change of one of the panel's boxes, handed over by the window's event filter:
    // true when it was taken here.
    bool filtra(QObject* alvo, QEvent* e);

private:
    bool tecla(QObject* alvo, QKeyEvent* k);
    void conecta();
    void montaMedidas();
    QWidget* rotuloDe(QWidget* editor) const;
    void solicitanteDaBusca();
    void focaEntrada();
    void quantidadeEntrou();
    void carregaGrades(int idMercadoria, int codGrade);
    QList<int> gradesAtivas(int idMercadoria) const;
    void MostraCodigoItem();
    // The code box: its label "Código" (with VE_CODIGO_PREFERIDO 3 under the grade mask) or
    // "Cód.Alternativo"; the code as typed, without the mask's literals and blanks.
    void defineRotuloCodigo(bool alternativo);
    bool codigoAlternativo() const;
    QString codigoDigitado() const;
    bool teclaCodigo(QKeyEvent* k);
    void dblGradeClick();
    void abreMedidas();
    void BitBtn8Click();
    void BitBtn9Click();
    QWidget* focoAposProduto() const;
    void mostraPaginaAvulsa(bool avulsa);
    void sbSemCadastroClick();
    bool resolveCodigo();
    void carregaProduto(int idMercadoria);
    void sbBuscarProdutosClick();
    void produtoEscolhido(int idMercadoria);
    bool resolveDescricao();
    bool descontoDaLinhaPassa(NotaVenda::Linha& l);

    TformVendaCadastro* m_janela;
    DataSet* m_usuarios;
    bool m_aberta = false;
    bool m_avulsa = false;                // the panel is on unregistered goods
    int m_pagina = 0;                     // the page on which the open line began
    NotaVenda::Linha m_linha;
    QString m_codigoAnterior;
    QString m_descricaoAnterior;
    int m_precoEscolhidoPara = 0;         // the product whose price type or list price was applied
    QLabel* m_rotuloCodigo = nullptr;
    bool m_rotuloAlternativo = false;     // the code box reads "Cód.Alternativo"
    // Read from the parameters when the window opens.
    int m_codigoPreferido = 0;            // VE_CODIGO_PREFERIDO
    bool m_codigoSoDigitos = false;       // VE_CODIGO_PREFERIDO "CODIGO DO SISTEMA": five digits at most
    QString m_mascaraGrade;               // GE_MASCARA_GRADE
    QString m_mascaraCodigo;              // GE_MASCARA_CODIGO as a number format
    bool m_grade = false;                 // GE_TRABALHA_GRADE
    bool m_medidas = false;               // VE_LARGURA_COMPRIMEN "S"
    QList<QWidget*> m_camposCadastrada;
};
