/*
 * Lets the user choose an output and a code style, then prints the one purchase order whose key
 * the constructor received. The two text outputs load the order and have RegrasPedido turn it into
 * plain text; the page output fills a report definition with bands and an item table and hands the
 * laid-out document to a preview. The order is loaded again on each print. The position of a list
 * entry carries the choice, so the entries must keep the order that the tests on currentIndex
 * expect.
 */
#include "purchasing/formPedidoImpressao.h"

#include "framework/Parametros.h"
#include "framework/formPrincipal.h"
#include "framework/formRelVideo.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/devices/Portas.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "purchasing/RegrasPedido.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

TformPedidoImpressao::TformPedidoImpressao(QWidget* owner, int codPedido) : QDialog(owner), m_codPedido(codPedido)
{
    setObjectName(QStringLiteral("formPedidoImpressao"));
    setWindowTitle(QStringLiteral("Impressão do Pedido"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbTipoImpressao = new QComboBox(this);
    cbTipoImpressao->setObjectName(QStringLiteral("cbTipoImpressao"));
    cbTipoImpressao->addItems({QStringLiteral("Matricial"), QStringLiteral("J.Tinta/Laser"), QStringLiteral("Matricial/Vídeo")});
    cbTipoCodigo = new QComboBox(this);
    cbTipoCodigo->setObjectName(QStringLiteral("cbTipoCodigo"));
    // A blank title falls back to "Referência". Only the caption changes, since the code tests for
    // entry 1 and not for its text.
    const QString titulo = PegaParametro(QStringLiteral("ES_TITULO_CPADRAO")).Texto().trimmed();
    cbTipoCodigo->addItems({QStringLiteral("Cód.Sistema"), titulo.isEmpty() ? QStringLiteral("Referência") : titulo});
    form->addRow(QStringLiteral("Tipo de Impressão"), cbTipoImpressao);
    form->addRow(QStringLiteral("Tipo Código"), cbTipoCodigo);
    layout->addLayout(form);
    auto* botoes = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(367, 216);
}

void TformPedidoImpressao::btnImprimirClick()
{
    const bool codigoPadrao = cbTipoCodigo->currentIndex() == 1;
    // Entry 0 falls to default together with any other index, so a list without a selection (-1)
    // also prints to the port.
    switch (cbTipoImpressao->currentIndex()) {
    case 1:
        Relatorio::Saida::previa(DocumentoPagina(), QStringLiteral("Pedido"));
        break;
    case 2: {
        const RegrasPedido::PedidoImpresso p = RegrasPedido::CarregaPedidoImpresso(m_codPedido);
        // The text must be in the file before the viewer opens, because the viewer is given only a
        // mode and no text.
        Portas::envia(QStringLiteral("c:\\rel.txt"), RegrasPedido::TextoPedido(p, RegrasPedido::EmpresaAtual(), codigoPadrao));
        TformRelVideo video(this);
        video.Modo = QStringLiteral("V");
        Dialogos::Modal(video);
        break;
    }
    default: {
        const RegrasPedido::PedidoImpresso p = RegrasPedido::CarregaPedidoImpresso(m_codPedido);
        Portas::envia(QStringLiteral("LPT1"), RegrasPedido::TextoPedido(p, RegrasPedido::EmpresaAtual(), codigoPadrao));
        break;
    }
    }
}

Relatorio::Documento TformPedidoImpressao::DocumentoPagina() const
{
    using namespace Relatorio;
    const bool codigoPadrao = cbTipoCodigo->currentIndex() == 1;
    const RegrasPedido::PedidoImpresso p = RegrasPedido::CarregaPedidoImpresso(m_codPedido);
    const RegrasPedido::Empresa e = RegrasPedido::EmpresaAtual();
    // Fields are found by name: the campo values in colunas below must repeat these names, and
    // each row must give its values in this order.
    auto itens = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ITEM"), QStringLiteral("ID_MERCADORIA2"),
                                                             QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE2"),
                                                             QStringLiteral("VALORMERCADORIA2"), QStringLiteral("VALORTOTAL2"),
                                                             QStringLiteral("IPI")});
    for (const RegrasPedido::LinhaItemPagina& l : RegrasPedido::LinhasPagina(p, codigoPadrao))
        itens->acrescenta({l.item, l.codigo, l.descricao, l.quantidade, l.valor, l.valorTotal, l.ipi});

    Definicao d;
    d.titulo = QStringLiteral("Pedido");
    d.papel = Papel::a4Retrato();
    d.dados = itens;
    d.cabecalhoPagina.altura = 20;
    double x0 = 0;
    const QString logo = PegaLogomarca();
    // A path of one character or less counts as no logo. The heading moves right, to 2 past the 30
    // wide image, only once the image has loaded, so an unreadable file leaves the text at the
    // left edge.
    if (logo.size() > 1) {
        const QImage imagem(logo);
        if (!imagem.isNull()) {
            d.cabecalhoPagina.imagem({0, 0, 30, 18}, imagem);
            x0 = 32;
        }
    }
    d.cabecalhoPagina.texto({x0, 0, 150, 6}, e.nome).negrito().tamanho(11);
    d.cabecalhoPagina.texto({x0, 6, 150, 5}, e.endereco + QStringLiteral(" - Fone: ") + e.telefone).tamanho(8);
    d.cabecalhoPagina.texto({x0, 11, 150, 5}, e.cidade).tamanho(8);
    d.cabecalhoPagina.texto({150, 4, 40, 8}, QStringLiteral("P E D I D O")).negrito().tamanho(14).fonte.sublinhado = true;

    const QString data = p.data.toString(QStringLiteral("dd/MM/yyyy"));
    // Labels stand in two columns, at 0 and 130, on rows 5 apart. Each value starts 22 to the
    // right of its label, so the order number has its label at 130 and its value at 152.
    const struct {
        const char* rotulo;
        QString valor;
        double x, y;
    } titulo[] = {
        {"Fornecedor:", p.fornecedor, 0, 0},       {"Nº Pedido.:", p.numero, 130, 0},
        {"Emissão:", data, 130, 5},                {"Cond.Pgto.:", p.condicao, 0, 5},
        {"Forma Pgto:", p.forma, 0, 10},           {"Cidade/UF.:", p.cidadeUF, 0, 15},
        {"Transport.:", p.transportadora, 0, 20},  {"Tipo Frete:", p.tipoFrete, 130, 10},
        {"Vendedor..:", p.vendedor, 130, 15},
    };
    for (const auto& t : titulo) {
        // The labels are char literals with signs such as "Nº", so they must be decoded as UTF-8.
        d.bandaTitulo.texto({t.x, t.y, 22, 5}, QString::fromUtf8(t.rotulo)).negrito().tamanho(8);
        d.bandaTitulo.texto({t.x + 22, t.y, 100, 5}, t.valor).tamanho(8);
    }
    d.bandaTitulo.texto({0, 25, 22, 5}, QStringLiteral("Observação:")).negrito().tamanho(8);
    d.bandaTitulo.texto({22, 25, 168, 6}, p.observacao).tamanho(8).quebra();
    // The wrapped note starts at 25 and is 6 high, so it ends at 31; a taller note box needs a
    // taller band.
    d.bandaTitulo.altura = 32;

    struct Coluna {
        const char* campo;
        const char* titulo;
        double largura;
        bool numero;
    };
    const Coluna colunas[] = {{"ITEM", "Ítem", 10, false},          {"ID_MERCADORIA2", "Código", 28, false},
                              {"DESCRICAO", "Descrição dos Produtos", 80, false}, {"QUANTIDADE2", "Qtde", 16, true},
                              {"VALORMERCADORIA2", "Vlr.Unit.", 20, true}, {"VALORTOTAL2", "Vlr.Total", 22, true},
                              {"IPI", "IPI", 14, true}};
    double x = 0;
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4;
    // One pass places heading and detail with the same x, width and alignment, which keeps them in
    // line. The widths add up to 10+28+80+16+20+22+14 = 190, and x ends there to give the length
    // of the rules below.
    for (const Coluna& c : colunas) {
        const Alinhamento a = c.numero ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4}, QLatin1String(c.campo)).tamanho(8).alinha(a);
        x += c.largura;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {x, 5.5});
    d.resumo.altura = 28;
    // Blocks start 48 apart: a label of 22 and a value of 24 take 46 and leave a gap of 2. The
    // last starts at 144 and ends at 190, flush with the item table.
    const struct {
        const char* rotulo;
        Currency valor;
        double x;
    } totais[] = {{"Valor Frete:", p.frete, 0}, {"Vl.Desconto:", p.desconto, 48}, {"Despesas:", p.despesa, 96}, {"Total:", p.total, 144}};
    d.resumo.linha({0, 1}, {x, 1});
    for (const auto& t : totais) {
        d.resumo.texto({t.x, 3, 22, 5}, QString::fromUtf8(t.rotulo)).negrito().tamanho(8);
        d.resumo.texto({t.x + 22, 3, 24, 5}, FormataFloat(QStringLiteral("#,##0.00"), t.valor)).tamanho(8).alinha(Alinhamento::Direita);
    }
    // The line and the company name share a box from 45 to 145, so both are centred on 95, the
    // middle of the 190 wide table.
    d.resumo.texto({45, 17, 100, 5}, QString(48, QLatin1Char('_'))).alinha(Alinhamento::Centro).tamanho(8);
    d.resumo.texto({45, 22, 100, 5}, e.nome).alinha(Alinhamento::Centro).tamanho(8);
    return diagrama(d);
}
