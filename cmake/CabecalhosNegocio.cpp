// Compiles the business libraries' precompiled headers (see the top CMakeLists.txt); nothing else.
