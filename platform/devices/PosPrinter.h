#pragma once
// A thermal receipt printer driven by a small tag language, translated into ESC/POS commands:
// callers append lines with tags ("</ce>", "<n>texto</n>", "<qrcode>...</qrcode>" ...) to the
// buffer and print it; the bytes go to a port or file (Portas::envia).
//
// Tags: </zera> reset, </ce> </ae> </ad> alignment, </fn> normal font, <c> </c> condensed,
// <n> </n> bold, <e> </e> expanded, </logo> stored logo, </linha_simples> a rule across the
// current width, </linha_dupla> a double rule, </lf> a line feed, </corte> cut, </corte_total>
// full cut, </pular_linhas> feed (closing tags in any letter case: "</N>" is "</n>"), <qrcode_tipo> <qrcode_error> <qrcode_largura>
// QR settings, <qrcode>...</qrcode> a QR code, <mp> </mp> page mode with regions built by
// Regiao() and ending with </mp_configurar>.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TFisPosPrinter {
public:
    QString Porta;                      // LPT1, COM1, a file ... (see Portas.h)
    int ColunasFonteNormal = 48;
    int ColunasFonteCondensada = 64;
    int ColunasFonteExpandida = 24;
    int EspacoEntreLinhas = 0;          // dots; 0 = the printer's default (60 in height estimates)
    int LarguraModulo = 4;              // QR module width
    bool CortaPapel = true;
    int LinhasPular = 5;
    QStringList TagsNaoSuportadas;      // tags this model cannot do ("<mp>" ...)
    QStringList Buffer;

    bool Ativo() const { return m_ativo; }
    void Ativar() { m_ativo = true; }
    void Desativar() { m_ativo = false; }
    // Condensed columns over normal ones, as the printer's fonts give them.
    double RazaoCondensada() const { return ColunasFonteCondensada > 0 ? double(ColunasFonteNormal) / ColunasFonteCondensada : 1; }
    int ColunasAtuais() const { return ColunasFonteCondensada; }

    // Page-mode region: left, top, width, height in dots, with the line spacing.
    QString Regiao(int esquerda, int topo, int largura, int altura) const;
    int AlturaLinhas(int linhas) const { return linhas * ((EspacoEntreLinhas > 0 ? EspacoEntreLinhas : 60) + 2); }
    int AlturaQRCode(int tamanhoTexto) const;

    // The buffer as ESC/POS bytes (text in the printer's code page 850), `copias` times.
    QByteArray Traduz(const QString& textoExtra = QString(), int copias = 1) const;
    // Sends the translated buffer to the port and empties the buffer (also on failure). Throws
    // std::runtime_error "Impressora não está ativa" when not activated.
    void Imprimir(const QString& textoExtra = QString(), int copias = 1);

private:
    bool m_ativo = false;
};
