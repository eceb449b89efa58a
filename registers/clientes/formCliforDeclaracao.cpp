/*
 * Builds a school's declarations for one student and shows them in a print preview. The print
 * button reads the student's record and takes one of two roads: the sentence declarations go
 * through Texto, which wraps them, and LinhasImpressas, which justifies them, while the
 * settled-fees declaration takes its rows from TabelaQuitacao. Both end as plain lines that are
 * laid out one per row under the school's heading. The enrolment sheet leaves before that, through
 * a function installed by the school module. Indentation travels as "#" until LinhasImpressas, so
 * wrapping has to come before it.
 */
#include "registers/clientes/formCliforDeclaracao.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Formato.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace DeclaracaoEscolar {

namespace {

// Wrapping and justification share this width, so a wrapped line of several words fits in what
// JustificaTexto is asked to fill.
constexpr int Largura = 65;

// A paragraph in lines of at most 65 characters, broken at blanks.
QStringList quebra(const QString& paragrafo)
{
    // Words are gathered until the next one would pass the width; the 1 in the test is the blank
    // between them. With 58 characters held, an 8-letter word would make 67 and so starts a new
    // line. SkipEmptyParts collapses repeated blanks, which is why an indent made of blanks would
    // be lost here.
    QStringList linhas;
    QString linha;
    for (const QString& p : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (linha.isEmpty())
            linha = p;
        else if (linha.size() + 1 + p.size() <= Largura)
            linha += QLatin1Char(' ') + p;
        else {
            // A word longer than the width is not cut: it gets a line to itself.
            linhas << linha;
            linha = p;
        }
    }
    // Added even when empty, so an empty paragraph still yields one blank line. The blank lines of
    // the settled-fees text depend on this.
    linhas << linha;
    return linhas;
}

// The padding on the right brings the centred text to the full width, so whatever is appended
// after it starts in a fixed column.
QString centro(const QString& t, int largura) { return PreencheEspacosDireita(CentralizaTexto(t, largura), largura); }

QString moeda(Currency v) { return QStringLiteral("R$ ") + FormataFloat(QStringLiteral("###,##0.00"), v); }

} // namespace

// Returns a reference to a local static, so assigning through it installs the function. Until then
// it is empty, and calling an empty std::function throws, hence the test before the call.
std::function<QString(int)>& CursoAtual()
{
    static std::function<QString(int)> f;
    return f;
}

// Installed and tested in the same way as CursoAtual.
std::function<void(QWidget*, int, const QString&, const QStringList&)>& FichaDeMatricula()
{
    static std::function<void(QWidget*, int, const QString&, const QStringList&)> f;
    return f;
}

QStringList Texto(const Aluno& aluno, const Opcoes& o)
{
    const QString nivel = o.infantil ? QStringLiteral(" da Educação Infantil") : QStringLiteral(" do Ensino Fundamental");
    QString pais;
    // With both parents the text is "filho(a) de X e de Y ". With one, the two names are simply
    // joined, since the other is empty; with none, the phrase is left out. The trailing blank
    // separates it from the verb that follows.
    if (!aluno.pai.trimmed().isEmpty() && !aluno.mae.trimmed().isEmpty())
        pais = QStringLiteral("filho(a) de ") + aluno.pai.trimmed() + QStringLiteral(" e de ") + aluno.mae.trimmed() + QLatin1Char(' ');
    else if (!aluno.pai.trimmed().isEmpty() || !aluno.mae.trimmed().isEmpty())
        pais = QStringLiteral("filho(a) de ") + (aluno.pai.trimmed() + aluno.mae.trimmed()) + QLatin1Char(' ');
    // The eight "#" stick to the first word, so quebra counts them in the width and cannot drop
    // them as blanks. The sentence is left open for the switch to finish.
    QString p = QStringLiteral("########Declaramos para os devidos fins que ") + aluno.nome + QStringLiteral(" nascido(a) à ") +
                aluno.nascimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", natural de ") + aluno.naturalidade +
                QStringLiteral(", ") + pais;
    switch (o.tipo) {
    case Matriculado:
        p += QStringLiteral("é aluno deste estabelecimento, regularmente matriculado(a) e frequente até a presente data no ") + o.serie + nivel +
             QLatin1Char('.');
        break;
    case Concluiu:
        // Without a result the sentence stops after the year; otherwise ", tendo sido" and the
        // result come before the full stop.
        p += QStringLiteral("concluiu o ") + o.serie + nivel + QStringLiteral(", neste estabelecimento, no ano de ") + o.ano +
             (o.tendoSido.trimmed().isEmpty() ? QStringLiteral(".") : QStringLiteral(", tendo sido ") + o.tendoSido.trimmed() + QLatin1Char('.'));
        break;
    case Transferencia:
        p += QStringLiteral("solicitou deste estabelecimento sua transferência para outra Unidade Escolar, com direito a matricular-se no ") +
             o.serie + nivel + QLatin1Char('.');
        break;
    // Reached from the window with QuitouMensalidades, because FichaMatricula and Quitacao are
    // handled there without calling Texto. This wording uses the year but neither the series nor
    // the level.
    default:
        p += QStringLiteral("quitou todas as mensalidades durante o período que freqüentou as aulas no ano de ") + o.ano +
             QStringLiteral(" pelo que nada temos que possa desaboná-lo(a).");
        break;
    }
    QStringList l = quebra(p);
    // This sentence has 79 characters with its indent, so it breaks after "efeitos," into lines of
    // 58 and 20. LinhasImpressas later stretches the first to 65 and leaves the second as it is.
    l << quebra(QStringLiteral("########Por ser verdade e para que surta os reais efeitos, firmamos o presente.")) << QString();
    QStringList obs;
    // Blank remark lines are dropped, so an untouched memo prints no "OBSERVAÇÃO:" heading.
    for (const QString& x : o.observacao)
        if (!x.trimmed().isEmpty()) obs << x;
    if (!obs.isEmpty()) l << QStringLiteral("OBSERVAÇÃO:") << obs << QString();
    // The signature line has 20 "#" and 25 characters of text. At 45 it stays under the limit of
    // 51 and keeps its position instead of being justified.
    l << QString() << o.cidade + QStringLiteral(", ") + DataExtenso(o.data) << QString() << QString()
      << QStringLiteral("####################ASSINATURA DO RESPONSÁVEL");
    return l;
}

QStringList LinhasImpressas(const QStringList& texto)
{
    QStringList l;
    for (const QString& linha : texto) {
        // The "#" are turned into blanks after the justification, so that JustificaTexto does not
        // meet the indent as blanks between words. Short lines, such as the end of a paragraph,
        // would get wide gaps if they were stretched.
        l << TrocaCerquilhaEspaco(linha.size() > 51 ? JustificaTexto(linha, Largura) : linha);
        l << QString();
    }
    return l;
}

// Rows and totals are built in one pass, with the amounts already formatted as text in fixed
// columns. An empty list gives 14 dashed rows and two zero totals.
Quitacoes TabelaQuitacao(const QList<Conta>& contas)
{
    Quitacoes q;
    Currency devido, pago;
    for (int i = 0; i < contas.size(); ++i) {
        const Conta& c = contas[i];
        devido += c.valor;
        // The payment date decides whether an account counts as paid; an amount without a date is
        // not added.
        if (c.pagamento.isValid()) pago += c.pago;
        // Placed after the sums on purpose: with 16 accounts of 100,00 the table shows 14 rows but
        // the total due is 1.600,00.
        if (i >= 14) continue;
        // The part up to the amount due takes 5+7+9+10+8+13+5 = 57 columns, and the payment adds
        // 10+7+13 = 30. That makes 87, the length of the dashed rows.
        QString l = Espacos(5) + c.vencimento.toString(QStringLiteral("yyyy/MM")) + Espacos(9) + c.vencimento.toString(QStringLiteral("dd/MM/yyyy")) +
                    Espacos(8) + centro(moeda(c.valor), 13) + Espacos(5);
        // An unpaid row puts 17 blanks where the date (10) and its gap (7) would be, so its zero
        // amount stays in the paid column.
        if (c.pagamento.isValid())
            l += c.pagamento.toString(QStringLiteral("dd/MM/yyyy")) + Espacos(7) + centro(moeda(c.pago), 13);
        else
            l += Espacos(17) + centro(moeda(Currency()), 13);
        q.linhas << l;
    }
    while (q.linhas.size() < 14) q.linhas << QString(87, QLatin1Char('-'));
    q.totalDevido = centro(moeda(devido), 16);
    q.totalPago = centro(moeda(pago), 16);
    return q;
}

} // namespace DeclaracaoEscolar

namespace {

using namespace DeclaracaoEscolar;

// The company functions may not be installed; the heading then gets an empty text instead of an
// exception.
QString empresa(const std::function<QString()>& f) { return f ? f() : QString(); }

// The school's heading: logo, name, address, city and phone, and its authorisation ordinances.
void cabecalho(Relatorio::Definicao& d, double w, const QString& titulo)
{
    Relatorio::Banda& b = d.cabecalhoPagina;
    double y = 0;
    const QString logo = PegaLogomarca();
    // A missing or unreadable logo is skipped. The texts start at 32 either way, clear of the 30
    // wide picture, so the heading does not shift.
    if (logo.size() > 1 && QFileInfo::exists(logo)) {
        const QImage img(logo);
        if (!img.isNull()) b.imagem({0, 0, 30, 20}, img);
    }
    b.texto({32, y, w - 32, 6}, empresa(TformgeImpressao::NomeEmpresa)).negrito().tamanho(12);
    y += 6;
    b.texto({32, y, w - 32, 5}, empresa(TformgeImpressao::EnderecoEmpresa).toUpper()).tamanho(9);
    y += 5;
    b.texto({32, y, w - 32, 5}, empresa(TformgeImpressao::CidadeEmpresa) + QStringLiteral("  ") + empresa(TformgeImpressao::TelefoneEmpresa))
        .tamanho(9);
    y += 5;
    b.texto({32, y, w - 32, 5}, PegaParametro(QStringLiteral("CL_ESCOLA_PORTARIAS")).Texto()).tamanho(7);
    y += 9;
    b.texto({0, y, w, 8}, titulo).negrito().tamanho(14).alinha(Relatorio::Alinhamento::Centro);
    // The steps of 6, 5, 5 and 9 bring the title to 25, which makes the band 37 high. Another
    // heading line must move y, or it will overlap the title.
    b.altura = y + 12;
}

void linhas(Relatorio::Definicao& d, const QStringList& l, double pontos = 11)
{
    // The detail band is printed once per row of this table, so page breaks fall between lines.
    auto tabela = std::make_shared<Relatorio::TabelaMemoria>(QStringList{QStringLiteral("LINHA")});
    for (const QString& x : l) tabela->acrescenta({x});
    d.dados = tabela;
    d.detalhe.altura = 5;
    // The columns are made with blanks and need a fixed-pitch font. At 11 points a character is
    // about 2.33 mm wide, so 65 of them take some 151 of the 180 mm, but the 87 of the fees table
    // would not fit; that one is printed at 8.
    d.detalhe.campo({10, 0, 180, 5}, QStringLiteral("LINHA")).familia(QStringLiteral("Courier New")).tamanho(pontos);
}

} // namespace

TformCliforDeclaracao::TformCliforDeclaracao(QWidget* parent, int idCliFor, int tipoInicial) : QDialog(parent), m_id(idCliFor)
{
    setObjectName(QStringLiteral("formCliforDeclaracao"));
    setWindowTitle(QStringLiteral("Declaração/Ficha de Matrícula"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbTipo = new QComboBox(this);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    // The position in this list is used directly as the Tipo value, so the order must follow the
    // enum.
    cbTipo->addItems({QStringLiteral("É aluno deste estabelecimento, regularmente matriculado(a) e frequente até a presente data no ...... do Ensino Fundamental."),
                      QStringLiteral("Concluiu o ...... do Ensino Fundamental, neste estabelecimento, no ano de ...... , tendo sido ......"),
                      QStringLiteral("Solicitou deste estabelecimento sua transferência para outra Unidade Escolar, com direito a matricular-se no ...... do E.Fundamental."),
                      QStringLiteral("Ficha de Matrícula"),
                      QStringLiteral("Quitou todas as mensalidades durante o período que freqüentou as aulas no ano de ......"),
                      QStringLiteral("Declaração de Quitação")});
    f->addRow(QStringLiteral("Tipo"), cbTipo);
    auto edita = [&](const char* nome, const QString& rotulo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        f->addRow(rotulo, e);
        return e;
    };
    edtSerie = edita("edtSerie", QStringLiteral("Ano Ens.Fundamental"));
    edtAno = edita("edtAno", QStringLiteral("Ano "));
    edtTendoSido = edita("edtTendoSido", QStringLiteral("Tendo Sido"));
    edtClasse = edita("edtClasse", QStringLiteral("Classe"));
    edtData = new QDateEdit(DataServidor(), this);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    f->addRow(QStringLiteral("Data"), edtData);
    cbNivel = new QComboBox(this);
    cbNivel->setObjectName(QStringLiteral("cbNivel"));
    // The second entry, index 1, is what the printing code tests for "Educação Infantil".
    cbNivel->addItems({QStringLiteral("Ensino Fundamental"), QStringLiteral("Educação Infantil")});
    f->addRow(QStringLiteral("Nível"), cbNivel);
    memObservacao = new QPlainTextEdit(this);
    memObservacao->setObjectName(QStringLiteral("memObservacao"));
    f->addRow(QStringLiteral("Observação"), memObservacao);
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    l->addLayout(b);
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { cbTipoChange(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    cbTipo->setCurrentIndex(tipoInicial);
    // Called by hand because setCurrentIndex emits nothing when the index is already the current
    // one, as with the default type 0.
    cbTipoChange();
    resize(690, 326);
}

// Enables the fields that the chosen type reads, without clearing the others.
void TformCliforDeclaracao::cbTipoChange()
{
    const int t = cbTipo->currentIndex();
    const bool quitacao = t == QuitouMensalidades || t == Quitacao;
    edtAno->setEnabled(t == Concluiu || quitacao);
    edtTendoSido->setEnabled(t == Concluiu);
    edtClasse->setEnabled(t == FichaMatricula);
    edtSerie->setEnabled(!quitacao);
}

void TformCliforDeclaracao::btnImprimirClick()
{
    const int tipo = cbTipo->currentIndex();
    // Returns before the timer at the end, so the dialog stays open after the enrolment sheet.
    if (tipo == FichaMatricula) {
        // The enrolment sheet reads the school's registers (courses, classes, levels).
        if (FichaDeMatricula())
            FichaDeMatricula()(this, m_id, edtClasse->text().trimmed(), memObservacao->toPlainText().split(QLatin1Char('\n')));
        else
            Dialogos::Mensagem(QStringLiteral("A ficha de matrícula é impressa pelo módulo Escola, que não está instalado."));
        return;
    }
    // The LEFT JOIN keeps a student who has no row in CLF_PESSOAFISICA; the parents then come back
    // empty and Texto leaves them out.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.NOME, E.DTNASCIMENTO, E.LOCALNASCIMENTO, F.PAI, F.MAE, E.ENDERECO, E.NUMERORUA, "
                                                "E.COMPLEMENTO, E.BAIRRO FROM VW_CLIFORENDERECO E LEFT JOIN CLF_PESSOAFISICA F "
                                                "ON F.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = ?"),
                                 {m_id});
    if (!q.next()) return;
    Aluno a;
    a.nome = q.value(0).toString().trimmed();
    a.nascimento = q.value(1).toDate();
    a.naturalidade = q.value(2).toString().trimmed();
    a.pai = q.value(3).toString().trimmed();
    a.mae = q.value(4).toString().trimmed();
    // simplified() removes the double blanks left by an empty number or complement.
    const QString endereco = (q.value(5).toString() + QLatin1Char(' ') + q.value(6).toString() + QLatin1Char(' ') + q.value(7).toString()).simplified();
    const QString bairro = q.value(8).toString().trimmed();
    // The parameter holds the city's code; the query below replaces it with the name, or with an
    // empty text when the code is not found.
    QString cidade = PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Texto();
    {
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CIDADE WHERE CODCIDADE = ?"), {cidade.toInt()});
        cidade = c.next() ? c.value(0).toString().trimmed() : QString();
    }
    Relatorio::Definicao d;
    d.papel.margemTopo = 5;
    d.papel.margemBase = 15;
    const double w = d.papel.tamanhoMm().width() - 20;
    if (tipo == Quitacao) {
        d.papel.tamanho = QPageSize::Letter;
        QList<Conta> contas;
        // The year is taken from the due date, not from the payment date. A year that is not a
        // number becomes 0.
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT DTVENCIMENTO, VALOR, DTPAGAMENTO, VALORPAGO FROM VW_CONTAS WHERE ID_CLIFOR = ? "
                                                    "AND TIPO = 'R' AND EXTRACT(YEAR FROM DTVENCIMENTO) = ? ORDER BY DTVENCIMENTO, ID_CONTA"),
                                     {m_id, edtAno->text().trimmed().toInt()});
        while (c.next())
            contas << Conta{c.value(0).toDate(), Formato::comoCurrency(c.value(1)), c.value(2).toDate(), Formato::comoCurrency(c.value(3))};
        const Quitacoes t = TabelaQuitacao(contas);
        const QString curso = CursoAtual() ? CursoAtual()(m_id) : QString();
        QStringList l = {QStringLiteral("Aluno(a).....: ") + a.nome, QStringLiteral("Pai..........: ") + a.pai,
                         QStringLiteral("Mãe..........: ") + a.mae, QStringLiteral("Endereço.....: ") + endereco,
                         QStringLiteral("Bairro.......: ") + bairro, QString(),
                         (cbNivel->currentIndex() == 1 ? QStringLiteral("EDUCAÇÃO INFANTIL - ") : QStringLiteral("ENSINO FUNDAMENTAL - ")) + curso,
                         QString()};
        // Each line of the parameter is wrapped as its own paragraph, so its breaks survive.
        for (const QString& p : PegaParametro(QStringLiteral("CL_ESCOLA_QUITACAO")).Texto().split(QLatin1Char('\n'))) l << quebra(p);
        // "Total:" and 30 blanks put the 16 wide total in columns 37 to 52, ending where the 13
        // wide amounts due end.
        l << QString()
          << QStringLiteral("     Ano/Mês     Dt.Vencimento     Valor Devido(R$)     Data Pagto     Valor Pago(R$)") << t.linhas
          << QStringLiteral("Total:") + Espacos(30) + t.totalDevido + Espacos(18) + t.totalPago << QString()
          << cidade + QStringLiteral(", ") + DataServidor().toString(QStringLiteral("dd/MM/yyyy")) << QString() << QString()
          << QStringLiteral("          ______________________________________________")
          << QStringLiteral("          Assinatura do responsável legal da Escola");
        cabecalho(d, w, QStringLiteral("DECLARAÇÃO DE QUITAÇÃO"));
        linhas(d, l, 8);
    } else {
        Opcoes o;
        o.tipo = tipo;
        o.serie = edtSerie->text().trimmed();
        o.ano = edtAno->text().trimmed();
        o.tendoSido = edtTendoSido->text().trimmed();
        o.infantil = cbNivel->currentIndex() == 1;
        o.observacao = memObservacao->toPlainText().split(QLatin1Char('\n'));
        o.data = edtData->date();
        o.cidade = cidade;
        cabecalho(d, w, QStringLiteral("DECLARAÇÃO"));
        linhas(d, LinhasImpressas(Texto(a, o)));
    }
    Relatorio::Saida::previa(Relatorio::diagrama(d), windowTitle());
    // Closes the dialog with accept shortly after control returns to the event loop, once the
    // preview call and this handler have finished.
    QTimer::singleShot(100, this, &QDialog::accept);
}
