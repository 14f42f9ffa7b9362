#pragma once
#include <cassert>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bf {

// One fault of outside input: where it lies and what is wrong. `path` is a JSON path
// ("/levels/3/objects/2"), a line ("line 12") or a name inside the file or call (a shape's parameter,
// a command-line flag); `file` and `path` may be empty.
struct Error {
    std::string file;
    std::string path;
    std::string message;

    // "file: path: message", leaving out the empty parts: the one form every fault is shown in.
    std::string ToString() const;
};

using Errors = std::vector<Error>;

// One line per error, in the order they were found.
std::string ToString(const Errors& errors);

// What loading or opening gives: the value, or every fault found on the way (at least one).
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state(std::in_place_index<1>, Errors{std::move(error)}) {}
    Result(Errors errors) : state(std::in_place_index<1>, std::move(errors))
    {
        assert(!std::get<1>(state).empty() && "a failure names at least one error");
    }

    bool Ok() const { return state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() &
    {
        assert(Ok() && "the value of a failed result");
        return std::get<0>(state);
    }
    const T& Value() const&
    {
        assert(Ok() && "the value of a failed result");
        return std::get<0>(state);
    }
    T&& Value() &&
    {
        assert(Ok() && "the value of a failed result");
        return std::get<0>(std::move(state));
    }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    // Empty when the result holds its value. A temporary result hands its errors over by value, so
    // that `for (const Error& e : Load(...).GetErrors())` does not walk a destroyed list.
    const Errors& GetErrors() const&
    {
        static const Errors none;
        return Ok() ? none : std::get<1>(state);
    }
    Errors GetErrors() &&
    {
        return Ok() ? Errors{} : std::get<1>(std::move(state));
    }
    std::string ErrorText() const { return ToString(GetErrors()); }

private:
    std::variant<T, Errors> state;
};

// Success without a value, or the faults.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : errors{std::move(error)} {}
    Result(Errors list) : errors(std::move(list)) { assert(!errors.empty() && "a failure names at least one error"); }

    bool Ok() const { return errors.empty(); }
    explicit operator bool() const { return Ok(); }
    const Errors& GetErrors() const& { return errors; }
    Errors GetErrors() && { return std::move(errors); }
    std::string ErrorText() const { return ToString(errors); }

private:
    Errors errors;
};

}  // namespace bf
