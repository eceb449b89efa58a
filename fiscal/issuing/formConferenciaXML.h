#pragma once
// "Arquivos XML x Dados no SGBD": reads every XML file of a folder, separates authorised from not
// authorised documents and totals them by model, compares each authorised document with its note,
// lists the numbers missing from the sequence and the NFC-e of the period that were generated but
// not sent or have no key (with buttons to mark those as deleted). Opened by the Sintegra window's
// "Verificar XML", which hands it its period, totals and count.

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class PainelInutilizacao;

class TformConferenciaXML : public QDialog {
    Q_OBJECT
public:
    explicit TformConferenciaXML(QWidget* parent = nullptr);

    QLineEdit* editCaminhoXML;
    QDateEdit *dtpDatai, *dtpDataf;
    QPlainTextEdit *memoArquivosEncontrados, *memoXMLsAutorizados, *memoXMLsNaoAutorizados, *MemoXMLSemNotaLancada,
        *memoValoresDiferentesXMLsSGDB, *memoIntervalo;
    QLabel *lblQtdXMLsEncontrados, *lblQtdLancamentosEncontrados;
    QLineEdit *editTotalNFeAutorizados, *editTotalNFeNaoAutorizados, *editTotalNFCeAutorizados, *editTotalNFCeNaoAutorizados;
    QLineEdit *editTotalNFeSintegra, *editTotalNFCeSintegra;
    QTableWidget *gridNFsNaoEnviadas, *gridNFsSemChave;
    QLineEdit *editTotalNaoEnviadas, *editTotalSemChave;
    QPushButton *btnFiltrar, *btnDeletarNFCeGeradaNaoEnviada, *btnDeletarNotasSemChave, *btnInutilizar;
    PainelInutilizacao* painelInutilizacao;

    // The numbers missing between the lowest and the highest number read (all models and series
    // together), one a line; a run longer than FaixaLonga as one line "first a last".
    static QStringList NumerosPulados();
    static constexpr int FaixaLonga = 100;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void filtrar();
    void abrePendentes();
    void excluiDaLinhaAtual(QTableWidget* grade, const QString& pergunta);
    bool m_mostrado = false;
};
