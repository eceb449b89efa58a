#pragma once
// "Fotos mercadorias": a product's photos, kept as files in one folder with a row per photo.

#include <QDialog>

class DataSet;
class DBGrid;
class QLabel;
class QPushButton;

class TformMercadoriaFotos : public QDialog {
    Q_OBJECT
public:
    // `pasta`: the picture folder as configured (a Windows path is mapped); `prefixo` starts the
    // file names ("CAMINHO_FOTO" from the product search).
    TformMercadoriaFotos(QWidget* parent, const QString& pasta, DataSet* fotos, int idMercadoria, const QString& prefixo);

    DBGrid* dbgFotos = nullptr;
    QLabel* imgFoto = nullptr;
    QPushButton *btnAdicionar = nullptr, *btnExcluir = nullptr, *btnFechar = nullptr;

    void FormShow();
    // Adds a picture file ("" = the choice was cancelled).
    void Adicionar(const QString& arquivo);
    void btnAdicionarClick();
    void btnExcluirClick();
    void MostraFoto();
    QString Pasta() const { return m_pasta; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reabre();
    QString m_pastaConfigurada;
    QString m_pasta;
    DataSet* m_fotos;
    int m_id;
    QString m_prefixo;
};
