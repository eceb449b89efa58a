#pragma once
// "Leitura do XML": a supplier's NF-e read from its XML file into this workstation's import, its
// supplier found or created, its items associated with products (found by themselves or chosen
// by hand), quantities changed, and the incoming invoice generated from it ("Gerar NF", then
// "Confirma NF"), which then opens in the invoice window. The import stays where it was left
// when the window closes. The window holds no rule: ImportacaoXML does the reading and writing.

#include "fiscal/invoices/ImportacaoXML.h"

#include <QDialog>

class DBGrid;
class DataSet;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TformNotaFiscalXML : public QDialog {
    Q_OBJECT
public:
    // `estacao`: the import's workstation (this computer by default).
    explicit TformNotaFiscalXML(QWidget* owner = nullptr, const QString& estacao = QString());

    ImportacaoXML::Importacao importacao;

    QGroupBox* gbDados;
    QLineEdit *edtNome, *edtCnpj, *edtIE, *edtNumero, *edtSerie, *edtModelo, *edtEmissao, *edtNatureza, *edtCidade, *edtChave,
        *edtCnpjLocalizado, *edtValorNota;
    QLabel *lTotal, *lCnpj, *lNatureza, *lData;
    DataSet* cdsProduto;
    DBGrid* dbgProdutos;
    QWidget* pnlBotoes;
    QPushButton *btnLer, *btnIncCli, *btnIncMerc, *btnDes, *btnGerarNF1, *btnLimpar, *btnCST, *btnCFOP, *btnFechar;
    // " Mudar quantidade "
    QGroupBox* pnlQuantidade;
    QLineEdit* edtQuantidade;
    QPushButton* btnConfirmarNovaQuantidade;
    // "Gerar NF"
    QGroupBox* pnlGerarNF;
    QLineEdit* dbeMov;
    QComboBox* dblCentroCusto;
    DataSet *cdsXMLcfop, *cdsCFOP;
    DBGrid* dbgCFOP;
    QPushButton *btnGerarNF, *btnCancGerarNF;

    void btnLerClick();
    // Reads the file at this path (what the file dialog chose).
    void LeArquivo(const QString& caminho);
    void btnIncCliClick();
    void btnIncMercClick();
    void btnDesClick();
    void MudarQuantidade1Click();
    void btnConfirmarNovaQuantidadeClick();
    void btnGerarNF1Click();
    void dbeMovExit();
    void btnGerarNFClick();
    void btnCancGerarNFClick();
    void btnLimparClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostra();
    QList<int> itensSelecionados() const;
    int itemAtual() const;
};
