#pragma once
// Text routines for XML values, the date-time text of the layouts and the UTC offset every
// date-time of the layouts 3.10 and 4.00 carries (per state, with the Brazilian summer time of the
// years that had it, or the workstation's, or a fixed text).

#include "fiscal/nfe/codes/DataHora.h"

#include <QString>
#include <QVariant>

namespace nfe {

// Prepares a value for an XML element: accents removed (other characters outside printable ASCII
// except tab, LF and CR become blanks), & < > " ' escaped, runs of blanks collapsed,
// line breaks turned into `quebraLinha`, both ends trimmed.
QString FiltrarTextoXML(bool retirarEspacos, const QString& texto, bool retirarAcentos = true,
                        bool substituirQuebrasLinha = true, const QString& quebraLinha = QStringLiteral(";"));
// Accented Latin letters to their plain letters; other characters outside printable ASCII (except
// tab, LF and CR) to blanks.
QString TiraAcentos(const QString& texto);
// Restores a value read from an XML element (CDATA markers dropped, or entities decoded), trimmed.
QString RestaurarTextoXML(const QString& texto);
// True when `texto` begins with one item of `lista` ("|item1|item2|").
bool ExisteNaLista(const QString& texto, const QString& lista);
// Position (from 1) of `sub` in `texto` at or after `inicio`; 0 when none or `sub` is empty.
int PosicaoAPartir(const QString& sub, const QString& texto, int inicio = 1);
// `n` left-filled with zeros to `largura`, keeping its last `largura` characters.
QString CompletaZerosEsquerda(qint64 n, int largura);
inline QVariant SeEntaoVariant(bool condicao, const QVariant& seVerdade, const QVariant& seFalso)
{
    return condicao ? seVerdade : seFalso;
}

// YYYY-MM-DDTHH:NN:SS (milliseconds dropped).
QString DataHoraParaTextoXML(TDateTime valor);

enum class TTimeZoneModoDeteccao : uint8_t { tzSistema, tzPCN, tzManual };

class TTimeZoneConf {
public:
    TTimeZoneModoDeteccao ModoDeteccao() const { return m_modo; }
    QString TimeZoneStr() const { return m_texto; }
    void SetModoDeteccao(TTimeZoneModoDeteccao modo);
    // Throws std::runtime_error with the Portuguese message of the first broken rule; the stored
    // text is then unchanged.
    void SetTimeZoneStr(const QString& valor);
    // Copies mode and text as they stand.
    void Assign(const TTimeZoneConf& origem);

private:
    TTimeZoneModoDeteccao m_modo = TTimeZoneModoDeteccao::tzSistema;
    QString m_texto;
};

// The process-wide settings the writers consult (one thread at a time).
TTimeZoneConf& TimeZoneConfGlobal();

// UTC offset text ("-03:00") for a state abbreviation at a moment, by the global settings.
QString FusoHorarioUF(const QString& uf, TDateTime dataHora);
// The workstation's offset ("-03:00") in force at `momento` (local time; 0 = now), so a document
// dated in another season gets the offset of its own date.
QString FusoHorarioSistema(TDateTime momento = 0);
bool EhHorarioDeVerao(const QString& uf, TDateTime dataHora);
TDateTime InicioHorarioDeVerao(int ano);   // 0 when the year had none
TDateTime FimHorarioDeVerao(int ano);      // 0 when the year had none
TDateTime PrimeiroDomingoDoMes(int ano, int mes);
TDateTime TerceiroDomingoDoMes(int ano, int mes);
TDateTime DataCarnaval(int ano);
TDateTime DataPascoa(int ano);

} // namespace nfe
