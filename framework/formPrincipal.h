#pragma once
// The main window: the menu of every area (after each entry's rights check), the status bar,
// the backup reminder and the SQL panel.

#include <QMainWindow>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QTimer;
class QFrame;
class QAction;
class QPushButton;
class DBGrid;

class TformPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // Throws ErroImagens when the background picture img\fundo.bmp is missing.
    explicit TformPrincipal(QWidget* parent = nullptr);
    ~TformPrincipal() override;

    struct ErroImagens {};

    // Builds the menu for the signed-in user and shows the window's state (status bar, caption,
    // panels). Called when the window is shown.
    void FormShow();

    // Work the one-shot start-up timer runs (registered by the areas that need it).
    static void RegistraAcaoInicial(std::function<void(TformPrincipal&)> acao);
    void timerPrincipalTimer();

    // Opens the parameter window of a sector and gives the focus back.
    void AbreConfiguracoes(const QString& titulo, const QString& setor);

    // The date text of the status bar: "Data: " weekday ", " day " de " month " de " year.
    static QString TextoData(const QDate& data);
    // The caption: "Balcora .::. Versão: %s  %s".
    static QString Titulo(const QString& versao, const QString& complemento);

    // Refreshes the daily-backup reminder (when UT_ROTINA_BKP is on).
    void AtualizaLembreteBackup();

    QLabel* lblPerfil = nullptr;          // status bar panel 1
    QLabel* lblData = nullptr;            // status bar panel 2
    QFrame* pnlBkpSistema = nullptr;
    QLabel* lblTituloBKP = nullptr;
    QPlainTextEdit* mmBackup = nullptr;
    QFrame* pnlComandosSQL = nullptr;
    // NF-e / NFC-e pending transmission (filled and shown by the fiscal issuing, hidden when empty).
    QFrame* pnlNFCeOffLine = nullptr;
    DBGrid* dbGridNFCeOffLine = nullptr;
    QPushButton* btnReenviarNFCe = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QTimer* timerPrincipal = nullptr;

    // The menu actions built for the signed-in user, by rights item.
    QList<QAction*> AcoesMenu() const { return m_acoes; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    // Closes the other open windows, the top one first; false when one refuses (and stays open).
    bool fechaJanelasAbertas();
    void montaMenus();
    QList<QAction*> m_acoes;
    bool m_mostrada = false;
};

extern TformPrincipal* formPrincipal;

// Everything an area registers on the main window's menu at start-up.
void RegistraMenusDoFramework();
