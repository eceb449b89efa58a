#pragma once
// Shown at start-up when the database's schema version is not the program's:
//  - older, embedded engine: offers the upgrade (backup first) and shows its steps;
//  - older, on a server: tells the user that the administrator must upgrade it on the server,
//    with the command to run;
//  - newer: refuses to open it and says why.
// Accepted only when the database was upgraded and the program may go on.

#include "framework/AtualizacaoBanco.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TdmSYS;

class TformAtualizacaoBanco : public QDialog {
    Q_OBJECT
public:
    TformAtualizacaoBanco(TdmSYS& sys, const AtualizacaoBanco::Comparacao& comparacao, const LocalBanco& local,
                          const QString& pastaBackup, QWidget* parent = nullptr);

    QLabel* lblMensagem = nullptr;
    QLineEdit* edtComando = nullptr;        // the server's command (server only)
    QPlainTextEdit* memPassos = nullptr;    // the upgrade's steps
    QPushButton* btnAtualizar = nullptr;
    QPushButton* btnFechar = nullptr;

    // Backs up and upgrades; shows what was done or why it failed.
    void btnAtualizarClick();

private:
    TdmSYS& m_sys;
    QString m_pastaBackup;
    bool m_atualizado = false;
};

// "na versão 3", or that the database predates the version record.
QString DescreveVersao(const AtualizacaoEsquema::Versao& v);
