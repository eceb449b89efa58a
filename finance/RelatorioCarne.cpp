#include "finance/RelatorioCarne.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/Diagramacao.h"

#include <QPainter>
#include <QSqlQuery>

using namespace Relatorio;

namespace RelatorioCarne {

namespace {

QRectF px(double esquerda, double topo, double largura, double altura)
{
    return {esquerda * Pixel, topo * Pixel, largura * Pixel, altura * Pixel};
}

} // namespace

std::shared_ptr<TabelaMemoria> Parcelas(int idMovimento)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ID_CONTA"), QStringLiteral("NOME"), QStringLiteral("DOCORIGINAL"),
                                                         QStringLiteral("DUPLICATA"), QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR"),
                                                         QStringLiteral("DTEMISSAO")});
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, F.NOME, C.DOCORIGINAL, C.DUPLICATA, C.DTVENCIMENTO, C.VALOR, C.DTEMISSAO "
                                                "FROM CNT_CONTA C LEFT JOIN CLF_CLIFOR F ON F.ID_CLIFOR = C.ID_CLIFOR "
                                                "WHERE C.ID_MOVIMENTO = ? AND C.STATUS IS NULL ORDER BY C.DTVENCIMENTO, C.ID_CONTA"),
                                 {idMovimento});
    while (q.next())
        t->acrescenta({q.value(0), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                       q.value(4).toDate(), QVariant::fromValue(MoedaDe(q.value(5))), q.value(6).toDate()});
    return t;
}

QImage FiguraCarne()
{
    QImage img(699, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    QFont rotulo(QStringLiteral("Arial"));
    rotulo.setPixelSize(9);
    p.setFont(rotulo);
    // The stub (left) and the customer's part (right): same fields, same places, 352 pixels apart.
    for (const int x : {0, 352}) {
        const int w = 346;
        p.drawRect(x + 2, 2, w - 5, 195);
        p.fillRect(x + 3, 3, w - 6, 24, QColor(225, 225, 225));
        QFont titulo(QStringLiteral("Arial"));
        titulo.setPixelSize(13);
        titulo.setBold(true);
        p.setFont(titulo);
        p.drawText(QRect(x + 8, 3, w - 16, 24), Qt::AlignVCenter | Qt::AlignLeft,
                   x == 0 ? QStringLiteral("CARNÊ DE PAGAMENTO - CANHOTO") : QStringLiteral("CARNÊ DE PAGAMENTO - CLIENTE"));
        p.setFont(rotulo);
        p.drawLine(x + 2, 52, x + w - 4, 52);
        p.drawText(x + 12, 64, QStringLiteral("Cliente"));
        p.drawLine(x + 2, 98, x + w - 4, 98);
        const struct {
            int dx;
            const char* texto;
        } campos[] = {{27, "Documento"}, {98, "Vencimento"}, {188, "Valor"}, {264, "Parcela"}};
        for (const auto& c : campos) {
            p.drawText(x + c.dx, 110, QString::fromUtf8(c.texto));
            if (c.dx > 27) p.drawLine(x + c.dx - 6, 98, x + c.dx - 6, 142);
        }
        p.drawLine(x + 2, 142, x + w - 4, 142);
        p.drawText(x + 29, 156, QStringLiteral("Emissão"));
        p.drawText(x + 188, 156, QStringLiteral("Autenticação"));
        p.drawLine(x + 182, 142, x + 182, 197);
    }
    return img;
}

Definicao definicao(std::shared_ptr<const FonteDados> parcelas)
{
    Definicao d;
    d.titulo = QStringLiteral("Carnê");
    d.dados = std::move(parcelas);
    d.papel = Papel::a4Retrato();
    Banda& b = d.detalhe;
    b.altura = 208 * Pixel;
    b.imagem(px(6, 0, 699, 200), FiguraCarne());
    const auto poe = [&b](const char* campo, const QString& mascara, double esquerda, double topo) {
        b.campo(px(esquerda, topo, 150, 18), QString::fromLatin1(campo), mascara).familia(QStringLiteral("Calibri")).tamanho(13 * 0.75);
    };
    const struct {
        const char* campo;
        const char* mascara;
        double x1, y1, x2, y2;
    } valores[] = {
        {"NOME", "", 24, 78, 376, 78},          {"DOCORIGINAL", "", 39, 122, 391, 122},
        {"DTVENCIMENTO", "dd/mm/yyyy", 110, 122, 460, 122}, {"VALOR", "R$ #,##0.00", 200, 122, 551, 122},
        {"DUPLICATA", "", 276, 122, 629, 122},  {"DTEMISSAO", "dd/mm/yyyy", 41, 168, 393, 167},
    };
    for (const auto& v : valores) {
        poe(v.campo, QString::fromLatin1(v.mascara), v.x1, v.y1);
        poe(v.campo, QString::fromLatin1(v.mascara), v.x2, v.y2);
    }
    // Where the slips are cut apart.
    b.texto(px(0, 191, 718, 14), QString(320, QLatin1Char('-'))).tamanho(7).comCor(QColor(120, 120, 120));
    return d;
}

} // namespace RelatorioCarne
