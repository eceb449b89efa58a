#pragma once
// Scripted dialogs for tests: answers questions and input boxes in the order given, records every
// message shown, and fails the running test on a prompt nobody scripted. Installs itself on
// construction and restores Qt's boxes on destruction.

#include "platform/ui/Dialogos.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <variant>

class DialogosRoteiro final : public Dialogos::Provedor {
public:
    struct Registro {
        QString texto;
        QString titulo;
        Dialogos::Icone icone;
        Dialogos::Botoes botoes;
        QStringList legendas = {};   // the buttons of a Pergunta (five, empty = none)
    };
    // Runs in place of a modal window: may fill it, click its buttons, call done(); its return
    // value is the window's result.
    using AcaoModal = std::function<int(QDialog&)>;

    DialogosRoteiro();
    ~DialogosRoteiro() override;

    // Answers for the next questions (boxes with more than an OK button), in order.
    DialogosRoteiro& responde(Dialogos::Resposta r);
    // Answers for the next input boxes, in order (nullopt = cancelled).
    DialogosRoteiro& digita(std::optional<QString> texto);
    // Answers for the next Pergunta boxes: the button number (0 = closed with Esc).
    DialogosRoteiro& escolhe(int botao);
    // What happens to the next modal windows, in order (the object name of each window shown is
    // recorded in janelas()).
    DialogosRoteiro& naJanela(AcaoModal acao);
    const QStringList& janelas() const { return m_janelas; }

    const QList<Registro>& mensagens() const { return m_mensagens; }
    QStringList textos() const;
    int respostasPendentes() const
    {
        return int(m_respostas.size() + m_entradas.size() + m_escolhas.size() + m_acoesModais.size());
    }

    Dialogos::Resposta mensagem(const QString& texto, const QString& titulo, Dialogos::Icone icone,
                                Dialogos::Botoes botoes) override;
    std::optional<QString> entrada(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto) override;
    int pergunta(const QString& titulo, const QString& mensagem, const QStringList& legendas, int foco,
                 bool negrito) override;
    int modal(QDialog& janela) override;

private:
    QList<Registro> m_mensagens;
    std::deque<Dialogos::Resposta> m_respostas;
    std::deque<std::optional<QString>> m_entradas;
    std::deque<int> m_escolhas;
    std::deque<AcaoModal> m_acoesModais;
    QStringList m_janelas;
};
