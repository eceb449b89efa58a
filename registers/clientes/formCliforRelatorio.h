#pragma once
// "Relação dos Clientes" (mode 1) / "Relação de Fornecedores" (mode 2): filters, a report model and
// Imprimir (or Excel) over the customer register; see RelacaoCliFor for the rules.
#include "registers/clientes/RelacaoCliFor.h"

#include <QDialog>

#include <memory>
#include <optional>

class DataSet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TformCliforRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformCliforRelatorio(QWidget* parent = nullptr, int modo = 1);
    ~TformCliforRelatorio() override;

    QComboBox *cbOrdem, *cbTipoCliente, *cbCidade, *cbEstado, *cbClassificacao, *cbRota, *cbCategoria1, *cbCategoria2,
        *cbOperador, *cbBairro, *cbModelo, *cbCarta, *cbEtiqueta;
    QListWidget *lstBairros, *lstClientes;
    QLineEdit *edtCliente, *edtNovosDesde, *edtAniversarioInicio, *edtAniversarioFim;
    QCheckBox *chkTelefone, *chkDesativados, *chkSpc, *chkContratos, *chkLogomarca;
    QGroupBox *gbSairApenas, *gbCarta, *gbEtiqueta;
    QSpinBox *spnAtraso, *spnDias, *spnLinha, *spnColuna;
    QRadioButton *rbAtivos, *rbInativos;
    QPlainTextEdit* mmCarta;
    QLabel* lblAndamento;
    QPushButton *btnImprimir, *btnExcel, *btnTeste, *btnFechar, *btnAddBairro, *btnAddCliente;

    int Modo() const { return m_modo; }
    // The filters on screen.
    RelacaoCliFor::Filtro FiltroDaTela() const;
    // The result of the last printing.
    DataSet& Selecao() { return *m_selecao; }

    void Imprimir(bool excel);
    void TesteImpressao();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    int m_modo;
    bool m_contratos = false;
    std::unique_ptr<DataSet> m_selecao;
    std::optional<RelacaoCliFor::Situacao> m_situacao;   // read at the first printing
    std::vector<RelacaoCliFor::ModeloEtiqueta> m_etiquetas;

    void modeloMudou();
    void etiquetaMudou();
    void adicionaBairro();
    void adicionaCliente();
    void cartaMudou();
};
