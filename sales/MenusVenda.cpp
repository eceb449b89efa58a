// The main window's entries of the sale list: sale notes or quotes ("Pré-Venda", F7) and fiscal
// coupons ("Consulta Cupons Fiscais"); the stock history's sale and coupon lines open their note.
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "framework/dmSYS.h"
#include "sales/formVendaApontamento.h"
#include "sales/formVendaBusca.h"
#include "sales/formVendaCadastro.h"
#include "stock/formEstoqueMovimento.h"
#include "stock/dmENS.h"

#include <QSqlQuery>

namespace {

void abrePreVenda()
{
    ModoBuscaVenda modo = ModoBuscaVenda::Vendas;
    if (PegaParametro(QStringLiteral("VE_TRABALHA_ORCTO")).Ligado()) {
        const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"),
                                               PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Texto().trimmed(),
                                               PegaParametro(QStringLiteral("VE_TITULO_ORCTO")).Texto().trimmed());
        if (escolha <= 0) return;
        modo = escolha == 2 ? ModoBuscaVenda::Orcamentos : ModoBuscaVenda::Vendas;
    }
    AbreFormModal<TformVendaBusca>(formPrincipal, modo);
}

// The note kinds of the sales module in the generic register grid: the flags shown by their
// questions, the fiscal record kind and the module left out.
void preparaTiposNota(DataSet& ds)
{
    const struct {
        const char* campo;
        const char* rotulo;
        int largura;   // in characters (20, 30 and 50 make the grid's wide name column), so each question reads whole
    } rotulos[] = {{"NOME", "Nome", 20},
                   {"BAIXASALDO", "Bx.Saldo?", 16},
                   {"BAIXAGRADE", "Bx.Grade?", 16},
                   {"GERAPARCELA", "Gera Contas?", 19},
                   {"TIPOPS", "Peças/Serv.(P/S) ?", 26},
                   {"VENDA", "Venda?", 14},
                   {"TIPOPRECO", "P.Venda/Custo/Custo%", 29},
                   {"ATIVO", "Ativo?", 14}};
    for (const auto& r : rotulos) {
        Campo* c = ds.FindField(QLatin1String(r.campo));
        if (!c) continue;
        c->setDisplayLabel(QString::fromUtf8(r.rotulo));
        c->setDisplayWidth(r.largura);
        c->Tag = 1;
    }
    for (const char* oculto : {"SINTEGRA", "MODULO"})
        if (Campo* c = ds.FindField(QLatin1String(oculto))) c->setVisible(false);
}

// The stock history opens the sale note or coupon of a line, that note alone.
void instalaDocumentoEstoque()
{
    auto anterior = TformEstoqueMovimento::AbreDocumento;
    TformEstoqueMovimento::AbreDocumento = [anterior](QWidget* dono, int id, const QString& tipo2, const QString& tipo) {
        const QString t = tipo2.isEmpty() ? tipo : tipo2;
        const bool venda = t == QStringLiteral("3") || t.startsWith(QStringLiteral("OR"));
        const bool cupom = t == QStringLiteral("5") || t.startsWith(QStringLiteral("EC"));
        if (!venda && !cupom) {
            if (anterior) anterior(dono, id, tipo2, tipo);
            return;
        }
        ModoNota modo = cupom ? ModoNota::Cupom : ModoNota::Venda;
        if (venda) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPO_O FROM VW_NOTAFISCAL_TODAS WHERE ID_MOVIMENTO = ?"), {id});
            if (q.next() && q.value(0).toString() == QLatin1String("S")) modo = ModoNota::Orcamento;
        }
        dmENS->dspMovimentoSaidaTag = -id;
        TformVendaCadastro janela(dono, modo);
        Dialogos::Modal(janela);
    };
}

const bool registrado = [] {
    instalaDocumentoEstoque();
    MenuPrincipal::Registra({{QStringLiteral("&Vendas"), QStringLiteral("Pré-&Venda")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Nota de Venda"), abrePreVenda, {}, QKeySequence(Qt::Key_F7),
                             QStringLiteral("actCadNotaVenda")});
    MenuPrincipal::Registra({{QStringLiteral("&Vendas"), QStringLiteral("Consulta Cupons &Fiscais")}, QStringLiteral("Módulo ECF"),
                             QStringLiteral("Consulta Cupons Fiscais"),
                             [] { AbreFormModal<TformVendaBusca>(formPrincipal, ModoBuscaVenda::Cupons); }, {}, {},
                             QStringLiteral("actConsultaCuponsFiscais")});
    MenuPrincipal::Registra({{QStringLiteral("Pré-&Venda"), QStringLiteral("&Apontamento")}, QStringLiteral("Vendas"),
                             QStringLiteral("Apontamento"), [] { AbreListaApontamentos(); }, {}, {}, QStringLiteral("Apontamento1Click")});
    CadastrosAuxiliares::Acrescenta({"actCadTipoNotaExecute", "Cadastros", "Tipo de Nota", "Tipo de Nota",
                                     [] { return dmVND->cdsTeste; }, {}, nullptr, preparaTiposNota});
    return true;
}();

} // namespace
