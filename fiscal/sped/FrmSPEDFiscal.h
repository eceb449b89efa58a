#pragma once
// "SpedFiscal": the month's EFD ICMS/IPI file. The block buttons fill the writer from the database
// one block at a time (the enabled button moves along 0 → b → C → D → E → G → H → K → 1), "Gerar
// TXT" writes what was filled, "Cancela Geração" drops it; the complete run checks the period's
// documents first and writes the whole file, block C in slices so that a month of any size keeps
// the memory flat, with its progress shown. The accountant of record 0100 is kept here too.
// Opened from the Sintegra window.

#include "fiscal/files/sped/FisSPEDFiscal.h"

#include <QDialog>

#include <memory>

class DataSet;
class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace SpedFiscal {
struct Opcoes;
struct Contador;
} // namespace SpedFiscal

class TFrmSPEDFiscal : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSPEDFiscal(QWidget* parent = nullptr);
    ~TFrmSPEDFiscal() override;

    Sped::TFisSPEDFiscal FisSPEDFiscal1;

    QLineEdit *edtFile, *edBufLinhas;
    QComboBox* cbEstado;
    QDateEdit *DtRef, *DateTimePicker1, *DateTimePicker2, *dtInventario;
    QCheckBox* cbInventario;
    QPlainTextEdit *memoError, *memoTXT;
    QPushButton *btnB_Completo, *btnValidar, *btnB_0, *btnB_B, *btnB_C, *btnB_D, *btnB_E, *btnB_G, *btnB_H, *btnB_K, *btnB_1,
        *btnTXT, *btnCancelaGeracao, *btnTXTError, *btnGravarBloco9, *btnConfirmarCadastroContador;
    QLineEdit *edtContNome, *edtContCPF, *edtContCRC, *edtContCNPJ, *edtContCEP, *edtContEndereco, *edtContNumero,
        *edtContComplemento, *edtContBairro, *edtContFone, *edtContFax, *edtContEmail, *edtContCodMun;
    DBGrid* dbgErros;
    QProgressBar* pbProgresso;
    QLabel* lblProgresso;
    DataSet* cdsErros;

    // Lines of the written file shown at most (the whole file stays on disk).
    static constexpr int LinhasMostradas = 5000;
    // Notes of block C written per slice in the complete run.
    static inline int NotasPorFatia = 1000;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    SpedFiscal::Opcoes opcoes() const;
    SpedFiscal::Contador contador() const;
    void mostraContador();
    void confirmaContador();
    bool validar();
    void completo();
    void gerarTxt();
    void carregaArquivo();
    void avisaGerado(bool escrito);
    void andamento(int feito, int total, const QString& texto);
    void refAno();

    struct Estado;
    std::unique_ptr<Estado> m_e;
};
