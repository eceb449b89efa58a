#pragma once
// A bar chart of labelled values: drawn on screen as a widget and, for printing, into an image
// that a report places on its page. Horizontal bars, one per value, each marked with its value.
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

namespace Relatorio {

class GraficoBarras : public QWidget {
    Q_OBJECT
public:
    struct Barra {
        QString rotulo;
        double valor = 0;
    };

    explicit GraficoBarras(QWidget* parent = nullptr);

    void define(const QString& titulo, std::vector<Barra> barras);
    const QString& titulo() const { return m_titulo; }
    const std::vector<Barra>& barras() const { return m_barras; }
    // The mask the values are written with (default "#,##0.00").
    QString mascara = QStringLiteral("#,##0.00");
    // Share of each bar's slot the bar fills.
    double larguraBarra = 0.35;

    void pinta(QPainter& p, const QRectF& area) const;
    // The chart drawn on a white image of that size in pixels.
    QImage imagem(const QSize& tamanho) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_titulo;
    std::vector<Barra> m_barras;
};

} // namespace Relatorio
