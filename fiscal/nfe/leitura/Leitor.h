#pragma once
// TLeitor: the text scanner that reads every XML the engine receives or loads. It is not a parser:
// groups are cut out by searching for their opening and closing tags, level by level, and a field is
// read from the current group by searching for its tag (letter case does not count) and converted
// by a format kind. A missing tag reads as an empty value; only an unknown kind raises.

#include "fiscal/nfe/document/Gerador.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace nfe {

class TLeitor {
public:
    TLeitor();

    QString Arquivo;
    QString Grupo;

    bool LerArquivo(const QString& caminho);
    // The k-th (from 1) group of level n (1 to 10) cut from level n-1; "" when absent.
    QString ExtrairGrupo(int nivel, const QString& abertura, const QString& fechamento = QString(), int ocorrencia = 1);
    // Text (QString), integer (int), number (double) or date-time (double, days from 30/12/1899).
    QVariant LerCampo(TFormatoCampo formato, const QString& tag, const QString& parada = QString());
    QString LerCNPJouCPF(const QString& parada = QString());
    QString LerAtributo(const QString& atributo, const QString& tag = QString());
    int PosicaoUltima(const QString& padrao, const QString& texto) const;
    const QString& Nivel(int n) const { return m_niveis.at(n); }

    // Convenience over LerCampo.
    QString Texto(const QString& tag, const QString& parada = QString()) { return LerCampo(TFormatoCampo::fcTexto, tag, parada).toString(); }
    int Inteiro(const QString& tag) { return LerCampo(TFormatoCampo::fcInteiro, tag).toInt(); }
    double Numero(const QString& tag) { return LerCampo(TFormatoCampo::fcDecimal2, tag).toDouble(); }
    double DataHora(const QString& tag) { return LerCampo(TFormatoCampo::fcDataHora, tag).toDouble(); }

private:
    QStringList m_niveis;
};

// Position (from 1) of the attribute name in `texto`, searched from `inicio` (see LerAtributo).
int PosicaoAtributo(const QString& atributo, const QString& texto, int inicio);

} // namespace nfe
