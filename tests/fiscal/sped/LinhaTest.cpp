/*
 * Checks that a plain text field gets the delimiter in front.
 */
#include "fiscal/files/sped/FisTXTClass.h"

#include <gtest/gtest.h>

TEST(SpedLinha, Compila) { TFisTXTClass t; t.Delimitador = "|"; EXPECT_EQ(t.FormataTexto("A"), "|A"); }
