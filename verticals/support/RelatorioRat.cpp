/*
 * Loads one agenda entry with its requests and lays it out as a printable visit report. Carrega
 * gathers the data into Dados, and Definicao places it, top to bottom, in a single summary band
 * with y as the running position in millimetres. LinhasCorpo turns the requests into fixed-width
 * lines before anything is placed, because their count decides, through Deslocamento, how tall the
 * body box is and so where everything under it goes. Only Carrega reads the database; the layout
 * depends on its arguments alone.
 */
#include "verticals/support/RelatorioRat.h"

#include "framework/dmSYS.h"
#include "framework/ModeloRelatorio.h"
#include "framework/geFuncoes.h"
#include "verticals/support/ContratosSoftware.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace RelatorioRat {

namespace {

// Word wrap at `largura` characters, long words cut; blank lines kept as empty strings.
QStringList quebra(const QString& texto, int largura)
{
    // largura must be positive, since the cutting loop shortens a long word by that many
    // characters each turn. At a width of 93, a word of 200 characters becomes pieces of 93, 93
    // and 14, and the next words may still join the last piece.
    QStringList r;
    // \r\n stands first in the pattern so that a Windows line end counts as one break, not two.
    for (QString paragrafo : texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        paragrafo = paragrafo.trimmed();
        if (paragrafo.isEmpty()) {
            r << QString();
            continue;
        }
        QString linha;
        for (const QString& palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString p = palavra;
            while (p.size() > largura) {
                // The line being built goes out before the pieces of the long word, otherwise the
                // words would change order.
                if (!linha.isEmpty()) r << linha;
                r << p.left(largura);
                p = p.mid(largura);
                linha.clear();
            }
            if (linha.isEmpty()) linha = p;
            else if (linha.size() + 1 + p.size() <= largura) linha += QLatin1Char(' ') + p;
            else {
                r << linha;
                linha = p;
            }
        }
        if (!linha.isEmpty()) r << linha;
    }
    return r;
}

QStringList naoVazias(const QStringList& l)
{
    QStringList r;
    for (const QString& x : l)
        if (!x.trimmed().isEmpty()) r << x;
    return r;
}

const double AlturaLinha = 4.0;   // mm per body line

} // namespace

QStringList LinhasCorpo(const QList<Pedido>& pedidos, const QString& preventiva, Modelo m)
{
    QStringList r;
    for (const Pedido& p : pedidos) {
        // Two characters are kept for the bullet or its indent, so a finished line has at most 95.
        // The parentheses around the requester guarantee at least one line even when obs is empty.
        const QStringList desc = naoVazias(quebra(p.obs + QStringLiteral(" (") + p.solicitante + QLatin1Char(')'), LarguraLinha - 2));
        for (int i = 0; i < desc.size(); ++i) r << (i == 0 ? QStringLiteral("- ") : QStringLiteral("  ")) + desc[i];
        QStringList conclusao;
        // The label added below is 16 characters wide, which leaves 79 for the text. Caption lines
        // are dropped before the numbering, so the label lands on the first real line, and a
        // conclusion with nothing else prints no label.
        for (const QString& l : naoVazias(quebra(p.obsConclusao, LarguraLinha - 16)))
            if (l.trimmed() != QStringLiteral("Obs.Conclusão:")) conclusao << l;
        for (int i = 0; i < conclusao.size(); ++i)
            r << (i == 0 ? QStringLiteral("  Instrução...: ") : QString(16, QLatin1Char(' '))) + conclusao[i];
        // The separator counts towards Capacidade too: a request with one description line and two
        // conclusion lines uses four.
        r << QString();
    }
    if (m == Modelo::Preventiva) r << naoVazias(quebra(preventiva, LarguraLinha));
    return r;
}

int Capacidade(Modelo m) { return m == Modelo::Programacao ? 21 : 17; }

// For 20 lines in the usual model, (20 - 17) * 4 gives 12 mm. At 17 or fewer the result is 0, so a
// short body never pulls the rest up.
double Deslocamento(int linhas, Modelo m) { return linhas > Capacidade(m) ? (linhas - Capacidade(m)) * AlturaLinha : 0; }

Dados Carrega(int idAgendamento, const QDate& emissao, const QTime& agora)
{
    Dados d;
    d.idAgendamento = idAgendamento;
    d.emissao = emissao;
    d.saida = agora;
    // Row 0 is kept out because it holds the preventive text read further down and is not a
    // request.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.OBS, S.SOLICITANTE, S.OBSCONCLUSAO, S.ID_CLIFOR FROM SFT_SOLICITACAO S "
                                                "WHERE S.ID_AGENDAMENTO = ? AND S.ID_SOLICITACAO > 0 ORDER BY S.ID_SOLICITACAO"),
                                 {idAgendamento});
    int cliente = 0;
    while (q.next()) {
        d.pedidos << Pedido{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString()};
        // The first request with a customer decides for the whole report. If none has one, cliente
        // stays 0 and the lookups below still run with it.
        if (cliente == 0) cliente = q.value(3).toInt();
    }
    // A blank trade name falls back to NOME. Of several telephones the one with the highest
    // PRINCIPAL is taken, ties going to the lowest CODTELEFONE.
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT COALESCE(NULLIF(TRIM(NOMEFANTASIA), ''), NOME), ENDERECO, NUMERORUA, BAIRRO, "
                                                "(SELECT FIRST 1 TRIM(COALESCE(T.DDD, '') || ' ' || T.NUMERO) FROM VW_TELEFONE T "
                                                "WHERE T.ID_CLIFOR = V.ID_CLIFOR ORDER BY T.PRINCIPAL DESC NULLS LAST, T.CODTELEFONE) "
                                                "FROM VW_CLIFORENDERECO V WHERE ID_CLIFOR = ?"),
                                 {cliente});
    if (c.next()) {
        d.cliente = c.value(0).toString().trimmed();
        d.endereco = QStringList{c.value(1).toString().trimmed(), c.value(2).toString().trimmed(), c.value(3).toString().trimmed()}
                         .join(QLatin1Char(' '));
        d.fone = c.value(4).toString().trimmed();
    }
    d.contrato = ContratosSoftware::ListaSoftwaresContrato(cliente);
    if (d.contrato.isEmpty()) d.contrato = QStringLiteral("NAO POSSUI CONTRATO ATIVO");
    // The inner join gives no row for an entry without a technician, and the name then stays
    // empty.
    QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT U.APELIDO FROM SFT_AGENDA A JOIN USR_FUNCIONARIO U ON U.ID_FUNCIONARIO = A.ID_TECNICO "
                                                "WHERE A.ID_AGENDAMENTO = ?"),
                                 {idAgendamento});
    if (t.next()) d.tecnico = t.value(0).toString().trimmed();
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT OBS FROM SFT_SOLICITACAO WHERE ID_SOLICITACAO = 0"));
    if (p.next()) d.preventiva = p.value(0).toString();
    d.empresa = ModeloRelatorio::NomeEmpresa();
    // With no logo path, or a file that fails to load, d.logo stays null and Definicao leaves its
    // place blank.
    const QString logo = PegaLogomarca();
    if (!logo.isEmpty()) d.logo.load(logo);
    return d;
}

Relatorio::Definicao Definicao(const Dados& d, Modelo m)
{
    using namespace Relatorio;
    Relatorio::Definicao def;
    def.titulo = QStringLiteral("RAT nº ") + QString::number(d.idAgendamento).rightJustified(6, QLatin1Char('0'));
    const QStringList corpo = LinhasCorpo(d.pedidos, d.preventiva, m);
    const double desce = Deslocamento(int(corpo.size()), m);
    // Capacity plus overflow: 20 lines in the usual model give 17 * 4 + 12 = 80 mm, exactly 20
    // lines of 4 mm. The 21 and 17 must match Capacidade, or the box no longer fits its text.
    const double alturaCorpo = (m == Modelo::Programacao ? 21 : 17) * AlturaLinha + desce;
    Banda& b = def.resumo;
    // Entry 42 becomes 000042. Interleaved 2 of 5 encodes digits in pairs, so the bar code needs
    // the even count that the padding to six gives.
    const QString numero = QString::number(d.idAgendamento).rightJustified(6, QLatin1Char('0'));
    // Header: logo, number, issue date and the bar code of the number.
    if (!d.logo.isNull()) b.imagem(QRectF(0, 0, 40, 16), d.logo);
    b.texto(QRectF(45, 0, 80, 7), d.empresa).negrito();
    b.texto(QRectF(45, 7, 80, 7), QStringLiteral("RAT nº ") + numero).negrito().tamanho(14);
    b.texto(QRectF(45, 14, 80, 5), QStringLiteral("Emissão: ") + d.emissao.toString(QStringLiteral("dd/MM/yyyy")));
    b.codigoBarras(QRectF(130, 0, 60, 14), TipoBarras::Intercalado2de5, numero);
    // Customer block.
    double y = 22;
    for (const auto& [rotulo, valor] : {std::pair{QStringLiteral("Cliente:"), d.cliente}, std::pair{QStringLiteral("Endereço:"), d.endereco},
                                        std::pair{QStringLiteral("Fone:"), d.fone}, std::pair{QStringLiteral("Contrato:"), d.contrato},
                                        std::pair{QStringLiteral("Técnico:"), d.tecnico}}) {
        b.texto(QRectF(0, y, 22, 5), rotulo).negrito();
        b.texto(QRectF(22, y, 168, 5), valor);
        y += 5;
    }
    // Body.
    y += 2;
    b.texto(QRectF(0, y, 190, 5), QStringLiteral("Solicitações ou Motivo da Visita")).negrito();
    y += 6;
    b.caixa(QRectF(0, y - 1, 190, alturaCorpo + 2));
    // The indent under the conclusion's label lines up only in a fixed-pitch font. At 8 points, 95
    // characters take about 161 mm of the 186 available.
    for (int i = 0; i < corpo.size(); ++i)
        b.texto(QRectF(2, y + i * AlturaLinha, 186, AlturaLinha), corpo[i]).familia(QStringLiteral("Courier New")).tamanho(8);
    y += alturaCorpo + 3;
    // What the technician fills in at the visit.
    b.texto(QRectF(0, y, 95, 5), QStringLiteral("Dt.Cheg.: ___/___/___    Hr.Cheg.: ___:___"));
    b.texto(QRectF(95, y, 95, 5), QStringLiteral("Dt.Térm.: ___/___/___    Hr.Térm: ___:___"));
    y += 6;
    b.texto(QRectF(0, y, 95, 5), QStringLiteral("Hr.Saída: ") + d.saida.toString(QStringLiteral("HH:mm")));
    b.texto(QRectF(95, y, 95, 5), QStringLiteral("Valor:"));
    y += 7;
    if (m != Modelo::Programacao) {
        b.texto(QRectF(0, y, 190, 5), QStringLiteral("Detalhamento da Visita:")).negrito();
        b.caixa(QRectF(0, y + 5, 190, 14));
        for (int i = 1; i <= 2; ++i) b.linha(QPointF(2, y + 5 + i * 4.7), QPointF(188, y + 5 + i * 4.7), 0.1);
        y += 21;
    }
    b.texto(QRectF(0, y, 190, 5), QStringLiteral("Declaramos para os devidos fins, que os serviços e/ou problemas acima mencionados, foram"))
        .tamanho(8);
    b.texto(QRectF(0, y + 4, 190, 5), QStringLiteral("devidamente executados e sanados pela ") + d.empresa + QLatin1Char('.')).tamanho(8);
    y += 14;
    b.texto(QRectF(0, y, 95, 5), QStringLiteral("Ass.Cliente: ______________________________"));
    b.texto(QRectF(95, y, 95, 5), QStringLiteral("Ass.Técnico: ______________________________"));
    // The height is known only once every block has moved y. The usual model with a body of up to
    // 17 lines ends at 174 + 8 = 182 mm.
    b.altura = y + 8;
    return def;
}

} // namespace RelatorioRat
