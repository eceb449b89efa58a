/*
 * Declares a(), whose body in Usa.cpp returns the result of b().
 */
#pragma once
int a();
