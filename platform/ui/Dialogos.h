#pragma once
// Every message box, question and input box of the program goes through here. The program uses
// Qt's boxes; tests install a scripted provider (DialogosRoteiro) that answers in order, records
// every message and fails on an unexpected prompt.

#include <QString>
#include <QStringList>

#include <QDialog>

#include <memory>
#include <optional>
#include <stdexcept>

namespace Dialogos {

// Raised by a scripted provider (tests) on a prompt nobody scripted; never caught on the way.
class PromptInesperado : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };
enum class Botoes { Ok, OkCancelar, SimNao, SimNaoCancelar };
enum class Resposta { Ok, Cancelar, Sim, Nao };

class Provedor {
public:
    virtual ~Provedor() = default;
    virtual Resposta mensagem(const QString& texto, const QString& titulo, Icone icone, Botoes botoes) = 0;
    // A line of text typed by the user (masked when `oculto`); nullopt when cancelled.
    virtual std::optional<QString> entrada(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto) = 0;
    // The question box with up to five buttons (`legendas`: five captions, empty = no button);
    // returns the number of the button pressed (1-5), 0 when closed without one.
    virtual int pergunta(const QString& titulo, const QString& mensagem, const QStringList& legendas, int foco,
                         bool negrito);
    // Shows a window modally and returns its result (QDialog::Accepted/Rejected or done()'s code).
    virtual int modal(QDialog& janela);
};

// Installs a provider (nullptr = Qt's boxes again). The caller keeps ownership.
void defineProvedor(Provedor* provedor);
Provedor& provedor();

Resposta Mensagem(const QString& texto, const QString& titulo = QString(), Icone icone = Icone::Informacao,
                  Botoes botoes = Botoes::Ok);
inline void MostraErro(const QString& texto, const QString& titulo = QStringLiteral("Erro"))
{
    Mensagem(texto, titulo, Icone::Erro);
}
inline void MostraAviso(const QString& texto, const QString& titulo = QStringLiteral("Atenção"))
{
    Mensagem(texto, titulo, Icone::Aviso);
}
// Yes/No question; true for "Sim".
inline bool Confirma(const QString& texto, const QString& titulo = QStringLiteral("Confirmação"))
{
    return Mensagem(texto, titulo, Icone::Pergunta, Botoes::SimNao) == Resposta::Sim;
}
std::optional<QString> InputBox(const QString& titulo, const QString& rotulo, const QString& inicial = QString(),
                                bool oculto = false);

// The question box's buttons and text, from the way callers write them: a caption "*" hides its
// button; the last caption may hold "3*4" or "3*4**5" for a fourth and fifth button; "||" in the
// message breaks the line; a message beginning "*N" (or "*N*") focuses button N; a first caption
// "Desenvolvimento" shows the first three buttons without bold.
struct PerguntaMontada {
    QString texto;
    QStringList legendas;   // always five; empty = no button
    int foco = 1;
    bool negrito = true;
};
PerguntaMontada MontaPergunta(const QString& mensagem, const QString& b1, const QString& b2, const QString& b3,
                              const QString& b4 = QString(), const QString& b5 = QString());

// Shows the question box (TformgePergunta); returns the button number 1-5, 0 when closed with
// Esc or F9.
int Pergunta(const QString& titulo, const QString& mensagem, const QString& b1, const QString& b2 = QString(),
             const QString& b3 = QString(), const QString& b4 = QString(), const QString& b5 = QString());

// Shows a window modally through the provider (scripted in tests) and returns its result.
int Modal(QDialog& janela);

} // namespace Dialogos

// Creates a window of class T (given the owner and any further arguments), shows it modally with
// a fixed border and frees it; returns its result.
template <class T, class... Args>
int AbreFormModal(QWidget* owner, Args&&... args)
{
    auto janela = std::make_unique<T>(owner, std::forward<Args>(args)...);
    janela->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    return Dialogos::Modal(*janela);
}
