#include "verticals/freight/ReciboAutonomo.h"

#include "framework/Parametros.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/ValidadorDocumento.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"

#include <QSqlQuery>

#include <QHash>
#include <QMap>

#include <algorithm>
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

// The owner's data printed on the receipt (the name too), by a statement prepared once per run.
const QString SqlDadosProprietario = QStringLiteral(
    "SELECT E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, E.CPFCNPJ, E.RG, E.INSCESTADUAL, T.INSCRICAOINSS, E.NOME "
    "FROM VW_CLIFORENDERECO E LEFT JOIN TRA_CLIFOR T ON T.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = ?");

// False when the owner is not in the register.
bool dadosProprietario(ComandoPreparado& consulta, Recibo& r)
{
    QSqlQuery& q = consulta.executa({r.idProprietario});
    if (!q.next()) return false;
    auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
    r.nome = t(10);
    // A house number not filled in is not printed (it would read "0").
    r.endereco = t(0) + QLatin1Char(' ') + (q.value(1).isNull() ? QString() : t(1)) + QLatin1Char(' ') + t(2) + QStringLiteral(" - ") + t(3) + QStringLiteral(" - ") + t(4) +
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
    return true;
}

} // namespace

QList<Recibo> Recibos(const FiltroRecibo& f)
{
    const ParametrosLidos p({QStringLiteral("TR_BC"), QStringLiteral("TR_TXADM1"), QStringLiteral("TR_TXADM2")});
    const bool liquido = p.Inteiro(QStringLiteral("TR_BC")) == 2;
    const int taxa1 = p.Inteiro(QStringLiteral("TR_TXADM1")), taxa2 = p.Inteiro(QStringLiteral("TR_TXADM2"));
    // The period's freights of the filter summed per owner, and their withheld taxes per owner and
    // kind, from the freight tables (the receipt view's union sorted every row of the period by name
    // before summing). The owner's register is joined only for the person kind.
    QString juncao, condicao = QStringLiteral(" WHERE F.DATA >= ? AND F.DATA <= ? AND F.STATUS = ?");
    QVariantList v = {f.inicio, f.fim, f.situacao == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("F")};
    if (f.idProprietario > 0) {
        condicao += QStringLiteral(" AND F.CODPROPRIETARIO = ?");
        v << f.idProprietario;
    }
    if (!f.pessoa.isEmpty()) {
        juncao = QStringLiteral(" JOIN CLF_CLIFOR C ON C.ID_CLIFOR = F.CODPROPRIETARIO");
        condicao += QStringLiteral(" AND C.PESSOA = ?");
        v << f.pessoa;
    }
    // The freight's number, as the freight window presets it.
    if (f.numeroFrete > 0) {
        condicao += QStringLiteral(" AND F.NUMERO = ?");
        v << f.numeroFrete;
    }
    struct SomaRecibo {
        QVariant total, liquido;
    };
    QMap<int, QMap<int, SomaRecibo>> somas;   // owner → code (0 the freight, else the tax kind)
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT F.CODPROPRIETARIO, SUM(F.VALORTOTAL), "
                                                    "SUM(COALESCE(F.VALORTOTAL, 0) - COALESCE(F.VALORTXADM, 0)) FROM TRA_FRETE F") +
                                         juncao + condicao + QStringLiteral(" GROUP BY 1"),
                                     v);
        while (q.next()) somas[q.value(0).toInt()][0] = {q.value(1), q.value(2)};
    }
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT F.CODPROPRIETARIO, I.CODIMPOSTO, SUM(I.VALOR) FROM TRA_FRETE F "
                                                    "JOIN TRA_FRETE_IMPOSTO I ON I.CODFRETE = F.CODFRETE") +
                                         juncao + condicao + QStringLiteral(" GROUP BY 1, 2"),
                                     v);
        while (q.next()) somas[q.value(0).toInt()][q.value(1).toInt()] = {q.value(2), q.value(2)};
    }
    QHash<int, QString> impostos;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIMPOSTO, NOME FROM TRA_TIPOIMPOSTO"));
        while (q.next()) impostos.insert(q.value(0).toInt(), q.value(1).toString().trimmed().left(21));
    }
    ComandoPreparado consulta(dmSYS->SQLConn, SqlDadosProprietario);
    QList<Recibo> donos;
    for (auto dono = somas.cbegin(); dono != somas.cend(); ++dono) {
        Recibo r;
        r.idProprietario = dono.key();
        for (auto it = dono->cbegin(); it != dono->cend(); ++it) {
            const int codigo = it.key();
            // A line whose amounts sum to nothing, and a tax of no registered kind, are not printed.
            if (it->total.isNull() || moeda(it->total) <= Currency()) continue;
            if (codigo != 0 && !impostos.contains(codigo)) continue;
            if (liquido && codigo > 0 && (codigo == taxa1 || codigo == taxa2)) continue;
            LinhaRecibo l;
            l.codigo = codigo;
            l.descricao = codigo == 0 ? QStringLiteral("FRETE") : impostos.value(codigo);
            (codigo != 0 ? l.desconto : l.provento) = liquido ? moeda(it->liquido) : moeda(it->total);
            r.linhas << l;
        }
        if (r.linhas.isEmpty()) continue;
        if (dadosProprietario(consulta, r)) donos << r;
    }
    // By name (then key), as the receipts are filed.
    std::stable_sort(donos.begin(), donos.end(), [](const Recibo& a, const Recibo& b) {
        return a.nome != b.nome ? a.nome < b.nome : a.idProprietario < b.idProprietario;
    });
    QList<Recibo> r;
    for (Recibo& d : donos)
        for (int via = 1; via <= std::max(1, f.vias); ++via) {
            d.via = via;
            r << d;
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
