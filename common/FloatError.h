#pragma once
// The three floating-point faults the program reports. Checked arithmetic
// helpers raise them; only the event-handler boundary of the window catches.
#include <exception>
#include <string>

namespace brv {

class FloatError : public std::exception {
public:
    enum class Kind { DivisionByZero, InvalidOperation, Overflow };

    explicit FloatError(Kind kind) : kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

}  // namespace brv
