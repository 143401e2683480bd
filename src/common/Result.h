#pragma once
// What every step that can fail hands back: its value, or why it failed. One shape everywhere, so a
// caller never looks for the reason in a member set on the side, an out-parameter or an empty string.

#include <QString>

#include <concepts>
#include <optional>
#include <utility>
#include <variant>

namespace orvane
{

// Why a step failed, worded for the translator in the window's language, naming what it is about
// ("【mod.jar】不是有效的jar文件…"). Callers show it as it stands or put it after their own words.
struct Failure {
    QString reason;
};

// A failure that carries its words in `reason`, as Failure does.
template <class E>
concept HasReason = std::convertible_to<decltype(E::reason), QString>;

// The value of a step, or the failure that stopped it. `E` is Failure unless a caller needs more than
// the words to decide what to do next (which kind of failure, which entry).
template <class T, class E = Failure> class [[nodiscard]] Result
{
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T &value() const & { return std::get<0>(state_); }
    T &value() & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    // Only when !ok().
    const E &failure() const { return std::get<1>(state_); }
    // The failure's words; empty when ok(), so a message may be built before the outcome is looked at.
    QString reason() const requires HasReason<E> { return ok() ? QString() : failure().reason; }

  private:
    std::variant<T, E> state_;
};

// A step that gives nothing back but may fail.
template <class E> class [[nodiscard]] Result<void, E>
{
  public:
    Result() = default;
    Result(E failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const E &failure() const { return *failure_; }
    // The failure's words; empty when ok(), so a message may be built before the outcome is looked at.
    QString reason() const requires HasReason<E> { return ok() ? QString() : failure().reason; }

  private:
    std::optional<E> failure_;
};

using Outcome = Result<void>;

} // namespace orvane
