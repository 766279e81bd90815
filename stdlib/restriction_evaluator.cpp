// Evaluation of a restriction code at a parameter vector, alone or with its
// gradient by forward-mode differentiation.
//
// The walk is an operator-precedence parse with explicit stacks rather than
// recursion, so that no nesting depth in a text can exhaust the machine
// stack. Precedence: "+" "-" below "*" "/" below "^", all left to right;
// a unary sign belongs to its operand, so it binds tighter than "^"
// ("-2^2" is 4, "2^-1" is 0.5).
#include <cmath>
#include <vector>

#include "stdlib/restriction_internal.h"
#include "yvtextwin.h"

namespace restriction {

namespace {

// A value and, when gradients are carried, its gradient.
struct Dual {
    double v;
    std::vector<double> g;
};

int Precedence(unsigned char op) { return op == '^' ? 3 : op == '*' || op == '/' ? 2 : 1; }

bool IsBinary(unsigned char op) { return op == '+' || op == '-' || op == '*' || op == '/' || op == '^'; }

// Unary signs as kept on the operator stack.
constexpr unsigned char kNegate = 'm';
constexpr unsigned char kPlus = 'p';

class Walk {
public:
    Walk(const double *p, int n, double *const *R) : p_(p), n_(n), R_(R) { }

    Dual Run(const unsigned char *code)
    {
        TokenReader r(code);
        if (r.Peek() == kStart)
            r.Next();
        int open = 0;
        bool operand = true;
        for (;;) {
            unsigned char t = r.Peek();
            if (operand) {
                if (t == '+' || t == '-') {
                    r.Next();
                    ops_.push_back(t == '-' ? kNegate : kPlus);
                    continue;
                }
                if (t == '(') {
                    r.Next();
                    ops_.push_back('(');
                    ++open;
                    continue;
                }
                if (t == kNumber) {
                    r.Next();
                    Push(NumberOf(r.text));
                } else if (t == kAmpersand) {
                    r.Next();
                    Parameter(r);
                } else {
                    Push(0); // no operand where one belongs: it counts as 0
                }
                operand = false;
                ApplySigns();
                continue;
            }
            if (IsBinary(t)) {
                r.Next();
                while (!ops_.empty() && IsBinary(ops_.back()) && Precedence(ops_.back()) >= Precedence(t))
                    Reduce();
                ops_.push_back(t);
                operand = true;
                continue;
            }
            if (t == ')' && open > 0) {
                r.Next();
                while (ops_.back() != '(')
                    Reduce();
                ops_.pop_back();
                --open;
                ApplySigns();
                continue;
            }
            break;
        }
        while (!ops_.empty()) {
            unsigned char op = ops_.back();
            if (op == '(')
                ops_.pop_back();
            else if (op == kNegate || op == kPlus)
                ApplySigns();
            else
                Reduce();
        }
        return std::move(values_.back());
    }

private:
    void Push(double v)
    {
        values_.push_back(Dual{v, {}});
        if (R_)
            values_.back().g.assign(n_, 0.0);
    }

    void Parameter(TokenReader &r)
    {
        int k = -1;
        if (r.Peek() == kNumber) {
            r.Next();
            k = IntegerPartOf(r.text);
        }
        if (k < 0 || k >= n_) {
            Push(0);
            return;
        }
        values_.push_back(Dual{p_[k], {}});
        if (R_)
            values_.back().g.assign(R_[k], R_[k] + n_);
    }

    void ApplySigns()
    {
        while (!ops_.empty() && (ops_.back() == kNegate || ops_.back() == kPlus)) {
            if (ops_.back() == kNegate) {
                Dual &x = values_.back();
                x.v = -x.v;
                for (double &gi : x.g)
                    gi = -gi;
            }
            ops_.pop_back();
        }
    }

    static double Divide(double a, double b, bool &shown)
    {
        if (b == 0 && !shown) {
            PopErrorMessage("Restriction error: Division by zero");
            shown = true;
        }
        return a / b;
    }

    static double Power(double a, double b)
    {
        if ((a == 0 && b < 0) || (a < 0 && b != std::floor(b)))
            PopErrorMessage("Restriction error: Power invalid");
        return std::pow(a, b);
    }

    void Reduce()
    {
        unsigned char op = ops_.back();
        ops_.pop_back();
        Dual b = std::move(values_.back());
        values_.pop_back();
        Dual &a = values_.back();
        std::vector<double> &ga = a.g;
        const std::vector<double> &gb = b.g;
        switch (op) {
        case '+':
            a.v += b.v;
            for (size_t i = 0; i < ga.size(); ++i)
                ga[i] += gb[i];
            break;
        case '-':
            a.v -= b.v;
            for (size_t i = 0; i < ga.size(); ++i)
                ga[i] -= gb[i];
            break;
        case '*':
            for (size_t i = 0; i < ga.size(); ++i)
                ga[i] = a.v * gb[i] + b.v * ga[i];
            a.v *= b.v;
            break;
        case '/': {
            // One message for the operation, however many entries divide.
            bool shown = false;
            double bb = b.v * b.v;
            for (size_t i = 0; i < ga.size(); ++i)
                ga[i] = Divide(b.v * ga[i] - a.v * gb[i], bb, shown);
            a.v = Divide(a.v, b.v, shown);
            break;
        }
        case '^': {
            double v = Power(a.v, b.v);
            if (!ga.empty()) {
                // d(a^b)/da = b a^(b-1): finite at a zero base, where the
                // form (b / a) a^b is not. An entry that does not depend on
                // the base or the exponent stays exactly 0.
                double dBase = b.v == 0 ? 0 : b.v * std::pow(a.v, b.v - 1);
                double dExponent = v == 0 ? 0 : std::log(a.v) * v;
                for (size_t i = 0; i < ga.size(); ++i) {
                    double gi = 0;
                    if (ga[i] != 0)
                        gi += ga[i] * dBase;
                    if (gb[i] != 0)
                        gi += gb[i] * dExponent;
                    ga[i] = gi;
                }
            }
            a.v = v;
            break;
        }
        }
    }

    const double *p_;
    int n_;
    double *const *R_;
    std::vector<Dual> values_;
    std::vector<unsigned char> ops_;
};

} // namespace

double Value(const unsigned char *code, const double *p, int n) { return Walk(p, n, nullptr).Run(code).v; }

double ValueAndGradient(const unsigned char *code, const double *p, int n, double *const *R, double *grad)
{
    Dual d = Walk(p, n, R).Run(code);
    if (R && grad)
        for (int i = 0; i < n; ++i)
            grad[i] = d.g[i];
    return d.v;
}

} // namespace restriction
