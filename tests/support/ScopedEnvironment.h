#pragma once

#include <cstdlib>
#include <optional>
#include <string>

/** Sets or unsets one environment variable for the life of the object and then restores it
    exactly (also when it was unset before).
*/
class ScopedEnvironmentVariable final
{
public:
    ScopedEnvironmentVariable (std::string variableName, std::optional<std::string> value)
        : name (std::move (variableName))
    {
        if (const auto* previous = std::getenv (name.c_str()))
            saved = previous;

        apply (value);
    }

    ~ScopedEnvironmentVariable()
    {
        apply (saved);
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    void apply (const std::optional<std::string>& value) const
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    std::string name;
    std::optional<std::string> saved;
};
