#pragma once
// The month's time sheet of one staff member ("Ponto"): the grid of days with punches, worked
// time, absences, overtime, days off and occurrences; the month's totals and hour balance carried
// to the next month or settled in the payroll; punches corrected by hand, occurrences, the opening
// balance, scheduled punches for a period and the printed sheet.

#include "platform/report/Definicao.h"
#include "registers/pessoal/FolhaPonto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

class TformFuncionarioPonto : public QDialog {
    Q_OBJECT
public:
    explicit TformFuncionarioPonto(QWidget* owner = nullptr);

    QComboBox* dblFuncionario;
    QLineEdit* edtPeriodo;          // "MM/YY"
    QPushButton* btnFiltro;
    QLineEdit *edtHrEntrada1, *edtHrSaida1, *edtHrEntrada2, *edtHrSaida2, *edtHrEntradaS, *edtHrSaidaS;
    QTableWidget* grdPonto;
    QLineEdit *edtFaltas, *edtExtras, *edtFolgas, *edtSaldo, *edtSaldoAnterior;
    QRadioButton *rbTransportaSim, *rbTransportaNao;
    QPushButton *btnNovo, *btnExcluir, *btnOcorrencias, *btnImprimir, *btnLimparOcorrencias, *btnSaldoInicial, *btnInclusao;

    // Punch editor.
    QGroupBox* pnlEdicao;
    QLineEdit *edtEdEntrada1, *edtEdSaida1, *edtEdEntrada2, *edtEdSaida2;
    QDateEdit* edtEdData;
    QPushButton *btnEdConfirma, *btnEdCancela;
    // Occurrences.
    QGroupBox* pnlOcorrencia;
    QComboBox *cbTipo, *cbTurno;
    QDateEdit *edtOcoInicial, *edtOcoFinal;
    QLineEdit* edtOcoComentario;
    QPushButton *btnOcoConfirma, *btnOcoCancela;
    // Opening balance.
    QGroupBox* pnlSaldo;
    QSpinBox *spnHoras, *spnMinutos;
    QComboBox* cbTipoSaldo;
    QPushButton *btnSaldoConfirma, *btnSaldoCancela;
    // Automatic inclusion.
    QGroupBox* pnlInclusao;
    QDateEdit *edtIncInicial, *edtIncFinal;
    QRadioButton *rbIncSelecionado, *rbIncTodos;
    QLabel* lblIncNome;
    QPushButton *btnIncConfirma, *btnIncCancela;

    void CalculaPonto();
    void AbreEdicaoPonto(const QDate& dia, bool dataFixa);
    void btnNovoClick();
    void btnExcluirClick();
    void btnEdConfirmaClick();
    void btnOcorrenciasClick();
    void btnOcoConfirmaClick();
    void btnLimparOcorrenciasClick();
    void btnSaldoInicialClick();
    void btnSaldoConfirmaClick();
    void btnInclusaoClick();
    void btnIncConfirmaClick();
    void btnImprimirClick();
    void rbTransportaClick();

    const FolhaPonto::Mes& mes() const { return m_mes; }

protected:
    // Esc in a time of the punch editor clears that time (the window stays open).
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    int funcionario() const;
    bool periodo(int& ano, int& mes) const;
    QDate diaSelecionado() const;
    void mostraPainel(QGroupBox* painel);
    void fechaPaineis();
    void mostraHorario();
    FolhaPonto::Mes m_mes;
    bool m_calculado = false;
    bool m_mudandoTransporte = false;
};

// The printed sheet of a month for the staff member's signature; `saldo` prints the balance lines.
Relatorio::Definicao DefinicaoRelatorioPonto(const FolhaPonto::Mes& mes, const QString& periodo, const QString& funcionario, bool saldo,
                                              bool transportado);
