#pragma once
// A Toledo scale on a pseudo-terminal, for the tests of the scale reading: the slave side is the
// "serial device" the program opens; a thread answers each ENQ the way it is told: a P05 weight,
// a P05B net weight with tare, garbage, or nothing at all. It counts the requests it saw.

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
    int pedidos() const { return m_pedidos; }

private:
    void atende();
    int m_mestre = -1;
    QString m_escravo;
    std::mutex m_trava;
    QByteArray m_resposta;
    bool m_silencio = true;
    std::atomic<int> m_pedidos {0};
    std::atomic<bool> m_fim {false};
    std::thread m_thread;
};
