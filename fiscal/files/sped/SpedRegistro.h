#pragma once
// Register model shared by both SPED writers: a register is described once (its fields in the
// order of the layout, each with its format and the layout versions or periods in which it is
// written, its child registers and its checks), and every record of that register holds its
// values by field name and owns the lists of its children.
//
// Field notation of the descriptions (name:format, then any number of @conditions):
//   T Tw Tw?          text; cut to w or padded on the left with "0"; ? empty stays empty
//   N Nw N? Nw?       integer, padded like Tw; ? empty when 0
//   D                 date ddmmyyyy, empty when not set
//   Vd Vd? Vq Vq?     number with d decimals and a comma; q = 3 decimals before layout 013, 6 from it
//   M M? Md Mw.d M~   number with d decimals (2 when not given; M~ may be null: empty); M#0.000 gives
//                     the decimals by its picture. A number is always written with the decimals its field
//                     declares, whatever picture the caller set.
//   E[a,b,,c|x]       enumeration: the ordinal picks the code (x for any other ordinal, else empty)
//   E[...|!Nome]      an ordinal without code raises "Valor informado inválido para ser convertido em Nome"
//   suffix !          required: an empty value refuses the file (unless the situation empties the field)
//   suffix c or cK    empty (texts, dates, codes) or empty when zero (numbers) when the record's
//                     situation flags (RegistroDef::situacao) hold bit K (1 by default)
//   suffix x or xK    always empty when the situation flags hold bit K
//   $INI $FIN         the block's period dates instead of a field of the record
// Conditions: @v>=013 @v<013 @v=003 @v!=003 @v<=013 (layout version by code), @vo>=3 (by ordinal),
// @ini>=2017-01-01, @ini<...,
// @fin>=..., @fin<=..., @fin>..., @uf=PE.

#include "platform/core/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Sped {

using Valor = std::variant<std::monostate, QString, int64_t, Currency, double, QDate>;

// What the conditions of a register or field are checked against.
struct Contexto {
    int codVer = -1;       // ordinal of the layout version (code - 1)
    QDate ini, fin;        // the block's period
    QString uf;            // state of record 0000
    int perfil = 0;        // IND_PERFIL ordinal (A 0, B 1, C 2)
    const class Registro* registro0000 = nullptr;   // for rules that read other fields of the file's header
    const class Registro* registro0110 = nullptr;
};

struct Condicao {
    enum Alvo : uint8_t { Versao, Inicio, Fim, UF } alvo = Versao;
    enum Op : uint8_t { Maior, MaiorIgual, Menor, MenorIgual, Igual, Diferente } op = MaiorIgual;
    int versao = 0;
    QDate data;
    QString texto;
    bool vale(const Contexto& c) const;
};
bool todasValem(const std::vector<Condicao>& conds, const Contexto& c);

struct ItemLayout {
    enum Fmt : uint8_t { Texto, Inteiro, Data, Decimal, Dinheiro, Codigo, InicioPeriodo, FimPeriodo };
    Fmt fmt = Texto;
    int slot = -1;
    int largura = 0;
    int decimais = 0;
    bool nulo = false;
    bool variante = false;
    int bitSituacao = 0;
    int bitVazio = 0;
    bool obrigatorio = false;
    bool comSinal = false;     // a number that may be negative (most fields of the layouts have no sign)
    int tamanhoMaximo = 0;     // texts: the longest text the layout admits (0: no limit known)
    // From the guide's field table (LayoutBloco::aplicaGuia): 'N' a field of digits, 'C' text (0 not in
    // the table); its size (0: not fixed) and whether it is exact; whether the guide requires it.
    char tipoGuia = 0;
    int tamanhoGuia = 0;
    bool exatoGuia = false;
    char obrigatorioGuia = 0;                 // 'S' required, 'N' optional, 0 the table does not say
    bool cidade = false;                      // a city code: always its seven digits, never padded
    char referencia = 0;                      // 'I' an item declared in 0200, 'P' a participant of 0150
    const QStringList* validos = nullptr;     // the only codes the text may hold (document models)
    QString erroCodigo;
    QString mascara;
    QStringList codigos;
    // What a field never set writes (after its delimiter), when that does not depend on the record.
    QString vazio;
    bool temVazio = false;
    QString codigoOutro;
    std::vector<Condicao> condicoes;
};

class Registro;
class BlocoSped;
using ListaRegistros = std::vector<std::unique_ptr<Registro>>;

struct RegistroDef {
    QString codigo;
    QString pai;                        // code of the parent register (the block's opening record for top-level lists)
    bool unico = false;                 // exactly one, created with its parent
    std::vector<ItemLayout> itens;      // written fields, in order
    QStringList campos;                 // stored fields (slots), by name
    struct HashNome {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, HashNome, std::equal_to<>> indiceCampo;
    int posicaoNoPai = -1;              // position among the parent's child lists
    const RegistroDef* defPai = nullptr;
    std::vector<Condicao> condicoes;    // the register is written (and counted) only when these hold
    std::vector<int> filhos;            // indices of the child registers in the block's layout, in writing order
    bool temFilhoUnico = false;         // a child register created with each record of this one
    int indice = -1;                    // position in the block's layout (the 9900 order)
    bool esvazia = false;               // a list emptied (its records freed) once written
    bool incremental = false;           // a top-level list written in passes: each pass writes the records
                                        // added since, and first the children added to the last one written

    // Situation flags of a record for the "c" suffixes (void documents and the like).
    std::function<int(const BlocoSped&, const Registro&)> situacao;
    // Runs before a record's line: may report, raise, or adjust values written (padding and the like).
    std::function<void(BlocoSped&, Registro&)> antesDaLinha;
    // Whether a record is written at all (besides the conditions).
    std::function<bool(BlocoSped&, const Registro&)> escreve;
    // Runs once before a list that holds records (refusals by profile or direction).
    std::function<void(BlocoSped&, const Registro* pai)> verificaLista;
    // Whole line built by hand, for the registers whose fields depend on other values.
    std::function<QString(BlocoSped&, const Registro&)> montaLinha;

    int slot(std::string_view nome) const;   // -1 when absent
    // The same for a name given as a C string, remembered by its address (the literals of the callers);
    // a remembered address is confirmed by the name itself.
    int slot(const char* nome) const
    {
        const uintptr_t endereco = reinterpret_cast<uintptr_t>(nome) & 0xFFFFFFFFFFFFull;
        const uint64_t v = lembrados[lugar(endereco)].load(std::memory_order_relaxed);
        if (v != 0 && (v >> 8) == endereco) {
            const size_t s = size_t(v & 0xFF);
            if (s < nomes.size()) {
                const char* a = nomes[s].c_str();
                const char* b = nome;
                while (*a != 0 && *a == *b) ++a, ++b;
                if (*a == *b) return int(s);
            }
        }
        return slotLembrando(nome);
    }
    int slotLembrando(const char* nome) const;
    static size_t lugar(uint64_t endereco) { return size_t((endereco * 0x9E3779B97F4A7C15ull) >> 58); }
    std::vector<std::string> nomes;          // the field names, as the callers spell them
    mutable std::atomic<uint64_t> lembrados[64] = {};
    int slot(const QString& nome) const { return slot(std::string_view(nome.toLatin1().constData())); }
};

// The registers of one block, in the order of its 9900 entries.
class LayoutBloco {
public:
    // Adds a register: `campos` in the notation above.
    RegistroDef& adiciona(const QString& codigo, const QString& pai, const QString& campos, bool unico = false);
    // Once every register is added: links parents to children in the order of adding.
    void conclui();
    const RegistroDef* def(const QString& codigo) const;
    const RegistroDef& def(int i) const { return *m_defs[size_t(i)]; }
    int quantidade() const { return int(m_defs.size()); }
    RegistroDef& altera(const QString& codigo);
    // Sizes, kinds and required fields from a guide's field table (register,field,name,type,size,exact,
    // decimals,required; one row per field), matched by register and field name; `referencias` marks the
    // item and participant codes as references to block 0.
    void aplicaGuia(const QString& arquivo, bool referencias);
    // Child order different from the order of adding.
    void ordemFilhos(const QString& pai, const QStringList& filhos);

private:
    void marcaFilhosUnicos();
    std::vector<std::unique_ptr<RegistroDef>> m_defs;
    std::unordered_map<uint64_t, int> m_indice;   // by the four characters of the code
};

// Reference to one value of a record, to read and set it by name. Setting goes to the record itself
// (a reference stays valid while other fields of the record are set).
class Campo {
public:
    explicit Campo(const Valor& v) : m_v(&v) {}
    Campo(Registro& r, int slot) : m_r(&r), m_slot(slot) {}
    Campo& operator=(const QString& s) { escreve() = s; return *this; }
    Campo& operator=(const char* s) { escreve() = QString::fromUtf8(s); return *this; }
    template <typename I>
        requires std::is_integral_v<I>
    Campo& operator=(I i) { escreve() = int64_t(i); return *this; }
    Campo& operator=(Currency c) { escreve() = c; return *this; }
    Campo& operator=(double d) { escreve() = d; return *this; }
    Campo& operator=(const QDate& d) { escreve() = d; return *this; }
    Campo& operator=(std::nullopt_t) { escreve() = std::monostate{}; return *this; }
    Campo& operator=(const std::optional<Currency>& c) { if (c) escreve() = *c; else escreve() = std::monostate{}; return *this; }

    QString texto() const;
    int64_t inteiro() const;
    Currency dinheiro() const;
    double real() const;
    QDate data() const;
    bool nulo() const { return std::holds_alternative<std::monostate>(valor()); }
    const Valor& valor() const;

private:
    inline Valor& escreve();
    [[noreturn]] static void semRegistro();
    const Valor* m_v = nullptr;
    Registro* m_r = nullptr;
    int m_slot = -1;
};

class Registro {
public:
    // Fields a register may have (its stored values are kept only for the fields set).
    static constexpr int kMaxCampos = 64;

    explicit Registro(const RegistroDef& def, Registro* pai, const class LayoutBloco& layout);
    ~Registro();
    Registro(const Registro&) = delete;
    Registro& operator=(const Registro&) = delete;
    // Records come and go by the million: their memory is reused.
    static void* operator new(size_t tamanho);
    static void operator delete(void* p, size_t tamanho);
    const RegistroDef& def() const { return *m_def; }
    const QString& codigo() const { return m_def->codigo; }
    Registro* pai() const { return m_pai; }

    // Field by name; an unknown name raises EFisSPEDException.
    Campo operator[](const QString& nome);
    Campo operator[](const char* nome)
    {
        const int s = m_def->slot(nome);
        if (s < 0) semCampo(nome);
        return Campo(*this, s);
    }
    // The value of a field (empty when never set); the non-const form creates it.
    const Valor& valor(int slot) const
    {
        static const Valor vazio;
        const uint8_t p = m_posicao[slot];
        return p == kSemValor ? vazio : em(p);
    }
    Valor& valor(int slot)
    {
        uint8_t& p = m_posicao[slot];
        if (p == kSemValor) {
            p = m_quantos++;
            if (p < kInternos) new (interno(p)) Valor();
            else m_extras.emplace_back();
        }
        return const_cast<Valor&>(em(p));
    }
    bool temValor(int slot) const { return m_posicao[slot] != kSemValor; }
    QString texto(const char* nome) const;
    int64_t inteiro(const char* nome) const;
    Currency dinheiro(const char* nome) const;
    double real(const char* nome) const;
    QDate data(const char* nome) const;

    // The list of child records of that register (raises for a register that is not a child).
    ListaRegistros& lista(const QString& codigo);
    ListaRegistros& lista(int posicaoFilho)
    {
        if (!m_filhos) m_filhos = std::make_unique<ListaRegistros[]>(m_def->filhos.size());
        return m_filhos[size_t(posicaoFilho)];
    }
    const ListaRegistros& lista(int posicaoFilho) const
    {
        static const ListaRegistros vazia;
        return m_filhos ? m_filhos[size_t(posicaoFilho)] : vazia;
    }
    // Whether any child record was ever put under this one.
    bool temFilhos() const { return m_filhos != nullptr; }
    // The one child record of a register created with its parent (E110 of E100 ...).
    Registro& filho(const QString& codigo);
    // New record at the end of a child list.
    Registro& novo(const QString& codigo);
    Registro& novo(const RegistroDef& def);   // `def` must be a child register of this one

private:
    [[noreturn]] void semCampo(const char* nome) const;
    static constexpr uint8_t kSemValor = 0xFF;
    const Valor& valorPorNome(const char* nome) const;
    const RegistroDef* m_def;
    Registro* m_pai;
    const LayoutBloco* m_layout;
    static constexpr uint8_t kInternos = 16;
    const Valor& em(uint8_t p) const { return p < kInternos ? *std::launder(reinterpret_cast<const Valor*>(m_internos + p * sizeof(Valor))) : m_extras[p - kInternos]; }
    void* interno(uint8_t p) { return m_internos + p * sizeof(Valor); }
    uint8_t m_posicao[kMaxCampos];          // field slot -> position among the values set
    uint8_t m_quantos = 0;                  // values set, in the order they were first set:
    alignas(Valor) unsigned char m_internos[kInternos * sizeof(Valor)];   // the first ones here,
    std::vector<Valor> m_extras;            // the others here
    std::unique_ptr<ListaRegistros[]> m_filhos;
};

inline Valor& Campo::escreve()
{
    if (!m_r) semRegistro();
    return m_r->valor(m_slot);
}

} // namespace Sped
