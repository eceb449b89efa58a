#pragma once
// "Cadastro de Endereços": the streets of one city, found by name or CEP, added, changed or
// deleted; as a picker (dmCLF->cdsEndereco->Tag 99) it hands a street back: Tag 100 with the list
// on the chosen street, -100 when the user confirmed a name that is not listed (then
// dmCLF->cdsCidade stands on the city chosen in the list).

#include <QDialog>

class DBGrid;
class DataSet;
class DBLookupComboBox;
class QLineEdit;
class QComboBox;
class QPushButton;

class TFormLogradouro : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogradouro(QWidget* parent = nullptr);
    ~TFormLogradouro() override;

    QComboBox* cbCidade;          // "Mostrar Somente Cidade:"
    QLineEdit* edtCepUnico;       // "CEP Único" (read-only)
    QLineEdit* edtNomeRua;        // "Nome da Rua"
    QLineEdit* edtCEP;            // "CEP"
    DBGrid* dbgEndereco;
    QPushButton *btnNovo, *btnAlterar, *btnExcluir, *btnFechar, *btnFiltrar;

    // The city whose streets are listed.
    int CidadeEscolhida() const;
    void SelecionaCidade(int codCidade);
    void Filtrar();
    void edtNomeRuaChange();
    void edtCEPChange();
    // A click on a column title (0-based as listed: Código, Tipo, Nome da Rua, CEP, Bairro, Cidade, UF).
    void dbgEnderecoTitleClick(int coluna);
    void btnNovoClick();
    void btnAlterarClick();
    void btnExcluirClick();
    // Enter in the list / in the name box.
    void dbgEnderecoEnter();
    void edtNomeRuaEnter();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void abreLista(const QString& ordem);
    void localizaPrefixo(const QString& campo, const QString& texto);
    void atualizaBotoes();
    QString m_ordem = QStringLiteral("LOGRADOURO");
    QList<DataSet*> m_abertas;
};
