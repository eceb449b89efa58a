#pragma once
// "Documentos": scanned document pictures of an owner (a customer, a member's vehicle, a claim)
// kept as files in a configured folder, one row per picture in the owner's list. The rows are
// posted into the list; the list's owner writes them with its record.

#include <QDialog>

#include <functional>

class DataSet;
class DBGrid;
class QLabel;
class QPushButton;

class TformCliforDocumentos : public QDialog {
    Q_OBJECT
public:
    // `pasta`: the folder as configured (a Windows path is mapped); `lista`: rows with the text
    // column IMAGEM (the file name without folder); `dono`: the owner's id in the names;
    // `prefixo`: what the names begin with ("imagem", "veiculo", "sinistro").
    TformCliforDocumentos(QWidget* parent, const QString& pasta, DataSet* lista, int dono, const QString& prefixo);

    DBGrid* dbgImagens;   // "Endereço das Imagens"
    QLabel* imgDocumento;
    QPushButton *btnAdicionar, *btnExcluir;

    // The picture file the user picks (a file dialog; tests replace it).
    static std::function<QString(QWidget*)>& EscolheArquivo();

    void btnAdicionarClick();
    // Adds a picture file ("" = the choice was cancelled).
    void Adicionar(const QString& arquivo);
    void btnExcluirClick();
    void MostraImagem();

private:
    QString m_pastaConfigurada, m_pasta;
    DataSet* m_lista;
    int m_dono;
    QString m_prefixo;
};
