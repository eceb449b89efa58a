/*
 * Emits the notes of the batch list: numbers them, prints them or writes them to a text file, and
 * maintains the list and its service-tax data. The three batch outputs share the template executa,
 * which locks the number counter, lets Numerador take each note, hands it to the caller's per-note
 * function and then calls the caller's output function. Everything happens in one transaction,
 * committed only after the output succeeded, so a failed print or file leaves the notes still to
 * be emitted. Notes are read on that same connection, which is how the forms show numbers not yet
 * committed. ImprimeNota prints a single note without any of this.
 */
#include "fiscal/invoices/EmissaoLoteNota.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "platform/devices/Portas.h"
#include "platform/windows/Caminhos.h"
#include "stock/dmENS.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <optional>

namespace EmissaoLoteNota {

namespace {

QString tx(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The text of a number column as typed ("3", "2,5").
QString numeroTexto(const QVariant& v) { return v.isNull() ? QString() : FormataFloat(QString(), v.toDouble()); }

// Serialises the emitters: whoever holds the counter's row draws its numbers while the others wait
// for the outcome (and then try again).
void reservaContador()
{
    // Failing to get the lock ends the run here, before any note has been marked or numbered.
    if (!dmSYS->TravaContador(ContadorNumero)) throw EmissaoEmAndamento();
}

// A note taken by a run, with what the batch file needs of it.
struct Emitida {
    QString numero;   // given to a pending note by this run (empty: it had one)
    Currency valor;
    QString observacao;
    int idCliFor = 0;
};

// The per-note work of a run, in one statement prepared once and one round trip per note: the
// note taken out of "EMITIR" for this run (none when it is not there any more: another
// workstation emitted it, or its status changed), numbered from the counter with the server date
// when still pending (`zeros`: six digits with leading zeros), and read back.
class Numerador {
public:
    // The server date is read once, so all the notes numbered in a run carry the same date even if
    // it passes midnight. With `zeros` the number 123 is stored as "000123", without it as "123".
    explicit Numerador(bool zeros)
        : m_zeros(zeros), m_hoje(DataServidor()),
          m_nota(dmSYS->SQLConn,
                 QStringLiteral("EXECUTE BLOCK (ID INTEGER = ?, CAMPO VARCHAR(25) = ?, ZEROS SMALLINT = ?, HOJE DATE = ?) "
                                "RETURNS (MARCADA SMALLINT, SORTEADO INTEGER, NUMERO VARCHAR(20), VALORNOTA NUMERIC(15, 2), "
                                "OBSERVACAO BLOB SUB_TYPE TEXT, ID_CLIFOR INTEGER) AS BEGIN "
                                "MARCADA = 0; "
                                "UPDATE ENS_LOTENOTA SET STATUS = 'J' WHERE ID_MOVIMENTO = :ID AND STATUS = 'E'; "
                                "IF (ROW_COUNT = 1) THEN BEGIN "
                                "  MARCADA = 1; "
                                "  IF (EXISTS (SELECT 1 FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = :ID AND TRIM(NUMERO) = 'PENDENTE')) THEN BEGIN "
                                "    EXECUTE PROCEDURE SP_NOVO_CODIGO(:CAMPO) RETURNING_VALUES :SORTEADO; "
                                "    NUMERO = IIF(ZEROS = 1, LPAD(SORTEADO, 6, '0'), SORTEADO); "
                                "    UPDATE ENS_MOVIMENTO SET NUMERO = :NUMERO, DTEMISSAO = :HOJE, DTENTRADA = :HOJE "
                                "    WHERE ID_MOVIMENTO = :ID; "
                                "  END "
                                "  SELECT VALORNOTA, OBSERVACAO, ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = :ID "
                                "  INTO :VALORNOTA, :OBSERVACAO, :ID_CLIFOR; "
                                "END "
                                "SUSPEND; END"))
    {
    }
    // The status in the window's list may be stale, so the row in ENS_LOTENOTA decides: only one
    // still at 'E' moves to 'J'. No value returned means that it was not, and the note is skipped
    // without drawing a number. A note that already had a number is marked as well but keeps its
    // number and dates.
    std::optional<Emitida> emite(int idMovimento)
    {
        try {
            QSqlQuery& q = m_nota.executa({idMovimento, ContadorNumero, m_zeros ? 1 : 0, m_hoje});
            if (!q.next() || q.value(0).toInt() != 1) {
                q.finish();
                return std::nullopt;
            }
            Emitida e;
            if (!q.value(1).isNull()) {
                // Noted as soon as the row is read, so that a failure anywhere later in the run
                // can still hand this number back.
                sorteados << q.value(1).toInt();
                e.numero = tx(q.value(2));
            }
            e.valor = MoedaDe(q.value(3));
            e.observacao = q.value(4).toString();
            e.idCliFor = q.value(5).toInt();
            q.finish();
            return e;
        } catch (const std::exception& e) {
            // A write conflict here means that another workstation is working on the same rows, so
            // it is reported as an emission in progress; other errors pass through as they are.
            if (ConflitoDeGravacao(e)) throw EmissaoEmAndamento();
            throw;
        }
    }
    QList<int> sorteados;

private:
    bool m_zeros;
    QDate m_hoje;
    ComandoPreparado m_nota;
};

// Numbers drawn for a run that did not go out are handed back (the next draws take them first),
// while this workstation still holds the counter, so the sequence keeps no hole.
void devolveNumeros(const QList<int>& sorteados)
{
    for (int n : sorteados) {
        // Each number has its own try, so one that fails does not keep the rest from being handed
        // back.
        try {
            dmSYS->ExecutaProcedimento(QStringLiteral("EXECUTE BLOCK (CAMPO VARCHAR(25) = ?, VALOR INTEGER = ?) AS BEGIN "
                                                      "UPDATE OR INSERT INTO SYS_ID_DEVOLVIDO (CAMPO, VALOR) VALUES (:CAMPO, :VALOR) "
                                                      "MATCHING (CAMPO, VALOR); END"),
                                       {ContadorNumero, n});
        } catch (...) {
            // The failure being reported matters more than a number that could not be handed back.
        }
    }
}

// The run's notes in order: from the first, those marked "EMITIR".
QList<int> candidatos(const Pedido& p)
{
    QList<int> r;
    for (const NotaLote& n : p.notas) {
        // Tests the text shown in the window ("EMITIR"), not the one-letter status of the table;
        // Numerador checks the latter when it takes the note.
        if (n.status.trimmed() != QStringLiteral("EMITIR")) continue;
        r << n.idMovimento;
        if (p.apenasUma) break;
    }
    return r;
}

// Runs the notes of a run inside one transaction; `nota` handles one and says how much it counted
// towards the limit; `saida` writes the output, after which the transaction commits.
template <class PorNota, class Saida>
Resultado executa(const Pedido& pedido, bool zeros, PorNota nota, Saida saida)
{
    // A single emission refers to the first note of the list. Without this test candidatos would
    // pass over a first note with another status and emit one further down.
    if (pedido.apenasUma && (pedido.notas.isEmpty() || pedido.notas.first().status.trimmed() != QStringLiteral("EMITIR")))
        throw std::runtime_error("Status da Nota diferente de \"EMITIR\"!");
    Resultado r;
    // Filled only once the counter is held, because the statement is prepared and the date read in
    // its constructor. While it is empty no number can have been drawn, which is what the handler
    // below tests.
    std::optional<Numerador> numerador;
    dmSYS->PegaCodigo(ContadorNumero);   // the counter exists before the transaction that holds it
    // Declared outside the try block so that it is still alive in the handler, where the drawn
    // numbers are handed back before it goes out of scope.
    Transacao t(dmSYS->SQLConn);
    try {
        reservaContador();
        numerador.emplace(zeros);
        int contagem = 0;
        for (int id : candidatos(pedido)) {
            const std::optional<Emitida> e = numerador->emite(id);
            // A note that another workstation took meanwhile is left out of the result and does
            // not count towards the limit.
            if (!e) continue;
            if (!e->numero.isEmpty()) r.numeros.insert(id, e->numero);
            contagem += nota(id, *e, r);
            r.emitidas << id;
            // The limit is tested after the note is added, so a note is never split: with a limit
            // of 10 and 9 forms counted, a note of 3 forms still goes out and the run stops at 12.
            // A limit of 0 or less means no limit.
            if (pedido.apenasUma || (pedido.limite > 0 && contagem >= pedido.limite)) break;
        }
        // Called even when no note was taken, so each output function has to deal with an empty
        // run itself. An exception thrown in it skips the commit and undoes the marks and numbers.
        saida(r);
        t.commit();
    } catch (...) {
        if (numerador) devolveNumeros(numerador->sorteados);
        throw;
    }
    return r;
}

} // namespace

EmissaoEmAndamento::EmissaoEmAndamento()
    : std::runtime_error("Outra estação está emitindo notas fiscais neste momento. Aguarde o término e tente novamente.")
{
}

// Breaks the text at its own line ends and then wraps each paragraph at spaces. Empty paragraphs
// stay as empty lines, while an empty text gives no lines at all. `largura` must be positive: a
// width of 0 would cut nothing and the inner loop would not end.
QStringList LinhasObservacao(const QString& observacao, int largura)
{
    QString t = observacao;
    // The pair is replaced before the lone carriage return; the other way round, one Windows line
    // end would become two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty()) return {};
    QStringList r;
    for (const QString& paragrafo : t.split(QLatin1Char('\n'))) {
        QString resto = paragrafo;
        while (resto.size() > largura) {
            // The search starts at index `largura`, so a word that ends exactly at the width still
            // fits. With width 10, "ABCDE FGHIJ KL" is cut at the space at index 5 into "ABCDE"
            // and "FGHIJ KL". Where there is no space to cut at, the text is cut at the width
            // itself, which also guarantees that the rest gets shorter.
            int corte = resto.lastIndexOf(QLatin1Char(' '), largura);
            if (corte <= 0) corte = largura;
            r << resto.left(corte).trimmed();
            resto = resto.mid(corte).trimmed();
        }
        r << resto;
    }
    return r;
}

FormularioPreImpresso::Opcoes OpcoesFormulario()
{
    FormularioPreImpresso::Opcoes o;
    o.partilhaICMS = PegaParametro(QStringLiteral("ES_ICMS_PARTILHA")).Numero(0);
    o.mascaraCodigo = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed();
    // Taken once here, so all the forms of a batch show the same time even when printing takes
    // minutes.
    o.hora = HoraServidor();
    return o;
}

namespace {

// Reads notes for the forms, each statement prepared once for a whole run and each customer read
// once.
class LeitorNotas {
public:
    // The columns are read by position in `le`, `destinatario` and the loops over accounts, goods
    // and services, so a column added to or moved in one of these statements must be matched
    // there.
    LeitorNotas()
        : m_nota(dmSYS->SQLConn,
                 QStringLiteral("SELECT M.NUMERO, M.DTEMISSAO, M.ID_CLIFOR, M.VALORMERCADORIAS, M.VALORDESCONTO, M.VALORNOTA, "
                                "NF.BASECALCICM, NF.VALORICM, NF.BASECALCST, NF.VALORST, NF.VALORFRETE, NF.VALORSEGURO, NF.VALOROUTRASDESP, "
                                "NF.VALORIPI, NF.CODTIPOFRETE, NF.BASECALCULOISS, CF.CFOP, CF.NATUREZA, "
                                "S.PLACA, S.QUANTIDADE, S.ESPECIE, S.MARCA, S.NUMERO, S.PESOBRUTO, S.PESOLIQUIDO, CT.NOME, CT.SIGLAESTADO, "
                                "T.NOME, T.CNPJ, T.INSCRICAOESTADUAL, T.LOGRADOURO, T.NUMLOGRADOURO, T.COMPLEMENTO, "
                                "NF.VALORISS, S.DESCRICAOSERVICO, M.OBSERVACAO "
                                "FROM ENS_MOVIMENTO M LEFT JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NF.CODCFOP "
                                "LEFT JOIN ENS_NOTASAIDA S ON S.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                "LEFT JOIN CLF_CIDADE CT ON CT.CODCIDADE = S.CODCIDADE "
                                "LEFT JOIN ENT_TRANSPORTADORA T ON T.CODTRANSPORTADORA = M.CODTRANSPORTADORA "
                                "WHERE M.ID_MOVIMENTO = ?")),
          m_cliente(dmSYS->SQLConn,
                    QStringLiteral("SELECT NOME, CPFCNPJ, PESSOA, INSCESTADUAL, RG, ENDERECO, NUMERORUA, COMPLEMENTO, BAIRRO, CIDADE, "
                                   "ESTADO, TELEFONE, CEP, (SELECT FIRST 1 F.ORGEXP FROM CLF_PESSOAFISICA F WHERE F.ID_CLIFOR = C.ID_CLIFOR), "
                                   "(SELECT FIRST 1 TF.NUMERO FROM VW_TELEFONE TF WHERE TF.ID_CLIFOR = C.ID_CLIFOR) "
                                   "FROM VW_CLIFORENDERECO C WHERE ID_CLIFOR = ?")),
          m_contas(dmSYS->SQLConn, QStringLiteral("SELECT DUPLICATA, DTVENCIMENTO, VALOR FROM CNT_CONTA WHERE ID_MOVIMENTO = ? ORDER BY ID_CONTA")),
          m_itens(dmSYS->SQLConn,
                  QStringLiteral("SELECT I.ID_MERCADORIA, I.QUANTIDADE, I.VALORMERCADORIA, I.VALORTOTAL, "
                                 "COALESCE((SELECT FIRST 1 A.DESCRICAO FROM ENS_MERCADORIAAVULSA A "
                                 "WHERE A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO), E.DESCRICAO), E.CODCST, U.NOME, "
                                 "(SELECT FIRST 1 C.CODIGO FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = I.ID_MERCADORIA), "
                                 "(SELECT FIRST 1 C.ID_MERCADORIA FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = I.ID_MERCADORIA), "
                                 "AL.ALIQUOTA, CF.CFOP "
                                 "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = I.ID_MERCADORIA "
                                 "LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = E.CODUNIDADE "
                                 "LEFT JOIN EST_ALIQUOTA AL ON AL.CODALIQUOTA = I.CODALIQUOTA "
                                 "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP "
                                 "WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO")),
          m_servicos(dmSYS->SQLConn, QStringLiteral("SELECT S.QUANTIDADE, V.NOME, S.VALOR, S.ALIQUOTAISS FROM ENS_SERVICOSOS S "
                                                    "LEFT JOIN ENS_SERVICO V ON V.CODENSSERVICO = S.CODENSSERVICO "
                                                    "WHERE S.ID_MOVIMENTO = ? ORDER BY S.ID_SERVICOSOS"))
    {
    }

    // The note; `observacao` null: the stored observation as the batch window's memo shows it.
    FormularioPreImpresso::Nota le(int idMovimento, const QStringList* observacao)
    {
        using namespace FormularioPreImpresso;
        Nota n;
        QSqlQuery& q = m_nota.executa({idMovimento});
        // A missing note is an error and not an empty form; in a batch it ends the run, and
        // nothing is committed.
        if (!q.next()) throw std::runtime_error(QStringLiteral("A nota %1 não foi encontrada.").arg(idMovimento).toStdString());
        n.numero = tx(q.value(0));
        n.emissao = q.value(1).toDate();
        const int cliente = q.value(2).toInt();
        n.valorMercadorias = MoedaDe(q.value(3));
        n.valorDesconto = MoedaDe(q.value(4));
        n.valorNota = MoedaDe(q.value(5));
        n.baseICM = MoedaDe(q.value(6));
        n.valorICM = MoedaDe(q.value(7));
        n.baseST = MoedaDe(q.value(8));
        n.valorST = MoedaDe(q.value(9));
        n.frete = MoedaDe(q.value(10));
        n.seguro = MoedaDe(q.value(11));
        n.outrasDespesas = MoedaDe(q.value(12));
        n.ipi = MoedaDe(q.value(13));
        n.tipoFrete = tx(q.value(14));
        n.baseISS = MoedaDe(q.value(15));
        n.cfop = tx(q.value(16));
        n.natureza = tx(q.value(17));
        n.placa = tx(q.value(18));
        n.volumes = numeroTexto(q.value(19));
        n.especie = tx(q.value(20));
        n.marca = tx(q.value(21));
        n.numeracao = tx(q.value(22));
        n.pesoBruto = tx(q.value(23));
        n.pesoLiquido = tx(q.value(24));
        n.cidadeTransporte = tx(q.value(25));
        n.ufTransporte = tx(q.value(26));
        n.transportadora = tx(q.value(27));
        n.cnpjTransportadora = tx(q.value(28));
        n.ieTransportadora = tx(q.value(29));
        // The LEFT JOIN leaves the carrier's name null when the note has none. The test matters
        // for the street line, which would otherwise consist of its two separating blanks.
        n.temTransportadora = !q.value(27).isNull();
        if (n.temTransportadora) n.ruaTransportadora = tx(q.value(30)) + ' ' + tx(q.value(31)) + ' ' + tx(q.value(32));
        n.valorISS = MoedaDe(q.value(33));
        // The width is far above any normal description, so in practice the text is split only at
        // its own line breaks.
        n.descricaoServico = LinhasObservacao(q.value(34).toString(), 100000);
        n.observacao = observacao ? *observacao : LinhasObservacao(q.value(35).toString());
        q.finish();

        // The reference points into the cache and is copied from at once, before another customer
        // could be inserted.
        const Destinatario& d = destinatario(cliente);
        n.nome = d.nome;
        n.cpfCnpj = d.cpfCnpj;
        n.pessoa = d.pessoa;
        n.inscricaoEstadual = d.inscricaoEstadual;
        n.rg = d.rg;
        n.rua = d.rua;
        n.numeroRua = d.numeroRua;
        n.complemento = d.complemento;
        n.bairro = d.bairro;
        n.cidade = d.cidade;
        n.uf = d.uf;
        n.telefone = d.telefone;
        n.cep = d.cep;
        n.orgaoExpedidor = d.orgaoExpedidor;
        n.telefoneLista = d.telefoneLista;

        QSqlQuery& c = m_contas.executa({idMovimento});
        while (c.next()) n.parcelas << Parcela{tx(c.value(0)), c.value(1).toDate(), MoedaDe(c.value(2))};
        c.finish();

        QSqlQuery& i = m_itens.executa({idMovimento});
        while (i.next()) {
            Item it;
            it.idMercadoria = i.value(0).toInt();
            it.quantidade = i.value(1).toDouble();
            it.unitario = MoedaDe(i.value(2));
            it.total = MoedaDe(i.value(3));
            it.descricao = tx(i.value(4));
            it.cst = tx(i.value(5));
            it.unidade = tx(i.value(6));
            it.codigoPadrao = tx(i.value(7));
            it.idCodigo = i.value(8).toInt();
            it.aliquota = i.value(9).toDouble();
            n.itens << it;
            const QString cfop = tx(i.value(10));
            // Collects the distinct CFOPs in the order of the goods lines: 5102, 5405, 5102 gives
            // 5102 and 5405.
            if (!cfop.isEmpty() && !n.cfops.contains(cfop)) n.cfops << cfop;
        }
        i.finish();
        // The CFOP of services is added when the note has an ISS base, since the goods lines above
        // do not bring it.
        if (n.baseISS > Currency() && !cfopServico().isEmpty()) n.cfops << cfopServico();

        QSqlQuery& s = m_servicos.executa({idMovimento});
        while (s.next()) n.servicos << Servico{s.value(0).toDouble(), tx(s.value(1)), MoedaDe(s.value(2)), s.value(3).toDouble()};
        s.finish();
        if (!n.servicos.isEmpty()) n.aliquotaPrimeiroServico = n.servicos.first().aliquota;
        return n;
    }

private:
    struct Destinatario {
        QString nome, cpfCnpj, pessoa, inscricaoEstadual, rg, rua, numeroRua, complemento, bairro, cidade, uf, telefone, cep,
            orgaoExpedidor, telefoneLista;
    };
    const Destinatario& destinatario(int idCliFor)
    {
        auto it = m_destinatarios.find(idCliFor);
        if (it != m_destinatarios.end()) return *it;
        Destinatario d;
        QSqlQuery& q = m_cliente.executa({idCliFor});
        // A customer that is not found is cached as a blank record, so the form prints with empty
        // fields and the query is not repeated for its next note.
        if (q.next()) {
            d = {tx(q.value(0)), tx(q.value(1)), tx(q.value(2)), tx(q.value(3)), tx(q.value(4)), tx(q.value(5)), tx(q.value(6)), tx(q.value(7)),
                 tx(q.value(8)), tx(q.value(9)), tx(q.value(10)), tx(q.value(11)), tx(q.value(12)), tx(q.value(13)), tx(q.value(14)).left(10)};
        }
        q.finish();
        return *m_destinatarios.insert(idCliFor, d);
    }
    const QString& cfopServico()
    {
        // The flag records that the lookup was made, because an empty CFOP is a valid outcome;
        // testing the string alone would query again for each note.
        if (!m_cfopServicoLido) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CFOP FROM ENS_CFOP WHERE CODCFOP = ?"),
                                         {PegaParametro(QStringLiteral("ES_SERVICO_DENTRO")).Inteiro(0)});
            if (q.next()) m_cfopServico = tx(q.value(0));
            m_cfopServicoLido = true;
        }
        return m_cfopServico;
    }

    ComandoPreparado m_nota, m_cliente, m_contas, m_itens, m_servicos;
    QHash<int, Destinatario> m_destinatarios;
    QString m_cfopServico;
    bool m_cfopServicoLido = false;
};

} // namespace

// Passes the given lines even when they are empty, so the form shows what the caller has and the
// stored observation is not used.
FormularioPreImpresso::Nota CarregaNota(int idMovimento, const QStringList& observacao)
{
    LeitorNotas leitor;
    return leitor.le(idMovimento, &observacao);
}

// Each note counts as many forms as it fills, so the limit of the request is in forms. The lines
// pile up in the result and go to the printer in one piece at the end, once all the notes were
// read without error.
Resultado ImprimeLote(const Pedido& pedido, const QString& destino)
{
    const FormularioPreImpresso::Opcoes opcoes = OpcoesFormulario();
    std::optional<LeitorNotas> leitor;
    return executa(
        pedido, true,
        [&](int id, const Emitida&, Resultado& r) {
            // Created at the first note taken, so a run that finds none prepares no statements. It
            // reads on the connection of the open transaction and therefore sees the number and
            // date that Numerador has just written.
            if (!leitor) leitor.emplace();
            const FormularioPreImpresso::Nota n = leitor->le(id, nullptr);
            r.linhas << FormularioPreImpresso::Linhas(n, opcoes);
            const int f = FormularioPreImpresso::QuantidadeFormularios(n);
            r.formularios += f;
            return f;
        },
        [&](Resultado& r) {
            if (!r.linhas.isEmpty()) Portas::envia(destino, FormularioPreImpresso::BytesPara(destino, r.linhas));
        });
}

// Same run as ImprimeLote with the page text supplied by the caller. `pagina` is called after the
// note was numbered and before the commit, and an exception from it undoes the run. Each note
// counts as one form, so here the limit is a number of notes.
Resultado ImprimeLoteComFormulario(const Pedido& pedido, const QString& destino, const std::function<QStringList(int)>& pagina)
{
    return executa(
        pedido, true,
        [&](int id, const Emitida&, Resultado& r) {
            r.linhas << pagina(id);
            ++r.formularios;
            return 1;
        },
        [&](Resultado& r) {
            if (r.linhas.isEmpty()) return;
            QByteArray bytes;
            for (const QString& l : r.linhas) bytes += Codificacao::paraWindows1252(l) + "\r\n";
            Portas::envia(destino, bytes);
        });
}

// Changes nothing in the database: the note keeps its number, its dates and its status in the
// batch list, and a pending note prints as it is stored.
Resultado ImprimeNota(int idMovimento, const QStringList& observacao, const QString& destino)
{
    Resultado r;
    const FormularioPreImpresso::Nota n = CarregaNota(idMovimento, observacao);
    r.linhas = FormularioPreImpresso::Linhas(n, OpcoesFormulario());
    r.formularios = FormularioPreImpresso::QuantidadeFormularios(n);
    Portas::envia(destino, FormularioPreImpresso::BytesPara(destino, r.linhas));
    return r;
}

// --- the municipal batch file ------------------------------------------------------------------

namespace {

// Pads but does not cut: 15000 in 15 places becomes "000000000015000", while a value with more
// digits than the width comes out longer.
QString zeros(qint64 v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); }
QString dir(const QString& t, int w) { return PreencheEspacosDireita(t, w); }

// A field the layout takes as a number: its digits, zero-padded; anything else refused by name.
QString numeroCampo(const QString& valor, int w, const QString& campo)
{
    const QString v = valor.trimmed();
    bool ok = true;
    for (QChar c : v) ok = ok && c.isDigit();
    // A value that is too long is refused instead of cut, since a shortened code would be a
    // different one. An empty value passes and becomes all zeros; "1234567" in 8 places becomes
    // "01234567".
    if (!ok || v.size() > w) throw std::runtime_error(QStringLiteral("%1 inválido: \"%2\".").arg(campo, v).toStdString());
    return v.rightJustified(w, QLatin1Char('0'));
}

} // namespace

// The record has 39 characters: 1 for the type, 12 for the name padded with blanks, 15 for the
// registration, 3 fixed digits and 8 for the date. A registration that is not numeric throws.
QString RegistroCabecalho(const QString& inscricaoMunicipal, const QDate& data)
{
    return QStringLiteral("1") + QStringLiteral("NFE_LOTE    ") +
           numeroCampo(inscricaoMunicipal, 15, QStringLiteral("Inscrição municipal da empresa")) + QStringLiteral("030") +
           data.toString(QStringLiteral("yyyyMMdd"));
}

QString RegistroDetalhe(const DetalheNFSe& d)
{
    // Amounts go in cents without a separator: 150.00 becomes "000000000015000".
    const QString valor = zeros(d.valor.centavos(), 15);
    const QString cidade = numeroCampo(d.codigoCidade, 7, QStringLiteral("Código IBGE da cidade do cliente"));
    QString r = QStringLiteral("2") + zeros(d.idMovimento, 12) + QStringLiteral("1") + QStringLiteral("0001102") + QStringLiteral("T") + valor + valor +
                QStringLiteral("500");
    for (int i = 0; i < 7; ++i) r += QString(15, QLatin1Char('0'));
    // Fields are found by position, so their order and widths have to stay as they are. The
    // observation goes last because it is added without padding: anything placed after it would
    // have no fixed position.
    r += dir(d.cpfCnpj, 15) + Espacos(15) + Espacos(15) + dir(d.nome, 100) + dir(d.enderecoLinha, 50) + dir(d.numero, 10) +
         dir(d.complemento, 30) + dir(d.bairro, 30) + cidade + dir(d.uf, 2) + numeroCampo(d.cep, 8, QStringLiteral("CEP do cliente")) +
         dir(d.email, 100) + cidade + QStringLiteral("1102- VIGILANCIA , SEGURANCA OU MONITORAMENTO DE BENS") + d.observacao;
    return r;
}

// Has 41 characters: the type, the count of detail records in 10 places and the total in cents
// written twice in 15.
QString RegistroRodape(int quantidade, qint64 totalCentavos)
{
    return QStringLiteral("9") + zeros(quantidade, 10) + zeros(totalCentavos, 15) + zeros(totalCentavos, 15);
}

Resultado ExportaLote(const Pedido& pedido, const QString& pasta, const QDate& hoje)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 INSCMUNICIPAL FROM ECF_CONFIGURACAO"));
    // Built before the run starts, so an invalid registration is reported before any note is
    // marked or any number drawn. Without a configuration row the registration is written as
    // zeros.
    const QString cabecalho = RegistroCabecalho(q.next() ? tx(q.value(0)) : QString(), hoje);
    QStringList registros{cabecalho};
    std::optional<ComandoPreparado> cliente;
    QHash<int, DetalheNFSe> clientes;
    return executa(
        pedido, false,
        [&](int id, const Emitida& e, Resultado& r) {
            if (!cliente)
                cliente.emplace(dmSYS->SQLConn, QStringLiteral("SELECT CPFCNPJ, NOME, ENDERECO, NUMERORUA, COMPLEMENTO, BAIRRO, CODIGO_IBGE, "
                                                               "ESTADO, CEP, EMAIL FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"));
            DetalheNFSe d;
            d.idMovimento = id;
            d.valor = e.valor;
            d.observacao = e.observacao;
            const int idCliFor = e.idCliFor;
            // Each customer is read once per run, however many notes it has; one that is not found
            // is kept as a blank record.
            if (!clientes.contains(idCliFor)) {
                DetalheNFSe c;
                QSqlQuery& q = cliente->executa({idCliFor});
                if (q.next()) {
                    c.cpfCnpj = tx(q.value(0));
                    c.nome = tx(q.value(1));
                    // The street line already holds the number and the complement, and both go
                    // again in fields of their own below.
                    c.enderecoLinha = tx(q.value(2)) + ' ' + tx(q.value(3)) + ' ' + tx(q.value(4));
                    c.numero = tx(q.value(3));
                    c.complemento = tx(q.value(4));
                    c.bairro = tx(q.value(5));
                    c.codigoCidade = tx(q.value(6));
                    c.uf = tx(q.value(7));
                    // Punctuation is removed because the CEP field takes digits only: "80.010-000"
                    // becomes "80010000".
                    c.cep = tx(q.value(8)).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
                    c.email = tx(q.value(9));
                }
                q.finish();
                clientes.insert(idCliFor, c);
            }
            const DetalheNFSe& c = clientes[idCliFor];
            d.cpfCnpj = c.cpfCnpj;
            d.nome = c.nome;
            d.enderecoLinha = c.enderecoLinha;
            d.numero = c.numero;
            d.complemento = c.complemento;
            d.bairro = c.bairro;
            d.codigoCidade = c.codigoCidade;
            d.uf = c.uf;
            d.cep = c.cep;
            d.email = c.email;
            try {
                registros << RegistroDetalhe(d);
            } catch (const std::runtime_error& e) {
                // Adds the customer's name and the note's id to the message, so the user knows
                // which record to correct. The exception goes on and ends the whole run: one bad
                // record keeps the entire file from being written.
                throw std::runtime_error(QStringLiteral("Nota de %1 (%2): %3").arg(d.nome).arg(id).arg(QString::fromUtf8(e.what())).toStdString());
            }
            // Summed in whole cents, so the trailer matches the detail records exactly, with no
            // rounding.
            r.totalCentavos += d.valor.centavos();
            ++r.registros;
            return 1;
        },
        [&](Resultado& r) {
            registros << RegistroRodape(r.registros, r.totalCentavos);
            const QString base = QDir(Caminhos::mapeia(pasta)).filePath(QStringLiteral("NFE_LOTE") + hoje.toString(QStringLiteral("yyyyMMdd")));
            QString nome = base + QStringLiteral(".txt");
            // The first file of a day has no suffix and the following ones get "-2", "-3" and so
            // on, so an earlier batch is kept.
            for (int i = 2; QFileInfo::exists(nome); ++i) nome = base + QStringLiteral("-%1.txt").arg(i);
            ArquivoAtomico arquivo(nome);
            arquivo.abre();
            QByteArray bytes;
            // Each record is followed by two line ends, which leaves a blank line between records.
            for (const QString& reg : registros) bytes += Codificacao::paraWindows1252(reg) + "\r\n\r\n";
            arquivo.escreve(bytes);
            // Another program may take the name between the search above and this point. The file
            // is then not replaced, and the exception undoes the emission, so the notes can be
            // exported again.
            if (!arquivo.confirmaSemSubstituir()) throw std::runtime_error("O arquivo do lote foi criado por outro programa ao mesmo tempo. Exporte novamente.");
            r.arquivo = nome;
        });
}


// --- the batch list's own operations ------------------------------------------------------------

namespace LoteNota {

// Moves the note one step round the cycle E, N, J and back to E, so three calls bring it to where
// it started. A status outside the cycle is written back without its surrounding blanks, and a
// note that is not in the batch list is ignored.
void CicloStatus(int idMovimento)
{
    dmENS->AbreLoteNota(idMovimento);
    DataSet* l = dmENS->cdsLoteNota;
    if (l->IsEmpty()) return;
    Campo& s = l->FieldByName(QStringLiteral("STATUS"));
    const QString atual = s.AsString().trimmed();
    const QString novo = atual == QStringLiteral("E") ? QStringLiteral("N") : atual == QStringLiteral("N") ? QStringLiteral("J")
                         : atual == QStringLiteral("J") ? QStringLiteral("E") : atual;
    l->Edit();
    s.SetValue(novo);
    l->Post();
}

// A note that is no longer in the list is simply ignored, so a second call does nothing.
void Exclui(int idMovimento)
{
    dmENS->AbreLoteNota(idMovimento);
    if (!dmENS->cdsLoteNota->IsEmpty()) dmENS->cdsLoteNota->Delete();
}

// Goes by the status in the list it is given and does not read it again from the table. The
// deletions are committed together, and the count returned is of rows really deleted, so notes
// already gone are not in it.
int Esvazia(const QList<EmissaoLoteNota::NotaLote>& notas)
{
    int n = 0;
    Transacao t(dmSYS->SQLConn);
    for (const EmissaoLoteNota::NotaLote& l : notas)
        if (l.status.trimmed() != QStringLiteral("EMITIR"))
            n += dmSYS->Executa(QStringLiteral("DELETE FROM ENS_LOTENOTA WHERE ID_MOVIMENTO = ?"), {l.idMovimento}).numRowsAffected();
    t.commit();
    return n;
}

ObsISS Carrega(int idMovimento)
{
    ObsISS r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.OBSERVACAO, NF.ALIQUOTAISS, NF.VALORISS, NF.BASECALCULOISS FROM ENS_MOVIMENTO M "
                                                "LEFT JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!q.next()) return r;
    r.observacao = q.value(0).toString();
    r.aliquota = q.value(1).toDouble();
    const Currency valor = MoedaDe(q.value(2));
    r.base = MoedaDe(q.value(3));
    // When no rate is stored it is worked back from the amounts: a tax of 25 on a base of 500
    // gives 5 percent. Both must be above zero, which also avoids a division by zero.
    if (r.aliquota == 0 && valor > Currency() && r.base > Currency()) r.aliquota = (valor / r.base * Currency(100)).toDouble();
    return r;
}

namespace {

void gravaNota(int id, int opcao, const QString& observacao, double aliquota, bool todas)
{
    // Option 1 writes the observation, 2 the rate and 3 both. The caller holds the transaction, so
    // the updates of a note stand or fall together.
    if (opcao == 2 || opcao == 3) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT BASECALCULOISS, ALIQUOTAISS FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id});
        if (q.next()) {
            // With `todas`, a note without a base keeps the rate it had; for a single note the
            // typed rate is written whatever the base.
            const Currency base = MoedaDe(q.value(0));
            // On every listed note the rate changes only where there is a base to apply it to.
            const double taxa = !todas || base > Currency() ? aliquota : q.value(1).toDouble();
            // Stays invalid unless base and rate are both above zero, and then only the rate
            // column is written. A base of 250 at 2.5 percent gives 6.25, rounded to two places.
            QVariant iss;
            if (base > Currency() && taxa > 0) iss = (base * taxa / Currency(100)).arredondado(2).paraTextoSql(2);
            if (iss.isValid())
                dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET ALIQUOTAISS = ?, VALORISS = ? WHERE ID_MOVIMENTO = ?"), {taxa, iss, id});
            else
                dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET ALIQUOTAISS = ? WHERE ID_MOVIMENTO = ?"), {taxa, id});
        }
        dmSYS->Executa(QStringLiteral("UPDATE ENS_SERVICOSOS SET ALIQUOTAISS = ? WHERE ID_MOVIMENTO = ?"), {aliquota, id});
    }
    if (opcao == 1 || opcao == 3)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET OBSERVACAO = ? WHERE ID_MOVIMENTO = ?"), {observacao, id});
}

} // namespace

// For one note chosen by the user: the rate is stored even where there is no base yet.
void Grava(int idMovimento, int opcao, const QString& observacao, double aliquota)
{
    Transacao t(dmSYS->SQLConn);
    gravaNota(idMovimento, opcao, observacao, aliquota, false);
    t.commit();
}

void GravaTodas(const QList<int>& notas, int opcao, const QString& observacao, double aliquota)
{
    // One transaction for the whole list: if a note fails, those before it are not changed either.
    Transacao t(dmSYS->SQLConn);
    for (int id : notas) gravaNota(id, opcao, observacao, aliquota, true);
    t.commit();
}

// Each address is followed by an empty line, so two addresses give four entries; an index into the
// result is not an address index. Missing parts come out empty but their separators stay.
QStringList EnderecosCliente(int idCliFor)
{
    QStringList r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.LOGRADOURO, E.NUMERO, E.COMPLEMENTO, C.NOME, C.SIGLAESTADO FROM CLF_CLIFORENDERECO E "
                                                "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = E.CODCIDADE WHERE E.ID_CLIFOR = ? "
                                                "ORDER BY E.CODCLIFORENDERECO"),
                                 {idCliFor});
    while (q.next()) {
        r << tx(q.value(0)) + ' ' + tx(q.value(1)) + ' ' + tx(q.value(2)) + QStringLiteral(" - ") + tx(q.value(3)) + QStringLiteral(", ") + tx(q.value(4));
        r << QString();
    }
    return r;
}

} // namespace LoteNota

} // namespace EmissaoLoteNota
