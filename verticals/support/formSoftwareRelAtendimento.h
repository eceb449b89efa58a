#pragma once
// "Relatório dos Atendimentos": the agenda entries with requests attended, pending or cancelled in
// a period, listed (analytic) or counted per technician and way of attendance (summary), through
// the generic print.

#include <QDialog>
#include <QList>
#include <QString>

class DataSet;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace RelatorioAtendimento {

// One summary row: a run of consecutive listed rows of one technician.
struct Resumo {
    QString tecnico;
    int telefone = 0, internet = 0, visita = 0, empresa = 0, total = 0;
    double percentual = 0;   // total over every row listed, in percent
};
// `linhas`: technician and way of attendance ("T", "I", "V", "M") of each row, in the listed order.
QList<Resumo> Resume(const QList<QPair<QString, QString>>& linhas);

} // namespace RelatorioAtendimento

class TformSoftwareRelAtendimento : public QDialog {
    Q_OBJECT
public:
    explicit TformSoftwareRelAtendimento(QWidget* owner = nullptr);

    QLineEdit *edtDtInicial, *edtDtFinal, *edtCliente;
    QComboBox *cbTipoData, *cbSituacao, *cbTipoAtendimento, *cbTecnico, *cbOrdem, *cbRelatorio;
    QPushButton *btnImprimir, *btnFechar;
    DataSet* cdsAtendimento;
    DataSet* cdsResumo;

    void Imprimir();

private:
    int m_cliente = 0;
    QString m_clienteLembrado;
};
