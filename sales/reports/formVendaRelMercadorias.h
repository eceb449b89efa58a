#pragma once
// "Resumo das Mercadorias", "Mercadorias sem Cadastro" and "Relação dos Serviços Executados": the
// goods and services that went out in a period, through the generic columnar printout.

#include "sales/reports/MercadoriasVendidas.h"
#include "sales/reports/RelatorioVenda.h"

class QGroupBox;
class QSpinBox;
class QTimeEdit;
namespace JanelaRelatorioEstoque { class CampoFornecedor; }

class TformVendaRelMercadorias : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelMercadorias(QWidget* owner = nullptr);

    QComboBox *cbOrdem, *cbData, *cbTipo, *cbVendas;
    QCheckBox *chbGrupo, *chbSubgrupo;
    QSpinBox* edPrimeiros;   // "Sair primeiros" n "ítens mais vendidos"
    QComboBox *DblGrupo, *DblSubgrupo, *DblFab, *dblCondicao, *dblTipoNota;
    QLineEdit* eFornecedor;
    QGroupBox* gbHorario;    // "Horário": the stock check's hours of each day
    QTimeEdit *edHoraInicio, *edHoraFim;
    QPushButton *btnImprimirHorario, *btnFecharHorario;

protected:
    void imprime() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mudaTipo();
    void imprimeComHoras(const QTime& inicio, const QTime& fim);
    JanelaRelatorioEstoque::CampoFornecedor* m_fornecedor;
};

class TformVendaRelMercAvulsa : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelMercAvulsa(QWidget* owner = nullptr);

    QComboBox* cbData;   // "Data do Filtro"
    QLineEdit* eFornecedor;

protected:
    void imprime() override;

private:
    JanelaRelatorioEstoque::CampoFornecedor* m_fornecedor;
};

class TformVendaRelServExecutado : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelServExecutado(QWidget* owner = nullptr);

    QComboBox *cbOrdem, *cbData, *cbVendas, *dblGrupo, *dblTipoNota, *dblFuncionario;
    QCheckBox *chbGrupo, *chbNumeroOS;

protected:
    void imprime() override;
};
