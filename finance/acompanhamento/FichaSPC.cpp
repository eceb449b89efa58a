/*
 * Turns the records flagged in CLF_SPC into printed sheets, from the query to the page layout and
 * the clearing of the flag. Linhas flattens records and debts into rows, Definicao loads those
 * rows into an in-memory table and draws one page per record and copy, and MarcaImpressos resets
 * the flag. The window's print button runs them in that order and hands the codes found in the
 * rows to the marking, so the records laid out are the ones that lose their flag. A declined
 * confirmation leaves the flag set, and the same records come out again on the next run.
 */
#include "finance/acompanhamento/FichaSPC.h"

#include "finance/acompanhamento/ComponentesCobranca.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Currency.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

namespace FichaSPC {

namespace {

QString textoFicha(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// A null date gives an empty text, so a marked line such as "( X ) Exclusão  Data: " can end
// without a date.
QString dataFicha(const QVariant& v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy")); }

// One bureau record with its customer's data and its debts (none: one entry without a debt).
struct RegistroFicha {
    // Copied into each debt's row, so the first row of a sheet can supply the whole printed
    // header.
    Linha cabecalho;
    QList<Linha> debitos;
    // Running total of the debts, added up only when CL_SPC_AGRUPADO is 1.
    Currency soma;
};

// Column names of the in-memory table. Definicao fills them by position, so a name added, removed
// or moved here needs the same change in the value list of its acrescenta call; otherwise the
// values after it land under the wrong column.
const QStringList CamposFicha{QStringLiteral("CODSPC"),     QStringLiteral("COPIA"),       QStringLiteral("USUARIO"),  QStringLiteral("CODIGO"),
                              QStringLiteral("INCLUSAO"),   QStringLiteral("EXCLUSAO"),    QStringLiteral("COBRANCA"), QStringLiteral("NOME"),
                              QStringLiteral("NASCIMENTO"), QStringLiteral("ENDERECO"),    QStringLiteral("CIDADE"),   QStringLiteral("MAE"),
                              QStringLiteral("CPF"),        QStringLiteral("CNPJ"),        QStringLiteral("SEXO"),     QStringLiteral("FONE"),
                              QStringLiteral("UF_CEP"),     QStringLiteral("BAIRRO"),      QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR"),
                              QStringLiteral("CONTRATO"),   QStringLiteral("CHEQUE"),      QStringLiteral("BANCO"),    QStringLiteral("AGENCIA"),
                              QStringLiteral("ALINEA"),     QStringLiteral("COMPRADOR"),   QStringLiteral("PESSOA")};

} // namespace

// Works in two passes: the query result is first gathered into one RegistroFicha per record, then
// each record is written out once per copy and padded to a full sheet. The padding needs the
// number of debts, which is known only when the first pass is over. With copias below 1 the second
// pass yields no rows.
QList<Linha> Linhas(int copias)
{
    const QString usuario = PegaParametroOuVazio(QStringLiteral("CL_SPC_USUARIO")).Texto().trimmed();
    const QString codigo = PegaParametroOuVazio(QStringLiteral("CL_SPC_CODIGO")).Texto().trimmed();
    // When set, a customer's debts are merged into a single line instead of one line each.
    const bool agrupado = PegaParametroOuVazio(QStringLiteral("CL_SPC_AGRUPADO")).Igual(1);
    // The records to print with their customers' unpaid receivables due before the registration;
    // a record whose customer owes nothing of that still gets its sheet (an exclusion, say).
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT S.CODSPC, S.INCEXC, S.DTREGISTRO, S.DTEXCLUSAO, S.COMFIA, C.NOME, E.DTNASCIMENTO, E.SEXO, E.ENDERECO, E.NUMERORUA, "
        "E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, E.CEP, E.DDD, E.TELEFONE, PF.MAE, C.PESSOA, E.CPFCNPJ, "
        "CT.DTVENCIMENTO, CT.VALOR, CT.DUPLICATA, S.ID_CLIFOR "
        "FROM CLF_SPC S JOIN CLF_CLIFOR C ON C.ID_CLIFOR = S.ID_CLIFOR "
        "LEFT JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = S.ID_CLIFOR "
        "LEFT JOIN CLF_PESSOAFISICA PF ON PF.ID_CLIFOR = S.ID_CLIFOR "
        "LEFT JOIN CNT_CONTA CT ON CT.ID_CLIFOR = S.ID_CLIFOR AND CT.TIPO = 'R' AND (CT.STATUS IS NULL OR CT.STATUS <> 'E') "
        "AND CT.DTPAGAMENTO IS NULL AND CT.DTVENCIMENTO < S.DTREGISTRO "
        "WHERE S.IMPRIMIR = 'S' ORDER BY C.NOME, S.CODSPC, CT.DTVENCIMENTO, CT.ID_CONTA"));
    QList<RegistroFicha> registros;
    while (q.next()) {
        const int cod = q.value(0).toInt();
        // A new code opens a new record. Comparing with the last record alone is enough because
        // the query orders by name and then CODSPC, which keeps the rows of a record together; an
        // ordering that split them would produce the same sheet twice.
        if (registros.isEmpty() || registros.last().cabecalho.codigoSPC != cod) {
            Linha c;
            c.codigoSPC = cod;
            c.usuario = usuario;
            c.codigo = codigo;
            // Anything but "I", a null included, marks the sheet as an exclusion and takes
            // DTEXCLUSAO as its date.
            const bool inclusao = textoFicha(q.value(1)) == QLatin1String("I");
            c.inclusao = inclusao ? QStringLiteral("( X ) Inclusão  Data: ") + dataFicha(q.value(2)) : QStringLiteral("(   ) Inclusão  Data: ___/___/___");
            c.exclusao = !inclusao ? QStringLiteral("( X ) Exclusão  Data: ") + dataFicha(q.value(3)) : QStringLiteral("(   ) Exclusão  Data: ___/___/___");
            c.cobranca = QStringLiteral("(   ) Cobrança  Data: ___/___/___");
            // Any value other than "C", null included, ticks the guarantor box.
            c.comprador = textoFicha(q.value(4)) == QLatin1String("C") ? QStringLiteral("( X ) Comprador (   ) Fiador")
                                                                        : QStringLiteral("(   ) Comprador ( X ) Fiador");
            c.nome = textoFicha(q.value(5));
            c.nascimento = dataFicha(q.value(6));
            c.sexo = textoFicha(q.value(7));
            c.endereco = textoFicha(q.value(8)) + QLatin1Char(' ') + textoFicha(q.value(9)) + QLatin1Char(' ') + textoFicha(q.value(10));
            c.bairro = textoFicha(q.value(11));
            c.cidade = textoFicha(q.value(12));
            c.ufCep = textoFicha(q.value(13)) + QStringLiteral(" / ") + textoFicha(q.value(14));
            c.fone = (textoFicha(q.value(15)) + QLatin1Char(' ') + textoFicha(q.value(16))).trimmed();
            c.mae = textoFicha(q.value(17));
            // The kind of person also decides where the single CPFCNPJ column goes: "F" puts it in
            // the CPF field, anything else in the CNPJ field, and the other one stays blank.
            const bool fisica = textoFicha(q.value(18)) == QLatin1String("F");
            c.pessoa = fisica ? QStringLiteral("( X ) Pessoa Física (   ) Pessoa Jurídica") : QStringLiteral("(   ) Pessoa Física ( X ) Pessoa Jurídica");
            (fisica ? c.cpf : c.cnpj) = textoFicha(q.value(19));
            registros << RegistroFicha{c, {}, {}};
        }
        // The reference holds for this pass of the loop only, since appending the next record may
        // move the list's contents.
        RegistroFicha& r = registros.last();
        // A null due date means the left join found no unpaid debt. The record stays with an empty
        // debt list and gets its sheet from the header alone.
        if (q.value(20).isNull()) continue;
        Linha d = r.cabecalho;
        d.vencimento = dataFicha(q.value(20));
        const Currency valor = MoedaDe(q.value(21));
        // Zero and negative amounts leave the column blank instead of printing 0,00.
        if (valor > Currency()) d.valor = FormataFloat(QStringLiteral("#,##0.00"), valor);
        d.contrato = textoFicha(q.value(22));
        if (agrupado) {
            // One line per customer: the earliest due date, the debts summed, the customer as document.
            r.soma += valor;
            // From the second debt on, only the amount of the first line is rewritten with the new
            // total. Debts of 100, 50 and 25 leave one line showing 175, and its due date is the
            // earliest because the query sorts by DTVENCIMENTO within the record.
            if (!r.debitos.isEmpty()) {
                r.debitos.first().valor = r.soma > Currency() ? FormataFloat(QStringLiteral("#,##0.00"), r.soma) : QString();
                continue;
            }
            // The contract number gives way to the customer's id padded with zeros to six digits:
            // 123 prints as 000123.
            d.contrato = QStringLiteral("%1").arg(q.value(23).toInt(), 6, 10, QLatin1Char('0'));
        }
        r.debitos << d;
    }

    QList<Linha> linhas;
    for (const RegistroFicha& r : registros) {
        // A record without debts contributes its header as the only row, so the first row of a
        // sheet is never a filler.
        const QList<Linha> debitos = r.debitos.isEmpty() ? QList<Linha>{r.cabecalho} : r.debitos;
        // Up to 6 debts fill a sheet of 6 rows, more than 6 a sheet of 22. Two debts get 4 fillers
        // and 8 debts get 14; with 22 or more the filler loop below does not run and every debt is
        // still listed.
        const int total = debitos.size() > 6 ? 22 : 6;
        for (int copia = 1; copia <= copias; ++copia) {
            // Taken by value, so that setting the copy number leaves the source rows untouched for
            // the next copy.
            for (Linha l : debitos) {
                l.copia = copia;
                linhas << l;
            }
            for (int i = int(debitos.size()); i < total; ++i) {
                Linha vazia;
                // The code and the copy form the group key in Definicao. A filler without them
                // would not belong to its sheet and would open a page of its own.
                vazia.codigoSPC = r.cabecalho.codigoSPC;
                vazia.nome = r.cabecalho.nome;
                vazia.copia = copia;
                linhas << vazia;
            }
        }
    }
    return linhas;
}

// Positions are in millimetres. The header is drawn with y as a running offset: each block prints
// at y and then moves it on, so changing one step shifts everything below it, and the band's
// height follows by itself. The rows must arrive with those of one sheet together, as Linhas
// delivers them.
Relatorio::Definicao Definicao(const QList<Linha>& linhas, const QStringList& cabecalho)
{
    using namespace Relatorio;
    auto tabela = std::make_shared<TabelaMemoria>(CamposFicha);
    for (const Linha& l : linhas)
        tabela->acrescenta({l.codigoSPC, l.copia, l.usuario, l.codigo, l.inclusao, l.exclusao, l.cobranca, l.nome, l.nascimento, l.endereco,
                            l.cidade, l.mae, l.cpf, l.cnpj, l.sexo, l.fone, l.ufCep, l.bairro, l.vencimento, l.valor, l.contrato, l.cheque,
                            l.banco, l.agencia, l.alinea, l.comprador, l.pessoa});
    Relatorio::Definicao d;
    d.titulo = QStringLiteral("Ficha de SPC");
    d.dados = tabela;
    // The width left between the margins; the halves, thirds and table columns below are fractions
    // of it.
    const double w = d.papel.tamanhoMm().width() - d.papel.margemEsquerda - d.papel.margemDireita;
    // A sheet per record and copy: its header is the first row's (filler rows carry no data).
    Grupo g;
    // The separator keeps different pairs apart: record 1 copy 12 and record 11 copy 2 would both
    // read "112" without it, but give "1|12" and "11|2".
    g.chave = [](const Contexto& c) { return QVariant(c.valor(QStringLiteral("CODSPC")).toString() + QLatin1Char('|') + c.valor(QStringLiteral("COPIA")).toString()); };
    g.novaPagina = true;
    Banda& b = g.cabecalho;
    double y = 0;
    // A heading list with fewer than three entries is accepted, since value(i) returns an empty
    // text past the end; the space is used up all the same.
    for (int i = 0; i < 3; ++i, y += 5) b.texto({0, y, w, 5}, cabecalho.value(i)).alinha(Alinhamento::Centro).negrito(i == 0);
    y += 2;
    b.texto({0, y, w, 7}, QStringLiteral("FICHA DE REGISTRO / CANCELAMENTO / COBRANÇA")).alinha(Alinhamento::Centro).negrito().tamanho(12);
    y += 9;
    // Prints a bold label 22 mm wide with its field in the rest of the given width, so largura has
    // to be well above 22.
    auto rotulo = [&b](double x, double yy, double largura, const QString& r, const QString& campo) {
        b.texto({x, yy, 22, 5}, r).negrito().tamanho(9);
        b.campo({x + 22, yy, largura - 22, 5}, campo).tamanho(9);
    };
    rotulo(0, y, w / 2, QStringLiteral("USUÁRIO:"), QStringLiteral("USUARIO"));
    rotulo(w / 2, y, w / 2, QStringLiteral("CÓDIGO:"), QStringLiteral("CODIGO"));
    y += 6;
    for (const char* c : {"INCLUSAO", "EXCLUSAO", "COBRANCA"}) {
        b.campo({0, y, w, 5}, QString::fromLatin1(c)).tamanho(9);
        y += 5;
    }
    y += 2;
    b.linha({0, y}, {w, y});
    y += 1;
    rotulo(0, y, w, QStringLiteral("NOME:"), QStringLiteral("NOME"));
    y += 5;
    rotulo(0, y, w, QStringLiteral("ENDEREÇO:"), QStringLiteral("ENDERECO"));
    y += 5;
    rotulo(0, y, w / 2, QStringLiteral("CIDADE:"), QStringLiteral("CIDADE"));
    rotulo(w / 2, y, w / 2, QStringLiteral("BAIRRO:"), QStringLiteral("BAIRRO"));
    y += 5;
    rotulo(0, y, w / 2, QStringLiteral("MÃE:"), QStringLiteral("MAE"));
    rotulo(w / 2, y, w / 2, QStringLiteral("UF/CEP:"), QStringLiteral("UF_CEP"));
    y += 5;
    rotulo(0, y, w / 2, QStringLiteral("CPF:"), QStringLiteral("CPF"));
    rotulo(w / 2, y, w / 2, QStringLiteral("CNPJ:"), QStringLiteral("CNPJ"));
    y += 5;
    rotulo(0, y, w / 3, QStringLiteral("NASC:"), QStringLiteral("NASCIMENTO"));
    rotulo(w / 3, y, w / 3, QStringLiteral("FONE:"), QStringLiteral("FONE"));
    rotulo(2 * w / 3, y, w / 3, QStringLiteral("SEXO:"), QStringLiteral("SEXO"));
    y += 6;
    b.campo({0, y, w / 2, 5}, QStringLiteral("PESSOA")).tamanho(9);
    b.campo({w / 2, y, w / 2, 5}, QStringLiteral("COMPRADOR")).tamanho(9);
    y += 7;
    const QStringList titulos{QStringLiteral("Data Venc."), QStringLiteral("Valor Débito"), QStringLiteral("Nº Contrato"), QStringLiteral("Nº Cheque"),
                              QStringLiteral("Alínea"),     QStringLiteral("Nº Banco"),     QStringLiteral("Nº Agência")};
    // Same order as titulos: both loops use the index as the column number, so the lists must
    // change together.
    const QStringList campos{QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR"), QStringLiteral("CONTRATO"), QStringLiteral("CHEQUE"),
                             QStringLiteral("ALINEA"),       QStringLiteral("BANCO"), QStringLiteral("AGENCIA")};
    const double col = w / titulos.size();
    for (int i = 0; i < titulos.size(); ++i) {
        b.caixa({i * col, y, col, 6});
        b.texto({i * col + 1, y + 0.5, col - 2, 5}, titulos[i]).negrito().tamanho(8).alinha(Alinhamento::Centro);
    }
    // The column titles are the last 6 mm of the header band, which puts the first detail row
    // directly under them. With the steps above, the band comes to 94 mm.
    b.altura = y + 6;
    for (int i = 0; i < campos.size(); ++i) {
        // The boxes are drawn for fillers too, which gives the sheet its empty grid. Index 1, the
        // amount, is the one column aligned to the right.
        d.detalhe.caixa({i * col, 0, col, 6});
        d.detalhe.campo({i * col + 1, 0.5, col - 2, 5}, campos[i]).tamanho(9).alinha(i == 1 ? Alinhamento::Direita : Alinhamento::Centro);
    }
    d.detalhe.altura = 6;
    Banda& r = g.rodape;
    double yr = 3;
    for (const QString& t : {QStringLiteral("ART 4º - Do Regimento Interno do Serviço de Proteção ao Crédito - SPC Brasil"),
                             QStringLiteral("O Usuário assume perante o SPC Brasil, a Entidade mantenedora e terceiros  a"),
                             QStringLiteral("responsabilidade  total  pelos  seus registros, demais ocorrências  e  respectivos"),
                             QStringLiteral("cancelamentos.")}) {
        r.texto({0, yr, w, 5}, t).tamanho(9);
        yr += 4.5;
    }
    yr += 14;
    r.linha({w / 2, yr}, {w, yr});
    r.texto({w / 2, yr + 1, w / 2, 5}, QStringLiteral("Carimbo e Assinatura da Empresa")).alinha(Alinhamento::Centro).tamanho(9);
    // The footer comes to 42 mm: 3 of space, four lines of 4.5, 14 for the signature and 7 from
    // the rule down. Together with the 94 mm header and 22 rows of 6 mm a long sheet needs 268 mm,
    // so extra height in any band has to fit in what the page leaves.
    r.altura = yr + 7;
    // The group is copied here, while b and r refer to the local one. Whatever is drawn through
    // them after this line would not reach the returned definition.
    d.grupos.push_back(g);
    return d;
}

// Updates the records one by one and commits once after the last. An empty list returns before a
// transaction is opened, and a record whose flag is no longer "S" is left as it is.
void MarcaImpressos(const QList<int>& codigosSPC)
{
    if (codigosSPC.isEmpty()) return;
    Transacao t(dmSYS->SQLConn);
    for (int c : codigosSPC) dmSYS->Executa(QStringLiteral("UPDATE CLF_SPC SET IMPRIMIR = 'N' WHERE CODSPC = ? AND IMPRIMIR = 'S'"), {c});
    t.commit();
}

} // namespace FichaSPC

TformCliforFichaSPC::TformCliforFichaSPC(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCliforFichaSPC"));
    setWindowTitle(QStringLiteral("Ficha de SPC"));
    edtCopias = Nomeado(new QSpinBox(this), "edtCopias");
    edtCopias->setRange(1, 99);
    edtCopias->setValue(2);
    lbProcessamento = Nomeado(new QListWidget(this), "lbProcessamento");
    btnImprimir = ComponentesCobranca::Botao(this, "btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar = ComponentesCobranca::Botao(this, "btnFechar", QStringLiteral("&Fechar"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Nº de Cópias:"), edtCopias);
    f->addRow(QStringLiteral("Processamento:"), lbProcessamento);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(btnImprimir);
    lb->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f, 1);
    l->addLayout(lb);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(400, 300);
}

void TformCliforFichaSPC::btnImprimirClick()
{
    lbProcessamento->clear();
    lbProcessamento->addItem(QStringLiteral("Selecionando Dados..."));
    // Lets the list paint its message before the query blocks the window. User input is held back,
    // so a second click cannot start another printing in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QList<FichaSPC::Linha> linhas = FichaSPC::Linhas(edtCopias->value());
    // Each code once, in sheet order, although a record has at least 6 rows per copy; the
    // customer's name is listed at the same moment.
    QList<int> impressos;
    for (const FichaSPC::Linha& l : linhas)
        if (!impressos.contains(l.codigoSPC)) {
            impressos << l.codigoSPC;
            lbProcessamento->addItem(l.nome);
        }
    const QStringList cabecalho{PegaParametroOuVazio(QStringLiteral("CL_SPC_LINHA1")).Texto().trimmed(),
                                PegaParametroOuVazio(QStringLiteral("CL_SPC_LINHA2")).Texto().trimmed(),
                                PegaParametroOuVazio(QStringLiteral("CL_SPC_LINHA3")).Texto().trimmed()};
    Relatorio::Saida::previa(Relatorio::diagrama(FichaSPC::Definicao(linhas, cabecalho)), windowTitle());
    // Without any sheet the question is not asked. On a "no" the window stays open and the records
    // keep their flag, ready to be printed again.
    if (impressos.isEmpty() || !Dialogos::Confirma(QStringLiteral("Fichas impressas corretamente?"))) return;
    FichaSPC::MarcaImpressos(impressos);
    accept();
}
