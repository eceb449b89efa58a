#pragma once
// Scripted dialogs for tests: answers questions and input boxes in the order given, records every
// message shown, and fails the running test on a prompt nobody scripted. Installs itself on
// construction and restores Qt's boxes on destruction.

#include "platform/ui/Dialogos.h"

#include <QList>
#include <QString>
#include <deque>
#include <optional>
#include <variant>

class DialogosRoteiro final : public Dialogos::Provedor {
public:
    struct Registro {
        QString texto;
        QString titulo;
        Dialogos::Icone icone;
        Dialogos::Botoes botoes;
    };

    DialogosRoteiro();
    ~DialogosRoteiro() override;

    // Answers for the next questions (boxes with more than an OK button), in order.
    DialogosRoteiro& responde(Dialogos::Resposta r);
    // Answers for the next input boxes, in order (nullopt = cancelled).
    DialogosRoteiro& digita(std::optional<QString> texto);

    const QList<Registro>& mensagens() const { return m_mensagens; }
    QStringList textos() const;
    int respostasPendentes() const { return int(m_respostas.size() + m_entradas.size()); }

    Dialogos::Resposta mensagem(const QString& texto, const QString& titulo, Dialogos::Icone icone,
                                Dialogos::Botoes botoes) override;
    std::optional<QString> entrada(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto) override;

private:
    QList<Registro> m_mensagens;
    std::deque<Dialogos::Resposta> m_respostas;
    std::deque<std::optional<QString>> m_entradas;
};
