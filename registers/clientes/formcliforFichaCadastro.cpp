/*
 * Prints three documents about a customer: the record sheet, its transport variant and the receipt
 * for a cheque left as guarantee. Le and LeTransporte turn database rows into label and value
 * pairs, the layout functions place these on paper without touching the database, and the window
 * sends the result through Relatorio::diagrama to the preview. The order of the pairs is the order
 * on paper, as the layout places them by index. The window stores what the user typed before it
 * prints, either through the register's open datasets or straight in the table. The parameter
 * CL_FC_TAMANHO picks the layout of the record sheet, and with 3 it prints as the window opens.
 */
#include "registers/clientes/formcliforFichaCadastro.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/ValidadorDocumento.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/dmCLF.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace FichaCadastro {

namespace {

// Gives a column as printable text. Null becomes an empty string, so columns from a LEFT JOIN
// without a match print blank, and dates come out as day/month/year whatever the system locale.
QString texto(const QSqlQuery& q, const char* campo)
{
    const QVariant v = q.value(QLatin1String(campo));
    if (v.isNull()) return QString();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString().trimmed();
}

// Chooses the mask by counting digits: 14 take the CNPJ mask and 11 the CPF mask, whether or not
// they were stored with punctuation. Any other count, 8 digits for example, returns the text
// exactly as stored.
QString documento(const QString& d)
{
    const QString n = SoNumeros(d);
    if (n.size() == 14) return FormataMascara(ValidadorDocumento::MascaraCNPJ, n);
    if (n.size() == 11) return FormataMascara(ValidadorDocumento::MascaraCPF, n);
    return d;
}

// Tells an amount never filled in from a zero: null prints blank, while a stored 0 prints as a
// formatted zero.
QString valor(const QSqlQuery& q, const char* campo)
{
    const QVariant v = q.value(QLatin1String(campo));
    return v.isNull() ? QString() : FormataFloat(QStringLiteral("#,##0.00"), v.toDouble());
}

} // namespace

// Joins the typed name and the dependants, in that order, dropping blanks: " A " with "" and "B"
// gives "A, B". An empty result means nobody is authorised, and Definicao then leaves out the
// whole authorisation paragraph.
QString Autorizados(const QString& nomeAutorizado, const QStringList& dependentesAutorizados)
{
    QStringList nomes;
    if (!nomeAutorizado.trimmed().isEmpty()) nomes << nomeAutorizado.trimmed();
    for (const QString& d : dependentesAutorizados)
        if (!d.trimmed().isEmpty()) nomes << d.trimmed();
    return nomes.join(QStringLiteral(", "));
}

// Lists the customer's phones on one line in the order of their codes. The main one carries a
// star: area code 11, number 5555, main, named Casa gives "11 5555 * Casa".
QString Fones(int idCliFor)
{
    QStringList l;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DDD, NUMERO, PRINCIPAL, NOME FROM VW_TELEFONE WHERE ID_CLIFOR = ? ORDER BY CODTELEFONE"),
                                 {idCliFor});
    while (q.next()) {
        // The trim removes the space left over when the star or the name is missing. With both
        // missing the mark is empty and nothing follows the number.
        const QString marca = ((texto(q, "PRINCIPAL") == QLatin1String("S") ? QStringLiteral("*") : QString()) + QLatin1Char(' ') +
                               texto(q, "NOME"))
                                  .trimmed();
        l << (texto(q, "DDD") + QLatin1Char(' ') + texto(q, "NUMERO") + (marca.isEmpty() ? QString() : QLatin1Char(' ') + marca)).trimmed();
    }
    return l.join(QStringLiteral(", "));
}

// Reads what the record sheet prints. An unknown customer gives an empty Dados, with no fields and
// no name. The field autorizados is left for the window to fill, since it depends on what the user
// typed there.
Dados Le(int idCliFor, int tamanho)
{
    Dados d;
    // The LEFT JOINs keep the customer in the result when there is no personal data row or marital
    // status; those columns are then null and print blank.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT E.*, F.PAI, F.MAE, F.LOCALTRABALHO, F.DTADMISSAO, F.RENDA, EC.NOME AS ESTADOCIVIL "
                       "FROM VW_CLIFORENDERECO E LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = E.ID_CLIFOR "
                       "LEFT JOIN CLF_ESTADOCIVIL EC ON EC.CODESTADOCIVIL = F.CODESTADOCIVIL WHERE E.ID_CLIFOR = ?"),
        {idCliFor});
    if (!q.next()) return d;
    d.nome = texto(q, "NOME");
    // Null counts as 0 here, so the authorisation paragraph has a number after LIMITE. The field
    // "Lim.Credito" further down goes through valor and stays blank on null.
    d.limite = FormataFloat(QStringLiteral("#0.00"), q.value(QStringLiteral("LIMITECREDITO")).toDouble());
    const bool pj = texto(q, "PESSOA") == QLatin1String("J");
    QString endereco = texto(q, "ENDERECO") + QLatin1Char(' ') + texto(q, "NUMERORUA") + QLatin1Char(' ') + texto(q, "COMPLEMENTO");
    // The small card has no line of its own for the district, so it joins the address; the full
    // sheet prints it as a separate field.
    if (tamanho == 3) endereco += QLatin1Char(' ') + texto(q, "BAIRRO");
    const QString cep = SoNumeros(texto(q, "CEP"));
    const QString cepFormatado = cep.isEmpty() ? QString() : FormataMascara(QStringLiteral("00000-000;0;_"), cep);
    // Labels hold accented letters in narrow literals, so they are decoded as UTF-8; a Latin-1
    // conversion would garble "Código:". Each call appends one cell, so moving a call moves the
    // field on paper.
    auto f = [&d](const char* rotulo, const QString& v) { d.campos << qMakePair(QString::fromUtf8(rotulo), v); };
    if (tamanho == 3) {
        f("Código:", texto(q, "CODCF"));
        f("Nome:", d.nome);
        f("CPF/RG......:", documento(texto(q, "CPFCNPJ")) + QStringLiteral(" / ") + texto(q, "RG"));
        // A missing number or complement leaves doubled or trailing spaces in the joined address,
        // which simplified reduces: "Rua X", "" and "casa" print as "Rua X casa".
        f("Endereço....:", endereco.simplified());
        f("Cidade......:", texto(q, "CIDADE"));
        f("UF:", texto(q, "ESTADO"));
        f("CEP:", cepFormatado);
        f("Pai:", texto(q, "PAI"));
        f("Mãe:", texto(q, "MAE"));
        f("Cônjuge:", texto(q, "CONJUGE"));
        f("Estado Civil:", texto(q, "ESTADOCIVIL"));
        f("Loc.Trabalho:", texto(q, "LOCALTRABALHO"));
        f("Naturalidade:", texto(q, "LOCALNASCIMENTO"));
        f("Telefone....:", Fones(idCliFor));
        f("Cadastro:", texto(q, "DTCADASTRO"));
        f("Dt.Nasc:", texto(q, "DTNASCIMENTO"));
        f("RG:", texto(q, "RG"));
        // The card is complete at this point. Its remarks stay empty, and Definicao would not
        // print them at this size anyway.
        return d;
    }
    f("Cód.Cliente.:", texto(q, "CODCF"));
    f("Cliente.....:", d.nome);
    f("CPF/CNPJ....:", documento(texto(q, "CPFCNPJ")));
    f("Endereço....:", endereco.simplified());
    f("Bairro......:", texto(q, "BAIRRO"));
    f("Cidade......:", texto(q, "CIDADE"));
    f("Estado.....:", texto(q, "ESTADO"));
    f("CEP:", cepFormatado);
    f("Telefone....:", Fones(idCliFor));
    f("Tipo Fone..:", texto(q, "TIPOTELEFONE"));
    f("Dt.Cadastro:", texto(q, "DTCADASTRO"));
    f("Loc.Trabalho:", texto(q, "LOCALTRABALHO"));
    f("Dt.Admissao:", texto(q, "DTADMISSAO"));
    f("Nome do Pai.:", texto(q, "PAI"));
    f("Nome da Mãe.:", texto(q, "MAE"));
    f("Renda......:", valor(q, "RENDA"));
    f("Dt.Nascim..:", texto(q, "DTNASCIMENTO"));
    f("Local Nasc..:", texto(q, "LOCALNASCIMENTO"));
    f("Lim.Credito:", valor(q, "LIMITECREDITO"));
    f("Estado Civil:", texto(q, "ESTADOCIVIL"));
    // A value other than F or M prints blank, but the cell is still added so that the fields after
    // it keep their columns.
    f("Sexo.......:", texto(q, "SEXO") == QLatin1String("F") ? QStringLiteral("FEMININO")
                      : texto(q, "SEXO") == QLatin1String("M") ? QStringLiteral("MASCULINO")
                                                                : QString());
    // Exactly one of the two is added, so a company and a person have the same number of cells and
    // the later fields fall in the same places.
    if (pj)
        f("Insc.Estad..:", texto(q, "INSCESTADUAL"));
    else
        f("Identidade.:", texto(q, "RG"));
    f("Nome Conjuge:", texto(q, "CONJUGE"));
    f("Renda......:", valor(q, "RENDA_CONJUGE"));
    f("Prof.Conjuge:", texto(q, "PROFISSAO_CONJUGE"));
    // An empty remark splits into a list with one empty string, which still takes the height of
    // one line on the sheet.
    d.observacao = texto(q, "OBSERVACAO").split(QLatin1Char('\n'));   // the window chooses which remarks print
    return d;
}

// Lays the sheet out entirely in the title band, with y as a running offset in millimetres from
// its top. Size 3 is the small card with one column; other sizes use two columns and a heading,
// and only size 1 adds the company's address and the subtitle. Whatever is added must move y on,
// because the band's height is taken from it at the end.
Relatorio::Definicao Definicao(const Dados& dados, int tamanho, const Empresa& empresa)
{
    using namespace Relatorio;
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Ficha Cadastral");
    const bool pequena = tamanho == 3;
    if (pequena) {
        d.papel.personalizado = QSizeF(200, 82);
        d.papel.margemEsquerda = 25;
        d.papel.margemDireita = 7;
        d.papel.margemTopo = 4;
        d.papel.margemBase = 7;
    } else {
        d.papel.margemTopo = 5;
        d.papel.margemBase = 15;
        d.papel.margemEsquerda = d.papel.margemDireita = 10;
    }
    // The paper size and the margins must be settled before this, since the widths below derive
    // from them. On the card, 200 mm less margins of 25 and 7 leaves 168 mm.
    const QSizeF pagina = d.papel.tamanhoMm();
    const double w = pagina.width() - d.papel.margemEsquerda - d.papel.margemDireita;
    Banda& b = d.bandaTitulo;
    double y = 0;
    const double linha = pequena ? 3.6 : 5.5;
    const double pontos = pequena ? 7 : 9;
    if (!pequena) {
        b.texto({0, y, w, 6}, empresa.nome).negrito().tamanho(11);
        y += 6;
        if (tamanho == 1) {
            b.texto({0, y, w, 5}, empresa.endereco).tamanho(8);
            y += 4.5;
            b.texto({0, y, w, 5}, empresa.cidade + QStringLiteral("  Telefone: ") + empresa.telefone).tamanho(8);
            y += 5;
        }
        b.texto({0, y, w, 7}, QStringLiteral("FICHA DE CADASTRO")).negrito().tamanho(13).alinha(Alinhamento::Centro);
        y += 8;
        if (tamanho == 1) {
            b.texto({0, y, w, 5}, QStringLiteral("Dados do Cliente")).negrito().tamanho(10);
            y += 5;
        }
        b.linha({0, y}, {w, y});
        y += 1.5;
    }
    // Two columns of "label: value" lines (the small card: one).
    const int colunas = pequena ? 1 : 2;
    // Each column holds a fixed label width and gives the rest to the value: on the card 168 - 24
    // = 144 mm remain for it.
    const double largura = w / colunas;
    const double rotulo = pequena ? 24 : 28;
    for (int i = 0; i < dados.campos.size(); ++i) {
        // With two columns, cells 0 and 1 share a line and cell 2 starts the next. The i > 0 test
        // keeps the first cell from moving down before anything has been drawn.
        const int c = i % colunas;
        if (c == 0 && i > 0) y += linha;
        b.texto({c * largura, y, rotulo, linha}, dados.campos[i].first).tamanho(pontos).familia(QStringLiteral("Courier New"));
        b.texto({c * largura + rotulo, y, largura - rotulo, linha}, dados.campos[i].second).tamanho(pontos).negrito();
    }
    // The loop leaves y at the top of the last line, so one line height is added to get past it,
    // plus a gap of 3 mm.
    y += linha + 3;
    // The card ends here, without remarks, authorisation or signature. The band's height has to be
    // set on this path too.
    if (pequena) {
        b.altura = y;
        return d;
    }
    for (const QString& l : dados.observacao) {
        b.texto({0, y, w, linha}, l).tamanho(pontos);
        y += linha;
    }
    // The credit limit prints only together with the authorisation it qualifies. The paragraph may
    // wrap within its 10 mm box, and y then moves 11 so the limit starts below it.
    if (!dados.autorizados.isEmpty()) {
        y += 3;
        b.texto({0, y, w, 10}, QStringLiteral("Eu, ") + dados.nome + QStringLiteral(" autorizo ") + dados.autorizados +
                                   QStringLiteral(" a comprar(em) sob minha total responsabilidade na ") + empresa.nome + QLatin1Char('.'))
            .tamanho(pontos)
            .quebra();
        y += 11;
        b.texto({0, y, w, linha}, QStringLiteral("LIMITE: ") + dados.limite).tamanho(pontos).negrito();
        y += linha;
    }
    // Leaves 15 mm of room to sign above a line that runs from one quarter to three quarters of
    // the width, which centres it over its caption.
    y += 15;
    b.linha({w / 4, y}, {w * 3 / 4, y});
    b.texto({0, y + 1, w, linha}, QStringLiteral("Assinatura do Cliente")).tamanho(pontos).alinha(Alinhamento::Centro);
    // The caption starts 1 mm below the line, so the height counts that millimetre and the
    // caption's own line.
    b.altura = y + 1 + linha;
    return d;
}

// Builds the phones, vehicles and partners as plain text lines whose columns are made of padding
// spaces. They line up only in a fixed-pitch font, which is why DefinicaoTransporte prints them in
// Courier New. A section without rows is left out together with its heading.
QStringList BlocoTransporte(const QList<FoneTransporte>& fones, const QList<VeiculoTransporte>& veiculos,
                            const QList<SocioTransporte>& socios, bool empresa)
{
    const auto p = [](const QString& t, int n) { return PreencheEspacosDireita(t.trimmed(), n); };
    QStringList l;
    if (!fones.isEmpty()) {
        // Heading and rows must agree character by character: "Tipo" starts after 16 characters,
        // and the rows reach the same place with 3 + 2 + 9 + 2. Change a width in both places.
        l << QStringLiteral("DDD  Telefone   Tipo") << QString(38, QLatin1Char('-'));
        for (const FoneTransporte& f : fones)
            l << (p(f.ddd, 3) + QStringLiteral("  ") + p(f.numero, 9) + QStringLiteral("  ") + p(f.tipo, 20)).trimmed();
    }
    if (!veiculos.isEmpty()) {
        // The rule is as long as a full row: the nine columns add up to 90 characters and the
        // eight spaces between them make 98. The empty string before the heading separates this
        // section from the one above.
        l << QString() << QStringLiteral("Categoria  Placa    Adesao   Carreta    Marca      Modelo       Cor      Mod/Fab   Chassi")
          << QString(98, QLatin1Char('-'));
        // A year that is null in the database arrives as 0 and prints blank, though the slash
        // between the two years remains.
        const auto ano = [](int a) { return a > 0 ? QString::number(a) : QString(); };
        for (const VeiculoTransporte& v : veiculos)
            l << QStringList{p(v.categoria, 10),
                             p(v.placa, 8),
                             p(v.adesao.toString(QStringLiteral("dd/MM/yy")), 8),
                             p(v.carreta, 10),
                             p(v.marca, 10),
                             p(v.modelo, 12),
                             p(v.cor, 8),
                             p(ano(v.anoModelo), 4) + QLatin1Char('/') + p(ano(v.anoFabricacao), 4),
                             p(v.chassi, 15)}
                     .join(QLatin1Char(' '))
                     .trimmed();
    }
    // Partners are listed for companies only, even if the caller passes some for a person. The
    // columns of 50, 20 and 18 characters give the rule its length of 88.
    if (empresa && !socios.isEmpty()) {
        l << QString() << (p(QStringLiteral("Sócio Administrador"), 50) + p(QStringLiteral("CPF"), 20) + QStringLiteral("RG"))
          << QString(88, QLatin1Char('-'));
        for (const SocioTransporte& s : socios) {
            // Only a CPF with exactly 11 digits takes the mask; otherwise the stored text prints
            // unchanged, so an incomplete number stays visible as it was entered.
            const QString cpf = SoNumeros(s.cpf);
            l << (p(s.nome, 50) + p(cpf.size() == 11 ? FormataMascara(ValidadorDocumento::MascaraCPF, cpf) : s.cpf, 20) + p(s.rg, 18)).trimmed();
        }
    }
    return l;
}

// Reads the transport sheet: the customer's own fields as pairs and the lists as a ready block of
// text. The date today comes in as an argument and is used only when dataDeHoje is set; otherwise
// the registration date prints. An unknown customer gives an empty result before the other queries
// run.
Transporte LeTransporte(int idCliFor, bool dataDeHoje, const QDate& hoje)
{
    Transporte t;
    Dados& d = t.dados;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.*, T.INSCRICAOINSS, T.CNH, T.CATEGORIA AS CATEGORIACNH, J.RAMOATIVIDADE "
                                                "FROM VW_CLIFORENDERECO E LEFT JOIN TRA_CLIFOR T ON T.ID_CLIFOR = E.ID_CLIFOR "
                                                "LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = ?"),
                                 {idCliFor});
    if (!q.next()) return t;
    d.nome = texto(q, "NOME");
    const bool pj = texto(q, "PESSOA") == QLatin1String("J");
    auto f = [&d](const char* rotulo, const QString& v) { d.campos << qMakePair(QString::fromUtf8(rotulo), v); };
    f("Cód.Cliente.:", texto(q, "CODCF"));
    f("Cliente.....:", d.nome);
    // A company adds four fields and a person five, which shifts the cells after them. The address
    // is cell 6 for a company, in the left column, and cell 7 for a person, in the right one.
    if (pj) {
        f("CNPJ........:", documento(texto(q, "CPFCNPJ")));
        f("N.Fantasia..:", texto(q, "NOMEFANTASIA"));
        f("Ins.Estadual:", texto(q, "INSCESTADUAL"));
        f("Ramo Ativid.:", texto(q, "RAMOATIVIDADE"));
    } else {
        f("CPF.........:", documento(texto(q, "CPFCNPJ")));
        f("RG.........:", texto(q, "RG"));
        f("Insc.INSS...:", texto(q, "INSCRICAOINSS"));
        f("Registro CNH:", texto(q, "CNH"));
        f("Categ.CNH..:", texto(q, "CATEGORIACNH"));
    }
    const QString endereco = texto(q, "ENDERECO") + QLatin1Char(' ') + texto(q, "NUMERORUA") + QLatin1Char(' ') + texto(q, "COMPLEMENTO");
    f("Endereço....:", endereco.simplified());
    f("Bairro......:", texto(q, "BAIRRO"));
    f("Cidade......:", texto(q, "CIDADE"));
    f("Estado.....:", texto(q, "ESTADO"));
    const QString cep = SoNumeros(texto(q, "CEP"));
    f("CEP:", cep.isEmpty() ? QString() : FormataMascara(QStringLiteral("00000-000;0;_"), cep));
    if (dataDeHoje)
        f("Dt.Emissão.:", hoje.toString(QStringLiteral("dd/MM/yyyy")));
    else
        f("Dt.Cadastro:", texto(q, "DTCADASTRO"));

    QList<FoneTransporte> fones;
    QSqlQuery tq = dmSYS->Executa(QStringLiteral("SELECT DDD, NUMERO, TIPOTELEFONE FROM VW_TELEFONE WHERE ID_CLIFOR = ? ORDER BY CODTELEFONE"),
                                  {idCliFor});
    while (tq.next()) fones << FoneTransporte{texto(tq, "DDD"), texto(tq, "NUMERO"), texto(tq, "TIPOTELEFONE")};
    QList<VeiculoTransporte> veiculos;
    // TRA_VEICULO is joined to itself: VV is the vehicle linked to this one, and its plate prints
    // as the carreta. All the joins are LEFT, so a vehicle without a link, model or colour is
    // still listed.
    QSqlQuery vq = dmSYS->Executa(QStringLiteral("SELECT C.NOME AS CATEGORIA, V.PLACA, V.DTADESAO, VV.PLACA AS CARRETA, MA.NOME AS MARCA, "
                                                 "MO.NOME AS MODELO, CO.NOME AS COR, V.ANOMODELO, V.ANOFABRICACAO, V.CHASSI FROM TRA_VEICULO V "
                                                 "LEFT JOIN TRA_CATEGORIA C ON C.CODCATVEICULO = V.CODCATVEICULO "
                                                 "LEFT JOIN TRA_VEICULO VV ON VV.CODVEICULO = V.CODVEICULO_VINCULADO "
                                                 "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO "
                                                 "LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA "
                                                 "LEFT JOIN VCL_COR CO ON CO.CODCOR = V.CODCOR WHERE V.ID_CLIFOR = ? ORDER BY V.PLACA"),
                                  {idCliFor});
    while (vq.next()) {
        VeiculoTransporte v;
        v.categoria = texto(vq, "CATEGORIA");
        v.placa = texto(vq, "PLACA");
        // A null date becomes an invalid QDate, whose text is empty, so the column is filled with
        // spaces and the ones after it keep their place.
        v.adesao = vq.value(QStringLiteral("DTADESAO")).toDate();
        v.carreta = texto(vq, "CARRETA");
        v.marca = texto(vq, "MARCA");
        v.modelo = texto(vq, "MODELO");
        v.cor = texto(vq, "COR");
        v.anoModelo = vq.value(QStringLiteral("ANOMODELO")).toInt();
        v.anoFabricacao = vq.value(QStringLiteral("ANOFABRICACAO")).toInt();
        v.chassi = texto(vq, "CHASSI");
        veiculos << v;
    }
    QList<SocioTransporte> socios;
    // The partners table is consulted only for companies; a person passes an empty list on to
    // BlocoTransporte.
    if (pj) {
        QSqlQuery sq = dmSYS->Executa(QStringLiteral("SELECT NOME, CPF, RG FROM CLF_CLIFORSOCIO WHERE ID_CLIFOR = ? ORDER BY ID_SOCIO"), {idCliFor});
        while (sq.next()) socios << SocioTransporte{texto(sq, "NOME"), texto(sq, "CPF"), texto(sq, "RG")};
    }
    t.bloco = BlocoTransporte(fones, veiculos, socios, pj);
    return t;
}

// Lays out the transport sheet with y as the running offset, as Definicao does, but with one fixed
// format: a company heading, two columns of fields, the text block and the signature.
Relatorio::Definicao DefinicaoTransporte(const Transporte& t, const EmpresaTransporte& empresa)
{
    using namespace Relatorio;
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Ficha Cadastral");
    d.papel.margemTopo = 5;
    d.papel.margemBase = 15;
    d.papel.margemEsquerda = d.papel.margemDireita = 10;
    // The 20 is the sum of the left and right margins set just above and has to follow them if
    // they change.
    const double w = d.papel.tamanhoMm().width() - 20;
    Banda& b = d.bandaTitulo;
    double y = 0;
    b.texto({0, y, w, 6}, empresa.nome).negrito().tamanho(11);
    y += 6;
    b.texto({0, y, w, 4.5}, empresa.complemento + QStringLiteral("  -  CNPJ: ") + empresa.cnpj).tamanho(8);
    y += 4.5;
    b.texto({0, y, w, 4.5}, empresa.endereco + QStringLiteral(" - ") + empresa.cidade + QStringLiteral("  -  Fone: ") + empresa.telefone +
                                QStringLiteral(" - email: ") + empresa.email)
        .tamanho(8);
    y += 6;
    b.texto({0, y, w, 7}, QStringLiteral("FICHA DE CADASTRO")).negrito().tamanho(13).alinha(Alinhamento::Centro);
    y += 8;
    b.linha({0, y}, {w, y});
    y += 1.5;
    const double linha = 5.5, largura = w / 2, rotulo = 28;
    for (int i = 0; i < t.dados.campos.size(); ++i) {
        const int c = i % 2;
        // A new line starts at every even cell except the first, so an odd number of fields leaves
        // the last right-hand cell empty.
        if (c == 0 && i > 0) y += linha;
        b.texto({c * largura, y, rotulo, linha}, t.dados.campos[i].first).tamanho(9).familia(QStringLiteral("Courier New"));
        b.texto({c * largura + rotulo, y, largura - rotulo, linha}, t.dados.campos[i].second).tamanho(9).negrito();
    }
    y += linha + 3;
    // The phones, vehicles and partners in columns of fixed width.
    const double linhaBloco = 3.6;
    // Each string takes one line and keeps its padding. At 7 points a Courier New character is
    // about 1.5 mm wide, so the rule of 98 characters needs about 145 mm; a larger font has to be
    // checked against the page width.
    for (const QString& l : t.bloco) {
        b.texto({0, y, w, linhaBloco}, l).tamanho(7).familia(QStringLiteral("Courier New"));
        y += linhaBloco;
    }
    // Leaves three block lines and 6 mm more, so there is room to sign however long the block
    // above was.
    y += 3 * linhaBloco + 6;
    b.texto({20, y, w - 20, linhaBloco}, QString(50, QLatin1Char('_'))).tamanho(9).familia(QStringLiteral("Courier New"));
    y += linhaBloco + 1;
    b.texto({38, y, w - 38, linhaBloco}, QStringLiteral("Assinatura do Cliente")).tamanho(9).familia(QStringLiteral("Courier New"));
    b.altura = y + linhaBloco;
    return d;
}

// Lays out the receipt from its arguments alone, so it prints the cheque's numbers as the window
// shows them, without reading them back from the database.
Relatorio::Definicao Comprovante(const QString& cliente, const QString& cheque, const QString& banco, const QString& agencia,
                                 const Empresa& empresa, const QDate& hoje)
{
    using namespace Relatorio;
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Comprovante de Cheque Calção");
    d.papel.margemTopo = 5;
    d.papel.margemBase = 15;
    const double w = d.papel.tamanhoMm().width() - 20;
    Banda& b = d.bandaTitulo;
    double y = 0;
    // Draws one line at y and then moves y by its height. It captures y by reference, so the calls
    // must stay in the order of the text on paper, and the additions to y between them are extra
    // gaps.
    auto linha = [&](const QString& t, bool negrito = false, Alinhamento a = Alinhamento::Esquerda, double altura = 6) {
        b.texto({0, y, w, altura}, t).negrito(negrito).tamanho(10).alinha(a);
        y += altura;
    };
    linha(empresa.nome, true);
    linha(empresa.endereco);
    linha(QStringLiteral("Telefone: ") + empresa.telefone);
    y += 4;
    linha(QStringLiteral("COMPROVANTE"), true, Alinhamento::Centro, 8);
    y += 4;
    linha(QStringLiteral("Cliente.....: ") + cliente);
    y += 3;
    linha(QStringLiteral("Declaramos para os devidos fins que o cliente acima"));
    linha(QStringLiteral("deixou em nosso estabelecimento um cheque calção em garan-"));
    linha(QStringLiteral("tia pela sua compra."));
    y += 4;
    // The three headings share one y, which the helper cannot do because it moves down after each
    // text. The cells are placed directly and y is moved by hand after each row.
    b.texto({0, y, 50, 6}, QStringLiteral("Cheque")).negrito();
    b.texto({50, y, 50, 6}, QStringLiteral("Banco")).negrito();
    b.texto({100, y, 50, 6}, QStringLiteral("Agência")).negrito();
    y += 6;
    b.texto({0, y, 50, 6}, cheque);
    b.texto({50, y, 50, 6}, banco);
    b.texto({100, y, 50, 6}, agencia);
    // Covers the 6 mm of the row just drawn and leaves 6 mm free before the city and date.
    y += 12;
    linha(empresa.cidade + QStringLiteral(", ") + hoje.toString(QStringLiteral("dd/MM/yyyy")));
    y += 15;
    b.linha({w / 4, y}, {w * 3 / 4, y});
    y += 1;
    linha(empresa.nome, false, Alinhamento::Centro);
    b.altura = y;
    return d;
}

} // namespace FichaCadastro

namespace {

// Each hook is tested before it is called, because an unset one cannot be; its field then stays
// empty and prints blank.
FichaCadastro::Empresa empresaAtual()
{
    FichaCadastro::Empresa e;
    if (TformgeImpressao::NomeEmpresa) e.nome = TformgeImpressao::NomeEmpresa();
    if (TformgeImpressao::EnderecoEmpresa) e.endereco = TformgeImpressao::EnderecoEmpresa();
    if (TformgeImpressao::CidadeEmpresa) e.cidade = TformgeImpressao::CidadeEmpresa();
    if (TformgeImpressao::TelefoneEmpresa) e.telefone = TformgeImpressao::TelefoneEmpresa();
    return e;
}

// Tells whether the register's shared dataset is positioned on this customer. The answer decides
// if the window works through that dataset or directly on the table. The tests run left to right,
// so no field is asked of a closed or empty dataset.
bool registroNaTela(int id)
{
    DataSet* c = dmCLF->cdsCliFor;
    return c->Active() && !c->IsEmpty() && c->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger() == id;
}

} // namespace

// Builds the controls of both forms of the window and then hides those that the business activity
// does not use, so every member pointer is valid in either case. The fields are filled last, from
// the register if it shows this customer and otherwise from the table.
TformcliforFichaCadastro::TformcliforFichaCadastro(QWidget* parent, int idCliFor) : QDialog(parent), m_id(idCliFor)
{
    setObjectName(QStringLiteral("formcliforFichaCadastro"));
    setWindowTitle(QStringLiteral("Impressão da Ficha Cadastral"));
    auto* l = new QVBoxLayout(this);
    gbAutoriza = new QGroupBox(QStringLiteral("Imprimir com autorização de compras para...           (opcional) "), this);
    gbAutoriza->setObjectName(QStringLiteral("gbAutoriza"));
    auto* la = new QVBoxLayout(gbAutoriza);
    edtAutorizado = new QLineEdit(gbAutoriza);
    edtAutorizado->setObjectName(QStringLiteral("edtAutorizado"));
    edtAutorizado->setMaxLength(80);
    la->addWidget(edtAutorizado);
    la->addWidget(new QLabel(QStringLiteral("Obs: Dependentes autorizados sairão automaticamente"), gbAutoriza));
    l->addWidget(gbAutoriza);
    // The transport activity's box: which date prints, with its own buttons.
    gbImpressaoTransporte = new QGroupBox(QStringLiteral("Impressão"), this);
    gbImpressaoTransporte->setObjectName(QStringLiteral("gbImpressaoTransporte"));
    auto* lt = new QVBoxLayout(gbImpressaoTransporte);
    lt->addWidget(new QLabel(QStringLiteral("Sair data"), gbImpressaoTransporte));
    rbDataCadastro = Nomeado(new QRadioButton(QStringLiteral("Data do Cadastro"), gbImpressaoTransporte), "rbDataCadastro");
    rbDataHoje = Nomeado(new QRadioButton(QStringLiteral("Data de Hoje"), gbImpressaoTransporte), "rbDataHoje");
    // Radio buttons exclude each other within the same parent widget. Keeping the dates and the
    // remarks in separate group boxes is what lets each group hold its own choice.
    rbDataHoje->setChecked(true);
    lt->addWidget(rbDataCadastro);
    lt->addWidget(rbDataHoje);
    auto* bt = new QHBoxLayout;
    btnImprimirTransporte = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), gbImpressaoTransporte), "btnImprimirTransporte");
    btnCancelarTransporte = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), gbImpressaoTransporte), "btnCancelarTransporte");
    bt->addWidget(btnImprimirTransporte);
    bt->addWidget(btnCancelarTransporte);
    lt->addLayout(bt);
    l->addWidget(gbImpressaoTransporte);
    gbObservacao = new QGroupBox(QStringLiteral("Impressão da Obervação"), this);
    gbObservacao->setObjectName(QStringLiteral("gbObservacao"));
    auto* gbObs = gbObservacao;
    auto* lo = new QVBoxLayout(gbObs);
    rbSemObservacao = new QRadioButton(QStringLiteral("Não sair observação"), gbObs);
    rbObservacaoFicha = new QRadioButton(QStringLiteral("Sair observação da Ficha do Cliente"), gbObs);
    rbObservacaoPadrao = new QRadioButton(QStringLiteral("Sair observação Padrão"), gbObs);
    rbSemObservacao->setObjectName(QStringLiteral("rbSemObservacao"));
    rbObservacaoFicha->setObjectName(QStringLiteral("rbObservacaoFicha"));
    rbObservacaoPadrao->setObjectName(QStringLiteral("rbObservacaoPadrao"));
    rbObservacaoPadrao->setChecked(true);
    for (QRadioButton* r : {rbSemObservacao, rbObservacaoFicha, rbObservacaoPadrao}) lo->addWidget(r);
    l->addWidget(gbObs);
    gbCheque = new QGroupBox(QStringLiteral("Comprovante de Cheque Calção"), this);
    gbCheque->setObjectName(QStringLiteral("gbCheque"));
    auto* lc = new QHBoxLayout(gbCheque);
    // Adds a label and its field side by side and returns the field, so the three cheque fields
    // appear in the order of the calls.
    auto campo = [&](const char* nome, const QString& rotulo) {
        lc->addWidget(new QLabel(rotulo, gbCheque));
        auto* e = new QLineEdit(gbCheque);
        e->setObjectName(QLatin1String(nome));
        lc->addWidget(e);
        return e;
    };
    edtNumCheque = campo("edtNumCheque", QStringLiteral("Nº Cheque"));
    edtNumBanco = campo("edtNumBanco", QStringLiteral("Nº Banco"));
    edtNumAgencia = campo("edtNumAgencia", QStringLiteral("Nº Agência"));
    edtNumCheque->setMaxLength(10);
    edtNumBanco->setMaxLength(3);
    edtNumAgencia->setMaxLength(10);
    btnImprimirCheque = new QPushButton(QStringLiteral("&Imprimir"), gbCheque);
    btnImprimirCheque->setObjectName(QStringLiteral("btnImprimirCheque"));
    lc->addWidget(btnImprimirCheque);
    // Stays hidden until btnChequeCalcaoClick shows it, since most printing does not involve a
    // cheque.
    gbCheque->hide();
    l->addWidget(gbCheque);
    auto* b = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnChequeCalcao = new QPushButton(QStringLiteral("&Cheque Calção"), this);
    btnChequeCalcao->setObjectName(QStringLiteral("btnChequeCalcao"));
    for (QPushButton* p : {btnImprimir, btnCancelar, btnChequeCalcao}) b->addWidget(p);
    l->addLayout(b);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnChequeCalcao, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnChequeCalcaoClick(); }); });
    connect(btnImprimirCheque, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirChequeClick(); }); });
    connect(btnImprimirTransporte, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirTransporteClick(); }); });
    connect(btnCancelarTransporte, &QPushButton::clicked, this, &QDialog::reject);
    // In the transport activity the sheet prints the member's data: the authorisation and remarks
    // give way to the date box.
    const bool transporte = PegaRamoAtividade().toUpper().contains(QLatin1String("TRANSPORTE"));
    gbImpressaoTransporte->setVisible(transporte);
    gbAutoriza->setVisible(!transporte);
    gbObservacao->setVisible(!transporte);
    btnImprimir->setVisible(!transporte);
    btnCancelar->setVisible(!transporte);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME_AUTORIZADO, NUMCHEQUE, NUMBANCO, NUMAGENCIA FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"),
                                 {idCliFor});
    // The record on screen is preferred because it may hold changes not yet in the database. If it
    // is another customer, or its client data is closed or empty, the query's row is used; with no
    // row either, the fields stay blank.
    if (registroNaTela(idCliFor) && dmCLF->cdsCliente->Active() && !dmCLF->cdsCliente->IsEmpty()) {
        DataSet* t = dmCLF->cdsCliente;
        edtAutorizado->setText(t->FieldByName(QStringLiteral("NOME_AUTORIZADO")).AsString().trimmed());
        edtNumCheque->setText(t->FieldByName(QStringLiteral("NUMCHEQUE")).AsString().trimmed());
        edtNumBanco->setText(t->FieldByName(QStringLiteral("NUMBANCO")).AsString().trimmed());
        edtNumAgencia->setText(t->FieldByName(QStringLiteral("NUMAGENCIA")).AsString().trimmed());
    } else if (q.next()) {
        // The values are read by position, so these indexes must follow the order of the columns
        // in the SELECT above.
        edtAutorizado->setText(q.value(0).toString().trimmed());
        edtNumCheque->setText(q.value(1).toString().trimmed());
        edtNumBanco->setText(q.value(2).toString().trimmed());
        edtNumAgencia->setText(q.value(3).toString().trimmed());
    }
    resize(343, 256);
}

// The show event can come more than once, for instance after the window is hidden and shown again;
// m_mostrada keeps the card from printing a second time.
void TformcliforFichaCadastro::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrada) return;
    m_mostrada = true;
    if (PegaParametro(QStringLiteral("CL_FC_TAMANHO")).Inteiro(1) != 3) return;
    // The small card prints as the window opens.
    QTimer::singleShot(0, this, [this] {
        ExecutaAcao([this] {
            const FichaCadastro::Dados dados = FichaCadastro::Le(m_id, 3);
            Relatorio::Saida::previa(Relatorio::diagrama(FichaCadastro::Definicao(dados, 3, empresaAtual())), windowTitle());
            // Reached only if reading and preview raised no exception, so the window does not
            // close by itself after a failure. This path stores no terms and adds no authorised
            // names.
            QTimer::singleShot(100, this, &QDialog::accept);
        });
    });
}

// Stores the given columns of the client row by one of two routes. If the register is on this
// customer the values go through its dataset, so that the screen and the table do not diverge;
// otherwise they are written straight to the table.
void TformcliforFichaCadastro::gravaTermos(const QList<QPair<const char*, QString>>& valores)
{
    if (!registroNaTela(m_id)) {
        // Column names cannot be bound as parameters, so they are put into the SQL text and must
        // remain constants from this code. The values are bound. Each column gets its own UPDATE.
        for (const auto& [campo, v] : valores)
            dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIENTE SET %1 = ? WHERE ID_CLIFOR = ?").arg(QLatin1String(campo)), {v, m_id});
        return;
    }
    DataSet* c = dmCLF->cdsCliFor;
    DataSet* t = dmCLF->cdsCliente;
    if (!t->Active() || t->IsEmpty()) return;
    // Taken before the client dataset is touched, so it tells whether the user already had the
    // register in edit mode. In that case the values are only posted and wait with the user's
    // other changes; applying them here would send unfinished edits to the database.
    const bool editando = c->emEdicao();
    if (!t->emEdicao()) t->Edit();
    for (const auto& [campo, v] : valores) t->FieldByName(QLatin1String(campo)).SetValue(v);
    t->Post();
    if (!editando) c->ApplyUpdates(0);   // the register is browsing: nothing else is pending
}

// Prints the full sheet: stores the typed name, reads the customer, completes the authorised names
// and the remarks, and closes the window after the preview. The names and remarks have to be set
// after Le, which returns a new Dados.
void TformcliforFichaCadastro::btnImprimirClick()
{
    const int tamanho = PegaParametro(QStringLiteral("CL_FC_TAMANHO")).Inteiro(1);
    gravaTermos({{"NOME_AUTORIZADO", edtAutorizado->text().trimmed()}});
    FichaCadastro::Dados dados = FichaCadastro::Le(m_id, tamanho);
    QStringList dependentes;
    // TRIM lets the flag match when the column pads it with spaces. The order by code keeps the
    // names in the same sequence on each print.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CNF_DEPENDENTE WHERE ID_CLIFOR = ? AND TRIM(AUTORIZADO) = 'S' ORDER BY CODDEPENDENTE"),
                                 {m_id});
    while (q.next()) dependentes << q.value(0).toString();
    // Uses the text in the window, not the stored column, so the name prints even when gravaTermos
    // had no client row to write to.
    dados.autorizados = FichaCadastro::Autorizados(edtAutorizado->text(), dependentes);
    // The third choice needs no branch: the remarks that Le read from the customer's record simply
    // stay.
    if (rbSemObservacao->isChecked()) {
        dados.observacao.clear();
    } else if (rbObservacaoPadrao->isChecked()) {
        dados.observacao.clear();
        for (const char* p : {"CL_FC_LINHA1", "CL_FC_LINHA2", "CL_FC_LINHA3", "CL_FC_LINHA4"}) {
            const QString linha = PegaParametro(QLatin1String(p)).Texto();
            // A line of a single character counts as blank, so "-" is skipped and "ok" prints.
            // Skipped lines leave no gap on the sheet.
            if (linha.size() > 1) dados.observacao << linha;
        }
    }
    Relatorio::Saida::previa(Relatorio::diagrama(FichaCadastro::Definicao(dados, tamanho, empresaAtual())), windowTitle());
    accept();
}

// Prints the transport sheet with the server's date, so a wrong clock on the workstation does not
// reach the paper. It stores nothing, as the authorisation box is hidden in this form.
void TformcliforFichaCadastro::btnImprimirTransporteClick()
{
    const FichaCadastro::Transporte t = FichaCadastro::LeTransporte(m_id, rbDataHoje->isChecked(), DataServidor());
    const FichaCadastro::Empresa e = empresaAtual();
    // The values are matched to the members by position. The three empty ones are filled below and
    // stay blank if their source has nothing.
    FichaCadastro::EmpresaTransporte et{e.nome, e.endereco, e.cidade, e.telefone, {}, {}, {}};
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CNPJ FROM ECF_CONFIGURACAO"));
    if (q.next()) {
        // With 14 digits the number takes the CNPJ mask; with another count only its digits print.
        // Without a configuration row it stays empty, though the heading keeps its CNPJ label.
        const QString cnpj = SoNumeros(q.value(0).toString());
        et.cnpj = cnpj.size() == 14 ? FormataMascara(ValidadorDocumento::MascaraCNPJ, cnpj) : cnpj;
    }
    et.complemento = PegaParametro(QStringLiteral("TR_COMPLEMENTO_IMPCF")).Texto().trimmed();
    et.email = PegaParametro(QStringLiteral("TR_EMAIL")).Texto().trimmed();
    Relatorio::Saida::previa(Relatorio::diagrama(FichaCadastro::DefinicaoTransporte(t, et)), windowTitle());
    accept();
}

void TformcliforFichaCadastro::btnChequeCalcaoClick()
{
    gbCheque->show();
    edtNumCheque->setFocus();
}

// Stores the three cheque numbers and prints the receipt from the same fields. They go in one call
// so that, with the register on this customer, a single Post carries them together.
void TformcliforFichaCadastro::btnImprimirChequeClick()
{
    gravaTermos({{"NUMCHEQUE", edtNumCheque->text().trimmed()},
                 {"NUMBANCO", edtNumBanco->text().trimmed()},
                 {"NUMAGENCIA", edtNumAgencia->text().trimmed()}});
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_id});
    // A customer not found gives an empty name and the receipt still prints.
    const QString cliente = q.next() ? q.value(0).toString().trimmed() : QString();
    Relatorio::Saida::previa(Relatorio::diagrama(FichaCadastro::Comprovante(cliente, edtNumCheque->text().trimmed(), edtNumBanco->text().trimmed(),
                                                                           edtNumAgencia->text().trimmed(), empresaAtual(), DataServidor())),
                             QStringLiteral("Comprovante de Cheque Calção"));
    accept();
}

void TformcliforFichaCadastro::keyPressEvent(QKeyEvent* e)
{
    // Enter walks through the fields like Tab. Without the return, QDialog would press its default
    // button and could print before the fields were filled in.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
