// A fatal error as a returned value: the message of the fatal-error exit,
// handed up to the one place that ends the program with it. The box that
// explained the error to the operator has been shown where it happened.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorvel::scheduler {

struct Fatal {
    std::string message;  // written by the fatal-error exit as it stands
};

// No result but perhaps a fatal error.
using MaybeFatal = std::optional<Fatal>;

// A result, or the fatal error that took its place.
template <typename T>
class OrFatal {
public:
    OrFatal(T value) : state_(std::move(value)) {}
    OrFatal(Fatal fatal) : state_(std::move(fatal)) {}

    bool isFatal() const { return std::holds_alternative<Fatal>(state_); }
    // The result; asking for it after a fatal error throws std::bad_variant_access.
    const T& value() const { return std::get<T>(state_); }
    const Fatal& fatal() const { return std::get<Fatal>(state_); }
    // The fatal error, if any, as a MaybeFatal.
    MaybeFatal fatalError() const { return isFatal() ? MaybeFatal(fatal()) : std::nullopt; }

    friend bool operator==(const OrFatal& result, const T& value)
    {
        return !result.isFatal() && result.value() == value;
    }

private:
    std::variant<T, Fatal> state_;
};

}  // namespace quorvel::scheduler
