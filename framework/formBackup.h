#pragma once
// Backup and restore window: the program's own container or gbak, to the folder CaminhoBackup.

#include "db/Conexao.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TdmSYS;

class TformBackup : public QDialog {
    Q_OBJECT
public:
    explicit TformBackup(QWidget* parent = nullptr);

    QLineEdit* edtPasta = nullptr;
    QRadioButton* rbArquivo = nullptr;
    QRadioButton* rbGbak = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnRestaurar = nullptr;

    // Makes the backup into the folder; false (with the message shown) on failure.
    bool btnBackupClick();
    // Restores the given container after the user confirms.
    bool Restaura(const QString& arquivo);

private:
    // Connected as the application's user to a server, asks for SYSDBA's password (kept only for
    // the one operation). False when the user gives none.
    bool PedeAdministrador(std::optional<CredenciaisBanco>& administrador);
};

// The backup folder: CaminhoBackup of the registry, else <data root>/backup.
QString PastaBackup();
// What gbak or the server said, in Portuguese (the engine's own words kept after it).
QString TraduzErroGbak(const QString& erro);
