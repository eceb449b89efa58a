#pragma once
// Voiding of NF-e / NFC-e numbers through the command monitor. The same panel stands in the
// issuing window, in the two voiding windows of the menu and in the numbering check; where it
// stands decides how it appears, what it shows of the answer and what follows the answer.
// Nothing is stored in the database: the monitor's answer is only shown.

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class PainelInutilizacao : public QWidget {
    Q_OBJECT
public:
    enum class Local {
        Emissao,       // the issuing window's "Inutilizar NFe"
        Formulario,    // the menu window "Inutilizar NFE" (always shown; first answer line only)
        Inutilizar,    // the point-of-sale menu window "Inutilizar"
        Conferencia    // the numbering check's "Inutilizar"
    };

    PainelInutilizacao(Local local, QWidget* parent = nullptr);

    // Shows the panel as its place does: the general answer file removed, a 4-second pause, the
    // boxes cleared (model 55, series 1; the year keeps its text).
    void aparece();

    QLineEdit *edtJustificativaInutilizacao, *editAnoInutilizacao, *editModeloInutilizacao, *editSerieInutilizacao,
        *editNumeroInicial, *editNumeroFinal;
    QLabel* lblStatusEnvioInutilizacao;
    QPlainTextEdit* memoRetornoInutilizacao;
    QPushButton *Button4, *btnFecharInutilizacao;
    QPushButton* Button1;   // "Mensagem de retorno completa" (menu window only)

signals:
    void fechado();

private:
    void envia();
    void sai();
    void mostraRespostaCompleta();
    bool confere();

    Local m_local;
};

// "Inutilizar NFE" (Estoque > Cadastros > Notas Fiscais > "Inutilizar NFe e NFCe").
class TFormInutilizaNFe : public QDialog {
    Q_OBJECT
public:
    explicit TFormInutilizaNFe(QWidget* parent = nullptr);
    PainelInutilizacao* painel;
};

// "Inutilizar" (Estoque > Módulo ECF > "Inutilizar"): the panel appears when the window shows and
// "Sair" closes the window.
class TformInutilizar : public QDialog {
    Q_OBJECT
public:
    explicit TformInutilizar(QWidget* parent = nullptr);
    PainelInutilizacao* painel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_mostrado = false;
};
