/*
 * Builds the named widgets that fleet windows are made of, turns what is typed in them into typed
 * values, and prints lists. Grids get a context menu made of the actions added to them, so an Acao
 * whose owner is a Grade shows up on right click. The field builders and their readers work in
 * pairs: Hora with LeHora, Numero with LeInteiro. ImprimeLista lays out a whole report from column
 * widths and rows of text and opens its preview.
 */
#include "verticals/fleet/ComponentesFrota.h"

#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/GradeSimples.h"
#include "verticals/fleet/Frota.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace ComponentesFrota {

QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    QTableWidget* g = NovaGradeSimples(pai, nome, titulos);
    g->setContextMenuPolicy(Qt::ActionsContextMenu);
    return g;
}

void Linha(QTableWidget* g, int linha, const QStringList& textos, int chave, const QList<int>& numericas)
{
    PreencheLinhaSimples(g, linha, textos, chave, numericas);
}

int ChaveAtual(const QTableWidget* g) { return ChaveDaLinhaAtual(g); }

QAction* Acao(QWidget* dono, const char* nome, const QString& legenda, std::function<void()> f)
{
    auto* a = new QAction(legenda, dono);
    a->setObjectName(QLatin1String(nome));
    // Using `dono` as the context drops the connection when that widget is destroyed, so `f`
    // cannot run on a window that is gone.
    QObject::connect(a, &QAction::triggered, dono, [f = std::move(f)] { ExecutaAcao(f); });
    dono->addAction(a);
    return a;
}

QDateEdit* Data(QWidget* pai, const char* nome) { return NovoCampoDataSimples(pai, nome); }

QLineEdit* Hora(QWidget* pai, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    // Digits are optional under this mask, so an untouched field reads as ":" and not as empty
    // text; LeHora turns that into an invalid time.
    e->setInputMask(QStringLiteral("00:00;_"));
    e->setMaximumWidth(70);
    return e;
}

QTime LeHora(const QLineEdit* e) { return QTime::fromString(e->text().trimmed(), QStringLiteral("HH:mm")); }
QString TextoHora(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }

QLineEdit* Numero(QWidget* pai, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    // The field owns its validator. Eight digits at most keep the number within an int.
    e->setValidator(new QIntValidator(0, 99999999, e));
    return e;
}

std::optional<int> LeInteiro(const QLineEdit* e)
{
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    // Empty text fails the conversion and gives no value, which keeps a blank field apart from a
    // typed 0.
    return ok ? std::optional<int>(v) : std::nullopt;
}

Currency LeValor(const QLineEdit* e)
{
    if (e->text().trimmed().isEmpty()) return {};
    const std::optional<Currency> v = Currency::deTexto(e->text().trimmed());
    if (!v) throw Frota::Recusa(QStringLiteral("Valor inválido: %1").arg(e->text().trimmed()));
    return *v;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* b = Nomeado(new QPushButton(legenda, pai), nome);
    // Inside a dialog, an auto-default button could be pressed by Enter while the user is still
    // typing in a field.
    b->setAutoDefault(false);
    return b;
}

// findData gives -1 for an unknown id, and the max lifts it to item 0.
void Escolhe(QComboBox* c, int id) { c->setCurrentIndex(std::max(0, c->findData(id))); }

void ImprimeLista(const QString& titulo, const QString& subtitulo, const std::vector<ColunaLista>& colunas, const QList<QStringList>& linhas,
                  const QStringList& resumo, const QString& cabecalho)
{
    using namespace Relatorio;
    QStringList campos;
    // Fields are named by position (C0, C1...), so the cells of a row must come in the order of
    // `colunas`.
    for (size_t i = 0; i < colunas.size(); ++i) campos << QStringLiteral("C%1").arg(i);
    auto dados = std::make_shared<TabelaMemoria>(campos);
    for (const QStringList& l : linhas) {
        QVariantList v;
        for (const QString& t : l) v << t;
        dados->acrescenta(v);
    }
    Definicao d;
    d.titulo = titulo;
    d.dados = dados;
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto(QRectF(0, 0, 190, 6), cabecalho).negrito();
    d.cabecalhoPagina.texto(QRectF(0, 7, 190, 7), titulo).negrito().tamanho(12).alinha(Alinhamento::Centro);
    d.cabecalhoColunas.altura = subtitulo.isEmpty() ? 6 : 12;
    double x = 0, y = 0;
    if (!subtitulo.isEmpty()) {
        d.cabecalhoColunas.texto(QRectF(0, 0, 190, 5), subtitulo);
        y = 6;
    }
    d.detalhe.altura = 5;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Alinhamento a = colunas[i].numero ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto(QRectF(x, y, colunas[i].largura, 5), QString::fromUtf8(colunas[i].titulo)).negrito().alinha(a);
        d.detalhe.campo(QRectF(x, 0, colunas[i].largura, 5), campos[int(i)]).alinha(a);
        // Each column starts where the previous one ended: widths 30 and 50 put the second at 30
        // and a third at 80.
        x += colunas[i].largura;
    }
    // Three summary lines give a height of 20: they start at 2, 8 and 14, and the last ends at 19.
    d.resumo.altura = 6.0 * resumo.size() + 2;
    for (int i = 0; i < resumo.size(); ++i) d.resumo.texto(QRectF(0, 2 + 6.0 * i, 190, 5), resumo[i]).negrito();
    Saida::previa(diagrama(d), titulo);
}

} // namespace ComponentesFrota
