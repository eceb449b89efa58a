#pragma once
// The CT-e of a freight: its row of data (TRA_FRETE_CTE) proposed the first time, kept, and turned
// into the CT-e text file with the issuer, shipper, recipient, route and units read from the
// database; the CT-e number drawn once; a freight put in the shipper's send batch once.

#include "verticals/freight/ArquivoCte.h"
#include "verticals/freight/DadosFrete.h"

#include <QStringList>
#include <QVariantHash>

namespace Frete {

// The window's lists, in order (a stored code is the leading digit, or the position for the kind).
const QStringList& TomadoresCte();
const QStringList& PagamentosCte();
const QStringList& TiposCte();
const QStringList& ImpressoesCte();
const QStringList& EmissoesCte();
const QStringList& ModaisCte();
const QStringList& ServicosCte();
const QStringList& FinalidadesCte();
const QStringList& RetiradasCte();
const QStringList& LotacoesCte();

// The observation proposed for a new CT-e: driver, CPF, plates, DT number and invoice numbers,
// joined by "  -  ".
QString ObservacaoCte(const Frete& f);
// A freight's CT-e row as first proposed (the stored row completed when it has none yet):
// shipper TR_REMETENTE, CFOP TR_CFOP, arrival on the freight's date, ICMS zero, the observation.
QVariantHash PropostaCte(const Frete& f);
// Whether the CT-e row has been filled (it has an arrival date).
bool CtePreenchido(const Frete& f);

// Keeps the CT-e row of a freight (one transaction).
void GravaLinhaCte(int codFrete, const QVariantHash& cte);

// The choices that live only while the file is written.
struct EscolhasCte {
    QString impressao, emissao, modal, servico, finalidade, retira, lotacao;
};

// The CT-e number: with TR_AUTO_CTE the freight's CTRC, drawn from the counter "CODCTE" and stored
// the first time (a second generation reuses it, also from another workstation); otherwise the
// freight's number.
int NumeroCte(int codFrete);
// Everything the file needs, read for the freight's leg `trecho`.
DadosCte DadosCteDoFrete(const Frete& f, int trecho, const EscolhasCte& escolhas, int numero);

// Puts the freight in the shipper's send batch; false when it is already pending there.
bool IncluiNoLoteCte(int codFrete);

} // namespace Frete
