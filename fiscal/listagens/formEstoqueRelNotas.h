#pragma once
// "Relação das Notas Fiscais de Entrada/Saída": the invoice listings of a period in their text models.

#include "fiscal/listagens/RelatorioNotas.h"
#include "platform/report/Pagina.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TformEstoqueRelNotas : public QDialog {
    Q_OBJECT
public:
    // `tipoES`: 'E' entry notes, 'S' exit notes.
    TformEstoqueRelNotas(QWidget* parent, QChar tipoES);
    QChar TipoES;
    QDateEdit *dtpDatai, *dtpDataf;
    QComboBox *cbData, *cbOrdem, *cbSit, *cbTipo2, *cbTipo, *dblCC, *dblCFOP, *dblTipoNota;
    QCheckBox *chbHist, *chbPbruto;
    QButtonGroup *rgNota, *rgPessoa, *rgMod;
    QLineEdit *eCli, *eComp;
    QGroupBox* gbPisCofins;                 // product codes of "Apenas Produtos"
    QLineEdit *editCodPIS, *editCodCOFINS;
    QPushButton *btnImpMatricial, *btnFechar;
    int IdFornecedor = 0;
    void btnImpMatricialClick();

private:
    QString m_nomeAnterior;
    void eCliExit();
    void ListaProdutos(const RelatorioNotas::Filtro& f);
    Relatorio::Documento RelatorioProdutos(const std::vector<RelatorioNotas::ItemProduto>& itens) const;
};
