/*
 * Builds the datasets behind the school registers and publishes them through one global pointer.
 * The constructor creates each dataset from its query, table and key, then wraps the event
 * handlers of two of them so that new rows get default values. Column titles are kept apart, in a
 * table looked up by dataset name, and are applied to a dataset's fields on request. The lessons
 * dataset depends on a class parameter, so it is opened through DiasLetivosDaTurma, which sets the
 * parameter first.
 */
#include "verticals/school/dmESC.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/formSplash.h"

#include <tuple>
#include <vector>

// Null until the module's constructor has finished and again after its destructor; code that can
// run outside that span must not dereference it.
TdmESC* dmESC = nullptr;

BALCORA_REGISTRA_MODULO(TdmESC)

TdmESC::TdmESC(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmESC"));
    AtualizaSplash(QStringLiteral("Criando ambiente de escola..."));
    // Every register passes through here. Leaving out the counter passes an empty name on to
    // NovoRegistro; cdsDivisao is the one that gives its own.
    auto registro = [this](const char* nome, const char* sql, const char* tabela, const char* chave, const char* contador = nullptr) {
        return NovoRegistro(this, QString::fromLatin1(nome), QString::fromLatin1(sql), QString::fromLatin1(tabela), QString::fromLatin1(chave),
                            contador ? QString::fromLatin1(contador) : QString());
    };
    cdsCurso = registro("cdsCurso", "SELECT CODCURSO, NOME, VALOR, MATERIALDIDATICO, TAXAADICIONAL, MATRICULA FROM ESC_CURSO ORDER BY NOME",
                        "ESC_CURSO", "CODCURSO");
    cdsEscola = registro("cdsEscola", "SELECT CODESCOLA, NOME, TELEFONE, SIGLA, CODCIDADE FROM ESC_ESCOLA ORDER BY NOME", "ESC_ESCOLA", "CODESCOLA");
    cdsFaculdade = registro("cdsFaculdade", "SELECT CODFACULDADE, SIGLA, NOME FROM ESC_FACULDADE ORDER BY NOME", "ESC_FACULDADE", "CODFACULDADE");
    cdsTurma = registro("cdsTurma", "SELECT CODTURMA, NOME, CODCURSO, TURNO, DTINICIO, DTFIM, ATIVA FROM ESC_TURMA ORDER BY NOME", "ESC_TURMA",
                        "CODTURMA");
    cdsGrau = registro("cdsGrau", "SELECT CODGRAU, NOME FROM ESC_GRAU ORDER BY NOME", "ESC_GRAU", "CODGRAU");
    cdsRaca = registro("cdsRaca", "SELECT CODRACAALUNO, NOME FROM ESC_RACA ORDER BY NOME", "ESC_RACA", "CODRACAALUNO");
    cdsMateria = registro("cdsMateria", "SELECT CODMATERIA, NOME, NUMERICO, BASENACIONAL, ORDEM, GRUPO FROM ESC_MATERIA ORDER BY CODMATERIA",
                          "ESC_MATERIA", "CODMATERIA");
    cdsSerie = registro("cdsSerie", "SELECT CODSERIE, NOME FROM ESC_SERIE ORDER BY NOME", "ESC_SERIE", "CODSERIE");
    cdsDivisao = registro("cdsDivisao", "SELECT CODDIVISAO, NOME, PONTO_MAXIMO, PONTO_MINIMO FROM ESC_DIVISAO ORDER BY NOME", "ESC_DIVISAO",
                          "CODDIVISAO", "CODBIMESTRE");
    // The query is bound to :TURMA, and the same parameter later supplies the class of new rows.
    cdsDiasLetivos = registro("cdsDiasLetivos",
                              "SELECT CODLETIVO, CODTURMA, CODMATERIA, AULAS_BIM1, AULAS_BIM2, AULAS_BIM3, AULAS_BIM4, LETIVO_BIM1, "
                              "LETIVO_BIM2, LETIVO_BIM3, LETIVO_BIM4 FROM ESC_DIASLETIVOS WHERE CODTURMA = :TURMA ORDER BY CODMATERIA",
                              "ESC_DIASLETIVOS", "CODLETIVO");
    // A new subject is ordered by its code until someone changes its order.
    auto antes = cdsMateria->BeforePost;
    // The handler already installed is kept and called first, since replacing it outright would
    // lose its work. The order matters: ORDEM is copied from CODMATERIA, so the code must be in
    // place by then. A new subject with code 12 and no order gets 12; an order typed as 3 stays 3.
    cdsMateria->BeforePost = [antes](DataSet& ds) {
        // Read before the earlier handler runs, so the decision rests on the state in which the
        // post began.
        const bool nova = ds.State() == DataSet::Estado::Insercao;
        if (antes) antes(ds);
        if (nova && ds.FieldByName(QStringLiteral("ORDEM")).IsNull())
            ds.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(ds.FieldByName(QStringLiteral("CODMATERIA")).AsInteger());
    };
    auto novoDia = cdsDiasLetivos->OnNewRecord;
    cdsDiasLetivos->OnNewRecord = [novoDia](DataSet& ds) {
        if (novoDia) novoDia(ds);
        // Taken from the parameter at the moment of insertion, so a new row belongs to the class
        // on view and is found again by the query's own filter.
        ds.FieldByName(QStringLiteral("CODTURMA")).SetAsInteger(ds.parametro(QStringLiteral("TURMA")).toInt());
    };
    // Set last, so that whoever finds the pointer filled finds every dataset and handler ready.
    dmESC = this;
}

TdmESC::~TdmESC()
{
    // Clears the pointer only if it still refers to this object; a module created later keeps its
    // own.
    if (dmESC == this) dmESC = nullptr;
}

void TdmESC::DiasLetivosDaTurma(int codTurma)
{
    // Closed first so that the new class takes effect on opening, even when another class was on
    // view. The titles are set last, on the fields of the reopened dataset.
    cdsDiasLetivos->Close();
    cdsDiasLetivos->setParametro(QStringLiteral("TURMA"), codTurma);
    cdsDiasLetivos->Open();
    RotulaColunas(cdsDiasLetivos);
}

void TdmESC::RotulaColunas(DataSet* ds)
{
    using Rotulos = std::vector<std::tuple<const char*, const char*, bool>>;
    // Built once, on the first call. The keys must match the object names of the datasets, and
    // each entry holds field, title and whether to mark the field.
    static const QHash<QString, Rotulos> rotulos = {
        {QStringLiteral("cdsCurso"),
         {{"NOME", "Nome", false}, {"VALOR", "Valor Curso", true}, {"MATERIALDIDATICO", "Mat.Didático", true},
          {"TAXAADICIONAL", "Tx.Adicional", true}, {"MATRICULA", "Matrícula", true}}},
        {QStringLiteral("cdsEscola"), {{"NOME", "Nome", false}, {"TELEFONE", "Telefone", true}}},
        {QStringLiteral("cdsFaculdade"), {{"SIGLA", "Sigla", true}, {"NOME", "Nome", false}}},
        {QStringLiteral("cdsTurma"),
         {{"NOME", "Nome", false}, {"CODCURSO", "Curso", true}, {"TURNO", "Turno", true}, {"DTINICIO", "Dt.Início", true},
          {"DTFIM", "Dt.Fim", true}, {"ATIVA", "Ativo?", true}}},
        {QStringLiteral("cdsGrau"), {{"NOME", "Nome", false}}},
        {QStringLiteral("cdsRaca"), {{"NOME", "Nome", false}}},
        {QStringLiteral("cdsMateria"),
         {{"CODMATERIA", "Código", true}, {"NOME", "Nome", false}, {"NUMERICO", "Numérico?", true}, {"BASENACIONAL", "Base Nacional?", true},
          {"GRUPO", "Grupo", true}}},
        {QStringLiteral("cdsSerie"), {{"NOME", "Nome", false}}},
        {QStringLiteral("cdsDivisao"),
         {{"CODDIVISAO", "Código", true}, {"NOME", "Descrição", false}, {"PONTO_MAXIMO", "Pont.Máxima", true},
          {"PONTO_MINIMO", "Pont.Mínima", true}}},
        {QStringLiteral("cdsDiasLetivos"),
         {{"CODMATERIA", "Matéria", true}, {"AULAS_BIM1", "Nº Aulas: 1º", true}, {"AULAS_BIM2", "Nº Aulas: 2º", true},
          {"AULAS_BIM3", "Nº Aulas: 3º", true}, {"AULAS_BIM4", "Nº Aulas: 4º", true}, {"LETIVO_BIM1", "Dia Letivo: 1º", true},
          {"LETIVO_BIM2", "Dia Letivo: 2º", true}, {"LETIVO_BIM3", "Dia Letivo: 3º", true}, {"LETIVO_BIM4", "Dia Letivo: 4º", true}}},
    };
    // A dataset whose name is not in the table yields an empty list and is left unchanged. Columns
    // not listed, such as CODCURSO in cdsCurso, keep the label they had.
    for (const auto& [campo, rotulo, mostra] : rotulos.value(ds->objectName())) {
        Campo* c = ds->FindField(QLatin1String(campo));
        if (!c) continue;
        c->setDisplayLabel(QString::fromUtf8(rotulo));
        // Tag is set but never reset here; for entries flagged false, which are the NOME columns,
        // it keeps its previous value.
        if (mostra) c->Tag = 1;
    }
}
