#pragma once
// What both SPED writer components share: the file settings copied into every block, the start of a
// generation with its checks, the chain that writes the blocks once each in the layout's order, the
// 9900/9990/9999 totals of block 9, and the output file. The file is written under a temporary name
// and renamed over the target in one step only when block 9 is complete: on any error, and when a
// generation is cancelled, the file already at the target (the previous month's) is left untouched.

#include "fiscal/files/sped/SpedBloco.h"

#include <memory>
#include <vector>

class ArquivoAtomico;

namespace Sped {

class ComponenteSped {
public:
    ComponenteSped();
    virtual ~ComponenteSped();
    ComponenteSped(const ComponenteSped&) = delete;
    ComponenteSped& operator=(const ComponenteSped&) = delete;

    const QString& Path() const { return m_path; }
    void SetPath(const QString& valor);                 // empty raises "Campo não pode ser vazio!"
    const QString& Arquivo() const { return m_arquivo; }
    void SetArquivo(const QString& valor);              // a folder part goes to Path
    int LinhasBuffer() const { return m_txt.LinhasBuffer(); }
    void SetLinhasBuffer(int valor) { m_txt.SetLinhasBuffer(valor); }
    const QString& Delimitador() const { return m_delimitador; }
    void SetDelimitador(const QString& valor);
    bool ReplaceDelimitador() const { return m_replace; }
    void SetReplaceDelimitador(bool valor);
    bool TrimString() const { return m_trim; }
    void SetTrimString(bool valor);
    const QString& CurMascara() const { return m_mascara; }
    void SetCurMascara(const QString& valor);
    const TErrorEvent& OnError() const { return m_onError; }
    void SetOnError(TErrorEvent valor);

    QDate DT_INI() const { return m_dtIni; }
    QDate DT_FIN() const { return m_dtFin; }
    QDate GetDT_FIN() const { return m_dtFin; }
    void SetDT_INI(const QDate& d);
    void SetDT_FIN(const QDate& d);

    bool GeracaoIniciada() const { return m_iniciada; }
    void IniciaGeracao();
    void GeraArquivoTXT();
    void CancelaGeracao();
    void LimpaBlocos();

    // The messages of the content checks of the last generation (also given to OnError as they come):
    // any of them stops the file, which is then not written.
    const QStringList& MensagensDaGeracao() const { return m_relatados; }

    // Full name of the output file (Path + Arquivo).
    QString NomeCompleto() const { return m_path + m_arquivo; }

protected:
    struct Elo {
        BlocoSped* bloco = nullptr;
        int anterior = -1;                       // block written first (index in the chain), -1 none
        std::function<bool()> condicao;          // the block is written only when it holds
        bool marcaSemCondicao = true;            // without the condition: still marked written
        bool fatiavel = false;                   // may be written in slices (not closing)
        QString obrigatorio = {};                // a register the block must hold (E100 of block E)
    };

    // Chain of the blocks in file order (block 9 excluded); set by the derived component.
    std::vector<Elo> m_elos;
    // The period changed: the derived component copies it into its record 0000.
    virtual void periodoAlterado() {}
    // Extra initial checks (reported through OnError).
    virtual void checagensIniciais() {}
    // After the blocks are emptied (opening records back to their initial state).
    virtual void aposLimpar() {}
    // Writes every block for GeraArquivoTXT (default: block 9, which writes the chain).
    virtual void gravaTudo() { GravaBloco_9(); }
    // Writes one block of the chain once (its predecessors first); `fecha` false leaves a block that
    // may be written in slices open for the next slice.
    void gravaElo(int indice, bool fecha = true);
    // Block 9 with the 9900 list, 9990 and 9999; the file is then complete and renamed into place.
    void GravaBloco_9();
    void reporta(const QString& msg) { m_txt.ReportaErro(msg); }

    TFisTXTClass m_txt;            // full output name, buffer size, initial-check messages
    TFisSPED m_bloco9;

private:
    void preparaBloco(TFisSPED& b);
    void aplicaConfiguracao(TFisSPED& b);
    template <typename F> void protegido(F&& f);
    void terminaGeracao();
    void relata(const QString& msg);

    QString m_path, m_arquivo, m_delimitador = QStringLiteral("|"), m_mascara = QStringLiteral("#0.00");
    bool m_replace = false, m_trim = true;
    TErrorEvent m_onError;
    QDate m_dtIni, m_dtFin;
    bool m_iniciada = false;
    std::vector<std::pair<QString, int>> m_9900;
    QStringList m_relatados;
    std::unique_ptr<ArquivoAtomico> m_saida;
};

} // namespace Sped
