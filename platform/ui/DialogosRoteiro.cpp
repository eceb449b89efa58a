/*
 * Plays the user's part in tests with four separate first-in, first-out queues, one for each kind
 * of prompt. The test fills them through the chained calls before running the code; the provider
 * methods then record the prompt and take the next answer. Recording comes before the queue check,
 * so a prompt that raises PromptInesperado is still listed.
 */
#include "platform/ui/DialogosRoteiro.h"

#include <QDialog>
#include <stdexcept>

DialogosRoteiro::DialogosRoteiro() { Dialogos::defineProvedor(this); }

// Goes back to Qt's boxes, not to a provider installed earlier, so these objects must not be
// nested.
DialogosRoteiro::~DialogosRoteiro() { Dialogos::defineProvedor(nullptr); }

DialogosRoteiro& DialogosRoteiro::responde(Dialogos::Resposta r)
{
    m_respostas.push_back(r);
    return *this;
}

DialogosRoteiro& DialogosRoteiro::digita(std::optional<QString> texto)
{
    m_entradas.push_back(std::move(texto));
    return *this;
}

QStringList DialogosRoteiro::textos() const
{
    QStringList l;
    for (const Registro& r : m_mensagens) l << r.texto;
    return l;
}

Dialogos::Resposta DialogosRoteiro::mensagem(const QString& texto, const QString& titulo, Dialogos::Icone icone,
                                             Dialogos::Botoes botoes)
{
    m_mensagens.append({texto, titulo, icone, botoes});
    // A box with only an OK button needs no script and takes nothing from the queue.
    if (botoes == Dialogos::Botoes::Ok) return Dialogos::Resposta::Ok;
    if (m_respostas.empty())
        throw Dialogos::PromptInesperado(("Pergunta não esperada pelo teste: " + texto).toStdString());
    Dialogos::Resposta r = m_respostas.front();
    m_respostas.pop_front();
    return r;
}

std::optional<QString> DialogosRoteiro::entrada(const QString& titulo, const QString& rotulo, const QString&, bool)
{
    m_mensagens.append({rotulo, titulo, Dialogos::Icone::Nenhum, Dialogos::Botoes::OkCancelar});
    if (m_entradas.empty())
        throw Dialogos::PromptInesperado(("Entrada não esperada pelo teste: " + rotulo).toStdString());
    std::optional<QString> r = m_entradas.front();
    m_entradas.pop_front();
    return r;
}

DialogosRoteiro& DialogosRoteiro::escolhe(int botao)
{
    m_escolhas.push_back(botao);
    return *this;
}

DialogosRoteiro& DialogosRoteiro::naJanela(AcaoModal acao)
{
    m_acoesModais.push_back(std::move(acao));
    return *this;
}

int DialogosRoteiro::pergunta(const QString& titulo, const QString& mensagem, const QStringList& legendas, int, bool)
{
    // The real captions are in `legendas`; OkCancelar here only fills the field.
    m_mensagens.append({mensagem, titulo, Dialogos::Icone::Pergunta, Dialogos::Botoes::OkCancelar, legendas});
    if (m_escolhas.empty())
        throw Dialogos::PromptInesperado(("Pergunta não esperada pelo teste: " + mensagem).toStdString());
    int r = m_escolhas.front();
    m_escolhas.pop_front();
    return r;
}

int DialogosRoteiro::modal(QDialog& janela)
{
    // A window without an object name is recorded under its class name.
    QString nome = janela.objectName().isEmpty() ? QString::fromLatin1(janela.metaObject()->className()) : janela.objectName();
    m_janelas << nome;
    if (m_acoesModais.empty())
        throw Dialogos::PromptInesperado(("Janela modal não esperada pelo teste: " + nome).toStdString());
    // Taken off the queue before it runs, so an action that opens another modal window gets the
    // next entry.
    AcaoModal acao = std::move(m_acoesModais.front());
    m_acoesModais.pop_front();
    // An action that returns janela.result() without closing the window thus reports Rejected.
    janela.setResult(QDialog::Rejected);
    janela.show();   // shown (offscreen) so focus, layouts and visibility behave as on screen
    int r = acao(janela);
    janela.hide();
    return r;
}
