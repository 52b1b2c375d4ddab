#pragma once

#include <QLibrary>
#include <memory>
#include <mutex>
#include <vector>

namespace imaging {

// A shared library opened when first needed, by name and major version, and kept for the program's
// life: a QLibrary going away leaves its library loaded anyway, and the libraries' static state
// needs it. Null when the library is not installed. Safe from any thread.
inline QLibrary* openKept(const char* name, int major)
{
    static std::mutex guard;
    static std::vector<std::unique_ptr<QLibrary>> kept;
    const std::lock_guard lock(guard);
    auto library = std::make_unique<QLibrary>(QString::fromLatin1(name), major);
    if (!library->load()) return nullptr;
    kept.push_back(std::move(library));
    return kept.back().get();
}

// Sets `function` to the library's `symbol`; false when the library lacks it.
template <typename Function> bool resolveInto(QLibrary& library, Function& function, const char* symbol)
{
    function = reinterpret_cast<Function>(library.resolve(symbol));
    return function != nullptr;
}

} // namespace imaging
