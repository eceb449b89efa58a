#pragma once
// Enumerations that belong to the NF-e and NFC-e alone: web services and their address-table names,
// message schemas, model and layout version, QR-code version, a few field codes, the display texts
// of the printed documents and the NF-e event-code reader.

#include "fiscal/nfe/codes/Enumeracoes.h"

#include <QString>

namespace nfe {

QString ServicoNFeParaTexto(TServicoNFe v);
TServicoNFe TextoParaServicoNFe(bool& ok, const QString& s);
TSchemaNFe ServicoNFeParaSchema(TServicoNFe v);
QString SchemaNFeParaTexto(TSchemaNFe v);        // value name without "sch": "consStatServ", "Erro" ...
QString SchemaEventoParaTexto(TSchemaNFe v);     // "e110110" ...; empty for non-event schemas
QString FinalidadeEmissaoParaTexto(TFinalidadeEmissao v);
TFinalidadeEmissao TextoParaFinalidadeEmissao(bool& ok, const QString& s);
QString ModeloDFParaTexto(TModeloDF v);
TModeloDF TextoParaModeloDF(bool& ok, const QString& s);
QString ModeloDFParaPrefixo(TModeloDF v);        // "NFCe" or "NFe"
QString VersaoDFParaTexto(TVersaoDF v);
double VersaoDFParaNumero(TVersaoDF v);
TVersaoDF NumeroParaVersaoDF(bool& ok, double numero);
QString VersaoQrCodeParaTexto(TVersaoQrCode v);
double VersaoQrCodeParaNumero(TVersaoQrCode v);
QString OperacaoVeiculoParaTexto(TOperacaoVeiculo v);
TOperacaoVeiculo TextoParaOperacaoVeiculo(bool& ok, const QString& s);
QString CondicaoVeiculoParaTexto(TCondicaoVeiculo v);
TCondicaoVeiculo TextoParaCondicaoVeiculo(bool& ok, const QString& s);
QString TipoArmaParaTexto(TTipoArma v);
TTipoArma TextoParaTipoArma(bool& ok, const QString& s);
QString IndicadorEscalaParaTexto(TIndicadorEscala v);
TIndicadorEscala TextoParaIndicadorEscala(bool& ok, const QString& s);
QString ModalidadeFreteParaTexto(TModalidadeFrete v);
TModalidadeFrete TextoParaModalidadeFrete(bool& ok, const QString& s);
QString IndicadorIntermediadorParaTexto(TIndicadorIntermediador v);
TIndicadorIntermediador TextoParaIndicadorIntermediador(bool& ok, const QString& s);
QString TipoAutorizacaoParaTexto(TTipoAutorizacao v);
TTipoAutorizacao TextoParaTipoAutorizacao(bool& ok, const QString& s);

// The general event type of an NF-e event code ("110112" is the cancellation by substitution here).
TTipoEvento TextoParaTipoEventoNFe(bool& ok, const QString& s);
// Registers TextoParaTipoEventoNFe under the kind "NFe"; called once at program start.
void RegistrarConversorEventoNFe();

// Display texts of the printed documents.
QString RestricaoVeiculoParaDescricao(int tpRest);
QString CorDenatranParaDescricao(const QString& cCorDENATRAN);
QString CondicaoVeiculoParaDescricao(TCondicaoVeiculo v);
QString CondicaoChassiParaDescricao(const QString& vin);
QString EspecieVeiculoParaDescricao(int espVeic);
QString TipoVeiculoParaDescricao(int tpVeic);
QString CombustivelVeiculoParaDescricao(const QString& tpComb);
QString OperacaoVeiculoParaDescricao(TOperacaoVeiculo v);
QString TipoArmaParaDescricao(TTipoArma v);
QString ModalidadeFreteParaDescricao(TModalidadeFrete v, TVersaoDF versao);

} // namespace nfe
