#pragma once
// "Relatório das Receitas": the optical prescriptions of a period (by prescription or due date),
// of one seller and of a doctor, printed through the generic text report.

#include "platform/data/ConsultaSql.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QDialog>

class DataSet;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TformOticaRelReceita : public QDialog {
    Q_OBJECT
public:
    explicit TformOticaRelReceita(QWidget* parent = nullptr);

    QDateEdit *edtDataInicial, *edtDataFinal;
    QComboBox* cbFiltrarPor;    // "Data da Receita", "Data do Vencimento"
    QComboBox* cbVendedor;      // staff by nickname (first item: none)
    QLineEdit* edtMedico;
    QComboBox* cbModoMedico;    // "Contenha", "Igual à", "Comece com"
    QCheckBox* chkSairReceitas;
    QPushButton *btnImprimir, *btnFechar;

    // The list statement of the choices on screen, its values bound.
    ConsultaSql MontaConsulta() const;
    // "RELACAO DE RECEITAS - <filter>: mm/dd/yyyy A mm/dd/yyyy".
    QString Titulo() const;
    void btnImprimirClick();
    // "Sair receitas": every prescription of every customer, grouped by customer with both eyes.
    void ImprimeClientesComReceitas();
    static Relatorio::Definicao DefinicaoClientesComReceitas(const Relatorio::FonteDados* dados);
};
