#pragma once
// TLeitor: the text scanner that reads every XML the engine receives or loads. It is not a parser:
// groups are cut out by searching for their opening and closing tags, level by level, and a field is
// read from the current group by searching for its tag (letter case does not count) and converted
// by a format kind. A missing tag reads as an empty value; only an unknown kind raises.

#include "fiscal/nfe/document/Gerador.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace nfe {

class TLeitor {
public:
    TLeitor();

    QString Arquivo;
    QString Grupo;
    // While set, the groups ExtrairGrupo cuts are views into the text they were cut from instead
    // of copies (the reader keeps that text alive). Only for a caller that keeps no group text
    // past its reading: a large document is then never copied group by group.
    bool GruposSemCopia = false;

    bool LerArquivo(const QString& caminho);
    // The k-th (from 1) group of level n (1 to 10) cut from level n-1; "" when absent.
    QString ExtrairGrupo(int nivel, const QString& abertura, const QString& fechamento = QString(), int ocorrencia = 1);
    // Takes `texto` as the group of level n, as ExtrairGrupo would when the caller has already cut it.
    void DefinirGrupo(int nivel, const QString& texto);
    // Text (QString), integer (int), number (double) or date-time (double, days from 30/12/1899).
    QVariant LerCampo(TFormatoCampo formato, QAnyStringView tag, QAnyStringView parada = {});
    QString LerCNPJouCPF(const QString& parada = QString());
    QString LerAtributo(const QString& atributo, const QString& tag = QString());
    int PosicaoUltima(const QString& padrao, const QString& texto) const;
    const QString& Nivel(int n) const { return m_niveis.at(n); }

    // Convenience over LerCampo.
    QString Texto(QAnyStringView tag, QAnyStringView parada = {}) { return LerCampo(TFormatoCampo::fcTexto, tag, parada).toString(); }
    int Inteiro(QAnyStringView tag) { return LerCampo(TFormatoCampo::fcInteiro, tag).toInt(); }
    double Numero(QAnyStringView tag) { return LerCampo(TFormatoCampo::fcDecimal2, tag).toDouble(); }
    double DataHora(QAnyStringView tag) { return LerCampo(TFormatoCampo::fcDataHora, tag).toDouble(); }

private:
    // Element names of one text with the first position of their tags: a flat table reused from
    // text to text, so indexing a small group costs no allocation.
    class IndiceNomes {
    public:
        struct Posicoes {
            qsizetype abre = -1;             // "<NAME>"
            qsizetype fecha = -1;            // "</NAME>"
            qsizetype abreEspaco = -1;       // "<NAME "
            qsizetype abreDoisPontos = -1;   // "<NAME:"
            qsizetype fechaDoisPontos = -1;  // "</NAME:"
        };
        explicit IndiceNomes(bool semCaixa) : m_semCaixa(semCaixa) {}
        void limpa();
        // The positions of `nome` (an entry made for it when `cria`), or null; SemCaixa as the
        // index was made (a-z case not counting). Inlined where names are indexed and looked up.
        template <bool SemCaixa>
        Q_ALWAYS_INLINE Posicoes* acha(QStringView nome, bool cria);

    private:
        struct Entrada {
            QStringView nome;
            Posicoes p;
            quint32 geracao = 0;
        };
        void cresce();
        std::vector<Entrada> m_t = std::vector<Entrada>(256);
        quint32 m_geracao = 1;
        qsizetype m_usados = 0;
        bool m_semCaixa;
    };
    void indexaGrupo();
    void poeNivel(int nivel, qsizetype inicio, qsizetype tamanho);
    // The text that keeps the data of `texto` alive: itself, or the text of a level it is a view into.
    const QString& donoDe(const QString& texto) const;
    IndiceNomes::Posicoes procuraNoGrupo(QStringView tag) const;
    // The element names of a text with the first position of each form of their tags, per level
    // (letter case counts).
    struct NomesDoTexto {
        QString texto;
        QString dono;   // keeps the data of `texto` (and of the names indexed) alive
        IndiceNomes nomes{false};
        void indexa(const QString& t);
    };
    NomesDoTexto m_nomes[10];
    QStringList m_niveis;
    QString m_donos[11];   // per level, the text whose data holds that level's text
    QString m_grupoLido, m_grupoProcurado;
    QString m_donoLido, m_donoProcurado;
    IndiceNomes m_indice{true};
};

// Removes every occurrence of `trecho` from `texto` in one pass (texts of whole documents).
void RemoveTodos(QString& texto, QStringView trecho);

// Position (from 0) of the first byte that does not begin a valid UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF are invalid), or -1 when the whole text is valid.
qsizetype PosicaoUtf8Invalida(QByteArrayView bytes);
// The text of an XML file's bytes, which the layouts require in UTF-8 (a byte-order mark is dropped).
// Invalid UTF-8 raises EFisDFeException naming the file and the byte's position, line and column:
// nothing is read with replacement characters in its names or values.
QString TextoXmlUtf8(const QByteArray& bytes, const QString& origem);

// Position (from 1) of the attribute name in `texto`, searched from `inicio` (see LerAtributo).
int PosicaoAtributo(const QString& atributo, const QString& texto, int inicio);

} // namespace nfe
