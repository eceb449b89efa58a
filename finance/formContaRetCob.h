#pragma once
// "Retorno de Cobrança": reads a bank's return file into the work table, matched to the
// instalments, shows it, settles the paid titles ("&Tratar") and prints the rows.

#include <QDialog>

#include <functional>

class DataSet;
class DBGrid;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TformContaRetCob : public QDialog {
    Q_OBJECT
public:
    explicit TformContaRetCob(QWidget* owner = nullptr);
    ~TformContaRetCob() override;

    // The service invoices of the paid titles ("Gerar NFSe"), plugged in by the NFS-e package.
    static std::function<void(TformContaRetCob&)>& GeraNFSe();

    QComboBox* cbBanco;
    QLineEdit* eArquivo;
    QPushButton *btnFat, *btnLer, *btnTratar, *btnImprimeNota, *btnExcluir, *btnGerarNFSe, *btnFechar;
    QComboBox* cbSituacao;
    QRadioButton *rbBaixadas, *rbOutras, *rbTodas;
    DBGrid* DBGrid1;
    QPlainTextEdit* mObservacao;
    DataSet* retorno() const { return m_ds; }

    void btnFatClick();
    void btnLerClick();
    void btnTratarClick();
    void btnImprimeNotaClick();
    void btnExcluirClick();
    void filtra();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<int> linhasDaGrade() const;
    DataSet* m_ds;
    int m_leitura = 0;   // this window's reading of the work table
};
