#pragma once
// Boxes over the sale note window for particular trades: the event of a photography business
// ("Dados do Evento": date, time, kind, name, ceremony and party halls, promoter), shown on
// leaving the buyer and checked against the day's appointments, and the buyer's name of a stored
// note changed without editing the note ("Alteração do comprador").

#include <QObject>

class DBEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TformVendaCadastro;

class CaixasEventoNota : public QObject {
public:
    explicit CaixasEventoNota(TformVendaCadastro* janela);

    QGroupBox* gbEvento;
    DBEdit* dbeDtEvento;
    QPushButton* BitBtn5;   // "Confirma": the day's appointments checked
    QGroupBox* gbComprador;
    QLineEdit* dbComprador2;

    // Leaving the buyer in a photography business: the event's data, on a note in edit that is not
    // a service note.
    void mostraEvento();

private:
    void confirmaEvento();
    void pedeComprador();
    void gravaComprador();

    TformVendaCadastro* m_janela;
};
