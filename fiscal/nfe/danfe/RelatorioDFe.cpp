/*
 * Provides the steps the layouts share around a report: margins, PDF path, logo, fitted text,
 * stacked blocks and output. In Pilha the band's height is both the total so far and the position
 * of the next block, so each drawing method places its block there and then raises it. The
 * finished definitions go to Emitir, which lays them out once and sends the pages to a PDF, the
 * preview or a printer.
 */
#include "fiscal/nfe/danfe/RelatorioDFe.h"

#include "fiscal/nfe/danfe/Formatacao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Medida.h"
#include "platform/report/Pintura.h"
#include "platform/report/Saida.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace nfe::danfe {

Relatorio::Fonte fonte(const QString& familia, double pontos, bool negrito)
{
    Relatorio::Fonte f;
    f.familia = familia;
    f.pontos = pontos;
    f.negrito = negrito;
    return f;
}

void TDFeRelatorio::AjustarMargens(Relatorio::Papel& papel, const TFisDFeReport& c)
{
    papel.margemTopo = c.MargemSuperior;
    papel.margemBase = c.MargemInferior;
    papel.margemEsquerda = c.MargemEsquerda;
    papel.margemDireita = c.MargemDireita;
}

QString TDFeRelatorio::AjustarFiltroPDF(const TFisDFeReport&, const QString& arquivo)
{
    QString nome = arquivo.trimmed();
    if (nome.isEmpty()) throw std::runtime_error("Erro ao gerar PDF. Arquivo não informado");
    // Either kind of slash counts as naming a folder; only a bare file name is put in the
    // program's folder.
    if (!nome.contains(QLatin1Char('\\')) && !nome.contains(QLatin1Char('/')))
        nome = TFisDFeReport::PastaPrograma() + QLatin1Char('/') + nome;
    const QString local = TFisDFeReport::CaminhoLocal(nome);
    const QString pasta = QFileInfo(local).absolutePath();
    // mkpath also succeeds when the folder already exists, so this throws only if it cannot be
    // made.
    if (!QDir().mkpath(pasta))
        throw std::runtime_error(QStringLiteral("Erro ao gerar PDF. Diretório: %1 não pode ser criado").arg(pasta).toStdString());
    return local;
}

bool TDFeRelatorio::CarregarLogo(QImage& imagem, const QString& logo)
{
    imagem = QImage();
    if (logo.isEmpty()) return false;
    const QString local = TFisDFeReport::CaminhoLocal(logo);
    // Text of 1024 characters or more is taken as picture bytes without looking for a file. A file
    // that exists but does not load returns false; its name is not then tried as bytes.
    if (logo.size() < 1024 && QFileInfo::exists(local)) return imagem.load(local);
    // Each character becomes one byte again, so the picture must be held one byte per character,
    // with codes up to 255.
    imagem.loadFromData(logo.toLatin1());
    return !imagem.isNull();
}

double TDFeRelatorio::ReduzirFonte(const Relatorio::Fonte& f, const QString& texto, double larguraMm, double minimo)
{
    // The lower limit is never under 1 point, even if the caller passes zero.
    return Relatorio::Medida::pontosQueCabem(f, texto, larguraMm, qMax(1.0, minimo));
}

// Finds the width by trial, since characters differ in width in most fonts. Espalhar cuts to the
// count tried, so a text too long for the width loses its end.
QString TDFeRelatorio::AjustarTextoPorLargura(const QString& texto, double larguraMm, const Relatorio::Fonte& f)
{
    // the smallest count of characters whose drawing reaches the width, one narrower
    int n = 1;
    while (n < 400 && Relatorio::Medida::largura(f, Espalhar(texto, n)) < larguraMm) ++n;
    // The loop stops at the first count that reaches the width, so one less is the last that
    // fitted. At least one character is kept, and the limit of 400 means at most 399.
    return Espalhar(texto, qMax(1, n - 1));
}

void Pilha::texto(const QString& t, const Relatorio::Fonte& f, Relatorio::Alinhamento a, const QColor& cor)
{
    if (t.trimmed().isEmpty()) return;
    // Rounded up to a tenth of a millimetre so the box is not lower than the measured text: 4.23
    // becomes 4.3.
    const double h = std::ceil(qMax(Relatorio::Medida::alturaQuebrada(f, t, m_largura), Relatorio::Medida::alturaLinha(f)) * 10) / 10;
    m_banda.texto({0, m_banda.altura, m_largura, h}, t).quebra().alinha(a).comCor(cor).fonte = f;
    m_banda.altura += h;
}

void Pilha::par(const QString& esquerda, const QString& direita, const Relatorio::Fonte& f)
{
    const double h = std::ceil(Relatorio::Medida::alturaLinha(f) * 10) / 10;
    // Both boxes take 70% of the width and share the middle, so one side may be long while the
    // other is short.
    m_banda.texto({0, m_banda.altura, m_largura * 0.7, h}, esquerda).fonte = f;
    m_banda.texto({m_largura * 0.3, m_banda.altura, m_largura * 0.7, h}, direita).alinha(Relatorio::Alinhamento::Direita).fonte = f;
    m_banda.altura += h;
}

void Pilha::regua(double espessura)
{
    m_banda.linha({0, m_banda.altura + 0.5}, {m_largura, m_banda.altura + 0.5}, espessura);
    m_banda.altura += 1;
}

void Pilha::imagem(const QImage& img, double larguraMm, double alturaMm, Relatorio::Alinhamento a)
{
    if (img.isNull()) return;
    // Fits the picture inside the box in proportion: 200 x 100 pixels in 40 x 40 mm become 40 x
    // 20, and the stack grows by 20 only.
    const QSizeF s = QSizeF(img.size()).scaled(QSizeF(larguraMm, alturaMm), Qt::KeepAspectRatio);
    double x = 0;
    if (a == Relatorio::Alinhamento::Centro) x = (m_largura - s.width()) / 2;
    else if (a == Relatorio::Alinhamento::Direita) x = m_largura - s.width();
    m_banda.imagem({x, m_banda.altura, s.width(), s.height()}, img);
    m_banda.altura += s.height();
}

void Pilha::qrcode(const QString& dados, double ladoMm)
{
    if (dados.isEmpty()) return;
    // Leaves 1 mm above and below, so a 30 mm code takes 32 mm of the stack.
    m_banda.codigoBarras({(m_largura - ladoMm) / 2, m_banda.altura + 1, ladoMm, ladoMm}, Relatorio::TipoBarras::QrCode, dados);
    m_banda.altura += ladoMm + 2;
}

Relatorio::Documento Emitir(const std::vector<Relatorio::Definicao>& relatorios, const TFisDFeReport& c,
                            const QString& arquivoPDF, const QString& legenda)
{
    Relatorio::Documento doc = Relatorio::diagrama(relatorios);
    // A file name takes precedence over MostraPreview, so asking for a PDF opens no preview.
    if (!arquivoPDF.isEmpty()) {
        Relatorio::gravaPdf(doc, arquivoPDF);
        return doc;
    }
    if (c.MostraPreview) {
        Relatorio::Saida::previa(doc, legenda);
        return doc;
    }
    // A failed print is raised as an exception, worded by whether a printer was named.
    if (!Relatorio::Saida::imprimeEm(doc, c.Impressora, c.NumCopias()))
        throw std::runtime_error(c.Impressora.isEmpty()
                                     ? std::string("Não foi possível imprimir: nenhuma impressora disponível.")
                                     : QStringLiteral("Não foi possível imprimir na impressora \"%1\".").arg(c.Impressora).toStdString());
    return doc;
}

} // namespace nfe::danfe
