#include "verticals/freight/ReciboAutonomo.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/ValidadorDocumento.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"

#include <QSqlQuery>

#include <memory>

namespace Frete {

Currency Recibo::proventos() const
{
    Currency t;
    for (const LinhaRecibo& l : linhas) t += l.provento;
    return t;
}

Currency Recibo::descontos() const
{
    Currency t;
    for (const LinhaRecibo& l : linhas) t += l.desconto;
    return t;
}

namespace {

Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }

// The owner's data printed on the receipt.
void dadosProprietario(Recibo& r)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, E.CPFCNPJ, E.RG, "
                                                "E.INSCESTADUAL, T.INSCRICAOINSS FROM VW_CLIFORENDERECO E "
                                                "LEFT JOIN TRA_CLIFOR T ON T.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = ?"),
                                 {r.idProprietario});
    if (!q.next()) return;
    auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
    r.endereco = t(0) + QLatin1Char(' ') + t(1) + QLatin1Char(' ') + t(2) + QStringLiteral(" - ") + t(3) + QStringLiteral(" - ") + t(4) +
                 QStringLiteral(", ") + t(5);
    const QString doc = t(6);
    if (doc.size() < 12) {
        r.documento = FormataMascara(QStringLiteral("999.999.999-99;0;_"), doc);
        r.tituloDocumento = QStringLiteral("CPF:");
        r.tituloRegistro = QStringLiteral("RG:");
        r.registro = t(7);
    } else {
        r.documento = FormataMascara(QStringLiteral("99.999.999/9999-99;0;_"), doc);
        r.tituloDocumento = QStringLiteral("CNPJ:");
        r.tituloRegistro = QStringLiteral("IE:");
        r.registro = t(8);
    }
    r.inscricaoInss = t(9);
}

} // namespace

QList<Recibo> Recibos(const FiltroRecibo& f)
{
    const ParametrosLidos p({QStringLiteral("TR_BC"), QStringLiteral("TR_TXADM1"), QStringLiteral("TR_TXADM2")});
    const bool liquido = p.Inteiro(QStringLiteral("TR_BC")) == 2;
    const int taxa1 = p.Inteiro(QStringLiteral("TR_TXADM1")), taxa2 = p.Inteiro(QStringLiteral("TR_TXADM2"));
    QString condicao;
    QVariantList v = {f.inicio, f.fim};
    if (f.idProprietario > 0) {
        condicao += QStringLiteral(" AND ID_CLIFOR = ?");
        v << f.idProprietario;
    }
    if (!f.pessoa.isEmpty()) {
        condicao += QStringLiteral(" AND PESSOA = ?");
        v << f.pessoa;
    }
    // The freight's number, as the freight window presets it.
    if (f.numeroFrete > 0) {
        condicao += QStringLiteral(" AND NUMERO = ?");
        v << f.numeroFrete;
    }
    condicao += QStringLiteral(" AND STATUS = ?");
    v << (f.situacao == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("F"));
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, NOME, CODIGO, DESCRICAO, SUM(VALORTOTAL), SUM(VALORLIQUIDO) FROM VW_TRA_RPA "
                                                "WHERE DATA >= ? AND DATA <= ?%1 GROUP BY ID_CLIFOR, NOME, CODIGO, DESCRICAO "
                                                "HAVING SUM(VALORTOTAL) > 0 ORDER BY NOME, ID_CLIFOR, CODIGO")
                                     .arg(condicao),
                                 v);
    QList<Recibo> donos;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (donos.isEmpty() || donos.last().idProprietario != id) {
            Recibo r;
            r.idProprietario = id;
            r.nome = q.value(1).toString().trimmed();
            donos << r;
        }
        const int codigo = q.value(2).toInt();
        if (liquido && codigo > 0 && (codigo == taxa1 || codigo == taxa2)) continue;
        LinhaRecibo l;
        l.codigo = codigo;
        l.descricao = q.value(3).toString().trimmed();
        const Currency valor = liquido ? moeda(q.value(5)) : moeda(q.value(4));
        (codigo != 0 ? l.desconto : l.provento) = valor;
        donos.last().linhas << l;
    }
    QList<Recibo> r;
    for (Recibo& d : donos) {
        dadosProprietario(d);
        for (int via = 1; via <= std::max(1, f.vias); ++via) {
            d.via = via;
            r << d;
        }
    }
    return r;
}

EmpresaRecibo LeEmpresaRecibo()
{
    EmpresaRecibo e;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 RAZAO, ENDERECO, NUMERO, CIDADE, TELEFONE, CNPJ FROM ECF_CONFIGURACAO"));
    if (!q.next()) return e;
    e.nome = q.value(0).toString().trimmed();
    e.endereco = (q.value(1).toString().trimmed() + QLatin1Char(' ') + q.value(2).toString().trimmed()).trimmed();
    e.cidade = q.value(3).toString().trimmed();
    e.telefone = q.value(4).toString().trimmed();
    const QString cnpj = q.value(5).toString().trimmed();
    e.cnpj = cnpj.size() == 14 ? FormataMascara(ValidadorDocumento::MascaraCNPJ, cnpj) : cnpj;
    return e;
}

QString TextoRecibo(const EmpresaRecibo& e, Currency saldo)
{
    if (saldo <= Currency()) return QString();
    return QStringLiteral("     Recebi de empresa ") + e.nome + QStringLiteral(", inscrita no CNPJ ") + e.cnpj + QStringLiteral(", estabelecida na ") +
           e.endereco + QLatin1Char(' ') + e.cidade + QStringLiteral(", a importância líquida de R$ ") + saldo.formatado(2, true) + QStringLiteral(" (") +
           ValorExtenso(saldo, QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("Centavo"), QStringLiteral("Centavos")).toLower() +
           QStringLiteral(") com os descontos em conformidade com a lei, referente a Prestação de Serviços no período acima referido.");
}

Relatorio::Documento ImprimeRecibos(const QList<Recibo>& recibos, const EmpresaRecibo& e, const FiltroRecibo& f)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(
        QStringList{QStringLiteral("CHAVE"), QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("INSS"), QStringLiteral("TITDOC"),
                    QStringLiteral("DOC"), QStringLiteral("TITREG"), QStringLiteral("REG"), QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("PROVENTO"), QStringLiteral("DESCONTO"), QStringLiteral("TOTPROV"), QStringLiteral("TOTDESC"),
                    QStringLiteral("SALDO"), QStringLiteral("TEXTO"), QStringLiteral("BRANCOS")});
    const QString periodo = f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") + f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    auto rs = [](const Currency& c) { return QStringLiteral("R$ ") + c.formatado(2, true); };
    for (int k = 0; k < recibos.size(); ++k) {
        const Recibo& r = recibos[k];
        QStringList texto;
        for (const QString& l : TextoRecibo(e, r.saldo()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) texto << JustificaTexto(l, 103);
        // Every receipt is as tall as one of seven lines.
        const int brancos = std::max<qsizetype>(0, 7 - r.linhas.size());
        for (const LinhaRecibo& l : r.linhas)
            dados->acrescenta({k, r.nome + QStringLiteral(" - via ") + QString::number(r.via), r.endereco, r.inscricaoInss, r.tituloDocumento,
                               r.documento, r.tituloRegistro, r.registro, l.codigo, l.descricao,
                               l.provento > Currency() ? l.provento.formatado(2, true) : QString(),
                               l.desconto > Currency() ? l.desconto.formatado(2, true) : QString(), rs(r.proventos()), rs(r.descontos()),
                               rs(r.saldo()), texto.join(QLatin1Char('\n')), brancos});
    }
    Definicao d;
    d.titulo = QStringLiteral("Recibo de Pagamento de Autônomo");
    d.dados = dados;
    Grupo g;
    g.campoQuebra = QStringLiteral("CHAVE");
    g.cabecalho.altura = 46;
    g.cabecalho.texto({0, 0, 190, 6}, QStringLiteral("RECIBO DE PAGAMENTO DE AUTÔNOMOS")).negrito().tamanho(11).alinha(Alinhamento::Centro);
    g.cabecalho.texto({0, 7, 190, 5}, e.nome).negrito().tamanho(9);
    g.cabecalho.texto({0, 12, 190, 5}, e.endereco + QStringLiteral(" - ") + e.cidade + QStringLiteral(" - Fone: ") + e.telefone +
                                           QStringLiteral("  -  CNPJ: ") + e.cnpj)
        .tamanho(8);
    g.cabecalho.texto({0, 17, 190, 5}, QStringLiteral("Período: ") + periodo).tamanho(8);
    g.cabecalho.texto({0, 23, 18, 5}, QStringLiteral("Nome:")).negrito().tamanho(8);
    g.cabecalho.campo({18, 23, 120, 5}, QStringLiteral("NOME")).tamanho(8);
    g.cabecalho.texto({0, 28, 18, 5}, QStringLiteral("Endereço:")).negrito().tamanho(8);
    g.cabecalho.campo({18, 28, 172, 5}, QStringLiteral("ENDERECO")).tamanho(8);
    g.cabecalho.texto({0, 33, 18, 5}, QStringLiteral("Insc.INSS:")).negrito().tamanho(8);
    g.cabecalho.campo({18, 33, 40, 5}, QStringLiteral("INSS")).tamanho(8);
    g.cabecalho.campo({60, 33, 12, 5}, QStringLiteral("TITDOC")).negrito().tamanho(8);
    g.cabecalho.campo({72, 33, 45, 5}, QStringLiteral("DOC")).tamanho(8);
    g.cabecalho.campo({120, 33, 10, 5}, QStringLiteral("TITREG")).negrito().tamanho(8);
    g.cabecalho.campo({130, 33, 60, 5}, QStringLiteral("REG")).tamanho(8);
    g.cabecalho.texto({0, 40, 20, 5}, QStringLiteral("Código")).negrito().tamanho(8);
    g.cabecalho.texto({20, 40, 100, 5}, QStringLiteral("Descrição do evento")).negrito().tamanho(8);
    g.cabecalho.texto({120, 40, 35, 5}, QStringLiteral("Proventos")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.cabecalho.texto({155, 40, 35, 5}, QStringLiteral("Descontos")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.alturaDe = [](const Contexto& c) { return 62 + 4.0 * c.valor(QStringLiteral("BRANCOS")).toInt(); };
    g.rodape.altura = 62;
    g.rodape.texto({90, 2, 40, 5}, QStringLiteral("Total de Proventos:")).tamanho(8);
    g.rodape.campo({130, 2, 60, 5}, QStringLiteral("TOTPROV")).tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.texto({90, 7, 40, 5}, QStringLiteral("Total de Descontos:")).tamanho(8);
    g.rodape.campo({130, 7, 60, 5}, QStringLiteral("TOTDESC")).tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.texto({90, 12, 40, 5}, QStringLiteral("Saldo Líquido:")).negrito().tamanho(8);
    g.rodape.campo({130, 12, 60, 5}, QStringLiteral("SALDO")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.campo({0, 20, 190, 18}, QStringLiteral("TEXTO")).tamanho(8).quebra();
    const QString data = (e.cidade + QStringLiteral(", ") + DataExtenso(f.dataRecibo)).toUpper();
    g.rodape.texto({0, 44, 110, 5}, data).tamanho(8);
    g.rodape.linha({110, 48}, {190, 48});
    g.rodape.texto({110, 49, 80, 5}, QStringLiteral("PROPRIETÁRIO")).tamanho(8).alinha(Alinhamento::Centro);
    d.grupos.push_back(g);
    d.detalhe.altura = 4.5;
    d.detalhe.campo({0, 0, 20, 4.5}, QStringLiteral("CODIGO")).tamanho(8);
    d.detalhe.campo({20, 0, 100, 4.5}, QStringLiteral("DESCRICAO")).tamanho(8);
    d.detalhe.campo({120, 0, 35, 4.5}, QStringLiteral("PROVENTO")).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({155, 0, 35, 4.5}, QStringLiteral("DESCONTO")).tamanho(8).alinha(Alinhamento::Direita);
    return diagrama(d);
}

} // namespace Frete
