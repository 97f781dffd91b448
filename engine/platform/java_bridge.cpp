/*
 * Routes calls on named platform classes to host objects registered under those names. The hosts
 * sit in one process-wide table behind a mutex; every call looks its host up afresh, so a host may
 * be registered after the AndroidJavaClass object is made. Without a host, a call logs an error
 * once per class name and returns a default value.
 */
#include "engine/platform/java_bridge.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/log.h"

namespace engine {
namespace {
struct Hosts {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<JavaClassHost>> byName;
    std::set<std::string> warned;
};
Hosts& H() {
    static Hosts h;
    return h;
}
}  // namespace

AndroidJavaClass::AndroidJavaClass(std::string className) : className_(std::move(className)) {}

void AndroidJavaClass::RegisterHost(const std::string& className,
                                    std::shared_ptr<JavaClassHost> host) {
    std::lock_guard lock(H().mutex);
    // Registering a name again replaces the earlier host.
    H().byName[className] = std::move(host);
}

void AndroidJavaClass::UnregisterHost(const std::string& className) {
    std::lock_guard lock(H().mutex);
    H().byName.erase(className);
}

// Returns a shared pointer, so a host unregistered during a call lives until that call ends.
std::shared_ptr<JavaClassHost> AndroidJavaClass::Host(const std::string& className) {
    std::lock_guard lock(H().mutex);
    auto it = H().byName.find(className);
    return it == H().byName.end() ? nullptr : it->second;
}

JavaValue AndroidJavaClass::Call(const std::string& method,
                                 const std::vector<std::string>& args) const {
    auto host = Host(className_);
    if (!host) {
        bool first;
        {
            std::lock_guard lock(H().mutex);
            // insert reports true only for a new name, so a call made every frame logs one line.
            // Names are not removed later, even when a host is registered.
            first = H().warned.insert(className_).second;
        }
        if (first) Log::Error("platform class " + className_ + " is not available; calls ignored");
        return {};
    }
    // Runs without the mutex held, so a host may itself register, unregister or call other
    // classes.
    return host->CallStatic(method, args);
}

void AndroidJavaClass::CallStatic(const std::string& method,
                                  const std::vector<std::string>& args) const {
    Call(method, args);
}

std::optional<std::string> AndroidJavaClass::CallStaticString(const std::string& method) const {
    JavaValue v = Call(method, {});
    // A result of another type gives nullopt rather than a conversion: an int 5 does not become
    // "5".
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

std::optional<int> AndroidJavaClass::CallStaticInt(const std::string& method) const {
    JavaValue v = Call(method, {});
    if (auto* i = std::get_if<int>(&v)) return *i;
    return std::nullopt;
}

}  // namespace engine
