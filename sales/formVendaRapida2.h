#pragma once
// The counter sale ("Venda Rápida") of stores that sell by product id and grade name: one code per
// unit, the customer, seller, payment condition and form, and the open sale note the cash desk
// invoices later. Cheque and store credit for a customer the credit rules block need the credit
// desk's release: "&Solicitar Desbloqueio" writes the request, a 5-second poll shows its state,
// and "&Vender" writes the note once it is released for the value and the form.

#include "platform/core/Currency.h"
#include "sales/VendaBalcao.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class TformVendaRapida2 : public QDialog {
    Q_OBJECT
public:
    explicit TformVendaRapida2(QWidget* owner = nullptr);

    QLineEdit* edtCodigo;
    QLineEdit* eCli;
    QPushButton* sbLimpa;          // "Limpa o cliente atual"
    QLabel* lblCliente;
    QComboBox* dblVen;             // seller (active employees)
    QComboBox* dblcbPlano;         // payment condition
    QComboBox* cbForma;            // "Dinheiro", "Cheque", "Cartão", "Crediário"
    QLineEdit *eComprador, *eObs;
    QTableWidget* dbgProdutos;
    QLineEdit *eBruto, *eDesconto, *ePercentual, *eLiquido;
    QLabel* lblDesconto;           // "Desconto" or "Acréscimo"
    QLabel* lblStatus;             // the request's state
    QPushButton *btnVender, *btnSolicitar, *btnLimpar;
    QTimer* Timer;                 // the request's poll, every 5 s

    int idLiberacao() const { return m_idLiberacao; }
    int idCliFor() const { return m_idCliFor; }
    Currency liquido() const { return m_liquido; }

    void AdicionaItem();
    void EscolheCliente();
    void Vender();
    void SolicitarDesbloqueio();
    void LimparTela();
    void ConfereSituacao();
    // F4 "Parcelamento": the condition chooser over the gross value; its form and condition are
    // taken and checked.
    void Parcelamento();
    // F5 "Cliente": the customer search.
    void BuscaCliente();
    // F6 "Mercadoria": the product register; a product chosen there goes into the code box.
    void CadastroMercadoria();
    // F12 "Relatório": the sales by seller, summed or in detail.
    void Relatorio();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    // Once shown, the starting condition (VE_PLANO_NV) is checked against the preselected form.
    void showEvent(QShowEvent* e) override;

private:
    struct Item {
        ProdutoBalcao produto;
        Currency liquido;
    };
    int especie() const;
    void totaliza();
    bool confereForma();
    // The credit check; false when credit forms need a release (or the customer is inactive).
    bool credito(bool comAviso, bool& inativo);
    int perguntaTipoNota();
    bool clienteAVista() const;
    bool confereComum(bool& focoForma);
    void mostraCliente();
    QList<Item> m_itens;
    int m_idCliFor = 0;
    int m_categoria = 0;
    int m_idLiberacao = 0;
    bool m_formaInvalida = false;
    bool m_mostrada = false;
    QString m_textoEntrada;
    AnaliseCreditoBalcao m_analise;
    Currency m_liquido;
    Currency m_bruto;
};
