/*
 * Declares two dialogs whose public pointers are child widgets owned through Qt's parent links,
 * while the private lists hold the records behind the grids. Atualiza reloads list and grid
 * together and should follow each change to the data.
 */
#pragma once
// The shipper's send batches: "Lote de Conhecimentos" (CT-e entries, written as conemb.txt) and
// "Lote de Ocorrências" (delivery occurrences, written as ocoren.txt).

#include "verticals/freight/LoteEmbarcador.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QWidget;

class TformTraLoteCTE : public QDialog {
    Q_OBJECT
public:
    explicit TformTraLoteCTE(QWidget* owner = nullptr);

    QTableWidget* dbgLote;
    QPushButton* btnNovo;
    QPushButton* btnExcluir;
    QPushButton* btnGerar;
    QPushButton* btnConfigurar;
    QPushButton* btnFinalizar;
    QPushButton* btnLotesEnviados;
    QPushButton* btnFechar;
    QWidget* pnlEntrada;
    QLineEdit* edtNumeroCTE;
    QComboBox* cbTipo;
    QPushButton* btnSalvarEntrada;
    QPushButton* btnCancelarEntrada;
    QGroupBox* gbLotes;
    QTableWidget* dbgLotes;
    QPushButton* btnSelecionar;
    QPushButton* btnFecharLotes;

    void Atualiza();

private:
    void mostraEntrada(bool sim);
    // Same order as the rows of dbgLote, whose current row is used as an index here.
    QList<Frete::LinhaLote> m_linhas;
    QList<Frete::LoteEnviado> m_enviados;
    // Together with m_horaArquivo this names the file whose entries are listed and generated. Both
    // are null until an earlier batch is selected, and they must be set as a pair.
    QDate m_dataArquivo;
    QTime m_horaArquivo;
};

class TformTraLoteOcorrencia : public QDialog {
    Q_OBJECT
public:
    explicit TformTraLoteOcorrencia(QWidget* owner = nullptr);

    QTableWidget* dbgOcorrencia;
    QPushButton* btnNovo;
    QPushButton* btnExcluir;
    QPushButton* btnGerar;
    QPushButton* btnConfigurar;
    QPushButton* btnFinalizar;
    QPushButton* btnAlterar;
    QPushButton* btnFechar;
    QWidget* pnlOcorrencia;
    QLineEdit* edtNumeroNF;
    QLineEdit* edtSerieNF;
    QLineEdit* edtData;
    QTimeEdit* edtHora;
    QComboBox* cbOcorrencia;
    QLineEdit* edtDetalhamento;
    QComboBox* cbObsEntrada;
    QPushButton* btnSalvarOcorrencia;
    QPushButton* btnCancelarOcorrencia;

    void Atualiza();

private:
    // Opens the panel on a copy of the values; nothing is written before the save button is
    // pressed.
    void edita(const Frete::Ocorrencia& o);
    QList<Frete::LinhaOcorrencia> m_linhas;
    int m_editando = -1;   // the occurrence in the panel (0 a new one), -1 none
};
