#pragma once
// The school history's printed figures: a stored workload or absence text rewritten as hours,
// the series' totals, the attendance percentage, the result of a series and the completion
// certificate's sentence.

#include <QDate>
#include <QString>
#include <QStringList>

namespace Historico {

// "0120:30" -> "120:30", "005:00" -> "5:00" (hours without leading zeros, minutes in two digits).
QString Horas(const QString& texto);

// Hours and minutes of a stored text (four hour digits when the fifth character is ":", else three).
struct Tempo {
    int horas = 0, minutos = 0;
    int emMinutos() const { return horas * 60 + minutos; }
    Tempo& operator+=(const Tempo& o)
    {
        horas += o.horas;
        minutos += o.minutos;
        return *this;
    }
};
Tempo LeTempo(const QString& texto);
// A total: minutes of 60 or more carried into the hours; "------" when it is zero.
QString Total(const Tempo& t);

// 0 without workload; 100 with workload and no absence; else |absences ÷ workload × 100 − 100|.
double Frequencia(const Tempo& carga, const Tempo& faltas);

// The history table's text and the certificate's phrase of a final result ("A", "E", "C", "P",
// "R" or a free text).
QString Resultado(const QString& codigo);
QString Situacao(const QString& codigo);

struct Aluno {
    QString nome, naturalidade, uf, nacionalidade, sexo, mae, pai;
    QDate nascimento;
};
// "Certificamos que ... do ENSINO FUNDAMENTAL." for the pupil's highest series.
QString Certificado(const Aluno& a, const QString& resultado, const QString& nomeSerie);
// The sentence wrapped at word boundaries into lines of at most `largura` characters.
QStringList Quebra(const QString& texto, int largura);

} // namespace Historico

#include <QList>

namespace Historico {

// One series of a pupil's history (model 1 or 2) with its subject lines.
struct Linha {
    int idDetalhe = 0;
    int codMateria = 0;
    QString materia, aprovacao, cargaHoraria, faltas;
};
struct Serie {
    int idHistorico = 0;       // 0: none yet
    int codEscola = 0;
    QString nomeSerie, resultado;
    int ano = 0, diasLetivos = 0, minimo = 0;
    QList<Linha> linhas;
};
Serie LeSerie(int idCliFor, int codSerie, int modelo);
QString LeObservacao(int idCliFor);

// One subject line of a series written at once: inserted when new (its key returned in
// `idDetalhe`), else changed. A line without subject is refused; the workload is kept as
// "hhhh:mm" and the absences as "hhh:mm".
void GravaLinha(int idHistorico, Linha& l);
void ExcluiLinha(int idHistorico, int idDetalhe);
// A typed workload or absence ("120:30", "45", "5:3") as stored with `digitosHora` hour digits;
// empty stays empty.
QString TempoGravado(const QString& digitado, int digitosHora);

// Writes the series' header, its lines and the pupil's observation in one transaction. A series
// without lines gets one line per subject the pupil has in any series (or, when none yet, per
// registered subject). Returns the series as read again.
Serie GravaSerie(int idCliFor, int codSerie, int modelo, const Serie& s, const QString& observacao);

// The printed history: one column per series code 1 to 9, the subjects as rows (those of the
// pupil's list with a line in the model: the common base first, at most ten, then the diversified
// part, at most three; a subject of neither part has no row but its absences count), each cell
// the subject's line of that series; the series' totals, result, "minimum/days/attendance",
// school and city under the rows; the certificate sentence for the highest series and the
// observation.
struct Celula {
    QString aprovacao, carga, faltas;   // as printed; empty when the series has no line for it
};
struct ColunaSerie {
    bool existe = false;                // the pupil has this series in the model
    QString serie, estab, cidade, rfinal, minimo, tcomum, tdiv, tothr;
    QList<Celula> comuns, diversificadas;   // one per row of the page
};
struct Folha {
    QStringList comuns, diversificadas;     // the rows' subject names
    QList<ColunaSerie> series;              // codes 1 to 9
    QStringList nomesSeries;                // the register's names of codes 1 to 9 (empty when none)
    QStringList certificado;                // three lines justified to 102 characters
    QStringList observacao;                 // at most four lines justified to 105 characters
};
Folha Impressao(int idCliFor, int modelo);
// The pupil's data of the certificate: birthplace and its state, nationality, sex, parents.
Aluno LeAluno(int idCliFor);

} // namespace Historico
