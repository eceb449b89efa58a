#pragma once
// "Relatório das Mercadorias": the product list in nine models, to the page preview, to the
// fixed-width text report (models 3, 5 and 6) or to the column export.

#include "stock/relatorios/RelacaoMercadorias.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
namespace JanelaRelatorioEstoque { class CampoFornecedor; }
namespace Relatorio { struct Definicao; }

class TformEstoqueRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueRelatorio(QWidget* owner = nullptr);

    QComboBox *cbOrdem, *cbEstoque, *cbModelo, *cbStatus, *cbTipoProduto, *cbSegundaColuna;
    QComboBox *DblGrupo, *DblSubgrupo, *DblFab, *dblClas1, *dblClas2, *dblTipoLocalizacao, *cbTipoPesquisa, *cbPresenca, *cbTipoPreco;
    QLineEdit *eCli, *edtValor;
    QCheckBox *chbGrupo, *chbSubgrupo, *chbTotaliza, *chbAplicacao;
    QGroupBox* gbGrade;   // "Grade:": the split check box and the colour and size lists
    QCheckBox* chbGrade;
    QComboBox *dblCor, *dblTam;
    QListWidget* lbLoc;
    QDateEdit *edtDtInicial, *edtDtFinal;
    QPushButton *btnInclui, *BtnImprimir, *btnExcel, *BtnFechar;
    QTabWidget* abas;

    void BtnImprimirClick(bool excel = false);
    void btnIncluiClick();

    // The page layout of a model over the opened list (also for the tests' reading).
    static Relatorio::Definicao Layout(const RelacaoMercadorias::Filtro& f, const QString& tituloOrdem, bool prefixoSufixo);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    RelacaoMercadorias::Filtro filtro() const;
    void cbModeloExit();
    void cbOrdemExit();
    JanelaRelatorioEstoque::CampoFornecedor* m_fornecedor;
    std::vector<RelacaoMercadorias::Localizacao> m_localizacoes;
    bool m_trabalhaGrade = false;
};
