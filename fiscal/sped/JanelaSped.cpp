/*
 * Holds what the two SPED windows share: the file and period fields, the step from one block
 * button to the next, the writer's common settings, the validation list and the preview of the
 * written file. A window first calls ConfiguraEscritor, then CriaGrupoArquivo, which ties the file
 * name field to the writer. The widgets and datasets created here belong to the parent passed in,
 * and callers keep plain pointers to them.
 */
#include "fiscal/sped/JanelaSped.h"
#include "framework/geFuncoes.h"

#include "fiscal/files/sped/ComponenteSped.h"
#include "fiscal/sped/ConsultasSped.h"
#include "fiscal/sped/PreencheSpedFiscal.h"
#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextStream>

namespace JanelaSped {

// The format also decides what can be edited: with "yyyy" only the year changes, and the field
// keeps its month and day.
QDateEdit* campoData(QWidget* dono, const char* nome, const QString& formato)
{
    auto* d = Nomeado(new QDateEdit(dono), nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(formato);
    return d;
}

// Built once and shared. CriaGrupoArquivo falls back to position 12, which is MG in this order, so
// an entry inserted before it would change that default.
const QStringList& Estados()
{
    static const QStringList e{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                               "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return e;
}

QFont FonteFixa() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

// The lambdas connected here keep a reference to escritor with janela as their context, so the
// window must disconnect the edit before its writer is destroyed.
GrupoArquivo CriaGrupoArquivo(QWidget* janela, Sped::ComponenteSped& escritor, const QString& arquivo)
{
    GrupoArquivo g;
    g.grupo = new QGroupBox(QStringLiteral("Arquivo"), janela);
    g.linhas = new QFormLayout(g.grupo);
    g.arquivo = Nomeado(new QLineEdit(QDir(PastaPadrao()).filePath(arquivo), g.grupo), "edtFile");
    g.estado = Nomeado(new QComboBox(g.grupo), "cbEstado");
    g.estado->addItems(Estados());
    const QString uf = SpedConsultas::UfEmitente();
    g.estado->setCurrentIndex(Estados().contains(uf) ? int(Estados().indexOf(uf)) : 12);
    g.inicio = campoData(g.grupo, "DateTimePicker1");
    g.fim = campoData(g.grupo, "DateTimePicker2");
    g.buffer = Nomeado(new QLineEdit(QStringLiteral("1000"), g.grupo), "edBufLinhas");
    // The row order matters to callers: the SPED Fiscal window inserts its own fields by row
    // index.
    g.linhas->addRow(QStringLiteral("Nome do Arquivo"), g.arquivo);
    g.linhas->addRow(QStringLiteral("Estado"), g.estado);
    g.linhas->addRow(QStringLiteral("Dt.Inicial"), g.inicio);
    g.linhas->addRow(QStringLiteral("Dt.Final"), g.fim);
    g.linhas->addRow(QStringLiteral("Buffer Linhas"), g.buffer);

    const QDate hoje = DataServidor();
    g.inicio->setDate(hoje);
    g.fim->setDate(hoje);
    // textChanged does not fire for text given in the constructor, so the initial name is sent by
    // hand.
    escritor.SetArquivo(g.arquivo->text());
    // The lambda needs its own copy of the pointer, since g is a local that ends with this
    // function.
    QLineEdit* const edit = g.arquivo;
    QObject::connect(edit, &QLineEdit::textChanged, janela, [&escritor](const QString& t) { escritor.SetArquivo(t); });
    QObject::connect(edit, &QLineEdit::editingFinished, janela, [&escritor, edit] { escritor.SetArquivo(edit->text()); });
    return g;
}

// The buttons change before the filling starts, so a filling that throws leaves this button off
// and the next one on. A null proximo ends a sequence, and an empty preenche does nothing beyond
// the buttons.
void PreencheBloco(QPushButton* botao, QPushButton* proximo, const std::function<void()>& preenche)
{
    botao->setEnabled(false);
    if (proximo) proximo->setEnabled(true);
    if (!preenche) return;
    try {
        // Scoped to the try block, so it is already destroyed when the catch opens the error
        // dialog.
        Aguarde aguarde;
        preenche();
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromStdString(e.what()));
    }
}

// Takes the pointers by reference so that it sets the window's own members. Without wrapping, each
// line of the file stays on one row of the view.
void CriaVisoes(QWidget* janela, QPlainTextEdit*& erros, QPlainTextEdit*& arquivo)
{
    erros = Nomeado(new QPlainTextEdit(janela), "memoError");
    erros->setReadOnly(true);
    arquivo = Nomeado(new QPlainTextEdit(janela), "memoTXT");
    arquivo->setReadOnly(true);
    arquivo->setFont(FonteFixa());
    arquivo->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void ConfiguraEscritor(Sped::ComponenteSped& w, std::function<void(const QString&)> erro)
{
    w.SetPath(PastaPadrao());
    w.SetDelimitador(QStringLiteral("|"));
    w.SetTrimString(true);
    w.SetCurMascara(QStringLiteral("#0.00"));
    w.SetOnError(std::move(erro));
}

// The fields must be added before CreateDataSet. Their Tag runs from 1 to 6 in column order, and
// the dataset's own Tag ends up as the number of columns, 6.
DataSet* CriaListaErros(QObject* dono)
{
    auto* ds = new DataSet(dono);
    ds->setObjectName(QStringLiteral("cdsErros"));
    struct Col {
        const char* nome;
        TipoCampo tipo;
        int tamanho;
        const char* rotulo;
        int largura;
    };
    const Col cols[] = {{"NUMERO", TipoCampo::Texto, 10, "NUMERO", 10}, {"TIPO", TipoCampo::Texto, 8, "TIPO", 8},
                        {"MODELO", TipoCampo::Texto, 3, "MD", 3},        {"DATA", TipoCampo::Data, 0, "DT.EMISSÃO", 10},
                        {"ERRO", TipoCampo::Texto, 80, "ERRO", 80},      {"ID.MOVTO", TipoCampo::Inteiro, 0, "ID.MOVTO", 9}};
    int tag = 0;
    for (const Col& c : cols) {
        Campo& f = ds->adicionaCampo(QLatin1String(c.nome), c.tipo, c.tamanho);
        f.setDisplayLabel(QString::fromUtf8(c.rotulo));
        f.setDisplayWidth(c.largura);
        f.Tag = ++tag;
    }
    ds->Tag = tag;
    ds->CreateDataSet();
    return ds;
}

// An invalid date or a movement id of 0 leaves its column unset. The message is cut to 80
// characters, the size CriaListaErros gives ERRO, so the two numbers have to change together.
void PreencheListaErros(DataSet& ds, const std::vector<SpedFiscal::ErroValidacao>& erros)
{
    ds.EmptyDataSet();
    for (const auto& e : erros) {
        ds.Append();
        ds.FieldByName(QStringLiteral("NUMERO")).SetValue(e.numero);
        ds.FieldByName(QStringLiteral("TIPO")).SetValue(e.tipo);
        ds.FieldByName(QStringLiteral("MODELO")).SetValue(e.modelo);
        if (e.data.isValid()) ds.FieldByName(QStringLiteral("DATA")).SetValue(e.data);
        ds.FieldByName(QStringLiteral("ERRO")).SetValue(e.erro.left(80));
        if (e.idMovimento) ds.FieldByName(QStringLiteral("ID.MOVTO")).SetValue(e.idMovimento);
        ds.Post();
    }
    ds.First();
}

QString PastaPadrao()
{
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it cannot determine the documents folder; the home folder then
    // takes its place.
    return documentos.isEmpty() ? QDir::homePath() : documentos;
}

QString MensagemGerado(const QString& texto, const Sped::ComponenteSped& escritor)
{
    return texto + QStringLiteral(":\n") + QDir::toNativeSeparators(QFileInfo(escritor.NomeCompleto()).absoluteFilePath());
}

// Keeps the first maximo lines but reads to the end to count them all. With a limit of 5000, a
// file of 5001 lines gets the closing note and one of exactly 5000 does not. A file that cannot be
// opened gives an empty text.
QString PrimeirasLinhas(const QString& arquivo, int maximo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString texto;
    int n = 0;
    while (!f.atEnd()) {
        const QByteArray l = f.readLine();
        if (n < maximo) texto += QString::fromLatin1(l).remove(u'\r');
        ++n;
    }
    if (n > maximo) texto += QStringLiteral("... (arquivo com %1 linhas; mostradas as primeiras %2)\n").arg(n).arg(maximo);
    // Without this the view would end in an extra blank line.
    if (texto.endsWith(u'\n')) texto.chop(1);
    return texto;
}

} // namespace JanelaSped
