// The main window's entries of the invoice window (until the invoice search opens it) and the
// stock history's opening of an invoice line's note.
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmENS.h"
#include "stock/formEstoqueMovimento.h"

namespace {

void abreNota(const QString& tipo)
{
    TformNotaFiscalCadastro janela(formPrincipal);
    janela.SetTipoCliFor(tipo);
    janela.IdMovimento = 0;
    Dialogos::Modal(janela);
}

const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Notas Fiscais"), QStringLiteral("Nota Fiscal de &Saída")},
                             QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Saída"),
                             [] { abreNota(QStringLiteral("C")); }, {}, {}, QStringLiteral("actNotaFiscalSaida")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Notas Fiscais"), QStringLiteral("Nota Fiscal de &Entrada")},
                             QStringLiteral("Notas Fiscais"), QStringLiteral("Nota Fiscal de Entrada"),
                             [] { abreNota(QStringLiteral("F")); }, {}, {}, QStringLiteral("actNotaFiscalEntrada")});
    // The stock history opens the note of an invoice line (movement families 1 and 2) view only.
    auto anterior = TformEstoqueMovimento::AbreDocumento;
    TformEstoqueMovimento::AbreDocumento = [anterior](QWidget* dono, int id, const QString& tipo2, const QString& tipo) {
        const QString t = tipo2.isEmpty() ? tipo : tipo2;
        const bool saida = t == QStringLiteral("1") || t.startsWith(QStringLiteral("SA"));
        const bool entrada = t == QStringLiteral("2") || t.startsWith(QStringLiteral("EN"));
        if (!saida && !entrada) {
            if (anterior) anterior(dono, id, tipo2, tipo);
            return;
        }
        TformNotaFiscalCadastro janela(dono);
        janela.SetTipoCliFor(entrada ? QStringLiteral("F") : QStringLiteral("C"));
        dmENS->dspMovimentoSaidaTag = -id;
        janela.IdMovimento = id;
        janela.setWindowTitle(QStringLiteral("*"));
        Dialogos::Modal(janela);
    };
    return true;
}();

} // namespace
