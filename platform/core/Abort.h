#pragma once
// The silent abort: stops the current action after the user has already been told why.
// Event loops and handlers catch it and do nothing more.

#include <exception>

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operação cancelada"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }
