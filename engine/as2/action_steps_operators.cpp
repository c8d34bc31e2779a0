// Operators and conversions: actions that take their operands off the stack
// and push one value, printed as an operator or a function call.
#include "engine/as2/action_decoder.h"

namespace tarnel::as2::decode {

namespace {

struct Form {
    ExprKind kind = ExprKind::Binary; // Call: text is the function's name
    const char* text = nullptr;
};

struct Operator {
    uint8_t code;
    uint8_t arity; // operands, taken off the stack last first
    Form form;
    Form flash4; // before version 5, when it prints otherwise
};

constexpr Form Bin(const char* op) { return {ExprKind::Binary, op}; }
constexpr Form Fn(const char* name) { return {ExprKind::Call, name}; }

// Flash 4's untyped +, == and < print as those operators only before
// version 5: later the operators compile to the typed actions. And and or
// evaluate both sides and give a boolean: Flash 4's && and ||.
constexpr Operator kOperators[] = {
    {actioncode::Add, 2, Fn("flash4Add"), Bin("+")},
    {actioncode::Equals, 2, Fn("flash4Equals"), Bin("==")},
    {actioncode::Less, 2, Fn("flash4Less"), Bin("<")},
    {actioncode::And, 2, Bin("and"), Bin("&&")},
    {actioncode::Or, 2, Bin("or"), Bin("||")},
    {actioncode::Add2, 2, Bin("+"), {}},
    {actioncode::Subtract, 2, Bin("-"), {}},
    {actioncode::Multiply, 2, Bin("*"), {}},
    {actioncode::Divide, 2, Bin("/"), {}},
    {actioncode::Modulo, 2, Bin("%"), {}},
    {actioncode::Equals2, 2, Bin("=="), {}},
    {actioncode::Less2, 2, Bin("<"), {}},
    {actioncode::Greater, 2, Bin(">"), {}},
    {actioncode::StrictEquals, 2, Bin("==="), {}},
    {actioncode::StringEquals, 2, Bin("eq"), {}},
    {actioncode::StringLess, 2, Bin("lt"), {}},
    {actioncode::StringGreater, 2, Bin("gt"), {}},
    {actioncode::StringAdd, 2, Bin("add"), {}},
    {actioncode::InstanceOf, 2, Bin("instanceof"), {}},
    {actioncode::BitAnd, 2, Bin("&"), {}},
    {actioncode::BitOr, 2, Bin("|"), {}},
    {actioncode::BitXor, 2, Bin("^"), {}},
    {actioncode::ShiftLeft, 2, Bin("<<"), {}},
    {actioncode::ShiftRight, 2, Bin(">>"), {}},
    {actioncode::ShiftRightU, 2, Bin(">>>"), {}},
    {actioncode::Not, 1, {ExprKind::Unary, "!"}, {}},
    {actioncode::TypeOf, 1, {ExprKind::Unary, "typeof "}, {}},
    {actioncode::Increment, 1, {ExprKind::Increment, ""}, {}},
    {actioncode::Decrement, 1, {ExprKind::Decrement, ""}, {}},
    {actioncode::StringLength, 1, Fn("length"), {}},
    {actioncode::MbLength, 1, Fn("mblength"), {}},
    {actioncode::StringExtract, 3, Fn("substring"), {}},
    {actioncode::MbSubstring, 3, Fn("mbsubstring"), {}},
    {actioncode::Ord, 1, Fn("ord"), {}},
    {actioncode::Chr, 1, Fn("chr"), {}},
    {actioncode::MbOrd, 1, Fn("mbord"), {}},
    {actioncode::MbChr, 1, Fn("mbchr"), {}},
    {actioncode::ToInteger, 1, Fn("int"), {}},
    {actioncode::ToNumber, 1, Fn("Number"), {}},
    {actioncode::ToString, 1, Fn("String"), {}},
    {actioncode::Random, 1, Fn("random"), {}},
    {actioncode::GetTime, 0, Fn("getTimer"), {}},
    {actioncode::TargetPath, 1, Fn("targetPath"), {}},
};

} // namespace

bool PushOperator(uint8_t code, uint8_t version, Stack& stack) {
    for (const Operator& op : kOperators) {
        if (op.code != code) continue;
        const Form& form = version < 5 && op.flash4.text ? op.flash4 : op.form;
        std::vector<ExprPtr> operands(op.arity);
        for (size_t k = op.arity; k-- > 0;) operands[k] = Pop(stack);
        stack.push_back(form.kind == ExprKind::Call ? CallExpr(form.text, std::move(operands))
                                                    : NodeExpr(form.kind, form.text, std::move(operands)));
        return true;
    }
    return false;
}

} // namespace tarnel::as2::decode
