#pragma once
// The time clock: a punch is a USR_PONTO row with the database server's date and time cut to whole
// minutes; a staff member has at most four a day (first entry, first exit, second entry, second
// exit: the slot is the punch's place among the day's punches). Punching is one short transaction
// that holds the staff member's day, so two workstations never write a fifth punch, and the same
// punch made at once on two of them is kept once.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <stdexcept>

namespace Ponto {

// A punch refused by the clock's rules, with the message for the staff member.
class RecusaPonto : public std::runtime_error {
public:
    explicit RecusaPonto(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

constexpr int MaximoDia = 4;

QString MensagemDiaCompleto();   // "Todos os horários de hoje já foram registrados!"

// The slot captions, 1 to 4.
QString NomeSlot(int slot);

// The staff member's punches of that day, in time order.
QList<QTime> PontosDoDia(int idFuncionario, const QDate& dia);

struct Registro {
    int slot = 0;        // 1..4
    QDate data;
    QTime hora;          // seconds always 0
    bool jaExistia = false;   // the same punch had just been written by another workstation
};

// Records a punch at `momento` (the server's date and time when invalid), cut to minutes. With
// `codigoControle` the row carries its 15-character control code. Refuses the fifth punch of a
// day with RecusaPonto(MensagemDiaCompleto()).
Registro RegistraPonto(int idFuncionario, bool codigoControle, const QDateTime& momento = {});

// The control code of a punch: 15 characters made from the punch itself.
QString CodigoControle(int idFuncionario, const QDate& data, const QTime& hora);

// Checks a staff member's clock password: "" when it is right, else the message to show
// ("Senha Inválida!" for an empty or wrong password, "Código não cadastrado!" for an unknown code).
QString ConfereSenhaPonto(int idFuncionario, const QString& senha);

} // namespace Ponto
