#pragma once
#include "engine/as3/class_printer.h"
namespace tarnel::as3 { BodyText DecompileMethodBody(const AbcBlock& abc, uint32_t methodIndex, int depth); }
