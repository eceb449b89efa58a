#pragma once
// Two small dialogs that complete an invoice's goods line with what the NF-e needs, opened by the
// invoice window right after it saves the line: the ICMS relief of a line sold with an exempt tax
// situation, and the import declaration of a line of a foreign operation. Each edits the saved
// line directly; a write the database refuses is reported and the dialog stays open with what
// was typed.

#include <QDialog>

class DBComboBox;
class DBEdit;
class DataSet;
class QLabel;
class QPushButton;

// What both dialogs share: the one line (ENS_ITENSMOVIMENTO by its id), put in edit when shown,
// edits not saved cancelled when closed.
class DialogoItemNota : public QDialog {
    Q_OBJECT
public:
    DialogoItemNota(QWidget* owner, const QString& nome, const QString& titulo);
    ~DialogoItemNota() override;

    QLabel* lblID_ITENSMOVIMENTO;
    DataSet* cdsItem;

    // The caller's contract: the line's id, then the dataset opened.
    void AbreItem(int idItensMovimento);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    // Writes the line and closes; a refused write leaves the dialog open.
    void grava();
    QWidget* m_primeiro = nullptr;
};

// "Regime Tributacao Produto": the ICMS relief of the line.
class TformRegimeTributacaoProduto : public DialogoItemNota {
    Q_OBJECT
public:
    explicit TformRegimeTributacaoProduto(QWidget* owner = nullptr);
    DBEdit* dbeValorDesonerado;
    DBComboBox* dbcMotivo;
    QPushButton *btnConfirmar, *btnCancelar;
};

// "Dados de Importação do Produto": the import declaration of the line.
class TformDadoExportacaoProduto : public DialogoItemNota {
    Q_OBJECT
public:
    explicit TformDadoExportacaoProduto(QWidget* owner = nullptr);
    DBEdit *dbeNDI, *dbeDDI, *dbeLocal, *dbeUF, *dbeDataDesembarque, *dbeVia, *dbeAFRMM, *dbeIntermedio;
    QPushButton* btnSalvar;
};

// Opens, after a goods line was saved, the dialogs its data call for: the ICMS relief when
// characters 2 and 3 of the CST are "40", the import data when the CFOP begins with "3".
void CompletaItemNota(QWidget* dono, int idItensMovimento, const QString& cst, const QString& cfop);
