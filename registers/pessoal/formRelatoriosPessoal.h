#pragma once
// The staff reports ("Resumo da Folha de Pagamento", "Relação dos Funcionários", "Relação com
// Horário de Trabalho") and the staff labels ("Etiqueta de Funcionários").

#include "registers/pessoal/RelatoriosPessoal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

// What the three report windows share: the cost-centre and sector filters (Delete clears them),
// "Sair Logomarca", "&Imprimir" and "&Fechar".
class TformRelatorioFuncionarios : public QDialog {
    Q_OBJECT
public:
    QComboBox *dblCentroCusto, *dblSetor = nullptr;
    QCheckBox* chkLogomarca;
    QCheckBox* chkAtivos = nullptr;
    QPushButton *btnImprimir, *btnFechar;
    virtual void btnImprimirClick() = 0;

protected:
    TformRelatorioFuncionarios(QWidget* owner, const char* nome, const QString& legenda, bool comSetor);
    RelatoriosPessoal::Filtro filtro() const;
    QFormLayout* m_form;
};

class TformFuncionarioResumo : public TformRelatorioFuncionarios {
    Q_OBJECT
public:
    explicit TformFuncionarioResumo(QWidget* owner = nullptr);
    QComboBox* cbMes;
    QSpinBox* spnAno;
    void btnImprimirClick() override;
};

class TformFuncionarioRelatorio : public TformRelatorioFuncionarios {
    Q_OBJECT
public:
    explicit TformFuncionarioRelatorio(QWidget* owner = nullptr);
    QCheckBox* chkNascimento;
    void btnImprimirClick() override;
};

class TformFuncionarioRelHorario : public TformRelatorioFuncionarios {
    Q_OBJECT
public:
    explicit TformFuncionarioRelHorario(QWidget* owner = nullptr);
    void btnImprimirClick() override;
};

class TformFuncionarioEtiqueta : public QDialog {
    Q_OBJECT
public:
    explicit TformFuncionarioEtiqueta(QWidget* owner = nullptr);
    QComboBox* dblNome;
    QLineEdit* edtEmpresa;
    QDateEdit *edtInicio, *edtFim;
    QPushButton *btnAdicionar, *btnImprimir, *btnEsvaziar, *btnExcluir, *btnFechar;
    QTableWidget* grdSelecao;
    void btnAdicionarClick();
    void btnImprimirClick();
    void btnEsvaziarClick();
    void btnExcluirClick();

protected:
    void reject() override;

private:
    void mostra();
    QList<RelatoriosPessoal::Etiqueta> m_lote;
};
