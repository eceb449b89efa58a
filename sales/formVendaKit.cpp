// The sale note's kits: the grouped list's menu (group goods of the note into a kit, show or hide
// the kits' components, dissolve a kit, take goods in or back as a kit's components, the total
// weight).
#include "sales/formVendaCadastro.h"

#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/Requisicao.h"
#include "sales/formVendaAgrupaKit.h"
#include "sales/formVendaRequisitar.h"
#include "stock/dmENS.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>

void TformVendaCadastro::montaMenuKit()
{
    pmAgrupado = new QMenu(this);
    pmAgrupado->setObjectName(QStringLiteral("pmAgrupado"));
    const auto acao = [this](const char* nome, const QString& texto, void (TformVendaCadastro::*f)()) {
        QAction* a = pmAgrupado->addAction(texto, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
        a->setObjectName(QLatin1String(nome));
        return a;
    };
    AgrupartensdoKit1 = acao("AgrupartensdoKit1", QStringLiteral("&Agrupar ítens do Kit"), &TformVendaCadastro::agrupaKitClick);
    AgruparKit1 = acao("AgruparKit1", QStringLiteral("&Exibir ítens do Kit"), &TformVendaCadastro::filtraAgrupado);
    AgruparKit1->setCheckable(true);
    AgruparKit1->setChecked(true);
    DesagrupartensdoKit1 = acao("DesagrupartensdoKit1", QStringLiteral("&Desagrupar ítens do Kit"), &TformVendaCadastro::desagrupaKitClick);
    IncluirDevolverPeasdotens1 = acao("IncluirDevolverPeasdotens1", QStringLiteral("&Incluir/Devolver ítens do kit"), &TformVendaCadastro::incluiKitClick);
    Verpesototal1 = acao("Verpesototal1", QStringLiteral("Ver peso total"), &TformVendaCadastro::pesoTotalClick);
    dbgAgrupado->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgAgrupado, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { pmAgrupado->popup(dbgAgrupado->viewport()->mapToGlobal(p)); });
}

// Without "&Exibir ítens do Kit" the components are hidden: a kit shows as its kit row.
void TformVendaCadastro::filtraAgrupado()
{
    DataSet* ds = dmENS->cdsItensAgrupado;
    ds->setFilter(AgruparKit1->isChecked() ? QString() : QStringLiteral("id_kit is null or id_kit = 0"));
    ds->setFiltered(!AgruparKit1->isChecked());
}

int TformVendaCadastro::inicioKit(bool precisaKit)
{
    const int id = m_nota.idMovimento();
    if (id <= 0 || m_nota.nova() || m_linhaAberta) return -1;
    if (m_nota.modoVenda() && !dmENS->cdsMovimentoSaida->FieldByName(QStringLiteral("DTFECHAMENTO")).IsNull()) {
        Dialogos::MostraAviso(QStringLiteral("Nota Encerrada!"));
        return -1;
    }
    DataSet* g = dmENS->cdsItensAgrupado;
    int kit = 0;
    if (precisaKit) {
        if (!g->Active() || g->IsEmpty() || g->FieldByName(QStringLiteral("KIT")).AsString().trimmed() != QLatin1String("S")) {
            Dialogos::MostraAviso(QStringLiteral("Selecione primeiramente o Kit!"));
            return -1;
        }
        kit = int(g->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger());
    }
    sessao().TagFuncionario = 0;
    if (!PerguntasDaJanela(this).temDireito(QStringLiteral("Agrupar/Desagrupar Kit"))) return -1;
    return kit;
}

// The kit's product is asked by its code; the dialog ties the note's loose components into it.
void TformVendaCadastro::agrupaKitClick()
{
    if (inicioKit(false) < 0) return;
    const int quem = sessao().TagFuncionario;
    sessao().TagFuncionario = 0;
    const std::optional<QString> codigo = Dialogos::InputBox(QStringLiteral("Agrupar Kit"), QStringLiteral("Código do Kit:"));
    if (!codigo || codigo->trimmed().isEmpty()) return;
    const int kit = MercadoriaDoCodigo(*codigo);
    if (kit <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {kit});
    const QString descricao = q.next() ? q.value(0).toString().trimmed() : QString();
    const int vendedor = quem == UsuarioMestre || quem < 1 ? 0 : quem;
    EscreveNaNota([&] {
        TformVendaAgrupaKit janela(this, m_nota.idMovimento(), kit, codigo->trimmed() + QStringLiteral(" - ") + descricao, vendedor);
        Dialogos::Modal(janela);
    });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TformVendaCadastro::desagrupaKitClick()
{
    const int kit = inicioKit(true);
    if (kit <= 0) return;
    EscreveNaNota([&] { DesagrupaKit(m_nota.idMovimento(), kit); });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TformVendaCadastro::incluiKitClick()
{
    const int kit = inicioKit(true);
    if (kit <= 0) return;
    EscreveNaNota([&] { RequisitaNota(m_nota.idMovimento(), kit); });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TformVendaCadastro::pesoTotalClick()
{
    const int id = m_nota.idMovimento();
    const double peso = id > 0 ? dmENS->qrySomaItens(id).totalPeso : 0;
    Dialogos::Mensagem(QStringLiteral("Peso Total: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(peso, 'f', 3) + QStringLiteral(" Kg"));
}
