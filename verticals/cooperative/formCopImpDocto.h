#pragma once
// "Imprime Cadastro/Recibo/Certificado": the member's documents from the customer register, and the
// texts they print.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TformCopImpDocto : public QDialog {
    Q_OBJECT
public:
    // `tipo`: the document chosen at opening ("Contrato" or "Certificado").
    TformCopImpDocto(QWidget* owner, int idCliFor, int codVeiculo, const QString& tipo);

    QComboBox* cbTipo;
    QLineEdit *edtPlaca1, *edtPlaca2, *edtPlaca3;
    QPushButton *btnImprimir, *btnCancelar, *btnConfiguracoes;
    QGroupBox* gbConfiguracoes;
    QPlainTextEdit *memCertificado, *memContrato2, *memContrato3;
    QLineEdit* edtContrato1;
    QPushButton *btnConfirma, *btnCancela;
    // "Imprimir Outros documentos": a letter model printed for the member.
    QPushButton* btnOutros;
    QGroupBox* gbOutros;
    QComboBox* cbModelo;
    QPushButton *btnCadCartas, *btnImprimeOutro, *btnCancelaOutro;

private:
    int m_cliente, m_veiculo;
};
