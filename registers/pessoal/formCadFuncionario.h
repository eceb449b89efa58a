#pragma once
// The staff register ("Cadastro de Funcionários"): the staff record with its photo, dependants,
// routes, cost centres and working hours, and, on workstations with a fingerprint reader, the
// enrolment of the staff member's finger. Staff are never deleted: the dismissal date makes them
// inactive.

#include "framework/formPadraoCad.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

class DBEdit;
class DBLookupComboBox;
class DBComboBox;
class DBMemo;

class TFormCadFuncionario : public TformPadraoCad {
    Q_OBJECT
public:
    explicit TFormCadFuncionario(QWidget* owner = nullptr);
    ~TFormCadFuncionario() override;

    DBEdit *dbeCodigo, *dbeNome, *dbeApelido, *dbeCPF, *dbeRG, *dbeOrgExp, *dbeCTPS, *dbeSerie, *dbePIS, *dbeCNH, *dbeCategoriaCNH,
        *dbeVencimentoCNH, *dbeNascimento, *dbePai, *dbeMae, *dbeLogradouro, *dbeNumero, *dbeComplemento, *dbeCEP, *dbeTelefone,
        *dbeCelular, *dbeManequim, *dbeSapato, *dbeCargo, *dbeSalario, *dbeAbono, *dbeComissaoPeca, *dbeComissaoServico,
        *dbeCustoHomemHora, *dbeAdmissao, *dbeDemissao, *dbeOperadorECF, *dbeVendedorECF;
    DBLookupComboBox *dblNatural, *dblEstadoCivil, *dblBairro, *dblCidade, *dblCentroCusto, *dblSetor;
    DBComboBox *dbcSexo, *dbcCamisa;
    DBMemo* dbmObservacao;
    QLabel* imgFoto;
    QPushButton *btnFoto, *btnLimpaFoto, *btnReadmite;
    QPushButton *btnDependentes, *btnHorario, *btnRotas, *btnSetores, *btnBiometria;
    QRadioButton *rbCodigo, *rbNome;
    QLineEdit* edtLocalizar;

    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;
    void btnDependentesClick();
    void btnHorarioClick();
    void btnRotasClick();
    void btnSetoresClick();
    // Enrols the current staff member's finger on this workstation's reader.
    void btnBiometriaClick();
    void edtLocalizarChange(const QString& texto);
    void dbeCPFExit();
    void Botoes();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    // The small register button beside a lookup; F10 in the lookup does what the button does.
    void ligaBotao(QWidget* lookup, QPushButton* botao, std::function<void()> acao);
    QHash<QObject*, std::function<void()>> m_f10;
    void mostraFoto();
    void carregaFoto();
};

// The working hours of the current staff member ("Horário de Trabalho"): six times "HH:MM".
class TformCadHorario : public QDialog {
    Q_OBJECT
public:
    explicit TformCadHorario(QWidget* owner = nullptr);
    QLineEdit *edtEntrada1, *edtSaida1, *edtEntrada2, *edtSaida2, *edtEntradaSabado, *edtSaidaSabado;
    QPushButton *btnSalvar, *btnCancelar;
    void btnSalvarClick();
    void btnCancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QList<QLineEdit*> m_edits;
};
