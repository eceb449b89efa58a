#pragma once

// The wall-time aims checked by the tests are those of the optimised build. A build instrumented
// with AddressSanitizer runs several times slower (every memory access checked), so there the
// limits only guard against a hang or a wait that should not be there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int fatorTempo = 5;
#else
inline constexpr int fatorTempo = 1;
#endif

// Limit in milliseconds for an aim of `ms` in the build being tested.
constexpr long long limiteTempo(long long ms) { return ms * fatorTempo; }
