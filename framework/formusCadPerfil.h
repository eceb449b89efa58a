#pragma once
// Profiles and their rights: for the chosen profile, the status of every item of a form (main
// menu entries, or the buttons handed over by AbrePerfilBotoes): liberado, bloqueado or pedir senha.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QTableWidget;
class QPushButton;
class QLineEdit;
class QDoubleSpinBox;

class TformusCadPerfil : public QDialog {
    Q_OBJECT
public:
    explicit TformusCadPerfil(QWidget* parent = nullptr);

    // The form whose items are listed, and its items as (group, item) pairs.
    void DefineItens(const QString& formulario, const QList<QPair<QString, QString>>& itens);
    // The main menu's entries (form "formPrincipal").
    void DefineItensMenuPrincipal();
    void SelecionaPerfil(int perfil);

    // Profile register.
    int NovoPerfil(const QString& nome, double descontoMaximo);
    // Writes the statuses shown for the selected profile (all or nothing).
    void btnGravarClick();

    QListWidget* lstPerfis = nullptr;
    QTableWidget* grdDireitos = nullptr;
    QLineEdit* edtNovoPerfil = nullptr;
    QPushButton* btnNovoPerfil = nullptr;
    QPushButton* btnGravar = nullptr;

    enum Coluna { ColGrupo, ColItem, ColStatus };
    // The status choices of a right, by combo index.
    static const QList<QPair<int, QString>>& Situacoes();

private:
    void carregaPerfis();
    void carregaDireitos();
    QString m_formulario;
    QList<QPair<QString, QString>> m_itens;
    int m_perfil = 0;
};

// Opens the profile window with the hints of a form's buttons that carry Tag 1.
void AbrePerfilBotoes(const QString& formulario, const QStringList& dicas);
