#pragma once
// Tax situation codes of an item: origin, ICMS CST and CSOSN, base modes, relief reasons, the CSTs of
// IPI, PIS and COFINS, the service-tax fields, and the names of the ICMS sub-groups.

#include "fiscal/nfe/codes/Enumeracoes.h"

#include <QString>

namespace nfe {

QString OrigemMercadoriaParaTexto(TOrigemMercadoria v);
TOrigemMercadoria TextoParaOrigemMercadoria(bool& ok, const QString& s);
// Partition and pass-on values are written with their base code ("10", "90", "41", "60") and read
// from "10part", "90part", "41rep", "60rep"; "91" reads as the transport documents' value.
QString CSTICMSParaTexto(TCSTICMS v);
TCSTICMS TextoParaCSTICMS(bool& ok, const QString& s);
QString CSOSNParaTexto(TCSOSN v);
TCSOSN TextoParaCSOSN(bool& ok, const QString& s);
QString ModalidadeBCParaTexto(TModalidadeBC v);
TModalidadeBC TextoParaModalidadeBC(bool& ok, const QString& s);
QString ModalidadeBCSTParaTexto(TModalidadeBCST v);
TModalidadeBCST TextoParaModalidadeBCST(bool& ok, const QString& s);
QString MotivoDesoneracaoParaTexto(TMotivoDesoneracao v);
TMotivoDesoneracao TextoParaMotivoDesoneracao(bool& ok, const QString& s);
QString CSTIPIParaTexto(TCSTIPI v);
TCSTIPI TextoParaCSTIPI(bool& ok, const QString& s);
QString CSTPISParaTexto(TCSTPIS v);
TCSTPIS TextoParaCSTPIS(bool& ok, const QString& s);
QString CSTCOFINSParaTexto(TCSTCOFINS v);
TCSTCOFINS TextoParaCSTCOFINS(bool& ok, const QString& s);
QString SituacaoISSQNParaTexto(TSituacaoISSQN v);
TSituacaoISSQN TextoParaSituacaoISSQN(bool& ok, const QString& s);
QString ExigibilidadeISSParaTexto(TExigibilidadeISS v);
TExigibilidadeISS TextoParaExigibilidadeISS(bool& ok, const QString& s);
QString IncentivoFiscalParaTexto(TIncentivoFiscal v);
TIncentivoFiscal TextoParaIncentivoFiscal(bool& ok, const QString& s);
QString RegimeEspecialParaTexto(TRegimeEspecial v);
TRegimeEspecial TextoParaRegimeEspecial(bool& ok, const QString& s);
QString IndicadorTotalParaTexto(TIndicadorTotal v);
TIndicadorTotal TextoParaIndicadorTotal(bool& ok, const QString& s);

// Alert identifier of the ICMS sub-group (the writer prefixes "N"): CST 00 "02" ... CST 90 "12".
QString CSTICMSParaIdGrupo(TCSTICMS v);
// Suffix of the ICMSSN sub-group tag ("101", "102" ...); empty for the first value.
QString CSOSNParaSufixoGrupo(TCSOSN v);
// Alert identifier of the ICMSSN sub-group ("10c" ...); empty for the first value.
QString CSOSNParaIdGrupo(TCSOSN v);

} // namespace nfe
