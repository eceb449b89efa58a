#pragma once
// "Consulta de Notas Fiscais": the invoices of one direction (outgoing "S", incoming "E"), open,
// closed or all, by period and by a text criterion on number, name, trade name or series; opens
// the invoice window on the chosen note ("&Visualizar", double click) or on a new one ("&Novo").

#include <QDialog>

class DBGrid;
class DataSet;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TformNotaFiscalBusca : public QDialog {
    Q_OBJECT
public:
    // `modo`: "S" outgoing notes, "E" incoming notes (loans left out).
    explicit TformNotaFiscalBusca(const QString& modo, QWidget* owner = nullptr);

    DBGrid* dbgBusca;
    QRadioButton *rbAtiva, *rbEncerrada, *rbTodas;
    QLineEdit *dtpi, *dtpf;
    QComboBox* cbCamposBusca;   // "NOME FANTASIA", "NOME/RAZÃO", "NUMERO", "SÉRIE"
    QComboBox* cbOpcoesBusca;   // "COMECE COM" ... "TODOS OS TERMOS"
    QLineEdit* eTexto;
    QPushButton *btnFiltro, *btnNovo, *btnVisualizar, *btnFechar;

    void Filtra();
    // Opens the invoice window: on the current row (`nova` false) or on a new note.
    void AbreNota(bool nova);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    DataSet* lista() const;
    void situacao(int diasParametro);
    bool entrada() const { return m_modo == QStringLiteral("E"); }
    QString m_modo;
};
