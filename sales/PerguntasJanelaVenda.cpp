// The sale rules' questions and notices as the note window asks and shows them.
#include "sales/RecusaVenda.h"

#include "framework/Acesso.h"
#include "framework/Sessao.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliForCad.h"
#include "sales/CreditoVenda.h"
#include "sales/formVendaImagem.h"
#include "sales/NotaVenda.h"

#include <QWidget>

// Nothing is shown for an empty message, so a rule can stop without a box after the user has
// declined.
void MostraRecusa(const RecusaVenda& r)
{
    if (r.mensagem.isEmpty()) return;
    // `erro` is tested first because `aviso` is true by default; tested the other way round, a
    // refusal that only sets `erro` would come up as a warning.
    if (r.erro) Dialogos::MostraErro(r.mensagem);
    else if (r.aviso) Dialogos::MostraAviso(r.mensagem);
    else Dialogos::Mensagem(r.mensagem);
}

// Fills every question of PerguntasVenda, so none falls back to its silent "no". The lambdas keep
// the bare `dono` pointer, so the window must live as long as they may be called.
PerguntasVenda PerguntasDaJanela(QWidget* dono)
{
    PerguntasVenda p;
    p.mostra = MostraRecusa;
    p.confirma = [](const QString& texto) { return Dialogos::Confirma(texto); };
    p.escolhe = [](const QString& texto, const QStringList& botoes) {
        // value() gives an empty text past the end of the list, so a rule may offer fewer than
        // five buttons.
        return Dialogos::Pergunta(QStringLiteral("Confirmação!"), texto, botoes.value(0), botoes.value(1), botoes.value(2), botoes.value(3),
                                  botoes.value(4));
    };
    p.direito = [](const QString& direito) { return TemAcesso(nullptr, FormularioVenda, QStringLiteral("BOTAO"), direito); };
    p.direitoDoPerfil = [](const QString& direito) {
        return VerificaAcessoFuncionario(sessao().CodPerfil, FormularioVenda, QStringLiteral("BOTAO"), direito);
    };
    p.informacoesCliente = [dono](int idCliFor) { AbreFormModal<TformvendaInfCliente>(dono, idCliFor); };
    p.imagensCliente = [dono](int idCliFor) { AbreFormModal<TformVendaImagem>(dono, idCliFor); };
    p.contasCliente = [](int idCliFor) { TformCliForCad::AbreContas(idCliFor, QStringLiteral("R")); };
    p.liberaLimite = [dono](EstadoLiberacao& l) {
        TformVendaLiberacaoLimite caixa(dono, l.idMovimento, l.valorNota, l.novoValor, l.motivoBloqueio, l.funcionario);
        Dialogos::Modal(caixa);
        // Written back whatever the answer; only the return value tells whether the note was
        // released.
        l.planoAVista = caixa.PlanoAVista;
        return caixa.Liberado;
    };
    return p;
}
