#pragma once
// "Buscar Mercadorias - Ativas": finds products by a list column, a code type or every code,
// in five match modes (or by the complete-search fields), shows the current product's codes and
// hands the chosen product back (its id, and its standard code in dmEST->CodigoPadraoEscolhido).

#include "platform/data/ConsultaSql.h"
#include "platform/data/DataSet.h"
#include "stock/MontaBuscaMercadoria.h"

#include <QDialog>
#include <QMap>

class DBGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TformEstoqueBusca : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueBusca(QWidget* parent = nullptr);
    ~TformEstoqueBusca() override;

    QComboBox* cbCamposBusca = nullptr;
    QComboBox* cbOpcoesBusca = nullptr;
    QLineEdit* edtTexto = nullptr;
    QRadioButton* rbAtivas = nullptr;
    QRadioButton* rbInativas = nullptr;
    QRadioButton* rbTodas = nullptr;
    // Complete search.
    QLineEdit *edtCodigo = nullptr, *edtProduto = nullptr, *edtReferencia = nullptr, *edtFornecedor = nullptr,
              *edtGrupo = nullptr, *edtSubgrupo = nullptr, *edtDtCadastro = nullptr;
    // Detailed filter.
    QComboBox* cbCampoFiltro = nullptr;
    QLineEdit* edtFiltro = nullptr;
    DBGrid* dbgBusca = nullptr;
    DBGrid* dbgCodigos = nullptr;
    DBGrid* dbgLocalizacao = nullptr;
    DBGrid* dbgGrade = nullptr;   // the product's balances by grade (with GE_TRABALHA_GRADE)
    // The current product's sale price under every active sale condition (promotional prices
    // marked "*"), or, in its place, its other prices: by surcharge rate (VE_TAXA_AVULSA) or by
    // price type.
    DBGrid* dbgCondicao = nullptr;
    DBGrid* dbgOutrosPrecos = nullptr;
    // "  Condição/Códigos  ", "  Localização/Dados Gerais  ", "  Grade  ".
    QTabWidget* tsDados = nullptr;
    QLabel* lblMensagem = nullptr;
    QPushButton *sbFiltra = nullptr, *sbConcluido = nullptr, *sbLimpaFiltro = nullptr, *btnNovo = nullptr,
                *btnVisualizar2 = nullptr, *btnAcerto = nullptr;
    DataSet* cdsBuscaCodMercadoria = nullptr;
    DataSet* cdsCondicaoPagamento = nullptr;   // active sale conditions with the current product's prices
    DataSet* cdsPrecos = nullptr;              // the current product's prices by price type

    // The chosen product id (0 until a search is concluded).
    int PegaCodigoEscolhido() const { return CodigoEscolhido; }

    void FormShow();
    // The statement for the criteria on screen.
    CriteriosBuscaMercadoria Criterios() const;
    ConsultaSql MontaSQL() const;
    void actFiltrarExecute();
    void actConluidoExecute();
    void sbLimpaFiltroClick();
    void DefineSituacao(CriteriosBuscaMercadoria::Situacao s);
    void Ativar1Click();
    void btnNovoClick();
    void btnVisualizar2Click();
    // "Visualisar todas as classificações": lifts the classification filter for users who may
    // open the invoices.
    void menuTodasClassificacoesClick();
    void FotosMercadoriasClick();
    // "Acer&to" (businesses without grades): the manual adjustment of the current product.
    void btnAcertoClick();
    // "Movimento Mercadoria": the current product's stock card.
    void MovimentoMercadoriaClick();
    // Enter in the search text: switches the field when the text is blank, else searches.
    void edtTextoEnter();
    // Selects the search field by its name (the last item whose first 50 characters match).
    int IndiceCampo(const QString& nome) const;
    void AtualizaDetalhes();
    // F4 (with GE_CONDICAO_FORMA): the current product's sale price under every condition.
    void MostraPrecoCondicoes();

    int CodigoEscolhido = 0;
    int UltimoIdAnterior = 0;
    bool TodasClassificacoes = false;
    QString NomeCodigoPadrao;
    // The items of the field list are: heading, fields, heading, code types, all codes.
    int QtdCamposBusca = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void montaCamposBusca();
    void abreLista(const ConsultaSql& consulta);
    void abreRegistro(int id);
    bool m_visualizarBloqueado = false;
    int m_clienteVenda = 0;   // customer of the sale window open when the search was shown
    CriteriosBuscaMercadoria::Situacao m_situacao = CriteriosBuscaMercadoria::Situacao::Ativas;
    DataSet::Instantaneo m_sqlOriginal;
    DataSet::Evento m_afterOpenOriginal;
    // The list's titles and shown columns (labels, parameters, line of activity).
    void rotulaLista(DataSet& lista);
    // Shows the detail tabs and price grids the parameters ask for.
    void arrumaDetalhes();
    void proximaAba();
    QMap<int, Currency> m_menorPrecoCondicao;   // the current product's lowest price per condition
};
