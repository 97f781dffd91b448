#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A value returned from a static call on the platform side: nothing, a 32-bit int or a text.
using JavaValue = std::variant<std::monostate, int, std::string>;

// The platform side of a class whose static methods the game calls by name.
class JavaClassHost {
public:
    virtual ~JavaClassHost() = default;
    virtual JavaValue CallStatic(const std::string& method,
                                 const std::vector<std::string>& args) = 0;
};

// A handle to a platform class by its fully qualified name. Every handle with the same name
// denotes the same class. Calls without a registered host are logged once and answer nothing.
class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string className);
    const std::string& className() const { return className_; }

    void CallStatic(const std::string& method, const std::vector<std::string>& args = {}) const;
    std::optional<std::string> CallStaticString(const std::string& method) const;
    std::optional<int> CallStaticInt(const std::string& method) const;

    static void RegisterHost(const std::string& className, std::shared_ptr<JavaClassHost> host);
    static void UnregisterHost(const std::string& className);
    static std::shared_ptr<JavaClassHost> Host(const std::string& className);

private:
    JavaValue Call(const std::string& method, const std::vector<std::string>& args) const;
    std::string className_;
};

}  // namespace engine
