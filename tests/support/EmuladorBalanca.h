#pragma once
// A Toledo scale on a pseudo-terminal, for the tests of the scale reading: the slave side is the
// "serial device" the program opens; a thread answers each ENQ the way it is told: a P05 weight,
// a P05B net weight with tare, garbage, or nothing at all. It counts the requests it saw. A
// pseudo-terminal passes bytes at once; with `noRitmoDaLinha` each byte takes the time a serial
// line at the speed, bits, parity and stop bits the program set would take (the benchmark).

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

class EmuladorBalanca {
public:
    EmuladorBalanca();
    ~EmuladorBalanca();
    EmuladorBalanca(const EmuladorBalanca&) = delete;
    EmuladorBalanca& operator=(const EmuladorBalanca&) = delete;

    // The device to open (the pseudo-terminal's slave).
    QString dispositivo() const { return m_escravo; }

    // What the scale answers from now on.
    void respondeP05(const QByteArray& peso);                              // STX + 5 chars + ETX
    void respondeP05B(const QByteArray& liquido, const QByteArray& tara);   // STX + 6 + 6 + ETX
    void respondeBytes(const QByteArray& bytes);                           // exactly these bytes
    void silencia();                                                       // never answers
    void noRitmoDaLinha(bool sim) { m_ritmo = sim; }
    int pedidos() const { return m_pedidos; }
    // The line speed (baud) the program had set when the last request came; 0 none yet.
    int velocidade() const { return m_velocidade; }

private:
    void atende();
    int m_mestre = -1;
    QString m_escravo;
    std::mutex m_trava;
    QByteArray m_resposta;
    bool m_silencio = true;
    std::atomic<int> m_pedidos {0};
    std::atomic<int> m_velocidade {0};
    std::atomic<bool> m_fim {false};
    std::atomic<bool> m_ritmo {false};
    std::thread m_thread;
};
