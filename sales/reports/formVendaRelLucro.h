#pragma once
// "Demonstrativo de Lucro": profit per closed sale note, or per payment species.

#include "sales/reports/RelatorioVenda.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TformVendaRelLucro : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelLucro(QWidget* owner = nullptr);

    QComboBox* cbOrdem;
    QComboBox* cbTipoData;
    QCheckBox* cbPorForma;     // "Sair por forma de pagamento"
    QLineEdit* edRomaneio;     // shown with VE_PEDE_ORCTO

protected:
    void imprime() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    // Leaving the packing-list field: its number looked up; false (focus kept) when not found.
    bool confereRomaneio();
    int m_romaneio = 0, m_idRomaneio = 0;
};
