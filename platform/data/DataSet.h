#pragma once
// The dataset of the windows and data modules: query, provider and client dataset in one object.
//
// - Opened from SQL with bound parameters (":NAME"), or created in memory from field definitions.
// - Rows live in memory; fields by name with types from the database (money as Currency).
// - Rows are read in packets (PacketRecords, LinhasPorPacote by default): Open returns after the
//   first packet, and more are read when code or a grid needs them. What reading costs:
//     Open, First, Prior, IsEmpty, Eof, Bof, RecNo, values of the current record: at most the
//       first packet (more only while a filter hides every row read so far);
//     Next, MoveBy(n), setRecNo(n): the packets up to that row, when it was not read yet;
//     Locate: the packets up to the row found (every row when none matches);
//     Last, RecordCount, Lookup, ordena, Append, FetchAll: every row left;
//     a grid: the packets that fill its screen, then more as it scrolls to the end.
//   A filter applies to rows as they arrive, so it keeps its meaning over rows not read yet.
//   A list read from its end (setLeituraDoFim) turns these round: its statement gives the rows
//   from the last to the first, each packet goes in above the rows read before, and it opens on
//   its last row; Last, Next and the rows below the current one cost nothing, while First,
//   Locate and the rows above read the packets up to them (First and Locate every row left).
//   The rows left are read in the database's own cursor (a read-only, read-committed transaction
//   of its own that ends with the last row; edits are saved in transactions of their own, and a
//   row saved before it is read is read as saved). When nothing asks for rows for a moment (one
//   second by default), the rest is read in small portions between events, so no list keeps a
//   transaction open for long. Inside a transaction of the connection the statement is read
//   whole through Qt's driver, in that transaction, as before.
// - States browse/edit/insert; Append/Insert/Edit/Post/Cancel/Delete and navigation, with the
//   events the windows hook (OnNewRecord, BeforePost, AfterPost, BeforeDelete, AfterDelete,
//   AfterScroll, OnCalcFields, BeforeApplyUpdates ...).
// - Changes stay pending until ApplyUpdates, which writes them to one table by its key fields, in
//   one transaction, with the values read as the update condition: a row changed meanwhile by
//   another workstation is refused with textoRegistroAlterado(). CancelUpdates drops them.
// - A detail dataset (setMestre) is reloaded when its master moves, is written by the master's one
//   apply and dropped by the master's cancel.
// - Client-side filters (Filter/Filtered, OnFilterRecord), calculated and lookup fields, an
//   integer Tag for windows to signal each other.
//
// Signals let grids and data-aware editors follow the dataset; no Qt model lives in here.

#include "platform/data/Campo.h"
#include "platform/data/DecimalEscalado.h"
#include "platform/data/ErroDados.h"
#include "platform/data/ListaChaves.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <deque>
#include <optional>
#include <vector>

class ArquivoLinhas;
class ConsultaSql;
struct ConversaoLidas;
class FonteLinhas;
class QTimer;

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class Estado { Inativo, Navegacao, Edicao, Insercao, Calculo };
    // What Post does with the change once it is in the dataset.
    enum class Gravacao {
        Pendente,          // stays pending until ApplyUpdates (default)
        AplicaECancela,    // applied at once; a refused change is undone and the record goes back
                           // to edit/insert with what was typed, then the error handler runs
        AplicaEMantem,     // applied at once; a refused change stays pending, then the error handler runs
    };
    enum class StatusAtualizacao { Inalterado, Modificado, Inserido, Excluido };

    using Evento = std::function<void(DataSet&)>;
    using EventoErro = std::function<void(DataSet&, const ErroBanco&)>;

    explicit DataSet(QObject* parent = nullptr);
    DataSet(const QSqlDatabase& db, const QString& sql, QObject* parent = nullptr);
    ~DataSet() override;

    // Error handler used when a dataset sets no OnPostError/OnReconcileError of its own (the
    // framework installs its translator at start-up). It may throw (the silent abort) to stop
    // the action; without any handler the ErroBanco itself is thrown.
    static void defineTratamentoErroPadrao(EventoErro tratamento);

    // --- statement -------------------------------------------------------------------------
    void setConexao(const QSqlDatabase& db) { m_db = db; }
    QSqlDatabase conexao() const { return m_db; }
    const QString& SQL() const { return m_sql; }
    void setSQL(const QString& sql);
    // A statement built by ConsultaSql: its text, its bound values and the keys it reads by.
    void setConsulta(const ConsultaSql& consulta);
    // Reads the rows of these keys in this order (see ConsultaSql::porChaves); setSQL ends it.
    void setChavesLeitura(const QString& campo, const ListaChaves& chaves);
    bool lidoPorChaves() const { return !m_campoChaves.isEmpty(); }
    // One of the statements a list is read from in turn: its text (":NAME" markers, the columns of
    // the dataset's statement) and the values of its own markers (the others take the dataset's
    // parameters).
    struct Parte {
        QString sql;
        QVariantMap valores;
        bool operator==(const Parte&) const = default;
    };
    // Reads the rows of these statements one after the other, each opened when the one before has
    // given its last row, instead of the dataset's statement (none: the statement itself): a list
    // put in order partly here, each part read in its order by a statement of its own (an index
    // walked, where one statement would have every row sorted before the first). setSQL ends it.
    void setPartes(std::vector<Parte> partes);
    // A column's value as read, before the list makes its field's value of it: none, an exact
    // number (an integer has no places) or a text (a CHAR without the spaces that pad it, as the
    // list keeps it).
    struct ValorLido {
        enum class Forma : quint8 { Nulo, Numero, Texto };
        Forma forma = Forma::Nulo;
        DecimalEscalado numero;
        QString texto;
    };
    // Columns whose values the program makes from other columns of the same row instead of the
    // database, where each row is made (in the threads that read ahead as well, and in every way
    // of reading, so each gives the same row): the statement gives each of them as a null of the
    // type it stands for (so the fields keep their types), `calcula` gets the values of `entradas`
    // as read (one per name, in order) and writes those of `saidas`, which the list keeps as it
    // keeps what it reads. Numbers go in and out exact (ValorLido::numero at its scale), so a
    // product is the database's to the last place. It must be a pure function of its arguments
    // (several threads call it at once) and throws ErroBanco where the database would have
    // refused the row. Names not among the statement's columns are refused on opening. Takes
    // effect on the next Open; setSQL ends it.
    struct ColunasDerivadas {
        QStringList entradas, saidas;
        std::function<void(const ValorLido* entradas, ValorLido* saidas)> calcula;
    };
    void setColunasDerivadas(ColunasDerivadas derivadas);
    void setParametro(const QString& nome, const QVariant& valor);
    QVariant parametro(const QString& nome) const;
    const QVariantMap& parametros() const { return m_parametros; }
    void limpaParametros() { m_parametros.clear(); }
    QStringList nomesParametros() const;   // ":NAME" markers of the SQL, in order, upper case
    // Table written by ApplyUpdates and whose columns type the fields (default: the table the
    // statement reads, ConsultaSql::tabelaLida) and its key fields (default: the table's primary key).
    void setTabelaAtualizacao(const QString& tabela) { m_tabela = tabela.toUpper(); }
    QString tabelaAtualizacao() const;
    void setCamposChave(const QStringList& campos);

    // Statement, parameters and filter, to be put back by a window that borrowed the dataset.
    struct Instantaneo {
        QString sql;
        QVariantMap parametros;
        QString filtro;
        bool filtrado = false;
        QString campoChaves;
        ListaChaves chaves;
        bool doFim = false;
        std::vector<Parte> partes;
        std::shared_ptr<const ColunasDerivadas> derivadas;
    };
    Instantaneo guarda() const;
    // Puts them back; reopens the dataset when it is open and the statement or its values changed.
    void restaura(const Instantaneo& i);

    // --- fields ----------------------------------------------------------------------------
    // Definitions made before opening: for an in-memory dataset they are its columns; for a
    // statement they set display properties of the database columns of the same name.
    Campo& adicionaCampo(const QString& nome, TipoCampo tipo, int tamanho = 0, int casas = 0);
    Campo& adicionaCalculado(const QString& nome, TipoCampo tipo, int tamanho = 0, int casas = 0);
    Campo& adicionaLookup(const QString& nome, TipoCampo tipo, DataSet* lista, const QString& chaveLista,
                          const QString& resultado, const QString& chaveLocal);
    // A definition made before opening (calculated, lookup or column properties); nullptr when none.
    Campo* FindDefinicao(const QString& nome) const;
    Campo& FieldByName(const QString& nome) const;   // throws ErroDados when missing
    Campo* FindField(const QString& nome) const;
    int FieldCount() const { return int(m_campos.size()); }
    Campo& Fields(int i) const { return *m_campos[size_t(i)]; }

    // --- reading in packets ----------------------------------------------------------------
    static constexpr int LinhasPorPacote = 150;
    // Rows per packet; 0 or less reads every row on opening. Takes effect on the next Open.
    void setPacketRecords(int n) { m_pacote = n; }
    int PacketRecords() const { return m_pacote; }
    // True while rows of the statement were not read yet.
    bool temMaisLinhas() const;
    // Reads the next packet; returns how many rows it made visible (0 at the end).
    int buscaMaisLinhas();
    // Reads every row left.
    void FetchAll();
    // The next row of the statement in `valores` (one value per field, calculated ones included),
    // not kept in the list: a report written out to a file reads the rest of a long list in the
    // memory of a row. The rows read so stay out of the list (a packet read later begins after
    // them). False at the end of the statement. Only where podeLerAdiante.
    // Read through the database's own cursor (one statement, or parts each read by the cursor),
    // the rows after the first are fetched and converted ahead in a thread of its own while the
    // caller uses those before them, a few blocks of rows at most (later parts also on other
    // connections at the same time: defineLeitoresAdiante); calculated fields are still made
    // here. Closing, reopening or destroying the list stops those threads and waits for them; a
    // refusal of the database is thrown here, after the rows read before it. What `valores` held
    // is let go of: a caller done with a row it read hands it back so, and read ahead, the row's
    // room goes back to those threads, which write a later row in it.
    bool leAdiante(QVector<QVariant>& valores);
    // Rows are left to read and the list does not need them kept to give them as it would: it
    // is not filtered, has no lookup fields, is not read from its end and no row is being edited.
    bool podeLerAdiante() const;
    // Adds at the end the rows of `sql` ("?" markers bound to `valores` in order; the same columns
    // as the dataset's statement) as rows read from the database, nothing pending: a list that
    // grows by a row just written shows it without reading the others again, and its grid only
    // adds the row. The current record stays where it was. While rows of the statement are still
    // unread (they may bring the new ones) the list is read anew instead (Refresh).
    // With `ordem`, the fields the statement is ordered by (ascending, a key last), each new row goes
    // where that order puts it, as the database sorts them: nulls first, numbers by value, texts
    // character by character with trailing blanks ignored (the binary collation; a column of
    // another collation must not be named). A list sorted here since it was read (ordena) is read
    // anew instead.
    void AcrescentaLidas(const QString& sql, const QVariantList& valores, const QStringList& ordem = {});
    // Idle time before a list's remaining rows are read in the background (milliseconds).
    static void defineEsperaLeituraRestante(int ms);
    // Memory a list keeps for the rows it read (their packed bytes); the rows read past it are
    // kept in a temporary file of the workstation and read back when shown or searched, so a long
    // list paged to its end keeps about the same memory. Rows changed in the list stay in memory.
    static constexpr std::size_t MemoriaLinhasPadrao = 4 * 1024 * 1024;
    static void defineMemoriaLinhas(std::size_t bytes);
    // A list of parts read ahead (leAdiante) reads as many of its parts at the same time as it has
    // readers (0: one per processor, up to four), each extra reader on a
    // connection of its own to the same database, opened once the reading has gone on for
    // `esperaMs` with parts left for it.
    static constexpr int EsperaLeitoresPadrao = 40;
    static void defineLeitoresAdiante(int leitores, int esperaMs = EsperaLeitoresPadrao);
    // How many readers that is (also for other long reads in parts: an index read whole).
    static int leitoresAdiante();
    // Connections those extra readers hold open right now (all lists).
    static int conexoesDeLeitura();
    // Rows of this list kept in its file so far.
    int linhasNoArquivo() const { return m_linhasNoArquivo; }
    // The statement set gives the rows in the reverse of the order the list shows: the list is
    // read from its end (the newest rows of a long list at hand at once). RecNo then counts the
    // rows read so far, and grows as rows are read above. setSQL ends it; takes effect on the
    // next Open.
    void setLeituraDoFim(bool doFim) { m_doFim = doFim; }
    bool leituraDoFim() const { return m_doFim; }

    // --- life cycle ------------------------------------------------------------------------
    void Open();
    void Close();
    // Prepares, without running it, the statement that Open would run first (with the rows of
    // keys, its first packet's; read in parts, its first part's), where Open reads through the
    // database's own cursor: the first Open then does not pay for it.
    void PreparaLeitura() const;
    bool Active() const { return m_estado != Estado::Inativo; }
    void setActive(bool a) { a ? Open() : Close(); }
    // Opens an in-memory dataset (no statement) from its field definitions, empty.
    void CreateDataSet();
    // Reopens keeping the record number when it is still valid. Refused (through the error
    // handler) while changes are pending, which reloading would lose.
    void Refresh();
    void EmptyDataSet();   // in-memory: removes every row, nothing pending
    Estado State() const { return m_estado; }
    bool emEdicao() const { return m_estado == Estado::Edicao || m_estado == Estado::Insercao; }

    // --- navigation (over the rows the filter lets through) --------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int n);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const;                 // 1-based; 0 when empty
    void setRecNo(int n);
    int RecordCount() const;   // reads every row left
    bool IsEmpty() const;
    bool Locate(const QString& campo, const QVariant& valor);
    // Several fields at once; `semCaixa` ignores letter case and `parcial` matches the beginning
    // of texts (the platform's loCaseInsensitive and loPartialKey).
    bool Locate(const QStringList& campos, const QVariantList& valores, bool semCaixa = false, bool parcial = false);
    // Value of `resultado` in the first row whose `chave` equals `valor` (ignores the filter).
    QVariant Lookup(const QString& chave, const QVariant& valor, const QString& resultado) const;

    // --- editing ---------------------------------------------------------------------------
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Pushes what data-aware editors hold into the fields (Post does it first).
    void UpdateRecord();
    // Editors register how to push their pending text (removed when `dono` is destroyed).
    void adicionaConfirmador(QObject* dono, std::function<void()> confirma);
    void removeConfirmador(QObject* dono);
    bool Modified() const { return m_modificado; }

    int ApplyUpdates(int maxErros = 0);   // number of errors (0 = all written)
    void CancelUpdates();
    int ChangeCount() const;
    StatusAtualizacao UpdateStatus() const;
    void setGravacao(Gravacao g) { m_gravacao = g; }
    Gravacao gravacao() const { return m_gravacao; }

    // --- filter ----------------------------------------------------------------------------
    // Expressions: comparisons (= <> < > <= >=), IS [NOT] NULL, LIKE with % and _, IN (...),
    // AND, OR, NOT, parentheses; names are fields, texts in single quotes, dates 'dd/mm/yyyy'.
    void setFilter(const QString& filtro);   // bad expression throws ErroDados
    const QString& Filter() const { return m_filtro; }
    void setFiltered(bool f);
    bool Filtered() const { return m_filtrado; }
    std::function<bool(DataSet&)> OnFilterRecord;   // when Filtered: rows for which it is true

    // --- master and detail -----------------------------------------------------------------
    // Makes this a detail of `mestre`: the ":FIELD" parameters named in `ligacao` take the
    // master's current values; new detail rows get them too. Pending detail changes belong to
    // the master's current record and are written by the master's ApplyUpdates.
    void setMestre(DataSet* mestre, const QStringList& ligacao);
    DataSet* mestre() const { return m_mestre; }
    const QList<DataSet*>& detalhes() const { return m_detalhes; }

    // --- events ----------------------------------------------------------------------------
    Evento OnNewRecord, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost,
        BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, AfterScroll, OnCalcFields, AfterOpen,
        BeforeClose, BeforeApplyUpdates, AfterApplyUpdates;
    EventoErro OnPostError, OnReconcileError;

    int Tag = 0;

    // Grids and editors stop following the dataset until the matching EnableControls (for long
    // loops over the rows); events still run.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_controlesDesligados > 0; }

    // --- access for grids and reports (no cursor movement) ---------------------------------
    QVariant valorNaLinha(int linhaVisivel, int campo) const;
    // Visible rows read so far (reads nothing).
    int linhasLidas() const { return int(m_visiveis.size()); }
    // Rows a grid shows: the visible rows read so far plus the record being inserted, which
    // appears at linhaEmInsercao() (-1 when not inserting).
    int linhasExibidas() const { return linhasLidas() + (m_estado == Estado::Insercao ? 1 : 0); }
    int linhaEmInsercao() const;
    QVariant valorExibido(int linhaExibida, int campo) const;
    // Writes a value into a shown row as a user typing in a grid would: moves there (posting the
    // record left), starts editing and sets the field; the record posts when the user leaves it.
    void gravaNaLinha(int linhaExibida, int campo, const QVariant& valor);
    int linhaAtual() const { return m_cursor; }   // 0-based visible row; -1 when empty
    // Reorders the rows in memory by fields (client-side sort, no reload).
    void ordena(const QStringList& campos, bool decrescente = false);

signals:
    void aberto();
    void fechado();
    void recarregado();          // rows replaced (open, filter, refresh, sort)
    void rolou();                // current record changed
    void estadoMudou();
    void linhaAlterada(int linhaVisivel);
    void maisLinhas();           // rows read from the database were added at the end
    void linhasNoInicio(int n);  // n rows read from the database went in at the top (a list read from its end)
    void campoAlterado(Campo* campo);

private:
    friend class Campo;
    struct Linha;
    struct Ligacao;

    QVariant lerValor(const Campo& c) const;
    QVariant valorOriginal(const Campo& c) const;
    void escreveValor(Campo& c, const QVariant& v);
    const QVector<QVariant>* registroAtivo() const;
    QVariant valorLookup(const Campo& c, const class ValoresLinha& valores) const;
    void calculaLinha(QVector<QVariant>& valores);

    void verificaAtivo() const;
    // Reads up to n rows (n < 0: all) from the open cursor; returns the visible rows added.
    int leLinhas(int n, bool avisa = true);
    // The statement's next row as the list keeps it (field values, calculated ones made), in
    // `valores`; `brutos` is the reading's scratch. False (the reading closed) at its end.
    bool leProxima(QVector<QVariant>& brutos, QVector<QVariant>& valores);
    // Reads until at least n rows are visible or the statement has no more; true when they are.
    bool garanteVisiveis(int n);
    // A list read from its end: reads until at least n rows are visible above the current one
    // (or the statement has no more); true when they are.
    bool garanteAcima(int n);
    void fechaLeitura();
    // Drops every row (read, inserted or deleted); the memory of a large list goes back to the system.
    void liberaLinhas();
    // A row just read: kept in memory while the list's share lasts, else in the list's file.
    void guardaLida(class ValoresLinha& v);
    void leRestante();
    bool conexaoEmTransacao();
    // A statement with "?" for its markers (":CHAVES" as `chaves` markers) and its values in order
    // (a part's own values before the dataset's parameters).
    QString sqlPosicional(const QString& sql, int chaves = 0) const;
    // The places for keys of the statement that reads a list by its keys, every packet alike.
    int chavesPorComando() const;
    QVariantList valoresParametros(const QString& sql, const QVariantMap& daParte = {}) const;
    static QStringList nomesMarcadores(const QString& sql);
    void verificaNavegacao();
    void defineCampos(const class QSqlRecord& registro);
    void carrega();
    void refazVisiveis(int manterLinha = -1);
    bool passaFiltro(int linha);
    void aplicaFiltro();
    void posiciona(int cursor, bool avisa = true);
    void iniciaInsercao(bool noFim);
    void terminaEdicao();
    void tratarErro(const ErroBanco& e, const EventoErro& especifico);
    void aplicaNaTransacao(int fase);
    std::optional<ErroBanco> gravaPendencias();
    void marcaAplicado();
    // Reads the stored values of a record by its key into `valores`; false when it is gone.
    bool releRegistro(QVector<QVariant>& valores);
    void descartaPendencias();
    void recarregaDetalhes();
    QVariantList valoresLigacao() const;
    void carregaMetadados();
    int indiceCampo(const QString& nome) const;
    bool temPendencias() const;
    bool temLinhasPendentes() const;

    QSqlDatabase m_db;
    QString m_sql;
    QVariantMap m_parametros;
    QString m_tabela;
    QStringList m_chaves;
    bool m_metadadosLidos = false;

    std::vector<std::unique_ptr<Campo>> m_campos;
    std::vector<std::unique_ptr<Campo>> m_definidos;   // definitions made before opening
    QHash<QString, int> m_indicePorNome;

    std::unique_ptr<FonteLinhas> m_leitor;      // rows still to read
    QString m_campoChaves;
    ListaChaves m_chavesLeitura;
    std::vector<Parte> m_partes;
    std::shared_ptr<const ColunasDerivadas> m_derivadas;
    QTimer* m_leituraRestante = nullptr;
    int m_pacote = LinhasPorPacote;
    std::shared_ptr<const ConversaoLidas> m_conversao;   // how a row read becomes a row of the list
    QVector<QVariant> m_brutosAdiante;            // leAdiante's row as the reading gives it
    bool m_temCalculados = false;
    bool m_ordenadoAqui = false;                  // sorted by ordena since it was read
    bool m_doFim = false;                         // the statement reads from the list's end

    std::deque<Linha> m_linhas;        // a deque: a list read from its end takes each packet at the front
    std::unique_ptr<ArquivoLinhas> m_arquivo;   // rows read past the memory kept for them
    std::size_t m_bytesNaMemoria = 0;            // packed bytes of the rows read kept in memory
    int m_linhasNoArquivo = 0;
    std::vector<Linha> m_excluidas;
    // Rows the filter lets through, as indices into m_linhas, in order. Rows that go in above all
    // the others (a list read from its end) move the indices kept by one offset, not one by one.
    class Visiveis {
    public:
        int operator[](size_t i) const { return m_d[i] + m_base; }
        size_t size() const { return m_d.size(); }
        bool empty() const { return m_d.empty(); }
        void clear()
        {
            m_d.clear();
            m_base = 0;
        }
        void push_back(int linha) { m_d.push_back(linha - m_base); }
        // `k` rows went in above every row; `novas`, those of them that pass (ascending), go first.
        void acima(int k, const std::vector<int>& novas)
        {
            m_base += k;
            for (auto it = novas.rbegin(); it != novas.rend(); ++it) m_d.push_front(*it - m_base);
        }

    private:
        std::deque<int> m_d;
        int m_base = 0;
    };
    Visiveis m_visiveis;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;

    Estado m_estado = Estado::Inativo;
    QVector<QVariant> m_buffer;        // edit buffer
    QVector<QVariant> m_bufferAntes;   // buffer when editing started (for the undo of a refused post)
    QVector<QVariant>* m_linhaCalculo = nullptr;
    int m_posInsercao = -1;            // where an insert will land in m_linhas
    bool m_insercaoNoFim = true;
    bool m_modificado = false;
    bool m_emMemoria = false;
    Gravacao m_gravacao = Gravacao::Pendente;

    QString m_filtro;
    bool m_filtrado = false;
    std::function<bool(const std::function<QVariant(const QString&)>&)> m_expressao;

    DataSet* m_mestre = nullptr;
    QStringList m_ligacao;
    bool m_abrirComMestre = false;
    QList<DataSet*> m_detalhes;

    quint64 m_versao = 0;
    mutable quint64 m_versaoIndice = ~quint64(0);
    mutable QHash<QString, QHash<QString, int>> m_indicesLookup;
    std::vector<std::pair<QObject*, std::function<void()>>> m_confirmadores;
    int m_controlesDesligados = 0;
};
