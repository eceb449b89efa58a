#pragma once
// One block of a SPED file: the record tree under the opening record X001, the writing of its lines
// depth first in the layout's order, the line count of X990 and one counter per register for 9900.
// Every line added to the block is counted by its register code, so the counts always equal the
// lines actually in the file (also lines a hook adds or removes).

#include "fiscal/files/sped/FisTXTClass.h"
#include "fiscal/files/sped/SpedRegistro.h"

#include <algorithm>
#include <map>
#include <utility>

namespace Sped {

// A write hook: receives the line (empty for the before/after hooks) and may change it.
using TWriteRegistroEvent = std::function<void(QString& ALinha)>;
using TCheckRegistroEvent = std::function<void(Registro& ARegistro, bool& AAbortar)>;

struct Ganchos {
    const TWriteRegistroEvent* antes = nullptr;
    const TWriteRegistroEvent* escrita = nullptr;
    const TWriteRegistroEvent* depois = nullptr;
};

class BlocoSped : public TFisSPED {
public:
    // `abertura` and `fechamento` are the codes of X001 and X990 in the layout.
    BlocoSped(const LayoutBloco& layout, const QString& abertura, const QString& fechamento);
    ~BlocoSped() override;

    void CriaRegistros() override;
    void LiberaRegistros() override;

    const LayoutBloco& layout() const { return *m_layout; }
    Registro& Abertura() { return *m_abertura; }
    int IND_MOV() const { return int(m_abertura->inteiro("IND_MOV")); }
    void SetIND_MOV(int v) { (*m_abertura)["IND_MOV"] = v; }

    // New record at the end of its list, under the latest record of its parent register.
    // Without a parent raises "O registro X deve ser filho do registro Y, e não existe nenhum Y pai!".
    Registro& NovoRegistro(const QString& codigo);
    // The latest record of a register (its parents the latest too), or null.
    Registro* Ultimo(const QString& codigo);

    // Lines of the block written so far in this generation (X990's value).
    int QtdLinhas() const { return m_qtdLinhas; }
    void ZeraQtdLinhas()
    {
        m_qtdLinhas = 0;
        m_aberturaEscrita = false;
        std::fill(m_escritos.begin(), m_escritos.end(), 0);
    }
    int Contador(const QString& codigo) const;
    // (code, count) in the layout's order: the opening register, every register above 0, the closing one.
    std::vector<std::pair<QString, int>> Entradas9900() const;

    // Opening line (once per generation) and, with IND_MOV 0, the tree; top-level lists that are
    // emptied after writing give room to the next slice.
    virtual void EscreveAbertura();
    // Whether the opening record holds any record below it.
    bool TemRegistros() const;
    // Whether the caller put records into the block (the records created with their parent excluded).
    bool TemRegistrosInformados() const;
    bool AberturaEscrita() const { return m_aberturaEscrita; }
    virtual void EscreveFechamento();

    // What the conditions are checked against; the writer component provides it from record 0000.
    std::function<Contexto()> fonteContexto;
    std::function<Ganchos(const QString& codigo)> fonteGanchos;
    // Checks each top-level record before it is written (the C100 check hook); true skips it.
    std::function<bool(Registro&, bool& abortar)> pulaRegistro;
    // Whether block 0 declares an item (0200), for the item checks of other blocks.
    std::function<bool(const QString& codItem)> existeItem;
    // Whether block 0 declares a code another block refers to: 'I' an item (0200), 'P' a participant
    // (0150). Without it references are not checked.
    std::function<bool(char tipo, const QString& codigo)> existeReferencia;

    const Contexto& contexto() const { return m_ctx; }
    void reporta(const QString& msg) { ReportaErro(msg); }
    [[noreturn]] void lanca(const QString& msg) { throw EFisSPEDFiscalException(msg); }

    // Line of one record by its layout (used also by the hand-built lines).
    QString montaLinhaPadrao(const Registro& r) const;
    void montaLinhaPadrao(const Registro& r, QString& linha) const;
    void anexaItem(QString& linha, const ItemLayout& it, const Registro& r, int situacao) const;
    void anexaItem(LinhaSped& linha, const ItemLayout& it, const Registro& r, int situacao) const;
    // The checks of a text or integer value given as text against the guide's table (digits, exact
    // size, codes of a table, references to block 0): raises as `recusa`.
    void confereTexto(const Registro& r, const ItemLayout& it, const QString& valor) const;
    // A number (as written) wider than the guide's size of its field: raises as `recusa`.
    void confereLargura(const Registro& r, const ItemLayout& it, const QString& numero) const;
    // The codes of an enumeration, for the messages.
    static QString listaCodigos(const ItemLayout& it);
    // Appends a field never set (false when its format needs the general way).
    bool anexaVazio(LinhaSped& linha, const ItemLayout& it) const;
    // The document (or item, participant) a record belongs to, for the messages of refused values.
    static QString documentoDe(const Registro& r);
    // Refuses a value of a record: raises EFisSPEDFiscalException naming register, field and document.
    [[noreturn]] void recusa(const Registro& r, const ItemLayout& it, const QString& motivo) const;
    // Adds a built line of register `def` and counts it.
    void adicionaRegistro(const RegistroDef& def, const QString& linha);
    // Adds a line that a hook made (counted by the register code it begins with).
    void adicionaLivre(const QString& linha);

protected:
    // Block-level records written once, before and after the opening line (0000, 0002).
    virtual void antesDaAbertura() {}
    virtual void depoisDaAbertura() {}
    void atualizaContexto();
    Registro* ultimo(const RegistroDef& d);
    void escreveLista(const RegistroDef& def, ListaRegistros& lista, Registro* pai, bool topo);
    void escreveRegistro(const RegistroDef& def, Registro& r);
    void escreveLinha(const RegistroDef& def, Registro& r);
    void escreveFilhos(const RegistroDef& def, Registro& r);
    void escreveLinhaUnica(const QString& codigo, Registro& r, bool contaSiMesma = false);
    void chamaGancho(const TWriteRegistroEvent* e);

    const LayoutBloco* m_layout;
    QString m_codAbertura, m_codFechamento;
    std::unique_ptr<Registro> m_abertura;
    std::unique_ptr<Registro> m_fechamento;
    std::vector<int> m_contadores;
    std::vector<int> m_escritos;        // records of incremental lists already written
    std::map<QString, int> m_extras;
    std::vector<Ganchos> m_ganchos;     // per register, taken from fonteGanchos once
    std::vector<bool> m_ganchoLista;    // per register: a hook runs before or after its list
    int m_qtdLinhas = 0;
    QString m_linha;                    // the line being built
    bool m_aberturaEscrita = false;   // X001 is written once per generation
    Contexto m_ctx;
};

} // namespace Sped
