#pragma once
// "Requisição de Mercadorias" ("Devolução de Mercadorias" for returns): the lines of one
// requisition typed by one employee on an open sale note. Every line saved is stored at once in
// the working list, which a program that stopped finds again at the next opening on the note by
// the same employee; "Con&firmar" writes the list into the note under one requisition number,
// "Abandonar" (and Esc, and closing, after their question) leaves without saving.

#include "sales/Requisicao.h"

#include <QDialog>

class DataSet;
class DBGrid;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

class TformVendaRequisitar : public QDialog {
    Q_OBJECT
public:
    TformVendaRequisitar(QWidget* owner, const ContextoRequisicao& contexto, const QString& vendedor = QString());
    // The requisition confirmed (0 when none).
    int requisicao() const { return m_requisicao; }

    QLabel* lblCliente;
    QLabel* lblLimite;
    QWidget* pnLinha;
    QLabel* lblCodigo;        // "Código", or "Cód.Alternativo" (Space in the code)
    QLineEdit* edtCodigo;
    QPushButton* sbBuscarProdutos;   // "Cadastro de Mercadorias": the product search
    QPushButton* sbSemCadastro;
    QPushButton* sbComCadastro;   // back to a registered product
    QStackedWidget* nbProduto;    // registered product, unregistered product
    QLineEdit* dbeProduto;        // "Descrição do Produto": the product found, or a description to search
    QComboBox* dblGrade;          // the product's grades (every grade with VE_QUALQUER_GRADE); shown when grades are used
    QLineEdit* dbeProdutoAvulso;  // "Descrição do Produto (Avulso)"
    QLineEdit* dbeCustoProd;      // "Preço Custo" of the unregistered product
    QLabel* lblRequisitado;   // the pending part the line serves
    QLineEdit* edtQuantidade;
    QLineEdit* edtPreco;
    QComboBox* dblSolicitante;   // service notes: who asked for the part
    QGroupBox* gbMedidas;     // " Informe a Largura X Altura "
    QLineEdit* edtLargura;
    QLineEdit* edtComprimento;
    QPushButton* btnGravaMedidas;
    QPushButton* btnCancelaMedidas;
    QGroupBox* gbAvulsa;      // "Peça Avulsa": the supplier and its invoice
    QLineEdit* eCli;
    QPushButton* sbClifor;    // the supplier chosen in "Buscar Fornecedores"
    QLineEdit* dbeNota;
    QWidget* pnUltimaVenda;   // the customer's last purchase of the product typed
    QLabel* lblUltimaVenda;
    QLabel* lblQtdeUltimaVenda;
    QLabel* lblDias;
    QLabel* lblSituacao;
    QLabel* lblProdutoUltimaVenda;
    QPushButton* btnSalvarProd;
    QPushButton* btnCancelarProd;
    DBGrid* dbgProdutos;
    QPushButton* sbInsere;
    QPushButton* sbAltera;
    QPushButton* sbExclui;
    QPushButton* sbInsereKit;   // a component line under the kit row selected
    QLabel* lblQtItens;
    QLabel* lblTotalItens;
    QLabel* lblVlrTotal;
    QLabel* lblVG;
    QLabel* lblOperacao;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montaPerguntas();
    void montaLinha(QVBoxLayout* raiz);
    QLabel* montaProduto(QVBoxLayout* entrada);
    QHBoxLayout* montaCampos(QVBoxLayout* entrada);
    void montaMedidas(QVBoxLayout* entrada);
    void montaAvulsa(QVBoxLayout* entrada);
    void montaUltimaVenda(QVBoxLayout* raiz);
    void montaLista(QVBoxLayout* raiz);
    void montaRodape(QVBoxLayout* raiz);
    void conectaSinais();
    void abertura();
    void novaLinha();
    void novaLinhaDoKit();
    void alteraLinha();
    void excluiLinha();
    void salvaLinha();
    void cancelaLinha();
    // The code typed: the product it names (by the kind of code the label says), "quantity*code".
    void codigoDigitado();
    // The description typed: the products it begins, one chosen.
    void descricaoDigitada();
    void preencheMercadoria(int idMercadoria, bool comCodigo);
    // The product search (button, F6/F10 in the code, F10 in the description).
    void buscaProduto(bool daDescricao);
    // The code a product is shown by: its number (VE_CODIGO_PREFERIDO 1) or its standard code.
    QString codigoExibido(int idMercadoria) const;
    void alternaCodigo(bool alternativo);
    // The code or the description field, as ES_FOCO_PREFERIDO says.
    void focaProduto();
    // On to the quantity, past the approved quote's check (VE_CHECA_OS_ORC).
    void focaQuantidade();
    // On to the price; with VE_REQ_AUTO_PRC a price above 0 goes on (requester, or the line saved).
    void vaiParaPreco();
    void ultimaVenda(int idMercadoria);
    // The grade of the line's product read from the code typed (grade code modes), or its only
    // grade; false when the code names a grade that does not exist ("Grade inválida!").
    bool buscaGrade(const QString& codigo);
    // The code of the product and the grade chosen, as the line shows it.
    QString codigoComGrade() const;
    void semCadastro(bool avulsa);
    void fornecedorDigitado();
    void gravaMedidas();
    void fechaMedidas();
    void leCodigoRapido();
    void confirma();
    void abandona();
    bool mercadoriasDoOrcamento();
    // The leave question: 1 confirm, 2 leave without saving, 3 go on typing.
    int perguntaSaida();
    void saiSemGravar();
    void atualiza(int posicionaEm = 0);
    void editando(bool sim);

    ContextoRequisicao m_contexto;
    EstadoRequisicao m_estado;
    PerguntasRequisicao m_perguntas;
    DataSet* m_lista;
    LinhaRequisicao m_linha;
    int m_codTipoNota = 0;   // the note's kind, read on opening
    int m_idCliFor = 0;      // the note's customer, read on opening
    bool m_alternativo = false;    // the code label reads "Cód.Alternativo"
    QString m_codigoInicio;        // the code a line change began with: not looked up again
    QString m_descricaoEntrada;    // the description last found or searched: not searched again
    int m_produtoEntrada = 0;      // the product the price was computed for
    int m_ultimoSolicitante = 0;   // the requester of the last line saved, proposed for the next
    int m_precoEscolhidoPara = 0;  // the product the prices by type were offered for (VE_ESCOLHE_PRECO)
    bool m_quantidadeEntrada = false;   // the line went to its quantity once (VE_REQ_AUTO_QTE)
    int m_kitDaLinha = 0;          // the kit the next line goes under (its product), 0 none
    int m_solicitanteDoKit = 0;    // that kit row's requester
    bool m_editando = false;
    bool m_fechando = false;
    bool m_aberta = false;
    bool m_rapida;           // the fast scanning layout (VE_GRADE_ALFA): one unit per code read
    bool m_grades;           // GE_TRABALHA_GRADE: every line has its grade
    int m_requisicao = 0;
};

// The note's side of "Requisição": the operation asked, the right checked with its password, the
// requisition window, and the note's stock balances after a confirmed requisition. Installed as
// the sale note's requisition hook. With `idKit` the goods go in or come back as that kit's
// components, and the kit's line follows them; `consumo` (the note's consumption page) makes them
// consumption material.
void RequisitaNota(int idMovimento, int idKit = 0, bool consumo = false);
// "Preço Unitário" of a goods line on a note whose goods come by requisition (installed as the
// note's line price hook).
void AlteraPrecoLinha(int idMovimento, int idItem);

// A right of the sale note's buttons asked with a password: the employee who typed it, or 0
// (refused, cancelled, or the right not set to ask for a password: `assunto` + " tem que estar
// configurado ..." shown).
int FuncionarioDoDireitoVenda(const QString& direito, const QString& assunto);
