#pragma once
// Every message box, question and input box of the program goes through here. The program uses
// Qt's boxes; tests install a scripted provider (DialogosRoteiro) that answers in order, records
// every message and fails on an unexpected prompt.

#include <QString>
#include <QStringList>

#include <optional>

namespace Dialogos {

enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };
enum class Botoes { Ok, OkCancelar, SimNao, SimNaoCancelar };
enum class Resposta { Ok, Cancelar, Sim, Nao };

class Provedor {
public:
    virtual ~Provedor() = default;
    virtual Resposta mensagem(const QString& texto, const QString& titulo, Icone icone, Botoes botoes) = 0;
    // A line of text typed by the user (masked when `oculto`); nullopt when cancelled.
    virtual std::optional<QString> entrada(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto) = 0;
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

} // namespace Dialogos
