/*
 * Decides whether a procedural input is shown by working out its text expression in three passes:
 * Tokenise splits the text into nodes, ToRPN puts them in postfix order, and EvaluateRPN computes
 * them on a stack. The free IsProceduralInputVisible finds the input by name and gives its
 * expression to Evaluate, which runs the passes in that order. Input nodes carry a pointer
 * obtained from the material and their values are read in the last pass, so the material's inputs
 * must not change during a call. A pass that fails logs an error and the answer becomes true.
 */
#include "Runtime/Graphics/Substance/VisibleIf.h"

#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace VisibleIf
{
namespace
{
// The order matters: EvaluateRPN tells binary operators (kOr to kDivide) and prefix operators
// (kNegate to kNot) apart by range, and each value indexes OperatorPrecedence. The components y, z
// and w have no names; they are kComponentX plus 1, 2 and 3, so 17 to 20 are taken.
enum Code : int
{
    kOr = 0,
    kAnd = 1,
    kEqual = 2,
    kNotEqual = 3,
    kGreater = 4,
    kGreaterEqual = 5,
    kLess = 6,
    kLessEqual = 7,
    kAdd = 8,
    kSubtract = 9,
    kMultiply = 10,
    kDivide = 11,
    kNegate = 12,
    kIdentity = 13,
    kNot = 14,
    kOpen = 15,
    kClose = 16,
    kComponentX = 17,
};

// Indexed by Code; a higher number binds tighter. Or is 0, and is 1, equality 2, ordering 3, sums
// 4, products 5 and prefix operators 6. A new code needs its entry at the same position, or every
// later operator changes its binding.
constexpr int OperatorPrecedence[21] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8, 8, 8};
constexpr const char* kPrefix = "ProceduralInput VisibleIf evaluator error: ";

void Error(const std::string& text)
{
    ErrorString((kPrefix + text).c_str());
}

Node Operator(int code)
{
    Node n;
    n.kind = kOperator;
    n.code = code;
    return n;
}

// The dot is not a name character, so in input.size.y the name ends at "size" and the component is
// left for Tokenise. The cast is needed because isalnum is undefined for negative char values.
bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Up to `count` non-space characters at p (after white space), as "%Ns" reads them.
size_t Word(const char* p, size_t count, char* out)
{
    // Writes a terminator after the last character, so out needs count + 1 bytes; the longest
    // request here is 5 characters into a buffer of 8. Stopping at white space means "< =" is not
    // read as "<=".
    size_t n = 0;
    while (n < count && p[n] != '\0' && !std::isspace(static_cast<unsigned char>(p[n])))
    {
        out[n] = p[n];
        ++n;
    }
    out[n] = '\0';
    return n;
}

const char* SkipSpace(const char* p)
{
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// An input reference at p; the end of what it consumed, or null. name gets the name.
const char* InputReference(const char* p, std::string& name)
{
    // Accepts input.name and input["name"]. Any other shape returns null without an error, which
    // lets the caller try its remaining token kinds on the same text.
    const char* q = SkipSpace(p);
    if (std::strncmp(q, "input", 5) != 0)
        return nullptr;
    q += 5;
    const bool bracket = *q == '[';
    if (bracket)
    {
        if (q[1] != '"')
            return nullptr;
        q += 2;
    }
    else if (*q == '.')
        ++q;
    else
        return nullptr;
    const char* start = q;
    // A name is cut at 127 characters. In the bracket form a longer name then fails the closing
    // quote test below.
    while (IsNameChar(*q) && q - start < 127)
        ++q;
    if (q == start)
        return nullptr;
    name.assign(start, q);
    if (bracket)
    {
        if (q[0] != '"' || q[1] != ']')
            return nullptr;
        q += 2;
    }
    return q;
}

enum class Tokenised
{
    kOk,
    kVisible, // an error was logged
};

// Tries the token kinds in a fixed order at each position and appends one node per token. The
// order decides ambiguous text: signs before numbers, two-character operators before single ones.
// Returns kOk at the end of the text, and kVisible as soon as something cannot be read.
Tokenised Tokenise(const ProceduralMaterial* material, const char* text, std::vector<Node>& tokens)
{
    const char* p = text;
    char word[8];
    std::string name;
    while (true)
    {
        const char* s = SkipSpace(p);
        if (*s == '\0')
            return Tokenised::kOk;
        // 1: a sign is always an operator (a number never starts with one).
        if (*s == '-' || *s == '+')
        {
            // Signs are pushed as binary operators here; ToRPN turns them into prefix ones from
            // their context. Taking them before numbers makes "3-2" the three tokens 3, minus, 2
            // instead of 3 and -2.
            tokens.push_back(Operator(*s == '-' ? kSubtract : kAdd));
            p = s + 1;
            continue;
        }
        // 2: a number.
        {
            char* end = nullptr;
            // strtof leaves end at s when it finds no number, which is how other tokens fall
            // through. An exponent belongs to the number, so "1e-2" is one token in spite of its
            // sign.
            const float value = std::strtof(s, &end);
            if (end != s)
            {
                Node n;
                n.kind = kFloat;
                n.f = value;
                tokens.push_back(n);
                p = end;
                continue;
            }
        }
        // 3: two-character operators.
        if (Word(s, 2, word) == 2)
        {
            // Must come before the one-character step: otherwise "<=" would be taken as "<" and
            // the left-over "=" would match nothing and end in an error.
            static const struct
            {
                const char* text;
                int code;
            } kTwo[] = {{"||", kOr},       {"&&", kAnd},          {"==", kEqual},
                        {"!=", kNotEqual}, {">=", kGreaterEqual}, {"<=", kLessEqual}};
            int code = -1;
            for (const auto& t : kTwo)
                if (std::strcmp(word, t.text) == 0)
                    code = t.code;
            if (code >= 0)
            {
                tokens.push_back(Operator(code));
                p = s + 2;
                continue;
            }
        }
        // 4: one-character operators.
        {
            int code = -1;
            switch (*s)
            {
            case '!':
                code = kNot;
                break;
            // Round and square brackets give the same codes, so both group. The bracket of
            // input["name"] does not get here, because InputReference consumes it together with
            // the name.
            case '(':
            case '[':
                code = kOpen;
                break;
            case ')':
            case ']':
                code = kClose;
                break;
            case '*':
                code = kMultiply;
                break;
            case '/':
                code = kDivide;
                break;
            case '<':
                code = kLess;
                break;
            case '>':
                code = kGreater;
                break;
            default:
                break;
            }
            if (code >= 0)
            {
                tokens.push_back(Operator(code));
                p = s + 1;
                continue;
            }
        }
        // 5: an input reference, with an optional component.
        if (const char* end = InputReference(s, name))
        {
            p = end;
            const SubstanceInput* input = material ? material->FindSubstanceInput(name) : nullptr;
            if (input == nullptr)
            {
                // Not an input: it counts as true.
                Node n;
                n.kind = kBool;
                n.b = true;
                tokens.push_back(n);
                continue;
            }
            Node n;
            n.kind = kInput;
            // Without a suffix the first component is used, so input.size means the same as
            // input.size.x.
            n.code = kComponentX;
            n.input = input;
            if (p[0] == '.' && (p[1] == 'x' || p[1] == 'y' || p[1] == 'z' || p[1] == 'w'))
            {
                // Components count from 0, so an input with two components accepts x and y, while
                // z is 2 and fails the test 2 >= 2. This check keeps the later read of
                // value.scalar within the input's own components.
                const int component = p[1] == 'x' ? 0 : p[1] == 'y' ? 1 : p[1] == 'z' ? 2 : 3;
                if (component >= input->GetComponentCount())
                {
                    Error(Format("component %c does not exist for input %s.", p[1], name.c_str()));
                    return Tokenised::kVisible;
                }
                n.code = kComponentX + component;
                p += 2;
            }
            tokens.push_back(n);
            continue;
        }
        // 6: booleans.
        if (Word(s, 4, word) == 4 && std::strcmp(word, "true") == 0)
        {
            Node n;
            n.kind = kBool;
            n.b = true;
            tokens.push_back(n);
            p = s + 4;
            continue;
        }
        if (Word(s, 5, word) == 5 && std::strcmp(word, "false") == 0)
        {
            // A default Node is already a bool holding false.
            tokens.push_back(Node());
            p = s + 5;
            continue;
        }
        Error(Format("unrecognized token at the end of the visibleIf expression: %s", s));
        return Tokenised::kVisible;
    }
}

// Shunting-yard: operands go straight to the output, operators wait on the stack until one that
// binds no tighter arrives. For "1+2*3" the product outranks the waiting sum, so the output is 1 2
// 3 * +, which gives 7. Returns false for a closing bracket that has no opening one.
bool ToRPN(const std::vector<Node>& tokens, std::vector<Node>& output)
{
    std::vector<Node> stack;
    stack.reserve(tokens.size());
    // Starting as if after an opening bracket makes a sign at the very beginning a prefix sign.
    Node previous = Operator(kOpen);
    for (Node token : tokens)
    {
        if (token.kind != kOperator)
            output.push_back(token);
        else
        {
            // A sign is a prefix when it follows an operator other than a closing bracket. In
            // "2--3" the first minus follows an operand and subtracts, the second follows that
            // minus and negates, giving 5; in "(1)-3" the minus subtracts.
            if ((token.code == kAdd || token.code == kSubtract) && previous.kind == kOperator &&
                previous.code != kClose)
                token.code = token.code == kAdd ? kIdentity : kNegate;
            if (token.code == kOpen)
                stack.push_back(token);
            else if (token.code == kClose)
            {
                while (!stack.empty() && stack.back().code != kOpen)
                {
                    output.push_back(stack.back());
                    stack.pop_back();
                }
                if (stack.empty())
                {
                    Error("mismatched parentheses.");
                    return false;
                }
                stack.pop_back();
            }
            else
            {
                // The >= groups equal precedence from the left: "8-3-2" becomes 8 3 - 2 -, which
                // is 3. With > it would be 8 - (3 - 2), which is 7. An opening bracket stops the
                // popping, so operators outside it wait.
                while (!stack.empty() && stack.back().code != kOpen &&
                       OperatorPrecedence[stack.back().code] >= OperatorPrecedence[token.code])
                {
                    output.push_back(stack.back());
                    stack.pop_back();
                }
                stack.push_back(token);
            }
        }
        previous = token;
    }
    // An opening bracket that was never closed is still on the stack and goes to the output too;
    // EvaluateRPN does not know its code as an operator and reports it.
    while (!stack.empty())
    {
        output.push_back(stack.back());
        stack.pop_back();
    }
    return true;
}

Node Bool(bool value)
{
    Node n;
    n.kind = kBool;
    n.b = value;
    return n;
}

Node Float(float value)
{
    Node n;
    n.kind = kFloat;
    n.f = value;
    return n;
}

// Each node either pushes a value or replaces its operands by a result, so a well-formed
// expression leaves exactly one entry. Only bool and float nodes are ever pushed, which is what
// asBool and asFloat expect. Every error returns true.
bool EvaluateRPN(const ProceduralMaterial* material, const std::vector<Node>& rpn)
{
    std::vector<Node> stack;
    stack.reserve(rpn.size());
    for (const Node& node : rpn)
    {
        if (node.kind == kBool || node.kind == kFloat)
        {
            stack.push_back(node);
            continue;
        }
        if (node.kind == kInput)
        {
            const float* s = node.input->value.scalar;
            // The live value is read here. Inputs of type 0 become a bool from their first
            // component whatever component was named; the others become the float of the chosen
            // component.
            stack.push_back(node.input->type == 0 ? Bool(s[0] != 0.0f) : Float(s[node.code - kComponentX]));
            continue;
        }
        const int code = node.code;
        const bool prefix = code >= kNegate && code <= kNot;
        const bool binary = code >= kOr && code <= kDivide;
        if (!prefix && !binary)
        {
            Error("unrecognized operand during RPN evaluation.");
            return true;
        }
        if (stack.size() < (prefix ? 1u : 2u))
        {
            Error("not enough operands during RPN evaluation.");
            return true;
        }
        if (prefix)
        {
            const Node a = stack.back();
            stack.pop_back();
            stack.push_back(code == kNegate     ? Float(-asFloat(a, material))
                            : code == kIdentity ? Float(asFloat(a, material))
                                                : Bool(!asBool(a, material)));
            continue;
        }
        // The right operand was pushed last and comes off first; swapping the two would turn 8 3 -
        // into -5.
        const Node right = stack.back();
        stack.pop_back();
        const Node left = stack.back();
        stack.pop_back();
        Node result;
        switch (code)
        {
        case kOr:
            result = Bool(asBool(left, material) || asBool(right, material));
            break;
        case kAnd:
            result = Bool(asBool(left, material) && asBool(right, material));
            break;
        case kEqual:
            // Comparisons work on floats, with a bool counting as 1 or 0, so a true input equals
            // 1. The match is exact, without a tolerance.
            result = Bool(asFloat(left, material) == asFloat(right, material));
            break;
        case kNotEqual:
            result = Bool(asFloat(left, material) != asFloat(right, material));
            break;
        case kGreater:
            result = Bool(asFloat(left, material) > asFloat(right, material));
            break;
        case kGreaterEqual:
            result = Bool(asFloat(left, material) >= asFloat(right, material));
            break;
        case kLess:
            result = Bool(asFloat(left, material) < asFloat(right, material));
            break;
        case kLessEqual:
            result = Bool(asFloat(left, material) <= asFloat(right, material));
            break;
        case kAdd:
            result = Float(asFloat(left, material) + asFloat(right, material));
            break;
        case kSubtract:
            result = Float(asFloat(left, material) - asFloat(right, material));
            break;
        case kMultiply:
            result = Float(asFloat(left, material) * asFloat(right, material));
            break;
        default:
            // kDivide lands here, since the range check above has excluded every other code.
            // Dividing by zero gives an infinity or NaN under IEEE rules, and both convert to
            // true.
            result = Float(asFloat(left, material) / asFloat(right, material));
            break;
        }
        stack.push_back(result);
    }
    // An expression of white space alone gives no tokens and ends here, logged and visible,
    // whereas an empty string returns earlier in Evaluate without a message.
    if (stack.empty())
    {
        Error("empty stack at the end of RPN evaluation.");
        return true;
    }
    if (stack.size() > 1)
    {
        Error("too many operands left in the stack at the end of RPN evaluation.");
        return true;
    }
    return asBool(stack.back(), material);
}
} // namespace

// Any nonzero float is true. The remaining cases are for nodes EvaluateRPN does not put on its
// stack; they warn and return true, in line with errors meaning visible.
bool asBool(const Node& node, const ProceduralMaterial*)
{
    switch (node.kind)
    {
    case kBool:
        return node.b;
    case kFloat:
        return node.f != 0.0f;
    case kInput:
        WarningString("ProceduralInput VisibleIf evaluator error: ProceduralInput token should have been converted to "
                      "bool already.");
        return true;
    case kOperator:
        WarningString("ProceduralInput VisibleIf evaluator error: converting an operator to a bool is not supported.");
        return true;
    default:
        WarningString("ProceduralInput VisibleIf evaluator error: unknown operator type during to-bool conversion.");
        return true;
    }
}

// The counterpart of asBool: the fallbacks return 1, the float form of true, so both conversions
// agree on a bad node.
float asFloat(const Node& node, const ProceduralMaterial*)
{
    switch (node.kind)
    {
    case kBool:
        return node.b ? 1.0f : 0.0f;
    case kFloat:
        return node.f;
    case kInput:
        WarningString("ProceduralInput VisibleIf evaluator error: ProceduralInput token should have been converted to "
                      "float already.");
        return 1.0f;
    case kOperator:
        WarningString("ProceduralInput VisibleIf evaluator error: converting an operator to a float is not supported.");
        return 1.0f;
    default:
        WarningString("ProceduralInput VisibleIf evaluator error: unknown operator type during to-float conversion.");
        return 1.0f;
    }
}

bool Evaluate(const ProceduralMaterial* material, const std::string& expression)
{
    if (expression.empty())
        return true;
    std::vector<Node> tokens;
    tokens.reserve(32);
    if (Tokenise(material, expression.c_str(), tokens) != Tokenised::kOk)
        return true;
    std::vector<Node> rpn;
    rpn.reserve(tokens.size());
    if (!ToRPN(tokens, rpn))
        return true;
    return EvaluateRPN(material, rpn);
}
} // namespace VisibleIf

bool IsProceduralInputVisible(const ProceduralMaterial* material, const OrvaneStr& name)
{
    if (material == nullptr)
        return true;
    const SubstanceInput* input = material->FindSubstanceInput(std::string(name.c_str()));
    if (input == nullptr)
        return true;
    return VisibleIf::Evaluate(material, input->visibleIf);
}

bool ProceduralMaterial::IsProceduralInputVisible(const std::string& name) const
{
    // The leading :: selects the free function; the bare name would find this member first.
    return ::IsProceduralInputVisible(this, OrvaneStr(name));
}
