// Compiles the test programs' precompiled headers (see tests/support/CMakeLists.txt); nothing else.
