#pragma once
// The fingerprint reader of a workstation: a device that opens and closes, an enrolment that yields
// the finger's template as text, a capture of a finger to identify, and an index of (template, id)
// pairs that names the id of a captured finger. Error codes follow the reader: 0 is success.
//
// Workstations without a reader driver (and the tests) use the simulated reader, whose fingers are
// names: the finger put on it next is chosen with colocaDedo(), and its template is a fixed text
// made from that name, so enrolment and identification run end to end without a device.

#include <QHash>
#include <QString>

#include <memory>

class LeitorBiometrico {
public:
    virtual ~LeitorBiometrico() = default;

    // The reader's version as shown in window captions (" - BSP Version : v1.0").
    virtual QString versao() const = 0;
    // Opens the device; 0 on success.
    virtual int abre() = 0;
    virtual void fecha() = 0;

    struct Leitura {
        int erro = 0;        // 0 when a finger was read
        QString modelo;      // the template as text
    };
    // Captures the staff member's finger for enrolment.
    virtual Leitura cadastra(int id) = 0;
    // Captures a finger to identify.
    virtual Leitura captura() = 0;

    // The identification index: templates with the ids they belong to (an empty template is
    // accepted and never matches). 0 on success.
    virtual int adicionaModelo(const QString& modelo, int id) = 0;
    virtual void limpaIndice() = 0;
    // The id whose template matches the captured one, 0 when none.
    virtual int identifica(const QString& modelo) const = 0;
};

class LeitorBiometricoSimulado : public LeitorBiometrico {
public:
    QString versao() const override { return QStringLiteral("1.0"); }
    int abre() override;
    void fecha() override { m_aberto = false; }
    Leitura cadastra(int id) override;
    Leitura captura() override;
    int adicionaModelo(const QString& modelo, int id) override;
    void limpaIndice() override { m_indice.clear(); }
    int identifica(const QString& modelo) const override;

    // The finger the next reading finds; empty: nobody puts a finger (the reading fails).
    void colocaDedo(const QString& dedo) { m_dedo = dedo; }
    // Unplugs (or plugs back) the device: abre() then fails.
    void desconecta(bool desligado) { m_desligado = desligado; }
    // The template the simulated reader makes for a finger.
    static QString modeloDoDedo(const QString& dedo);
    bool aberto() const { return m_aberto; }

private:
    QString m_dedo;
    bool m_desligado = false;
    bool m_aberto = false;
    QHash<QString, int> m_indice;
};

namespace LeitoresBiometricos {
// The reader of this workstation (the simulated one until a driver installs its own).
LeitorBiometrico& atual();
// Installs the reader of this workstation (nullptr puts the simulated one back).
void define(std::unique_ptr<LeitorBiometrico> leitor);
} // namespace LeitoresBiometricos
