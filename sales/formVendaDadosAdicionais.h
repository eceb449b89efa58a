#pragma once
// The sale note window's second page, "&2 - Dados Adicionais": the invoices issued for the note,
// its closing (or a consignment note's balance observation), its remarks (the internal ones and
// those printed on the customer's copy), and the notebook of its tab set: the instalments (the
// window's list of them), the credit release with the publicity channel and the customer who
// recommended the sale, in a consignment business the consignment figures with the special cash
// discount "DE*", and the delivery address.
//
// The page shows the note the window edits (`mostra`, `mostraFechamento`) and writes only through
// its bound boxes, the "DE*" box and the recommending customer; the window hands it the keys and
// focus changes of its boxes first (`filtra`) and tells it when the note enters or leaves edit.

#include <QWidget>

class DataSet;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class QCheckBox;
class QEvent;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class TformVendaCadastro;
class TgbParcelasNota;

class TpnDadosAdicionaisNota : public QWidget {
public:
    // `parcelas` is the window's instalment list, shown on the first tab; the districts and cities
    // are the window's lists, shared with the walk-in customer's address.
    TpnDadosAdicionaisNota(QWidget* dono, TformVendaCadastro* janela, TgbParcelasNota* parcelas, DataSet* bairros, DataSet* cidades);

    QLineEdit* eNF;
    QLabel* lblFechamento;
    QLineEdit* dbeDtFecha;
    QLineEdit* dbeHoraFecha;
    QLineEdit* dblResp;
    QLabel* lblObsBalanco;
    DBMemo* dbmOBS;   // internal remarks (OBSERVACAO)
    DBMemo* dbmTR;    // remarks printed on the customer's copy, a quote's responsibility term (TERMORESPONSA)
    QTabBar* tsParcOrcto;
    QStackedWidget* pcParcOrcto;
    // Credit release.
    QLineEdit *eTipoLiberado, *eValorLiberado, *eLiberou, *eMotivoBloqueio;
    // Consignment figures: goods, discount and net value (general, accessories, total), and how
    // the goods went: out, guaranteed sold, kept (out − back within 7 days) and the shares over them.
    QLineEdit *eVendaG, *eVendaA, *eVendaT, *eDescG, *edescA, *eDescT, *eLiqG, *eLiqA, *eLiqT;
    QLineEdit *eValorSaida, *eVendaGarantida, *eValorMedio, *ePercentual, *ePercentual2;
    QCheckBox* dbcDesc;                 // "DE*": special cash discount of a consignment note
    DBLookupComboBox* dblEspecie2;      // the note's species, beside it
    // The publicity channel; "CLIENTE" asks for the customer who recommended the sale in the box
    // " Clientes Indicação " (over the window; search by name, the chosen id in its label).
    DBLookupComboBox* dblDivulgacao;
    QPushButton* sbDivulgacao;
    QPushButton* sbAgrupamento;         // "Movimento Relacionado": the notes grouped into this one
    QLabel* id_CLIFOR_INDICOU;
    QGroupBox* gbIndicacaoVenda;
    QLineEdit* editBuscaClienteIndicacao;
    DBGrid* dbGridClienteSelecionou;
    QPushButton* btnSalvarClienteIndicacao;
    QPushButton* btnCancelarIndicacao;
    // The delivery address with its registers' buttons.
    QGroupBox* gbEntrega;
    DBEdit *dbeRuaE, *dbeNumeroE, *dbeComplementoE;
    DBLookupComboBox *dblBairroE, *dblCidadeE, *dblVeiculoE, *dblTransportadora;
    QPushButton *sbRuaE, *sbBairroE, *sbCidadeE, *sbVeiculoE, *sbTransportadora;

    // What the page shows of the note on screen; the tab set goes to the instalments when there
    // are any, else to the complementary information.
    void mostra();
    // The closing date, time and who closed it ("Aprovado" on a quote); in a consignment business
    // an open note's balance observation and date instead.
    void mostraFechamento();
    // The remarks, "DE*", its species and the delivery address are typed only while the note is in edit.
    void habilita(bool editando);
    // An event of the page's boxes, before the window's own handling: the remarks in upper case
    // (VE_OBS_RESP_MAIUSC), the channel kept when its box is entered, the customer search run when
    // its box is entered. True when the event was taken.
    bool filtra(QObject* alvo, QEvent* e);
    // Leaving the channel changed: "CLIENTE" asks who recommended the sale; any other channel has nobody.
    void divulgacaoSaiu();

private:
    QWidget* montaConsignacao(QWidget* dono);
    QGroupBox* montaEntrega(QWidget* dono);
    void montaIndicacao(QWidget* pagina, QFormLayout* layout);
    void mostraAba(int aba);
    void limpaConsignacao();
    bool teclaObservacao(QObject* alvo, QEvent* e);
    void descontoEspecialClicado();
    void buscaClienteIndicacao();
    void clienteIndicacaoEscolhido();
    void escondeIndicacao();

    TformVendaCadastro* m_janela;
    TgbParcelasNota* m_parcelas;
    DataSet* m_bairros;
    DataSet* m_cidades;
    DataSet* m_especies = nullptr;
    DataSet* m_divulgacoes = nullptr;
    DataSet* m_clientesIndicacao = nullptr;
    bool m_obsMaiuscula = false;       // VE_OBS_RESP_MAIUSC: the remarks are typed in upper case
    int m_divulgacaoAnterior = -1;     // the channel when its box was entered (-1: not inside it)
};
