#pragma once
// "Nota Fiscal Eletrônica": the invoice written as the free NF-e issuer's import text file. Opened
// by the transport window's "&NF-e (peças)" on its note; the user edits the note's two observation
// texts, may choose contingency and generates the file in the layout generation the settings name,
// then may start the issuer. The observations typed are kept on the note however the window closes.

#include "fiscal/invoices/ExportacaoTxtNFe.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TformNotaFiscalEletronica : public QDialog {
    Q_OBJECT
public:
    TformNotaFiscalEletronica(QWidget* dono, int idMovimento);

    QPushButton* btnGerar;
    QPushButton* btnversao400;
    QPushButton* btnversao310;
    QPushButton* btnverso2x0;
    QCheckBox* cbCont;
    QLabel* pnPasta;
    QPlainTextEdit* dbmObservacao;
    QPlainTextEdit* dbmObsFisco;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;

    void btnGerarClick();
    void btnversao400Click();
    void btnversao310Click();
    void btnverso2x0Click();
    void done(int r) override;

private:
    void gera(LeiauteTxtNFe leiaute);
    void gravaObservacoes();
    int m_id;
    NotaTxtNFe m_nota;
};
