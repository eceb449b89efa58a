#pragma once
// How the sale rules speak to the user without a window of their own. A rule that refuses gives
// back a RecusaVenda (its message, and whether it is a warning or a plain notice) having written
// nothing; a rule that needs an answer to go on asks it through the PerguntasVenda it was handed,
// before it writes. The note window hands the rules PerguntasDaJanela() and shows their refusals
// with MostraRecusa.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct EstadoLiberacao;

// A refusal: the message (empty when the user was asked and declined: nothing more to show).
struct RecusaVenda {
    QString mensagem;
    bool aviso = true;   // a warning; false a plain notice
    bool erro = false;   // shown as an error instead
};

// The questions and notices a sale rule may need on its way. Each unset one is answered no (a
// notice unset is not shown).
struct PerguntasVenda {
    // A notice the rule goes on after (the deletion done, the instalments to be made again...).
    std::function<void(const RecusaVenda& aviso)> mostra;
    // "Sim"/"Não" on `texto`.
    std::function<bool(const QString& texto)> confirma;
    // A choice among `botoes` under the title "Confirmação!": the button's number from 1, 0 closed.
    std::function<int(const QString& texto, const QStringList& botoes)> escolhe;
    // The signed-in user's right to the note window's button `direito`, with the password of
    // another employee when the right is so set (the employee in sessao().TagFuncionario).
    std::function<bool(const QString& direito)> direito;
    // The right of the signed-in user's own profile (a supervisor may type a password): > 0 given.
    std::function<int(const QString& direito)> direitoDoPerfil;
    // The customer's information window, and its receivables.
    std::function<void(int idCliFor)> informacoesCliente;
    std::function<void(int idCliFor)> imagensCliente;
    std::function<void(int idCliFor)> contasCliente;
    // The release of the note beyond the customer's limit ("Liberação de Venda"); true when released.
    std::function<bool(EstadoLiberacao& liberacao)> liberaLimite;

    void avisa(const QString& texto, bool aviso = true) const
    {
        if (mostra) mostra({texto, aviso});
    }
    bool sim(const QString& texto) const { return confirma && confirma(texto); }
    int escolha(const QString& texto, const QStringList& botoes) const { return escolhe ? escolhe(texto, botoes) : 0; }
    bool temDireito(const QString& nome) const { return direito && direito(nome); }
};

// The questions as the note window asks them: Dialogos, the rights prompt, the customer windows
// and the release box over `dono`.
PerguntasVenda PerguntasDaJanela(QWidget* dono = nullptr);
// Shows a refusal (nothing when its message is empty).
void MostraRecusa(const RecusaVenda& r);
