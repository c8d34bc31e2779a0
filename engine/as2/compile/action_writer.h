#pragma once
// Writes action records: pushes merged into one record while nothing else
// comes between, branches to labels, and the size fields of with, try and
// function records filled in once their blocks end. Limits of the format
// (branch distance, record and block sizes) become errors, not wrong bytes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/action_operands.h"

namespace tarnel::as2::compile {

class ActionWriter {
public:
    explicit ActionWriter(uint8_t swfVersion) : version_(swfVersion) {}

    // Strings pushed so far, in order of first use (a first pass gathers them).
    const std::vector<std::string>& PushedStrings() const { return pushed_; }
    // Writes a constant pool of these strings first; pushes of them then take
    // their index. Only what fits in one pool record is used.
    void UsePool(const std::vector<std::string>& strings);

    using Label = size_t;
    Label NewLabel();
    void Bind(Label label);

    void Op(uint8_t code);
    void Op(uint8_t code, const std::vector<uint8_t>& operands);
    void Branch(uint8_t code, Label target); // actioncode::Jump or actioncode::If

    void PushString(const std::string& utf8);
    void PushNumber(double v);
    void PushInteger(int32_t v);
    void PushBoolean(bool v);
    void PushNull();
    void PushUndefined();
    void PushRegister(uint8_t r);

    // A record whose operands end in a 16-bit size of the block after it;
    // CloseBlock sets the size to the bytes written since.
    size_t OpenBlock(uint8_t code, const std::vector<uint8_t>& operands);
    void CloseBlock(size_t block);
    // try: three sizes at operand offsets 1, 3 and 5, set part by part.
    size_t OpenTry(const std::vector<uint8_t>& operands);
    void EndTryPart(size_t block, int part);
    // Records written so far (ifFrameLoaded counts the records it skips).
    size_t RecordCount() {
        Flush();
        return records_;
    }
    // The byte offset the next record starts at, and a byte rewritten there later.
    size_t Position() {
        Flush();
        return bytes_.size();
    }
    void PatchByte(size_t at, uint8_t value) { bytes_[at] = value; }

    // Strings as the movie stores them: UTF-8 from SWF 6 on, Latin-1 before.
    std::vector<uint8_t> Text(const std::string& utf8);
    // An error when the movie cannot store the text.
    void CheckText(const std::string& utf8) { (void)Text(utf8); }
    // The operand of gotoLabel and setTarget.
    std::vector<uint8_t> StringOperand(const std::string& utf8);

    // The list with its end action; false with the first problem.
    bool Finish(std::vector<uint8_t>& out, std::string& error);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    void SetError(std::string e) {
        if (error_.empty()) error_ = std::move(e);
    }

private:
    void Flush();
    void Push(const tarnel::PushValue& value);

    uint8_t version_;
    std::vector<std::string> pushed_;
    std::map<std::string, uint16_t> pool_;
    std::map<std::string, bool> seen_;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> pending_; // operands of the push being gathered
    std::vector<size_t> labels_;   // position of each label, SIZE_MAX until bound
    struct Fixup {
        size_t at, next;
        Label label;
    };
    std::vector<Fixup> fixups_;
    struct Block {
        size_t sizeAt, start;
        size_t partStart = 0;
    };
    std::vector<Block> blocks_;
    size_t records_ = 0;
    std::string error_;
};

} // namespace tarnel::as2::compile
