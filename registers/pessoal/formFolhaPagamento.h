#pragma once
// Payroll windows: the month's staff list with their earnings and deductions ("Folha de Pagamento
// - Lista de Funcionários"), one staff member's entries of the month ("Lançamentos da Folha") and
// the salary receipts ("Recibo Salarial"), as text for the dot-matrix printer or as a report.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"
#include "registers/pessoal/FolhaPagamento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

class DBGrid;

// The month, year and cost-centre controls the payroll windows share.
struct PeriodoFolha {
    QComboBox* cbMes;
    QSpinBox* spnAno;
    QComboBox* dblCentroCusto;
    int mes() const { return cbMes->currentIndex() + 1; }
    int ano() const { return spnAno->value(); }
    int centroCusto() const;
};

class TformGrdFuncionario : public QDialog {
    Q_OBJECT
public:
    explicit TformGrdFuncionario(QWidget* owner = nullptr);
    PeriodoFolha periodo;
    QCheckBox* chkAtivos;
    QPushButton *btnFiltro, *btnFolha, *btnImprimir, *btnFuncionarios, *btnFechar;
    QTableWidget* grdFuncionario;

    void Filtra();
    void btnFolhaClick();
    void btnImprimirClick();

private:
    void fechaLista();
    QList<int> m_ids;
    QList<Currency> m_salarios;
};

class TformCadFolha : public QDialog {
    Q_OBJECT
public:
    // The staff member and month handed over by the payroll list.
    TformCadFolha(QWidget* owner, const QString& textoPeriodo, const QString& textoFuncionario, const QString& mesAno,
                  int idFuncionario, Currency salario);
    ~TformCadFolha() override;
    QLabel *lblPeriodo, *lblFuncionario, *lblProventos, *lblDescontos, *lblLiquido;
    DBGrid* dbgFolha;
    QPushButton *btnNovo, *btnAlterar, *btnSalvar, *btnCancelar, *btnExcluir, *btnProDesc, *btnFechar;

    void TotalFolha();
    void Botoes();
    void btnNovoClick();
    void btnSalvarClick();
    void btnExcluirClick();
    void btnFecharClick();

protected:
    void reject() override;

private:
    void campoAlterado(const QString& campo);
    QString m_mesAno;
    int m_id;
    Currency m_salario, m_abono;
    bool m_ajustando = false;
};

class TformFuncionarioRecibo : public QDialog {
    Q_OBJECT
public:
    explicit TformFuncionarioRecibo(QWidget* owner = nullptr, int mes = 0, int ano = 0, int centroCusto = 0);
    PeriodoFolha periodo;
    QComboBox* dblFuncionario;
    QCheckBox *chkEmpresa, *chkLogomarca;
    QRadioButton *rbMatricial, *rbJatoTinta;
    QPushButton *btnImprimir, *btnFechar;
    void btnImprimirClick();
};

// The receipts as half-sheet pages, one staff member a page; `mesAno` as in the title ("MAIO/2024").
Relatorio::Definicao DefinicaoRecibos(const QList<FolhaPagamento::Recibo>& recibos, const QString& mesAno, bool empresa, bool logomarca);
