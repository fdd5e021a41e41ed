/*
 * Supplies the throwing ends of the inline arithmetic checks and the fixed message each fault
 * carries.
 */
#include "Checked.h"

#include "FloatError.h"

namespace brv {

// Returns literals only, so nothing allocates and the pointer outlives the exception.
const char* FloatError::what() const noexcept {
    switch (kind_) {
        case Kind::DivisionByZero:
            return "Floating point division by zero";
        case Kind::InvalidOperation:
            return "Invalid floating point operation";
        case Kind::Overflow:
            return "Floating point overflow";
    }
    // Reached only when kind_ matches no case above.
    return "Floating point error";
}

void RaiseDivisionByZero() { throw FloatError(FloatError::Kind::DivisionByZero); }
void RaiseInvalidOperation() { throw FloatError(FloatError::Kind::InvalidOperation); }
void RaiseOverflow() { throw FloatError(FloatError::Kind::Overflow); }

}  // namespace brv
