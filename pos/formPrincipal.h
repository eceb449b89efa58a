#pragma once
// The point-of-sale sale screen ("NFCe Corvane Software"): products picked through the lookup and
// confirmed one by one; the first item creates the sale (header and fiscal-note row), each item a
// goods line; F8 stores the totals and hands the sale to the payment closing. From here the
// operator also removes items, gives item discounts and surcharges, cancels the sale, converts a
// pre-sale of the main program and opens the fiscal menu.
//
// The sale in progress is held in the screen's labels, as text (hidden ones included), which the
// other windows of the program read and write.

#include "platform/core/Currency.h"

#include <QDialog>

#include <memory>

class DBGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ecf {

// An amount as the sale screen shows it: with its cents, a zero before the comma below one
// ("0,00", "0,50", "42,50").
QString ValorTelaVenda(Currency v);

class TformPrincipal : public QDialog {
    Q_OBJECT
public:
    explicit TformPrincipal(QWidget* parent = nullptr);
    ~TformPrincipal() override;

    // Sale state.
    QLabel* lblID_MOVIMENTO = nullptr;     // the sale id; empty: no sale
    QLabel* lblID_MERCADORIA = nullptr;    // the product picked for the next item
    QLabel* lblID_CLIFOR = nullptr;        // the sale's customer
    QLabel* lblNomeCliente = nullptr;
    QLabel* lblID_USUARIO = nullptr;       // the operator
    QLabel* lblOperador = nullptr;
    QLabel* lblPrevenda = nullptr;         // number of the converted pre-sale; "0": ordinary sale
    QLabel* lblItemExcluido = nullptr;     // the item clicked in the grid
    QLabel* lblCondicaoNomePGTO = nullptr;
    QLabel* lblNomeECF = nullptr;          // fiscal printer named by ECF.ini
    QLabel* lblStatus = nullptr;           // status bar text (form of issue)

    QLineEdit* editBuscaProduto = nullptr;
    QRadioButton* rbBuscarDescricao = nullptr;
    QRadioButton* rbBuscarCodigo = nullptr;
    QLineEdit* edtQuantidade = nullptr;
    QLineEdit* editPrecoUnitario = nullptr;
    QLineEdit* editPrecoTotal = nullptr;
    QLineEdit* editPrecoTotalCupom = nullptr;   // running total
    QLineEdit* editDesconto = nullptr;          // sale discount handed to the closing
    DBGrid* dbGridItens = nullptr;

    QPushButton* sButton1 = nullptr;            // F2 - Menu Fiscal (hidden; the key works)
    QPushButton* btnConsultaClientes = nullptr;
    QPushButton* btnConsultaProduto = nullptr;
    QPushButton* sButton3 = nullptr;            // F7 - Pré-Venda
    QPushButton* btnFinalizarVenda = nullptr;
    QPushButton* sButton2 = nullptr;            // F10 - ADM
    QPushButton* btnConfirmarItemVendido = nullptr;
    QPushButton* btnAbrirCupom = nullptr;
    QPushButton* btnCancelarCupom = nullptr;
    QPushButton* btnCancelaItem = nullptr;
    QPushButton* btnDecontoItem = nullptr;
    QPushButton* SpeedButton2 = nullptr;        // Acréscimo item
    QPushButton* btnVerificarWS = nullptr;      // hidden

    // The operator handed over by the login.
    void DefineOperador(int id, const QString& apelido);

    // The sale id; 0 when there is none.
    int IdMovimento() const;
    Currency TotalCupom() const;
    void MostraTotalCupom(Currency total);
    // Reloads the item grid on the current sale.
    void RecarregaItens();
    // Empties the entry fields for the next item (product field focused).
    void LimpaEntrada();

    // What the windows of the screen do.
    void ValoresPadrao(bool aoMostrar);
    void ConfirmaItem();
    void FinalizaVenda();
    void CancelaCupom();
    void AbreCupom();
    void AbreConsultaProdutos(bool comTextoDigitado);
    void AbreConsultaClientes();
    void AbrePreVenda();
    void AbreMenuFiscal();
    void AbreExclusaoItem();
    void AbreDescontoItem(bool acrescimo);
    void MostraConfiguracoes();
    // "F10 - ADM": the NFC-e settings and tools, with the administrator's right.
    void AbreAdministracao();
    // After the closing: the screen back to an empty sale.
    void ConcluiVenda();
    // Price arithmetic: total = unit price × quantity (an emptied quantity becomes 1).
    void CalculaTotal(bool quantidadeEditada = false);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool teclaGlobal(int tecla);
    void marcaVendaIniciada();
    void focaDepoisDaConsulta(QWidget* foco);
    bool m_mostrada = false;
    // The product lookup, kept from one item to the next (it opens for every item).
    std::unique_ptr<class TformConsultaPadrao> m_consultaProdutos;
};

} // namespace Ecf
