/*
 * Declares the dialog that lists and edits carriers. The button handlers change the records of a
 * shared data set, and the private helpers bring the widgets in line with its current row.
 */
#pragma once
// "Cadastro de Transportadoras": the carriers register (dmENT.cdsTransportadora), read by the
// transport group of every fiscal document.

#include <QDialog>

class DBComboBox;
class DBEdit;
class DBGrid;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TformTransportadoraCadastro : public QDialog {
    Q_OBJECT
public:
    // Opens the carriers list when it is still closed.
    explicit TformTransportadoraCadastro(QWidget* parent = nullptr);

    // The widgets are created in the constructor and owned by Qt's parent tree, so they must not
    // be deleted separately.
    DBGrid* dbgTransportadoras = nullptr;
    QGroupBox* gbDados = nullptr;
    DBEdit *dbeCodigo = nullptr, *dbeNome = nullptr, *dbeNomeFantasia = nullptr, *dbeCNPJ = nullptr, *dbeInscricao = nullptr,
           *dbeLogradouro = nullptr, *dbeNumero = nullptr, *dbeComplemento = nullptr, *dbeTelefone = nullptr, *dbeFax = nullptr,
           *dbeSite = nullptr, *dbeEmail = nullptr, *dbeContato = nullptr, *dbeRNTC = nullptr;
    // These hold codes (CODBAIRRO, CODCIDADE) and show names; carregaListas fills them.
    DBComboBox *dblBairro = nullptr, *dblCidade = nullptr;
    QRadioButton *rbFisica = nullptr, *rbJuridica = nullptr;
    QLabel *lblCNPJ = nullptr, *lblInscricao = nullptr, *lblUF = nullptr;
    QPushButton *btnNovo = nullptr, *btnAlterar = nullptr, *btnSalvar = nullptr, *btnCancelar = nullptr, *btnExcluir = nullptr,
                *btnFechar = nullptr, *btnCadBairro = nullptr, *btnCadCidade = nullptr;

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnCadBairroClick();
    void btnCadCidadeClick();
    // The document labels and mask of a person type ("F" CPF/RG, else CNPJ/Inscrição Estadual).
    void MostraPessoa(const QString& pessoa);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Called on each state change or reload of the data set.
    void ajustaBotoes();
    void carregaListas();
    void mostraUF();
    // The user's choice: stores the type while editing, then shows it.
    void escolhePessoa(const QString& pessoa);
};
