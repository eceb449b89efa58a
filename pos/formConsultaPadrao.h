#pragma once
// The point-of-sale lookup ("Consulta de Produtos" / "Consulta de Clientes"): finds a product for
// the next item or the sale's customer and fills the sale screen with it. Every typed text is a
// bound value; a description is found where it contains the text (through the descriptions kept
// in memory), a code by equality.

#include <QDialog>

#include <optional>

class DBGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Ecf {

class TformPrincipal;

class TformConsultaPadrao : public QDialog {
    Q_OBJECT
public:
    enum class Tipo { Produtos, Clientes };
    TformConsultaPadrao(TformPrincipal& tela, Tipo tipo, QWidget* parent = nullptr);
    ~TformConsultaPadrao() override;

    QComboBox* cbCampoRealizarPesquisa = nullptr;
    QLineEdit* editConsultaPadrao = nullptr;
    QPushButton* btnConsultar = nullptr;
    DBGrid* dbGridConsultaPadrao = nullptr;
    QWidget* pnlDadosProduto = nullptr;
    QLineEdit* editNCM = nullptr;
    QLineEdit* editCEST = nullptr;

    // The window kept for the next item: back to its opening state (option "Descrição", nothing
    // typed, no result), and, after use, the result let go.
    void Reinicia();
    void Libera();
    // Sets the option (0 description / name, 1 code) and the text, and searches.
    void Pesquisa(int opcao, const QString& texto);
    void btnConsultarClick();
    // A row chosen (Enter, or a double click).
    void Escolhe(bool porEnter);
    // A product search that found exactly one product (a scanned code): that product is picked at
    // once, without showing the window — true when picked, false when refused (with its message);
    // nullopt when the search found none or several.
    std::optional<bool> EscolheSeUnico();
    void MostraCodigosProduto();
    // Where the sale screen's cursor goes after a pick (nullptr: nothing was picked).
    QWidget* FocoAoFechar() const { return m_foco; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void escolheProduto(bool porEnter);
    void escolheCliente();
    TformPrincipal& m_tela;
    Tipo m_tipo;
    QWidget* m_foco = nullptr;
};

} // namespace Ecf
