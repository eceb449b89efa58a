/*
 * Asks for the kind of output and the page range, then writes a dataset as a paged text report.
 * btnImprimirClick turns the tagged fields into columns, fills the options and sends the text
 * either to the printer port or to a file. The file route then reads the result back and opens it
 * in TformRelVideo, so the page length used in writing has to match the layout of the mode that
 * will show it. Cancelling or failing leaves this window open for another try, and success closes
 * it.
 */
#include "framework/formgeImpressao.h"

#include "framework/FonteDataSet.h"
#include "framework/dmSYS.h"
#include "framework/formRelVideo.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

std::function<QString()> TformgeImpressao::NomeEmpresa;
std::function<QString()> TformgeImpressao::EnderecoEmpresa;
std::function<QString()> TformgeImpressao::CidadeEmpresa;
std::function<QString()> TformgeImpressao::TelefoneEmpresa;

namespace {

// Lines a page of the text preview holds in a mode (the text file is paged to match it).
int linhasPorPaginaDoModo(const QString& modo)
{
    // Dereferenced without a test below, which holds because the modes passed here are "V", "I80",
    // "IM2" and "IMnota", and formatoDoModo gives nullopt only for "P". "V" takes the same layout
    // as "I80", the one its print button uses.
    const auto f = TformRelVideo::formatoDoModo(modo);
    const QSizeF s = f->papel.tamanhoMm();
    // Truncation drops a partial line. The tiny addition guards against rounding: a quotient
    // stored as 65.9999999999 counts as 66 lines and not 65.
    return int((s.height() - f->papel.margemTopo - f->papel.margemBase) / f->alturaLinha + 1e-9);
}

} // namespace

TformgeImpressao::TformgeImpressao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formgeImpressao"));
    setWindowTitle(QStringLiteral("Relatório"));
    auto* tipo = new QGroupBox(QStringLiteral("Tipo de impressão"), this);
    rbMatricial = new QRadioButton(QStringLiteral("Matricial"), tipo);
    rbVideo = new QRadioButton(QStringLiteral("Vídeo"), tipo);
    rbJatoTinta = new QRadioButton(QStringLiteral("Jato Tinta"), tipo);
    rbVideo->setChecked(true);
    auto* lt = new QVBoxLayout(tipo);
    lt->addWidget(rbMatricial);
    lt->addWidget(rbVideo);
    lt->addWidget(rbJatoTinta);

    edtPagInicial = new QSpinBox(this);
    edtPagInicial->setRange(1, 99999);
    edtPagInicial->setValue(1);
    edtPagFinal = new QSpinBox(this);
    edtPagFinal->setRange(1, 99999);
    edtPagFinal->setValue(99999);
    auto* paginas = new QFormLayout;
    paginas->addRow(QStringLiteral("Pág.Inicial"), edtPagInicial);
    paginas->addRow(QStringLiteral("Pág.Final"), edtPagFinal);

    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tipo);
    layout->addLayout(paginas);
    layout->addLayout(botoes);
    connect(btnImprimir, &QPushButton::clicked, this, &TformgeImpressao::btnImprimirClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// Uses the field's Tag both to choose and to order the columns. With dados.Tag 3 and fields tagged
// 2, 0, 1 and 5, the third field comes first and the first one second; 0 and 5 are out of range
// and left out.
std::vector<ColunaImpressao> TformgeImpressao::colunasDe(const DataSet& dados)
{
    std::vector<std::pair<int, const Campo*>> marcados;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        const Campo& c = dados.Fields(i);
        if (c.Tag >= 1 && c.Tag <= dados.Tag) marcados.emplace_back(c.Tag, &c);
    }
    // A stable sort keeps fields with equal tags in dataset order.
    std::stable_sort(marcados.begin(), marcados.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ColunaImpressao> colunas;
    for (const auto& [tag, c] : marcados) {
        ColunaImpressao col;
        col.campo = c->FieldName();
        col.rotulo = c->DisplayLabel();
        // At least 1, so that a field with no display width still takes a place in the line.
        col.largura = qMax(1, c->DisplayWidth());
        col.numerica = c->DataType() == TipoCampo::Inteiro || c->DataType() == TipoCampo::Moeda ||
                       c->DataType() == TipoCampo::Decimal;
        // Two field properties carry print settings here: Origin gives the column's mask and
        // ReadOnly its sum flag. Changing either on a field changes the report.
        col.mascara = c->Origin();
        col.soma = c->ReadOnly();
        colunas.push_back(col);
    }
    return colunas;
}

// Picks a denser layout as lines get wider: 80 characters give "I80", 81 to 160 give "IM2", and
// 161 or more give "IMnota".
QString TformgeImpressao::modoJatoTinta(int largura)
{
    if (largura <= 80) return QStringLiteral("I80");
    if (largura <= 160) return QStringLiteral("IM2");
    return QStringLiteral("IMnota");
}

void TformgeImpressao::btnImprimirClick()
{
    if (!Dados) return;
    if (edtPagFinal->value() < edtPagInicial->value()) {
        Dialogos::MostraAviso(QStringLiteral("A página final não pode ser menor que a página inicial."));
        edtPagFinal->setFocus();
        return;
    }
    const std::vector<ColunaImpressao> colunas = colunasDe(*Dados);
    const int w = geImpressao::largura(colunas);
    const bool matricial = rbMatricial->isChecked();
    OpcoesImpressao o;
    o.titulo = Titulo;
    o.campoQuebra = CampoQuebra;
    o.limite = Limite;
    // The provider may be unset, and the company name is then empty.
    o.empresa = NomeEmpresa ? NomeEmpresa() : QString();
    o.paginaInicial = edtPagInicial->value();
    o.paginaFinal = edtPagFinal->value();
    o.matricial = matricial;
    o.ignoraLinha = geImpressao::filtroDoTitulo(Titulo, geImpressao::somenteSugestaoDeCompra());
    o.somentePeriodo = SomentePeriodo;
    if (Titulo.contains(QLatin1String("FLUXO DE CAIXA")) && geImpressao::SaldosFluxoCaixa) o.saldosFluxo = geImpressao::SaldosFluxoCaixa();
    const FonteDataSet fonte(*Dados);
    // Stays empty on the printer route, which is how the code after the try knows there is no
    // preview to open.
    QString modo;
    try {
        o.emissao = DataServidor();
        if (matricial) {
            // The width limit applies to the printer port alone; the other routes choose a layout
            // that suits the width.
            if (w > geImpressao::kLarguraMaximaMatricial) {
                Dialogos::MostraAviso(geImpressao::kMensagemLarguraMatricial);
                return;
            }
            if (!Dialogos::Confirma(QStringLiteral("Impressora está pronta?"))) return;
            DocumentoTexto porta(QStringLiteral("lpt1"));
            geImpressao::escreve(porta, colunas, fonte, o);
            porta.fecha();
        } else {
            modo = rbVideo->isChecked() ? QStringLiteral("V") : modoJatoTinta(w);
            // Set before writing, since it governs where the text breaks into pages.
            o.linhasPorPagina = linhasPorPaginaDoModo(modo);
            DocumentoTexto arquivo(QStringLiteral("C:\\REL.TXT"));
            geImpressao::escreve(arquivo, colunas, fonte, o);
            // Closed before the preview window reads the same file back.
            arquivo.fecha();
        }
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    if (!modo.isEmpty()) {
        TformRelVideo video(this);
        video.Modo = modo;
        // Needed by the ink-jet modes, which lay out Linhas. Mode "V" reads the file again by
        // itself.
        video.Linhas = TformRelVideo::lerArquivoRelatorio();
        Dialogos::Modal(video);
    }
    accept();
}

void AbreImpressao(const QString& titulo, const QString& campoQuebra, DataSet& dados, int limite, bool somentePeriodo)
{
    TformgeImpressao form;
    form.Titulo = titulo;
    form.CampoQuebra = campoQuebra;
    // The form borrows the dataset and does not own it; the form is gone when this function
    // returns.
    form.Dados = &dados;
    form.Limite = limite;
    form.SomentePeriodo = somentePeriodo;
    Dialogos::Modal(form);
}
