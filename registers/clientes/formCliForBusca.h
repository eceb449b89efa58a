#pragma once
// "Buscar Clientes" / "Buscar Fornecedores": the one place where a customer or supplier is looked
// up. Its Tag is the kind (1 customers, 2 suppliers, 3 both); in pick mode
// (dmCLF->cdsBuscaCliFor->Tag 99) a chosen row leaves the tag at 100 for RetornaBuscaCliFor.

#include "framework/Busca.h"
#include "registers/clientes/BuscaCliFor.h"

class DBGrid;
class DataSet;
class QComboBox;
class QLineEdit;
class QPushButton;

class TformCliForBusca : public FormBusca {
    Q_OBJECT
public:
    explicit TformCliForBusca(QWidget* parent = nullptr);

    QPushButton *btnNovo, *btnVisualizar, *btnCC, *btnPlaca, *btnBusca, *sbConcluido, *sbLimpaFiltro;
    QComboBox* cbCamposBusca;
    QComboBox* cbOpcoesBusca;
    QLineEdit* eTexto;
    DBGrid *dbgTelefone, *dbgEndereco;   // dbgPadrao (the list) comes from FormBusca

    void PreparaBusca(const QString& sql, int tag) override;

    QString TipoRegistro() const { return m_tipo; }
    // The statement of the current choices (also what the main window's SQL panel shows).
    OpcoesBuscaCliFor Opcoes() const;
    void MontaSQL();
    void btnBuscaClick();
    void sbLimpaFiltroClick();
    void eTextoChange();
    // Enter in the text box: picks the current row (pick mode, empty text, rows) or searches.
    void eTextoEnter();
    // Picks the current row (pick mode only).
    void sbConcluidoClick();
    bool btnNovoClick();
    bool btnVisualizarClick();
    void btnCCClick();
    // Plate (or prescription) search: asks for the plate and the model, then ProcuraPlaca.
    void btnPlacaClick();
    // The owners of the vehicles (or prescriptions) whose plate and model contain the texts become
    // the list; none found says so and leaves the list.
    void ProcuraPlaca(const QString& placa, const QString& modelo);
    void AtualizaDetalhes();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void abreCadastro(int id);
    QString m_tipo;
    QList<int> m_placa;
    bool m_mostrada = false;
};

// Opens the search of `tipo` (1 customers, 2 suppliers, 3 both) with its caption through AbreBusca;
// the chosen record comes back with RetornaBusca(alvo, campo, *dmCLF->cdsBuscaCliFor, "ID_CLIFOR").
void AbreBuscaCliFor(QWidget* owner, int tipo, const QString& legenda);
