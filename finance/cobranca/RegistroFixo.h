#pragma once
// The bank files are written and read through the shared fixed-width records, under the
// collection's own namespace.

#include "platform/core/RegistroFixo.h"

namespace Cobranca {
using namespace Fixo;
}
