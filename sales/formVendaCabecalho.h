#pragma once
// The header of the sale note window, in two rows so the window keeps its width: the note's kind,
// number, consignment dates, receptionist (or the vehicle's brand) and seller beside the linked
// numbers, payment plan, price table and payment form; under them "Cliente Cadastrado?" and the
// customer notebook (a registered customer: code, name and buyer; a walk-in customer typed on the
// note).
//
// The header builds its boxes on the lists the window keeps and binds them to the note's header
// (dmENS->cdsMovimentoSaida) and walk-in customer (dmENS->cdsClienteAvulso). What a typed or
// chosen value does to the note is the window's: its key handling and signals read these boxes.

#include "sales/NotaVenda.h"

#include <QList>
#include <QWidget>

class DataSet;
class DBEdit;
class DBLookupComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The lists the header's boxes choose from; `marcas` only where the receptionist's box keeps the
// vehicle's brand (UT_MARCA_VEIC_VENDA).
struct ListasCabecalhoVenda {
    DataSet* tipos = nullptr;       // the kinds of the window's mode
    DataSet* condicoes = nullptr;   // payment conditions
    DataSet* formas = nullptr;      // payment forms
    DataSet* usuarios = nullptr;    // staff, by nickname
    DataSet* marcas = nullptr;
    DataSet* taxas = nullptr;       // price tables (EST_TAXA)
    DataSet* bairros = nullptr;
    DataSet* cidades = nullptr;
};

class TpnCabecalhoNota : public QWidget {
    Q_OBJECT
public:
    TpnCabecalhoNota(QWidget* dono, ModoNota modo, const ListasCabecalhoVenda& listas);

    // The note's kind, number, linked numbers and consignment dates.
    DBLookupComboBox* dblcbTipoLan;
    QPushButton* sbLancto;
    DBEdit* dbeNumero;
    QLabel* lblNumOrcamento;              // "Orçamento(s) de Origem:", or "Nota Gerada:" on a quote
    QLineEdit* eNumOrcamento;
    QWidget* pnConsignacao;               // a consignment business's balance and settlement dates
    QLineEdit* eDtBalanco;
    QLineEdit* eDtAcerto;
    // Staff: the receptionist (or the vehicle's brand) and the seller ("Atendente:" for one company).
    DBLookupComboBox* dblRecep;
    QPushButton* sbRecep;
    DBLookupComboBox* dblVendedor;
    QPushButton* sbVendedor;
    QLabel* lblVendedor;
    // The customer: registered ("Sim") or walk-in ("Não"), each on its page of the notebook.
    QGroupBox* dbrCliCad;                 // "Cliente Cadastrado?"
    QRadioButton* rbCliSim;
    QRadioButton* rbCliNao;
    QStackedWidget* pcCliente;
    QLineEdit* edtCliente;
    QLabel* lblNomeCliente;
    QPushButton* sbClifor;
    DBEdit* dbeComprador;
    QPushButton* SpeedButton11;           // "Alterar nome do comprador"
    DBEdit* dbeRuaA;
    DBEdit* dbeNumeroA;
    QPushButton* sbRua;
    DBLookupComboBox* dblBairro;
    DBLookupComboBox* dblCidade;
    QLabel* lblUF;
    QPushButton* sbBairro;
    QPushButton* sbCidade;
    QList<QWidget*> camposAvulso;         // the walk-in customer's boxes
    // Payment: the plan, the price table (with VE_TAXA_AVULSA) and the payment form.
    DBLookupComboBox* dblcbPlano;
    QPushButton* sbPlano;
    DBLookupComboBox* dblPreco;
    DBLookupComboBox* dbFormaPagamento;

private:
    QFormLayout* montaIdentificacao(bool orcamento, const ListasCabecalhoVenda& listas);
    QWidget* montaCliente(const ListasCabecalhoVenda& listas);
    QFormLayout* montaPagamento(ModoNota modo, const ListasCabecalhoVenda& listas);
};
