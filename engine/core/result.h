#pragma once
// How the engine below the object model reports a failure: a Status (ok, or
// a message a person can read and the error code clients are told, or
// errc::None when the failure posts nothing), and a Result<T> that holds a
// value or the Status of its failure. The object model turns both into its
// result codes and error events at its edge.
#include <optional>
#include <string>
#include <utility>

#include "engine/core/error_codes.h"

namespace tarnel {

struct Status {
    bool ok = true;
    int errorCode = errc::None;
    std::string message;

    static Status Ok() { return {}; }
    static Status Fail(std::string why, int code = errc::None) { return {false, code, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    // A failure; an ok Status here would leave no value, so it counts as one.
    Result(Status failure) : status_(failure.ok ? Status::Fail("no value") : std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const Status& status() const { return status_; }

private:
    std::optional<T> value_;
    Status status_;
};

} // namespace tarnel
