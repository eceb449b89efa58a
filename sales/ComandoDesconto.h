#pragma once
// "Desconto" of a stored, open sale note as a command: who gives the discount (the button's right
// with the employee's password, so that he is stamped), the discount box, the limit checks of the
// goods and the services, every question answered by the caller before anything is written; then
// the discount, the consignment figures and the stamp (who, date, time) in one short transaction.
// The notices the note gives while it is stored (instalments to be made again...) wait for the
// commit and are dropped with a rollback. The questions are handed in: the note window answers them
// with its boxes.

#include "sales/DescontoVenda.h"
#include "sales/RecusaVenda.h"

#include <functional>
#include <optional>

class Campo;
class NotaVenda;

// What the discount asks of the user. None is asked inside a transaction.
class PerguntasDesconto {
public:
    virtual ~PerguntasDesconto() = default;
    // A plain notice the command goes on after.
    virtual void mensagem(const QString& texto) = 0;
    // Who gives the discount: the employee the button's right identified (UsuarioMestre when the
    // right asks no password, 0 when nobody was named); none when the right was refused.
    virtual std::optional<int> funcionario() = 0;
    // The discount box on `opcoes`, which it writes in place: the percentage it showed when
    // confirmed, none when cancelled.
    virtual std::optional<double> desconto(OpcoesVenda& opcoes) = 0;
    // The goods lines' share of the note's discount reviewed one by one (VE_GRAVA_DESC_INDIV);
    // false when the rest could not be spread over the lines.
    virtual bool revisaDescontos(int idMovimento) = 0;
};

struct ResultadoDesconto {
    bool gravado = false;     // the discount was written
    bool perguntou = false;   // the discount box was shown: the note is to be read again
    // A refusal, or the notice that the discount could not be spread over the lines (gravado).
    RecusaVenda recusa;
};

class DescontoNota {
public:
    // `nota`: the stored note, shown and not in edit.
    DescontoNota(NotaVenda& nota, PerguntasDesconto& perguntas);
    // Checks, asks and writes. Not written (refused or cancelled): nothing kept, the refusal in the
    // result for the caller to show.
    ResultadoDesconto executa();

private:
    ResultadoDesconto automatico(int quem, Currency mercadorias, double percentual);
    bool grava(const std::function<void()>& escreve, int quem);
    Campo& cab(const char* nome) const;
    NotaVenda& m_nota;
    PerguntasDesconto& m_perguntas;
};
