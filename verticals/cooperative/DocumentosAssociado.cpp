/*
 * Assembles the members' papers as plain text lines and lays them out for printing. MontaDocumento
 * picks the blocks for the requested type, with small helpers that each query the database and
 * return ready lines, and joins them with the stored clauses, the dated city line and the
 * signatures. The result is only a title and a list of strings, which ImprimeDocumento then prints
 * one per detail row in a fixed-pitch font. Column alignment is therefore made here with padding
 * and dots. The clauses live in a single row of COP_FORMULARIO, read and written by the first two
 * public functions.
 */
#include "verticals/cooperative/DocumentosAssociado.h"

#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"

#include <QSqlQuery>

#include <memory>

namespace Cooperativa {

namespace {

QString valorDoc(const QVariant& v) { return FormataFloat(QStringLiteral("#,##0.00"), MoedaDe(v)); }
// An invalid or null date gives an empty string, so its label is printed with nothing after it.
QString dataDoc(const QVariant& v) { return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The member block: code, name, documents by person kind, address and phone.
QStringList blocoMembro(int idCliFor, bool filiacao)
{
    // The fields are read by position through `t`, so the order of this list is tied to the
    // indexes below.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.CODCF, E.NOME, E.PESSOA, E.CPFCNPJ, E.RG, E.INSCESTADUAL, E.ENDERECO, E.NUMERORUA, "
                                                "E.BAIRRO, E.CIDADE, E.ESTADO, E.CEP, E.DDD, E.TELEFONE, E.EMAIL "
                                                "FROM VW_CLIFORENDERECO E WHERE E.ID_CLIFOR = ?"),
                                 {idCliFor});
    // An unknown member gives no lines at all, and the caller's document goes on without the
    // block.
    if (!q.next()) return {};
    auto t = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
    // Only the letter F selects the individual's form; any other content, an empty one included,
    // is treated as a company for both mask and identity field.
    const bool fisica = t(2) == QLatin1String("F");
    // An empty number is kept empty and does not go through the mask.
    const QString documento = t(3).isEmpty() ? QString()
                                             : FormataMascara(fisica ? QStringLiteral("999.999.999-99;0;_") : QStringLiteral("99.999.999/9999-99;0;_"), t(3));
    const QString identidade = fisica ? t(4) : t(5);
    const QString endereco = (t(6) + QLatin1Char(' ') + t(7)).trimmed();
    // The blank after the area code is added only when there is one, so the phone does not start
    // with a space.
    const QString telefone = (t(12).isEmpty() ? QString() : t(12) + QLatin1Char(' ')) + t(13);
    // The layout for the membership and enrolment terms. It has no closing blank line, unlike the
    // one below, so those callers add their own.
    if (filiacao)
        return {QStringLiteral("Código: ") + t(0), QStringLiteral("Classificação: CONTRIBUINTE"), QStringLiteral("Associado: ") + t(1),
                QStringLiteral("Endereço: ") + endereco, QStringLiteral("Bairro: ") + t(8), QStringLiteral("Cidade: ") + t(9),
                QStringLiteral("CEP: ") + t(11), QStringLiteral("Estado: ") + t(10), QStringLiteral("CPF/CNPJ: ") + documento,
                QStringLiteral("RG/Insc.Est: ") + identidade, QStringLiteral("Telefone 1: ") + telefone, QStringLiteral("email: ") + t(14)};
    // The word in the heading can be configured; "Associado" stands in when the parameter is
    // empty.
    QString tipo = PegaParametroOuVazio(QStringLiteral("CP_TIPO_CLIENTE")).Texto().trimmed();
    if (tipo.isEmpty()) tipo = QStringLiteral("Associado");
    // The dots bring the values into a column under the fixed-pitch font of ImprimeDocumento. The
    // final empty string separates this block from the next.
    return {QStringLiteral("Dados do ") + tipo,
            QStringLiteral("Cód.Cliente.: ") + t(0),
            QStringLiteral("Cliente.....: ") + t(1),
            QStringLiteral("CPF/CNPJ....: ") + documento,
            QStringLiteral("RG/Insc.Est: ") + identidade,
            QStringLiteral("Endereço....: ") + endereco,
            QStringLiteral("Bairro......: ") + t(8),
            QStringLiteral("Cidade......: ") + t(9),
            QStringLiteral("Estado.....: ") + t(10),
            QStringLiteral("CEP........: ") + t(11),
            QStringLiteral("Telefone....: ") + telefone,
            QString()};
}

// One line per vehicle of the member: plate, value, added value, adhesion, adhesion fee, fees.
QStringList linhasVeiculos(int idCliFor, Currency* totalAdesao)
{
    // The heading's spacing matches the widths padded below: 8, 11, 16, 10, 15 and 15 characters
    // with their gaps make 81, which stays within one printed line of ImprimeDocumento.
    QStringList l{QStringLiteral("Placa    Tabela Fipe   Valor Agregado  Dt.Adesão     Valor Adesão  Qt.Mensalidade")};
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PLACA, VALOR, VALORAGREGADO, DTADESAO, VALORADESAO, QTEMENSALIDADE FROM COP_VEICULO "
                                                "WHERE ID_CLIFOR = ? ORDER BY PLACA"),
                                 {idCliFor});
    while (q.next()) {
        // Adds to the caller's total and does not reset it, so the caller must start it at zero. A
        // null pointer means no total is wanted.
        if (totalAdesao) *totalAdesao += MoedaDe(q.value(4));
        // The justified calls pad but do not cut, so a longer text pushes the columns after it to
        // the right.
        l << q.value(0).toString().trimmed().leftJustified(8) + QLatin1Char(' ') + valorDoc(q.value(1)).rightJustified(11) + QLatin1Char(' ') +
                 valorDoc(q.value(2)).rightJustified(16) + QStringLiteral("  ") + dataDoc(q.value(3)).leftJustified(10) + QLatin1Char(' ') +
                 valorDoc(q.value(4)).rightJustified(15) + QLatin1Char(' ') + FormataFloat(QStringLiteral("#0"), MoedaDe(q.value(5))).rightJustified(15);
    }
    return l << QString();
}

// The chosen vehicle's block; with quotas and added value for the certificate.
QStringList blocoVeiculo(int codVeiculo, bool completo)
{
    // The outer joins keep the vehicle when its model, brand or colour is not filled in; those
    // lines then show the label alone. Two columns are called NOME, and a third comes from the
    // colour, which is why the reading goes by position.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT V.DUT, V.CNPJ_CPF, V.RG, V.DTADESAO, MA.NOME, V.CHASSIS, V.ANO, V.VALOR, MO.NOME, V.PLACA, "
                                                "V.EIXOS, C.NOME, VV.COTAS, V.VALORAGREGADO, V.TIPOAGREGADO FROM COP_VEICULO V "
                                                "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA "
                                                "LEFT JOIN VCL_COR C ON C.CODCOR = V.CODCOR LEFT JOIN VW_VEICULO VV ON VV.CODVEICULO = V.CODVEICULO "
                                                "WHERE V.CODVEICULO = ?"),
                                 {codVeiculo});
    // As with the member block, a vehicle not found gives an empty list without the separating
    // line.
    if (!q.next()) return {};
    auto t = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
    QStringList l = {QStringLiteral("DUT em nome de: ") + t(0) + QStringLiteral("  ") + t(1) + QStringLiteral("  ") + t(2),
                     QStringLiteral("Dt.Adesão..: ") + dataDoc(q.value(3)),
                     QStringLiteral("Marca.....: ") + t(4),
                     QStringLiteral("Nº Chassi.: ") + t(5),
                     QStringLiteral("Ano/Modelo: ") + t(6),
                     QStringLiteral("Tabela FIPE na inclusão: ") + valorDoc(q.value(7)),
                     QStringLiteral("Tipo........: ") + t(8),
                     QStringLiteral("Nº Placa....: ") + t(9),
                     QStringLiteral("Nº Eixos....: ") + t(10),
                     QStringLiteral("Cor Veículo.: ") + t(11)};
    // The quotas come from VW_VEICULO and the other vehicle values from COP_VEICULO.
    if (completo)
        l << QStringLiteral("Nº Cotas..: ") + FormataFloat(QStringLiteral("#0.00"), MoedaDe(q.value(12)))
          << QStringLiteral("Vlr.Agregado: ") + valorDoc(q.value(13)) + QStringLiteral("  ") + t(14);
    return l << QString();
}

// The company's city for the date lines (the fiscal set-up's; not the headers' line, which may carry
// the postcode and the state).
QString cidadeDoc()
{
    // The ordering makes FIRST 1 return the configuration with the lowest id, so the choice is
    // stable when there are several.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CIDADE FROM ECF_CONFIGURACAO ORDER BY ID_CONFIGURACAO"));
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Splits a stored text into print lines. The trim also takes off a carriage return left by Windows
// line ends, as well as any indentation. Blank lines are kept as spacing, and an empty text still
// yields one empty line.
QStringList clausulasDoc(const QString& texto)
{
    QStringList l;
    for (const QString& linha : texto.split(QLatin1Char('\n'))) l << linha.trimmed();
    return l;
}

} // namespace

// Reads the row with id 1, the same one GravaTextosDocumentos writes. When it does not exist yet,
// the texts come back empty and the documents are printed without clauses.
TextosDocumentos LeTextosDocumentos()
{
    TextosDocumentos t;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CERTIFICADO1, CONTRATO1, CONTRATO2, CONTRATO3 FROM COP_FORMULARIO WHERE ID_FORMULARIO = 1"));
    if (!q.next()) return t;
    t.certificado = q.value(0).toString();
    // Trimmed here because it is printed as a single line; the other texts are split and trimmed
    // by clausulasDoc.
    t.contrato1 = q.value(1).toString().trimmed();
    t.contrato2 = q.value(2).toString();
    t.contrato3 = q.value(3).toString();
    return t;
}

void GravaTextosDocumentos(const TextosDocumentos& t)
{
    Transacao tr(dmSYS->SQLConn);
    // MATCHING on the fixed id updates the row when it exists and creates it otherwise, so saving
    // repeatedly still leaves one row. The first contract text is cut to 100 characters before it
    // is written.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO COP_FORMULARIO (ID_FORMULARIO, CERTIFICADO1, CONTRATO1, CONTRATO2, CONTRATO3) "
                                  "VALUES (1, ?, ?, ?, ?) MATCHING (ID_FORMULARIO)"),
                   {t.certificado, t.contrato1.left(100), t.contrato2, t.contrato3});
    tr.commit();
}

// Builds the lines for one document type. `codVeiculo` matters to the certificate, the exclusion
// request and the enrolment, and `placas` to the enrolment alone; the other types ignore them. It
// writes nothing to the database.
Documento MontaDocumento(TipoDocumento tipo, int idCliFor, int codVeiculo, const QStringList& placas, const QDate& hoje)
{
    const QString empresa = ModeloRelatorio::NomeEmpresa();
    const QString data = (cidadeDoc() + QStringLiteral(", ") + DataExtenso(hoje)).toUpper();
    const QString assinatura = QStringLiteral("_______________________________________");
    const TextosDocumentos textos = LeTextosDocumentos();
    // A lambda, so the query runs only for the two types that show the fee. A member without a
    // client row counts as a fee of zero.
    auto taxaInscricao = [idCliFor] {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TAXAINSCRICAO FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {idCliFor});
        return q.next() ? MoedaDe(q.value(0)) : Currency();
    };
    Documento d;
    switch (tipo) {
    case TipoDocumento::Contrato:
        d.titulo = QStringLiteral("FICHA DE CADASTRO");
        // The first two contract texts stand above the date and signature, and the third follows
        // the signature as closing text.
        d.linhas << blocoMembro(idCliFor, false) << QStringLiteral("Tx.Inscrição: ") + FormataFloat(QStringLiteral("#,##0.00"), taxaInscricao())
                 << QString() << linhasVeiculos(idCliFor, nullptr) << textos.contrato1 << clausulasDoc(textos.contrato2) << QString() << data
                 << QString() << assinatura << empresa << QString() << clausulasDoc(textos.contrato3);
        break;
    case TipoDocumento::Recibo: {
        d.titulo = QStringLiteral("RECIBO");
        Currency adesao;
        // This statement must finish before the totals are composed, because linhasVeiculos fills
        // `adesao` while listing the vehicles.
        d.linhas << blocoMembro(idCliFor, false) << linhasVeiculos(idCliFor, &adesao);
        const Currency taxa = taxaInscricao();
        auto rs = [](const Currency& v) { return FormataFloat(QStringLiteral("R$ #,##0.00"), v); };
        // With adhesion values of 50.00 and 70.00 and a fee of 30.00, the lines show 120.00, 30.00
        // and 150.00.
        d.linhas << QStringLiteral("Total Adesão: ") + rs(adesao) << QStringLiteral("Tx.Inscrição: ") + rs(taxa)
                 << QStringLiteral("Valor Total: ") + rs(adesao + taxa) << QString()
                 << QStringLiteral("Declaramos haver recebido a quantia acima referida.") << QString() << data << QString() << assinatura << empresa;
        break;
    }
    case TipoDocumento::Certificado: {
        d.titulo = QStringLiteral("CERTIFICADO DE PARTICIPAÇÃO");
        d.linhas << blocoMembro(idCliFor, false) << blocoVeiculo(codVeiculo, true) << QStringLiteral("Equipamentos/Acessórios");
        // The heading for accessories is already in place, so a vehicle with none shows the
        // heading followed by the blank line.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT A.NOME FROM COP_VEICULO_ACESSORIO VA JOIN COP_ACESSORIO A ON A.CODACESSORIO = VA.CODACESSORIO "
                                                    "WHERE VA.CODVEICULO = ? ORDER BY A.NOME"),
                                     {codVeiculo});
        while (q.next()) d.linhas << q.value(0).toString().trimmed();
        d.linhas << QString() << data << QString() << assinatura << empresa << QString() << clausulasDoc(textos.certificado);
        break;
    }
    // The vehicle is shown without quotas and added value. In the query for open debts, the
    // explicit test for a NULL status is required: comparing NULL with 'E' is not true in SQL, and
    // those debts would otherwise drop out.
    case TipoDocumento::Exclusao: {
        d.titulo = QStringLiteral("SOLICITAÇÃO DE EXCLUSÃO");
        d.linhas << blocoMembro(idCliFor, false) << blocoVeiculo(codVeiculo, false);
        // The member's unpaid receivables, when there are any.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALOR, DTVENCIMENTO FROM CNT_CONTA WHERE ID_CLIFOR = ? AND TIPO = 'R' "
                                                    "AND DTPAGAMENTO IS NULL AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY DTVENCIMENTO"),
                                     {idCliFor});
        // Collected apart from the document so that the sentence about outstanding debts is added
        // only when at least one was found.
        QStringList debitos;
        while (q.next())
            debitos << QStringLiteral("Valor: ") + valorDoc(q.value(0)).rightJustified(12) + QStringLiteral("  -   Vencimento: ") +
                           dataDoc(q.value(1)).leftJustified(11);
        if (!debitos.isEmpty())
            d.linhas << QStringLiteral("É de responsabilidade do associado a quitação do(s) seguinte(s) débito(s):") << debitos << QString();
        d.linhas << QStringLiteral("De total acordo firmo o presente em duas vias de igual teor, sendo uma para o Associado acima citado e "
                                   "outra para a Asssociação, devidamente assinada.")
                 << QString() << data << QString() << assinatura << QStringLiteral("ASSOCIADO") << QString() << assinatura << empresa;
        break;
    }
    // Concerns the member alone, so no vehicle is read. It has two signature lines, one for the
    // member and one for the company.
    case TipoDocumento::Filiacao:
        d.titulo = QStringLiteral("TERMO DE FILIAÇÃO");
        d.linhas << blocoMembro(idCliFor, true) << QString()
                 << QStringLiteral("Declaro, para os devidos fins, que solicito minha filiação à ") + empresa +
                        QStringLiteral(", na qualidade de associado contribuinte, concordando com seu estatuto e regimento interno.")
                 << QString() << data << QString() << assinatura << QStringLiteral("ASSOCIADO") << QString() << assinatura << empresa;
        break;
    case TipoDocumento::Inscricao: {
        d.titulo = QStringLiteral("TERMO DE INSCRIÇÃO AO PROGRAMA DE PROTEÇÃO VEICULAR");
        d.linhas << blocoMembro(idCliFor, true) << QString() << QStringLiteral("Dados do Veículo");
        // This SELECT and the one for the trailers list their columns in the same order, because
        // the lambda below reads both by position.
        QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT V.PLACA, MA.NOME, V.ANO, V.CHASSIS, MO.NOME, C.NOME, V.VALOR FROM COP_VEICULO V "
                                                    "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO "
                                                    "LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA LEFT JOIN VCL_COR C ON C.CODCOR = V.CODCOR "
                                                    "WHERE V.CODVEICULO = ?"),
                                     {codVeiculo});
        // Appends one vehicle to the document, from a query already standing on its row. The
        // prefix goes on the plate line alone, where it numbers a trailer; the main vehicle passes
        // an empty one.
        auto veiculo = [&d](QSqlQuery& q, const QString& prefixo) {
            auto t = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
            d.linhas << prefixo + QStringLiteral("Placa: ") + t(0) << QStringLiteral("Marca: ") + t(1) << QStringLiteral("Ano Fab/Mod: ") + t(2)
                     << QStringLiteral("Chassi: ") + t(3) << QStringLiteral("Modelo: ") + t(4) << QStringLiteral("Cor: ") + t(5)
                     << QStringLiteral("Vlr.Estimado (Tab.FIPE): ") + valorDoc(q.value(6)) << QString();
        };
        if (v.next()) veiculo(v, QString());
        // The trailers or implements: the member's vehicles whose plate holds what was typed.
        QStringList blocos;
        // Counts the trailers found, not the entries typed, so the numbering has no gaps when an
        // entry is blank or matches nothing.
        int n = 0;
        for (const QString& p : placas) {
            if (p.trimmed().isEmpty()) continue;
            // CONTAINING finds the typed piece anywhere in the plate and ignores case. Only this
            // member's vehicles are searched, and the first plate in order wins: "123" matches
            // both ABC1234 and XYZ0123, and ABC1234 is taken.
            QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 V.PLACA, MA.NOME, V.ANO, V.CHASSIS, MO.NOME, C.NOME, V.VALOR FROM COP_VEICULO V "
                                                        "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO "
                                                        "LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA LEFT JOIN VCL_COR C ON C.CODCOR = V.CODCOR "
                                                        "WHERE V.ID_CLIFOR = ? AND V.PLACA CONTAINING ? ORDER BY V.PLACA"),
                                         {idCliFor, p.trimmed().toUpper()});
            if (!c.next()) continue;
            // Placed after the match test, so the section heading appears once, before the first
            // trailer found, and not at all when there is none.
            if (n == 0) d.linhas << QStringLiteral("Dados da Carreta/Implementos");
            // The increment comes before the value is used, so the first trailer is numbered 1º.
            veiculo(c, QStringLiteral("%1º     ").arg(++n));
        }
        d.linhas << QStringLiteral("Declaro que inscrevo o(s) veículo(s) acima no programa de proteção veicular da ") + empresa +
                        QStringLiteral(", conforme as condições do regulamento do programa, das quais tenho conhecimento.")
                 << QString() << data << QString() << assinatura << QStringLiteral("ASSOCIADO") << QString() << assinatura << empresa;
        break;
    }
    }
    return d;
}

// Turns the lines into a report: each one becomes a row of an in-memory table with the single
// field LINHA, and the detail band prints that field across the full width.
Relatorio::Documento ImprimeDocumento(const Documento& d)
{
    using namespace Relatorio;
    // Held by a shared pointer because the report definition takes it as its data source below.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("LINHA")});
    for (const QString& l : d.linhas) dados->acrescenta({l});
    Definicao def = ModeloRelatorio::Novo(d.titulo, true);
    const double w = ModeloRelatorio::Largura(def);
    def.dados = dados;
    def.detalhe.altura = 4.2;
    // Estimates the row height from the text length, at 95 characters per printed line. Integer
    // division makes 94 characters one line of 4.2, 95 already two, and 200 three, or 12.6. An
    // empty line still gets one line's height, which is what makes the blank separators visible.
    def.detalhe.alturaDe = [](const Contexto& c) { return 4.2 * std::max<qsizetype>(1, c.valor(QStringLiteral("LINHA")).toString().size() / 95 + 1); };
    // The fixed-pitch font is what keeps the padded vehicle columns and dotted labels aligned. The
    // estimate of 95 characters above goes with this font, size and width, so they should be
    // changed together.
    def.detalhe.campo({0, 0, w, 4.2}, QStringLiteral("LINHA")).tamanho(9).familia(QStringLiteral("Courier New")).quebra().esticado();
    return diagrama(def);
}

} // namespace Cooperativa
