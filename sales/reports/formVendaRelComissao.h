#pragma once
// "Relatório de Comissão": the sellers' commission of a period, in the company's commission model.

#include "sales/reports/RelatorioVenda.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TformVendaRelComissao : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelComissao(QWidget* owner = nullptr);

    QComboBox* cbTipoData;        // "Emissão", "Fechamento"
    QComboBox* lcbVendedor;
    QPushButton* sbDemitidos;
    QCheckBox* cbMudaPagina;      // "Mudar de página quando mudar Vendedor"
    QCheckBox* cbCabecalho;       // "Sair cabeçalho com o nome da empresa"
    QLineEdit* edComGerente;      // "Comissão Gerente", percent
    QCheckBox* cbVerificaDias;    // "Verificar qtd dias?"
    QLineEdit* edDias;
    QPushButton* btnExcel;

protected:
    void imprime() override;

private:
    // The fourth model: commission on received instalments line by line, per sub-model asked.
    void imprimePorParcelas();
    bool m_excel = false;
    bool m_porParcelas = false;
};
