#pragma once
// The services of the note on "&3 - Peças e Serviços": the grid of its service lines, their footer
// buttons (I, A, E on the grid) and the entry panel: a registered service (priced for the vehicle's
// engine type) or one without register (name, cost centre and account), who performs it
// ("Interno", "S/Comis.", "Externo" with its provider and cost, "Rateado" split among employees in
// "Comissão Rateada"), quantity, price and discount. Lines are written at once on the stored note
// being edited, with the service order's totals.

#include "platform/core/Currency.h"

#include <QDialog>
#include <QWidget>

class DataSet;
class DBGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TformVendaCadastro;

class TpnServicos : public QWidget {
    Q_OBJECT
public:
    TpnServicos(QWidget* pagina, TformVendaCadastro* janela);
    DBGrid* dbgServicos;
    QPushButton* sbGridInsereServ;
    QPushButton* sbGridAlteraServ;
    QPushButton* sbGridExcluiServ;
    QPushButton* sbGridSerRateado;     // "Serviços Rateados"
    QPushButton* sbGridSerNF;          // "NF Serviço" of the line on the cursor
    QWidget* pnServico;
    QStackedWidget* nbServico;         // page 0 registered service, 1 without register
    QComboBox* dblkcbServico;
    QLineEdit* dbeServicoNC;
    QComboBox* dblCCServ;
    QComboBox* dblContaServ;
    QPushButton* sbServicoNC;          // "Serviço sem cadastro"
    QComboBox* cbTipo;
    QStackedWidget* nbTipoMecanico;    // page 0 employee, 1 provider, 2 several (split)
    QComboBox* dblMecanico;
    QComboBox* dblTerceiro;
    QLineEdit* dbePrecoCustoServ;      // "Pr.Custo Serv.Terceirizado:"
    QLineEdit* dbeQteServico;
    QLineEdit* dbeValorServico;
    QLineEdit* dbeDescontoServ;
    QPushButton* btnSalvarServ;
    QPushButton* btnCancelarServ;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void mostraNota(int idMovimento);
    void atualizaBotoes();
    bool podeEditar() const;
    void abre(bool nova);
    void escolheServico();
    void tipoMudou();
    void btnSalvarServClick();
    void sbGridExcluiServClick();
    void sbGridSerNFClick();
    void fechaPainel();
    void mostraSemCadastro(bool semCadastro);
    void rateio(int idServicoOS);
    int motorDaNota() const;
    TformVendaCadastro* m_janela;
    DataSet* m_servicos;
    int m_idMovimento = 0;
    int m_idServicoOS = 0;   // the line being changed (0 a new one)
    int m_ultimoExecutor = 0;
    // VE_PEDESENHA_SERV: the employee whose password was asked for the services of this edit of
    // the note (0 until asked; asked again when the note is put in new or edit anew).
    int m_funcionarioServicos = 0;
    // The line's price when the value box was entered: a changed price needs the right "Alterar
    // valor do serviço".
    Currency m_valorServicoAnterior;
    bool valorServicoLiberado(Currency valor);
};

// "Comissão Rateada": the employees who share a service line, each with the share of the line's
// value and the commission rate; the bases are worked out on "Gravar" (the shares must make 100 %).
class TformVendaRateio : public QDialog {
    Q_OBJECT
public:
    TformVendaRateio(QWidget* owner, int idServicoOS);
    QTableWidget* dbgRateio;      // columns: employee, % of the base, commission %, base
    QPushButton* btnIncluir;
    QPushButton* btnExcluir;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;

private:
    void linha(int idFuncionario, double percentual, double comissao, const QString& base);
    void grava();
    int m_idServicoOS;
};

// The scheduling of the next service of a line's service (asked after the line is saved): the
// customer's mobile phone, the date (moved by the vehicle's average kilometres per month), whether
// to contact by mobile messenger, and the vehicle; "Salvar a inclusão ou alteração" writes it.
class TformVendaAgendamento : public QDialog {
    Q_OBJECT
public:
    TformVendaAgendamento(QWidget* owner, int idMovimento, int codServico);
    QLineEdit* editCelularClienteAgendamento;
    QLineEdit* dbeditDATA_AGENDAMENTO;
    QComboBox* cbZap;
    QLineEdit* editMediaKmRodadoMes;
    QLabel* lVeiculo;
    QPushButton* btnSalvarAgendamentoServico;
    QPushButton* btnCancelarAgendamentoServico;

private:
    void salva();
    int m_meses = 0, m_km = 0;
    int m_idMovimento, m_codServico;
    QString m_placa, m_marca, m_modelo;
    int m_kmAtual = 0;
};
