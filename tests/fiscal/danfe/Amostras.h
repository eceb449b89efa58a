#pragma once
// Sample documents and a plain engine holder for the printout tests.
#include "fiscal/nfe/danfe/DadosImpressao.h"

#include <memory>

namespace amostras {

// An authorised NF-e (model 55, layout 4.00) with `itens` items of known values.
void preencheNFe(nfe::TNFe& nfe, int itens, int numero = 1234);
// An authorised NFC-e (model 65) with three items, a discount and a QR code.
void preencheNFCe(nfe::TNFe& nfe);

class Motor final : public nfe::danfe::MotorDANFE {
public:
    std::vector<std::unique_ptr<nfe::TNFe>> notas;
    std::vector<nfe::danfe::EventoImpresso> eventos;
    bool temEventos = false;
    std::unique_ptr<nfe::danfe::InutilizacaoImpressa> inutilizacao;
    nfe::danfe::TFisDFeDANFeReport* danfe = nullptr;

    nfe::TNFe& nova() { notas.push_back(std::make_unique<nfe::TNFe>()); return *notas.back(); }
    int QuantidadeNotas() const override { return int(notas.size()); }
    const nfe::TNFe& Nota(int i) const override { return *notas.at(size_t(i)); }
    const std::vector<nfe::danfe::EventoImpresso>* Eventos() const override { return temEventos ? &eventos : nullptr; }
    const nfe::danfe::InutilizacaoImpressa* Inutilizacao() const override { return inutilizacao.get(); }
    QString PegaURLConsultaNFCe(int, nfe::TTipoAmbiente, double) const override { return QStringLiteral("www.nfce.fazenda.sp.gov.br/consulta"); }
    QString MontaURLQRCode(const nfe::TNFe&) const override { return {}; }
    QString MontaDadosContingencia(const nfe::TNFe&) const override { return QStringLiteral("350000000000000000123456789012341234"); }
    nfe::danfe::TFisDFeDANFeReport* DANFE() const override { return danfe; }
    void SetDANFE(nfe::danfe::TFisDFeDANFeReport* d) override;
    // per-document folders: <folder><literal>\<CNPJ>\<yyyymm>\ when asked for
    bool separaPastas = false, literal = false, pelaEmissao = false;
    QString GetPath(const QString& pasta, const QString& lit, const QString& cnpj, const QString&, nfe::TDateTime data,
                    const QString&) const override
    {
        if (!separaPastas) return pasta;
        return pasta + lit + (lit.isEmpty() ? QString() : QStringLiteral("\\")) + cnpj + QStringLiteral("\\")
               + nfe::DataDe(data).toString(QStringLiteral("yyyyMM"));
    }
    bool AdicionarLiteral() const override { return literal; }
    bool EmissaoPathNFe() const override { return pelaEmissao; }
};

} // namespace amostras
