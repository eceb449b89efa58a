#include "sales/reports/ComissaoServicos.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Formato.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace ComissaoServicos {

namespace {

Currency taxaComissaoOS(Currency base, double taxa)
{
    return Proporcional(base, Currency::deDouble(taxa), Currency::deCentavos(10000), 2, Desempate::Par);
}

} // namespace

Resultado Calcula(const Filtro& f)
{
    const QString origem = f.modelo == Modelo::Servicos && f.modo != Modo::NotasVenda ? QStringLiteral("VW_ITENS_COMISSAO_SERV")
                                                                                       : QStringLiteral("VW_ITENS_COMISSAO_OS");
    const QString ordem = f.ordem == 1 ? QStringLiteral("I.NUMERO") : f.ordem == 2 ? QStringLiteral("I.CLIENTE") : QStringLiteral("I.DTFECHAMENTO");
    ConsultaSql c(QStringLiteral("SELECT I.NUMERO, I.DTFECHAMENTO, I.CLIENTE, I.VALORNOTA, I.CODCONDICAOPAGAMENTO, I.PLACA, I.ID_MOVIMENTO, "
                                 "I.ID_FUNCIONARIO, I.FUNCIONARIO, I.COM_FUNC_MERC, I.COM_FUNC_SERV, SUM(I.LIQUIDOMERC), SUM(I.LIQUIDOSERV), "
                                 "SUM(I.COMISSAOMERC), SUM(I.COMISSAOSERV), SUM(I.COMISSAOMERC + I.COMISSAOSERV), SUM(I.DESCONTOMERC), "
                                 "SUM(I.VALORTOTAL), SUM(I.PRECOBRUTO), OS.VALORSERVICO, OS.VALORDESCONTOSERVICO FROM ") +
                  origem +
                  QStringLiteral(" I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = M.ID_CLIFOR "
                                 "LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                 "WHERE (I.VENDA IS NULL OR I.VENDA = 'V' OR I.VENDA = 'S') AND I.COMISSIONADO = 'S' "
                                 "GROUP BY I.NUMERO, I.DTFECHAMENTO, I.CLIENTE, I.VALORNOTA, I.CODCONDICAOPAGAMENTO, I.PLACA, I.ID_MOVIMENTO, "
                                 "I.ID_FUNCIONARIO, I.FUNCIONARIO, I.COM_FUNC_MERC, I.COM_FUNC_SERV, OS.VALORSERVICO, OS.VALORDESCONTOSERVICO "
                                 "ORDER BY I.FUNCIONARIO, I.ID_FUNCIONARIO, %1, I.ID_MOVIMENTO")
                      .arg(ordem));
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("I.DTFECHAMENTO"), f.inicio, f.fim);
    if (f.tipoNota > 0) c.onde(QStringLiteral("M.CODTIPONOTA = :TIPONOTA"), {{QStringLiteral("TIPONOTA"), f.tipoNota}});
    if (f.funcionario > 0) c.onde(QStringLiteral("I.ID_FUNCIONARIO = :FUNCIONARIO"), {{QStringLiteral("FUNCIONARIO"), f.funcionario}});
    if (f.classificacao > 0)
        c.onde(f.sairApenasClassificacao ? QStringLiteral("CF.CODCLASSIFICACAOCF = :CLASSIFICACAO")
                                         : QStringLiteral("CF.CODCLASSIFICACAOCF IS NULL OR CF.CODCLASSIFICACAOCF <> :CLASSIFICACAO"),
               {{QStringLiteral("CLASSIFICACAO"), f.classificacao}});
    if (f.modo == Modo::NotasVenda) c.onde(QStringLiteral("I.TIPOPS = 'P'"));
    else if (f.somenteOS) c.onde(QStringLiteral("I.TIPOPS = 'S'"));
    const ParametrosLidos p({QStringLiteral("VE_COMIS_PC_AVULSA"), QStringLiteral("CL_SEMCOMISSAO"), QStringLiteral("VE_COMISSAO_NM"),
                             QStringLiteral("VE_VEN_COMSERV"), QStringLiteral("CX_CAIXA_COM_FC"), QStringLiteral("VE_COMISSAO_GER")});
    // Loose parts earn no commission unless the setting says so.
    if (!p[QStringLiteral("VE_COMIS_PC_AVULSA")].Ligado()) c.onde(QStringLiteral("I.TIPOMERCSERV <> 'A'"));
    if (f.modo == Modo::NotasVenda || f.modelo == Modelo::Pecas) c.onde(QStringLiteral("I.TIPO = 'MERC'"));
    else if (f.modelo == Modelo::Servicos) c.onde(QStringLiteral("I.TIPO = 'SERV'"));
    for (int i = 0; i < f.condicoes.size(); ++i)
        c.onde(QStringLiteral("I.CODCONDICAOPAGAMENTO IS NULL OR I.CODCONDICAOPAGAMENTO <> :COND%1").arg(i),
               {{QStringLiteral("COND%1").arg(i), f.condicoes[i]}});
    // Customers of that classification earn no commission.
    if (const int sem = p.Inteiro(QStringLiteral("CL_SEMCOMISSAO")); sem > 0)
        c.onde(QStringLiteral("CF.CODCLASSIFICACAOCF <> :SEMCOMISSAO OR CF.CODCLASSIFICACAOCF IS NULL"), {{QStringLiteral("SEMCOMISSAO"), sem}});
    QSqlQuery q = RelatorioVenda::Abre(c);
    const bool servicoDaOrdem = f.modelo == Modelo::Ambos && f.modo == Modo::Servicos && p.Inteiro(QStringLiteral("VE_COMISSAO_NM")) == 1 &&
                                p[QStringLiteral("VE_VEN_COMSERV")].Ligado();
    const bool semTaxaSemComissao = p[QStringLiteral("CX_CAIXA_COM_FC")].Ligado();
    Resultado r;
    Currency liquidoGeral;
    while (q.next()) {
        Linha l;
        l.numero = q.value(0).toString().trimmed();
        l.fechamento = q.value(1).toDate();
        l.cliente = q.value(2).toString().trimmed();
        l.valorNota = MoedaDe(q.value(3));
        l.codCondicao = q.value(4).toInt();
        l.placa = q.value(5).toString().trimmed();
        l.idMovimento = q.value(6).toInt();
        l.idFuncionario = q.value(7).toInt();
        l.funcionario = q.value(8).toString().trimmed();
        l.comFuncMerc = q.value(9).toDouble();
        l.comFuncServ = q.value(10).toDouble();
        l.liquidoMerc = MoedaDe(q.value(11));
        l.liquidoServ = MoedaDe(q.value(12));
        l.comissaoMerc = MoedaDe(q.value(13));
        l.comissaoServ = MoedaDe(q.value(14));
        l.totalComissao = MoedaDe(q.value(15));
        l.descontoMerc = MoedaDe(q.value(16));
        l.valorTotal = MoedaDe(q.value(17));
        l.precoBruto = MoedaDe(q.value(18));
        l.liquidoServ2 = l.liquidoServ;
        l.comissaoMerc2 = l.comissaoMerc;
        l.comissaoServ2 = l.comissaoServ;
        l.totalComissao2 = l.totalComissao;
        // The order's own service value pays the employee's service rate when its lines paid none.
        if (servicoDaOrdem && l.comissaoServ.isZero() && l.comFuncServ > 0) {
            const Currency servico = MoedaDe(q.value(19)) - MoedaDe(q.value(20));
            if (servico > Currency()) {
                l.liquidoServ2 = servico;
                l.comissaoServ2 = taxaComissaoOS(servico, l.comFuncServ);
                l.totalComissao2 = l.totalComissao + l.comissaoServ2;
            }
        }
        if (semTaxaSemComissao && l.comFuncMerc + l.comFuncServ == 0) l.comissaoMerc2 = l.comissaoServ2 = l.totalComissao2 = Currency();
        liquidoGeral += l.liquidoMerc;
        r.linhas.push_back(l);
    }
    r.comissaoGerente = taxaComissaoOS(liquidoGeral, p[QStringLiteral("VE_COMISSAO_GER")].Numero(0));
    return r;
}

QString Titulo(const Filtro& f)
{
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    QString t = f.inicio.toString(fmt) + QStringLiteral(" à ") + f.fim.toString(fmt);
    if (f.classificacao > 0)
        t += (f.sairApenasClassificacao ? QStringLiteral(" - Classificacao = ") : QStringLiteral(" - Classificacao <> ")) + f.nomeClassificacao;
    return t;
}

Relatorio::Definicao MontaRelatorio(const Resultado& r, const Filtro& f, const Opcoes& o)
{
    using namespace Relatorio;
    const bool listagem = f.modo == Modo::Listagem;
    const bool notas = f.modo == Modo::NotasVenda;
    const bool mercadorias = o.bc == 1 && !listagem;
    const bool completo = !mercadorias && f.modelo == Modelo::Ambos && !notas;
    const bool servicos = f.modelo == Modelo::Servicos && !notas;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("FUNCIONARIO"), QStringLiteral("COM_FUNC_MERC"), QStringLiteral("COM_FUNC_SERV"),
        QStringLiteral("NUMERO"), QStringLiteral("DTFECHAMENTO"), QStringLiteral("CLIENTE"), QStringLiteral("PLACA"), QStringLiteral("VALORNOTA2"),
        QStringLiteral("LIQUIDOMERC2"), QStringLiteral("LIQUIDOSERV2"), QStringLiteral("COMISSAOMERC2"), QStringLiteral("COMISSAOSERV2"),
        QStringLiteral("TOTALCOMISSAO2"), QStringLiteral("VALOR"), QStringLiteral("COMISSAO"), QStringLiteral("PRECOBRUTO2"),
        QStringLiteral("PRECOLIQUIDO2"), QStringLiteral("DESCONTOMERC2"), QStringLiteral("NALIQUIDO")});
    const auto m = [](const Currency& c) { return QVariant::fromValue(c); };
    for (const Linha& l : r.linhas)
        dados->acrescenta({l.idFuncionario, l.funcionario, l.comFuncMerc, l.comFuncServ, l.numero, l.fechamento, l.cliente, l.placa, m(l.valorNota),
                           m(l.liquidoMerc), m(l.liquidoServ2), m(l.comissaoMerc2), m(l.comissaoServ2), m(l.totalComissao2),
                           m(servicos ? l.liquidoServ2 : l.liquidoMerc), m(servicos ? l.comissaoServ2 : l.comissaoMerc2), m(l.precoBruto),
                           m(l.precoLiquido()), m(l.descontoMerc), m(l.valorTotal - l.descontoMerc)});
    const QString titulo = notas ? QStringLiteral("Relatório de Comissão")
                           : listagem ? QStringLiteral("Ordem de Serviço por vendedor")
                                      : QStringLiteral("Relatório de Comissão de Serviços");
    Definicao d = RelatorioVenda::NovoRelatorio(titulo + QStringLiteral(" - ") + Titulo(f), o.logomarca, mercadorias);
    d.dados = dados;
    if (!o.cabecalhoRodape) {
        d.cabecalhoPagina = Banda();
        d.rodapePagina = Banda();
    }
    const double pagina = mercadorias ? 277 : 190;
    struct ColunaComissao {
        QString titulo, campo;
        double largura;
        QString mascara;
        bool soma;
    };
    const QString dinheiro = QStringLiteral("#,##0.00");
    const QString nOS = notas ? QStringLiteral("Nº Nota") : QStringLiteral("Nº OS");
    const QString vOS = notas ? QStringLiteral("Valor Nota") : QStringLiteral("Valor OS");
    std::vector<ColunaComissao> colunas;
    if (mercadorias)
        colunas = {{QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 18, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Nº Nota"), QStringLiteral("NUMERO"), 16, {}, false},
                   {QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 70, {}, false},
                   {QStringLiteral("Vlr.na nota"), QStringLiteral("NALIQUIDO"), 24, dinheiro, true},
                   {QStringLiteral("Valor Bruto"), QStringLiteral("PRECOBRUTO2"), 24, dinheiro, true},
                   {QStringLiteral("Vlr.à Vista"), QStringLiteral("PRECOLIQUIDO2"), 24, dinheiro, true},
                   {QStringLiteral("Desconto"), QStringLiteral("DESCONTOMERC2"), 24, dinheiro, true},
                   {QStringLiteral("Base Cálc."), QStringLiteral("LIQUIDOMERC2"), 24, dinheiro, true},
                   {QStringLiteral("Vl.Comissão"), QStringLiteral("COMISSAOMERC2"), 24, dinheiro, true}};
    else if (completo)
        colunas = {{QStringLiteral("Placa"), QStringLiteral("PLACA"), 15, {}, false}, {vOS, QStringLiteral("VALORNOTA2"), 18, dinheiro, o.totalNota},
                   {nOS, QStringLiteral("NUMERO"), 13, {}, false}, {QStringLiteral("Vl.Serviço"), QStringLiteral("LIQUIDOSERV2"), 18, dinheiro, true},
                   {QStringLiteral("Com.Serv."), QStringLiteral("COMISSAOSERV2"), 16, dinheiro, true},
                   {QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 14, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Vl.Peças"), QStringLiteral("LIQUIDOMERC2"), 18, dinheiro, true},
                   {QStringLiteral("Com.Peças"), QStringLiteral("COMISSAOMERC2"), 16, dinheiro, true},
                   {QStringLiteral("Tot.Comissão"), QStringLiteral("TOTALCOMISSAO2"), 18, dinheiro, true},
                   {QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 40, {}, false}};
    else
        colunas = {{QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 55, {}, false}, {vOS, QStringLiteral("VALORNOTA2"), 20, dinheiro, o.totalNota},
                   {nOS, QStringLiteral("NUMERO"), 14, {}, false},
                   {servicos ? QStringLiteral("Vl.Serviço") : QStringLiteral("Vlr.Peças"), QStringLiteral("VALOR"), 20, dinheiro, true},
                   {QStringLiteral("Vl.Comissão"), QStringLiteral("COMISSAO"), 20, dinheiro, true},
                   {QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 16, QStringLiteral("dd/mm/yy"), false},
                   {QStringLiteral("Placa"), QStringLiteral("PLACA"), 16, {}, false}};
    // Listing mode: no commission at all; "Sair Total Nota" off: no note value.
    std::erase_if(colunas, [&](const ColunaComissao& c) {
        return (listagem && (c.campo.contains(QLatin1String("COMISSAO")) || c.campo == QLatin1String("VALOR"))) ||
               (!o.totalNota && c.campo == QLatin1String("VALORNOTA2"));
    });
    RelatorioVenda::CabeNaPagina(colunas, pagina);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = mercadorias && !o.detalhado ? 0 : 4.5;
    Grupo g;
    g.campoQuebra = QStringLiteral("ID_FUNCIONARIO");
    g.novaPagina = o.saltaPagina;
    g.repeteCabecalho = !(mercadorias && o.saltaPagina);
    const QString taxa = QStringLiteral("#0.00");
    if (!(mercadorias && !o.detalhado)) {
        g.cabecalho.altura = 5;
        g.cabecalho.campo({0, 0, 90, 5}, QStringLiteral("FUNCIONARIO")).negrito().tamanho(8);
        if (o.percentual && !listagem && completo) {
            g.cabecalho.texto({95, 0, 25, 5}, QStringLiteral("Comissão Peças:")).tamanho(7);
            g.cabecalho.campo({120, 0, 12, 5}, QStringLiteral("COM_FUNC_MERC"), taxa).tamanho(7);
            g.cabecalho.texto({135, 0, 30, 5}, QStringLiteral("Comissão Serviços:")).tamanho(7);
            g.cabecalho.campo({165, 0, 12, 5}, QStringLiteral("COM_FUNC_SERV"), taxa).tamanho(7);
        }
    }
    g.rodape.altura = 6;
    if (mercadorias && !o.detalhado) g.rodape.campo({0, 0.5, 60, 5}, QStringLiteral("FUNCIONARIO")).negrito().tamanho(7);
    else {
        g.rodape.texto({0, 0.5, 14, 5}, mercadorias ? QString() : QStringLiteral("Qte OS:")).tamanho(7);
        if (!mercadorias) g.rodape.contagem({14, 0.5, 10, 5}, Escopo::Grupo).tamanho(7);
    }
    d.resumo.altura = o.totalGeral ? 12 : 0;
    d.resumo.linha({0, 0.5}, {pagina, 0.5});
    if (!mercadorias) {
        d.resumo.texto({0, 1.5, 25, 5}, QStringLiteral("Qte OS GERAL:")).negrito().tamanho(7);
        d.resumo.contagem({25, 1.5, 10, 5}, Escopo::Relatorio).negrito().tamanho(7);
    }
    double x = 0;
    bool rotuloTotais = false;
    for (const ColunaComissao& c : colunas) {
        const Alinhamento a = c.mascara.isEmpty() || c.mascara.startsWith(QLatin1String("dd")) ? Alinhamento::Esquerda : Alinhamento::Direita;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(7).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        if (c.soma) {
            if (!rotuloTotais) {
                g.rodape.texto({std::max(0.0, x - 16), 0.5, 15, 5}, QStringLiteral("Totais:")).negrito().tamanho(7).alinha(Alinhamento::Direita);
                d.resumo.texto({std::max(0.0, x - 22), 6.5, 21, 5}, QStringLiteral("Total Geral:")).negrito().tamanho(7).alinha(Alinhamento::Direita);
                rotuloTotais = true;
            }
            g.rodape.soma({x, 0.5, c.largura, 5}, c.campo, Escopo::Grupo, c.mascara).tamanho(7).alinha(a);
            // The goods layout's grand total holds only the base and the commission.
            if (!mercadorias || c.campo == QLatin1String("LIQUIDOMERC2") || c.campo == QLatin1String("COMISSAOMERC2"))
                d.resumo.soma({x, 6.5, c.largura, 5}, c.campo, Escopo::Relatorio, c.mascara).negrito().tamanho(7).alinha(a);
        }
        x += c.largura + 1;
    }
    if (!mercadorias && !completo && !listagem) {
        if (o.percentual) {
            g.rodape.texto({pagina - 40, 0.5, 20, 5}, QStringLiteral("Comissão:")).tamanho(7);
            g.rodape.campo({pagina - 20, 0.5, 20, 5}, servicos ? QStringLiteral("COM_FUNC_SERV") : QStringLiteral("COM_FUNC_MERC"), taxa).tamanho(7);
        }
        if (o.totalGeral) d.resumo.altura = 17;
        d.resumo.texto({0, 11.5, 35, 5}, QStringLiteral("Comissão Gerência:")).negrito().tamanho(7);
        d.resumo.texto({35, 11.5, 25, 5}, Formato::numero(r.comissaoGerente, dinheiro)).negrito().tamanho(7);
    }
    if (mercadorias) {
        d.resumo.texto({0, 1.5, 150, 5}, QStringLiteral("Obs: o total da coluna vlr.na nota já está líquido com desconto")).tamanho(7);
    }
    d.cabecalhoColunas.linha({0, 5.5}, {pagina, 5.5});
    d.grupos.push_back(g);
    return d;
}

} // namespace ComissaoServicos
