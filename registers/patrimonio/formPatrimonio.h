/*
 * Declares five Qt windows built on one pattern: widgets are public pointers and the button
 * handlers are plain public methods. The register window derives from TformPadraoCad and overrides
 * its button methods, while the other four are independent QDialogs. Patrimonio::ItemEncontrado
 * links two of them by type: the picker takes a list of these and gives back an int through
 * escolhido(), and the movement window takes one in escolheItem() and reports its current item
 * through item().
 */
#pragma once
// Fixed-asset windows: the register of asset kinds with their items ("Cadastro de Patrimônios")
// and the item editor, the exits and returns of one item ("Movimentos do Patrimonio") with its
// picker, and the asset and movement reports.

#include "framework/formPadraoCad.h"
#include "registers/patrimonio/Patrimonio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

// Forward declarations are enough here because the classes below hold only pointers to these
// controls; code that uses their members must include the real headers.
class DBEdit;
class DBGrid;
class DBLookupComboBox;

class TformPatrimonioCad : public TformPadraoCad {
    Q_OBJECT
public:
    explicit TformPatrimonioCad(QWidget* owner = nullptr);
    ~TformPatrimonioCad() override;
    DBLookupComboBox* dblGrupo;
    QPushButton* btnGrupo;
    DBEdit* dbeDescricao;
    DBGrid* dbgItens;
    QPushButton *btnInserirItem, *btnEditarItem, *btnExcluirItem;
    QLabel* lblDica;

    // These five override virtual methods of TformPadraoCad, so their signatures must keep
    // matching it.
    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;
    void btnInserirItemClick();
    void btnEditarItemClick();
    void btnExcluirItemClick();
    void Botoes();

protected:
    // Follows Qt's event filter contract: true swallows the event before alvo receives it, false
    // lets it through.
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

class TformPatrimonioCaditens : public QDialog {
    Q_OBJECT
public:
    explicit TformPatrimonioCaditens(QWidget* owner = nullptr);
    DBEdit *dbeNumSerie, *dbeMarca, *dbeModelo, *dbeValor, *dbeAquisicao, *dbeBaixa, *dbeValorMercado, *dbeObservacao, *dbeCodigoInterno;
    DBLookupComboBox *dblSetor, *dblCentroCusto, *dblSessao;
    QPushButton *btnSalvar, *btnCancelar;
    void btnSalvarClick();
    void btnCancelarClick();
};

class TformPatrimonioSeleciona : public QDialog {
    Q_OBJECT
public:
    TformPatrimonioSeleciona(QWidget* owner, const QList<Patrimonio::ItemEncontrado>& itens);
    QTableWidget* dbgItens;
    QPushButton *btnConfirmar, *btnCancelar;
    // Reads 0 until a choice has been stored, so callers must treat 0 as no choice.
    int escolhido() const { return m_escolhido; }

private:
    void escolhe();
    // Held by value, so the rows stay valid whatever the caller does with its own list.
    QList<Patrimonio::ItemEncontrado> m_itens;
    int m_escolhido = 0;
};

class TformPatrimonioMovimentoCad : public QDialog {
    Q_OBJECT
public:
    explicit TformPatrimonioMovimentoCad(QWidget* owner = nullptr);
    ~TformPatrimonioMovimentoCad() override;
    QComboBox* cbCampo;
    QLineEdit* edtBusca;
    QPushButton* btnLocalizar;
    QLineEdit *edtCodigoInterno, *edtNumSerie, *edtMarca, *edtModelo, *edtNome;
    DBGrid* dbgMovimento;
    QGroupBox* gbDados;
    DBLookupComboBox *dblLancadoPor, *dblRetorno;
    DBEdit *dbeResponsavel, *dbeMotivo, *dbeSaida, *dbeObservacao, *dbeRetorno;
    QPushButton *btnInserir, *btnEditar, *btnExcluir, *btnSalvar, *btnCancelar;

    void btnLocalizarClick();
    void btnInserirClick();
    void btnSalvarClick();
    void btnExcluirClick();
    void Botoes();
    int item() const { return m_item; }

private:
    void escolheItem(const Patrimonio::ItemEncontrado& i);
    int m_item = 0;
};

class TformPatrimonioRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformPatrimonioRelatorio(QWidget* owner = nullptr);
    // Plain combo boxes in spite of the dbl prefix, which goes with DBLookupComboBox in the
    // classes above.
    QComboBox *dblCentroCusto, *dblSetor, *dblGrupo;
    QRadioButton *rbAtivo, *rbInativo;
    QPushButton *btnImprimir, *btnFechar;
    void btnImprimirClick();
};

class TformPatrimonioRelMovimento : public QDialog {
    Q_OBJECT
public:
    explicit TformPatrimonioRelMovimento(QWidget* owner = nullptr);
    QRadioButton *rbPendentes, *rbMovimentacao;
    QComboBox* cbOrdem;
    QRadioButton *rbDataSaida, *rbDataRetorno;
    QDateEdit *edtDe, *edtAte;
    QGroupBox* gbFiltro;
    QPushButton *btnImprimir, *btnFechar;
    void btnImprimirClick();
};
