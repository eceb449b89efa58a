#pragma once
// "Detalhamento RM": the items of a movement of the outside ERP whose id an account carries
// ("ID:" in its original document or history), read through a connection of its own to that
// system's database. Where that database is, and who signs in, are site settings (VE_BANCO_RM,
// VE_USUARIO_RM); the password is the workstation's, kept encrypted.

#include <QDialog>

class QTableWidget;

class TformVendaRM : public QDialog {
    Q_OBJECT
public:
    TformVendaRM(QWidget* owner, int idMovimentoRM);
    QTableWidget* dbgItens;
};

// The outside database's password on this workstation (stored encrypted; empty clears it).
void DefineSenhaBancoRM(const QString& senha);
// Opens the window on the outside movement (installed as the accounts browser's "ID:" details);
// a missing setting or a connection the database refused is told in a message.
void MostraVendaRM(int idMovimentoRM);
