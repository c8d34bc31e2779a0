#pragma once
#include <cstdint>
#include <span>
#include <string>
namespace tarnel::as2 {
struct DecompileOptions { uint8_t swfVersion = 10; int startDepth = 0; };
struct DecompileResult { std::string text; bool complete = true; };
DecompileResult DecompileActions(std::span<const uint8_t> actions, const DecompileOptions& options);
}
