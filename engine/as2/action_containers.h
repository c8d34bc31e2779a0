#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>
namespace tarnel::as2 {
struct ButtonCondition { uint8_t transitions = 0; uint8_t keyCode = 0; bool overDownToIdle = false; std::span<const uint8_t> actions; };
bool ReadButtonConditions(std::span<const uint8_t> bytes, std::vector<ButtonCondition>& out, std::string& error);
struct ClipEvent { uint32_t events = 0; uint8_t keyCode = 0; std::span<const uint8_t> actions; };
bool ReadClipActions(std::span<const uint8_t> bytes, uint8_t swfVersion, std::vector<ClipEvent>& out, std::string& error);
}
