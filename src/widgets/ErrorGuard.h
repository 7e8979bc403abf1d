#pragma once

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QWidget;

// The standard error report: shows an error's text in a box with the error icon and the application
// title as caption. What ran before the error stays in effect; the program goes on.
void ReportError(QWidget* owner, const std::exception& error);

// Runs f and reports any error it throws, so that no exception crosses Qt's own frames. Every slot,
// timer handler and voice-box event handler runs through this.
template <typename F>
void Guarded(QWidget* owner, F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        ReportError(owner, e);
    } catch (...) {
        ReportError(owner, std::runtime_error("unknown error"));
    }
}

// A callable for QObject::connect that runs the handler through Guarded, with as many of the signal's
// arguments as the handler takes.
template <typename F>
auto GuardedSlot(QWidget* owner, F f)
{
    // clang-format off
    return [owner, f = std::move(f)](auto&&... args) mutable
        requires std::is_invocable_v<F&, decltype(args)...>
    {
        Guarded(owner, [&] { f(std::forward<decltype(args)>(args)...); });
    };
    // clang-format on
}
