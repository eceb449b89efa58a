/*
 * Turns the data of one freight into the ordered text records of its CT-e and writes them to disk.
 * LinhasCte first checks the values it can't do without and throws RecusaArquivo at the first one
 * missing, then builds every record in memory. GravaCte takes that list, encodes it and writes the
 * file, so a refused freight never reaches the disk. The small helpers in between normalise each
 * value, because a stray separator would move every column after it.
 */
#include "verticals/freight/ArquivoCte.h"

#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/core/RegistroFixo.h"
#include "platform/core/Texto.h"

namespace Frete {

// The order is the contract: DadosCte::situacaoIcms is an index into this list. The character
// positions matter too, since LinhasCte cuts the two codes out of the text: "1 - 25/20 = ..."
// gives "25" at offset 4 and "20" at offset 7. An entry with a longer prefix would break both
// cuts.
const QStringList& SituacoesIcmsCte()
{
    static const QStringList s = {QStringLiteral("0 - 00/00 = Tributação Normal do ICMS"),
                                  QStringLiteral("1 - 25/20 = Tributação com Redução de B.Cálculo do ICMS"),
                                  QStringLiteral("2 - 45/40 = ICMS isenção"),
                                  QStringLiteral("3 - 45/41 = ICMS não tributado"),
                                  QStringLiteral("4 - 45/51 = ICMS Diferido"),
                                  QStringLiteral("5 - 80/90 = Recolhimento ICMS atribuído ao tomador ou 3º por ST"),
                                  QStringLiteral("6 - 81/90 = ICMS devido à outra UF"),
                                  QStringLiteral("7 - 90/90 = ICMS outros")};
    return s;
}

namespace {

// A text of a record: without accents, in capitals, with no separator or line break of its own.
QString t(const QString& s)
{
    // Trimming comes last because replacing a "|" at either end leaves a blank there: "|abc"
    // becomes " ABC" and then "ABC".
    QString r = Fixo::MaiusculasSemAcento(Fixo::SemControles(s));
    r.replace(QLatin1Char('|'), QLatin1Char(' '));
    return r.trimmed();
}
QString dig(const QString& s) { return SoNumeros(s); }
QString dinheiro(const Currency& v) { return v.arredondado(2).paraTextoSql(2); }
// A blank street number goes out as "S/N" so that the column is never left empty for it.
QString numeroRua(const QString& n) { return n.trimmed().isEmpty() ? QStringLiteral("S/N") : t(n); }

// Builds the record of a sender or recipient. The document has two columns, company first and
// person second, and exactly one is filled, so a person's record starts "REM||" followed by the
// number.
QString participante(const QString& registro, const EnderecoCte& p, bool pais)
{
    // Anything but "J", an empty value included, is treated as a person.
    const bool empresa = p.pessoa == QLatin1String("J");
    // The trade name is left blank when it equals the name. Both are compared after t, so
    // differences of accent or case alone don't count.
    QStringList c = {registro, empresa ? dig(p.cnpjCpf) : QString(), empresa ? QString() : dig(p.cnpjCpf), dig(p.inscricao), t(p.nome),
                     t(p.fantasia) != t(p.nome) ? t(p.fantasia) : QString(), t(p.endereco), numeroRua(p.numero), t(p.complemento),
                     t(p.bairro), dig(p.ibge), t(p.cidade), dig(p.cep), t(p.uf)};
    // The country pair sits between the state and the telephone, so it must be added before the
    // telephone.
    if (pais) c << QStringLiteral("1058") << QStringLiteral("BRASIL");
    c << dig(p.telefone);
    return c.join(QLatin1Char('|')) + QLatin1Char('|');
}

// o_que completes the sentence and so carries its own article: "o CFOP" gives "Informe o CFOP
// antes de gerar...".
void exige(bool condicao, const QString& o_que)
{
    if (!condicao) throw RecusaArquivo(QStringLiteral("Informe ") + o_que + QStringLiteral(" antes de gerar o conhecimento eletrônico."));
}

} // namespace

QStringList LinhasCte(const DadosCte& d)
{
    // The checks run in this order and the first failure throws, so the user is told of one
    // missing value at a time.
    exige(d.numero > 0, QStringLiteral("o número do CT-e"));
    exige(!d.cfop.trimmed().isEmpty(), QStringLiteral("o CFOP"));
    exige(d.data.isValid(), QStringLiteral("a data do frete"));
    exige(!dig(d.emitente.cnpjCpf).isEmpty(), QStringLiteral("o CNPJ do emitente (configurações)"));
    exige(!dig(d.emitente.ibge).isEmpty(), QStringLiteral("o código IBGE da cidade do emitente (configurações)"));
    exige(!dig(d.remetente.cnpjCpf).isEmpty(), QStringLiteral("o CPF/CNPJ do remetente"));
    exige(!dig(d.destinatario.cnpjCpf).isEmpty(), QStringLiteral("o CPF/CNPJ do destinatário"));
    exige(!dig(d.ibgeOrigem).isEmpty() && !dig(d.ibgeDestino).isEmpty(), QStringLiteral("as cidades de origem e destino com código IBGE"));
    // This range check is what makes indexing the situation list further down valid.
    exige(d.situacaoIcms >= 0 && d.situacaoIcms < SituacoesIcmsCte().size(), QStringLiteral("a situação do ICMS"));
    exige(!d.quantidades.isEmpty(), QStringLiteral("a quantidade da carga"));
    exige(d.previsaoChegada.isValid(), QStringLiteral("a previsão de chegada"));

    // With the flag on, toll and unloading are part of the service value: 1000 + 50 + 30 gives
    // 1080. With it off, the value is 1000 and the two amounts are not written at all.
    const Currency prestacao = d.pedagioEDescarga ? d.valorTotal + d.pedagio + d.descarga : d.valorTotal;
    // The freight has a date but no time, so midnight is written.
    const QString dhEmi = d.data.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
    QStringList l;
    l << QStringLiteral("REGISTROSCTE|1") << QStringLiteral("CTE|2.00||");
    // Columns are found by position, so the empty ones between separators must stay. The left()
    // calls hold each code to its width even if a longer text is passed.
    l << QStringLiteral("IDE|31||") + t(d.cfop) + QLatin1Char('|') + t(d.natureza) + QLatin1Char('|') + d.pagamento.left(1) + QStringLiteral("|57|") +
             QStringLiteral("1|") + QString::number(d.numero) + QLatin1Char('|') + dhEmi + QLatin1Char('|') + d.impressao.left(1) + QLatin1Char('|') +
             d.emissao.left(1) + QStringLiteral("||1|") + d.finalidade.left(1) + QStringLiteral("|3|1.1.2||") + dig(d.emitente.ibge) + QLatin1Char('|') +
             t(d.emitente.cidade) + QLatin1Char('|') + t(d.emitente.uf) + QLatin1Char('|') + d.modal.left(2) + QLatin1Char('|') + d.servico.left(1) +
             QLatin1Char('|') + dig(d.ibgeOrigem) + QLatin1Char('|') + t(d.cidadeOrigem) + QLatin1Char('|') + t(d.ufOrigem) + QLatin1Char('|') +
             dig(d.ibgeDestino) + QLatin1Char('|') + t(d.cidadeDestino) + QLatin1Char('|') + t(d.ufDestino) + QLatin1Char('|') + d.retira.left(1) +
             QStringLiteral("||");
    l << QStringLiteral("TOMA03|") + d.tomador.left(1) + QLatin1Char('|');
    // Line feeds become spaces before t runs, which keeps the last word of one line apart from the
    // first of the next.
    l << QStringLiteral("COMPL||||||") + t(d.observacao.split(QLatin1Char('\n')).join(QLatin1Char(' '))) + QLatin1Char('|');
    l << QStringLiteral("FLUXO||||");
    const EnderecoCte& e = d.emitente;
    // The issuer has a single document column and no country pair, so participante can't build
    // this record.
    l << QStringLiteral("EMIT|") + dig(e.cnpjCpf) + QLatin1Char('|') + dig(e.inscricao) + QLatin1Char('|') + t(e.nome) + QLatin1Char('|') + t(e.fantasia) +
             QLatin1Char('|') + t(e.endereco) + QLatin1Char('|') + numeroRua(e.numero) + QLatin1Char('|') + t(e.complemento) + QLatin1Char('|') +
             t(e.bairro) + QLatin1Char('|') + dig(e.ibge) + QLatin1Char('|') + t(e.cidade) + QLatin1Char('|') + dig(e.cep) + QLatin1Char('|') + t(e.uf) +
             QLatin1Char('|') + dig(e.telefone) + QLatin1Char('|');
    l << participante(QStringLiteral("REM"), d.remetente, true);
    l << participante(QStringLiteral("DEST"), d.destinatario, true);
    l << QStringLiteral("VPREST|") + dinheiro(prestacao) + QLatin1Char('|') + dinheiro(prestacao);
    l << QStringLiteral("COMP|FRETE|") + dinheiro(d.valorTotal) + QLatin1Char('|');
    // Toll and unloading appear as components under the same flag that adds them to the total, and
    // only when above zero.
    if (d.pedagioEDescarga && d.pedagio > Currency()) l << QStringLiteral("COMP|PEDAGIO|") + dinheiro(d.pedagio) + QLatin1Char('|');
    if (d.pedagioEDescarga && d.descarga > Currency()) l << QStringLiteral("COMP|DESCARGA|") + dinheiro(d.descarga) + QLatin1Char('|');
    l << QStringLiteral("IMP||");
    const QString situacao = SituacoesIcmsCte()[d.situacaoIcms];
    // Situation 1 yields a record starting "ICMS25|20|": the first code is part of the record
    // name, the second is its first column.
    l << QStringLiteral("ICMS") + situacao.mid(4, 2) + QLatin1Char('|') + situacao.mid(7, 2) + QLatin1Char('|') + dinheiro(d.baseIcms) + QLatin1Char('|') +
             dinheiro(d.aliquotaIcms) + QLatin1Char('|') + dinheiro(d.valorIcms) + QLatin1Char('|');
    l << QStringLiteral("INFCTENORM|");
    Currency carga;
    for (const NotaCte& n : d.notas) carga += n.valor;
    l << QStringLiteral("INFCARGA|") + dinheiro(carga) + QLatin1Char('|') + t(d.cargaPredominante) + QStringLiteral("||");
    // At most three quantities are written. The first goes out even when zero; a later one that
    // isn't positive is skipped without stopping the loop, so the third can still follow an empty
    // second.
    for (int k = 0; k < d.quantidades.size() && k < 3; ++k) {
        const QuantidadeCte& q = d.quantidades[k];
        if (k > 0 && q.quantidade <= 0) continue;
        l << QStringLiteral("INFQ|") + t(q.unidade).left(2) + QLatin1Char('|') + t(q.tipo) + QLatin1Char('|') + QString::number(q.quantidade, 'f', 4) +
                 QLatin1Char('|');
    }
    l << QStringLiteral("INFDOC|");
    bool comChave = false;
    for (const NotaCte& n : d.notas) {
        // An invoice with a key is identified by the key alone; one without must carry its number,
        // date and amounts.
        if (!n.chave.trimmed().isEmpty()) {
            comChave = true;
            l << QStringLiteral("INFNFE|") + dig(n.chave) + QStringLiteral("||");
        } else {
            l << QStringLiteral("INFNF|||1|") + dig(n.numero) + QLatin1Char('|') + n.data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|') +
                     dinheiro(n.baseIcms) + QLatin1Char('|') + dinheiro(n.valorIcms) + QLatin1Char('|') + dinheiro(n.baseSt) + QLatin1Char('|') +
                     dinheiro(n.valorSt) + QLatin1Char('|') + dinheiro(n.valorProduto) + QLatin1Char('|') + dinheiro(n.valor) + QLatin1Char('|') +
                     QString::number(n.cfop).rightJustified(4, QLatin1Char('0')) + QStringLiteral("|||");
        }
    }
    // Reached also when there are no invoices or only paper ones: a blank INFNFE record is then
    // added after whatever was written.
    if (!comChave) l << QStringLiteral("INFNFE|||");
    l << QStringLiteral("SEG|4|||||") << QStringLiteral("INFMODAL|2.00|");
    // The number is held as an int, which loses leading zeros, so they are restored to eight
    // digits: 12345 becomes 00012345.
    l << QStringLiteral("RODO|") + QString::number(d.rntrc).rightJustified(8, QLatin1Char('0')) + QLatin1Char('|') +
             d.previsaoChegada.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|') + d.lotacao.left(1) + QStringLiteral("||");
    return l;
}

void GravaCte(const QString& caminho, const QStringList& linhas)
{
    QByteArray bytes;
    // The whole content is encoded before the file is opened. The last record gets its CR LF too.
    for (const QString& linha : linhas) bytes += Codificacao::paraWindows1252(linha) + "\r\n";
    ArquivoAtomico a(caminho);
    a.abre();
    a.escreve(bytes);
    // Confirming comes last, so the final name is given only to a completely written file.
    a.confirma();
}

} // namespace Frete
