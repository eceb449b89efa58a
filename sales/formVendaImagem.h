#pragma once
// "Imagens do Cliente": the customer's stored photo and the picture files of the customer's register
// (the folder CL_PASTA_IMAGEM), one file at a time with the navigator; shown when a customer is
// chosen on a sale note and VE_IMG_CLIENTE is on.

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

class TformVendaImagem : public QDialog {
    Q_OBJECT
public:
    TformVendaImagem(QWidget* owner, int idCliFor);

    QLabel* imgArquivo;   // the current row's picture file
    QLabel* imgFoto;      // the stored photo
    QLabel* lArquivo;     // the current row's file name
    QPushButton *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
    // The navigator: -2 first, -1 prior, +1 next, +2 last.
    void DBNavigator1Click(int passo);
    int linhaAtual() const { return m_atual; }

private:
    void mostra(bool abrindo);

    struct ImagemCliente {
        QString arquivo;
        QByteArray foto;
    };
    QList<ImagemCliente> m_linhas;
    int m_atual = 0;
};

// The window is shown when VE_IMG_CLIENTE is on and the customer has a stored photo or a picture file name.
bool MostraImagensCliente(int idCliFor);
