#pragma once
// "Relatório": the generic print window of AbreImpressao. It prints a dataset as a fixed-width
// text report (geImpressao.h): on the dot-matrix printer ("Matricial", port lpt1) or through the
// file C:\REL.TXT shown by the text preview ("Vídeo" on screen, "Jato Tinta" on the page printer).
// The columns are the fields whose Tag is 1 to N, N being the dataset's Tag, in Tag order (equal
// Tags in field order); read-only columns are summed.
#include "framework/geImpressao.h"

#include <QDialog>
#include <functional>

class DataSet;
class QRadioButton;
class QSpinBox;
class QPushButton;

class TformgeImpressao : public QDialog {
    Q_OBJECT
public:
    explicit TformgeImpressao(QWidget* parent = nullptr);

    QString Titulo;
    QString CampoQuebra;
    DataSet* Dados = nullptr;
    int Limite = 0;
    bool SomentePeriodo = false;   // the cash flow without its band lines

    QRadioButton* rbMatricial = nullptr;
    QRadioButton* rbVideo = nullptr;
    QRadioButton* rbJatoTinta = nullptr;
    QSpinBox* edtPagInicial = nullptr;
    QSpinBox* edtPagFinal = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnFechar = nullptr;

    void btnImprimirClick();

    // The columns of a dataset as the report prints them.
    static std::vector<ColunaImpressao> colunasDe(const DataSet& dados);
    // The text-preview mode for the page printer: 80 columns portrait, wider reports landscape.
    static QString modoJatoTinta(int largura);

    // The company name heading every page (the main window's NomeEmpresa), wired at start-up.
    static std::function<QString()> NomeEmpresa;
    // Its street address and city line (slip headers), wired with it.
    static std::function<QString()> EnderecoEmpresa;
    static std::function<QString()> CidadeEmpresa;
    static std::function<QString()> TelefoneEmpresa;
};

// Opens the print window for the dataset, modally, and frees it. `limite` > 0 stops after that
// many rows.
// `somentePeriodo`: a "FLUXO DE CAIXA" report prints only the period's rows.
void AbreImpressao(const QString& titulo, const QString& campoQuebra, DataSet& dados, int limite = 0, bool somentePeriodo = false);
